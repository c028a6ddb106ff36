// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// list_bench: how long filelist takes to build the download list of a large board, next to the
// least work any program must do for it on the same machine, and how much memory it needs.
//
//   list_bench BIN_DIR WORK_DIR [--runs N] [--records N[,N...]]
//   list_bench --floor BOARD_DIR LIST_BYTES
//
// BIN_DIR holds filelist and make_board. For boards of 10,000, 200,000 and 5,000,000 records
// in 26 areas (or those given), all of them listed, it alternates N runs (default 7) of
//   - filelist as a whole process, in the board's directory, its screen sent to /dev/null, and
//   - the floor: the work no program that builds this list safely can skip. It reads the same
//     FILEINFO.DAT 26 times from start to end in 1 MiB blocks (one pass per area), writes a
//     new file as large as the list filelist wrote, in 1 MiB blocks, makes it durable (fsync),
//     renames it over the previous one and makes the rename durable (fsync of the directory),
// each timed by the wall clock from start to exit, and prints a table of the medians, their
// ratio and the peak resident memory of filelist, in the form bench/README.md records it.
// Both are run once untimed first, so that every timed run finds FILEINFO.DAT in the page
// cache. The second form runs the floor alone, as a command other timing tools can run.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kAreas = 26;
constexpr size_t kBlock = 1 << 20;

struct Sample {
  double seconds = 0;
  long peakKiB = 0;  // the child's peak resident set
  int exitCode = -1;
};

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs `child` in a new process and measures it from fork to exit.
template <typename Body>
Sample Measure(Body child) {
  Sample sample;
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return sample;
  sample.seconds = Now() - start;
  sample.peakKiB = usage.ru_maxrss;
  sample.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return sample;
}

// filelist in `board`, as the operator runs it, with its closing screen going nowhere.
int RunFileList(const std::string& program, const std::string& board) {
  if (chdir(board.c_str()) != 0) return 126;
  int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, STDOUT_FILENO) < 0) return 126;
  unsetenv("COMSPEC");
  execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  return 127;
}

// The block of the raw work. It starts on a page boundary: on some processors the kernel
// copies into a buffer that does not several times more slowly, which would flatter filelist.
alignas(4096) char block[kBlock];

// The floor: every area's pass reads the whole database, and the list is written once to a
// new file that replaces the previous one safely.
int Floor(const std::string& board, long long listBytes) {
  std::memset(block, ' ', kBlock);
  std::string database = board + "/FILEINFO.DAT";
  for (int pass = 0; pass < kAreas; ++pass) {
    int fd = open(database.c_str(), O_RDONLY);
    if (fd < 0) return 1;
    ssize_t n;
    while ((n = read(fd, block, kBlock)) > 0) {
    }
    close(fd);
    if (n < 0) return 1;
  }
  std::string fresh = board + "/floor-list.new", out = board + "/floor-list.out";
  unlink(fresh.c_str());
  int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return 1;
  for (long long left = listBytes; left > 0;) {
    size_t n = left < static_cast<long long>(kBlock) ? static_cast<size_t>(left) : kBlock;
    ssize_t written = write(fd, block, n);
    if (written <= 0) return 1;
    left -= written;
  }
  if (fsync(fd) != 0 || close(fd) != 0) return 1;
  if (rename(fresh.c_str(), out.c_str()) != 0) return 1;
  int directory = open(board.c_str(), O_RDONLY | O_DIRECTORY);
  if (directory < 0 || fsync(directory) != 0) return 1;
  close(directory);
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The last bytes of the file at `path` and its size. Only the end is read: the driver keeps
// its own memory small, because a child's peak resident memory counts what it inherited
// from the driver before it started filelist.
std::string FileEnd(const std::string& path, long long& size) {
  std::string end(64, '\0');
  int fd = open(path.c_str(), O_RDONLY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    if (fd >= 0) close(fd);
    size = -1;
    return {};
  }
  size = info.st_size;
  off_t from = info.st_size > 64 ? info.st_size - 64 : 0;
  ssize_t n = pread(fd, end.data(), end.size(), from);
  close(fd);
  end.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return end;
}

struct Result {
  long records;
  long long listBytes;
  double fileListSeconds, floorSeconds;
  long peakKiB;
};

bool Bench(const std::string& bin, const std::string& work, long records, int runs,
           Result& result) {
  std::string board = work + "/board-" + std::to_string(records);
  std::string make = bin + "/make_board " + board + " --files " + std::to_string(records) +
                     " --areas " + std::to_string(kAreas);
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "list_bench: make_board failed for %ld records\n", records);
    return false;
  }
  std::string program = bin + "/filelist";
  auto fileList = [&] { return RunFileList(program, board); };

  // The first run warms the cache and says how large the list is.
  Sample warm = Measure(fileList);
  long long listBytes = 0;
  std::string end = FileEnd(board + "/ZEVEZOD.DAT", listBytes);
  std::string total = "\ntotal: " + std::to_string(records) + "\r\n";
  if (warm.exitCode != 0 || !end.ends_with(total)) {
    std::fprintf(stderr, "list_bench: filelist did not list all %ld records (exit code %d)\n",
                 records, warm.exitCode);
    return false;
  }
  auto floor = [&] { return Floor(board, listBytes); };
  if (Measure(floor).exitCode != 0) {
    std::fprintf(stderr, "list_bench: the floor failed in %s\n", board.c_str());
    return false;
  }

  std::vector<double> fileListTimes, floorTimes;
  long peak = warm.peakKiB;
  for (int i = 0; i < runs; ++i) {
    Sample f = Measure(fileList);
    Sample r = Measure(floor);
    if (f.exitCode != 0 || r.exitCode != 0) {
      std::fprintf(stderr, "list_bench: a timed run failed\n");
      return false;
    }
    fileListTimes.push_back(f.seconds);
    floorTimes.push_back(r.seconds);
    peak = std::max(peak, f.peakKiB);
  }
  result = {records, listBytes, Median(fileListTimes), Median(floorTimes), peak};
  return true;
}

// "1,234,567"
std::string Grouped(long long value) {
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

int Usage() {
  std::fprintf(stderr,
               "usage: list_bench BIN_DIR WORK_DIR [--runs N] [--records N[,N...]]\n"
               "       list_bench --floor BOARD_DIR LIST_BYTES\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && !std::strcmp(argv[1], "--floor")) return Floor(argv[2], std::atoll(argv[3]));
  if (argc < 3) return Usage();
  std::string bin = argv[1], work = argv[2];
  int runs = 7;
  std::vector<long> sizes = {10000, 200000, 5000000};
  for (int i = 3; i < argc; i += 2) {
    if (i + 1 >= argc) return Usage();
    if (!std::strcmp(argv[i], "--runs")) {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (!std::strcmp(argv[i], "--records")) {
      sizes.clear();
      for (const char* at = argv[i + 1]; *at;) {
        char* end = nullptr;
        long n = std::strtol(at, &end, 10);
        if (end == at || n <= 0) return Usage();
        sizes.push_back(n);
        at = *end == ',' ? end + 1 : end;
      }
    } else {
      return Usage();
    }
  }
  mkdir(work.c_str(), 0777);
  // filelist runs in the board's directory, so both are named from the root.
  for (std::string* dir : {&bin, &work}) {
    char* absolute = realpath(dir->c_str(), nullptr);
    if (!absolute) {
      std::fprintf(stderr, "list_bench: no directory %s\n", dir->c_str());
      return 2;
    }
    *dir = absolute;
    std::free(absolute);
  }

  std::vector<Result> results;
  for (long records : sizes) {
    Result r;
    if (!Bench(bin, work, records, runs, r)) return 1;
    results.push_back(r);
  }

  std::printf(
      "filelist against the floor: %d areas, every record listed, wall-clock medians of %d "
      "runs\n\n",
      kAreas, runs);
  std::printf("| records | list bytes | filelist | floor | ratio | filelist peak RSS |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const Result& r : results) {
    std::printf("| %s | %s | %.3f s | %.3f s | %.2f | %s KiB |\n", Grouped(r.records).c_str(),
                Grouped(r.listBytes).c_str(), r.fileListSeconds, r.floorSeconds,
                r.fileListSeconds / r.floorSeconds, Grouped(r.peakKiB).c_str());
  }
  long low = results.front().peakKiB, high = low;
  for (const Result& r : results) {
    low = std::min(low, r.peakKiB);
    high = std::max(high, r.peakKiB);
  }
  std::printf("\npeak RSS from %s to %s records: %s to %s KiB\n",
              Grouped(results.front().records).c_str(), Grouped(results.back().records).c_str(),
              Grouped(low).c_str(), Grouped(high).c_str());
  return 0;
}
