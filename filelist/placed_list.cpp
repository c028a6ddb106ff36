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

bool FileList::SharesPasses() const {
  return fileInfoFile.Records() * FileInfoRecord::kSize >= halvesFrom && host.Processors() >= 2;
}

bool FileList::WritePlacedList() {
  parts = std::make_unique<ListParts>(listFile);
  // Every pass after the first reads the records that were there as it began.
  Check(fileInfoFile.Rewind(End::kTakenAnew));
  ShowAreaName(1);
  bool placed;
  if (SharesPasses()) {
    placed = WriteInHalves();
  } else {
    SizeParts(fileInfoFile);
    LayOutList();
    int shown = 1;  // the area on the progress row since WritePlacedList began
    placed = PlaceEntries(fileInfoFile, shown);
  }
  parts.reset();
  return placed;
}

bool FileList::WriteInHalves() {
  // The second half begins on a page of the database (162 x 2048 bytes are 81 pages), where
  // the kernel copies its views fastest.
  constexpr uint64_t kHalfStep = 2048;
  const uint64_t half = fileInfoFile.Records() / 2 / kHalfStep * kHalfStep;
  SecondHalf second(*this, listFile, LetteredAreas(config.areaCount));
  RecordFile first;
  if (half > 0) {
    Check(fileInfoFile.Share(first, 0, half));
    Check(fileInfoFile.Share(second.records(), half));
  }
  if (half == 0 || !second.Start()) {
    // No thread: the whole database on the program's own, as on one processor.
    SizeParts(fileInfoFile);
    LayOutList();
    int shown = 1;
    return PlaceEntries(fileInfoFile, shown);
  }
  secondHalf = &second;
  // Not left pointing at the thread however this ends: a harness may go on after a run-time
  // error (halt.h's exit action).
  struct Forget {
    SecondHalf*& half;
    ~Forget() { half = nullptr; }
  } forget{secondHalf};
  // While the program's own thread waits for the other one, it looks at Ctrl-Break each time
  // that one has read a view, as it does at each of its own.
  const auto onView = [this] { console.CheckBreak(); };
  SizeParts(first);
  Check(second.WaitSized(onView));
  LayOutList(&second.parts());
  second.Place();
  int shown = 1;  // the area on the progress row since WritePlacedList began
  bool placed = PlaceEntries(first, shown);
  // The thread's failure is the run's. An entry that did not fit (in either half) makes the run
  // list the database anew, once the thread is done.
  Check(second.WaitPlaced([&] {
    console.CheckBreak();
    ShowCompleteAreas(shown);
  }));
  placed = placed && second.Fitted();
  second.Stop();
  if (!placed) return false;
  // The database's last record is the second half's.
  KeepLastRead(second.LastRecord(), 1);
  ShowCompleteAreas(shown);
  return true;
}

void FileList::SizeParts(RecordFile& records) {
  const int areas = LetteredAreas(config.areaCount);
  ReadViewsOf(records, [&](const uint8_t* view, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* bytes = view + i * FileInfoRecord::kSize;
      if (const int n = ListedArea(bytes, areas)) parts->Size(n, ListEntryBytesAt(bytes));
    }
    return !secondHalf || !secondHalf->Failed();
  });
}

void FileList::LayOutList(ListParts* second) {
  listedCount = 0;
  for (int n = 1; n <= config.areaCount; ++n) {
    WriteAreaBanner(n);
    int32_t entries = 0;
    if (n <= ListParts::kAreas) {
      parts->Place(n, listFile.Offset());
      uint64_t bytes = parts->SizedBytes(n);
      entries = parts->SizedEntries(n);
      if (second) {
        second->Place(n, listFile.Offset() + bytes);
        bytes += second->SizedBytes(n);
        entries += second->SizedEntries(n);
      }
      Check(listFile.Skip(bytes));
    }
    listedCount += entries;
    WriteAreaEnd(entries);
  }
  WriteListFooter();
  // The list's size is known now: its room is taken at once, before the parts are written at
  // their places. Where the file system cannot, the writes take it as they go.
  (void)listFile.Reserve(listFile.Offset());
}

bool FileList::PlaceEntries(RecordFile& records, int& shown) {
  Check(records.Rewind(End::kKept));
  const int areas = LetteredAreas(config.areaCount);
  const bool fitted = ReadViewsOf(records, [&](const uint8_t* view, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* bytes = view + i * FileInfoRecord::kSize;
      const int n = ListedArea(bytes, areas);
      if (n && !parts->Put(n, ListedFileAt(bytes))) return false;
    }
    Check(parts->failure());
    ShowCompleteAreas(shown);
    return !secondHalf || !secondHalf->Failed();
  });
  Check(parts->failure());
  if (!fitted) return false;
  for (int n = 1; n <= areas; ++n)
    if (!parts->Complete(n)) return false;
  ShowCompleteAreas(shown);
  return true;
}

bool FileList::PartComplete(int n) const {
  return parts->Complete(n) && (!secondHalf || secondHalf->Complete(n));
}

void FileList::ShowCompleteAreas(int& shown) {
  while (shown < config.areaCount && (shown > ListParts::kAreas || PartComplete(shown)))
    ShowAreaName(++shown);
}

void FileList::StartListAgain() {
  Check(listFile.BeginReplacingNamed(host, listFile.name()));
  listedCount = 0;
  WriteListHeader();
}
