// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/process/command_line.h"

#include <unistd.h>

#include "platform/runtime/descriptors.h"
#include "platform/runtime/halt.h"

CommandLine ReadCommandLine(int argc, const char* const* argv, bool withQuiet) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "-h" || argument == "--help") {
      line.action = CommandLine::Action::kHelp;
    } else if (argument == "--version") {
      line.action = CommandLine::Action::kVersion;
    } else if (withQuiet && (argument == "-q" || argument == "--quiet")) {
      line.quiet = true;
      continue;
    } else {
      line.action = CommandLine::Action::kBadArgument;
      line.badArgument = argument;
    }
    return line;
  }
  return line;
}

int AnswerCommandLine(const CommandLine& line, std::string_view name, std::string_view usage) {
  std::string text;
  int fd = STDOUT_FILENO, code = 0;
  switch (line.action) {
    case CommandLine::Action::kRun:
      return 0;
    case CommandLine::Action::kHelp:
      text = usage;
      break;
    case CommandLine::Action::kVersion:
      text = std::string(name) + " " + KIT_VERSION + "\n";
      break;
    case CommandLine::Action::kBadArgument:
      text = std::string(name) + ": " +
             (line.badArgument.starts_with("-") && line.badArgument.size() > 1
                  ? "unknown option '"
                  : "unexpected argument '") +
             line.badArgument + "'\nTry '" + std::string(name) + " --help'.\n";
      fd = STDERR_FILENO;
      code = kBadCommandLine;
      break;
  }
  // An answer that cannot be written is a failed write like any other.
  Check(WriteFully(fd, text.data(), text.size())
            .About(fd == STDOUT_FILENO ? "standard output" : "standard error"));
  return code;
}
