// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include <string>

#include "filelist/file_list.h"
#include "platform/process/shell.h"
#include "platform/runtime/halt.h"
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

// The notice for a board file that did not open: a missing file is told apart from one that
// is there and refused (access denied, a directory, a pipe).
uint16_t OpenNotice(const Status& opened, uint16_t missing, uint16_t refused) {
  return opened.code() == kFileNotFound ? missing : refused;
}

}  // namespace

int FileList::Run() {
  StartUp();
  OpenFiles();
  ShowSummary();
  if (versionOk) {
    WriteFileList();
  } else {
    ShowNotices(kVersionNotice);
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
  listedCount = 0;
  for (int n = 1; n <= 26; ++n) areaLetters[n].Assign(std::string(1, static_cast<char>(64 + n)));
  console.ClrScr();
  DrawFrame(console, 1, 2, 78, 24, 4, true);
  console.GotoXY(15, 6);
}

void FileList::OpenFiles() {
  Status opened = fileInfoFile.Open(host, "fileinfo.dat", FileInfoRecord::kSize, Access::kRead);
  if (!opened.ok()) ShowNotices(OpenNotice(opened, kFileInfoNotice, kFileInfoRefusedNotice));
  opened = configFile.Open(host, "configwc.bbs", ConfigRecord::kSize, Access::kRead);
  if (!opened.ok()) ShowNotices(OpenNotice(opened, kConfigNotice, kConfigRefusedNotice));

  // After a notice no list is built and the old one stays: it is not handed to the delete
  // command either. A link of another user is no old list of ours; BeginReplacing refuses it.
  std::unique_ptr<ReadableFile> oldList;
  if (!errorShown && host.Open(host.MatchFileName("zevezod.dat"), Access::kRead, oldList).ok()) {
    RunCommandInterpreter(console, host, "/C delete zevezod.dat");
    oldList.reset();
  }
  // Looked up again: the delete command may have removed the old list.
  Check(listFile.BeginReplacing(host, "zevezod.dat"));

  phoneLoaded = false;
  opened = phoneFile.Open(host, "phone.dat", PhoneRecord::kSize, Access::kRead);
  // Only a missing PHONE.DAT means no phone number; any other failure is one to report.
  if (opened.code() != kFileNotFound) {
    Check(opened);
    // An empty PHONE.DAT is what an abandoned phone entry leaves: no number, no error.
    if (!phoneFile.AtEnd()) {
      phoneLoaded = true;
      Check(phoneFile.Read(phone.bytes));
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

void FileList::CloseFiles() {
  (void)configFile.Close();
  if (!versionOk) {
    // No list was built. Where an old one is (the delete command may have removed it) it
    // stays exactly as it was; only where there is none does the empty list take the name.
    std::unique_ptr<ReadableFile> oldList;
    const Status opened = host.Open(listFile.name(), Access::kRead, oldList);
    if (opened.ok()) {
      listFile.Abandon();
    } else {
      // Only a name that is not there has no old list. Any other failure to look (a failing
      // disk, too many open files) may hide one, which the empty list must not replace.
      if (opened.code() != kFileNotFound) Check(opened.About(listFile.name()));
      Check(listFile.Commit());
    }
  }
  (void)fileInfoFile.Close();
}
