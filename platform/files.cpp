/*
 * Reads and writes files of fixed-size records, and builds a new version of a text file, through
 * objects obtained from a Host. Record reads are served from one aligned buffer, which Refill
 * loads when less than a whole record is left in it. Text collects in a second buffer that
 * WriteOut empties, and Commit finishes the new version. Reads and writes before a successful
 * open, create or begin return kNotOpen.
 */
#include "platform/files.h"

#include <cstdlib>
#include <cstring>

namespace {

// Room in front of the chunk for the start of a record: more than the largest record, a
// whole number of pages.
constexpr size_t kReadLead = 8192;
// Lead and chunk together must stay a multiple of the 4096-byte alignment for aligned_alloc: 8192
// + 262144 is 66 * 4096.
constexpr size_t kReadChunk = 256 * 1024;
constexpr size_t kWriteBuffer = 64 * 1024;

}  // namespace

// ---- RecordFile ----

RecordFile::RecordFile()
    : buffer_(static_cast<uint8_t*>(std::aligned_alloc(4096, kReadLead + kReadChunk))) {}

void RecordFile::FreeBuffer::operator()(uint8_t* buffer) const {
  std::free(buffer);
}

RecordFile::~RecordFile() {
  (void)Close();
}

Status RecordFile::Open(Host& host, std::string_view lowerName, size_t recordSize,
                        Access access, Links links) {
  (void)Close();
  name_ = host.MatchFileName(lowerName);
  recordSize_ = recordSize;
  Status opened = host.Open(name_, access, links, reader_);
  if (!opened.ok()) return Named(opened);
  return Rewind();
}

Status RecordFile::Rewind() {
  if (!reader_) return Named(kNotOpen);
  // Equal pointers mean nothing is held, so the next read starts with a refill instead of serving
  // bytes from the old position.
  dataStart_ = dataEnd_ = nullptr;
  position_ = 0;
  Status rewound = reader_->Rewind();
  if (rewound.ok()) rewound = reader_->Size(size_);
  return Named(rewound);
}

Status RecordFile::Refill() {
  if (!reader_) return Named(kNotOpen);
  // The piece carried over is shorter than a record, so this limit guarantees that it fits in
  // front of the chunk.
  if (recordSize_ == 0 || recordSize_ > kReadLead) return Named(kNotOpen);
  uint8_t* chunk = buffer_.get() + kReadLead;
  size_t held = static_cast<size_t>(dataEnd_ - dataStart_);
  if (held < recordSize_) {
    // Keep the start of the record in front of the chunk and refill the chunk whole.
    if (held > 0) std::memmove(chunk - held, dataStart_, held);
    dataStart_ = chunk - held;
    dataEnd_ = chunk;
    // A read may deliver less than asked, so this repeats until one record is whole. With
    // 5325-byte records a full chunk holds 49 and leaves 1219 bytes; the next record then starts
    // at chunk - 1219 and needs 4106 new bytes.
    while (static_cast<size_t>(dataEnd_ - dataStart_) < recordSize_) {
      size_t got = 0;
      Status read =
          reader_->Read(dataEnd_, static_cast<size_t>(chunk + kReadChunk - dataEnd_), got);
      if (!read.ok()) return Named(read);
      if (got == 0) return Named(kRecordCutShort);
      dataEnd_ += got;
    }
  }
  return {};
}

Status RecordFile::Read(uint8_t* record) {
  const uint8_t* inPlace = nullptr;
  Status result = ReadInPlace(inPlace);
  if (result.ok()) std::memcpy(record, inPlace, recordSize_);
  return result;
}

Status RecordFile::Create(Host& host, std::string_view lowerName, size_t recordSize) {
  (void)Close();
  name_ = host.MatchFileName(lowerName);
  recordSize_ = recordSize;
  size_ = position_ = 0;
  return Named(host.Create(name_, writer_));
}

Status RecordFile::Write(const uint8_t* record) {
  if (!writer_) return Named(kNotOpen);
  Status written = writer_->Write(reinterpret_cast<const char*>(record), recordSize_);
  if (written.ok()) position_ += recordSize_;
  return Named(written);
}

Status RecordFile::Close() {
  reader_.reset();
  dataStart_ = dataEnd_ = nullptr;
  if (!writer_) return {};
  Status closed = writer_->Close();
  writer_.reset();
  return Named(closed);
}

// ---- TextFile ----

TextFile::TextFile() : buffer_(new char[kWriteBuffer]) {}

Status TextFile::BeginReplacing(Host& host, std::string_view lowerName) {
  Abandon();
  name_ = host.MatchFileName(lowerName);
  failure_ = {};
  used_ = 0;
  return Named(host.BeginReplacement(name_, replacement_));
}

// The first failure sticks: later calls return it without writing, until BeginReplacing clears it.
Status TextFile::WriteOut() {
  if (!failure_.ok()) return failure_;
  failure_ = Named(replacement_->Write(buffer_.get(), used_));
  used_ = 0;
  return failure_;
}

Status TextFile::Put(const char* data, size_t size) {
  if (!replacement_) return Named(kNotOpen);
  if (!failure_.ok()) return failure_;
  while (size > 0) {
    // A full buffer is written out only when more bytes follow, so the last bytes always wait for
    // Commit. Of 100000 bytes into an empty buffer, 65536 go out here and 34464 stay.
    if (used_ == kWriteBuffer && !WriteOut().ok()) return failure_;
    size_t n = kWriteBuffer - used_ < size ? kWriteBuffer - used_ : size;
    std::memcpy(buffer_.get() + used_, data, n);
    used_ += n;
    data += n;
    size -= n;
  }
  return {};
}

Status TextFile::Write(char character) {
  return Put(&character, 1);
}

Status TextFile::Write(std::string_view text) {
  return Put(text.data(), text.size());
}

Status TextFile::WriteLine() {
  return Put("\r\n", 2);
}

Status TextFile::Commit() {
  if (!replacement_) return Named(kNotOpen);
  Status result = WriteOut();
  if (result.ok()) result = Named(replacement_->Commit());
  // Dropped on success and failure alike, so a second Commit returns kNotOpen.
  replacement_.reset();
  return result;
}

void TextFile::Abandon() {
  replacement_.reset();
  used_ = 0;
}
