// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// ZEVEZOD.DAT's entry of a listed record, as written straight from the record's bytes, and the
// count of its bytes that the list in two passes lays the list out by: the same for every
// record there can be, down to the extremes of every field.
#include "filelist/forms/text_list_form.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>

#include "board/record_encoders.h"

namespace {

// The entry by the list's own rules, field by field: the name and the blanks that make it 13
// columns wide, the size right-aligned in 14, the date in 10, " | " and the first description;
// " DwnLds: ", the count right-aligned in 4, "      File Area: ", the letter, blanks up to the
// ninth column after the label counted on the letter and the count's own characters, "| " and
// the second description. No blanks where a field is as wide already.
std::string EntryByTheRules(const ListedFile& file) {
  auto blanks = [](long count) {
    return std::string(count > 0 ? static_cast<size_t>(count) : 0, ' ');
  };
  auto length = [](std::string_view text) { return static_cast<long>(text.size()); };
  const std::string size = std::to_string(file.fileSize);
  const std::string downloads = std::to_string(file.downloads);
  std::string first(file.fileName);
  first += blanks(13 - length(file.fileName)) + blanks(14 - length(size)) + size;
  first += blanks(10 - length(file.fileDate)) + std::string(file.fileDate);
  first += " | " + std::string(file.description1);
  std::string second = " DwnLds: " + blanks(4 - length(downloads)) + downloads;
  second += "      File Area: " + std::string(file.areaLetter);
  second += blanks(9 - (length(file.areaLetter) + length(downloads)));
  second += "| " + std::string(file.description2);
  return "\r\n" + first + "\r\n" + second + "\r\n";
}

// What PutListEntry writes for the record at `bytes`, and a check of what it promises: no more
// than kEntryRoom bytes touched, and ListEntryBytesAt counting exactly what it wrote.
std::string WrittenEntry(const uint8_t* bytes) {
  const ListedFile file = ListedFileAt(bytes);
  std::string room(kEntryRoom + 64, '#');
  char* end = PutListEntry(room.data(), file);
  const size_t written = static_cast<size_t>(end - room.data());
  EXPECT_EQ(room.substr(kEntryRoom), std::string(64, '#')) << "past the entry's room";
  EXPECT_EQ(ListEntryBytesAt(bytes), written);
  return room.substr(0, written);
}

std::string WrittenEntry(const FileEntry& entry) {
  const std::string record = EncodeFileInfo(entry);
  return WrittenEntry(reinterpret_cast<const uint8_t*>(record.data()));
}

TEST(ListEntry, EveryFieldAtItsExtremes) {
  const std::string forty(40, 'd');
  struct Case {
    FileEntry entry;
    std::string expected;
  };
  const Case cases[] = {
      {{"A", "", "", "", "A", 0, 0, 0},
       "\r\nA                         0           | \r\n"
       " DwnLds:    0      File Area: A       | \r\n"},
      {{"TWELVE_CHARS", "12-31-99", forty, forty, "Z", 32767, INT32_MAX, 0},
       "\r\nTWELVE_CHARS     2147483647  12-31-99 | " + forty +
           "\r\n DwnLds: 32767      File Area: Z   | " + forty + "\r\n"},
      {{"NEG.ZIP", "1-1-93", "  both ends  ", "   ", "B", -32768, INT32_MIN, 0},
       "\r\nNEG.ZIP         -2147483648    1-1-93 | both ends\r\n"
       " DwnLds: -32768      File Area: B  | \r\n"},
      {{"N.ZIP", "01-02-93", "in  side", "\x01\r\n\xB0", "C", -1, -1, 0},
       "\r\nN.ZIP                    -1  01-02-93 | in  side\r\n"
       " DwnLds:   -1      File Area: C      | \x01\r\n\xB0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.fileName);
    EXPECT_EQ(WrittenEntry(c.entry), c.expected);
  }
  // Every width of the counts, where the bar begins to move.
  for (int downloads : {9, 10, 99, 100, 999, 1000, 9999, 10000, -9, -10, -999, -1000}) {
    for (int32_t size : {9, 10, 99999, 100000, 999999999, 1000000000, -99999, -1000000000}) {
      SCOPED_TRACE(std::to_string(downloads) + ", " + std::to_string(size));
      const FileEntry entry{"F.ZIP", "01-02-93", "one", "two", "A", static_cast<int16_t>(downloads),
                            size,    0};
      const std::string record = EncodeFileInfo(entry);
      const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
      EXPECT_EQ(WrittenEntry(bytes), EntryByTheRules(ListedFileAt(bytes)));
    }
  }
}

// Records of any bytes at all, their letter one character as a listed record's is: lengths
// beyond the fields' capacities, descriptions of blanks, control bytes and the upper half.
TEST(ListEntry, AnyRecordIsWrittenByTheRulesAndCountedExactly) {
  std::mt19937 random(1993);
  std::uniform_int_distribution<int> byte(0, 255);
  const char kSome[] = {' ', ' ', ' ', 'x', '\0', '\r', '\xDB'};
  for (int n = 0; n < 20000; ++n) {
    uint8_t record[FileInfoRecord::kSize];
    for (uint8_t& b : record)
      b = static_cast<uint8_t>(n % 2 ? byte(random) : kSome[byte(random) % 7]);
    record[FileInfoRecord::kAreaLetterOffset] = 1;
    for (size_t offset : {FileInfoRecord::kFileNameOffset, FileInfoRecord::kFileDateOffset,
                          FileInfoRecord::kDescription1Offset, FileInfoRecord::kDescription2Offset})
      if (n % 3 == 0) record[offset] = static_cast<uint8_t>(byte(random) % 48);
    SCOPED_TRACE(n);
    ASSERT_EQ(WrittenEntry(record), EntryByTheRules(ListedFileAt(record)));
  }
}

}  // namespace
