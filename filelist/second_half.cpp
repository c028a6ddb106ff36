// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/second_half.h"

#include "filelist/file_list.h"
#include "filelist/forms/text_list_form.h"
#include "platform/runtime/threads.h"

namespace {

// The thread's own calls are shallow: the passes' loops and the entries' writing.
constexpr size_t kStack = 256 * 1024;

}  // namespace

SecondHalf::SecondHalf(const FileList& list, TextFile& file, int areas)
    : list_(list), areas_(areas), parts_(file) {}

SecondHalf::~SecondHalf() {
  Stop();
}

bool SecondHalf::Start() {
  started_ = StartSignalFreeThread(thread_, kStack, &SecondHalf::Thread, this);
  return started_;
}

void SecondHalf::Stop() {
  // The destructor, the halt hook and a direct call can each come here; only the first after a
  // successful Start joins the thread, and the others return.
  if (!started_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  // Joined with the mutex released, since the thread takes it after each view and could not end
  // otherwise.
  pthread_join(thread_, nullptr);
  started_ = false;
}

void* SecondHalf::Thread(void* self) {
  static_cast<SecondHalf*>(self)->Run();
  return nullptr;
}

template <typename Take>
Status SecondHalf::Pass(Take take) {
  while (!records_.AtEnd()) {
    const uint8_t* records = nullptr;
    size_t count = 0;
    Status read = records_.ReadInPlace(records, count);
    if (!read.ok()) return read;
    last_ = records + (count - 1) * FileInfoRecord::kSize;
    const bool more = take(records, count);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++views_;
      // A stop returns an ok status, so it is not recorded as a failure.
      if (stop_) return {};
    }
    changed_.notify_all();
    if (!more) return {};
  }
  return {};
}

void SecondHalf::Run() {
  Status sized = Pass([this](const uint8_t* records, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* bytes = records + i * FileInfoRecord::kSize;
      if (const int n = list_.ListedArea(bytes, areas_)) parts_.Size(n, ListEntryBytesAt(bytes));
    }
    return true;
  });
  Tell(Stage::kSized, sized);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stop_ || stage_ == Stage::kPlacing; });
    // After a failed sizing the thread ends here and never reaches kPlaced, so WaitPlaced must not
    // follow a failed WaitSized.
    if (stop_ || !sized.ok()) return;
  }
  TellComplete();
  Status placed = records_.Rewind(End::kKept);
  if (placed.ok()) {
    placed = Pass([this](const uint8_t* records, size_t count) {
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* bytes = records + i * FileInfoRecord::kSize;
        const int n = list_.ListedArea(bytes, areas_);
        // A refused Put clears fitted_ and ends the pass with an ok status; a failure kept by
        // parts_ is picked up after the pass.
        if (n && !parts_.Put(n, ListedFileAt(bytes))) {
          fitted_ = false;
          return false;
        }
      }
      TellComplete();
      return parts_.failure().ok();
    });
  }
  if (placed.ok()) placed = parts_.failure();
  for (int n = 1; n <= areas_ && fitted_; ++n) fitted_ = parts_.Complete(n);
  Tell(Stage::kPlaced, placed);
}

// Publishes one bit per complete part: areas 1 and 3 give 2 + 8 = 10. Bit 0 stays clear, and
// areas_ must stay below 32 for the shift.
void SecondHalf::TellComplete() {
  uint32_t complete = 0;
  for (int n = 1; n <= areas_; ++n)
    if (parts_.Complete(n)) complete |= 1u << n;
  complete_.store(complete, std::memory_order_release);
}

void SecondHalf::Tell(Stage stage, const Status& status) {
  if (!status.ok()) failed_.store(true, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stage_ = stage;
    // Keeps the first failure, so a later stage cannot replace it.
    if (failure_.ok()) failure_ = status;
  }
  changed_.notify_all();
}

Status SecondHalf::Wait(Stage stage, const std::function<void()>& onView) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Counting starts at the views already read, and several views can share one call: if views_
  // goes from 4 to 7 before this thread wakes, onView runs once.
  for (uint64_t seen = views_;;) {
    changed_.wait(lock, [&] { return stage_ == stage || views_ != seen; });
    if (stage_ == stage) return failure_;
    seen = views_;
    // Unlocked: a Ctrl-Break seen here ends the run, which stops the thread (Stop).
    lock.unlock();
    onView();
    lock.lock();
  }
}

Status SecondHalf::WaitSized(const std::function<void()>& onView) {
  return Wait(Stage::kSized, onView);
}

void SecondHalf::Place() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Must come after WaitSized has returned: a later Tell(kSized) would overwrite kPlacing and
    // leave the thread waiting.
    stage_ = Stage::kPlacing;
  }
  changed_.notify_all();
}

Status SecondHalf::WaitPlaced(const std::function<void()>& onView) {
  return Wait(Stage::kPlaced, onView);
}

bool SecondHalf::Fitted() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The stage is tested first because the thread writes fitted_ without the lock until it tells
  // kPlaced.
  return stage_ == Stage::kPlaced && fitted_;
}
