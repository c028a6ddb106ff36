// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "fuzz/board_input.h"

#include <cerrno>

// Packs a board into one byte string and unpacks it again, so both functions must agree on header
// offsets and on the order of the pieces. Encoding keeps only the low bits of each length: a round
// trip needs config and fileInfo of at most 65535 bytes and phone of at most 255.
const int kFaultErrors[7] = {ENOSPC, EDQUOT, EFBIG, EIO, EACCES, EMFILE, ENOENT};

std::string EncodeBoardInput(const BoardInput& input) {
  std::string bytes(BoardInput::kHeaderSize, '\0');
  bytes[0] = static_cast<char>(input.files);
  bytes[1] = static_cast<char>(input.directories);
  bytes[2] = static_cast<char>(input.config.size() & 0xFF);
  bytes[3] = static_cast<char>((input.config.size() >> 8) & 0xFF);
  bytes[4] = static_cast<char>(input.fileInfo.size() & 0xFF);
  bytes[5] = static_cast<char>((input.fileInfo.size() >> 8) & 0xFF);
  bytes[6] = static_cast<char>(input.phone.size() & 0xFF);
  bytes[7] = static_cast<char>(input.faultOperation);
  bytes[8] = static_cast<char>(input.faultNumber);
  bytes[9] = static_cast<char>(input.faultError);
  return bytes + input.config + input.fileInfo + input.phone + input.previousList;
}

BoardInput DecodeBoardInput(const uint8_t* data, size_t size) {
  auto at = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
  BoardInput input;
  input.files = at(0);
  input.directories = at(1);
  input.faultOperation = at(7);
  input.faultNumber = at(8);
  input.faultError = at(9);
  size_t next = BoardInput::kHeaderSize < size ? BoardInput::kHeaderSize : size;
  auto take = [&](size_t length) {
    // next never passes size, so the subtraction cannot wrap. With 12 bytes and a config length of
    // 5, config gets the 2 left and later pieces are empty.
    if (length > size - next) length = size - next;
    std::string piece(reinterpret_cast<const char*>(data + next), length);
    next += length;
    return piece;
  };
  // Each take moves next, so these calls must keep the encoder's order.
  input.config = take(at(2) | size_t{at(3)} << 8);
  input.fileInfo = take(at(4) | size_t{at(5)} << 8);
  input.phone = take(at(6));
  input.previousList = take(size - next);
  return input;
}
