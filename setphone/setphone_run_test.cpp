// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The real setphone, run as an operator runs it: keys piped in from a script, or typed into a
// real terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "setphone/setphone_session.h"
#include "testing/test_support.h"

namespace {

RunOptions Keys(const std::string& keys) {
  RunOptions options = NoComspec();
  options.input = keys;
  return options;
}

TEST(CommandLine, AnsweredWithoutTouchingTheBoard) {
  const AnsweredCommandLine lines[] = {
      {"setphone", "-h", 0, "Usage: setphone [OPTION]...\n", ""},
      {"setphone", "--help", 0, "Usage: setphone [OPTION]...\n", ""},
      {"setphone", "--version", 0, "setphone (board kit) " KIT_VERSION "\nCopyright (C) ", ""},
      {"setphone", "-q", 2, "", "setphone: unknown option '-q'\nTry 'setphone --help'.\n"},
      {"setphone", "5551234567", 2, "",
       "setphone: unexpected argument '5551234567'\nTry 'setphone --help'.\n"},
  };
  for (const AnsweredCommandLine& line : lines) ExpectAnswered(line);
}

TEST(CommandLine, HelpFitsSeventyNineColumnsAndVersionIsInTheGnuForm) {
  ExpectHelpAndVersion("setphone", {"  -C, --directory=DIR "});
}

// -C DIR stores the number in DIR's PHONE.DAT, as cron or a script gives it, without a cd; a
// directory that is not there is refused before anything happens.
TEST(CommandLine, DirectoryOptionWorksInTheBoardDirectory) {
  TempDir top;
  ASSERT_EQ(mkdir(top.File("board").c_str(), 0777), 0);
  RunOptions options = Keys("5551234567");
  options.arguments = {"-C", "board"};
  RunResult run = RunProgram(KitProgram("setphone"), top.path(), options);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(ReadFileBytes(top.File("board/PHONE.DAT")),
            "\x01"
            "5551234567");
  EXPECT_EQ(top.Entries(), std::vector<std::string>{"board"});

  options.arguments = {"--directory=nowhere"};
  run = RunProgram(KitProgram("setphone"), top.path(), options);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "setphone: --directory nowhere: not found\n");
  EXPECT_EQ(top.Entries(), std::vector<std::string>{"board"});
}

TEST(PipedKeys, TenDigitsMakeTheRecord) {
  TempDir board;
  RunResult run = RunProgram(KitProgram("setphone"), board.path(), Keys("5551234567"));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")),
            "\x01"
            "5551234567");
  EXPECT_EQ(TranscriptLine(run.output, 12),
            "\u2551" + std::string(14, ' ') + "Thank you for the phone number     (555) 123-4567" +
                std::string(13, ' ') + "\u2551");
}

TEST(PipedKeys, TheListBuilderPrintsTheStoredNumber) {
  TempDir board;
  ASSERT_EQ(RunProgram(KitProgram("setphone"), board.path(), Keys("5550142368")).exitCode, 0);
  BoardConfig config;
  config.bbsName = "Sample Board BBS";
  config.areaCount = 0;
  ASSERT_TRUE(WriteBytes(board.File("CONFIGWC.BBS"), EncodeConfig(config)));
  ASSERT_TRUE(WriteBytes(board.File("FILEINFO.DAT"), ""));
  RunOptions options;
  options.unset = {"COMSPEC"};
  ASSERT_EQ(RunProgram(KitProgram("filelist"), board.path(), options).exitCode, 0);
  std::string list = ReadFileBytes(board.File("ZEVEZOD.DAT"));
  std::string phoneLine =
      "\xBA" + std::string(16, ' ') + "Phone: (555) 014-2368" + std::string(40, ' ') + "\xBA\r\n";
  EXPECT_NE(list.find(phoneLine), std::string::npos) << list;
}

// PHONE.DAT holds the one record setphone writes, or nothing. A file of any other size is no
// file setphone wrote: the list builder ends with run-time error 100, the previous list kept,
// rather than print a number no one stored; setphone, which never reads the old file, mends
// it with the next number.
TEST(PipedKeys, ADamagedPhoneFileStopsTheListUntilANewNumberIsStored) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string line;  // filelist's on standard error
  };
  const std::string record = EncodePhone("5559999999");
  const std::string cutShort = "filelist: {board}: PHONE.DAT ends inside a record";
  const Case cases[] = {
      {"a piece of a record", record.substr(0, 4), cutShort},
      {"a record and a byte", record + "x", cutShort},
      {"two records", record + record,
       "filelist: {board}: PHONE.DAT: holds more than the one record of the phone number"},
      {"445 records and a piece", Repeat(record, 445) + record.substr(0, 10), cutShort},
  };
  const std::string previousList = "the previous list\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board;
    ASSERT_TRUE(WriteBoard(SampleBoard(), board.path()));
    ASSERT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), previousList));
    ASSERT_TRUE(WriteBytes(board.File("PHONE.DAT"), c.bytes));
    RunResult list = RunProgram(KitProgram("filelist"), board.path(), NoComspec());
    EXPECT_EQ(list.exitCode, 100);
    EXPECT_EQ(list.errors, NamingBoard(c.line + " (run-time error 100)\n", board.path()));
    EXPECT_EQ(ReadFileBytes(board.File("ZEVEZOD.DAT")), previousList);

    RunResult stored = RunProgram(KitProgram("setphone"), board.path(), Keys("5550142368"));
    EXPECT_EQ(stored.exitCode, 0) << stored.errors;
    EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")), EncodePhone("5550142368"));
    list = RunProgram(KitProgram("filelist"), board.path(), NoComspec());
    EXPECT_EQ(list.exitCode, 0) << list.errors;
    EXPECT_NE(ReadFileBytes(board.File("ZEVEZOD.DAT")).find("Phone: (555) 014-2368"),
              std::string::npos);
  }
}

// Giving up, or input that ends before the tenth digit (setphone </dev/null), leaves the stored
// number exactly as it was, or no file where there was none.
TEST(PipedKeys, GivingUpLeavesTheStoredNumberAsItWas) {
  struct Case {
    const char* what;
    std::string keys;
    int exitCode;
  };
  const Case cases[] = {
      {"Esc and Y", "12\x1bY", 0},
      {"no keys at all", "", 100},
      {"keys that end before the tenth digit", "555", 100},
  };
  for (const Case& c : cases) {
    for (bool stored : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (stored ? ", a stored number" : ", no number yet"));
      TempDir board;
      if (stored) {
        ASSERT_TRUE(WriteBytes(board.File("PHONE.DAT"), EncodePhone("5559999999")));
      }
      const std::vector<std::string> before = Snapshot(board);
      RunResult run = RunProgram(KitProgram("setphone"), board.path(), Keys(c.keys));
      EXPECT_EQ(run.exitCode, c.exitCode);
      EXPECT_EQ(Snapshot(board), before);
      if (c.exitCode == 100) {
        EXPECT_NE(run.output.find("Runtime error 100 at "), std::string::npos) << run.output;
        EXPECT_EQ(run.errors, NamingBoard("setphone: {board}: standard input ended (run-time "
                                          "error 100)\n",
                                          board.path()));
      }
    }
  }
}

// The board's delete command for an old PHONE.DAT runs only once the ten digits are in, just
// before the new file takes the old one's place, and never against a symbolic link.
TEST(PipedKeys, TheDeleteCommandRunsOnlyJustBeforeTheNewNumberReplacesTheOld) {
  TempDir board;
  RunOptions options = Keys("5550001111");
  options.unset.clear();
  options.environment = {{"COMSPEC", WriteRecordingInterpreter(board, "rm -f PHONE.DAT")}};
  RunResult run = RunProgram(KitProgram("setphone"), board.path(), options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(FileExists(board.File("calls.txt"))) << "no old file, no command";

  // Given up: the command is not run, the number stays.
  options.input = "12\x1bY";
  run = RunProgram(KitProgram("setphone"), board.path(), options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(FileExists(board.File("calls.txt"))) << "no number, no command";
  EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")), EncodePhone("5550001111"));

  options.input = "5550002222";
  run = RunProgram(KitProgram("setphone"), board.path(), options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFileBytes(board.File("calls.txt")), "[/C][delete][phone.dat]\n");
  EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")), EncodePhone("5550002222"));

  // A PHONE.DAT that is a link: the file it points to gets the number, the link stays, and the
  // command, which would delete the link, is not run.
  ASSERT_EQ(unlink(board.File("calls.txt").c_str()), 0);
  ASSERT_EQ(rename(board.File("PHONE.DAT").c_str(), board.File("number").c_str()), 0);
  ASSERT_EQ(symlink("number", board.File("PHONE.DAT").c_str()), 0);
  options.input = "5550003333";
  run = RunProgram(KitProgram("setphone"), board.path(), options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(FileExists(board.File("calls.txt")));
  struct stat info;
  ASSERT_EQ(lstat(board.File("PHONE.DAT").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays";
  EXPECT_EQ(ReadFileBytes(board.File("number")), EncodePhone("5550003333"));
}

// The ways a run can fail on the board's side, each reported with its cause and none leaving a
// mess: standard output closed (PHONE.DAT must not get its descriptor), a file-size limit, a
// PHONE.DAT that is no file, keys that run out (another user's link:
// ALinkOfAnotherUserIsNotFollowed).
TEST(PipedKeys, FailuresAreReportedWithTheirCause) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&, RunOptions&)> prepare;
    int exitCode;
    std::string errors;
    std::string phone;  // PHONE.DAT afterwards (or the file a link points to)
  };
  const std::string record =
      "\x01"
      "5551234567";
  const Case cases[] = {
      {"standard output closed", [](const TempDir&, RunOptions& o) { o.outputClosed = true; }, 0,
       "", record},
      {"a file-size limit", [](const TempDir&, RunOptions& o) { o.fileSizeLimit = 5; }, 101,
       "setphone: {board}: PHONE.DAT: the file-size limit was reached (run-time error 101)\n",
       "<missing>"},
      {"PHONE.DAT a directory",
       [](const TempDir& d, RunOptions&) { mkdir(d.File("PHONE.DAT").c_str(), 0777); }, 5,
       "setphone: {board}: PHONE.DAT: is not a regular file (run-time error 5)\n",
       ""},  // the directory, left as it was, reads as no bytes
      {"keys run out", [](const TempDir&, RunOptions& o) { o.input = "555"; }, 100,
       "setphone: {board}: standard input ended (run-time error 100)\n", "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board;
    RunOptions options = Keys("5551234567");
    c.prepare(board, options);
    RunResult run = RunProgram(KitProgram("setphone"), board.path(), options);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.errors, NamingBoard(c.errors, board.path()));
    EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")), c.phone);
  }
}

TEST(PipedKeys, ALinkOfAnotherUserIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
  TempDir board;
  ASSERT_TRUE(WriteBytes(board.File("precious"), "not a phone number"));
  ASSERT_EQ(symlink("precious", board.File("PHONE.DAT").c_str()), 0);
  ASSERT_EQ(lchown(board.File("PHONE.DAT").c_str(), 4242, 4242), 0);
  RunOptions options = Keys("5551234567");
  options.unset.clear();
  options.environment = {{"COMSPEC", WriteRecordingInterpreter(board)}};
  RunResult run = RunProgram(KitProgram("setphone"), board.path(), options);
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_EQ(run.errors, NamingBoard("setphone: {board}: PHONE.DAT: is a symbolic link of another "
                                    "user, not followed (run-time error 5)\n",
                                    board.path()));
  EXPECT_EQ(ReadFileBytes(board.File("precious")), "not a phone number");
  EXPECT_FALSE(FileExists(board.File("calls.txt"))) << "not handed to the delete command";
  // Nothing was drawn: the report comes alone.
  EXPECT_TRUE(run.output.starts_with("Runtime error 005 at ")) << run.output;
  EXPECT_EQ(SplitLines(run.output).size(), 1u) << run.output;
}

// Whether `screen` shows the entry screen whole: the frame's top and bottom edges and the
// prompt with the mask, as a terminal of at least 80 x 25 shows them.
bool ShowsTheEntryScreen(const std::string& screen, const std::string& mask) {
  std::vector<std::string> rows = SplitLines(screen);
  std::string prompt = "\u2551" + std::string(14, ' ') +
                       "Please enter the BBS Phone Number : " + mask + std::string(13, ' ') +
                       "\u2551";
  return rows.size() >= 24 && rows[0].empty() && rows[1] == kFrameTopRow && rows[11] == prompt &&
         rows[23] == kFrameBottomRow;
}

// setphone in a real 80 x 25 terminal on a board with a stored number (Session), the entry on
// the screen before each test's keys.
class TypedKeys : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(run_.Entering()); }
  bool Ended() { return WaitForFile(board_.File("done")); }
  void ExpectEnded(int exitCode, const std::string& phone) { run_.ExpectEnded(exitCode, phone); }
  // Row `row` of the screen (1-based), as captured.
  std::string ScreenRow(int row) { return TranscriptLine(terminal_->Capture(), row); }

  Session run_;
  TempDir& board_ = run_.board;
  TmuxSession* terminal_ = &run_.terminal;
};

TEST_F(TypedKeys, DigitsBackspaceAltDigitAndAnIgnoredArrow) {
  terminal_->SendKeys({"-l", "554"});
  terminal_->SendKeys({"BSpace"});
  terminal_->SendKeys({"Up"});
  terminal_->SendKeys({"M-b"});  // Alt+B: scan code 48, which the entry takes as "0"
  std::string screen = terminal_->WaitFor("(550)");
  EXPECT_NE(screen.find("(550)   -"), std::string::npos) << screen;
  EXPECT_EQ(terminal_->Cursor(), "56,11") << "on slot 4, after the ')'";
  terminal_->SendKeys({"-l", "1234567"});
  ExpectEnded(0, EncodePhone("5501234567"));
  EXPECT_NE(ScreenRow(12).find("Thank you for the phone number     (550) 123-4567"),
            std::string::npos);
}

TEST_F(TypedKeys, AltKeysActAsOnAPc) {
  terminal_->SendKeys({"-l", "55"});
  terminal_->SendKeys({"M-BSpace"});  // 0 and 14: neither a digit nor Backspace nor Esc
  terminal_->SendKeys({"M-,"});       // 0 and 51, the code of "3"
  std::string screen = terminal_->WaitFor("(553)");
  EXPECT_NE(screen.find("(553)   -"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("PREPARING"), std::string::npos) << "no exit question: " << screen;
  EXPECT_EQ(terminal_->Cursor(), "56,11");
  terminal_->SendKeys({"M-]"});  // 0 and 27, the code of Esc
  screen = terminal_->WaitFor("[Y/N]?");
  ASSERT_NE(screen.find("DO YOU STILL WISH TO EXIT [Y/N]?"), std::string::npos) << screen;
  terminal_->SendKeys({"n"});
  terminal_->SendKeys({"-l", "1234567"});
  ExpectEnded(0, EncodePhone("5531234567"));
}

TEST_F(TypedKeys, AShrinkAndGrowBetweenTwoKeysBringsTheWholeScreenBack) {
  terminal_->SendKeys({"-l", "55"});
  terminal_->WaitFor("(55 )");
  terminal_->Resize(80, 18);
  terminal_->Resize(80, 25);
  std::string screen = terminal_->WaitUntil(
      [](const std::string& shown) { return ShowsTheEntryScreen(shown, "(55 )   -    "); });
  EXPECT_TRUE(ShowsTheEntryScreen(screen, "(55 )   -    ")) << "without another key:\n" << screen;
  EXPECT_EQ(terminal_->Cursor(), "54,11");
  terminal_->SendKeys({"-l", "51234567"});
  ExpectEnded(0, EncodePhone("5551234567"));
}

TEST_F(TypedKeys, EscWithAPauseThenYesLeaves) {
  terminal_->SendKeys({"-l", "12"});
  terminal_->SendKeys({"Escape"});
  std::string screen = terminal_->WaitFor("[Y/N]?");
  ASSERT_NE(screen.find("DO YOU STILL WISH TO EXIT [Y/N]?"), std::string::npos) << screen;
  usleep(300000);
  terminal_->SendKeys({"y"});
  ExpectEnded(0, kStoredNumber);
  EXPECT_EQ(ScreenRow(10).find("PREPARING"), std::string::npos) << "the inside is cleared";
}

// While the entry is open the stored number stays, for a list built meanwhile too; Ctrl-C
// ends the entry and leaves it as it was.
TEST_F(TypedKeys, TheStoredNumberStaysDuringTheEntryAndAfterCtrlC) {
  terminal_->SendKeys({"-l", "55"});
  terminal_->WaitFor("(55 )");
  BoardConfig config;
  config.areaCount = 0;
  ASSERT_TRUE(WriteBytes(board_.File("CONFIGWC.BBS"), EncodeConfig(config)));
  ASSERT_TRUE(WriteBytes(board_.File("FILEINFO.DAT"), ""));
  ASSERT_EQ(RunProgram(KitProgram("filelist"), board_.path(), NoComspec()).exitCode, 0);
  EXPECT_NE(ReadFileBytes(board_.File("ZEVEZOD.DAT")).find("Phone: (555) 987-6543"),
            std::string::npos);
  terminal_->SendKeys({"C-c"});
  ExpectEnded(255, kStoredNumber);
  // The ^C stays in the field; the line that says what became of the run comes below the frame.
  std::vector<std::string> lines = terminal_->History();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(),
            NamingBoard("setphone: {board}: ended by Ctrl-Break; the stored number is kept",
                        board_.path()));
  EXPECT_NE(lines[lines.size() - 2].find("\u255c"), std::string::npos) << "below the frame";
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.find("(55^C") != line.npos; }),
            lines.end());
}

TEST(TypedKeysWithScreenToAFile, TheEntryShowsOnTheTerminalAndTheFileGetsTheFinalScreen) {
  TempDir board;
  TmuxSession terminal(
      board.path(), "unset COMSPEC; " + KitProgram("setphone") + " > screen.txt" + kRecordTheEnd);
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(ShowsTheEntryScreen(terminal.WaitFor("(   )   -"), "(   )   -    "))
      << terminal.Capture();
  terminal.SendKeys({"-l", "555"});  // no Enter: each key counts as it comes
  EXPECT_TRUE(ShowsTheEntryScreen(terminal.WaitFor("(555)"), "(555)   -    "));
  terminal.SendKeys({"-l", "1234567"});
  ASSERT_TRUE(WaitForFile(board.File("done")));
  EXPECT_EQ(ReadFileBytes(board.File("rc.txt")), "0\n");
  EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")),
            "\x01"
            "5551234567");
  std::string transcript = ReadFileBytes(board.File("screen.txt"));
  EXPECT_NE(transcript.find("(555) 123-4567"), std::string::npos);
  // Nothing echoed, nothing left over: the terminal shows just the final screen.
  EXPECT_EQ(terminal.Capture(), transcript);
  ExpectTerminalSane(board.path());
}

TEST(UntakenTerminal, ARunEndingBeforeTheScreenLeavesTheTerminalAsItWas) {
  TempDir board;
  ASSERT_EQ(mkdir(board.File("PHONE.DAT").c_str(), 0755), 0);  // cannot be created as a file
  TmuxSession terminal(board.path(), "unset COMSPEC; echo the line above; " +
                                         KitProgram("setphone") + kRecordTheEnd);
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(WaitForFile(board.File("done")));
  EXPECT_EQ(ReadFileBytes(board.File("rc.txt")), "5\n");
  std::vector<std::string> lines = terminal.History();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "the line above") << "not cleared away";
  EXPECT_TRUE(lines[1].starts_with("Runtime error 005 at "))
      << "at the shell's cursor: " << lines[1];
  EXPECT_EQ(lines[2], NamingBoard("setphone: {board}: PHONE.DAT: is not a regular file (run-time "
                                  "error 5)",
                                  board.path()));
  // On the rows after them: the last line takes as many as the terminal wrapped it onto.
  EXPECT_EQ(terminal.Cursor(), "0," + std::to_string(2 + (lines[2].size() + 79) / 80));
  ExpectTerminalSane(board.path());
}

TEST(SmallTerminal, TheShellsNextOutputGoesBelowTheFrame) {
  TempDir board;
  TmuxSession terminal(board.path(),
                       "unset COMSPEC; " + KitProgram("setphone") + "; printf next" + kRecordTheEnd,
                       80, 24);
  ASSERT_TRUE(terminal.started());
  terminal.WaitFor("(   )   -");
  terminal.SendKeys({"-l", "5551234567"});
  ASSERT_TRUE(WaitForFile(board.File("done")));
  std::vector<std::string> rows = SplitLines(terminal.Capture());
  ASSERT_EQ(rows.size(), 24u);
  // At the end the part shown followed the cursor to row 25: the screen's rows 2 to 25, the
  // frame's bottom edge whole. The thank-you row follows as a line of its own, which scrolls
  // the top edge away, and then the shell.
  EXPECT_EQ(rows[0], "\u2551" + std::string(76, ' ') + "\u2551");
  EXPECT_EQ(rows[21], kFrameBottomRow);
  EXPECT_EQ(rows[22], "Thank you for the phone number     (555) 123-4567");
  EXPECT_EQ(rows[23], "next");
  ExpectTerminalSane(board.path());
}

// In a session that started setphone through a shell writing its process id to pid.txt:
// waits for the entry, types "12" and returns the id once the digits show; 0 when the entry
// did not come.
pid_t TwoDigitsTyped(TmuxSession& terminal, const TempDir& board) {
  if (!terminal.started()) return 0;
  terminal.WaitFor("(   )   -");
  terminal.SendKeys({"-l", "12"});
  if (terminal.WaitFor("(12 )").find("(12 )") == std::string::npos) return 0;
  return std::stoi(ReadFileBytes(board.File("pid.txt")));
}

// ... and leaves the stored number as it was: a closed terminal (SIGHUP) too.
TEST(Signals, OneThatEndsTheRunHandsTheTerminalBackAsItWas) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGSEGV}) {
    TempDir board;
    ASSERT_TRUE(WriteBytes(board.File("PHONE.DAT"), kStoredNumber));
    TmuxSession terminal(board.path(),
                         "unset COMSPEC; ulimit -c 0; stty -g > before.txt; "
                         "sh -c 'echo $$ > pid.txt; exec " +
                             KitProgram("setphone") +
                             "'; status=$?; stty -g > after.txt; (exit $status)" + kRecordTheEnd);
    const pid_t pid = TwoDigitsTyped(terminal, board);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_TRUE(WaitForFile(board.File("done")));
    EXPECT_EQ(ReadFileBytes(board.File("rc.txt")), std::to_string(128 + sig) + "\n");
    EXPECT_EQ(ReadFileBytes(board.File("after.txt")), ReadFileBytes(board.File("before.txt")))
        << strsignal(sig);
    EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")), kStoredNumber) << strsignal(sig);
    ExpectTerminalSane(board.path());
  }
}

TEST(Signals, AStopFromOutsideHandsTheTerminalBackUntilTheContinue) {
  TempDir board;
  // A shell with job control, as an operator's: it records the modes while the program is
  // stopped, then continues it in the foreground.
  TmuxSession terminal(board.path(), "unset COMSPEC; set -m; sh -c 'echo $$ > pid.txt; exec " +
                                         KitProgram("setphone") +
                                         "'; stty -a > stopped.txt; touch stopped; fg" +
                                         kRecordTheEnd);
  const pid_t pid = TwoDigitsTyped(terminal, board);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(WaitForFile(board.File("stopped")));
  std::string modes = " " + ReadFileBytes(board.File("stopped.txt"));
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
  EXPECT_NE(modes.find(" icanon "), std::string::npos) << modes;
  std::string screen = terminal.WaitUntil([](const std::string& shown) {
    return ShowsTheEntryScreen(shown, "(12 )   -    ") && shown.find("sh -c") == std::string::npos;
  });
  EXPECT_TRUE(ShowsTheEntryScreen(screen, "(12 )   -    ")) << "drawn whole again:\n" << screen;
  EXPECT_EQ(screen.find("sh -c"), std::string::npos) << "the shell's lines drawn over";
  terminal.SendKeys({"-l", "34567890"});
  ASSERT_TRUE(WaitForFile(board.File("done")));
  EXPECT_EQ(ReadFileBytes(board.File("rc.txt")), "0\n");
  EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")),
            "\x01"
            "1234567890");
  ExpectTerminalSane(board.path());
}

}  // namespace
