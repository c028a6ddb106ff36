// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The real filelist, run as an operator or cron runs it, in a board directory of its own:
// its closing screen read from the transcript it prints when standard output is no terminal,
// its report lines, and what it leaves in the board directory however it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/filelist/list_runs.h"

namespace {

// A delete command as DOS runs it: the file of that name, whatever the case of its letters,
// is removed, and a link of that name is removed itself.
const std::string kDeleteAsDosDoes = "find . -maxdepth 1 -iname \"$3\" -exec rm -f {} +";

// The sample board in `dir`, with a previous list, as cron finds it every night.
bool WriteBoardWithAPreviousList(const TempDir& dir) {
  return WriteBoard(SampleBoard(), dir.path()) && WriteBytes(dir.File("ZEVEZOD.DAT"), kOldList);
}

TEST(ProgramRun, AnswersItsCommandLineWithoutTouchingTheBoard) {
  const AnsweredCommandLine lines[] = {
      {"filelist", "-h", 0, "Usage: filelist [OPTION]...\n", ""},
      {"filelist", "--help", 0, "Usage: filelist [OPTION]...\n", ""},
      {"filelist", "--version", 0, "filelist (board kit) " KIT_VERSION "\nCopyright (C) ", ""},
      {"filelist", "--bogus", 2, "",
       "filelist: unknown option '--bogus'\nTry 'filelist --help'.\n"},
      {"filelist", "list", 2, "", "filelist: unexpected argument 'list'\nTry 'filelist --help'.\n"},
  };
  for (const AnsweredCommandLine& line : lines) ExpectAnswered(line);
}

TEST(ProgramRun, NeitherFileShowsTheNoticesAndLeavesAnEmptyList) {
  TempDir board;
  RunResult run = RunProgram(KitProgram("filelist"), board.path(), NoComspec());
  EXPECT_EQ(run.exitCode, kNoListBuilt);
  EXPECT_EQ(TranscriptLine(run.output, 1), "");
  EXPECT_EQ(TranscriptLine(run.output, 2), kFrameTopRow);
  EXPECT_EQ(FrameWindowRow(run.output, 7), WindowLine(15, kFileInfoNoticeText));
  EXPECT_EQ(FrameWindowRow(run.output, 9), WindowLine(15, kConfigNoticeText));
  EXPECT_EQ(FrameWindowRow(run.output, 11), WindowLine(15, kVersionNoticeText));
  EXPECT_EQ(TranscriptLine(run.output, 25), "");
  // A new list is named in upper case, as the board's DOS file system records every name.
  EXPECT_EQ(board.Entries(), std::vector<std::string>{"ZEVEZOD.DAT"});
  EXPECT_EQ(ReadFileBytes(board.File("ZEVEZOD.DAT")), "");
}

TEST(ProgramRun, ListIsReplacedUnderTheNameItHasWithItsPermissions) {
  TempDir dir;
  ASSERT_TRUE(WriteBoard(SampleBoard(), dir.path()));
  // An old list written by the board in upper case is replaced in place, never doubled.
  ASSERT_TRUE(WriteBytes(dir.File("ZEVEZOD.DAT"), "an old list\r\n"));
  chmod(dir.File("ZEVEZOD.DAT").c_str(), 0640);
  RunResult run = RunProgram(KitProgram("filelist"), dir.path(), NoComspec());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(dir.Entries(), BoardFilesAnd());
  EXPECT_TRUE(ReadFileBytes(dir.File("ZEVEZOD.DAT")).ends_with("total: 2\r\n"));
  struct stat info;
  ASSERT_EQ(stat(dir.File("ZEVEZOD.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the old list's permissions are kept";
}

TEST(ProgramRun, CommandInterpreterIsAskedToDeleteOnlyAnOldList) {
  TempDir board;
  ASSERT_TRUE(WriteBoard(SampleBoard(), board.path()));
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
  EXPECT_EQ(FrameWindowRow(run.output, 15), WindowLine(10, kClosingMessage));
}

// A board with a previous list, as cron finds it every night.
class Board : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(WriteBoardWithAPreviousList(dir)); }
  RunResult Run(RunOptions options = NoComspec()) {
    return RunProgram(KitProgram("filelist"), dir.path(), options);
  }
  TempDir dir;
};

// Quiet, a run prints only when something is wrong, so cron mails only then.
TEST_F(Board, QuietRunsPrintOnlyANoticeOrAnError) {
  struct Case {
    const char* what;
    std::string config;  // CONFIGWC.BBS; "<none>" for no file
    bool quiet;
    int exitCode;
    bool printed;
  };
  const std::string good = SampleBoard().ConfigBytes();
  const Case cases[] = {
      {"a good run", good, false, 0, true},
      {"a good run, quiet", good, true, 0, false},
      {"a notice, quiet", "<none>", true, kNoListBuilt, true},
      {"a run-time error, quiet", good + "fragment", true, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.config == "<none>") {
      unlink(dir.File("CONFIGWC.BBS").c_str());
    } else {
      ASSERT_TRUE(WriteBytes(dir.File("CONFIGWC.BBS"), c.config));
    }
    RunOptions options = NoComspec();
    if (c.quiet) options.arguments = {"-q"};
    RunResult run = Run(options);
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.printed) {
      EXPECT_EQ(TranscriptLine(run.output, 2), kFrameTopRow);
    } else {
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(run.errors, "");
    }
    if (c.exitCode == 100) {
      EXPECT_TRUE(TranscriptLine(run.output, 26).starts_with("Runtime error 100 at "));
    }
  }
}

// What each run-time error a board can cause says on standard error, after the report that
// boards and scripts parse on standard output; the previous list stays, nothing is left.
TEST_F(Board, RunTimeErrorsSayWhatFailed) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> damage;
    int exitCode;
    std::string line;
  };
  const std::string config = SampleBoard().ConfigBytes();
  const Case cases[] = {
      {"configuration cut short",
       [&](const TempDir& d) { WriteBytes(d.File("CONFIGWC.BBS"), config + "x"); }, 100,
       "filelist: {board}: CONFIGWC.BBS ends inside a record (run-time error 100)"},
      {"database cut short",
       [](const TempDir& d) {
         WriteBytes(d.File("FILEINFO.DAT"), SampleBoard().FileInfoBytes() + "x");
       },
       100, "filelist: {board}: FILEINFO.DAT ends inside a record (run-time error 100)"},
      {"PHONE.DAT cut short",
       [](const TempDir& d) {
         WriteBytes(d.File("PHONE.DAT"),
                    "\x01"
                    "555");
       },
       100, "filelist: {board}: PHONE.DAT ends inside a record (run-time error 100)"},
      {"PHONE.DAT a directory",
       [](const TempDir& d) {
         unlink(d.File("PHONE.DAT").c_str());
         mkdir(d.File("PHONE.DAT").c_str(), 0777);
       },
       5, "filelist: {board}: PHONE.DAT: is not a regular file (run-time error 5)"},
      {"the list a pipe",
       [](const TempDir& d) {
         unlink(d.File("ZEVEZOD.DAT").c_str());
         mkfifo(d.File("ZEVEZOD.DAT").c_str(), 0666);
       },
       5, "filelist: {board}: ZEVEZOD.DAT: is not a regular file (run-time error 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board;
    ASSERT_TRUE(WriteBoardWithAPreviousList(board));
    c.damage(board);
    const std::vector<std::string> names = board.Entries();
    RunResult run = RunProgram(KitProgram("filelist"), board.path(), NoComspec());
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(TranscriptLine(run.output, 26).starts_with("Runtime error ")) << run.output;
    EXPECT_EQ(run.errors, NamingBoard(c.line + "\n", board.path()));
    EXPECT_EQ(board.Entries(), names);
    struct stat info;
    if (lstat(board.File("ZEVEZOD.DAT").c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      EXPECT_EQ(ReadFileBytes(board.File("ZEVEZOD.DAT")), kOldList);
    }
  }
}

// With a command interpreter that really deletes, the delete command runs only for a complete
// list, just before it takes the old one's place, and never against a symbolic link: a run that
// stops earlier leaves the previous list as it was, and a published link stays.
TEST_F(Board, TheDeleteCommandRunsOnlyJustBeforeACompleteListIsPutInPlace) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> change;
    int exitCode;
    bool commandRun;
  };
  const std::string config = SampleBoard().ConfigBytes();
  const Case cases[] = {
      {"a refused version",
       [](const TempDir& d) {
         ::Board board = SampleBoard();
         board.config.version = "1.11 ";
         WriteBytes(d.File("CONFIGWC.BBS"), board.ConfigBytes());
       },
       kNoListBuilt, false},
      {"a damaged CONFIGWC.BBS",
       [&](const TempDir& d) { WriteBytes(d.File("CONFIGWC.BBS"), config + "x"); }, 100, false},
      {"a damaged PHONE.DAT",
       [](const TempDir& d) {
         WriteBytes(d.File("PHONE.DAT"),
                    "\x01"
                    "555");
       },
       100, false},
      {"a good board", [](const TempDir&) {}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board;
    ASSERT_TRUE(WriteBoardWithAPreviousList(board));
    c.change(board);
    RunOptions options = WithComspec(WriteRecordingInterpreter(board, kDeleteAsDosDoes));
    RunResult run = RunProgram(KitProgram("filelist"), board.path(), options);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(FileExists(board.File("calls.txt")), c.commandRun);
    const std::string list = ReadFileBytes(board.File("ZEVEZOD.DAT"));
    if (c.exitCode == 0) {
      EXPECT_TRUE(list.ends_with("total: 2\r\n")) << list;
    } else {
      EXPECT_EQ(list, kOldList);
    }
  }
}

TEST_F(Board, APublishedLinkIsNeverHandedToTheDeleteCommand) {
  mkdir(dir.File("pub").c_str(), 0777);
  ASSERT_TRUE(WriteBytes(dir.File("pub/list.txt"), kOldList));
  unlink(dir.File("ZEVEZOD.DAT").c_str());
  ASSERT_EQ(symlink("pub/list.txt", dir.File("ZEVEZOD.DAT").c_str()), 0);
  RunResult run = Run(WithComspec(WriteRecordingInterpreter(dir, kDeleteAsDosDoes)));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(FileExists(dir.File("calls.txt")));
  struct stat info;
  ASSERT_EQ(lstat(dir.File("ZEVEZOD.DAT").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays";
  EXPECT_TRUE(ReadFileBytes(dir.File("pub/list.txt")).ends_with("total: 2\r\n"));
  EXPECT_EQ(dir.Entries(), BoardFilesAnd({"interpreter.sh", "pub"}));
}

// Every notice on the screen is also a line on standard error that names the board directory
// and the cause, written while the run goes: with -q from cron the mail begins with it.
TEST_F(Board, EveryNoticeHasItsLineOnStandardError) {
  char real[PATH_MAX];
  ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
  const std::string board = real;
  const std::string unchecked = "filelist: " + board +
                                ": the configuration's version was not checked; the list was not "
                                "rebuilt\n";
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> change;
    std::string errors;
  };
  const Case cases[] = {
      {"no FILEINFO.DAT", [](const TempDir& d) { unlink(d.File("FILEINFO.DAT").c_str()); },
       "filelist: " + board + ": FILEINFO.DAT was not found; the list was not rebuilt\n" +
           unchecked},
      {"CONFIGWC.BBS a directory",
       [](const TempDir& d) {
         unlink(d.File("CONFIGWC.BBS").c_str());
         mkdir(d.File("CONFIGWC.BBS").c_str(), 0777);
       },
       "filelist: " + board + ": CONFIGWC.BBS could not be opened: is not a regular file\n" +
           unchecked},
      {"another version",
       [](const TempDir& d) {
         ::Board other = SampleBoard();
         other.config.version = "1.10";
         WriteBytes(d.File("CONFIGWC.BBS"), other.ConfigBytes());
       },
       "filelist: " + board +
           ": CONFIGWC.BBS: no record of version \"1.10 \" (last one: \"1.10\"); the list was not "
           "rebuilt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(dir);
    RunResult run = Run();
    EXPECT_EQ(run.exitCode, kNoListBuilt);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(ReadFileBytes(dir.File("ZEVEZOD.DAT")), kOldList);
    // Quiet, its output and standard error in one mail, as cron sends them.
    RunOptions mail = NoComspec();
    mail.arguments = {"-c", KitProgram("filelist") + " -q 2>&1"};
    run = RunProgram("/bin/sh", dir.path(), mail);
    EXPECT_TRUE(run.output.starts_with(c.errors)) << run.output;
    EXPECT_EQ(TranscriptLine(run.output.substr(c.errors.size()), 2), kFrameTopRow);
    rmdir(dir.File("CONFIGWC.BBS").c_str());
    ASSERT_TRUE(WriteBoard(SampleBoard(), dir.path()));
  }
}

// Pipes and devices under the board's names are refused at once; nothing waits for a writer.
TEST_F(Board, APipeUnderABoardFileNameNeverHangsTheRun) {
  ASSERT_EQ(unlink(dir.File("FILEINFO.DAT").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.File("FILEINFO.DAT").c_str(), 0666), 0);
  RunOptions options = NoComspec();
  options.timeoutSeconds = 10;
  RunResult run = Run(options);
  EXPECT_EQ(run.exitCode, kNoListBuilt);
  EXPECT_EQ(FrameWindowRow(run.output, 7), WindowLine(15, kFileInfoRefusedText));
  EXPECT_EQ(ReadFileBytes(dir.File("ZEVEZOD.DAT")), kOldList);
}

// A file-size limit (ulimit -f) and a full or vanished output are failed writes, reported as
// such; the previous list stays.
TEST_F(Board, LimitsAndBrokenOutputsAreFailedWrites) {
  struct Case {
    const char* what;
    long fileSizeLimit;
    std::string outputFile;
    bool readerGone;
    std::string line;
    bool listBuilt;
  };
  const Case cases[] = {
      {"a file-size limit", 512, "", false,
       "filelist: {board}: ZEVEZOD.DAT: the file-size limit was reached (run-time error 101)",
       false},
      {"a full standard output", 0, "/dev/full", false,
       "filelist: {board}: standard output: no space left on the device (run-time error 101)",
       true},
      {"a pipe nobody reads", 0, "", true,
       "filelist: {board}: standard output: the reader has gone (broken pipe) (run-time error 101)",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(dir.File("ZEVEZOD.DAT"), kOldList));
    RunOptions options = NoComspec();
    options.fileSizeLimit = c.fileSizeLimit;
    options.outputFile = c.outputFile;
    options.readerGone = c.readerGone;
    RunResult run = Run(options);
    EXPECT_EQ(run.exitCode, 101);
    EXPECT_EQ(run.errors, NamingBoard(c.line + "\n", dir.path()));
    // The screen is printed after the list was put in place.
    EXPECT_EQ(ReadFileBytes(dir.File("ZEVEZOD.DAT")).ends_with("total: 2\r\n"), c.listBuilt);
    if (!c.listBuilt) {
      EXPECT_EQ(ReadFileBytes(dir.File("ZEVEZOD.DAT")), kOldList);
    }
    EXPECT_EQ(dir.Entries(), BoardFilesAnd());
  }
}

TEST_F(Board, WithStandardOutputClosedTheListIsStillTheList) {
  RunOptions options = NoComspec();
  options.outputClosed = true;
  RunResult run = Run(options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(ReadFileBytes(dir.File("ZEVEZOD.DAT")).starts_with("\xC9"));
  EXPECT_TRUE(ReadFileBytes(dir.File("ZEVEZOD.DAT")).ends_with("total: 2\r\n"));
}

// A list published through a link: the file it points to is replaced and the link stays,
// whether the link is relative or absolute; nothing is left in either directory.
TEST_F(Board, APublishedListIsReplacedWhereTheLinkPoints) {
  TempDir www;
  for (bool absolute : {false, true}) {
    SCOPED_TRACE(absolute ? "absolute" : "relative");
    std::string target = absolute ? www.File("list.txt") : dir.File("pub/list.txt");
    mkdir(dir.File("pub").c_str(), 0777);
    ASSERT_TRUE(WriteBytes(target, kOldList));
    unlink(dir.File("ZEVEZOD.DAT").c_str());
    ASSERT_EQ(symlink(absolute ? target.c_str() : "pub/list.txt", dir.File("ZEVEZOD.DAT").c_str()),
              0);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(target.c_str(), 4242, 4343), 0);
    }
    RunResult run = Run();
    EXPECT_EQ(run.exitCode, 0);
    struct stat info;
    ASSERT_EQ(lstat(dir.File("ZEVEZOD.DAT").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays";
    EXPECT_TRUE(ReadFileBytes(target).ends_with("total: 2\r\n"));
    EXPECT_EQ(www.Entries(),
              absolute ? std::vector<std::string>{"list.txt"} : std::vector<std::string>{});
    EXPECT_EQ(EntriesOf(dir.File("pub")), std::vector<std::string>{"list.txt"});
    if (geteuid() == 0) {
      ASSERT_EQ(stat(target.c_str(), &info), 0);
      EXPECT_EQ(info.st_uid, 4242u) << "the owner is kept";
      EXPECT_EQ(info.st_gid, 4343u) << "the group is kept";
    }
  }
  EXPECT_EQ(dir.Entries(), BoardFilesAnd({"pub"}));
}

TEST_F(Board, ALinkOfAnotherUserIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
  ASSERT_TRUE(WriteBytes(dir.File("precious"), "not a list"));
  unlink(dir.File("ZEVEZOD.DAT").c_str());
  ASSERT_EQ(symlink("precious", dir.File("ZEVEZOD.DAT").c_str()), 0);
  ASSERT_EQ(lchown(dir.File("ZEVEZOD.DAT").c_str(), 4242, 4242), 0);
  RunOptions options = WithComspec(WriteRecordingInterpreter(dir));
  RunResult run = Run(options);
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_EQ(run.errors, NamingBoard("filelist: {board}: ZEVEZOD.DAT: is a symbolic link of another "
                                    "user, not followed (run-time error 5)\n",
                                    dir.path()));
  EXPECT_EQ(ReadFileBytes(dir.File("precious")), "not a list");
  EXPECT_FALSE(FileExists(dir.File("calls.txt"))) << "not handed to the delete command either";
}

// Runs interrupted while they write the list of a board large enough to take a while, in all
// its areas or in one: the signal goes out while the run is stopped in the middle of writing,
// its new list surely not yet in place. The boards are made once.
class LargeBoard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (auto [dir, areas] : {std::pair{&dir_, 26}, std::pair{&oneArea_, 1}}) {
      *dir = new TempDir;
      std::string make = KitProgram("make_board") + " " + (*dir)->path() +
                         " --files 200000 --areas " + std::to_string(areas);
      ASSERT_EQ(system(make.c_str()), 0);
    }
  }
  static void TearDownTestSuite() {
    for (TempDir** dir : {&dir_, &oneArea_}) {
      delete *dir;
      *dir = nullptr;
    }
  }
  // Runs filelist on the board in `board` and sends `signal` in the middle of its writing,
  // which is slowed so that a busy machine cannot make the moment pass unseen.
  RunResult Interrupt(const TempDir& board, int signal) {
    EXPECT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), kOldList));
    RunOptions options = NoComspec();
    options.environment = {{"LD_PRELOAD", KIT_FAILING_CALLS},
                           {"KIT_FAILING_CALLS", "pwrite-slowly"}};
    options.whileRunning = [&board, signal](pid_t pid) {
      EXPECT_TRUE(StopWhileWriting(pid, board.path()));
      kill(pid, signal);
      kill(pid, SIGCONT);
    };
    return RunProgram(KitProgram("filelist"), board.path(), options);
  }
  const std::vector<std::string> kBoard = BoardFilesAnd();
  static TempDir* dir_;
  static TempDir* oneArea_;
};
TempDir* LargeBoard::dir_ = nullptr;
TempDir* LargeBoard::oneArea_ = nullptr;

// Ctrl-Break takes effect within a pass: with one area the next output would come only after
// the list is in place.
TEST_F(LargeBoard, CtrlBreakAndTerminateLeaveThePreviousList) {
  struct Case {
    int signal, exitCode;
    const char* endedBy;
  };
  for (const TempDir* board : {dir_, oneArea_}) {
    for (Case c : {Case{SIGINT, 255, "Ctrl-Break"}, Case{SIGTERM, 128 + SIGTERM, "signal TERM"},
                   Case{SIGHUP, 128 + SIGHUP, "signal HUP"}}) {
      SCOPED_TRACE(std::string(board == dir_ ? "26 areas" : "one area") + ", signal " +
                   std::to_string(c.signal));
      RunResult run = Interrupt(*board, c.signal);
      EXPECT_EQ(run.exitCode, c.exitCode);
      // Compared as a whole: a list of this board is too long to be shown.
      EXPECT_TRUE(ReadFileBytes(board->File("ZEVEZOD.DAT")) == kOldList) << "the list replaced";
      EXPECT_EQ(board->Entries(), kBoard) << "no unfinished list left behind";
      // From cron the mail says what became of the run.
      EXPECT_EQ(run.errors, NamingBoard(std::string("filelist: {board}: ended by ") + c.endedBy +
                                            "; the list was not rebuilt, the previous "
                                            "ZEVEZOD.DAT is kept\n",
                                        board->path()));
      if (c.signal == SIGINT) {
        EXPECT_NE(run.output.find("^C"), std::string::npos) << run.output;
        EXPECT_NE(FrameWindowRow(run.output, 15).find("Working on file area: "), std::string::npos);
      }
    }
  }
}

// SIGKILL gives the program no chance to clean up, and none is needed: the new list has no
// name until it is complete.
TEST_F(LargeBoard, SigkillLeavesNothingBehind) {
  RunResult run = Interrupt(*dir_, SIGKILL);
  EXPECT_EQ(run.exitCode, 128 + SIGKILL);
  EXPECT_TRUE(ReadFileBytes(dir_->File("ZEVEZOD.DAT")) == kOldList) << "the list replaced";
  EXPECT_EQ(dir_->Entries(), kBoard);
}

// The list in two passes is the list of a pass per area (which a run asking for another form
// makes) in every layout of the areas, and larger than a few of the early write-outs made while
// it is written; also where the file system cannot reserve the list's room beforehand. The
// clock is fixed: the runs show the same moment.
TEST(TwoPasses, TheSameListAsAPassPerAreaInEveryLayout) {
  for (const char* layout : {"spread", "random", "clustered"}) {
    SCOPED_TRACE(layout);
    TempDir board;
    const std::string make = KitProgram("make_board") + " " + board.path() +
                             " --files 60000 --areas 26 --layout " + layout;
    ASSERT_EQ(system(make.c_str()), 0);
    RunOptions options = NoComspec();
    options.clockStart = kSampleTime;
    ASSERT_EQ(RunProgram(KitProgram("filelist"), board.path(), options).exitCode, 0);
    const std::string placed = ReadFileBytes(board.File("ZEVEZOD.DAT"));
    RunOptions unreserved = options;
    unreserved.environment = {{"LD_PRELOAD", KIT_FAILING_CALLS},
                              {"KIT_FAILING_CALLS", "fallocate"}};
    ASSERT_EQ(RunProgram(KitProgram("filelist"), board.path(), unreserved).exitCode, 0);
    EXPECT_TRUE(ReadFileBytes(board.File("ZEVEZOD.DAT")) == placed) << "another list unreserved";
    options.arguments = {"--utf8", "list.txt"};
    ASSERT_EQ(RunProgram(KitProgram("filelist"), board.path(), options).exitCode, 0);
    EXPECT_GT(placed.size(), 6u << 20);
    EXPECT_TRUE(ReadFileBytes(board.File("ZEVEZOD.DAT")) == placed)
        << "not the list of a pass per area";
    EXPECT_EQ(board.Entries(), BoardFilesAnd({"list.txt"}));
  }
}

// A file-size limit met where an area's part is written at its place, past the list's
// beginning: a failed write like any other, the previous list kept, nothing left beside it.
TEST(TwoPasses, AFileSizeLimitIsAFailedWrite) {
  TempDir board;
  const std::string make = KitProgram("make_board") + " " + board.path() + " --files 2000";
  ASSERT_EQ(system(make.c_str()), 0);
  ASSERT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), kOldList));
  RunOptions options = NoComspec();
  options.fileSizeLimit = 4096;
  RunResult run = RunProgram(KitProgram("filelist"), board.path(), options);
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.errors, NamingBoard("filelist: {board}: ZEVEZOD.DAT: the file-size limit was "
                                    "reached (run-time error 101)\n",
                                    board.path()));
  EXPECT_EQ(ReadFileBytes(board.File("ZEVEZOD.DAT")), kOldList);
  EXPECT_EQ(board.Entries(), BoardFilesAnd());
}

// A board that rewrites its database while the list is written: every pass reads the records
// that were there as the first pass began. A database made shorter in place (truncated and
// written again) ends the run with the previous list kept; one with records appended is not at
// the end of the passes what it was at their start, and the list begins again from the first
// record: it is the list of the database as it now stands. The database is changed while the
// run is stopped early in its writing, with passes over the whole database still to come; its
// writes at the parts' places are slowed so that such a moment comes on a busy machine too.
TEST(DatabaseRewritten, ShorterIsARunTimeErrorAndAppendedRecordsAreListed) {
  TempDir board;
  const std::string make =
      KitProgram("make_board") + " " + board.path() + " --files 100000 --areas 26";
  ASSERT_EQ(system(make.c_str()), 0);
  RunOptions options = NoComspec();
  options.clockStart = kSampleTime;
  ASSERT_EQ(RunProgram(KitProgram("filelist"), board.path(), options).exitCode, 0);
  const std::string list = ReadFileBytes(board.File("ZEVEZOD.DAT"));
  const std::string database = ReadFileBytes(board.File("FILEINFO.DAT"));
  const size_t twoThirds = database.size() / 162 * 2 / 3 * 162;
  struct Case {
    const char* what;
    std::string rewritten;
    int exitCode;
    std::string errors;
  };
  const Case cases[] = {
      {"truncated and written again, shorter", database.substr(0, twoThirds), 100,
       "filelist: {board}: FILEINFO.DAT changed during the run: it became shorter (run-time error "
       "100)\n"},
      {"records appended", database + database.substr(0, 162 * 1000), 0, ""},
      {"overwritten in place by another of its size, its records in another order",
       database.substr(twoThirds) + database.substr(0, twoThirds), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(board.File("FILEINFO.DAT"), database));
    ASSERT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), kOldList));
    RunOptions slowed = options;
    slowed.environment = {{"LD_PRELOAD", KIT_FAILING_CALLS},
                          {"KIT_FAILING_CALLS", "pwrite-slowly"}};
    slowed.whileRunning = [&](pid_t pid) {
      EXPECT_TRUE(StopWhileWriting(pid, board.path(), static_cast<long long>(list.size() / 2)));
      // In place, as the board's own writer does it: the same file, cut and written anew.
      std::ofstream(board.File("FILEINFO.DAT"), std::ios::binary | std::ios::trunc) << c.rewritten;
      kill(pid, SIGCONT);
    };
    RunResult run = RunProgram(KitProgram("filelist"), board.path(), slowed);
    const std::string written = ReadFileBytes(board.File("ZEVEZOD.DAT"));
    // On a large board a second thread reads the database's later half: where it had read it
    // all when the database was cut, no read comes short, and the change is seen at the end of
    // the passes, which begin again, as for any other change.
    const bool seenAtTheEnd = c.exitCode == 100 && run.exitCode == 0;
    if (!seenAtTheEnd) {
      EXPECT_EQ(run.exitCode, c.exitCode);
      EXPECT_EQ(run.errors, NamingBoard(c.errors, board.path()));
    }
    if (run.exitCode != 0) {
      EXPECT_TRUE(written == kOldList) << "replaced";
      continue;
    }
    EXPECT_EQ(run.errors, "");
    // A run over the database as it now stands, undisturbed, makes the same list.
    ASSERT_EQ(RunProgram(KitProgram("filelist"), board.path(), options).exitCode, 0);
    EXPECT_TRUE(written == ReadFileBytes(board.File("ZEVEZOD.DAT")))
        << "not the list of the database as it stands";
    EXPECT_FALSE(written == list) << "the changed records are missing";
  }
}

// A database that never holds still (the board writing to it in place all the while) is not
// published: after a few attempts the run ends with run-time error 100, the previous list kept.
TEST(DatabaseRewritten, OneThatNeverHoldsStillIsARunTimeError) {
  TempDir board;
  const std::string make =
      KitProgram("make_board") + " " + board.path() + " --files 100000 --areas 26";
  ASSERT_EQ(system(make.c_str()), 0);
  ASSERT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), kOldList));
  // One byte of the first record's description changed back and forth after every read the
  // run makes of the database: no attempt of the run goes by without a change, however busy
  // the machine.
  RunOptions options = NoComspec();
  options.environment = {{"LD_PRELOAD", KIT_FAILING_CALLS},
                         {"KIT_FAILING_CALLS", "database-changing"}};
  RunResult run = RunProgram(KitProgram("filelist"), board.path(), options);
  EXPECT_EQ(run.exitCode, 100);
  EXPECT_EQ(run.errors, NamingBoard("filelist: {board}: FILEINFO.DAT: changed while it was read "
                                    "(run-time error 100)\n",
                                    board.path()));
  EXPECT_EQ(ReadFileBytes(board.File("ZEVEZOD.DAT")), kOldList);
  EXPECT_EQ(board.Entries(), BoardFilesAnd());
}

// One run at a time per board: a run that finds the board held by another waits for it, up to
// --wait seconds, saying so once; then it ends with exit code 75, nothing touched. Here the
// other run's hold is this test's lock on the board directory.
TEST(BoardHeld, ARunWaitsForTheOtherThenGoesOnOrGivesUp) {
  struct Case {
    const char* what;
    std::string wait;    // the --wait argument; empty for none
    int releaseAfterMs;  // -1: the hold stays
    int exitCode;
    std::string errors;
  };
  const Case cases[] = {
      {"held throughout", "--wait=1", -1, 75,
       "filelist: {board}: another run is working on this board; waiting up to 1 second\n"
       "filelist: {board}: another run was still working on this board after 1 second; nothing "
       "was done\n"},
      {"held, no waiting", "--wait=0", -1, 75,
       "filelist: {board}: another run is working on this board; nothing was done\n"},
      {"released while it waits", "", 300, 0,
       "filelist: {board}: another run is working on this board; waiting up to 10 seconds\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board;
    ASSERT_TRUE(WriteBoard(SampleBoard(), board.path()));
    ASSERT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), kOldList));
    const std::vector<std::string> before = Snapshot(board);
    const int held = open(board.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    RunOptions options = NoComspec();
    if (!c.wait.empty()) options.arguments = {c.wait};
    if (c.releaseAfterMs >= 0) {
      options.whileRunning = [&](pid_t) {
        usleep(static_cast<useconds_t>(c.releaseAfterMs) * 1000);
        close(held);
      };
    }
    RunResult run = RunProgram(KitProgram("filelist"), board.path(), options);
    if (c.releaseAfterMs < 0) close(held);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.errors, NamingBoard(c.errors, board.path()));
    if (c.exitCode == 0) {
      EXPECT_TRUE(ReadFileBytes(board.File("ZEVEZOD.DAT")).ends_with("total: 2\r\n"));
    } else {
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(Snapshot(board), before);
    }
  }
}

}  // namespace
