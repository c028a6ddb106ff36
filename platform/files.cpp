#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/error.h"
#include "platform/halt.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace {

// Room in front of the chunk for the start of a record: more than the largest record, a
// whole number of pages.
constexpr size_t kReadLead = 8192;
constexpr size_t kReadChunk = 256 * 1024;
constexpr size_t kWriteBuffer = 64 * 1024;

int LastError() {
  return CodeFromErrno(errno);
}

}  // namespace

std::string MatchFileName(std::string_view lowerName) {
  std::string wanted(lowerName);
  struct stat info;
  if (lstat(wanted.c_str(), &info) == 0) return wanted;
  DIR* dir = opendir(".");
  if (!dir) return wanted;
  std::string best;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, wanted.c_str()) != 0) continue;
    if (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0) best = entry->d_name;
  }
  closedir(dir);
  return best.empty() ? wanted : best;
}

// ---- RecordFile ----

RecordFile::RecordFile()
    : buffer_(static_cast<uint8_t*>(std::aligned_alloc(4096, kReadLead + kReadChunk))) {}

void RecordFile::FreeBuffer::operator()(uint8_t* buffer) const {
  std::free(buffer);
}

RecordFile::~RecordFile() {
  (void)Close();
}

int RecordFile::OpenDescriptor() {
  int flags = (access_ == Access::kReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  int fd = open(name_.c_str(), flags);
  if (fd < 0) return LastError();
  struct stat info;
  if (fstat(fd, &info) != 0) {
    int code = LastError();
    close(fd);
    return code;
  }
  if (S_ISDIR(info.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  fd_ = fd;
  size_ = info.st_size;
  position_ = 0;
  dataStart_ = dataEnd_ = nullptr;
  return kOk;
}

int RecordFile::Open(std::string_view name, size_t recordSize, Access access) {
  (void)Close();
  name_ = std::string(name);
  recordSize_ = recordSize;
  access_ = access;
  return OpenDescriptor();
}

int RecordFile::Reopen() {
  if (name_.empty()) return kInvalidHandle;
  (void)Close();
  return OpenDescriptor();
}

int RecordFile::Refill() {
  if (fd_ < 0) return kInvalidHandle;
  if (recordSize_ == 0 || recordSize_ > kReadLead) return kInvalidHandle;
  uint8_t* chunk = buffer_.get() + kReadLead;
  size_t held = static_cast<size_t>(dataEnd_ - dataStart_);
  if (held < recordSize_) {
    // Keep the start of the record in front of the chunk and refill the chunk whole.
    if (held > 0) std::memmove(chunk - held, dataStart_, held);
    dataStart_ = chunk - held;
    dataEnd_ = chunk;
    while (static_cast<size_t>(dataEnd_ - dataStart_) < recordSize_) {
      ssize_t n = read(fd_, dataEnd_, static_cast<size_t>(chunk + kReadChunk - dataEnd_));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return LastError();
      if (n == 0) return kShortRead;
      dataEnd_ += n;
    }
  }
  return kOk;
}

int RecordFile::Read(uint8_t* record) {
  const uint8_t* inPlace = nullptr;
  int result = ReadInPlace(inPlace);
  if (result == kOk) std::memcpy(record, inPlace, recordSize_);
  return result;
}

int RecordFile::Create(std::string_view name, size_t recordSize) {
  (void)Close();
  name_ = std::string(name);
  recordSize_ = recordSize;
  access_ = Access::kReadWrite;
  int fd = open(name_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return LastError();
  fd_ = fd;
  size_ = position_ = 0;
  dataStart_ = dataEnd_ = nullptr;
  return kOk;
}

int RecordFile::Write(const uint8_t* record) {
  if (fd_ < 0) return kInvalidHandle;
  int result = WriteFully(fd_, reinterpret_cast<const char*>(record), recordSize_);
  if (result == kOk) position_ += static_cast<off_t>(recordSize_);
  if (position_ > size_) size_ = position_;
  return result;
}

int RecordFile::Close() {
  if (fd_ < 0) return kOk;
  int result = close(fd_) == 0 ? kOk : LastError();
  fd_ = -1;
  return result;
}

// ---- TextFile ----

TextFile::TextFile() : buffer_(new char[kWriteBuffer]) {}

TextFile::~TextFile() {
  if (!temporary_.empty()) Discard();
  if (fd_ >= 0) close(fd_);
}

int TextFile::OpenForReading(std::string_view name) {
  (void)Close();
  std::string path(name);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return LastError();
  fd_ = fd;
  writing_ = false;
  return kOk;
}

int TextFile::Create(std::string_view name) {
  (void)Close();
  target_ = std::string(name);
  int fd = open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return LastError();
  fd_ = fd;
  writing_ = true;
  failure_ = 0;
  used_ = 0;
  return kOk;
}

int TextFile::CreateReplacing(std::string_view name) {
  (void)Close();
  target_ = std::string(name);
  struct stat old;
  bool exists = stat(target_.c_str(), &old) == 0;
  if (exists) {
    // Refuse where a plain create would: an old list that may not be written stays.
    int probe = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) return LastError();
    close(probe);
  }
  for (int attempt = 0;; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%d-%d.tmp", static_cast<int>(getpid()), attempt);
    std::string candidate = "." + target_ + suffix;
    int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST && attempt < 100) continue;
    if (fd < 0) return LastError();
    // A truncated old list would have kept its permissions; so does its replacement.
    if (exists) (void)fchmod(fd, old.st_mode & 07777);
    fd_ = fd;
    temporary_ = candidate;
    break;
  }
  SetEmergencyUnlink(temporary_.c_str());
  AddHaltHook(&TextFile::OnHalt, this);
  writing_ = true;
  failure_ = 0;
  used_ = 0;
  return kOk;
}

int TextFile::FlushBuffer() {
  if (failure_ != kOk) return failure_;
  failure_ = WriteFully(fd_, buffer_.get(), used_);
  used_ = 0;
  return failure_;
}

int TextFile::Put(const char* data, size_t size) {
  if (fd_ < 0 || !writing_) return kInvalidHandle;
  if (failure_ != kOk) return failure_;
  while (size > 0) {
    if (used_ == kWriteBuffer && FlushBuffer() != kOk) return failure_;
    size_t n = kWriteBuffer - used_ < size ? kWriteBuffer - used_ : size;
    std::memcpy(buffer_.get() + used_, data, n);
    used_ += n;
    data += n;
    size -= n;
  }
  return kOk;
}

int TextFile::Write(char character) {
  return Put(&character, 1);
}

int TextFile::Write(std::string_view text) {
  return Put(text.data(), text.size());
}

int TextFile::WriteNumber(long long value, int width) {
  char digits[32];
  int n = std::snprintf(digits, sizeof digits, "%*lld", width > 0 ? width : 0, value);
  return Put(digits, static_cast<size_t>(n));
}

int TextFile::WriteLine() {
  return Put("\r\n", 2);
}

int TextFile::Close() {
  if (fd_ < 0) return kOk;
  int result = kOk;
  if (writing_) result = FlushBuffer();
  if (result == kOk && !temporary_.empty() && fsync(fd_) != 0) result = LastError();
  if (close(fd_) != 0 && result == kOk) result = LastError();
  fd_ = -1;
  if (!temporary_.empty()) {
    if (result == kOk && rename(temporary_.c_str(), target_.c_str()) != 0) result = LastError();
    if (result != kOk) unlink(temporary_.c_str());
    SetEmergencyUnlink(nullptr);
    RemoveHaltHook(&TextFile::OnHalt, this);
    temporary_.clear();
  }
  writing_ = false;
  return result;
}

void TextFile::Discard() {
  unlink(temporary_.c_str());
  SetEmergencyUnlink(nullptr);
  RemoveHaltHook(&TextFile::OnHalt, this);
  temporary_.clear();
}

void TextFile::OnHalt(void* self) {
  static_cast<TextFile*>(self)->Discard();
}
