// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/runtime/descriptors.h"
#include "platform/runtime/report.h"

namespace {

// Writes a failed check to a descriptor saved beforehand, then aborts, and shortens bytes for such
// reports. If dup fails, keptError stays plain standard error.
int keptError = STDERR_FILENO;

}  // namespace

void KeepStandardError() {
  int copy = dup(STDERR_FILENO);
  if (copy >= 0) keptError = copy;
}

void FuzzFailure(const char* check, const std::string& detail) {
  std::string report = "fuzz check failed: ";
  report += check;
  report += "\n  ";
  report += detail;
  report += "\n";
  (void)WriteFully(keptError, report.data(), report.size());
  std::abort();
}

std::string Printable(std::string_view bytes, size_t limit) {
  std::string text;
  if (bytes.size() > limit) {
    text = "...";
    // Cut before LogText, so limit counts raw bytes: 100 bytes with a limit of 80 lose the first
    // 20.
    bytes.remove_prefix(bytes.size() - limit);
  }
  return text + LogText(bytes);
}
