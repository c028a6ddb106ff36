// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Whole boards for demonstrations, tests and the benchmark: a board's files made from plain
// values (board/record_encoders.h) and written into a directory.
#pragma once

#include <string>
#include <vector>

#include "board/record_encoders.h"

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

// Writes `bytes` to `path`, replacing it. Returns false when that failed.
bool WriteBytes(const std::string& path, const std::string& bytes);
// Writes the board's FILEINFO.DAT, CONFIGWC.BBS and (unless it has none) PHONE.DAT into `dir`.
bool WriteBoard(const Board& board, const std::string& dir);
