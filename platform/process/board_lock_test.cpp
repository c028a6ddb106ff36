// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/process/board_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_clock.h"
#include "testing/memory_host.h"

namespace {

// How a run fares against another run's hold on the board, by how many of its looks find the
// board held and how long it would wait.
TEST(LockTheBoard, WaitsForAnotherRunUpToItsTimeAndSaysSoOnce) {
  struct Case {
    const char* what;
    int busyLooks, seconds;
    bool taken;
    long slept;
    std::string log;
  };
  const std::string waiting =
      "/srv/board: another run is working on this board; waiting up to 2 seconds\n";
  // The cases sit on both sides of the limit: 2 seconds allow 21 looks, the first before any
  // sleep. With 20 busy looks the last one succeeds after 2000 ms; with 21 none does, and the time
  // slept is the same.
  const Case cases[] = {
      {"free", 0, 2, true, 0, ""},
      {"held for three looks", 3, 2, true, 300, waiting},
      {"free at the last look", 20, 2, true, 2000, waiting},
      {"held longer", 21, 2, false, 2000,
       waiting + "/srv/board: another run was still working on this board after 2 seconds; nothing "
                 "was done\n"},
      {"held, no waiting", 1, 0, false, 0,
       "/srv/board: another run is working on this board; nothing was done\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryHost host;
    FakeClock clock;
    host.busyLooks = c.busyLooks;
    EXPECT_EQ(LockTheBoard(host, clock, c.seconds, "nothing was done"), c.taken);
    EXPECT_EQ(clock.sleptMilliseconds, c.slept);
    // The whole log is compared, so a waiting line repeated at each look would fail.
    EXPECT_EQ(host.log, c.log);
  }
}

TEST(WaitSeconds, TakesTheLastValueOfAWholeNumberOfSeconds) {
  // The table holds a copy of the row, so WaitSeconds finds the option only because Is compares
  // long names, not addresses.
  const Option table[] = {kWaitOption};
  struct Case {
    std::vector<const char*> arguments;
    int seconds;  // -1: refused
  };
  const Case cases[] = {
      {{}, kDefaultWaitSeconds}, {{"--wait=0"}, 0},      {{"--wait", "30", "--wait=5"}, 5},
      {{"--wait=86400"}, 86400}, {{"--wait=86401"}, -1}, {{"--wait=1.5"}, -1},
      {{"--wait=x"}, -1},        {{"--wait= 3"}, -1},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"program"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data(), table);
    SCOPED_TRACE(argv.size() > 1 ? argv.back() : "none");
    // Even "--wait=x" must get through here: ReadCommandLine checks that a value is present, and
    // its range is left to WaitSeconds.
    ASSERT_EQ(line.action, CommandLine::Action::kRun) << line.problem;
    // -2 is neither an expected result nor the mark for a refusal, so a call that left `seconds`
    // unset would show.
    int seconds = -2;
    std::string problem;
    EXPECT_EQ(WaitSeconds(line, seconds, problem), c.seconds >= 0);
    if (c.seconds >= 0) {
      EXPECT_EQ(seconds, c.seconds);
    } else {
      // Only the tail is compared, since the message begins with the option and value as given.
      EXPECT_NE(problem.find(": not a number of seconds from 0 to 86400"), std::string::npos)
          << problem;
    }
  }
}

}  // namespace
