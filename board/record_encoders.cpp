// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "board/record_encoders.h"

#include "board/records.h"

namespace {

// The length byte and the characters are bounded separately: the length stops at 255, the
// characters only at the end of the record. A text too long for its field therefore runs on into
// the fields behind it, until a later call writes over them.
void PutText(std::string& record, size_t offset, const std::string& text) {
  size_t length = text.size() < 255 ? text.size() : 255;
  record[offset] = static_cast<char>(length);
  for (size_t i = 0; i < length && offset + 1 + i < record.size(); ++i)
    record[offset + 1 + i] = text[i];
}

// Low byte first, whatever the machine's byte order: 202574 (0x3174E) in 4 bytes becomes 4E 17 03
// 00. The caller must keep offset + bytes within the record.
void PutInt(std::string& record, size_t offset, uint32_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string EncodeFileInfo(const FileEntry& entry) {
  using R = FileInfoRecord;
  std::string record(R::kSize, '\0');
  // Fields go in by ascending offset, so each one restores its own bytes after an overlong text
  // before it.
  PutText(record, R::kFileNameOffset, entry.fileName);
  PutText(record, R::kFileDateOffset, entry.fileDate);
  PutText(record, R::kDescription1Offset, entry.description1);
  PutText(record, R::kDescription2Offset, entry.description2);
  PutText(record, R::kAreaLetterOffset, entry.areaLetter);
  PutInt(record, R::kDownloadsOffset, static_cast<uint16_t>(entry.downloads), 2);
  PutInt(record, R::kFileSizeOffset, static_cast<uint32_t>(entry.fileSize), 4);
  record[R::kFileFlagOffset] = static_cast<char>(entry.fileFlag);
  return record;
}

std::string EncodeConfig(const BoardConfig& config) {
  using R = ConfigRecord;
  std::string record(R::kSize, '\0');
  PutText(record, R::kVersionOffset, config.version);
  PutText(record, R::kSysopFirstNameOffset, config.sysopFirstName);
  PutText(record, R::kSysopLastNameOffset, config.sysopLastName);
  PutText(record, R::kBbsNameOffset, config.bbsName);
  for (size_t n = 0; n < config.areaNames.size(); ++n) {
    size_t offset = R::kAreaNamesOffset + R::kAreaNameBytes * n;
    // Index 151 ends at byte 5304 and fits; from index 152 on, names are dropped.
    if (offset + R::kAreaNameBytes <= record.size()) PutText(record, offset, config.areaNames[n]);
  }
  // Must follow the names: the entries at indexes 148 and 149 cover bytes 5187 and 5224.
  PutInt(record, R::kAreaCountOffset, static_cast<uint16_t>(config.areaCount), 2);
  record[R::kListFlaggedFilesOffset] = static_cast<char>(config.listFlaggedFiles);
  return record;
}

std::string EncodePhone(const std::string& digits, uint8_t first) {
  // Missing digits stay blanks, not zero bytes.
  std::string record(PhoneRecord::kSize, ' ');
  record[0] = static_cast<char>(first);
  for (size_t i = 0; i < 10 && i < digits.size(); ++i) record[1 + i] = digits[i];
  return record;
}
