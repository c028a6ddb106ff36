// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The programs' command line, read by the GNU conventions (getopt_long): "--opt=VALUE" and
// "--opt VALUE", "-C DIR" and "-CDIR", short options clustered ("-qC DIR"), "--" ending the
// options, and any unambiguous abbreviation of a long option ("--dir" for "--directory").
//
// Each program owns its table of options; -h, --help and --version are every program's and
// are added here. Without arguments a program does its work exactly as it always has. The
// command line is decided before anything else happens: a program that only answers it, or
// refuses it, opens no file, runs no command interpreter and leaves the terminal alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/error.h"

// One option of a program's table.
struct Option {
  char shortName;         // 'q' for -q; 0 when the option has a long name only
  const char* longName;   // "quiet" for --quiet
  const char* valueName;  // "FILE", "DIR": the option takes a value; nullptr: it takes none
  const char* help;       // what it does, for --help: one sentence, wrapped there to fit
};

// -C DIR, --directory=DIR: work in DIR, as `git -C` does. Programs that offer it put this row
// in their table and call EnterDirectories before anything else.
extern const Option kDirectoryOption;

struct CommandLine {
  enum class Action {
    kRun,          // do the program's work with the options in `given`
    kHelp,         // -h, --help: the usage to standard output, exit 0
    kVersion,      // --version: the version, copyright and licence to standard output, exit 0
    kBadArgument,  // not understood: `problem` and a hint to standard error, exit 2
  };
  // An option as it was given.
  struct Given {
    const Option* option;  // its row of the program's table
    std::string spelling;  // as written, for messages: "-C", "--directory"
    std::string value;     // its value; empty for an option without one
    // Whether it is the option of `row`, or of a copy of that row.
    bool Is(const Option& row) const;
  };

  Action action = Action::kRun;
  std::vector<Given> given;  // the program's own options, in the order given
  std::string problem;       // kBadArgument: what is wrong, e.g. "unknown option '--bogus'"

  // Whether the option of `row` was given at least once.
  bool Has(const Option& row) const;
};

// The exit code of a command line that was not understood or cannot be followed.
constexpr int kBadCommandLine = 2;

// Reads the arguments after the program's name against the program's table `options`. They
// are taken in order and the first that asks for help, the version or is not understood
// decides. Not understood: an unknown or ambiguous option, a value given to an option that
// takes none, a missing or empty value, a value that begins with "-" given as the next
// argument (most likely a forgotten value: "--html --quiet"; "--html=-x" or "./-x" name such
// a file), and any argument that is no option. An option may be given more than once; what
// that means is the program's to decide.
CommandLine ReadCommandLine(int argc, const char* const* argv, std::span<const Option> options);

// The --help text's table of options: one entry per row of `options`, then -h, --help and
// --version, each "  -q, --quiet  what it does", the texts aligned and wrapped so that no
// line is longer than 79 columns.
std::string OptionsHelp(std::span<const Option> options);

// Answers a command line whose action is not kRun, for program `name` with the help text
// `usage`; returns the exit code for main. An answer that cannot be written ends the program
// with the run-time error report.
int AnswerCommandLine(const CommandLine& line, std::string_view name, std::string_view usage);

// Refuses a command line that was understood but cannot be followed (a missing directory, a
// file that may not be written): "NAME: PROBLEM" on standard error; returns kBadCommandLine.
int RefuseCommandLine(std::string_view name, std::string_view problem);

// Changes into the directory of every kDirectoryOption given, in turn, so that a relative one
// is taken in the one before it, as `git -C` does. On failure, `problem` says which directory
// and why ("-C /srv/nope: not found") and the result is false.
bool EnterDirectories(const CommandLine& line, std::string& problem);
