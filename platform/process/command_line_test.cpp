// The programs' command line: what each argument asks for, and the real programs answering
// it without touching the board.
#include "platform/process/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.h"
#include "tools/board_writer.h"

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

// Every file of a directory with its bytes, to see that nothing was touched.
std::vector<std::string> Snapshot(const TempDir& dir) {
  std::vector<std::string> files;
  for (const std::string& name : dir.Entries())
    files.push_back(name + "=" + ReadFileBytes(dir.File(name)));
  return files;
}

TEST(CommandLineOfThePrograms, AnsweredWithoutTouchingTheBoard) {
  struct Case {
    const char* program;
    std::string argument;
    int exitCode;
    std::string output;  // the start of standard output
    std::string errors;  // the whole of standard error
  };
  const Case cases[] = {
      {"filelist", "-h", 0, "Usage: filelist [-q | --quiet]\n", ""},
      {"filelist", "--help", 0, "Usage: filelist [-q | --quiet]\n", ""},
      {"filelist", "--version", 0, "filelist " KIT_VERSION "\n", ""},
      {"filelist", "--bogus", 2, "",
       "filelist: unknown option '--bogus'\nTry 'filelist --help'.\n"},
      {"filelist", "list", 2, "", "filelist: unexpected argument 'list'\nTry 'filelist --help'.\n"},
      {"setphone", "-h", 0, "Usage: setphone\n", ""},
      {"setphone", "--help", 0, "Usage: setphone\n", ""},
      {"setphone", "--version", 0, "setphone " KIT_VERSION "\n", ""},
      {"setphone", "-q", 2, "", "setphone: unknown option '-q'\nTry 'setphone --help'.\n"},
      {"setphone", "5551234567", 2, "",
       "setphone: unexpected argument '5551234567'\nTry 'setphone --help'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.argument);
    TempDir board;
    ASSERT_TRUE(WriteBoard(SampleBoard(), board.path()));
    ASSERT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), "the published list\r\n"));
    RunOptions options;
    options.arguments = {c.argument};
    options.environment = {{"COMSPEC", WriteRecordingInterpreter(board)}};
    // With the stand-in interpreter, which must never be called.
    const std::vector<std::string> before = Snapshot(board);
    RunResult run = RunProgram(KitProgram(c.program), board.path(), options);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.output.starts_with(c.output)) << run.output;
    if (c.exitCode != 0) {
      EXPECT_EQ(run.output, "");
    }
    if (c.argument.find("help") != std::string::npos || c.argument == "-h") {
      EXPECT_NE(run.output.find("See " + std::string(c.program) + "(1)."), std::string::npos);
    }
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(Snapshot(board), before) << "the board directory is byte for byte as it was";
  }
}

}  // namespace
