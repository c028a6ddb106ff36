// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The list builder's run sequence: notices, the configuration summary, PHONE.DAT and the
// replacement of ZEVEZOD.DAT, run in this process on a board held in memory. The real
// program's runs are in program_run_test.cpp.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "testing/filelist/list_runs.h"

namespace {

std::string Config(const std::string& version, int16_t areaCount = 2) {
  Board board = SampleBoard();
  board.config.version = version;
  board.config.areaCount = areaCount;
  return board.ConfigBytes();
}

TEST(InMemory, NeitherFileShowsBothNoticesThenTheVersionNotice) {
  ListRun run;
  const Console& console = run.console;
  EXPECT_EQ(run.Run(), kNoListBuilt);
  EXPECT_EQ(console.RowText(1), std::string(80, ' '));
  EXPECT_EQ(Utf8(console.RowText(2)), kFrameTopRow + "  ");
  EXPECT_EQ(WindowRow(console, 6), WindowLine(1));
  EXPECT_EQ(WindowRow(console, 7), WindowLine(15, kFileInfoNoticeText));
  EXPECT_EQ(WindowRow(console, 8), WindowLine(1));
  EXPECT_EQ(WindowRow(console, 9), WindowLine(15, kConfigNoticeText));
  EXPECT_EQ(WindowRow(console, 11), WindowLine(15, kVersionNoticeText));
  EXPECT_EQ(console.CursorRow(), 25);
  EXPECT_EQ(console.CursorColumn(), 1);
  // No old list: the empty one takes the name, in upper case.
  EXPECT_EQ(run.host.Get("ZEVEZOD.DAT"), "");
}

// Every notice leaves the old list as it was and says so in the exit code and in the logs;
// only where there was no list does an empty one appear. No old list is handed to the delete
// command, which runs only for a list that is complete.
TEST(InMemory, NoticesKeepTheOldListAndEndWithCodeOne) {
  struct Case {
    const char* what;
    std::function<void(MemoryHost&)> board;
    int row;
    std::string notice;
    std::string log;  // the lines for the logs
  };
  const std::string notRebuilt = "; the list was not rebuilt\n";
  const std::string unchecked =
      "/srv/board: the configuration's version was not checked" + notRebuilt;
  auto present = [](const std::string& config) {
    return [config](MemoryHost& board) {
      board.Put("FILEINFO.DAT", "");
      board.Put("CONFIGWC.BBS", config);
    };
  };
  const Case cases[] = {
      {"no FILEINFO.DAT", [](MemoryHost& b) { b.Put("CONFIGWC.BBS", Config("1.10 ")); }, 7,
       kFileInfoNoticeText, "/srv/board: FILEINFO.DAT was not found" + notRebuilt + unchecked},
      {"no CONFIGWC.BBS", [](MemoryHost& b) { b.Put("FILEINFO.DAT", ""); }, 7, kConfigNoticeText,
       "/srv/board: CONFIGWC.BBS was not found" + notRebuilt + unchecked},
      {"FILEINFO.DAT a directory",
       [](MemoryHost& b) {
         b.notRegular.insert("FILEINFO.DAT");
         b.Put("CONFIGWC.BBS", Config("1.10 "));
       },
       7, kFileInfoRefusedText,
       "/srv/board: FILEINFO.DAT could not be opened: is not a regular file\n" + unchecked},
      {"CONFIGWC.BBS refused",
       [](MemoryHost& b) {
         b.Put("FILEINFO.DAT", "");
         b.Put("CONFIGWC.BBS", Config("1.10 "));
         b.Fail(HostOp::kOpen, 1, EACCES, "CONFIGWC.BBS");
       },
       7, kConfigRefusedText,
       "/srv/board: CONFIGWC.BBS could not be opened: access denied\n" + unchecked},
      {"empty CONFIGWC.BBS", present(""), 2, kVersionNoticeText,
       "/srv/board: CONFIGWC.BBS: no record of version \"1.10 \" (the file holds no record)" +
           notRebuilt},
      {"another version", present(Config("1.10")), 15, kVersionNoticeText,
       "/srv/board: CONFIGWC.BBS: no record of version \"1.10 \" (last one: \"1.10\")" +
           notRebuilt},
      {"a version of other bytes", present(Config("1.1\"\x7F\xB0\\")), 15, kVersionNoticeText,
       "/srv/board: CONFIGWC.BBS: no record of version \"1.10 \" (last one: "
       "\"1.1\\\"\\x7F\\xB0\\\\\")" +
           notRebuilt},
  };
  for (const Case& c : cases) {
    for (bool oldList : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (oldList ? ", old list" : ", no old list"));
      ListRun run;
      MemoryHost& board = run.host;
      c.board(board);
      if (oldList) board.Put("ZEVEZOD.DAT", kOldList);
      board.environment["COMSPEC"] = "/bin/command";
      EXPECT_EQ(run.Run(), kNoListBuilt);
      EXPECT_EQ(WindowRow(run.console, c.row), WindowLine(15, c.notice));
      EXPECT_EQ(board.Get("ZEVEZOD.DAT"), oldList ? kOldList : "");
      EXPECT_EQ(board.files.count("zevezod.dat") + board.files.count("ZEVEZOD.DAT"), 1u);
      EXPECT_EQ(board.programsRun.size(), 0u);
      EXPECT_EQ(board.log, c.log);
    }
  }
}

TEST(InMemory, SummaryShowsVersionAndAreaCountAndRefusesOtherVersions) {
  struct Case {
    std::string version;
    int16_t areas;
    bool accepted;
    std::string areaText;
  };
  for (const Case& c : {Case{"1.10", 2, false, "2"}, Case{"1.10  ", 3, false, "3"},
                        Case{"1.1A ", 0, false, "0"}, Case{"1.10 ", -5, true, "-5"}}) {
    SCOPED_TRACE("[" + c.version + "]");
    ListRun run;
    run.host.Put("FILEINFO.DAT", "");
    run.host.Put("CONFIGWC.BBS", Config(c.version, c.areas));
    const Console& screen = run.console;
    EXPECT_EQ(run.Run(), c.accepted ? 0 : kNoListBuilt);
    EXPECT_EQ(WindowRow(screen, 12), WindowLine(10, "Wildcat Test Drive Version: " + c.version));
    EXPECT_EQ(WindowRow(screen, 13), WindowLine(10, "Total File areas: " + c.areaText));
    EXPECT_EQ(WindowRow(screen, 15),
              c.accepted ? WindowLine(10, kClosingMessage) : WindowLine(15, kVersionNoticeText));
    EXPECT_EQ(screen.CellAt(11, 14).attribute, 0x0F) << "the summary in high intensity";
  }
}

TEST(InMemory, TwoConfigurationRecordsShowTheLastOverTheFirst) {
  ListRun run;
  run.host.Put("FILEINFO.DAT", "");
  run.host.Put("CONFIGWC.BBS", Config("1.10 ", 2) + Config("X", 7));
  EXPECT_EQ(run.Run(), 0);
  // The second text overwrites the first from the same column; the rest of the first stays.
  EXPECT_EQ(WindowRow(run.console, 12), WindowLine(10, "Wildcat Test Drive Version: X.10 "));
  EXPECT_EQ(WindowRow(run.console, 13), WindowLine(10, "Total File areas: 7"));
  // The first record's version was accepted: no version notice.
  EXPECT_EQ(WindowRow(run.console, 15), WindowLine(10, kClosingMessage));
}

TEST(InMemory, ConfigurationFragmentEndsTheRunWithErrorHundred) {
  ListRun list;
  list.host.Put("FILEINFO.DAT", "");
  list.host.Put("CONFIGWC.BBS", Config("1.10 ") + std::string(100, 'x'));
  list.host.Put("ZEVEZOD.DAT", kOldList);
  ForkedRun run = list.RunToTheEnd(
      [&] { return WindowRow(list.console, 12) + "|" + list.host.Get("zevezod.dat"); });
  EXPECT_EQ(run.exitCode, 100);
  EXPECT_EQ(run.state, WindowLine(10, "Wildcat Test Drive Version: 1.10 ") + "|" + "<missing>");
  EXPECT_TRUE(run.output.starts_with("Runtime error 100 at ")) << run.output;
  EXPECT_TRUE(run.errors.ends_with(": CONFIGWC.BBS ends inside a record (run-time error 100)\n"))
      << run.errors;
}

TEST(InMemory, PhoneFileStates) {
  struct Case {
    const char* what;
    std::string phone;
    int openFault;  // errno of a failed open of PHONE.DAT, or 0
    int exitCode;
    bool phoneLine;
  };
  const Case cases[] = {
      {"missing", "", ENOENT, 0, false},
      {"empty", "", 0, 0, false},
      {"cut short",
       "\x01"
       "5551",
       0, 100, false},
      {"a record", EncodePhone("5550123456"), 0, 0, true},
      // setphone writes the one record; anything after it is no number anyone stored.
      {"a record and a piece", EncodePhone("5550123456") + "trailing", 0, 100, false},
      {"two records", EncodePhone("5550123456") + EncodePhone("5559999999"), 0, 100, false},
      {"too many open files", EncodePhone("5550123456"), EMFILE, 4, false},
      {"access denied", EncodePhone("5550123456"), EACCES, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListRun list;
    MemoryHost& board = list.host;
    board.Put("FILEINFO.DAT", "");
    board.Put("CONFIGWC.BBS", Config("1.10 ", 0));
    board.Put("ZEVEZOD.DAT", kOldList);
    if (c.openFault != ENOENT) board.Put("PHONE.DAT", c.phone);
    if (c.openFault) board.Fail(HostOp::kOpen, 1, c.openFault, "PHONE.DAT");
    ForkedRun run = list.RunToTheEnd([&] { return board.Get("ZEVEZOD.DAT"); });
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.exitCode != 0) {
      // Stopped at start-up: the old list is left as it was.
      EXPECT_EQ(run.state, kOldList);
      EXPECT_TRUE(run.output.starts_with("Runtime error ")) << run.output;
      EXPECT_NE(run.errors.find(": PHONE.DAT"), std::string::npos) << run.errors;
    } else {
      EXPECT_EQ(run.state.find("Phone: (555) 012-3456") != std::string::npos, c.phoneLine);
    }
  }
}

// The database is opened once: a new version renamed over it during the run does not reach
// the passes that follow, so the list comes from one version.
TEST(InMemory, EveryAreaPassReadsTheVersionOpenedAtTheStart) {
  Board board = SampleBoard();
  board.files.push_back({"GAME.ZIP", "01-01-93", "A game", "", "B", 1, 10, 0});
  ListRun run(board);
  Board newer = board;
  newer.files.push_back({"NEWGAME.ZIP", "01-01-93", "Another game", "", "B", 1, 10, 0});
  run.host.before = [&](MemoryHost& disk, HostOp op, const std::string& name, int nth) {
    // Before the second pass reads.
    if (op == HostOp::kRead && name == "FILEINFO.DAT" && nth == 2)
      disk.Put("FILEINFO.DAT", newer.FileInfoBytes());
  };
  EXPECT_EQ(run.Run(), 0);
  std::string list = run.List();
  EXPECT_NE(list.find("GAME.ZIP"), std::string::npos);
  EXPECT_EQ(list.find("NEWGAME.ZIP"), std::string::npos);
  EXPECT_TRUE(list.ends_with("total: 3\r\n"));
}

}  // namespace
