// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/host/write_back.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/runtime/signals.h"
#include "platform/runtime/threads.h"

namespace {

// The thread only waits and syncs.
constexpr size_t kStack = 64 * 1024;

}  // namespace

// Runs with countMutex_ held by Written, so two writers cannot both start the thread.
void WriteBack::Ask() {
  asked_ = written_;
  if (!started_ && !Start()) {
    // Without a thread the last sync writes everything out, as it always could.
    every_ = UINT64_MAX;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wanted_ = true;
  }
  wake_.notify_one();
}

bool WriteBack::Start() {
  started_ = StartSignalFreeThread(thread_, kStack, &WriteBack::Thread, this);
  return started_;
}

void* WriteBack::Thread(void* self) {
  static_cast<WriteBack*>(self)->Run();
  return nullptr;
}

void WriteBack::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return wanted_ || stop_; });
    // A stop wins over a request not yet begun, which is dropped.
    if (stop_) return;
    wanted_ = false;
    // Unlocked during the sync, so that Ask, and the writer that called it, need not wait for the
    // disk. Requests arriving meanwhile merge into one further write-out.
    lock.unlock();
    const int err = fdatasync(fd_) == 0 ? 0 : errno;
    lock.lock();
    if (err != 0 && failure_ == 0) failure_ = err;
    ++made_;
  }
}

void WriteBack::Stop() {
  {
    std::lock_guard<std::mutex> count(countMutex_);
    // Keeps Written from reaching Ask again, so no thread starts after Finish.
    every_ = UINT64_MAX;
    if (!started_) return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
}

int WriteBack::Finish() {
  Stop();
  std::unique_lock<std::mutex> count(countMutex_);
  if (started_) {
    // Cleared before the join, so that a second Finish, such as the destructor's, does not join
    // again.
    started_ = false;
    count.unlock();
    pthread_join(thread_, nullptr);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

// Failed write-outs count too.
int WriteBack::Made() {
  std::lock_guard<std::mutex> lock(mutex_);
  return made_;
}
