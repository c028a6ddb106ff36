// The two ways a run's screen reaches the operator.
//
// TerminalScreen: standard output is a terminal. The terminal is cleared and the 80 x 25
// screen drawn in its top-left cells; only changed cells are sent, a whole update in one
// write. A smaller terminal shows what fits, without wrapping or scrolling. The terminal's
// input is put in raw mode (no echo, no line buffering; Ctrl-C still signals) for the run and
// everything is handed back as found when the run ends, whichever way it ends.
//
// TranscriptScreen: standard output is a file, a pipe or a cron mail. Nothing is drawn
// during the run; at its end the final screen is written as 25 lines of UTF-8 text with
// trailing blanks trimmed.
#pragma once

#include <termios.h>

#include <string>

#include "platform/console.h"

// The keyboard side of a terminal: raw mode (keys one by one, unechoed; Ctrl-C still signals)
// while taken, the modes found put back when left. Does nothing when `fd` is no terminal.
class RawInput {
 public:
  explicit RawInput(int fd) : fd_(fd) {}
  void Enter();
  void Leave();
  int fd() const { return fd_; }
  // The modes found, while raw mode is in force; null otherwise.
  const termios* saved() const { return raw_ ? &saved_ : nullptr; }

 private:
  int fd_;
  bool raw_ = false;
  termios saved_{};
};

class TerminalScreen : public ConsoleDevice {
 public:
  // Takes over the terminal on `outputFd`; `inputFd` is put in raw mode when it is a terminal.
  TerminalScreen(int inputFd, int outputFd);
  Status Present(const Console& console) override;
  Status Finish(const Console& console) override;
  void Release(const Console& console) override;
  void Reclaim(const Console& console) override;

  // The escape sequences for a cell attribute: SGR colours in DOS order, light grey on black
  // drawn as the terminal's own colours, intensity as bold and bright, blink as blink.
  static std::string AttributeSequence(uint8_t attribute);

 private:
  void UpdateEmergency(int row, int column);

  RawInput input_;
  int outputFd_;
  Cell shown_[kScreenRows][kScreenColumns];
  int shownColumns_ = 0, shownRows_ = 0;      // the terminal size the cells were drawn for
  int atCursorRow_ = 0, atCursorColumn_ = 0;  // where the last update left the cursor
  bool redrawAll_ = true;
  std::string frame_;  // reused for every update
};

class TranscriptScreen : public ConsoleDevice {
 public:
  // Keys typed on a terminal at `inputFd` still come unechoed, one by one.
  TranscriptScreen(int inputFd, int outputFd);
  Status Present(const Console&) override { return {}; }
  Status Finish(const Console& console) override;
  void Release(const Console& console) override;
  void Reclaim(const Console& console) override;

  // The screen as 25 lines of UTF-8 text, each without trailing blanks and ended by "\n".
  static std::string Text(const Console& console);
  // From now on Finish prints nothing: a quiet run that did its work has nothing to say.
  void Silence() { silent_ = true; }

 private:
  void UpdateEmergency();

  RawInput input_;
  int outputFd_;
  bool silent_ = false;
};

// What a failed write of the screen is about.
inline constexpr const char* kScreenOutput = "standard output";
