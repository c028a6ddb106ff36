// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// What a terminal can show, and how the DOS screen's characters reach it.
//
// Two things the operator has set up tell a terminal apart: TERM names its entry in terminfo
// (ncurses' database), and the locale (LC_ALL, LC_CTYPE, LANG) names the character set it
// shows. terminfo says whether its cursor can be moved at all (`cup`, and no hard-copy `hc`),
// and whether it has a line-drawing set (`acsc`, entered by `smacs` and left by `rmacs`, made
// ready by `enacs`). A UTF-8 terminal is sent every glyph of code page 437 as it is; any other
// is sent each glyph its character set has, the shape of the box-drawing characters from its
// line-drawing set where it has one, and an ASCII stand-in for the rest.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// How the 256 characters of code page 437 are sent to a terminal.
class GlyphTable {
 public:
  // Every glyph in UTF-8.
  GlyphTable();
  // For a terminal of the character set `codeset` (as nl_langinfo names it), with the
  // line-drawing set that terminfo's `acsc` describes, entered by `enter` and left by `leave`
  // (all three empty for a terminal without one). Each glyph is sent in the character set
  // where it has it, else as the line-drawing character of its shape (Cp437LineDrawing), else
  // as an ASCII stand-in (Cp437AsciiStandIn, or "?").
  GlyphTable(const std::string& codeset, const std::string& acsc, const std::string& enter,
             const std::string& leave);

  // Appends what shows `character` to `out`. `lineDrawing` is whether the terminal is in its
  // line-drawing set; it is entered or left first as the character needs.
  void Append(std::string& out, uint8_t character, bool& lineDrawing) const;
  // Appends what leaves the line-drawing set, when the terminal is in it.
  void LeaveLineDrawing(std::string& out, bool& lineDrawing) const;
  // Whether `character` shows as a blank: nothing on it but its background.
  bool IsBlank(uint8_t character) const { return glyphs_[character].blank; }

 private:
  struct Glyph {
    char bytes[8] = {};
    uint8_t size = 0;
    bool lineDrawing = false;  // sent in the line-drawing set
    bool blank = false;
  };
  void Set(uint8_t character, const std::string& bytes, bool lineDrawing);

  std::array<Glyph, 256> glyphs_;
  std::string enter_, leave_;
};

// What a terminal can do, as terminfo and the locale tell it.
struct TerminalKind {
  // The cursor can be moved: the screen can be drawn on it. A terminal that cannot be drawn
  // on is given the screen as text at the end of the run, as a file would be.
  bool addressable = true;
  // The locale's character set is UTF-8 (LocaleIsUtf8): the screen's characters are sent in
  // UTF-8, and otherwise as the locale's own character set can show them.
  bool utf8 = true;
  // How the screen's characters are sent.
  GlyphTable glyphs;
  // What makes the line-drawing set ready; sent when the terminal is taken over.
  std::string enableLineDrawing;
};

// The character set of the locale the environment names (LC_ALL, LC_CTYPE, LANG), as
// nl_langinfo names it ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968" for the C locale). A locale
// that is not installed is the C locale. The program's own locale is as it was afterwards.
std::string LocaleCodeset();
// Whether that character set is UTF-8: the screen's characters and the keys then come in
// UTF-8, an Alt key as ESC and the key; otherwise a key's byte of 128 or more may be Alt and
// the key's own byte (a meta key).
bool LocaleIsUtf8();

// The kind of the terminal the process runs on, from TERM, its terminfo entry and the
// locale's character set. Not addressable when TERM is unset, names no entry terminfo has, or
// names one without cursor addressing (such as "dumb").
TerminalKind TerminalKindFromEnvironment();
