// The record files the list builder reads: FILEINFO.DAT, CONFIGWC.BBS and PHONE.DAT.
//
// Each record is decoded field by field from its bytes at fixed offsets, integers little-
// endian, texts as a length byte followed by the characters. A length byte larger than its
// field's capacity is cut to the capacity, so no text ever reaches into the next field; the
// area letter alone keeps its length (see there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/short_text.h"

// One file that callers can download.
struct FileInfoRecord {
  static constexpr size_t kSize = 162;

  ShortText fileName;      // offset 4, capacity 12; empty: the record is never listed
  ShortText fileDate;      // offset 17, capacity 8
  ShortText description1;  // offset 26, capacity 40
  ShortText description2;  // offset 67, capacity 40
  ShortText areaLetter;    // offset 148, capacity 1 (a longer length is kept: it matches no area)
  int16_t downloads = 0;   // offset 150
  int32_t fileSize = 0;    // offset 152
  uint8_t fileFlag = 0;    // offset 156; 1: listed only when flagged files are wanted
};

// The board's configuration. The bytes are kept as read, so that the name of any area can be
// decoded from its entry when it is wanted.
struct ConfigRecord {
  static constexpr size_t kSize = 5325;

  uint8_t bytes[kSize] = {};
  ShortText version;             // offset 0, capacity 34
  ShortText sysopFirstName;      // offset 35, capacity 15
  ShortText sysopLastName;       // offset 51
  ShortText bbsName;             // offset 317
  int16_t areaCount = 0;         // offset 5187
  uint8_t listFlaggedFiles = 0;  // offset 5224; 1: flagged files are listed too
};

// The board's phone number, as the phone setup program stores it.
struct PhoneRecord {
  static constexpr size_t kSize = 11;

  uint8_t bytes[kSize] = {};  // byte 0 is never read; 1 to 10 are the digits
  // Character `position` (1 to 10) of the phone number.
  char phoneDigit(int position) const { return static_cast<char>(bytes[position]); }
};

// Fills `record` from the kSize bytes at `bytes`.
void DecodeFileInfoRecord(const uint8_t* bytes, FileInfoRecord& record);

// Single fields of the FILEINFO.DAT record at `bytes`, read without decoding the others; each
// equals the field that DecodeFileInfoRecord gives. They serve to decide whether a record is
// listed, which every area pass decides for every record.
inline constexpr size_t kFileNameOffset = 4;
inline constexpr size_t kAreaLetterOffset = 148;
inline constexpr size_t kFileFlagOffset = 156;
inline bool FileNameEmpty(const uint8_t* bytes) {
  return bytes[kFileNameOffset] == 0;
}
// The area letter's characters. Not cut to its capacity of 1: a longer letter must stay longer,
// so that it matches no area; its length is only bounded by the end of the record.
inline std::string_view AreaLetterText(const uint8_t* bytes) {
  constexpr size_t kRoom = FileInfoRecord::kSize - kAreaLetterOffset - 1;
  size_t length = bytes[kAreaLetterOffset] < kRoom ? bytes[kAreaLetterOffset] : kRoom;
  return {reinterpret_cast<const char*>(bytes + kAreaLetterOffset + 1), length};
}
inline uint8_t FileFlag(const uint8_t* bytes) {
  return bytes[kFileFlagOffset];
}
// Copies the kSize bytes at `bytes` into `record` and decodes its fields.
void DecodeConfigRecord(const uint8_t* bytes, ConfigRecord& record);
// The name of file area n (1-based), capacity 30, from its entry at 592 + 31 * (n - 1). An
// area whose entry would lie outside the record (n < 1 or n > 152) has the empty name.
ShortText AreaName(const ConfigRecord& record, int n);
