// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The programs' command line: what each argument asks for. The real programs answering it are
// tested with each program.
#include "platform/process/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ReadCommandLine, TheFirstArgumentThatAsksForSomethingDecides) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<const char*> arguments;
    bool withQuiet;
    Action action;
    bool quiet;
    std::string bad;
  };
  const Case cases[] = {
      {{}, true, Action::kRun, false, ""},
      {{"-q"}, true, Action::kRun, true, ""},
      {{"--quiet", "-q"}, true, Action::kRun, true, ""},
      {{"-q"}, false, Action::kBadArgument, false, "-q"},
      {{"-h"}, false, Action::kHelp, false, ""},
      {{"-q", "--help", "--bogus"}, true, Action::kHelp, true, ""},
      {{"--version"}, true, Action::kVersion, false, ""},
      {{"--bogus", "--help"}, true, Action::kBadArgument, false, "--bogus"},
      {{"word"}, true, Action::kBadArgument, false, "word"},
      {{"-"}, true, Action::kBadArgument, false, "-"},
      {{""}, true, Action::kBadArgument, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"program"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data(), c.withQuiet);
    std::string trace;
    for (const char* a : c.arguments) trace += std::string("[") + a + "]";
    EXPECT_EQ(line.action, c.action) << trace;
    EXPECT_EQ(line.quiet, c.quiet) << trace;
    EXPECT_EQ(line.badArgument, c.bad) << trace;
  }
}

}  // namespace
