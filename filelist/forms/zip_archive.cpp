// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/forms/zip_archive.h"

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kDataDescriptor = 0x08074b50;
constexpr uint32_t kDirectoryHeader = 0x02014b50;
constexpr uint32_t kZip64End = 0x06064b50;
constexpr uint32_t kZip64Locator = 0x07064b50;
constexpr uint32_t kEnd = 0x06054b50;

constexpr uint16_t kDeflated = 8;
constexpr uint16_t kSizesFollow = 0x0008;   // flag bit 3: CRC and sizes in the data descriptor
constexpr uint16_t kVersion = 20;           // 2.0: deflate
constexpr uint16_t kZip64Version = 45;      // 4.5: ZIP64 records
constexpr uint16_t kZip64Extra = 0x0001;    // the ZIP64 extra field's tag
constexpr uint32_t kNo32Bits = 0xFFFFFFFF;  // a 32-bit field whose value is in a ZIP64 record

// Little-endian integers, as every field of the archive is.
void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
void Put64(std::string& out, uint64_t value) {
  Put32(out, static_cast<uint32_t>(value));
  Put32(out, static_cast<uint32_t>(value >> 32));
}

bool Needs64(uint64_t value) {
  return value >= kNo32Bits;
}

bool SizesNeed64(const ZipMember& member) {
  return member.zip64 || Needs64(member.size) || Needs64(member.compressedSize);
}

// A 32-bit field, or the mark that its value is in the ZIP64 record.
uint32_t Field32(uint64_t value) {
  return Needs64(value) ? kNo32Bits : static_cast<uint32_t>(value);
}

}  // namespace

bool ZipMayPass4Gib(uint64_t mostBytes, uint64_t mostCompressed) {
  return Needs64(mostBytes) || Needs64(mostCompressed);
}

uint16_t DosTime(const TimeRecord& time) {
  return static_cast<uint16_t>(time.hour << 11 | time.minute << 5 | time.second / 2);
}

uint16_t DosDate(const DateRecord& date) {
  if (date.year < 1980) return 1 << 5 | 1;  // 1 January 1980
  if (date.year > 2107) return static_cast<uint16_t>(127 << 9 | 12 << 5 | 31);
  return static_cast<uint16_t>((date.year - 1980) << 9 | date.month << 5 | date.day);
}

std::string ZipLocalHeader(const ZipMember& member) {
  // CRC, compressed and uncompressed size: in the data descriptor. A zip64 member's 32-bit
  // sizes point to its ZIP64 extra field, which holds both sizes, zero: they follow the data
  // there too, 64 bits each.
  std::string extra;
  if (member.zip64) {
    Put16(extra, kZip64Extra);
    Put16(extra, 16);
    Put64(extra, 0);
    Put64(extra, 0);
  }
  const uint32_t sizes = member.zip64 ? kNo32Bits : 0;
  std::string out;
  Put32(out, kLocalHeader);
  Put16(out, member.zip64 ? kZip64Version : kVersion);
  Put16(out, kSizesFollow);
  Put16(out, kDeflated);
  Put16(out, member.dosTime);
  Put16(out, member.dosDate);
  Put32(out, 0);
  Put32(out, sizes);
  Put32(out, sizes);
  Put16(out, static_cast<uint32_t>(member.name.size()));
  Put16(out, static_cast<uint32_t>(extra.size()));
  out += member.name;
  out += extra;
  return out;
}

std::string ZipDataDescriptor(const ZipMember& member) {
  std::string out;
  Put32(out, kDataDescriptor);
  Put32(out, member.crc);
  if (SizesNeed64(member)) {
    Put64(out, member.compressedSize);
    Put64(out, member.size);
  } else {
    Put32(out, static_cast<uint32_t>(member.compressedSize));
    Put32(out, static_cast<uint32_t>(member.size));
  }
  return out;
}

std::string ZipDirectory(const ZipMember& member, uint64_t offset) {
  std::string extra;
  if (Needs64(member.size)) Put64(extra, member.size);
  if (Needs64(member.compressedSize)) Put64(extra, member.compressedSize);
  if (Needs64(member.headerOffset)) Put64(extra, member.headerOffset);
  // ZIP64 end records where a value needs them; version 4.5 for a zip64 member besides.
  const bool wide = !extra.empty();
  const bool zip64 = wide || member.zip64;
  if (wide) {
    std::string field;
    Put16(field, kZip64Extra);
    Put16(field, static_cast<uint32_t>(extra.size()));
    extra = field + extra;
  }

  std::string out;
  Put32(out, kDirectoryHeader);
  Put16(out, zip64 ? kZip64Version : kVersion);  // made by: MS-DOS (0), this version
  Put16(out, zip64 ? kZip64Version : kVersion);  // needed to extract
  Put16(out, kSizesFollow);
  Put16(out, kDeflated);
  Put16(out, member.dosTime);
  Put16(out, member.dosDate);
  Put32(out, member.crc);
  Put32(out, Field32(member.compressedSize));
  Put32(out, Field32(member.size));
  Put16(out, static_cast<uint32_t>(member.name.size()));
  Put16(out, static_cast<uint32_t>(extra.size()));
  Put16(out, 0);  // no comment
  Put16(out, 0);  // disk 0
  Put16(out, 0);  // internal attributes: none claimed
  Put32(out, 0);  // external attributes: a plain DOS file
  Put32(out, Field32(member.headerOffset));
  out += member.name;
  out += extra;
  const uint64_t directorySize = out.size();

  const uint64_t endOffset = offset + directorySize;
  if (wide || Needs64(offset)) {
    Put32(out, kZip64End);
    Put64(out, 44);  // the size of the rest of this record
    Put16(out, kZip64Version);
    Put16(out, kZip64Version);
    Put32(out, 0);  // this disk
    Put32(out, 0);  // the directory's disk
    Put64(out, 1);  // entries on this disk
    Put64(out, 1);  // entries in all
    Put64(out, directorySize);
    Put64(out, offset);
    Put32(out, kZip64Locator);
    Put32(out, 0);  // the disk of the ZIP64 end record
    Put64(out, endOffset);
    Put32(out, 1);  // disks in all
  }
  Put32(out, kEnd);
  Put16(out, 0);  // this disk
  Put16(out, 0);  // the directory's disk
  Put16(out, 1);  // entries on this disk
  Put16(out, 1);  // entries in all
  Put32(out, static_cast<uint32_t>(directorySize));
  Put32(out, Field32(offset));
  Put16(out, 0);  // no comment
  return out;
}
