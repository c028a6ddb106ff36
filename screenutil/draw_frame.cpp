// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "screenutil/draw_frame.h"

void DrawFrame(Console& console, int16_t left, int16_t top, int16_t right, int16_t bottom,
               int16_t style, bool setWindow) {
  if (style < 1 || style > 4) return;
  const uint8_t* chars = frameStyles[style - 1];
  const char topLeft = static_cast<char>(chars[0]), horizontal = static_cast<char>(chars[1]),
             topRight = static_cast<char>(chars[2]), vertical = static_cast<char>(chars[3]),
             bottomLeft = static_cast<char>(chars[4]), bottomRight = static_cast<char>(chars[5]);

  console.GotoXY(left, top);
  console.Write(topLeft);
  for (int column = left + 1; column <= right - 1; ++column) console.Write(horizontal);
  console.Write(topRight);

  for (int row = top + 1; row <= bottom - 2; ++row) {
    console.GotoXY(left, row);
    console.Write(vertical);
    console.GotoXY(right, row);
    console.Write(vertical);
  }

  // The bottom edge goes one row high first: written on the last row it could scroll the
  // screen when it ends in the last cell.
  console.GotoXY(left, bottom - 1);
  console.Write(bottomLeft);
  for (int column = left + 1; column <= right - 1; ++column) console.Write(horizontal);
  console.Write(bottomRight);

  console.GotoXY(1, bottom - 1);
  console.InsLine();

  console.GotoXY(left, bottom - 1);
  console.Write(vertical);
  console.GotoXY(right, bottom - 1);
  console.Write(vertical);

  if (setWindow) console.Window(left + 1, top + 1, right - 1, bottom - 1);
}
