// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// A FILEINFO.DAT past 4 GiB, in process: a database of 5 GiB that no disk holds, its records
// made from their offsets as they are read, listed with the JSON and ZIP forms. Every offset,
// size and count on the way must keep its 64 bits: a record read from a 32-bit offset, a size
// cut to 32 bits or an archive whose records do not match would each show in the list.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board/record_encoders.h"
#include "testing/filelist/form_runs.h"

namespace {

constexpr uint64_t kRecordBytes = 162;
// A whole number of records, the first size of at least 5 GiB.
constexpr uint64_t kRecords = ((uint64_t{5} << 30) + kRecordBytes - 1) / kRecordBytes;
constexpr uint64_t kDatabaseBytes = kRecords * kRecordBytes;
// Every kStride-th record is listed, and the last; the others have no name.
constexpr uint64_t kStride = 1000003;

// The listed record number `record`, made from its offset: its name from its number, its first
// description the offset in decimal, its size the offset's low 32 bits as the record's signed
// field holds them.
FileEntry EntryOf(uint64_t record) {
  const uint64_t offset = record * kRecordBytes;
  FileEntry entry;
  entry.fileName = "N" + std::to_string(record);
  entry.fileDate = "03-09-93";
  entry.description1 = "at " + std::to_string(offset);
  entry.description2 = "of the 5 GiB database";
  entry.areaLetter = "A";
  entry.downloads = static_cast<int16_t>(record % 30000);
  entry.fileSize = static_cast<int32_t>(static_cast<uint32_t>(offset));
  return entry;
}

// The 5 GiB FILEINFO.DAT. Each view is zeros (records without a name) but for the listed
// records in it, written in as the view is asked for.
class ComputedDatabase : public ReadableFile {
 public:
  explicit ComputedDatabase(uint64_t& end) : end_(end) {}
  Status Size(uint64_t& bytes) override {
    bytes = kDatabaseBytes;
    return {};
  }
  Status Stamp(FileStamp& stamp) override {
    stamp = {.device = 1, .inode = 2, .size = kDatabaseBytes};
    return {};
  }
  Status View(uint64_t offset, size_t length, const uint8_t*& bytes, size_t& got) override {
    got = offset < kDatabaseBytes
              ? static_cast<size_t>(std::min<uint64_t>(length, kDatabaseBytes - offset))
              : 0;
    if (view_.size() < got) view_.assign(got, 0);
    for (const auto& [at, size] : written_) std::memset(view_.data() + at, 0, size);
    written_.clear();
    const uint64_t last = (offset + got + kRecordBytes - 1) / kRecordBytes;
    auto put = [&](uint64_t record) {
      const std::string bytesOf = EncodeFileInfo(EntryOf(record));
      const uint64_t from = std::max(record * kRecordBytes, offset);
      const uint64_t to = std::min((record + 1) * kRecordBytes, offset + got);
      if (from >= to) return;
      std::memcpy(view_.data() + (from - offset), bytesOf.data() + (from - record * kRecordBytes),
                  to - from);
      written_.push_back({from - offset, to - from});
    };
    for (uint64_t record = (offset / kRecordBytes + kStride - 1) / kStride * kStride; record < last;
         record += kStride)
      put(record);
    if (last == kRecords) put(kRecords - 1);
    bytes = view_.data();
    end_ = std::max(end_, offset + got);
    return {};
  }
  // Never asked for here: the list is written a pass per area, on one thread.
  Status Another(std::unique_ptr<ReadableFile>& reader) override {
    reader = std::make_unique<ComputedDatabase>(end_);
    return {};
  }

 private:
  uint64_t& end_;
  std::vector<uint8_t> view_;
  std::vector<std::pair<size_t, size_t>> written_;
};

class LargeDatabaseHost : public MemoryHost {
 public:
  Status Open(const std::string& name, Access access,
              std::unique_ptr<ReadableFile>& file) override {
    if (name != "FILEINFO.DAT") return MemoryHost::Open(name, access, file);
    file = std::make_unique<ComputedDatabase>(end);
    return {};
  }
  uint64_t end = 0;  // how far the database was read
};

TEST(LargeDatabase, FiveGibibytesAreListedToTheirLastRecord) {
  Board board = SampleBoard();
  board.config.areaNames = {"Everything"};
  board.config.areaCount = 1;
  board.files = {};
  LargeDatabaseHost host;
  PutBoard(board, host);
  Console console;
  FakeClock clock = SampleClock();
  FileList program{console, clock, host};
  program.formRequests = {{&FormKind("json"), "list.json"}, {&FormKind("zip"), "list.zip"}};
  ASSERT_EQ(program.Run(), 0) << host.log;
  EXPECT_EQ(host.end, kDatabaseBytes) << "read to the end";

  std::vector<uint64_t> listed;
  for (uint64_t record = 0; record < kRecords; record += kStride) listed.push_back(record);
  listed.push_back(kRecords - 1);
  ASSERT_GT(listed.back() * kRecordBytes, uint64_t{4} << 30);

  // ZEVEZOD.DAT: every listed record, the last past 4 GiB, each with its own offset.
  const std::string list = host.Get("ZEVEZOD.DAT");
  EXPECT_TRUE(list.ends_with("total: " + std::to_string(listed.size()) + "\r\n"));
  size_t at = 0;
  for (uint64_t record : listed) {
    const FileEntry entry = EntryOf(record);
    at = list.find("\r\n" + entry.fileName + " ", at);
    ASSERT_NE(at, std::string::npos) << entry.fileName;
    const std::string line = list.substr(at + 2, list.find("\r\n", at + 2) - at - 2);
    EXPECT_TRUE(line.ends_with(" | " + entry.description1)) << line;
    EXPECT_NE(line.find(" " + std::to_string(entry.fileSize) + " "), std::string::npos) << line;
  }

  // The JSON document: the same records, each size the signed value its record holds.
  rapidjson::Document json;
  json.Parse(host.Get("list.json").c_str());
  ASSERT_TRUE(json.IsObject());
  EXPECT_EQ(json["total"].GetUint64(), listed.size());
  const rapidjson::Value& files = json["areas"][0]["files"];
  ASSERT_EQ(files.Size(), listed.size());
  bool negative = false;
  for (rapidjson::SizeType n = 0; n < files.Size(); ++n) {
    const FileEntry entry = EntryOf(listed[n]);
    EXPECT_EQ(files[n]["name"].GetString(), entry.fileName);
    EXPECT_EQ(files[n]["size"].GetInt64(), entry.fileSize) << entry.fileName;
    negative = negative || entry.fileSize < 0;
  }
  EXPECT_TRUE(negative) << "some sizes have their top bit set";

  // The ZIP archive: a list that could pass 4 GiB has its member's ZIP64 records from the local
  // header on; unzip and Python's zipfile read it back whole, CRC and all.
  const std::string zip = host.Get("list.zip");
  ASSERT_GT(zip.size(), 30u);
  EXPECT_EQ(static_cast<uint8_t>(zip[4]), 45) << "version 4.5: ZIP64";
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir.File("list.zip"), zip));
  RunResult unzip = RunTool("/usr/bin/unzip", {"-p", dir.File("list.zip"), "ZEVEZOD.DAT"}, "/");
  EXPECT_EQ(unzip.exitCode, 0) << unzip.errors;
  EXPECT_TRUE(unzip.output == list) << "the member is the list";
  rapidjson::Document read;
  read.Parse(CheckForm("zip", dir.File("list.zip")).c_str());
  ASSERT_TRUE(read.IsObject());
  EXPECT_TRUE(read["bad"].IsNull());
  EXPECT_EQ(read["members"][0]["file_size"].GetUint64(), list.size());
  EXPECT_EQ(read["members"][0]["extract_version"].GetInt(), 45);
  EXPECT_EQ(zip.substr(28, 2), std::string("\x14\x00", 2)) << "an extra field of 20 bytes";
  EXPECT_EQ(zip.substr(30 + 11, 4), std::string("\x01\x00\x10\x00", 4))
      << "the ZIP64 field, its two sizes in the data descriptor";
}

}  // namespace
