#include "tools/board_writer.h"

#include <fstream>

#include "filelist/records.h"

namespace {

void PutText(std::string& record, size_t offset, const std::string& text) {
  size_t length = text.size() < 255 ? text.size() : 255;
  record[offset] = static_cast<char>(length);
  for (size_t i = 0; i < length && offset + 1 + i < record.size(); ++i)
    record[offset + 1 + i] = text[i];
}

void PutInt(std::string& record, size_t offset, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string EncodeFileInfo(const FileEntry& entry) {
  using R = FileInfoRecord;
  std::string record(R::kSize, '\0');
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
    if (offset + R::kAreaNameBytes <= record.size()) PutText(record, offset, config.areaNames[n]);
  }
  PutInt(record, R::kAreaCountOffset, static_cast<uint16_t>(config.areaCount), 2);
  record[R::kListFlaggedFilesOffset] = static_cast<char>(config.listFlaggedFiles);
  return record;
}

std::string EncodePhone(const std::string& digits, uint8_t first) {
  std::string record(PhoneRecord::kSize, ' ');
  record[0] = static_cast<char>(first);
  for (size_t i = 0; i < 10 && i < digits.size(); ++i) record[1 + i] = digits[i];
  return record;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

std::string Board::FileInfoBytes() const {
  std::string records;
  for (const FileEntry& entry : files) records += EncodeFileInfo(entry);
  return records + fileInfoTail;
}

std::string Board::ConfigBytes() const {
  return EncodeConfig(config);
}

Board SampleBoard() {
  Board board;
  board.config.bbsName = "Sample Board BBS";
  board.config.sysopFirstName = "Jane";
  board.config.sysopLastName = "Doe";
  board.config.areaNames = {"General Utilities", "Games"};
  board.config.areaCount = 2;
  board.files = {
      {"UTILS10.ZIP", "02-01-93", "  Disk utilities collection  ", "Runs on any PC   ", "A", 5,
       202574, 0},
      {"LIST.ZIP", "03-05-93", "Complete file list", "   Updated every night", "A", 27, 1520, 0},
  };
  return board;
}

bool WriteBoard(const Board& board, const std::string& dir) {
  bool ok = WriteBytes(dir + "/FILEINFO.DAT", board.FileInfoBytes()) &&
            WriteBytes(dir + "/CONFIGWC.BBS", board.ConfigBytes());
  if (!board.phone.empty()) ok = ok && WriteBytes(dir + "/PHONE.DAT", EncodePhone(board.phone));
  return ok;
}
