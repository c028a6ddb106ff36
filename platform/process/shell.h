// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The command interpreter of the board machine, named by the environment variable COMSPEC.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/host/host.h"
#include "platform/runtime/report.h"
#include "platform/screen/console.h"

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
// version in place in one step; from then on a run that is stopped says `onceInPlace`
// (SetStopLine), so that nobody takes the new version for the old. Returns the failure of
// `install`, for the caller to report.
Status PutInPlace(Console& console, Host& host, const std::string& name,
                  std::string_view commandLine, const std::function<Status()>& install,
                  const StopLine& onceInPlace);
