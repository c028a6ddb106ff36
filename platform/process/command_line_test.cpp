// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The programs' command line: what each argument asks for and the options' help. Where a file
// named on it would be written is the host's walk (platform/host/system_host_test.cpp). The
// real programs answering it are tested with each program.
#include "platform/process/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.h"

namespace {

// Pins down what ReadCommandLine makes of an argument list and how OptionsHelp lays out its text.
// Read turns each parsed command line into one string, so that a case is just arguments beside the
// expected text, problem messages included word for word. Both tests use the same small options:
// one with a short and a long form, one with only a long form, and the shared directory option.
const Option kQuiet{'q', "quiet", nullptr, "say nothing"};
const Option kHtml{0, "html", "FILE", "write a page"};
// Neither help nor version is listed, yet both are recognised: the reader supplies them itself.
// The order shows in messages, as in "--html, --help" for the ambiguous "--h".
const Option kTable[] = {kDirectoryOption, kQuiet, kHtml};

// Each given option as "SPELLING=VALUE" (or "SPELLING"), or the problem.
std::string Read(const std::vector<const char*>& arguments, std::span<const Option> table) {
  // Parsing starts after the program's name, so without this entry the first real argument would
  // be skipped.
  std::vector<const char*> argv = {"program"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data(), table);
  // Options are listed only for kRun; the other outcomes return at once, so "-q --help" reads as
  // plain "help".
  switch (line.action) {
    case CommandLine::Action::kHelp:
      return "help";
    case CommandLine::Action::kVersion:
      return "version";
    case CommandLine::Action::kBadArgument:
      return "bad: " + line.problem;
    case CommandLine::Action::kRun:
      break;
  }
  std::string given = "run";
  for (const CommandLine::Given& one : line.given) {
    given += " " + one.spelling;
    // Whether a value is shown depends on the option's definition, not on the value being
    // non-empty. The spelling is the full one: "--dir=board" comes out as "--directory=board".
    if (one.option->valueName) given += "=" + one.value;
  }
  return given;
}

TEST(ReadCommandLine, GnuConventionsAndTheFirstArgumentThatAsksForSomethingDecides) {
  struct Case {
    std::vector<const char*> arguments;
    std::string read;
  };
  // Arguments count from left to right: "--help" before "--bogus" gives help, the reverse gives
  // the error. A value given as a separate argument may not be empty or start with a dash, while
  // "--html=-odd" is accepted because the value is attached.
  const Case cases[] = {
      {{}, "run"},
      {{"-q"}, "run -q"},
      {{"--quiet", "-q"}, "run --quiet -q"},
      {{"--qu"}, "run --quiet"},
      {{"-h"}, "help"},
      {{"-q", "--help", "--bogus"}, "help"},
      {{"--version"}, "version"},
      {{"--vers", "--bogus"}, "version"},
      {{"--bogus", "--help"}, "bad: unknown option '--bogus'"},
      {{"--bogus=1"}, "bad: unknown option '--bogus=1'"},
      {{"-x"}, "bad: unknown option '-x'"},
      {{"-qx"}, "bad: unknown option '-x'"},
      {{"word"}, "bad: unexpected argument 'word'"},
      {{"-"}, "bad: unexpected argument '-'"},
      {{""}, "bad: unexpected argument ''"},
      {{"word", "-q"}, "bad: unexpected argument 'word'"},
      {{"--", "-q"}, "bad: unexpected argument '-q'"},
      {{"-q", "--"}, "run -q"},
      {{"--html=a.html"}, "run --html=a.html"},
      {{"--html", "a.html"}, "run --html=a.html"},
      {{"--ht", "a.html", "-q"}, "run --html=a.html -q"},
      {{"--html=-odd"}, "run --html=-odd"},
      {{"--html", "./-odd"}, "run --html=./-odd"},
      {{"-C", "board"}, "run -C=board"},
      {{"-Cboard"}, "run -C=board"},
      {{"-qC", "board"}, "run -q -C=board"},
      {{"--dir=board", "-C", "sub"}, "run --directory=board -C=sub"},
      {{"--h"}, "bad: option '--h' is ambiguous: --html, --help"},
      {{"--html"}, "bad: option '--html' needs a value: --html=FILE"},
      {{"--html="}, "bad: option '--html' needs a value: --html=FILE"},
      {{"--html", ""}, "bad: option '--html' needs a value: --html=FILE"},
      {{"--html", "--quiet"}, "bad: option '--html' needs a value: --html=FILE"},
      {{"-C"}, "bad: option '-C' needs a value: -C DIR"},
      {{"-C", "-q"}, "bad: option '-C' needs a value: -C DIR"},
      {{"--directory"}, "bad: option '--directory' needs a value: --directory=DIR"},
      {{"--quiet=yes"}, "bad: option '--quiet' takes no value"},
      {{"--help=me"}, "bad: option '--help' takes no value"},
  };
  for (const Case& c : cases) {
    std::string trace;
    // Brackets keep an empty argument visible: "--html" followed by "" prints as [--html][].
    for (const char* a : c.arguments) trace += std::string("[") + a + "]";
    EXPECT_EQ(Read(c.arguments, kTable), c.read) << trace;
  }
  // Another program's table: what one program has, the other refuses.
  EXPECT_EQ(Read({"-q"}, std::span<const Option>(&kDirectoryOption, 1)),
            "bad: unknown option '-q'");
  // With an empty table the name is refused first, so "x" is never reported.
  EXPECT_EQ(Read({"--html", "x"}, {}), "bad: unknown option '--html'");
}

TEST(OptionsHelp, EveryOptionOnLinesOfAtMost79Columns) {
  // The text is longer than 79 characters, so it has to wrap whatever the column.
  const Option wordy{0, "a-rather-long-option-name", "VALUE",
                     "does a great many things, which take more words to tell than one line "
                     "of the help can hold, so they go on over further lines, aligned"};
  const Option table[] = {kDirectoryOption, kQuiet, kHtml, wordy};
  const std::string help = OptionsHelp(table);
  const std::vector<std::string> lines = SplitLines(help);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
  EXPECT_EQ(lines.front().substr(0, 24), "  -C, --directory=DIR   ");
  // The texts stand in one column.
  const size_t column = lines.front().find("work in");
  // Wrapped lines are checked too, so each must be indented to the column. The long option takes
  // 39 characters and two blanks must follow, which puts the column at 41 or beyond.
  for (const std::string& line : lines) {
    EXPECT_GT(line.size(), column) << line;
    EXPECT_NE(line[column], ' ') << line;
    EXPECT_EQ(line.substr(column - 2, 2), "  ") << line;
  }
  // The leading newline ties each name to the start of a line. The directory option opens the help
  // with no newline before it, so it is checked separately above.
  for (const char* name : {"  -q, --quiet", "      --html=FILE", "  -h, --help", "      --version",
                           "      --a-rather-long-option-name=VALUE"})
    EXPECT_NE(help.find(std::string("\n") + name + " "), std::string::npos) << name;
  EXPECT_TRUE(help.ends_with("show the version and exit\n"));
}

}  // namespace
