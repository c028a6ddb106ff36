// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The second half of FILEINFO.DAT's records in the list's two passes (filelist/list_parts.h),
// on a thread of its own, while the program's own thread does the first half: each half sizes
// its areas' entries, the list is laid out around both, and each then writes its entries at
// the places the first pass gave it (in each area's part, the first half's entries, then the
// second's). A large database takes about half the time so; the kernel lets two writers of one
// file go on side by side, more would wait for each other at the file.
//
// The thread reads with a reader of its own of the very file the run opened
// (RecordFile::Share), fills parts of its own (ListParts, a buffer per area) and writes them
// through the list's TextFile::WriteAt. It never ends the run, draws on the screen or looks at
// Ctrl-Break: it is made with every signal blocked, as the host's write-back thread is
// (platform/host/write_back.h), keeps its first failure and stops at it, and the program's own
// thread, which looks at Ctrl-Break each time either thread has read a view, reports it (Check)
// once. A run that ends any way while the thread works stops it first (a halt hook), and the
// thread stops between two views.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "filelist/list_parts.h"
#include "platform/host/files.h"
#include "platform/runtime/halt.h"

struct FileList;

class SecondHalf {
 public:
  // Listed as `list` lists (FileList::ListedArea) in its `areas` lettered areas, into `file`.
  SecondHalf(const FileList& list, TextFile& file, int areas);
  // Stops the thread and waits for it.
  ~SecondHalf();
  SecondHalf(const SecondHalf&) = delete;
  SecondHalf& operator=(const SecondHalf&) = delete;

  // The records of the half, for the caller to Share into before Start.
  RecordFile& records() { return records_; }
  // Makes the thread, which sizes the half's parts at once; false when none could be made.
  bool Start();
  // Waits until the half is sized, calling `onView` each time the thread has read a view; the
  // thread's failure, if any.
  Status WaitSized(const std::function<void()>& onView);
  // The half's parts, sized: for the caller to place between WaitSized and Place.
  ListParts& parts() { return parts_; }
  // The parts are placed: the thread's second pass begins.
  void Place();
  // Waits until the second pass is done, as WaitSized does.
  Status WaitPlaced(const std::function<void()>& onView);
  // Whether the half's entries came out as the first pass sized them: every part complete.
  bool Fitted();
  // Whether the thread met a failure: the other half need not go on, the run ends. (An entry
  // that did not fit is no failure: each half then still reads all its records, so that a run
  // makes the same operations whichever thread comes first.)
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  // Whether area n's part of the half is complete, as the thread last said (after Place).
  bool Complete(int n) const { return (complete_.load(std::memory_order_acquire) >> n & 1u) != 0; }
  // The last record the thread read, valid until it is destroyed.
  const uint8_t* LastRecord() const { return last_; }
  // Stops the thread between two views and waits for it; nothing of the half is then trusted.
  void Stop();

 private:
  enum class Stage { kSizing, kSized, kPlacing, kPlaced };
  static void* Thread(void* self);
  void Run();
  // A pass over the half, each view's records given to `take`, which says whether to go on.
  template <typename Take>
  Status Pass(Take take);
  void Tell(Stage stage, const Status& status);
  Status Wait(Stage stage, const std::function<void()>& onView);
  void TellComplete();

  const FileList& list_;
  const int areas_;
  RecordFile records_;
  ListParts parts_;
  const uint8_t* last_ = nullptr;
  bool fitted_ = true;  // the thread's own until kPlaced
  pthread_t thread_{};
  bool started_ = false;
  std::atomic<bool> failed_{false};
  std::atomic<uint32_t> complete_{0};  // bit n: area n's part
  std::mutex mutex_;                   // guards the four below
  std::condition_variable changed_;
  Stage stage_ = Stage::kSizing;
  bool stop_ = false;
  uint64_t views_ = 0;  // read by the thread so far
  Status failure_;
  // A run that ends while the thread works (a run-time error, Ctrl-Break) stops it first.
  HaltHook stopOnHalt_{[](void* self) { static_cast<SecondHalf*>(self)->Stop(); }, this};
};
