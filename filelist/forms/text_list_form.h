// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The download list as the board's callers get it: ZEVEZOD.DAT, lines of code page 437 text
// ending in CR LF, in the layout of fixed columns that DOS callers know. This one layout also
// makes the UTF-8 copy and the ZIP archive's member: a form that wants these very lines in
// another shape takes them one at a time (PutLine).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "filelist/forms/list_form.h"

// One line of the list, put together before it is written, so that a line costs one write
// however many pieces it has. Room for the longest line there can be: the operator's line
// with a last name of 255 characters.
class Line {
 public:
  // Room for the line's own characters; its CR LF comes after them.
  static constexpr size_t kRoom = 512;

  Line& Text(std::string_view text) {
    size_t n = text.size() < kRoom - size_ ? text.size() : kRoom - size_;
    std::memcpy(chars_ + size_, text.data(), n);
    size_ += n;
    return *this;
  }
  Line& Text(const ShortText& text) { return Text(text.View()); }
  // `count` copies of `character`; none when count is 0 or less, so a field that is already
  // as wide as its column allows, or wider, is followed or preceded by nothing.
  Line& Repeat(char character, int count) {
    size_t n = count <= 0 ? 0 : static_cast<size_t>(count);
    if (n > kRoom - size_) n = kRoom - size_;
    std::memset(chars_ + size_, character, n);
    size_ += n;
    return *this;
  }
  Line& Blanks(int count) { return Repeat(' ', count); }
  Line& Character(char character) { return Repeat(character, 1); }
  // Characters that `put` writes straight into the line: it is given where they go and
  // returns their end, and writes at most kEntryRoom bytes (an entry's line).
  template <typename Put>
  Line& Straight(Put put) {
    size_ = static_cast<size_t>(put(chars_ + size_) - chars_);
    return *this;
  }

  // The line's characters, without a line end.
  std::string_view View() const { return {chars_, size_}; }
  // The line's characters and CR LF, the line as ZEVEZOD.DAT holds it.
  std::string_view WithCrLf() {
    chars_[size_] = '\r';
    chars_[size_ + 1] = '\n';
    return {chars_, size_ + 2};
  }
  void Clear() { size_ = 0; }

 private:
  char chars_[kRoom + 2];
  size_t size_ = 0;
};

// The most bytes an entry of ZEVEZOD.DAT takes where PutListEntry writes it, with room for the
// blanks it writes past a field before the field's end is known.
inline constexpr size_t kEntryRoom = 256;

// Writes ZEVEZOD.DAT's entry of `file` at `out`, its three lines each ended by CR LF: an
// empty line, then the name, size, date and first description, then the download count, area
// letter and second description. Returns the entry's end; it may have written up to
// kEntryRoom bytes from `out`.
char* PutListEntry(char* out, const ListedFile& file);
// How many bytes PutListEntry makes of the listed FILEINFO.DAT record at `bytes`
// (ListedFileAt), counted from the layout without writing them.
size_t ListEntryBytesAt(const uint8_t* bytes);
// The most bytes ZEVEZOD.DAT can take for `header`: its header, a banner for each area, an
// entry's room for every record of a database of header.databaseBytes (a trailing piece read
// as a record) and the footer, each line as long as a Line can be.
uint64_t MostListBytes(const ListHeader& header);

class TextListForm : public ListForm {
 public:
  // Writes ZEVEZOD.DAT's lines into `file`.
  explicit TextListForm(TextFile& file) : file_(file) {}

  // The header box: nine lines, or eight without the phone line when there is no phone.
  void WriteHeader(const ListHeader& header) override;
  // An empty line, a row of asterisks, the area's name in its box line, another row.
  void WriteAreaBanner(const AreaHeading& area) override;
  // The entry's three lines (PutListEntry).
  void WriteEntry(const ListedFile& file) override;
  void EndArea(int32_t) override {}
  // Two empty lines and "total: " with the total.
  void WriteFooter(int32_t total) override;

 protected:
  // For a form of these very lines in another shape: every line, the entries' too, is handed
  // to PutLine.
  struct EveryLine {};
  TextListForm(TextFile& file, EveryLine) : file_(file), everyLine_(true) {}

  // Takes one finished line of the list; the line is cleared afterwards. ZEVEZOD.DAT's are
  // written as they are, each ended by CR LF; its entries go straight into the file's buffer
  // instead, their lines in one piece.
  virtual void PutLine(Line& line);

  TextFile& file_;

 private:
  void EndLine() {
    PutLine(line_);
    line_.Clear();
  }
  const bool everyLine_ = false;
  Line line_;
};
