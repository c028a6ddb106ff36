// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/list_parts.h"

#include <cstring>
#include <string_view>

ListParts::ListParts(TextFile& file) : file_(file) {}

void ListParts::WriteOut(Part& part, size_t bytes) {
  if (failure_.ok()) failure_ = file_.WriteAt(part.at, std::string_view(part.buffer.get(), bytes));
  part.at += bytes;
  part.used -= bytes;
  // Less than an entry's bytes.
  std::memmove(part.buffer.get(), part.buffer.get() + bytes, part.used);
}
