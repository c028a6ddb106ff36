// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The command interpreter of the board machine, named by the environment variable COMSPEC.
#pragma once

#include <string_view>

#include "platform/host/host.h"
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
