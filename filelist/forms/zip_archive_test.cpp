// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The ZIP archive's records for a member that passes 4 GiB, or may: their bytes against the
// format, and a real stream past 4 GiB read back by unzip and Python's zipfile.
#include "filelist/forms/zip_archive.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/filelist/form_runs.h"

namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;

uint64_t Le(const std::string& bytes, size_t at, size_t width) {
  uint64_t value = 0;
  for (size_t i = width; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}

ZipMember Member(uint64_t size, uint64_t compressedSize, bool zip64) {
  ZipMember member;
  member.name = "ZEVEZOD.DAT";
  member.dosTime = DosTime({20, 30, 0, 0});
  member.dosDate = DosDate({1993, 3, 9, 2});
  member.crc = 0x12345678;
  member.size = size;
  member.compressedSize = compressedSize;
  member.zip64 = zip64;
  return member;
}

// The local header, 30 bytes and the name, then its extra field; and the data descriptor, its
// signature and CRC, then both sizes of 4 or 8 bytes each. A member that may pass 4 GiB says so
// before its data; one that does, or may, has 64-bit sizes after it.
TEST(ZipArchive, AMemberPastFourGibibytesOrMayBeHasZip64Sizes) {
  struct Case {
    const char* what;
    ZipMember member;
    uint64_t version, localSizes;
    std::string localExtra;  // hexadecimal
    size_t descriptorSize;
  };
  const Case cases[] = {
      {"a list of a few kilobytes", Member(5000, 900, false), 20, 0, "", 16},
      {"as small, from a database that could make it pass 4 GiB", Member(5000, 900, true), 45,
       0xFFFFFFFF, "0100100000000000000000000000000000000000", 24},
      {"past 4 GiB", Member(5 * kGiB, kGiB / 8, true), 45, 0xFFFFFFFF,
       "0100100000000000000000000000000000000000", 24},
      {"past 4 GiB though the database said it could not", Member(5 * kGiB, kGiB / 8, false), 20, 0,
       "", 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ZipMember& member = c.member;
    const std::string local = ZipLocalHeader(member);
    EXPECT_EQ(Le(local, 0, 4), 0x04034b50u);
    EXPECT_EQ(Le(local, 4, 2), c.version) << "needed to extract";
    EXPECT_EQ(Le(local, 6, 2), 8u) << "sizes after the data";
    EXPECT_EQ(Le(local, 14, 4), 0u) << "the CRC after the data";
    EXPECT_EQ(Le(local, 18, 4), c.localSizes);
    EXPECT_EQ(Le(local, 22, 4), c.localSizes);
    EXPECT_EQ(Le(local, 26, 2), member.name.size());
    EXPECT_EQ(Le(local, 28, 2), c.localExtra.size() / 2);
    EXPECT_EQ(local.substr(30, member.name.size()), member.name);
    std::string extra;
    for (const char byte : local.substr(30 + member.name.size())) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
      extra += hex;
    }
    EXPECT_EQ(extra, c.localExtra);

    const std::string descriptor = ZipDataDescriptor(member);
    ASSERT_EQ(descriptor.size(), c.descriptorSize);
    const size_t width = (c.descriptorSize - 8) / 2;
    EXPECT_EQ(Le(descriptor, 0, 4), 0x08074b50u);
    EXPECT_EQ(Le(descriptor, 4, 4), member.crc);
    EXPECT_EQ(Le(descriptor, 8, width), member.compressedSize);
    EXPECT_EQ(Le(descriptor, 8 + width, width), member.size);
  }
}

// A member of more than 4 GiB of zeros, written as a stream in the records the list's form
// writes: readers find its sizes where they look for them (unzip's listing, Python's zipfile),
// and the records after the data are those of the format. (Reading back the 4 GiB takes unzip
// and zipfile ten seconds and more; the small member of a run that may pass 4 GiB is read back
// whole, filelist/large_database_test.cpp.) The data is deflated in chunks, each ended with a
// full flush: every chunk's deflated bytes are then the same, so one chunk is deflated once and
// repeated.
TEST(ZipArchive, AStreamPastFourGibibytesHasItsRecordsWhereReadersLook) {
  constexpr size_t kChunk = size_t{1} << 20;
  constexpr uint64_t kChunks = 4 * 1024 + 3;  // 4 GiB and 3 MiB
  const std::vector<Bytef> zeros(kChunk, 0);
  z_stream stream{};
  ASSERT_EQ(
      deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
      Z_OK);
  std::vector<Bytef> out(deflateBound(&stream, kChunk) + 64);
  auto deflated = [&](int flush, uInt inBytes) {
    stream.next_in = const_cast<Bytef*>(zeros.data());
    stream.avail_in = inBytes;
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_NE(deflate(&stream, flush), Z_STREAM_ERROR);
    return std::string(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
  };
  const std::string first = deflated(Z_FULL_FLUSH, kChunk);
  const std::string chunk = deflated(Z_FULL_FLUSH, kChunk);
  const std::string end = deflated(Z_FINISH, 0);
  deflateEnd(&stream);

  ZipMember member = Member(kChunks * kChunk, 0, true);
  const uLong chunkCrc = crc32(0, zeros.data(), kChunk);
  uLong crc = chunkCrc;
  for (uint64_t i = 1; i < kChunks; ++i) crc = crc32_combine(crc, chunkCrc, kChunk);
  member.crc = static_cast<uint32_t>(crc);
  member.compressedSize = first.size() + (kChunks - 1) * chunk.size() + end.size();
  ASSERT_GT(member.size, 4 * kGiB);

  std::string archive = ZipLocalHeader(member);
  const size_t dataStart = archive.size();
  archive += first;
  for (uint64_t i = 1; i < kChunks; ++i) archive += chunk;
  archive += end;
  const size_t descriptorAt = archive.size();
  archive += ZipDataDescriptor(member);
  const size_t directoryAt = archive.size();
  archive += ZipDirectory(member, directoryAt);
  ASSERT_EQ(descriptorAt - dataStart, member.compressedSize);

  // After the data: the descriptor, 64-bit sizes; the central directory, whose 32-bit size
  // points to its ZIP64 extra field; the ZIP64 end record and its locator; the end record.
  EXPECT_EQ(Le(archive, descriptorAt, 4), 0x08074b50u);
  EXPECT_EQ(Le(archive, descriptorAt + 8, 8), member.compressedSize);
  EXPECT_EQ(Le(archive, descriptorAt + 16, 8), member.size);
  const size_t name = member.name.size();
  EXPECT_EQ(Le(archive, directoryAt, 4), 0x02014b50u);
  EXPECT_EQ(Le(archive, directoryAt + 6, 2), 45u);
  EXPECT_EQ(Le(archive, directoryAt + 20, 4), member.compressedSize);
  EXPECT_EQ(Le(archive, directoryAt + 24, 4), 0xFFFFFFFFu);
  EXPECT_EQ(Le(archive, directoryAt + 30, 2), 12u) << "the extra field: 4 bytes and the size";
  EXPECT_EQ(Le(archive, directoryAt + 46 + name, 4), 0x00080001u);
  EXPECT_EQ(Le(archive, directoryAt + 50 + name, 8), member.size);
  const size_t zip64End = directoryAt + 46 + name + 12;
  EXPECT_EQ(Le(archive, zip64End, 4), 0x06064b50u);
  EXPECT_EQ(Le(archive, zip64End + 48, 8), directoryAt);
  EXPECT_EQ(Le(archive, zip64End + 56, 4), 0x07064b50u);
  EXPECT_EQ(Le(archive, zip64End + 64, 8), zip64End);
  EXPECT_EQ(Le(archive, zip64End + 76, 4), 0x06054b50u);
  EXPECT_EQ(archive.size(), zip64End + 76 + 22);

  TempDir dir;
  const std::string path = dir.File("big.zip");
  ASSERT_TRUE(WriteBytes(path, archive));
  RunResult listing = RunTool("/usr/bin/unzip", {"-l", path}, "/");
  EXPECT_EQ(listing.exitCode, 0) << listing.errors;
  EXPECT_NE(listing.output.find(std::to_string(member.size) + "  1993-03-09 20:30   ZEVEZOD.DAT"),
            std::string::npos)
      << listing.output;
  rapidjson::Document zip;
  zip.Parse(CheckForm("zipinfo", path).c_str());
  ASSERT_TRUE(zip.IsObject());
  ASSERT_EQ(zip["members"].Size(), 1u);
  const rapidjson::Value& one = zip["members"][0];
  EXPECT_EQ(one["file_size"].GetUint64(), member.size);
  EXPECT_EQ(one["compress_size"].GetUint64(), member.compressedSize);
  EXPECT_EQ(one["header_offset"].GetUint64(), 0u);
  EXPECT_EQ(one["extract_version"].GetInt(), 45);
}

}  // namespace
