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
  char unlinkPath[4096] = {};
};
Emergency emergency;

struct sigaction originalInt, originalQuit;
bool installed = false;

void OnBreak(int) {
  breakSeen = 1;
}

void OnTerminate(int sig) {
  // Only async-signal-safe calls here.
  if (emergency.unlinkPath[0]) unlink(emergency.unlinkPath);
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
  if (!installed) {
    sigaction(SIGINT, nullptr, &originalInt);
    sigaction(SIGQUIT, nullptr, &originalQuit);
    installed = true;
  }
  SetHandler(SIGINT, OnBreak, 0);
  SetHandler(SIGTERM, OnTerminate, SA_RESETHAND);
  SetHandler(SIGHUP, OnTerminate, SA_RESETHAND);
}

void SuspendSignalHandlers() {
  SetHandler(SIGINT, SIG_IGN, 0);
  SetHandler(SIGQUIT, SIG_IGN, 0);
}

void ResumeSignalHandlers() {
  if (installed) sigaction(SIGQUIT, &originalQuit, nullptr);
  SetHandler(SIGINT, OnBreak, 0);
}

sigset_t SignalsDefaultInChild() {
  sigset_t set;
  sigemptyset(&set);
  if (!installed || originalInt.sa_handler == SIG_DFL) sigaddset(&set, SIGINT);
  if (!installed || originalQuit.sa_handler == SIG_DFL) sigaddset(&set, SIGQUIT);
  return set;
}

bool BreakPending() {
  return breakSeen != 0;
}

void SetEmergencyTerminal(int outputFd, const char* restore, int inputFd, const termios* saved) {
  SignalBlock block;
  emergency.outputFd = outputFd;
  size_t n = std::strlen(restore);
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

void SetEmergencyUnlink(const char* path) {
  SignalBlock block;
  emergency.unlinkPath[0] = 0;
  if (!path) return;
  size_t n = std::strlen(path);
  if (n >= sizeof emergency.unlinkPath) return;  // too long to keep: nothing to remove
  std::memcpy(emergency.unlinkPath, path, n + 1);
}

SignalBlock::SignalBlock() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigprocmask(SIG_BLOCK, &set, &old_);
}

SignalBlock::~SignalBlock() {
  sigprocmask(SIG_SETMASK, &old_, nullptr);
}
