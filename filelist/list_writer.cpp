// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The download list's passes over FILEINFO.DAT, which hand its content to every form of the
// list, and the progress row of the status screen.
#include <cstdint>
#include <string>
#include <string_view>

#include "filelist/file_list.h"
#include "filelist/forms/text_list_form.h"
#include "platform/runtime/halt.h"
#include "platform/runtime/report.h"
#include "screenutil/text_helpers.h"

namespace {

// The status window's progress row and its columns.
constexpr int kProgressRow = 15;
constexpr int kProgressColumn = 10;
constexpr int kAreaNameColumn = 32;
constexpr std::string_view kBlanks = "                                                            ";

// The write buffer of a form's file besides ZEVEZOD.DAT: each form gathers its text in blocks
// of its own first, and a run with every form stays within a megabyte of one without.
constexpr size_t kFormFileBuffer = 64 * 1024;

// Decodes the record into the record buffer and trims its descriptions, which is how the list
// shows them. Trimming never lengthens a text, so each stays within its capacity of 40.
void TakeFileInfo(const uint8_t* bytes, FileInfoRecord& record) {
  DecodeFileInfoRecord(bytes, record);
  record.description1 = TrimText(record.description1, kTrimBoth);
  record.description2 = TrimText(record.description2, kTrimBoth);
}

// The files' names, separated by ", ", as the report shows them.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + LogText(name);
  return text;
}

// A failure to put a file in place after others already are: the report says which files
// are new and which are still the old ones.
Status PartlyInPlace(const Status& failure, const std::vector<std::string>& inPlace,
                     const std::vector<std::string>& kept) {
  std::string cause(failure.cause());
  cause += "; new: " + Joined(inPlace) + "; kept as they were: " + Joined(kept);
  return Status(failure.code(), cause).About(failure.subject());
}

}  // namespace

void FileList::WriteFileList() {
  ShowProgressLabel();
  for (int attempt = 1; !WriteListOnce(attempt == kListAttempts); ++attempt) {
    // The board is changing the database: it is given a moment, and everything is written
    // anew from its first record.
    clock.Sleep(attempt * kListPauseMilliseconds);
    Check(listFile.BeginReplacingNamed(host, listFile.name()));
  }
  // Every new file goes to the disk before any is put in place, the list last, and all before
  // the closing message, so the message never stands above a failure to store them.
  PrepareForms();
  Check(listFile.Prepare());
  PutFormsInPlace();
  PutListInPlace();
  ShowClosingMessage();
}

bool FileList::WriteListOnce(bool lastAttempt) {
  FileStamp before, after;
  Check(fileInfoFile.Stamp(before));
  // A record cut short at the end may be one the board is still appending.
  if (before.size % FileInfoRecord::kSize != 0 && !lastAttempt) return false;
  listedCount = 0;
  BeginForms();
  TakeListHeader();
  header.databaseBytes = before.size;  // as the passes find it, or the attempt is not kept
  WriteListHeader();
  if (!PlacesEntries()) {
    WriteAreasInTurn(End::kTakenAnew);
  } else if (!WritePlacedList()) {
    // The database changed between the two passes: nothing of what they wrote is kept. The list
    // is written anew, a pass per area, each reading the records the first pass took.
    StartListAgain();
    WriteAreasInTurn(End::kKept);
  }
  Check(fileInfoFile.Stamp(after));
  if (after == before) return true;
  if (lastAttempt) RunError(kChangedWhileRead.About(fileInfoFile.name()));
  return false;
}

void FileList::WriteAreasInTurn(End firstEnd) {
  for (int n = 1; n <= config.areaCount; ++n) {
    // No record belongs to an area without a letter, so its pass would read the whole database
    // for nothing. The database was opened once: every pass reads the same version of it, even
    // when the board renames a new one over it meanwhile, and the records that were there as
    // the first pass began, no more and no fewer.
    const bool hasLetter = n <= kLetteredAreas;
    if (hasLetter) Check(fileInfoFile.Rewind(n == 1 ? firstEnd : End::kKept));
    WriteAreaBanner(n);
    ShowAreaName(n);
    const int32_t listedBefore = listedCount;
    if (hasLetter) ListArea(n);
    WriteAreaEnd(listedCount - listedBefore);
  }
  WriteListFooter();
}

void FileList::ShowProgressLabel() {
  console.GotoXY(kProgressColumn, kProgressRow);
  console.Write("Working on file area: ");
  console.Write(kBlanks.substr(0, 41));
}

void FileList::BeginForms() {
  forms.clear();
  formFiles.clear();
  forms.push_back(std::make_unique<TextListForm>(listFile));
  for (const FormRequest& request : formRequests) {
    FormOutput& output = formFiles.emplace_back();
    if (request.kind->makeInDirectory) {
      output.directory = std::make_unique<NewDirectory>();
      Check(output.directory->BeginReplacingNamed(host, request.fileName));
      forms.push_back(request.kind->makeInDirectory(*output.directory));
      continue;
    }
    output.file = std::make_unique<TextFile>(kFormFileBuffer);
    Check(output.file->BeginReplacingNamed(host, request.fileName));
    forms.push_back(request.kind->make(*output.file));
  }
}

void FileList::ShowAreaName(int n) {
  const ShortText name = AreaName(config, n);
  console.GotoXY(kAreaNameColumn, kProgressRow);
  console.Write(kBlanks.substr(0, 41));
  console.GotoXY(kAreaNameColumn, kProgressRow);
  console.Write(name.View());
  // Ending the line also shows it, so on a terminal each area appears as its pass begins.
  Check(console.WriteLn());
}

void FileList::ListArea(int n) {
  // Every pass reads every record, most of them of other areas, and whether a record is
  // listed depends on three single-byte fields alone. So those are looked at first, a view's
  // records in a loop of their own, the letter and its length in one look; a listed record's
  // entry is written from its bytes as they were read.
  const uint16_t key = AreaKey(areaLetters[n].chars[0]);  // a one-character text
  ReadViews([&](const uint8_t* records, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* bytes = records + i * FileInfoRecord::kSize;
      if (!IsListed(bytes, key)) continue;
      ++listedCount;
      const ListedFile file = ListedFileAt(bytes);
      for (const std::unique_ptr<ListForm>& form : forms) form->WriteEntry(file);
    }
    return true;
  });
}

void FileList::KeepLastRead(const uint8_t* records, size_t count) {
  TakeFileInfo(records + (count - 1) * FileInfoRecord::kSize, fileInfo);
}

AreaHeading FileList::Heading(int n) const {
  AreaHeading heading;
  heading.number = n;
  heading.letter = n >= 1 && n <= kLetteredAreas ? areaLetters[n].chars[0] : '\0';
  heading.name = AreaName(config, n);
  return heading;
}

void FileList::WriteAreaEnd(int32_t count) {
  for (const std::unique_ptr<ListForm>& form : forms) form->EndArea(count);
}

void FileList::WriteListFooter() {
  for (const std::unique_ptr<ListForm>& form : forms) form->WriteFooter(listedCount);
}

Status FileList::AfterTheForms(const Status& failure) const {
  std::vector<std::string> inPlace;
  for (const FormOutput& file : formFiles) inPlace.push_back(file.name());
  return PartlyInPlace(failure, inPlace, {listFile.name()});
}

void FileList::PrepareForms() {
  for (FormOutput& file : formFiles) Check(file.Prepare());
}

void FileList::PutFormsInPlace() {
  if (formFiles.empty()) return;
  // A Ctrl-Break that came before the first of them keeps every old file.
  console.CheckBreak();
  std::vector<std::string> inPlace, kept = {listFile.name()};
  for (size_t i = 0; i < formFiles.size(); ++i) {
    const Status installed = formFiles[i].Install();
    // A directory that could not be synced after the rename still has the new file.
    if (installed.ok() || installed.code() == kNotSynced) inPlace.push_back(formFiles[i].name());
    if (installed.ok()) continue;
    for (size_t k = installed.code() == kNotSynced ? i + 1 : i; k < formFiles.size(); ++k)
      kept.insert(kept.end() - 1, formFiles[k].name());
    if (inPlace.empty()) Check(installed);
    RunError(PartlyInPlace(installed, inPlace, kept));
  }
  SetStopLine({Joined(inPlace) + ": the new forms were already in place when ",
               " ended the run; the list " + listFile.name() + " was not replaced"});
}

void FileList::ShowClosingMessage() {
  console.GotoXY(kProgressColumn, kProgressRow);
  console.Write(kBlanks.substr(0, 59));
  console.GotoXY(kProgressColumn, kProgressRow);
  console.Write("Finished, and thank you for using Quorvane Software");
}

void FileList::TakeListHeader() {
  header = {};
  header.bbsName = config.bbsName;
  header.hasPhone = phoneLoaded;
  header.phone = phone;
  header.sysopFirstName = config.sysopFirstName;
  header.sysopLastName = config.sysopLastName;
  // Each text is read from the clock once, and every form shows that very text.
  header.dateText = DateText(clock, header.date, kLongDate);
  header.timeText = TimeText(clock, header.time, kShortTime);
  header.utcOffsetMinutes = clock.UtcOffsetMinutes(header.date, header.time);
  header.areaCount = config.areaCount;
  header.area = [this](int n) { return Heading(n); };
}

void FileList::WriteListHeader() {
  for (const std::unique_ptr<ListForm>& form : forms) form->WriteHeader(header);
}

void FileList::WriteAreaBanner(int n) {
  const AreaHeading heading = Heading(n);
  for (const std::unique_ptr<ListForm>& form : forms) form->WriteAreaBanner(heading);
}
