// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The board's files: the real host on real files in a board directory of their own, and the
// record and list files on top of it and of the in-memory host.
#include "platform/host/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "platform/host/system_host.h"
#include "platform/runtime/error.h"
#include "platform/runtime/halt.h"
#include "platform/runtime/signals.h"
#include "testing/memory_host.h"
#include "testing/test_support.h"
#include "tools/board_writer.h"

namespace {

// Whether `entry` is the name of an unfinished version of `base` made by process `pid`:
// ".BASE.PID-" and 16 hexadecimal digits, ".tmp".
bool IsUnfinishedNameOf(const std::string& entry, const std::string& base, pid_t pid) {
  const std::string prefix = "." + base + "." + std::to_string(pid) + "-";
  const std::string digits = entry.substr(std::min(prefix.size(), entry.size()), 16);
  return entry.size() == prefix.size() + 16 + 4 && entry.starts_with(prefix) &&
         entry.ends_with(".tmp") &&
         digits.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Tests that work in a board directory of their own, as the programs do.
class BoardDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(board_.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }

  // Begins a replacement of `name`, writes `text` and commits it.
  Status Replace(const std::string& name, const std::string& text) {
    std::unique_ptr<Replacement> file;
    Status status = host_.BeginReplacement(name, file);
    if (status.ok()) status = file->Write(text.data(), text.size());
    if (status.ok()) status = file->Commit();
    return status;
  }

  TempDir board_;
  SystemHost host_;
  char previous_[4096];
};

TEST_F(BoardDirectory, NamesMatchWithoutRegardToCaseAndANewFileIsUpperCase) {
  EXPECT_EQ(host_.MatchFileName("zevezod.dat"), "ZEVEZOD.DAT") << "nothing there: a new file";
  ASSERT_TRUE(WriteBytes("ZevezoD.dat", ""));
  EXPECT_EQ(host_.MatchFileName("zevezod.dat"), "ZevezoD.dat") << "a file keeps its own name";
  // Two names for one file: refused before a run (OneNamePerBoardFile); should the second
  // appear during one, the first in byte order.
  ASSERT_TRUE(WriteBytes("ZEVEZOD.DAT", ""));
  EXPECT_EQ(host_.MatchFileName("zevezod.dat"), "ZEVEZOD.DAT");
  EXPECT_EQ(NamesAmong("zevezod.dat", host_.BoardNames()),
            (std::vector<std::string>{"ZEVEZOD.DAT", "ZevezoD.dat"}));
  EXPECT_EQ(host_.MatchFileName("www/list.txt"), "www/list.txt") << "a path is no board name";
}

TEST_F(BoardDirectory, RecordsAreReadWholeAndAFragmentIsErrorHundred) {
  ASSERT_TRUE(WriteBytes("data",
                         "abcdefghij"
                         "klm"));  // three-byte records, one byte over
  RecordFile file;
  ASSERT_TRUE(file.Open(host_, "data", 3, Access::kRead).ok());
  std::string seen;
  uint8_t record[3];
  Status result;
  while (!file.AtEnd() && (result = file.Read(record)).ok())
    seen.append(reinterpret_cast<char*>(record), 3);
  EXPECT_EQ(seen, "abcdefghijkl");
  EXPECT_EQ(result.code(), kShortRead);
  EXPECT_EQ(FailureLine(result), "data ends inside a record (run-time error 100)");
  EXPECT_FALSE(file.AtEnd()) << "the fragment is not the end";

  ASSERT_TRUE(file.Rewind().ok());
  ASSERT_TRUE(file.Read(record).ok());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 3), "abc");

  // The open file is read on, whatever happens to its name.
  ASSERT_EQ(unlink("data"), 0);
  ASSERT_TRUE(file.Rewind().ok());
  ASSERT_TRUE(file.Read(record).ok());

  EXPECT_EQ(file.Open(host_, "missing", 3, Access::kRead).code(), kFileNotFound);
  Status directory = file.Open(host_, ".", 3, Access::kRead);
  EXPECT_EQ(directory.code(), kAccessDenied);
  EXPECT_EQ(directory.cause(), kNotRegularFile.cause());
}

TEST_F(BoardDirectory, RecordsSplitAcrossBufferRefillsComeOutWhole) {
  // Neither size divides the read buffer: records straddle every refill.
  for (size_t size : {size_t{162}, size_t{5325}}) {
    const int count = 3000;
    std::string bytes;
    for (int i = 0; i < count; ++i) {
      std::string record(size, static_cast<char>('a' + i % 26));
      std::memcpy(record.data(), &i, sizeof i);
      bytes += record;
    }
    ASSERT_TRUE(WriteBytes("data", bytes));
    RecordFile file;
    ASSERT_TRUE(file.Open(host_, "data", size, Access::kRead).ok());
    int seen = 0;
    while (!file.AtEnd()) {
      const uint8_t* records = nullptr;
      size_t got = 0;
      ASSERT_TRUE(file.ReadInPlace(records, got).ok()) << "record " << seen;
      ASSERT_GE(got, 1u);
      for (size_t i = 0; i < got; ++i, ++seen) {
        ASSERT_EQ(
            std::memcmp(records + i * size, bytes.data() + static_cast<size_t>(seen) * size, size),
            0)
            << "record " << seen << " of " << size << " bytes";
      }
    }
    EXPECT_EQ(seen, count);
  }
}

// The board cutting its database short under a reader ends the pass with the error of a file
// that changed, not a short list.
TEST_F(BoardDirectory, AFileCutShortUnderTheReaderIsAFileThatChanged) {
  const int count = 20000;  // more than one view
  ASSERT_TRUE(WriteBytes("data", std::string(162 * count, 'r')));
  RecordFile file;
  ASSERT_TRUE(file.Open(host_, "data", 162, Access::kRead).ok());
  uint8_t record[162];
  ASSERT_TRUE(file.Read(record).ok());
  ASSERT_EQ(truncate("data", 4096), 0);
  int records = 1;
  Status result;
  while (!file.AtEnd() && (result = file.Read(record)).ok()) ++records;
  EXPECT_EQ(FailureLine(result),
            "data changed during the run: it became shorter (run-time error 100)");
  EXPECT_LT(records, count);
}

TEST_F(BoardDirectory, ReadOnlyFileOpensForReading) {
  ASSERT_TRUE(WriteBytes("data", "abc"));
  ASSERT_EQ(chmod("data", 0444), 0);
  RecordFile file;
  EXPECT_TRUE(file.Open(host_, "data", 3, Access::kRead).ok());
  if (geteuid() != 0) {
    EXPECT_EQ(file.Open(host_, "data", 3, Access::kReadWrite).code(), kAccessDenied);
  }
}

// A pipe or a device under a board file's name is refused at once, never waited on.
TEST_F(BoardDirectory, OnlyRegularFilesOpenAndNothingWaits) {
  ASSERT_EQ(mkfifo("fifo", 0666), 0);
  ASSERT_EQ(symlink("/dev/null", "device"), 0);
  for (const char* name : {"fifo", "device"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<ReadableFile> reader;
    EXPECT_EQ(host_.Open(name, Access::kRead, reader).cause(), kNotRegularFile.cause());
    std::unique_ptr<Replacement> replacement;
    EXPECT_EQ(host_.BeginReplacement(name, replacement).cause(), kNotRegularFile.cause());
  }
  struct stat info;
  ASSERT_EQ(lstat("fifo", &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it was";
}

TEST_F(BoardDirectory, ARecordFilesNewVersionTakesTheOldOnesPlaceOnlyWhenInstalled) {
  ASSERT_TRUE(WriteBytes("phone.dat", "old contents"));
  RecordFile file;
  ASSERT_TRUE(file.BeginReplacing(host_, "phone.dat", 4).ok());
  ASSERT_TRUE(file.Write(reinterpret_cast<const uint8_t*>("wxyz")).ok());
  ASSERT_TRUE(file.Prepare().ok());
  EXPECT_EQ(ReadFileBytes("phone.dat"), "old contents") << "untouched until it is installed";
  EXPECT_EQ(board_.Entries(), std::vector<std::string>{"phone.dat"}) << "nothing beside it";
  ASSERT_TRUE(file.Install().ok());
  EXPECT_EQ(ReadFileBytes("phone.dat"), "wxyz");

  ASSERT_TRUE(file.BeginReplacing(host_, "phone.dat", 4).ok());
  ASSERT_TRUE(file.Write(reinterpret_cast<const uint8_t*>("abcd")).ok());
  file.Abandon();
  EXPECT_EQ(ReadFileBytes("phone.dat"), "wxyz");
  EXPECT_EQ(board_.Entries(), std::vector<std::string>{"phone.dat"});
}

// The look before the board's delete command: only a regular file of its own name counts.
TEST_F(BoardDirectory, OnlyARegularFileIsAPlainFile) {
  ASSERT_TRUE(WriteBytes("list", "x"));
  ASSERT_EQ(symlink("list", "link"), 0);
  ASSERT_EQ(mkdir("directory", 0777), 0);
  EXPECT_TRUE(host_.IsPlainFile("list"));
  for (const char* name : {"link", "directory", "missing"}) EXPECT_FALSE(host_.IsPlainFile(name));
}

TEST_F(BoardDirectory, NewVersionHasNoNameUntilCommittedAndKeepsThePermissions) {
  ASSERT_TRUE(WriteBytes("zevezod.dat", "old"));
  ASSERT_EQ(chmod("zevezod.dat", 0640), 0);
  {
    TextFile list;
    ASSERT_TRUE(list.BeginReplacing(host_, "zevezod.dat").ok());
    ASSERT_TRUE(list.Write(std::string(300000, 'n')).ok());  // more than one buffer
    EXPECT_EQ(ReadFileBytes("zevezod.dat"), "old") << "untouched while the new one is written";
    EXPECT_EQ(board_.Entries(), std::vector<std::string>{"zevezod.dat"}) << "nothing beside it";
    ASSERT_TRUE(list.Commit().ok());
  }
  EXPECT_EQ(ReadFileBytes("zevezod.dat"), std::string(300000, 'n'));
  EXPECT_EQ(board_.Entries(), std::vector<std::string>{"zevezod.dat"});
  struct stat info;
  ASSERT_EQ(stat("zevezod.dat", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  {
    TextFile unfinished;  // never committed: the object going away must not leave it behind
    ASSERT_TRUE(unfinished.BeginReplacing(host_, "zevezod.dat").ok());
    ASSERT_TRUE(unfinished.Write("partial").ok());
  }
  EXPECT_EQ(board_.Entries(), std::vector<std::string>{"zevezod.dat"});
  EXPECT_EQ(ReadFileBytes("zevezod.dat"), std::string(300000, 'n'));
}

// A list written partly in place: stretches left by a Skip are filled in later at their
// offsets, text put straight into the buffer counts as written, and a list larger than a few
// write-outs of the write-back comes out whole.
TEST_F(BoardDirectory, StretchesLeftForLaterAreWrittenAtTheirPlaces) {
  TextFile list;
  ASSERT_TRUE(list.BeginReplacing(host_, "zevezod.dat").ok());
  ASSERT_TRUE(list.Write("head|").ok());
  EXPECT_EQ(list.Offset(), 5u);
  ASSERT_TRUE(list.Skip(6).ok());
  EXPECT_EQ(list.Offset(), 11u);
  char* room = nullptr;
  ASSERT_TRUE(list.Room(16, room).ok());
  std::memcpy(room, "|tail", 5);
  list.Used(5);
  const std::string large(9 << 20, 'L');  // more than two of the write-back's write-outs
  ASSERT_TRUE(list.Write(large).ok());
  ASSERT_TRUE(list.WriteAt(5, "middle").ok());
  ASSERT_TRUE(list.Commit().ok());
  EXPECT_TRUE(ReadFileBytes("ZEVEZOD.DAT") == "head|middle|tail" + large);
  EXPECT_EQ(board_.Entries(), std::vector<std::string>{"ZEVEZOD.DAT"});
}

// Where the file system has no unnamed files, the new version is a hidden file beside the old
// one, and every way out a process can take itself removes it.
TEST_F(BoardDirectory, ANamedNewVersionIsRemovedOnEveryWayOut) {
  SystemHost named(false);
  ASSERT_TRUE(WriteBytes("zevezod.dat", "old"));
  {
    TextFile list;
    ASSERT_TRUE(list.BeginReplacing(named, "zevezod.dat").ok());
    ASSERT_TRUE(list.Write("abandoned").ok());
    const std::vector<std::string> entries = board_.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(IsUnfinishedNameOf(entries[0], "zevezod.dat", getpid())) << entries[0];
    EXPECT_EQ(entries[1], "zevezod.dat");
  }
  EXPECT_EQ(board_.Entries(), std::vector<std::string>{"zevezod.dat"}) << "abandoned";

  // The run-time error routine and a terminating signal, in a child of this test.
  for (int signal : {0, SIGTERM}) {
    SCOPED_TRACE(signal ? "SIGTERM" : "run-time error");
    ForkedRun run = RunForked(
        [&]() -> int {
          InstallSignalHandlers();
          TextFile list;
          Check(list.BeginReplacing(named, "zevezod.dat"));
          Check(list.Write("never finished"));
          if (signal) raise(signal);
          RunError(StatusFromErrno(ENOSPC).About("zevezod.dat"));
        },
        [] { return std::string(); });
    EXPECT_EQ(run.exitCode, signal ? 128 + signal : 101);
    EXPECT_EQ(board_.Entries(), std::vector<std::string>{"zevezod.dat"});
  }

  TextFile list;
  ASSERT_TRUE(list.BeginReplacing(named, "zevezod.dat").ok());
  ASSERT_TRUE(list.Write("new").ok());
  ASSERT_TRUE(list.Commit().ok());
  EXPECT_EQ(board_.Entries(), std::vector<std::string>{"zevezod.dat"});
  EXPECT_EQ(ReadFileBytes("zevezod.dat"), "new");
}

// Anyone who may write the directory can make files under the names a run could take; a run
// takes names no one can guess, so that what was planted never fails it.
TEST_F(BoardDirectory, NamesPlantedForThisProcessNeverFailTheReplacement) {
  SystemHost named(false);
  ASSERT_TRUE(WriteBytes("zevezod.dat", "old"));
  std::vector<std::string> planted;
  for (int n = 0; n < 100; ++n) {
    planted.push_back(".zevezod.dat." + std::to_string(getpid()) + "-" + std::to_string(n) +
                      ".tmp");
    ASSERT_TRUE(WriteBytes(planted.back(), "planted"));
  }
  std::string first;
  for (const char* text : {"new", "newer"}) {
    std::unique_ptr<Replacement> running;
    ASSERT_TRUE(named.BeginReplacement("zevezod.dat", running).ok());
    std::string mine;
    for (const std::string& entry : board_.Entries())
      if (IsUnfinishedNameOf(entry, "zevezod.dat", getpid()) &&
          std::find(planted.begin(), planted.end(), entry) == planted.end())
        mine = entry;
    ASSERT_FALSE(mine.empty()) << "a name of its own";
    EXPECT_NE(mine, first) << "never the same name twice";
    first = mine;
    ASSERT_TRUE(running->Write(text, std::strlen(text)).ok());
    ASSERT_TRUE(running->Commit().ok());
    EXPECT_EQ(ReadFileBytes("zevezod.dat"), text);
  }
  for (const std::string& name : planted) EXPECT_EQ(ReadFileBytes(name), "planted");
}

// An unfinished file is a leftover only when no run holds a lock on it: a process id names a
// process only on its own machine and in its own PID namespace.
TEST_F(BoardDirectory, OnlyUnlockedUnfinishedFilesAreRemoved) {
  // Both named after a process that is surely not there; a run of another PID namespace, or
  // of another machine sharing the directory, still holds the second.
  const std::string left = ".zevezod.dat.2147483000-0.tmp";
  const std::string live = ".zevezod.dat.2147483001-0.tmp";
  const std::string unrelated = ".zevezod.dat.notes";
  for (const std::string& name : {left, live, unrelated}) ASSERT_TRUE(WriteBytes(name, "x"));
  const int held = open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  ASSERT_TRUE(Replace("zevezod.dat", "new").ok());
  EXPECT_EQ(board_.Entries(), (std::vector<std::string>{live, unrelated, "zevezod.dat"}));

  // A run's own unfinished file is locked while it has a name, against every other run (here
  // a child process of this one, the other run).
  SystemHost named(false);
  std::unique_ptr<Replacement> running;
  ASSERT_TRUE(named.BeginReplacement("zevezod.dat", running).ok());
  close(held);
  ForkedRun other = RunForked([&] { return Replace("zevezod.dat", "newer").ok() ? 0 : 1; },
                              [] { return std::string(); });
  EXPECT_EQ(other.exitCode, 0);
  EXPECT_EQ(ReadFileBytes("zevezod.dat"), "newer");
  const std::vector<std::string> entries = board_.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(IsUnfinishedNameOf(entries[0], "zevezod.dat", getpid())) << entries[0];
  EXPECT_EQ(entries[1], unrelated);
  ASSERT_TRUE(running->Write("newest", 6).ok());
  ASSERT_TRUE(running->Commit().ok());
  EXPECT_EQ(ReadFileBytes("zevezod.dat"), "newest");
}

// A list published through a link: the file it points to is replaced, the link stays.
TEST_F(BoardDirectory, ALinkedListIsReplacedWhereItPoints) {
  TempDir www;
  for (bool absolute : {false, true}) {
    SCOPED_TRACE(absolute ? "absolute link" : "relative link");
    ASSERT_TRUE(WriteBytes(www.File("list.txt"), "old"));
    mkdir("pub", 0777);
    ASSERT_TRUE(WriteBytes("pub/list.txt", "old"));
    unlink("ZEVEZOD.DAT");
    ASSERT_EQ(symlink(absolute ? www.File("list.txt").c_str() : "pub/list.txt", "ZEVEZOD.DAT"), 0);
    ASSERT_TRUE(Replace("ZEVEZOD.DAT", "new list").ok());
    struct stat info;
    ASSERT_EQ(lstat("ZEVEZOD.DAT", &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays";
    EXPECT_EQ(ReadFileBytes(absolute ? www.File("list.txt") : "pub/list.txt"), "new list");
    EXPECT_EQ(www.Entries(), std::vector<std::string>{"list.txt"});
    EXPECT_EQ(ReadFileBytes("pub/list.txt"), absolute ? "old" : "new list");
  }
  EXPECT_EQ(board_.Entries(), (std::vector<std::string>{"ZEVEZOD.DAT", "pub"}));
}

// Only root can give a file to someone else, and so plant another user's link.
TEST_F(BoardDirectory, LinksOfOtherUsersAreNotFollowedAndOwnersAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
  const uid_t stranger = 4242;
  const gid_t group = 4343;
  ASSERT_TRUE(WriteBytes("target", "precious"));
  ASSERT_EQ(symlink("target", "zevezod.dat"), 0);
  ASSERT_EQ(symlink("target", "phone.dat"), 0);
  ASSERT_EQ(lchown("zevezod.dat", stranger, group), 0);
  ASSERT_EQ(lchown("phone.dat", stranger, group), 0);

  Status replaced = Replace("zevezod.dat", "clobbered");
  EXPECT_EQ(replaced.code(), kAccessDenied);
  EXPECT_EQ(replaced.cause(), kForeignLink.cause());
  EXPECT_EQ(Replace("phone.dat", "clobbered").cause(), kForeignLink.cause());
  std::unique_ptr<ReadableFile> reader;
  EXPECT_EQ(host_.Open("phone.dat", Access::kRead, reader).cause(), kForeignLink.cause());
  EXPECT_EQ(ReadFileBytes("target"), "precious");

  // Root's own link is followed, and the list keeps the owner, group and mode it had.
  ASSERT_EQ(lchown("zevezod.dat", 0, 0), 0);
  ASSERT_EQ(chown("target", stranger, group), 0);
  ASSERT_EQ(chmod("target", 0604), 0);
  ASSERT_TRUE(Replace("zevezod.dat", "new").ok());
  struct stat info;
  ASSERT_EQ(stat("target", &info), 0);
  EXPECT_EQ(info.st_uid, stranger);
  EXPECT_EQ(info.st_gid, group);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_EQ(ReadFileBytes("target"), "new");
}

// Every symbolic link met on the way to a file is examined under the same rule, by every
// operation of the host: the name itself, a link a link points to, a directory on the way. What
// a refused way aims at stays as it was.
TEST_F(BoardDirectory, EveryLinkOnTheWayIsExamined) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of another user";
  const uid_t stranger = 4242;
  struct Case {
    const char* what;
    std::function<bool()> plant;  // makes "name" lead to "aim/file"
    const Status* refused;        // null: followed
    std::string link;             // the link refused
  };
  const Case cases[] = {
      {"own links all the way",
       [] { return symlink("way/file", "name") == 0 && symlink("aim", "way") == 0; }, nullptr, ""},
      {"a chain of own links",
       [] { return symlink("second", "name") == 0 && symlink("aim/file", "second") == 0; }, nullptr,
       ""},
      {"a second name of an own link",
       [] { return symlink("aim/file", "first") == 0 && SecondNameOfLink("first", "name"); },
       &kSharedLink, "name"},
      {"a second name of an own link on the way",
       [] {
         return symlink("aim", "first") == 0 && SecondNameOfLink("first", "way") &&
                symlink("way/file", "name") == 0;
       },
       &kSharedLink, "way"},
      {"another user's link on the way",
       [&] { return symlink("way/file", "name") == 0 && PlantLink("aim", "way", stranger); },
       &kForeignLink, "way"},
      {"another user's link a link points to",
       [&] { return symlink("second", "name") == 0 && PlantLink("aim/file", "second", stranger); },
       &kForeignLink, "second"},
      {"an own link in a directory others may write",
       [] {
         return mkdir("open", 0777) == 0 && chmod("open", 0777) == 0 &&
                symlink("../aim/file", "open/file") == 0 && symlink("open/file", "name") == 0;
       },
       &kLinkInOpenDirectory, "open/file"},
      {"an own link in a directory its group may write",
       [] {
         return mkdir("open", 0770) == 0 && chmod("open", 0770) == 0 &&
                symlink("../aim/file", "open/file") == 0 && symlink("open/file", "name") == 0;
       },
       &kLinkInOpenDirectory, "open/file"},
      {"an own link in a directory of another user",
       [&] {
         return mkdir("theirs", 0755) == 0 && chown("theirs", stranger, stranger) == 0 &&
                symlink("../aim/file", "theirs/file") == 0 && symlink("theirs/file", "name") == 0;
       },
       &kLinkInOpenDirectory, "theirs/file"},
      {"an own link in a sticky directory others may write",
       [] {
         return mkdir("sticky", 01777) == 0 && chmod("sticky", 01777) == 0 &&
                symlink("../aim/file", "sticky/file") == 0 && symlink("sticky/file", "name") == 0;
       },
       nullptr, ""},
  };
  const std::function<Status()> operations[] = {
      [&] {
        std::unique_ptr<ReadableFile> reader;
        return host_.Open("name", Access::kRead, reader);
      },
      [&] { return Replace("name", "new"); },
  };
  for (const Case& c : cases) {
    for (size_t op = 0; op < std::size(operations); ++op) {
      SCOPED_TRACE(std::string(c.what) + ", operation " + std::to_string(op));
      TempDir fresh;
      ASSERT_EQ(chdir(fresh.path().c_str()), 0);
      ASSERT_EQ(mkdir("aim", 0755), 0);
      ASSERT_TRUE(WriteBytes("aim/file", "aimed at"));
      ASSERT_TRUE(c.plant());
      Status status = operations[op]();
      if (c.refused) {
        EXPECT_EQ(status.cause(), c.refused->cause());
        EXPECT_EQ(status.subject(), c.link);
        EXPECT_EQ(ReadFileBytes("aim/file"), "aimed at");
      } else {
        EXPECT_TRUE(status.ok()) << status.cause();
        EXPECT_EQ(ReadFileBytes("aim/file"), op == 0 ? "aimed at" : "new");
      }
      ASSERT_EQ(chdir(board_.path().c_str()), 0);
    }
  }
}

// ---- On the in-memory host ----

// Every pass reads the records that were there when the end was taken, as they stand when
// they are read: appended ones wait, a file found shorter is a file that changed.
TEST(RecordFileInMemory, EveryPassReadsUpToTheEndTaken) {
  MemoryHost host;
  host.Put("data", std::string(30, 'r'));  // ten records of three bytes
  RecordFile file;
  ASSERT_TRUE(file.Open(host, "data", 3, Access::kRead).ok());
  uint8_t record[3];
  auto pass = [&](std::string& seen) {
    seen.clear();
    Status result;
    while (!file.AtEnd() && (result = file.Read(record)).ok())
      seen.append(reinterpret_cast<char*>(record), 3);
    return result;
  };
  std::string seen;
  ASSERT_TRUE(pass(seen).ok());
  EXPECT_EQ(seen, std::string(30, 'r'));

  // Appended and rewritten in place between two passes: the next reads the ten records as they
  // now are, and none of the new ones.
  host.files["data"]->replace(0, 3, "new");
  host.files["data"]->append(6, 'a');
  ASSERT_TRUE(file.Rewind().ok());
  ASSERT_TRUE(pass(seen).ok());
  EXPECT_EQ(seen, "new" + std::string(27, 'r'));

  // Taken anew, the end takes in what was appended.
  ASSERT_TRUE(file.Rewind(End::kTakenAnew).ok());
  ASSERT_TRUE(pass(seen).ok());
  EXPECT_EQ(seen.size(), 36u);

  // Cut between two passes, even at a record's edge: the file changed.
  host.Shrink("data", 12);
  ASSERT_TRUE(file.Rewind().ok());
  EXPECT_EQ(pass(seen).cause(), kFileChanged.cause());
}

TEST(TextFileInMemory, AFailedWriteIsReportedAgainAndLeavesTheOldFile) {
  MemoryHost host;
  host.Put("zevezod.dat", "old");
  host.Fail(HostOp::kWrite, 1, ENOSPC);
  TextFile list;
  ASSERT_TRUE(list.BeginReplacing(host, "zevezod.dat").ok());
  ASSERT_EQ(list.Write(std::string(300000, 'x')).code(), kShortWrite) << "the buffer spilled";
  EXPECT_EQ(list.WriteLine().code(), kShortWrite) << "later writes report it again";
  Status committed = list.Commit();
  EXPECT_EQ(FailureLine(committed),
            "zevezod.dat: no space left on the device (run-time error 101)");
  EXPECT_EQ(host.Get("zevezod.dat"), "old");
  EXPECT_EQ(host.openReplacements, 0);
}

// The host writes a new version out early, while it is still being written; a failure of that
// is reported by the commit, which is all that stands between it and a list put in place.
TEST(TextFileInMemory, AFailedEarlyWriteOutIsReportedByTheCommit) {
  MemoryHost host;
  host.Put("zevezod.dat", "old");
  host.Fail(HostOp::kWriteBack, 2, EIO);
  TextFile list(host.writeBackBytes);
  ASSERT_TRUE(list.BeginReplacing(host, "zevezod.dat").ok());
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(list.Write(std::string(host.writeBackBytes, 'x')).ok()) << "the write went well";
  ASSERT_TRUE(list.WriteAt(0, "y").ok());
  EXPECT_EQ(host.Count(HostOp::kWriteBack), 4);
  EXPECT_EQ(FailureLine(list.Commit()), "zevezod.dat: an input/output error (run-time error 162)");
  EXPECT_TRUE(host.Get("zevezod.dat") == "old") << "replaced";
  EXPECT_EQ(host.openReplacements, 0);
}

}  // namespace
