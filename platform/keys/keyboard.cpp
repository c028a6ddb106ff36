// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/keys/keyboard.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/runtime/signals.h"
#include "platform/screen/terminal_kind.h"

namespace {

// What a read tells besides its bytes: when they were found there, before they were read
// (so that nothing typed after the read can seem closer to it than it was).
struct ReadTime {
  TerminalBytes::Milliseconds now = nullptr;  // no clock: not asked
  long long readyAt = 0;
};

// Waits for bytes on `fd` (at most `waitMs` milliseconds; forever when negative) and reads
// what is there, up to `size` bytes, into `bytes`, their number into `count`. Returns as
// ByteSource::ReadByte does; `seen` is what the source has already reported.
Wait WaitAndRead(int fd, int waitMs, ReportedInterruptions& seen, uint8_t* bytes, size_t size,
                 size_t& count, ReadTime& time, Status& failure) {
  // The signals the wait must end for (Ctrl-Break; a resize or a continue, which the screen
  // answers) are held off from the look at what has happened until the wait has begun, and
  // ppoll lets them in only while waiting: none can slip in between and leave the read
  // blocked, nor go unseen. A wait of 0 does not block, so it needs no such care.
  sigset_t wake, outside;
  sigemptyset(&wake);
  sigaddset(&wake, SIGINT);
  sigaddset(&wake, SIGWINCH);
  sigaddset(&wake, SIGCONT);
  sigaddset(&wake, SIGTSTP);
  sigprocmask(SIG_BLOCK, &wake, &outside);
  int ready;
  int err = 0;
  TerminalEvents events = TerminalEventsSoFar();
  bool newBreak = BreakPending() && !seen.breakReported;
  if (waitMs != 0 && (newBreak || events != seen.events)) {
    seen.breakReported = seen.breakReported || newBreak;
    seen.events = events;
    ready = -1;
    err = EINTR;
  } else {
    pollfd wanted{fd, POLLIN, 0};
    timespec limit{waitMs / 1000, (waitMs % 1000) * 1000000L};
    ready = ppoll(&wanted, 1, waitMs < 0 ? nullptr : &limit, &outside);
    err = errno;
    if (ready < 0 && err == EINTR) {
      // What cut the wait short is reported by that; it does not cut the next one short too.
      seen.breakReported = seen.breakReported || BreakPending();
      seen.events = TerminalEventsSoFar();
    }
  }
  sigprocmask(SIG_SETMASK, &outside, nullptr);
  if (ready < 0 && err == EINTR) return Wait::kInterrupted;
  if (ready < 0) {
    failure = StatusFromErrno(err).About(kKeyInput);
    return Wait::kFailed;
  }
  if (ready == 0) return Wait::kTimedOut;
  if (time.now) time.readyAt = time.now();
  // Ready includes a hang-up, which read reports as the end of input.
  ssize_t n = read(fd, bytes, size);
  if (n > 0) {
    count = static_cast<size_t>(n);
    return Wait::kDone;
  }
  if (n < 0 && errno == EINTR) return Wait::kInterrupted;
  failure = (n == 0 ? kInputEnded : StatusFromErrno(errno)).About(kKeyInput);
  return Wait::kFailed;
}

}  // namespace

Status ReadKey(Console& console, KeySource& keys, uint8_t& key) {
  console.CheckBreak();
  if (Status shown = console.Flush(); !shown.ok()) return shown;
  for (;;) {
    Status failure;
    Wait result = keys.ReadKey(key, failure);
    if (result == Wait::kDone) return {};
    if (result == Wait::kFailed) return failure;
    // Ends the program when the signal was Ctrl-Break. A resized terminal, or one given back
    // by a stop, gets its screen again at once; then the wait goes on.
    console.CheckBreak();
    if (Status shown = console.Flush(); !shown.ok()) return shown;
  }
}

TerminalBytes::TerminalBytes(int fd, Milliseconds now) : fd_(fd), now_(now) {}

long long TerminalBytes::SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Wait TerminalBytes::ReadByte(int waitMs, Arrival& arrival, Status& failure) {
  if (next_ < end_) {
    arrival = {buffer_[next_++], true};
    return Wait::kDone;
  }
  size_t count = 0;
  ReadTime time{now_};
  Wait result = WaitAndRead(fd_, waitMs, reported_, buffer_, sizeof buffer_, count, time, failure);
  if (result != Wait::kDone) return result;
  arrival = {buffer_[0], read_ && time.readyAt - lastReadMs_ <= kTogetherMs};
  read_ = true;
  lastReadMs_ = time.readyAt;
  next_ = 1;
  end_ = count;
  return Wait::kDone;
}

TerminalKeys::TerminalKeys(int fd, int escapeWaitMs, KeyCharset charset)
    : bytes_(fd), decoder_(bytes_, escapeWaitMs, charset) {}

Wait TerminalKeys::ReadKey(uint8_t& key, Status& failure) {
  Wait result = decoder_.Next(key, failure);
  if (result != Wait::kBreak) return result;
  // The terminal would have made the byte 3 this SIGINT itself. Raised on this thread, it is
  // handled before raise returns, and the break goes on from here as any Ctrl-C does.
  raise(SIGINT);
  return Wait::kInterrupted;
}

Wait PipeKeys::ReadKey(uint8_t& key, Status& failure) {
  size_t count = 0;
  ReadTime untimed;
  return WaitAndRead(fd_, -1, reported_, &key, 1, count, untimed, failure);
}

std::unique_ptr<KeySource> MakeStdinKeys() {
  if (isatty(STDIN_FILENO)) {
    const KeyCharset charset = LocaleIsUtf8() ? KeyCharset::kUtf8 : KeyCharset::kSingleByte;
    return std::make_unique<TerminalKeys>(STDIN_FILENO, kEscapeWaitMs, charset);
  }
  return std::make_unique<PipeKeys>(STDIN_FILENO);
}
