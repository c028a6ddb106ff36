// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// What setphone's terminal tests share: a run in a real terminal (tmux) on a board that holds
// a stored number.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testing/test_support.h"

// The number a board holds before a run.
inline const std::string kStoredNumber = EncodePhone("5559876543");

// setphone in a real 80 x 25 terminal on a board holding kStoredNumber, run by `before`
// (shell text ending in a command that starts it) and followed by `after`; the exit code and
// the terminal modes are kept in files when it ends.
class Session {
 public:
  explicit Session(const std::string& after = "", const std::string& before = "", int columns = 80,
                   int rows = 25)
      : stored(WriteBytes(board.File("PHONE.DAT"), kStoredNumber)),
        terminal(board.path(),
                 "unset COMSPEC; " + before + KitProgram("setphone") + after + kRecordTheEnd,
                 columns, rows) {}
  // The entry is on the screen.
  bool Entering() {
    return stored && terminal.started() &&
           terminal.WaitFor("(   )   -").find("(   )   -") != std::string::npos;
  }
  // The run ended with exit code `exitCode`, PHONE.DAT holding `phone` under that name, and
  // the terminal as it was found.
  void ExpectEnded(int exitCode, const std::string& phone) {
    ASSERT_TRUE(WaitForFile(board.File("done")));
    EXPECT_EQ(ReadFileBytes(board.File("rc.txt")), std::to_string(exitCode) + "\n");
    EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")), phone);
    EXPECT_FALSE(FileExists(board.File("phone.dat"))) << "replaced under its own name";
    ExpectTerminalSane(board.path());
  }
  // Sends `key` once every key sent before it has been read, and a person's 30 ms later.
  void TypeFast(const std::string& key) {
    ASSERT_TRUE(terminal.WaitUntilRead());
    usleep(30000);
    terminal.SendKeys({"-l", key});
  }

  TempDir board;
  bool stored;
  TmuxSession terminal;
};
