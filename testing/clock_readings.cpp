// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// What a program run by a test reads from each clock, for the tests of the fixed clock
// (testing/fixed_clock.cpp): one line per reading, "NAME SECONDS NANOSECONDS", in the order
// time, gettimeofday, realtime, realtime-coarse, monotonic. Then it ends as its one argument
// says: "return" from main (the default), "_exit", or "signal" (SIGKILL).
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

void Print(const char* name, long long seconds, long long nanoseconds) {
  std::printf("%s %lld %lld\n", name, seconds, nanoseconds);
}

void PrintClock(const char* name, clockid_t clock) {
  timespec reading{};
  if (clock_gettime(clock, &reading) != 0) reading = timespec{-1, -1};
  Print(name, reading.tv_sec, reading.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
  const char* end = argc > 1 ? argv[1] : "return";
  Print("time", time(nullptr), 0);
  timeval day{};
  if (gettimeofday(&day, nullptr) != 0) day = timeval{-1, -1};
  Print("gettimeofday", day.tv_sec, day.tv_usec * 1000LL);
  PrintClock("realtime", CLOCK_REALTIME);
  PrintClock("realtime-coarse", CLOCK_REALTIME_COARSE);
  PrintClock("monotonic", CLOCK_MONOTONIC);
  std::fflush(stdout);
  if (std::strcmp(end, "_exit") == 0) _exit(0);
  if (std::strcmp(end, "signal") == 0) raise(SIGKILL);
  return 0;
}
