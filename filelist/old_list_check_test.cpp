// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// After a notice no list is built, and the run looks for the old list once more before it lets
// the empty list take the name. A look that fails for any reason but a missing file proves
// nothing about the old list: the run ends with that failure as a run-time error and leaves
// the list's name as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "testing/filelist/list_runs.h"

namespace {

TEST(OldListCheck, AFailedLookAfterANoticeIsARunTimeErrorAndKeepsTheName) {
  struct Case {
    int err;
    int code;
    std::string cause;
  };
  const Case cases[] = {
      {EIO, 162, ": an input/output error"},
      {EMFILE, 4, ": too many open files"},
      {EACCES, 5, ": access denied"},
  };
  for (const Case& c : cases) {
    for (bool oldList : {true, false}) {
      const std::string name = "ZEVEZOD.DAT";
      SCOPED_TRACE(name + c.cause + (oldList ? ", old list" : ", no old list"));
      Board board = SampleBoard();
      board.config.version = "1.00 ";  // the version notice
      ListRun list(board);
      MemoryHost& host = list.host;
      if (oldList) host.Put(name, kOldList);
      // The list's only open is the look after the notice: no delete command came before it.
      host.Fail(HostOp::kOpen, 1, c.err, name);
      ForkedRun run =
          list.RunToTheEnd([&] { return host.Get("ZEVEZOD.DAT") + "|" + host.Get("zevezod.dat"); });
      EXPECT_EQ(run.exitCode, c.code);
      EXPECT_EQ(run.state, oldList ? kOldList + "|<missing>" : "<missing>|<missing>");
      EXPECT_TRUE(run.output.starts_with("Runtime error ")) << run.output;
      EXPECT_TRUE(run.errors.ends_with(": " + name + c.cause + " (run-time error " +
                                       std::to_string(c.code) + ")\n"))
          << run.errors;
    }
  }
}

}  // namespace
