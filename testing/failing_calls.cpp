// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Preloaded into a real program (LD_PRELOAD) by a test, makes chosen system calls fail as a
// file system or a disk can make them fail, or slow as a slow disk makes them, where no real
// one can be had on demand. The environment variable KIT_FAILING_CALLS names them, separated
// by commas:
//
//   fallocate         every fallocate fails with EOPNOTSUPP, as on a file system that cannot
//                     reserve room for a file
//   fchmod            every fchmod fails with EPERM, as on a file system that keeps no modes
//   fsync-directory   every fsync of a directory fails with EIO
//   link              every link fails with EPERM, as on a file system without hard links
//   renameat          every renameat fails with EIO, as a disk can fail it
//   rename-exchange   every renameat2 that exchanges two names fails with EINVAL, as on a file
//                     system that cannot exchange names (NFS)
//   pwrite-slowly     every pwrite waits a millisecond first: a list written at its places
//                     takes long enough for a test to stop the run, on a busy machine too, in
//                     the middle of its writing
//   database-changing every pread of FILEINFO.DAT, once it has read, changes the database:
//                     the byte at offset 40 turns between 'a' and 'b', as a board that writes
//                     to it all the while would change it, but within every pass
//
// Every other call goes to the C library untouched.
// This library defines pread itself: the C library's checked inline versions of it, which the
// build's hardening asks for, must not be declared here.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Failing(const char* call) {
  const char* calls = std::getenv("KIT_FAILING_CALLS");
  if (!calls) return false;
  const size_t length = std::strlen(call);
  for (const char* at = calls; *at;) {
    const char* end = std::strchr(at, ',');
    const size_t size = end ? static_cast<size_t>(end - at) : std::strlen(at);
    if (size == length && std::strncmp(at, call, length) == 0) return true;
    if (!end) break;
    at = end + 1;
  }
  return false;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fallocate(int fd, int mode, off_t offset, off_t length) {
  if (Failing("fallocate")) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static auto next = Next<int (*)(int, int, off_t, off_t)>("fallocate");
  return next(fd, mode, offset, length);
}

extern "C" int fchmod(int fd, mode_t mode) {
  if (Failing("fchmod")) {
    errno = EPERM;
    return -1;
  }
  static auto next = Next<int (*)(int, mode_t)>("fchmod");
  return next(fd, mode);
}

extern "C" int fsync(int fd) {
  struct stat info;
  if (Failing("fsync-directory") && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EIO;
    return -1;
  }
  static auto next = Next<int (*)(int)>("fsync");
  return next(fd);
}

extern "C" int link(const char* from, const char* to) {
  if (Failing("link")) {
    errno = EPERM;
    return -1;
  }
  static auto next = Next<int (*)(const char*, const char*)>("link");
  return next(from, to);
}

extern "C" int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  if (Failing("renameat")) {
    errno = EIO;
    return -1;
  }
  static auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  return next(fromDirectory, from, toDirectory, to);
}

extern "C" int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
                         unsigned int flags) {
  if ((flags & RENAME_EXCHANGE) && Failing("rename-exchange")) {
    errno = EINVAL;
    return -1;
  }
  static auto next = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  return next(fromDirectory, from, toDirectory, to, flags);
}

namespace {

// Changes one byte of the file open as `fd`, where that is a FILEINFO.DAT: written through a
// descriptor of its own, since the program reads it through one that cannot write.
void ChangeDatabase(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length < 12) return;
  path[length] = '\0';
  if (std::strcmp(path + length - 12, "FILEINFO.DAT") != 0) return;
  static char turn = 'a';
  turn = turn == 'a' ? 'b' : 'a';
  static auto write = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  const int out = open(path, O_WRONLY | O_CLOEXEC);
  if (out < 0) return;
  (void)write(out, &turn, 1, 40);
  close(out);
}

}  // namespace

extern "C" ssize_t pread(int fd, void* data, size_t size, off_t offset) {
  static auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  const ssize_t got = next(fd, data, size, offset);
  if (Failing("database-changing")) ChangeDatabase(fd);
  return got;
}

extern "C" ssize_t pread64(int fd, void* data, size_t size, off64_t offset) {
  static auto next = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
  const ssize_t got = next(fd, data, size, offset);
  if (Failing("database-changing")) ChangeDatabase(fd);
  return got;
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  if (Failing("pwrite-slowly")) usleep(1000);
  static auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return next(fd, data, size, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
  if (Failing("pwrite-slowly")) usleep(1000);
  static auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return next(fd, data, size, offset);
}
