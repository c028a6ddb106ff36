// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "board/cp437.h"

namespace {

// Glyphs of the codes 0 to 31, then 127, then the upper half 128 to 255.
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t kDelete = 0x2302;
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

}  // namespace

char32_t Cp437ToUnicode(uint8_t character) {
  if (character < 32) return kLow[character];
  if (character == 127) return kDelete;
  if (character < 128) return character;
  return kHigh[character - 128];
}

void AppendUtf8Glyph(std::string& out, uint8_t character) {
  char32_t code = Cp437ToUnicode(character);
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

namespace {

// The line-drawing shapes of the box-drawing characters 0xB3 to 0xDA, in the VT100 set's
// letters: x vertical, q horizontal, l k m j the corners (top-left, top-right, bottom-left,
// bottom-right), t u w v the tees (pointing right, left, down, up), n the cross.
constexpr char kBoxShapes[] =
    "xuuukkuxkjjjk"     // B3 .. BF
    "mvwtqnttmlvwtqnv"  // C0 .. CF
    "vwwmmllnnjl";      // D0 .. DA
constexpr uint8_t kFirstBox = 0xB3, kLastBox = 0xDA;

// The other glyphs with a line-drawing character or an ASCII stand-in (0: none).
struct OtherShape {
  uint8_t character;
  char lineDrawing;
  char ascii;
};
constexpr OtherShape kOtherShapes[] = {
    {0xB0, 'h', '#'},  // light shade: the board of squares
    {0xB1, 'a', '#'},  // medium shade: the checker board
    {0xB2, 'a', '#'},  // dark shade
    {0xDB, '0', '#'},  // full block
    {0xDC, 0, '#'},    // the half blocks and the small square
    {0xDD, 0, '#'},   {0xDE, 0, '#'},   {0xDF, 0, '#'},
    {0xFE, 0, '#'},   {0x04, '`', 0},  // diamond
    {0x18, '-', '^'},                  // the arrows: up, down, right, left
    {0x19, '.', 'v'}, {0x1A, '+', '>'}, {0x1B, ',', '<'},
    {0x10, 0, '>'},  // the pointers: right, left, up, down
    {0x11, 0, '<'},   {0x1E, 0, '^'},   {0x1F, 0, 'v'},
    {0x9C, '}', 0},  // pound sign
    {0xE3, '{', 0},  // pi
    {0xF1, 'g', 0},  // plus-minus
    {0xF2, 'z', 0},  // greater-than or equal
    {0xF3, 'y', 0},  // less-than or equal
    {0xF8, 'f', 0},  // degree
    {0x07, '~', 0},  // the bullets and the middle dot
    {0xF9, '~', 0},   {0xFA, '~', 0},
};

const OtherShape* OtherShapeOf(uint8_t character) {
  for (const OtherShape& shape : kOtherShapes)
    if (shape.character == character) return &shape;
  return nullptr;
}

}  // namespace

char Cp437LineDrawing(uint8_t character) {
  if (character >= kFirstBox && character <= kLastBox) return kBoxShapes[character - kFirstBox];
  const OtherShape* shape = OtherShapeOf(character);
  return shape ? shape->lineDrawing : '\0';
}

char Cp437AsciiStandIn(uint8_t character) {
  if (character >= kFirstBox && character <= kLastBox) {
    char shape = kBoxShapes[character - kFirstBox];
    return shape == 'x' ? '|' : shape == 'q' ? '-' : '+';
  }
  const OtherShape* shape = OtherShapeOf(character);
  return shape ? shape->ascii : '\0';
}
