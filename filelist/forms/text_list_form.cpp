// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/forms/text_list_form.h"

#include <bit>
#include <cstring>
#include <type_traits>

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

// The columns of an entry's lines: each field is followed, or preceded, by the blanks that
// make it this wide, and by none when it is as wide already. The same numbers lay out the
// lines (PutFirstLine, PutSecondLine) and count their bytes (ListEntryBytesAt).
constexpr int kNameColumns = 13;         // the name, blanks after it
constexpr int kSizeColumns = 14;         // the size, right-aligned
constexpr int kDateColumns = 10;         // the date, right-aligned
constexpr int kDownloadsColumns = 4;     // the download count, right-aligned
constexpr int kLetterAndGapColumns = 9;  // the area letter and the blanks before the bar, less
                                         // the count's own characters (see PutSecondLine)
constexpr int kFieldColumns = kNameColumns + kSizeColumns + kDateColumns;
constexpr std::string_view kDescriptionBar = " | ";
constexpr std::string_view kDownloadsLabel = " DwnLds: ";
constexpr std::string_view kAreaLabel = "      File Area: ";
constexpr std::string_view kSecondBar = "| ";
constexpr std::string_view kCrLf = "\r\n";

// `count` blanks at `out`, none for 0 or less; returns their end. Sixteen are written in one
// move where that is enough, whatever the count: an entry has room for them.
[[gnu::always_inline]] inline char* PutBlanks(char* out, int count) {
  constexpr char kSixteen[] = "                ";
  if (count <= 0) return out;
  if (count <= 16) {
    std::memcpy(out, kSixteen, 16);
  } else {
    std::memset(out, ' ', static_cast<size_t>(count));
  }
  return out + count;
}

// `text` at `out`; returns its end. A text of at most 64 bytes, as every text of an entry is,
// is copied in two moves of a fixed size, which may overlap, and nothing beyond it is read:
// most of an entry's texts are short, and a copy of unknown length starts slowly.
[[gnu::always_inline]] inline char* PutText(char* out, std::string_view text) {
  const char* from = text.data();
  const size_t n = text.size();
  auto twice = [&](auto size) {
    std::memcpy(out, from, size);
    std::memcpy(out + n - size, from + n - size, size);
  };
  if (n > 64) {
    std::memcpy(out, from, n);
  } else if (n > 32) {
    twice(std::integral_constant<size_t, 32>());
  } else if (n >= 16) {
    twice(std::integral_constant<size_t, 16>());
  } else if (n >= 8) {
    twice(std::integral_constant<size_t, 8>());
  } else if (n >= 4) {
    twice(std::integral_constant<size_t, 4>());
  } else if (n > 0) {
    out[0] = from[0];
    out[n / 2] = from[n / 2];
    out[n - 1] = from[n - 1];
  }
  return out + n;
}

[[gnu::always_inline]] inline int Length(std::string_view text) {
  return static_cast<int>(text.size());
}

// The blanks that make a field of `length` characters `columns` wide.
[[gnu::always_inline]] inline int Gap(int columns, int length) {
  return columns > length ? columns - length : 0;
}

[[gnu::always_inline]] inline uint32_t Magnitude(int32_t value) {
  return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// The decimal digits of `magnitude`: at least one.
[[gnu::always_inline]] inline int DigitCount(uint32_t magnitude) {
  // The bits of the number give its digits but for one, which a power of ten decides.
  static constexpr uint32_t kTens[] = {0,      10,      100,      1000,      10000,
                                       100000, 1000000, 10000000, 100000000, 1000000000};
  const int guess = static_cast<int>((std::bit_width(magnitude) * 1233) >> 12);  // 0 to 9
  return guess + (magnitude >= kTens[guess] ? 1 : 0);
}

// The characters of `value` in decimal, its "-" included.
[[gnu::always_inline]] inline int DecimalLength(int32_t value) {
  return DigitCount(Magnitude(value)) + (value < 0 ? 1 : 0);
}

// `value` in decimal, a "-" in front when it is negative, written so that it ends at `end`.
[[gnu::always_inline]] inline void PutDigitsBefore(char* end, int32_t value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // The digits from the last one back, two at a time.
  uint32_t rest = Magnitude(value);
  while (rest >= 100) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (rest % 100), 2);
    rest /= 100;
  }
  if (rest >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * rest, 2);
  } else {
    *--end = static_cast<char>('0' + rest);
  }
  if (value < 0) *--end = '-';
}

// `value` in decimal, right-aligned in `columns` (or as wide as it is, when it is wider);
// returns its end.
[[gnu::always_inline]] inline char* PutNumber(char* out, int32_t value, int columns) {
  const int length = DecimalLength(value);
  out = PutBlanks(out, columns - length) + length;
  PutDigitsBefore(out, value);
  return out;
}

// The name, size, date and first description. The first three take fixed columns, as wide
// as the widest each can be (12, 11 and 8 characters) and more, so they are laid out on a
// row of blanks: the name from the first column, the size and the date each ending at its
// column's end.
char* PutFirstLine(char* out, const ListedFile& file) {
  std::memset(out, ' ', kFieldColumns);
  PutText(out, file.fileName);
  PutDigitsBefore(out + kNameColumns + kSizeColumns, file.fileSize);
  PutText(out + kFieldColumns - Length(file.fileDate), file.fileDate);
  out = PutText(out + kFieldColumns, kDescriptionBar);
  return PutText(out, file.description1);
}

// The download count, area letter and second description. The count is right-aligned in 4
// columns, but the gap before the bar is counted on the count's own characters, so the bar
// moves left as the count grows past one digit.
char* PutSecondLine(char* out, const ListedFile& file) {
  out = PutText(out, kDownloadsLabel);
  out = PutNumber(out, file.downloads, kDownloadsColumns);
  out = PutText(out, kAreaLabel);
  out = PutText(out, file.areaLetter);
  const int downloads = DecimalLength(file.downloads);
  out = PutBlanks(out, kLetterAndGapColumns - (Length(file.areaLetter) + downloads));
  out = PutText(out, kSecondBar);
  return PutText(out, file.description2);
}

}  // namespace

char* PutListEntry(char* out, const ListedFile& file) {
  out = PutText(out, kCrLf);
  out = PutText(PutFirstLine(out, file), kCrLf);
  return PutText(PutSecondLine(out, file), kCrLf);
}

size_t ListEntryBytesAt(const uint8_t* bytes) {
  const ListedFile file = ListedFileAt(bytes);
  const int first = kFieldColumns + Length(kDescriptionBar) + Length(file.description1);
  const int downloads = DecimalLength(file.downloads), letter = Length(file.areaLetter);
  const int second = Length(kDownloadsLabel) + Gap(kDownloadsColumns, downloads) + downloads +
                     Length(kAreaLabel) + letter + Gap(kLetterAndGapColumns, letter + downloads) +
                     Length(kSecondBar) + Length(file.description2);
  const int entry = 3 * Length(kCrLf) + first + second;
  return static_cast<size_t>(entry);
}

uint64_t MostListBytes(const ListHeader& header) {
  constexpr uint64_t kLine = Line::kRoom + 2;
  constexpr uint64_t kHeaderLines = 9, kBannerLines = 4, kFooterLines = 3;
  const uint64_t records =
      (header.databaseBytes + FileInfoRecord::kSize - 1) / FileInfoRecord::kSize;
  const uint64_t areas = header.areaCount > 0 ? static_cast<uint64_t>(header.areaCount) : 0;
  return (kHeaderLines + areas * kBannerLines + kFooterLines) * kLine + records * kEntryRoom;
}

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

void TextListForm::WriteEntry(const ListedFile& file) {
  if (everyLine_) {
    EndLine();
    line_.Straight([&file](char* out) { return PutFirstLine(out, file); });
    EndLine();
    line_.Straight([&file](char* out) { return PutSecondLine(out, file); });
    EndLine();
    return;
  }
  char* room = nullptr;
  Check(file_.Room(kEntryRoom, room));
  file_.Used(static_cast<size_t>(PutListEntry(room, file) - room));
}

void TextListForm::WriteFooter(int32_t total) {
  EndLine();
  EndLine();
  line_.Text("total: ").Straight([total](char* out) { return PutNumber(out, total, 0); });
  EndLine();
}
