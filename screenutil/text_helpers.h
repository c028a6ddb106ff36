// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Text trimming and the date and time texts of the file list header.
//
// Each routine takes its choices as one options word of bit values 1, 2, 4, 8 and 16, named
// below beside the routine they are for (a value means one thing to each routine); bits not
// named have no effect. None of them keeps state between calls, touches a file or the screen,
// or can fail. Every result is a short text; a time text has at most 14 characters and a
// date text at most 29.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "board/short_text.h"
#include "platform/runtime/clock.h"

// Names of the days, indexed by DateRecord::dayOfWeek (0 = Sunday .. 6 = Saturday).
inline constexpr int kDayNameCapacity = 9;
inline constexpr std::array<std::string_view, 7> kDayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
inline constexpr int kDayAbbreviationCapacity = 3;
inline constexpr std::array<std::string_view, 7> kDayAbbreviations = {"SUN", "MON", "TUE", "WED",
                                                                      "THU", "FRI", "SAT"};

// Names of the months, indexed by DateRecord::month (1 = January .. 12); entry 0 is empty,
// as there is no month 0.
inline constexpr int kMonthNameCapacity = 9;
inline constexpr std::array<std::string_view, 13> kMonthNames = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};
inline constexpr int kMonthAbbreviationCapacity = 3;
inline constexpr std::array<std::string_view, 13> kMonthAbbreviations = {
    "", "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Returns `source` changed by the options, applied in this order:
//   1  capitals: "a" to "z" become "A" to "Z"; every other byte, letters above code 127
//      included, stays as it is.
//   2  strip leading blanks.
//   4  strip trailing blanks.
// Only the blank (code 32) is stripped; tabs and other control characters stay. With no
// option the source comes back unchanged.
ShortText TrimText(ShortText source, uint16_t options);
inline constexpr uint16_t kCapitals = 1;
inline constexpr uint16_t kTrimLeading = 2;
inline constexpr uint16_t kTrimTrailing = 4;
inline constexpr uint16_t kTrimBoth = kTrimLeading | kTrimTrailing;
// The part of `text` without its leading blanks, and without its trailing ones: options 2 and
// 4 of TrimText, as a view of the text itself, for a writer that copies the result only once.
inline std::string_view WithoutLeadingBlanks(std::string_view text) {
  size_t lead = 0;
  while (lead < text.size() && text[lead] == ' ') ++lead;
  return text.substr(lead);
}
inline std::string_view WithoutTrailingBlanks(std::string_view text) {
  size_t length = text.size();
  while (length > 0 && text[length - 1] == ' ') --length;
  return text.substr(0, length);
}

// Reads the time of day from `clock` into `time` (the values it holds on entry are ignored)
// and returns it as hour, ":", minute, then the seconds and hundredths parts, then a suffix:
//   - hour: two digits with a leading zero, 00 to 23.
//     Option 1 gives the 12-hour clock: hours 0 to 11 end in " am", 12 to 23 in " pm"; hours
//     0 and 12 are shown as 12, the others as 01 to 11.
//   - minute: two digits with a leading zero.
//   - seconds: ":" and the second with nothing in front (":5", ":45"). Option 2 leaves it out
//     and then counts as option 4 as well.
//   - hundredths: "." and the hundredths with nothing in front (".9", ".50"). Option 4
//     leaves it out.
// Example for 20:07, 5 seconds and 9 hundredths: option 0 gives "20:07:5.9", option 3
// "08:07 pm".
// Before returning, reads the clock into `time` once more, so on return `time` holds a
// reading taken after the one the text shows.
ShortText TimeText(Clock& clock, TimeRecord& time, uint16_t options);
inline constexpr uint16_t kTwelveHourClock = 1;
inline constexpr uint16_t kNoSeconds = 2;
inline constexpr uint16_t kNoHundredths = 4;
// "08:07 pm": the list header's time.
inline constexpr uint16_t kShortTime = kTwelveHourClock | kNoSeconds;

// Reads today's date from `clock` into `date` once (the values it holds on entry are
// ignored) and returns it in the form of the lowest of these option bits that is set:
//   1   MM/DD/YYYY                      "03/05/1994"
//   2   DD MON YYYY                     "05 MAR 1994"
//   4   DAY MM/DD/YYYY                  "SAT 03/05/1994"
//   8   Dayname, Monthname D, YYYY      "Saturday, March 5, 1994"  (days 1 to 9 in one digit)
//   16  MM/DD/YY                        "03/05/94"
// Month and day are two digits with a leading zero except where noted; the year is written
// in full, and form 16 keeps its third and fourth characters.
// With none of the bits 1, 2, 4, 8 and 16 set no form is chosen and the result is the empty
// text; the date is still read into `date`.
// A dayOfWeek or month outside its table (which the clock never delivers) gives an empty
// name or abbreviation in place of the missing entry.
ShortText DateText(Clock& clock, DateRecord& date, uint16_t options);
inline constexpr uint16_t kSlashDate = 1;
inline constexpr uint16_t kDayMonthYear = 2;
inline constexpr uint16_t kDayAndSlashDate = 4;
inline constexpr uint16_t kLongDate = 8;  // "Saturday, March 5, 1994": the list header's date
inline constexpr uint16_t kShortSlashDate = 16;
