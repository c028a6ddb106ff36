// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The clock: today's date, the time of day, and waiting.
#pragma once

#include <cstdint>

// The date as the clock delivers it.
struct DateRecord {
  uint16_t year = 0;       // the full year, e.g. 1994
  uint16_t month = 0;      // 1 = January .. 12
  uint16_t day = 0;        // 1 .. 31
  uint16_t dayOfWeek = 0;  // 0 = Sunday .. 6 = Saturday
};

// The time of day as the clock delivers it.
struct TimeRecord {
  uint16_t hour = 0;        // 0 .. 23
  uint16_t minute = 0;      // 0 .. 59
  uint16_t second = 0;      // 0 .. 59
  uint16_t hundredths = 0;  // 0 .. 99
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Fills `date` with today's local date. Cannot fail.
  virtual void GetDate(DateRecord& date) = 0;
  // Fills `time` with the local time of day. Cannot fail.
  virtual void GetTime(TimeRecord& time) = 0;
  // Returns after `milliseconds` have passed (at once for 0 or less).
  virtual void Sleep(int milliseconds) = 0;
  // How many minutes the local time zone is ahead of UTC at the local `date` and `time`, as
  // the clock gave them (60 for Central European winter time, -300 for New York's). Cannot
  // fail.
  virtual int UtcOffsetMinutes(const DateRecord& date, const TimeRecord& time) = 0;
};

// The machine's own clock, in the local time zone.
class SystemClock : public Clock {
 public:
  void GetDate(DateRecord& date) override;
  void GetTime(TimeRecord& time) override;
  void Sleep(int milliseconds) override;
  int UtcOffsetMinutes(const DateRecord& date, const TimeRecord& time) override;
};
