// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Text on its way into a form's file, for the forms that readers outside the board read:
// the board's code page 437 texts as the Unicode characters the DOS screen shows for them
// (board/cp437.h, the table the screen uses), in UTF-8, plain or escaped for HTML. Gathered
// in a block of its own and written out a block at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "filelist/forms/list_form.h"
#include "platform/host/files.h"

class FormText {
 public:
  // The bytes that stand for one board character in a form, and those of every character
  // (form_text.cpp).
  struct Glyph;
  struct GlyphTable;

  explicit FormText(TextFile& file) : file_(file) {}
  FormText(const FormText&) = delete;
  FormText& operator=(const FormText&) = delete;

  // Text of the form's own, UTF-8 already (markup, numbers, line ends).
  void Append(std::string_view text);
  void Append(char character) {
    Room(1);
    block_[used_++] = character;
  }
  // A signed number in decimal.
  void AppendNumber(long long value);
  // Board text, each byte as its character in UTF-8: 0x20 to 0x7E as themselves, the upper
  // half by code page 437, 0x01 to 0x1F and 0x7F as their PC glyphs, 0x00 as a blank. No
  // byte of it becomes a line end or any other control character.
  void AppendUtf8(std::string_view cp437);
  // The same, with "&", "<", ">", '"' and "'" as HTML's character references, so that board
  // text can stand in an HTML element or attribute value and never becomes markup.
  void AppendHtml(std::string_view cp437);
  // Writes out what is gathered.
  void Flush();

  // Where in the form's file the next byte goes: the bytes appended so far, reserved ones
  // included.
  uint64_t Offset() const { return file_.Offset() + used_; }
  // Leaves the next `size` bytes of the file for a text known only later (a page's file count
  // in its head), and returns where they begin; Fill writes it there.
  uint64_t Reserve(size_t size);
  // Writes `text` at `offset`, into bytes that Reserve left.
  void Fill(uint64_t offset, std::string_view text);

  // Room for the UTF-8 of any board text (255 characters at most) in ToUtf8.
  static constexpr size_t kUtf8Room = 255 * 8;
  // Board text of up to 255 characters in UTF-8, as AppendUtf8 writes it: the text itself
  // when it is printable ASCII, else made in `scratch` (kUtf8Room bytes). For a writer that
  // wants its texts whole.
  static std::string_view ToUtf8(std::string_view cp437, char* scratch);
  // Board text as AppendHtml writes it, for a text put together before it is written.
  static std::string HtmlText(std::string_view cp437);

 private:
  static constexpr size_t kBlock = 16 * 1024;
  void Room(size_t size) {
    if (kBlock - used_ < size) Flush();
  }
  void AppendBy(const GlyphTable& table, std::string_view cp437);

  TextFile& file_;
  char block_[kBlock];
  size_t used_ = 0;
};

// The moment of the run in the ISO 8601 form, local time and its offset from UTC, as the web's
// forms state it: "1993-03-09T20:30:00+01:00".
std::string RunMoment(const ListHeader& header);
