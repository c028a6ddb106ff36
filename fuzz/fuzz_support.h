// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// What the fuzz targets share: their own failure reports, which must reach the operator even
// while the code under test writes nowhere.
//
// libFuzzer run with -close_fd_mask=3 (as make fuzz runs it) sends standard output and
// standard error to /dev/null for the code under test and keeps its own reports on a copy of
// standard error. The targets keep one too, made by KeepStandardError before libFuzzer closes
// anything, and write a failed check there before they abort; libFuzzer then writes the
// input that failed to a crash file and names it.
#pragma once

#include <string>
#include <string_view>

// Takes a copy of standard error for FuzzFailure. Called from LLVMFuzzerInitialize, which
// libFuzzer calls before it applies -close_fd_mask.
void KeepStandardError();

// Writes "fuzz check failed: CHECK" and `detail` to the kept standard error and aborts.
[[noreturn]] void FuzzFailure(const char* check, const std::string& detail);

// `bytes` readable in a report line, as the programs' own lines show them (LogText), at most
// the last `limit` bytes (with "..." in front when there were more).
std::string Printable(std::string_view bytes, size_t limit = 80);

// A property of the code under test; when it does not hold, the input is a crash.
#define FUZZ_CHECK(condition, detail)                    \
  do {                                                   \
    if (!(condition)) FuzzFailure(#condition, (detail)); \
  } while (false)
