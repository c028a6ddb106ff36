// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Preloaded into a real program (LD_PRELOAD) by a test that runs it at a moment of its choosing
// (RunOptions::clockStart): the wall clock starts at that moment as the program starts and runs
// on from there. The environment variable KIT_CLOCK_START gives the moment in seconds since
// the epoch. The wall clock is what time, gettimeofday and clock_gettime of CLOCK_REALTIME
// (and of its coarse form) read; every other clock, CLOCK_MONOTONIC among them, is the
// system's own.
//
// The real clock is read with the system call itself, never looked up with dlsym: a sanitizer
// reads the clock while its allocator is still starting, and a lookup that allocates then
// breaks it. Each process works out its own moment from its own environment as it starts, and
// keeps nothing anywhere else, so a process that ends by _exit or a signal leaves nothing
// behind for a later one.
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr long long kNanosecondsPerSecond = 1000000000LL;

// What is added to the system's wall clock, in nanoseconds; set once, before main. Until
// then (a sanitizer starting) the wall clock is the system's.
long long offset = 0;

long RealClock(clockid_t clock, timespec* reading) {
  return syscall(SYS_clock_gettime, clock, reading);
}

bool IsWallClock(clockid_t clock) {
  return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
}

void Shift(timespec& reading) {
  const long long moved = reading.tv_sec * kNanosecondsPerSecond + reading.tv_nsec + offset;
  reading.tv_sec = static_cast<time_t>(moved / kNanosecondsPerSecond);
  reading.tv_nsec = static_cast<long>(moved % kNanosecondsPerSecond);
}

__attribute__((constructor)) void Start() {
  const char* start = std::getenv("KIT_CLOCK_START");
  if (!start || !*start) return;
  char* end = nullptr;
  errno = 0;
  const long long seconds = std::strtoll(start, &end, 10);
  timespec now{};
  if (errno != 0 || *end != '\0' || RealClock(CLOCK_REALTIME, &now) != 0) return;
  offset = seconds * kNanosecondsPerSecond - (now.tv_sec * kNanosecondsPerSecond + now.tv_nsec);
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* reading) noexcept {
  if (RealClock(clock, reading) != 0) return -1;
  if (IsWallClock(clock)) Shift(*reading);
  return 0;
}

extern "C" int gettimeofday(timeval* __restrict reading, void* __restrict zone) noexcept {
  if (zone && syscall(SYS_gettimeofday, nullptr, zone) != 0) return -1;
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return -1;
  reading->tv_sec = now.tv_sec;
  reading->tv_usec = now.tv_nsec / 1000;
  return 0;
}

extern "C" time_t time(time_t* reading) noexcept {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return static_cast<time_t>(-1);
  if (reading) *reading = now.tv_sec;
  return now.tv_sec;
}
