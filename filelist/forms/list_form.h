// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The download list's content, as a run produces it once, and the forms it is written in.
//
// The run (WriteFileList) makes the passes over FILEINFO.DAT and hands what it finds to every
// form in the same order: the header, then for each area its banner, its listed records and
// its end, then the footer. A form writes as it is handed each piece and keeps nothing of the
// list: the memory a run needs stays the same whatever the board's size and whatever forms
// are asked for. ZEVEZOD.DAT is one form (text_list_form.h); the others are copies of it for
// readers outside the board: UTF-8 text, an HTML page, a JSON document, a ZIP archive.
//
// A form writes into the TextFile it was made with, the new version of its file, which the
// run puts in place once every form is complete. A failed write ends the run with the run-time
// error report, as for ZEVEZOD.DAT.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "board/records.h"
#include "board/short_text.h"
#include "platform/host/files.h"
#include "platform/runtime/clock.h"
#include "screenutil/text_helpers.h"

// Areas 1 to kLetteredAreas have a letter, "A" to "Z", and their records are listed; no record
// belongs to a later area.
inline constexpr int kLetteredAreas = 26;

// One file area as the list heads it.
struct AreaHeading {
  int number = 0;   // 1 to areaCount
  char letter = 0;  // "A" to "Z" for a lettered area; 0 for a later one
  ShortText name;   // the area's name from the configuration
};

// A listed record as the list shows it, read straight from the record's bytes: its texts are
// views of them, valid as long as those bytes are, and its descriptions are without their
// leading and trailing blanks, which is how the list shows them. No text of it is longer than
// its field's capacity; the area letter of a listed record is one character.
struct ListedFile {
  std::string_view fileName;
  std::string_view fileDate;
  std::string_view description1;
  std::string_view description2;
  std::string_view areaLetter;
  int16_t downloads = 0;
  int32_t fileSize = 0;
};

// The ListedFile of the FILEINFO.DAT record at `bytes`.
inline ListedFile ListedFileAt(const uint8_t* bytes) {
  ListedFile file;
  file.fileName = FileNameText(bytes);
  file.fileDate = FileDateText(bytes);
  file.description1 = WithoutTrailingBlanks(WithoutLeadingBlanks(Description1Text(bytes)));
  file.description2 = WithoutTrailingBlanks(WithoutLeadingBlanks(Description2Text(bytes)));
  file.areaLetter = AreaLetterText(bytes);
  file.downloads = DownloadsAt(bytes);
  file.fileSize = FileSizeAt(bytes);
  return file;
}

// The header's facts: the board, its operator and the moment of the run.
struct ListHeader {
  ShortText bbsName;
  bool hasPhone = false;  // PHONE.DAT held a number
  PhoneRecord phone;
  ShortText sysopFirstName;
  ShortText sysopLastName;
  // The run's date and time as the list header shows them ("Tuesday, March 9, 1993" and
  // "08:30 pm"), each read from the clock once.
  ShortText dateText;
  ShortText timeText;
  // The same moment as the clock gave it, with the local time zone's offset from UTC.
  DateRecord date;
  TimeRecord time;
  int utcOffsetMinutes = 0;
  // How many areas follow, and each one's heading (1 to areaCount), for a form that lists
  // them all before the first.
  int areaCount = 0;
  std::function<AreaHeading(int number)> area;
  // FILEINFO.DAT's size as the run took it, which bounds the list's length: a form that must
  // choose the width of its records before it is handed the list (the ZIP archive's) goes by
  // it.
  uint64_t databaseBytes = 0;
};

class ListForm {
 public:
  virtual ~ListForm() = default;
  virtual void WriteHeader(const ListHeader& header) = 0;
  // The beginning of an area's section.
  virtual void WriteAreaBanner(const AreaHeading& area) = 0;
  // A record listed in the area begun last.
  virtual void WriteEntry(const ListedFile& file) = 0;
  // The end of the area begun last, which listed `count` records.
  virtual void EndArea(int32_t count) = 0;
  // The end of the list, `total` records in all. The form's last piece: whatever it still
  // holds goes into its file.
  virtual void WriteFooter(int32_t total) = 0;
};

// A form that can be asked for on the command line: "--NAME FILE" writes it to FILE.
struct ListFormKind {
  const char* option;  // the long option's name, "html"
  const char* help;    // its line in --help
  std::unique_ptr<ListForm> (*make)(TextFile& file);
  // The name its file usually has, "list.html": the tests' runs that ask for every form give
  // it that name.
  const char* usualName;
  const char* valueName = "FILE";  // what the option's value names, in --help
  // A form written as a directory of files, "--NAME DIR": made on the new version of the
  // directory instead (and `make` is null).
  std::unique_ptr<ListForm> (*makeInDirectory)(NewDirectory& directory) = nullptr;
};

// The forms that can be asked for, in the order --help shows them and their files are put in
// place (list_forms.cpp). A row is all a form needs to be asked for: its option, its line in
// --help and its file in the tests' runs of every form come from it.
std::span<const ListFormKind> ListForms();

std::unique_ptr<ListForm> MakeUtf8ListForm(TextFile& file);
std::unique_ptr<ListForm> MakeHtmlListForm(TextFile& file);
std::unique_ptr<ListForm> MakeJsonListForm(TextFile& file);
std::unique_ptr<ListForm> MakeZipListForm(TextFile& file);
std::unique_ptr<ListForm> MakeSiteListForm(NewDirectory& directory);
