// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Faults against a whole run of the list builder, on a board held in memory: every file
// operation of the run failing with the errors that really happen, and the database changing
// between and during the passes. Each row says how the run ends, what the screen shows last,
// whether the list was replaced or the previous one kept, and what standard error names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "board/record_encoders.h"
#include "testing/filelist/form_runs.h"
#include "testing/filelist/list_runs.h"

namespace {

const std::string kInFirstArea = "Working on file area: General Utilities";
const std::string kInSecondArea = "Working on file area: Games";

enum class List { kKept, kReplaced };

struct FaultRow {
  const char* what;
  HostOp op;
  const char* file;
  int nth;  // among that file's operations of this kind
  int err;
  int exitCode;
  int row;  // a window row of the screen at the end, and what it holds from `column`
  int column;
  std::string text;
  List list;
  std::string errorLine = "";  // the end of standard error, file and cause; "": no such line
  std::string log = "";        // what the run wrote to the logs besides, after the board directory
};

// The sample board has two records, both of the first of its two areas. Its run opens
// FILEINFO.DAT once and takes its size twice (the open, and as the first pass begins), reads
// each file in one view, and writes the small list out in one write when it is put in place.
const FaultRow kFaultRows[] = {
    {.what = "FILEINFO.DAT refused",
     .op = HostOp::kOpen,
     .file = "FILEINFO.DAT",
     .nth = 1,
     .err = EACCES,
     .exitCode = 1,
     .row = 7,
     .column = 15,
     .text = kFileInfoRefusedText,
     .list = List::kKept,
     .log = ": FILEINFO.DAT could not be opened: access denied\n"
            ": the configuration's version was not checked; the list was not rebuilt\n"},
    {.what = "no handle for FILEINFO.DAT",
     .op = HostOp::kOpen,
     .file = "FILEINFO.DAT",
     .nth = 1,
     .err = EMFILE,
     .exitCode = 1,
     .row = 7,
     .column = 15,
     .text = kFileInfoRefusedText,
     .list = List::kKept,
     .log = ": FILEINFO.DAT could not be opened: too many open files\n"
            ": the configuration's version was not checked; the list was not rebuilt\n"},
    {.what = "FILEINFO.DAT gone",
     .op = HostOp::kOpen,
     .file = "FILEINFO.DAT",
     .nth = 1,
     .err = ENOENT,
     .exitCode = 1,
     .row = 7,
     .column = 15,
     .text = kFileInfoNoticeText,
     .list = List::kKept,
     .log = ": FILEINFO.DAT was not found; the list was not rebuilt\n"
            ": the configuration's version was not checked; the list was not rebuilt\n"},
    {.what = "CONFIGWC.BBS refused",
     .op = HostOp::kOpen,
     .file = "CONFIGWC.BBS",
     .nth = 1,
     .err = EACCES,
     .exitCode = 1,
     .row = 7,
     .column = 15,
     .text = kConfigRefusedText,
     .list = List::kKept,
     .log = ": CONFIGWC.BBS could not be opened: access denied\n"
            ": the configuration's version was not checked; the list was not rebuilt\n"},
    {.what = "no handle for PHONE.DAT",
     .op = HostOp::kOpen,
     .file = "PHONE.DAT",
     .nth = 1,
     .err = EMFILE,
     .exitCode = 4,
     .row = 12,
     .column = 1,
     .text = "",
     .list = List::kKept,
     .errorLine = ": PHONE.DAT: too many open files (run-time error 4)"},
    {.what = "PHONE.DAT refused",
     .op = HostOp::kOpen,
     .file = "PHONE.DAT",
     .nth = 1,
     .err = EACCES,
     .exitCode = 5,
     .row = 12,
     .column = 1,
     .text = "",
     .list = List::kKept,
     .errorLine = ": PHONE.DAT: access denied (run-time error 5)"},
    {.what = "old list not to be looked at: no delete command",
     .op = HostOp::kLook,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = EIO,
     .exitCode = 0,
     .row = 15,
     .column = 10,
     .text = kClosingMessage,
     .list = List::kReplaced},
    {.what = "CONFIGWC.BBS read",
     .op = HostOp::kRead,
     .file = "CONFIGWC.BBS",
     .nth = 1,
     .err = EIO,
     .exitCode = 162,
     .row = 12,
     .column = 1,
     .text = "",
     .list = List::kKept,
     .errorLine = ": CONFIGWC.BBS: an input/output error (run-time error 162)"},
    {.what = "PHONE.DAT read",
     .op = HostOp::kRead,
     .file = "PHONE.DAT",
     .nth = 1,
     .err = EIO,
     .exitCode = 162,
     .row = 12,
     .column = 1,
     .text = "",
     .list = List::kKept,
     .errorLine = ": PHONE.DAT: an input/output error (run-time error 162)"},
    {.what = "first pass read",
     .op = HostOp::kRead,
     .file = "FILEINFO.DAT",
     .nth = 1,
     .err = EIO,
     .exitCode = 162,
     .row = 15,
     .column = 10,
     .text = kInFirstArea,
     .list = List::kKept,
     .errorLine = ": FILEINFO.DAT: an input/output error (run-time error 162)"},
    {.what = "second pass read",
     .op = HostOp::kRead,
     .file = "FILEINFO.DAT",
     .nth = 2,
     .err = EIO,
     .exitCode = 162,
     .row = 15,
     .column = 10,
     .text = kInSecondArea,
     .list = List::kKept,
     .errorLine = ": FILEINFO.DAT: an input/output error (run-time error 162)"},
    {.what = "first pass size",
     .op = HostOp::kSize,
     .file = "FILEINFO.DAT",
     .nth = 2,
     .err = EIO,
     .exitCode = 162,
     .row = 15,
     .column = 10,
     .text = "Working on file area:",
     .list = List::kKept,
     .errorLine = ": FILEINFO.DAT: an input/output error (run-time error 162)"},
    {.what = "new list refused",
     .op = HostOp::kBegin,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = EACCES,
     .exitCode = 5,
     .row = 12,
     .column = 1,
     .text = "",
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: access denied (run-time error 5)"},
    {.what = "new list on a read-only disk",
     .op = HostOp::kBegin,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = EROFS,
     .exitCode = 5,
     .row = 12,
     .column = 1,
     .text = "",
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: the file system is read-only (run-time error 5)"},
    {.what = "no room for a new list",
     .op = HostOp::kBegin,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = ENOSPC,
     .exitCode = 101,
     .row = 12,
     .column = 1,
     .text = "",
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: no space left on the device (run-time error 101)"},
    {.what = "no handle for the new list",
     .op = HostOp::kBegin,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = EMFILE,
     .exitCode = 4,
     .row = 12,
     .column = 1,
     .text = "",
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: too many open files (run-time error 4)"},
    {.what = "final write-out, disk full",
     .op = HostOp::kWrite,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = ENOSPC,
     .exitCode = 101,
     .row = 15,
     .column = 10,
     .text = kInSecondArea,
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: no space left on the device (run-time error 101)"},
    {.what = "final write-out, quota",
     .op = HostOp::kWrite,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = EDQUOT,
     .exitCode = 101,
     .row = 15,
     .column = 10,
     .text = kInSecondArea,
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: the disk quota is used up (run-time error 101)"},
    {.what = "final write-out, size limit",
     .op = HostOp::kWrite,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = EFBIG,
     .exitCode = 101,
     .row = 15,
     .column = 10,
     .text = kInSecondArea,
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: the file-size limit was reached (run-time error 101)"},
    {.what = "final write-out, disk error",
     .op = HostOp::kWrite,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = EIO,
     .exitCode = 162,
     .row = 15,
     .column = 10,
     .text = kInSecondArea,
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: an input/output error (run-time error 162)"},
    {.what = "sync, disk error",
     .op = HostOp::kSync,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = EIO,
     .exitCode = 162,
     .row = 15,
     .column = 10,
     .text = kInSecondArea,
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: an input/output error (run-time error 162)"},
    {.what = "sync, disk full",
     .op = HostOp::kSync,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = ENOSPC,
     .exitCode = 101,
     .row = 15,
     .column = 10,
     .text = kInSecondArea,
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: no space left on the device (run-time error 101)"},
    {.what = "close, quota",
     .op = HostOp::kClose,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = EDQUOT,
     .exitCode = 101,
     .row = 15,
     .column = 10,
     .text = kInSecondArea,
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: the disk quota is used up (run-time error 101)"},
    {.what = "close, disk error",
     .op = HostOp::kClose,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = EIO,
     .exitCode = 162,
     .row = 15,
     .column = 10,
     .text = kInSecondArea,
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: an input/output error (run-time error 162)"},
    {.what = "rename refused",
     .op = HostOp::kRename,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = EACCES,
     .exitCode = 5,
     .row = 15,
     .column = 10,
     .text = kInSecondArea,
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: access denied (run-time error 5)"},
    {.what = "rename, disk error",
     .op = HostOp::kRename,
     .file = "ZEVEZOD.DAT",
     .nth = 1,
     .err = EIO,
     .exitCode = 162,
     .row = 15,
     .column = 10,
     .text = kInSecondArea,
     .list = List::kKept,
     .errorLine = ": ZEVEZOD.DAT: an input/output error (run-time error 162)"},
};

// A run of the list builder on a board in memory with a previous list, in a child process.
struct FaultRun {
  ListRun list;
  std::set<std::string> namesBefore;

  explicit FaultRun(const Board& board) : list(board) {
    list.host.Put("ZEVEZOD.DAT", kOldList);
    for (const auto& [name, bytes] : list.host.files) namesBefore.insert(name);
  }

  // The run's end; `state` holds the list's fate ("kept", or "replaced, " and its total
  // line), then whether the board gained or lost a name, then window row `row` from `column`,
  // then the lines written to the logs, each without the board directory.
  ForkedRun Run(int row, int column) {
    return list.RunToTheEnd([&] {
      std::string bytes = list.host.Get("ZEVEZOD.DAT");
      size_t total = bytes.rfind("\r\ntotal: ");
      std::string fate = bytes == kOldList ? "kept"
                         : total != bytes.npos
                             ? "replaced, " + bytes.substr(total + 2, bytes.size() - total - 4)
                             : "changed";
      std::set<std::string> names;
      for (const auto& [name, file] : list.host.files) names.insert(name);
      std::string log = list.host.log;
      for (size_t at = 0; (at = log.find(list.host.directory, at)) != log.npos;)
        log.erase(at, list.host.directory.size());
      return fate + "|" + (names == namesBefore ? "same names" : "other names") + "|" +
             WindowRow(list.console, row).substr(static_cast<size_t>(column - 1)) + "|" + log;
    });
  }
};

TEST(FaultTable, EveryFailingOperationEndsTheRunAndKeepsThePreviousList) {
  for (const FaultRow& f : kFaultRows) {
    SCOPED_TRACE(f.what);
    FaultRun run(SampleBoard());
    run.list.host.Fail(f.op, f.nth, f.err, f.file);
    ForkedRun end = run.Run(f.row, f.column);
    EXPECT_EQ(end.exitCode, f.exitCode);
    EXPECT_EQ(end.state,
              std::string(f.list == List::kKept ? "kept" : "replaced, total: 2") + "|same names|" +
                  WindowLine(f.column, f.text).substr(static_cast<size_t>(f.column - 1)) + "|" +
                  f.log);
    if (f.errorLine.empty()) {
      EXPECT_EQ(end.errors, "");
      EXPECT_EQ(end.output, "");
    } else {
      EXPECT_TRUE(end.errors.ends_with(f.errorLine + "\n")) << end.errors;
      char report[32];
      std::snprintf(report, sizeof report, "Runtime error %03d at ", f.exitCode);
      EXPECT_TRUE(end.output.starts_with(report)) << end.output;
    }
  }
}

// A list longer than the write buffer meets a full disk in the middle of a pass.
TEST(FaultTable, AWriteInTheMiddleOfTheListFails) {
  Board board = SampleBoard();
  board.files.assign(5000, board.files[0]);
  FaultRun run(board);
  run.list.host.Fail(HostOp::kWrite, 1, ENOSPC, "ZEVEZOD.DAT");
  ForkedRun end = run.Run(15, 10);
  EXPECT_EQ(end.exitCode, 101);
  EXPECT_EQ(end.state, "kept|same names|" + WindowLine(10, kInFirstArea).substr(9) + "|");
}

// The sample board in three areas, whose list is written in two passes (filelist/list_parts.h)
// with its files in the first area: each pass reads the database in one view, and the list is
// written out in three writes: the first area's part once it is complete, then, as the list is
// made durable, its beginning and the rest, which wait in the buffer while the parts are
// written so that the list's room is reserved before any of it is written. Early write-outs
// (write-back) come every 100 bytes written.
Board ThreeAreas() {
  Board board = SampleBoard();
  board.config.areaNames = {"General Utilities", "Games", "Communications"};
  board.config.areaCount = 3;
  return board;
}

const std::string kInThirdArea = "Working on file area: Communications";

// Each way a list in two passes can fail ends the run as it would a pass per area: the report,
// the screen where it stopped, the previous list. Some rows change the database in place just
// before the second pass reads it (a file moved to the second area), which makes the run write
// the list anew, a pass per area, in a fresh new version.
TEST(FaultTable, TwoPassesFailAsAPassPerAreaDoes) {
  struct Row {
    const char* what;
    bool changed;
    HostOp op;
    int nth;  // among ZEVEZOD.DAT's or FILEINFO.DAT's operations of this kind
    int err;
    int exitCode;
    std::string text;  // row 15 from column 10
    std::string errorLine;
  };
  const std::string full = ": ZEVEZOD.DAT: no space left on the device (run-time error 101)";
  const std::string io = ": ZEVEZOD.DAT: an input/output error (run-time error 162)";
  const std::string readIo = ": FILEINFO.DAT: an input/output error (run-time error 162)";
  const Row rows[] = {
      {"the first pass's size", false, HostOp::kSize, 2, EIO, 162, "Working on file area:", readIo},
      {"the first pass's read", false, HostOp::kRead, 1, EIO, 162, kInFirstArea, readIo},
      {"the second pass's read", false, HostOp::kRead, 2, EIO, 162, kInFirstArea, readIo},
      {"a part written out", false, HostOp::kWrite, 1, ENOSPC, 101, kInFirstArea, full},
      {"the list's beginning, as the list is made durable", false, HostOp::kWrite, 2, ENOSPC, 101,
       kInThirdArea, full},
      {"the rest, as the list is made durable", false, HostOp::kWrite, 3, EIO, 162, kInThirdArea,
       io},
      {"an early write-out", false, HostOp::kWriteBack, 1, EIO, 162, kInThirdArea, io},
      {"the last early write-out", false, HostOp::kWriteBack, 3, EIO, 162, kInThirdArea, io},
      {"the sync", false, HostOp::kSync, 1, ENOSPC, 101, kInThirdArea, full},
      {"the rename", false, HostOp::kRename, 1, EACCES, 5, kInThirdArea,
       ": ZEVEZOD.DAT: access denied (run-time error 5)"},
      {"changed: the fresh new list refused", true, HostOp::kBegin, 2, EACCES, 5, kInFirstArea,
       ": ZEVEZOD.DAT: access denied (run-time error 5)"},
      {"changed: the fresh list's first pass", true, HostOp::kRead, 3, EIO, 162, kInFirstArea,
       readIo},
      {"changed: the fresh list written out", true, HostOp::kWrite, 2, EIO, 162, kInFirstArea, io},
      {"changed: no failure", true, HostOp::kWrite, 9, EIO, 0, kClosingMessage, ""},
  };
  const std::string moved =
      EncodeFileInfo({"UTILS10.ZIP", "02-01-93", "Disk utilities", "", "B", 5, 202574, 0});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FaultRun run(ThreeAreas());
    MemoryHost& host = run.list.host;
    host.writeBackBytes = 100;
    const char* file =
        r.op == HostOp::kRead || r.op == HostOp::kSize ? "FILEINFO.DAT" : "ZEVEZOD.DAT";
    host.Fail(r.op, r.nth, r.err, file);
    if (r.changed) {
      host.before = [&](MemoryHost& disk, HostOp op, const std::string& name, int nth) {
        if (name == "FILEINFO.DAT" && op == HostOp::kRead && nth == 2)
          disk.files[name]->replace(0, moved.size(), moved);
      };
    }
    ForkedRun end = run.Run(15, 10);
    EXPECT_EQ(end.exitCode, r.exitCode);
    EXPECT_EQ(end.state, std::string(r.exitCode == 0 ? "replaced, total: 2" : "kept") +
                             "|same names|" + WindowLine(10, r.text).substr(9) + "|");
    if (r.errorLine.empty()) {
      EXPECT_EQ(end.errors, "");
    } else {
      EXPECT_TRUE(end.errors.ends_with(r.errorLine + "\n")) << end.errors;
    }
  }
}

// The list in two halves, the second on a thread of its own (filelist/second_half.h): 5,000
// records in three areas, whose first 4,096 are the first half's. Each half reads its records in
// two views a pass, on its own thread, so which read, write or write-out comes when is the
// threads' race; whichever thread meets the failure, the run ends once, with one report, the
// previous list kept and nothing left beside it. A Ctrl-Break comes to the process as a
// terminal sends it, and the program's own thread sees it within a view of either thread.
TEST(FaultTable, TwoHalvesOnTwoThreadsFailOnceAndKeepThePreviousList) {
  struct Row {
    const char* what;
    HostOp op;
    int nth;  // among FILEINFO.DAT's or ZEVEZOD.DAT's operations of this kind; 0 for none
    int err;
    int breakAtRead;  // a Ctrl-Break just before this read of FILEINFO.DAT; 0 for none
    int exitCode;
    std::string errorLine;
  };
  const std::string readIo = ": FILEINFO.DAT: an input/output error (run-time error 162)";
  const std::string full = ": ZEVEZOD.DAT: no space left on the device (run-time error 101)";
  const std::string io = ": ZEVEZOD.DAT: an input/output error (run-time error 162)";
  const Row rows[] = {
      {"a second reader of the database refused", HostOp::kOpen, 3, EMFILE, 0, 4,
       ": FILEINFO.DAT: too many open files (run-time error 4)"},
      {"a read of the first pass", HostOp::kRead, 2, EIO, 0, 162, readIo},
      {"the first pass's last read", HostOp::kRead, 4, EIO, 0, 162, readIo},
      {"a read of the second pass", HostOp::kRead, 6, EIO, 0, 162, readIo},
      {"the second pass's last read", HostOp::kRead, 8, EIO, 0, 162, readIo},
      {"a part's write", HostOp::kWrite, 2, ENOSPC, 0, 101, full},
      {"a later part's write", HostOp::kWrite, 6, EIO, 0, 162, io},
      {"an early write-out", HostOp::kWriteBack, 2, EIO, 0, 162, io},
      {"a Ctrl-Break in the first pass", HostOp::kOpen, 0, 0, 3, 255,
       "ended by Ctrl-Break; the list was not rebuilt, the previous ZEVEZOD.DAT is kept"},
      {"a Ctrl-Break in the second pass", HostOp::kOpen, 0, 0, 7, 255,
       "ended by Ctrl-Break; the list was not rebuilt, the previous ZEVEZOD.DAT is kept"},
      {"no failure", HostOp::kOpen, 0, 0, 0, 0, ""},
  };
  Board board = ThreeAreas();
  const std::vector<FileEntry> two = board.files;
  board.files.clear();
  for (int i = 0; i < 5000; ++i) {
    FileEntry entry = two[static_cast<size_t>(i % 2)];
    entry.areaLetter = std::string(1, static_cast<char>('A' + i % 3));
    board.files.push_back(entry);
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FaultRun run(board);
    MemoryHost& host = run.list.host;
    host.processors = 2;
    run.list.program.halvesFrom = 0;
    host.writeBackBytes = 64 * 1024;
    const char* file =
        r.op == HostOp::kRead || r.op == HostOp::kOpen ? "FILEINFO.DAT" : "ZEVEZOD.DAT";
    if (r.nth > 0) host.Fail(r.op, r.nth, r.err, file);
    int opens = 0;
    host.before = [&](MemoryHost&, HostOp op, const std::string& name, int nth) {
      if (op == HostOp::kOpen && name == "FILEINFO.DAT") opens = nth;
      // To the process, as a terminal sends it: either thread may be making the read.
      if (r.breakAtRead > 0 && op == HostOp::kRead && name == "FILEINFO.DAT" &&
          nth == r.breakAtRead)
        kill(getpid(), SIGINT);
    };
    ForkedRun end = run.list.RunTakingBreaks([&] {
      std::set<std::string> names;
      for (const auto& [name, bytes] : host.files) names.insert(name);
      return std::string(host.Get("ZEVEZOD.DAT") == kOldList ? "kept" : "replaced") +
             (names == run.namesBefore ? ", same names" : ", other names") + ", " +
             std::to_string(opens) + " opens";
    });
    EXPECT_EQ(end.exitCode, r.exitCode);
    // The database opened once, and a reader of it made for each half.
    EXPECT_EQ(end.state,
              std::string(r.exitCode == 0 ? "replaced" : "kept") + ", same names, 3 opens");
    if (r.exitCode == 0) {
      EXPECT_EQ(end.errors, "");
      continue;
    }
    EXPECT_TRUE(end.errors.ends_with(r.errorLine + "\n")) << end.errors;
    // One report, one line, whichever thread met the failure.
    EXPECT_EQ(std::count(end.errors.begin(), end.errors.end(), '\n'), 1) << end.errors;
  }
}

// A Ctrl-Break in the middle of a long pass takes effect before the pass reads on, in a pass
// per area as in the second of two passes: the previous list stays, and "^C" stands under
// the area being written.
TEST(FaultTable, ACtrlBreakInTheMiddleOfAPassEndsItThere) {
  struct Row {
    const char* what;
    Board board;
    int breakAtRead;  // the read of FILEINFO.DAT just before which the break comes
  };
  Row rows[] = {
      {"a pass per area", SampleBoard(), 2},
      {"the second of two passes", ThreeAreas(), 6},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.what);
    r.board.files.assign(5000, r.board.files[0]);  // more than three views of the database
    FaultRun run(r.board);
    int readsAfterTheBreak = -1;
    run.list.host.before = [&](MemoryHost&, HostOp op, const std::string& name, int nth) {
      if (op != HostOp::kRead || name != "FILEINFO.DAT") return;
      if (readsAfterTheBreak >= 0) ++readsAfterTheBreak;
      if (nth == r.breakAtRead) {
        raise(SIGINT);
        readsAfterTheBreak = 0;
      }
    };
    ForkedRun end = run.list.RunTakingBreaks([&] {
      return std::to_string(readsAfterTheBreak) + "|" + run.list.host.Get("ZEVEZOD.DAT") + "|" +
             WindowRow(run.list.console, 15) + "|" + WindowRow(run.list.console, 16);
    });
    EXPECT_EQ(end.exitCode, 255);
    EXPECT_EQ(end.state,
              "0|" + kOldList + "|" + WindowLine(10, kInFirstArea) + "|" + WindowLine(1, "^C"));
  }
}

// The ZIP archive deflated on threads (a list long enough for them) fails as the one stream
// does: a thread that finds no memory, the archive's write or sync while the threads are at
// work, a Ctrl-Break meanwhile. The run ends once, with one report, the previous list and the
// previous archive kept, and nothing left beside them.
TEST(FaultTable, TheZipArchivesThreadsEndTheRunOnceAndKeepThePreviousFiles) {
  struct Row {
    const char* what;
    const ListFormKind& kind;
    HostOp op;
    int nth;  // among the archive's operations of this kind; 0 for none
    int err;
    int breakAtRead;  // a Ctrl-Break just before this read of FILEINFO.DAT; 0 for none
    int exitCode;
    std::string errorLine;
  };
  const Row rows[] = {
      {"a thread without memory", ThreadedZipWithoutMemoryKind(), HostOp::kOpen, 0, 0, 0, 8,
       ": list.zip: not enough memory (run-time error 8)"},
      {"the archive's first write, while they deflate", ThreadedZipKind(), HostOp::kWrite, 1,
       ENOSPC, 0, 101, ": list.zip: no space left on the device (run-time error 101)"},
      {"its last write, as it is made durable", ThreadedZipKind(), HostOp::kWrite, 2, EIO, 0, 162,
       ": list.zip: an input/output error (run-time error 162)"},
      {"its sync", ThreadedZipKind(), HostOp::kSync, 1, EIO, 0, 162,
       ": list.zip: an input/output error (run-time error 162)"},
      {"a Ctrl-Break while they deflate", ThreadedZipKind(), HostOp::kOpen, 0, 0, 3, 255,
       "ended by Ctrl-Break; the list was not rebuilt, the previous ZEVEZOD.DAT is kept; every "
       "form's file is as it was"},
  };
  const std::string oldArchive = "the previous archive";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    FaultRun run(ManyFilesBoard(5000));
    MemoryHost& host = run.list.host;
    host.Put("list.zip", oldArchive);
    run.list.program.formRequests = {{&r.kind, "list.zip"}};
    if (r.nth > 0) host.Fail(r.op, r.nth, r.err, "list.zip");
    int zipWrites = 0;
    host.before = [&](MemoryHost&, HostOp op, const std::string& name, int nth) {
      if (op == HostOp::kWrite && name == "list.zip") ++zipWrites;
      if (r.breakAtRead > 0 && op == HostOp::kRead && name == "FILEINFO.DAT" &&
          nth == r.breakAtRead)
        raise(SIGINT);
    };
    const std::set<std::string> namesBefore = {"CONFIGWC.BBS", "FILEINFO.DAT", "PHONE.DAT",
                                               "ZEVEZOD.DAT", "list.zip"};
    ForkedRun end = run.list.RunTakingBreaks([&] {
      std::set<std::string> names;
      for (const auto& [name, file] : host.files) names.insert(name);
      return std::string(host.Get("ZEVEZOD.DAT") == kOldList ? "list kept" : "list changed") +
             (host.Get("list.zip") == oldArchive ? ", archive kept" : ", archive changed") +
             (names == namesBefore ? ", same names" : ", other names") + ", " +
             std::to_string(zipWrites) + " writes";
    });
    EXPECT_EQ(end.exitCode, r.exitCode);
    EXPECT_TRUE(end.state.starts_with("list kept, archive kept, same names, ")) << end.state;
    EXPECT_TRUE(end.errors.ends_with(r.errorLine + "\n")) << end.errors;
    // One report, one line, whichever thread met the failure.
    EXPECT_EQ(std::count(end.errors.begin(), end.errors.end(), '\n'), 1) << end.errors;
  }
}

// The board rewrites its database while the list is built: every pass reads the records that
// were there as the first pass began, as they stand when they are read. A database found
// shorter ends the run with the previous list kept; any other change is seen at the end of the
// passes, and the list begins again from the first record, so that each file is listed once,
// appended ones too.
TEST(FaultTable, TheDatabaseChangingUnderTheRun) {
  const std::string late = EncodeFileInfo({"LATE.ZIP", "01-01-93", "Came late", "", "B", 0, 1, 0});
  const std::string games =
      EncodeFileInfo({"GAME.ZIP", "01-01-93", "Was a utility", "", "B", 0, 1, 0});
  const std::string changed = "FILEINFO.DAT changed during the run: it became shorter";
  struct Case {
    const char* what;
    std::function<void(MemoryHost::Bytes&)> change;  // before the second pass reads
    int exitCode;
    std::string state;
    std::string errorLine;
  };
  const Case cases[] = {
      {"cut to a record and a piece",
       [](MemoryHost::Bytes& bytes) { bytes.resize(FileInfoRecord::kSize + 50); }, 100,
       "kept|same names|" + WindowLine(10, kInSecondArea).substr(9) + "|", changed},
      {"cut to one record", [](MemoryHost::Bytes& bytes) { bytes.resize(FileInfoRecord::kSize); },
       100, "kept|same names|" + WindowLine(10, kInSecondArea).substr(9) + "|", changed},
      {"truncated and rewritten shorter", [&](MemoryHost::Bytes& bytes) { bytes = late; }, 100,
       "kept|same names|" + WindowLine(10, kInSecondArea).substr(9) + "|", changed},
      {"a record appended: the list begins again and lists it",
       [&](MemoryHost::Bytes& bytes) { bytes += late; }, 0,
       "replaced, total: 3|same names|" + WindowLine(10, kClosingMessage).substr(9) + "|", ""},
      {"a record rewritten in place: the list begins again and lists it once",
       [&](MemoryHost::Bytes& bytes) { bytes.replace(0, games.size(), games); }, 0,
       "replaced, total: 2|same names|" + WindowLine(10, kClosingMessage).substr(9) + "|", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultRun run(SampleBoard());
    run.list.host.before = [&](MemoryHost& disk, HostOp op, const std::string& name, int nth) {
      // Changed where it stands, as a writer that truncates and rewrites the file does.
      if (name == "FILEINFO.DAT" && op == HostOp::kRead && nth == 2) c.change(*disk.files[name]);
    };
    ForkedRun end = run.Run(15, 10);
    EXPECT_EQ(end.exitCode, c.exitCode);
    EXPECT_EQ(end.state, c.state);
    if (c.errorLine.empty()) {
      EXPECT_EQ(end.errors, "");
    } else {
      EXPECT_TRUE(end.errors.ends_with(": " + c.errorLine + " (run-time error 100)\n"))
          << end.errors;
    }
  }
}

}  // namespace
