// The console of a real run, as main builds it: drawn on the terminal when standard output
// is one, kept for a closing transcript otherwise; the signal handlers installed; and on every
// way out (the end of main, a run-time error, Ctrl-Break) the last screen shown and the
// terminal handed back as it was found.
#pragma once

#include <memory>

#include "platform/console.h"
#include "platform/halt.h"
#include "platform/terminal.h"

class ProgramConsole {
 public:
  ProgramConsole();
  // Hands the terminal back should main have ended without Finish.
  ~ProgramConsole() { (void)console_.Finish(); }
  ProgramConsole(const ProgramConsole&) = delete;
  ProgramConsole& operator=(const ProgramConsole&) = delete;

  Console& console() { return console_; }
  // The end of a run that reached the end of main: the last screen shown (or, without a
  // terminal, printed) and the terminal handed back. With `printTranscript` false nothing is
  // printed without a terminal (a quiet run that did its work); a terminal shows the screen
  // all the same. A failure to show it is returned, for main to report like any failed write.
  Status Finish(bool printTranscript = true);

 private:
  static void OnHalt(void* self);

  TranscriptScreen* transcript_ = nullptr;  // the device, when there is no terminal
  std::unique_ptr<ConsoleDevice> device_;
  Console console_;
  HaltHook onHalt_;
};
