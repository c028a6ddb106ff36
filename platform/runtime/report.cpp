// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/runtime/report.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/runtime/descriptors.h"
#include "platform/runtime/signals.h"

namespace {

// Changed only with the signals held off, so a handler never sees them half-made. A fault
// cannot be held off; while `changing` is set a handler leaves the texts alone.
struct ReportState {
  std::string start;    // "PROGRAM: BOARD: "
  std::string waiting;  // whole lines, each ended
  std::string stopBefore;
  std::string stopAfter;
  bool held = false;
  bool hasStopLine = false;
};
ReportState state;
volatile sig_atomic_t changing = 0;
volatile sig_atomic_t stopReported = 0;

// Runs `change` on the state with the signals held off.
template <typename Change>
void Changed(Change change) {
  SignalBlock block;
  changing = 1;
  change();
  changing = 0;
}

void WriteAll(const char* data, size_t size) {
  (void)WriteFully(STDERR_FILENO, data, size);
}

// Whether `fd` and standard error are one terminal.
bool StandardErrorIs(int fd) {
  if (!isatty(STDERR_FILENO) || !isatty(fd)) return false;
  struct stat error, terminal;
  return fstat(STDERR_FILENO, &error) == 0 && fstat(fd, &terminal) == 0 && S_ISCHR(error.st_mode) &&
         error.st_rdev == terminal.st_rdev;
}

std::string StartOf(std::string_view directory) {
  std::string start = program_invocation_short_name;
  start += ": ";
  if (!directory.empty()) {
    start += directory;
    start += ": ";
  }
  return start;
}

}  // namespace

std::string LogText(std::string_view bytes, std::string_view escapedToo) {
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '\\' || escapedToo.find(static_cast<char>(c)) != std::string_view::npos) text += '\\';
    if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      text += escape;
    }
  }
  return text;
}

void SetReportBoard(std::string_view directory) {
  std::string start = StartOf(directory);
  Changed([&] { state.start.swap(start); });
}

void Report(std::string_view text) {
  if (state.start.empty()) SetReportBoard("");
  std::string line = state.start;
  line += text;
  line += '\n';
  if (!state.held) {
    WriteAll(line.data(), line.size());
    return;
  }
  Changed([&] { state.waiting += line; });
}

void HoldReportFor(int terminalFd) {
  if (!StandardErrorIs(terminalFd)) return;
  Changed([] { state.held = true; });
}

void ReleaseReport() {
  // Called from a handler too: nothing here allocates or frees. The signals are held off
  // meanwhile, so that a signal's handler does not write the same lines again.
  SignalBlock block;
  if (changing || !state.held) return;
  state.held = false;
  WriteAll(state.waiting.data(), state.waiting.size());
  state.waiting.resize(0);
}

void SetStopLine(const StopLine& line) {
  std::string b = line.before, a = line.after;
  Changed([&] {
    state.stopBefore.swap(b);
    state.stopAfter.swap(a);
    state.hasStopLine = true;
  });
}

void ReportStop(const char* cause) {
  if (stopReported) return;
  stopReported = 1;
  ReleaseReport();
  if (changing || !state.hasStopLine) return;
  if (state.start.empty()) {
    const char* program = program_invocation_short_name;
    WriteAll(program, std::strlen(program));
    WriteAll(": ", 2);
  } else {
    WriteAll(state.start.data(), state.start.size());
  }
  WriteAll(state.stopBefore.data(), state.stopBefore.size());
  WriteAll(cause, std::strlen(cause));
  WriteAll(state.stopAfter.data(), state.stopAfter.size());
  WriteAll("\n", 1);
}
