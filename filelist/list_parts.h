// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// ZEVEZOD.DAT written in two passes over FILEINFO.DAT instead of one per area: the first finds
// how many bytes and entries each area's part of the list takes, the second writes each entry
// at its place. Between them, the list is laid out whole around the room each part needs (its
// banners, its footer: FileList::LayOutList), and the parts are then filled in, each through a
// buffer of its own that is written out at the part's place as it fills. Each write ends
// on a multiple of the buffer's size in the list (but a part's last), so that the parts' writes
// fill whole pages and two parts share at most the page where one ends and the next begins: a
// page is not written out early, half made, and then again.
//
// The entries of the second pass must come out exactly as the first one sized them: a
// database that changed between the passes makes a part too long, too short or of other
// entries, and such a list is not used (FileList::WritePlacedList).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "filelist/forms/list_form.h"
#include "filelist/forms/text_list_form.h"
#include "platform/host/files.h"

class ListParts {
 public:
  // Every lettered area has a part.
  static constexpr int kAreas = kLetteredAreas;
  // The bytes of each part's writes but its first and last, and where in the list they end: a
  // multiple of this.
  static constexpr size_t kBuffer = 64 * 1024;

  // The parts of the new list `file`, every one of them empty and sized at nothing.
  explicit ListParts(TextFile& file);

  // The first pass: a record of area `n` (1 to kAreas) is listed, with an entry of `bytes`.
  void Size(int n, size_t bytes) {
    parts_[n].sizedBytes += bytes;
    ++parts_[n].sizedEntries;
  }
  uint64_t SizedBytes(int n) const { return parts_[n].sizedBytes; }
  int32_t SizedEntries(int n) const { return parts_[n].sizedEntries; }

  // Area n's part begins at `offset` of the new list.
  void Place(int n, uint64_t offset) {
    parts_[n].at = offset;
    parts_[n].end = offset + parts_[n].sizedBytes;
  }

  // The second pass: the entry of `file`, listed in area n, goes after the part's entries so
  // far. False, and nothing written, when it does not fit: more bytes or entries than were
  // sized. A part that is complete with it (Complete) is written out at once. A failure to
  // write is kept (failure), and nothing is written after it: the parts may be filled on a
  // thread that may not end the run.
  bool Put(int n, const ListedFile& file) {
    Part& part = parts_[n];
    // The buffer holds less than a write's bytes, and room for one more entry past them.
    if (!part.buffer) part.buffer = std::make_unique_for_overwrite<char[]>(kBuffer + kEntryRoom);
    char* const at = part.buffer.get() + part.used;
    const size_t bytes = static_cast<size_t>(PutListEntry(at, file) - at);
    if (part.entries == part.sizedEntries || part.end - part.at - part.used < bytes) return false;
    part.used += bytes;
    ++part.entries;
    if (Complete(n)) {
      WriteOut(part, part.used);
    } else if (const size_t write = kBuffer - part.at % kBuffer; part.used >= write) {
      WriteOut(part, write);
    }
    return true;
  }
  // The first write that failed; none, ok.
  const Status& failure() const { return failure_; }
  // Whether area n's part holds every byte and every entry it was sized for.
  bool Complete(int n) const {
    const Part& part = parts_[n];
    return part.at + part.used == part.end && part.entries == part.sizedEntries;
  }

 private:
  struct Part {
    uint64_t sizedBytes = 0;
    int32_t sizedEntries = 0;
    uint64_t at = 0;   // where the buffer's bytes go
    uint64_t end = 0;  // where the part ends
    int32_t entries = 0;
    size_t used = 0;
    std::unique_ptr<char[]> buffer;
  };
  // Writes out the first `bytes` of the part's buffer at its place; the rest moves to the
  // buffer's start.
  void WriteOut(Part& part, size_t bytes);

  TextFile& file_;
  Status failure_;
  Part parts_[kAreas + 1];  // entry 0 is unused
};
