// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The text console: a DOS screen of 80 x 25 cells, each a code page 437 character and a
// colour attribute, with a current window, a cursor and a current attribute.
//
// Positions are 1-based. The cursor and every position passed to GotoXY are relative to the
// current window; Window() takes screen coordinates. The console itself only keeps the cells;
// a ConsoleDevice shows them (on a terminal, or as text at the end of a run). A Console with
// no device is the in-memory console that tests read cell by cell.
//
// Changing the cells cannot fail; bringing what the operator sees up to date can, and those
// calls (WriteLn, Flush, Finish) return its Status.
//
// Ctrl-Break: once SIGINT has been seen, the next output operation (Write, WriteLn, ClrScr,
// InsLine) writes "^C" and a line end and ends the program with exit code 255 (HaltOnBreak).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/error.h"

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

// Attribute bits: foreground in the low four (8 = intensity), background in bits 4-6,
// blink in bit 7.
constexpr uint8_t kIntensityBit = 0x08;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kLightGreyOnBlack = 0x07;

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = kLightGreyOnBlack;
};

class Console;

// Where the screen is shown.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Brings the shown picture up to date with `console`.
  virtual Status Present(const Console& console) = 0;
  // The last picture of a run and the hand-back of the terminal; called once, at the end of
  // the run, whichever way it ends. The terminal is handed back even when the picture could
  // not be shown.
  virtual Status Finish(const Console& console) = 0;
  // Hands the terminal to a child program in the modes it was found in, and takes it back
  // afterwards, redrawing the whole screen over whatever the child left there.
  virtual void Release(const Console&) {}
  virtual void Reclaim(const Console&) {}
};

class Console {
 public:
  // `startupAttribute` is the attribute found at the cursor when the program started; its
  // blink bit is cleared. The screen starts blank in that attribute, with the whole screen as
  // the window and the cursor at (1, 1).
  explicit Console(uint8_t startupAttribute = kLightGreyOnBlack, ConsoleDevice* device = nullptr);
  // Shows the screen on `device` from now on; for a console made before its device, set
  // before the first output.
  void SetDevice(ConsoleDevice* device) { device_ = device; }

  // Clears the window to blanks in the current attribute; the cursor goes to (1, 1).
  void ClrScr();
  // Moves the cursor; a position outside the window is ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return cursorX_; }
  int WhereY() const { return cursorY_; }
  // Writes characters at the cursor in the current attribute. After the window's last column
  // the cursor goes on in the next row; past the window's last row the window scrolls up.
  // Every byte is shown as its code page 437 glyph, control codes included.
  void Write(char character);
  void Write(std::string_view text);
  // Cursor to column 1 of the next row, scrolling the window at its last row; then the
  // screen is brought up to date, since a finished line is what an operator watches for.
  Status WriteLn();
  // Inserts a blank row (current attribute) at the cursor's row; the rows below move down
  // within the window and the window's last row is lost. The cursor stays.
  void InsLine();
  // Sets the window in screen coordinates and puts the cursor at its first cell. A rectangle
  // whose first column or row lies beyond its last, or that leaves the screen, is ignored.
  void Window(int left, int top, int right, int bottom);
  // Foreground := c & 15 with the background kept; blink set exactly when c >= 16.
  void TextColor(int c);
  // Adds the intensity bit to the current attribute.
  void HighVideo();
  // Brings the device up to date; called before every wait and key read.
  Status Flush();
  // Shows the last picture and hands the terminal back, then writes the lines of the report
  // that waited for it (platform/runtime/report.h); later calls do nothing and succeed.
  Status Finish();
  // True once an output operation (ClrScr, Write, WriteLn, InsLine) or a cursor move (GotoXY,
  // Window) has been made: the screen is then the program's own. Until then there is nothing
  // a device need show, and a terminal is left as it was found. The "^C" of a Ctrl-Break does
  // not count: before any output the terminal itself has echoed it.
  bool HasOutput() const { return hasOutput_; }
  // If a Ctrl-Break is pending: writes "^C" and a line end and ends the program with exit
  // code 255. Every output operation calls it first; a key read calls it too.
  void CheckBreak();
  // The device around a child program (ConsoleDevice::Release and Reclaim); the screen is
  // brought up to date first.
  void ReleaseDevice();
  void ReclaimDevice();

  // Reading the console, for devices and tests. Screen coordinates.
  const Cell& CellAt(int column, int row) const { return cells_[row - 1][column - 1]; }
  std::string RowText(int row) const;  // the 80 characters of a screen row
  uint8_t Attribute() const { return attribute_; }
  uint8_t StartupAttribute() const { return startupAttribute_; }
  int WindowLeft() const { return left_; }
  int WindowTop() const { return top_; }
  int WindowRight() const { return right_; }
  int WindowBottom() const { return bottom_; }
  int CursorColumn() const { return left_ + cursorX_ - 1; }  // screen coordinates
  int CursorRow() const { return top_ + cursorY_ - 1; }

 private:
  void PutCharacter(uint8_t character);
  void NextRow();
  void ScrollUp();
  int Width() const { return right_ - left_ + 1; }
  int Height() const { return bottom_ - top_ + 1; }

  Cell cells_[kScreenRows][kScreenColumns];
  uint8_t startupAttribute_;
  uint8_t attribute_;
  int left_ = 1, top_ = 1, right_ = kScreenColumns, bottom_ = kScreenRows;
  int cursorX_ = 1, cursorY_ = 1;
  ConsoleDevice* device_;
  bool finished_ = false;
  bool hasOutput_ = false;
};
