// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// A clock for tests: it shows whatever date and time the test sets and never waits.
//
// Set `date` and `time` to what the clock shows. To see a routine that reads the time twice
// get two different readings, call ThenTime(later): the next GetTime still returns `time`,
// and from then on the clock shows `later`. Sleep adds the milliseconds asked for to
// `sleptMilliseconds` and returns at once.
#pragma once

#include <optional>

#include "platform/runtime/clock.h"

class FakeClock : public Clock {
 public:
  DateRecord date;
  TimeRecord time;
  int timeReads = 0;           // GetTime calls so far
  long sleptMilliseconds = 0;  // total of every Sleep asked for
  int utcOffsetMinutes = 0;    // the local time zone's offset from UTC, whatever the moment

  FakeClock() = default;
  FakeClock(const DateRecord& shownDate, const TimeRecord& shownTime)
      : date(shownDate), time(shownTime) {}

  // After the next GetTime the clock shows `later`.
  void ThenTime(const TimeRecord& later) { laterTime_ = later; }

  void GetDate(DateRecord& out) override { out = date; }
  void GetTime(TimeRecord& out) override {
    out = time;
    ++timeReads;
    if (laterTime_) {
      time = *laterTime_;
      laterTime_.reset();
    }
  }
  // Like the real clock, a wait of 0 or less is no wait at all.
  void Sleep(int milliseconds) override {
    if (milliseconds > 0) sleptMilliseconds += milliseconds;
  }
  int UtcOffsetMinutes(const DateRecord&, const TimeRecord&) override { return utcOffsetMinutes; }

 private:
  std::optional<TimeRecord> laterTime_;
};
