// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// list_bench: how long filelist takes to build the download list of a large board, next to the
// least work a program must do for it on the same machine, and how much memory it needs.
//
//   list_bench BIN_DIR WORK_DIR [--runs N] [--records N[,N...]] [--layouts L[,L...]]
//              [--forms-records N[,N...]] [--plot-data FILE] [--keep]
//   list_bench BIN_DIR WORK_DIR --quick [--plot-data FILE]
//   list_bench --floor PASSES LIST_BYTES [FORM_BYTES...]
//
// BIN_DIR holds filelist and make_board. For boards of 10,000, 200,000 and 5,000,000 records
// in 26 areas (or those given), every record listed, in each layout of make_board (spread,
// random, clustered, or those given), it times N rounds (default 7) of three commands:
//   - filelist, as the operator runs it;
//   - the 26-pass floor: the work no program that builds this list with a pass per area can
//     skip. It reads FILEINFO.DAT 26 times from start to end in 1 MiB blocks, writes a new file
//     as large as the list filelist wrote, in 1 MiB blocks, makes it durable (fsync), renames it
//     over the previous one and makes the rename durable (fsync of the directory);
//   - the one-pass floor: the same with one read of FILEINFO.DAT, the least work of any program
//     that replaces the list safely.
// Each is a fresh process started in the board's directory with its output sent to /dev/null,
// an old list of its own in place, after a `sync`, timed by the wall clock from fork to exit.
// The order of the three turns from round to round. It prints a table of the medians, the
// ratios of filelist to each floor (the median of the rounds' ratios) and filelist's peak
// resident memory, in the form bench/README.md records it. All three run once untimed first, so
// that every timed run finds FILEINFO.DAT in the page cache and an old list to replace.
// Each board is removed once measured, unless --keep is given. --quick is a check that the
// benchmark works, not a measurement: one board of 2,000 records per layout, one round.
//
// Then the list's other forms, on boards of 10,000, 200,000 and 1,000,000 records in the spread
// layout (or those of --forms-records): filelist alone; with each of --utf8, --html and --json;
// with the three; with --zip; with all four; `gzip -6` compressing the very list, which the ZIP
// archive is set against; and the forms' floor, the least work of the run with all four: the
// database read once, five files of the sizes that run wrote, each written, made durable and
// renamed over its previous version; and --site alone, the web site set against --html alone.
// The same rounds, the same way, in one run.
//
// --plot-data FILE writes every median as a row "SERIES RECORDS SECONDS", for the picture that
// `make bench` draws of them (bench/plot.gp).
//
// The third form is a floor itself, run in the board's directory: PASSES reads of FILEINFO.DAT,
// then LIST_BYTES written to floor-list.new, which replaces floor-list.dat; and each FORM_BYTES
// given written to floor-form-N.new, which replaces floor-form-N.dat. Every file is written
// first, then each made durable, then each renamed, and the directory made durable once.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kAreas = 26;
constexpr size_t kBlock = 1 << 20;
constexpr const char* kLayouts[] = {"spread", "random", "clustered"};
// The floors' list; the new version that replaces it is floor-list.new.
constexpr const char* kFloorList = "floor-list.dat";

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

// One measured command: a program and its arguments, run in a board's directory.
struct Command {
  std::string name;
  std::vector<std::string> argv;
};

// Starts `command` in `board` with its output going nowhere and measures it from fork to exit.
Sample Measure(const Command& command, const std::string& board) {
  std::vector<char*> argv;
  for (const std::string& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  Sample sample;
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (chdir(board.c_str()) != 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(126);
    unsetenv("COMSPEC");
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return sample;
  sample.seconds = Now() - start;
  sample.peakKiB = usage.ru_maxrss;
  sample.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return sample;
}

// The block of the floor. It starts on a page boundary: on some processors the kernel copies
// into a buffer that does not several times more slowly, which would flatter filelist.
alignas(4096) char block[kBlock];

// A floor, in the board's directory: `passes` reads of the whole database, then the files of
// `bytes` (the list's first) written once, each to a new file that replaces its previous one
// safely.
int Floor(int passes, const std::vector<long long>& bytes) {
  std::memset(block, ' ', kBlock);
  for (int pass = 0; pass < passes; ++pass) {
    int fd = open("FILEINFO.DAT", O_RDONLY);
    if (fd < 0) return 1;
    ssize_t n;
    while ((n = read(fd, block, kBlock)) > 0) {
    }
    close(fd);
    if (n < 0) return 1;
  }
  std::vector<std::string> names;
  std::vector<int> files;
  for (size_t i = 0; i < bytes.size(); ++i) {
    names.push_back(i == 0 ? kFloorList : "floor-form-" + std::to_string(i) + ".dat");
    const std::string fresh = names.back().substr(0, names.back().size() - 4) + ".new";
    unlink(fresh.c_str());
    int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return 1;
    files.push_back(fd);
    for (long long left = bytes[i]; left > 0;) {
      size_t n = left < static_cast<long long>(kBlock) ? static_cast<size_t>(left) : kBlock;
      ssize_t written = write(fd, block, n);
      if (written <= 0) return 1;
      left -= written;
    }
  }
  for (int fd : files) {
    if (fsync(fd) != 0 || close(fd) != 0) return 1;
  }
  for (const std::string& name : names) {
    const std::string fresh = name.substr(0, name.size() - 4) + ".new";
    if (rename(fresh.c_str(), name.c_str()) != 0) return 1;
  }
  int directory = open(".", O_RDONLY | O_DIRECTORY);
  if (directory < 0 || fsync(directory) != 0) return 1;
  close(directory);
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The last bytes of the file at `path` and its size (-1 when there is none). Only the end is
// read: the driver keeps its own memory small, because a child's peak resident memory counts
// what it inherited from the driver before it started its program.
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

// "1,234,567"
std::string Grouped(long long value) {
  if (value < 0) return Grouped(-value).insert(0, 1, '-');
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The medians of one board.
struct Result {
  std::string layout;
  long records = 0;
  long long listBytes = 0;
  double fileList = 0, floor26 = 0, floor1 = 0;  // seconds
  double ratio26 = 0, ratio1 = 0;                // filelist to each floor, round by round
  long peakKiB = 0;                              // filelist's
};

// Commands in the order of a Bench round, before it is turned.
enum { kFileList, kFloor26, kFloor1, kCommands };

// The rounds of `commands` in `board`: round r runs them in turn from command r on (modulo
// their number), each after a sync. `seconds[c]` gets command c's times, a round each, and
// `peak[c]` its largest peak memory. False, with the reason on standard error, when a run
// failed.
bool Rounds(const std::vector<Command>& commands, const std::string& board, int runs,
            std::vector<std::vector<double>>& seconds, std::vector<long>& peak) {
  const size_t n = commands.size();
  seconds.assign(n, {});
  peak.assign(n, 0);
  for (int round = 0; round < runs; ++round) {
    for (size_t k = 0; k < n; ++k) {
      const size_t c = (static_cast<size_t>(round) + k) % n;
      // What an earlier run left to write out is written before the clock starts.
      sync();
      Sample s = Measure(commands[c], board);
      if (s.exitCode != 0) {
        std::fprintf(stderr, "list_bench: a timed run of %s failed (exit code %d)\n",
                     commands[c].name.c_str(), s.exitCode);
        return false;
      }
      seconds[c].push_back(s.seconds);
      peak[c] = std::max(peak[c], s.peakKiB);
    }
  }
  return true;
}

// The median over the rounds of f(round), for ratios taken round by round.
template <typename F>
double MedianOfRounds(int runs, F f) {
  std::vector<double> values;
  for (int round = 0; round < runs; ++round) values.push_back(f(static_cast<size_t>(round)));
  return Median(values);
}

// Writes a board of `records` files in `layout` into `board`.
bool MakeBoard(const std::string& bin, const std::string& board, long records,
               const std::string& layout) {
  std::string make = bin + "/make_board " + board + " --files " + std::to_string(records) +
                     " --areas " + std::to_string(kAreas) + " --layout " + layout;
  if (std::system(("rm -rf " + board).c_str()) != 0 || std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "list_bench: make_board failed for %ld records, %s\n", records,
                 layout.c_str());
    return false;
  }
  return true;
}

// Writes the board of `records` files in `layout` under `work`, measures it and removes it
// unless `keep`.
bool Bench(const std::string& self, const std::string& bin, const std::string& work,
           const std::string& layout, long records, int runs, bool keep, Result& result) {
  std::string board = work + "/board-" + layout + "-" + std::to_string(records);
  if (!MakeBoard(bin, board, records, layout)) return false;

  // The first run warms the cache, leaves an old list in place and says how large it is.
  const Command fileList{"filelist", {bin + "/filelist"}};
  Sample warm = Measure(fileList, board);
  long long listBytes = 0;
  std::string end = FileEnd(board + "/ZEVEZOD.DAT", listBytes);
  std::string total = "\ntotal: " + std::to_string(records) + "\r\n";
  if (warm.exitCode != 0 || !end.ends_with(total)) {
    std::fprintf(stderr, "list_bench: filelist did not list all %ld records (exit code %d)\n",
                 records, warm.exitCode);
    return false;
  }
  const std::string bytes = std::to_string(listBytes);
  const std::vector<Command> commands = {
      fileList,
      {"the 26-pass floor", {self, "--floor", std::to_string(kAreas), bytes}},
      {"the one-pass floor", {self, "--floor", "1", bytes}},
  };
  for (size_t c = kFloor26; c < kCommands; ++c) {
    const int exitCode = Measure(commands[c], board).exitCode;
    long long floorBytes = 0;
    FileEnd(board + "/" + kFloorList, floorBytes);
    if (exitCode != 0 || floorBytes != listBytes) {
      std::fprintf(stderr, "list_bench: %s failed in %s\n", commands[c].name.c_str(),
                   board.c_str());
      return false;
    }
  }

  std::vector<std::vector<double>> times;
  std::vector<long> peak;
  if (!Rounds(commands, board, runs, times, peak)) return false;
  result.layout = layout;
  result.records = records;
  result.listBytes = listBytes;
  result.fileList = Median(times[kFileList]);
  result.floor26 = Median(times[kFloor26]);
  result.floor1 = Median(times[kFloor1]);
  result.ratio26 =
      MedianOfRounds(runs, [&](size_t r) { return times[kFileList][r] / times[kFloor26][r]; });
  result.ratio1 =
      MedianOfRounds(runs, [&](size_t r) { return times[kFileList][r] / times[kFloor1][r]; });
  result.peakKiB = std::max(warm.peakKiB, peak[kFileList]);
  std::fprintf(stderr, "list_bench: %s, %s records: filelist %.3f s, floors %.3f s and %.3f s\n",
               layout.c_str(), Grouped(records).c_str(), result.fileList, result.floor26,
               result.floor1);
  if (!keep && std::system(("rm -rf " + board).c_str()) != 0) return false;
  return true;
}

// The medians of the list's other forms on one board.
struct FormsResult {
  long records = 0;
  long long listBytes = 0;
  double fileList = 0, utf8 = 0, html = 0, json = 0, web = 0, zip = 0, every = 0, gzip = 0,
         floor = 0;       // seconds
  double webRatio = 0;    // the three web forms to filelist alone, round by round
  double zipShare = 0;    // what the ZIP archive adds to filelist, to gzip's time, round by round
  double floorRatio = 0;  // every form to the forms' floor, round by round
  long peakKiB = 0, everyFormPeakKiB = 0;
  // The web site against the single page: each alone, their ratio round by round, their peaks.
  double site = 0, siteRatio = 0;
  long htmlPeakKiB = 0, sitePeakKiB = 0;
};

// Commands of a forms round, before it is turned.
enum : size_t {
  kPlain,
  kUtf8Form,
  kHtmlForm,
  kJsonForm,
  kWebForms,
  kZipForm,
  kEveryForm,
  kGzip,
  kFormsFloor,
  kSiteForm,
  kFormCommands
};

// The program `name` as the shell would find it in PATH; empty when there is none.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string entries = path ? path : "/usr/bin:/bin";
  for (size_t at = 0; at <= entries.size();) {
    size_t colon = entries.find(':', at);
    if (colon == std::string::npos) colon = entries.size();
    const std::string entry = entries.substr(at, colon - at);
    at = colon + 1;
    const std::string candidate = entry + "/" + name;
    if (!entry.empty() && entry[0] == '/' && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Writes a board of `records` files in the spread layout under `work`, measures filelist with
// and without the other forms, gzip on its list and the forms' floor, and removes the board
// unless `keep`.
bool BenchForms(const std::string& self, const std::string& bin, const std::string& work,
                long records, int runs, bool keep, FormsResult& result) {
  const std::string board = work + "/forms-" + std::to_string(records);
  const std::string gzip = FindProgram("gzip");
  if (gzip.empty()) {
    std::fprintf(stderr, "list_bench: no gzip in PATH\n");
    return false;
  }
  if (!MakeBoard(bin, board, records, "spread")) return false;
  const std::string filelist = bin + "/filelist";
  const std::vector<std::string> utf8 = {"--utf8", "list.txt"}, html = {"--html", "list.html"},
                                 json = {"--json", "list.json"}, zip = {"--zip", "list.zip"};
  std::vector<Command> commands = {
      {"filelist", {filelist}},
      {"filelist with the UTF-8 copy", {filelist}},
      {"filelist with the HTML page", {filelist}},
      {"filelist with the JSON document", {filelist}},
      {"filelist with the web forms", {filelist}},
      {"filelist with the ZIP archive", {filelist}},
      {"filelist with every form", {filelist}},
      {"gzip -6", {gzip, "-6", "-c", "ZEVEZOD.DAT"}},
      {"the forms' floor", {self, "--floor", "1"}},
      {"filelist with --site", {filelist, "--site", "site"}},
  };
  const auto add = [&](size_t c, const std::vector<std::string>& form) {
    commands[c].argv.insert(commands[c].argv.end(), form.begin(), form.end());
  };
  add(kUtf8Form, utf8);
  add(kHtmlForm, html);
  add(kJsonForm, json);
  for (size_t c : {kWebForms, kEveryForm}) {
    add(c, utf8);
    add(c, html);
    add(c, json);
  }
  add(kZipForm, zip);
  add(kEveryForm, zip);
  // Each once untimed, which leaves every old file in place to be replaced; every form last,
  // whose files' sizes the forms' floor writes.
  for (size_t c : {kPlain, kUtf8Form, kHtmlForm, kJsonForm, kWebForms, kZipForm, kGzip, kSiteForm,
                   kEveryForm}) {
    if (Measure(commands[c], board).exitCode != 0) {
      std::fprintf(stderr, "list_bench: %s failed in %s\n", commands[c].name.c_str(),
                   board.c_str());
      return false;
    }
  }
  for (const char* file : {"ZEVEZOD.DAT", "list.txt", "list.html", "list.json", "list.zip"}) {
    long long size = 0;
    FileEnd(board + "/" + file, size);
    commands[kFormsFloor].argv.push_back(std::to_string(size));
  }
  if (Measure(commands[kFormsFloor], board).exitCode != 0) {
    std::fprintf(stderr, "list_bench: the forms' floor failed in %s\n", board.c_str());
    return false;
  }
  std::vector<std::vector<double>> times;
  std::vector<long> peak;
  if (!Rounds(commands, board, runs, times, peak)) return false;
  FileEnd(board + "/ZEVEZOD.DAT", result.listBytes);
  result.records = records;
  result.fileList = Median(times[kPlain]);
  result.utf8 = Median(times[kUtf8Form]);
  result.html = Median(times[kHtmlForm]);
  result.json = Median(times[kJsonForm]);
  result.web = Median(times[kWebForms]);
  result.zip = Median(times[kZipForm]);
  result.every = Median(times[kEveryForm]);
  result.gzip = Median(times[kGzip]);
  result.floor = Median(times[kFormsFloor]);
  result.webRatio =
      MedianOfRounds(runs, [&](size_t r) { return times[kWebForms][r] / times[kPlain][r]; });
  result.zipShare = MedianOfRounds(
      runs, [&](size_t r) { return (times[kZipForm][r] - times[kPlain][r]) / times[kGzip][r]; });
  result.floorRatio =
      MedianOfRounds(runs, [&](size_t r) { return times[kEveryForm][r] / times[kFormsFloor][r]; });
  result.peakKiB = peak[kPlain];
  result.everyFormPeakKiB = peak[kEveryForm];
  result.site = Median(times[kSiteForm]);
  result.siteRatio =
      MedianOfRounds(runs, [&](size_t r) { return times[kSiteForm][r] / times[kHtmlForm][r]; });
  result.htmlPeakKiB = peak[kHtmlForm];
  result.sitePeakKiB = peak[kSiteForm];
  std::fprintf(stderr,
               "list_bench: forms, %s records: filelist %.3f s, web forms %.3f s, zip %.3f s, "
               "every form %.3f s, their floor %.3f s\n",
               Grouped(records).c_str(), result.fileList, result.web, result.zip, result.every,
               result.floor);
  if (!keep && std::system(("rm -rf " + board).c_str()) != 0) return false;
  return true;
}

void PrintFormsTable(const std::vector<FormsResult>& results, int runs) {
  std::printf(
      "\nthe list's other forms: the spread layout, wall-clock medians of %d run%s; the ZIP "
      "archive's share is what it adds to filelist's time, to gzip's time on the same list; the "
      "forms' floor reads the database once and writes, syncs and renames the five files of the "
      "run with every form\n\n",
      runs, runs == 1 ? "" : "s");
  std::printf(
      "| records | list bytes | filelist | with --utf8 | with --html | with --json | with the "
      "three | web forms / filelist | with --zip | gzip -6 of the list | ZIP's share of gzip | "
      "with every form | forms' floor | every form / floor | filelist peak RSS | with every "
      "form | difference |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const FormsResult& r : results) {
    std::printf(
        "| %s | %s | %.3f s | %.3f s | %.3f s | %.3f s | %.3f s | %.2f | %.3f s | %.3f s | %.2f "
        "| %.3f s | %.3f s | %.2f | %s KiB | %s KiB | %s KiB |\n",
        Grouped(r.records).c_str(), Grouped(r.listBytes).c_str(), r.fileList, r.utf8, r.html,
        r.json, r.web, r.webRatio, r.zip, r.gzip, r.zipShare, r.every, r.floor, r.floorRatio,
        Grouped(r.peakKiB).c_str(), Grouped(r.everyFormPeakKiB).c_str(),
        Grouped(r.everyFormPeakKiB - r.peakKiB).c_str());
  }
  std::printf(
      "\nthe web site against the single page: filelist with --site DIR and with --html FILE "
      "alone, the same rounds\n\n");
  std::printf(
      "| records | with --html | with --site | site / html | --html peak RSS | --site "
      "peak RSS |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const FormsResult& r : results) {
    std::printf("| %s | %.3f s | %.3f s | %.2f | %s KiB | %s KiB |\n", Grouped(r.records).c_str(),
                r.html, r.site, r.siteRatio, Grouped(r.htmlPeakKiB).c_str(),
                Grouped(r.sitePeakKiB).c_str());
  }
}

// Every median as "SERIES RECORDS SECONDS", a row each, series by series: the picture's data.
bool WritePlotData(const std::string& path, const std::vector<Result>& results,
                   const std::vector<FormsResult>& forms) {
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return false;
  std::fprintf(out, "# series records seconds\n");
  const auto list = [&](const char* series, double Result::*field) {
    for (const Result& r : results) {
      if (r.layout == "spread") std::fprintf(out, "%s %ld %.4f\n", series, r.records, r.*field);
    }
    std::fprintf(out, "\n\n");
  };
  list("filelist", &Result::fileList);
  list("26-pass-floor", &Result::floor26);
  list("one-pass-floor", &Result::floor1);
  const auto form = [&](const char* series, double FormsResult::*field) {
    for (const FormsResult& r : forms)
      std::fprintf(out, "%s %ld %.4f\n", series, r.records, r.*field);
    std::fprintf(out, "\n\n");
  };
  form("--utf8", &FormsResult::utf8);
  form("--html", &FormsResult::html);
  form("--json", &FormsResult::json);
  form("--zip", &FormsResult::zip);
  form("every-form", &FormsResult::every);
  form("forms'-floor", &FormsResult::floor);
  form("gzip-6", &FormsResult::gzip);
  return std::fclose(out) == 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: list_bench BIN_DIR WORK_DIR [--runs N] [--records N[,N...]] "
               "[--layouts L[,L...]]\n"
               "                  [--forms-records N[,N...]] [--plot-data FILE] [--keep]\n"
               "       list_bench BIN_DIR WORK_DIR --quick [--plot-data FILE]\n"
               "       list_bench --floor PASSES LIST_BYTES [FORM_BYTES...]\n");
  return 2;
}

// The comma-separated items of `text`.
std::vector<std::string> Items(const std::string& text) {
  std::vector<std::string> items;
  for (size_t at = 0; at <= text.size();) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    items.push_back(text.substr(at, comma - at));
    at = comma + 1;
  }
  return items;
}

// The machine's load, for the conditions of a table taken on a shared machine.
std::string Load() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 1) return "unknown";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", load[0]);
  return text;
}

void PrintTable(const std::vector<Result>& results, int runs, const std::string& loadBefore) {
  std::printf(
      "filelist against the floors: %d areas, every record listed, wall-clock medians of %d "
      "run%s; load average %s before, %s after, %ld processors\n\n",
      kAreas, runs, runs == 1 ? "" : "s", loadBefore.c_str(), Load().c_str(),
      sysconf(_SC_NPROCESSORS_ONLN));
  std::printf(
      "| layout | records | list bytes | filelist | 26-pass floor | one-pass floor | "
      "filelist / 26-pass | filelist / one-pass | filelist peak RSS |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (const Result& r : results) {
    std::printf("| %s | %s | %s | %.3f s | %.3f s | %.3f s | %.2f | %.2f | %s KiB |\n",
                r.layout.c_str(), Grouped(r.records).c_str(), Grouped(r.listBytes).c_str(),
                r.fileList, r.floor26, r.floor1, r.ratio26, r.ratio1, Grouped(r.peakKiB).c_str());
  }
  // Peak memory by board size, over every layout: it should not grow with the board.
  std::printf("\nfilelist peak RSS by board size:");
  long low = results.front().peakKiB, high = low;
  for (size_t i = 0; i < results.size(); ++i) {
    if (i > 0 && results[i].records == results[i - 1].records) continue;
    long peak = 0;
    for (const Result& r : results) {
      if (r.records == results[i].records) peak = std::max(peak, r.peakKiB);
    }
    low = std::min(low, peak);
    high = std::max(high, peak);
    std::printf("%s %s records %s KiB", i > 0 ? ";" : "", Grouped(results[i].records).c_str(),
                Grouped(peak).c_str());
  }
  std::printf(" (largest less smallest: %s KiB)\n", Grouped(high - low).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && !std::strcmp(argv[1], "--floor")) {
    std::vector<long long> bytes;
    for (int i = 3; i < argc; ++i) bytes.push_back(std::atoll(argv[i]));
    return Floor(std::atoi(argv[2]), bytes);
  }
  if (argc < 3) return Usage();
  std::string bin = argv[1], work = argv[2];
  int runs = 7;
  bool keep = false;
  std::string plotData;
  std::vector<long> sizes = {10000, 200000, 5000000};
  std::vector<long> formSizes = {10000, 200000, 1000000};
  std::vector<std::string> layouts(std::begin(kLayouts), std::end(kLayouts));
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--quick") {
      sizes = formSizes = {2000};
      runs = 1;
      continue;
    }
    if (option == "--keep") {
      keep = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (option == "--runs") {
      runs = std::max(1, std::atoi(value.c_str()));
    } else if (option == "--records" || option == "--forms-records") {
      std::vector<long>& list = option == "--records" ? sizes : formSizes;
      list.clear();
      for (const std::string& item : Items(value)) {
        char* end = nullptr;
        long n = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || n <= 0) return Usage();
        list.push_back(n);
      }
    } else if (option == "--plot-data") {
      plotData = value;
    } else if (option == "--layouts") {
      layouts = Items(value);
      for (const std::string& layout : layouts) {
        if (std::find(std::begin(kLayouts), std::end(kLayouts), layout) == std::end(kLayouts)) {
          return Usage();
        }
      }
    } else {
      return Usage();
    }
  }
  mkdir(work.c_str(), 0777);
  // The programs run in the boards' directories, so everything is named from the root.
  std::string self = "/proc/self/exe";
  for (std::string* path : {&bin, &work, &self}) {
    char* absolute = realpath(path->c_str(), nullptr);
    if (!absolute) {
      std::fprintf(stderr, "list_bench: no such directory or file: %s\n", path->c_str());
      return 2;
    }
    *path = absolute;
    std::free(absolute);
  }

  const std::string loadBefore = Load();
  std::vector<Result> results;
  for (long records : sizes) {
    for (const std::string& layout : layouts) {
      Result r;
      if (!Bench(self, bin, work, layout, records, runs, keep, r)) return 1;
      results.push_back(r);
    }
  }
  std::vector<FormsResult> formResults;
  for (long records : formSizes) {
    FormsResult r;
    if (!BenchForms(self, bin, work, records, runs, keep, r)) return 1;
    formResults.push_back(r);
  }
  PrintTable(results, runs, loadBefore);
  PrintFormsTable(formResults, runs);
  if (!plotData.empty() && !WritePlotData(plotData, results, formResults)) {
    std::fprintf(stderr, "list_bench: could not write %s\n", plotData.c_str());
    return 1;
  }
  return 0;
}
