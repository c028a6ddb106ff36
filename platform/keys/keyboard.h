// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The keyboard: PC key codes read one at a time, without echo.
//
// An ordinary key is its character code (Enter 13, Backspace 8, Esc 27); an extended key
// (arrows, function keys, Alt with a letter or digit) is two codes: 0, then the key's PC scan
// code on the next read.
//
// Two sources read standard input: TerminalKeys when it is a terminal (its escape sequences
// decoded by KeyDecoder, platform/keys/key_decoder.h), PipeKeys when it is not, so that a run can
// be driven by a script of key codes.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/keys/key_decoder.h"
#include "platform/runtime/signals.h"
#include "platform/screen/console.h"

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key code and stores it in `key` (Wait::kDone). A wait cut short by a
  // signal returns kInterrupted without a key, so the caller can look at Ctrl-Break and call
  // again. kFailed, with `failure` set, when the input has ended (kInputEnded) or reading
  // failed. Never kTimedOut or kBreak.
  virtual Wait ReadKey(uint8_t& key, Status& failure) = 0;
};

// The programs' key read: answers a pending Ctrl-Break through console.CheckBreak() ("^C", a
// line end, exit code 255), brings the screen up to date (console.Flush()) and waits for one
// key from `keys`; a Ctrl-Break during the wait is answered the same way, and after any other
// signal that cuts the wait short (a resize, a continue after a stop) the screen is brought up
// to date again before the wait goes on. Returns the failure of Flush() (then no key is read)
// or of the source.
Status ReadKey(Console& console, KeySource& keys, uint8_t& key);

// What a key source has reported as interruptions: a Ctrl-Break that arrived before a wait
// began counts, once, as one, and so does each change of the terminal events
// (platform/runtime/signals.h) since the source was made or last reported one: neither is ever left
// waiting behind a blocked read.
struct ReportedInterruptions {
  bool breakReported = false;
  TerminalEvents events = TerminalEventsSoFar();
};

// The bytes of a terminal, already in raw mode (no echo, no line editing, VMIN 1, VTIME 0),
// as ByteSource: each read takes everything there is, and a byte came together with the one
// before it when both came in one read, or when it was there within kTogetherMs of the
// last read's bytes (each read's time is when its bytes were found there, before they were
// read). Interruptions as described at ReportedInterruptions.
class TerminalBytes : public ByteSource {
 public:
  // Milliseconds of a clock that only goes forward.
  using Milliseconds = long long (*)();
  // `fd` stays open for as long as the source is used; it is not closed here. `now` tells
  // the time of each read.
  explicit TerminalBytes(int fd, Milliseconds now = SteadyMilliseconds);
  // ByteSource::ReadByte. The end of input is a terminal that has hung up.
  Wait ReadByte(int waitMs, Arrival& arrival, Status& failure) override;

  // The machine's steady clock.
  static long long SteadyMilliseconds();

 private:
  int fd_;
  Milliseconds now_;
  ReportedInterruptions reported_;
  uint8_t buffer_[256];
  size_t next_ = 0, end_ = 0;  // the bytes of the last read not handed out yet
  bool read_ = false;          // a read has been made
  long long lastReadMs_ = 0;   // ... at this time
};

// Keys from a terminal, already in raw mode, decoded by KeyDecoder.
class TerminalKeys : public KeySource {
 public:
  // `fd` stays open for as long as the source is used; it is not closed here. `charset`:
  // what the terminal's keys are in (KeyDecoder).
  explicit TerminalKeys(int fd, int escapeWaitMs = kEscapeWaitMs,
                        KeyCharset charset = KeyCharset::kUtf8);
  // KeySource::ReadKey. The end of input is a terminal that has hung up. Ctrl+C sent as a
  // key's escape sequence (KeyDecoder's kBreak) is Ctrl-Break, as the byte 3 is: SIGINT is
  // raised, so that the run goes on exactly as after the terminal's own, and kInterrupted
  // returned.
  Wait ReadKey(uint8_t& key, Status& failure) override;

 private:
  TerminalBytes bytes_;
  KeyDecoder decoder_;
};

// Keys from a pipe or a file: every byte is one key code as it stands, so a 0 and the byte
// after it are an extended key. Interruptions as by TerminalKeys.
class PipeKeys : public KeySource {
 public:
  // `fd` stays open for as long as the source is used; it is not closed here.
  explicit PipeKeys(int fd) : fd_(fd) {}
  // KeySource::ReadKey. The end of input is the end of the pipe or file.
  Wait ReadKey(uint8_t& key, Status& failure) override;

 private:
  int fd_;
  ReportedInterruptions reported_;
};

// The keys of standard input: TerminalKeys when it is a terminal (its keys in the locale's
// character set), PipeKeys otherwise.
std::unique_ptr<KeySource> MakeStdinKeys();

// What a failed key read is about.
inline constexpr const char* kKeyInput = "standard input";
