// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "screenutil/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "testing/fake_clock.h"

namespace {

// ---------------------------------------------------------------------------------------------
// TrimText

struct TrimCase {
  std::string_view source;
  uint16_t options;
  std::string_view expected;
};

// Uses EXPECT and not ASSERT, so a failing case does not stop the caller's loop; the trace then
// tells which row of the table failed.
void ExpectTrims(const TrimCase& c) {
  SCOPED_TRACE(testing::Message() << "source \"" << c.source << "\", options " << c.options);
  ShortText result = TrimText(ShortText(c.source), c.options);
  EXPECT_EQ(result.View(), c.expected);
}

// The source has two blanks in front, one inside and one behind, so a strip at the wrong end or of
// the inner blank changes the result. 0xFFF8 is every bit except 1, 2 and 4; 0xFFFF adds those
// three and so must act like option 7.
TEST(TrimText, SevenCharacterSourceWithEachOption) {
  const TrimCase cases[] = {
      {"  ab c ", 0, "  ab c "},
      {"  ab c ", kCapitals, "  AB C "},
      {"  ab c ", kTrimLeading, "ab c "},
      {"  ab c ", kTrimTrailing, "  ab c"},
      {"  ab c ", kTrimBoth, "ab c"},
      {"  ab c ", kTrimBoth | kCapitals, "AB C"},
      // Bits other than 1, 2 and 4 change nothing.
      {"  ab c ", 0xFFF8, "  ab c "},
      {"  ab c ", 0xFFFF, "AB C"},
  };
  for (const TrimCase& c : cases) ExpectTrims(c);
}

// A text of blanks has no other character to stop a strip, so only the length ends it: with three
// blanks, WithoutLeadingBlanks counts lead up to 3 and substr(3) is the empty view. Options 0 and
// 1 must keep the blanks.
TEST(TrimText, EmptyAndBlankOnlyTexts) {
  const TrimCase cases[] = {
      {"", 0, ""},    {"", 1, ""},       {"", 2, ""},       {"", 4, ""},    {"", 6, ""},
      {"", 7, ""},    {"", 0xFFFF, ""},  {"   ", 2, ""},    {"   ", 4, ""}, {"   ", 6, ""},
      {"   ", 7, ""}, {"   ", 0, "   "}, {"   ", 1, "   "}, {" ", 2, ""},   {" ", 4, ""},
  };
  for (const TrimCase& c : cases) ExpectTrims(c);
}

// Capitals lie 32 codes below the small letters, so a range one too wide would show here: '`' (96)
// would become '@' (64) and '{' (123) would become '['  (91).
TEST(TrimText, CapitalsTouchOnlyLettersAToZ) {
  // The neighbours of the letter ranges ('@' '[' '`' '{') and bytes above 127 stay as they are.
  const TrimCase cases[] = {
      {"az AZ 09 -!.", 1, "AZ AZ 09 -!."},
      {"@[`{", 1, "@[`{"},
      {"\x80\x81\x82\xA0\xE1\xFF", 1, "\x80\x81\x82\xA0\xE1\xFF"},
      {"caf\x82 na\xA4ve", 1, "CAF\x82 NA\xA4VE"},
  };
  for (const TrimCase& c : cases) ExpectTrims(c);
}

// The strip stops at the first byte that is not code 32, so the blank behind a leading tab stays
// while one in front of it goes. The "\xFF" literals are split from "ab" because a and b are hex
// digits and would otherwise be read as part of the escape.
TEST(TrimText, OnlyCode32CountsAsBlank) {
  const TrimCase cases[] = {
      {"\t ab \t", 6, "\t ab \t"},
      {" \tab\t ", 6, "\tab\t"},
      {"\r\n x \n", 6, "\r\n x \n"},
      {"\xFF"
       "ab"
       "\xFF",
       6,
       "\xFF"
       "ab"
       "\xFF"},  // code 255 shows as a blank but is not one
  };
  for (const TrimCase& c : cases) ExpectTrims(c);
}

TEST(TrimText, FullCapacitySource) {
  std::string source = "   " + std::string(249, 'x') + "   ";
  // 3 + 249 + 3 = 255. The ASSERT ends the test if the counts are changed so that they no longer
  // add up to this length.
  ASSERT_EQ(source.size(), 255u);
  ShortText full(source);
  EXPECT_EQ(TrimText(full, 0).View(), source);
  EXPECT_EQ(TrimText(full, 6).View(), std::string(249, 'x'));
  EXPECT_EQ(TrimText(full, 7).View(), std::string(249, 'X'));
}

// ---------------------------------------------------------------------------------------------
// TimeText

struct TimeCase {
  TimeRecord shown;
  uint16_t options;
  std::string_view expected;
};

// The test framework builds a new fixture for each TEST_F, so a reading set in one test never
// reaches another. The cases within one test share the clock, which is why the helper sets it anew
// every time.
class TimeTextTest : public testing::Test {
 protected:
  // Returns the text for further checks.
  ShortText ExpectTimes(const TimeCase& c) {
    SCOPED_TRACE(testing::Message()
                 << c.shown.hour << ":" << c.shown.minute << ":" << c.shown.second << "."
                 << c.shown.hundredths << ", options " << c.options);
    clock.time = c.shown;
    // Only the text is compared here; what the record holds afterwards is the subject of
    // CallerRecordHoldsTheSecondReading.
    TimeRecord record;
    ShortText result = TimeText(clock, record, c.options);
    EXPECT_EQ(result.View(), c.expected);
    return result;
  }

  FakeClock clock;
};

// Minute, second and hundredths are all below ten, so the padded minute and the unpadded other two
// can be told apart, and the hour is past noon, so the 12-hour clock must change it: 20 - 12 = 8.
constexpr TimeRecord k200705_09{20, 7, 5, 9};
constexpr TimeRecord k003045_50{0, 30, 45, 50};

// The plain numbers are sums: 5 = 1 + 4, 6 = 2 + 4 and 7 = 1 + 2 + 4. Since 2 already drops the
// hundredths, 6 must equal 2 and 7 must equal 3.
TEST_F(TimeTextTest, EveryOptionAt20_07_05_09) {
  const TimeCase cases[] = {
      {k200705_09, 0, "20:07:5.9"},
      {k200705_09, kTwelveHourClock, "08:07:5.9 pm"},
      {k200705_09, kNoSeconds, "20:07"},
      {k200705_09, kShortTime, "08:07 pm"},
      {k200705_09, kNoHundredths, "20:07:5"},
      {k200705_09, 5, "08:07:5 pm"},
      {k200705_09, 6, "20:07"},
      {k200705_09, 7, "08:07 pm"},
      {k200705_09, 0xFFF8, "20:07:5.9"},  // bits other than 1, 2 and 4 change nothing
  };
  for (const TimeCase& c : cases) ExpectTimes(c);
}

TEST_F(TimeTextTest, HalfPastMidnight) {
  const TimeCase cases[] = {
      {k003045_50, 0, "00:30:45.50"},
      {k003045_50, 1, "12:30:45.50 am"},
      {k003045_50, 3, "12:30 am"},
  };
  for (const TimeCase& c : cases) ExpectTimes(c);
}

// The length is 5 for the padded hour and minute plus 3 for the suffix. Hours 0, 11, 12 and 23 are
// the ends of the two halves of the day; 1 and 13 are the first hours after the ones shown as 12.
TEST_F(TimeTextTest, TwelveHourBoundariesAlwaysEightCharacters) {
  const TimeCase cases[] = {
      {{0, 5, 0, 0}, 3, "12:05 am"},   {{1, 0, 0, 0}, 3, "01:00 am"},
      {{11, 59, 0, 0}, 3, "11:59 am"}, {{12, 0, 0, 0}, 3, "12:00 pm"},
      {{13, 0, 0, 0}, 3, "01:00 pm"},  {{23, 59, 0, 0}, 3, "11:59 pm"},
  };
  for (const TimeCase& c : cases) EXPECT_EQ(ExpectTimes(c).length, 8);
}

// Parts left out are cut, not rounded: 59.99 seconds past midnight is still "00:00".
TEST_F(TimeTextTest, OptionTwoAloneDropsSecondsAndHundredths) {
  const TimeCase cases[] = {
      {{9, 41, 37, 88}, 2, "09:41"},
      {{9, 41, 37, 88}, 4, "09:41:37"},
      {{0, 0, 59, 99}, 2, "00:00"},
  };
  for (const TimeCase& c : cases) ExpectTimes(c);
}

// A zero still shows as one digit, ":0.0". The longest text is 11 characters for "12:59:59.99" and
// 3 for " pm".
TEST_F(TimeTextTest, SecondsAndHundredthsHaveNothingInFront) {
  const TimeCase cases[] = {
      {{10, 0, 0, 0}, 0, "10:00:0.0"},
      {{23, 59, 9, 1}, 0, "23:59:9.1"},
      {{12, 10, 10, 10}, 0, "12:10:10.10"},
      {{12, 59, 59, 99}, 1, "12:59:59.99 pm"},  // the longest time text, 14 characters
  };
  for (const TimeCase& c : cases) ExpectTimes(c);
}

TEST_F(TimeTextTest, CallerRecordHoldsTheSecondReading) {
  clock.time = k200705_09;
  const TimeRecord later{20, 7, 6, 0};
  // Queues the reading that follows clock.time, so the two reads inside one TimeText call can be
  // told apart.
  clock.ThenTime(later);
  TimeRecord record{99, 99, 99, 99};  // what it holds on entry must not matter

  // Had the text been made from the second reading, it would be "20:07:6.0".
  EXPECT_EQ(TimeText(clock, record, 0).View(), "20:07:5.9");
  EXPECT_EQ(clock.timeReads, 2);
  // Hour and minute are equal in both readings and only show that the 99s were overwritten; second
  // (5, then 6) and hundredths (9, then 0) show which reading the record holds.
  EXPECT_EQ(record.hour, later.hour);
  EXPECT_EQ(record.minute, later.minute);
  EXPECT_EQ(record.second, later.second);
  EXPECT_EQ(record.hundredths, later.hundredths);
}

// ---------------------------------------------------------------------------------------------
// DateText

struct DateCase {
  DateRecord shown;
  uint16_t options;
  std::string_view expected;
};

class DateTextTest : public testing::Test {
 protected:
  // Returns the text for further checks.
  ShortText ExpectDates(const DateCase& c) {
    SCOPED_TRACE(testing::Message() << c.shown.year << "-" << c.shown.month << "-" << c.shown.day
                                    << " (day " << c.shown.dayOfWeek << "), options " << c.options);
    clock.date = c.shown;
    DateRecord record;
    ShortText result = DateText(clock, record, c.options);
    EXPECT_EQ(result.View(), c.expected);
    return result;
  }

  FakeClock clock;
};

// The fields are year, month, day and day of the week, 6 being Saturday.
constexpr DateRecord kSaturday5March1994{1994, 3, 5, 6};

// In the mixed cases 6 = 2 + 4, 24 = 8 + 16, 17 = 1 + 16 and 12 = 4 + 8. In 48 = 16 + 32 the 32
// names no form, so 16 decides.
TEST_F(DateTextTest, EveryFormForSaturday5March1994) {
  const DateCase cases[] = {
      {kSaturday5March1994, kSlashDate, "03/05/1994"},
      {kSaturday5March1994, kDayMonthYear, "05 MAR 1994"},
      {kSaturday5March1994, kDayAndSlashDate, "SAT 03/05/1994"},
      {kSaturday5March1994, kLongDate, "Saturday, March 5, 1994"},
      {kSaturday5March1994, kShortSlashDate, "03/05/94"},
      // The lowest bit set chooses the form.
      {kSaturday5March1994, 6, "05 MAR 1994"},
      {kSaturday5March1994, 24, "Saturday, March 5, 1994"},
      {kSaturday5March1994, 17, "03/05/1994"},
      {kSaturday5March1994, 12, "SAT 03/05/1994"},
      {kSaturday5March1994, 48, "03/05/94"},
      {kSaturday5March1994, 0xFFFF, "03/05/1994"},
  };
  for (const DateCase& c : cases) ExpectDates(c);
}

TEST_F(DateTextTest, NoFormBitGivesEmptyTextButStillReadsTheDate) {
  // 0xFFE0 is every bit except the five that choose a form.
  for (uint16_t options : std::initializer_list<uint16_t>{0, 32, 64, 0x8000, 0xFFE0}) {
    SCOPED_TRACE(testing::Message() << "options " << options);
    clock.date = kSaturday5March1994;
    // Refilled on every pass with values unlike the clock's, so a reading left from the pass
    // before cannot satisfy the checks below.
    DateRecord record{1, 2, 3, 4};
    EXPECT_TRUE(DateText(clock, record, options).Empty());
    EXPECT_EQ(record.year, 1994);
    EXPECT_EQ(record.month, 3);
    EXPECT_EQ(record.day, 5);
    EXPECT_EQ(record.dayOfWeek, 6);
  }
}

TEST_F(DateTextTest, FillsCallerRecordFromTheClock) {
  clock.date = {2005, 12, 31, 6};
  DateRecord record{9999, 99, 99, 99};  // what it holds on entry must not matter
  EXPECT_EQ(DateText(clock, record, 1).View(), "12/31/2005");
  EXPECT_EQ(record.year, 2005);
  EXPECT_EQ(record.month, 12);
  EXPECT_EQ(record.day, 31);
  EXPECT_EQ(record.dayOfWeek, 6);
}

// Days 1 and 9 are the ends of the one-digit range; 10 and 31 must keep both digits.
TEST_F(DateTextTest, LongFormDayWithoutLeadingZero) {
  const DateCase cases[] = {
      {{1994, 3, 1, 2}, 8, "Tuesday, March 1, 1994"},
      {{1994, 3, 9, 3}, 8, "Wednesday, March 9, 1994"},
      {{1994, 3, 10, 4}, 8, "Thursday, March 10, 1994"},
      {{1994, 3, 31, 4}, 8, "Thursday, March 31, 1994"},
  };
  for (const DateCase& c : cases) ExpectDates(c);
}

// Shortest: "Sunday, " 8 + "May " 4 + "1, " 3 + year 4 = 19. Longest: "Wednesday, " 11 +
// "September " 10 + "30, " 4 + year 4 = 29.
TEST_F(DateTextTest, LongFormShortestAndLongest) {
  EXPECT_EQ(ExpectDates({{2005, 5, 1, 0}, 8, "Sunday, May 1, 2005"}).length, 19);
  EXPECT_EQ(ExpectDates({{1998, 9, 30, 3}, 8, "Wednesday, September 30, 1998"}).length, 29);
}

// The two-digit year is cut from the full one, so 2005 gives "05" and 2000 gives "00", zeros kept.
TEST_F(DateTextTest, DecemberAndTwoDigitYears) {
  const DateCase cases[] = {
      {{1994, 12, 25, 0}, 2, "25 DEC 1994"},
      {{2005, 12, 31, 6}, 16, "12/31/05"},
      {{2000, 1, 1, 6}, 16, "01/01/00"},
      {{2009, 10, 2, 5}, 4, "FRI 10/02/2009"},
  };
  for (const DateCase& c : cases) ExpectDates(c);
}

// The names are written out again instead of taken from kMonthNames, so a wrong entry in that
// table is caught. These arrays start at January without an empty entry 0, hence month - 1.
TEST_F(DateTextTest, EveryMonthNameAndAbbreviation) {
  const std::string_view names[] = {"January",   "February", "March",    "April",
                                    "May",       "June",     "July",     "August",
                                    "September", "October",  "November", "December"};
  const std::string_view abbreviations[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (uint16_t month = 1; month <= 12; ++month) {
    // The day of the week stays 6 for all twelve months, whatever the calendar says: the text must
    // follow the record and not work out the weekday.
    const DateRecord shown{1994, month, 5, 6};
    // DateCase keeps only a view of the expected text, so both strings are named locals that
    // outlive the calls using them.
    const std::string shortForm = "05 " + std::string(abbreviations[month - 1]) + " 1994";
    const std::string longForm = "Saturday, " + std::string(names[month - 1]) + " 5, 1994";
    ExpectDates({shown, 2, shortForm});
    ExpectDates({shown, 8, longForm});
  }
}

TEST_F(DateTextTest, EveryDayNameAndAbbreviation) {
  const std::string_view names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
  const std::string_view abbreviations[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  for (uint16_t dayOfWeek = 0; dayOfWeek <= 6; ++dayOfWeek) {
    // The date stays 5 March while the weekday runs from 0 to 6, so only dayOfWeek can account for
    // the changing name.
    const DateRecord shown{1994, 3, 5, dayOfWeek};
    const std::string shortForm = std::string(abbreviations[dayOfWeek]) + " 03/05/1994";
    const std::string longForm = std::string(names[dayOfWeek]) + ", March 5, 1994";
    ExpectDates({shown, 4, shortForm});
    ExpectDates({shown, 8, longForm});
  }
}

}  // namespace
