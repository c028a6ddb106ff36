// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Plain operating-system descriptors: whole writes, and the three standard ones.
#pragma once

#include <cstddef>

#include "platform/runtime/error.h"

// Writes all of `data` to `fd`, going on after interruptions and partial writes.
Status WriteFully(int fd, const char* data, size_t size);

// Makes sure descriptors 0, 1 and 2 are open, opening /dev/null for each that is closed.
// Called first thing in main: otherwise the first file the program opens would get a closed
// standard descriptor's number, and the screen or a report would be written into it.
// Returns false when a closed one could not be filled.
bool OpenStandardDescriptors();
