// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// filelist's command line, as an operator or cron gives it: every bad form of every option is
// refused before anything happens (exit 2, the board and the published files untouched, no
// command interpreter run); -C DIR works in DIR, relative FILEs included; --help and
// --version as well-kept tools give them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/filelist/form_runs.h"

namespace {

// Runs the real filelist program as a child process on temporary board directories and compares
// its exit code, its two output streams and what is on disk afterwards. Refusals are table rows: a
// loop builds a new board for a row, fills in the paths known only at run time, records the
// directory, runs the program and compares. The successful runs start two directories above the
// board instead, so a relative path resolves correctly only if the directory option has been
// applied first. The help check builds its expected option lines partly from the program's own
// table of forms.
struct Refusal {
  std::vector<std::string> arguments;
  // Compared for equality, so a second message or a missing newline fails the row. It may hold
  // {parent}, which the loop replaces, and {board}, which is left for NamingBoard.
  std::string errors;  // standard error, whole
};

// Ends the refusals of options as written. Rows about a directory or a file end in a bare newline
// instead, without the hint. Being a std::string, it lets a row join a plain literal to it with +.
const std::string kTry = "\nTry 'filelist --help'.\n";

TEST(FormOptions, EveryBadFormOfEveryOptionIsRefusedAndTouchesNothing) {
  // The rows depend on the names the loop creates: www, www/list.txt, linked and copy.dat exist,
  // while nowhere must not. Long options may be shortened when one option fits, and the message
  // gives the full name: --ut after --utf8 counts as --utf8 given twice, but --h fits both --html
  // and --help and is refused as ambiguous.
  const Refusal refusals[] = {
      // The options as written.
      {{"--html"}, "filelist: option '--html' needs a value: --html=FILE" + kTry},
      {{"--utf8="}, "filelist: option '--utf8' needs a value: --utf8=FILE" + kTry},
      {{"--json", ""}, "filelist: option '--json' needs a value: --json=FILE" + kTry},
      {{"--zip", "--quiet"}, "filelist: option '--zip' needs a value: --zip=FILE" + kTry},
      {{"--zip", "-"}, "filelist: option '--zip' needs a value: --zip=FILE" + kTry},
      {{"--html", "a.html", "--html", "b.html"}, "filelist: option '--html' given twice" + kTry},
      {{"--utf8=a.txt", "--ut", "b.txt"}, "filelist: option '--utf8' given twice" + kTry},
      {{"--h"}, "filelist: option '--h' is ambiguous: --html, --help" + kTry},
      {{"--bogus"}, "filelist: unknown option '--bogus'" + kTry},
      {{"-x"}, "filelist: unknown option '-x'" + kTry},
      {{"--quiet=yes"}, "filelist: option '--quiet' takes no value" + kTry},
      {{"--html", "a.html", "extra"}, "filelist: unexpected argument 'extra'" + kTry},
      {{"-C"}, "filelist: option '-C' needs a value: -C DIR" + kTry},
      {{"--directory="}, "filelist: option '--directory' needs a value: --directory=DIR" + kTry},
      // The directory.
      {{"-C", "nowhere"}, "filelist: -C nowhere: not found\n"},
      {{"--dir=FILEINFO.DAT"},
       "filelist: --directory FILEINFO.DAT: a part of the path is not a "
       "directory\n"},
      // The files.
      {{"--html", "www"}, "filelist: {board}: --html www: is a directory\n"},
      {{"--html", "www/"}, "filelist: {board}: --html www/: is a directory\n"},
      {{"--json", "nowhere/list.json"},
       "filelist: {board}: --json nowhere/list.json: its directory cannot be used: not found\n"},
      {{"--json", "PHONE.DAT/list.json"},
       "filelist: {board}: --json PHONE.DAT/list.json: its directory "
       "cannot be used: a part of the path is not a directory\n"},
      {{"--zip=-"},
       "filelist: {board}: --zip -: a form is written to a file, not to standard output\n"},
      {{"--utf8", "ZEVEZOD.DAT"},
       "filelist: {board}: --utf8 ZEVEZOD.DAT: is the board's ZEVEZOD.DAT\n"},
      {{"--utf8", "zevezod.dat"},
       "filelist: {board}: --utf8 zevezod.dat: is the board's ZEVEZOD.DAT\n"},
      {{"--utf8", "www/../ZEVEZOD.DAT"},
       "filelist: {board}: --utf8 www/../ZEVEZOD.DAT: is the board's ZEVEZOD.DAT\n"},
      {{"--utf8", "copy.dat"}, "filelist: {board}: --utf8 copy.dat: is the board's ZEVEZOD.DAT\n"},
      {{"--html", "FILEINFO.DAT"},
       "filelist: {board}: --html FILEINFO.DAT: is the board's FILEINFO.DAT\n"},
      {{"--json", "configwc.bbs"},
       "filelist: {board}: --json configwc.bbs: is the board's CONFIGWC.BBS\n"},
      {{"--zip", "Phone.Dat"}, "filelist: {board}: --zip Phone.Dat: is the board's PHONE.DAT\n"},
      {{"--utf8", "www/list.txt", "--zip", "www/./list.txt"},
       "filelist: {board}: --zip www/./list.txt: is also the file of --utf8\n"},
      {{"--utf8", "www/list.txt", "--json", "linked"},
       "filelist: {board}: --json linked: is also the file of --utf8\n"},
      // The site's directory.
      {{"--site"}, "filelist: option '--site' needs a value: --site=DIR" + kTry},
      {{"--site", "www/list.txt"}, "filelist: {board}: --site www/list.txt: is not a directory\n"},
      {{"--site", "linked"}, "filelist: {board}: --site linked: is not a directory\n"},
      {{"--site", "ZEVEZOD.DAT"},
       "filelist: {board}: --site ZEVEZOD.DAT: is the board's ZEVEZOD.DAT\n"},
      {{"--site", "phone.dat"}, "filelist: {board}: --site phone.dat: is the board's PHONE.DAT\n"},
      {{"--site", "copy.dat"}, "filelist: {board}: --site copy.dat: is the board's ZEVEZOD.DAT\n"},
      {{"--site", "nowhere/site"},
       "filelist: {board}: --site nowhere/site: its directory cannot be used: not found\n"},
      {{"--site", "www/.."},
       "filelist: {board}: --site www/..: must end in the directory's own name\n"},
      {{"--site", "."}, "filelist: {board}: --site .: must end in the directory's own name\n"},
      {{"--site", "/"}, "filelist: {board}: --site /: must end in the directory's own name\n"},
      {{"--site", "{board}"}, "filelist: {board}: --site {board}: is the board directory\n"},
      {{"--site", "{parent}"}, "filelist: {board}: --site {parent}: holds the board directory\n"},
      {{"--html", "www/site", "--site", "www/site"},
       "filelist: {board}: --site www/site: is also the file of --html\n"},
      {{"--site", "www", "--json", "www/list.json"},
       "filelist: {board}: --site www: holds the file of --json\n"},
  };
  for (const Refusal& r : refusals) {
    std::string trace;
    // The brackets keep an empty argument visible: the row with --json and an empty value is
    // traced as [--json][].
    for (const std::string& a : r.arguments) trace += "[" + a + "]";
    SCOPED_TRACE(trace);
    // A new directory for each row, so a run that did change something cannot affect the rows
    // after it.
    TempDir board;
    ASSERT_TRUE(WriteBoard(SampleBoard(), board.path()));
    ASSERT_TRUE(WriteBytes(board.File("ZEVEZOD.DAT"), kOldList));
    // A hard link: copy.dat is the same file as ZEVEZOD.DAT under an unrelated name, so its rows
    // cannot be met by comparing names.
    ASSERT_EQ(link(board.File("ZEVEZOD.DAT").c_str(), board.File("copy.dat").c_str()), 0);
    ASSERT_EQ(mkdir(board.File("www").c_str(), 0777), 0);
    ASSERT_TRUE(WriteBytes(board.File("www/list.txt"), "the published text\n"));
    // The target is relative to the link's own directory, the board. Given with --utf8
    // www/list.txt, linked therefore names the same file twice; given to --site, it leads to a
    // file and not to a directory.
    ASSERT_EQ(symlink("www/list.txt", board.File("linked").c_str()), 0);
    // Written before the snapshot is taken, so the interpreter's own file counts as part of the
    // board as it was.
    RunOptions options = WithComspec(WriteRecordingInterpreter(board));
    options.arguments = r.arguments;
    // The board's own directory, and the one that holds it.
    const std::string parent = board.path().substr(0, board.path().rfind('/'));
    std::string errors = r.errors;
    // The 8 is the length of {parent}. Each turn searches from the start again, so the loop ends
    // because the path put in does not itself contain {parent}.
    for (size_t at; (at = errors.find("{parent}")) != std::string::npos;)
      errors.replace(at, 8, parent);
    // Only an argument that is exactly the placeholder is replaced. A new row with {board}/name
    // would reach the program with the braces in it.
    for (std::string& a : options.arguments) {
      if (a == "{board}") a = board.path();
      if (a == "{parent}") a = parent;
    }
    // Both records must come after all the setup and before the run; anything created between them
    // and the run would look like the program's doing.
    const std::vector<std::string> before = Snapshot(board);
    const std::vector<std::string> published = EntriesOf(board.File("www"));
    RunResult run = RunProgram(KitProgram("filelist"), board.path(), options);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, NamingBoard(errors, board.path()));
    EXPECT_EQ(Snapshot(board), before) << "the board directory is byte for byte as it was";
    EXPECT_EQ(EntriesOf(board.File("www")), published);
    EXPECT_EQ(ReadFileBytes(board.File("www/list.txt")), "the published text\n");
  }
}

// From cron, with no cd: -C DIR takes every relative path in DIR, the FILEs too; several -C
// are taken one in the other, as git does.
TEST(FormOptions, DirectoryOptionWorksInTheBoardDirectory) {
  TempDir top;
  // mkdir makes one level at a time, so srv has to come before srv/board.
  ASSERT_EQ(mkdir(top.File("srv").c_str(), 0777), 0);
  ASSERT_EQ(mkdir(top.File("srv/board").c_str(), 0777), 0);
  const std::string board = top.File("srv/board");
  ASSERT_TRUE(WriteBoard(SampleBoard(), board));
  // A form's directory must already be there: a FILE in a missing one is refused, as the
  // nowhere/list.json row above shows.
  ASSERT_EQ(mkdir((board + "/www").c_str(), 0777), 0);
  const FormFiles files("www/");
  // The same board by an absolute path, by two steps where board is looked up inside srv, and by
  // the long option. The board is made once, so the second and third runs replace the files the
  // first one left.
  for (const std::vector<std::string>& directories :
       {std::vector<std::string>{"-C", board}, std::vector<std::string>{"-C", "srv", "-Cboard"},
        std::vector<std::string>{"--directory=srv/board"}}) {
    std::string trace;
    for (const std::string& a : directories) trace += "[" + a + "]";
    SCOPED_TRACE(trace);
    RunOptions options = NoComspec();
    options.arguments = {"-q"};
    options.arguments.insert(options.arguments.end(), directories.begin(), directories.end());
    for (const std::string& a : files.Arguments()) options.arguments.push_back(a);
    RunResult run = RunProgram(KitProgram("filelist"), top.path(), options);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, "") << "quiet";
    EXPECT_EQ(run.errors, "");
    // The run starts in top, so a file written relative to the starting directory would appear
    // here as a second name beside srv.
    EXPECT_EQ(top.Entries(), std::vector<std::string>{"srv"}) << "nothing where it was started";
    EXPECT_TRUE(ReadFileBytes(board + "/ZEVEZOD.DAT").ends_with("total: 2\r\n"));
    EXPECT_EQ(EntriesOf(board + "/www"), files.Names());
  }
}

TEST(FormOptions, HelpFitsSeventyNineColumnsAndVersionIsInTheGnuForm) {
  // Options without a short letter are indented by six spaces, which puts their dashes under those
  // of --directory and --quiet. The lines for the forms come from ListForms, so a form added there
  // is expected in the help without a change here.
  std::vector<std::string> options = {"  -C, --directory=DIR ", "  -q, --quiet "};
  for (const ListFormKind& form : ListForms())
    options.push_back(std::string("      --") + form.option + "=" + form.valueName + " ");
  ExpectHelpAndVersion("filelist", options);
}

}  // namespace
