// The download list ZEVEZOD.DAT and the progress row of the status screen.
#include <charconv>
#include <cstdint>
#include <string_view>

#include "filelist/file_list.h"
#include "platform/halt.h"
#include "screenutil/text_helpers.h"

namespace {

// The box characters of the header, code page 437.
constexpr char kTopLeft = '\xC9';
constexpr char kHorizontal = '\xCD';
constexpr char kTopRight = '\xBB';
constexpr char kVertical = '\xBA';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';

constexpr int kLineWidth = 79;  // box lines and banner lines

// Options of the text helpers: leading and trailing blanks off, the date spelt out, the
// time on the 12-hour clock without seconds.
constexpr uint16_t kTrimBoth = 6;
constexpr uint16_t kLongDate = 8;
constexpr uint16_t kShortTime = 3;

// The status window's progress row and the columns on it.
constexpr int kProgressRow = 15;
constexpr int kProgressColumn = 10;
constexpr int kAreaNameColumn = 32;

constexpr std::string_view kBlanks80 =
    "                                                                                ";
constexpr std::string_view kStars80 =
    "********************************************************************************";
constexpr std::string_view kDoubleLine80 =
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD";

// `count` copies of the character that `run` repeats (none when count is 0 or less).
void WriteRun(TextFile& file, std::string_view run, int count) {
  while (count > 0) {
    int n = count < static_cast<int>(run.size()) ? count : static_cast<int>(run.size());
    Check(file.Write(run.substr(0, static_cast<size_t>(n))));
    count -= n;
  }
}

// The blanks that bring a field of `length` characters to `width` columns; a longer field
// is never cut and gets none.
void WriteBlanks(TextFile& file, int count) {
  WriteRun(file, kBlanks80, count);
}

// A signed number in decimal, a "-" in front when negative: the size and download texts.
struct NumberText {
  explicit NumberText(long long value) {
    length = static_cast<int>(std::to_chars(chars, chars + sizeof chars, value).ptr - chars);
  }
  std::string_view View() const { return {chars, static_cast<size_t>(length)}; }
  char chars[24];
  int length;
};

void WriteBorder(TextFile& file, char left, char right) {
  Check(file.Write(left));
  WriteRun(file, kDoubleLine80, kLineWidth - 2);
  Check(file.Write(right));
  Check(file.WriteLine());
}

// Writes the record's entry: an empty line, then the name, size, date and first description,
// then the download count, area letter and second description.
void WriteEntry(TextFile& file, const FileInfoRecord& record) {
  Check(file.WriteLine());

  Check(file.Write(record.fileName.View()));
  WriteBlanks(file, 13 - record.fileName.length);
  NumberText size(record.fileSize);
  WriteBlanks(file, 14 - size.length);
  Check(file.Write(size.View()));
  WriteBlanks(file, 10 - record.fileDate.length);
  Check(file.Write(record.fileDate.View()));
  Check(file.Write(" | "));
  Check(file.Write(record.description1.View()));
  Check(file.WriteLine());

  Check(file.Write(" DwnLds: "));
  Check(file.WriteNumber(record.downloads, 4));
  Check(file.Write("      File Area: "));
  Check(file.Write(record.areaLetter.View()));
  // Counted on the count's own characters, not its 4-column field, so the bar moves left as
  // the count grows.
  NumberText downloads(record.downloads);
  WriteBlanks(file, 9 - (record.areaLetter.length + downloads.length));
  Check(file.Write("| "));
  Check(file.Write(record.description2.View()));
  Check(file.WriteLine());
}

}  // namespace

void FileList::WriteFileList() {
  console.GotoXY(kProgressColumn, kProgressRow);
  Check(console.Write("Working on file area: "));
  Check(console.Write(kBlanks80.substr(0, 41)));

  WriteListHeader();

  for (int n = 1; n <= config.areaCount; ++n) {
    currentArea = static_cast<int16_t>(n);
    // Only areas 1 to 26 have a letter; no record belongs to a later one, so its pass would
    // read the whole file for nothing.
    const bool hasLetter = n <= 26;
    if (hasLetter) Check(fileInfoFile.Reopen());
    WriteAreaBanner();

    ShortText name = AreaName(config, n);
    console.GotoXY(kAreaNameColumn, kProgressRow);
    Check(console.Write(kBlanks80.substr(0, 41)));
    console.GotoXY(kAreaNameColumn, kProgressRow);
    Check(console.Write(name.View()));
    Check(console.WriteLn());
    // On a terminal the operator sees each area as it begins.
    Check(console.Flush());

    if (!hasLetter) continue;
    const ShortText& letter = areaLetters[n];
    while (!fileInfoFile.AtEnd()) {
      Check(fileInfoFile.Read(fileInfoBytes));
      DecodeFileInfoRecord(fileInfoBytes, fileInfo);
      // Trimming never lengthens a text, so each stays within its capacity of 40.
      fileInfo.description1 = TrimText(fileInfo.description1, kTrimBoth);
      fileInfo.description2 = TrimText(fileInfo.description2, kTrimBoth);
      const bool listed = !fileInfo.fileName.Empty() && fileInfo.areaLetter == letter &&
                          (includeFlagged || fileInfo.fileFlag != 1);
      if (!listed) continue;
      ++listedCount;
      WriteEntry(listFile, fileInfo);
    }
  }

  Check(listFile.WriteLine());
  Check(listFile.WriteLine());
  Check(listFile.Write("total: "));
  Check(listFile.WriteNumber(listedCount));
  Check(listFile.WriteLine());

  console.GotoXY(kProgressColumn, kProgressRow);
  Check(console.Write(kBlanks80.substr(0, 59)));
  console.GotoXY(kProgressColumn, kProgressRow);
  Check(console.Write("Finished, and thank you for using Quorvane Software"));
}

void FileList::WriteListHeader() {
  TextFile& file = listFile;
  WriteBorder(file, kTopLeft, kTopRight);

  // The board's name from column 25; a name of more than 31 characters pushes the right
  // border out rather than being cut.
  Check(file.Write(kVertical));
  WriteBlanks(file, 23);
  Check(file.Write(config.bbsName.View()));
  WriteBlanks(file, 31 - config.bbsName.length);
  WriteBlanks(file, 23);
  Check(file.Write(kVertical));
  Check(file.WriteLine());

  if (phoneLoaded) {
    char digits[10];
    for (int i = 0; i < 10; ++i) digits[i] = phone.phoneDigit(i + 1);
    const std::string_view number(digits, 10);
    Check(file.Write(kVertical));
    WriteBlanks(file, 16);
    Check(file.Write("Phone: ("));
    Check(file.Write(number.substr(0, 3)));
    Check(file.Write(") "));
    Check(file.Write(number.substr(3, 3)));
    Check(file.Write('-'));
    Check(file.Write(number.substr(6, 4)));
    WriteBlanks(file, 40);
    Check(file.Write(kVertical));
    Check(file.WriteLine());
  }

  Check(file.Write(kVertical));
  WriteBlanks(file, 16);
  Check(file.Write("Sysop: "));
  Check(file.Write(config.sysopFirstName.View()));
  Check(file.Write(' '));
  Check(file.Write(config.sysopLastName.View()));
  WriteBlanks(file, 31 - (config.sysopFirstName.length + config.sysopLastName.length));
  WriteBlanks(file, 22);
  Check(file.Write(kVertical));
  Check(file.WriteLine());

  for (int i = 0; i < 2; ++i) {
    Check(file.Write(kVertical));
    WriteBlanks(file, kLineWidth - 2);
    Check(file.Write(kVertical));
    Check(file.WriteLine());
  }

  // Each text is read from the clock as its own line is written, and its padding is counted
  // on that very text.
  DateRecord date;
  ShortText dateText = DateText(clock, date, kLongDate);
  Check(file.Write(kVertical));
  WriteBlanks(file, 6);
  Check(file.Write("List of files to download as of "));
  Check(file.Write(dateText.View()));
  WriteBlanks(file, 39 - dateText.length);
  Check(file.Write(kVertical));
  Check(file.WriteLine());

  TimeRecord time;
  ShortText timeText = TimeText(clock, time, kShortTime);
  Check(file.Write(kVertical));
  WriteBlanks(file, 6);
  Check(file.Write("This list is updated daily at "));
  Check(file.Write(timeText.View()));
  WriteBlanks(file, 41 - timeText.length);
  Check(file.Write(kVertical));
  Check(file.WriteLine());

  WriteBorder(file, kBottomLeft, kBottomRight);
}

void FileList::WriteAreaBanner() {
  TextFile& file = listFile;
  ShortText name = AreaName(config, currentArea);
  Check(file.WriteLine());
  WriteRun(file, kStars80, kLineWidth);
  Check(file.WriteLine());
  Check(file.Write("*  File Area of : "));
  Check(file.Write(name.View()));
  WriteBlanks(file, 60 - name.length);
  Check(file.Write('*'));
  Check(file.WriteLine());
  WriteRun(file, kStars80, kLineWidth);
  Check(file.WriteLine());
}
