// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The exit action of HaltOnBreak and RunError: it comes last, after the hooks and the report, is
// handed the exit code, and the process ends with that code even when an action returns.
// Each run is a forked child of the test, since every way out ends the process.
#include "platform/runtime/halt.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "testing/test_support.h"

namespace {

// Writes "[action CODE]" to standard output and ends the process with exit code 42.
void MarkAndEnd(int exitCode) {
  const std::string mark = "[action " + std::to_string(exitCode) + "]";
  (void)!write(STDOUT_FILENO, mark.data(), mark.size());
  _exit(42);
}

// Writes "[returned CODE]" to standard output and returns, as an action must not.
void MarkAndReturn(int exitCode) {
  const std::string mark = "[returned " + std::to_string(exitCode) + "]";
  (void)!write(STDOUT_FILENO, mark.data(), mark.size());
}

TEST(ExitAction, ComesLastWithTheExitCodeAndCannotKeepTheProcessGoing) {
  struct Case {
    const char* what;
    ExitAction action;
    std::function<void()> end;
    int exitCode;
    bool report;         // a run-time error report comes first on standard output
    std::string marked;  // what the action wrote after it
  };
  const Status failure = StatusFromErrno(ENOSPC).About("zevezod.dat");
  const Case cases[] = {
      {"HaltOnBreak, default action", nullptr, [] { HaltOnBreak(); }, 255, false, ""},
      {"HaltOnBreak, an action that ends the process", MarkAndEnd, [] { HaltOnBreak(); }, 42, false,
       "[action 255]"},
      {"HaltOnBreak, an action that returns", MarkAndReturn, [] { HaltOnBreak(); }, 255, false,
       "[returned 255]"},
      {"RunError, default action", nullptr, [&] { RunError(failure); }, 101, true, ""},
      {"RunError, an action that ends the process", MarkAndEnd, [&] { RunError(failure); }, 42,
       true, "[action 101]"},
      {"RunError, an action that returns", MarkAndReturn, [&] { RunError(failure); }, 101, true,
       "[returned 101]"},
      {"Check, an action that ends the process", MarkAndEnd, [&] { Check(failure); }, 42, true,
       "[action 101]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForkedRun run = RunForked(
        [&] {
          SetExitAction(c.action);
          c.end();
          return 0;
        },
        // The oldest hook: it runs last of the hooks, and only if the action has not ended
        // the process before them.
        [] { return std::string("hooks ran"); });
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.state, "hooks ran");
    std::string output = run.output;
    if (c.report) {
      const size_t end = output.find("\r\n");
      ASSERT_TRUE(output.starts_with("Runtime error 101 at ") && end != std::string::npos)
          << output;
      output.erase(0, end + 2);
    }
    EXPECT_EQ(output, c.marked);
  }
}

}  // namespace
