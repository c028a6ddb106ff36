// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/screen/terminal_kind.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstring>

#include "board/cp437.h"
// Last: terminfo's header defines a macro for every capability name.
#include <term.h>

namespace {

// `code` in the character set `converter` converts to; empty when the set has no such
// character.
std::string Convert(iconv_t converter, char32_t code) {
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char in[4] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF),
                static_cast<char>((code >> 16) & 0xFF), static_cast<char>(code >> 24)};
  char out[16];
  char* from = in;
  char* to = out;
  size_t inLeft = sizeof in, outLeft = sizeof out;
  if (iconv(converter, &from, &inLeft, &to, &outLeft) == static_cast<size_t>(-1)) return {};
  // A character set with shift states says here how it gets back to its first one.
  if (iconv(converter, nullptr, nullptr, &to, &outLeft) == static_cast<size_t>(-1)) return {};
  return std::string(out, static_cast<size_t>(to - out));
}

// A string capability of the terminal terminfo has loaded, without its padding ("$<5>", a
// delay for terminals of old); empty when the terminal lacks it.
std::string StringCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string text;
  for (const char* at = value; *at; ++at) {
    if (at[0] == '$' && at[1] == '<') {
      const char* end = std::strchr(at, '>');
      if (end) {
        at = end;
        continue;
      }
    }
    text += *at;
  }
  return text;
}

}  // namespace

GlyphTable::GlyphTable() {
  for (int c = 0; c < 256; ++c) {
    std::string bytes;
    AppendUtf8Glyph(bytes, static_cast<uint8_t>(c));
    Set(static_cast<uint8_t>(c), bytes, false);
  }
}

GlyphTable::GlyphTable(const std::string& codeset, const std::string& acsc,
                       const std::string& enter, const std::string& leave)
    : enter_(enter), leave_(leave) {
  // The line-drawing set: pairs of a VT100 line-drawing character and what this terminal is
  // sent for it.
  char lineDrawing[128] = {};
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (static_cast<uint8_t>(acsc[i]) < 128)
      lineDrawing[static_cast<uint8_t>(acsc[i])] = acsc[i + 1];
  }
  iconv_t converter = iconv_open(codeset.c_str(), "UTF-32LE");
  for (int c = 0; c < 256; ++c) {
    const uint8_t character = static_cast<uint8_t>(c);
    const char shape = Cp437LineDrawing(character);
    if (std::string bytes = Convert(converter, Cp437ToUnicode(character)); !bytes.empty()) {
      Set(character, bytes, false);
    } else if (shape != 0 && lineDrawing[static_cast<uint8_t>(shape)] != 0) {
      Set(character, std::string(1, lineDrawing[static_cast<uint8_t>(shape)]), true);
    } else if (char standIn = Cp437AsciiStandIn(character); standIn != 0) {
      Set(character, std::string(1, standIn), false);
    } else {
      Set(character, "?", false);
    }
  }
  if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
}

void GlyphTable::Set(uint8_t character, const std::string& bytes, bool lineDrawing) {
  Glyph& glyph = glyphs_[character];
  glyph.size = static_cast<uint8_t>(bytes.size() < sizeof glyph.bytes ? bytes.size() : 0);
  std::memcpy(glyph.bytes, bytes.data(), glyph.size);
  glyph.lineDrawing = lineDrawing;
  const char32_t code = Cp437ToUnicode(character);
  glyph.blank = code == U' ' || code == U'\u00A0';
}

void GlyphTable::Append(std::string& out, uint8_t character, bool& lineDrawing) const {
  const Glyph& glyph = glyphs_[character];
  if (glyph.lineDrawing != lineDrawing) {
    out += glyph.lineDrawing ? enter_ : leave_;
    lineDrawing = glyph.lineDrawing;
  }
  out.append(glyph.bytes, glyph.size);
}

void GlyphTable::LeaveLineDrawing(std::string& out, bool& lineDrawing) const {
  if (lineDrawing) out += leave_;
  lineDrawing = false;
}

std::string LocaleCodeset() {
  // Asked of the locale the environment names, and the program's own put back at once: it
  // stays "C" throughout. (A locale object of its own, from newlocale, would lose memory
  // where LOCPATH is set.) A locale that is not installed leaves the C locale in force.
  const char* own = setlocale(LC_CTYPE, nullptr);
  const std::string ownName = own ? own : "C";
  setlocale(LC_CTYPE, "");
  std::string codeset = nl_langinfo(CODESET);
  setlocale(LC_CTYPE, ownName.c_str());
  return codeset;
}

bool LocaleIsUtf8() {
  return LocaleCodeset() == "UTF-8";
}

TerminalKind TerminalKindFromEnvironment() {
  TerminalKind kind;
  const std::string codeset = LocaleCodeset();
  kind.utf8 = codeset == "UTF-8";
  int found = 0;
  // 0 is OK and 1 a terminal found in the database: anything else leaves the kind unknown.
  if (setupterm(nullptr, STDOUT_FILENO, &found) != 0 || found != 1) {
    kind.addressable = false;
    if (!kind.utf8) kind.glyphs = GlyphTable(codeset, "", "", "");
    return kind;
  }
  const int hardCopy = tigetflag("hc");
  kind.addressable = !StringCapability("cup").empty() && hardCopy <= 0;
  if (!kind.utf8) {
    kind.glyphs = GlyphTable(codeset, StringCapability("acsc"), StringCapability("smacs"),
                             StringCapability("rmacs"));
    kind.enableLineDrawing = StringCapability("enacs");
  }
  del_curterm(cur_term);
  return kind;
}
