// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The list builder in a real 80 x 25 terminal: what the operator sees, and the terminal as it
// is left afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filelist/list_runs.h"

namespace {

TEST(TerminalRun, FrameInBoxCharactersAndTheTerminalSaneAfterwards) {
  TempDir board;
  std::string command = KitProgram("filelist") + kRecordTheEnd;
  TmuxSession terminal(board.path(), command);
  ASSERT_TRUE(terminal.started()) << "tmux could not start";
  ASSERT_TRUE(WaitForFile(board.File("done")));

  std::vector<std::string> rows = SplitLines(terminal.Capture());
  ASSERT_GE(rows.size(), 24u);
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1], kFrameTopRow);
  EXPECT_EQ(rows[2], "\u2551" + std::string(76, ' ') + "\u2551");
  EXPECT_EQ(rows[8], "\u2551" + WindowLine(15, kFileInfoNoticeText) + "\u2551");
  EXPECT_EQ(rows[23], kFrameBottomRow);
  // The program left the cursor at column 1 of row 25, where the next prompt goes.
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
  // the frame: the terminal scrolls up two rows for them, and the screen is as the run left
  // it. The cursor waits on the line after them.
  const std::string screen = terminal.Capture();
  std::vector<std::string> rows = SplitLines(screen);
  ASSERT_GE(rows.size(), 24u) << screen;
  EXPECT_NE(rows[11].find("\u2551         Wildcat Test Drive Version: 1.10"), std::string::npos)
      << screen;
  EXPECT_EQ(rows[21], kFrameBottomRow) << screen;
  EXPECT_TRUE(rows[22].starts_with("Runtime error 100 at ")) << screen;
  EXPECT_EQ(rows[23], "filelist: CONFIGWC.BBS ends inside a record (run-time error 100)");
  EXPECT_EQ(terminal.Cursor(), "0,24");
  ExpectTerminalSane(board.path());
}

}  // namespace
