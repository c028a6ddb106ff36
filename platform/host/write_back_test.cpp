// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The early write-out of a new version: its thread starts with the first write-out, takes no
// signal, keeps the first failure for Finish, and is gone after Finish.
#include "platform/host/write_back.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/test_support.h"

namespace {

class WriteBackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)OtherThreads();  // the sanitizer's own threads known before the test makes any
    fd_ = open(dir_.File("new").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override { close(fd_); }

  TempDir dir_;
  int fd_ = -1;
};

TEST_F(WriteBackTest, StartsWithTheFirstWriteOutAndEndsWithFinish) {
  ASSERT_EQ(OtherThreads().size(), 0u);
  WriteBack writeBack(fd_, 4096);
  ASSERT_EQ(write(fd_, std::string(8192, 'x').data(), 8192), 8192);
  writeBack.Written(4095);
  EXPECT_EQ(OtherThreads().size(), 0u) << "a thread before the first write-out";
  writeBack.Written(1);
  EXPECT_EQ(OtherThreads().size(), 1u);
  writeBack.Written(4096);
  EXPECT_EQ(writeBack.Finish(), 0);
  EXPECT_EQ(OtherThreads().size(), 0u);
  // Nothing more after Finish: the file's last sync is the program's own.
  writeBack.Written(1 << 20);
  EXPECT_EQ(OtherThreads().size(), 0u);
  EXPECT_EQ(writeBack.Finish(), 0);
}

TEST_F(WriteBackTest, TheThreadBlocksEverySignal) {
  WriteBack writeBack(fd_, 1);
  writeBack.Written(1);
  const std::vector<std::string> others = OtherThreads();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(SignalsReaching(others[0]), std::vector<int>{}) << "signals reach the thread";
  // And this thread's own mask is as it was.
  sigset_t now;
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  EXPECT_FALSE(sigismember(&now, SIGINT));
  EXPECT_EQ(writeBack.Finish(), 0);
}

// Waits until `writeBack` has made at least `count` write-outs; false after a minute without.
bool WaitForWriteOuts(WriteBack& writeBack, int count) {
  for (int i = 0; i < 60000 && writeBack.Made() < count; ++i) usleep(1000);
  return writeBack.Made() >= count;
}

// Write-outs of a pipe, which cannot be synced: each one fails with EINVAL.
class WriteBackOnAPipe : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  int fds_[2] = {-1, -1};
};

// A write-out that fails is told once by the kernel: the first failure is what Finish gives,
// however many write-outs came after it, and whatever they met (the second here finds the
// pipe closed: EBADF).
TEST_F(WriteBackOnAPipe, TheFirstFailureIsKeptForFinish) {
  WriteBack writeBack(fds_[1], 10);
  writeBack.Written(10);
  ASSERT_TRUE(WaitForWriteOuts(writeBack, 1));
  close(fds_[1]);
  fds_[1] = -1;
  writeBack.Written(10);
  ASSERT_TRUE(WaitForWriteOuts(writeBack, 2));
  EXPECT_EQ(writeBack.Finish(), EINVAL);
  EXPECT_EQ(writeBack.Finish(), EINVAL);
}

// The program's last sync may run beside a write-out under way: after Stop none begins, and
// Finish still gives the failure of one that was under way.
TEST_F(WriteBackOnAPipe, AfterStopNoWriteOutBegins) {
  WriteBack writeBack(fds_[1], 10);
  writeBack.Written(10);
  ASSERT_TRUE(WaitForWriteOuts(writeBack, 1));
  writeBack.Stop();
  writeBack.Written(1000);
  EXPECT_EQ(writeBack.Finish(), EINVAL);
  EXPECT_EQ(writeBack.Made(), 1);
}

TEST(WriteBack, NoWriteOutNoFailure) {
  WriteBack writeBack(-1, 100);
  writeBack.Written(99);
  EXPECT_EQ(writeBack.Finish(), 0);
}

}  // namespace
