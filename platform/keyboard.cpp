#include "platform/keyboard.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/signals.h"

namespace {

// Waits for a byte on `fd` (at most `waitMs` milliseconds; forever when negative) and reads
// it. Returns as ByteSource::ReadByte does.
int WaitAndRead(int fd, int waitMs, bool& breakReported, uint8_t& byte) {
  // SIGINT is held off from the look at the break flag until the wait has begun, and ppoll
  // lets it in only while waiting: a break can neither slip in between and leave the read
  // blocked, nor go unseen. A wait of 0 does not block, so it needs no such care.
  sigset_t breakOnly, outside;
  sigemptyset(&breakOnly);
  sigaddset(&breakOnly, SIGINT);
  sigprocmask(SIG_BLOCK, &breakOnly, &outside);
  int ready;
  int err = 0;
  if (waitMs != 0 && BreakPending() && !breakReported) {
    breakReported = true;
    ready = -1;
    err = EINTR;
  } else {
    pollfd wanted{fd, POLLIN, 0};
    timespec limit{waitMs / 1000, (waitMs % 1000) * 1000000L};
    ready = ppoll(&wanted, 1, waitMs < 0 ? nullptr : &limit, &outside);
    err = errno;
  }
  sigprocmask(SIG_SETMASK, &outside, nullptr);
  if (ready < 0) return err == EINTR ? kInterrupted : CodeFromErrno(err);
  if (ready == 0) return kTimedOut;
  // Ready includes a hang-up, which read reports as the end of input.
  ssize_t n = read(fd, &byte, 1);
  if (n == 1) return kOk;
  if (n == 0) return kShortRead;
  return errno == EINTR ? kInterrupted : CodeFromErrno(errno);
}

}  // namespace

int ReadKey(Console& console, KeySource& keys, uint8_t& key) {
  console.CheckBreak();
  if (int result = console.Flush(); result != kOk) return result;
  for (;;) {
    int result = keys.ReadKey(key);
    if (result != kInterrupted) return result;
    // Ends the program when the signal was Ctrl-Break; any other signal just resumes the wait.
    console.CheckBreak();
  }
}

int TerminalKeys::Bytes::ReadByte(int waitMs, uint8_t& byte) {
  return WaitAndRead(fd_, waitMs, breakReported_, byte);
}

TerminalKeys::TerminalKeys(int fd, int escapeWaitMs) : bytes_(fd), decoder_(bytes_, escapeWaitMs) {}

int TerminalKeys::ReadKey(uint8_t& key) {
  return decoder_.Next(key);
}

int PipeKeys::ReadKey(uint8_t& key) {
  return WaitAndRead(fd_, -1, breakReported_, key);
}

std::unique_ptr<KeySource> MakeStdinKeys() {
  if (isatty(STDIN_FILENO)) return std::make_unique<TerminalKeys>(STDIN_FILENO);
  return std::make_unique<PipeKeys>(STDIN_FILENO);
}
