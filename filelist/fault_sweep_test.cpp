// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Every fault a run of the list builder can meet, one at a time: for every kind of host
// operation, every error that really happens and every operation of that kind the run makes,
// the run with that one operation failing, and with a Ctrl-Break coming just before it. Each
// run must leave the board in one of two states: exit code 0 and the complete new list in
// place, or another exit code and the previous files byte for byte. Nothing is left over.
#include <gtest/gtest.h>
#include <strings.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "filelist/list_runs.h"
#include "platform/runtime/signals.h"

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

// The board, a clean run of it, and runs of it with one fault or one Ctrl-Break.
class Sweep {
 public:
  explicit Sweep(const SweptBoard& swept) : swept_(swept) {
    ListRun clean(swept.board);
    Prepare(clean.host);
    before_ = Contents(clean.host);
    EXPECT_EQ(clean.Run(), 0);
    faults_ = FaultsToSweep(clean.host);
    for (HostOp op : kHostOps) counts_[op] = clean.host.Count(op);

    Board noPhone = swept.board;
    noPhone.phone.clear();
    ListRun withoutPhone(noPhone);
    EXPECT_EQ(withoutPhone.Run(), 0);
    labels_ = {{"old", kOldList},
               {"new", clean.List()},
               {"new without the phone line", withoutPhone.List()},
               {"empty", ""}};
  }

  const std::vector<SweptFault>& Faults() const { return faults_; }
  int Count(HostOp op) const { return counts_.at(op); }

  // One run, with `fault` planned, or a Ctrl-Break just before operation `breakAt` (from 1)
  // of kind `breakOp`.
  std::pair<ForkedRun, SweepOutcome> Run(const SweptFault* fault, HostOp breakOp = HostOp::kOpen,
                                         int breakAt = 0) const {
    ListRun run(swept_.board);
    Prepare(run.host);
    if (fault) run.host.Fail(fault->op, fault->nth, fault->err);
    if (breakAt) {
      run.host.before = [breakOp, breakAt, seen = 0](MemoryHost&, HostOp op, const std::string&,
                                                     int) mutable {
        if (op == breakOp && ++seen == breakAt) raise(SIGINT);
      };
    }
    ForkedRun end = RunForked(
        [&] {
          InstallSignalHandlers();
          return run.program.Run();
        },
        [&] {
          SweepOutcome outcome =
              DescribeSweptRun(run.host, before_, "zevezod.dat",
                               swept_.oldList ? "ZEVEZOD.DAT" : "zevezod.dat", labels_);
          for (int row = 1; row <= kScreenRows; ++row)
            outcome.caretShown |= run.console.RowText(row).find("^C") != std::string::npos;
          return outcome.Encode();
        });
    return {end, SweepOutcome::Decode(end.state)};
  }

 private:
  void Prepare(MemoryHost& host) const {
    if (swept_.oldList) host.Put("ZEVEZOD.DAT", kOldList);
    host.environment["COMSPEC"] = "C:\\COMMAND.COM";
    if (swept_.deletingCommand) {
      host.onProgram = [](MemoryHost& board, const std::vector<std::string>& call) {
        std::erase_if(board.files, [&](const auto& file) {
          return strcasecmp(file.first.c_str(), call.back().c_str()) == 0;
        });
      };
    }
  }

  const SweptBoard& swept_;
  std::map<std::string, std::string> before_;  // every file of the board before a run
  std::vector<std::pair<std::string, std::string>> labels_;
  std::vector<SweptFault> faults_;
  std::map<HostOp, int> counts_;  // the operations of the clean run, by kind
};

const SweptBoard kSweptBoards[] = {
    {"the sample board", SampleBoard(), true, false},
    {"no list yet", SampleBoard(), false, false},
    {"a large board, the delete command deleting", LargeBoard(), true, true},
};

const std::string kInPlaceNote =
    ": the new list was already in place when Ctrl-Break ended the run";

bool HasInPlaceNote(const SweepOutcome& outcome) {
  return outcome.log.find(kInPlaceNote) != std::string::npos;
}

// The two states a run may leave. With a delete command that deletes, a failure in the very
// step that puts the new list in place, once the command has removed the old one, leaves
// none: the command is the board's own, and it runs only when the new list is complete.
TEST(FaultSweep, EveryFailingOperationLeavesTheNewListOrThePreviousFiles) {
  for (const SweptBoard& swept : kSweptBoards) {
    const Sweep sweep(swept);
    const std::string previous = swept.oldList ? "old" : "none";
    for (const SweptFault& f : sweep.Faults()) {
      SCOPED_TRACE(std::string(swept.what) + ": " + HostOpName(f.op) + " " + std::to_string(f.nth) +
                   " fails with errno " + std::to_string(f.err));
      auto [end, o] = sweep.Run(&f);
      EXPECT_TRUE(o.othersKept);
      EXPECT_LE(o.deleteCommands, swept.oldList ? 1 : 0);
      EXPECT_FALSE(HasInPlaceNote(o));
      if (end.exitCode == 0) {
        // The phone line goes only when PHONE.DAT was reported missing.
        EXPECT_TRUE(o.file == "new" || (o.file == "new without the phone line" &&
                                        f.op == HostOp::kOpen && f.err == ENOENT))
            << o.file;
        EXPECT_EQ(o.openReplacements, 0);
        if (f.nth > sweep.Count(f.op)) {
          EXPECT_EQ(o.file, "new") << "no fault, the clean run";
        }
      } else if (end.exitCode == kNoListBuilt) {
        // A notice: the previous list as it was, or, where there was none, the empty list.
        EXPECT_EQ(o.file, swept.oldList ? "old" : "empty");
        EXPECT_EQ(o.deleteCommands, 0);
        EXPECT_EQ(o.openReplacements, 0);
        EXPECT_EQ(end.output, "");
      } else {
        // A run-time error.
        const bool inInstall = f.op == HostOp::kClose || f.op == HostOp::kRename;
        EXPECT_TRUE(o.file == previous || (swept.deletingCommand && inInstall &&
                                           o.deleteCommands == 1 && o.file == "none"))
            << o.file << ", exit code " << end.exitCode;
        // The delete command ran only for a complete list, just before it was put in place.
        if (o.deleteCommands) {
          EXPECT_TRUE(inInstall) << end.errors;
        }
        EXPECT_NE(end.exitCode, 255);
        EXPECT_TRUE(end.output.starts_with("Runtime error ")) << end.output;
      }
    }
  }
}

// A Ctrl-Break just before any operation of the run ends it with exit code 255. One that comes
// before the last look at the old list (the look before the delete command) keeps the previous
// files; one that comes later, when nothing is left to do but to put the complete list in
// place, ends the run with the new list and a line in the logs that says so.
TEST(FaultSweep, ACtrlBreakBeforeEveryOperationLeavesTheNewListOrThePreviousFiles) {
  for (const SweptBoard& swept : kSweptBoards) {
    const Sweep sweep(swept);
    for (HostOp op : kHostOps) {
      for (int nth = 1; nth <= sweep.Count(op); ++nth) {
        SCOPED_TRACE(std::string(swept.what) + ": Ctrl-Break before " + HostOpName(op) + " " +
                     std::to_string(nth));
        auto [end, o] = sweep.Run(nullptr, op, nth);
        EXPECT_EQ(end.exitCode, 255);
        EXPECT_TRUE(o.othersKept);
        EXPECT_TRUE(o.caretShown);
        const bool lastSteps = op == HostOp::kLook || op == HostOp::kClose || op == HostOp::kRename;
        EXPECT_EQ(o.file, lastSteps ? "new" : swept.oldList ? "old" : "none");
        EXPECT_EQ(HasInPlaceNote(o), lastSteps) << o.log;
        EXPECT_EQ(o.deleteCommands, lastSteps && swept.oldList ? 1 : 0);
      }
    }
  }
}

}  // namespace
