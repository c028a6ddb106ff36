// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The records of a ZIP archive that holds one member and is written front to back, as a
// stream (PKWARE's APPNOTE): the member's local header, its deflated data, a data descriptor
// with the CRC and sizes that are known only after the data, then the central directory and
// its end. A member's data is deflated (method 8) and its header says so with flag bit 3,
// which unzippers from PKUNZIP 2.04g on read; ZIP64 records are added only when a size or an
// offset does not fit in 32 bits, or may not (ZipMember::zip64).
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/clock.h"

struct ZipMember {
  std::string name;      // its name in the archive, e.g. "ZEVEZOD.DAT"
  uint16_t dosTime = 0;  // its date and time, as DOS records them
  uint16_t dosDate = 0;
  uint32_t crc = 0;  // CRC-32 of its bytes
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t headerOffset = 0;  // where its local header begins in the archive
  // Its sizes may pass 4 GiB. A stream writes the local header before it knows them, so this
  // is decided first (ZipMayPass4Gib): the local header then carries the ZIP64 extra field, by
  // which readers know that the data descriptor holds 64-bit sizes.
  bool zip64 = false;
};

// Whether a member of at most `mostBytes` bytes, at most `mostCompressed` once deflated, must
// be written as ZipMember::zip64.
bool ZipMayPass4Gib(uint64_t mostBytes, uint64_t mostCompressed);

// A local date and time as DOS stores them in a directory entry: seconds in steps of two,
// years from 1980 to 2107 (an earlier or later date is taken as the nearest it can hold).
uint16_t DosTime(const TimeRecord& time);
uint16_t DosDate(const DateRecord& date);

// The local header, which comes before the member's data; its CRC and sizes follow the data.
std::string ZipLocalHeader(const ZipMember& member);
// The data descriptor, right after the member's data: 64-bit sizes for a zip64 member and for
// any whose sizes pass 4 GiB, 32-bit ones otherwise.
std::string ZipDataDescriptor(const ZipMember& member);
// The central directory for the member and the end of the archive, the directory beginning
// at `offset`.
std::string ZipDirectory(const ZipMember& member, uint64_t offset);
