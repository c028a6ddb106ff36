// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/runtime/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/runtime/report.h"

namespace {

volatile sig_atomic_t breakSeen = 0;
volatile sig_atomic_t resizes = 0;
volatile sig_atomic_t continues = 0;

struct Emergency {
  int outputFd = -1;
  char restore[128] = {};
  int restoreLength = 0;
  int inputFd = -1;
  bool hasSaved = false;
  termios saved{};
  bool discardTypeAhead = false;
};
Emergency emergency;

// The files to remove, newest first. Changed only with the signals held off.
UnfinishedFile* unfinished = nullptr;

// The file kept under a second name; empty paths when there is none. Changed only with the
// signals held off.
struct Kept {
  char second[PATH_MAX];
  char name[PATH_MAX];
};
Kept kept;

// The dispositions found at start-up, by signal number.
struct sigaction found[NSIG];
bool installed = false;

// "signal TERM", "signal RTMIN+3": what the stop line says ended the run, by signal number;
// made before any handler can need it.
char signalNames[NSIG][32];

void NameSignals() {
  for (int sig = 1; sig < NSIG; ++sig) {
    const char* abbreviation = sigabbrev_np(sig);
    if (abbreviation) {
      std::snprintf(signalNames[sig], sizeof signalNames[sig], "signal %.16s", abbreviation);
    } else if (sig >= SIGRTMIN && sig <= SIGRTMAX) {
      std::snprintf(signalNames[sig], sizeof signalNames[sig], "signal RTMIN+%d", sig - SIGRTMIN);
    } else {
      std::snprintf(signalNames[sig], sizeof signalNames[sig], "signal %d", sig);
    }
  }
}

// What SIGTSTP's handler puts back after the stop; set up before it is first installed.
struct sigaction stopAction;

// Faults are handled here, so that even an exhausted stack leaves the terminal in order.
alignas(16) char faultStack[64 * 1024];

// The signals, other than the real-time ones, whose default action ends the process and that
// can be caught; SIGINT (Ctrl-Break) and the ignored SIGPIPE and SIGXFSZ are not among them.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
    SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSYS,
};

// A fault is raised by the instruction that made it and cannot be held off.
bool IsFault(int sig) {
  return sig == SIGILL || sig == SIGTRAP || sig == SIGBUS || sig == SIGFPE || sig == SIGSEGV ||
         sig == SIGSYS;
}

template <typename Action>
void ForEachEndingSignal(Action action) {
  for (int sig : kEndingSignals) action(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) action(sig);
}

bool IgnoredAtStart(int sig) {
  return installed && found[sig].sa_handler == SIG_IGN;
}

// The signals whose handlers touch the emergency data or the counts: all but the faults.
sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  ForEachEndingSignal([&set](int sig) {
    if (!IsFault(sig)) sigaddset(&set, sig);
  });
  return set;
}

const sigset_t& HeldOff() {
  static const sigset_t set = HandledSignals();
  return set;
}

void RestoreTerminal() {
  if (emergency.outputFd >= 0 && emergency.restoreLength > 0) {
    ssize_t ignored =
        write(emergency.outputFd, emergency.restore, static_cast<size_t>(emergency.restoreLength));
    (void)ignored;
  }
  if (emergency.hasSaved) {
    if (emergency.discardTypeAhead) tcflush(emergency.inputFd, TCIFLUSH);
    tcsetattr(emergency.inputFd, TCSANOW, &emergency.saved);
  }
}

void OnBreak(int) {
  breakSeen = 1;
}

void OnEnd(int sig) {
  // Only async-signal-safe calls here.
  PutBackKeptFile();
  RemoveUnfinishedFiles();
  RestoreTerminal();
  // Below the screen now: what waited for the terminal, then what ended the run.
  ReportStop(signalNames[sig]);
  // SA_RESETHAND put the default disposition back. The signal raised again is held off while
  // this handler runs and is delivered as soon as it returns, ending the process as the sender
  // meant, or as the fault would have.
  raise(sig);
}

void OnStop(int) {
  int savedErrno = errno;
  RestoreTerminal();
  struct sigaction stop;
  std::memset(&stop, 0, sizeof stop);
  stop.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &stop, nullptr);
  // Held off while this handler runs; let in, it stops the process right here. Where the
  // system discards the stop (a process group no shell could continue) the run goes on.
  raise(SIGTSTP);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  sigprocmask(SIG_BLOCK, &only, nullptr);
  sigaction(SIGTSTP, &stopAction, nullptr);
  continues = continues + 1;
  errno = savedErrno;
}

void OnContinue(int) {
  continues = continues + 1;
}

void OnResize(int) {
  resizes = resizes + 1;
}

struct sigaction Action(void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  // No handler is cut short by another; and the terminal is handed back even by a process in
  // the background, which would otherwise be stopped for changing its modes.
  action.sa_mask = HeldOff();
  sigaddset(&action.sa_mask, SIGTTOU);
  action.sa_flags = flags;
  return action;
}

void SetHandler(int sig, void (*handler)(int), int flags) {
  struct sigaction action = Action(handler, flags);
  sigaction(sig, &action, nullptr);
}

struct sigaction suspendedInt, suspendedQuit;

}  // namespace

void InstallSignalHandlers() {
  if (!installed) {
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sigaction(sig, nullptr, &found[sig]) != 0) std::memset(&found[sig], 0, sizeof found[sig]);
    }
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = faultStack;
    stack.ss_size = sizeof faultStack;
    sigaltstack(&stack, nullptr);
    stopAction = Action(OnStop, SA_RESTART);
    NameSignals();
    installed = true;
  }
  SetHandler(SIGINT, OnBreak, 0);
  ForEachEndingSignal([](int sig) {
    // sa_flags is an int, and the C library spells SA_RESETHAND as an unsigned top bit: the
    // conversion keeps every bit.
    if (!IgnoredAtStart(sig)) SetHandler(sig, OnEnd, static_cast<int>(SA_RESETHAND | SA_ONSTACK));
  });
  // A closed output and a file-size limit are failed writes, reported as such.
  SetHandler(SIGPIPE, SIG_IGN, 0);
  SetHandler(SIGXFSZ, SIG_IGN, 0);
  // Restarting calls: the counts are looked at by the screen, no call needs to return for
  // them, and a key wait returns anyway.
  if (!IgnoredAtStart(SIGTSTP)) sigaction(SIGTSTP, &stopAction, nullptr);
  if (!IgnoredAtStart(SIGCONT)) SetHandler(SIGCONT, OnContinue, SA_RESTART);
  if (!IgnoredAtStart(SIGWINCH)) SetHandler(SIGWINCH, OnResize, SA_RESTART);
}

void SuspendSignalHandlers() {
  struct sigaction ignore = Action(SIG_IGN, 0);
  sigaction(SIGINT, &ignore, &suspendedInt);
  sigaction(SIGQUIT, &ignore, &suspendedQuit);
}

void ResumeSignalHandlers() {
  sigaction(SIGQUIT, &suspendedQuit, nullptr);
  sigaction(SIGINT, &suspendedInt, nullptr);
}

sigset_t SignalsDefaultInChild() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) {
    if (!installed || found[sig].sa_handler == SIG_DFL) sigaddset(&set, sig);
  }
  return set;
}

bool BreakPending() {
  return breakSeen != 0;
}

TerminalEvents TerminalEventsSoFar() {
  TerminalEvents events;
  events.resized = static_cast<unsigned>(resizes);
  events.continued = static_cast<unsigned>(continues);
  return events;
}

void SetEmergencyTerminal(int outputFd, const char* restore, int inputFd, const termios* saved,
                          bool discardTypeAhead) {
  SignalBlock block;
  emergency.outputFd = outputFd;
  size_t n = std::strlen(restore);
  if (n >= sizeof emergency.restore) n = sizeof emergency.restore - 1;
  std::memcpy(emergency.restore, restore, n);
  emergency.restoreLength = static_cast<int>(n);
  emergency.inputFd = inputFd;
  emergency.hasSaved = saved != nullptr;
  if (saved) emergency.saved = *saved;
  emergency.discardTypeAhead = discardTypeAhead;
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
    file->path_[0] = 0;
  }
}

bool SetKeptFile(const char* second, const char* name) {
  SignalBlock block;
  kept.second[0] = kept.name[0] = 0;
  const size_t secondLength = std::strlen(second), nameLength = std::strlen(name);
  if (secondLength >= sizeof kept.second || nameLength >= sizeof kept.name) return false;
  std::memcpy(kept.name, name, nameLength + 1);
  std::memcpy(kept.second, second, secondLength + 1);
  return true;
}

void ClearKeptFile() {
  SignalBlock block;
  kept.second[0] = kept.name[0] = 0;
}

void PutBackKeptFile() {
  if (!kept.second[0]) return;
  const int saved = errno;
  if (link(kept.second, kept.name) == 0 || errno == EEXIST) unlink(kept.second);
  kept.second[0] = kept.name[0] = 0;
  errno = saved;
}

SignalBlock::SignalBlock() {
  sigprocmask(SIG_BLOCK, &HeldOff(), &old_);
}

SignalBlock::~SignalBlock() {
  sigprocmask(SIG_SETMASK, &old_, nullptr);
}

bool StartThreadWithoutSignals(pthread_t& thread, size_t stack, void* (*run)(void*),
                               void* context) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  (void)pthread_attr_setstacksize(&attributes, stack);
  // Made with every signal blocked, which the thread keeps; the caller's own mask back after.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const bool made = pthread_create(&thread, &attributes, run, context) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attributes);
  return made;
}
