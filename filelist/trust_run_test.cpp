// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The real filelist in a board directory that others may write: links planted on the way to
// the board's files, pipes and devices under their names, a command interpreter planted in the
// board, an old list whose access the new one must not exceed, and two names for one board
// file. The test plays the other users' parts as root: it gives links to another user, makes
// second names of links itself, and runs filelist as another user through setpriv.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/process/board_names.h"
#include "testing/filelist/list_runs.h"

namespace {

constexpr uid_t kStranger = 4242;
constexpr gid_t kStrangersGroup = 4343;

// A board with a previous list, and a directory of root's elsewhere on the machine.
struct Machine {
  Machine() {
    EXPECT_TRUE(WriteBoard(SampleBoard(), board.path()));
    EXPECT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), kOldList));
  }
  RunResult Run(RunOptions options = NoComspec()) const {
    return RunProgram(KitProgram("filelist"), board.path(), options);
  }
  // filelist run as user and group `id`, with no other groups.
  RunResult RunAs(uid_t id, RunOptions options = NoComspec()) const {
    const std::string user = std::to_string(id);
    options.arguments.insert(options.arguments.begin(), {"--reuid=" + user, "--regid=" + user,
                                                         "--clear-groups", KitProgram("filelist")});
    return RunProgram("/usr/bin/setpriv", board.path(), options);
  }
  TempDir board;
  TempDir elsewhere;
};

// Options that preload the library that makes the system calls `calls` fail.
RunOptions Failing(const std::string& calls) {
  RunOptions options = NoComspec();
  options.environment = {{"LD_PRELOAD", KIT_FAILING_CALLS}, {"KIT_FAILING_CALLS", calls}};
  return options;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// Every symbolic link met on the way to a board file is followed only when it belongs to the
// user running filelist or to root and has a single name. Each row plants what a user of the
// machine could plant; the file it aims at stays as it was, and so does the previous list.
TEST(Links, OnlyTrustedLinksAreFollowedOnTheWayToAnyBoardFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user's part";
  struct Case {
    const char* what;
    std::function<bool(const Machine&)> plant;  // aims at elsewhere's "precious"
    int exitCode;
    std::string errors;  // for a run-time error; a notice is on window row 7 instead
    std::string notice;
  };
  auto linkedWay = [](const char* name) {
    // Root published the file through a directory of the board; a user then swapped the
    // directory for a link of theirs to one of root's.
    return [name](const Machine& m) {
      unlink(m.board.File(name).c_str());
      return symlink((std::string("pub/") + name).c_str(), m.board.File(name).c_str()) == 0 &&
             PlantLink(m.elsewhere.path(), m.board.File("pub"), kStranger) &&
             WriteBytes(m.elsewhere.File(name), "precious");
    };
  };
  const Case cases[] = {
      {"ZEVEZOD.DAT a second name of root's own link",
       [](const Machine& m) {
         unlink(m.board.File("ZEVEZOD.DAT").c_str());
         return symlink(m.elsewhere.File("precious").c_str(),
                        m.elsewhere.File("alternative").c_str()) == 0 &&
                SecondNameOfLink(m.elsewhere.File("alternative"), m.board.File("ZEVEZOD.DAT"));
       },
       5,
       "filelist: {board}: ZEVEZOD.DAT: is a symbolic link with more than one name, not followed "
       "(run-time error 5)\n",
       ""},
      {"ZEVEZOD.DAT through another user's link on the way", linkedWay("ZEVEZOD.DAT"), 5,
       "filelist: {board}: pub: is a symbolic link of another user, not followed (run-time error "
       "5)\n",
       ""},
      {"PHONE.DAT through another user's link on the way", linkedWay("PHONE.DAT"), 5,
       "filelist: {board}: pub: is a symbolic link of another user, not followed (run-time error "
       "5)\n",
       ""},
      {"PHONE.DAT root's own link in a board directory others may write",
       [](const Machine& m) {
         // Another user renamed root's link to the list here.
         unlink(m.board.File("PHONE.DAT").c_str());
         return chmod(m.board.path().c_str(), 0777) == 0 &&
                symlink(m.elsewhere.File("precious").c_str(), m.board.File("PHONE.DAT").c_str()) ==
                    0;
       },
       5,
       "filelist: {board}: PHONE.DAT: is a symbolic link in a directory others may write, not "
       "followed (run-time error 5)\n",
       ""},
      {"FILEINFO.DAT another user's link to a root-only database",
       [](const Machine& m) {
         unlink(m.board.File("FILEINFO.DAT").c_str());
         return PlantLink(m.elsewhere.File("precious"), m.board.File("FILEINFO.DAT"), kStranger);
       },
       1, "", kFileInfoRefusedText},
      {"CONFIGWC.BBS another user's link to a root-only configuration",
       [](const Machine& m) {
         unlink(m.board.File("CONFIGWC.BBS").c_str());
         return PlantLink(m.elsewhere.File("precious"), m.board.File("CONFIGWC.BBS"), kStranger);
       },
       1, "", kConfigRefusedText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    // Of record shape and root's alone: what a planted link would copy into the public list.
    ASSERT_TRUE(WriteBytes(m.elsewhere.File("precious"), SampleBoard().FileInfoBytes()));
    ASSERT_EQ(chmod(m.elsewhere.File("precious").c_str(), 0600), 0);
    ASSERT_TRUE(c.plant(m));
    const std::vector<std::string> before = Snapshot(m.elsewhere);
    RunResult run = m.Run();
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.notice.empty()) {
      EXPECT_EQ(run.errors, NamingBoard(c.errors, m.board.path()));
      EXPECT_TRUE(TranscriptLine(run.output, 26).starts_with("Runtime error 005 at "))
          << run.output;
    } else {
      EXPECT_EQ(FrameWindowRow(run.output, 7), WindowLine(15, c.notice));
    }
    EXPECT_EQ(Snapshot(m.elsewhere), before) << "nothing written where the links aim";
    struct stat info {};
    if (lstat(m.board.File("ZEVEZOD.DAT").c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      EXPECT_EQ(ReadFileBytes(m.board.File("ZEVEZOD.DAT")), kOldList);
    }
  }
}

// A pipe under a board file's name is refused from a look that opens nothing: no open with
// side effects (a device's), and no wait. inotify tells whether anything opened it.
TEST(NoRegularFile, IsNeverOpened) {
  struct Case {
    const char* name;
    int exitCode;
  };
  for (Case c : {Case{"FILEINFO.DAT", 1}, Case{"CONFIGWC.BBS", 1}, Case{"PHONE.DAT", 5},
                 Case{"ZEVEZOD.DAT", 5}}) {
    SCOPED_TRACE(c.name);
    Machine m;
    const std::string path = m.board.File(c.name);
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN), 0);
    RunOptions options = NoComspec();
    options.timeoutSeconds = 10;
    EXPECT_EQ(m.Run(options).exitCode, c.exitCode);
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the pipe was opened";
    close(watch);
  }
}

// A device node is looked at the same way: a tape drive would rewind at the open.
TEST(NoRegularFile, ADeviceIsNeverOpened) {
  Machine m;
  const std::string path = m.board.File("FILEINFO.DAT");
  ASSERT_EQ(unlink(path.c_str()), 0);
  if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "no device node can be made here: " << strerror(errno);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN), 0);
  RunResult run = m.Run();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(FrameWindowRow(run.output, 7), WindowLine(15, kFileInfoRefusedText));
  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the device was opened";
  close(watch);
}

// A COMSPEC without a slash is found in PATH as a shell finds it, except in the board
// directory (an empty entry, ".", or any relative one), where anyone may have planted it.
TEST(CommandInterpreter, WithoutASlashIsNeverTakenFromTheBoard) {
  struct Case {
    const char* what;
    bool inPath;
    std::string ran;  // ran.txt in the board afterwards
  };
  for (Case c : {Case{"found in PATH", true, "PATH\n"}, Case{"nowhere in PATH", false, ""}}) {
    SCOPED_TRACE(c.what);
    Machine m;
    mkdir(m.board.File("bin").c_str(), 0755);
    for (const char* planted : {"command.com", "bin/command.com"}) {
      ASSERT_EQ(rename(WriteRecordingInterpreter(m.board, "echo board >> ran.txt").c_str(),
                       m.board.File(planted).c_str()),
                0);
    }
    if (c.inPath) {
      ASSERT_EQ(rename(WriteRecordingInterpreter(m.elsewhere, "echo PATH >> ran.txt").c_str(),
                       m.elsewhere.File("command.com").c_str()),
                0);
    }
    RunOptions options = WithComspec("command.com");
    options.environment.push_back({"PATH", ":.:bin::" + m.elsewhere.path() + ":/usr/bin:/bin"});
    RunResult run = m.Run(options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFileBytes(m.board.File("ran.txt")), c.ran.empty() ? "<missing>" : c.ran);
  }
}

// The new list never lets more users at it than the old one did: set-user-ID bits are not
// carried over, and a mode or a group that cannot be kept where the new list would be more
// open ends the run with the previous list kept.
TEST(Access, TheNewListIsNeverMoreOpenThanTheOld) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user's part";
  const std::string moreOpen =
      "filelist: {board}: ZEVEZOD.DAT: the old file's owner, group or permissions could not be "
      "kept, and "
      "the new one would be more open (run-time error 5)\n";
  struct Case {
    const char* what;
    mode_t oldMode;
    bool asStranger;      // run by the list's owner, who is not in its group
    std::string failing;  // system calls made to fail
    int exitCode;
    std::string errors;
    mode_t newMode;  // after a run that built its list
  };
  const Case cases[] = {
      {"a set-user-ID old list", 04755, false, "", 0, "", 0755},
      {"a mode that cannot be set", 0640, false, "fchmod", 5, moreOpen, 0},
      {"a mode that cannot be set, the new one no more open", 0644, false, "fchmod", 0, "", 0644},
      {"a group that cannot be kept", 0640, true, "", 5, moreOpen, 0},
      {"a group that cannot be kept, given nothing", 0604, true, "", 0, "", 0604},
  };
  const mode_t umaskWas = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    const std::string list = m.board.File("ZEVEZOD.DAT");
    if (c.asStranger) {
      ASSERT_EQ(chown(m.board.path().c_str(), kStranger, kStranger), 0);
      ASSERT_EQ(chown(list.c_str(), kStranger, kStrangersGroup), 0);
    }
    ASSERT_EQ(chmod(list.c_str(), c.oldMode), 0);
    RunOptions options = c.failing.empty() ? NoComspec() : Failing(c.failing);
    RunResult run = c.asStranger ? m.RunAs(kStranger, options) : m.Run(options);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.errors, NamingBoard(c.errors, m.board.path()));
    if (c.exitCode == 0) {
      EXPECT_TRUE(ReadFileBytes(list).ends_with("total: 2\r\n"));
      EXPECT_EQ(ModeOf(list), c.newMode);
    } else {
      EXPECT_EQ(ReadFileBytes(list), kOldList);
      EXPECT_EQ(ModeOf(list), c.oldMode);
    }
    EXPECT_EQ(m.board.Entries(), BoardFilesAnd()) << "nothing left beside the list";
  }
  umask(umaskWas);
}

// The access ACL of a file, as getfacl prints it (numeric, without the header).
std::string AclOf(const std::string& path) {
  std::string command = "getfacl --omit-header --numeric '" + path + "' 2>/dev/null";
  std::string text;
  if (FILE* out = popen(command.c_str(), "r")) {
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
    if (pclose(out) != 0) text = "<no ACL>";
  }
  return text;
}

// A web server that reads the list through an ACL entry still reads the new one; a list that
// had none gets none from the directory's default ACL either.
TEST(Access, TheOldListsAccessAclIsCarried) {
  struct Case {
    const char* what;
    std::string setfacl;  // the arguments before the path
    bool onDirectory;
  };
  const Case cases[] = {
      {"an entry for the web server", "-m u:4242:r", false},
      {"a default ACL of the directory, none of the list", "-d -m u:4242:rw", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    const std::string list = m.board.File("ZEVEZOD.DAT");
    const std::string command =
        "setfacl " + c.setfacl + " '" + (c.onDirectory ? m.board.path() : list) + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
      GTEST_SKIP() << "this file system keeps no ACLs (setfacl failed): nothing to carry";
    const std::string before = AclOf(list);
    RunResult run = m.Run();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(ReadFileBytes(list).ends_with("total: 2\r\n"));
    EXPECT_EQ(AclOf(list), before);
    EXPECT_EQ(before.find("user:4242:") != std::string::npos, !c.onDirectory) << before;
  }
}

// A directory that cannot be synced after the rename leaves the new list in place, and says so.
TEST(Durability, ADirectoryNotSyncedAfterTheRenameSaysTheListIsInPlace) {
  Machine m;
  RunResult run = m.Run(Failing("fsync-directory"));
  EXPECT_EQ(run.exitCode, 160);
  EXPECT_EQ(run.errors, NamingBoard("filelist: {board}: ZEVEZOD.DAT: the new file is in place, "
                                    "but its directory could not be synced: an input/output "
                                    "error (run-time error 160)\n",
                                    m.board.path()));
  EXPECT_TRUE(TranscriptLine(run.output, 26).starts_with("Runtime error 160 at ")) << run.output;
  EXPECT_TRUE(ReadFileBytes(m.board.File("ZEVEZOD.DAT")).ends_with("total: 2\r\n"));
  EXPECT_EQ(m.board.Entries(), BoardFilesAnd());
}

// A list that cannot be made because its directory may not be written is reported against the
// directory, whether or not the old list itself may be written.
TEST(Directory, OneThatMayNotBeWrittenIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user's part";
  for (bool oldList : {false, true}) {
    SCOPED_TRACE(oldList ? "an old list the user may write" : "no old list");
    Machine m;
    ASSERT_EQ(chmod(m.board.path().c_str(), 0755), 0);
    if (oldList) {
      ASSERT_EQ(chmod(m.board.File("ZEVEZOD.DAT").c_str(), 0666), 0);
    } else {
      ASSERT_EQ(unlink(m.board.File("ZEVEZOD.DAT").c_str()), 0);
    }
    const std::vector<std::string> before = Snapshot(m.board);
    RunResult run = m.RunAs(kStranger);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.errors,
              NamingBoard("filelist: {board}: ZEVEZOD.DAT: a new file cannot be made in this "
                          "directory: access denied (run-time error 5)\n",
                          m.board.path()));
    EXPECT_EQ(Snapshot(m.board), before);
  }
}

// Two names in the board directory for one board file: nothing is guessed, drawn, written or
// run. A single name, in any case, is the file's.
TEST(Names, TwoForOneBoardFileEndTheRunBeforeAnything) {
  const std::string removeOne = "; remove one\n";
  const AnsweredCommandLine runs[] = {
      {"filelist",
       "",
       kNamesClash,
       "",
       "filelist: {board}: FILEINFO.DAT and fileinfo.dat both name the file database" + removeOne,
       {"fileinfo.dat"}},
      {"filelist",
       "",
       kNamesClash,
       "",
       "filelist: {board}: CONFIGWC.BBS and ConfigWC.bbs both name the configuration" + removeOne,
       {"ConfigWC.bbs"}},
      {"filelist",
       "",
       kNamesClash,
       "",
       "filelist: {board}: PHONE.DAT and phone.dat both name the phone number" + removeOne,
       {"phone.dat"}},
      {"filelist",
       "",
       kNamesClash,
       "",
       "filelist: {board}: ZEVEZOD.DAT and zevezod.dat both name the list" + removeOne,
       {"zevezod.dat"}},
      {"filelist",
       "",
       kNamesClash,
       "",
       "filelist: {board}: ZEVEZOD.DAT, Zevezod.Dat and zevezod.dat all name the list; remove all "
       "but "
       "one\n",
       {"zevezod.dat", "Zevezod.Dat"}},
      {"filelist",
       "-q",
       kNamesClash,
       "",
       "filelist: {board}: FILEINFO.DAT and fileinfo.dat both name the file database" + removeOne +
           "filelist: {board}: ZEVEZOD.DAT and zevezod.dat both name the list" + removeOne,
       {"fileinfo.dat", "zevezod.dat"}},
  };
  for (const AnsweredCommandLine& run : runs) ExpectAnswered(run);
}

TEST(Names, AnOldListKeepsItsOwnName) {
  Machine m;
  ASSERT_EQ(rename(m.board.File("ZEVEZOD.DAT").c_str(), m.board.File("ZevezOD.dat").c_str()), 0);
  EXPECT_EQ(m.Run().exitCode, 0);
  EXPECT_EQ(m.board.Entries(),
            (std::vector<std::string>{"CONFIGWC.BBS", "FILEINFO.DAT", "PHONE.DAT", "ZevezOD.dat"}));
  EXPECT_TRUE(ReadFileBytes(m.board.File("ZevezOD.dat")).ends_with("total: 2\r\n"));
}

// Anyone who may write the board directory can make files under the names a run of a known
// process id could give its unfinished files; none of them fails the run or is touched.
TEST(Names, PlantedForTheRunsOwnProcessNeverFailIt) {
  Machine m;
  RunOptions options = NoComspec();
  // The shell plants them for its own process id and then becomes filelist, keeping it.
  options.arguments = {"-c",
                       "for n in $(seq 0 99); do for f in ZEVEZOD.DAT list.txt; do "
                       "echo planted > .$f.$$-$n.tmp; done; done; exec \"$0\" --utf8 list.txt",
                       KitProgram("filelist")};
  RunResult run = RunProgram("/bin/sh", m.board.path(), options);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(ReadFileBytes(m.board.File("ZEVEZOD.DAT")).ends_with("total: 2\r\n"));
  EXPECT_TRUE(FileExists(m.board.File("list.txt")));
  int planted = 0;
  for (const std::string& entry : m.board.Entries())
    if (entry.ends_with(".tmp")) {
      EXPECT_EQ(ReadFileBytes(m.board.File(entry)), "planted\n") << entry;
      ++planted;
    }
  EXPECT_EQ(planted, 200) << "each planted file stays, and the run leaves none of its own";
}

// The board's delete command may really delete the old list: it keeps a second, hidden name
// until the new list is in place, so that no way the run can end leaves the board without a
// list, and no line calls a list kept that is not there.
TEST(DeleteCommand, NeverCostsTheOldList) {
  struct Case {
    const char* what;
    std::string then;     // what the command does after it deletes the list
    std::string failing;  // calls made to fail
    int exitCode;
    std::string errors;
  };
  const Case cases[] = {
      {"the rename fails", "", "renameat", 162,
       "filelist: {board}: ZEVEZOD.DAT: an input/output error (run-time error 162)\n"},
      {"the run is ended by SIGTERM", "kill -TERM $PPID", "", 143,
       "filelist: {board}: ended by signal TERM; the list was not rebuilt, the previous "
       "ZEVEZOD.DAT is kept\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    RunOptions options = c.failing.empty() ? NoComspec() : Failing(c.failing);
    options.environment.push_back(
        {"COMSPEC", WriteRecordingInterpreter(m.board, "rm -f ZEVEZOD.DAT; " + c.then)});
    options.unset.clear();
    RunResult run = m.Run(options);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    EXPECT_EQ(ReadFileBytes(m.board.File("calls.txt")), "[/C][delete][zevezod.dat]\n");
    EXPECT_EQ(ReadFileBytes(m.board.File("ZEVEZOD.DAT")), kOldList);
    EXPECT_EQ(m.board.Entries(), BoardFilesAnd({"calls.txt", "interpreter.sh"}));
    EXPECT_EQ(run.errors, NamingBoard(c.errors, m.board.path()));
  }
}

// A run killed while the command had taken the list's name leaves the list under its second
// name only; the next run gives it back before anything else, here one that keeps the list.
TEST(DeleteCommand, ARunKilledMeanwhileLeavesTheListToTheNext) {
  Machine m;
  RunOptions options = NoComspec();
  options.environment.push_back(
      {"COMSPEC", WriteRecordingInterpreter(m.board, "rm -f ZEVEZOD.DAT; kill -KILL $PPID")});
  options.unset.clear();
  EXPECT_EQ(m.Run(options).exitCode, 128 + SIGKILL);
  EXPECT_FALSE(FileExists(m.board.File("ZEVEZOD.DAT")));
  ASSERT_EQ(unlink(m.board.File("FILEINFO.DAT").c_str()), 0);
  RunResult next = m.Run();
  EXPECT_EQ(next.exitCode, 1);
  EXPECT_EQ(ReadFileBytes(m.board.File("ZEVEZOD.DAT")), kOldList);
  EXPECT_EQ(m.board.Entries(), (std::vector<std::string>{"CONFIGWC.BBS", "PHONE.DAT", "ZEVEZOD.DAT",
                                                         "calls.txt", "interpreter.sh"}));
}

// Where the old list cannot be given a second name, the command is not run, and a line says why.
TEST(DeleteCommand, IsNotRunWhereTheListCannotHaveASecondName) {
  Machine m;
  RunOptions options = Failing("link");
  options.environment.push_back(
      {"COMSPEC", WriteRecordingInterpreter(m.board, "rm -f ZEVEZOD.DAT")});
  options.unset.clear();
  RunResult run = m.Run(options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(FileExists(m.board.File("calls.txt")));
  EXPECT_TRUE(ReadFileBytes(m.board.File("ZEVEZOD.DAT")).ends_with("total: 2\r\n"));
  EXPECT_EQ(run.errors,
            NamingBoard("filelist: {board}: ZEVEZOD.DAT: the delete command was not run, since the "
                        "old file could not be given a second name to stay reachable until the new "
                        "one is in place: operation not permitted\n",
                        m.board.path()));
}

}  // namespace
