// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "testing/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "board/cp437.h"
#include "platform/runtime/descriptors.h"
#include "platform/runtime/halt.h"

// Starts programs and forked test code under set conditions and gathers what they print, how they
// end and what they leave on disk. RunProgram and PtySession both fork through StartChild and pass
// the child to ExecProgram, the one behind pipes, the other behind a pseudo-terminal; RunForked
// runs a function of the test in the child instead. With pipes the parent must drop its own write
// ends before it calls ReadAll, which ends when each pipe does, and it collects the exit status
// after that. TmuxSession reaches its terminal through tmux commands, and the remaining helpers
// make directories, boards and expected rows to compare with.
FakeClock SampleClock() {
  return FakeClock(DateRecord{1993, 3, 9, 2}, TimeRecord{20, 30, 0, 0});
}

// The 76 is the window width that WindowLine pads to and WindowRow cuts out, so with both corners
// a frame row is 78 columns wide. These two strings are built at start-up by calls to Repeat: a
// static object of another source file must not read them while it is itself being initialised, as
// the order between files is not fixed.
const std::string kFrameTopRow = "\u2553" + Repeat("\u2500", 76) + "\u2556";
const std::string kFrameBottomRow = "\u2559" + Repeat("\u2500", 76) + "\u255c";

std::string Utf8(const std::string& cp437) {
  std::string text;
  // The cast matters where char is signed: a byte from 0x80 up would otherwise reach the glyph
  // lookup as a negative number.
  for (char c : cp437) AppendUtf8Glyph(text, static_cast<uint8_t>(c));
  return text;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; taken as it stands it would put the directory straight under
  // the root.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kit-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so it needs the string's own writable
  // buffer. When it fails path_ stays empty, which the destructor takes as nothing to remove.
  char* made = mkdtemp(pattern.data());
  path_ = made ? made : "";
}

TempDir::~TempDir() {
  std::error_code ignored;
  // With the error code overload a file system error during the removal is dropped instead of
  // being thrown out of a destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::Entries() const {
  return EntriesOf(path_);
}

namespace {

// The names in the directory open as `fd`, sorted, without "." and "..".
std::vector<std::string> EntriesAt(int fd) {
  std::vector<std::string> names;
  // Opens the directory afresh instead of using `fd` itself: fdopendir takes over the descriptor
  // it gets, closedir closes it, and reading moves its position. This way the caller's descriptor
  // stays open and a second listing starts from the beginning again.
  int listing = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return names;
  }
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // readdir gives names in no set order; sorted, two listings can be compared directly.
  std::sort(names.begin(), names.end());
  return names;
}

// The links of a DeepDirectory chain: each a name as long as a name may be, and enough of them
// that the whole is longer than a path may be.
constexpr size_t kDeepLinks = PATH_MAX / NAME_MAX + 1;

}  // namespace

// Goes down one link at a time, each made and opened relative to the level above, because the
// whole path is too long for a system call. levels_[0] is `top` and levels_[i + 1] is the
// directory names_[i]. A failure stops the descent and leaves a shorter chain, which the
// destructor can still take down; if `top` itself does not open, both lists stay empty.
DeepDirectory::DeepDirectory(const TempDir& top) : top_(top.path()) {
  levels_.push_back(open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (levels_.back() < 0) {
    levels_.clear();
    return;
  }
  for (size_t i = 0; i < kDeepLinks; ++i) {
    // The number keeps the names distinct, and resize fills each up to 255 bytes: "0-ddd...",
    // "1-ddd...".
    std::string name = std::to_string(i) + "-";
    name.resize(NAME_MAX, 'd');
    if (mkdirat(levels_.back(), name.c_str(), 0755) != 0) return;
    // Recorded before the open, so that the destructor also removes a link that was made but could
    // not be opened.
    names_.push_back(name);
    const int next = openat(levels_.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) return;
    levels_.push_back(next);
  }
}

DeepDirectory::~DeepDirectory() {
  // From the bottom up: the files of each level below `top` (all the programs leave are
  // files), then the link below it, emptied by then.
  for (size_t level = levels_.size(); level-- > 0;) {
    // Level 0 is `top`, whose files belong to the TempDir and are left to it.
    if (level > 0) {
      for (const std::string& name : EntriesAt(levels_[level]))
        if (level >= names_.size() || name != names_[level])
          unlinkat(levels_[level], name.c_str(), 0);
    }
    // The loop above skips this name because unlinkat without AT_REMOVEDIR does not remove a
    // directory. It is empty by now, since the level below was handled in the turn before. The
    // lowest level of a full chain has no link under it, hence the check.
    if (level < names_.size()) unlinkat(levels_[level], names_[level].c_str(), AT_REMOVEDIR);
    close(levels_[level]);
  }
}

// Gives a string for comparing with what a program prints; it is too long to open. The links in
// `top` are resolved first, so that a temporary directory reached through a symbolic link gets its
// real name. When realpath fails the name is used as given.
std::string DeepDirectory::Path() const {
  char real[PATH_MAX];
  std::string path = realpath(top_.c_str(), real) ? real : top_;
  for (const std::string& name : names_) path += "/" + name;
  return path;
}

// One -C for `top` and one for each link: "-C", TOP, "-C", "0-ddd...", "-C", "1-ddd..." and so on.
// No single argument is then longer than a path may be, though the joined path is.
std::vector<std::string> DeepDirectory::Arguments() const {
  std::vector<std::string> arguments = {"-C", top_};
  for (const std::string& name : names_) {
    arguments.push_back("-C");
    arguments.push_back(name);
  }
  return arguments;
}

bool DeepDirectory::Write(const std::string& name, const std::string& bytes) const {
  const int file = openat(fd(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return false;
  const bool written = WriteFully(file, bytes.data(), bytes.size()).ok();
  // close stands first so that the file is closed even after a failed write. Its own result counts
  // as well, since some file systems report a failed write only there.
  return close(file) == 0 && written;
}

std::string DeepDirectory::Read(const std::string& name) const {
  const int file = openat(fd(), name.c_str(), O_RDONLY | O_CLOEXEC);
  // The same marker as ReadFileBytes gives, so that a comparison tells an absent file from an
  // empty one.
  if (file < 0) return "<missing>";
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = read(file, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  close(file);
  return bytes;
}

std::vector<std::string> DeepDirectory::Entries() const {
  return EntriesAt(fd());
}

// A directory that cannot be opened gives an empty list, because the iterator made with an error
// code is then already at its end. The iterator leaves out "." and ".." by itself.
std::vector<std::string> EntriesOf(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The ids of this process's threads other than the calling one and those of `before`.
std::vector<std::string> ThreadsBut(const std::vector<std::string>& before) {
  std::vector<std::string> others;
  // The entries of /proc/self/task are thread ids, so the caller is found by its thread id; the
  // process id would match only in the main thread.
  const std::string self = std::to_string(syscall(SYS_gettid));
  for (const std::string& task : EntriesOf("/proc/self/task")) {
    if (task != self && task != "." && task != ".." &&
        std::find(before.begin(), before.end(), task) == before.end())
      others.push_back(task);
  }
  return others;
}

// The threads a sanitizer's runtime runs of its own: ThreadSanitizer's begins with the first
// thread made, so one is made, and ended, before they are looked for.
const std::vector<std::string>& RuntimeThreads() {
  // Computed once, by the first call, and kept for the rest of the process.
  static const std::vector<std::string> threads = [] {
    std::thread([] {}).join();
    return ThreadsBut({});
  }();
  return threads;
}

}  // namespace

// The first call fixes what counts as the runtime's threads, and whatever else runs at that moment
// is left out of later results too. Make that first call before the code under test starts a
// thread of its own.
std::vector<std::string> OtherThreads() {
  return ThreadsBut(RuntimeThreads());
}

// Looks at the signal mask alone: a signal that is ignored or has a handler is still listed when
// it is not blocked.
std::vector<int> SignalsReaching(const std::string& task) {
  std::ifstream status("/proc/self/task/" + task + "/status");
  std::string line;
  // A hexadecimal mask in which signal n is bit n - 1: SIGINT, 2, is the bit of value 0x2. If the
  // status cannot be read the mask stays 0, and the whole list below is returned as reaching.
  unsigned long long blocked = 0;
  while (std::getline(status, line))
    if (line.starts_with("SigBlk:")) blocked = std::stoull(line.substr(7), nullptr, 16);
  std::vector<int> reaching;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH, SIGALRM,
                  SIGXFSZ, SIGUSR1, SIGCHLD})
    if (!(blocked & (1ULL << (sig - 1)))) reaching.push_back(sig);
  return reaching;
}

// Gives one "NAME=BYTES" string for each entry, in sorted order, so that comparing two snapshots
// shows a file added, removed or changed. Modes and times are not part of it.
std::vector<std::string> Snapshot(const TempDir& dir) {
  std::vector<std::string> files;
  for (const std::string& name : dir.Entries())
    files.push_back(name + "=" + ReadFileBytes(dir.File(name)));
  return files;
}

// Returns in both processes, with 0 in the child. A caller must take the child's branch to an
// _exit or an exec, or the child would go on running the remaining tests; a negative result has
// already failed the test.
pid_t StartChild() {
  const pid_t child = fork();
  if (child < 0) ADD_FAILURE() << "fork: " << std::strerror(errno) << "; no process was started";
  return child;
}

namespace {

// Whether `pid` names one process: kill and waitpid take 0 for the caller's process group and
// -1 for every process there is (every process of the machine, to kill as root).
bool IsOneProcess(pid_t pid, const char* call) {
  if (pid > 0) return true;
  ADD_FAILURE() << call << " refused process id " << pid << ": it names no one process";
  return false;
}

}  // namespace

bool SignalProcess(pid_t pid, int signal) {
  if (!IsOneProcess(pid, "kill")) return false;
  if (kill(pid, signal) == 0) return true;
  // sigabbrev_np gives the name without its prefix ("KILL" for SIGKILL) and null for a number it
  // does not know, which is then printed as it is.
  const char* name = sigabbrev_np(signal);
  ADD_FAILURE() << "kill(" << pid << ", "
                << (name ? "SIG" + std::string(name) : std::to_string(signal))
                << "): " << std::strerror(errno);
  return false;
}

// With options 0 this blocks until the child ends; kRunning comes only with WNOHANG, where waitpid
// returns 0. A wait cut short by a signal is begun again. Once an ended child has been reported
// here its process id is free for reuse, so the caller must neither wait for it nor signal it
// again.
Waited WaitChild(pid_t child, int& status, int options) {
  if (!IsOneProcess(child, "waitpid")) return Waited::kFailed;
  for (;;) {
    const pid_t changed = waitpid(child, &status, options);
    if (changed == child) return Waited::kChanged;
    if (changed == 0) return Waited::kRunning;
    if (errno != EINTR) break;
  }
  ADD_FAILURE() << "waitpid(" << child << "): " << std::strerror(errno);
  return Waited::kFailed;
}

namespace {

// Everything the descriptors carry until each is closed, read side by side so that no
// child ever waits on a full pipe. Closes them.
void ReadAll(std::vector<Descriptor*> from, std::vector<std::string*> into) {
  // The two lists run in parallel: what from[i] carries is appended to *into[i]. No write end may
  // remain open in the calling process, or the end of that pipe would not come and the poll below
  // would wait for ever.
  std::vector<pollfd> wanted;
  for (const Descriptor* fd : from) wanted.push_back({fd->get(), POLLIN, 0});
  size_t open = from.size();
  char buffer[65536];
  while (open > 0) {
    if (poll(wanted.data(), wanted.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (size_t i = 0; i < wanted.size(); ++i) {
      // A hang-up can be reported while bytes are still in the pipe, so it leads to a read like
      // plain input does; the end is taken from a read that returns nothing.
      if (wanted[i].fd < 0 || !(wanted[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(wanted[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else {
        from[i]->reset();
        // poll passes over a negative descriptor. The entry stays in its place, so that the
        // indexes of `wanted`, `from` and `into` keep matching.
        wanted[i].fd = -1;
        --open;
      }
    }
  }
}

// A pipe's two ends, each closed when it goes, and closed on exec: a child keeps only what it
// duplicates onto its standard descriptors.
struct Pipe {
  Descriptor read, write;
};

// Makes each of `pipes`; a failure fails the test, saying that `what` was not run.
bool MakePipes(std::initializer_list<Pipe*> pipes, const std::string& what) {
  for (Pipe* made : pipes) {
    int ends[2];
    // dup2 does not copy the close-on-exec flag, so the copies a child makes on its standard
    // descriptors survive the exec while these ends do not.
    if (pipe2(ends, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno) << "; " << what << " not run";
      return false;
    }
    made->read.reset(ends[0]);
    made->write.reset(ends[1]);
  }
  return true;
}

// In a child just forked to run `program`: the wall clock of testing/fixed_clock.cpp preloaded,
// starting at `local` ("1993-03-09 20:30:00"), a local time of the time zone the program is
// given. False when `local` is no such time.
bool PreloadFixedClock(const std::string& local) {
  std::tm moment{};
  // Catches text after the seconds: "1993-03-09 20:30:00" fills six fields and is taken, while the
  // same with a "Z" behind it fills seven and is refused.
  char rest = 0;
  if (std::sscanf(local.c_str(), "%d-%d-%d %d:%d:%d%c", &moment.tm_year, &moment.tm_mon,
                  &moment.tm_mday, &moment.tm_hour, &moment.tm_min, &moment.tm_sec, &rest) != 6)
    return false;
  // A tm counts years from 1900 and months from 0, so 1993-03-09 becomes 93, 2, 9.
  moment.tm_year -= 1900;
  moment.tm_mon -= 1;
  moment.tm_isdst = -1;  // whichever the zone's rules say for that moment
  // The process may have read its time zone before the fork; ExecProgram has since set the run's
  // environment, so the zone is read again.
  tzset();
  const time_t start = mktime(&moment);
  if (start == static_cast<time_t>(-1)) return false;
  // After any library the run preloads already (testing/failing_calls.cpp).
  const char* others = std::getenv("LD_PRELOAD");
  // The list is separated by colons. The run's own libraries stay in front: "a.so" becomes "a.so:"
  // and then the clock's path.
  const std::string preload =
      others && *others ? std::string(others) + ":" KIT_FIXED_CLOCK : KIT_FIXED_CLOCK;
  return setenv("LD_PRELOAD", preload.c_str(), 1) == 0 &&
         setenv("KIT_CLOCK_START", std::to_string(start).c_str(), 1) == 0;
}

// In a child just forked to run `program` as RunProgram does: the limits, the directory, the
// environment and the fixed clock of `options`, then the program. Never returns.
[[noreturn]] void ExecProgram(const std::string& program, const std::string& dir,
                              const RunOptions& options) {
  // An ignored signal stays ignored across an exec, so without this the program would inherit what
  // RunProgram set for the test.
  signal(SIGPIPE, SIG_DFL);
  if (options.fileSizeLimit > 0) {
    // The hard limit is lowered with the soft one, so that a program without privileges cannot
    // raise it again.
    rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                 static_cast<rlim_t>(options.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  // A pending alarm outlives the exec. A program that hangs and does not handle SIGALRM, 14, is
  // ended by it, and ExitCodeOf reports 142. A timeout of 0 sets no alarm.
  alarm(options.timeoutSeconds);
  // Comes before the exec, so a relative `program` would be looked up from `dir` and not from the
  // test's directory.
  if (chdir(dir.c_str()) != 0) _exit(126);
  // Removed first, then set: a name in both lists ends up set.
  for (const auto& name : options.unset) unsetenv(name.c_str());
  for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
  // Must follow the environment above: the clock reads the time zone and adds to the LD_PRELOAD
  // set there.
  if (!options.clockStart.empty() && !PreloadFixedClock(options.clockStart)) {
    const std::string refused =
        "RunOptions::clockStart: no local time: " + options.clockStart + "\n";
    (void)WriteFully(STDERR_FILENO, refused.data(), refused.size());
    _exit(126);
  }
  // execv wants pointers to non-const char but does not write through them. The strings belong to
  // `program` and `options`, which live until the exec replaces the process.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : options.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  // Reached only when the exec failed. As in a shell, 127 says the program could not be started,
  // while 126 above says that preparing the run failed. _exit skips the exit handlers and stdio
  // buffers copied from the test process.
  _exit(127);
}

// The exit code of a child that has ended with `status`, or 128 + its signal.
int ExitCodeOf(int status) {
  // An end by SIGKILL, 9, gives 137, the same as a program that exits with 137 by itself. The -1
  // is for a status that is no end at all, such as a stop.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

// Signal n is bit n - 1, so SIGINT (2) and SIGTERM (15) blocked together give 0x4002. A status
// that cannot be read gives 0, the same as nothing blocked.
unsigned long long BlockedSignals(const std::string& task) {
  std::ifstream status("/proc/self/task/" + task + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("SigBlk:")) return std::stoull(line.substr(7), nullptr, 16);
  return 0;
}

RunResult RunProgram(const std::string& program, const std::string& dir,
                     const RunOptions& options) {
  // A program that ends before it has read all its input closes the pipe under the writer:
  // the write below must fail, not kill the test. The child gets the default back.
  signal(SIGPIPE, SIG_IGN);
  RunResult result;
  Pipe in, out, err;
  if (!MakePipes({&in, &out, &err}, program)) return result;
  // The input goes into the pipe before the program starts, so nothing waits on it: it is
  // smaller than a pipe holds.
  if (options.input.size() > 65536) {
    // 65536 bytes is what a pipe holds by default on Linux, and exactly that many still pass. With
    // more, the write below would block for good, as no reader has been started yet.
    ADD_FAILURE() << "more input than a pipe holds";
    return result;
  }
  (void)WriteFully(in.write.get(), options.input.data(), options.input.size());
  // Closed before the fork, so that no process holds a write end and the program finds the end of
  // its input after the last byte.
  in.write.reset();
  const pid_t child = StartChild();
  if (child < 0) return result;
  // Runs in parent and child alike: a pipe counts as broken only when no process has its read end
  // open any more.
  if (options.readerGone) out.read.reset();
  if (child == 0) {
    if (dup2(in.read.get(), STDIN_FILENO) < 0 || dup2(out.write.get(), STDOUT_FILENO) < 0 ||
        dup2(err.write.get(), STDERR_FILENO) < 0)
      _exit(126);
    // The file must exist already, as it is opened without O_CREAT; its name is taken from the
    // test's directory, since ExecProgram changes directory later. The program's output then goes
    // there and result.output stays empty.
    if (!options.outputFile.empty()) {
      int file = open(options.outputFile.c_str(), O_WRONLY);
      if (file < 0 || dup2(file, STDOUT_FILENO) < 0) _exit(126);
      close(file);
    }
    // Comes after the redirections, so it wins over outputFile: the program starts with no
    // descriptor 1.
    if (options.outputClosed) close(STDOUT_FILENO);
    ExecProgram(program, dir, options);
  }
  // The child has its own copies. The parent's write ends have to go before ReadAll, which would
  // otherwise wait for an end that cannot come.
  in.read.reset();
  out.write.reset();
  err.write.reset();
  // Nothing reads the pipes while this runs, so a program that prints more than a pipe holds stops
  // there; the callback must not wait for such a program to end. The child has not been waited for
  // yet, so its process id still stands for it even when it has ended.
  if (options.whileRunning) options.whileRunning(child);
  if (options.readerGone) {
    ReadAll({&err.read}, {&result.errors});
  } else {
    ReadAll({&out.read, &err.read}, {&result.output, &result.errors});
  }
  int status = 0;
  if (WaitChild(child, status) == Waited::kChanged) result.exitCode = ExitCodeOf(status);
  return result;
}

RunOptions NoComspec() {
  RunOptions options;
  options.unset = {"COMSPEC"};
  return options;
}

RunOptions WithComspec(const std::string& comspec) {
  RunOptions options;
  options.environment = {{"COMSPEC", comspec}};
  return options;
}

void ExpectAnswered(const AnsweredCommandLine& line) {
  std::string trace = std::string(line.program) + " " + line.argument;
  for (const std::string& name : line.alsoNamed) trace += ", also " + name;
  SCOPED_TRACE(trace);
  TempDir board;
  // An ASSERT leaves this function alone; the calling test goes on with its next line.
  ASSERT_TRUE(WriteBoard(SampleBoard(), board.path()));
  ASSERT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), "the published list\r\n"));
  for (const std::string& name : line.alsoNamed)
    ASSERT_TRUE(WriteBytes(board.File(name), "another name\r\n"));
  RunOptions options = WithComspec(WriteRecordingInterpreter(board));
  // An empty argument stands for none given, not for an empty word on the command line.
  if (!line.argument.empty()) options.arguments = {line.argument};
  // Taken after the interpreter script and the board files are written, and so the last comparison
  // also shows that the interpreter was not run: it would have left a calls.txt.
  const std::vector<std::string> before = Snapshot(board);
  RunResult run = RunProgram(KitProgram(line.program), board.path(), options);
  EXPECT_EQ(run.exitCode, line.exitCode);
  // Just the beginning has to match. A run that fails must print nothing at all on its standard
  // output, as the next check says.
  EXPECT_TRUE(run.output.starts_with(line.output)) << run.output;
  if (line.exitCode != 0) {
    EXPECT_EQ(run.output, "");
  }
  if (line.argument.find("help") != std::string::npos || line.argument == "-h") {
    EXPECT_NE(run.output.find("See " + std::string(line.program) + "(1)."), std::string::npos);
  }
  EXPECT_EQ(run.errors, NamingBoard(line.errors, board.path()));
  EXPECT_EQ(Snapshot(board), before) << "the board directory is byte for byte as it was";
}

void ExpectHelpAndVersion(const char* program, const std::vector<std::string>& options) {
  SCOPED_TRACE(program);
  // Left empty on purpose: both options have to work where there is no board, and the last check
  // shows that neither run left a file.
  TempDir board;
  RunOptions run = NoComspec();
  run.arguments = {"--help"};
  RunResult help = RunProgram(KitProgram(program), board.path(), run);
  EXPECT_EQ(help.exitCode, 0);
  const std::vector<std::string> lines = SplitLines(help.output);
  // 79 bytes keep a line of plain ASCII from filling the last column of an 80-column terminal.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
  // Ends the function here on empty output, because back() below needs at least one line.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "See " + std::string(program) + "(1).") << "where to read more";
  std::vector<std::string> all = options;
  all.insert(all.end(), {"  -h, --help ", "      --version "});
  // The newline in front makes the option stand at the start of a line, with its indent, so a
  // mention in running text does not count.
  for (const std::string& option : all)
    EXPECT_NE(help.output.find("\n" + option), std::string::npos) << option;

  run.arguments = {"--version"};
  RunResult version = RunProgram(KitProgram(program), board.path(), run);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output,
            std::string(program) +
                " (board kit) " KIT_VERSION
                "\n"
                "Copyright (C) 2026 the board kit authors\n"
                "License MIT: the MIT License <https://spdx.org/licenses/MIT.html>.\n"
                "This is free software: you are free to change and redistribute it.\n"
                "There is NO WARRANTY, to the extent permitted by law.\n");
  EXPECT_EQ(board.Entries(), std::vector<std::string>{});
}

namespace {

// How many bytes of the file `path` are not zero: of a list, which has none, those written
// so far where its room was reserved beforehand (a reserved stretch reads as zeros).
long long BytesNotZero(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> block(1 << 20);
  long long count = 0;
  // The last block is usually short: read then reports failure although bytes arrived, and gcount
  // lets them be counted. A file of 1.5 MiB takes one full block, one of 524288 bytes, and a third
  // read that gets nothing and ends the loop.
  while (file.read(block.data(), static_cast<std::streamsize>(block.size())) || file.gcount() > 0) {
    const auto got = static_cast<size_t>(file.gcount());
    count += static_cast<long long>(got) -
             std::count(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got), '\0');
  }
  return count;
}

// How far process `pid` has written a file of `dir` that has no name yet (a new version of a
// list): where it writes next when it writes in turn, or else, when it writes each part at its
// place, how many of its bytes are written; -1 when it has none open, or has not written to it
// yet.
long long UnnamedWritePosition(pid_t pid, const std::string& dir) {
  // `dir` is compared with the path the kernel shows, so it must be absolute and free of symbolic
  // links.
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(fds, ignored)) {
    // A descriptor closed since the listing gives an empty target, which the next check passes
    // over.
    std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
    // An unnamed file shows as "DIR/#INODE (deleted)".
    if (!target.starts_with(dir + "/#") || !target.ends_with(" (deleted)")) continue;
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" +
                       entry.path().filename().string());
    std::string key;
    long long position = 0;
    // The first line of fdinfo reads "pos:" and the file offset. Writes that name their own place
    // leave that offset at 0, and then the bytes are counted instead.
    if (info >> key >> position && key == "pos:" && position > 0) return position;
    // Opening the /proc entry makes a new open file with a position of its own, so the counting
    // does not move the one the process writes at.
    if (const long long written = BytesNotZero(entry.path().string()); written > 0) return written;
  }
  return -1;
}

// Waits until process `pid` has stopped; false when it ended instead.
bool WaitUntilStopped(pid_t pid) {
  // SIGSTOP takes effect some time after kill has returned, hence the polling: 100000 turns of 100
  // microseconds, at least ten seconds.
  for (int i = 0; i < 100000; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The state follows the parenthesised name.
    size_t close = line.rfind(')');
    // The last parenthesis is looked for because the program's name may contain one: in "12 (a) b)
    // T 1" the state is the T, two places after it.
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    if (state == 'T' || state == 't') return true;
    // Z is a process that has ended and was not waited for yet, X one that is going; neither will
    // stop any more.
    if (state == 'Z' || state == 'X') return false;
    usleep(100);
  }
  return false;
}

}  // namespace

// Stops the process, looks how far it is, and lets it go on when it has not begun, so that the
// position cannot move between the look and the decision. With `before` at 1000, a position of 400
// returns true, -1 resumes and tries again after a millisecond, and 1200 resumes and gives up.
// After true the process is still stopped, and the caller has to continue or kill it.
bool StopWhileWriting(pid_t pid, const std::string& dir, long long before) {
  for (int i = 0; i < 10000; ++i) {
    if (!SignalProcess(pid, SIGSTOP) || !WaitUntilStopped(pid)) return false;
    const long long position = UnnamedWritePosition(pid, dir);
    if (position > 0 && position < before) return true;
    if (!SignalProcess(pid, SIGCONT)) return false;
    if (position >= before) return false;
    usleep(1000);
  }
  return false;
}

bool PlantLink(const std::string& target, const std::string& name, uid_t owner) {
  // lchown changes the link itself and not its target. Giving it to another user needs root's
  // privileges; where that fails the result is false, but the link remains.
  return symlink(target.c_str(), name.c_str()) == 0 && lchown(name.c_str(), owner, owner) == 0;
}

bool SecondNameOfLink(const std::string& link, const std::string& name) {
  // With flags 0 linkat does not follow `link`: `name` becomes a second name of the symbolic link
  // itself, not of the file it points to.
  return linkat(AT_FDCWD, link.c_str(), AT_FDCWD, name.c_str(), 0) == 0;
}

// The script writes one line for each call, with every word in brackets so that spaces and word
// limits show: the words /c, del and "a b" give "[/c][del][a b]". calls.txt is made in the
// directory the script is run from. `then` is shell text that runs after the recording, and its
// last status is the script's.
std::string WriteRecordingInterpreter(const TempDir& dir, const std::string& then) {
  std::string script = dir.File("interpreter.sh");
  std::ofstream out(script, std::ios::trunc);
  out << "#!/bin/sh\n"
      << "for word in \"$@\"; do printf '[%s]' \"$word\" >> calls.txt; done\n"
      << "echo >> calls.txt\n"
      << then << "\n";
  // Linux refuses to execute a file that is open for writing, so the stream must be closed before
  // a program starts the script.
  out.close();
  chmod(script.c_str(), 0755);
  return script;
}

std::string KitProgram(const std::string& name) {
  return std::string(KIT_BIN_DIR) + "/" + name;
}

std::string NamingBoard(std::string_view text, const std::string& directory) {
  constexpr std::string_view kBoard = "{board}";
  // The program names the directory by its absolute path, without links.
  char real[PATH_MAX];
  const std::string board = realpath(directory.c_str(), real) ? real : directory;
  std::string named;
  for (size_t at = 0;;) {
    const size_t found = text.find(kBoard, at);
    // When nothing more is found, `found` is npos and the length is cut to what is left, so this
    // appends the tail. For /tmp/a, "x: {board}/F" becomes "x: /tmp/a/F"; the inserted name is not
    // searched again.
    named.append(text.substr(at, found - at));
    if (found == std::string_view::npos) return named;
    named += board;
    at = found + kBoard.size();
  }
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  // For an empty file this puts `bytes` in a failed state, as nothing was inserted, but str()
  // still gives the empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) {
  struct stat info;
  // stat follows symbolic links, so a link whose target is gone counts as not there.
  return stat(path.c_str(), &info) == 0;
}

bool WaitForFile(const std::string& path) {
  // 200 turns of 50 ms, about ten seconds. The file's name can be there before its contents are
  // complete, so a caller who needs the bytes has to have them written some other way first, such
  // as by a rename.
  for (int i = 0; i < 200 && !FileExists(path); ++i) usleep(50000);
  return FileExists(path);
}

void ExpectTerminalSane(const std::string& dir) {
  // The space in front lets a mode at the very beginning match too. The spaces in the searches
  // tell " echo " from "-echo", the form stty prints for a mode that is off.
  std::string modes = " ";
  modes += ReadFileBytes(dir + "/stty.txt");
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
  EXPECT_NE(modes.find(" icanon "), std::string::npos) << modes;
}

// Rows count from 1; a row past the end, or one below 1, gives the marker.
std::string TranscriptLine(const std::string& output, int row) {
  std::istringstream lines(output);
  std::string line;
  for (int i = 1; i <= row && std::getline(lines, line); ++i) {
    if (i == row) return line;
  }
  return "<no line>";
}

namespace {

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so the
// string is closed, an escaped quote added and the string opened again: it's becomes 'it'\''s'.
std::string Quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Returns the standard output alone; the command's exit status is dropped, so a caller judges by
// the text. pclose waits for the command to end.
std::string Capture(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "popen: " << std::strerror(errno) << "; not run: " << command;
    return output;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

}  // namespace

TmuxSession::TmuxSession(const std::string& dir, const std::string& command, int columns,
                         int rows) {
  static int counter = 0;
  // The process id and a counter give each session a tmux server of its own, so that tests running
  // side by side do not meet and the destructor's kill-server ends just this one.
  socket_ = "kit-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  // Two shells read this: the one in Capture takes off the outer quotes, and the one tmux starts
  // reads the rest. That is why `dir` is quoted twice there, while `command` is shell text and may
  // hold several words.
  std::string arguments = "new-session -d -x " + std::to_string(columns) + " -y " +
                          std::to_string(rows) + " -c " + Quote(dir) + " " +
                          Quote("cd " + Quote(dir) + " && " + command);
  Tmux(arguments);
  // The status line would take a row of the window; the board screen needs all 25.
  Tmux("set-option -g status off");
  Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  // Tmux drops error messages and exit codes, so whether the session came up is asked for
  // separately.
  started_ = system(("tmux -L " + socket_ + " has-session 2>/dev/null").c_str()) == 0;
}

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
}

std::string TmuxSession::Tmux(const std::string& arguments) {
  // The empty configuration keeps the user's tmux settings out, and the UTF-8 locale with -u lets
  // the frame's characters through. The leading :: is needed because plain Capture here would be
  // the member function, which itself calls Tmux.
  return ::Capture("LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " -f /dev/null " +
                   arguments + " 2>/dev/null");
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::string arguments = "send-keys -t 0";
  for (const std::string& key : keys) {
    arguments += ' ';
    arguments += Quote(key);
  }
  Tmux(arguments);
}

std::string TmuxSession::Capture() {
  return Tmux("capture-pane -p -t 0");
}

std::vector<std::string> TmuxSession::History() {
  std::vector<std::string> lines = SplitLines(Tmux("capture-pane -p -J -S - -t 0"));
  // -J keeps trailing spaces, which are cut here. For a row of blanks the search gives npos, and
  // npos + 1 is 0, so the whole row is erased.
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  // The rows below the last one written are empty.
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Gives "COLUMN,ROW" counted from 0, unlike the rows of TranscriptLine.
std::string TmuxSession::Cursor() {
  std::string position = Tmux("display-message -p -t 0 '#{cursor_x},#{cursor_y}'");
  while (!position.empty() && position.back() == '\n') position.pop_back();
  return position;
}

std::string TmuxSession::WaitFor(const std::string& text, double seconds) {
  return WaitUntil(
      [&text](const std::string& screen) { return screen.find(text) != std::string::npos; },
      seconds);
}

// Returns the last screen seen, wanted or not, so the caller still has to check it. One look is
// made even when `seconds` is 0. The count covers the sleeps and not the time tmux takes, so the
// real wait can be longer.
std::string TmuxSession::WaitUntil(const std::function<bool(const std::string&)>& wanted,
                                   double seconds) {
  std::string screen;
  for (double waited = 0; waited <= seconds; waited += 0.05) {
    screen = Capture();
    if (wanted(screen)) return screen;
    usleep(50000);
  }
  return screen;
}

void TmuxSession::Resize(int columns, int rows) {
  Tmux("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

bool TmuxSession::WaitUntilRead(double seconds) {
  std::string tty = Tmux("display-message -p -t 0 '#{pane_tty}'");
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  // O_NOCTTY keeps the pane's terminal from becoming the test's controlling terminal.
  int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  int pending = -1;
  for (double waited = 0; waited <= seconds; waited += 0.002) {
    // FIONREAD on the pane's side counts the typed bytes the program has not read. Zero means they
    // were taken, not that the program has acted on them. `pending` starts at -1, so a first query
    // that fails ends in false.
    if (ioctl(fd, FIONREAD, &pending) != 0 || pending == 0) break;
    usleep(2000);
  }
  close(fd);
  return pending == 0;
}

std::string FrameWindowRow(const std::string& output, int row) {
  const std::string bar = "\u2551";  // the frame's vertical line
  std::string line = TranscriptLine(output, row + 2);
  if (line.compare(0, bar.size(), bar) != 0) return "<no frame: " + line + ">";
  // The bar is one column but three bytes in UTF-8, so it is removed by its size.
  line.erase(0, bar.size());
  size_t right = line.rfind(bar);
  if (right != std::string::npos) line.erase(right);
  return line;
}

std::string WindowLine(int column, const std::string& text) {
  // Columns count from 1, and a lower one would wrap to a huge length. Column 3 with "ab" gives
  // two spaces, the text and 72 spaces, 76 in all. Longer text is not cut, and the padding counts
  // bytes, so it comes out right for text of one byte a character.
  std::string row = std::string(static_cast<size_t>(column - 1), ' ') + text;
  return row + std::string(row.size() < 76 ? 76 - row.size() : 0, ' ');
}

std::string WindowRow(const Console& console, int row) {
  // The same offset of two rows as in FrameWindowRow; the 1 steps over the frame's left side,
  // which is a single character here.
  return console.RowText(row + 2).substr(1, 76);
}

// The separator ends a piece, so there is no empty one after the last: "a\nb\n" gives a and b,
// "a\n\nb" gives a, an empty piece and b, and an empty text gives none. `separator` must not be
// empty, or `start` would not move on.
std::vector<std::string> SplitLines(const std::string& text, const std::string& separator) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
  return lines;
}

std::string Repeat(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

void PutBoard(const Board& board, MemoryHost& host) {
  host.Put("FILEINFO.DAT", board.FileInfoBytes());
  host.Put("CONFIGWC.BBS", board.ConfigBytes());
  // Without phone data the file is left out altogether, so that the host reports it as not found
  // and not as empty.
  if (!board.phone.empty()) host.Put("PHONE.DAT", EncodePhone(board.phone));
}

namespace {

struct Describer {
  // A pointer to the caller's function, not a copy: it must live until the child has ended its
  // run.
  const std::function<std::string()>* describe;
  int fd;
  void Tell() {
    std::string state = (*describe)();
    (void)WriteFully(fd, state.data(), state.size());
  }
  // Static with an untyped pointer, the form HaltHook calls back; RunForked passes its Describer
  // as that pointer.
  static void OnHalt(void* self) { static_cast<Describer*>(self)->Tell(); }
};

}  // namespace

// The body runs in a child, so a halt in it ends the child and not the test. Its changes to memory
// are lost with it, and what the test wants to know must come back as text through `describe`. An
// EXPECT that fails inside the body marks the child's copy of the test alone, so check the
// returned run instead.
ForkedRun RunForked(const std::function<int()>& body,
                    const std::function<std::string()>& describe) {
  ForkedRun run;
  Pipe out, err, state;
  if (!MakePipes({&out, &err, &state}, "the forked run")) return run;
  // Text still in stdio's buffers would be copied by the fork and printed a second time, into the
  // run's captured output.
  std::fflush(nullptr);
  const pid_t child = StartChild();
  if (child < 0) return run;
  if (child == 0) {
    // The run's own files must not find the pipes' other ends among its descriptors.
    if (dup2(out.write.get(), STDOUT_FILENO) < 0 || dup2(err.write.get(), STDERR_FILENO) < 0)
      _exit(126);
    for (Descriptor* end : {&out.read, &out.write, &err.read, &err.write, &state.read})
      end->reset();
    Describer describer{&describe, state.write.get()};
    // Registered before the run: the oldest hook runs last, after the run's own.
    HaltHook hook(&Describer::OnHalt, &describer);
    int code = body();
    // For a body that returns; one that halts is described by the hook. The _exit below runs no
    // hooks, so the state is not written twice, and it flushes nothing, hence the fflush.
    describer.Tell();
    std::fflush(nullptr);
    // An exit status keeps eight bits: -1 arrives as 255 and 256 as 0.
    _exit(code & 0xFF);
  }
  for (Descriptor* end : {&out.write, &err.write, &state.write}) end->reset();
  ReadAll({&out.read, &err.read, &state.read}, {&run.output, &run.errors, &run.state});
  int status = 0;
  if (WaitChild(child, status) == Waited::kChanged) run.exitCode = ExitCodeOf(status);
  return run;
}

std::vector<std::pair<std::string, std::string>> Latin1Locale() {
  // glibc looks for locales in LOCPATH, and LC_ALL overrides LANG and the single LC_ variables.
  return {{"LOCPATH", KIT_TEST_LOCALES}, {"LC_ALL", "en_US.ISO-8859-1"}};
}

PtySession::PtySession(const std::string& program, const std::string& dir,
                       const RunOptions& options, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno) << "; " << program << " not run";
    return;
  }
  // Keeps the master end out of programs started later by the test; one that held it would keep
  // this terminal from hanging up when the session closes it.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  std::fflush(nullptr);
  // The parent keeps slave_ open. The terminal's modes and unread input can then be asked for, and
  // reading the master does not fail as soon as the program ends.
  child_ = StartChild();
  if (child_ == 0) {
    close(master_);
    // A session of its own with this terminal as its controlling terminal, as a login has.
    if (login_tty(slave_) != 0) _exit(126);
    ExecProgram(program, dir, options);
  }
}

PtySession::~PtySession() {
  // Once exitCode_ is set the child has been waited for and its process id may belong to another
  // process, so it must not be signalled. Otherwise it is killed and waited for, which leaves no
  // zombie behind.
  if (child_ > 0 && exitCode_ < 0) {
    int status = 0;
    if (SignalProcess(child_, SIGKILL)) (void)WaitChild(child_, status);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// The bytes pass through the terminal's input handling as typed keys do: while it is not in raw
// mode, a Ctrl-C byte becomes a SIGINT.
void PtySession::Type(const std::string& bytes) {
  if (WriteFully(master_, bytes.data(), bytes.size()).ok()) return;
  ADD_FAILURE() << "could not type on the terminal";
}

// True means that more may come, also when `waitMs` passed with nothing to read; false means that
// the terminal can no longer be read.
bool PtySession::ReadOutput(int waitMs) {
  pollfd wanted{master_, POLLIN, 0};
  int ready = poll(&wanted, 1, waitMs);
  if (ready <= 0) return ready == 0 || errno == EINTR;
  char buffer[65536];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  log_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool PtySession::WaitForOutput(const std::string& text, int count, double seconds) {
  auto seen = [&] {
    int found = 0;
    // Counts over the whole log since the session began, not since the last call, so a second wait
    // for the same text needs a higher `count`. Matches may overlap: "aa" is found twice in "aaa".
    for (size_t at = log_.find(text); at != std::string::npos; at = log_.find(text, at + 1))
      ++found;
    return found >= count;
  };
  for (double waited = 0; !seen() && waited <= seconds; waited += 0.02) {
    if (!ReadOutput(20)) break;
  }
  return seen();
}

bool PtySession::WaitUntilRead(double seconds) {
  for (double waited = 0; waited <= seconds; waited += 0.005) {
    if (PendingInput() == 0) return true;
    // Output is read while waiting, since a program blocked on a full terminal would not get round
    // to its input.
    ReadOutput(5);
  }
  return false;
}

bool PtySession::WaitUntilRaw(double seconds) {
  for (double waited = 0; waited <= seconds; waited += 0.005) {
    termios modes;
    // Echo switched off is taken as the sign that the program has set up its keyboard.
    if (tcgetattr(slave_, &modes) == 0 && !(modes.c_lflag & ECHO)) return true;
    ReadOutput(5);
  }
  return false;
}

void PtySession::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // When the size really changes, the kernel sends SIGWINCH to the terminal's foreground process
  // group.
  ioctl(master_, TIOCSWINSZ, &size);
}

int PtySession::Wait(double seconds) {
  // A child can be waited for once, so later calls return the code that was kept. The result is -1
  // when the program was not started or has not ended in time.
  if (exitCode_ >= 0 || child_ <= 0) return exitCode_;
  for (double waited = 0; waited <= seconds; waited += 0.02) {
    int status = 0;
    // Does not block, so that the loop can go on reading: a program whose output fills the
    // terminal would not reach its end.
    const Waited state = WaitChild(child_, status, WNOHANG);
    if (state == Waited::kFailed) return -1;
    if (state == Waited::kChanged) {
      exitCode_ = ExitCodeOf(status);
      // What it sent just before it ended is still to be read; the terminal stays open here,
      // so the end of what it sent is where nothing more comes.
      while (ReadOutput(50)) {
        // ReadOutput also returns true when its time passes with nothing read, so this look
        // decides whether the loop is done.
        pollfd wanted{master_, POLLIN, 0};
        if (poll(&wanted, 1, 0) <= 0) break;
      }
      return exitCode_;
    }
    ReadOutput(20);
  }
  return -1;
}

int PtySession::PendingInput() const {
  int pending = 0;
  // A failed query gives -1 and not 0, so that WaitUntilRead does not take it for input that was
  // read.
  return ioctl(slave_, FIONREAD, &pending) == 0 ? pending : -1;
}

// Cuts the log after each sequence that shows the cursor. SplitLines removes that sequence, so it
// is put back on each piece, on the last one only where the log ends with it: with S for the
// sequence, "aSb" gives "aS" and "b". Joined, the pieces give the log again.
std::vector<std::string> ScreenUpdates(const std::string& log) {
  const std::string shown = "\x1b[?25h";
  std::vector<std::string> updates = SplitLines(log, shown);
  for (size_t i = 0; i + 1 < updates.size() || (i < updates.size() && log.ends_with(shown)); ++i)
    updates[i] += shown;
  return updates;
}

ReplayedScreen ReplayScreen(const std::string& bytes, int columns, int rows,
                            const std::string& encoding) {
  ReplayedScreen screen;
  TempDir work;
  if (!WriteBytes(work.File("log"), bytes)) return screen;
  std::string command = "/usr/bin/python3 " KIT_TESTING_DIR "/replay_screen.py " +
                        Quote(work.File("log")) + " " + std::to_string(columns) + " " +
                        std::to_string(rows) + " " + Quote(encoding);
  std::vector<std::string> lines = SplitLines(::Capture(command));
  const size_t height = static_cast<size_t>(rows);  // a terminal's: never negative
  // The script prints the rows' text, one line for the cursor and then the rows' looks: 51 lines
  // for 25 rows. Another count means it failed, and the screen is returned without `ok` being set.
  if (lines.size() != 2 * height + 1) return screen;
  screen.rows.assign(lines.begin(), lines.begin() + rows);
  if (std::sscanf(lines[height].c_str(), "cursor %d %d", &screen.cursorColumn, &screen.cursorRow) !=
      2)
    return screen;
  // The looks follow the cursor line: for 25 rows, row 0 is at index 26 and row 24 at index 50,
  // the last.
  for (size_t row = 0; row < height; ++row)
    screen.looks.push_back(SplitLines(lines[height + 1 + row], " "));
  screen.ok = true;
  return screen;
}
