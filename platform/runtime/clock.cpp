// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/runtime/clock.h"

#include <cerrno>
#include <ctime>

namespace {

struct Now {
  std::tm local{};
  long nanoseconds = 0;
};

Now ReadNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  Now now;
  localtime_r(&ts.tv_sec, &now.local);
  now.nanoseconds = ts.tv_nsec;
  return now;
}

}  // namespace

void SystemClock::GetDate(DateRecord& date) {
  Now now = ReadNow();
  date.year = static_cast<uint16_t>(now.local.tm_year + 1900);
  date.month = static_cast<uint16_t>(now.local.tm_mon + 1);
  date.day = static_cast<uint16_t>(now.local.tm_mday);
  date.dayOfWeek = static_cast<uint16_t>(now.local.tm_wday);
}

void SystemClock::GetTime(TimeRecord& time) {
  Now now = ReadNow();
  time.hour = static_cast<uint16_t>(now.local.tm_hour);
  time.minute = static_cast<uint16_t>(now.local.tm_min);
  // A leap second shows as 59, the clock's largest second.
  time.second = static_cast<uint16_t>(now.local.tm_sec > 59 ? 59 : now.local.tm_sec);
  time.hundredths = static_cast<uint16_t>(now.nanoseconds / 10000000);
}

void SystemClock::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // A signal (Ctrl-Break) cuts the wait short only by the time it took to handle it.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int SystemClock::UtcOffsetMinutes(const DateRecord& date, const TimeRecord& time) {
  std::tm local{};
  local.tm_year = date.year - 1900;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day;
  local.tm_hour = time.hour;
  local.tm_min = time.minute;
  local.tm_sec = time.second;
  local.tm_isdst = -1;  // whichever the zone's rules say for that moment
  if (mktime(&local) == static_cast<time_t>(-1)) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}
