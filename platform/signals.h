// Signals: Ctrl-Break (SIGINT) is recorded for the console and the keyboard to act on; SIGTERM
// and SIGHUP hand the terminal back and remove an unfinished list at once, then end the
// process by the same signal.
#pragma once

#include <signal.h>
#include <termios.h>

// Installs the handlers for SIGINT, SIGTERM and SIGHUP (without SA_RESTART, so a blocked key
// read returns and sees the break).
void InstallSignalHandlers();
// While a child program runs: the dispositions found at start-up for SIGINT and SIGQUIT are
// given to the child, and this process ignores both until ResumeSignalHandlers.
void SuspendSignalHandlers();
void ResumeSignalHandlers();
// The signals a child program must get back at their default disposition: SIGINT and SIGQUIT
// where they were at their default when this program started.
sigset_t SignalsDefaultInChild();

// True once SIGINT has arrived; stays true.
bool BreakPending();

// What a SIGTERM or SIGHUP must undo, kept where the handler can reach it with
// async-signal-safe calls only. Each setter copies its data; signals are held off meanwhile.
// `restore` is written to `outputFd` (empty text: nothing); `saved` (may be null) is put back
// on `inputFd`.
void SetEmergencyTerminal(int outputFd, const char* restore, int inputFd, const termios* saved);
void ClearEmergencyTerminal();
// A file to remove when the process is killed; null clears it.
void SetEmergencyUnlink(const char* path);

// Holds off SIGINT, SIGTERM and SIGHUP for as long as it lives, so that a frame reaches the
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
