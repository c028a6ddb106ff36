// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The record files of the board: FILEINFO.DAT and CONFIGWC.BBS, which the board writes and the
// list builder reads, and PHONE.DAT, which the phone setup writes and the list builder reads.
// This is the one place where their layouts are fixed.
//
// Each record is decoded field by field from its bytes at fixed offsets, integers little-
// endian, texts as a length byte followed by the characters. A length byte larger than its
// field's capacity is cut to the capacity, so no text ever reaches into the next field; the
// area letter alone keeps its length (see there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "board/short_text.h"

// One file that callers can download: a record of FILEINFO.DAT.
struct FileInfoRecord {
  static constexpr size_t kSize = 162;
  // Where each field starts in the record, and how many characters its text holds.
  static constexpr size_t kFileNameOffset = 4, kFileNameCapacity = 12;
  static constexpr size_t kFileDateOffset = 17, kFileDateCapacity = 8;
  static constexpr size_t kDescription1Offset = 26, kDescription2Offset = 67;
  static constexpr size_t kDescriptionCapacity = 40;
  static constexpr size_t kAreaLetterOffset = 148;
  static constexpr size_t kDownloadsOffset = 150;
  static constexpr size_t kFileSizeOffset = 152;
  static constexpr size_t kFileFlagOffset = 156;

  ShortText fileName;  // empty: the record is never listed
  ShortText fileDate;
  ShortText description1;
  ShortText description2;
  ShortText areaLetter;  // capacity 1; a longer length is kept: it matches no area
  int16_t downloads = 0;
  int32_t fileSize = 0;
  uint8_t fileFlag = 0;  // 1: listed only when flagged files are wanted
};

// The board's configuration: a record of CONFIGWC.BBS. The bytes are kept as read, so that
// the name of any area can be decoded from its entry when it is wanted.
struct ConfigRecord {
  static constexpr size_t kSize = 5325;
  static constexpr size_t kVersionOffset = 0, kVersionCapacity = 34;
  static constexpr size_t kSysopFirstNameOffset = 35, kSysopFirstNameCapacity = 15;
  static constexpr size_t kSysopLastNameOffset = 51;
  static constexpr size_t kBbsNameOffset = 317;
  // Entry n (from 1) of the area names starts at kAreaNamesOffset + kAreaNameBytes * (n - 1).
  static constexpr size_t kAreaNamesOffset = 592, kAreaNameBytes = 31, kAreaNameCapacity = 30;
  static constexpr size_t kAreaCountOffset = 5187;
  static constexpr size_t kListFlaggedFilesOffset = 5224;

  uint8_t bytes[kSize] = {};
  ShortText version;
  ShortText sysopFirstName;
  ShortText sysopLastName;  // as long as its length byte says
  ShortText bbsName;        // as long as its length byte says
  int16_t areaCount = 0;
  uint8_t listFlaggedFiles = 0;  // 1: flagged files are listed too
};

// The board's phone number: the one record of PHONE.DAT, a short text of capacity 10 whose
// characters 1 to 10 are the digits. The phone setup writes the length byte as 1 and never
// changes it; readers never look at it.
struct PhoneRecord {
  static constexpr size_t kSize = 11;

  uint8_t bytes[kSize] = {};
  // Sets character `position` (1 to 10) of the phone number.
  void SetPhoneDigit(int position, char digit) { bytes[position] = static_cast<uint8_t>(digit); }
};

// The phone number as the list header and the phone setup show it: "(AAA) BBB-CCCC", from
// characters 1 to 3, 4 to 6 and 7 to 10.
std::string PhoneText(const PhoneRecord& record);

// Fills `record` from the kSize bytes at `bytes`.
void DecodeFileInfoRecord(const uint8_t* bytes, FileInfoRecord& record);

// Single fields of the FILEINFO.DAT record at `bytes`, read without decoding the others; each
// equals the field that DecodeFileInfoRecord gives, a text as a view of the record's own bytes.
// They serve to decide whether a record is listed, which every area pass decides for every
// record, and to write a listed record's entry straight from the bytes read.
inline bool FileNameEmpty(const uint8_t* bytes) {
  return bytes[FileInfoRecord::kFileNameOffset] == 0;
}
// The short text at `offset`, its length cut to `capacity`.
inline std::string_view TextAt(const uint8_t* bytes, size_t offset, size_t capacity) {
  const size_t length = bytes[offset] < capacity ? bytes[offset] : capacity;
  return {reinterpret_cast<const char*>(bytes + offset + 1), length};
}
inline std::string_view FileNameText(const uint8_t* bytes) {
  return TextAt(bytes, FileInfoRecord::kFileNameOffset, FileInfoRecord::kFileNameCapacity);
}
inline std::string_view FileDateText(const uint8_t* bytes) {
  return TextAt(bytes, FileInfoRecord::kFileDateOffset, FileInfoRecord::kFileDateCapacity);
}
inline std::string_view Description1Text(const uint8_t* bytes) {
  return TextAt(bytes, FileInfoRecord::kDescription1Offset, FileInfoRecord::kDescriptionCapacity);
}
inline std::string_view Description2Text(const uint8_t* bytes) {
  return TextAt(bytes, FileInfoRecord::kDescription2Offset, FileInfoRecord::kDescriptionCapacity);
}
inline int16_t Int16At(const uint8_t* bytes, size_t offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8)));
}
inline int32_t Int32At(const uint8_t* bytes, size_t offset) {
  const uint32_t value = static_cast<uint32_t>(bytes[offset]) |
                         (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
                         (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
                         (static_cast<uint32_t>(bytes[offset + 3]) << 24);
  return static_cast<int32_t>(value);
}
inline int16_t DownloadsAt(const uint8_t* bytes) {
  return Int16At(bytes, FileInfoRecord::kDownloadsOffset);
}
inline int32_t FileSizeAt(const uint8_t* bytes) {
  return Int32At(bytes, FileInfoRecord::kFileSizeOffset);
}
// The area letter's characters. Not cut to its capacity of 1: a longer letter must stay longer,
// so that it matches no area; its length is only bounded by the end of the record.
inline std::string_view AreaLetterText(const uint8_t* bytes) {
  constexpr size_t kOffset = FileInfoRecord::kAreaLetterOffset;
  constexpr size_t kRoom = FileInfoRecord::kSize - kOffset - 1;
  size_t length = bytes[kOffset] < kRoom ? bytes[kOffset] : kRoom;
  return {reinterpret_cast<const char*>(bytes + kOffset + 1), length};
}
inline uint8_t FileFlag(const uint8_t* bytes) {
  return bytes[FileInfoRecord::kFileFlagOffset];
}
// The area letter's length byte and its first character, the two bytes as they stand in the
// record, taken as one word: AreaKeyAt(bytes) == AreaKey(letter) exactly when AreaLetterText
// is the one character `letter`. A word compared with a word made the same way, so the
// machine's byte order plays no part; one look rules out a record of another area.
inline uint16_t AreaKeyAt(const uint8_t* bytes) {
  uint16_t key;
  std::memcpy(&key, bytes + FileInfoRecord::kAreaLetterOffset, sizeof key);
  return key;
}
inline uint16_t AreaKey(char letter) {
  const uint8_t pair[2] = {1, static_cast<uint8_t>(letter)};
  uint16_t key;
  std::memcpy(&key, pair, sizeof key);
  return key;
}

// Copies the kSize bytes at `bytes` into `record` and decodes its fields.
void DecodeConfigRecord(const uint8_t* bytes, ConfigRecord& record);
// The name of file area n (1-based), capacity 30, from its entry. An area whose entry would
// lie outside the record (n < 1 or n > 152) has the empty name.
ShortText AreaName(const ConfigRecord& record, int n);
