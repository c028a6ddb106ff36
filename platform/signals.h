// Signals: Ctrl-Break (SIGINT) is recorded for the console and the keyboard to act on; SIGTERM
// and SIGHUP hand the terminal back and remove the unfinished files at once, then end the
// process by the same signal. SIGPIPE and SIGXFSZ are ignored, so a closed output or a
// file-size limit makes the write fail with its error instead of killing the program.
#pragma once

#include <limits.h>
#include <signal.h>
#include <termios.h>

// Installs the handlers (without SA_RESTART, so a blocked key read returns and sees the break).
void InstallSignalHandlers();
// While a child program runs: the dispositions found at start-up for SIGINT and SIGQUIT are
// given to the child, and this process ignores both until ResumeSignalHandlers.
void SuspendSignalHandlers();
void ResumeSignalHandlers();
// The signals a child program must get back at their default disposition: SIGINT and SIGQUIT
// where they were at their default when this program started, and the signals this program
// ignores that were at their default then.
sigset_t SignalsDefaultInChild();

// True once SIGINT has arrived; stays true.
bool BreakPending();

// What a SIGTERM or SIGHUP must undo, kept where the handler can reach it with
// async-signal-safe calls only. Each setter copies its data; signals are held off meanwhile.
// `restore` is written to `outputFd` (empty text: nothing); `saved` (may be null) is put back
// on `inputFd`.
void SetEmergencyTerminal(int outputFd, const char* restore, int inputFd, const termios* saved);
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

// Holds off the signals with handlers for as long as it lives, so that a frame reaches the
// terminal in one piece and the emergency data is never seen half-changed.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t old_;
};
