// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Support for tests that run the kit's real programs the way an operator does: in a board
// directory of their own, with a given environment and keyboard input, reading what they
// print.
#pragma once

#include <sys/types.h>

#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/screen/console.h"
#include "testing/fake_clock.h"
#include "testing/memory_host.h"
#include "tools/board_writer.h"

// The clock of the sample list: Tuesday, 9 March 1993, 8:30 pm.
FakeClock SampleClock();
// The same moment for a real program run at a fixed clock (RunOptions::clockStart).
inline constexpr const char* kSampleTime = "1993-03-09 20:30:00";

// The top and bottom rows of the frame both programs draw around their screen (screen rows 2
// and 24, columns 1 to 78), as a terminal or a transcript shows them.
extern const std::string kFrameTopRow;
extern const std::string kFrameBottomRow;

// Code page 437 text as the UTF-8 a terminal shows for it.
std::string Utf8(const std::string& cp437);

// A fresh directory under the system's temporary directory, removed with all its files when
// the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries in the directory, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

// A chain of directories in `top` whose absolute path is longer than PATH_MAX, where no path
// string reaches: made, used and removed through descriptors (mkdirat, openat, unlinkat).
// The programs reach it through one `-C` per link of the chain (`Arguments`).
class DeepDirectory {
 public:
  explicit DeepDirectory(const TempDir& top);
  ~DeepDirectory();
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  // Whether the whole chain was made.
  bool made() const { return levels_.size() == names_.size() + 1; }
  // The deepest directory, open.
  int fd() const { return levels_.back(); }
  // Its absolute path without links, which the kernel refuses as a path for being too long.
  std::string Path() const;
  // "-C NAME" for each link of the chain, from `top` down.
  std::vector<std::string> Arguments() const;
  // Writes `bytes` to `name` in the deepest directory, replacing it.
  bool Write(const std::string& name, const std::string& bytes) const;
  // The bytes of `name` there, or "<missing>".
  std::string Read(const std::string& name) const;
  // The entries there, sorted, hidden ones included.
  std::vector<std::string> Entries() const;

 private:
  std::string top_;
  std::vector<std::string> names_;
  std::vector<int> levels_;  // top's, then each link's
};

// Names of the entries in directory `path`, sorted, hidden ones included.
std::vector<std::string> EntriesOf(const std::string& path);
// The ids of this process's threads (of /proc/self/task) other than the calling one and those
// a sanitizer's runtime runs of its own: the threads the code under test made.
std::vector<std::string> OtherThreads();
// Of the signals a run meets (Ctrl-Break, the terminating ones, the terminal's, a child's),
// those that thread `task` of this process does not block, from its /proc status.
std::vector<int> SignalsReaching(const std::string& task);
// Every file of a directory as "NAME=BYTES", sorted: equal snapshots mean nothing was touched.
std::vector<std::string> Snapshot(const TempDir& dir);

struct RunResult {
  int exitCode = -1;   // the exit code, or 128 + the signal that ended the program
  std::string output;  // everything written to standard output
  std::string errors;  // ... and to standard error
};

struct RunOptions {
  std::vector<std::string> arguments;  // after the program's name
  std::string input;                   // standard input; a pipe that ends after these bytes
  std::vector<std::pair<std::string, std::string>> environment;  // set on top of the tests'
  std::vector<std::string> unset;                                // taken away
  // When set: called with the program's process id once it has started, while its output
  // is still to be read (e.g. to signal it).
  std::function<void(pid_t)> whileRunning;
  // Standard output: a pipe read into RunResult::output, unless one of these says otherwise.
  std::string outputFile;     // a file (e.g. /dev/full) opened for writing instead
  bool outputClosed = false;  // closed, as `program >&-` leaves it
  bool readerGone = false;    // a pipe whose reading end is closed before the program starts
  long fileSizeLimit = 0;     // RLIMIT_FSIZE in bytes, as `ulimit -f` sets it; 0: none
  // When set, the program's wall clock starts at this local time ("1993-03-09 20:30:00") of
  // the time zone it is given, and runs on from there: testing/fixed_clock.cpp preloaded into
  // the program itself.
  std::string clockStart;
  // A program still running after this many seconds is ended by SIGALRM (exit code 142), so
  // a run that hangs fails its test instead of the whole suite.
  unsigned timeoutSeconds = 30;
};

// The harness's process calls. Each one that fails is a test failure naming the call and
// its error, after which the harness goes no further with that process; a process id that
// names no one process (0 the caller's group, -1 every process of the machine) is refused
// before any call.
//
// fork(): 0 in the child, the new process's id in the parent; -1 after a failure.
pid_t StartChild();
// kill(pid, signal); whether it was sent.
bool SignalProcess(pid_t pid, int signal);
// waitpid(child, &status, options), again when a signal cuts it short: kChanged when the child
// has ended (or stopped, with WUNTRACED) and `status` says how, kRunning while it still runs
// (WNOHANG).
enum class Waited { kChanged, kRunning, kFailed };
Waited WaitChild(pid_t child, int& status, int options = 0);

// Options for a program run without a command interpreter (COMSPEC unset), or with the one at
// `comspec`.
RunOptions NoComspec();
RunOptions WithComspec(const std::string& comspec);

// The signals blocked in thread `task` (its id, as /proc/self/task lists it) of this process,
// as a mask of bit N-1 for signal N, from its /proc status; 0 when it cannot be read.
unsigned long long BlockedSignals(const std::string& task);

// Runs `program` (a path) in `dir` and waits for it.
RunResult RunProgram(const std::string& program, const std::string& dir,
                     const RunOptions& options = {});

// A run that a program ends without doing its work, for a command line it answers or a board
// it refuses: `program` given the one argument `argument` (none when it is empty) in a board
// directory with a published list, a stand-in command interpreter and, besides, a small file
// under each of `alsoNamed`. Expected: the exit code, the start of standard output, the whole
// of standard error, and the board directory byte for byte as it was (the interpreter never
// called).
struct AnsweredCommandLine {
  const char* program;
  std::string argument;
  int exitCode;
  std::string output;
  std::string errors;
  std::vector<std::string> alsoNamed = {};
};
void ExpectAnswered(const AnsweredCommandLine& line);
// Expectations on `program`'s --help and --version, as well-kept tools give them: the help
// lists `options` (each as it begins its line) and -h, --help and --version, no line longer
// than 79 columns, the last saying where to read more; the version is the GNU form, with
// the copyright, the licence and the absence of warranty.
void ExpectHelpAndVersion(const char* program, const std::vector<std::string>& options);

// Stops process `pid` (SIGSTOP) at a moment when it has written the first bytes, and fewer
// than `before`, of a file in `dir` that has no name yet (a new version of a list, surely not
// yet in place); looks for such a moment, stopping the process each time, for about ten
// seconds. Returns whether it came: the process is then stopped until a SIGCONT, and otherwise
// running.
bool StopWhileWriting(pid_t pid, const std::string& dir, long long before = LLONG_MAX);

// Makes `name` a symbolic link to `target` that belongs to `owner` (root may give one to
// anyone, and so play another user's part). Returns whether it could.
bool PlantLink(const std::string& target, const std::string& name, uid_t owner);
// Makes `name` a second name of the symbolic link `link` itself, not of the file it points to:
// what anyone may do with any link where hard links are not protected (a test as root may do
// it anywhere). Returns whether it could.
bool SecondNameOfLink(const std::string& link, const std::string& name);

// Writes an executable stand-in for the command interpreter into `dir` and returns its path.
// Each call appends its arguments, each in brackets, and a line end to calls.txt in the
// current directory, then runs the shell text `then`.
std::string WriteRecordingInterpreter(const TempDir& dir, const std::string& then = "");

// The path of a program of the kit, built beside the tests.
std::string KitProgram(const std::string& name);

// The whole file, or "<missing>" when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// `text` with every "{board}" replaced by `directory`'s absolute path: the lines a program writes
// on standard error name the board directory they are about ("filelist: {board}: ...").
std::string NamingBoard(std::string_view text, const std::string& directory);
bool FileExists(const std::string& path);

// A row of the status window both programs draw (76 columns): `text` from window column
// `column` (1-based), blanks before and after it. WindowLine(1) is a blank row.
std::string WindowLine(int column, const std::string& text = "");
// Window row `row` of the status frame on an in-memory console: screen row row + 2, columns
// 2 to 77, as code page 437 bytes.
std::string WindowRow(const Console& console, int row);
// The lines of `text`, split at each `separator`; a last piece without one counts as a line.
std::vector<std::string> SplitLines(const std::string& text, const std::string& separator = "\n");
// `count` copies of `piece`.
std::string Repeat(const std::string& piece, int count);

// Puts the board's files into `host` under their upper-case names, as the board keeps them.
void PutBoard(const Board& board, MemoryHost& host);

// A run in a child process of the test itself (a fork, no new program), for runs that may end
// through the run-time error routine or Ctrl-Break, which end the process.
struct ForkedRun {
  int exitCode = -1;   // what the body returned, the run-time error's code, or 128 + a signal
  std::string output;  // what the child wrote to standard output (a run-time error report)
  std::string errors;  // ... and to standard error
  std::string state;   // what `describe` returned in the child as the run ended
};
// Runs `body` in the child. `describe` is called there as the run ends, whichever way: when
// body returns, or last of the halt hooks on the way out through RunError or Halt.
ForkedRun RunForked(const std::function<int()>& body, const std::function<std::string()>& describe);

// A line (1-based) of a program's closing screen transcript, in UTF-8.
std::string TranscriptLine(const std::string& output, int row);

// Window row `row` of the status frame both programs draw (the window is the frame's inside,
// screen rows 3 to 23), without the frame's vertical lines: window column c is character c - 1.
std::string FrameWindowRow(const std::string& output, int row);

// Shell text to put after a program run in a TmuxSession: when the program ends, its exit
// code goes to rc.txt and the terminal's modes (stty -a) to stty.txt, then the file done
// appears, and the session stays open so its screen can still be read.
inline constexpr const char* kRecordTheEnd =
    "; echo $? > rc.txt; stty -a > stty.txt; touch done; sleep 60";

// Waits up to ten seconds for `path` to appear; returns whether it did.
bool WaitForFile(const std::string& path);

// Test expectations on the stty.txt that kRecordTheEnd wrote in `dir`: echo and line editing
// are back on, as the terminal was found.
void ExpectTerminalSane(const std::string& dir);

// A real terminal for a program: a detached tmux session of its own tmux server, with a
// window of the given size, running `command` through /bin/sh in `dir`.
class TmuxSession {
 public:
  TmuxSession(const std::string& dir, const std::string& command, int columns = 80, int rows = 25);
  ~TmuxSession();  // kills the server
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  // tmux send-keys with `keys` as its arguments (e.g. {"-l", "123"} or {"Escape"}).
  void SendKeys(const std::vector<std::string>& keys);
  // The screen as text, one line per row, trailing blanks trimmed.
  std::string Capture();
  // Everything the terminal has shown, the rows scrolled off its top first, one line per line
  // written (a line the terminal wrapped is one), trailing blanks trimmed.
  std::vector<std::string> History();
  // Polls the screen until `text` shows, for up to `seconds`. Returns the last capture; it
  // holds `text` only when it showed in time.
  std::string WaitFor(const std::string& text, double seconds = 10);
  // Polls the screen until `wanted` holds for its capture, for up to `seconds`. Returns the
  // last capture.
  std::string WaitUntil(const std::function<bool(const std::string&)>& wanted, double seconds = 10);
  // The cursor's position, "column,row" counted from 0 (tmux's own form).
  std::string Cursor();
  // Gives the window a new size, as an operator dragging its corner does.
  void Resize(int columns, int rows);
  // Waits until the program in the window has read every key sent so far; returns whether it
  // did within `seconds`.
  bool WaitUntilRead(double seconds = 10);

 private:
  std::string Tmux(const std::string& arguments);
  std::string socket_;
  bool started_ = false;
};

// The environment of a locale whose character set is Latin-1 (ISO-8859-1): LOCPATH and
// LC_ALL naming one the build makes for the tests, so that none need be installed.
std::vector<std::pair<std::string, std::string>> Latin1Locale();

// A real program on a pseudo-terminal of its own, for what a terminal receives byte by byte.
// The program runs in `dir` as RunProgram runs it (the arguments, environment, clock and
// timeout of `options`), with the terminal as its standard input, output and error and as its
// controlling terminal; everything it sends is kept in order. The terminal outlives the
// program, so what it left unread can still be looked at.
class PtySession {
 public:
  PtySession(const std::string& program, const std::string& dir, const RunOptions& options = {},
             int columns = 80, int rows = 25);
  ~PtySession();  // a program still running is killed
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return child_ > 0; }
  // Types `bytes` on the keyboard, in one piece, as a terminal sends a key or a paste.
  void Type(const std::string& bytes);
  // Reads what the program sends until the log holds `text` `count` times, for up to
  // `seconds`; returns whether it did.
  bool WaitForOutput(const std::string& text, int count = 1, double seconds = 10);
  // Waits until the program has read every byte typed so far; returns whether it did.
  bool WaitUntilRead(double seconds = 10);
  // Waits until the program has put its terminal in raw mode (no echo), so that what is
  // typed from then on goes to it one key at a time; returns whether it did.
  bool WaitUntilRaw(double seconds = 10);
  // Gives the terminal a new size; the program gets SIGWINCH.
  void Resize(int columns, int rows);
  // Waits for the program to end, reading what it sends: its exit code, 128 + the signal that
  // ended it, or -1 when it was still running after `seconds`.
  int Wait(double seconds = 30);
  // The bytes typed that the program never read.
  int PendingInput() const;
  // Everything the program has sent so far.
  const std::string& log() const { return log_; }

 private:
  // Adds to the log what the program sends within `waitMs`; false once nothing more can come.
  bool ReadOutput(int waitMs);
  int master_ = -1, slave_ = -1;
  pid_t child_ = -1;
  int exitCode_ = -1;
  std::string log_;
};

// The screen updates in a terminal's byte log, in order: each ends where the cursor is shown
// again (ESC [ ? 25 h); what follows the last is the last piece.
std::vector<std::string> ScreenUpdates(const std::string& log);

// What a terminal shows after it has received `bytes`: the bytes decoded from `encoding` (a
// Python codec name: "utf-8", "latin-1", "ascii") and replayed by pyte, a terminal emulator
// of /usr/bin/python3, on a screen of `columns` x `rows`.
struct ReplayedScreen {
  bool ok = false;                // the replay ran
  std::vector<std::string> rows;  // each row's characters in UTF-8, trailing blanks kept
  // Each cell's look, row by row: "foreground/background/bold/blink" as pyte names them
  // (e.g. "default/default/0/0", "brightred/blue/1/0").
  std::vector<std::vector<std::string>> looks;
  int cursorColumn = 0, cursorRow = 0;  // counted from 1
};
ReplayedScreen ReplayScreen(const std::string& bytes, int columns = 80, int rows = 25,
                            const std::string& encoding = "utf-8");
