// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// What the list builder's tests share: the texts its status screen shows, the previous list
// they put in place to see whether a run keeps it, and the list builder run in this process on
// a board held in memory.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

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

// The names of a board directory that holds the four board files and `others`, in the order
// of a directory's sorted entries (TempDir::Entries): `others` are given in that order, and
// sort after the board's upper-case names.
inline std::vector<std::string> BoardFilesAnd(std::initializer_list<std::string> others = {}) {
  std::vector<std::string> names = {"CONFIGWC.BBS", "FILEINFO.DAT", "PHONE.DAT", "ZEVEZOD.DAT"};
  names.insert(names.end(), others);
  return names;
}

// Keeps row 15 of the status window, the progress row, each time the screen is brought up to
// date, with the number of reads of the database made by then (`*reads`; 0 without it).
class ProgressRecorder : public ConsoleDevice {
 public:
  Status Present(const Console& console) override;
  Status Finish(const Console&) override { return {}; }
  // The rows kept that name an area ("Working on file area: ..."), in turn.
  std::vector<std::string> AreaRows() const;
  // The same, each with its number of reads.
  std::vector<std::pair<std::string, int>> AreaRowsAndReads() const;

  const int* reads = nullptr;
  std::vector<std::pair<std::string, int>> rows;
};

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
  // The same with the program's signal handlers in the child, so that a SIGINT raised during
  // the run is a Ctrl-Break as in a real run.
  ForkedRun RunTakingBreaks(const std::function<std::string()>& describe);
  // What a run that reaches its end leaves as ZEVEZOD.DAT, under whichever name it has.
  std::string List() const;

  MemoryHost host;
  Console console;
  FakeClock clock = SampleClock();
  FileList program{console, clock, host};
};
