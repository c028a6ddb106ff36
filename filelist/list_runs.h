// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// What the list builder's tests share: the texts its status screen shows, the previous list
// they put in place to see whether a run keeps it, and the list builder run in this process on
// a board held in memory.
#pragma once

#include <functional>
#include <string>

#include "filelist/file_list.h"
#include "testing/fake_clock.h"
#include "testing/memory_host.h"
#include "testing/test_support.h"

inline const std::string kClosingMessage = "Finished, and thank you for using Quorvane Software";
inline const std::string kVersionNoticeText = "This program works with the test drive version only";
inline const std::string kFileInfoNoticeText = "The file FILEINFO.DAT was not found";
inline const std::string kConfigNoticeText = "The file CONFIGWC.BBS was not found";
inline const std::string kFileInfoRefusedText = "The file FILEINFO.DAT could not be opened";
inline const std::string kConfigRefusedText = "The file CONFIGWC.BBS could not be opened";
inline const std::string kOldList = "the previous list\r\n";

// One run of the list builder on the board in `host`, with the clock at the sample list's
// date and time (SampleClock). The board is put into `host` first, by the constructor or by
// the test itself.
struct ListRun {
  // `device`, when given, is shown the console's screen as the run goes.
  explicit ListRun(ConsoleDevice* device = nullptr);
  explicit ListRun(const Board& board, ConsoleDevice* device = nullptr);

  // The run in this process, for a run that reaches its end; returns its exit code.
  int Run();
  // The run in a child process, for a run that may end through the run-time error routine or
  // Ctrl-Break; `describe` tells, in the child, what the run left (ForkedRun::state).
  ForkedRun RunToTheEnd(const std::function<std::string()>& describe);
  // What a run that reaches its end leaves as ZEVEZOD.DAT, under whichever name it has.
  std::string List() const;

  MemoryHost host;
  Console console;
  FakeClock clock = SampleClock();
  FileList program{console, clock, host};
};
