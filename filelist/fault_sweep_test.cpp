// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Every fault a run of the list builder can meet, one at a time (testing/fault_sweep.h): for
// every kind of host operation, every error that really happens and every operation of that
// kind the run makes, the run with that one operation failing, and with a Ctrl-Break coming
// just before it. Each run must end with exit code 0 and the complete new list in place, or
// with another exit code and the previous files byte for byte; nothing is left over.
#include "testing/fault_sweep.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "filelist/list_runs.h"

namespace {

// A board to sweep, with a previous list or none, and a command interpreter whose delete
// command removes the old list or only records that it was asked.
struct SweptBoard {
  const char* what;
  Board board;
  bool oldList;
  bool deletingCommand;
};

// More than one view of the database per pass and more than one write of the list.
Board LargeBoard() {
  Board board = SampleBoard();
  board.config.areaNames = {"General Utilities", "Games", "Text"};
  board.config.areaCount = 3;
  std::vector<FileEntry> files;
  for (int i = 0; i < 2500; ++i) {
    FileEntry entry = board.files[i % 2];
    entry.areaLetter = std::string(1, static_cast<char>('A' + i % 3));
    files.push_back(entry);
  }
  board.files = files;
  return board;
}

const SweptBoard kSweptBoards[] = {
    {"the sample board", SampleBoard(), true, false},
    {"no list yet", SampleBoard(), false, false},
    {"a large board, the delete command deleting", LargeBoard(), true, true},
};

class SweptListRun : public SweptRun {
 public:
  explicit SweptListRun(const SweptBoard& swept, const Board& board) : run_(board) {
    if (swept.oldList) run_.host.Put("ZEVEZOD.DAT", kOldList);
    run_.host.environment["COMSPEC"] = "C:\\COMMAND.COM";
    if (swept.deletingCommand) DeleteAsAsked(run_.host);
  }
  MemoryHost& Host() override { return run_.host; }
  const Console& Screen() override { return run_.console; }
  int Go() override { return run_.Run(); }

 private:
  ListRun run_;
};

FaultSweep SweepOf(const SweptBoard& swept) {
  // The list a run makes when PHONE.DAT is missing, as a failed open may report it.
  Board noPhone = swept.board;
  noPhone.phone.clear();
  ListRun withoutPhone(noPhone);
  EXPECT_EQ(withoutPhone.Run(), 0);
  return FaultSweep(
      [&swept] { return std::make_unique<SweptListRun>(swept, swept.board); }, "zevezod.dat",
      "ZEVEZOD.DAT",
      {{"old", kOldList}, {"without the phone line", withoutPhone.List()}, {"empty", ""}});
}

// A notice builds no list: the previous one stays as it was, or, where there was none, the
// empty list takes the name. And a PHONE.DAT reported missing leaves the phone line out.
bool IsAnEndOfTheListBuilder(const SweptBoard& swept, const SweptFault& f, const ForkedRun& end,
                             const SweepOutcome& o) {
  if (end.exitCode == kNoListBuilt) {
    EXPECT_EQ(o.file, swept.oldList ? "old" : "empty");
    EXPECT_TRUE(o.othersKept);
    EXPECT_EQ(o.deleteCommands, 0);
    EXPECT_EQ(o.openReplacements, 0);
    EXPECT_EQ(end.output, "");
    EXPECT_NE(o.log.find("; the list was not rebuilt\n"), std::string::npos) << o.log;
    return true;
  }
  return end.exitCode == 0 && o.file == "without the phone line" && f.op == HostOp::kOpen &&
         f.err == ENOENT;
}

TEST(FaultSweep, EveryFaultAndEveryCtrlBreakLeaveTheNewListOrThePreviousFiles) {
  for (const SweptBoard& swept : kSweptBoards) {
    SCOPED_TRACE(swept.what);
    SweepOf(swept).ExpectEveryRunToKeep(
        {swept.oldList, swept.deletingCommand,
         ": the new list was already in place when Ctrl-Break ended the run",
         [&swept](const SweptFault& f, const ForkedRun& end, const SweepOutcome& o) {
           return IsAnEndOfTheListBuilder(swept, f, end, o);
         }});
  }
}

}  // namespace
