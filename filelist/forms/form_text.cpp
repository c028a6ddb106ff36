// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/forms/form_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/cp437.h"
#include "platform/runtime/halt.h"

// The bytes that stand for one board character.
struct FormText::Glyph {
  uint8_t size;
  char bytes[7];
};

// Every byte's glyph in UTF-8, from the code page's one table; `escaped` also turns HTML's
// five special characters into references.
struct FormText::GlyphTable {
  Glyph glyphs[256];
  bool escaped;
  explicit GlyphTable(bool escape) : escaped(escape) {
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

namespace {

using GlyphTable = FormText::GlyphTable;

// Board text is taken this many characters at a time.
constexpr size_t kPiece = 255;

// Eight bytes at a time: most board text is printable ASCII, each byte its own glyph.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Whether any of the eight bytes of `word` is `byte`.
bool HasByte(uint64_t word, uint8_t byte) {
  const uint64_t x = word ^ (kOnes * byte);
  return ((x - kOnes) & ~x & kHighBits) != 0;
}

// Whether the eight bytes of `word` all stand for themselves: 0x20 to 0x7E, and none of the
// characters HTML escapes when `escaped`.
bool Plain(uint64_t word, bool escaped) {
  const bool below = ((word - kOnes * 0x20) & ~word & kHighBits) != 0;  // a byte under 0x20
  const bool above = (((word + kOnes) | word) & kHighBits) != 0;        // a byte from 0x7F
  if (below || above) return false;
  return !escaped || !(HasByte(word, '&') || HasByte(word, '<') || HasByte(word, '>') ||
                       HasByte(word, '"') || HasByte(word, '\''));
}

char* PutGlyph(const GlyphTable& table, char c, char* out) {
  const FormText::Glyph& glyph = table.glyphs[static_cast<uint8_t>(c)];
  // The glyph's bytes are copied whole: one move, not a loop.
  std::memcpy(out, &glyph.bytes, sizeof glyph.bytes);
  return out + glyph.size;
}

// Writes the glyphs of `cp437` at `out`, which has room for 8 bytes a character; returns the
// end of what it wrote.
char* PutGlyphs(const GlyphTable& table, std::string_view cp437, char* out) {
  const char* at = cp437.data();
  const char* end = at + cp437.size();
  for (; end - at >= 8; at += 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    if (Plain(word, table.escaped)) {
      std::memcpy(out, at, 8);
      out += 8;
    } else {
      for (int i = 0; i < 8; ++i) out = PutGlyph(table, at[i], out);
    }
  }
  for (; at < end; ++at) out = PutGlyph(table, *at, out);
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

void FormText::AppendBy(const GlyphTable& table, std::string_view cp437) {
  while (!cp437.empty()) {
    const std::string_view piece = cp437.substr(0, kPiece);
    cp437.remove_prefix(piece.size());
    Room(piece.size() * sizeof(Glyph));
    used_ = static_cast<size_t>(PutGlyphs(table, piece, block_ + used_) - block_);
  }
}

std::string_view FormText::ToUtf8(std::string_view cp437, char* scratch) {
  cp437 = cp437.substr(0, kPiece);
  // Printable ASCII is its own UTF-8.
  bool plain = true;
  size_t at = 0;
  for (; plain && at + 8 <= cp437.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, cp437.data() + at, 8);
    plain = Plain(word, false);
  }
  for (; plain && at < cp437.size(); ++at) plain = cp437[at] >= 0x20 && cp437[at] < 0x7F;
  if (plain) return cp437;
  return {scratch, static_cast<size_t>(PutGlyphs(Utf8Glyphs(), cp437, scratch) - scratch)};
}

std::string FormText::HtmlText(std::string_view cp437) {
  std::string html;
  for (const char c : cp437) {
    const Glyph& glyph = HtmlGlyphs().glyphs[static_cast<uint8_t>(c)];
    html.append(glyph.bytes, glyph.size);
  }
  return html;
}

void FormText::AppendUtf8(std::string_view cp437) {
  AppendBy(Utf8Glyphs(), cp437);
}

void FormText::AppendHtml(std::string_view cp437) {
  AppendBy(HtmlGlyphs(), cp437);
}

void FormText::Flush() {
  if (used_ > 0) Check(file_.Write(std::string_view(block_, used_)));
  used_ = 0;
}

uint64_t FormText::Reserve(size_t size) {
  Flush();
  const uint64_t offset = file_.Offset();
  Check(file_.Skip(size));
  return offset;
}

void FormText::Fill(uint64_t offset, std::string_view text) {
  Check(file_.WriteAt(offset, text));
}

std::string RunMoment(const ListHeader& header) {
  const int offset =
      header.utcOffsetMinutes < 0 ? -header.utcOffsetMinutes : header.utcOffsetMinutes;
  char moment[48];
  std::snprintf(moment, sizeof moment, "%04u-%02u-%02uT%02u:%02u:%02u%c%02d:%02d",
                static_cast<unsigned>(header.date.year), static_cast<unsigned>(header.date.month),
                static_cast<unsigned>(header.date.day), static_cast<unsigned>(header.time.hour),
                static_cast<unsigned>(header.time.minute),
                static_cast<unsigned>(header.time.second), header.utcOffsetMinutes < 0 ? '-' : '+',
                offset / 60, offset % 60);
  return moment;
}
