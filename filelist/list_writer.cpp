// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The download list ZEVEZOD.DAT and the progress row of the status screen.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "filelist/file_list.h"
#include "platform/runtime/halt.h"
#include "screenutil/text_helpers.h"

namespace {

// The box characters of the header, code page 437.
constexpr char kTopLeft = '\xC9';
constexpr char kHorizontal = '\xCD';
constexpr char kTopRight = '\xBB';
constexpr char kVertical = '\xBA';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';

constexpr int kBoxWidth = 79;  // the header's lines and the banners' lines of asterisks

// Options of the text helpers: leading and trailing blanks off, the date spelt out, the
// time on the 12-hour clock without seconds.
constexpr uint16_t kTrimBoth = 6;
constexpr uint16_t kLongDate = 8;
constexpr uint16_t kShortTime = 3;

// The status window's progress row and its columns.
constexpr int kProgressRow = 15;
constexpr int kProgressColumn = 10;
constexpr int kAreaNameColumn = 32;
constexpr std::string_view kBlanks = "                                                            ";

// One line of the list, put together before it is written, so that a line costs one write
// however many pieces it has. Room for the longest line there can be: the operator's line
// with a last name of 255 characters.
class Line {
 public:
  Line& Text(std::string_view text) {
    size_t n = text.size() < kRoom - size_ ? text.size() : kRoom - size_;
    std::memcpy(chars_ + size_, text.data(), n);
    size_ += n;
    return *this;
  }
  Line& Text(const ShortText& text) { return Text(text.View()); }
  // `count` copies of `character`; none when count is 0 or less, so a field that is already
  // as wide as its column allows, or wider, is followed or preceded by nothing.
  Line& Repeat(char character, int count) {
    size_t n = count <= 0 ? 0 : static_cast<size_t>(count);
    if (n > kRoom - size_) n = kRoom - size_;
    std::memset(chars_ + size_, character, n);
    size_ += n;
    return *this;
  }
  Line& Blanks(int count) { return Repeat(' ', count); }
  Line& Character(char character) { return Repeat(character, 1); }
  // Writes the line and its CR LF; the line is empty again afterwards.
  void WriteTo(TextFile& file) {
    chars_[size_++] = '\r';
    chars_[size_++] = '\n';
    Check(file.Write(std::string_view(chars_, size_)));
    size_ = 0;
  }

 private:
  // Room for the line's own characters; its CR LF comes after them.
  static constexpr size_t kRoom = 512;
  char chars_[kRoom + 2];
  size_t size_ = 0;
};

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

// Decodes the record and trims its descriptions, which is how the list shows them. Trimming
// never lengthens a text, so each stays within its capacity of 40.
void TakeFileInfo(const uint8_t* bytes, FileInfoRecord& record) {
  DecodeFileInfoRecord(bytes, record);
  record.description1 = TrimText(record.description1, kTrimBoth);
  record.description2 = TrimText(record.description2, kTrimBoth);
}

// Writes the record's entry: an empty line, then the name, size, date and first description,
// then the download count, area letter and second description.
void WriteEntry(TextFile& file, Line& line, const FileInfoRecord& record) {
  line.WriteTo(file);

  const NumberText size(record.fileSize);
  line.Text(record.fileName).Blanks(13 - record.fileName.length);
  line.Blanks(14 - size.Length()).Text(size.View());
  line.Blanks(10 - record.fileDate.length).Text(record.fileDate);
  line.Text(" | ").Text(record.description1).WriteTo(file);

  // The count is right-aligned in 4 columns, but the gap before the bar is counted on the
  // count's own characters, so the bar moves left as the count grows past one digit.
  const NumberText downloads(record.downloads);
  line.Text(" DwnLds: ").Blanks(4 - downloads.Length()).Text(downloads.View());
  line.Text("      File Area: ").Text(record.areaLetter);
  line.Blanks(9 - (record.areaLetter.length + downloads.Length()));
  line.Text("| ").Text(record.description2).WriteTo(file);
}

}  // namespace

void FileList::WriteFileList() {
  ShowProgressLabel();
  WriteListHeader();
  for (int n = 1; n <= config.areaCount; ++n) {
    currentArea = static_cast<int16_t>(n);
    // Only areas 1 to 26 have a letter. No record belongs to a later area, so its pass would
    // read the whole database for nothing. The database was opened once: every pass reads
    // the same version of it, even when the board renames a new one over it meanwhile, and
    // the records that were there as the first pass began, no more and no fewer.
    const bool hasLetter = n <= 26;
    if (hasLetter) Check(fileInfoFile.Rewind(n == 1 ? End::kTakenAnew : End::kKept));
    WriteAreaBanner();
    ShowAreaName();
    if (hasLetter) ListArea();
  }
  WriteListFooter();
  // The list goes to the disk and into place before the closing message, so the message
  // never stands above a failure to store the list.
  Check(listFile.Prepare());
  PutListInPlace();
  ShowClosingMessage();
}

void FileList::ShowProgressLabel() {
  console.GotoXY(kProgressColumn, kProgressRow);
  console.Write("Working on file area: ");
  console.Write(kBlanks.substr(0, 41));
}

void FileList::ShowAreaName() {
  const ShortText name = AreaName(config, currentArea);
  console.GotoXY(kAreaNameColumn, kProgressRow);
  console.Write(kBlanks.substr(0, 41));
  console.GotoXY(kAreaNameColumn, kProgressRow);
  console.Write(name.View());
  // Ending the line also shows it, so on a terminal each area appears as its pass begins.
  Check(console.WriteLn());
}

bool FileList::IsListed(const uint8_t* bytes, char letter) const {
  // The letter first: it alone rules out the records of every other area, and lies in the
  // same part of the record as the flag, so most records are ruled out by one look.
  const std::string_view recordLetter = AreaLetterText(bytes);
  return recordLetter.size() == 1 && recordLetter[0] == letter && !FileNameEmpty(bytes) &&
         (includeFlagged || FileFlag(bytes) != 1);
}

void FileList::ListArea() {
  // Every pass reads every record, most of them of other areas, and whether a record is
  // listed depends on three single-byte fields alone. So those are looked at first, a view's
  // records in a loop of their own, and the texts are decoded and trimmed only for the records
  // that are written, and at the end of the pass for the last record read, which the buffer is
  // left holding.
  const char letter = areaLetters[currentArea].chars[0];  // a one-character text
  Line line;
  const uint8_t* lastRead = nullptr;
  bool lastListed = true;
  while (!fileInfoFile.AtEnd()) {
    const uint8_t* records = nullptr;
    size_t count = 0;
    Check(fileInfoFile.ReadInPlace(records, count));
    // A pass over a large database is long: a Ctrl-Break must not wait for its end.
    console.CheckBreak();
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* bytes = records + i * FileInfoRecord::kSize;
      if (!IsListed(bytes, letter)) continue;
      TakeFileInfo(bytes, fileInfo);
      ++listedCount;
      WriteEntry(listFile, line, fileInfo);
    }
    lastRead = records + (count - 1) * FileInfoRecord::kSize;
    lastListed = IsListed(lastRead, letter);
  }
  if (lastRead && !lastListed) TakeFileInfo(lastRead, fileInfo);
}

void FileList::WriteListFooter() {
  Line line;
  line.WriteTo(listFile);
  line.WriteTo(listFile);
  line.Text("total: ").Text(NumberText(listedCount).View()).WriteTo(listFile);
}

void FileList::ShowClosingMessage() {
  console.GotoXY(kProgressColumn, kProgressRow);
  console.Write(kBlanks.substr(0, 59));
  console.GotoXY(kProgressColumn, kProgressRow);
  console.Write("Finished, and thank you for using Quorvane Software");
}

void FileList::WriteListHeader() {
  Line line;
  line.Character(kTopLeft).Repeat(kHorizontal, kBoxWidth - 2).Character(kTopRight);
  line.WriteTo(listFile);

  // The board's name and the operator's first name begin in column 25. Names longer than
  // their 31 columns push the right border out rather than being cut.
  line.Character(kVertical).Blanks(23).Text(config.bbsName);
  line.Blanks(31 - config.bbsName.length).Blanks(23).Character(kVertical).WriteTo(listFile);

  if (phoneLoaded) {
    line.Character(kVertical).Blanks(16).Text("Phone: ").Text(PhoneText(phone));
    line.Blanks(40).Character(kVertical).WriteTo(listFile);
  }

  line.Character(kVertical).Blanks(16).Text("Sysop: ").Text(config.sysopFirstName);
  line.Text(" ").Text(config.sysopLastName);
  line.Blanks(31 - (config.sysopFirstName.length + config.sysopLastName.length)).Blanks(22);
  line.Character(kVertical).WriteTo(listFile);

  for (int i = 0; i < 2; ++i) {
    line.Character(kVertical).Blanks(kBoxWidth - 2).Character(kVertical).WriteTo(listFile);
  }

  // Each text is read from the clock as its own line is written, and the blanks after it are
  // counted on that very text.
  DateRecord date;
  const ShortText dateText = DateText(clock, date, kLongDate);
  line.Character(kVertical).Blanks(6).Text("List of files to download as of ").Text(dateText);
  line.Blanks(39 - dateText.length).Character(kVertical).WriteTo(listFile);

  TimeRecord time;
  const ShortText timeText = TimeText(clock, time, kShortTime);
  line.Character(kVertical).Blanks(6).Text("This list is updated daily at ").Text(timeText);
  line.Blanks(41 - timeText.length).Character(kVertical).WriteTo(listFile);

  line.Character(kBottomLeft).Repeat(kHorizontal, kBoxWidth - 2).Character(kBottomRight);
  line.WriteTo(listFile);
}

void FileList::WriteAreaBanner() {
  const ShortText name = AreaName(config, currentArea);
  Line line;
  line.WriteTo(listFile);
  line.Repeat('*', kBoxWidth).WriteTo(listFile);
  // A name has at most 30 characters, so at least 30 blanks stand before the asterisk.
  line.Text("*  File Area of : ").Text(name).Blanks(60 - name.length).Text("*").WriteTo(listFile);
  line.Repeat('*', kBoxWidth).WriteTo(listFile);
}
