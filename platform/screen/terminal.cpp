// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/screen/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "board/cp437.h"
#include "platform/runtime/descriptors.h"
#include "platform/runtime/signals.h"

namespace {

// DOS colour numbers (black, blue, green, cyan, red, magenta, brown, light grey) in the
// terminal's SGR order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kSgrColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Modes of the whole run: no automatic wrap, so a cell in the last column never scrolls.
constexpr char kTakeOver[] = "\x1b[?7l";
// What every way out sends: colours reset, automatic wrap back, cursor shown.
constexpr char kHandBack[] = "\x1b[0m\x1b[?7h\x1b[?25h";

void AppendCursorMove(std::string& out, int row, int column) {
  char text[32];
  std::snprintf(text, sizeof text, "\x1b[%d;%dH", row, column);
  out += text;
}

bool operator==(const Cell& a, const Cell& b) {
  return a.character == b.character && a.attribute == b.attribute;
}

}  // namespace

void RawInput::Enter() {
  if (raw_) {
    tcsetattr(fd_, TCSANOW, &rawModes_);
    return;
  }
  if (!isatty(fd_) || tcgetattr(fd_, &saved_) != 0) return;
  termios raw = saved_;
  // Keys arrive one by one and unechoed; ISIG stays so Ctrl-C still means Ctrl-Break.
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
  // A DOS screen knows no suspending or quitting: Ctrl-Z and Ctrl-\ stay plain keys, so the
  // program is never stopped with the terminal still taken over.
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSANOW, &raw) == 0) {
    raw_ = true;
    rawModes_ = raw;
  }
}

void RawInput::Leave() {
  if (raw_) tcsetattr(fd_, TCSANOW, &saved_);
  raw_ = false;
}

TerminalSize QueryTerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

TerminalScreen::TerminalScreen(int inputFd, int outputFd, SizeQuery size)
    : input_(inputFd), outputFd_(outputFd), size_(size) {}

std::string TerminalScreen::Placement(bool alwaysMove) const {
  std::string placement;
  if (cursorOutside_) {
    // The line end scrolls the terminal when the screen fills it to its last row.
    AppendCursorMove(placement, visibleRows_, 1);
    placement += "\r\n";
  } else if (alwaysMove) {
    AppendCursorMove(placement, atCursorRow_, atCursorColumn_);
  }
  return placement;
}

void TerminalScreen::UpdateEmergency(const std::string& placement) {
  std::string restore = kHandBack + placement;
  SetEmergencyTerminal(outputFd_, restore.c_str(), input_.fd(), input_.saved());
}

std::string TerminalScreen::AttributeSequence(uint8_t attribute) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  std::string sgr = "\x1b[0";
  if (foreground == 0x0F) {
    sgr += ";1";  // white: the terminal's own text colour, bold
  } else if (foreground == 0x08) {
    sgr += ";90";  // dark grey
  } else if (foreground > 0x08) {
    sgr += ";1;9" + std::to_string(kSgrColour[foreground & 7]);
  } else if (foreground != 0x07) {
    sgr += ";3" + std::to_string(kSgrColour[foreground]);
  }
  if (background != 0) sgr += ";4" + std::to_string(kSgrColour[background]);
  if (attribute & kBlinkBit) sgr += ";5";
  sgr += "m";
  return sgr;
}

Status TerminalScreen::Present(const Console& console) {
  if (!takenOver_ && !console.HasOutput()) return {};  // nothing to show: the terminal stays
  const bool take = TakeTerminal();
  const TerminalSize size = MeasureTerminal();
  frame_.clear();
  if (take) frame_ += kTakeOver;
  AppendChangedCells(console);
  if (!AppendCursor(console)) return {};  // nothing changed at all
  return Send(size);
}

bool TerminalScreen::TakeTerminal() {
  // The terminal is taken at the first update, after a child had it, and after a stop, whose
  // hand-back left it in the modes it was found in.
  const TerminalEvents events = TerminalEventsSoFar();
  const bool take = !inControl_ || events.continued != seen_.continued;
  if (take || events.resized != seen_.resized) redrawAll_ = true;
  seen_ = events;
  if (take) input_.Enter();
  return take;
}

TerminalSize TerminalScreen::MeasureTerminal() {
  TerminalSize size = size_(outputFd_);
  if (size.columns <= 0 || size.rows <= 0) size = {kScreenColumns, kScreenRows};
  if (size.columns != shownColumns_ || size.rows != shownRows_) redrawAll_ = true;
  visibleColumns_ = size.columns < kScreenColumns ? size.columns : kScreenColumns;
  visibleRows_ = size.rows < kScreenRows ? size.rows : kScreenRows;
  return size;
}

void TerminalScreen::AppendChangedCells(const Console& console) {
  // A cleared terminal shows blanks in its own colours: only the cells that differ from that
  // are sent after a clear, and only those that differ from what was shown otherwise.
  const bool cleared = redrawAll_;
  if (cleared) frame_ += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
  const Cell blank;
  int attribute = -1, atRow = 0, atColumn = 0;
  for (int row = 1; row <= visibleRows_; ++row) {
    for (int column = 1; column <= visibleColumns_; ++column) {
      const Cell& cell = console.CellAt(column, row);
      Cell& shown = shown_[row - 1][column - 1];
      if (cleared ? cell == blank : cell == shown) {
        shown = cell;
        continue;
      }
      if (frame_.empty()) frame_ += "\x1b[?25l";
      if (row != atRow || column != atColumn) AppendCursorMove(frame_, row, column);
      if (cell.attribute != attribute) {
        attribute = cell.attribute;
        frame_ += AttributeSequence(cell.attribute);
      }
      AppendUtf8Glyph(frame_, cell.character);
      shown = cell;
      atRow = row;
      atColumn = column + 1;
    }
  }
}

bool TerminalScreen::AppendCursor(const Console& console) {
  cursorOutside_ = console.CursorRow() > visibleRows_ || console.CursorColumn() > visibleColumns_;
  const int cursorRow = console.CursorRow() < visibleRows_ ? console.CursorRow() : visibleRows_;
  const int cursorColumn =
      console.CursorColumn() < visibleColumns_ ? console.CursorColumn() : visibleColumns_;
  if (frame_.empty() && cursorRow == atCursorRow_ && cursorColumn == atCursorColumn_) return false;
  frame_ += "\x1b[0m";
  AppendCursorMove(frame_, cursorRow, cursorColumn);
  frame_ += "\x1b[?25h";
  atCursorRow_ = cursorRow;
  atCursorColumn_ = cursorColumn;
  return true;
}

Status TerminalScreen::Send(const TerminalSize& size) {
  SignalBlock block;  // the frame goes out whole, and the emergency data matches it
  Status result = WriteFully(outputFd_, frame_.data(), frame_.size()).About(kScreenOutput);
  takenOver_ = true;
  inControl_ = true;
  shownColumns_ = size.columns;
  shownRows_ = size.rows;
  redrawAll_ = false;
  UpdateEmergency(Placement(true));
  return result;
}

Status TerminalScreen::Finish(const Console& console) {
  if (!takenOver_ && !console.HasOutput()) {
    ClearEmergencyTerminal();
    return {};
  }
  Status shown = Present(console);
  std::string handBack = kHandBack + Placement(false);
  SignalBlock block;
  (void)WriteFully(outputFd_, handBack.data(), handBack.size());
  input_.Leave();
  ClearEmergencyTerminal();
  takenOver_ = false;
  inControl_ = false;
  return shown;
}

void TerminalScreen::Release(const Console&) {
  if (!inControl_) return;
  SignalBlock block;
  (void)WriteFully(outputFd_, kHandBack, sizeof kHandBack - 1);
  input_.Leave();
  inControl_ = false;
  std::string placement;
  AppendCursorMove(placement, atCursorRow_ > 0 ? atCursorRow_ : 1, 1);
  UpdateEmergency(placement);
}

void TerminalScreen::Reclaim(const Console& console) {
  if (!takenOver_ || inControl_) return;
  (void)Present(console);
}

std::string TranscriptScreen::Text(const Console& console) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    int last = kScreenColumns;
    while (last > 0 && Cp437ToUnicode(console.CellAt(last, row).character) == U' ') --last;
    for (int column = 1; column <= last; ++column)
      AppendUtf8Glyph(text, console.CellAt(column, row).character);
    text += '\n';
  }
  return text;
}

TranscriptScreen::TranscriptScreen(int inputFd, int outputFd, std::unique_ptr<TerminalScreen> live)
    : input_(inputFd), outputFd_(outputFd), live_(std::move(live)) {}

void TranscriptScreen::UpdateEmergency() {
  SetEmergencyTerminal(-1, "", input_.fd(), input_.saved());
}

Status TranscriptScreen::Present(const Console& console) {
  if (live_) {
    (void)live_->Present(console);
    return {};
  }
  if (!taken_ && !console.HasOutput()) return {};
  // Raw from the first output on, and again after a stop handed the modes back.
  unsigned continued = TerminalEventsSoFar().continued;
  if (!taken_ || continued != continuedSeen_) {
    input_.Enter();
    UpdateEmergency();
  }
  taken_ = true;
  continuedSeen_ = continued;
  return {};
}

Status TranscriptScreen::Finish(const Console& console) {
  if (live_) {
    (void)live_->Finish(console);
  } else {
    input_.Leave();
    ClearEmergencyTerminal();
  }
  // A run that ended before it drew anything has no screen to show: its report comes alone.
  if (silent_ || !console.HasOutput()) return {};
  std::string text = Text(console);
  return WriteFully(outputFd_, text.data(), text.size()).About(kScreenOutput);
}

void TranscriptScreen::Release(const Console& console) {
  if (live_) {
    live_->Release(console);
  } else if (taken_) {
    input_.Leave();
    UpdateEmergency();
  }
}

void TranscriptScreen::Reclaim(const Console& console) {
  if (live_) {
    live_->Reclaim(console);
  } else if (taken_) {
    input_.Enter();
    UpdateEmergency();
  }
}
