// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include <string>
#include <string_view>

#include "filelist/file_list.h"
#include "platform/runtime/halt.h"
#include "platform/runtime/report.h"
#include "screenutil/draw_frame.h"

namespace {

// The notices by bit, lowest first.
constexpr const char* kNoticeTexts[] = {
    "This program works with the test drive version only",
    "The file FILEINFO.DAT was not found",
    "The file CONFIGWC.BBS was not found",
    "The file FILEINFO.DAT could not be opened",
    "The file CONFIGWC.BBS could not be opened",
};
constexpr int kNoticeCount = sizeof kNoticeTexts / sizeof kNoticeTexts[0];

const ShortText kAcceptedVersion("1.10 ");

// How the log line of every notice that stops the list ends.
constexpr std::string_view kNotRebuilt = "; the list was not rebuilt";

// A board text in double quotes for the logs, a quote escaped as a backslash is (LogText).
std::string Quoted(std::string_view text) {
  return '"' + LogText(text, "\"") + '"';
}

// A PHONE.DAT of more than its one record.
const Status kExtraPhoneRecords{kShortRead, ": holds more than the one record of the phone number"};

// What is wrong with a PHONE.DAT that goes on after its first record: a piece of another (it
// ends inside a record, as one shorter than a record does), or whole records more.
Status PhoneFileDamage(RecordFile& file) {
  FileStamp stamp;
  if (Status taken = file.Stamp(stamp); !taken.ok()) return taken;
  const Status& damage =
      stamp.size % PhoneRecord::kSize != 0 ? kRecordCutShort : kExtraPhoneRecords;
  return damage.About(file.name());
}

// The notice and its log line for a board file that did not open: a missing file is told
// apart from one that is there and refused (access denied, a directory, a pipe), whose cause
// the line gives. `dosName` is the file's name as messages spell it.
struct OpenFailure {
  uint16_t notice;
  std::string line;
};
OpenFailure DescribeOpenFailure(const Status& opened, std::string_view dosName, uint16_t missing,
                                uint16_t refused) {
  OpenFailure failure{missing, ""};
  if (opened.code() == kFileNotFound) {
    failure.line.append(dosName).append(" was not found").append(kNotRebuilt);
  } else {
    failure.notice = refused;
    failure.line.append(opened.subject()).append(" could not be opened").append(opened.cause());
  }
  return failure;
}

// The stop line of a run that has not put its new list in place: every old file is as it was.
StopLine StoppedBeforeTheList(Host& host, bool withForms) {
  const std::vector<std::string> old = NamesAmong("zevezod.dat", host.BoardNames());
  std::string after = "; the list was not rebuilt";
  after += old.empty() ? "; there is no ZEVEZOD.DAT" : ", the previous " + old.front() + " is kept";
  if (withForms) after += "; every form's file is as it was";
  return {"ended by ", after};
}

}  // namespace

int FileList::Run() {
  StartUp();
  OpenFiles();
  ShowSummary();
  if (versionOk) {
    WriteFileList();
  } else {
    const bool summaryShown = !errorShown;
    ShowNotices(kVersionNotice);
    if (!summaryShown) {
      host.LogLine("the configuration's version was not checked" + std::string(kNotRebuilt));
    } else {
      const std::string found = configRead ? "last one: " + Quoted(config.version.View())
                                           : std::string("the file holds no record");
      host.LogLine(configFile.name() + ": no record of version " + Quoted(kAcceptedVersion.View()) +
                   " (" + found + ")" + std::string(kNotRebuilt));
    }
  }
  // The frame and every text stay on the screen; the next prompt goes below them.
  console.Window(1, 1, kScreenColumns, kScreenRows);
  console.GotoXY(1, kScreenRows);
  CloseFiles();
  return errorShown ? kNoListBuilt : 0;
}

void FileList::StartUp() {
  errorShown = false;
  versionOk = false;
  configRead = false;
  listedCount = 0;
  for (int n = 1; n <= kLetteredAreas; ++n)
    areaLetters[n].Assign(std::string(1, static_cast<char>(64 + n)));
  SetStopLine(StoppedBeforeTheList(host, !formRequests.empty()));
  console.ClrScr();
  DrawFrame(console, 1, 2, 78, 24, 4, true);
  console.GotoXY(15, 6);
}

void FileList::OpenFiles() {
  Status opened = fileInfoFile.Open(host, "fileinfo.dat", FileInfoRecord::kSize, Access::kRead);
  if (!opened.ok()) {
    const OpenFailure failure =
        DescribeOpenFailure(opened, "FILEINFO.DAT", kFileInfoNotice, kFileInfoRefusedNotice);
    ShowNotices(failure.notice);
    host.LogLine(failure.line);
  }
  opened = configFile.Open(host, "configwc.bbs", ConfigRecord::kSize, Access::kRead);
  if (!opened.ok()) {
    const OpenFailure failure =
        DescribeOpenFailure(opened, "CONFIGWC.BBS", kConfigNotice, kConfigRefusedNotice);
    ShowNotices(failure.notice);
    host.LogLine(failure.line);
  }

  // The new list stays unseen until it is complete: the old one is neither touched nor
  // handed to the delete command before then (PutListInPlace). A link of another user is no
  // old list of ours; BeginReplacing refuses it.
  Check(listFile.BeginReplacing(host, "zevezod.dat"));

  phoneLoaded = false;
  opened = phoneFile.Open(host, "phone.dat", PhoneRecord::kSize, Access::kRead);
  // Only a missing PHONE.DAT means no phone number; any other failure is one to report, also
  // one that came once the file was open.
  if (opened.code() != kFileNotFound || phoneFile.IsOpen()) {
    Check(opened);
    // An empty PHONE.DAT, as earlier versions of setphone left a given-up entry: no number,
    // no error.
    if (!phoneFile.AtEnd()) {
      Check(phoneFile.Read(phone.bytes));
      // setphone writes the one record and nothing else. Anything after it is no number anyone
      // stored, and which of the records is the board's cannot be told: damaged, like a piece.
      if (!phoneFile.AtEnd()) Check(PhoneFileDamage(phoneFile));
      phoneLoaded = true;
    }
  }
}

void FileList::ShowNotices(uint16_t bits) {
  for (int bit = 0; bit < kNoticeCount; ++bit) {
    if (!(bits & (1 << bit))) continue;
    console.GotoXY(15, console.WhereY() + 1);
    console.Write(kNoticeTexts[bit]);
    Check(console.WriteLn());
  }
  errorShown = true;
}

void FileList::ShowSummary() {
  if (errorShown) return;
  console.ClrScr();
  while (!configFile.AtEnd()) {
    Check(configFile.Read(config.bytes));
    DecodeConfigRecord(config.bytes, config);
    configRead = true;
    includeFlagged = config.listFlaggedFiles == 1;
    console.HighVideo();
    console.GotoXY(10, 12);
    console.Write("Wildcat Test Drive Version: ");
    console.Write(config.version.View());
    Check(console.WriteLn());
    if (config.version == kAcceptedVersion) versionOk = true;
    console.GotoXY(10, 13);
    console.Write("Total File areas: ");
    console.Write(std::to_string(config.areaCount));
    Check(console.WriteLn());
  }
}

void FileList::PutListInPlace() {
  const Status installed =
      PutInPlace(console, host, listFile.name(), "/C delete zevezod.dat",
                 [this] { return listFile.Install(); },
                 {listFile.name() + ": the new list was already in place when ", " ended the run"});
  // The forms asked for went in place just before: a list that did not follows them in the
  // report. Once the list is new, so is every form, and the list's own note says it all.
  if (!installed.ok() && installed.code() != kNotSynced && !formFiles.empty())
    RunError(AfterTheForms(installed));
  Check(installed);
}

void FileList::CloseFiles() {
  configFile.Close();
  if (!versionOk) {
    // No list was built. Where an old one is it stays exactly as it was; only where there is
    // none does the empty list take the name. A pending Ctrl-Break ends the run first.
    console.CheckBreak();
    std::unique_ptr<ReadableFile> oldList;
    const Status opened = host.Open(listFile.name(), Access::kRead, oldList);
    if (opened.ok()) {
      listFile.Abandon();
    } else {
      // Only a name that is not there has no old list. Any other failure to look (a failing
      // disk, too many open files) may hide one, which the empty list must not replace.
      if (opened.code() != kFileNotFound) Check(opened.About(listFile.name()));
      Check(listFile.Commit());
      SetStopLine({"ended by ", "; the list was not rebuilt, an empty " + listFile.name() +
                                    " stands where there was none"});
    }
  }
  fileInfoFile.Close();
}
