// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/host/files.h"

#include <algorithm>
#include <cstring>

namespace {

// How much of a file one view holds: a whole number of pages, enough that views are few, and
// small enough to stay in the processor's cache while its records are looked at.
constexpr size_t kViewLength = 256 * 1024;

// The last two steps of a new version of the board file `name`, for the record files and the
// list alike. A version that failed to be made durable, or that was put in place or failed to
// be, is done with: it goes.
Status PrepareNewVersion(std::unique_ptr<Replacement>& version, const std::string& name) {
  if (!version) return kNotOpen.About(name);
  Status prepared = version->Prepare().About(name);
  if (!prepared.ok()) version.reset();
  return prepared;
}

Status InstallNewVersion(std::unique_ptr<Replacement>& version, const std::string& name) {
  if (!version) return kNotOpen.About(name);
  Status installed = version->Install().About(name);
  version.reset();
  return installed;
}

}  // namespace

// ---- RecordFile ----

RecordFile::~RecordFile() {
  Close();
}

Status RecordFile::Open(Host& host, std::string_view lowerName, size_t recordSize, Access access) {
  Close();
  start_ = 0;
  name_ = host.MatchFileName(lowerName);
  recordSize_ = recordSize;
  Status opened = host.Open(name_, access, reader_);
  if (!opened.ok()) return Named(opened);
  return Rewind(End::kTakenAnew);
}

Status RecordFile::Rewind(End end) {
  if (!reader_) return Named(kNotOpen);
  viewAt_ = viewEnd_ = nullptr;
  position_ = start_;
  return end == End::kKept ? Status() : Named(reader_->Size(size_));
}

Status RecordFile::Share(RecordFile& section, uint64_t first, uint64_t last) {
  if (!reader_) return Named(kNotOpen);
  section.Close();
  section.name_ = name_;
  section.recordSize_ = recordSize_;
  Status made = reader_->Another(section.reader_);
  if (!made.ok()) return Named(made);
  const uint64_t whole = Records();
  section.start_ = std::min(first, whole) * recordSize_;
  section.size_ = last < whole ? last * recordSize_ : size_;
  return section.Rewind(End::kKept);
}

Status RecordFile::Stamp(FileStamp& stamp) {
  if (!reader_) return Named(kNotOpen);
  return Named(reader_->Stamp(stamp));
}

Status RecordFile::NextView(const uint8_t*& record) {
  if (!reader_ || recordSize_ == 0) return Named(kNotOpen);
  size_t held = static_cast<size_t>(viewEnd_ - viewAt_);
  if (held > 0) {
    // The view is about to go: its piece of the record goes with the rest, in one place.
    // Made for the record size of this file: an object may be reopened with another.
    if (piecedSize_ != recordSize_) {
      pieced_ = std::make_unique<uint8_t[]>(recordSize_);
      piecedSize_ = recordSize_;
    }
    std::memcpy(pieced_.get(), viewAt_, held);
  }
  const uint8_t* bytes = nullptr;
  size_t got = 0;
  const uint64_t offset = position_ + held;
  Status viewed = reader_->View(offset, kViewLength, bytes, got);
  if (!viewed.ok()) return Named(viewed);
  // The reader sees the file up to the end it took, no further: bytes appended since wait
  // for the next reader, and fewer bytes than that end promised mean the file was cut.
  const uint64_t promised = offset < size_ ? std::min<uint64_t>(size_ - offset, kViewLength) : 0;
  if (got < promised) {
    viewAt_ = viewEnd_ = nullptr;
    return Named(kFileChanged);
  }
  got = static_cast<size_t>(promised);
  size_t rest = recordSize_ - held;
  if (got < rest) {
    viewAt_ = viewEnd_ = nullptr;
    return Named(kRecordCutShort);
  }
  if (held > 0) {
    std::memcpy(pieced_.get() + held, bytes, rest);
    record = pieced_.get();
  } else {
    record = bytes;
  }
  viewAt_ = bytes + rest;
  viewEnd_ = bytes + got;
  position_ += recordSize_;
  return {};
}

Status RecordFile::Read(uint8_t* record) {
  const uint8_t* inPlace = nullptr;
  size_t count = 0;
  Status result = ReadInPlace(inPlace, count, 1);
  if (result.ok()) std::memcpy(record, inPlace, recordSize_);
  return result;
}

Status RecordFile::BeginReplacing(Host& host, std::string_view lowerName, size_t recordSize) {
  Close();
  name_ = host.MatchFileName(lowerName);
  recordSize_ = recordSize;
  size_ = start_ = position_ = 0;
  return Named(host.BeginReplacement(name_, writer_));
}

Status RecordFile::Write(const uint8_t* record) {
  if (!writer_) return Named(kNotOpen);
  Status written = writer_->Write(reinterpret_cast<const char*>(record), recordSize_);
  if (written.ok()) position_ += recordSize_;
  return Named(written);
}

Status RecordFile::Prepare() {
  return PrepareNewVersion(writer_, name_);
}

Status RecordFile::Install() {
  return InstallNewVersion(writer_, name_);
}

void RecordFile::Abandon() {
  writer_.reset();
}

void RecordFile::Close() {
  reader_.reset();
  viewAt_ = viewEnd_ = nullptr;
  Abandon();
}

// ---- TextFile ----

TextFile::TextFile(size_t bufferSize) : buffer_(new char[bufferSize]), size_(bufferSize) {}

Status TextFile::BeginReplacing(Host& host, std::string_view lowerName) {
  return BeginReplacingNamed(host, host.MatchFileName(lowerName));
}

Status TextFile::BeginReplacingNamed(Host& host, std::string name) {
  Abandon();
  name_ = std::move(name);
  failure_ = {};
  return Named(host.BeginReplacement(name_, replacement_));
}

Status TextFile::BeginInDirectory(DirectoryReplacement& directory, const std::string& base,
                                  std::string name) {
  Abandon();
  name_ = std::move(name);
  failure_ = {};
  return Named(directory.BeginFile(base, replacement_));
}

Status TextFile::Send(const char* data, size_t size) {
  failure_ = Named(skipped_ ? replacement_->WriteAt(data, size, offset_)
                            : replacement_->Write(data, size));
  offset_ += size;
  return failure_;
}

Status TextFile::WriteOut() {
  if (!failure_.ok()) return failure_;
  if (!held_.empty()) return SendHeld();
  (void)Send(buffer_.get(), used_);
  used_ = 0;
  return failure_;
}

Status TextFile::SendHeld() {
  for (size_t r = 0; r < held_.size() && failure_.ok(); ++r) {
    const HeldRun& run = held_[r];
    const size_t end = r + 1 < held_.size() ? held_[r + 1].start : heldEnd_;
    const char* bytes = buffer_.get() + run.start;
    failure_ = Named(run.inTurn ? replacement_->Write(bytes, end - run.start)
                                : replacement_->WriteAt(bytes, end - run.start, run.at));
  }
  if (failure_.ok() && used_ > heldEnd_)
    failure_ = Named(
        replacement_->WriteAt(buffer_.get() + heldEnd_, used_ - heldEnd_, offset_ + heldEnd_));
  offset_ += used_;
  used_ = 0;
  held_.clear();
  heldEnd_ = 0;
  return failure_;
}

Status TextFile::MakeRoom(size_t size, char*& at) {
  if (!replacement_) return Named(kNotOpen);
  if (size > size_) return Named(kWriteCutShort);
  if (size_ - used_ < size && !WriteOut().ok()) return failure_;
  if (!failure_.ok()) return failure_;
  at = buffer_.get() + used_;
  return {};
}

Status TextFile::Skip(uint64_t bytes) {
  if (!replacement_) return Named(kNotOpen);
  if (bytes == 0) return failure_;
  // The bytes since the last Skip become a run of their own, held for their place; those
  // after go `bytes` further on.
  if (used_ > heldEnd_) {
    held_.push_back({heldEnd_, offset_ + heldEnd_, !skipped_});
    heldEnd_ = used_;
  }
  offset_ += bytes;
  skipped_ = true;
  return failure_;
}

Status TextFile::WriteAt(uint64_t offset, std::string_view bytes) {
  if (!replacement_) return Named(kNotOpen);
  {
    std::lock_guard<std::mutex> lock(writeAtMutex_);
    if (!failure_.ok()) return failure_;
  }
  Status written = Named(replacement_->WriteAt(bytes.data(), bytes.size(), offset));
  std::lock_guard<std::mutex> lock(writeAtMutex_);
  if (failure_.ok()) failure_ = written;
  return written;
}

Status TextFile::Reserve(uint64_t size) {
  if (!replacement_) return Named(kNotOpen);
  return Named(replacement_->Reserve(size));
}

Status TextFile::Put(const char* data, size_t size) {
  if (!replacement_) return Named(kNotOpen);
  if (!failure_.ok()) return failure_;
  // A whole buffer's worth with nothing waiting before it needs no copy.
  if (used_ == 0 && size >= size_) return Send(data, size);
  while (size > 0) {
    if (used_ == size_ && !WriteOut().ok()) return failure_;
    size_t n = size_ - used_ < size ? size_ - used_ : size;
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
  Status result = Prepare();
  return result.ok() ? Install() : result;
}

Status TextFile::Prepare() {
  if (!replacement_) return Named(kNotOpen);
  Status written = WriteOut();
  if (written.ok()) return PrepareNewVersion(replacement_, name_);
  replacement_.reset();
  return written;
}

Status TextFile::Install() {
  return InstallNewVersion(replacement_, name_);
}

void TextFile::Abandon() {
  replacement_.reset();
  used_ = 0;
  offset_ = 0;
  skipped_ = false;
  held_.clear();
  heldEnd_ = 0;
}

// ---- NewDirectory ----

Status NewDirectory::BeginReplacingNamed(Host& host, std::string name) {
  replacement_.reset();
  name_ = std::move(name);
  return host.BeginDirectoryReplacement(name_, replacement_).About(name_);
}

Status NewDirectory::BeginFile(TextFile& file, const std::string& base) {
  if (!replacement_) return kNotOpen.About(name_);
  return file.BeginInDirectory(*replacement_, base, name_ + "/" + base);
}

Status NewDirectory::WriteAt(const std::string& base, uint64_t offset, std::string_view bytes) {
  if (!replacement_) return kNotOpen.About(name_);
  return replacement_->WriteAt(base, bytes.data(), bytes.size(), offset).About(name_ + "/" + base);
}

Status NewDirectory::Prepare() {
  if (!replacement_) return kNotOpen.About(name_);
  Status prepared = replacement_->Prepare();
  // A file's failure names the file, in the directory.
  if (!prepared.ok() && !prepared.subject().empty())
    prepared = Status(prepared.code(), std::string(prepared.cause()))
                   .About(name_ + "/" + std::string(prepared.subject()));
  prepared = prepared.About(name_);
  if (!prepared.ok()) replacement_.reset();
  return prepared;
}

Status NewDirectory::Install() {
  if (!replacement_) return kNotOpen.About(name_);
  Status installed = replacement_->Install().About(name_);
  replacement_.reset();
  return installed;
}
