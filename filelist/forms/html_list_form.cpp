// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// --html FILE: the list as one self-contained HTML5 page in UTF-8, for the board's web site:
// the board's name as title and heading, the header's facts, a navigation list of the areas,
// then per area a section with a table of its files, their count and their bytes, and the
// totals. Styled inline for small and large screens, light and dark; no script and nothing
// fetched from elsewhere. Every text from the board is escaped, so a file named "<script>"
// shows as that name and nothing else. Its markup is the one the pages of --site share
// (page_markup.h).
#include <string>
#include <string_view>

#include "filelist/forms/form_text.h"
#include "filelist/forms/list_form.h"
#include "filelist/forms/page_markup.h"

namespace {

class HtmlListForm : public ListForm {
 public:
  explicit HtmlListForm(TextFile& file) : text_(file) {}

  void WriteHeader(const ListHeader& header) override {
    boardName_ = BoardNameHtml(header.bbsName);
    // The page's description gives the number of files, known only at its end.
    descriptionRoom_ = DescriptionRoom(boardName_.size() + kMostCountText + 32);
    description_ = WritePageHead(text_, boardName_, descriptionRoom_);
    text_.Append("<header>\n<h1>");
    text_.Append(boardName_);
    text_.Append("</h1>\n");
    WriteFacts(text_, header);
    text_.Append("</header>\n");
    if (header.areaCount > 0) {
      text_.Append("<nav aria-label=\"File areas\">\n<h2>File areas</h2>\n<ol>\n");
      for (int n = 1; n <= header.areaCount; ++n) {
        text_.Append("<li><a href=\"#area-");
        text_.AppendNumber(n);
        text_.Append("\">");
        text_.Append(AreaNameHtml(header.area(n)));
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
    text_.Append(AreaNameHtml(area));
    text_.Append("</h2>\n");
    inTable_ = false;
    areaBytes_ = 0;
  }

  void WriteEntry(const ListedFile& file) override {
    // The table begins with the area's first file: an area without files has none.
    if (!inTable_) WriteTableStart(text_);
    inTable_ = true;
    WriteFileRow(text_, file);
    areaBytes_ += file.fileSize;
  }

  void EndArea(int32_t count) override {
    if (inTable_) WriteTableEnd(text_);
    text_.Append("<p class=\"count\">");
    WriteFilesAndBytes(text_, count, areaBytes_);
    text_.Append("</p>\n</section>\n");
    totalBytes_ += areaBytes_;
  }

  void WriteFooter(int32_t total) override {
    text_.Append("</main>\n<footer>\n<p>Total: ");
    WriteFilesAndBytes(text_, total, totalBytes_);
    text_.Append("</p>\n</footer>\n</body>\n</html>\n");
    text_.Flush();
    const std::string files = total == 0 ? "no files" : FilesText(total);
    text_.Fill(description_,
               DescriptionElement(boardName_ + ": " + files + " to download", descriptionRoom_));
  }

 private:
  FormText text_;
  std::string boardName_;  // escaped
  uint64_t description_ = 0;
  size_t descriptionRoom_ = 0;
  bool inTable_ = false;  // the area begun last has a table open
  // The sizes of the files listed in the area begun last, and in all areas before it.
  int64_t areaBytes_ = 0, totalBytes_ = 0;
};

}  // namespace

std::unique_ptr<ListForm> MakeHtmlListForm(TextFile& file) {
  return std::make_unique<HtmlListForm>(file);
}
