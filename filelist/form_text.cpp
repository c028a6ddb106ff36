// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/form_text.h"

#include <charconv>
#include <cstring>
#include <string>

#include "board/cp437.h"
#include "platform/runtime/halt.h"

// The bytes that stand for one board character.
struct FormText::Glyph {
  uint8_t size;
  char bytes[7];
};

namespace {

// Board text is taken this many characters at a time.
constexpr size_t kPiece = 255;

// Every byte's glyph in UTF-8, from the code page's one table; `escaped` also turns HTML's
// five special characters into references.
struct GlyphTable {
  FormText::Glyph glyphs[256];
  explicit GlyphTable(bool escaped) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text;
      AppendUtf8Glyph(text, static_cast<uint8_t>(byte));
      if (escaped) {
        if (byte == '&') text = "&amp;";
        if (byte == '<') text = "&lt;";
        if (byte == '>') text = "&gt;";
        if (byte == '"') text = "&quot;";
        if (byte == '\'') text = "&#39;";
      }
      glyphs[byte].size = static_cast<uint8_t>(text.size());
      std::memcpy(glyphs[byte].bytes, text.data(), text.size());
    }
  }
};

}  // namespace

void FormText::Append(std::string_view text) {
  if (text.size() > kBlock) {
    Flush();
    Check(file_.Write(text));
    return;
  }
  Room(text.size());
  std::memcpy(block_ + used_, text.data(), text.size());
  used_ += text.size();
}

void FormText::AppendNumber(long long value) {
  Room(24);
  used_ = static_cast<size_t>(std::to_chars(block_ + used_, block_ + kBlock, value).ptr - block_);
}

namespace {

// Writes the glyphs of `cp437` at `out`, which has room for 8 bytes a character; returns the
// end of what it wrote.
char* PutGlyphs(const FormText::Glyph* table, std::string_view cp437, char* out) {
  for (char c : cp437) {
    const FormText::Glyph& glyph = table[static_cast<uint8_t>(c)];
    // Most characters are themselves; the others' bytes are copied whole, one move.
    if (glyph.size == 1) {
      *out++ = glyph.bytes[0];
    } else {
      std::memcpy(out, &glyph.bytes, sizeof glyph.bytes);
      out += glyph.size;
    }
  }
  return out;
}

const GlyphTable& Utf8Glyphs() {
  static const GlyphTable table(false);
  return table;
}

const GlyphTable& HtmlGlyphs() {
  static const GlyphTable table(true);
  return table;
}

}  // namespace

void FormText::AppendBy(const Glyph* table, std::string_view cp437) {
  while (!cp437.empty()) {
    const std::string_view piece = cp437.substr(0, kPiece);
    cp437.remove_prefix(piece.size());
    Room(piece.size() * sizeof(Glyph));
    used_ = static_cast<size_t>(PutGlyphs(table, piece, block_ + used_) - block_);
  }
}

std::string_view FormText::ToUtf8(std::string_view cp437, char* scratch) {
  cp437 = cp437.substr(0, kPiece);
  return {scratch, static_cast<size_t>(PutGlyphs(Utf8Glyphs().glyphs, cp437, scratch) - scratch)};
}

void FormText::AppendUtf8(std::string_view cp437) {
  AppendBy(Utf8Glyphs().glyphs, cp437);
}

void FormText::AppendHtml(std::string_view cp437) {
  AppendBy(HtmlGlyphs().glyphs, cp437);
}

void FormText::Flush() {
  if (used_ > 0) Check(file_.Write(std::string_view(block_, used_)));
  used_ = 0;
}
