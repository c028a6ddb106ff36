// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The programs' command line. Without arguments a program does its work exactly as it always
// has; the options only ask for help, the version, or (filelist) a quiet end. The command line
// is decided before anything else happens: a program that only answers it opens no file, runs
// no command interpreter and leaves the terminal alone.
#pragma once

#include <string>
#include <string_view>

struct CommandLine {
  enum class Action {
    kRun,          // do the program's work
    kHelp,         // -h, --help: the usage to standard output, exit 0
    kVersion,      // --version: "NAME VERSION" to standard output, exit 0
    kBadArgument,  // anything else: a line naming it and a hint to standard error, exit 2
  };
  Action action = Action::kRun;
  bool quiet = false;       // -q, --quiet, where the program has it
  std::string badArgument;  // for kBadArgument
};

// The exit code of a command line that was not understood.
constexpr int kBadCommandLine = 2;

// Reads the arguments after the program's name. They are taken in order and the first that
// asks for help, the version or is not understood decides; `withQuiet` says whether -q and
// --quiet are options of this program.
CommandLine ReadCommandLine(int argc, const char* const* argv, bool withQuiet);

// Answers a command line whose action is not kRun, for program `name` with the help text
// `usage`; returns the exit code for main. An answer that cannot be written ends the program
// with the run-time error report.
int AnswerCommandLine(const CommandLine& line, std::string_view name, std::string_view usage);
