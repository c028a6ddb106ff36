// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// --zip FILE: a ZIP archive holding one member, ZEVEZOD.DAT, whose bytes are the new list,
// deflated by zlib as the passes write its lines, and dated with the run's date and time:
// the list as a board offers it for download in one of its file areas.
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "filelist/forms/text_list_form.h"
#include "filelist/forms/zip_archive.h"
#include "platform/runtime/halt.h"

namespace {

// The list's lines are gathered and handed to the compressor a block at a time, and what it
// makes is written out a block at a time.
constexpr size_t kBlock = 32 * 1024;

class ZipListForm : public TextListForm {
 public:
  explicit ZipListForm(TextFile& file) : TextListForm(file, EveryLine()) {
    // Raw deflate (no zlib wrapper) at gzip's default level and memory.
    if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
      Check(StatusFromErrno(ENOMEM).About(file.name()));
    }
    member_.name = "ZEVEZOD.DAT";
  }
  ~ZipListForm() override { deflateEnd(&stream_); }

  void WriteHeader(const ListHeader& header) override {
    member_.dosTime = DosTime(header.time);
    member_.dosDate = DosDate(header.date);
    const uint64_t most = MostListBytes(header);
    member_.zip64 = ZipMayPass4Gib(most, deflateBound(&stream_, most));
    Put(ZipLocalHeader(member_));
    dataStart_ = written_;
    TextListForm::WriteHeader(header);
  }

  void WriteFooter(int32_t total) override {
    TextListForm::WriteFooter(total);
    Compress(Z_FINISH);
    member_.compressedSize = written_ - dataStart_;
    Put(ZipDataDescriptor(member_));
    Put(ZipDirectory(member_, written_));
  }

 protected:
  void PutLine(Line& line) override {
    const std::string_view bytes = line.WithCrLf();
    if (kBlock - gathered_ < bytes.size()) Compress(Z_NO_FLUSH);
    std::memcpy(in_ + gathered_, bytes.data(), bytes.size());
    gathered_ += bytes.size();
  }

 private:
  // Hands what is gathered to the compressor, and with Z_FINISH ends the data.
  void Compress(int flush) {
    member_.crc = static_cast<uint32_t>(crc32(member_.crc, in_, static_cast<uInt>(gathered_)));
    member_.size += gathered_;
    stream_.next_in = in_;
    stream_.avail_in = static_cast<uInt>(gathered_);
    int result;
    do {
      stream_.next_out = out_;
      stream_.avail_out = kBlock;
      result = deflate(&stream_, flush);
      Put(std::string_view(reinterpret_cast<const char*>(out_), kBlock - stream_.avail_out));
    } while (stream_.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    gathered_ = 0;
  }

  void Put(std::string_view bytes) {
    Check(file_.Write(bytes));
    written_ += bytes.size();
  }

  z_stream stream_{};
  ZipMember member_;
  uint64_t written_ = 0;    // the archive's bytes so far
  uint64_t dataStart_ = 0;  // where the member's data begins
  Bytef in_[kBlock];
  size_t gathered_ = 0;
  Bytef out_[kBlock];
};

}  // namespace

std::unique_ptr<ListForm> MakeZipListForm(TextFile& file) {
  return std::make_unique<ZipListForm>(file);
}
