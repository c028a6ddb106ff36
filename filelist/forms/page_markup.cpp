// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/forms/page_markup.h"

#include "screenutil/text_helpers.h"

namespace {

constexpr std::string_view kHeadStart =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<meta name=\"color-scheme\" content=\"light dark\">\n"
    "<title>";

constexpr std::string_view kDescriptionStart = "<meta name=\"description\" content=\"";
constexpr std::string_view kDescriptionEnd = "\">";

// The page's own icon, so that no browser asks the server for /favicon.ico: a download arrow
// on the link colour, as an SVG in a data: URL.
constexpr std::string_view kIcon =
    "<link rel=\"icon\" href=\"data:image/svg+xml,"
    "%3Csvg%20xmlns=%22http://www.w3.org/2000/svg%22%20viewBox=%220%200%2016%2016%22%3E"
    "%3Crect%20width=%2216%22%20height=%2216%22%20rx=%223%22%20fill=%22%230b57d0%22/%3E"
    "%3Cpath%20d=%22M8%203v7M5%207l3%203%203-3M4%2013h8%22%20fill=%22none%22%20stroke=%22%23fff%22"
    "%20stroke-width=%221.6%22/%3E%3C/svg%3E\">\n";

// Long unbroken texts (a 255-character name, a URL, a row of box characters) wrap anywhere,
// so no page scrolls sideways. The tables of files are laid out by their header's widths, the
// same in every area; on a small screen each file is a block of its own, its cells labelled
// and the column headers still there for screen readers, only not shown.
constexpr std::string_view kStyle =
    "<style>\n"
    ":root{color-scheme:light dark;--text:#1d1d1f;--page:#fff;--rule:#d0d0d7;--head:#f0f0f4;"
    "--link:#0b57d0}\n"
    "@media (prefers-color-scheme:dark){:root{--text:#e8e8ea;--page:#16161a;--rule:#3a3a42;"
    "--head:#24242b;--link:#8ab4f8}}\n"
    "body{margin:0 auto;max-width:72rem;padding:1rem;font:1rem/1.45 system-ui,sans-serif;"
    "color:var(--text);background:var(--page);overflow-wrap:anywhere}\n"
    "a{color:var(--link)}\n"
    "h1{font-size:1.6rem;margin:.5rem 0 1rem}\n"
    "h2{font-size:1.25rem;margin:1.75rem 0 .5rem}\n"
    "dl{display:grid;grid-template-columns:max-content 1fr;gap:.2rem 1rem;margin:0}\n"
    "dt{font-weight:600}\n"
    "dd{margin:0}\n"
    ".phone{white-space:nowrap}\n"
    "nav ol{columns:16rem;margin:0;padding-left:2rem}\n"
    "table{border-collapse:collapse;width:100%;table-layout:fixed}\n"
    "th,td{padding:.3rem .6rem;border-bottom:1px solid var(--rule);text-align:left;"
    "vertical-align:top;white-space:pre-wrap}\n"
    "th{background:var(--head)}\n"
    ".files th:nth-child(1){width:9rem}.files th:nth-child(2){width:7.5rem}"
    ".files th:nth-child(3){width:6.5rem}.files th:nth-child(4){width:6.5rem}\n"
    ".files td:nth-child(2n),.files th:nth-child(2n){text-align:right;"
    "font-variant-numeric:tabular-nums;white-space:nowrap}\n"
    ".files td:nth-child(1),.files td:nth-child(3){font-family:ui-monospace,monospace}\n"
    "@media (max-width:40rem){dl{grid-template-columns:1fr;gap:0}dt{font-size:.8rem}"
    "dd{margin-bottom:.3rem}"
    ".files thead{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%)}"
    ".files table,.files tbody,.files td{display:block}"
    ".files tr{display:flex;flex-wrap:wrap;gap:0 1rem;padding:.4rem 0;"
    "border-bottom:1px solid var(--rule)}"
    ".files td{border:0;padding:0}.files td:nth-child(1){flex:1 0 100%;font-weight:600}"
    ".files td:nth-child(2)::after{content:\" bytes\"}"
    ".files td:nth-child(3)::before{content:\"dated \"}"
    ".files td:nth-child(4)::after{content:\" downloads\"}"
    ".files td:nth-child(5){flex:1 0 100%;text-align:left}}\n";

constexpr std::string_view kHeadEnd =
    "</style>\n"
    "</head>\n"
    "<body>\n";

constexpr std::string_view kTableStart =
    "<div class=\"files\"><table>\n"
    "<thead><tr><th scope=\"col\">Name</th><th scope=\"col\">Size</th>"
    "<th scope=\"col\">Date</th><th scope=\"col\">Downloads</th>"
    "<th scope=\"col\">Description</th></tr></thead>\n"
    "<tbody>\n";

// A name for the page or an area that has none, or only blanks: a title and a heading
// must say something.
bool Blank(const ShortText& text) {
  return WithoutTrailingBlanks(text.View()).empty();
}

}  // namespace

std::string FilesText(int64_t count) {
  if (count == 0) return "No files";
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

std::string Grouped(int64_t value) {
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  std::string grouped = value < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string BoardNameHtml(const ShortText& name) {
  return Blank(name) ? "Download list" : FormText::HtmlText(name.View());
}

std::string AreaNameHtml(const AreaHeading& area) {
  return Blank(area.name) ? "File area " + std::to_string(area.number)
                          : FormText::HtmlText(area.name.View());
}

size_t DescriptionRoom(size_t descriptionHtml) {
  return kDescriptionStart.size() + descriptionHtml + kDescriptionEnd.size() + 1;
}

std::string DescriptionElement(std::string_view descriptionHtml, size_t room) {
  std::string element(kDescriptionStart);
  element.append(descriptionHtml).append(kDescriptionEnd);
  // Blanks between two elements of the head are nothing; the room ends its line.
  if (element.size() < room) element.append(room - 1 - element.size(), ' ');
  return element + '\n';
}

uint64_t WritePageHead(FormText& text, std::string_view titleHtml, size_t descriptionRoom,
                       std::string_view moreStyle) {
  text.Append(kHeadStart);
  text.Append(titleHtml);
  text.Append("</title>\n");
  const uint64_t description = text.Reserve(descriptionRoom);
  text.Append(kIcon);
  text.Append(kStyle);
  text.Append(moreStyle);
  text.Append(kHeadEnd);
  return description;
}

void WriteFacts(FormText& text, const ListHeader& header) {
  text.Append("<dl>\n");
  if (header.hasPhone) {
    text.Append("<dt>Phone</dt><dd class=\"phone\">");
    text.AppendHtml(PhoneText(header.phone));
    text.Append("</dd>\n");
  }
  text.Append("<dt>Sysop</dt><dd>");
  text.AppendHtml(header.sysopFirstName.View());
  text.Append(' ');
  text.AppendHtml(header.sysopLastName.View());
  text.Append("</dd>\n<dt>Files to download as of</dt><dd><time datetime=\"");
  text.Append(RunMoment(header));
  text.Append("\">");
  text.AppendHtml(header.dateText.View());
  text.Append("</time></dd>\n<dt>Updated daily at</dt><dd>");
  text.AppendHtml(header.timeText.View());
  text.Append("</dd>\n</dl>\n");
}

void WriteTableStart(FormText& text) {
  text.Append(kTableStart);
}

void WriteFileRow(FormText& text, const ListedFile& file) {
  // A row per file, the optional end tags of its cells left out: a large board's page is
  // much smaller for it, and reads the same. The row's own end tag stays, so that the line
  // end after it is no part of the last cell.
  text.Append("<tr><td>");
  text.AppendHtml(file.fileName);
  text.Append("<td>");
  text.AppendNumber(file.fileSize);
  text.Append("<td>");
  text.AppendHtml(file.fileDate);
  text.Append("<td>");
  text.AppendNumber(file.downloads);
  text.Append("<td>");
  text.AppendHtml(file.description1);
  if (!file.description2.empty()) {
    text.Append("<br>");
    text.AppendHtml(file.description2);
  }
  text.Append("</tr>\n");
}

void WriteTableEnd(FormText& text) {
  text.Append("</tbody>\n</table></div>\n");
}

void WriteFilesAndBytes(FormText& text, int64_t count, int64_t bytes) {
  text.Append(FilesText(count));
  if (count == 0) return;
  text.Append(", ");
  text.Append(Grouped(bytes));
  text.Append(bytes == 1 ? " byte" : " bytes");
}
