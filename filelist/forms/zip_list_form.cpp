// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// --zip FILE: a ZIP archive holding one member, ZEVEZOD.DAT, whose bytes are the new list,
// deflated by zlib as the passes write its lines, and dated with the run's date and time:
// the list as a board offers it for download in one of its file areas.
//
// A large list is deflated on several threads (parallel_deflate.h): its first bytes go through
// one stream as a small list's do, which then ends with a sync flush, and blocks deflated on
// their own follow it, the stream's window their first one's dictionary. The member's bytes are
// the same either way; the archive is a little larger.
#include "filelist/forms/zip_list_form.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "filelist/forms/parallel_deflate.h"
#include "filelist/forms/text_list_form.h"
#include "filelist/forms/zip_archive.h"
#include "platform/runtime/halt.h"

namespace {

// The list's lines are gathered and handed to the compressor a block at a time, and what it
// makes is written out a block at a time.
constexpr size_t kBlock = 32 * 1024;

class ZipListForm : public TextListForm {
 public:
  ZipListForm(TextFile& file, const DeflatePlan& plan)
      : TextListForm(file, EveryLine()), plan_(plan) {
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
    if (parallel_) {
      Compress(Z_NO_FLUSH);
      Checked(parallel_->Finish(sink_));
      member_.crc = static_cast<uint32_t>(
          crc32_combine(member_.crc, parallel_->crc(), static_cast<z_off_t>(parallel_->size())));
      member_.size += parallel_->size();
      parallel_.reset();
    } else {
      Compress(Z_FINISH);
    }
    member_.compressedSize = written_ - dataStart_;
    Put(ZipDataDescriptor(member_));
    Put(ZipDirectory(member_, written_));
  }

 protected:
  void PutLine(Line& line) override {
    const std::string_view bytes = line.WithCrLf();
    if (kBlock - gathered_ < bytes.size()) {
      Compress(Z_NO_FLUSH);
      if (member_.size >= plan_.parallelFrom && !parallel_) GoParallel();
    }
    std::memcpy(in_ + gathered_, bytes.data(), bytes.size());
    gathered_ += bytes.size();
  }

 private:
  // Hands what is gathered to the compressor, and with Z_FINISH ends the data.
  void Compress(int flush) {
    if (parallel_) {
      Checked(parallel_->Add(reinterpret_cast<const char*>(in_), gathered_, sink_));
      gathered_ = 0;
      return;
    }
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

  // From here on the threads deflate the rest, where the machine and the list call for them
  // and they can be made; otherwise the one stream goes on.
  void GoParallel() {
    plan_.parallelFrom = UINT64_MAX;  // asked once
    if (plan_.threads < 2) return;
    // The one stream has taken every byte so far: its window is their last 32 KiB, which
    // primes the threads' first block.
    Bytef window[32 * 1024];
    uInt windowSize = 0;
    if (deflateGetDictionary(&stream_, window, &windowSize) != Z_OK) return;
    auto parallel = std::make_unique<ParallelDeflate>(plan_, Z_DEFAULT_COMPRESSION);
    if (!parallel->Start({reinterpret_cast<const char*>(window), windowSize})) return;
    // Its last block ends on a byte boundary, where theirs begin.
    Compress(Z_SYNC_FLUSH);
    parallel_ = std::move(parallel);
  }

  // A thread's failure, which ends the run.
  void Checked(int failure) {
    if (failure != 0) Check(StatusFromErrno(failure).About(file_.name()));
  }

  void Put(std::string_view bytes) {
    Check(file_.Write(bytes));
    written_ += bytes.size();
  }

  z_stream stream_{};
  DeflatePlan plan_;
  std::unique_ptr<ParallelDeflate> parallel_;
  const ParallelDeflate::Sink sink_ = [this](std::string_view bytes) { Put(bytes); };
  ZipMember member_;
  uint64_t written_ = 0;    // the archive's bytes so far
  uint64_t dataStart_ = 0;  // where the member's data begins
  Bytef in_[kBlock];
  size_t gathered_ = 0;
  Bytef out_[kBlock];
};

}  // namespace

std::unique_ptr<ListForm> MakeZipListForm(TextFile& file, const DeflatePlan& plan) {
  return std::make_unique<ZipListForm>(file, plan);
}

std::unique_ptr<ListForm> MakeZipListForm(TextFile& file) {
  return MakeZipListForm(file, MachineDeflatePlan());
}
