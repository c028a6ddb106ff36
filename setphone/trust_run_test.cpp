// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The real setphone in a board directory that others may write: links planted on the way to
// PHONE.DAT, two names for it, and a command interpreter planted where a relative COMSPEC
// would find it in the board. The test plays the other users' parts as root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/process/board_names.h"
#include "testing/test_support.h"
#include "tools/board_writer.h"

namespace {

constexpr uid_t kStranger = 4242;

RunOptions TenDigits() {
  RunOptions options = NoComspec();
  options.input = "5551234567";
  return options;
}

// Root's own link followed by a second name anyone could have made, or a user's link on the
// way to the file root's link names: neither is followed, and what they aim at stays.
TEST(Links, OnlyTrustedLinksAreFollowedOnTheWayToPhoneDat) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user's part";
  struct Case {
    const char* what;
    std::function<bool(const TempDir& board, const TempDir& elsewhere)> plant;
    std::string errors;
  };
  const Case cases[] = {
      {"a second name of root's own link",
       [](const TempDir& board, const TempDir& elsewhere) {
         return symlink(elsewhere.File("precious").c_str(),
                        elsewhere.File("alternative").c_str()) == 0 &&
                SecondNameOfLink(elsewhere.File("alternative"), board.File("PHONE.DAT"));
       },
       "setphone: {board}: PHONE.DAT: is a symbolic link with more than one name, not followed "
       "(run-time error 5)\n"},
      {"another user's link on the way",
       [](const TempDir& board, const TempDir& elsewhere) {
         return symlink("pub/precious", board.File("PHONE.DAT").c_str()) == 0 &&
                PlantLink(elsewhere.path(), board.File("pub"), kStranger);
       },
       "setphone: {board}: pub: is a symbolic link of another user, not followed (run-time error "
       "5)\n"},
      {"root's link to the published list, renamed to PHONE.DAT by a user who may write the board",
       [](const TempDir& board, const TempDir& elsewhere) {
         return chmod(board.path().c_str(), 0777) == 0 &&
                symlink(elsewhere.File("precious").c_str(), board.File("ZEVEZOD.DAT").c_str()) ==
                    0 &&
                rename(board.File("ZEVEZOD.DAT").c_str(), board.File("PHONE.DAT").c_str()) == 0;
       },
       "setphone: {board}: PHONE.DAT: is a symbolic link in a directory others may write, not "
       "followed (run-time error 5)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board, elsewhere;
    ASSERT_TRUE(WriteBytes(elsewhere.File("precious"), "root's own"));
    ASSERT_TRUE(c.plant(board, elsewhere));
    RunResult run = RunProgram(KitProgram("setphone"), board.path(), TenDigits());
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.errors, NamingBoard(c.errors, board.path()));
    EXPECT_EQ(ReadFileBytes(elsewhere.File("precious")), "root's own");
  }
}

TEST(Names, TwoForPhoneDatEndTheRunBeforeAnything) {
  ExpectAnswered(
      {"setphone",
       "",
       kNamesClash,
       "",
       "setphone: {board}: PHONE.DAT and phone.dat both name the phone number; remove one\n",
       {"phone.dat"}});
}

TEST(Names, PhoneDatKeepsItsOwnName) {
  TempDir board;
  ASSERT_TRUE(WriteBytes(board.File("Phone.Dat"), EncodePhone("5559999999")));
  EXPECT_EQ(RunProgram(KitProgram("setphone"), board.path(), TenDigits()).exitCode, 0);
  EXPECT_EQ(board.Entries(), std::vector<std::string>{"Phone.Dat"});
  EXPECT_EQ(ReadFileBytes(board.File("Phone.Dat")), EncodePhone("5551234567"));
}

// setphone takes the board's hold while it stores the number: with another run holding the
// board longer than it waits, the number is not stored and the run ends with exit code 75.
TEST(BoardHeld, TheNumberIsNotStoredWhileAnotherRunHoldsTheBoard) {
  TempDir board;
  ASSERT_TRUE(WriteBytes(board.File("PHONE.DAT"),
                         "\x01"
                         "5559876543"));
  const int held = open(board.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  RunOptions options = TenDigits();
  options.arguments = {"--wait=1"};
  RunResult run = RunProgram(KitProgram("setphone"), board.path(), options);
  close(held);
  EXPECT_EQ(run.exitCode, 75);
  EXPECT_EQ(run.errors,
            NamingBoard("setphone: {board}: another run is working on this board; waiting up to 1 "
                        "second\nsetphone: {board}: another run was still working on this board "
                        "after 1 second; the number was not stored\n",
                        board.path()));
  EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")),
            "\x01"
            "5559876543");
  EXPECT_EQ(board.Entries(), std::vector<std::string>{"PHONE.DAT"});
  // Once the board is free, the number is stored.
  EXPECT_EQ(RunProgram(KitProgram("setphone"), board.path(), TenDigits()).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")),
            "\x01"
            "5551234567");
}

// A relative COMSPEC with a slash is taken in the directory the program was started in, not in
// the board that -C enters, where whoever may write the board could have planted it. Both
// programs start their delete command by the same host: each is run with the old file there.
TEST(CommandInterpreter, ARelativePathIsTakenWhereTheProgramStarted) {
  struct Case {
    const char* program;
    std::string input;  // the keys
  };
  for (const Case& c : {Case{"filelist", ""}, Case{"setphone", "5551234567"}}) {
    SCOPED_TRACE(c.program);
    TempDir start, board;
    ASSERT_TRUE(WriteBoard(SampleBoard(), board.path()));
    ASSERT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), "the previous list\r\n"));
    for (const TempDir* dir : {&start, &board}) {
      const std::string mark = dir == &start ? "started" : "board";
      ASSERT_EQ(mkdir(dir->File("bin").c_str(), 0755), 0);
      ASSERT_EQ(rename(WriteRecordingInterpreter(*dir, "echo " + mark + " >> ran.txt").c_str(),
                       dir->File("bin/cmd").c_str()),
                0);
    }
    RunOptions options = WithComspec("bin/cmd");
    options.input = c.input;
    options.arguments = {"-C", board.path()};
    RunResult run = RunProgram(KitProgram(c.program), start.path(), options);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(ReadFileBytes(board.File("ran.txt")), "started\n") << "run in the board directory";
    EXPECT_FALSE(FileExists(start.File("ran.txt")));
  }
}

}  // namespace
