// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The board's records written from plain values: the bytes of a FILEINFO.DAT, CONFIGWC.BBS
// or PHONE.DAT record, laid out by the offsets of board/records.h, as the board writes them.
// For demonstrations, tests and the benchmark, which make boards of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The fields of one FILEINFO.DAT record.
struct FileEntry {
  std::string fileName;
  std::string fileDate;
  std::string description1;
  std::string description2;
  std::string areaLetter;
  int16_t downloads = 0;
  int32_t fileSize = 0;
  uint8_t fileFlag = 0;
};

// The fields of one CONFIGWC.BBS record.
struct BoardConfig {
  std::string version = "1.10 ";
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string bbsName;
  std::vector<std::string> areaNames;  // entry 0 is area 1
  int16_t areaCount = 0;
  uint8_t listFlaggedFiles = 0;
};

// One 162-byte FILEINFO.DAT record. Texts longer than 255 are cut; the length byte is the
// text's own length, even beyond the field's capacity (tests use that).
std::string EncodeFileInfo(const FileEntry& entry);
// One 5325-byte CONFIGWC.BBS record.
std::string EncodeConfig(const BoardConfig& config);
// One 11-byte PHONE.DAT record: `first`, then the ten digits.
std::string EncodePhone(const std::string& digits, uint8_t first = 1);
