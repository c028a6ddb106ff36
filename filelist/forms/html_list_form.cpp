// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// --html FILE: the list as one self-contained HTML5 page in UTF-8, for the board's web site:
// the board's name as title and heading, the header's facts, a navigation list of the areas,
// then per area a section with a table of its files and their count, and the total. Styled
// inline for small and large screens, light and dark; no script and nothing fetched from
// elsewhere. Every text from the board is escaped, so a file named "<script>" shows as that
// name and nothing else.
#include <string_view>

#include "filelist/forms/form_text.h"
#include "filelist/forms/list_form.h"
#include "screenutil/text_helpers.h"

namespace {

constexpr std::string_view kPageStart =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<meta name=\"color-scheme\" content=\"light dark\">\n"
    "<title>";

constexpr std::string_view kStyle =
    "</title>\n"
    "<style>\n"
    ":root{color-scheme:light dark;--text:#1d1d1f;--page:#fff;--rule:#d0d0d7;--head:#f0f0f4;"
    "--link:#0b57d0}\n"
    "@media (prefers-color-scheme:dark){:root{--text:#e8e8ea;--page:#16161a;--rule:#3a3a42;"
    "--head:#24242b;--link:#8ab4f8}}\n"
    "body{margin:0 auto;max-width:72rem;padding:1rem;font:1rem/1.45 system-ui,sans-serif;"
    "color:var(--text);background:var(--page)}\n"
    "a{color:var(--link)}\n"
    "h1{font-size:1.6rem;margin:.5rem 0 1rem}\n"
    "h2{font-size:1.25rem;margin:1.75rem 0 .5rem}\n"
    "dl{display:grid;grid-template-columns:max-content 1fr;gap:.2rem 1rem;margin:0}\n"
    "dt{font-weight:600}\n"
    "dd{margin:0}\n"
    "nav ol{columns:16rem;margin:0;padding-left:2rem}\n"
    ".files{overflow-x:auto}\n"
    "table{border-collapse:collapse;width:100%}\n"
    "th,td{padding:.3rem .6rem;border-bottom:1px solid var(--rule);text-align:left;"
    "vertical-align:top;white-space:pre-wrap}\n"
    "th{background:var(--head)}\n"
    "td:nth-child(2n),th:nth-child(2n){text-align:right;font-variant-numeric:tabular-nums;"
    "white-space:nowrap}\n"
    "td:nth-child(1),td:nth-child(3){font-family:ui-monospace,monospace;white-space:pre}\n"
    "@media (max-width:40rem){thead{display:none}table,tbody,td{display:block}"
    "tr{display:flex;flex-wrap:wrap;gap:0 1rem;padding:.4rem 0;border-bottom:1px solid var(--rule)}"
    "td{border:0;padding:0}td:nth-child(1){flex:1 0 100%;font-weight:600}"
    "td:nth-child(2)::after{content:\" bytes\"}td:nth-child(4)::after{content:\" downloads\"}"
    "td:nth-child(5){flex:1 0 100%;text-align:left}}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<header>\n"
    "<h1>";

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

class HtmlListForm : public ListForm {
 public:
  explicit HtmlListForm(TextFile& file) : text_(file) {}

  void WriteHeader(const ListHeader& header) override {
    text_.Append(kPageStart);
    BoardName(header.bbsName);
    text_.Append(kStyle);
    BoardName(header.bbsName);
    text_.Append("</h1>\n<dl>\n");
    if (header.hasPhone) {
      text_.Append("<dt>Phone</dt><dd>");
      text_.AppendHtml(PhoneText(header.phone));
      text_.Append("</dd>\n");
    }
    text_.Append("<dt>Sysop</dt><dd>");
    text_.AppendHtml(header.sysopFirstName.View());
    text_.Append(' ');
    text_.AppendHtml(header.sysopLastName.View());
    text_.Append("</dd>\n<dt>Files to download as of</dt><dd><time datetime=\"");
    text_.Append(RunMoment(header));
    text_.Append("\">");
    text_.AppendHtml(header.dateText.View());
    text_.Append("</time></dd>\n<dt>Updated daily at</dt><dd>");
    text_.AppendHtml(header.timeText.View());
    text_.Append("</dd>\n</dl>\n</header>\n");
    if (header.areaCount > 0) {
      text_.Append("<nav aria-label=\"File areas\">\n<h2>File areas</h2>\n<ol>\n");
      for (int n = 1; n <= header.areaCount; ++n) {
        text_.Append("<li><a href=\"#area-");
        text_.AppendNumber(n);
        text_.Append("\">");
        AreaName(header.area(n));
        text_.Append("</a></li>\n");
      }
      text_.Append("</ol>\n</nav>\n");
    }
    text_.Append("<main>\n");
  }

  void WriteAreaBanner(const AreaHeading& area) override {
    text_.Append("<section id=\"area-");
    text_.AppendNumber(area.number);
    text_.Append("\">\n<h2>");
    AreaName(area);
    text_.Append("</h2>\n");
    inTable_ = false;
  }

  void WriteEntry(const ListedFile& file) override {
    // The table begins with the area's first file: an area without files has none.
    if (!inTable_) text_.Append(kTableStart);
    inTable_ = true;
    // A row per file, the optional end tags of its cells left out: a large board's page is
    // much smaller for it, and reads the same. The row's own end tag stays, so that the line
    // end after it is no part of the last cell.
    text_.Append("<tr><td>");
    text_.AppendHtml(file.fileName);
    text_.Append("<td>");
    text_.AppendNumber(file.fileSize);
    text_.Append("<td>");
    text_.AppendHtml(file.fileDate);
    text_.Append("<td>");
    text_.AppendNumber(file.downloads);
    text_.Append("<td>");
    text_.AppendHtml(file.description1);
    if (!file.description2.empty()) {
      text_.Append("<br>");
      text_.AppendHtml(file.description2);
    }
    text_.Append("</tr>\n");
  }

  void EndArea(int32_t count) override {
    if (inTable_) text_.Append("</tbody>\n</table></div>\n");
    text_.Append("<p class=\"count\">");
    Files(count);
    text_.Append("</p>\n</section>\n");
  }

  void WriteFooter(int32_t total) override {
    text_.Append("</main>\n<footer>\n<p>Total: ");
    Files(total);
    text_.Append("</p>\n</footer>\n</body>\n</html>\n");
    text_.Flush();
  }

 private:
  void BoardName(const ShortText& name) {
    if (Blank(name)) {
      text_.Append("Download list");
    } else {
      text_.AppendHtml(name.View());
    }
  }

  void AreaName(const AreaHeading& area) {
    if (Blank(area.name)) {
      text_.Append("File area ");
      text_.AppendNumber(area.number);
    } else {
      text_.AppendHtml(area.name.View());
    }
  }

  // "1 file", "2 files", "no files".
  void Files(int32_t count) {
    if (count == 0) {
      text_.Append("No files");
      return;
    }
    text_.AppendNumber(count);
    text_.Append(count == 1 ? " file" : " files");
  }

  FormText text_;
  bool inTable_ = false;  // the area begun last has a table open
};

}  // namespace

std::unique_ptr<ListForm> MakeHtmlListForm(TextFile& file) {
  return std::make_unique<HtmlListForm>(file);
}
