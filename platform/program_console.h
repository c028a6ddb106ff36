// The console of a real run, as main builds it: drawn on the terminal when standard output
// is one, kept for a closing transcript otherwise; the signal handlers installed; and on every
// way out (the end of main, a run-time error, Ctrl-Break) the last screen shown and the
// terminal handed back as it was found.
#pragma once

#include <memory>

#include "platform/console.h"
#include "platform/halt.h"

class ProgramConsole {
 public:
  ProgramConsole();
  // Hands the terminal back should main have ended without Finish.
  ~ProgramConsole() { (void)console_.Finish(); }
  ProgramConsole(const ProgramConsole&) = delete;
  ProgramConsole& operator=(const ProgramConsole&) = delete;

  Console& console() { return console_; }
  // The end of a run that reached the end of main: the last screen shown (or, without a
  // terminal, printed) and the terminal handed back. A failure to show it is returned, for
  // main to report like any failed write.
  Status Finish() { return console_.Finish(); }

 private:
  static void OnHalt(void* self);

  std::unique_ptr<ConsoleDevice> device_;
  Console console_;
  HaltHook onHalt_;
};
