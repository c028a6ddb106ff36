// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Framed screens: a box of code page 437 line characters, optionally with the console window
// narrowed to its inside.
#pragma once

#include <cstdint>

#include "platform/screen/console.h"

// The six characters of each frame style, in the order top-left, horizontal, top-right,
// vertical, bottom-left, bottom-right. Style n is row n - 1.
//   1 double lines        2 single lines
//   3 double horizontal, single vertical
//   4 single horizontal, double vertical (the style both programs use)
inline constexpr uint8_t frameStyles[4][6] = {
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
    {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},
};

// Draws a frame from (left, top) to (right, bottom), positions of the current window, in the
// current attribute. The bottom edge is written one row high and moved into place by
// inserting a line at row bottom - 1, so a frame ending in the screen's last cell never
// scrolls it; whatever stood from row bottom - 1 down moves down one row (the window's last
// row is lost). With `setWindow` the window becomes the inside of the frame, taken as screen
// coordinates (left + 1, top + 1, right - 1, bottom - 1), and the cursor its first cell;
// without it the cursor stays after the last vertical line drawn.
//
// Defined for style 1 to 4 and bottom >= top + 2; other styles draw nothing. Only the cells
// change: the screen is shown at the caller's next line end or key read.
void DrawFrame(Console& console, int16_t left, int16_t top, int16_t right, int16_t bottom,
               int16_t style, bool setWindow);
