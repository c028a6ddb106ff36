// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/process/board_lock.h"

#include <charconv>
#include <string>

#include "platform/runtime/halt.h"

// Turns the --wait option into a number of seconds and takes the board's hold by polling for it.
// WaitSeconds only parses and bounds the number; LockTheBoard then asks the host again and again
// until the hold is had or the looks run out. The bound also keeps the count of looks, at most
// 864000, well inside an int.
const Option kWaitOption{0, "wait", "SECONDS",
                         "wait up to SECONDS (default 10) for another run working on the same "
                         "board; 0 does not wait"};

namespace {

// A day: longer than any run of a board, short enough to be a mistake when it is more.
constexpr int kMostWaitSeconds = 86400;
// How often a waiting run looks at the board again.
constexpr int kLookMilliseconds = 100;

}  // namespace

bool WaitSeconds(const CommandLine& line, int& seconds, std::string& problem) {
  seconds = kDefaultWaitSeconds;
  for (const CommandLine::Given& given : line.given) {
    if (!given.Is(kWaitOption)) continue;
    const char* first = given.value.data();
    const char* last = first + given.value.size();
    int value = -1;
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars skips no blanks and stops at the first odd character: "1.5" leaves `end` at the
    // dot. A bad value is refused even when a good one follows.
    if (error != std::errc() || end != last || value < 0 || value > kMostWaitSeconds) {
      problem = given.spelling + "=" + given.value + ": not a number of seconds from 0 to " +
                std::to_string(kMostWaitSeconds);
      return false;
    }
    seconds = value;
  }
  return true;
}

bool LockTheBoard(Host& host, Clock& clock, int seconds, std::string_view nothingDone) {
  bool busy = false;
  Check(host.LockBoard(busy));
  if (!busy) return true;
  if (seconds == 0) {
    host.LogLine("another run is working on this board; " + std::string(nothingDone));
    return false;
  }
  const std::string span = std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  host.LogLine("another run is working on this board; waiting up to " + span);
  // Each look comes after a sleep, so 2 seconds give 20 sleeps and, with the look above, 21 looks.
  // Time spent inside LockBoard is not counted.
  for (int looks = 0; busy && looks < seconds * (1000 / kLookMilliseconds); ++looks) {
    clock.Sleep(kLookMilliseconds);
    Check(host.LockBoard(busy));
  }
  if (!busy) return true;
  host.LogLine("another run was still working on this board after " + span + "; " +
               std::string(nothingDone));
  return false;
}
