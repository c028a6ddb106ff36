/*
 * Ordinary code and the signal handlers meet in a few globals: a break flag, the emergency
 * terminal record and a linked list of unfinished files. The setters change the record and the
 * list under a SignalBlock, so OnTerminate finds both whole when it uses them. Installing records
 * the earlier dispositions, which ResumeSignalHandlers and SignalsDefaultInChild consult around a
 * child's run.
 */
#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

volatile sig_atomic_t breakSeen = 0;

struct Emergency {
  int outputFd = -1;
  char restore[128] = {};
  int restoreLength = 0;
  int inputFd = -1;
  bool hasSaved = false;
  termios saved{};
};
Emergency emergency;

// The files to remove, newest first. Changed only with the signals held off.
UnfinishedFile* unfinished = nullptr;

struct sigaction originalInt, originalQuit, originalPipe, originalFileSize;
bool installed = false;

void OnBreak(int) {
  breakSeen = 1;
}

void OnTerminate(int sig) {
  // Only async-signal-safe calls here.
  RemoveUnfinishedFiles();
  if (emergency.outputFd >= 0 && emergency.restoreLength > 0) {
    ssize_t ignored =
        write(emergency.outputFd, emergency.restore, static_cast<size_t>(emergency.restoreLength));
    (void)ignored;
  }
  if (emergency.hasSaved) tcsetattr(emergency.inputFd, TCSANOW, &emergency.saved);
  // SA_RESETHAND put the default disposition back; the raised signal is delivered as soon
  // as this handler returns and ends the process as the sender meant.
  raise(sig);
}

// The mask holds off SIGINT, SIGTERM and SIGHUP while a handler runs, so a SIGHUP cannot cut into
// the clean-up for a SIGTERM.
void SetHandler(int sig, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  // Recorded on the first call only: a second would store OnBreak as the original SIGINT handler,
  // and SignalsDefaultInChild would then leave SIGINT out.
  if (!installed) {
    sigaction(SIGINT, nullptr, &originalInt);
    sigaction(SIGQUIT, nullptr, &originalQuit);
    sigaction(SIGPIPE, nullptr, &originalPipe);
    sigaction(SIGXFSZ, nullptr, &originalFileSize);
    installed = true;
  }
  SetHandler(SIGINT, OnBreak, 0);
  SetHandler(SIGTERM, OnTerminate, SA_RESETHAND);
  SetHandler(SIGHUP, OnTerminate, SA_RESETHAND);
  // A closed output and a file-size limit are failed writes, reported as such.
  SetHandler(SIGPIPE, SIG_IGN, 0);
  SetHandler(SIGXFSZ, SIG_IGN, 0);
}

void SuspendSignalHandlers() {
  SetHandler(SIGINT, SIG_IGN, 0);
  SetHandler(SIGQUIT, SIG_IGN, 0);
}

void ResumeSignalHandlers() {
  if (installed) sigaction(SIGQUIT, &originalQuit, nullptr);
  SetHandler(SIGINT, OnBreak, 0);
}

// A signal already ignored at start-up is left out, so the child goes on ignoring it. Before
// installation nothing is recorded and all four are named.
sigset_t SignalsDefaultInChild() {
  sigset_t set;
  sigemptyset(&set);
  if (!installed || originalInt.sa_handler == SIG_DFL) sigaddset(&set, SIGINT);
  if (!installed || originalQuit.sa_handler == SIG_DFL) sigaddset(&set, SIGQUIT);
  if (!installed || originalPipe.sa_handler == SIG_DFL) sigaddset(&set, SIGPIPE);
  if (!installed || originalFileSize.sa_handler == SIG_DFL) sigaddset(&set, SIGXFSZ);
  return set;
}

bool BreakPending() {
  return breakSeen != 0;
}

void SetEmergencyTerminal(int outputFd, const char* restore, int inputFd, const termios* saved) {
  SignalBlock block;
  emergency.outputFd = outputFd;
  size_t n = std::strlen(restore);
  // Text of 128 bytes or more is cut to 127. No terminator is copied, because the handler writes
  // by restoreLength.
  if (n >= sizeof emergency.restore) n = sizeof emergency.restore - 1;
  std::memcpy(emergency.restore, restore, n);
  emergency.restoreLength = static_cast<int>(n);
  emergency.inputFd = inputFd;
  emergency.hasSaved = saved != nullptr;
  if (saved) emergency.saved = *saved;
}

void ClearEmergencyTerminal() {
  SignalBlock block;
  emergency.outputFd = -1;
  emergency.restoreLength = 0;
  emergency.hasSaved = false;
}

UnfinishedFile::UnfinishedFile() {
  SignalBlock block;
  next_ = unfinished;
  unfinished = this;
}

// Takes the object out of the list wherever it stands, so objects may end in any order. The file
// itself stays on disk.
UnfinishedFile::~UnfinishedFile() {
  SignalBlock block;
  for (UnfinishedFile** at = &unfinished; *at; at = &(*at)->next_) {
    if (*at == this) {
      *at = next_;
      break;
    }
  }
}

bool UnfinishedFile::Set(const char* path) {
  SignalBlock block;
  // Emptied first, so a path that is refused leaves nothing named rather than the previous file.
  path_[0] = 0;
  size_t n = std::strlen(path);
  if (n >= sizeof path_) return false;
  std::memcpy(path_, path, n + 1);
  return true;
}

void UnfinishedFile::Clear() {
  SignalBlock block;
  path_[0] = 0;
}

void RemoveUnfinishedFiles() {
  for (UnfinishedFile* file = unfinished; file; file = file->next_) {
    if (file->path_[0]) unlink(file->path_);
    // An emptied path makes a second pass skip this file.
    file->path_[0] = 0;
  }
}

SignalBlock::SignalBlock() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  // The earlier mask is kept so that blocks can nest: when SetEmergencyTerminal runs inside a
  // caller's block, its own end leaves the signals held.
  sigprocmask(SIG_BLOCK, &set, &old_);
}

SignalBlock::~SignalBlock() {
  sigprocmask(SIG_SETMASK, &old_, nullptr);
}
