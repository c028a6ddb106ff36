// The console of a real run, as main builds it: drawn on the terminal when standard output
// is one, kept for a closing transcript otherwise; the signal handlers installed; and on every
// way out (the end of main, a run-time error, Ctrl-Break) the last screen shown and the
// terminal handed back as it was found.
#pragma once

#include <memory>

#include "platform/console.h"

class ProgramConsole {
 public:
  ProgramConsole();
  ~ProgramConsole();
  ProgramConsole(const ProgramConsole&) = delete;
  ProgramConsole& operator=(const ProgramConsole&) = delete;

  Console& console() { return console_; }
  // True when the screen is drawn on a terminal.
  bool OnTerminal() const { return onTerminal_; }

 private:
  static void OnHalt(void* self);

  bool onTerminal_;
  std::unique_ptr<ConsoleDevice> device_;
  Console console_;
};
