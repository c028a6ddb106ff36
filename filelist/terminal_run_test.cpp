// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The list builder in a real terminal, 80 x 25 or smaller: what the operator sees, and the
// terminal as it is left afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/filelist/list_runs.h"

namespace {

// In a folder that is no board: the notices stand in the frame, and their lines on standard
// error, which is the same terminal, wait until the terminal is handed back and then follow
// the frame, in the order the notices came, each whole.
TEST(TerminalRun, FrameInBoxCharactersWithTheNoticesLinesBelowIt) {
  TempDir board;
  std::string command = KitProgram("filelist") + kRecordTheEnd;
  TmuxSession terminal(board.path(), command);
  ASSERT_TRUE(terminal.started()) << "tmux could not start";
  ASSERT_TRUE(WaitForFile(board.File("done")));

  std::vector<std::string> expected = {"", kFrameTopRow};
  for (int row = 1; row <= 21; ++row) {
    const std::string text = row == 7    ? kFileInfoNoticeText
                             : row == 9  ? kConfigNoticeText
                             : row == 11 ? kVersionNoticeText
                                         : "";
    expected.push_back("\u2551" + WindowLine(text.empty() ? 1 : 15, text) + "\u2551");
  }
  expected.push_back(kFrameBottomRow);
  for (const char* line : {"FILEINFO.DAT was not found; the list was not rebuilt",
                           "CONFIGWC.BBS was not found; the list was not rebuilt",
                           "the configuration's version was not checked; the list was not rebuilt"})
    expected.push_back(NamingBoard("filelist: {board}: ", board.path()) + line);
  EXPECT_EQ(terminal.History(), expected);
  // The cursor waits on the row below the last line, where the next prompt goes.
  EXPECT_EQ(terminal.Cursor(), "0,24");

  EXPECT_EQ(ReadFileBytes(board.File("rc.txt")), "1\n") << "no list was built";
  ExpectTerminalSane(board.path());
}

TEST(TerminalRun, RunTimeErrorReportFollowsTheScreenOnASaneTerminal) {
  TempDir board;
  BoardConfig config;
  config.version = "1.10 ";
  ASSERT_TRUE(WriteBytes(board.File("CONFIGWC.BBS"), EncodeConfig(config) + "fragment"));
  ASSERT_TRUE(WriteBytes(board.File("FILEINFO.DAT"), ""));
  std::string command = "unset COMSPEC; " + KitProgram("filelist") + kRecordTheEnd;
  TmuxSession terminal(board.path(), command);
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(WaitForFile(board.File("done")));

  EXPECT_EQ(ReadFileBytes(board.File("rc.txt")), "100\n");
  // The report and the line on standard error follow the screen on lines of their own below
  // the frame, and the screen is as the run left it. The cursor waits on the line after them.
  const std::vector<std::string> lines = terminal.History();
  ASSERT_EQ(lines.size(), 26u) << terminal.Capture();
  EXPECT_EQ(lines[1], kFrameTopRow);
  EXPECT_NE(lines[13].find("\u2551         Wildcat Test Drive Version: 1.10"), std::string::npos)
      << lines[13];
  EXPECT_EQ(lines[23], kFrameBottomRow);
  EXPECT_TRUE(lines[24].starts_with("Runtime error 100 at ")) << lines[24];
  EXPECT_EQ(lines[25],
            NamingBoard("filelist: {board}: CONFIGWC.BBS ends inside a record (run-time error 100)",
                        board.path()));
  EXPECT_EQ(terminal.Cursor(), "0,24");
  ExpectTerminalSane(board.path());
}

// On a terminal smaller than the screen, the screen's text rows follow the hand-back as plain
// lines, in the screen's order: the notices and the closing message are read whole there,
// wrapped by the terminal, however little of the frame the terminal showed.
TEST(TerminalRun, OnASmallerTerminalTheScreensTextFollowsTheHandBack) {
  struct Case {
    const char* what;
    bool sample;  // the sample board, else an empty directory
    int columns, rows;
    int exitCode;
    std::vector<std::string> lines;  // the last the run leaves, in order
  };
  const Case cases[] = {
      {"notices, a row too few",
       false,
       80,
       24,
       1,
       {kFileInfoNoticeText, kConfigNoticeText, kVersionNoticeText}},
      {"notices, 40 x 12",
       false,
       40,
       12,
       1,
       {kFileInfoNoticeText, kConfigNoticeText, kVersionNoticeText}},
      {"the closing message, 40 x 12",
       true,
       40,
       12,
       0,
       {"Wildcat Test Drive Version: 1.10", "Total File areas: 2", kClosingMessage}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board;
    if (c.sample) {
      ASSERT_TRUE(WriteBoard(SampleBoard(), board.path()));
    }
    TmuxSession terminal(board.path(), "unset COMSPEC; " + KitProgram("filelist") + kRecordTheEnd,
                         c.columns, c.rows);
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(WaitForFile(board.File("done")));
    EXPECT_EQ(ReadFileBytes(board.File("rc.txt")), std::to_string(c.exitCode) + "\n");
    // The lines are the last the terminal shows, each from column 1 (wrapped by the terminal
    // where they are longer than a row), and the notices' lines of standard error after them.
    std::vector<std::string> expected = c.lines;
    if (!c.sample) {
      for (const char* line : {"FILEINFO.DAT was not found; the list was not rebuilt",
                               "CONFIGWC.BBS was not found; the list was not rebuilt",
                               "the configuration's version was not checked; the list was not "
                               "rebuilt"})
        expected.push_back(NamingBoard(std::string("filelist: {board}: ") + line, board.path()));
    }
    const std::vector<std::string> lines = terminal.History();
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - static_cast<long>(expected.size()), lines.end()),
        expected);
    ExpectTerminalSane(board.path());
  }
}

// filelist on a pseudo-terminal named `term` in the locale of `environment`, on the sample
// board with its first area named "Café" in code page 437; the run's byte log.
std::string SampleRunOnTerminal(const std::string& term,
                                std::vector<std::pair<std::string, std::string>> environment) {
  TempDir board;
  Board sample = SampleBoard();
  sample.config.areaNames[0] = "Caf\x82";
  if (!WriteBoard(sample, board.path())) return "<no board>";
  RunOptions options = NoComspec();
  options.environment = std::move(environment);
  options.environment.emplace_back("TERM", term);
  PtySession terminal(KitProgram("filelist"), board.path(), options);
  return terminal.Wait() == 0 ? terminal.log() : "<failed>";
}

// A terminal that cannot be drawn on still shows the final screen: -q silences a run only
// without a terminal.
TEST(TerminalRun, QuietChangesNothingOnATerminalThatCannotBeDrawnOn) {
  TempDir board;
  ASSERT_TRUE(WriteBoard(SampleBoard(), board.path()));
  RunOptions options = NoComspec();
  options.arguments = {"-q"};
  options.environment = {{"TERM", "dumb"}, {"LC_ALL", "C.UTF-8"}};
  PtySession terminal(KitProgram("filelist"), board.path(), options);
  ASSERT_EQ(terminal.Wait(), 0);
  EXPECT_NE(terminal.log().find("Finished, and thank you"), std::string::npos) << terminal.log();
}

TEST(TerminalRun, TheScreenGoesOutInTheTerminalsOwnCharacterSet) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string encoding;
    std::string cafe;    // the area name as the terminal is sent it
    std::string corner;  // the frame's top-left corner as the terminal shows it
  };
  const Case cases[] = {
      {"UTF-8", {{"LC_ALL", "C.UTF-8"}}, "utf-8", "Caf\xc3\xa9", "\u2553"},
      {"Latin-1", Latin1Locale(), "latin-1", "Caf\xe9", "\u250c"},
      {"C", {{"LC_ALL", "C"}}, "ascii", "Caf?", "\u250c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = SampleRunOnTerminal("xterm", c.environment);
    EXPECT_NE(log.find(c.cafe), std::string::npos) << log;
    ReplayedScreen screen = ReplayScreen(log, 80, 25, c.encoding);
    ASSERT_TRUE(screen.ok);
    EXPECT_TRUE(screen.rows[1].starts_with(c.corner)) << screen.rows[1];
    EXPECT_NE(screen.rows[16].find("Finished, and thank you"), std::string::npos);
  }
}

TEST(TerminalRun, ItsScreensTakeFewBytes) {
  const std::vector<std::string> updates =
      ScreenUpdates(SampleRunOnTerminal("xterm", {{"LC_ALL", "C.UTF-8"}}));
  ASSERT_GE(updates.size(), 3u);
  // The first draws the frame and the first notice or summary; the last, before the hand-back,
  // the closing message.
  const std::string& first = updates.front();
  const std::string& last = updates[updates.size() - 2];
  RecordProperty("first", static_cast<int>(first.size()));
  RecordProperty("last", static_cast<int>(last.size()));
  EXPECT_LE(first.size(), 1100u);
  EXPECT_LE(last.size(), 150u);
  EXPECT_NE(last.find("Finished"), std::string::npos) << last;
}

}  // namespace
