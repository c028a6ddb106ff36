// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The two ways a run's screen reaches the operator.
//
// TerminalScreen: the screen is drawn on a terminal. The terminal is taken over at the first
// update that has something to show (Console::HasOutput): its modes set, the terminal cleared
// and the 80 x 25 screen drawn in its top-left cells, the keyboard's terminal put in raw mode
// (no echo, no line buffering; Ctrl-C still signals). A run that ends before that leaves the
// terminal exactly as it was, and its report stands at the shell's cursor. After that only
// cells that look different are sent, a whole update in one write: a blank is sent again only
// when its background (or blink) changes, since nothing else of a blank shows. When the
// terminal's size changes (SIGWINCH), and when the program continues after a stop (SIGCONT,
// the stop having handed the terminal back), the next update takes the terminal again as
// needed and draws the whole screen anew. Everything is handed back as found when the run
// ends, whichever way it ends (a stop too), and the terminal's cursor is left at the start of
// a fresh line below everything drawn and not above the DOS cursor, so that the shell's next
// output (a run-time error's report among it) overwrites nothing.
//
// A terminal smaller than the screen shows a part of it, without wrapping or scrolling, and a
// size line on a row of its own that says the screen needs 80 x 25: the row below the screen
// where the terminal has more than 25 rows, its last row otherwise (never the one the cursor
// is on); in a shorter form where the terminal is too narrow for the whole sentence. The part
// shown follows the DOS cursor, so that the cell being typed is always in sight: it stays
// where it is while the cursor is in it, and when the cursor leaves it, it moves by half its
// width (or height) at a time until the cursor is in it again, and the terminal is drawn
// anew. The DOS screen's cells stay as they are; the size line goes when the terminal is large
// enough, and at the end. A run that ends on such a terminal follows the hand-back with the
// text of the screen's rows that hold any, as plain lines (each trimmed of blanks and of a
// frame's lines at its ends), so that what the part shown left out (the closing message, the
// notices) can still be read.
//
// The characters go out as the terminal's kind says (platform/screen/terminal_kind.h): UTF-8,
// or the terminal's own character set with its line-drawing set.
//
// TranscriptScreen: standard output is a file, a pipe or a cron mail, or a terminal that
// cannot be drawn on. At the end of the run the final screen is written there as 25 lines of
// text (UTF-8 for a file; a terminal's own character set for a terminal) with trailing blanks
// trimmed; a run that ended before it drew anything writes no screen, only its report.
// During the run it is drawn on a terminal only when a TerminalScreen is given for that (the
// keyboard's own terminal, for a program that reads keys), or, on a terminal that cannot be
// drawn on, as the plain lines of ShownWhileRunning::kChangedLines; otherwise nothing is
// shown before the end.
#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "platform/runtime/signals.h"
#include "platform/screen/console.h"
#include "platform/screen/terminal_kind.h"

// What becomes of keys typed ahead and not read when a run ends: left for the shell, or
// discarded, so that what was meant for the program is no command for the shell.
enum class TypeAhead { kLeft, kDiscarded };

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
  // Discards what has been typed on the terminal and not read yet.
  void DiscardTypeAhead();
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
  // `size` tells the terminal's size; one that cannot be told is taken as 80 x 25. `kind`
  // says how characters are sent. `typeAhead`: what becomes, at the end of the run, of keys
  // typed on `inputFd` and not read.
  TerminalScreen(int inputFd, int outputFd, SizeQuery size = QueryTerminalSize,
                 TerminalKind kind = {}, TypeAhead typeAhead = TypeAhead::kLeft);
  Status Present(const Console& console) override;
  // Nothing at all when the terminal was never taken over and the console has nothing to show.
  Status Finish(const Console& console) override;
  void Release(const Console& console) override;
  void Reclaim(const Console& console) override;

  // The escape sequences for a cell attribute: SGR colours in DOS order, light grey on black
  // drawn as the terminal's own colours, intensity as bold and bright, blink as blink.
  static std::string AttributeSequence(uint8_t attribute);
  // The size line of a terminal of `size`, smaller than the screen: the longest of its forms
  // that fits the terminal's width ("This terminal is 58 x 13; the screen needs 80 x 25.",
  // "needs 80x25, has 40x12", "needs 80x25 (20x12)", "needs 80x25"); the caller cuts the
  // last at a width below 11.
  static std::string SizeNotice(TerminalSize size);

 private:
  // The steps of Present, in their order. TakeTerminal puts the terminal in the run's modes
  // when it is not (returns whether it did), and asks for the whole screen when it did or
  // the terminal was resized. MeasureTerminal finds the terminal's size, the row of the size
  // notice and the part of the screen shown in the rest (FollowCursor), and asks for the
  // whole screen when that part moved; a notice that goes without a redraw has its row
  // erased. AppendChangedCells adds to the frame every shown cell that does not look as the
  // terminal shows it yet. AppendSizeNotice draws the notice over a cleared terminal.
  // AppendCursor adds the cursor's place; false when neither it nor any cell changed. Send
  // writes the frame in one piece.
  bool TakeTerminal();
  TerminalSize MeasureTerminal(const Console& console);
  void FollowCursor(const Console& console);
  void AppendChangedCells(const Console& console);
  void AppendSizeNotice(TerminalSize size);
  bool AppendCursor(const Console& console);
  Status Send(const TerminalSize& size);

  // The screen's cell that the terminal's cell at `column`, `row` shows.
  const Cell& ShownCell(const Console& console, int row, int column) const {
    return console.CellAt(column + viewLeft_, row + viewTop_);
  }
  // Instead of a cursor move from column `from` to `to` of terminal row `row`, over cells that
  // look as the terminal shows them: those cells again, when `attribute` (the colours in force, -1
  // for none) shows them alike and that takes fewer bytes. Returns whether it did.
  bool AppendGap(const Console& console, int row, int from, int to, int attribute);
  // Hides the cursor at the first change of a frame.
  void BeginChange();
  // The terminal's row `row` made blank, to be drawn anew (when it shows a part of the screen).
  void EraseRow(int row);
  // Whether `cell` looks on the terminal as `shown` does, so that a cell showing `shown` need
  // not be sent again to show it.
  bool LooksAlike(const Cell& cell, const Cell& shown) const;
  // The last row of the terminal that shows anything; 0 when none does.
  int LastShownRow() const;
  // What puts the terminal's cursor at the start of a fresh line below everything drawn and
  // not above the DOS cursor's row: where the shell goes on when the terminal is handed back.
  // With `cursorKnown` false (another program may have moved the cursor since the last update)
  // the move is always made.
  std::string FreshLine(bool cursorKnown = true) const;
  void UpdateEmergency();

  RawInput input_;
  int outputFd_;
  SizeQuery size_;
  TerminalKind kind_;
  TypeAhead typeAhead_;
  Cell shown_[kScreenRows][kScreenColumns];  // what the terminal's cells show, by its rows
  int shownColumns_ = 0, shownRows_ = 0;     // the terminal size the cells were drawn for
  // The part of the screen the terminal shows, in its top-left cells: viewColumns_ x viewRows_
  // cells, from the screen's cell viewLeft_ + 1, viewTop_ + 1.
  int viewColumns_ = 0, viewRows_ = 0;
  int viewLeft_ = 0, viewTop_ = 0;
  int atCursorRow_ = 0, atCursorColumn_ = 0;  // where the last update left the cursor
  int dosCursorRow_ = 1;    // the terminal row of the DOS cursor at the last update
  int noticeRow_ = 0;       // the terminal row of the size notice; 0 when none
  bool finishing_ = false;  // the last picture: the DOS screen alone
  bool takenOver_ = false;  // the screen has been drawn on the terminal and not yet finished
  bool inControl_ = false;  // ... and the terminal is in the run's modes, not lent to a child
  bool redrawAll_ = true;
  bool changing_ = false;     // the frame being made has changes
  bool lineDrawing_ = false;  // the frame being made has left the terminal in its line-drawing set
  TerminalEvents seen_;       // the terminal events the screen was last drawn after
  std::string frame_;         // reused for every update
};

// What a TranscriptScreen without a live screen shows while the run goes on.
//
// kChangedLines, for a program that reads keys on a terminal that cannot be drawn on (one
// whose cursor can go back to the start of its line, and down to the next, and nowhere else):
// at each update, every row of the screen with a text that no row had at the last update is
// written as a plain line, and then the cursor's row, with the terminal's cursor put where the
// DOS cursor is. A row's text is the row trimmed of blanks and of a frame's lines at its ends
// (the cursor's row reaching the cursor). The cursor's row stays the terminal's last line
// while the cursor is on it: written anew there, from its start, when it changes (a typed
// digit in the entry's mask), and ended, a new line begun, when the cursor goes to another
// row or the run ends, before the final screen. A row without text shows nothing.
enum class ShownWhileRunning { kNothing, kChangedLines };

class TranscriptScreen : public ConsoleDevice {
 public:
  // Keys typed on a terminal at `inputFd` still come unechoed, one by one, from the first
  // update with something to show on. With `live`, the screen is also drawn by it while the
  // run goes on (and `live` sees to the keyboard, so `inputFd` should then be -1). What `live`
  // fails to show is not reported: the screen of record is the one at the end.
  // `glyphs` says how the text is written; `typeAhead` what becomes of keys typed on
  // `inputFd` and not read at the end; `shown` what is written to `outputFd` during the run
  // without `live` (a failure to write it is reported by the update).
  TranscriptScreen(int inputFd, int outputFd, std::unique_ptr<TerminalScreen> live = nullptr,
                   GlyphTable glyphs = {}, TypeAhead typeAhead = TypeAhead::kLeft,
                   ShownWhileRunning shown = ShownWhileRunning::kNothing);
  Status Present(const Console& console) override;
  Status Finish(const Console& console) override;
  void Release(const Console& console) override;
  void Reclaim(const Console& console) override;

  // The screen as 25 lines of text (UTF-8 unless `glyphs` say otherwise), each without
  // trailing blanks and ended by "\n".
  static std::string Text(const Console& console, const GlyphTable& glyphs = {});
  // From now on Finish prints nothing: a quiet run that did its work has nothing to say.
  void Silence() { silent_ = true; }

 private:
  void UpdateEmergency();
  // ShownWhileRunning::kChangedLines: the lines of one update.
  Status WriteChangedLines(const Console& console);
  // Appends the line of screen row `row` with the text `text` (code page 437), the terminal's
  // cursor left after its first `cursorAt` characters, or the line ended when `cursorAt` is
  // negative.
  void AppendLine(std::string& out, int row, const std::string& text, int cursorAt);
  // Appends what ends the terminal's line that shows the cursor's row, when one does.
  void AppendLineEnd(std::string& out);

  RawInput input_;
  int outputFd_;
  std::unique_ptr<TerminalScreen> live_;
  GlyphTable glyphs_;
  TypeAhead typeAhead_;
  ShownWhileRunning shownWhileRunning_;
  bool taken_ = false;          // the keyboard has been put in raw mode
  unsigned continuedSeen_ = 0;  // the continues after a stop already answered
  bool silent_ = false;
  // kChangedLines: each screen row's text at the last update, and the terminal's last line
  // while it shows the cursor's row: that row, its text and the characters before the cursor.
  std::string rowTexts_[kScreenRows];
  bool lineOpen_ = false;
  bool lineUnsure_ = false;  // a stop may have moved the terminal's cursor since
  int openRow_ = 0;
  std::string openText_;
  int openCursorAt_ = 0;
};

// What a failed write of the screen is about.
inline constexpr const char* kScreenOutput = "standard output";
