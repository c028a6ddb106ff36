// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The thread that takes the second half of the database in the list's two passes: it takes no
// signal, it ends when it is stopped, whatever it was doing, and a failure of its own reaches the
// program's thread, which alone reports it.
#include "filelist/second_half.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "testing/filelist/list_runs.h"

namespace {

// A database of `count` records in area A, open as the run opens it, and the second half of it
// (from record 2048) ready to start.
struct Half {
  explicit Half(int count) : run(BoardOf(count)), half(run.program, list, 3) {
    for (int n = 1; n <= kLetteredAreas; ++n)
      run.program.areaLetters[n] = ShortText(std::string(1, static_cast<char>('A' + n - 1)));
    EXPECT_TRUE(database.Open(run.host, "fileinfo.dat", FileInfoRecord::kSize, Access::kRead).ok());
    EXPECT_TRUE(database.Share(half.records(), 2048).ok());
    EXPECT_TRUE(list.BeginReplacing(run.host, "zevezod.dat").ok());
  }
  static Board BoardOf(int count) {
    Board board = SampleBoard();
    board.files.assign(static_cast<size_t>(count), board.files[0]);
    return board;
  }
  ListRun run;
  RecordFile database;
  TextFile list;
  SecondHalf half;
};

TEST(SecondHalf, ItsThreadBlocksEverySignalAndEndsWhenStopped) {
  ASSERT_TRUE(OtherThreads().empty());
  Half h(3000);
  ASSERT_TRUE(h.half.Start());
  // It sizes its half and then waits for the parts to be placed.
  int views = 0;
  ASSERT_TRUE(h.half.WaitSized([&] { ++views; }).ok());
  EXPECT_EQ(h.half.parts().SizedEntries(1), 3000 - 2048);
  const std::vector<std::string> others = OtherThreads();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(SignalsReaching(others[0]), std::vector<int>{}) << "signals reach the thread";
  sigset_t now;
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  EXPECT_FALSE(sigismember(&now, SIGINT)) << "this thread's own mask changed";
  h.half.Stop();
  EXPECT_TRUE(OtherThreads().empty()) << "the thread did not end";
}

// A read that fails on the thread stops it there; the failure is handed over, and the thread
// says so (Failed) for the other half to stop too.
TEST(SecondHalf, AFailureOnItsThreadIsHandedOver) {
  Half h(5000);
  h.run.host.Fail(HostOp::kRead, 1, EIO, "FILEINFO.DAT");
  ASSERT_TRUE(h.half.Start());
  const Status sized = h.half.WaitSized([] {});
  EXPECT_EQ(sized.code(), StatusFromErrno(EIO).code());
  EXPECT_EQ(sized.subject(), "FILEINFO.DAT");
  EXPECT_TRUE(h.half.Failed());
  h.half.Stop();
  EXPECT_TRUE(OtherThreads().empty());
}

}  // namespace
