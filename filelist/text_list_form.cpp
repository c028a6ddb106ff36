// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/text_list_form.h"

#include <charconv>

#include "platform/runtime/halt.h"

namespace {

// The box characters of the header, code page 437.
constexpr char kTopLeft = '\xC9';
constexpr char kHorizontal = '\xCD';
constexpr char kTopRight = '\xBB';
constexpr char kVertical = '\xBA';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';

constexpr int kBoxWidth = 79;  // the header's lines and the banners' lines of asterisks

// A signed number in decimal with a "-" in front when negative, and nothing else: the size
// and download texts, whose lengths place the columns around them.
class NumberText {
 public:
  explicit NumberText(long long value)
      : length_(static_cast<size_t>(std::to_chars(chars_, chars_ + sizeof chars_, value).ptr -
                                    chars_)) {}
  std::string_view View() const { return {chars_, length_}; }
  int Length() const { return static_cast<int>(length_); }

 private:
  char chars_[24];
  size_t length_;
};

}  // namespace

void TextListForm::PutLine(Line& line) {
  Check(file_.Write(line.WithCrLf()));
}

void TextListForm::WriteHeader(const ListHeader& header) {
  line_.Character(kTopLeft).Repeat(kHorizontal, kBoxWidth - 2).Character(kTopRight);
  EndLine();

  // The board's name and the operator's first name begin in column 25. Names longer than
  // their 31 columns push the right border out rather than being cut.
  line_.Character(kVertical).Blanks(23).Text(header.bbsName);
  line_.Blanks(31 - header.bbsName.length).Blanks(23).Character(kVertical);
  EndLine();

  if (header.hasPhone) {
    line_.Character(kVertical).Blanks(16).Text("Phone: ").Text(PhoneText(header.phone));
    line_.Blanks(40).Character(kVertical);
    EndLine();
  }

  line_.Character(kVertical).Blanks(16).Text("Sysop: ").Text(header.sysopFirstName);
  line_.Text(" ").Text(header.sysopLastName);
  line_.Blanks(31 - (header.sysopFirstName.length + header.sysopLastName.length)).Blanks(22);
  line_.Character(kVertical);
  EndLine();

  for (int i = 0; i < 2; ++i) {
    line_.Character(kVertical).Blanks(kBoxWidth - 2).Character(kVertical);
    EndLine();
  }

  // The blanks after each text are counted on that very text.
  line_.Character(kVertical).Blanks(6).Text("List of files to download as of ");
  line_.Text(header.dateText).Blanks(39 - header.dateText.length).Character(kVertical);
  EndLine();
  line_.Character(kVertical).Blanks(6).Text("This list is updated daily at ");
  line_.Text(header.timeText).Blanks(41 - header.timeText.length).Character(kVertical);
  EndLine();

  line_.Character(kBottomLeft).Repeat(kHorizontal, kBoxWidth - 2).Character(kBottomRight);
  EndLine();
}

void TextListForm::WriteAreaBanner(const AreaHeading& area) {
  EndLine();
  line_.Repeat('*', kBoxWidth);
  EndLine();
  // A name has at most 30 characters, so at least 30 blanks stand before the asterisk.
  line_.Text("*  File Area of : ").Text(area.name).Blanks(60 - area.name.length).Text("*");
  EndLine();
  line_.Repeat('*', kBoxWidth);
  EndLine();
}

void TextListForm::WriteEntry(const FileInfoRecord& record) {
  EndLine();

  const NumberText size(record.fileSize);
  line_.Text(record.fileName).Blanks(13 - record.fileName.length);
  line_.Blanks(14 - size.Length()).Text(size.View());
  line_.Blanks(10 - record.fileDate.length).Text(record.fileDate);
  line_.Text(" | ").Text(record.description1);
  EndLine();

  // The count is right-aligned in 4 columns, but the gap before the bar is counted on the
  // count's own characters, so the bar moves left as the count grows past one digit.
  const NumberText downloads(record.downloads);
  line_.Text(" DwnLds: ").Blanks(4 - downloads.Length()).Text(downloads.View());
  line_.Text("      File Area: ").Text(record.areaLetter);
  line_.Blanks(9 - (record.areaLetter.length + downloads.Length()));
  line_.Text("| ").Text(record.description2);
  EndLine();
}

void TextListForm::WriteFooter(int32_t total) {
  EndLine();
  EndLine();
  line_.Text("total: ").Text(NumberText(total).View());
  EndLine();
}
