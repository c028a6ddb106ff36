// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "screenutil/text_helpers.h"

#include <cstddef>

namespace {

// Every table entry must fit the short text it is stored in within the board's records.
template <size_t N>
constexpr bool AllFit(const std::array<std::string_view, N>& table, int capacity) {
  for (std::string_view entry : table) {
    if (entry.size() > static_cast<size_t>(capacity)) return false;
  }
  return true;
}
static_assert(AllFit(kDayNames, kDayNameCapacity));
static_assert(AllFit(kDayAbbreviations, kDayAbbreviationCapacity));
static_assert(AllFit(kMonthNames, kMonthNameCapacity));
static_assert(AllFit(kMonthAbbreviations, kMonthAbbreviationCapacity));

// Appends `value` in decimal, padded with leading zeros to at least `minDigits` digits.
void AppendNumber(ShortText& text, unsigned value, int minDigits) {
  char digits[8];  // a 16-bit value has at most five digits
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count < minDigits) digits[count++] = '0';
  char forward[8];
  for (int i = 0; i < count; ++i) forward[i] = digits[count - 1 - i];
  text.Append(std::string_view(forward, static_cast<size_t>(count)));
}

// A table entry, or the empty text for an index the table does not have.
template <size_t N>
std::string_view Entry(const std::array<std::string_view, N>& table, unsigned index) {
  return index < N ? table[index] : std::string_view();
}

}  // namespace

ShortText TrimText(ShortText source, uint16_t options) {
  ShortText work = source;
  if (options & 1) {
    // Only "a" to "z": the code page's letters above 127 pass through as the board stored them.
    for (int i = 0; i < work.length; ++i) {
      if (work.chars[i] >= 'a' && work.chars[i] <= 'z') {
        work.chars[i] = static_cast<char>(work.chars[i] - 'a' + 'A');
      }
    }
  }
  if (options & 2) work.Assign(WithoutLeadingBlanks(work.View()));
  if (options & 4) work.Assign(WithoutTrailingBlanks(work.View()));
  return work;
}

ShortText TimeText(Clock& clock, TimeRecord& time, uint16_t options) {
  clock.GetTime(time);

  const bool twelveHour = options & 1;
  const bool withSeconds = !(options & 2);
  // Without seconds the hundredths would have nothing to follow, so they go too.
  const bool withHundredths = withSeconds && !(options & 4);

  unsigned hour = time.hour;
  std::string_view suffix;
  if (twelveHour) {
    suffix = hour < 12 ? " am" : " pm";
    hour %= 12;
    if (hour == 0) hour = 12;
  }

  ShortText text;
  AppendNumber(text, hour, 2);
  text.Append(":");
  AppendNumber(text, time.minute, 2);
  if (withSeconds) {
    text.Append(":");
    AppendNumber(text, time.second, 1);
  }
  if (withHundredths) {
    text.Append(".");
    AppendNumber(text, time.hundredths, 1);
  }
  text.Append(suffix);

  // The caller's record is left holding a reading taken after the text was made.
  clock.GetTime(time);
  return text;
}

ShortText DateText(Clock& clock, DateRecord& date, uint16_t options) {
  clock.GetDate(date);

  ShortText year;
  AppendNumber(year, date.year, 1);
  ShortText month;
  AppendNumber(month, date.month, 2);
  ShortText day;
  AppendNumber(day, date.day, 2);

  ShortText text;
  if (options & 1) {
    text.Append(month.View());
    text.Append("/");
    text.Append(day.View());
    text.Append("/");
    text.Append(year.View());
  } else if (options & 2) {
    text.Append(day.View());
    text.Append(" ");
    text.Append(Entry(kMonthAbbreviations, date.month));
    text.Append(" ");
    text.Append(year.View());
  } else if (options & 4) {
    text.Append(Entry(kDayAbbreviations, date.dayOfWeek));
    text.Append(" ");
    text.Append(month.View());
    text.Append("/");
    text.Append(day.View());
    text.Append("/");
    text.Append(year.View());
  } else if (options & 8) {
    text.Append(Entry(kDayNames, date.dayOfWeek));
    text.Append(", ");
    text.Append(Entry(kMonthNames, date.month));
    text.Append(" ");
    AppendNumber(text, date.day, 1);
    text.Append(", ");
    text.Append(year.View());
  } else if (options & 16) {
    text.Append(month.View());
    text.Append("/");
    text.Append(day.View());
    text.Append("/");
    // The third and fourth characters of the full year (a year below 1000, which the clock
    // never delivers, keeps what there is of them).
    if (year.length > 2) text.Append(year.View().substr(2, 2));
  }
  return text;
}
