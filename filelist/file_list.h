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
#include <optional>
#include <string>

#include "board/records.h"
#include "board/short_text.h"
#include "platform/host/files.h"
#include "platform/host/host.h"
#include "platform/process/shell.h"
#include "platform/runtime/clock.h"
#include "platform/screen/console.h"

// The notices of ShowNotices, in the order they are shown.
constexpr uint16_t kVersionNotice = 1;
constexpr uint16_t kFileInfoNotice = 2;         // FILEINFO.DAT is missing
constexpr uint16_t kConfigNotice = 4;           // CONFIGWC.BBS is missing
constexpr uint16_t kFileInfoRefusedNotice = 8;  // FILEINFO.DAT is there but does not open
constexpr uint16_t kConfigRefusedNotice = 16;   // CONFIGWC.BBS is there but does not open

// The exit code of a run that reached its end with a notice on the screen: no list was built.
constexpr int kNoListBuilt = 1;

struct FileList {
  FileList(Console& screen, Clock& time, Host& board) : console(screen), clock(time), host(board) {}

  // The whole run; returns the exit code of a run that reaches its end: 0 when the list was
  // built and put in place, kNoListBuilt when a notice is on the screen instead.
  int Run();

  // Resets the state, fills areaLetters, clears the screen and draws the status frame with
  // the window narrowed to its inside; the cursor waits at (15, 6).
  void StartUp();
  // Opens FILEINFO.DAT and CONFIGWC.BBS (a notice for each that cannot be opened), begins
  // the new ZEVEZOD.DAT, unseen until PutListInPlace, and loads PHONE.DAT when it holds a
  // number.
  void OpenFiles();
  // Shows each notice whose bit is set, from column 15 of the row below the cursor, then
  // sets errorShown.
  void ShowNotices(uint16_t bits);
  // Writes `line` to the logs (Host::LogLine), naming the board directory: every notice on the
  // screen has one, so that a mail from cron begins with the reason.
  void LogNotice(const std::string& line);
  // Unless a notice was shown: reads every record of CONFIGWC.BBS, shows its version and
  // number of file areas, and sets versionOk when a version is "1.10 ".
  void ShowSummary();
  // Writes the download list (the header box, one section per area 1 to areaCount, the
  // footer with listedCount), puts it in place of the old list, and shows its progress on
  // row 15 of the status window, ending with the closing message: once that shows, the new
  // list is safely on the disk. A Ctrl-Break is acted on within a pass, and before the list
  // is put in place: the old list then stays.
  void WriteFileList();
  // Writes the header box at the end of ZEVEZOD.DAT: nine lines, or eight without the phone
  // line when phoneLoaded is false. The date and time texts are taken from the clock as their
  // lines are written.
  void WriteListHeader();
  // Writes the four banner lines of area currentArea: an empty line, a row of asterisks, the
  // area's name in its box line, another row of asterisks.
  void WriteAreaBanner();
  // Closes CONFIGWC.BBS, ZEVEZOD.DAT and FILEINFO.DAT. After a notice no list was written:
  // an old list stays exactly as it was, and only where there was none does the empty new
  // one take its name.
  void CloseFiles();
  // Puts the complete, durable new list in place of the old one: a pending Ctrl-Break first
  // (the old list then stays), then the board's delete command for an old list (not for a
  // symbolic link), then the one step that replaces it. From then on a Ctrl-Break says in the
  // logs that the new list was in place.
  void PutListInPlace();

  // The parts of WriteFileList, in their order.
  // "Working on file area: " on the progress row, the rest of the row cleared.
  void ShowProgressLabel();
  // Area currentArea's name on the progress row, in place of the one before.
  void ShowAreaName();
  // One pass over FILEINFO.DAT, from where it stands (its first record, just rewound) to its
  // end, writing the entry of every record of area currentArea (1 to 26) that IsListed. A
  // pending Ctrl-Break is acted on between two views of the file.
  void ListArea();
  // Whether the FILEINFO.DAT record at `bytes` is listed in the area whose letter is
  // `letter`: a name, that very letter, and not flagged unless flagged files are wanted.
  bool IsListed(const uint8_t* bytes, char letter) const;
  // Two empty lines and "total: " with listedCount.
  void WriteListFooter();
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
  TextFile listFile;                       // the new ZEVEZOD.DAT
  std::optional<InPlaceNote> listInPlace;  // made once the new list is in place

  bool errorShown = false;
  bool versionOk = false;
  bool configRead = false;  // ShowSummary read a record of CONFIGWC.BBS
  bool includeFlagged = false;
  bool phoneLoaded = false;
  // Every listed record counts: a board with more files than a 16-bit counter holds still
  // gets its true total.
  int32_t listedCount = 0;
  int16_t currentArea = 0;  // the area WriteFileList is writing, 1 to areaCount
  // Entry n (1 to 26) is the letter of file area n, "A" to "Z"; entry 0 is unused.
  ShortText areaLetters[27];
};
