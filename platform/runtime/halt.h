// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Ending the program: the run-time error report and the hooks that leave the terminal and
// the files in order on the way out.
//
// A program ends in one of four ways: at the end of main, through RunError (exit code = the
// error code), through Ctrl-Break (HaltOnBreak, exit code 255) or by a signal (signals.h).
// RunError and HaltOnBreak run the halt hooks, newest first, put back a kept file and remove
// the unfinished files as a signal would (platform/runtime/signals.h), before they say why on
// standard error (platform/runtime/report.h) and the process exits.
#pragma once

#include <source_location>
#include <string>

#include "platform/runtime/error.h"

// A hook run on an abnormal end, registered for as long as the object lives. Any number may
// be registered at once. A hook runs at most once: it is taken off before it runs, so a hook
// that itself ends the program does not run again.
class HaltHook {
 public:
  using Action = void (*)(void* context);
  HaltHook(Action action, void* context);
  ~HaltHook();
  HaltHook(const HaltHook&) = delete;
  HaltHook& operator=(const HaltHook&) = delete;

 private:
  friend void RunHaltHooks();
  void Unlink();

  Action action_;
  void* context_;
  HaltHook* newer_ = nullptr;
  HaltHook* older_ = nullptr;
  bool linked_ = false;
};

// Runs every registered hook, newest first, and takes each off.
void RunHaltHooks();

// The end of a run that Ctrl-Break stopped: runs the halt hooks, puts back a kept file,
// removes the unfinished files,
// writes the stop line (ReportStop("Ctrl-Break")) and ends the process with exit code 255.
// Does not return.
[[noreturn]] void HaltOnBreak();

// What HaltOnBreak and RunError do last, once the hooks have run and the report is written: end the
// process with the exit code (0 to 255). The default, and what nullptr puts back, is
// _exit(exitCode). Only a harness that runs the programs' code over and over in one process,
// and must go on with its next input after a run has ended this way, puts another action
// here; the programs never do. The action must not return: should it return, the process
// ends with _exit(exitCode) all the same.
using ExitAction = void (*)(int exitCode);
void SetExitAction(ExitAction action);

// The place printed in a run-time error report for a call site: "MMMM:LLLL", MMMM naming the
// source file (a hash of its base name) and LLLL its line, both in upper-case hexadecimal.
// The same call site gives the same place in every run and every build.
std::string ErrorPlace(const std::source_location& where);

// What the run-time error routine says on standard error after the program and the board
// (report.h): the file and the cause in plain words, then the code, e.g.
// "zevezod.dat: no space left on the device (run-time error 101)".
std::string FailureLine(const Status& failure);

// The run-time error report: runs the halt hooks (so the terminal is restored and the last
// screen shown first), writes "Runtime error NNN at MMMM:LLLL." and CR LF to standard output,
// then FailureLine to standard error, after every line that waited for the terminal (report.h),
// and exits with the failure's code. No window is restored and no file closed beyond what the
// hooks do.
[[noreturn]] void RunError(const Status& failure,
                           const std::source_location& where = std::source_location::current());

// The test that follows every file and console operation: a failure ends the run with the
// report, placed at the caller.
inline void Check(const Status& status,
                  const std::source_location& where = std::source_location::current()) {
  if (!status.ok()) RunError(status, where);
}
