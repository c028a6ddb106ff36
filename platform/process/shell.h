// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The command interpreter of the board machine, named by the environment variable COMSPEC.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/host.h"
#include "platform/runtime/halt.h"
#include "platform/screen/console.h"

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

// Puts the complete, durable new version of the board file `name` in place of the old one. A
// pending Ctrl-Break is acted on first: the old file then stays as it was. Then the board's own
// hook, the delete command `commandLine` ("/C delete zevezod.dat"), runs when the old file is a
// plain file (Host::IsPlainFile): so late that a run that stops before leaves the old file as
// it was, and never for a symbolic link, which is how the board publishes the file and which
// the command would cut instead. The command is run by the program that COMSPEC names, with
// the blank-separated words of `commandLine` as its arguments, and waited for (Host::
// RunProgram); an unset or empty COMSPEC runs nothing, and a program that cannot be started,
// and whatever it does or returns, are not examined. While it runs, the screen is brought up
// to date and the terminal handed over in the modes it was found in (Console::ReleaseDevice);
// afterwards the terminal is taken back and the screen redrawn over the child's output. Then
// `install` puts the new
// version in place in one step, and `note` is made with `noteLine` (InPlaceNote). Returns the
// failure of `install`, for the caller to report.
Status PutInPlace(Console& console, Host& host, const std::string& name,
                  std::string_view commandLine, const std::function<Status()>& install,
                  std::optional<InPlaceNote>& note, std::string noteLine);
