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

#include "board/record_encoders.h"
#include "testing/filelist/form_runs.h"
#include "testing/filelist/list_runs.h"

namespace {

// A board to sweep, with a previous list or none, and a command interpreter whose delete
// command removes the old list or only records that it was asked; and a change the board makes
// to its database in place just before the read `changeAt` of FILEINFO.DAT, if any.
struct SweptBoard {
  const char* what;
  Board board;
  bool oldList;
  bool deletingCommand;
  int changeAt = 0;
  std::string changed = "";  // the database's first bytes from then on
  // A form asked for besides the list, written to LIST.ZIP; none when null.
  const ListFormKind* form = nullptr;
  // The two passes shared with a thread (filelist/second_half.h), on two processors.
  bool halves = false;
};

// Asks `program` for `swept`'s form, if any, and its halves.
void AskForTheForm(const SweptBoard& swept, FileList& program, MemoryHost& host) {
  if (swept.form) program.formRequests = {{swept.form, "LIST.ZIP"}};
  if (swept.halves) {
    host.processors = 2;
    program.halvesFrom = 0;
  }
}

// Puts `swept`'s change of the database into `host`.
void ChangeAsSwept(const SweptBoard& swept, MemoryHost& host) {
  if (swept.changeAt == 0) return;
  host.before = [&swept](MemoryHost& disk, HostOp op, const std::string& name, int nth) {
    if (op == HostOp::kRead && name == "FILEINFO.DAT" && nth == swept.changeAt)
      disk.files[name]->replace(0, swept.changed.size(), swept.changed);
  };
}

// More than one view of the database per pass and more than one write of the list; in three
// areas, written in two passes. From 4,096 files, enough for two halves.
Board LargeBoard(int count = 2500) {
  Board board = SampleBoard();
  board.config.areaNames = {"General Utilities", "Games", "Text"};
  board.config.areaCount = 3;
  std::vector<FileEntry> files;
  for (int i = 0; i < count; ++i) {
    FileEntry entry = board.files[static_cast<size_t>(i % 2)];
    entry.areaLetter = std::string(1, static_cast<char>('A' + i % 3));
    files.push_back(entry);
  }
  board.files = files;
  return board;
}

// The first of LargeBoard's files moved to its second area just before the second of two
// passes reads it: the list is written anew, a pass per area.
const std::string kMoved =
    EncodeFileInfo({"UTILS10.ZIP", "02-01-93", "Disk utilities", "", "B", 5, 202574, 0});

const SweptBoard kSweptBoards[] = {
    {"the sample board", SampleBoard(), true, false},
    {"no list yet", SampleBoard(), false, false},
    {"a large board, the delete command deleting", LargeBoard(), true, true},
    {"a large board whose database changes between the two passes", LargeBoard(), true, false, 3,
     kMoved},
    // Every failure and Ctrl-Break while the ZIP archive's threads deflate it.
    {"a long list and its ZIP archive, deflated on threads", ManyFilesBoard(5000), true, false, 0,
     "", &ThreadedZipKind()},
    // Every failure and Ctrl-Break while two threads share the passes, and the database changed
    // just before the first half's second pass reads it (the fifth read: two views a half).
    {"a large board in two halves on two threads", LargeBoard(5000), true, true, 0, "", nullptr,
     true},
    {"a large board in two halves whose database changes between the passes", LargeBoard(5000),
     true, false, 5, kMoved, nullptr, true},
};

class SweptListRun : public SweptRun {
 public:
  explicit SweptListRun(const SweptBoard& swept, const Board& board) : run_(board) {
    if (swept.oldList) run_.host.Put("ZEVEZOD.DAT", kOldList);
    run_.host.environment["COMSPEC"] = "C:\\COMMAND.COM";
    if (swept.deletingCommand) DeleteAsAsked(run_.host);
    ChangeAsSwept(swept, run_.host);
    AskForTheForm(swept, run_.program, run_.host);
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
  ChangeAsSwept(swept, withoutPhone.host);
  AskForTheForm(swept, withoutPhone.program, withoutPhone.host);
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
    const FaultSweep sweep = SweepOf(swept);
    // A changed database begins a second new list, a pass per area, and, since the database
    // was not at the end what it was at the start, a third from the first record on; every
    // operation of each is swept too.
    EXPECT_EQ(sweep.Count(HostOp::kBegin), swept.changeAt ? 3 : swept.form ? 2 : 1);
    if (swept.board.files.size() > 100) {
      EXPECT_GT(sweep.Count(HostOp::kWriteBack), 1) << "the early write-outs are not swept";
    }
    sweep.ExpectEveryRunToKeep(
        {swept.oldList, swept.deletingCommand,
         ": the new list was already in place when Ctrl-Break ended the run",
         std::string(
             swept.oldList
                 ? "ended by Ctrl-Break; the list was not rebuilt, the previous "
                   "ZEVEZOD.DAT is kept"
                 : "ended by Ctrl-Break; the list was not rebuilt; there is no ZEVEZOD.DAT") +
             (swept.form ? "; every form's file is as it was\n" : "\n"),
         [&swept](const SweptFault& f, const ForkedRun& end, const SweepOutcome& o) {
           return IsAnEndOfTheListBuilder(swept, f, end, o);
         },
         swept.form ? 1 : 0,
         "LIST.ZIP: the new forms were already in place when Ctrl-Break ended the run; the list "
         "ZEVEZOD.DAT was not replaced\n"});
  }
}

}  // namespace
