// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The two ways a run's screen reaches the operator.
//
// TerminalScreen: the screen is drawn on a terminal. The terminal is taken over at the first
// update that has something to show (Console::HasOutput): its modes set, the terminal cleared
// and the 80 x 25 screen drawn in its top-left cells, the keyboard's terminal put in raw mode
// (no echo, no line buffering; Ctrl-C still signals). A run that ends before that leaves the
// terminal exactly as it was, and its report stands at the shell's cursor. After that only
// changed cells are sent, a whole update in one write. A smaller terminal shows what fits,
// without wrapping or scrolling. When the terminal's size changes (SIGWINCH), and when the
// program continues after a stop (SIGCONT, the stop having handed the terminal back), the next
// update takes the terminal again as needed and draws the whole screen anew. Everything is
// handed back as found when the run ends, whichever way it ends; when the DOS cursor lies
// outside a terminal smaller than the screen, the terminal's cursor is left at the start of a
// fresh line below what was drawn, so that the shell's next output overwrites nothing.
//
// TranscriptScreen: standard output is a file, a pipe or a cron mail. At the end of the run
// the final screen is written there as 25 lines of UTF-8 text with trailing blanks trimmed;
// a run that ended before it drew anything writes no screen, only its report.
// During the run it is drawn on a terminal only when a TerminalScreen is given for that (the
// keyboard's own terminal, for a program that reads keys); otherwise nothing is drawn.
#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "platform/runtime/signals.h"
#include "platform/screen/console.h"

// The keyboard side of a terminal: raw mode (keys one by one, unechoed; Ctrl-C still signals)
// while taken, the modes found put back when left. Does nothing when `fd` is no terminal.
class RawInput {
 public:
  explicit RawInput(int fd) : fd_(fd) {}
  // Saves the modes found and sets raw mode. Called again while raw, it sets raw mode once
  // more over whatever has changed the modes meanwhile (a stop's hand-back); the modes to put
  // back stay those found first.
  void Enter();
  void Leave();
  int fd() const { return fd_; }
  // The modes found, while raw mode is in force; null otherwise.
  const termios* saved() const { return raw_ ? &saved_ : nullptr; }

 private:
  int fd_;
  bool raw_ = false;
  termios saved_{};
  termios rawModes_{};
};

// The size of a terminal in character cells.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
};
// The size of the terminal on `fd`; 0 x 0 when it cannot be told.
TerminalSize QueryTerminalSize(int fd);

class TerminalScreen : public ConsoleDevice {
 public:
  using SizeQuery = TerminalSize (*)(int fd);
  // Draws on the terminal on `outputFd` and puts `inputFd` in raw mode when it is a terminal,
  // both from the first update with something to show; nothing is done to either before.
  // `size` tells the terminal's size; one that cannot be told is taken as 80 x 25.
  TerminalScreen(int inputFd, int outputFd, SizeQuery size = QueryTerminalSize);
  Status Present(const Console& console) override;
  // Nothing at all when the terminal was never taken over and the console has nothing to show.
  Status Finish(const Console& console) override;
  void Release(const Console& console) override;
  void Reclaim(const Console& console) override;

  // The escape sequences for a cell attribute: SGR colours in DOS order, light grey on black
  // drawn as the terminal's own colours, intensity as bold and bright, blink as blink.
  static std::string AttributeSequence(uint8_t attribute);

 private:
  // The steps of Present, in their order. TakeTerminal puts the terminal in the run's modes
  // when it is not (returns whether it did), and asks for the whole screen when it did or
  // the terminal was resized. MeasureTerminal finds the terminal's size and the part of the
  // screen that fits in it. AppendChangedCells adds to the frame every visible cell that the
  // terminal does not show yet. AppendCursor adds the cursor's place; false when neither it
  // nor any cell changed. Send writes the frame in one piece.
  bool TakeTerminal();
  TerminalSize MeasureTerminal();
  void AppendChangedCells(const Console& console);
  bool AppendCursor(const Console& console);
  Status Send(const TerminalSize& size);
  // Where the terminal's cursor goes when the terminal is handed back: a fresh line below the
  // screen when the DOS cursor lies outside the terminal; otherwise the DOS cursor, moved to
  // only when `alwaysMove`.
  std::string Placement(bool alwaysMove) const;
  void UpdateEmergency(const std::string& placement);

  RawInput input_;
  int outputFd_;
  SizeQuery size_;
  Cell shown_[kScreenRows][kScreenColumns];
  int shownColumns_ = 0, shownRows_ = 0;      // the terminal size the cells were drawn for
  int visibleColumns_ = 0, visibleRows_ = 0;  // the part of the screen that fits in it
  int atCursorRow_ = 0, atCursorColumn_ = 0;  // where the last update left the cursor
  bool cursorOutside_ = false;                // the DOS cursor does not fit in the terminal
  bool takenOver_ = false;  // the screen has been drawn on the terminal and not yet finished
  bool inControl_ = false;  // ... and the terminal is in the run's modes, not lent to a child
  bool redrawAll_ = true;
  TerminalEvents seen_;  // the terminal events the screen was last drawn after
  std::string frame_;    // reused for every update
};

class TranscriptScreen : public ConsoleDevice {
 public:
  // Keys typed on a terminal at `inputFd` still come unechoed, one by one, from the first
  // update with something to show on. With `live`, the screen is also drawn by it while the
  // run goes on (and `live` sees to the keyboard, so `inputFd` should then be -1). What `live`
  // fails to show is not reported: the screen of record is the one at the end.
  TranscriptScreen(int inputFd, int outputFd, std::unique_ptr<TerminalScreen> live = nullptr);
  Status Present(const Console& console) override;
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
  std::unique_ptr<TerminalScreen> live_;
  bool taken_ = false;          // the keyboard has been put in raw mode
  unsigned continuedSeen_ = 0;  // the continues after a stop already answered
  bool silent_ = false;
};

// What a failed write of the screen is about.
inline constexpr const char* kScreenOutput = "standard output";
