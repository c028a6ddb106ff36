// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// TrimText, TimeText and DateText on any text, any options and any clock. The input:
//   bytes 0-1, 2-3, 4-5   the options of TrimText, TimeText and DateText, little-endian
//   byte 6                1: the time's fields are taken modulo their ranges, 2: the date's
//                         (so that valid clocks come often; without them any value is read)
//   bytes 7-14            hour, minute, second, hundredths, little-endian
//   bytes 15-22           year, month, day, day of the week
//   byte 23               the text's length byte, any value
//   bytes 24-278          its 255 characters, those past the length too
// Missing bytes count as 0. Checks, beside no crash and no undefined behaviour:
//   - TrimText gives a contiguous piece of the source (capitals for option 1) that leaves out
//     only blanks, in front only with option 2 and behind only with option 4, and with those
//     options no blank is left at that end;
//   - TimeText and DateText leave their record holding the clock's reading;
//   - with a valid time, the time text has at most 14 characters, with options 1 and 2
//     exactly 8; with a valid date the date text has at most 29, and in the spelt-out form
//     (option 8 the lowest form bit) at least 19; no form bit gives the empty text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "screenutil/text_helpers.h"
#include "testing/fake_clock.h"

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte(size_t at) const { return at < size_ ? data_[at] : 0; }
  uint16_t Word(size_t at) const { return static_cast<uint16_t>(Byte(at) | (Byte(at + 1) << 8)); }

 private:
  const uint8_t* data_;
  size_t size_;
};

void CheckTrim(const ShortText& source, uint16_t options) {
  const ShortText result = TrimText(source, options);
  std::string expected(source.View());
  if (options & kCapitals) {
    for (char& c : expected)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const std::string_view piece = result.View();
  const std::string detail = "options " + std::to_string(options) + ", source \"" +
                             Printable(source.View(), 255) + "\", result \"" +
                             Printable(piece, 255) + "\"";
  // Where the piece stands: after the blanks that may have gone in front.
  size_t front = 0;
  if (options & kTrimLeading) {
    while (front < expected.size() && expected[front] == ' ') ++front;
  }
  FUZZ_CHECK(piece.size() <= expected.size() - front, detail);
  FUZZ_CHECK(std::string_view(expected).substr(front, piece.size()) == piece, detail);
  const std::string_view behind = std::string_view(expected).substr(front + piece.size());
  FUZZ_CHECK(behind.empty() || (options & kTrimTrailing), detail);
  FUZZ_CHECK(behind.find_first_not_of(' ') == std::string_view::npos, detail);
  if (options & kTrimLeading) FUZZ_CHECK(piece.empty() || piece.front() != ' ', detail);
  if (options & kTrimTrailing) FUZZ_CHECK(piece.empty() || piece.back() != ' ', detail);
}

bool ValidTime(const TimeRecord& t) {
  return t.hour < 24 && t.minute < 60 && t.second < 60 && t.hundredths < 100;
}

bool ValidDate(const DateRecord& d) {
  return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.dayOfWeek <= 6 &&
         d.year >= 1000 && d.year <= 9999;
}

std::string TimeDetail(const TimeRecord& t, uint16_t options, const ShortText& text) {
  return "time " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
         std::to_string(t.second) + "." + std::to_string(t.hundredths) + ", options " +
         std::to_string(options) + ": \"" + Printable(text.View()) + "\"";
}

std::string DateDetail(const DateRecord& d, uint16_t options, const ShortText& text) {
  return "date " + std::to_string(d.year) + "-" + std::to_string(d.month) + "-" +
         std::to_string(d.day) + " day " + std::to_string(d.dayOfWeek) + ", options " +
         std::to_string(options) + ": \"" + Printable(text.View()) + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  KeepStandardError();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Input in(data, size);
  const uint16_t trimOptions = in.Word(0), timeOptions = in.Word(2), dateOptions = in.Word(4);
  const uint8_t fold = in.Byte(6);

  ShortText source;
  source.length = in.Byte(23);
  for (size_t i = 0; i < ShortText::kCapacity; ++i)
    source.chars[i] = static_cast<char>(in.Byte(24 + i));
  CheckTrim(source, trimOptions);

  FakeClock clock;
  clock.time = {in.Word(7), in.Word(9), in.Word(11), in.Word(13)};
  if (fold & 1) {
    clock.time.hour %= 24;
    clock.time.minute %= 60;
    clock.time.second %= 60;
    clock.time.hundredths %= 100;
  }
  clock.date = {in.Word(15), in.Word(17), in.Word(19), in.Word(21)};
  if (fold & 2) {
    clock.date.year = static_cast<uint16_t>(1000 + clock.date.year % 9000);
    clock.date.month = static_cast<uint16_t>(1 + clock.date.month % 12);
    clock.date.day = static_cast<uint16_t>(1 + clock.date.day % 31);
    clock.date.dayOfWeek %= 7;
  }

  // The records start out holding something else: the routines must fill them.
  TimeRecord time{1, 2, 3, 4};
  const ShortText timeText = TimeText(clock, time, timeOptions);
  const std::string timeDetail = TimeDetail(clock.time, timeOptions, timeText);
  FUZZ_CHECK(time.hour == clock.time.hour && time.minute == clock.time.minute &&
                 time.second == clock.time.second && time.hundredths == clock.time.hundredths,
             timeDetail);
  if (ValidTime(clock.time)) {
    FUZZ_CHECK(timeText.length <= 14, timeDetail);
    if ((timeOptions & kShortTime) == kShortTime) FUZZ_CHECK(timeText.length == 8, timeDetail);
  }

  DateRecord date{1, 2, 3, 4};
  const ShortText dateText = DateText(clock, date, dateOptions);
  const std::string dateDetail = DateDetail(clock.date, dateOptions, dateText);
  FUZZ_CHECK(date.year == clock.date.year && date.month == clock.date.month &&
                 date.day == clock.date.day && date.dayOfWeek == clock.date.dayOfWeek,
             dateDetail);
  const uint16_t forms = dateOptions & 31;
  if (forms == 0) FUZZ_CHECK(dateText.Empty(), dateDetail);
  if (ValidDate(clock.date)) {
    FUZZ_CHECK(dateText.length <= 29, dateDetail);
    if ((forms & -forms) == kLongDate) FUZZ_CHECK(dateText.length >= 19, dateDetail);
  }
  return 0;
}
