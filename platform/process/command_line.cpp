// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/process/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cstring>

#include "platform/host/system_host.h"
#include "platform/runtime/descriptors.h"
#include "platform/runtime/halt.h"
#include "platform/runtime/report.h"

// Given::Is finds this option by its long name and EnterDirectories acts on it. Because each use
// is a chdir of its own, "-C a -C b" ends in a/b.
const Option kDirectoryOption{'C', "directory", "DIR",
                              "work in the board directory DIR: every relative path given is "
                              "taken in DIR"};

namespace {

const Option kHelpOption{'h', "help", nullptr, "show this help and exit"};
const Option kVersionOption{0, "version", nullptr, "show the version and exit"};

// The program's own options, then those every program has.
std::vector<const Option*> EveryRow(std::span<const Option> options) {
  // The rows are pointers into the caller's `options`, and ReadCommandLine stores them on in each
  // Given, so the options must outlive the CommandLine made from them.
  std::vector<const Option*> rows;
  for (const Option& row : options) rows.push_back(&row);
  rows.push_back(&kHelpOption);
  rows.push_back(&kVersionOption);
  return rows;
}

// The longest line of --help.
constexpr size_t kHelpWidth = 79;

// The code getopt_long returns for row `index` of the table.
int CodeOf(const Option& row, size_t index) {
  // An option without a letter gets a code above any unsigned char, so it cannot collide with a
  // letter: with one option of the program's own, --version is row 2 and its code 258.
  return row.shortName ? static_cast<unsigned char>(row.shortName) : 256 + static_cast<int>(index);
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted += text;
  quoted += '\'';
  return quoted;
}

// "--directory" or "-C": the option as a message names it, in the form it was written.
std::string Spelling(const Option& row, bool writtenLong) {
  return writtenLong || !row.shortName ? "--" + std::string(row.longName)
                                       : std::string("-") + row.shortName;
}

// How an option that needs a value is written with one.
std::string WithValue(const Option& row, bool writtenLong) {
  // For kDirectoryOption this gives "--directory=DIR" or "-C DIR"; an option without a letter
  // takes the long form whatever `writtenLong` says. The row must have a valueName.
  return writtenLong || !row.shortName ? Spelling(row, true) + "=" + row.valueName
                                       : Spelling(row, false) + " " + row.valueName;
}

// What is wrong with a long option that getopt_long could not take: `word` is the argument as
// given, "--h" or "--bogus=1".
std::string LongOptionProblem(std::string_view word, const std::vector<const Option*>& rows) {
  // The name lies between the leading "--" and the '='. In "--bogus=1" the '=' is at 7, so 7 - 2 =
  // 5 characters are taken: "bogus".
  std::string_view name =
      word.substr(2, word.find('=') == word.npos ? word.npos : word.find('=') - 2);
  std::string candidates;
  int matches = 0;
  for (const Option* row : rows) {
    // getopt_long accepts any unambiguous beginning of a long name, so the same prefix test tells
    // the two failures apart: several matches mean ambiguous, otherwise the name is unknown.
    if (!std::string_view(row->longName).starts_with(name)) continue;
    candidates += (matches++ ? ", --" : "--") + std::string(row->longName);
  }
  if (matches > 1) return "option " + Quoted(word) + " is ambiguous: " + candidates;
  return "unknown option " + Quoted(word);
}

// The words of `text`, filled into lines of at most `width` characters.
std::vector<std::string> Wrapped(std::string_view text, size_t width) {
  // Starting with one empty line means that an empty text still gives a line, and OptionsHelp
  // still prints the names of an option without help.
  std::vector<std::string> lines(1);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == text.npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    // The 1 is the space before the word. A word longer than `width` is not cut: it gets a line to
    // itself that runs over.
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width)
      lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    at = end + 1;
  }
  return lines;
}

}  // namespace

bool CommandLine::Given::Is(const Option& row) const {
  // Long names are compared, not addresses, because a row in a program's option table is a copy of
  // a constant such as kDirectoryOption. Long names must therefore be unique within a table.
  return std::strcmp(option->longName, row.longName) == 0;
}

bool CommandLine::Has(const Option& row) const {
  for (const Given& one : given)
    if (one.Is(row)) return true;
  return false;
}

CommandLine ReadCommandLine(int argc, const char* const* argv, std::span<const Option> options) {
  const std::vector<const Option*> rows = EveryRow(options);

  // A leading ':' makes a missing value a case of its own.
  std::string shortOptions = ":";
  std::vector<option> longOptions;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Option& row = *rows[i];
    if (row.shortName) {
      shortOptions += row.shortName;
      if (row.valueName) shortOptions += ':';
    }
    longOptions.push_back(
        {row.longName, row.valueName ? required_argument : no_argument, nullptr, CodeOf(row, i)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt_long moves the arguments that are no options to the end: it works on a copy.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
  args.push_back(nullptr);

  CommandLine line;
  auto refuse = [&line](std::string problem) {
    line.action = CommandLine::Action::kBadArgument;
    line.problem = std::move(problem);
    return line;
  };
  auto rowOf = [&rows](int code) -> const Option* {
    for (size_t i = 0; i < rows.size(); ++i)
      if (CodeOf(*rows[i], i) == code) return rows[i];
    return nullptr;
  };

  opterr = 0;  // the messages are ours, in the kit's words
  optind = 0;  // 0: glibc starts afresh, also after an earlier call
  for (;;) {
    int longIndex = -1;
    int code = getopt_long(argc, args.data(), shortOptions.c_str(), longOptions.data(), &longIndex);
    if (code == -1) break;
    // getopt_long has taken the program's name and this option's word: optind is at least 1.
    const size_t taken = static_cast<size_t>(optind);
    const std::string_view word = args[taken - 1];
    const bool writtenLong = word.starts_with("--");
    if (code == '?') {
      const Option* row = rowOf(optopt);
      if (optopt == 0) return refuse(LongOptionProblem(word, rows));
      if (row) return refuse("option " + Quoted(Spelling(*row, true)) + " takes no value");
      return refuse("unknown option " + Quoted(std::string("-") + static_cast<char>(optopt)));
    }
    if (code == ':') {
      const Option* row = rowOf(optopt);
      return refuse("option " + Quoted(Spelling(*row, writtenLong)) +
                    " needs a value: " + WithValue(*row, writtenLong));
    }
    const Option* row = rowOf(code);
    if (row == &kHelpOption) {
      line.action = CommandLine::Action::kHelp;
      return line;
    }
    if (row == &kVersionOption) {
      line.action = CommandLine::Action::kVersion;
      return line;
    }
    CommandLine::Given given{row, Spelling(*row, longIndex >= 0), ""};
    if (row->valueName) {
      given.value = optarg;
      // A value of its own argument that looks like an option was most likely forgotten.
      const bool separate = optarg == args[static_cast<size_t>(optind) - 1];
      if (given.value.empty() || (separate && given.value.starts_with("-")))
        return refuse("option " + Quoted(given.spelling) +
                      " needs a value: " + WithValue(*row, longIndex >= 0));
    }
    line.given.push_back(std::move(given));
  }
  if (optind < argc)
    return refuse("unexpected argument " + Quoted(args[static_cast<size_t>(optind)]));
  return line;
}

std::string OptionsHelp(std::span<const Option> options) {
  const std::vector<const Option*> rows = EveryRow(options);

  // "  -C, --directory=DIR", the names of each row, and the column where the texts begin.
  std::vector<std::string> names;
  size_t column = 0;
  for (const Option* row : rows) {
    // The six spaces stand in for "  -C, ", which keeps the long names in line.
    std::string name = row->shortName ? std::string("  -") + row->shortName + ", " : "      ";
    name.append("--").append(row->longName);
    if (row->valueName) name.append("=").append(row->valueName);
    // "  -C, --directory=DIR" has 21 characters, so with a gap of 2 its text begins at column 23
    // and has 79 - 23 = 56 characters per line. Names must leave the column below kHelpWidth, as
    // the subtraction is unsigned.
    column = std::max(column, name.size() + 2);
    names.push_back(std::move(name));
  }
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::string> lines = Wrapped(rows[i]->help, kHelpWidth - column);
    for (size_t n = 0; n < lines.size(); ++n) {
      std::string start = n == 0 ? names[i] : "";
      text += start + std::string(column - start.size(), ' ') + lines[n] + "\n";
    }
  }
  return text;
}

// Running, help and version all return 0, so the caller has to look at `line.action` to know
// whether to go on.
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
      text = std::string(name) + " (board kit) " + KIT_VERSION +
             "\n"
             "Copyright (C) 2026 the board kit authors\n"
             "License MIT: the MIT License <https://spdx.org/licenses/MIT.html>.\n"
             "This is free software: you are free to change and redistribute it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n";
      break;
    case CommandLine::Action::kBadArgument:
      text =
          std::string(name) + ": " + line.problem + "\nTry '" + std::string(name) + " --help'.\n";
      fd = STDERR_FILENO;
      code = kBadCommandLine;
      break;
  }
  // An answer that cannot be written is a failed write like any other.
  Check(WriteFully(fd, text.data(), text.size())
            .About(fd == STDOUT_FILENO ? "standard output" : "standard error"));
  return code;
}

int RefuseCommandLine(std::string_view name, std::string_view problem) {
  std::string text = std::string(name) + ": " + std::string(problem) + "\n";
  Check(WriteFully(STDERR_FILENO, text.data(), text.size()).About("standard error"));
  return kBadCommandLine;
}

bool EnterDirectories(const CommandLine& line, std::string& problem) {
  for (const CommandLine::Given& given : line.given) {
    if (!given.Is(kDirectoryOption)) continue;
    const Status entered = EnterDirectory(given.value);
    if (!entered.ok()) {
      problem = given.spelling + " " + LogText(given.value) + std::string(entered.cause());
      return false;
    }
  }
  return true;
}
