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
  std::vector<std::string> rows = SplitLines(terminal.Capture());
  ASSERT_GE(rows.size(), 17u);
  EXPECT_NE(rows[13].find("Wildcat Test Drive Version: 1.10"), std::string::npos);
  // The window stayed the frame's inside: the report stands where the summary left the
  // cursor, at the start of the row below it.
  EXPECT_NE(rows[15].find("\u2551Runtime error 100 at "), std::string::npos) << rows[15];
  ExpectTerminalSane(board.path());
}

}  // namespace
