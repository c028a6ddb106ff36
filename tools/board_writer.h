// Writing board files for demonstrations, tests and the benchmark: the bytes of FILEINFO.DAT,
// CONFIGWC.BBS and PHONE.DAT records, laid out as the board lays them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

struct BoardConfig {
  std::string version = "1.10 ";
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string bbsName;
  std::vector<std::string> areaNames;  // entry 0 is area 1
  int16_t areaCount = 0;
  uint8_t listFlaggedFiles = 0;
};

// A whole board: its configuration, its files in FILEINFO.DAT order, and PHONE.DAT.
struct Board {
  BoardConfig config;
  std::vector<FileEntry> files;
  std::string fileInfoTail;          // bytes after the records of FILEINFO.DAT
  std::string phone = "5555550123";  // the digits of PHONE.DAT; empty: no PHONE.DAT

  std::string FileInfoBytes() const;
  std::string ConfigBytes() const;
};

// The board of the download list's complete example: "Sample Board BBS" of Jane Doe, two
// areas ("General Utilities" with two files, "Games" with none), phone (555) 555-0123.
Board SampleBoard();

// One 162-byte FILEINFO.DAT record. Texts longer than 255 are cut; the length byte is the
// text's own length, even beyond the field's capacity (tests use that).
std::string EncodeFileInfo(const FileEntry& entry);
// One 5325-byte CONFIGWC.BBS record.
std::string EncodeConfig(const BoardConfig& config);
// One 11-byte PHONE.DAT record: `first`, then the ten digits.
std::string EncodePhone(const std::string& digits, uint8_t first = 1);

// Writes `bytes` to `path`, replacing it. Returns false when that failed.
bool WriteBytes(const std::string& path, const std::string& bytes);
// Writes the board's FILEINFO.DAT, CONFIGWC.BBS and (unless it has none) PHONE.DAT into `dir`.
bool WriteBoard(const Board& board, const std::string& dir);
