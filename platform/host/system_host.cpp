// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/host/system_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/host/write_back.h"
#include "platform/runtime/descriptors.h"
#include "platform/runtime/halt.h"
#include "platform/runtime/report.h"
#include "platform/runtime/signals.h"

extern char** environ;

namespace {

// The kernel's own limit of symbolic links in the resolution of one path.
constexpr int kMostLinks = 40;

// Where the POSIX access ACL of a file is kept.
constexpr const char* kAccessAcl = "system.posix_acl_access";

constexpr std::string_view kCannotMakeHere = ": a new file cannot be made in this directory";

Status LastError() {
  return StatusFromErrno(errno);
}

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

// The components of `path`, without the empty ones and ".".
std::deque<std::string> Components(std::string_view path) {
  std::deque<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(at, end - at);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    at = end + 1;
  }
  return parts;
}

// `part` in `directory`, a directory as walked: "" is the board directory.
std::string Joined(const std::string& directory, const std::string& part) {
  if (directory.empty()) return part;
  return directory.back() == '/' ? directory + part : directory + "/" + part;
}

// The current directory's absolute path, however long; empty when it cannot be told (a
// directory removed, or one that cannot be reached from the root).
std::string CurrentDirectory() {
  std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
  return path ? std::string(path.get()) : std::string();
}

// `directory` as walked, as an absolute path for a report.
std::string Absolute(const std::string& directory) {
  if (!directory.empty() && directory[0] == '/') return directory;
  const std::string board = CurrentDirectory();
  if (board.empty()) return directory.empty() ? "." : directory;
  return directory.empty() ? board : Joined(board, directory);
}

// The link rule (host.h), for a link whose own status is `link`, met in the directory whose
// status is `directory`.
Status MayFollow(const struct stat& link, const struct stat& directory) {
  if (link.st_uid != geteuid() && link.st_uid != 0) return kForeignLink;
  if (link.st_nlink != 1) return kSharedLink;
  // Who may rename an entry of the directory: its owner, and everyone who may write it, unless
  // the sticky bit leaves each entry to its own owner (and the directory's).
  const bool trustedOwner = directory.st_uid == geteuid() || directory.st_uid == 0;
  const bool writableByOthers = (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (!trustedOwner || (writableByOthers && !(directory.st_mode & S_ISVTX)))
    return kLinkInOpenDirectory;
  return {};
}

// The directories of the devices and of the processes, which a name may lead into (/dev/stdout,
// /proc/self/fd/1) but where no board's file is: /dev and /proc by identity, whatever path
// reaches them, and every directory of a file system of processes or of terminals.
class DeviceTrees {
 public:
  DeviceTrees() : dev_(IdOf("/dev")), proc_(IdOf("/proc")) {}

  bool Hold(int directory) const {
    struct stat info;
    if (fstat(directory, &info) != 0) return false;
    const FileId id{info.st_dev, info.st_ino};
    if ((dev_ && id == *dev_) || (proc_ && id == *proc_)) return true;
    struct statfs system;
    return fstatfs(directory, &system) == 0 &&
           (system.f_type == PROC_SUPER_MAGIC || system.f_type == DEVPTS_SUPER_MAGIC);
  }

 private:
  static std::optional<FileId> IdOf(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
  }
  std::optional<FileId> dev_, proc_;
};

// Where a board file's name leads: the directory that holds the file, and the file's own name
// in it.
struct Place {
  Descriptor directory;       // O_PATH
  std::string directoryPath;  // as walked: "" is the board directory
  std::string base;
  Descriptor look;            // O_PATH of the file itself; none when there is no such file
  struct stat info {};        // the file's, when there is one
  bool amongDevices = false;  // the walk went no further: the way leads among the devices

  bool exists() const { return look.get() >= 0; }
  bool regular() const { return !exists() || S_ISREG(info.st_mode); }
  // A failure to make a new file there, about the directory; the board directory itself needs
  // no name, since every line of the report names it.
  Status InDirectory(const Status& cause) const {
    const Status failure = Because(kCannotMakeHere, cause);
    return directoryPath.empty() ? failure : failure.About(Absolute(directoryPath));
  }
};

// Whether `name` can only name a directory: it ends in "/", "." or "..".
bool NamesDirectory(std::string_view name) {
  return name.empty() || name.ends_with('/') || name == "." || name == ".." ||
         name.ends_with("/.") || name.ends_with("/..");
}

// The one walk from a name to a file: one component at a time, from the board directory (or
// the root for an absolute path), under the link rule. A missing last component is the name a
// new file takes; a name that names a directory must reach one, and the directory the walk
// ends in is the place of a name that names it itself ("." or a link to "/"). With
// `devices`, a walk that enters a directory they hold stops there (Place::amongDevices). A
// failure is about the component where it happened.
Status Walk(const std::string& name, Place& place, const DeviceTrees* devices) {
  std::deque<std::string> rest = Components(name);
  const bool mustBeDirectory = NamesDirectory(name);
  std::string at = !name.empty() && name[0] == '/' ? "/" : "";
  Descriptor directory(open(at.empty() ? "." : "/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return LastError();
  int links = 0;
  bool itself = rest.empty();
  while (!rest.empty()) {
    std::string part = std::move(rest.front());
    rest.pop_front();
    const std::string path = Joined(at, part);
    Descriptor next(openat(directory.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0 && !(errno == ENOENT && rest.empty() && !mustBeDirectory))
      return LastError().About(path);
    struct stat info {};
    if (next.get() >= 0 && fstat(next.get(), &info) != 0) return LastError().About(path);
    if (next.get() >= 0 && S_ISLNK(info.st_mode)) {
      struct stat holder {};
      if (fstat(directory.get(), &holder) != 0) return LastError().About(path);
      Status may = MayFollow(info, holder);
      if (!may.ok()) return may.About(path);
      if (++links > kMostLinks) return StatusFromErrno(ELOOP).About(name);
      char target[PATH_MAX];
      ssize_t n = readlinkat(next.get(), "", target, sizeof target - 1);
      if (n < 0) return LastError().About(path);
      target[n] = 0;
      std::deque<std::string> more = Components(target);
      rest.insert(rest.begin(), more.begin(), more.end());
      if (target[0] == '/') {
        directory.reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (directory.get() < 0) return LastError();
        at.assign(1, '/');  // (not = "/": a false alarm of g++ 12's -Wrestrict)
      }
      // A link to a directory itself ("/", ".") names that directory.
      itself = rest.empty();
      continue;
    }
    if (rest.empty()) {
      if (mustBeDirectory && !S_ISDIR(info.st_mode)) return StatusFromErrno(ENOTDIR).About(path);
      place.base = part;
      place.info = info;
      place.look.reset(next.release());
      break;
    }
    if (!S_ISDIR(info.st_mode)) return StatusFromErrno(ENOTDIR).About(path);
    directory.reset(next.release());
    at = path;
    if (devices && devices->Hold(directory.get())) {
      place.amongDevices = true;
      return {};
    }
  }
  if (itself) {
    place.base = ".";
    place.look.reset(openat(directory.get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (place.look.get() < 0 || fstat(place.look.get(), &place.info) != 0)
      return LastError().About(at.empty() ? name : at);
  }
  place.directory.reset(directory.release());
  place.directoryPath = at;
  return {};
}

// The walk to a board file that is to be opened or replaced: a name of no component at all
// ("", ".", "/") names no file.
Status Resolve(const std::string& name, Place& place) {
  if (Components(name).empty()) return kNotRegularFile.About(name);
  return Walk(name, place, nullptr);
}

// Opens the file of `place` in its directory with `flags`, never following a link and never
// waiting for a device or a pipe's writer, and insists on a regular file.
Status OpenIn(const Place& place, int flags, mode_t mode, Descriptor& file) {
  file.reset(openat(place.directory.get(), place.base.c_str(),
                    flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
  if (file.get() < 0) return LastError();
  struct stat info;
  Status status;
  if (fstat(file.get(), &info) != 0) {
    status = LastError();
  } else if (!S_ISREG(info.st_mode)) {
    status = kNotRegularFile;
  }
  if (!status.ok()) {
    file.reset();
    return status;
  }
  // Reads and writes of the board's files may wait for the disk like any others.
  fcntl(file.get(), F_SETFL, fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
  return {};
}

// The name of user `uid` as messages give it: the login name, or "user N" for one without.
std::string UserName(uid_t uid) {
  char buffer[1024];
  passwd entry, *found = nullptr;
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
  return "user " + std::to_string(uid);
}

// An old file that may not be written because it is another user's, the usual trap after one
// run as root: the failure says whose it is, so the operator knows what to mend.
Status WithOwner(const Place& place, const Status& failure) {
  struct stat info;
  if (failure.code() != kAccessDenied ||
      fstatat(place.directory.get(), place.base.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      info.st_uid == geteuid())
    return failure;
  const std::string cause =
      std::string(failure.cause()) + " (it belongs to " + UserName(info.st_uid) + ")";
  return Status(failure.code(), cause).About(failure.subject());
}

// A page-aligned buffer, which the kernel copies into fastest.
struct AlignedBuffer {
  void operator()(uint8_t* buffer) const { std::free(buffer); }
};

class SystemReadableFile : public ReadableFile {
 public:
  explicit SystemReadableFile(Descriptor fd) : fd_(std::move(fd)) {}

  Status Size(uint64_t& bytes) override {
    struct stat info;
    if (fstat(fd_.get(), &info) != 0) return LastError();
    bytes = static_cast<uint64_t>(info.st_size);
    return {};
  }

  Status Stamp(FileStamp& stamp) override {
    struct stat info;
    if (fstat(fd_.get(), &info) != 0) return LastError();
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.changeSeconds = info.st_ctim.tv_sec;
    stamp.changeNanoseconds = info.st_ctim.tv_nsec;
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
      ssize_t n =
          pread(fd_.get(), buffer_.get() + got, length - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return LastError();
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    bytes = buffer_.get();
    return {};
  }

  Status Another(std::unique_ptr<ReadableFile>& reader) override {
    Descriptor fd(fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (fd.get() < 0) return LastError();
    reader = std::make_unique<SystemReadableFile>(std::move(fd));
    return {};
  }

 private:
  Descriptor fd_;
  std::unique_ptr<uint8_t, AlignedBuffer> buffer_;
  size_t capacity_ = 0;
};

// The name an unfinished new version of `base` takes: hidden, telling which process made it,
// and with 64 random bits after it, so that no one who may write the directory can take the
// name first by guessing the process id.
std::string UnfinishedName(const std::string& base, const char* ending = ".tmp") {
  uint64_t random = 0;
  if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // The kernel's pool is always there on the systems the kit runs on; should it fail, the
    // clock still makes a name that the exclusive create then checks.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    random = static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
             static_cast<uint64_t>(now.tv_sec);
  }
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%ld-%016llx%s", static_cast<long>(getpid()),
                static_cast<unsigned long long>(random), ending);
  return "." + base + suffix;
}

// The process id in `entry` when it is the name of an unfinished version of `base`,
// ".BASE.PID-RANDOM.tmp" (RANDOM in hexadecimal digits; earlier runs wrote a decimal count);
// 0 when it is not.
long UnfinishedOwner(const char* entry, const std::string& base, const char* ending = ".tmp") {
  std::string prefix = "." + base + ".";
  if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return 0;
  const char* at = entry + prefix.size();
  char* end = nullptr;
  long pid = std::strtol(at, &end, 10);
  if (end == at || pid <= 0 || *end != '-') return 0;
  at = end + 1;
  const size_t digits = std::strspn(at, "0123456789abcdef");
  return digits > 0 && std::strcmp(at + digits, ending) == 0 ? pid : 0;
}

// The board file a second name ".NAME.PID-RANDOM.kept" of the board directory is kept for
// (KeepSecondName); empty when `entry` is no such name.
std::string KeptFor(const char* entry) {
  constexpr std::string_view kEnding = ".kept";
  const std::string_view name(entry);
  if (name.size() < 2 || name[0] != '.' || !name.ends_with(kEnding)) return {};
  // The board file's own name may hold dots; the process id follows the last dot but one.
  const size_t dash = name.rfind('-');
  const size_t dot = dash == std::string_view::npos ? dash : name.rfind('.', dash);
  if (dot == std::string_view::npos || dot < 2) return {};
  const std::string base(name.substr(1, dot - 1));
  return UnfinishedOwner(entry, base, ".kept") != 0 ? base : std::string();
}

// Whether `fd` and the entry `name` of `directory` are the same file.
bool IsNamed(int fd, int directory, const char* name) {
  struct stat file, named;
  return fstat(fd, &file) == 0 && fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         file.st_dev == named.st_dev && file.st_ino == named.st_ino;
}

// Removes from `directory` the unfinished versions of `base` that no run holds a lock on.
void RemoveLeftovers(int directory, const std::string& base) {
  int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return;
  }
  while (dirent* entry = readdir(dir)) {
    // This process's own are never another run's leftovers; and where the file system's locks
    // belong to processes rather than to open files (NFS), its own lock would not keep it out.
    const long owner = UnfinishedOwner(entry->d_name, base);
    if (owner == 0 || owner == getpid()) continue;
    // Looked at before it is opened: a pipe or a device planted under such a name stays shut.
    struct stat info;
    if (fstatat(directory, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode))
      continue;
    Descriptor file(openat(directory, entry->d_name,
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0 || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // A run that is writing it holds a lock on it, whatever machine or PID namespace it runs
    // in; where the file system has no locks, nothing is taken for a leftover.
    if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Removed while this lock holds, and only while the name is still that file's.
    if (IsNamed(file.get(), directory, entry->d_name)) unlinkat(directory, entry->d_name, 0);
  }
  closedir(dir);
}

// Locks the new file `fd`, just made as `name` in `directory`, and tells whether the name is
// still its own: a run looking for leftovers in the instant between the create and the lock
// may have taken it for one and removed it.
bool LockedUnderItsName(int fd, int directory, const std::string& name) {
  // Where the file system has no locks, no run takes an unlocked file for a leftover either.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  return IsNamed(fd, directory, name.c_str());
}

class SystemReplacement : public Replacement {
 public:
  // `fd` is the new file: unnamed, or named `unfinishedName` in `directory`; `lock` is a
  // second descriptor of it that keeps its lock from the moment it has a name until it is put
  // in place.
  SystemReplacement(Descriptor directory, Descriptor fd, Descriptor lock, std::string base,
                    std::string directoryPath, std::string unfinishedName)
      : directory_(std::move(directory)),
        fd_(std::move(fd)),
        lock_(std::move(lock)),
        base_(std::move(base)),
        directoryPath_(std::move(directoryPath)),
        unfinishedName_(std::move(unfinishedName)) {
    if (!unfinishedName_.empty()) MarkUnfinished();
  }
  // The write-back thread is joined before its file is closed (writeBack_ is the last member,
  // gone first); an unfinished file goes while its lock still holds.
  ~SystemReplacement() override {
    (void)writeBack_.Finish();
    if (!unfinishedName_.empty()) unlinkat(directory_.get(), unfinishedName_.c_str(), 0);
  }

  int fd() const { return fd_.get(); }

  Status Write(const char* data, size_t size) override {
    if (fd_.get() < 0) return kNotOpen;
    Status written = WriteFully(fd_.get(), data, size);
    if (written.ok()) writeBack_.Written(size);
    return written;
  }

  Status WriteAt(const char* data, size_t size, uint64_t offset) override {
    if (fd_.get() < 0) return kNotOpen;
    Status written = WriteFullyAt(fd_.get(), data, size, offset);
    if (written.ok()) writeBack_.Written(size);
    return written;
  }

  Status Reserve(uint64_t size) override {
    if (fd_.get() < 0) return kNotOpen;
    // fallocate itself, never an emulation that writes the zeros: where the file system cannot
    // reserve room, nothing is gained by writing the file twice.
    if (fallocate(fd_.get(), 0, 0, static_cast<off_t>(size)) != 0) return LastError();
    return {};
  }

  Status Prepare() override {
    if (fd_.get() < 0 || prepared_) return kNotOpen;
    // The last sync goes beside a write-out still under way, which it need not wait for. A
    // failure is told once, to whichever sync sees it first: both are looked at.
    writeBack_.Stop();
    const int synced = fsync(fd_.get()) == 0 ? 0 : errno;
    if (const int early = writeBack_.Finish(); early != 0) return StatusFromErrno(early);
    if (synced != 0) return StatusFromErrno(synced);
    prepared_ = true;
    return {};
  }

  Status Install() override {
    if (fd_.get() < 0 || !prepared_) return kNotOpen;
    if (unfinishedName_.empty()) {
      Status named = GiveName();
      if (!named.ok()) return named;
    }
    // Its close is the last word on the data for some file systems (NFS): it is looked at.
    if (close(fd_.release()) != 0) return LastError();
    if (renameat(directory_.get(), unfinishedName_.c_str(), directory_.get(), base_.c_str()) != 0)
      return LastError();
    unfinishedName_.clear();
    unfinished_.Clear();
    lock_.reset();
    // The rename itself must survive a power loss, or the old version could come back.
    if (fsync(directory_.get()) != 0 && errno != EINVAL) return InPlaceButNotSynced(LastError());
    return {};
  }

 private:
  void MarkUnfinished() {
    std::string path = directoryPath_ + "/" + unfinishedName_;
    unfinished_.Set(path.c_str());
  }

  // Links the unnamed file, locked since it was made, into the directory under an unfinished
  // name.
  Status GiveName() {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = UnfinishedName(base_);
      unfinishedName_ = name;
      MarkUnfinished();
      if (linkat(AT_FDCWD, self, directory_.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
      int err = errno;
      // Without /proc, linking the descriptor itself needs a privilege root has.
      if (err == ENOENT &&
          linkat(fd_.get(), "", directory_.get(), name.c_str(), AT_EMPTY_PATH) == 0)
        return {};
      unfinishedName_.clear();
      unfinished_.Clear();
      if (err != EEXIST) return StatusFromErrno(err);
    }
    return StatusFromErrno(EEXIST);
  }

  Descriptor directory_;
  Descriptor fd_;
  Descriptor lock_;
  bool prepared_ = false;  // written out and made durable
  std::string base_;
  std::string directoryPath_;
  std::string unfinishedName_;  // empty while the new file has no name
  UnfinishedFile unfinished_;
  WriteBack writeBack_{fd_.get()};
};

// The permissions of a new version that replaces no file, less the umask: a list, page or
// archive that others may read and only its owner write.
constexpr mode_t kNewFileMode = 0644;

// Creates the new version's file in `directory` with `mode`, locked: unnamed where the file
// system allows it, else under an unfinished name, which `unfinishedName` receives. `lock` is
// a second descriptor of it, which holds the lock while `fd` is closed.
Status CreateNewVersion(int directory, const std::string& base, bool unnamed, mode_t mode,
                        Descriptor& fd, Descriptor& lock, std::string& unfinishedName) {
  if (unnamed) {
    fd.reset(openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd.get() >= 0) (void)flock(fd.get(), LOCK_EX | LOCK_NB);
    if (fd.get() < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      return LastError();
  }
  for (int attempt = 0; fd.get() < 0 && attempt < 100; ++attempt) {
    std::string name = UnfinishedName(base);
    Descriptor made(openat(directory, name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (made.get() < 0 && errno != EEXIST) return LastError();
    if (made.get() < 0 || !LockedUnderItsName(made.get(), directory, name)) continue;
    fd.reset(made.release());
    unfinishedName = name;
  }
  if (fd.get() < 0) return StatusFromErrno(EEXIST);
  lock.reset(fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
  if (lock.get() < 0) {
    Status failed = LastError();
    if (!unfinishedName.empty()) unlinkat(directory, unfinishedName.c_str(), 0);
    unfinishedName.clear();
    return failed;
  }
  return {};
}

// Carries the POSIX ACL `attribute` (the access ACL, or a directory's default one) of `from`
// to `to`: the same entries, or none beyond the permission bits where `from` has none. Where
// the file system keeps no ACLs nothing changes.
Status CopyAcl(int from, int to, const char* attribute = kAccessAcl) {
  constexpr std::string_view kNotKept = ": the old file's access control list could not be kept";
  ssize_t size = fgetxattr(from, attribute, nullptr, 0);
  std::vector<char> acl(size > 0 ? static_cast<size_t>(size) : 0);
  if (size > 0) size = fgetxattr(from, attribute, acl.data(), acl.size());
  if (size >= 0) {
    if (fsetxattr(to, attribute, acl.data(), static_cast<size_t>(size), 0) == 0) return {};
    return Because(kNotKept, LastError());
  }
  if (errno == ENOTSUP) return {};
  if (errno != ENODATA) return Because(kNotKept, LastError());
  // The old file's rights are its permission bits alone; entries the new one took from the
  // directory's default ACL would add to them.
  if (fremovexattr(to, attribute) == 0 || errno == ENODATA || errno == ENOTSUP) return {};
  return Because(kNotKept, LastError());
}
Status CopyAccessAcl(int from, int to) {
  return CopyAcl(from, to);
}

// Whether the new version `now` lets more users at it than the old one `old` did: a
// permission bit the old one lacked, or a group of its own given more than the old file gave
// others. (Its owner may differ only by being this user, who could write the old one.)
bool MoreOpen(const struct stat& now, const struct stat& old) {
  const mode_t was = old.st_mode & 0777, is = now.st_mode & 07777;
  if (is & ~was) return true;
  return now.st_gid != old.st_gid && ((is >> 3) & 07 & ~(was & 07)) != 0;
}

// Gives the new version `fd` what a truncated old file would have kept: the owner and group of
// `old` (open as `oldFd`) where this process may set them, its permission bits and its access
// ACL. Fails where what could not be kept leaves the new version more open than the old one.
Status KeepAccess(int fd, const struct stat& old, int oldFd) {
  // The owner first: changing it may clear permission bits. Someone else's file keeps at least
  // its group where this user may.
  if (fchown(fd, old.st_uid, old.st_gid) != 0)
    (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  // The permission bits alone: a set-user-ID bit the old file had (say a program hard-linked
  // in its place) has no business on a text file written by root.
  (void)fchmod(fd, old.st_mode & 0777);
  Status acl = CopyAccessAcl(oldFd, fd);
  if (!acl.ok()) return acl;
  struct stat now;
  if (fstat(fd, &now) != 0) return LastError();
  return MoreOpen(now, old) ? kMoreOpen : Status();
}

// Where a directory's ACL for the files made in it is kept.
constexpr const char* kDefaultAcl = "system.posix_acl_default";

// The hidden names of a directory's versions beside it: the new one while it is made, and
// the old one between the two renames that stand in for an exchange.
constexpr const char* kNewVersion = ".new";
constexpr const char* kOldVersion = ".old";

// The deepest a hidden directory reclaimed from a killed run is removed to; the kit's own
// hold files only.
constexpr int kDeepestRemoval = 8;

// Removes the directory `name` of `parent` and everything in it, never following a link:
// a link in it is removed itself. What cannot be removed stays.
void RemoveTree(int parent, const char* name, int depth = 0) {
  int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (DIR* dir = fdopendir(fd)) {
    std::vector<std::string> entries;
    while (dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        entries.emplace_back(entry->d_name);
    }
    for (const std::string& entry : entries) {
      if (unlinkat(fd, entry.c_str(), 0) != 0 && errno == EISDIR && depth < kDeepestRemoval)
        RemoveTree(fd, entry.c_str(), depth + 1);
    }
    closedir(dir);
  } else {
    close(fd);
  }
  unlinkat(parent, name, AT_REMOVEDIR);
}

// Reclaims from `directory` the hidden versions of the directory `base` that killed runs
// left, those no live run holds a lock on: an old version whose directory's name is missing
// (a run killed between the two renames of an exchange's stand-in) gets the name back; every
// other is removed.
void ReclaimDirectoryVersions(int directory, const std::string& base) {
  std::vector<std::string> found;
  if (DIR* dir = fdopendir(openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {
    while (dirent* entry = readdir(dir)) {
      const long owner = std::max(UnfinishedOwner(entry->d_name, base, kNewVersion),
                                  UnfinishedOwner(entry->d_name, base, kOldVersion));
      if (owner != 0 && owner != getpid()) found.emplace_back(entry->d_name);
    }
    closedir(dir);
  }
  // Old versions first: one that gets its name back is no longer to be removed.
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return a.ends_with(kOldVersion) > b.ends_with(kOldVersion);
  });
  for (const std::string& name : found) {
    Descriptor held(
        openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A live run holds its own; where the file system has no locks, nothing is taken for left.
    if (held.get() < 0 || flock(held.get(), LOCK_EX | LOCK_NB) != 0 ||
        !IsNamed(held.get(), directory, name.c_str()))
      continue;
    struct stat info;
    if (name.ends_with(kOldVersion) &&
        fstatat(directory, base.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
        renameat(directory, name.c_str(), directory, base.c_str()) == 0) {
      fsync(directory);
      continue;
    }
    RemoveTree(directory, name.c_str());
  }
}

// A file of a directory's new version: written through its own descriptor until its Prepare,
// which starts its write-out to the disk and closes it; the directory's Prepare waits for it.
class SystemDirectoryFile : public Replacement {
 public:
  explicit SystemDirectoryFile(Descriptor fd) : fd_(std::move(fd)) {}
  Status Write(const char* data, size_t size) override {
    if (fd_.get() < 0) return kNotOpen;
    return WriteFully(fd_.get(), data, size);
  }
  Status WriteAt(const char* data, size_t size, uint64_t offset) override {
    if (fd_.get() < 0) return kNotOpen;
    return WriteFullyAt(fd_.get(), data, size, offset);
  }
  Status Reserve(uint64_t size) override {
    if (fd_.get() < 0) return kNotOpen;
    if (fallocate(fd_.get(), 0, 0, static_cast<off_t>(size)) != 0) return LastError();
    return {};
  }
  Status Prepare() override {
    if (fd_.get() < 0) return kNotOpen;
    // Begun now, the write-out is mostly done when the directory's Prepare syncs the file.
    (void)sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    // Its close is the last word on the data for some file systems (NFS): it is looked at.
    return close(fd_.release()) == 0 ? Status() : LastError();
  }
  Status Install() override { return {}; }

 private:
  Descriptor fd_;
};

class SystemDirectoryReplacement : public DirectoryReplacement {
 public:
  // `parent` holds the old version `base`, if there is one (`old`, open and locked), and the
  // new one, `directory`, named `newName` and locked.
  SystemDirectoryReplacement(Descriptor parent, std::string base, Descriptor old,
                             Descriptor directory, std::string newName, bool exchangeNames)
      : parent_(std::move(parent)),
        base_(std::move(base)),
        old_(std::move(old)),
        directory_(std::move(directory)),
        newName_(std::move(newName)),
        exchangeNames_(exchangeNames),
        removal_([](void* self) { static_cast<SystemDirectoryReplacement*>(self)->Discard(); },
                 this) {}
  ~SystemDirectoryReplacement() override { Discard(); }

  Status BeginFile(const std::string& base, std::unique_ptr<Replacement>& file) override {
    if (newName_.empty() || prepared_) return kNotOpen;
    Descriptor fd(openat(directory_.get(), base.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
    if (fd.get() < 0) return LastError();
    file = std::make_unique<SystemDirectoryFile>(std::move(fd));
    return {};
  }

  Status WriteAt(const std::string& base, const char* data, size_t size, uint64_t offset) override {
    if (newName_.empty() || prepared_) return kNotOpen;
    // A file is mostly written at several places in turn: it stays open for the next.
    if (patched_.get() < 0 || patchedName_ != base) {
      patched_.reset(openat(directory_.get(), base.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
      patchedName_ = base;
      if (patched_.get() < 0) return LastError();
    }
    return WriteFullyAt(patched_.get(), data, size, offset);
  }

  Status Prepare() override {
    if (newName_.empty() || prepared_) return kNotOpen;
    patched_.reset();
    // One sync of the whole file system rather than one of each file: each fsync would wait
    // for a commit of the file system's journal and a flush of the disk's cache of its own. The
    // files' write-out began as each was ended; a failure of any is reported here.
    if (syncfs(directory_.get()) != 0) return LastError();
    prepared_ = true;
    return {};
  }

  Status Install() override {
    if (newName_.empty() || !prepared_) return kNotOpen;
    // The old version goes where the new one was, or (where names cannot be exchanged) to a
    // hidden name of its own; either way it is then removed.
    std::string oldName = newName_;
    if (!exchangeNames_ || renameat2(parent_.get(), newName_.c_str(), parent_.get(), base_.c_str(),
                                     RENAME_EXCHANGE) != 0) {
      if (exchangeNames_ && errno == ENOENT) {
        // No old version: the new one takes the name.
        oldName.clear();
      } else if (exchangeNames_ && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return LastError();
      } else {
        Status moved = OldOutOfTheWay(oldName);
        if (!moved.ok()) return moved;
      }
      if (renameat(parent_.get(), newName_.c_str(), parent_.get(), base_.c_str()) != 0) {
        Status failed = LastError();
        if (oldName != newName_ && !oldName.empty())
          renameat(parent_.get(), oldName.c_str(), parent_.get(), base_.c_str());
        return failed;
      }
    }
    newName_.clear();
    const int synced = fsync(parent_.get()) == 0 || errno == EINVAL ? 0 : errno;
    if (!oldName.empty()) RemoveTree(parent_.get(), oldName.c_str());
    old_.reset();
    if (synced != 0) return InPlaceButNotSynced(StatusFromErrno(synced));
    return {};
  }

 private:
  // The old version, if there is one, renamed to a hidden name beside it, which `oldName`
  // receives (empty when there was none).
  Status OldOutOfTheWay(std::string& oldName) {
    oldName.clear();
    struct stat info;
    if (fstatat(parent_.get(), base_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? Status() : LastError();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = UnfinishedName(base_, kOldVersion);
      if (renameat2(parent_.get(), base_.c_str(), parent_.get(), name.c_str(), RENAME_NOREPLACE) ==
              0 ||
          ((errno == EINVAL || errno == ENOSYS) &&
           faccessat(parent_.get(), name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0 &&
           renameat(parent_.get(), base_.c_str(), parent_.get(), name.c_str()) == 0)) {
        oldName = name;
        return {};
      }
      if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return LastError();
    }
    return StatusFromErrno(EEXIST);
  }

  // Removes the new version, unless it is in place.
  void Discard() {
    if (newName_.empty()) return;
    RemoveTree(parent_.get(), newName_.c_str());
    newName_.clear();
  }

  Descriptor parent_;
  std::string base_;
  Descriptor old_;        // the old version, locked while it is replaced
  Descriptor directory_;  // the new one, locked while it is made
  std::string newName_;   // its hidden name; empty once it is in place, or removed
  bool exchangeNames_;
  Descriptor patched_;  // the file written at a place last, and its name
  std::string patchedName_;
  bool prepared_ = false;
  HaltHook removal_;  // a run-time error or Ctrl-Break removes the new version
};

// The permissions of a new directory that replaces none, less the umask.
constexpr mode_t kNewDirectoryMode = 0755;

// Makes the new version of the directory `base` beside it in `parent`, locked, under a
// hidden name no one can guess, which `name` receives; private until it has its rights.
Status CreateDirectoryVersion(int parent, const std::string& base, mode_t mode, Descriptor& made,
                              std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = UnfinishedName(base, kNewVersion);
    if (mkdirat(parent, name.c_str(), mode) != 0) {
      if (errno == EEXIST) continue;
      return LastError();
    }
    made.reset(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (made.get() < 0) return LastError();
    // Locked, and still under its own name: a run reclaiming leftovers in the instant between
    // the two may have taken it for one.
    if (flock(made.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
    if (IsNamed(made.get(), parent, name.c_str())) return {};
  }
  return StatusFromErrno(EEXIST);
}

// Gives the new version `fd` of a directory what the old one `old` (open as `oldFd`) had: its
// owner and group where this process may set them, its permission bits (a set-group-ID bit
// and the sticky bit too, which a shared web directory has), its access and default ACLs.
// Fails where what could not be kept leaves it more open than the old one.
Status KeepDirectoryAccess(int fd, const struct stat& old, int oldFd) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0)
    (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  (void)fchmod(fd, old.st_mode & 03777);
  for (const char* attribute : {kAccessAcl, kDefaultAcl}) {
    Status acl = CopyAcl(oldFd, fd, attribute);
    if (!acl.ok()) return acl;
  }
  struct stat now;
  if (fstat(fd, &now) != 0) return LastError();
  now.st_mode &= ~static_cast<mode_t>(S_ISGID | S_ISVTX);
  return MoreOpen(now, old) ? kMoreOpen : Status();
}

// The program that the command name `command` (without a slash) stands for: the first
// executable regular file of that name in a PATH entry that is an absolute directory. Empty
// when there is none.
std::string FindInPath(const std::string& command) {
  std::string path;
  if (const char* value = std::getenv("PATH")) {
    path = value;
  } else {
    path.resize(confstr(_CS_PATH, nullptr, 0));
    if (!path.empty()) path.resize(confstr(_CS_PATH, path.data(), path.size()) - 1);
  }
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find(':', at);
    if (end == std::string::npos) end = path.size();
    std::string entry = path.substr(at, end - at);
    at = end + 1;
    // An empty entry and "." are the current directory, and every relative one lies in it.
    if (entry.empty() || entry[0] != '/') continue;
    std::string candidate = Joined(entry, command);
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        faccessat(AT_FDCWD, candidate.c_str(), X_OK, AT_EACCESS) == 0)
      return candidate;
  }
  return {};
}

// The directory the program started in, as an absolute path, once EnterDirectory has left
// it; empty before, and where it could not be told.
std::string& StartDirectory() {
  static std::string directory;
  return directory;
}
bool startRemembered = false;

// The program that RunProgram starts for `path`.
std::string ProgramPath(const std::string& path) {
  if (path.find('/') == std::string::npos) return FindInPath(path);
  if (path[0] == '/' || !startRemembered) return path;
  return StartDirectory().empty() ? std::string() : Joined(StartDirectory(), path);
}

}  // namespace

Status EnterDirectory(const std::string& directory) {
  if (!startRemembered) {
    StartDirectory() = CurrentDirectory();
    startRemembered = true;
  }
  return chdir(directory.c_str()) == 0 ? Status() : LastError();
}

SystemHost::SystemHost(bool unnamedNewVersions, bool exchangeNames)
    : unnamedNewVersions_(unnamedNewVersions), exchangeNames_(exchangeNames) {
  SetReportBoard(BoardDirectory());
}

std::vector<std::string> SystemHost::BoardNames() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(".")) {
    while (dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
  }
  return names;
}

Status SystemHost::Open(const std::string& name, Access access,
                        std::unique_ptr<ReadableFile>& file) {
  Place place;
  Status resolved = Resolve(name, place);
  if (!resolved.ok()) return resolved;
  if (!place.exists()) return StatusFromErrno(ENOENT);
  if (!place.regular()) return kNotRegularFile;
  Descriptor fd;
  Status opened = OpenIn(place, access == Access::kReadWrite ? O_RDWR : O_RDONLY, 0, fd);
  if (!opened.ok()) return opened;
  file = std::make_unique<SystemReadableFile>(std::move(fd));
  return {};
}

Status SystemHost::BeginReplacement(const std::string& name, std::unique_ptr<Replacement>& file) {
  Place place;
  Status resolved = Resolve(name, place);
  if (!resolved.ok()) return resolved;
  if (!place.regular()) return kNotRegularFile;
  Descriptor old;
  struct stat oldInfo {};
  if (place.exists()) {
    // Refuse where a plain create would: an old file that may not be written stays.
    Status writable = OpenIn(place, O_WRONLY, 0, old);
    if (!writable.ok()) return WithOwner(place, writable);
    if (fstat(old.get(), &oldInfo) != 0) return LastError();
  }

  Descriptor directory(openat(place.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return place.InDirectory(LastError());
  RemoveLeftovers(directory.get(), place.base);
  struct stat here, board;
  if (fstat(directory.get(), &here) == 0 && stat(DirectoryOf(name).c_str(), &board) == 0 &&
      (here.st_dev != board.st_dev || here.st_ino != board.st_ino)) {
    // Earlier runs that replaced the link itself left theirs beside it.
    Descriptor beside(open(DirectoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (beside.get() >= 0) RemoveLeftovers(beside.get(), BaseOf(name));
  }

  Descriptor fd, lock;
  std::string unfinishedName;
  Status created = CreateNewVersion(directory.get(), place.base, unnamedNewVersions_, kNewFileMode,
                                    fd, lock, unfinishedName);
  if (!created.ok()) return place.InDirectory(created);
  auto replacement = std::make_unique<SystemReplacement>(
      std::move(directory), std::move(fd), std::move(lock), place.base,
      place.directoryPath.empty() ? "." : place.directoryPath, unfinishedName);
  if (place.exists()) {
    // A failure discards the new version with the replacement: nothing is left behind.
    Status kept = KeepAccess(replacement->fd(), oldInfo, old.get());
    if (!kept.ok()) return kept;
  }
  file = std::move(replacement);
  return {};
}

Status SystemHost::BeginDirectoryReplacement(const std::string& name,
                                             std::unique_ptr<DirectoryReplacement>& directory) {
  Place place;
  Status resolved = Resolve(name, place);
  if (!resolved.ok()) return resolved;
  if (place.base == "." || place.base == "..") return kNotDirectory;
  Descriptor parent(openat(place.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.get() < 0) return place.InDirectory(LastError());
  ReclaimDirectoryVersions(parent.get(), place.base);

  // Looked at again, without opening anything but a directory: a reclaimed old version may
  // have its name back.
  Descriptor old;
  struct stat oldInfo {};
  if (fstatat(parent.get(), place.base.c_str(), &oldInfo, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return LastError();
    oldInfo = {};
  } else {
    if (!S_ISDIR(oldInfo.st_mode)) return kNotDirectory;
    // Refuse where writing the old one would be refused: it is someone else's to publish.
    if (faccessat(parent.get(), place.base.c_str(), W_OK, AT_EACCESS) != 0)
      return WithOwner(place, LastError());
    old.reset(
        openat(parent.get(), place.base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (old.get() < 0 || fstat(old.get(), &oldInfo) != 0) return LastError();
    (void)flock(old.get(), LOCK_EX | LOCK_NB);
  }

  Descriptor made;
  std::string newName;
  const bool replacing = old.get() >= 0;
  Status created = CreateDirectoryVersion(parent.get(), place.base,
                                          replacing ? 0700 : kNewDirectoryMode, made, newName);
  if (!created.ok()) return place.InDirectory(created);
  const int madeFd = made.get(), oldFd = old.get();
  // From here on a failure removes the new version with the replacement.
  auto replacement = std::make_unique<SystemDirectoryReplacement>(
      std::move(parent), place.base, std::move(old), std::move(made), newName, exchangeNames_);
  if (replacing) {
    // Before any file is made in it, so that each takes the old directory's default ACL.
    Status kept = KeepDirectoryAccess(madeFd, oldInfo, oldFd);
    if (!kept.ok()) return kept;
  }
  directory = std::move(replacement);
  return {};
}

Status SystemHost::Locate(const std::string& name, Location& where) {
  where = {};
  const DeviceTrees devices;
  Place place;
  Status walked = Walk(name, place, &devices);
  if (!walked.ok()) return walked;
  if (place.amongDevices) {
    where.amongDevices = true;
    return {};
  }
  struct stat holder;
  if (fstat(place.directory.get(), &holder) != 0) return LastError().About(name);
  where.directory = {holder.st_dev, holder.st_ino};
  where.base = place.base;
  if (place.exists()) {
    where.exists = true;
    where.isDirectory = S_ISDIR(place.info.st_mode);
    where.file = {place.info.st_dev, place.info.st_ino};
  }
  return {};
}

std::string SystemHost::Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void SystemHost::RunProgram(const std::string& path, const std::vector<std::string>& arguments) {
  const std::string program = ProgramPath(path);
  if (program.empty()) return;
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
  if (posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ) == 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawnattr_destroy(&attributes);
  ResumeSignalHandlers();
}

bool SystemHost::IsPlainFile(const std::string& name) {
  struct stat info;
  return lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Status SystemHost::LockBoard(bool& busy) {
  busy = false;
  if (boardLock_.get() < 0) {
    boardLock_.reset(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (boardLock_.get() < 0) return LastError().About(BoardDirectory());
  }
  if (flock(boardLock_.get(), LOCK_EX | LOCK_NB) == 0) return {};
  if (errno == EWOULDBLOCK) {
    busy = true;
    return {};
  }
  // A file system without locks (or one that locks only files open for writing) holds none.
  if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EBADF || errno == EINVAL) return {};
  return LastError().About(BoardDirectory());
}

Status SystemHost::KeepSecondName(const std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string second = UnfinishedName(name, ".kept");
    if (link(name.c_str(), second.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return LastError().About(name);
    }
    // Locked so that no other run takes it for what a killed run left; a file system without
    // locks leaves it unlocked, and a later run then takes it for such (its name is back).
    Descriptor lock(
        open(second.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (lock.get() >= 0) (void)flock(lock.get(), LOCK_EX | LOCK_NB);
    if (!SetKeptFile(second.c_str(), name.c_str())) {
      unlink(second.c_str());
      return StatusFromErrno(ENAMETOOLONG).About(name);
    }
    keptName_ = name;
    secondName_ = second;
    keptLock_ = std::move(lock);
    return {};
  }
  return StatusFromErrno(EEXIST).About(name);
}

Status SystemHost::ReturnSecondName() {
  if (secondName_.empty()) return {};
  Status returned;
  if (link(secondName_.c_str(), keptName_.c_str()) == 0 || errno == EEXIST) {
    unlink(secondName_.c_str());
  } else {
    returned =
        Because(" could not be given its name again, it is kept as " + secondName_, LastError())
            .About(keptName_);
  }
  ClearKeptFile();
  keptLock_.reset();
  keptName_.clear();
  secondName_.clear();
  return returned;
}

void SystemHost::RestoreSecondNames() {
  DIR* dir = opendir(".");
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = KeptFor(entry->d_name);
    if (name.empty()) continue;
    struct stat info;
    if (lstat(entry->d_name, &info) != 0 || !S_ISREG(info.st_mode)) continue;
    Descriptor file(open(entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // A live run holds its own; where the file system has no locks, none is taken for left.
    if (file.get() < 0 || flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // The name comes back only where it is gone: what now has it is newer.
    if (link(entry->d_name, name.c_str()) == 0 || errno == EEXIST) unlink(entry->d_name);
  }
  closedir(dir);
}

std::string SystemHost::BoardDirectory() {
  const std::string path = CurrentDirectory();
  return path.empty() ? std::string(".") : path;
}

void SystemHost::LogLine(std::string_view line) {
  Report(line);
}

int SystemHost::Processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(CPU_COUNT(&set), 1) : 1;
}
