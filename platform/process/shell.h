// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The command interpreter of the board machine, named by the environment variable COMSPEC.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/host.h"
#include "platform/runtime/halt.h"
#include "platform/screen/console.h"

// Runs the program that COMSPEC names, with the blank-separated words of `commandLine` as its
// arguments (so "/C delete zevezod.dat" gives three), and waits for it to end (Host::
// RunProgram). An unset or empty COMSPEC runs nothing; a program that cannot be started, and
// whatever it does or returns, are not examined.
//
// While it runs, the screen is brought up to date and the terminal is handed over in the
// modes it was found in (Console::ReleaseDevice); afterwards the terminal is taken back and
// the screen redrawn over the child's output.
void RunCommandInterpreter(Console& console, Host& host, std::string_view commandLine);

// The board's own hook for a board file about to be replaced, "/C delete zevezod.dat": run
// (RunCommandInterpreter) only once the file's new version is complete and durable, just before
// it takes the old one's place, so that a run that stops earlier leaves the old file as it was.
// A pending Ctrl-Break is acted on first. The command runs only when the old file `name` is a
// plain file (Host::IsPlainFile): a symbolic link is the way the board publishes the file, and
// deleting it would cut the link instead of replacing the file it points to.
void RunDeleteCommand(Console& console, Host& host, const std::string& name,
                      std::string_view commandLine);

// Made once a new version of a board file is in place, and kept until the run ends: a Ctrl-Break
// that ends the run from then on ("^C", exit code 255) shows the last screen, then writes
// `line` to the logs (Host::LogLine), so that nobody takes the new version for the old.
class InPlaceNote {
 public:
  InPlaceNote(Console& console, Host& host, std::string line);
  InPlaceNote(const InPlaceNote&) = delete;
  InPlaceNote& operator=(const InPlaceNote&) = delete;

 private:
  static void OnHalt(void* self);

  Console& console_;
  Host& host_;
  std::string line_;
  HaltHook hook_;
};
