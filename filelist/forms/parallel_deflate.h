// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// A raw deflate stream made on several threads: the input is cut into blocks of a fixed size,
// each deflated on its own by one of the threads, primed with the 32 KiB of input before it as
// its dictionary so that it compresses almost as well as one stream would, and ended with a
// sync flush, which leaves it on a byte boundary; the blocks' data, joined in order, is one
// stream, whose last block is finished. The CRC-32 of the input is each block's, combined.
//
// The threads only compress: the caller's thread hands them the input, takes what they made in
// order and writes it, so every file operation, every Ctrl-Break check and every report stays
// on the program's own thread. Each thread is made with every signal blocked, as the host's
// write-back thread is (platform/host/write_back.h): signals reach the program's own thread and
// its handlers as before. A thread that fails (zlib finds no memory) keeps its error for the
// block; the first error is handed to the caller, which ends the run with it, once.
#pragma once

#include <pthread.h>
#include <zlib.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

// How a stream is deflated: on how many threads, from which byte on, in blocks of what size.
struct DeflatePlan {
  // The blocks' threads; fewer than 2 keeps the stream on the program's own thread.
  int threads = 1;
  // The stream's first bytes go through one deflate stream, as a small list's whole stream
  // does, and the threads take over after this many.
  uint64_t parallelFrom = UINT64_MAX;
  size_t block = 128 * 1024;
  // zlib's allocator for the threads' streams (nullptr: its own).
  alloc_func alloc = nullptr;
};

// The plan for this process: a thread for each processor it may run on (sched_getaffinity),
// up to 8, once the stream is 2 MiB long; on one processor the one stream throughout.
DeflatePlan MachineDeflatePlan();

class ParallelDeflate {
 public:
  // Bytes made, in the stream's order, for the caller to write.
  using Sink = std::function<void(std::string_view bytes)>;

  // Deflates at `level` on up to plan.threads threads; `dictionary` is the input just before
  // the first byte handed over (the one stream's last 32 KiB, up to 32 KiB), when there is any.
  ParallelDeflate(const DeflatePlan& plan, int level);
  // Stops and joins the threads, whatever they were doing.
  ~ParallelDeflate();
  ParallelDeflate(const ParallelDeflate&) = delete;
  ParallelDeflate& operator=(const ParallelDeflate&) = delete;

  // Makes the threads; false when not even one could be made (there are none then).
  bool Start(std::string_view dictionary);
  // The next `size` bytes of the input. The blocks completed so far are handed to the threads,
  // and what they made of the earliest is given to `sink` in order. Returns the errno of the
  // first failure of a thread, 0 when none failed.
  int Add(const char* data, size_t size, const Sink& sink);
  // Ends the stream: the last block, finished, and every block's data given to `sink`. The
  // errno of the first failure, 0 when none.
  int Finish(const Sink& sink);
  // The CRC-32 and the number of the bytes handed over so far.
  uint32_t crc() const { return crc_; }
  uint64_t size() const { return size_; }

 private:
  // A slot is filled by the caller's thread, queued for the threads, taken by one of them,
  // done, and free again once collected.
  enum class State { kFree, kQueued, kTaken, kDone };
  struct Slot {
    std::unique_ptr<Bytef[]> in;  // the dictionary, then the block
    size_t dictionary = 0;
    size_t used = 0;  // the block's bytes after the dictionary
    bool last = false;
    std::unique_ptr<Bytef[]> out;
    size_t made = 0;
    uint32_t crc = 0;
    int failure = 0;
    State state = State::kFree;
  };

  // Hands the slot being filled to the threads and begins the next, whose dictionary is the end
  // of this one's input; what is done goes to `sink` while the next slot is still taken.
  void Submit(const Sink& sink);
  // Gives the earliest block's data to `sink`; waits for it when `wait`. False when it was not
  // done (and not waited for) or there is none.
  bool Collect(const Sink& sink, bool wait);
  void Run();
  static void* Thread(void* self);
  // Deflates `slot` on `stream`; its errno, 0 when it went well.
  int Deflate(z_stream& stream, bool& ready, Slot& slot);

  const DeflatePlan plan_;
  const int level_;
  const size_t outRoom_;
  std::vector<Slot> slots_;
  std::vector<pthread_t> threads_;
  size_t filling_ = 0;    // the slot the input goes into; the caller's own
  size_t collected_ = 0;  // the earliest slot handed over and not collected
  size_t pending_ = 0;    // slots handed over and not collected
  uint32_t crc_ = 0;
  uint64_t size_ = 0;
  int failure_ = 0;   // the first failure collected
  std::mutex mutex_;  // guards the states of the slots and the two below
  std::condition_variable queued_, done_;
  size_t taken_ = 0;  // the next slot a thread takes
  bool stop_ = false;
};
