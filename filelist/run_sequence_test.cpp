// The list builder's run as an operator sees it: the real program in a board directory of its
// own, its closing screen read from the transcript it prints when standard output is no
// terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>

#include "tools/board_writer.h"
#include "tools/test_support.h"

namespace {

RunOptions NoComspec() {
  RunOptions options;
  options.unset = {"COMSPEC"};
  return options;
}

RunOptions WithComspec(const std::string& path) {
  RunOptions options;
  options.environment = {{"COMSPEC", path}};
  return options;
}

std::string At(int column, const std::string& text) {
  return std::string(column - 1, ' ') + text;
}
std::string Blank() {
  return std::string(76, ' ');
}
std::string Padded(const std::string& s) {
  return s + std::string(76 - s.size(), ' ');
}

std::string Config(const std::string& version, int16_t areaCount = 2) {
  BoardConfig config;
  config.version = version;
  config.bbsName = "Sample Board BBS";
  config.sysopFirstName = "Jane";
  config.sysopLastName = "Doe";
  config.areaNames = {"General Utilities", "Games"};
  config.areaCount = areaCount;
  return EncodeConfig(config);
}

class RunSequence : public ::testing::Test {
 protected:
  RunResult Run(RunOptions options = {}) {
    options.unset.push_back("COMSPEC");
    return RunProgram(KitProgram("filelist"), board.path(), options);
  }
  void Put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(WriteBytes(board.File(name), bytes));
  }
  TempDir board;
};

const std::string kVersionNotice = "This program works with the test drive version only";
const std::string kFileInfoNotice = "The file FILEINFO.DAT was not found";
const std::string kConfigNotice = "The file CONFIGWC.BBS was not found";

TEST_F(RunSequence, NeitherFileShowsBothNoticesThenTheVersionNotice) {
  RunResult run = Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(TranscriptLine(run.output, 1), "");
  EXPECT_EQ(
      TranscriptLine(run.output, 2), "\u2553" + [] {
        std::string h;
        for (int i = 0; i < 76; ++i) h += "\u2500";
        return h;
      }() + "\u2556");
  EXPECT_EQ(FrameWindowRow(run.output, 6), Blank());
  EXPECT_EQ(FrameWindowRow(run.output, 7), Padded(At(15, kFileInfoNotice)));
  EXPECT_EQ(FrameWindowRow(run.output, 8), Blank());
  EXPECT_EQ(FrameWindowRow(run.output, 9), Padded(At(15, kConfigNotice)));
  EXPECT_EQ(FrameWindowRow(run.output, 11), Padded(At(15, kVersionNotice)));
  EXPECT_EQ(TranscriptLine(run.output, 25), "");
  EXPECT_EQ(ReadFileBytes(board.File("zevezod.dat")), "");
}

TEST_F(RunSequence, OneMissingFileGivesItsNoticeAndTheVersionNoticeBelow) {
  struct Case {
    const char* present;
    const std::string& notice;
  };
  for (const Case& c :
       {Case{"CONFIGWC.BBS", kFileInfoNotice}, Case{"FILEINFO.DAT", kConfigNotice}}) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File(c.present),
                           std::string(c.present)[0] == 'C' ? Config("1.10 ") : std::string()));
    RunResult run = RunProgram(KitProgram("filelist"), dir.path(), NoComspec());
    EXPECT_EQ(run.exitCode, 0) << c.present;
    EXPECT_EQ(FrameWindowRow(run.output, 7), Padded(At(15, c.notice))) << c.present;
    EXPECT_EQ(FrameWindowRow(run.output, 9), Padded(At(15, kVersionNotice))) << c.present;
    EXPECT_EQ(FrameWindowRow(run.output, 12), Blank()) << "no summary after a notice";
  }
}

TEST_F(RunSequence, EmptyConfigurationShowsTheVersionNoticeOnRowTwo) {
  Put("FILEINFO.DAT", "");
  Put("CONFIGWC.BBS", "");
  RunResult run = Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(FrameWindowRow(run.output, 2), Padded(At(15, kVersionNotice)));
  EXPECT_EQ(FrameWindowRow(run.output, 12), Blank());
}

TEST_F(RunSequence, SummaryShowsVersionAndAreaCountAndRefusesOtherVersions) {
  struct Case {
    std::string version;
    int16_t areas;
    bool accepted;
    std::string areaText;
  };
  for (const Case& c : {Case{"1.10", 2, false, "2"}, Case{"1.10  ", 3, false, "3"},
                        Case{"1.1A ", 0, false, "0"}, Case{"1.10 ", -5, true, "-5"}}) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("FILEINFO.DAT"), ""));
    ASSERT_TRUE(WriteBytes(dir.File("CONFIGWC.BBS"), Config(c.version, c.areas)));
    RunResult run = RunProgram(KitProgram("filelist"), dir.path(), NoComspec());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(FrameWindowRow(run.output, 12),
              Padded(At(10, "Wildcat Test Drive Version: " + c.version)))
        << "[" << c.version << "]";
    EXPECT_EQ(FrameWindowRow(run.output, 13), Padded(At(10, "Total File areas: " + c.areaText)));
    EXPECT_EQ(
        FrameWindowRow(run.output, 15).substr(0, 66),
        c.accepted
            ? Padded(At(10, "Finished, and thank you for using Quorvane Software")).substr(0, 66)
            : Padded(At(15, kVersionNotice)).substr(0, 66))
        << "[" << c.version << "]";
  }
}

TEST_F(RunSequence, TwoConfigurationRecordsShowTheLastOverTheFirst) {
  Put("FILEINFO.DAT", "");
  Put("CONFIGWC.BBS", Config("1.10 ", 2) + Config("X", 7));
  RunResult run = Run();
  EXPECT_EQ(run.exitCode, 0);
  // The second text overwrites the first from the same column; the rest of the first stays.
  EXPECT_EQ(FrameWindowRow(run.output, 12), Padded(At(10, "Wildcat Test Drive Version: X.10 ")));
  EXPECT_EQ(FrameWindowRow(run.output, 13), Padded(At(10, "Total File areas: 7")));
  // The first record's version was accepted: no version notice.
  EXPECT_EQ(FrameWindowRow(run.output, 15).find(kVersionNotice), std::string::npos);
}

TEST_F(RunSequence, ConfigurationFragmentEndsTheRunWithErrorHundred) {
  Put("FILEINFO.DAT", "");
  Put("CONFIGWC.BBS", Config("1.10 ") + std::string(100, 'x'));
  RunResult first = Run();
  EXPECT_EQ(first.exitCode, 100);
  EXPECT_EQ(FrameWindowRow(first.output, 12), Padded(At(10, "Wildcat Test Drive Version: 1.10 ")));
  std::string report = TranscriptLine(first.output, 26);
  EXPECT_TRUE(report.starts_with("Runtime error 100 at ")) << report;
  ASSERT_EQ(report.size(), std::string("Runtime error 100 at 0000:0000.\r").size()) << report;
  EXPECT_TRUE(first.output.ends_with(".\r\n"));
  // The place names the failing call site: the same in every run.
  EXPECT_EQ(TranscriptLine(Run().output, 26), report);
}

TEST_F(RunSequence, PhoneFileStates) {
  struct Case {
    std::string phone;
    int exitCode;
  };
  for (const Case& c :
       {Case{"", 0},
        Case{"\x01"
             "5551",
             100},
        Case{EncodePhone("5550123456"), 0}, Case{EncodePhone("5550123456") + "trailing", 0}}) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("FILEINFO.DAT"), ""));
    ASSERT_TRUE(WriteBytes(dir.File("CONFIGWC.BBS"), Config("1.10 ")));
    ASSERT_TRUE(WriteBytes(dir.File("PHONE.DAT"), c.phone));
    ASSERT_TRUE(WriteBytes(dir.File("zevezod.dat"), "old list\r\n"));
    RunResult run = RunProgram(KitProgram("filelist"), dir.path(), NoComspec());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.phone.size() << " bytes";
    if (c.exitCode == 100) {
      EXPECT_TRUE(TranscriptLine(run.output, 26).starts_with("Runtime error 100 at "));
      // Stopped at start-up: no summary, and the old list is left as it was.
      EXPECT_EQ(FrameWindowRow(run.output, 12), Blank());
      EXPECT_EQ(ReadFileBytes(dir.File("zevezod.dat")), "old list\r\n");
    } else {
      EXPECT_NE(ReadFileBytes(dir.File("zevezod.dat")), "old list\r\n");
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"CONFIGWC.BBS", "FILEINFO.DAT", "PHONE.DAT",
                                                       "zevezod.dat"}))
        << "no temporary file left behind";
  }
}

TEST_F(RunSequence, ListIsCreatedOrReplacedUnderTheNameItHas) {
  // No old list: a new one under the lower-case name.
  RunResult run = Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(board.Entries(), std::vector<std::string>{"zevezod.dat"});

  // An old list written by the board in upper case is replaced in place, never doubled.
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir.File("ZEVEZOD.DAT"), "an old list\r\n"));
  chmod(dir.File("ZEVEZOD.DAT").c_str(), 0640);
  run = RunProgram(KitProgram("filelist"), dir.path(), NoComspec());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ZEVEZOD.DAT"});
  EXPECT_EQ(ReadFileBytes(dir.File("ZEVEZOD.DAT")), "");
  struct stat info;
  ASSERT_EQ(stat(dir.File("ZEVEZOD.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the old list's permissions are kept";
}

TEST_F(RunSequence, CommandInterpreterIsAskedToDeleteOnlyAnOldList) {
  RunOptions options = WithComspec(WriteRecordingInterpreter(board));

  RunResult run = RunProgram(KitProgram("filelist"), board.path(), options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(FileExists(board.File("calls.txt"))) << "no old list, no delete command";

  run = RunProgram(KitProgram("filelist"), board.path(), options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFileBytes(board.File("calls.txt")), "[/C][delete][zevezod.dat]\n");

  // A command interpreter that cannot be started passes without a word.
  run =
      RunProgram(KitProgram("filelist"), board.path(), WithComspec(board.File("no-such-program")));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(FrameWindowRow(run.output, 7), Padded(At(15, kFileInfoNotice)));
}

TEST(InterruptedRun, CtrlBreakAndTerminateLeaveThePreviousList) {
  struct Case {
    int signal, exitCode;
  };
  for (Case c : {Case{SIGINT, 255}, Case{SIGTERM, 128 + SIGTERM}, Case{SIGHUP, 128 + SIGHUP}}) {
    TempDir dir;
    // A board large enough that the run is still listing when the signal comes.
    std::string make = KitProgram("make_board") + " " + dir.path() + " --files 400000 --areas 26";
    ASSERT_EQ(system(make.c_str()), 0);
    ASSERT_TRUE(WriteBytes(dir.File("ZEVEZOD.DAT"), "the previous list\r\n"));
    RunOptions options = NoComspec();
    options.signal = c.signal;
    options.signalDelayMs = 120;
    RunResult run = RunProgram(KitProgram("filelist"), dir.path(), options);
    EXPECT_EQ(run.exitCode, c.exitCode) << "signal " << c.signal;
    EXPECT_EQ(ReadFileBytes(dir.File("ZEVEZOD.DAT")), "the previous list\r\n");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"CONFIGWC.BBS", "FILEINFO.DAT", "PHONE.DAT",
                                                       "ZEVEZOD.DAT"}))
        << "no unfinished list left behind";
    if (c.signal == SIGINT) {
      // Ctrl-Break is answered at the next output: the progress row's line end.
      EXPECT_NE(run.output.find("^C"), std::string::npos) << run.output;
      EXPECT_NE(FrameWindowRow(run.output, 15).find("Working on file area: "), std::string::npos);
    }
  }
}

}  // namespace
