// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/screen/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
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
// What every way out sends: colours reset, automatic wrap back, cursor shown. The terminal is
// never left in its line-drawing set: every frame leaves it.
constexpr char kHandBack[] = "\x1b[0m\x1b[?7h\x1b[?25h";

void AppendCursorMove(std::string& out, int row, int column) {
  char text[32];
  std::snprintf(text, sizeof text, "\x1b[%d;%dH", row, column);
  out += text;
}

// The columns of a screen row from its first to its last character that is neither a blank
// nor one of code page 437's box-drawing characters (0xB3 to 0xDA), of which frames are made:
// the row's text as a plain line shows it. Empty when the row has none.
struct RowText {
  int first = 1, last = 0;
  bool empty() const { return first > last; }
};

RowText TextOfRow(const Console& console, int row) {
  auto isText = [&console, row](int column) {
    const uint8_t character = console.CellAt(column, row).character;
    const char32_t glyph = Cp437ToUnicode(character);
    return glyph != U' ' && glyph != U'\u00A0' && (character < 0xB3 || character > 0xDA);
  };
  RowText text;
  while (text.first <= kScreenColumns && !isText(text.first)) ++text.first;
  text.last = kScreenColumns;
  while (text.last >= text.first && !isText(text.last)) --text.last;
  return text;
}

// The characters of columns `first` to `last` of a screen row, as code page 437 bytes.
std::string RowCharacters(const Console& console, int row, int first, int last) {
  std::string characters;
  for (int column = first; column <= last; ++column)
    characters += static_cast<char>(console.CellAt(column, row).character);
  return characters;
}

// Appends code page 437 `text` to `out` as `glyphs` show it, out of any line-drawing set.
void AppendText(std::string& out, const std::string& text, const GlyphTable& glyphs) {
  bool lineDrawing = false;
  for (char character : text) glyphs.Append(out, static_cast<uint8_t>(character), lineDrawing);
  glyphs.LeaveLineDrawing(out, lineDrawing);
}

// The text of every row of the screen that holds any, each as a plain line of its own.
std::string PlainLines(const Console& console, const GlyphTable& glyphs) {
  std::string lines;
  for (int row = 1; row <= kScreenRows; ++row) {
    const RowText text = TextOfRow(console, row);
    if (text.empty()) continue;
    AppendText(lines, RowCharacters(console, row, text.first, text.last), glyphs);
    lines += "\r\n";
  }
  return lines;
}

// The first of the `whole` cells of a row (or column) of the screen that a part of `span`
// cells shows, the part that began after `start` moved by half its span at a time until the
// cell `at` is in it, and kept on the screen.
int ShiftedStart(int start, int at, int span, int whole) {
  const int step = span > 1 ? span / 2 : 1;
  while (at <= start) start -= step;
  while (at > start + span) start += step;
  if (start > whole - span) start = whole - span;
  return start < 0 ? 0 : start;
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

void RawInput::DiscardTypeAhead() {
  if (isatty(fd_)) tcflush(fd_, TCIFLUSH);
}

TerminalSize QueryTerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

TerminalScreen::TerminalScreen(int inputFd, int outputFd, SizeQuery size, TerminalKind kind,
                               TypeAhead typeAhead)
    : input_(inputFd),
      outputFd_(outputFd),
      size_(size),
      kind_(std::move(kind)),
      typeAhead_(typeAhead) {}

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

std::string TerminalScreen::SizeNotice(TerminalSize size) {
  const std::string needs = std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows);
  const std::string has = std::to_string(size.columns) + "x" + std::to_string(size.rows);
  for (const std::string& notice : {
           "This terminal is " + std::to_string(size.columns) + " x " + std::to_string(size.rows) +
               "; the screen needs " + std::to_string(kScreenColumns) + " x " +
               std::to_string(kScreenRows) + ".",
           "needs " + needs + ", has " + has,
           "needs " + needs + " (" + has + ")",
       }) {
    if (notice.size() <= static_cast<size_t>(size.columns)) return notice;
  }
  return "needs " + needs;
}

Status TerminalScreen::Present(const Console& console) {
  if (!takenOver_ && !console.HasOutput()) return {};  // nothing to show: the terminal stays
  frame_.clear();
  changing_ = false;
  lineDrawing_ = false;
  const bool take = TakeTerminal();
  if (take) frame_ += kTakeOver + kind_.enableLineDrawing;
  const TerminalSize size = MeasureTerminal(console);
  AppendChangedCells(console);
  AppendSizeNotice(size);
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

TerminalSize TerminalScreen::MeasureTerminal(const Console& console) {
  TerminalSize size = size_(outputFd_);
  if (size.columns <= 0 || size.rows <= 0) size = {kScreenColumns, kScreenRows};
  if (size.columns != shownColumns_ || size.rows != shownRows_) redrawAll_ = true;
  const bool small = size.columns < kScreenColumns || size.rows < kScreenRows;
  // The notice has a row of its own: below the screen where the terminal has one more, its
  // last row otherwise; a terminal of one row keeps that for the cursor's.
  int noticeRow = 0;
  if (small && !finishing_ && size.rows > 1)
    noticeRow = size.rows > kScreenRows ? kScreenRows + 1 : size.rows;
  viewColumns_ = size.columns < kScreenColumns ? size.columns : kScreenColumns;
  const int rowsLeft = noticeRow == size.rows ? size.rows - 1 : size.rows;
  viewRows_ = rowsLeft < kScreenRows ? rowsLeft : kScreenRows;
  FollowCursor(console);
  // A notice only comes with a new size, which clears the terminal; it goes at the end too.
  if (noticeRow_ != 0 && noticeRow != noticeRow_ && !redrawAll_) EraseRow(noticeRow_);
  noticeRow_ = noticeRow;
  return size;
}

void TerminalScreen::FollowCursor(const Console& console) {
  const int left = ShiftedStart(viewLeft_, console.CursorColumn(), viewColumns_, kScreenColumns);
  const int top = ShiftedStart(viewTop_, console.CursorRow(), viewRows_, kScreenRows);
  if (left != viewLeft_ || top != viewTop_) redrawAll_ = true;
  viewLeft_ = left;
  viewTop_ = top;
}

void TerminalScreen::BeginChange() {
  if (!changing_) frame_ += "\x1b[?25l";
  changing_ = true;
}

void TerminalScreen::EraseRow(int row) {
  BeginChange();
  AppendCursorMove(frame_, row, 1);
  frame_ += "\x1b[0m\x1b[2K";
  if (row > kScreenRows) return;
  for (Cell& cell : shown_[row - 1]) cell = Cell();
}

bool TerminalScreen::LooksAlike(const Cell& cell, const Cell& shown) const {
  // A blank shows nothing of its foreground, its colour and intensity alike.
  constexpr uint8_t kLook = 0xF0;  // the background and the blink bit
  if (kind_.glyphs.IsBlank(cell.character) && kind_.glyphs.IsBlank(shown.character))
    return (cell.attribute & kLook) == (shown.attribute & kLook);
  return cell.character == shown.character && cell.attribute == shown.attribute;
}

void TerminalScreen::AppendChangedCells(const Console& console) {
  // A cleared terminal shows blanks in its own colours: only the cells that look different
  // from that are sent after a clear, and only those that look different from what was shown
  // otherwise.
  const bool cleared = redrawAll_;
  if (cleared) {
    BeginChange();
    frame_ += "\x1b[0m\x1b[H\x1b[2J";
  }
  const Cell blank;
  int attribute = -1, atRow = 0, atColumn = 0;
  for (int row = 1; row <= viewRows_; ++row) {
    for (int column = 1; column <= viewColumns_; ++column) {
      const Cell& cell = ShownCell(console, row, column);
      Cell& shown = shown_[row - 1][column - 1];
      if (LooksAlike(cell, cleared ? blank : shown)) {
        shown = cell;
        continue;
      }
      BeginChange();
      if (row != atRow ||
          (column != atColumn && !AppendGap(console, row, atColumn, column, attribute)))
        AppendCursorMove(frame_, row, column);
      // A blank needs no new colours when the ones in force give it the same look.
      const bool inForce =
          attribute >= 0 && LooksAlike(cell, {cell.character, static_cast<uint8_t>(attribute)});
      if (!inForce) {
        attribute = cell.attribute;
        frame_ += AttributeSequence(cell.attribute);
      }
      kind_.glyphs.Append(frame_, cell.character, lineDrawing_);
      shown = cell;
      atRow = row;
      atColumn = column + 1;
    }
  }
}

bool TerminalScreen::AppendGap(const Console& console, int row, int from, int to, int attribute) {
  std::string move;
  AppendCursorMove(move, row, to);
  std::string gap;
  bool lineDrawing = lineDrawing_;
  for (int column = from; column < to; ++column) {
    const Cell& cell = ShownCell(console, row, column);
    if (attribute < 0 || !LooksAlike(cell, {cell.character, static_cast<uint8_t>(attribute)}))
      return false;
    kind_.glyphs.Append(gap, cell.character, lineDrawing);
    if (gap.size() >= move.size()) return false;
  }
  frame_ += gap;
  lineDrawing_ = lineDrawing;
  return true;
}

void TerminalScreen::AppendSizeNotice(TerminalSize size) {
  if (noticeRow_ == 0 || !redrawAll_) return;
  std::string notice = SizeNotice(size);
  notice.resize(static_cast<size_t>(viewColumns_), ' ');
  kind_.glyphs.LeaveLineDrawing(frame_, lineDrawing_);
  AppendCursorMove(frame_, noticeRow_, 1);
  frame_ += "\x1b[0;7m" + notice;  // reverse video: the terminal's, not the DOS screen's
}

bool TerminalScreen::AppendCursor(const Console& console) {
  // The part shown holds the cursor (FollowCursor).
  const int cursorRow = console.CursorRow() - viewTop_;
  const int cursorColumn = console.CursorColumn() - viewLeft_;
  dosCursorRow_ = cursorRow;
  if (!changing_ && cursorRow == atCursorRow_ && cursorColumn == atCursorColumn_) return false;
  kind_.glyphs.LeaveLineDrawing(frame_, lineDrawing_);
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
  UpdateEmergency();
  return result;
}

int TerminalScreen::LastShownRow() const {
  if (noticeRow_ != 0) return noticeRow_;  // below every row of the screen shown
  const Cell blank;
  for (int row = viewRows_; row >= 1; --row) {
    for (int column = 1; column <= viewColumns_; ++column) {
      if (!LooksAlike(shown_[row - 1][column - 1], blank)) return row;
    }
  }
  return 0;
}

std::string TerminalScreen::FreshLine(bool cursorKnown) const {
  int row = LastShownRow() + 1;
  if (row < dosCursorRow_) row = dosCursorRow_;
  std::string placement;
  if (row > shownRows_) {
    // The line end scrolls the terminal when the screen fills it to its last row.
    AppendCursorMove(placement, shownRows_, 1);
    placement += "\r\n";
  } else if (!cursorKnown || row != atCursorRow_ || atCursorColumn_ != 1) {
    AppendCursorMove(placement, row, 1);
  }
  return placement;
}

void TerminalScreen::UpdateEmergency() {
  std::string restore = kHandBack + FreshLine();
  SetEmergencyTerminal(outputFd_, restore.c_str(), input_.fd(), input_.saved(),
                       typeAhead_ == TypeAhead::kDiscarded);
}

Status TerminalScreen::Finish(const Console& console) {
  if (!takenOver_ && !console.HasOutput()) {
    ClearEmergencyTerminal();
    return {};
  }
  finishing_ = true;
  Status shown = Present(console);
  std::string handBack = kHandBack + FreshLine();
  // What the terminal could not show all of, it is given as text.
  if (shownColumns_ < kScreenColumns || shownRows_ < kScreenRows)
    handBack += PlainLines(console, kind_.glyphs);
  SignalBlock block;
  (void)WriteFully(outputFd_, handBack.data(), handBack.size());
  if (typeAhead_ == TypeAhead::kDiscarded) input_.DiscardTypeAhead();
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
  // A signal that ends the run while the child has the terminal leaves the shell, as every other
  // way out does, on a fresh line below the screen; what the child wrote is drawn over by
  // Reclaim when the run goes on.
  SetEmergencyTerminal(outputFd_, (kHandBack + FreshLine(false)).c_str(), input_.fd(),
                       input_.saved());
}

void TerminalScreen::Reclaim(const Console& console) {
  if (!takenOver_ || inControl_) return;
  (void)Present(console);
}

std::string TranscriptScreen::Text(const Console& console, const GlyphTable& glyphs) {
  std::string text;
  bool lineDrawing = false;  // a transcript's glyphs have no line-drawing set
  for (int row = 1; row <= kScreenRows; ++row) {
    int last = kScreenColumns;
    while (last > 0 && Cp437ToUnicode(console.CellAt(last, row).character) == U' ') --last;
    for (int column = 1; column <= last; ++column)
      glyphs.Append(text, console.CellAt(column, row).character, lineDrawing);
    text += '\n';
  }
  return text;
}

TranscriptScreen::TranscriptScreen(int inputFd, int outputFd, std::unique_ptr<TerminalScreen> live,
                                   GlyphTable glyphs, TypeAhead typeAhead, ShownWhileRunning shown)
    : input_(inputFd),
      outputFd_(outputFd),
      live_(std::move(live)),
      glyphs_(std::move(glyphs)),
      typeAhead_(typeAhead),
      shownWhileRunning_(shown) {}

void TranscriptScreen::UpdateEmergency() {
  // A way out through a signal ends the cursor's line, so that the shell begins a fresh one.
  SetEmergencyTerminal(lineOpen_ ? outputFd_ : -1, "\r\n", input_.fd(), input_.saved(),
                       typeAhead_ == TypeAhead::kDiscarded);
}

void TranscriptScreen::AppendLineEnd(std::string& out) {
  if (lineOpen_) out += "\r\n";
  lineOpen_ = false;
  lineUnsure_ = false;
}

void TranscriptScreen::AppendLine(std::string& out, int row, const std::string& text,
                                  int cursorAt) {
  if (lineOpen_ && (openRow_ == row || lineUnsure_)) {
    // Written over the line from its start; blanks cover what the old text had beyond it.
    out += '\r';
    AppendText(out, text, glyphs_);
    if (openText_.size() > text.size()) out.append(openText_.size() - text.size(), ' ');
  } else {
    AppendLineEnd(out);
    AppendText(out, text, glyphs_);
  }
  lineUnsure_ = false;
  if (cursorAt < 0) {
    out += "\r\n";
    lineOpen_ = false;
    return;
  }
  // Only the start of the line can be reached again: the cursor goes there and over the
  // characters before the DOS cursor.
  out += '\r';
  AppendText(out, text.substr(0, static_cast<size_t>(cursorAt)), glyphs_);
  lineOpen_ = true;
  openRow_ = row;
  openText_ = text;
  openCursorAt_ = cursorAt;
}

Status TranscriptScreen::WriteChangedLines(const Console& console) {
  std::string texts[kScreenRows];
  for (int row = 1; row <= kScreenRows; ++row) {
    const RowText text = TextOfRow(console, row);
    texts[row - 1] = RowCharacters(console, row, text.first, text.last);
  }
  const int cursorRow = console.CursorRow();
  std::string out;
  for (int row = 1; row <= kScreenRows; ++row) {
    const std::string& text = texts[row - 1];
    // A text some row had at the last update has been shown: a scrolled window moves texts
    // from row to row without changing them.
    if (row == cursorRow || text.empty() ||
        std::find(std::begin(rowTexts_), std::end(rowTexts_), text) != std::end(rowTexts_))
      continue;
    AppendLine(out, row, text, -1);
  }
  RowText cursorLine = TextOfRow(console, cursorRow);
  if (!cursorLine.empty()) {
    // The line reaches the cursor, wherever on the row it stands.
    const int column = console.CursorColumn();
    if (column < cursorLine.first) cursorLine.first = column;
    if (column - 1 > cursorLine.last) cursorLine.last = column - 1;
    const std::string text = RowCharacters(console, cursorRow, cursorLine.first, cursorLine.last);
    const int cursorAt = column - cursorLine.first;
    if (!lineOpen_ || lineUnsure_ || openRow_ != cursorRow || openText_ != text ||
        openCursorAt_ != cursorAt)
      AppendLine(out, cursorRow, text, cursorAt);
  }
  std::copy(std::begin(texts), std::end(texts), std::begin(rowTexts_));
  if (out.empty()) return {};
  SignalBlock block;  // the lines go out whole, and the emergency data matches them
  Status written = WriteFully(outputFd_, out.data(), out.size()).About(kScreenOutput);
  UpdateEmergency();
  return written;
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
    // The stop ended the cursor's line, or left it as it was: written anew from its start.
    if (taken_) lineUnsure_ = lineOpen_;
    input_.Enter();
    UpdateEmergency();
  }
  taken_ = true;
  continuedSeen_ = continued;
  if (shownWhileRunning_ == ShownWhileRunning::kChangedLines) return WriteChangedLines(console);
  return {};
}

Status TranscriptScreen::Finish(const Console& console) {
  if (live_) {
    (void)live_->Finish(console);
  } else {
    if (taken_ && typeAhead_ == TypeAhead::kDiscarded) input_.DiscardTypeAhead();
    input_.Leave();
    ClearEmergencyTerminal();
  }
  std::string text;
  AppendLineEnd(text);  // the final screen, or the report, begins a line of its own
  // A run that ended before it drew anything has no screen to show: its report comes alone.
  if (!silent_ && console.HasOutput()) text += Text(console, glyphs_);
  if (text.empty()) return {};
  return WriteFully(outputFd_, text.data(), text.size()).About(kScreenOutput);
}

void TranscriptScreen::Release(const Console& console) {
  if (live_) {
    live_->Release(console);
  } else if (taken_) {
    // The program the terminal goes to begins a line of its own.
    std::string end;
    AppendLineEnd(end);
    SignalBlock block;
    if (!end.empty()) (void)WriteFully(outputFd_, end.data(), end.size());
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
