// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "testing/test_support.h"

#include <grp.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The messages of the test failures `body` reports, which are kept from the test itself.
std::vector<std::string> FailuresOf(const std::function<void()>& body) {
  testing::TestPartResultArray results;
  {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    body();
  }
  std::vector<std::string> messages;
  // ADD_FAILURE's own first line says no more than that it failed.
  for (int i = 0; i < results.size(); ++i) {
    std::string message = results.GetTestPartResult(i).message();
    if (message.starts_with("Failed\n")) message.erase(0, 7);
    messages.push_back(message);
  }
  return messages;
}

// A process id above the largest the system gives: no process has it.
pid_t VacantProcessId() {
  std::ifstream in("/proc/sys/kernel/pid_max");
  pid_t largest = 0;
  in >> largest;
  return largest + 1;
}

// kill and waitpid take 0 for the caller's group and -1 for every process: the harness refuses
// both before any call (the signal sent here is 0, which only asks whether it could be sent).
TEST(ProcessCalls, AProcessIdNamingNoOneProcessIsRefused) {
  for (const pid_t pid : {0, -1}) {
    const std::string refused = " refused process id " + std::to_string(pid);
    bool sent = true;
    EXPECT_EQ(FailuresOf([&] { sent = SignalProcess(pid, 0); }),
              std::vector<std::string>{"kill" + refused + ": it names no one process"});
    EXPECT_FALSE(sent);
    Waited waited = Waited::kChanged;
    int status = 0;
    EXPECT_EQ(FailuresOf([&] { waited = WaitChild(pid, status, WNOHANG); }),
              std::vector<std::string>{"waitpid" + refused + ": it names no one process"});
    EXPECT_EQ(waited, Waited::kFailed);
  }
}

// A call the system refuses is a failure naming the call and the system's reason.
TEST(ProcessCalls, ACallTheSystemRefusesIsAFailureThatSaysWhy) {
  const pid_t vacant = VacantProcessId();
  const std::string id = std::to_string(vacant);
  bool sent = true;
  EXPECT_EQ(FailuresOf([&] { sent = SignalProcess(vacant, SIGCONT); }),
            std::vector<std::string>{"kill(" + id + ", SIGCONT): No such process"});
  EXPECT_FALSE(sent);
  int status = 0;
  Waited waited = Waited::kChanged;
  EXPECT_EQ(FailuresOf([&] { waited = WaitChild(vacant, status); }),
            std::vector<std::string>{"waitpid(" + id + "): No child processes"});
  EXPECT_EQ(waited, Waited::kFailed);
  TempDir dir;
  bool stopped = true;
  EXPECT_EQ(FailuresOf([&] { stopped = StopWhileWriting(vacant, dir.path()); }),
            std::vector<std::string>{"kill(" + id + ", SIGSTOP): No such process"});
  EXPECT_FALSE(stopped);
}

// Where no process can be made (an unprivileged user at a limit of no processes), each way
// the harness starts one fails the test saying so and goes no further: no process id, no
// wait, nothing signalled. Run in a child of the test, as another user when the test is
// root, whom the limit holds.
TEST(ProcessCalls, AFailedForkEndsTheRunWithAFailure) {
  std::string seen;
  ForkedRun run = RunForked(
      [&] {
        const rlimit none{0, 0};
        if (getuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
          return 2;
        if (setrlimit(RLIMIT_NPROC, &none) != 0) return 3;
        RunOptions options;
        options.whileRunning = [&](pid_t pid) { seen += "given process " + std::to_string(pid); };
        RunResult program;
        ForkedRun forked;
        bool started = true;
        const std::vector<std::string> failures = FailuresOf([&] {
          program = RunProgram(KitProgram("filelist"), "/", options);
          forked = RunForked([] { return 0; }, [] { return "ran"; });
          started = PtySession(KitProgram("filelist"), "/").started();
        });
        for (const std::string& failure : failures) seen += failure + "\n";
        seen += "exit codes " + std::to_string(program.exitCode) + " " +
                std::to_string(forked.exitCode) + ", state \"" + forked.state + "\", terminal " +
                (started ? "started" : "not started");
        return 0;
      },
      [&] { return seen; });
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string failed = "fork: Resource temporarily unavailable; no process was started\n";
  EXPECT_EQ(run.state,
            failed + failed + failed + "exit codes -1 -1, state \"\", terminal not started");
}

}  // namespace
