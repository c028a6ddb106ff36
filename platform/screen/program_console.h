// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The console of a real run, as main builds it: drawn on the terminal when standard output
// is one that can be drawn on (terminal_kind.h), kept for a closing transcript otherwise (in
// UTF-8 for a file, in its own character set for a terminal); the signal handlers installed;
// and on every way out (the end of main, a run-time error, Ctrl-Break) the last screen shown
// and the terminal handed back as it was found. A program that reads keys has whatever it
// left unread discarded at the end, so that no key meant for it reaches the shell.
//
// A program that reads keys, with its keyboard on a terminal and its standard output not one
// (`setphone > screen.txt`, `setphone | tee log`), also draws the live screen on the
// keyboard's terminal while it runs, so that the operator does not type blind; the final
// screen still goes to standard output as 25 lines of text. A program that reads no keys
// draws nothing then: `filelist > list.log` by hand leaves the terminal alone, as from cron.
// Neither draws on a terminal that cannot be drawn on: there a program that reads keys writes
// the screen's rows as plain lines as they change (ShownWhileRunning::kChangedLines), so
// that the entry and what is typed in it are seen, and one that reads none shows nothing
// before its final screen.
#pragma once

#include <memory>

#include "platform/runtime/descriptors.h"
#include "platform/runtime/halt.h"
#include "platform/screen/console.h"
#include "platform/screen/terminal.h"

// Whether the program reads keys from standard input.
enum class KeyUse { kNoKeys, kReadsKeys };

class ProgramConsole {
 public:
  explicit ProgramConsole(KeyUse keys = KeyUse::kNoKeys);
  // Hands the terminal back should main have ended without Finish.
  ~ProgramConsole();
  ProgramConsole(const ProgramConsole&) = delete;
  ProgramConsole& operator=(const ProgramConsole&) = delete;

  Console& console() { return console_; }
  // The end of a run that reached the end of main: the last screen shown (or, without a
  // terminal, printed) and the terminal handed back. With `printTranscript` false nothing is
  // printed without a terminal (a quiet run that did its work); a terminal shows the screen
  // all the same. A failure to show it is returned, for main to report like any failed write.
  Status Finish(bool printTranscript = true);

  // The device that shows the screen, and what it needs kept beside it.
  struct Device {
    // The keyboard's terminal, opened to draw on: first, so that it is closed only once the
    // screen that draws on it is gone.
    Descriptor liveFd;
    std::unique_ptr<ConsoleDevice> shown;
    TranscriptScreen* transcript = nullptr;  // `shown`, when standard output is no terminal
  };

 private:
  // No member is made from another: the console is handed its device in the constructor's
  // body, once every member exists, so the order of the members cannot matter.
  static void OnHalt(void* self);

  Device device_;
  Console console_;
  HaltHook onHalt_;
};
