// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Code page 437, the character set of the board's files and of the DOS screen.
#pragma once

#include <cstdint>
#include <string>

// The Unicode code point of the glyph the DOS screen shows for `character`, control codes
// included (1 is a smiling face, 13 a musical note). 0 shows as a blank.
char32_t Cp437ToUnicode(uint8_t character);

// Appends the UTF-8 form of the glyph for `character` to `out`.
void AppendUtf8Glyph(std::string& out, uint8_t character);

// The character of a terminal's VT100 line-drawing set (terminfo's `acsc` names them so) that
// shows the glyph of `character` or one of its shape: a single line for the double lines of
// the box-drawing characters ("q" for both ─ and ═, "l" for every top-left corner), "a" for
// the shades, "0" for the full block, "f" for °, and so on. 0 when the set has none.
char Cp437LineDrawing(uint8_t character);

// A printable ASCII character for the glyph of `character` on a terminal that has neither the
// glyph nor a line-drawing set: "-", "|" and "+" for the box-drawing characters by their
// shape, "#" for the shades and blocks, "<", ">", "^" and "v" for the arrows and pointers.
// 0 for any other glyph.
char Cp437AsciiStandIn(uint8_t character);
