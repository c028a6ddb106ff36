// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Fault sweeps: a program's run on the in-memory host repeated with one fault at a time, for
// every kind of host operation, every error that really happens to it and every operation of
// that kind a clean run makes; and repeated with a Ctrl-Break just before each operation. Each
// run goes in a child process (RunForked), which tells what the run left of the board, and the
// test holds that to the one promise of both programs: the complete new version of the file in
// place, or the previous files byte for byte, and nothing left over.
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/console.h"
#include "testing/memory_host.h"
#include "testing/test_support.h"

// The errors that really happen to the operations of a run: a refusal, a read-only disk, too
// many open files, a file gone, a failing disk, a full disk, a quota, a file-size limit.
inline constexpr int kSweptErrors[] = {EACCES, EROFS, EMFILE, ENOENT, EIO, ENOSPC, EDQUOT, EFBIG};

struct SweptFault {
  HostOp op;
  int nth;  // among all the run's operations of this kind, from 1
  int err;
};

// What a swept run left of the board.
struct SweepOutcome {
  // The replaced file's bytes by the label the sweep knows them by ("old", "new" ...), "none"
  // when no name of the file is there, "other" for any other bytes; " under another name" is
  // added when the file stands under a name other than the one it had (or would get).
  std::string file;
  // Every other file byte for byte, and no name more or less: as before the run, or as the
  // clean run left them (a board that changes its own files while the run goes on).
  bool othersKept = false;
  int deleteCommands = 0;  // programs run
  int openReplacements = 0;
  bool caretShown = false;  // "^C" on the screen
  std::string log;          // MemoryHost::log
};

// One run of a program to sweep, made afresh for every run with its board in Host().
class SweptRun {
 public:
  virtual ~SweptRun() = default;
  virtual MemoryHost& Host() = 0;
  virtual const Console& Screen() = 0;
  // The program's run, to its end; the exit code when it returns.
  virtual int Go() = 0;
};

// What every swept run of a board must leave.
struct SweepPromise {
  bool oldFile = true;  // the board has an old file: "old" is what stays, else "none"
  // The command interpreter's delete command deletes; the old file must still be there after
  // a failure in the very step that puts the new version in place.
  bool deletingCommand = false;
  // What standard error says of a run that a Ctrl-Break ended once the new version was in
  // place, and of one it ended before.
  std::string inPlaceNote;
  std::string stoppedNote;
  // For a run that ended otherwise than the promise foresees (exit code 0 and "new", a
  // run-time error and the previous files): checks it and returns true when the program
  // allows that end (filelist's notices), false to hold it to the promise.
  std::function<bool(const SweptFault&, const ForkedRun&, const SweepOutcome&)> otherEnd;
  // How many other new files (a list's forms) are put in place just before the file, each
  // closed and renamed first: a Ctrl-Break in those steps keeps the previous file, with the
  // others new, and standard error says so with `othersInPlaceNote`.
  int othersFirst = 0;
  std::string othersInPlaceNote = "";
};

class FaultSweep {
 public:
  // `make` makes a run; the sweep replaces the board file `lowerName`, which stands under
  // `name` before the run (or would get that name). A clean run is made first: it must end
  // with exit code 0, and what it leaves of the file is labelled "new". `labels` are the other
  // bytes the file may hold, by their labels ("old" ...).
  FaultSweep(std::function<std::unique_ptr<SweptRun>()> make, std::string lowerName,
             std::string name, std::vector<std::pair<std::string, std::string>> labels);

  // Every run of the sweep, each held to `promise`:
  //   - with each of Faults(): exit code 0, the new version in place, the other files as they
  //     were; or a run-time error with the previous files byte for byte, the delete command
  //     run only in the step that puts the new version in place (and with a deleting command
  //     perhaps no file after a failure in that very step);
  //   - with a Ctrl-Break before each operation of the clean run: exit code 255 and "^C"; a
  //     break before the last look at the old file keeps the previous files, a later one ends
  //     with the new version in place (the delete command run for an old file); either says
  //     so, once, on standard error (inPlaceNote, stoppedNote).
  void ExpectEveryRunToKeep(const SweepPromise& promise) const;

  // For every kind of operation and every error of kSweptErrors, the 1st to the last
  // operation of that kind the clean run made; and one past the last, which must change
  // nothing.
  std::vector<SweptFault> Faults() const;
  // How many operations of kind `op` the clean run made.
  int Count(HostOp op) const { return counts_.at(op); }
  // A run with `fault` planned.
  std::pair<ForkedRun, SweepOutcome> RunWith(const SweptFault& fault) const;
  // A run with a Ctrl-Break just before operation `nth` (from 1) of kind `op`.
  std::pair<ForkedRun, SweepOutcome> RunWithBreakBefore(HostOp op, int nth) const;

 private:
  std::pair<ForkedRun, SweepOutcome> Run(const std::function<void(MemoryHost&)>& plan) const;
  void ExpectEveryFaultToKeep(const SweepPromise& promise) const;
  void ExpectEveryCtrlBreakToKeep(const SweepPromise& promise) const;

  std::function<std::unique_ptr<SweptRun>()> make_;
  std::string lowerName_;
  std::string name_;
  std::vector<std::pair<std::string, std::string>> labels_;
  std::map<std::string, std::string> before_;      // every file of the board before a run
  std::map<std::string, std::string> cleanAfter_;  // ... and after the clean run
  std::map<HostOp, int> counts_;
};

// The board's delete command in `host`, deleting as it is asked ("/C delete zevezod.dat"
// removes every name of ZEVEZOD.DAT).
void DeleteAsAsked(MemoryHost& host);
