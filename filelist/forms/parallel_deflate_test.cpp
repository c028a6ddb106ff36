// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The stream deflated on threads inflates to its input, after the one stream's first bytes or
// without them, whatever the number of threads, the block's size and where the input ends; its
// CRC is the input's; and a thread that cannot deflate is the stream's failure.
#include "filelist/forms/parallel_deflate.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "testing/test_support.h"

namespace {

// Text that compresses about as the list does: lines that repeat with changes, far apart.
std::string ListLikeText(size_t size) {
  std::string text;
  unsigned seed = 7;
  while (text.size() < size) {
    seed = seed * 1103515245 + 12345;
    text += "FILE" + std::to_string(seed % 9973) + ".ZIP   " + std::to_string(seed % 100000) +
            "  01-0" + std::to_string(seed % 9 + 1) + "-93  Utilities for the disk\r\n";
  }
  text.resize(size);
  return text;
}

// The raw deflate stream `stream` inflated; empty, with a failure, when it is not one whole
// stream.
std::string Inflated(const std::string& stream) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
  std::string out;
  char buffer[64 * 1024];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  EXPECT_EQ(result, Z_STREAM_END) << "not one whole deflate stream";
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the stream's end";
  inflateEnd(&z);
  return out;
}

// The first `serial` bytes of `input` through one stream ended with a sync flush, as the ZIP
// form deflates a list's beginning; its window is given back in `window`.
std::string OneStreamPrefix(const std::string& input, size_t serial, std::string& window) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
            Z_OK);
  std::string out(deflateBound(&z, static_cast<uLong>(serial)) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  z.avail_in = static_cast<uInt>(serial);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_NO_FLUSH), Z_OK);
  window.assign(32 * 1024, '\0');
  uInt windowSize = 0;
  EXPECT_EQ(deflateGetDictionary(&z, reinterpret_cast<Bytef*>(window.data()), &windowSize), Z_OK);
  window.resize(windowSize);
  EXPECT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

struct DeflateCase {
  const char* what;
  int threads;
  size_t block;
  size_t size;    // of the input
  size_t serial;  // its first bytes through the one stream
  size_t piece;   // handed over this many at a time
};

const DeflateCase kCases[] = {
    {"nothing at all", 2, 4096, 0, 0, 100},
    {"less than a block", 3, 4096, 1000, 0, 7},
    {"exactly one block", 2, 4096, 4096, 0, 4096},
    {"a block and a byte", 2, 4096, 4097, 0, 4097},
    {"many blocks, more than the slots", 3, 4096, 100000, 0, 333},
    {"after the one stream's first bytes", 4, 4096, 100000, 40000, 1000},
    {"after a first piece shorter than the window", 2, 4096, 50000, 1000, 512},
    {"the machine's block on eight threads", 8, 128 * 1024, 3 << 20, 1 << 20, 32 * 1024},
};

TEST(ParallelDeflate, InflatesToItsInputWithItsCrc) {
  for (const DeflateCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string input = ListLikeText(c.size);
    std::string window;
    std::string stream = OneStreamPrefix(input, c.serial, window);
    DeflatePlan plan;
    plan.threads = c.threads;
    plan.block = c.block;
    ParallelDeflate parallel(plan, Z_DEFAULT_COMPRESSION);
    ASSERT_TRUE(parallel.Start(window));
    const ParallelDeflate::Sink sink = [&stream](std::string_view bytes) { stream += bytes; };
    for (size_t at = c.serial; at < input.size(); at += c.piece) {
      const size_t n = std::min(c.piece, input.size() - at);
      ASSERT_EQ(parallel.Add(input.data() + at, n, sink), 0);
    }
    ASSERT_EQ(parallel.Finish(sink), 0);
    EXPECT_EQ(parallel.size(), input.size() - c.serial);
    const std::string rest = input.substr(c.serial);
    EXPECT_EQ(parallel.crc(), crc32(0, reinterpret_cast<const Bytef*>(rest.data()),
                                    static_cast<uInt>(rest.size())));
    EXPECT_TRUE(Inflated(stream) == input) << "the stream does not inflate to its input";
  }
}

TEST(ParallelDeflate, ThePrimedBlocksCompressAlmostAsOneStream) {
  const std::string input = ListLikeText(4 << 20);
  std::string window, one = OneStreamPrefix(input, input.size(), window), stream;
  DeflatePlan plan;
  plan.threads = 4;
  ParallelDeflate parallel(plan, Z_DEFAULT_COMPRESSION);
  ASSERT_TRUE(parallel.Start({}));
  const ParallelDeflate::Sink sink = [&stream](std::string_view bytes) { stream += bytes; };
  ASSERT_EQ(parallel.Add(input.data(), input.size(), sink), 0);
  ASSERT_EQ(parallel.Finish(sink), 0);
  // Without the dictionaries each block would start from nothing and be several percent larger.
  EXPECT_LT(static_cast<double>(stream.size()), static_cast<double>(one.size()) * 1.005);
}

// zlib's allocator for a thread's stream, which finds no memory.
void* NoMemory(void*, uInt, uInt) {
  return nullptr;
}

TEST(ParallelDeflate, AThreadWithoutMemoryIsTheStreamsFailure) {
  const std::string input = ListLikeText(50000);
  DeflatePlan plan;
  plan.threads = 3;
  plan.block = 4096;
  plan.alloc = NoMemory;
  ParallelDeflate parallel(plan, Z_DEFAULT_COMPRESSION);
  ASSERT_TRUE(parallel.Start({}));
  std::string stream;
  const ParallelDeflate::Sink sink = [&stream](std::string_view bytes) { stream += bytes; };
  int failure = 0;
  for (size_t at = 0; at < input.size() && failure == 0; at += 1000)
    failure = parallel.Add(input.data() + at, std::min<size_t>(1000, input.size() - at), sink);
  if (failure == 0) failure = parallel.Finish(sink);
  EXPECT_EQ(failure, ENOMEM);
  // Once failed, it stays failed, and nothing made after the failure is handed out.
  EXPECT_EQ(parallel.Finish(sink), ENOMEM);
  EXPECT_EQ(stream, "");
}

// The plan follows the processors the process may run on: one keeps the one stream, more give
// a thread each, up to 8, from 2 MiB of list on.
TEST(ParallelDeflate, ThePlanFollowsTheProcessorsThisProcessMayUse) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const int processors = CPU_COUNT(&all);
  struct Case {
    int processors;
    int threads;
    uint64_t from;
  };
  const Case cases[] = {
      {1, 1, UINT64_MAX},
      {2, 2, 2 << 20},
      {processors, std::min(processors, 8), processors > 1 ? 2 << 20 : UINT64_MAX}};
  for (const Case& c : cases) {
    if (c.processors > processors) {
      std::printf("passed over: %d processors asked for, %d usable\n", c.processors, processors);
      continue;
    }
    SCOPED_TRACE(c.processors);
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, n = 0; n < c.processors; ++cpu) {
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &some);
        ++n;
      }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    const DeflatePlan plan = MachineDeflatePlan();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(plan.threads, c.threads);
    EXPECT_EQ(plan.parallelFrom, c.from);
  }
}

// The ids of this process's threads.
std::set<std::string> Threads() {
  std::set<std::string> threads;
  for (const std::string& task : EntriesOf("/proc/self/task"))
    if (task != "." && task != "..") threads.insert(task);
  return threads;
}

// Every signal reaches the program's own thread and its handlers, none a deflating thread; the
// threads end with the deflater.
TEST(ParallelDeflate, ItsThreadsBlockEverySignalAndEndWithIt) {
  // A sanitizer's runtime may begin a thread of its own with the first one made.
  std::thread([] {}).join();
  const std::set<std::string> before = Threads();
  {
    DeflatePlan plan;
    plan.threads = 3;
    ParallelDeflate parallel(plan, Z_DEFAULT_COMPRESSION);
    ASSERT_TRUE(parallel.Start({}));
    std::set<std::string> made;
    for (const std::string& task : Threads())
      if (!before.contains(task)) made.insert(task);
    EXPECT_EQ(made.size(), 3u);
    for (const std::string& task : made) {
      const unsigned long long blocked = BlockedSignals(task);
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH,
                      SIGALRM, SIGXFSZ, SIGUSR1, SIGCHLD}) {
        EXPECT_TRUE(blocked & (1ULL << (sig - 1))) << "signal " << sig << " reaches a thread";
      }
    }
    sigset_t now;
    pthread_sigmask(SIG_SETMASK, nullptr, &now);
    EXPECT_FALSE(sigismember(&now, SIGINT)) << "the program's own thread blocks a signal";
  }
  EXPECT_EQ(Threads(), before);
}

}  // namespace
