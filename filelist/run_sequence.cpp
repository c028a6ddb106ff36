#include <string>

#include "filelist/file_list.h"
#include "platform/halt.h"
#include "platform/shell.h"
#include "screenutil/draw_frame.h"

namespace {

constexpr const char* kNoticeTexts[] = {
    "This program works with the test drive version only",
    "The file FILEINFO.DAT was not found",
    "The file CONFIGWC.BBS was not found",
};

const ShortText kAcceptedVersion("1.10 ");

}  // namespace

void FileList::Run() {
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
}

void FileList::StartUp() {
  errorShown = false;
  versionOk = false;
  listedCount = 0;
  for (int n = 1; n <= 26; ++n) areaLetters[n].Assign(std::string(1, static_cast<char>(64 + n)));
  Check(console.ClrScr());
  DrawFrame(console, 1, 2, 78, 24, 4, true);
  console.GotoXY(15, 6);
}

void FileList::OpenFiles() {
  if (fileInfoFile.Open(MatchFileName("fileinfo.dat"), FileInfoRecord::kSize, Access::kReadOnly) !=
      0)
    ShowNotices(kFileInfoNotice);
  if (configFile.Open(MatchFileName("configwc.bbs"), ConfigRecord::kSize, Access::kReadOnly) != 0)
    ShowNotices(kConfigNotice);

  TextFile oldList;
  if (oldList.OpenForReading(MatchFileName("zevezod.dat")) == 0) {
    RunCommandInterpreter(console, "/C delete zevezod.dat");
    (void)oldList.Close();
  }
  // Looked up again: the delete command may have removed the old list.
  Check(listFile.CreateReplacing(MatchFileName("zevezod.dat")));

  phoneLoaded = false;
  if (phoneFile.Open(MatchFileName("phone.dat"), PhoneRecord::kSize, Access::kReadOnly) == 0) {
    // An empty PHONE.DAT is what an abandoned phone entry leaves: no number, no error.
    if (!phoneFile.AtEnd()) {
      phoneLoaded = true;
      Check(phoneFile.Read(phone.bytes));
    }
  }
}

void FileList::ShowNotices(uint16_t bits) {
  for (int bit = 0; bit < 3; ++bit) {
    if (!(bits & (1 << bit))) continue;
    console.GotoXY(15, console.WhereY() + 1);
    Check(console.Write(kNoticeTexts[bit]));
    Check(console.WriteLn());
  }
  errorShown = true;
}

void FileList::ShowSummary() {
  if (errorShown) return;
  Check(console.ClrScr());
  while (!configFile.AtEnd()) {
    Check(configFile.Read(config.bytes));
    DecodeConfigRecord(config.bytes, config);
    includeFlagged = config.listFlaggedFiles == 1;
    console.HighVideo();
    console.GotoXY(10, 12);
    Check(console.Write("Wildcat Test Drive Version: "));
    Check(console.Write(config.version.View()));
    Check(console.WriteLn());
    if (config.version == kAcceptedVersion) versionOk = true;
    console.GotoXY(10, 13);
    Check(console.Write("Total File areas: "));
    Check(console.Write(std::to_string(config.areaCount)));
    Check(console.WriteLn());
  }
}

void FileList::CloseFiles() {
  (void)configFile.Close();
  Check(listFile.Close());
  (void)fileInfoFile.Close();
}
