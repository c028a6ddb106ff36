// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/screen/console.h"

#include <cstring>

#include "platform/runtime/halt.h"
#include "platform/runtime/report.h"
#include "platform/runtime/signals.h"

// Keeps a grid of character cells and applies text output to it inside the current window.
// Characters go through PutCharacter, which hands a full row to NextRow, which in turn calls
// ScrollUp at the window's bottom. The cursor is held relative to the window, while cells_ is
// indexed by screen position less one. Write changes only the cells; WriteLn ends with a Flush to
// the device.
Console::Console(uint8_t startupAttribute, ConsoleDevice* device)
    : startupAttribute_(static_cast<uint8_t>(startupAttribute & ~kBlinkBit)),
      attribute_(startupAttribute_),
      device_(device) {
  for (auto& row : cells_)
    for (Cell& cell : row) cell = {' ', attribute_};
}

void Console::CheckBreak() {
  if (!BreakPending() || finished_) return;
  // Shown as DOS shows it: the caret and the letter at the cursor, then a line end.
  PutCharacter('^');
  PutCharacter('C');
  // NextRow, not WriteLn, which would enter CheckBreak again and set hasOutput_.
  NextRow();
  HaltOnBreak();
}

void Console::ClrScr() {
  CheckBreak();
  hasOutput_ = true;
  for (int row = top_; row <= bottom_; ++row)
    for (int column = left_; column <= right_; ++column)
      cells_[row - 1][column - 1] = {' ', attribute_};
  cursorX_ = 1;
  cursorY_ = 1;
}

void Console::GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > Width() || y > Height()) return;
  hasOutput_ = true;
  cursorX_ = x;
  cursorY_ = y;
}

void Console::PutCharacter(uint8_t character) {
  cells_[CursorRow() - 1][CursorColumn() - 1] = {character, attribute_};
  // Wrapping at once keeps the cursor inside the window between calls: in a window four wide, a
  // character at column 4 makes cursorX_ 5, and NextRow sets it to 1.
  if (++cursorX_ > Width()) NextRow();
}

void Console::NextRow() {
  cursorX_ = 1;
  if (++cursorY_ > Height()) {
    ScrollUp();
    cursorY_ = Height();
  }
}

void Console::ScrollUp() {
  size_t bytes = sizeof(Cell) * static_cast<size_t>(Width());
  // Top down, so each row is copied up before it is overwritten itself.
  for (int row = top_; row < bottom_; ++row)
    std::memcpy(&cells_[row - 1][left_ - 1], &cells_[row][left_ - 1], bytes);
  for (int column = left_; column <= right_; ++column)
    cells_[bottom_ - 1][column - 1] = {' ', attribute_};
}

void Console::Write(char character) {
  CheckBreak();
  hasOutput_ = true;
  PutCharacter(static_cast<uint8_t>(character));
}

void Console::Write(std::string_view text) {
  CheckBreak();
  hasOutput_ = true;
  for (char c : text) PutCharacter(static_cast<uint8_t>(c));
}

Status Console::WriteLn() {
  CheckBreak();
  hasOutput_ = true;
  NextRow();
  return Flush();
}

void Console::InsLine() {
  CheckBreak();
  hasOutput_ = true;
  size_t bytes = sizeof(Cell) * static_cast<size_t>(Width());
  // Bottom up, so no row is overwritten before it has been copied. With the window's bottom at 4
  // and the cursor on screen row 3, row 3 is copied to row 4 and then blanked.
  for (int row = bottom_; row > CursorRow(); --row)
    std::memcpy(&cells_[row - 1][left_ - 1], &cells_[row - 2][left_ - 1], bytes);
  for (int column = left_; column <= right_; ++column)
    cells_[CursorRow() - 1][column - 1] = {' ', attribute_};
}

void Console::Window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows) return;
  if (left > right || top > bottom) return;
  hasOutput_ = true;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  cursorX_ = 1;
  cursorY_ = 1;
}

void Console::TextColor(int c) {
  // The mask drops the old blink bit too: 0x9F with colour 2 keeps 0x10 and gives 0x12.
  uint8_t background = attribute_ & 0x70;
  attribute_ = static_cast<uint8_t>(background | (c & 0x0F) | (c >= 16 ? kBlinkBit : 0));
}

void Console::HighVideo() {
  attribute_ |= kIntensityBit;
}

Status Console::Flush() {
  if (!device_ || finished_) return {};
  return device_->Present(*this);
}

Status Console::Finish() {
  if (finished_) return {};
  // Set before the device is called, so a second Finish returns at once, even when the first one
  // failed.
  finished_ = true;
  Status shown = device_ ? device_->Finish(*this) : Status();
  // The terminal is handed back: what the run had to say goes below the screen now.
  ReleaseReport();
  return shown;
}

std::string Console::RowText(int row) const {
  std::string text(kScreenColumns, ' ');
  for (int column = 1; column <= kScreenColumns; ++column)
    text[static_cast<size_t>(column - 1)] = static_cast<char>(CellAt(column, row).character);
  return text;
}

void Console::ReleaseDevice() {
  if (!device_ || finished_) return;
  (void)device_->Present(*this);  // a failed update is seen again by the next output
  device_->Release(*this);
}

void Console::ReclaimDevice() {
  if (device_ && !finished_) device_->Reclaim(*this);
}
