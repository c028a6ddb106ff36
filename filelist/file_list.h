// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The list builder: one run of `filelist` in the board's directory.
//
// The program-wide state of a run and its steps. Run() works through them in order:
// StartUp, OpenFiles, ShowSummary, then WriteFileList when the configuration's version was
// accepted (otherwise the version notice), the full-screen window again, CloseFiles. A failure
// of a file or console operation ends the program on the spot with the run-time error report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/records.h"
#include "board/short_text.h"
#include "filelist/forms/list_form.h"
#include "filelist/list_parts.h"
#include "filelist/second_half.h"
#include "platform/host/files.h"
#include "platform/host/host.h"
#include "platform/process/shell.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/halt.h"
#include "platform/screen/console.h"

// The notices of ShowNotices, in the order they are shown.
constexpr uint16_t kVersionNotice = 1;
constexpr uint16_t kFileInfoNotice = 2;         // FILEINFO.DAT is missing
constexpr uint16_t kConfigNotice = 4;           // CONFIGWC.BBS is missing
constexpr uint16_t kFileInfoRefusedNotice = 8;  // FILEINFO.DAT is there but does not open
constexpr uint16_t kConfigRefusedNotice = 16;   // CONFIGWC.BBS is there but does not open

// The exit code of a run that reached its end with a notice on the screen: no list was built.
constexpr int kNoListBuilt = 1;

// A form of the list asked for besides ZEVEZOD.DAT ("--html FILE"): which form, and its file
// as named on the command line.
struct FormRequest {
  const ListFormKind* kind;
  std::string fileName;
};

// The new version of a requested form's FILE, or of its DIR.
struct FormOutput {
  std::unique_ptr<TextFile> file;
  std::unique_ptr<NewDirectory> directory;
  const std::string& name() const { return file ? file->name() : directory->name(); }
  Status Prepare() { return file ? file->Prepare() : directory->Prepare(); }
  Status Install() { return file ? file->Install() : directory->Install(); }
};

struct FileList {
  FileList(Console& screen, Clock& time, Host& board) : console(screen), clock(time), host(board) {}

  // The whole run; returns the exit code of a run that reaches its end: 0 when the list was
  // built and put in place, kNoListBuilt when a notice is on the screen instead.
  int Run();

  // Resets the state, fills areaLetters, clears the screen and draws the status frame with
  // the window narrowed to its inside; the cursor waits at (15, 6). From here on a run that
  // is stopped (Ctrl-Break, a signal) says so in the logs, and which old files it kept.
  void StartUp();
  // Opens FILEINFO.DAT and CONFIGWC.BBS (a notice for each that cannot be opened), begins
  // the new ZEVEZOD.DAT, unseen until PutListInPlace, and loads PHONE.DAT when it holds a
  // number.
  void OpenFiles();
  // Shows each notice whose bit is set, from column 15 of the row below the cursor, then
  // sets errorShown.
  void ShowNotices(uint16_t bits);
  // Unless a notice was shown: reads every record of CONFIGWC.BBS, shows its version and
  // number of file areas, and sets versionOk when a version is "1.10 ".
  void ShowSummary();
  // Writes the download list (the header box, one section per area 1 to areaCount, the
  // footer with listedCount) in every form asked for, puts them all in place of the old
  // ones, and shows its progress on row 15 of the status window, ending with the closing
  // message: once that shows, the new list and every form of it are safely on the disk. A
  // Ctrl-Break is acted on within a pass, and before the first form is put in place: every
  // old file then stays.
  void WriteFileList();
  // The header's facts in `header`: the board's name, the phone number when phoneLoaded, the
  // operator, and the date and time texts, each read from the clock once.
  void TakeListHeader();
  // Hands `header` to every form. ZEVEZOD.DAT gets its header box: nine lines, or eight without
  // the phone line.
  void WriteListHeader();
  // Hands area n's heading to every form. ZEVEZOD.DAT gets its four banner lines: an empty
  // line, a row of asterisks, the area's name in its box line, another row.
  void WriteAreaBanner(int n);
  // Closes CONFIGWC.BBS, ZEVEZOD.DAT and FILEINFO.DAT. After a notice no list was written:
  // an old list stays exactly as it was, and only where there was none does the empty new
  // one take its name.
  void CloseFiles();
  // Puts the complete, durable new list in place of the old one, after the forms: a pending
  // Ctrl-Break first (the old list then stays), then the board's delete command for an old
  // list (not for a symbolic link), then the one step that replaces it. From then on a
  // run that is stopped (Ctrl-Break, a signal) says in the logs that the new list was in place.
  void PutListInPlace();

  // How often WriteFileList writes the list from the first record on when the database is not
  // the same at the end of its passes as at their start, and how long it waits before the
  // next attempt (this many milliseconds times the attempts so far).
  static constexpr int kListAttempts = 5;
  static constexpr int kListPauseMilliseconds = 100;

  // The parts of WriteFileList, in their order.
  // The list and its forms from the database's first record to the footer, each new file
  // begun anew (listFile's by the caller): true when FILEINFO.DAT had the same stamp at the end
  // of the passes as at their start. On the last attempt a trailing piece shorter than a
  // record is read as a record, and a database that changed is run-time error 100 ("changed
  // while it was read"); before it, either makes the attempt return false at once or at its end.
  bool WriteListOnce(bool lastAttempt);
  // "Working on file area: " on the progress row, the rest of the row cleared.
  void ShowProgressLabel();
  // Makes the forms: ZEVEZOD.DAT's on listFile, then one for each of formRequests on a new
  // version of its file (Host::BeginReplacement, as for ZEVEZOD.DAT), or of its directory.
  void BeginForms();
  // Area n's name on the progress row, in place of the one before.
  void ShowAreaName(int n);
  // Whether the list is written in two passes (WritePlacedList) rather than one per area:
  // where that reads the database fewer times, more than two areas having a letter, and only
  // for ZEVEZOD.DAT alone, the one form whose entries' sizes are known before they are
  // written.
  bool PlacesEntries() const;
  // Every area's banner, entries and end, a pass over FILEINFO.DAT for each area with a letter
  // (ListArea), its name on the progress row as its pass begins, and the footer. The first
  // pass takes the database's end as `firstEnd` says, the others keep it.
  void WriteAreasInTurn(End firstEnd);
  // One pass over FILEINFO.DAT, from where it stands (its first record, just rewound) to its
  // end, writing the entry of every record of area n (1 to 26) that IsListed. A pending
  // Ctrl-Break is acted on between two views of the file.
  void ListArea(int n);
  // The same list as WriteAreasInTurn in two passes over FILEINFO.DAT (filelist/list_parts.h),
  // the first taking the database's end: SizeParts, LayOutList, PlaceEntries. The progress
  // row shows the first area's name as the first pass begins and each next one as the part
  // before it is complete. Returns false when the entries did not come out as the first pass
  // sized them (the database changed between the passes): what was written is then no list.
  bool WritePlacedList();
  // The first pass, over `records` from where it stands (its first record, just rewound) to its
  // end: every listed record's area and the bytes of its entry, in `parts`. Stops early when
  // the second half's thread failed.
  void SizeParts(RecordFile& records);
  // Writes the list around the room its parts need: every area's banner, then (areas 1 to 26)
  // room for its part, and its end; then the footer, and the list's room is reserved at once.
  // listedCount is then the total the parts were sized for. With the second half's thread, each
  // area's part is its parts' and then the thread's (`second`).
  void LayOutList(ListParts* second = nullptr);
  // The second pass over `records`: every listed record's entry into its area's part, the
  // progress row naming each area from `shown` on as its part is complete (ShowCompleteAreas).
  // False as soon as one does not fit, or when a part is not complete after the last record.
  bool PlaceEntries(RecordFile& records, int& shown);
  // Whether the list's two passes share the database with a thread (SecondHalf): where this
  // process may use two processors and the database holds at least halvesFrom bytes.
  bool SharesPasses() const;
  // Both passes in two halves, the second on its thread (filelist/second_half.h), as
  // WritePlacedList.
  bool WriteInHalves();
  // Whether area n's part is complete in both halves.
  bool PartComplete(int n) const;
  // On the progress row, the name of every area after `shown`, the one it shows, in turn, up
  // to the first whose part is not complete yet; `shown` is then that one.
  void ShowCompleteAreas(int& shown);
  // A fresh new version of ZEVEZOD.DAT in place of the one begun, which goes, with the header
  // again and no entry counted: a list begun anew.
  void StartListAgain();
  // Whether the FILEINFO.DAT record at `bytes` is listed in the area whose AreaKey is
  // `areaKey`: a name, that very letter, and not flagged unless flagged files are wanted.
  bool IsListed(const uint8_t* bytes, uint16_t areaKey) const {
    return AreaKeyAt(bytes) == areaKey && HasListedName(bytes);
  }
  // The area, 1 to `areas` (at most 26), in which the record at `bytes` is listed; 0 for none.
  // Equal to the n for which IsListed(bytes, AreaKey(areaLetters[n])) holds.
  int ListedArea(const uint8_t* bytes, int areas) const {
    if (bytes[FileInfoRecord::kAreaLetterOffset] != 1) return 0;
    const unsigned n = bytes[FileInfoRecord::kAreaLetterOffset + 1] - unsigned{'A'} + 1;
    return n - 1 < static_cast<unsigned>(areas) && HasListedName(bytes) ? static_cast<int>(n) : 0;
  }
  // What is asked of a listed record besides its area: a name, and no flag unless flagged
  // files are wanted.
  bool HasListedName(const uint8_t* bytes) const {
    return !FileNameEmpty(bytes) && (includeFlagged || FileFlag(bytes) != 1);
  }
  // fileInfo made the last of the `count` records at `records`, the last read.
  void KeepLastRead(const uint8_t* records, size_t count);
  // Reads FILEINFO.DAT from where it stands to its end a view at a time, acting on a pending
  // Ctrl-Break after each read: a pass over a large database is long, and a break must not
  // wait for its end. Each view's records go to `take(records, count)`, and the last of them
  // then becomes fileInfo (KeepLastRead). Stops after a view for which `take` returns false,
  // and returns false then; true at the end of the file.
  template <typename Take>
  bool ReadViews(Take take) {
    return ReadViewsOf(fileInfoFile, take);
  }
  // The same over `records`, FILEINFO.DAT or a section of it (RecordFile::Share).
  template <typename Take>
  bool ReadViewsOf(RecordFile& records, Take take) {
    while (!records.AtEnd()) {
      const uint8_t* view = nullptr;
      size_t count = 0;
      Check(records.ReadInPlace(view, count));
      console.CheckBreak();
      const bool more = take(view, count);
      KeepLastRead(view, count);
      if (!more) return false;
    }
    return true;
  }
  // Area n's number, letter and name.
  AreaHeading Heading(int n) const;
  // Tells every form that the area begun last ends, having listed `count` records.
  void WriteAreaEnd(int32_t count);
  // Hands listedCount to every form; ZEVEZOD.DAT ends in two empty lines and "total: ".
  void WriteListFooter();
  // Makes every requested form's new file durable.
  void PrepareForms();
  // Puts the requested forms' durable new files in place, just before the list: a pending
  // Ctrl-Break first (every old file then stays). A failure after the first is in place is
  // reported with the files that are new and those kept; from then on, until the list too is
  // in place, a run that is stopped says in the logs which forms are new.
  void PutFormsInPlace();
  // `failure`, of the list to go in place after the forms, said with the forms that are new.
  Status AfterTheForms(const Status& failure) const;
  // The closing message in place of the progress row.
  void ShowClosingMessage();

  Console& console;
  Clock& clock;
  Host& host;

  // FILEINFO.DAT, 162-byte records, opened once for every pass; its end is taken as the
  // first pass begins, and every pass reads the records that were there then.
  RecordFile fileInfoFile;
  FileInfoRecord fileInfo;  // its fields, the descriptions trimmed
  RecordFile configFile;    // CONFIGWC.BBS, 5325-byte records
  ConfigRecord config;      // after ShowSummary: the file's last record
  RecordFile phoneFile;     // PHONE.DAT, 11-byte records; never closed before the end
  PhoneRecord phone;
  TextFile listFile;                 // the new ZEVEZOD.DAT
  ListHeader header;                 // after TakeListHeader
  std::unique_ptr<ListParts> parts;  // while WritePlacedList writes the list
  SecondHalf* secondHalf = nullptr;  // while WriteInHalves does
  // The size of a database from which the two passes share it with a thread (about 52,000
  // records): below it the thread costs about as much as it saves (bench/README.md).
  static constexpr uint64_t kHalvesFrom = 8 << 20;
  uint64_t halvesFrom = kHalvesFrom;
  // Set before Run: the forms asked for besides ZEVEZOD.DAT, each with its own file.
  std::vector<FormRequest> formRequests;
  // While the list is written: every form, ZEVEZOD.DAT's first, and the new versions of the
  // requested forms' files, in the order of formRequests.
  std::vector<std::unique_ptr<ListForm>> forms;
  std::vector<FormOutput> formFiles;

  bool errorShown = false;
  bool versionOk = false;
  bool configRead = false;  // ShowSummary read a record of CONFIGWC.BBS
  bool includeFlagged = false;
  bool phoneLoaded = false;
  // Every listed record counts: a board with more files than a 16-bit counter holds still
  // gets its true total.
  int32_t listedCount = 0;
  // Entry n (1 to kLetteredAreas) is the letter of file area n, "A" to "Z"; entry 0 is unused.
  ShortText areaLetters[kLetteredAreas + 1];
};
