// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The key decoder on any byte stream with any timing. The input is a script for the byte
// source: each byte is a data byte that arrives together with the one before it, except
//   0xFB  the byte after it arrives apart from the one before (a key typed after it, or a
//         slow link), before any wait runs out,
//   0xFC  a pause: a wait with a time limit times out (a wait without one goes on to the next
//         step of the script); the byte after a pause arrives apart,
//   0xFD  a signal cuts the wait short,
//   0xFE  reading fails (EIO), and the input is over,
//   0xFF  the byte after it arrives, whatever it is (so 0xFB to 0xFF can arrive too).
// The end of the script is the end of the input (kInputEnded). Each script is decoded twice,
// as keys in UTF-8 and as keys in a character set of single bytes. The decoder is read until
// it fails, and then once more. Checks:
//   - it ends, within a number of calls bounded by the script's length;
//   - it never times out; every 0 it delivers is followed at once by a scan code of
//     platform/keys/key_decoder.h's table, never by a Ctrl-Break;
//   - it waits for a byte only as long as that header says: for ever, not at all, the escape
//     wait or the longer wait inside a sequence that has begun;
//   - once the input is over it fails with the source's own failure, and again on the next
//     call; a lone ESC just before the end is delivered first;
//   - a byte other than ESC, 127, 8, 10, 13 and 0 (and, in a character set of single bytes,
//     one of 128 or more: a meta key or a C1 introducer; in UTF-8, a C1 introducer or the C2
//     that begins one's UTF-8 form) that arrives while the decoder waits with nothing begun
//     (after a pause, however long) is the very next key.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/keys/key_decoder.h"

namespace {

constexpr uint8_t kApart = 0xFB, kPause = 0xFC, kSignal = 0xFD, kReadFails = 0xFE, kLiteral = 0xFF;
constexpr uint8_t kEsc = 0x1B;

// The second codes of the extended keys the decoder delivers: Ctrl+@, the Alt keys, the
// function, cursor and editing keys.
bool IsScanCode(uint8_t code) {
  switch (code) {
    case 1:    // Alt+Esc
    case 3:    // Ctrl+@
    case 14:   // Alt+Backspace
    case 26:   // Alt+[
    case 27:   // Alt+]
    case 28:   // Alt+Enter
    case 39:   // Alt+;
    case 40:   // Alt+'
    case 41:   // Alt+`
    case 43:   // Alt+backslash
    case 51:   // Alt+,
    case 52:   // Alt+.
    case 53:   // Alt+/
    case 130:  // Alt+-
    case 131:  // Alt+=
    case 165:  // Alt+Tab
    case 71:
    case 72:
    case 73:
    case 75:
    case 77:
    case 133:
    case 134:
      return true;
    default:
      return (code >= 16 && code <= 25) || (code >= 30 && code <= 38) ||
             (code >= 44 && code <= 50) || (code >= 59 && code <= 68) ||
             (code >= 79 && code <= 83) || (code >= 120 && code <= 129);
  }
}

// The C1 controls that begin a sequence or string, as ESC [ (0x9B), ESC O, ESC ], ESC P,
// ESC X, ESC ^ and ESC _ do.
bool IsC1Introducer(uint8_t byte) {
  switch (byte) {
    case 0x9B:
    case 0x8F:
    case 0x9D:
    case 0x90:
    case 0x98:
    case 0x9E:
    case 0x9F:
      return true;
    default:
      return false;
  }
}

bool ComesAsItself(uint8_t byte, KeyCharset charset) {
  if (byte >= 0x80 && charset == KeyCharset::kSingleByte) return false;
  // A C1 byte in UTF-8 may be the second of a character typed, which comes as itself, but
  // the source does not know which; C2 waits for the byte after it.
  if (IsC1Introducer(byte) || byte == 0xC2) return false;
  return byte != kEsc && byte != 127 && byte != 8 && byte != '\n' && byte != '\r' && byte != 0;
}

class ScriptedBytes : public ByteSource {
 public:
  ScriptedBytes(const uint8_t* script, size_t size, KeyCharset charset)
      : script_(script), size_(size), charset_(charset) {}

  Wait ReadByte(int waitMs, Arrival& arrival, Status& failure) override {
    ++reads;
    FUZZ_CHECK(waitMs < 0 || waitMs == 0 || waitMs == kEscapeWaitMs || waitMs == kSequenceWaitMs,
               "a wait of " + std::to_string(waitMs) + " ms");
    const bool escBefore = lastWasIdleEsc_;
    lastWasIdleEsc_ = false;
    while (failure_.ok()) {
      if (next_ == size_) {
        failure_ = kInputEnded.About("the script");
        break;
      }
      uint8_t step = script_[next_++];
      if (step == kApart) {
        apart_ = true;
        continue;
      }
      if (step == kPause) {
        apart_ = true;
        if (waitMs < 0) continue;
        return Wait::kTimedOut;
      }
      if (step == kSignal) return Wait::kInterrupted;
      if (step == kReadFails) {
        failure_ = StatusFromErrno(EIO).About("the script");
        break;
      }
      if (step == kLiteral) {
        if (next_ == size_) continue;  // nothing after it: the end of the script
        step = script_[next_++];
      }
      arrival = {step, started_ && !apart_};
      started_ = true;
      apart_ = false;
      if (waitMs < 0) {
        if (ComesAsItself(step, charset_)) lone = step;
        lastWasIdleEsc_ = step == kEsc;
      }
      return Wait::kDone;
    }
    if (!ended) endedAfterIdleEsc = escBefore;
    ended = true;
    failure = failure_;
    return Wait::kFailed;
  }

  // The failure the source reported, once it has.
  const Status& failure() const { return failure_; }

  int reads = 0;
  // A byte that comes as itself arrived while nothing was begun, not yet checked.
  int lone = -1;
  bool ended = false;
  // The input ended just after an ESC that arrived while nothing was begun.
  bool endedAfterIdleEsc = false;

 private:
  const uint8_t* script_;
  size_t size_;
  KeyCharset charset_;
  size_t next_ = 0;
  bool started_ = false;  // a byte has arrived
  bool apart_ = false;    // the next byte arrives apart from the last
  Status failure_;
  bool lastWasIdleEsc_ = false;
};

bool SameStatus(const Status& a, const Status& b) {
  return a.code() == b.code() && a.cause() == b.cause() && a.subject() == b.subject();
}

// Decodes the script as keys in `charset` and checks what the decoder delivers.
void CheckDecoding(const uint8_t* data, size_t size, KeyCharset charset) {
  ScriptedBytes source(data, size, charset);
  KeyDecoder decoder(source, kEscapeWaitMs, charset);
  // Each script byte gives at most two key codes (an extended key), one interruption or one
  // Ctrl-Break; the end gives the failure.
  const size_t callLimit = 2 * size + 2;
  size_t calls = 0;
  int lastKey = -1;
  bool scanDue = false;
  Status failure;
  for (;;) {
    FUZZ_CHECK(++calls <= callLimit, "more than " + std::to_string(callLimit) +
                                         " calls for a script of " + std::to_string(size));
    FUZZ_CHECK(static_cast<size_t>(source.reads) <= 2 * size + 2,
               std::to_string(source.reads) + " reads of the source");
    uint8_t key = 0;
    Wait result = decoder.Next(key, failure);
    FUZZ_CHECK(result != Wait::kTimedOut, "the decoder timed out");
    if (scanDue) {
      FUZZ_CHECK(result == Wait::kDone && IsScanCode(key),
                 "after a 0: result " + std::to_string(static_cast<int>(result)) + ", code " +
                     std::to_string(key));
      scanDue = false;
      lastKey = key;
      continue;
    }
    if (source.lone >= 0) {
      FUZZ_CHECK(result == Wait::kDone && key == source.lone,
                 "byte " + std::to_string(source.lone) + " arrived alone, then result " +
                     std::to_string(static_cast<int>(result)) + ", code " + std::to_string(key));
      source.lone = -1;
    }
    if (result == Wait::kInterrupted || result == Wait::kBreak) continue;
    if (result == Wait::kFailed) break;
    scanDue = key == 0;
    lastKey = key;
  }
  FUZZ_CHECK(source.ended, "the decoder failed before the input was over: " +
                               std::to_string(failure.code()) + std::string(failure.cause()));
  FUZZ_CHECK(SameStatus(failure, source.failure()),
             "failed with \"" + std::string(failure.subject()) + std::string(failure.cause()) +
                 "\", the source with \"" + std::string(source.failure().subject()) +
                 std::string(source.failure().cause()) + "\"");
  if (source.endedAfterIdleEsc)
    FUZZ_CHECK(lastKey == kEsc, "a lone ESC at the end, last key " + std::to_string(lastKey));
  uint8_t key = 0;
  Status again;
  FUZZ_CHECK(decoder.Next(key, again) == Wait::kFailed && SameStatus(again, failure),
             "the call after the failure");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  KeepStandardError();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckDecoding(data, size, KeyCharset::kUtf8);
  CheckDecoding(data, size, KeyCharset::kSingleByte);
  return 0;
}
