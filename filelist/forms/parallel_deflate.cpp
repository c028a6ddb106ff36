// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/forms/parallel_deflate.h"

#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/runtime/threads.h"

namespace {

// Deflate looks back 32 KiB at the most: that much of the input before a block is all its
// dictionary can use.
constexpr size_t kWindow = 32 * 1024;
// More threads than this gain little on a list: the program's own thread, which makes the
// lines and writes the archive, is then what they wait for, and each costs memory.
constexpr int kMostThreads = 8;
// A list shorter than this is deflated by the one stream, as it always was: the threads would
// cost more than they save.
constexpr uint64_t kParallelFrom = 2 << 20;
// The threads only deflate, which needs little stack.
constexpr size_t kStack = 256 * 1024;
// A block's slots: twice the threads, so that each thread finds the next block waiting while
// the program's own thread writes the ones before.
constexpr int kSlotsPerThread = 2;

}  // namespace

DeflatePlan MachineDeflatePlan() {
  DeflatePlan plan;
  cpu_set_t set;
  CPU_ZERO(&set);
  const int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  if (processors >= 2) {
    plan.threads = std::min(processors, kMostThreads);
    plan.parallelFrom = kParallelFrom;
  }
  return plan;
}

ParallelDeflate::ParallelDeflate(const DeflatePlan& plan, int level)
    : plan_(plan),
      level_(level),
      // Room for a block that does not compress at all, its stored blocks' headers and the
      // sync flush's empty block.
      outRoom_(deflateBound(nullptr, static_cast<uLong>(plan.block)) + 64) {}

ParallelDeflate::~ParallelDeflate() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  queued_.notify_all();
  for (pthread_t thread : threads_) pthread_join(thread, nullptr);
}

bool ParallelDeflate::Start(std::string_view dictionary) {
  const int threads = std::max(plan_.threads, 1);
  slots_.resize(static_cast<size_t>(threads) * static_cast<size_t>(kSlotsPerThread));
  for (Slot& slot : slots_) {
    slot.in = std::make_unique_for_overwrite<Bytef[]>(kWindow + plan_.block);
    slot.out = std::make_unique_for_overwrite<Bytef[]>(outRoom_);
  }
  const size_t kept = std::min(dictionary.size(), kWindow);
  if (kept > 0) std::memcpy(slots_[0].in.get(), dictionary.data() + dictionary.size() - kept, kept);
  slots_[0].dictionary = kept;

  return StartSignalFreeThreads(threads, kStack, &ParallelDeflate::Thread, this, threads_) > 0;
}

int ParallelDeflate::Add(const char* data, size_t size, const Sink& sink) {
  size_ += size;
  while (size > 0 && failure_ == 0) {
    Slot& slot = slots_[filling_];
    const size_t n = std::min(size, plan_.block - slot.used);
    std::memcpy(slot.in.get() + slot.dictionary + slot.used, data, n);
    slot.used += n;
    data += n;
    size -= n;
    if (slot.used == plan_.block) {
      Submit(sink);
      // What is done is written as soon as it is, not only when its slot is wanted again.
      while (Collect(sink, false)) {
      }
    }
  }
  return failure_;
}

int ParallelDeflate::Finish(const Sink& sink) {
  if (failure_ != 0) return failure_;
  slots_[filling_].last = true;
  Submit(sink);
  while (Collect(sink, true)) {
  }
  return failure_;
}

void ParallelDeflate::Submit(const Sink& sink) {
  Slot& slot = slots_[filling_];
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot.state = State::kQueued;
  }
  queued_.notify_one();
  ++pending_;
  if (slot.last) return;
  filling_ = (filling_ + 1) % slots_.size();
  Slot& next = slots_[filling_];
  // The ring is full: the earliest block must be written before its slot takes the next one.
  if (pending_ == slots_.size()) (void)Collect(sink, true);
  // The end of this block's input is the next one's dictionary. Only read here, as the thread
  // deflating it reads it too.
  const size_t input = slot.dictionary + slot.used;
  next.dictionary = std::min(input, kWindow);
  std::memcpy(next.in.get(), slot.in.get() + input - next.dictionary, next.dictionary);
  next.used = 0;
  next.last = false;
}

bool ParallelDeflate::Collect(const Sink& sink, bool wait) {
  if (pending_ == 0) return false;
  Slot& slot = slots_[collected_];
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (slot.state != State::kDone) {
      if (!wait) return false;
      done_.wait(lock, [&slot] { return slot.state == State::kDone; });
    }
  }
  if (slot.failure != 0 && failure_ == 0) failure_ = slot.failure;
  if (failure_ == 0) {
    sink(std::string_view(reinterpret_cast<const char*>(slot.out.get()), slot.made));
    crc_ = static_cast<uint32_t>(crc32_combine(crc_, slot.crc, static_cast<z_off_t>(slot.used)));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot.state = State::kFree;
  }
  collected_ = (collected_ + 1) % slots_.size();
  --pending_;
  return true;
}

void* ParallelDeflate::Thread(void* self) {
  static_cast<ParallelDeflate*>(self)->Run();
  return nullptr;
}

void ParallelDeflate::Run() {
  z_stream stream{};
  stream.zalloc = plan_.alloc;
  bool ready = false;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stop_ || slots_[taken_].state == State::kQueued; });
    if (stop_) break;
    Slot& slot = slots_[taken_];
    // Taken, so that no other thread takes it again while it is deflated here: the next one
    // looks at the following slot, which the ring may bring round to this one meanwhile.
    slot.state = State::kTaken;
    taken_ = (taken_ + 1) % slots_.size();
    lock.unlock();
    const int failure = Deflate(stream, ready, slot);
    lock.lock();
    slot.failure = failure;
    slot.state = State::kDone;
    done_.notify_all();
  }
  if (ready) deflateEnd(&stream);
}

int ParallelDeflate::Deflate(z_stream& stream, bool& ready, Slot& slot) {
  if (!ready) {
    // Raw deflate, as the one stream is, at its level and memory.
    if (deflateInit2(&stream, level_, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return ENOMEM;
    ready = true;
  } else if (deflateReset(&stream) != Z_OK) {
    return ENOMEM;
  }
  if (slot.dictionary > 0 &&
      deflateSetDictionary(&stream, slot.in.get(), static_cast<uInt>(slot.dictionary)) != Z_OK)
    return ENOMEM;
  Bytef* const input = slot.in.get() + slot.dictionary;
  slot.crc = static_cast<uint32_t>(crc32(0, input, static_cast<uInt>(slot.used)));
  stream.next_in = input;
  stream.avail_in = static_cast<uInt>(slot.used);
  stream.next_out = slot.out.get();
  stream.avail_out = static_cast<uInt>(outRoom_);
  const int result = deflate(&stream, slot.last ? Z_FINISH : Z_SYNC_FLUSH);
  slot.made = outRoom_ - stream.avail_out;
  // The room is more than a block can take: anything but the whole block made is a failure.
  const bool whole = slot.last ? result == Z_STREAM_END : result == Z_OK && stream.avail_out > 0;
  return whole && stream.avail_in == 0 ? 0 : ENOMEM;
}
