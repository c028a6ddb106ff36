// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The forms are replaced as safely as ZEVEZOD.DAT, and all together: every way a run with
// every form can fail (each form's write, its sync, its new file, its rename; a file-size
// limit, a signal, a notice, a link of another user) leaves every previous file as it was and
// nothing beside it, and a failure between two renames says which files are new. In this
// process on a board in memory, and with the real filelist on real directories.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "testing/filelist/form_runs.h"
#include "testing/filelist/list_runs.h"

namespace {

const FormFiles kFiles("www/");

// The previous version of a form's file.
std::string OldForm(const std::string& name) {
  return "the previous " + name + "\n";
}

struct FaultRow {
  std::string what;
  HostOp op;
  std::string file;
  int err;
  int exitCode;
  std::string errorLine;       // the end of standard error
  std::set<std::string> news;  // the files put in place; every other one is kept
};

// The forms' files from the `first` on (0 for the first form's) to before the `end`, as the
// reports list them.
std::string Listed(size_t first, size_t end) {
  std::string files;
  for (size_t i = first; i < end; ++i) files += (files.empty() ? "" : ", ") + kFiles.All()[i];
  return files;
}
// Every form's file, as the reports list them; and as a set, with the files `besides`.
std::string EveryFormsFile() {
  return Listed(0, kFiles.All().size());
}
std::set<std::string> EveryForm(std::initializer_list<std::string> besides = {}) {
  std::set<std::string> files = besides;
  for (const std::string& file : kFiles.All()) files.insert(file);
  return files;
}

// Each form's write failing: on a full disk, and past the file-size limit.
std::vector<FaultRow> FailedWrites() {
  struct Failure {
    const char* what;
    int err;
    const char* cause;
  };
  const Failure failures[] = {{"disk full, ", ENOSPC, "no space left on the device"},
                              {"size limit, ", EFBIG, "the file-size limit was reached"}};
  std::vector<FaultRow> rows;
  for (const Failure& failure : failures)
    for (const std::string& file : kFiles.All())
      rows.push_back({failure.what + file,
                      HostOp::kWrite,
                      file,
                      failure.err,
                      101,
                      ": " + file + ": " + failure.cause + " (run-time error 101)",
                      {}});
  return rows;
}

const FaultRow kFaultRows[] = {
    {"sync, disk error",
     HostOp::kSync,
     kFiles.json,
     EIO,
     162,
     ": www/list.json: an input/output error (run-time error 162)",
     {}},
    {"new file refused",
     HostOp::kBegin,
     kFiles.html,
     EACCES,
     5,
     ": www/list.html: access denied (run-time error 5)",
     {}},
    {"first rename refused",
     HostOp::kRename,
     kFiles.utf8,
     EACCES,
     5,
     ": www/list.txt: access denied (run-time error 5)",
     {}},
    // ": www/list.json: an input/output error; new: www/list.txt, www/list.html; kept as they
    // were: www/list.json, www/list.zip, ZEVEZOD.DAT (run-time error 162)" of the four forms.
    {"third rename fails",
     HostOp::kRename,
     kFiles.All()[2],
     EIO,
     162,
     ": " + kFiles.All()[2] + ": an input/output error; new: " + Listed(0, 2) +
         "; kept as they were: " + Listed(2, kFiles.All().size()) +
         ", ZEVEZOD.DAT (run-time error 162)",
     {kFiles.All()[0], kFiles.All()[1]}},
    {"the list's rename fails", HostOp::kRename, "ZEVEZOD.DAT", EIO, 162,
     ": ZEVEZOD.DAT: an input/output error; new: " + EveryFormsFile() +
         "; kept as they were: ZEVEZOD.DAT (run-time error 162)",
     EveryForm()},
};

// The sample board in memory with its list and every form published, every form asked for.
struct PublishedInMemory {
  PublishedInMemory() {
    list.host.Put("ZEVEZOD.DAT", kOldList);
    for (const std::string& name : kFiles.All()) list.host.Put(name, OldForm(name));
    for (const auto& [name, bytes] : list.host.files) namesBefore.insert(name);
    list.program.formRequests = kFiles.Requests();
  }
  // Each file, "kept" as it was or "new", then whether the board kept the same names.
  std::string Fates() const {
    std::string fates;
    for (const std::string& name : Files()) {
      const bool kept = list.host.Get(name) == (name == "ZEVEZOD.DAT" ? kOldList : OldForm(name));
      fates += name + (kept ? " kept, " : " new, ");
    }
    std::set<std::string> names;
    for (const auto& [name, bytes] : list.host.files) names.insert(name);
    return fates + (names == namesBefore ? "same names" : "other names");
  }
  // What Fates says when the files of `news` are new and every other kept.
  static std::string FatesWith(const std::set<std::string>& news) {
    std::string fates;
    for (const std::string& name : Files())
      fates += name + (news.count(name) ? " new, " : " kept, ");
    return fates + "same names";
  }
  static std::vector<std::string> Files() {
    std::vector<std::string> files = kFiles.All();
    files.push_back("ZEVEZOD.DAT");
    return files;
  }

  ListRun list{SampleBoard()};
  std::set<std::string> namesBefore;
};

TEST(FormSafety, EveryFailingStepOfEveryFormKeepsThePreviousFiles) {
  std::vector<FaultRow> rows = FailedWrites();
  rows.insert(rows.end(), std::begin(kFaultRows), std::end(kFaultRows));
  for (const FaultRow& f : rows) {
    SCOPED_TRACE(f.what);
    PublishedInMemory board;
    board.list.host.Fail(f.op, 1, f.err, f.file);
    ForkedRun end = board.list.RunToTheEnd([&] { return board.Fates(); });
    EXPECT_EQ(end.exitCode, f.exitCode);
    EXPECT_EQ(end.state, PublishedInMemory::FatesWith(f.news));
    EXPECT_TRUE(end.errors.ends_with(f.errorLine + "\n")) << end.errors;
    EXPECT_TRUE(end.output.starts_with("Runtime error ")) << end.output;
  }
}

// A Ctrl-Break is acted on before the first form goes in place, and then only once the list
// is to follow: one that comes while they go in place says in the logs which are new.
TEST(FormSafety, ACtrlBreakWhileTheFilesGoInPlaceSaysWhichAreNew) {
  struct Case {
    const char* what;
    HostOp op;  // the break comes just before this step of `file`
    std::string file;
    std::set<std::string> news;
    std::string log;  // what the run said on standard error
  };
  const Case cases[] = {
      {"before the forms are made durable",
       HostOp::kSync,
       kFiles.utf8,
       {},
       "ended by Ctrl-Break; the list was not rebuilt, the previous ZEVEZOD.DAT is kept; every "
       "form's file is as it was\n"},
      {"as the first form goes in place", HostOp::kRename, kFiles.utf8, EveryForm(),
       EveryFormsFile() +
           ": the new forms were already in place when Ctrl-Break ended the run; the list "
           "ZEVEZOD.DAT was not replaced\n"},
      {"as the list goes in place", HostOp::kRename, "ZEVEZOD.DAT", EveryForm({"ZEVEZOD.DAT"}),
       "ZEVEZOD.DAT: the new list was already in place when Ctrl-Break ended the run\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PublishedInMemory board;
    board.list.host.before = [&c](MemoryHost&, HostOp op, const std::string& name, int) {
      if (op == c.op && name == c.file) raise(SIGINT);
    };
    ForkedRun end = board.list.RunTakingBreaks([&] { return board.Fates(); });
    EXPECT_EQ(end.exitCode, 255);
    EXPECT_EQ(end.state, PublishedInMemory::FatesWith(c.news));
    // In memory the lines name no board directory.
    EXPECT_EQ(end.errors, std::string(program_invocation_short_name) + ": " + c.log);
  }
}

// A board with a published list and every form published in www/, for the real filelist.
class PublishedBoard : public ::testing::Test {
 protected:
  void SetUp() override { Publish(dir); }
  static void Publish(const TempDir& board) {
    ASSERT_EQ(mkdir(board.File("www").c_str(), 0777), 0);
    ASSERT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), kOldList));
    for (const std::string& name : kFiles.All())
      ASSERT_TRUE(WriteBytes(board.File(name), OldForm(name)));
  }
  static RunResult Run(const TempDir& board, RunOptions options = NoComspec()) {
    std::vector<std::string> arguments = kFiles.Arguments();
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    options.arguments = arguments;
    return RunProgram(KitProgram("filelist"), board.path(), options);
  }
  // Every previous file is as it was, and no other name is in either directory.
  static void ExpectAllKept(const TempDir& board) {
    EXPECT_EQ(ReadFileBytes(board.File("ZEVEZOD.DAT")), kOldList);
    for (const std::string& name : kFiles.All())
      EXPECT_EQ(ReadFileBytes(board.File(name)), OldForm(name)) << name;
    EXPECT_EQ(EntriesOf(board.File("www")), kFiles.Names());
  }
  TempDir dir;
};

TEST_F(PublishedBoard, AFormPastTheFileSizeLimitKeepsEveryPreviousFile) {
  ASSERT_TRUE(WriteBoard(SampleBoard(), dir.path()));
  RunOptions options = NoComspec();
  options.fileSizeLimit = 2048;  // room for the list, not for the page
  RunResult run = Run(dir, options);
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.errors, NamingBoard("filelist: {board}: www/list.html: the file-size limit was "
                                    "reached (run-time error 101)\n",
                                    dir.path()));
  ExpectAllKept(dir);
  EXPECT_EQ(dir.Entries(), BoardFilesAnd({"www"}));
}

// After a notice no list is built: no form is created, touched or deleted.
TEST_F(PublishedBoard, ANoticeLeavesEveryFormAlone) {
  Board board = SampleBoard();
  ASSERT_TRUE(WriteBoard(board, dir.path()));
  ASSERT_EQ(unlink(dir.File("CONFIGWC.BBS").c_str()), 0);
  RunResult run = Run(dir, WithComspec(WriteRecordingInterpreter(dir)));
  EXPECT_EQ(run.exitCode, kNoListBuilt);
  ExpectAllKept(dir);
  EXPECT_FALSE(FileExists(dir.File("calls.txt")));

  TempDir bare;  // no form there yet: none appears
  ASSERT_TRUE(WriteBoard(board, bare.path()));
  ASSERT_EQ(unlink(bare.File("CONFIGWC.BBS").c_str()), 0);
  ASSERT_EQ(mkdir(bare.File("www").c_str(), 0777), 0);
  EXPECT_EQ(Run(bare).exitCode, kNoListBuilt);
  EXPECT_EQ(EntriesOf(bare.File("www")), std::vector<std::string>{});
}

// A FILE that is a symbolic link: followed, like ZEVEZOD.DAT, only when it is this user's or
// root's; the file it points to is replaced and the link stays. The previous file's
// permissions are kept; a new file gets 0644 less the umask. What a run that died left
// beside a FILE is removed.
TEST_F(PublishedBoard, LinksPermissionsNewFilesAndLeftovers) {
  ASSERT_TRUE(WriteBoard(SampleBoard(), dir.path()));
  ASSERT_EQ(mkdir(dir.File("pub").c_str(), 0777), 0);
  ASSERT_TRUE(WriteBytes(dir.File("pub/page.html"), "the previous page\n"));
  ASSERT_EQ(unlink(dir.File(kFiles.html).c_str()), 0);
  ASSERT_EQ(symlink("../pub/page.html", dir.File(kFiles.html).c_str()), 0);
  ASSERT_EQ(chmod(dir.File(kFiles.json).c_str(), 0640), 0);
  ASSERT_EQ(unlink(dir.File(kFiles.zip).c_str()), 0);
  const mode_t mask = umask(0);
  umask(mask);
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  const std::string leftover = "www/.list.json." + std::to_string(dead) + "-0.tmp";
  ASSERT_TRUE(WriteBytes(dir.File(leftover), "a dead run's page"));

  RunResult run = Run(dir);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  struct stat info;
  ASSERT_EQ(lstat(dir.File(kFiles.html).c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays";
  EXPECT_TRUE(ReadFileBytes(dir.File("pub/page.html")).ends_with("</html>\n"));
  EXPECT_EQ(EntriesOf(dir.File("pub")), std::vector<std::string>{"page.html"});
  ASSERT_EQ(stat(dir.File(kFiles.json).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the previous file's permissions";
  ASSERT_EQ(stat(dir.File(kFiles.zip).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u & ~mask) << "a new file's permissions";
  EXPECT_EQ(EntriesOf(dir.File("www")), kFiles.Names());
}

// A FILE that cannot be replaced ends the run before the passes, with run-time error 5 like a
// ZEVEZOD.DAT of the same kind; nothing it names or points to is touched.
TEST_F(PublishedBoard, AFileThatMayNotBeReplacedEndsTheRunBeforeAnythingIsPutInPlace) {
  struct Case {
    const char* what;
    bool needsRoot;
    std::function<void(const TempDir&)> make;
    std::string cause;
  };
  const Case cases[] = {
      {"a link of another user", true,
       [](const TempDir& d) { ASSERT_TRUE(PlantLink("../precious", d.File(kFiles.html), 4242)); },
       "is a symbolic link of another user, not followed"},
      {"a pipe", false,
       [](const TempDir& d) { ASSERT_EQ(mkfifo(d.File(kFiles.html).c_str(), 0666), 0); },
       "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) continue;
    TempDir board;
    Publish(board);
    ASSERT_TRUE(WriteBoard(SampleBoard(), board.path()));
    ASSERT_TRUE(WriteBytes(board.File("precious"), "not a page"));
    ASSERT_EQ(unlink(board.File(kFiles.html).c_str()), 0);
    c.make(board);
    RunResult run = Run(board);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.errors,
              NamingBoard("filelist: {board}: www/list.html: " + c.cause + " (run-time error 5)\n",
                          board.path()));
    EXPECT_EQ(FrameWindowRow(run.output, 15), WindowLine(10, "Working on file area: "));
    EXPECT_EQ(ReadFileBytes(board.File("precious")), "not a page");
    EXPECT_EQ(ReadFileBytes(board.File("ZEVEZOD.DAT")), kOldList);
    for (const std::string& name : {kFiles.utf8, kFiles.json, kFiles.zip})
      EXPECT_EQ(ReadFileBytes(board.File(name)), OldForm(name)) << name;
    EXPECT_EQ(board.Entries(), BoardFilesAnd({"precious", "www"}));
    EXPECT_EQ(EntriesOf(board.File("www")), kFiles.Names());
  }
}

// Runs interrupted while they write a large board's list and forms: the signal goes out once
// the new list has received its first bytes. The board is made once.
class LargePublishedBoard : public PublishedBoard {
 protected:
  static void SetUpTestSuite() {
    board_ = new TempDir;
    std::string make =
        KitProgram("make_board") + " " + board_->path() + " --files 200000 --areas 26";
    ASSERT_EQ(system(make.c_str()), 0);
    Publish(*board_);
  }
  static void TearDownTestSuite() {
    delete board_;
    board_ = nullptr;
  }
  static TempDir* board_;
};
TempDir* LargePublishedBoard::board_ = nullptr;

TEST_F(LargePublishedBoard, SignalsLeaveEveryPreviousFileAndNothingBeside) {
  struct Case {
    int signal, exitCode;
  };
  for (Case c : {Case{SIGTERM, 128 + SIGTERM}, Case{SIGINT, 255}, Case{SIGKILL, 128 + SIGKILL}}) {
    SCOPED_TRACE("signal " + std::to_string(c.signal));
    RunOptions options = NoComspec();
    options.whileRunning = [&c](pid_t pid) {
      EXPECT_TRUE(StopWhileWriting(pid, board_->path()));
      kill(pid, c.signal);
      kill(pid, SIGCONT);
    };
    RunResult run = Run(*board_, options);
    EXPECT_EQ(run.exitCode, c.exitCode);
    ExpectAllKept(*board_);
    EXPECT_EQ(board_->Entries(), BoardFilesAnd({"www"}));
  }
}

}  // namespace
