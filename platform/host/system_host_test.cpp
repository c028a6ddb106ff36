// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The real host's command interpreter: the child program starts with the signal dispositions
// this program found at its own start, whatever the program does with them meanwhile.
#include "platform/host/system_host.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/runtime/signals.h"
#include "testing/test_support.h"

namespace {

// The signals this process ignores, from its /proc status line, as "SigIgn: <mask>". The C
// library's own signals, between the classic and the real-time ones, are left out: starting a
// program leaves them ignored whatever this program does.
std::string IgnoredSignals(const std::string& status) {
  std::istringstream lines(status);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with("SigIgn:")) continue;
    unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    for (int sig = 32; sig < SIGRTMIN; ++sig) mask &= ~(1ULL << (sig - 1));
    char text[64];
    std::snprintf(text, sizeof text, "SigIgn: %016llx", mask);
    return text;
  }
  return "<none>";
}

// Starts `cat /proc/self/status` as the command interpreter is started and tells whether it
// was given the ignored signals found at start-up. The directory it writes to is gone before
// the caller ends the process.
bool AChildGetsTheSignalsFoundAtStartUp() {
  std::string found = IgnoredSignals(ReadFileBytes("/proc/self/status"));
  InstallSignalHandlers();
  TempDir dir;
  std::string copy = dir.File("status");
  // The shell execs cat in its own process: what cat sees is what the child was given.
  SystemHost().RunProgram("/bin/sh", {"-c", "exec cat /proc/self/status > \"$0\"", copy});
  std::string given = IgnoredSignals(ReadFileBytes(copy));
  std::fprintf(stderr, "found %s, given %s\n", found.c_str(), given.c_str());
  return given == found;
}

// The dispositions found at start-up are kept by the first InstallSignalHandlers of a process,
// so the test runs in a fresh copy of the test program.
TEST(RunProgram, AChildProgramStartsWithTheDispositionsFoundAtStartUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Left ignored by whoever started the program, as nohup or a shell's background job.
        signal(SIGHUP, SIG_IGN);
        signal(SIGQUIT, SIG_IGN);
        signal(SIGUSR2, SIG_IGN);
        std::exit(AChildGetsTheSignalsFoundAtStartUp() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "found");
}

}  // namespace
