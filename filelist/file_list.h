// The list builder: one run of `filelist` in the board's directory.
//
// The program-wide state of a run and its steps. Run() works through them in order:
// StartUp, OpenFiles, ShowSummary, then WriteFileList when the configuration's version was
// accepted (otherwise the version notice), the full-screen window again, CloseFiles. A failure
// of a file or console operation ends the program on the spot with the run-time error report.
#pragma once

#include <cstdint>

#include "filelist/records.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/short_text.h"

// The notices of ShowNotices, in the order they are shown.
constexpr uint16_t kVersionNotice = 1;
constexpr uint16_t kFileInfoNotice = 2;
constexpr uint16_t kConfigNotice = 4;

struct FileList {
  FileList(Console& console, Clock& clock) : console(console), clock(clock) {}

  // The whole run, steps 1 to 6; returns at the end of a run that reaches it.
  void Run();

  // Resets the state, fills areaLetters, clears the screen and draws the status frame with
  // the window narrowed to its inside; the cursor waits at (15, 6).
  void StartUp();
  // Opens FILEINFO.DAT and CONFIGWC.BBS (a notice for each that cannot be opened), replaces
  // ZEVEZOD.DAT by an empty list (asking the command interpreter to delete an old one first),
  // and loads PHONE.DAT when it holds a number.
  void OpenFiles();
  // Shows each notice whose bit is set, from column 15 of the row below the cursor, then
  // sets errorShown.
  void ShowNotices(uint16_t bits);
  // Unless a notice was shown: reads every record of CONFIGWC.BBS, shows its version and
  // number of file areas, and sets versionOk when a version is "1.10 ".
  void ShowSummary();
  // Writes the download list into ZEVEZOD.DAT (the header box, one section per area 1 to
  // areaCount, the footer with listedCount) and shows its progress on row 15 of the status
  // window, ending with the closing message. Each area is one full pass over FILEINFO.DAT
  // that lists the records of that area in file order; an area above 26 has no letter and
  // lists nothing, so its pass reads nothing. Leaves ZEVEZOD.DAT open.
  void WriteFileList();
  // Writes the header box at the end of ZEVEZOD.DAT: nine lines, or eight without the phone
  // line when phoneLoaded is false. The date and time texts are taken from the clock as their
  // lines are written.
  void WriteListHeader();
  // Writes the four banner lines of area currentArea: an empty line, a row of asterisks, the
  // area's name in its box line, another row of asterisks.
  void WriteAreaBanner();
  // Closes CONFIGWC.BBS, ZEVEZOD.DAT and FILEINFO.DAT. The list's last write-out and its
  // move into place are tested; the other closes are not.
  void CloseFiles();

  Console& console;
  Clock& clock;

  RecordFile fileInfoFile;  // FILEINFO.DAT, 162-byte records
  FileInfoRecord fileInfo;  // its fields, the descriptions trimmed
  RecordFile configFile;    // CONFIGWC.BBS, 5325-byte records
  ConfigRecord config;      // after ShowSummary: the file's last record
  RecordFile phoneFile;     // PHONE.DAT, 11-byte records; never closed before the end
  PhoneRecord phone;
  TextFile listFile;  // ZEVEZOD.DAT

  bool errorShown = false;
  bool versionOk = false;
  bool includeFlagged = false;
  bool phoneLoaded = false;
  // Every listed record counts: a board with more files than a 16-bit counter holds still
  // gets its true total.
  int32_t listedCount = 0;
  int16_t currentArea = 0;  // the area WriteFileList is writing, 1 to areaCount
  // Entry n (1 to 26) is the letter of file area n, "A" to "Z"; entry 0 is unused.
  ShortText areaLetters[27];
};
