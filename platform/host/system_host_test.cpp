// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The real host's command interpreter: the child program starts with the signal dispositions
// this program found at its own start, whatever the program does with them meanwhile.
#include "platform/host/system_host.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/signals.h"
#include "testing/test_support.h"
#include "tools/board_writer.h"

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

// Writes an executable shell script `path` that appends `mark` and a line end to `record`.
void WriteMarker(const std::string& path, const std::string& mark, const std::string& record) {
  ASSERT_TRUE(WriteBytes(path, "#!/bin/sh\necho " + mark + " >> '" + record + "'\n"));
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// A command without a slash is looked up in PATH as a shell does, except in the current
// directory, the board's, where anyone may have planted it: empty entries, "." and every
// relative entry are passed over, and so is a file that may not be run.
TEST(RunProgram, ACommandWithoutASlashIsLookedUpInPathButNeverInTheBoard) {
  TempDir board, bin, plain;
  const std::string record = board.File("ran.txt");
  ASSERT_EQ(mkdir(board.File("relative").c_str(), 0755), 0);
  for (const char* planted : {"tool", "relative/tool", "sh"})
    WriteMarker(board.File(planted), "board", record);
  WriteMarker(bin.File("tool"), "PATH", record);
  ASSERT_TRUE(WriteBytes(plain.File("tool"), "#!/bin/sh\necho not runnable >> ran.txt\n"));
  struct Case {
    const char* path;  // PATH; null: unset
    std::string command;
    std::vector<std::string> arguments;
    std::string ran;
  };
  const std::string found = ":.:relative::" + plain.path() + ":" + bin.path();
  const Case cases[] = {
      {found.c_str(), "tool", {}, "PATH\n"},
      {".:relative:", "tool", {}, "<missing>"},
      // The system's default path: a shell, but never the one in the board.
      {nullptr, "sh", {"-c", "echo default >> ran.txt"}, "default\n"},
  };
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(board.path().c_str()), 0);
  const char* pathWas = std::getenv("PATH");
  const std::string savedPath = pathWas ? pathWas : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "PATH unset");
    unlink(record.c_str());
    if (c.path) {
      setenv("PATH", c.path, 1);
    } else {
      unsetenv("PATH");
    }
    SystemHost().RunProgram(c.command, c.arguments);
    EXPECT_EQ(ReadFileBytes(record), c.ran);
  }
  if (pathWas) setenv("PATH", savedPath.c_str(), 1);
  ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
