// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The signal handlers, each run in a child process of its own: how a run ends by a signal,
// which signals leave it going, a stop and its continue, and a child program's Ctrl-\.
#include "platform/runtime/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "testing/test_support.h"
#include "tools/board_writer.h"

namespace {

constexpr char kRestore[] = "handed back";

// In the child: the emergency data a screen would leave, written to standard output.
void ActAsAScreen() {
  SetEmergencyTerminal(STDOUT_FILENO, kRestore, -1, nullptr);
}

// In the child: no core files from the signals whose default action makes one.
void NoCoreFiles() {
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

std::string Nothing() {
  return "";
}

struct EndCase {
  const char* name;
  int sig;
};

class EndingSignal : public testing::TestWithParam<EndCase> {};

// A run, in a child process, with the signal handlers installed, an unfinished file that an
// abnormal end must remove and the emergency data of a screen, that then does `end`. Returns
// the run and whether the unfinished file is still there.
ForkedRun EndARunWithAnUnfinishedFile(const std::function<int()>& end, bool& fileLeft) {
  TempDir dir;
  const std::string path = dir.File("unfinished");
  EXPECT_TRUE(WriteBytes(path, "half a list"));
  ForkedRun run = RunForked(
      [&] {
        NoCoreFiles();
        InstallSignalHandlers();
        UnfinishedFile file;
        file.Set(path.c_str());
        ActAsAScreen();
        return end();
      },
      Nothing);
  fileLeft = FileExists(path);
  return run;
}

TEST_P(EndingSignal, RemovesTheUnfinishedFilesHandsTheTerminalBackAndEndsByThatSignal) {
  const int sig = GetParam().sig;
  bool fileLeft = true;
  ForkedRun run = EndARunWithAnUnfinishedFile(
      [sig] {
        raise(sig);
        return 0;
      },
      fileLeft);
  EXPECT_EQ(run.exitCode, 128 + sig);
  EXPECT_EQ(run.output, kRestore);
  EXPECT_FALSE(fileLeft);
}

const EndCase kEndCases[] = {
    {"Terminate", SIGTERM},
    {"HangUp", SIGHUP},
    {"Quit", SIGQUIT},
    {"User1", SIGUSR1},
    {"User2", SIGUSR2},
    {"Alarm", SIGALRM},
    {"VirtualAlarm", SIGVTALRM},
    {"Profile", SIGPROF},
    {"Io", SIGIO},
    {"Power", SIGPWR},
    {"StackFault", SIGSTKFLT},
    {"CpuTime", SIGXCPU},
    {"BadSystemCall", SIGSYS},
    {"Trap", SIGTRAP},
    {"Abort", SIGABRT},
    {"Segmentation", SIGSEGV},
    {"Bus", SIGBUS},
    {"FloatingPoint", SIGFPE},
    {"Illegal", SIGILL},
    {"FirstRealTime", SIGRTMIN},
    {"LastRealTime", SIGRTMAX},
};

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::ValuesIn(kEndCases),
                         [](const testing::TestParamInfo<EndCase>& param) {
                           return std::string(param.param.name);
                         });

volatile int stopAt = -1;

int Deeper(int depth) {
  volatile char room[1024];
  room[0] = static_cast<char>(depth);
  if (depth == stopAt) return 0;
  return Deeper(depth + 1) + room[0];
}

TEST(Faults, ARealFaultAndAnExhaustedStackEndTheRunTheSameWay) {
  for (bool exhaustStack : {false, true}) {
    bool fileLeft = true;
    ForkedRun run = EndARunWithAnUnfinishedFile(
        [exhaustStack] {
          if (exhaustStack) {
            rlimit small{256 * 1024, 256 * 1024};
            setrlimit(RLIMIT_STACK, &small);
            return Deeper(0);
          }
          volatile int* nowhere = nullptr;
          *nowhere = 1;
          return 0;
        },
        fileLeft);
    EXPECT_EQ(run.exitCode, 128 + SIGSEGV) << exhaustStack;
    EXPECT_EQ(run.output, kRestore) << exhaustStack;
    EXPECT_FALSE(fileLeft) << exhaustStack;
  }
}

TEST(Signals, ThoseThatEndNothingLeaveTheRunGoing) {
  for (int sig : {SIGPIPE, SIGXFSZ, SIGWINCH, SIGCONT}) {
    ForkedRun run = RunForked(
        [sig] {
          InstallSignalHandlers();
          ActAsAScreen();
          raise(sig);
          return 7;
        },
        Nothing);
    EXPECT_EQ(run.exitCode, 7) << strsignal(sig);
    EXPECT_EQ(run.output, "") << strsignal(sig) << ": the terminal stays the program's";
  }
}

TEST(Signals, ResizesAndContinuesAreCounted) {
  InstallSignalHandlers();
  TerminalEvents before = TerminalEventsSoFar();
  raise(SIGWINCH);
  raise(SIGWINCH);
  raise(SIGCONT);
  TerminalEvents after = TerminalEventsSoFar();
  EXPECT_EQ(after.resized, before.resized + 2);
  EXPECT_EQ(after.continued, before.continued + 1);
}

// A child that stops itself with SIGTSTP, as kill -TSTP would. In a process group of its own
// its parent can continue it; in a session of its own nobody could, and the system discards
// the stop. -1, a test failure, when there is no child.
pid_t StartStoppingChild(int out, bool orphaned) {
  pid_t child = StartChild();
  if (child != 0) return child;
  if (orphaned) {
    setsid();
  } else {
    setpgid(0, 0);
  }
  InstallSignalHandlers();
  SetEmergencyTerminal(out, kRestore, -1, nullptr);
  unsigned before = TerminalEventsSoFar().continued;
  raise(SIGTSTP);
  _exit(TerminalEventsSoFar().continued > before ? 0 : 1);
}

std::string ReadAvailable(int fd) {
  char buffer[256];
  ssize_t n = read(fd, buffer, sizeof buffer);
  return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

TEST(StopSignal, HandsTheTerminalBackStopsForRealAndCountsTheContinue) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = StartStoppingChild(out[1], false);
  int status = 0;
  ASSERT_EQ(WaitChild(child, status, WUNTRACED), Waited::kChanged);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP) << "stopped by the signal that was sent";
  EXPECT_EQ(ReadAvailable(out[0]), kRestore) << "handed back before the stop";
  ASSERT_TRUE(SignalProcess(child, SIGCONT));
  ASSERT_EQ(WaitChild(child, status), Waited::kChanged);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the continue was counted";
  close(out[0]);
  close(out[1]);
}

TEST(StopSignal, WhereNoOneCouldContinueTheRunItGoesOn) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = StartStoppingChild(out[1], true);
  int status = 0;
  ASSERT_EQ(WaitChild(child, status, WUNTRACED), Waited::kChanged);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "not stopped, and the terminal is taken again as after a continue";
  EXPECT_EQ(ReadAvailable(out[0]), kRestore);
  close(out[0]);
  close(out[1]);
}

// The dispositions found at start-up are kept by the first InstallSignalHandlers of a process.
// These tests set their own start-up, so each runs in a fresh copy of the test program.
class StartUp : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StartUp, SignalsIgnoredThenStayIgnored) {
  for (int sig : {SIGHUP, SIGTERM, SIGQUIT, SIGUSR1, SIGTSTP}) {
    EXPECT_EXIT(
        {
          // A session of its own: should the stop be taken, nobody could continue it, so the
          // system discards it instead of leaving the test waiting.
          setsid();
          signal(sig, SIG_IGN);  // as nohup leaves SIGHUP
          InstallSignalHandlers();
          SetEmergencyTerminal(STDERR_FILENO, kRestore, -1, nullptr);
          raise(sig);
          std::exit(7);
        },
        testing::ExitedWithCode(7), "^$")
        << strsignal(sig);
  }
}

TEST(ChildProgram, AfterItQuitEndsTheRunAgain) {
  ForkedRun run = RunForked(
      [] {
        NoCoreFiles();
        InstallSignalHandlers();
        ActAsAScreen();
        SuspendSignalHandlers();
        raise(SIGQUIT);  // meant for the child, as Ctrl-\ at the terminal
        raise(SIGINT);
        ResumeSignalHandlers();
        if (BreakPending()) return 1;
        raise(SIGQUIT);
        return 0;
      },
      Nothing);
  EXPECT_EQ(run.exitCode, 128 + SIGQUIT);
  EXPECT_EQ(run.output, kRestore);
}

}  // namespace
