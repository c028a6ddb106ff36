// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "board/records.h"

#include <cstring>

namespace {

int16_t Int16At(const uint8_t* bytes, size_t offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8)));
}

int32_t Int32At(const uint8_t* bytes, size_t offset) {
  uint32_t value = static_cast<uint32_t>(bytes[offset]) |
                   (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
                   (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
                   (static_cast<uint32_t>(bytes[offset + 3]) << 24);
  return static_cast<int32_t>(value);
}

// The short text at `offset`, its length cut to `capacity`, stored straight into `text`: no
// blank text is made and copied for each field of a record that the list writer decodes.
void TakeTextAt(ShortText& text, const uint8_t* bytes, size_t offset, size_t capacity) {
  size_t length = bytes[offset] < capacity ? bytes[offset] : capacity;
  text.Assign({reinterpret_cast<const char*>(bytes + offset + 1), length});
}

// No bound but the length byte's own.
constexpr size_t kAnyLength = 255;

}  // namespace

void DecodeFileInfoRecord(const uint8_t* bytes, FileInfoRecord& record) {
  using R = FileInfoRecord;
  TakeTextAt(record.fileName, bytes, R::kFileNameOffset, R::kFileNameCapacity);
  TakeTextAt(record.fileDate, bytes, R::kFileDateOffset, R::kFileDateCapacity);
  TakeTextAt(record.description1, bytes, R::kDescription1Offset, R::kDescriptionCapacity);
  TakeTextAt(record.description2, bytes, R::kDescription2Offset, R::kDescriptionCapacity);
  record.areaLetter.Assign(AreaLetterText(bytes));
  record.downloads = Int16At(bytes, R::kDownloadsOffset);
  record.fileSize = Int32At(bytes, R::kFileSizeOffset);
  record.fileFlag = FileFlag(bytes);
}

void DecodeConfigRecord(const uint8_t* bytes, ConfigRecord& record) {
  using R = ConfigRecord;
  // The summary reads straight into record.bytes; then there is nothing to copy.
  if (bytes != record.bytes) std::memcpy(record.bytes, bytes, R::kSize);
  TakeTextAt(record.version, bytes, R::kVersionOffset, R::kVersionCapacity);
  TakeTextAt(record.sysopFirstName, bytes, R::kSysopFirstNameOffset, R::kSysopFirstNameCapacity);
  TakeTextAt(record.sysopLastName, bytes, R::kSysopLastNameOffset, kAnyLength);
  TakeTextAt(record.bbsName, bytes, R::kBbsNameOffset, kAnyLength);
  record.areaCount = Int16At(bytes, R::kAreaCountOffset);
  record.listFlaggedFiles = bytes[R::kListFlaggedFilesOffset];
}

ShortText AreaName(const ConfigRecord& record, int n) {
  using R = ConfigRecord;
  if (n < 1) return {};
  size_t offset = R::kAreaNamesOffset + R::kAreaNameBytes * static_cast<size_t>(n - 1);
  if (offset + R::kAreaNameBytes > R::kSize) return {};
  ShortText name;
  TakeTextAt(name, record.bytes, offset, R::kAreaNameCapacity);
  return name;
}

std::string PhoneText(const PhoneRecord& record) {
  const char* digits = reinterpret_cast<const char*>(record.bytes) + 1;
  std::string text = "(";
  text.append(digits, 3).append(") ").append(digits + 3, 3).append("-").append(digits + 6, 4);
  return text;
}
