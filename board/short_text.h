// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// A short text: a length byte and up to 255 single-byte characters of code page 437.
// It is the one text type of the kit, in memory and in the board's record files; it is
// held by value in a fixed array, so copying one never allocates. Only the first `length`
// characters are ever read, and only they are copied: every listed record's texts are
// copied several times, and most are a fraction of the capacity long.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

struct ShortText {
  static constexpr int kCapacity = 255;

  uint8_t length = 0;
  char chars[kCapacity];  // beyond `length`: whatever was there, never read

  ShortText() = default;
  ShortText(const ShortText& other) : length(other.length) { CopyChars(other); }
  ShortText& operator=(const ShortText& other) {
    length = other.length;
    if (this != &other) CopyChars(other);
    return *this;
  }
  // Takes at most kCapacity characters of `text`.
  explicit ShortText(std::string_view text) { Assign(text); }

  // `text` may be a part of this very text.
  void Assign(std::string_view text) {
    length = static_cast<uint8_t>(text.size() < kCapacity ? text.size() : kCapacity);
    // An empty view may hold no pointer at all, which no copy may be handed.
    if (length > 0) std::memmove(chars, text.data(), length);
  }
  // Appends as much of `text` as still fits.
  void Append(std::string_view text) {
    size_t room = kCapacity - length;
    size_t n = text.size() < room ? text.size() : room;
    if (n > 0) std::memcpy(chars + length, text.data(), n);
    length = static_cast<uint8_t>(length + n);
  }
  std::string_view View() const { return {chars, length}; }
  bool Empty() const { return length == 0; }

  // Equal as whole texts: same length and the same bytes.
  friend bool operator==(const ShortText& a, const ShortText& b) { return a.View() == b.View(); }

 private:
  // The characters of `other` up to its length, in whole blocks where they fit the array: a
  // copy of a few characters is then a few moves, not a string instruction's slow start, and
  // most texts are short.
  void CopyChars(const ShortText& other) {
    constexpr size_t kBlock = 16;
    if (other.length > kCapacity - kBlock) {
      std::memcpy(chars, other.chars, other.length);  // the last block would leave the array
      return;
    }
    for (size_t at = 0; at < other.length; at += kBlock)
      std::memcpy(chars + at, other.chars + at, kBlock);
  }
};
