// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "tools/board_writer.h"

#include <fstream>

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // close() flushes what is still buffered, and a failed open, write or flush stays recorded in
  // the stream, so this one test after the close covers all three.
  return static_cast<bool>(out);
}

std::string Board::FileInfoBytes() const {
  std::string records;
  for (const FileEntry& entry : files) records += EncodeFileInfo(entry);
  // The tail follows the last record directly; with no files it is the whole result.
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
  // && stops at the first failure, so CONFIGWC.BBS is not attempted once FILEINFO.DAT has failed.
  // `dir` must already exist, since opening a file does not create it.
  bool ok = WriteBytes(dir + "/FILEINFO.DAT", board.FileInfoBytes()) &&
            WriteBytes(dir + "/CONFIGWC.BBS", board.ConfigBytes());
  // An empty phone leaves a PHONE.DAT already in `dir` as it is.
  if (!board.phone.empty()) ok = ok && WriteBytes(dir + "/PHONE.DAT", EncodePhone(board.phone));
  return ok;
}
