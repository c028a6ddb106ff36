// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/forms/site_list_form.h"

#include <strings.h>

#include <cctype>
#include <memory>
#include <string_view>

#include "filelist/forms/form_text.h"
#include "filelist/forms/list_form.h"
#include "filelist/forms/page_markup.h"
#include "platform/runtime/halt.h"

namespace {

// The write buffer of each page's file.
constexpr size_t kPageBuffer = 64 * 1024;

// What a page's end takes at the most, after its last row: the table's end, the links at the
// bottom, the footer.
constexpr size_t kMostPageEnd = 1024;

// The room for the links and the place at a page's top, filled in once the area's files are
// counted: the longest there can be, with the numbers at their longest, fits.
constexpr size_t kPlaceRoom = 512;

// On the index, an area of more pages than this has links to its first ones and its last.
constexpr int kMostPageLinks = 12;

constexpr std::string_view kIndex = "index.html";

// The index's table of areas: numbers on the right; on a small screen each area a block of
// its own, its counts labelled, the column headers there for screen readers only.
constexpr std::string_view kIndexStyle =
    ".areas td:nth-child(1),.areas td:nth-child(4),.areas td:nth-child(5){text-align:right;"
    "font-variant-numeric:tabular-nums}\n"
    ".areas th:nth-child(1){width:4.5rem}.areas th:nth-child(2){width:4.5rem}"
    ".areas th:nth-child(4){width:7rem}.areas th:nth-child(5){width:10rem}\n"
    ".pages{font-size:.9rem}\n"
    "@media (max-width:40rem){"
    ".areas thead{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%)}"
    ".areas table,.areas tbody,.areas tfoot,.areas td,.areas tfoot th{display:block}"
    ".areas tr{display:flex;flex-wrap:wrap;gap:0 1rem;padding:.4rem 0;"
    "border-bottom:1px solid var(--rule)}"
    ".areas td,.areas tfoot th{border:0;padding:0;background:none}"
    ".areas td:nth-child(1)::before{content:\"Area \"}"
    ".areas td:nth-child(3){flex:1 0 100%;order:-1;font-weight:600}"
    ".areas td:nth-child(4)::after{content:\" files\"}"
    ".areas td:nth-child(5)::after{content:\" bytes\"}}\n";

// The page's top: where it stands among the area's pages, filled in at the area's end.
struct PagePlace {
  int page;             // from 1
  int64_t first, last;  // its files' numbers in the area, from 1; last < first: none
  uint64_t description, links;
};

// "Files 1,001–2,000 of 7,692"; "File 1 of 1"; "No files".
std::string PlaceText(const PagePlace& place, int64_t count) {
  if (count == 0) return "No files";
  if (place.first == place.last) return "File " + Grouped(place.first) + " of " + Grouped(count);
  return "Files " + Grouped(place.first) + "\u2013" + Grouped(place.last) + " of " + Grouped(count);
}

// The links between the pages of area `area`: to the index, and to the pages before and after
// page `page` of `pages`, in a navigation landmark labelled `label`.
std::string PageLinks(int area, int page, int pages, std::string_view label) {
  std::string links = "<nav aria-label=\"";
  links.append(label).append("\"><a href=\"").append(kIndex).append("\">All areas</a>");
  if (page > 1)
    links +=
        " \u00B7 <a href=\"" + AreaPageName(area, page - 1) + "\" rel=\"prev\">Previous page</a>";
  if (page < pages)
    links += " \u00B7 <a href=\"" + AreaPageName(area, page + 1) + "\" rel=\"next\">Next page</a>";
  return links + "</nav>\n";
}

// `text` padded with blanks to `room` bytes, its last a line end; blanks between elements are
// nothing to a reader.
std::string Padded(std::string text, size_t room) {
  if (text.size() + 1 < room) text.append(room - 1 - text.size(), ' ');
  return text + '\n';
}

class SiteListForm : public ListForm {
 public:
  explicit SiteListForm(NewDirectory& directory) : directory_(directory), page_(kPageBuffer) {}

  void WriteHeader(const ListHeader& header) override {
    header_ = header;
    boardName_ = BoardNameHtml(header.bbsName);
    total_ = totalBytes_ = 0;
    areas_.clear();
  }

  void WriteAreaBanner(const AreaHeading& area) override {
    area_ = {area, 0, 0, 0};
    areaName_ = AreaNameHtml(area);
    places_.clear();
    BeginPage();
  }

  void WriteEntry(const ListedFile& file) override {
    // A page ends at its thousandth file, or where one more row could take it past its size.
    if (inPage_ == kFilesPerPage ||
        text_->Offset() + kMostRowBytes + kMostPageEnd > kMostPageBytes) {
      EndPage(true);
      BeginPage();
    }
    if (inPage_ == 0) WriteTableStart(*text_);
    WriteFileRow(*text_, file);
    ++inPage_;
    ++area_.count;
    area_.bytes += file.fileSize;
    places_.back().last = area_.count;
  }

  void EndArea(int32_t) override {
    EndPage(false);
    // Now that the area's files are counted, every page's top says where it stands.
    for (const PagePlace& place : places_) {
      const std::string base = AreaPageName(area_.heading.number, place.page);
      std::string description = boardName_ + ", " + areaName_ + ": ";
      std::string placeText = PlaceText(place, area_.count);
      placeText[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(placeText[0])));
      description += placeText;
      Check(directory_.WriteAt(base, place.description,
                               DescriptionElement(description, DescriptionRoom(descriptionSize_))));
      const int pages = static_cast<int>(places_.size());
      std::string top = PageLinks(area_.heading.number, place.page, pages, "Pages of this area");
      top += "<p class=\"count\">" + PlaceText(place, area_.count) + "</p>";
      Check(directory_.WriteAt(base, place.links, Padded(top, kPlaceRoom)));
    }
    area_.pages = static_cast<int>(places_.size());
    areas_.push_back(area_);
    total_ += area_.count;
    totalBytes_ += area_.bytes;
  }

  void WriteFooter(int32_t) override { WriteIndex(); }

 private:
  struct AreaTotals {
    AreaHeading heading;
    int64_t count, bytes;
    int pages;
  };

  void BeginPage() {
    const int page = static_cast<int>(places_.size()) + 1;
    Check(directory_.BeginFile(page_, AreaPageName(area_.heading.number, page)));
    text_ = std::make_unique<FormText>(page_);
    std::string title = areaName_;
    if (page > 1) title += ", page " + std::to_string(page);
    title += " \u2014 " + boardName_;
    // The longest description: the board's name, the area's and the place at its longest.
    descriptionSize_ = boardName_.size() + areaName_.size() + 3 * kMostCountText + 32;
    PagePlace place{page, area_.count + 1, area_.count, 0, 0};
    place.description = WritePageHead(*text_, title, DescriptionRoom(descriptionSize_));
    text_->Append("<header>\n<p><a href=\"");
    text_->Append(kIndex);
    text_->Append("\">");
    text_->Append(boardName_);
    text_->Append("</a></p>\n<h1>");
    text_->Append(areaName_);
    text_->Append("</h1>\n");
    place.links = text_->Reserve(kPlaceRoom);
    text_->Append("</header>\n<main>\n");
    places_.push_back(place);
    inPage_ = 0;
  }

  void EndPage(bool more) {
    if (inPage_ > 0) {
      WriteTableEnd(*text_);
    } else {
      text_->Append("<p>No files</p>\n");
    }
    const int page = places_.back().page;
    text_->Append("</main>\n<footer>\n");
    text_->Append(
        PageLinks(area_.heading.number, page, more ? page + 1 : page, "Pages of this area, again"));
    text_->Append("</footer>\n</body>\n</html>\n");
    text_->Flush();
    text_.reset();
    Check(page_.Prepare());
  }

  void WriteIndex() {
    Check(directory_.BeginFile(page_, std::string(kIndex)));
    text_ = std::make_unique<FormText>(page_);
    std::string description = boardName_ + ": ";
    description += total_ == 0 ? "no files" : FilesText(total_);
    description += " to download";
    const size_t room = DescriptionRoom(description.size());
    text_->Fill(WritePageHead(*text_, boardName_, room, kIndexStyle),
                DescriptionElement(description, room));
    text_->Append("<header>\n<h1>");
    text_->Append(boardName_);
    text_->Append("</h1>\n");
    WriteFacts(*text_, header_);
    text_->Append(
        "</header>\n<main>\n<h2>File areas</h2>\n<div class=\"areas\"><table>\n"
        "<thead><tr><th scope=\"col\">Number</th><th scope=\"col\">Letter</th>"
        "<th scope=\"col\">Area</th><th scope=\"col\">Files</th><th scope=\"col\">Bytes</th>"
        "</tr></thead>\n<tbody>\n");
    for (const AreaTotals& area : areas_) WriteAreaRow(area);
    text_->Append("</tbody>\n<tfoot><tr><th scope=\"row\" colspan=\"3\">Total</th><td>");
    text_->Append(Grouped(total_));
    text_->Append("<td>");
    text_->Append(Grouped(totalBytes_));
    text_->Append("</tr></tfoot>\n</table></div>\n</main>\n<footer>\n<p>Total: ");
    WriteFilesAndBytes(*text_, total_, totalBytes_);
    text_->Append("</p>\n</footer>\n</body>\n</html>\n");
    text_->Flush();
    text_.reset();
    Check(page_.Prepare());
  }

  void WriteAreaRow(const AreaTotals& area) {
    const int n = area.heading.number;
    text_->Append("<tr><td>");
    text_->AppendNumber(n);
    text_->Append("<td>");
    if (area.heading.letter) text_->Append(area.heading.letter);
    text_->Append("<td><a href=\"");
    text_->Append(AreaPageName(n, 1));
    text_->Append("\">");
    text_->Append(AreaNameHtml(area.heading));
    text_->Append("</a>");
    if (area.pages > 1) {
      text_->Append("<br><span class=\"pages\">Pages:");
      for (int page = 1; page <= area.pages; ++page) {
        if (area.pages > kMostPageLinks && page == kMostPageLinks) {
          text_->Append(" \u2026");
          page = area.pages;
        }
        text_->Append(" <a href=\"");
        text_->Append(AreaPageName(n, page));
        text_->Append("\">");
        text_->AppendNumber(page);
        text_->Append("</a>");
      }
      text_->Append("</span>");
    }
    text_->Append("<td>");
    text_->Append(Grouped(area.count));
    text_->Append("<td>");
    text_->Append(Grouped(area.bytes));
    text_->Append("</tr>\n");
  }

  NewDirectory& directory_;
  TextFile page_;                   // the page being written
  std::unique_ptr<FormText> text_;  // its text, while it is written
  ListHeader header_;
  std::string boardName_, areaName_;  // escaped
  AreaTotals area_{};                 // the area begun last
  std::vector<PagePlace> places_;     // its pages so far
  int inPage_ = 0;                    // the files on its last page
  size_t descriptionSize_ = 0;
  std::vector<AreaTotals> areas_;  // every area ended
  int64_t total_ = 0, totalBytes_ = 0;
};

// The directory that holds the file `path` names, as a name: "www" for "www/list.html".
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the directory `outer` is the directory `start` names or one that holds it: the
// directories above it are looked at one by one, by identity, up to the root (its own parent).
bool IsOrHolds(Host& host, std::string start, const FileId& outer) {
  FileId below;
  for (int up = 0; up < 4096; ++up, start += "/..") {
    Location at;
    if (!host.Locate(start, at).ok() || !at.exists || at.amongDevices) return false;
    if (at.file == outer) return true;
    if (up > 0 && at.file == below) return false;
    below = at.file;
  }
  return false;
}

}  // namespace

std::string AreaPageName(int area, int page) {
  std::string name = "area-";
  name += std::to_string(area);
  if (page > 1) name.append(1, '-').append(std::to_string(page));
  return name.append(".html");
}

std::string SiteDirectoryProblem(Host& host, const std::string& dir, const Location& board,
                                 const std::vector<NamedLocation>& boardFiles,
                                 const std::vector<NamedLocation>& formFiles) {
  std::string_view last = dir;
  while (last.size() > 1 && last.ends_with('/')) last.remove_suffix(1);
  last = last.substr(last.rfind('/') == std::string_view::npos ? 0 : last.rfind('/') + 1);
  if (last.empty() || last == "." || last == ".." || last == "/")
    return "must end in the directory's own name";
  Location where;
  const Status reached = host.Locate(dir, where);
  // A link the rule refuses: the run's own walk refuses it, before anything is written.
  if (RefusedByLinkRule(reached)) return "";
  if (!reached.ok()) return "its directory cannot be used" + std::string(reached.cause());
  if (where.amongDevices) return "a form is written to a file, not to a stream";
  for (const NamedLocation& file : boardFiles) {
    const bool sameName =
        where.directory == board.file && strcasecmp(where.base.c_str(), file.name.c_str()) == 0;
    if (sameName || (file.where.exists && SameFile(where, file.where))) {
      std::string shown = file.name;
      for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return "is the board's " + shown;
    }
  }
  if (where.exists && !where.isDirectory) return "is not a directory";
  if (where.exists && where.file == board.file) return "is the board directory";
  if (where.exists && IsOrHolds(host, ".", where.file)) return "holds the board directory";
  for (const NamedLocation& form : formFiles) {
    if (SameFile(where, form.where)) return "is also the file of " + form.name;
    if (where.exists && IsOrHolds(host, DirectoryOf(form.path), where.file))
      return "holds the file of " + form.name;
  }
  return "";
}

std::unique_ptr<ListForm> MakeSiteListForm(NewDirectory& directory) {
  return std::make_unique<SiteListForm>(directory);
}
