// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/list_parts.h"

#include <string_view>

#include "filelist/text_list_form.h"
#include "platform/runtime/halt.h"

ListParts::ListParts(TextFile& file) : file_(file) {}

bool ListParts::Put(int n, const ListedFile& file) {
  Part& part = parts_[n];
  // The buffer of a part that gets no entry is never made.
  if (!part.buffer) part.buffer = std::make_unique_for_overwrite<char[]>(kBuffer);
  if (kBuffer - part.used < kEntryRoom) WriteOut(part);
  char* const at = part.buffer.get() + part.used;
  const size_t bytes = static_cast<size_t>(PutListEntry(at, file) - at);
  if (part.entries == part.sizedEntries || part.end - part.at - part.used < bytes) return false;
  part.used += bytes;
  ++part.entries;
  if (Complete(n)) WriteOut(part);
  return true;
}

void ListParts::WriteOut(Part& part) {
  Check(file_.WriteAt(part.at, std::string_view(part.buffer.get(), part.used)));
  part.at += part.used;
  part.used = 0;
}
