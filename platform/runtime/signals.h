// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Signals.
//
// SIGINT is Ctrl-Break: recorded for the console and the keyboard to act on.
//
// Every other signal whose default action ends the process and that can be caught (SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT,
// SIGXCPU, SIGSYS, SIGTRAP, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL and the real-time
// signals) removes the unfinished files and hands the terminal back at once, then ends the
// process by that same signal at its default disposition: the exit status is 128 + the
// signal's number, with a core dump where the default action makes one. A fault inside the
// program (SIGSEGV from an exhausted stack too) is handled on a stack of its own.
//
// SIGPIPE and SIGXFSZ are ignored, so a closed output or a file-size limit makes the write
// fail with its error instead of killing the program.
//
// A stop signal from outside (SIGTSTP: kill -TSTP, a shell's job control) hands the terminal
// back and then stops the process for real; Ctrl-Z itself is a plain key while the terminal is
// raw. Continuing after a stop (SIGCONT) and a change of the terminal's size (SIGWINCH) are
// only counted (TerminalEvents); the screen acts on them at its next update, and a key wait
// wakes up for them so that it is at once.
//
// A signal that was ignored when the program started (SIGHUP under nohup, say) stays ignored;
// SIGINT alone is Ctrl-Break whatever it was. Only async-signal-safe calls run in the handlers.
#pragma once

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>

#include <cstddef>

// Installs the handlers above (SIGINT's without SA_RESTART, so a blocked key read returns and
// sees the break).
void InstallSignalHandlers();
// While a child program runs: SIGINT and SIGQUIT are ignored by this process until
// ResumeSignalHandlers, which puts back what they were before SuspendSignalHandlers.
void SuspendSignalHandlers();
void ResumeSignalHandlers();
// The signals a child program must be given at their default disposition, so that it starts
// with the dispositions found when this program started: SIGINT, SIGQUIT, SIGPIPE and SIGXFSZ
// where they were at their default then (this process ignores them while the child runs or
// all along). Every other signal is either caught here, which starting a program resets to
// the default it had, or was ignored at start-up and stays so.
sigset_t SignalsDefaultInChild();

// True once SIGINT has arrived; stays true.
bool BreakPending();

// How often the terminal has changed behind the program's back: `resized` counts SIGWINCH,
// `continued` the continues after a stop (SIGTSTP's stop, or SIGCONT after any stop). Both
// only ever grow; a screen compares them with the counts it last drew for.
struct TerminalEvents {
  unsigned resized = 0;
  unsigned continued = 0;
  bool operator==(const TerminalEvents&) const = default;
};
TerminalEvents TerminalEventsSoFar();

// What a signal must undo, kept where the handlers can reach it with async-signal-safe calls
// only. Each setter copies its data; signals are held off meanwhile. `restore` is written to
// `outputFd` (empty text: nothing); `saved` (may be null) is put back on `inputFd`, and with
// `discardTypeAhead` what was typed there and not read is discarded first.
void SetEmergencyTerminal(int outputFd, const char* restore, int inputFd, const termios* saved,
                          bool discardTypeAhead = false);
void ClearEmergencyTerminal();

// A file that must not outlive an abnormal end of the program (a signal, a run-time error,
// Ctrl-Break): while the object names a path, that path is removed on the way out. Any number
// may exist at once.
class UnfinishedFile {
 public:
  UnfinishedFile();
  ~UnfinishedFile();
  UnfinishedFile(const UnfinishedFile&) = delete;
  UnfinishedFile& operator=(const UnfinishedFile&) = delete;

  // Names the file to remove; a path too long to keep is not kept (returns false).
  bool Set(const char* path);
  // Nothing to remove any more: the file was finished or removed.
  void Clear();

 private:
  friend void RemoveUnfinishedFiles();
  char path_[PATH_MAX] = {};
  UnfinishedFile* next_ = nullptr;
};

// Removes every file an UnfinishedFile names. Async-signal-safe.
void RemoveUnfinishedFiles();

// A board file that has a second, hidden name `second` while a command that may delete its
// first name `name` runs, so that it stays reachable. On an abnormal end of the program (a
// signal, a run-time error, Ctrl-Break) PutBackKeptFile gives it its name again where the name
// is gone, and removes the second name. One at a time; paths too long to keep are not kept
// (returns false).
bool SetKeptFile(const char* second, const char* name);
// The file needs no putting back any more.
void ClearKeptFile();
// Gives the kept file its name again where that name is gone (a hard link, which never
// replaces whatever now has the name) and removes its second name; a file that cannot be
// linked keeps its second name. Async-signal-safe.
void PutBackKeptFile();

// Holds off the signals with handlers (all but the faults, which cannot wait) for as long as
// it lives, so that a frame reaches the terminal in one piece and the emergency data is never
// seen half-changed.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t old_;
};
