// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Faults against a whole run of the list builder, on a board held in memory: every file
// operation of the run failing with the errors that really happen, and the database changing
// between and during the passes. Each row says how the run ends, what the screen shows last,
// whether the list was replaced or the previous one kept, and what standard error names.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>

#include "filelist/list_runs.h"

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
  std::string errorLine;  // the end of standard error: file and cause
};

// The sample board has two records in two areas. Its run opens FILEINFO.DAT once and takes
// its size three times (the open, pass 1, pass 2), reads each file in one view, and writes
// the small list out in one write when it is put in place.
const FaultRow kFaultRows[] = {
    {"FILEINFO.DAT refused", HostOp::kOpen, "FILEINFO.DAT", 1, EACCES, 1, 7, 15,
     kFileInfoRefusedText, List::kKept, ""},
    {"no handle for FILEINFO.DAT", HostOp::kOpen, "FILEINFO.DAT", 1, EMFILE, 1, 7, 15,
     kFileInfoRefusedText, List::kKept, ""},
    {"FILEINFO.DAT gone", HostOp::kOpen, "FILEINFO.DAT", 1, ENOENT, 1, 7, 15, kFileInfoNoticeText,
     List::kKept, ""},
    {"CONFIGWC.BBS refused", HostOp::kOpen, "CONFIGWC.BBS", 1, EACCES, 1, 7, 15, kConfigRefusedText,
     List::kKept, ""},
    {"no handle for PHONE.DAT", HostOp::kOpen, "PHONE.DAT", 1, EMFILE, 4, 12, 1, "", List::kKept,
     ": PHONE.DAT: too many open files (run-time error 4)"},
    {"PHONE.DAT refused", HostOp::kOpen, "PHONE.DAT", 1, EACCES, 5, 12, 1, "", List::kKept,
     ": PHONE.DAT: access denied (run-time error 5)"},
    {"old list unreadable: taken as none", HostOp::kOpen, "ZEVEZOD.DAT", 1, EACCES, 0, 15, 10,
     kClosingMessage, List::kReplaced, ""},
    {"CONFIGWC.BBS read", HostOp::kRead, "CONFIGWC.BBS", 1, EIO, 162, 12, 1, "", List::kKept,
     ": CONFIGWC.BBS: an input/output error (run-time error 162)"},
    {"PHONE.DAT read", HostOp::kRead, "PHONE.DAT", 1, EIO, 162, 12, 1, "", List::kKept,
     ": PHONE.DAT: an input/output error (run-time error 162)"},
    {"first pass read", HostOp::kRead, "FILEINFO.DAT", 1, EIO, 162, 15, 10, kInFirstArea,
     List::kKept, ": FILEINFO.DAT: an input/output error (run-time error 162)"},
    {"second pass read", HostOp::kRead, "FILEINFO.DAT", 2, EIO, 162, 15, 10, kInSecondArea,
     List::kKept, ": FILEINFO.DAT: an input/output error (run-time error 162)"},
    {"second pass size", HostOp::kSize, "FILEINFO.DAT", 3, EIO, 162, 15, 10, kInFirstArea,
     List::kKept, ": FILEINFO.DAT: an input/output error (run-time error 162)"},
    {"new list refused", HostOp::kBegin, "ZEVEZOD.DAT", 1, EACCES, 5, 12, 1, "", List::kKept,
     ": ZEVEZOD.DAT: access denied (run-time error 5)"},
    {"new list on a read-only disk", HostOp::kBegin, "ZEVEZOD.DAT", 1, EROFS, 5, 12, 1, "",
     List::kKept, ": ZEVEZOD.DAT: the file system is read-only (run-time error 5)"},
    {"no room for a new list", HostOp::kBegin, "ZEVEZOD.DAT", 1, ENOSPC, 101, 12, 1, "",
     List::kKept, ": ZEVEZOD.DAT: no space left on the device (run-time error 101)"},
    {"no handle for the new list", HostOp::kBegin, "ZEVEZOD.DAT", 1, EMFILE, 4, 12, 1, "",
     List::kKept, ": ZEVEZOD.DAT: too many open files (run-time error 4)"},
    {"final write-out, disk full", HostOp::kWrite, "ZEVEZOD.DAT", 1, ENOSPC, 101, 15, 10,
     kInSecondArea, List::kKept, ": ZEVEZOD.DAT: no space left on the device (run-time error 101)"},
    {"final write-out, quota", HostOp::kWrite, "ZEVEZOD.DAT", 1, EDQUOT, 101, 15, 10, kInSecondArea,
     List::kKept, ": ZEVEZOD.DAT: the disk quota is used up (run-time error 101)"},
    {"final write-out, size limit", HostOp::kWrite, "ZEVEZOD.DAT", 1, EFBIG, 101, 15, 10,
     kInSecondArea, List::kKept,
     ": ZEVEZOD.DAT: the file-size limit was reached (run-time error 101)"},
    {"final write-out, disk error", HostOp::kWrite, "ZEVEZOD.DAT", 1, EIO, 162, 15, 10,
     kInSecondArea, List::kKept, ": ZEVEZOD.DAT: an input/output error (run-time error 162)"},
    {"sync, disk error", HostOp::kSync, "ZEVEZOD.DAT", 1, EIO, 162, 15, 10, kInSecondArea,
     List::kKept, ": ZEVEZOD.DAT: an input/output error (run-time error 162)"},
    {"sync, disk full", HostOp::kSync, "ZEVEZOD.DAT", 1, ENOSPC, 101, 15, 10, kInSecondArea,
     List::kKept, ": ZEVEZOD.DAT: no space left on the device (run-time error 101)"},
    {"close, quota", HostOp::kClose, "ZEVEZOD.DAT", 1, EDQUOT, 101, 15, 10, kInSecondArea,
     List::kKept, ": ZEVEZOD.DAT: the disk quota is used up (run-time error 101)"},
    {"close, disk error", HostOp::kClose, "ZEVEZOD.DAT", 1, EIO, 162, 15, 10, kInSecondArea,
     List::kKept, ": ZEVEZOD.DAT: an input/output error (run-time error 162)"},
    {"rename refused", HostOp::kRename, "ZEVEZOD.DAT", 1, EACCES, 5, 15, 10, kInSecondArea,
     List::kKept, ": ZEVEZOD.DAT: access denied (run-time error 5)"},
    {"rename, disk error", HostOp::kRename, "ZEVEZOD.DAT", 1, EIO, 162, 15, 10, kInSecondArea,
     List::kKept, ": ZEVEZOD.DAT: an input/output error (run-time error 162)"},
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
  // line), then whether the board gained or lost a name, then window row `row` from `column`.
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
      return fate + "|" + (names == namesBefore ? "same names" : "other names") + "|" +
             WindowRow(list.console, row).substr(column - 1);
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
    EXPECT_EQ(end.state, std::string(f.list == List::kKept ? "kept" : "replaced, total: 2") +
                             "|same names|" + WindowLine(f.column, f.text).substr(f.column - 1));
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
  EXPECT_EQ(end.state, "kept|same names|" + WindowLine(10, kInFirstArea).substr(9));
}

// The board rewrites its database while the list is built.
TEST(FaultTable, TheDatabaseChangingUnderTheRun) {
  struct Case {
    const char* what;
    HostOp when;  // before the second pass takes the size, or before its read
    size_t keep;  // the bytes of the database left, or
    bool grow;    // a record of area 2 added instead
    int exitCode;
    std::string state;
  };
  const Case cases[] = {
      {"shrunk between the passes to a record and a piece", HostOp::kSize, 162 + 50, false, 100,
       "kept|same names|" + WindowLine(10, kInSecondArea).substr(9)},
      {"shrunk between the passes to one record", HostOp::kSize, 162, false, 0,
       "replaced, total: 2|same names|" + WindowLine(10, kClosingMessage).substr(9)},
      {"shrunk inside the second pass", HostOp::kRead, 100, false, 100,
       "kept|same names|" + WindowLine(10, kInSecondArea).substr(9)},
      {"grown between the passes: the new record is listed in its area", HostOp::kSize, 0, true, 0,
       "replaced, total: 3|same names|" + WindowLine(10, kClosingMessage).substr(9)},
  };
  const std::string extra = EncodeFileInfo({"LATE.ZIP", "01-01-93", "Came late", "", "B", 0, 1, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultRun run(SampleBoard());
    run.list.host.before = [&](MemoryHost& disk, HostOp op, const std::string& name, int nth) {
      // The second pass: the third look at the database's size, or its second read.
      if (name != "FILEINFO.DAT" || op != c.when || nth != (c.when == HostOp::kSize ? 3 : 2))
        return;
      if (c.grow) {
        disk.files[name]->append(extra);
      } else {
        disk.Shrink(name, c.keep);
      }
    };
    ForkedRun end = run.Run(15, 10);
    EXPECT_EQ(end.exitCode, c.exitCode);
    EXPECT_EQ(end.state, c.state);
  }
}

}  // namespace
