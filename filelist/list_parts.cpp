// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/list_parts.h"

#include <string_view>

#include "platform/runtime/halt.h"

ListParts::ListParts(TextFile& file) : file_(file) {}

void ListParts::MakeRoom(Part& part) {
  // The buffer of a part that gets no entry is never made.
  if (!part.buffer) {
    part.buffer = std::make_unique_for_overwrite<char[]>(kBuffer);
  } else {
    WriteOut(part);
  }
}

void ListParts::WriteOut(Part& part) {
  Check(file_.WriteAt(part.at, std::string_view(part.buffer.get(), part.used)));
  part.at += part.used;
  part.used = 0;
}
