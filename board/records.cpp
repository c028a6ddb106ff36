// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "board/records.h"

#include <cstring>

namespace {

// The short text at `offset`, its length cut to `capacity`, stored straight into `text`: no
// blank text is made and copied for each field of a record that the list writer decodes.
void TakeTextAt(ShortText& text, const uint8_t* bytes, size_t offset, size_t capacity) {
  text.Assign(TextAt(bytes, offset, capacity));
}

// No bound but the length byte's own.
constexpr size_t kAnyLength = 255;

}  // namespace

void DecodeFileInfoRecord(const uint8_t* bytes, FileInfoRecord& record) {
  record.fileName.Assign(FileNameText(bytes));
  record.fileDate.Assign(FileDateText(bytes));
  record.description1.Assign(Description1Text(bytes));
  record.description2.Assign(Description2Text(bytes));
  record.areaLetter.Assign(AreaLetterText(bytes));
  record.downloads = DownloadsAt(bytes);
  record.fileSize = FileSizeAt(bytes);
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
