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
