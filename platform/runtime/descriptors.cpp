// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/runtime/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

Status WriteFully(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    // Nothing was written when the call fails this way, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return StatusFromErrno(errno);
    // Zero bytes taken is treated as an error, since repeating the call could loop forever.
    if (n == 0) return kWriteCutShort;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return {};
}

Status WriteFullyAt(int fd, const char* data, size_t size, uint64_t offset) {
  while (size > 0) {
    ssize_t n = pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return StatusFromErrno(errno);
    if (n == 0) return kWriteCutShort;
    data += n;
    size -= static_cast<size_t>(n);
    // pwrite leaves the file position alone, so the offset must advance with the data: if 4 of 10
    // bytes at 100 are taken, the other 6 go to 104.
    offset += static_cast<uint64_t>(n);
  }
  return {};
}

bool OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is the closed one: every lower one is open by now.
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // A descriptor with another number would not fill the gap, so it is closed again.
    if (opened != fd) {
      if (opened >= 0) close(opened);
      return false;
    }
  }
  return true;
}
