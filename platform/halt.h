// Ending the program: the run-time error report and the hooks that leave the terminal and
// the files in order on the way out.
//
// A program ends in one of three ways: at the end of main (exit code 0), through RunError
// (exit code = the error code) or through Ctrl-Break (Halt(255)). The last two run the halt
// hooks, newest first, before the process exits.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

// Called on an abnormal end. `context` is the pointer given to AddHaltHook.
using HaltHook = void (*)(void* context);

// Registers a hook; at most a handful are ever registered at once.
void AddHaltHook(HaltHook hook, void* context);
// Takes back a hook registered with the same two values; unknown pairs are ignored.
void RemoveHaltHook(HaltHook hook, void* context);

// Runs the halt hooks and ends the process with `exitCode`. Does not return.
[[noreturn]] void Halt(int exitCode);

// The place printed in a run-time error report for a call site: "MMMM:LLLL", MMMM naming the
// source file (a hash of its base name) and LLLL its line, both in upper-case hexadecimal.
// The same call site gives the same place in every run and every build.
std::string ErrorPlace(const std::source_location& where);

// The run-time error report: runs the halt hooks (so the terminal is restored and the last
// screen shown first), then writes "Runtime error NNN at MMMM:LLLL." and CR LF to standard
// output and exits with `code`. No window is restored and no file closed beyond what the
// hooks do.
[[noreturn]] void RunError(int code,
                           const std::source_location& where = std::source_location::current());

// The test that follows every file and console operation: a non-zero code ends the run
// with the report, placed at the caller.
inline void Check(int code, const std::source_location& where = std::source_location::current()) {
  if (code != 0) RunError(code, where);
}
