// The keyboard: PC key codes read one at a time, without echo.
//
// An ordinary key is its character code (Enter 13, Backspace 8, Esc 27); an extended key
// (arrows, function keys, Alt with a letter or digit) is two codes: 0, then the key's PC scan
// code on the next read.
#pragma once

#include <cstdint>

#include "platform/console.h"

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key code and stores it in `key`. Returns 0; kShortRead (100) when the
  // input has ended; another error code when reading failed. A wait cut short by a signal
  // returns kInterrupted without a key, so the caller can look at Ctrl-Break and call again.
  virtual int ReadKey(uint8_t& key) = 0;
};

constexpr int kInterrupted = -1;

// The programs' key read: brings the screen up to date, waits for one key from `keys`, and
// answers a pending Ctrl-Break through console.CheckBreak() ("^C", a line end, exit code 255).
// Returns 0 or the error code of the source.
[[nodiscard]] int ReadKey(Console& console, KeySource& keys, uint8_t& key);
