// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/runtime/halt.h"

#include <errno.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/runtime/descriptors.h"
#include "platform/runtime/report.h"
#include "platform/runtime/signals.h"

namespace {

// Head of a doubly linked list threaded through the hook objects themselves; null when none is
// registered.
HaltHook* newest = nullptr;

ExitAction exitAction = nullptr;

// The last step of Halt and RunError.
[[noreturn]] void EndProcess(int exitCode) {
  if (exitAction) exitAction(exitCode);
  // Reached with no action set, or when one returns. _exit flushes no stdio buffers, so callers
  // must flush before coming here.
  _exit(exitCode);
}

}  // namespace

void SetExitAction(ExitAction action) {
  exitAction = action;
}

HaltHook::HaltHook(Action action, void* context) : action_(action), context_(context) {
  older_ = newest;
  if (older_) older_->newer_ = this;
  newest = this;
  linked_ = true;
}

HaltHook::~HaltHook() {
  Unlink();
}

void HaltHook::Unlink() {
  // A hook that has already run is off the list when its destructor calls this again.
  if (!linked_) return;
  if (newer_) newer_->older_ = older_;
  if (older_) older_->newer_ = newer_;
  if (newest == this) newest = older_;
  newer_ = older_ = nullptr;
  linked_ = false;
}

void RunHaltHooks() {
  // The head is read afresh on each pass, and the hook is unlinked before its action: if that
  // action calls Halt, the nested loop carries on with the next older hook.
  while (HaltHook* hook = newest) {
    hook->Unlink();
    hook->action_(hook->context_);
  }
}

void HaltOnBreak() {
  RunHaltHooks();
  PutBackKeptFile();
  RemoveUnfinishedFiles();
  std::fflush(nullptr);
  ReportStop("Ctrl-Break");
  EndProcess(255);
}

std::string ErrorPlace(const std::source_location& where) {
  const char* path = where.file_name();
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  // FNV-1a folded to 16 bits: the same file name always gives the same group.
  uint32_t hash = 2166136261u;
  for (const char* p = base; *p; ++p) {
    hash ^= static_cast<unsigned char>(*p);
    hash *= 16777619u;
  }
  // Folds the upper half onto the lower: 0x12345678 gives 0x1234 ^ 0x5678 = 0x444C.
  unsigned module = (hash >> 16) ^ (hash & 0xFFFF);
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", module & 0xFFFF, where.line() & 0xFFFF);
  return text;
}

std::string FailureLine(const Status& failure) {
  std::string line;
  if (!failure.subject().empty()) {
    // A form's file is named as it was given, whatever bytes that name holds.
    line += LogText(failure.subject());
    line += failure.cause();
  } else {
    // With nothing to name, the cause stands on its own.
    std::string_view cause = failure.cause();
    while (!cause.empty() && (cause[0] == ':' || cause[0] == ' ')) cause.remove_prefix(1);
    line += cause;
  }
  if (!line.empty() && line.back() != ' ') line += ' ';
  line += "(run-time error " + std::to_string(failure.code() & 0xFF) + ")";
  return line;
}

void RunError(const Status& failure, const std::source_location& where) {
  RunHaltHooks();
  PutBackKeptFile();
  RemoveUnfinishedFiles();
  std::fflush(nullptr);
  char report[64];
  int n = std::snprintf(report, sizeof report, "Runtime error %03d at %s.\r\n",
                        failure.code() & 0xFF, ErrorPlace(where).c_str());
  // Nothing more can be said on a broken standard output; standard error still tells why.
  (void)WriteFully(STDOUT_FILENO, report, static_cast<size_t>(n));
  ReleaseReport();
  Report(FailureLine(failure));
  EndProcess(failure.code() & 0xFF);
}
