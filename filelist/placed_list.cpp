// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The download list in two passes over FILEINFO.DAT, each entry written at its place
// (filelist/list_parts.h), and the fall-back to a pass per area when the database changed
// between them.
#include <algorithm>

#include "filelist/file_list.h"
#include "filelist/forms/text_list_form.h"
#include "platform/runtime/halt.h"

namespace {

// The areas that have a letter, and so a pass of their own, among `areaCount`.
int LetteredAreas(int areaCount) {
  return std::clamp(areaCount, 0, ListParts::kAreas);
}

}  // namespace

bool FileList::PlacesEntries() const {
  return formRequests.empty() && LetteredAreas(config.areaCount) > 2;
}

bool FileList::WritePlacedList() {
  parts = std::make_unique<ListParts>(listFile);
  // Every pass after the first reads the records that were there as it began.
  Check(fileInfoFile.Rewind(End::kTakenAnew));
  ShowAreaName(1);
  SizeParts();
  LayOutList();
  const bool placed = PlaceEntries();
  parts.reset();
  return placed;
}

void FileList::SizeParts() {
  const int areas = LetteredAreas(config.areaCount);
  ReadViews([&](const uint8_t* records, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* bytes = records + i * FileInfoRecord::kSize;
      if (const int n = ListedArea(bytes, areas)) parts->Size(n, ListEntryBytesAt(bytes));
    }
    return true;
  });
}

void FileList::LayOutList() {
  listedCount = 0;
  for (int n = 1; n <= config.areaCount; ++n) {
    WriteAreaBanner(n);
    int32_t entries = 0;
    if (n <= ListParts::kAreas) {
      parts->Place(n, listFile.Offset());
      Check(listFile.Skip(parts->SizedBytes(n)));
      entries = parts->SizedEntries(n);
    }
    listedCount += entries;
    WriteAreaEnd(entries);
  }
  WriteListFooter();
  // The list's size is known now: its room is taken at once, before the parts are written at
  // their places. Where the file system cannot, the writes take it as they go.
  (void)listFile.Reserve(listFile.Offset());
}

bool FileList::PlaceEntries() {
  Check(fileInfoFile.Rewind(End::kKept));
  const int areas = LetteredAreas(config.areaCount);
  int shown = 1;  // the area on the progress row since WritePlacedList began
  const bool fitted = ReadViews([&](const uint8_t* records, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* bytes = records + i * FileInfoRecord::kSize;
      const int n = ListedArea(bytes, areas);
      if (n && !parts->Put(n, ListedFileAt(bytes))) return false;
    }
    ShowCompleteAreas(shown);
    return true;
  });
  if (!fitted) return false;
  for (int n = 1; n <= areas; ++n)
    if (!parts->Complete(n)) return false;
  ShowCompleteAreas(shown);
  return true;
}

void FileList::ShowCompleteAreas(int& shown) {
  while (shown < config.areaCount && (shown > ListParts::kAreas || parts->Complete(shown)))
    ShowAreaName(++shown);
}

void FileList::StartListAgain() {
  Check(listFile.BeginReplacingNamed(host, listFile.name()));
  listedCount = 0;
  WriteListHeader();
}
