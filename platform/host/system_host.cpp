// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/host/system_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/runtime/descriptors.h"
#include "platform/runtime/signals.h"

extern char** environ;

namespace {

// More hops than any sensible chain of links; the kernel's own limit for a path is 40.
constexpr int kMostLinkHops = 16;

Status LastError() {
  return StatusFromErrno(errno);
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows `name` through symbolic links to the path of the file they end at (or of the name
// a new file would take, for a link that points nowhere). With Links::kOwned a link that
// belongs to neither this user nor root stops the walk. Each link is looked at through a
// descriptor of its own, so its owner and its target are read from the same link even while
// someone renames others over it; the caller opens the end with O_NOFOLLOW, so a link put
// there afterwards is refused rather than followed.
Status FollowLinks(const std::string& name, Links links, std::string& path) {
  path = name;
  for (int hop = 0; hop < kMostLinkHops; ++hop) {
    Descriptor link(open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (link.get() < 0) return errno == ENOENT ? Status() : LastError();
    struct stat info;
    if (fstat(link.get(), &info) != 0) return LastError();
    if (!S_ISLNK(info.st_mode)) return {};
    if (links == Links::kOwned && info.st_uid != geteuid() && info.st_uid != 0) return kForeignLink;
    char target[PATH_MAX];
    ssize_t n = readlinkat(link.get(), "", target, sizeof target - 1);
    if (n < 0) return LastError();
    target[n] = 0;
    path = target[0] == '/' ? std::string(target) : DirectoryOf(path) + "/" + target;
  }
  return StatusFromErrno(ELOOP);
}

// Opens `path`, the end of FollowLinks, and insists on a regular file.
Status OpenRegular(const std::string& path, int flags, mode_t mode, int& fd) {
  // Never waits: a pipe without a writer or a device opens, or fails, at once.
  fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return LastError();
  struct stat info;
  Status status;
  if (fstat(fd, &info) != 0) {
    status = LastError();
  } else if (!S_ISREG(info.st_mode)) {
    status = kNotRegularFile;
  }
  if (!status.ok()) {
    close(fd);
    fd = -1;
    return status;
  }
  // Reads and writes of the board's files may wait for the disk like any others.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {};
}

// A page-aligned buffer, which the kernel copies into fastest.
struct AlignedBuffer {
  void operator()(uint8_t* buffer) const { std::free(buffer); }
};

class SystemReadableFile : public ReadableFile {
 public:
  explicit SystemReadableFile(int fd) : fd_(fd) {}
  ~SystemReadableFile() override { close(fd_); }

  Status Size(uint64_t& bytes) override {
    struct stat info;
    if (fstat(fd_, &info) != 0) return LastError();
    bytes = static_cast<uint64_t>(info.st_size);
    return {};
  }

  Status View(uint64_t offset, size_t length, const uint8_t*& bytes, size_t& got) override {
    if (length > capacity_) {
      const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
      size_t rounded = (length + page - 1) / page * page;
      buffer_.reset(static_cast<uint8_t*>(std::aligned_alloc(page, rounded)));
      if (!buffer_) {
        capacity_ = 0;
        return StatusFromErrno(ENOMEM);
      }
      capacity_ = rounded;
    }
    got = 0;
    while (got < length) {
      ssize_t n = pread(fd_, buffer_.get() + got, length - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return LastError();
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    bytes = buffer_.get();
    return {};
  }

 private:
  int fd_;
  std::unique_ptr<uint8_t, AlignedBuffer> buffer_;
  size_t capacity_ = 0;
};

class SystemWritableFile : public WritableFile {
 public:
  explicit SystemWritableFile(int fd) : fd_(fd) {}
  ~SystemWritableFile() override {
    if (fd_ >= 0) close(fd_);
  }
  Status Write(const char* data, size_t size) override {
    if (fd_ < 0) return kNotOpen;
    return WriteFully(fd_, data, size);
  }
  Status Close() override {
    if (fd_ < 0) return {};
    int result = close(fd_);
    fd_ = -1;
    return result == 0 ? Status() : LastError();
  }

 private:
  int fd_;
};

// The name an unfinished new version of `base` takes: hidden, and telling which process
// made it, so that a later run can tell a dead run's file from a living one's.
std::string UnfinishedName(const std::string& base, int attempt) {
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%ld-%d.tmp", static_cast<long>(getpid()), attempt);
  return "." + base + suffix;
}

// The process that made an unfinished file named `entry` for `base`; 0 when the name is not
// of that form.
pid_t UnfinishedOwner(const char* entry, const std::string& base) {
  std::string prefix = "." + base + ".";
  if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return 0;
  const char* at = entry + prefix.size();
  char* end = nullptr;
  long pid = std::strtol(at, &end, 10);
  if (end == at || pid <= 0 || *end != '-') return 0;
  at = end + 1;
  std::strtol(at, &end, 10);
  if (end == at || std::strcmp(end, ".tmp") != 0) return 0;
  return static_cast<pid_t>(pid);
}

// Removes from `directory` the unfinished versions of `base` whose process is gone.
void RemoveDeadRunsFiles(int directory, const std::string& base) {
  int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return;
  }
  while (dirent* entry = readdir(dir)) {
    pid_t owner = UnfinishedOwner(entry->d_name, base);
    if (owner == 0 || owner == getpid()) continue;
    // A process that still lives may be writing it: only a vanished one's file goes.
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;
    unlinkat(directory, entry->d_name, 0);
  }
  closedir(dir);
}

class SystemReplacement : public Replacement {
 public:
  // `fd` is the new file: unnamed, or named `unfinishedName` in `directory`.
  SystemReplacement(int directory, int fd, std::string base, std::string directoryPath,
                    std::string unfinishedName)
      : directory_(directory),
        fd_(fd),
        base_(std::move(base)),
        directoryPath_(std::move(directoryPath)),
        unfinishedName_(std::move(unfinishedName)) {
    if (!unfinishedName_.empty()) MarkUnfinished();
  }
  ~SystemReplacement() override {
    if (fd_ >= 0) close(fd_);
    if (!unfinishedName_.empty()) unlinkat(directory_, unfinishedName_.c_str(), 0);
    close(directory_);
  }

  Status Write(const char* data, size_t size) override {
    if (fd_ < 0) return kNotOpen;
    return WriteFully(fd_, data, size);
  }

  Status Prepare() override {
    if (fd_ < 0 || prepared_) return kNotOpen;
    if (fsync(fd_) != 0) return LastError();
    prepared_ = true;
    return {};
  }

  Status Install() override {
    if (fd_ < 0 || !prepared_) return kNotOpen;
    if (unfinishedName_.empty()) {
      Status named = GiveName();
      if (!named.ok()) return named;
    }
    int result = close(fd_);
    fd_ = -1;
    if (result != 0) return LastError();
    if (renameat(directory_, unfinishedName_.c_str(), directory_, base_.c_str()) != 0)
      return LastError();
    unfinishedName_.clear();
    unfinished_.Clear();
    // The rename itself must survive a power loss, or the old list could come back.
    if (fsync(directory_) != 0 && errno != EINVAL) return LastError();
    return {};
  }

 private:
  void MarkUnfinished() {
    std::string path = directoryPath_ + "/" + unfinishedName_;
    unfinished_.Set(path.c_str());
  }

  // Links the unnamed file into the directory under an unfinished name.
  Status GiveName() {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = UnfinishedName(base_, attempt);
      unfinishedName_ = name;
      MarkUnfinished();
      if (linkat(AT_FDCWD, self, directory_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
      int err = errno;
      // Without /proc, linking the descriptor itself needs a privilege root has.
      if (err == ENOENT && linkat(fd_, "", directory_, name.c_str(), AT_EMPTY_PATH) == 0) return {};
      unfinishedName_.clear();
      unfinished_.Clear();
      if (err != EEXIST) return StatusFromErrno(err);
    }
    return StatusFromErrno(EEXIST);
  }

  int directory_;
  int fd_;
  bool prepared_ = false;  // written out and made durable
  std::string base_;
  std::string directoryPath_;
  std::string unfinishedName_;  // empty while the new file has no name
  UnfinishedFile unfinished_;
};

// The permissions of a new version that replaces no file, less the umask: a list, page or
// archive that others may read and only its owner write.
constexpr mode_t kNewFileMode = 0644;

// Creates the new version's file in `directory`: unnamed where the file system allows it,
// else under an unfinished name, which `unfinishedName` receives.
Status CreateNewVersion(int directory, const std::string& base, bool unnamed, int& fd,
                        std::string& unfinishedName) {
  if (unnamed) {
    fd = openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) return {};
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return LastError();
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    unfinishedName = UnfinishedName(base, attempt);
    fd = openat(directory, unfinishedName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                kNewFileMode);
    if (fd >= 0) return {};
    if (errno != EEXIST) break;
  }
  unfinishedName.clear();
  return LastError();
}

}  // namespace

std::string SystemHost::MatchFileName(std::string_view lowerName) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(".")) {
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
  }
  return MatchAmong(lowerName, names);
}

Status SystemHost::Open(const std::string& name, Access access, Links links,
                        std::unique_ptr<ReadableFile>& file) {
  std::string path;
  Status followed = FollowLinks(name, links, path);
  if (!followed.ok()) return followed;
  int fd = -1;
  Status opened = OpenRegular(path, access == Access::kReadWrite ? O_RDWR : O_RDONLY, 0, fd);
  if (!opened.ok()) return opened;
  file = std::make_unique<SystemReadableFile>(fd);
  return {};
}

Status SystemHost::Create(const std::string& name, std::unique_ptr<WritableFile>& file) {
  std::string path;
  Status followed = FollowLinks(name, Links::kOwned, path);
  if (!followed.ok()) return followed;
  // Looked at before the open, which would truncate or block on whatever it found.
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return kNotRegularFile;
  int fd = -1;
  Status opened = OpenRegular(path, O_WRONLY | O_CREAT | O_TRUNC, 0666, fd);
  if (!opened.ok()) return opened;
  file = std::make_unique<SystemWritableFile>(fd);
  return {};
}

Status SystemHost::BeginReplacement(const std::string& name, std::unique_ptr<Replacement>& file) {
  std::string path;
  Status followed = FollowLinks(name, Links::kOwned, path);
  if (!followed.ok()) return followed;
  struct stat old;
  bool exists = lstat(path.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return kNotRegularFile;
  if (exists) {
    // Refuse where a plain create would: an old list that may not be written stays.
    int probe = -1;
    Status writable = OpenRegular(path, O_WRONLY, 0, probe);
    if (!writable.ok()) return writable;
    close(probe);
  }

  std::string directoryPath = DirectoryOf(path), base = BaseOf(path);
  Descriptor directory(open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return LastError();
  RemoveDeadRunsFiles(directory.get(), base);
  if (DirectoryOf(name) != directoryPath) {
    // Earlier runs that replaced the link itself left theirs beside it.
    Descriptor board(open(DirectoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (board.get() >= 0) RemoveDeadRunsFiles(board.get(), BaseOf(name));
  }

  int fd = -1;
  std::string unfinishedName;
  Status created = CreateNewVersion(directory.get(), base, unnamedNewVersions_, fd, unfinishedName);
  if (!created.ok()) return created;
  if (exists) {
    // What a truncated old list would have kept. The owner first: changing it may clear
    // permission bits. Someone else's file keeps at least its group where this user may.
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    (void)fchmod(fd, old.st_mode & 07777);
  }
  file = std::make_unique<SystemReplacement>(directory.release(), fd, base, directoryPath,
                                             unfinishedName);
  return {};
}

std::string SystemHost::Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void SystemHost::RunProgram(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& word : arguments) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  SuspendSignalHandlers();
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults = SignalsDefaultInChild();
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  if (posix_spawn(&child, path.c_str(), nullptr, &attributes, argv.data(), environ) == 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawnattr_destroy(&attributes);
  ResumeSignalHandlers();
}
