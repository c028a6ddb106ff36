// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The real host's walk from a name to a file, which locates a name for a check as it opens or
// replaces it for the run, at any depth; and its command interpreter: the child program
// starts with the signal dispositions this program found at its own start, whatever the
// program does with them meanwhile, and a relative program path is taken where the program
// started.
#include "platform/host/system_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/error.h"
#include "platform/runtime/signals.h"
#include "testing/test_support.h"
#include "tools/board_writer.h"

namespace {

// The signals this process ignores, from its /proc status line, as "SigIgn: <mask>". The C
// library's own signals, between the classic and the real-time ones, are left out: starting a
// program leaves them ignored whatever this program does.
std::string IgnoredSignals(const std::string& status) {
  std::istringstream lines(status);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with("SigIgn:")) continue;
    unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    for (int sig = 32; sig < SIGRTMIN; ++sig) mask &= ~(1ULL << (sig - 1));
    char text[64];
    std::snprintf(text, sizeof text, "SigIgn: %016llx", mask);
    return text;
  }
  return "<none>";
}

// Starts `cat /proc/self/status` as the command interpreter is started and tells whether it
// was given the ignored signals found at start-up. The directory it writes to is gone before
// the caller ends the process.
bool AChildGetsTheSignalsFoundAtStartUp() {
  std::string found = IgnoredSignals(ReadFileBytes("/proc/self/status"));
  InstallSignalHandlers();
  TempDir dir;
  std::string copy = dir.File("status");
  // The shell execs cat in its own process: what cat sees is what the child was given.
  SystemHost().RunProgram("/bin/sh", {"-c", "exec cat /proc/self/status > \"$0\"", copy});
  std::string given = IgnoredSignals(ReadFileBytes(copy));
  std::fprintf(stderr, "found %s, given %s\n", found.c_str(), given.c_str());
  return given == found;
}

// The dispositions found at start-up are kept by the first InstallSignalHandlers of a process,
// so the test runs in a fresh copy of the test program.
TEST(RunProgram, AChildProgramStartsWithTheDispositionsFoundAtStartUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Left ignored by whoever started the program, as nohup or a shell's background job.
        signal(SIGHUP, SIG_IGN);
        signal(SIGQUIT, SIG_IGN);
        signal(SIGUSR2, SIG_IGN);
        std::exit(AChildGetsTheSignalsFoundAtStartUp() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "found");
}

// The current directory for as long as it lives: `fd`, or `path`.
class InDirectory {
 public:
  explicit InDirectory(int fd) : previous_(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    entered_ = previous_ >= 0 && fchdir(fd) == 0;
  }
  explicit InDirectory(const std::string& path)
      : previous_(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    entered_ = previous_ >= 0 && chdir(path.c_str()) == 0;
  }
  ~InDirectory() {
    if (previous_ < 0) return;
    EXPECT_EQ(fchdir(previous_), 0);
    close(previous_);
  }
  bool entered() const { return entered_; }

 private:
  int previous_;
  bool entered_ = false;
};

FileId IdOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return {info.st_dev, info.st_ino};
}

// What Open finds under `name`: which file, or the failure.
Status Opened(Host& host, const std::string& name, FileId& id) {
  std::unique_ptr<ReadableFile> file;
  Status opened = host.Open(name, Access::kRead, file);
  if (!opened.ok()) return opened;
  FileStamp stamp;
  Status stamped = file->Stamp(stamp);
  id = {stamp.device, stamp.inode};
  return stamped;
}

// Where a name leads: the directory that holds it and its name there, by identity, links
// followed under the link rule, "." and ".." as the kernel takes them; and Open goes exactly
// there, or fails exactly as Locate does.
TEST(Walk, LocateFindsWhatOpenOpensAndFailsAsItFails) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("www").c_str(), 0755), 0);
  ASSERT_TRUE(WriteBytes(dir.File("www/list.txt"), "list"));
  ASSERT_EQ(symlink("www/list.txt", dir.File("relative").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("relative").c_str(), dir.File("chain").c_str()), 0);
  ASSERT_EQ(symlink("www/new.txt", dir.File("dangling").c_str()), 0);
  ASSERT_EQ(link(dir.File("www/list.txt").c_str(), dir.File("hard").c_str()), 0);
  ASSERT_EQ(symlink("www", dir.File("wwwlink").c_str()), 0);
  ASSERT_EQ(symlink(".", dir.File("here").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", dir.File("nothing").c_str()), 0);
  ASSERT_EQ(symlink("loop", dir.File("loop").c_str()), 0);
  ASSERT_TRUE(WriteBytes(dir.File("plain"), "x"));
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_TRUE(PlantLink("www/list.txt", dir.File("foreign"), 4242));
  }
  const std::string top = dir.path(), www = top + "/www";

  struct Case {
    std::string name;
    int code;               // of the status
    std::string directory;  // that holds it
    std::string base;       // its name there
    std::string file;       // what it is; empty: nothing yet
    bool isDirectory = false;
  };
  const std::string absolute = dir.File("www/list.txt");
  std::vector<Case> cases = {
      {"www/list.txt", 0, www, "list.txt", www + "/list.txt"},
      {absolute, 0, www, "list.txt", www + "/list.txt"},
      {"relative", 0, www, "list.txt", www + "/list.txt"},
      {"chain", 0, www, "list.txt", www + "/list.txt"},
      {"hard", 0, top, "hard", www + "/list.txt"},
      {"dangling", 0, www, "new.txt", ""},
      {"wwwlink/../www/./list.txt", 0, www, "list.txt", www + "/list.txt"},
      {"wwwlink/new.txt", 0, www, "new.txt", ""},
      {"here/here/plain", 0, top, "plain", top + "/plain"},
      {"www", 0, top, "www", www, true},
      {"wwwlink", 0, top, "www", www, true},
      {"www/", 0, top, "www", www, true},
      {"www/..", 0, www, "..", top, true},
      {".", 0, top, ".", top, true},
      {"here", 0, top, ".", top, true},
      {"missing/x.html", kFileNotFound, "", "", ""},
      {"plain/x.html", kPathNotFound, "", "", ""},
      {"plain/", kPathNotFound, "", "", ""},
      {"newdir/", kFileNotFound, "", "", ""},
      {"loop", kPathNotFound, "", "", ""},
  };
  if (root) cases.push_back({"foreign", kAccessDenied, "", "", ""});
  InDirectory board(top);
  ASSERT_TRUE(board.entered());
  SystemHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Location where;
    const Status located = host.Locate(c.name, where);
    FileId opened;
    const Status open = Opened(host, c.name, opened);
    EXPECT_EQ(located.code(), c.code);
    EXPECT_FALSE(where.amongDevices);
    if (c.code != 0) {
      EXPECT_EQ(open.code(), located.code()) << "Open fails as Locate does";
      EXPECT_EQ(open.cause(), located.cause());
      EXPECT_EQ(open.subject(), located.subject());
      continue;
    }
    EXPECT_EQ(where.directory, IdOf(c.directory));
    EXPECT_EQ(where.base, c.base);
    EXPECT_EQ(where.exists, !c.file.empty());
    EXPECT_EQ(where.isDirectory, c.isDirectory);
    if (c.file.empty()) {
      EXPECT_EQ(open.code(), kFileNotFound);
      continue;
    }
    EXPECT_EQ(where.file, IdOf(c.file));
    if (c.isDirectory) {
      EXPECT_EQ(open.code(), kAccessDenied) << "a directory is no regular file";
    } else {
      EXPECT_TRUE(open.ok()) << open.cause();
      EXPECT_EQ(opened, where.file) << "Open opens what Locate found";
    }
  }
  if (root) {
    Location where;
    EXPECT_TRUE(RefusedByLinkRule(host.Locate("foreign", where)));
  }

  // One file by any of its names; one place for a new file by any way to it.
  Location list, linked, second, dangling, made, other;
  ASSERT_TRUE(host.Locate("www/list.txt", list).ok());
  ASSERT_TRUE(host.Locate("chain", linked).ok());
  ASSERT_TRUE(host.Locate("hard", second).ok());
  ASSERT_TRUE(host.Locate("dangling", dangling).ok());
  ASSERT_TRUE(host.Locate("wwwlink/new.txt", made).ok());
  ASSERT_TRUE(host.Locate("www/other.txt", other).ok());
  EXPECT_TRUE(SameFile(list, linked));
  EXPECT_TRUE(SameFile(list, second)) << "another name of the same file";
  EXPECT_TRUE(SameFile(dangling, made)) << "the same name where neither is yet";
  EXPECT_FALSE(SameFile(list, made));
  EXPECT_FALSE(SameFile(made, other));
}

// A name that leads into /dev or /proc, by any way, is among the devices: the walk goes no
// further (a process's descriptors lead anywhere, or to a pipe that is no file).
TEST(Walk, ANameThatLeadsAmongTheDevicesStopsThere) {
  TempDir dir;
  ASSERT_EQ(symlink("/dev/stdout", dir.File("out").c_str()), 0);
  ASSERT_EQ(symlink("/proc/self/fd", dir.File("fds").c_str()), 0);
  InDirectory board(dir.path());
  ASSERT_TRUE(board.entered());
  SystemHost host;
  for (const char* name : {"/dev/stdout", "/dev/stderr", "/dev/null", "/proc/self/fd/1",
                           "/proc/self/fd/2", "/dev/pts/new.txt", "out", "fds/1", "/proc/x"}) {
    SCOPED_TRACE(name);
    Location where;
    const Status located = host.Locate(name, where);
    EXPECT_TRUE(located.ok()) << located.cause();
    EXPECT_TRUE(where.amongDevices);
  }
  Location itself;
  ASSERT_TRUE(host.Locate(".", itself).ok());
  EXPECT_FALSE(itself.amongDevices);
}

// A board directory deeper than a path may be long: every name in it is located and opened,
// by the walk that holds each directory on the way, and the board is named by its whole path.
TEST(Walk, WorksInADirectoryWhosePathIsTooLongForTheKernel) {
  TempDir top;
  DeepDirectory deep(top);
  ASSERT_TRUE(deep.made());
  ASSERT_TRUE(deep.Write("FILEINFO.DAT", "records"));
  ASSERT_EQ(mkdirat(deep.fd(), "www", 0755), 0);
  ASSERT_EQ(symlinkat("FILEINFO.DAT", deep.fd(), "linked"), 0);
  InDirectory board(deep.fd());
  ASSERT_TRUE(board.entered());
  SystemHost host;
  EXPECT_EQ(host.BoardDirectory(), deep.Path());
  Location here, database, linked, page;
  ASSERT_TRUE(host.Locate(".", here).ok());
  ASSERT_TRUE(host.Locate("FILEINFO.DAT", database).ok());
  ASSERT_TRUE(host.Locate("linked", linked).ok());
  ASSERT_TRUE(host.Locate("www/../www/page.html", page).ok());
  struct stat info;
  ASSERT_EQ(fstat(deep.fd(), &info), 0);
  EXPECT_EQ(here.file, (FileId{info.st_dev, info.st_ino}));
  EXPECT_EQ(database.directory, here.file);
  EXPECT_TRUE(SameFile(database, linked));
  EXPECT_FALSE(page.exists);
  EXPECT_NE(page.directory, here.file);
  FileId opened;
  EXPECT_TRUE(Opened(host, "linked", opened).ok());
  EXPECT_EQ(opened, database.file);
}

// Writes an executable shell script `path` that appends `mark` and a line end to `record`.
void WriteMarker(const std::string& path, const std::string& mark, const std::string& record) {
  ASSERT_TRUE(WriteBytes(path, "#!/bin/sh\necho " + mark + " >> '" + record + "'\n"));
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// A command without a slash is looked up in PATH as a shell does, except in the current
// directory, the board's, where anyone may have planted it: empty entries, "." and every
// relative entry are passed over, and so is a file that may not be run.
TEST(RunProgram, ACommandWithoutASlashIsLookedUpInPathButNeverInTheBoard) {
  TempDir board, bin, plain;
  const std::string record = board.File("ran.txt");
  ASSERT_EQ(mkdir(board.File("relative").c_str(), 0755), 0);
  for (const char* planted : {"tool", "relative/tool", "sh"})
    WriteMarker(board.File(planted), "board", record);
  WriteMarker(bin.File("tool"), "PATH", record);
  ASSERT_TRUE(WriteBytes(plain.File("tool"), "#!/bin/sh\necho not runnable >> ran.txt\n"));
  struct Case {
    const char* path;  // PATH; null: unset
    std::string command;
    std::vector<std::string> arguments;
    std::string ran;
  };
  const std::string found = ":.:relative::" + plain.path() + ":" + bin.path();
  const Case cases[] = {
      {found.c_str(), "tool", {}, "PATH\n"},
      {".:relative:", "tool", {}, "<missing>"},
      // The system's default path: a shell, but never the one in the board.
      {nullptr, "sh", {"-c", "echo default >> ran.txt"}, "default\n"},
  };
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(board.path().c_str()), 0);
  const char* pathWas = std::getenv("PATH");
  const std::string savedPath = pathWas ? pathWas : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "PATH unset");
    unlink(record.c_str());
    if (c.path) {
      setenv("PATH", c.path, 1);
    } else {
      unsetenv("PATH");
    }
    SystemHost().RunProgram(c.command, c.arguments);
    EXPECT_EQ(ReadFileBytes(record), c.ran);
  }
  if (pathWas) setenv("PATH", savedPath.c_str(), 1);
  ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
