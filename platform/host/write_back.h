// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The early write-out of a new version while it is still being written.
//
// A new version's bytes reach the disk only when it is made durable (Replacement::Prepare), and
// that sync waits for all of them at once, after all the work that wrote them. So every few
// megabytes written a thread of its own asks the kernel to write out what the file holds so far
// (fdatasync), while the program goes on: the last sync then has only the rest to wait for.
//
// The thread takes no signal: every signal is blocked in it, so Ctrl-Break, a hang-up and the
// rest reach the program's own thread, and its handlers, as before. Linux reports a failed
// write-out once per open file, to whichever sync sees it first: the first failure the thread
// meets is kept, and Finish returns it, so that the program's last sync cannot miss it.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

class WriteBack {
 public:
  // How many bytes written make the next write-out.
  static constexpr uint64_t kEvery = 4 << 20;

  // For the open file `fd`, which must stay open while this lives; a write-out is asked for
  // each time `every` more bytes were written. Nothing starts before the first.
  explicit WriteBack(int fd, uint64_t every = kEvery) : fd_(fd), every_(every) {}
  ~WriteBack() { (void)Finish(); }
  WriteBack(const WriteBack&) = delete;
  WriteBack& operator=(const WriteBack&) = delete;

  // `bytes` more were written to the file; from any thread.
  void Written(size_t bytes) {
    std::lock_guard<std::mutex> lock(countMutex_);
    written_ += bytes;
    if (written_ - asked_ >= every_) Ask();
  }
  // No write-out begins after this; one under way goes on. For the program's own last sync,
  // which may then run beside it.
  void Stop();
  // Stops, waits for a write-out under way and ends the thread. Returns the errno of the first
  // write-out that failed, 0 when none did (or none was made).
  int Finish();
  // How many write-outs were made so far.
  int Made();

 private:
  void Ask();
  bool Start();
  void Run();
  static void* Thread(void* self);

  const int fd_;
  // The file may be written from two threads at once (Replacement::WriteAt): what they wrote is
  // counted under this, which guards the four below. Taken before mutex_, never after.
  std::mutex countMutex_;
  uint64_t every_;
  uint64_t written_ = 0;
  uint64_t asked_ = 0;  // written_ at the last write-out asked for
  bool started_ = false;
  pthread_t thread_{};
  std::mutex mutex_;  // guards the four below
  std::condition_variable wake_;
  bool wanted_ = false;  // a write-out asked for and not yet begun
  bool stop_ = false;
  int failure_ = 0;  // the first failed write-out's errno
  int made_ = 0;
};
