// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Plain operating-system descriptors: whole writes, and the three standard ones.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "platform/runtime/error.h"

// Writes all of `data` to `fd`, going on after interruptions and partial writes.
Status WriteFully(int fd, const char* data, size_t size);
// The same at `offset` of the file `fd`, whose own position stays where it was.
Status WriteFullyAt(int fd, const char* data, size_t size, uint64_t offset);

// Makes sure descriptors 0, 1 and 2 are open, opening /dev/null for each that is closed.
// Called first thing in main: otherwise the first file the program opens would get a closed
// standard descriptor's number, and the screen or a report would be written into it.
// Returns false when a closed one could not be filled.
bool OpenStandardDescriptors();

// A descriptor this program owns: closed when the object goes or takes another one.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset(other.release());
    return *this;
  }
  int get() const { return fd_; }
  // Gives the descriptor up without closing it.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};
