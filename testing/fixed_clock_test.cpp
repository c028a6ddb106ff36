// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The fixed clock (testing/fixed_clock.cpp) as a program run by the tests reads it.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "testing/test_support.h"

namespace {

constexpr long long kSecond = 1000000000LL;

long long Nanoseconds(clockid_t clock) {
  timespec reading{};
  clock_gettime(clock, &reading);
  return reading.tv_sec * kSecond + reading.tv_nsec;
}

// Each clock clock_readings read, by its name, in nanoseconds.
std::map<std::string, long long> Readings(const std::string& output) {
  std::map<std::string, long long> readings;
  std::istringstream lines(output);
  std::string name;
  long long seconds = 0, nanoseconds = 0;
  while (lines >> name >> seconds >> nanoseconds) readings[name] = seconds * kSecond + nanoseconds;
  return readings;
}

// The wall clock starts at the moment given, a local time of the program's own zone, and runs
// on from there; CLOCK_MONOTONIC, the same for every process of the system, reads as the
// test's own. Without a moment, the wall clock is the system's too.
TEST(FixedClock, TheWallClockStartsAtTheMomentAndNoOtherClockMoves) {
  struct Case {
    const char* zone;
    const char* clockStart;
    long long start;  // where the wall clock starts, in seconds since the epoch; 0: the system's
  };
  // 731709000 is 20:30 on 9 March 1993 in UTC.
  const Case cases[] = {
      {"UTC", kSampleTime, 731709000},
      {"EAST-3", kSampleTime, 731709000 - 3 * 3600},
      {"WEST+5", kSampleTime, 731709000 + 5 * 3600},
      {"UTC", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.clockStart);
    TempDir dir;
    RunOptions options;
    options.clockStart = c.clockStart;
    options.environment = {{"TZ", c.zone}};
    const long long monotonicBefore = Nanoseconds(CLOCK_MONOTONIC);
    const long long wallBefore = Nanoseconds(CLOCK_REALTIME);
    RunResult run = RunProgram(KitProgram("clock_readings"), dir.path(), options);
    const long long took = Nanoseconds(CLOCK_MONOTONIC) - monotonicBefore;
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::map<std::string, long long> readings = Readings(run.output);
    ASSERT_EQ(readings.size(), 5u) << run.output;
    // time() reads whole seconds, and the coarse clock lags the precise one by up to a tick
    // of the system's timer.
    const long long start = c.start ? c.start * kSecond : wallBefore;
    for (const char* wall : {"time", "gettimeofday", "realtime", "realtime-coarse"}) {
      EXPECT_GE(readings[wall], start / kSecond * kSecond - kSecond / 20) << wall;
      EXPECT_LE(readings[wall], start + took) << wall;
    }
    EXPECT_GE(readings["monotonic"], monotonicBefore);
    EXPECT_LE(readings["monotonic"], monotonicBefore + took);
  }
}

// The clock keeps nothing outside the process: however a program ends, by returning from
// main, by _exit (as the run-time error routine ends it) or by a signal, the shared-memory
// directory is as it was. Each run has a /dev/shm of its own (a mount namespace of its own):
// what anything else on the machine keeps there is no business of the test.
TEST(FixedClock, NoProcessLeavesAnythingInDevShm) {
  constexpr int kNoNamespace = 77;
  ForkedRun run = RunForked(
      [] {
        if (unshare(CLONE_NEWNS) != 0) return kNoNamespace;
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/dev/shm", "tmpfs", 0, "mode=1777") != 0)
          return kNoNamespace;
        TempDir dir;
        RunOptions options;
        options.clockStart = kSampleTime;
        for (const char* end : {"return", "_exit", "signal"}) {
          options.arguments = {end};
          std::printf("%s %d\n", end,
                      RunProgram(KitProgram("clock_readings"), dir.path(), options).exitCode);
        }
        return 0;
      },
      [] {
        std::string left;
        for (const std::string& name : EntriesOf("/dev/shm")) left += name + " ";
        return left;
      });
  if (run.exitCode == kNoNamespace) GTEST_SKIP() << "no mount namespace of its own to be had";
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output, "return 0\n_exit 0\nsignal 137\n");
  EXPECT_EQ(run.state, "") << "left in /dev/shm";
}

}  // namespace
