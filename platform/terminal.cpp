#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/descriptors.h"
#include "platform/signals.h"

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
  if (raw_ || !isatty(fd_) || tcgetattr(fd_, &saved_) != 0) return;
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
  if (tcsetattr(fd_, TCSANOW, &raw) == 0) raw_ = true;
}

void RawInput::Leave() {
  if (raw_) tcsetattr(fd_, TCSANOW, &saved_);
  raw_ = false;
}

TerminalScreen::TerminalScreen(int inputFd, int outputFd) : input_(inputFd), outputFd_(outputFd) {
  input_.Enter();
  (void)WriteFully(outputFd_, kTakeOver, sizeof kTakeOver - 1);
  UpdateEmergency(1, 1);
}

void TerminalScreen::UpdateEmergency(int row, int column) {
  std::string restore = kHandBack;
  AppendCursorMove(restore, row, column);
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
  int columns = kScreenColumns, rows = kScreenRows;
  winsize size{};
  if (ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
  if (columns != shownColumns_ || rows != shownRows_) redrawAll_ = true;
  int visibleColumns = columns < kScreenColumns ? columns : kScreenColumns;
  int visibleRows = rows < kScreenRows ? rows : kScreenRows;

  frame_.clear();
  bool cleared = redrawAll_;
  if (cleared) frame_ += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
  const Cell blank;  // what a cleared terminal shows
  int attribute = -1, atRow = 0, atColumn = 0;
  for (int row = 1; row <= visibleRows; ++row) {
    for (int column = 1; column <= visibleColumns; ++column) {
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
  int cursorRow = console.CursorRow() < visibleRows ? console.CursorRow() : visibleRows;
  int cursorColumn =
      console.CursorColumn() < visibleColumns ? console.CursorColumn() : visibleColumns;
  if (frame_.empty() && cursorRow == atCursorRow_ && cursorColumn == atCursorColumn_) return {};
  frame_ += "\x1b[0m";
  AppendCursorMove(frame_, cursorRow, cursorColumn);
  frame_ += "\x1b[?25h";

  SignalBlock block;  // the frame goes out whole, and the emergency data matches it
  Status result = WriteFully(outputFd_, frame_.data(), frame_.size()).About(kScreenOutput);
  shownColumns_ = columns;
  shownRows_ = rows;
  redrawAll_ = false;
  atCursorRow_ = cursorRow;
  atCursorColumn_ = cursorColumn;
  UpdateEmergency(cursorRow, cursorColumn);
  return result;
}

Status TerminalScreen::Finish(const Console& console) {
  Status shown = Present(console);
  (void)WriteFully(outputFd_, kHandBack, sizeof kHandBack - 1);
  input_.Leave();
  ClearEmergencyTerminal();
  return shown;
}

void TerminalScreen::Release(const Console&) {
  (void)WriteFully(outputFd_, kHandBack, sizeof kHandBack - 1);
  input_.Leave();
  UpdateEmergency(atCursorRow_ > 0 ? atCursorRow_ : 1, 1);
}

void TerminalScreen::Reclaim(const Console& console) {
  input_.Enter();
  (void)WriteFully(outputFd_, kTakeOver, sizeof kTakeOver - 1);
  redrawAll_ = true;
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

TranscriptScreen::TranscriptScreen(int inputFd, int outputFd)
    : input_(inputFd), outputFd_(outputFd) {
  input_.Enter();
  UpdateEmergency();
}

void TranscriptScreen::UpdateEmergency() {
  SetEmergencyTerminal(-1, "", input_.fd(), input_.saved());
}

Status TranscriptScreen::Finish(const Console& console) {
  input_.Leave();
  ClearEmergencyTerminal();
  if (silent_) return {};
  std::string text = Text(console);
  return WriteFully(outputFd_, text.data(), text.size()).About(kScreenOutput);
}

void TranscriptScreen::Release(const Console&) {
  input_.Leave();
  UpdateEmergency();
}

void TranscriptScreen::Reclaim(const Console&) {
  input_.Enter();
  UpdateEmergency();
}
