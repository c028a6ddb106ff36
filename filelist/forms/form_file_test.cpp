// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// A form's FILE is checked wherever the board is and however the FILE reaches it: in a board
// directory whose path is too long for the kernel, through a bind mount of the board, and into
// /dev or /proc, which hold streams and no files. A refused run is exit 2 with a line naming
// the board, the board byte for byte as it was; the FILE's bytes are shown escaped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "testing/filelist/form_runs.h"

namespace {

struct Refusal {
  std::vector<std::string> arguments;
  std::string line;  // standard error after "filelist: BOARD: "
};

// Every file of the deepest directory, by name.
std::map<std::string, std::string> Files(const DeepDirectory& deep) {
  std::map<std::string, std::string> files;
  for (const std::string& name : deep.Entries()) files[name] = deep.Read(name);
  return files;
}

// Reached through one -C per link of a chain longer than a path may be, the board's own files
// are still told from a form's (any case of their names, one FILE for two forms), and the
// forms are still written.
TEST(FormFile, IsCheckedInABoardDeeperThanAPathMayBeLong) {
  TempDir top;
  DeepDirectory deep(top);
  ASSERT_TRUE(deep.made());
  const Board board = SampleBoard();
  ASSERT_TRUE(deep.Write("FILEINFO.DAT", board.FileInfoBytes()));
  ASSERT_TRUE(deep.Write("CONFIGWC.BBS", board.ConfigBytes()));
  ASSERT_TRUE(deep.Write("PHONE.DAT", EncodePhone(board.phone)));
  ASSERT_TRUE(deep.Write("ZEVEZOD.DAT", kOldList));
  const Refusal refusals[] = {
      {{"--utf8", "FILEINFO.DAT", "--html", "CONFIGWC.BBS", "--json", "PHONE.DAT"},
       "--utf8 FILEINFO.DAT: is the board's FILEINFO.DAT"},
      {{"--json", "PHONE.DAT"}, "--json PHONE.DAT: is the board's PHONE.DAT"},
      {{"--utf8", "zevezod.dat"}, "--utf8 zevezod.dat: is the board's ZEVEZOD.DAT"},
      {{"--utf8", "list.txt", "--html", "./list.txt"},
       "--html ./list.txt: is also the file of --utf8"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.line);
    const std::map<std::string, std::string> before = Files(deep);
    RunOptions options = NoComspec();
    options.arguments = deep.Arguments();
    options.arguments.insert(options.arguments.end(), r.arguments.begin(), r.arguments.end());
    RunResult run = RunProgram(KitProgram("filelist"), top.path(), options);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "filelist: " + deep.Path() + ": " + r.line + "\n");
    EXPECT_EQ(Files(deep), before) << "the board is byte for byte as it was";
  }

  RunOptions options = NoComspec();
  options.arguments = deep.Arguments();
  options.arguments.insert(options.arguments.end(), {"-q", "--utf8", "list.txt"});
  RunResult run = RunProgram(KitProgram("filelist"), top.path(), options);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(deep.Read("ZEVEZOD.DAT").ends_with("total: 2\r\n"));
  EXPECT_TRUE(deep.Read("list.txt").ends_with("total: 2\n"));
  EXPECT_EQ(deep.Entries(), BoardFilesAnd({"list.txt"}));
}

// Through a bind mount the board directory has a second path; a FILE on it is the same
// directory's, by device and inode, whether the file named is there yet or not.
TEST(FormFile, OnABindMountOfTheBoardIsInTheBoard) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
  // A mount namespace of this test process alone: the bind mount goes with it.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace of its own can be made here: " << std::strerror(errno);
  TempDir board, view;
  ASSERT_TRUE(WriteBoard(SampleBoard(), board.path()));
  ASSERT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), kOldList));
  ASSERT_EQ(unlink(board.File("PHONE.DAT").c_str()), 0) << "a board without a phone number";
  const std::string mounted = view.File("bind");
  ASSERT_EQ(mkdir(mounted.c_str(), 0755), 0);
  ASSERT_EQ(mount(board.path().c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr), 0)
      << std::strerror(errno);
  const Refusal refusals[] = {
      {{"--utf8", mounted + "/PHONE.DAT"},
       "--utf8 " + mounted + "/PHONE.DAT: is the board's PHONE.DAT"},
      {{"--html", mounted + "/zevezod.dat"},
       "--html " + mounted + "/zevezod.dat: is the board's ZEVEZOD.DAT"},
      {{"--utf8", "list.txt", "--zip", mounted + "/list.txt"},
       "--zip " + mounted + "/list.txt: is also the file of --utf8"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.line);
    const std::vector<std::string> before = Snapshot(board);
    RunOptions options = NoComspec();
    options.arguments = r.arguments;
    RunResult run = RunProgram(KitProgram("filelist"), board.path(), options);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, NamingBoard("filelist: {board}: " + r.line + "\n", board.path()));
    EXPECT_EQ(Snapshot(board), before) << "the board is byte for byte as it was";
  }
  EXPECT_EQ(umount2(mounted.c_str(), MNT_DETACH), 0);
}

// /dev/stdout, /dev/stderr and /proc/self/fd/N lead to whatever the descriptor is open on (a
// log the output is appended to, a pipe): a form is never written there, nor by a link to
// them; the log is the same file afterwards, with the same bytes.
TEST(FormFile, IntoDevOrProcIsRefusedAsAStream) {
  TempDir board, elsewhere;
  ASSERT_TRUE(WriteBoard(SampleBoard(), board.path()));
  ASSERT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), kOldList));
  ASSERT_TRUE(WriteBytes(board.File("log"), "the log so far\n"));
  // Not in the board, whose snapshot would read this test's own standard output through it.
  const std::string out = elsewhere.File("out");
  ASSERT_EQ(symlink("/dev/stdout", out.c_str()), 0);
  struct stat log;
  ASSERT_EQ(stat(board.File("log").c_str(), &log), 0);
  const char* kStream = ": a form is written to a file, not to a stream";
  struct Case {
    std::vector<std::string> arguments;
    bool outputToLog;  // else a pipe
  };
  const Case cases[] = {
      {{"--utf8", "/dev/stdout"}, true},     {{"--html", "/dev/stderr"}, true},
      {{"--json", "/proc/self/fd/1"}, true}, {{"--zip", out}, true},
      {{"--utf8", "/dev/stdout"}, false},    {{"--utf8", "/proc/self/fd/0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back() + (c.outputToLog ? " > log" : " | pipe"));
    const std::vector<std::string> before = Snapshot(board);
    RunOptions options = NoComspec();
    options.arguments = c.arguments;
    if (c.outputToLog) options.outputFile = board.File("log");
    RunResult run = RunProgram(KitProgram("filelist"), board.path(), options);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, NamingBoard("filelist: {board}: " + c.arguments[0] + " " +
                                          c.arguments[1] + kStream + "\n",
                                      board.path()));
    EXPECT_EQ(Snapshot(board), before) << "the board, the log with it, is as it was";
    struct stat now;
    ASSERT_EQ(stat(board.File("log").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, log.st_ino) << "the log is the same file";
  }
}

// A FILE's bytes reach standard error as board text does: a control byte as \xNN, a backslash
// doubled, in the refusal before the run and in a run-time error alike.
TEST(FormFile, ControlBytesOfItsNameAreEscaped) {
  TempDir board;
  ASSERT_TRUE(WriteBoard(SampleBoard(), board.path()));
  ASSERT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), kOldList));
  ASSERT_EQ(mkfifo(board.File("pipe\x1b]0;owned\x07").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string errors;  // the end of standard error
  };
  const Case cases[] = {
      {{"--utf8", "gone\x1b[2J\\/list.txt"},
       2,
       ": --utf8 gone\\x1B[2J\\\\/list.txt: its directory cannot be used: not found\n"},
      {{"--utf8", "www\r\n/list.txt"},
       2,
       ": --utf8 www\\x0D\\x0A/list.txt: its directory cannot be used: not found\n"},
      {{"--html", "pipe\x1b]0;owned\x07"},
       5,
       ": pipe\\x1B]0;owned\\x07: is not a regular file (run-time error 5)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    RunOptions options = NoComspec();
    options.arguments = c.arguments;
    RunResult run = RunProgram(KitProgram("filelist"), board.path(), options);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.errors.ends_with(c.errors)) << run.errors;
    EXPECT_EQ(run.errors.find('\x1b'), std::string::npos);
    EXPECT_EQ(ReadFileBytes(board.File("ZEVEZOD.DAT")), kOldList);
  }
}

}  // namespace
