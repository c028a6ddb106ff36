// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The input of the board_run fuzz target, and its seeds: one byte string split into the
// board's files, the previous list and the way the host behaves.
//
//   byte 0      which files there are and how they are named (kConfig ... kDeleteCommand)
//   byte 1      names that stand for something that is no regular file (kFileInfoDirectory ...)
//   bytes 2-3   the length of CONFIGWC.BBS, little-endian
//   bytes 4-5   the length of FILEINFO.DAT
//   byte 6      the length of PHONE.DAT
//   bytes 7-9   the fault, with kFault: the host operation (HostOp, modulo its count), the
//               operation's number among those of its kind (1 + byte modulo 32), the errno
//               (an index into kFaultErrors)
//   then        the bytes of CONFIGWC.BBS, FILEINFO.DAT and PHONE.DAT, each as long as its
//               length says or as there are bytes left; what follows them is the previous
//               list.
// Missing header bytes count as 0, so every byte string is an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct BoardInput {
  // Byte 0.
  static constexpr uint8_t kConfig = 1;        // CONFIGWC.BBS is there
  static constexpr uint8_t kFileInfo = 2;      // FILEINFO.DAT is there
  static constexpr uint8_t kPhone = 4;         // PHONE.DAT is there
  static constexpr uint8_t kPreviousList = 8;  // an old list is there
  static constexpr uint8_t kUpperCase = 16;    // the board's files in upper case, as DOS keeps them
  static constexpr uint8_t kListUpperCase = 32;  // the old list as ZEVEZOD.DAT
  static constexpr uint8_t kFault = 64;          // one host operation fails (bytes 7-9)
  // COMSPEC is set, and the command interpreter's delete removes the old list as asked.
  static constexpr uint8_t kDeleteCommand = 128;
  // Byte 1: the name is taken by a directory, a pipe or a device.
  static constexpr uint8_t kFileInfoDirectory = 1;
  static constexpr uint8_t kConfigDirectory = 2;
  static constexpr uint8_t kPhoneDirectory = 4;
  static constexpr uint8_t kListDirectory = 8;  // only where there is no old list

  static constexpr size_t kHeaderSize = 10;

  uint8_t files = 0;
  uint8_t directories = 0;
  uint8_t faultOperation = 0;
  uint8_t faultNumber = 0;
  uint8_t faultError = 0;
  std::string config;
  std::string fileInfo;
  std::string phone;
  std::string previousList;
};

// The errors a fault can have: a full disk, a quota, a file-size limit, a failing disk, a
// refusal, too many open files, a file gone.
extern const int kFaultErrors[7];

std::string EncodeBoardInput(const BoardInput& input);
BoardInput DecodeBoardInput(const uint8_t* data, size_t size);
