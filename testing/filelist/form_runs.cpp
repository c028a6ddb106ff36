// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "testing/filelist/form_runs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "filelist/forms/zip_list_form.h"

namespace {

// Three threads with a block of 16384 bytes and a threshold of 65536, which is four blocks, so a
// list of modest size is enough to reach the threshold. The plan is returned by value: a caller
// may change its copy without touching the other kinds.
DeflatePlan SmallThreadedPlan() {
  DeflatePlan plan;
  plan.threads = 3;
  plan.parallelFrom = 64 * 1024;
  plan.block = 16 * 1024;
  return plan;
}

// An allocator with zlib's signature that refuses every request; zlib takes a null result as being
// out of memory.
void* NoMemory(void*, uInt, uInt) {
  return nullptr;
}

}  // namespace

namespace {

// The folder and the usual name are joined as they stand, so `folder` must bring its own trailing
// slash: "out/" and "list.zip" give "out/list.zip". Each request keeps a pointer to its kind in
// ListForms(), not a copy.
std::vector<FormRequest> EveryFormUnder(const std::string& folder) {
  std::vector<FormRequest> requests;
  // A form written as a directory (--site) has tests of its own.
  for (const ListFormKind& kind : ListForms())
    if (!kind.makeInDirectory) requests.push_back({&kind, folder + kind.usualName});
  return requests;
}

}  // namespace

// The forms' own files are looked up once the requests are made: they are declared after them.
FormFiles::FormFiles(const std::string& folder)
    : requests_(EveryFormUnder(folder)), folderLength_(folder.size()) {}

// An unknown name fails the test but still returns the first form's file, so that the caller has a
// valid reference to go on with. The reference points into `requests_` and lives no longer than
// this object.
const std::string& FormFiles::Of(std::string_view name) const {
  for (const FormRequest& request : requests_)
    if (name == request.kind->option) return request.fileName;
  ADD_FAILURE() << "no form --" << name;
  return requests_.front().fileName;
}

// In the order of ListForms(), as in Arguments(); only Names() sorts.
std::vector<std::string> FormFiles::All() const {
  std::vector<std::string> files;
  for (const FormRequest& request : requests_) files.push_back(request.fileName);
  return files;
}

// Cuts the folder off by its length, which works because EveryFormUnder put the same folder before
// each name. Sorting makes the result independent of the order of the forms.
std::vector<std::string> FormFiles::Names() const {
  std::vector<std::string> names;
  for (const FormRequest& request : requests_)
    names.push_back(request.fileName.substr(folderLength_));
  std::sort(names.begin(), names.end());
  return names;
}

// Two arguments for each form, the option and then its file, such as "--zip" and "out/list.zip",
// so one run can be asked for all these forms at once.
std::vector<std::string> FormFiles::Arguments() const {
  std::vector<std::string> arguments;
  for (const FormRequest& request : requests_)
    arguments.insert(arguments.end(), {std::string("--") + request.kind->option, request.fileName});
  return arguments;
}

// Searches all of ListForms(), including the kinds written as a directory, which FormFiles leaves
// out. An unknown name fails the test and yields the first kind.
const ListFormKind& FormKind(std::string_view name) {
  for (const ListFormKind& kind : ListForms())
    if (name == kind.option) return kind;
  ADD_FAILURE() << "no form --" << name;
  return ListForms().front();
}

// Static, because a FormRequest holds only a pointer to its kind: the object has to outlive every
// request made with it.
const ListFormKind& ThreadedZipKind() {
  static const ListFormKind kind = {
      .option = "zip",
      .help = "",
      .make = [](TextFile& file) { return MakeZipListForm(file, SmallThreadedPlan()); },
      .usualName = "list.zip"};
  return kind;
}

// The plan is built afresh at each call of `make`, and only this copy gets the refusing allocator;
// ThreadedZipKind keeps the usual one.
const ListFormKind& ThreadedZipWithoutMemoryKind() {
  static const ListFormKind kind = {.option = "zip",
                                    .help = "",
                                    .make =
                                        [](TextFile& file) {
                                          DeflatePlan plan = SmallThreadedPlan();
                                          plan.alloc = NoMemory;
                                          return MakeZipListForm(file, plan);
                                        },
                                    .usualName = "list.zip"};
  return kind;
}

// 7919 shares no factor with 100000, so names do not repeat below 100000 files, and they come out
// of order: i = 12 gives F95028.ZIP, i = 13 gives F2947.ZIP. The product with 104729 fits a 32-bit
// int up to i = 20505, so `count` may be at most 20506.
Board ManyFilesBoard(int count) {
  Board board = SampleBoard();
  // A copy, not a reference: the next line empties the vector it comes from.
  const FileEntry first = board.files[0];
  board.files.clear();
  for (int i = 0; i < count; ++i) {
    FileEntry entry = first;
    char name[16], description[40];
    std::snprintf(name, sizeof name, "F%d.ZIP", i * 7919 % 100000);
    std::snprintf(description, sizeof description, "Utility number %d", i * 104729 % 1000003);
    entry.fileName = name;
    entry.description1 = description;
    entry.fileSize = i * 31337;
    board.files.push_back(entry);
  }
  return board;
}

// Texts that go wrong when a form forgets to escape, convert or wrap them: markup, quotes, CP437
// letters and box lines, control characters, a zero byte, and numbers at or below zero down to
// INT32_MIN.
Board HostileBoard() {
  Board board;
  BoardConfig& config = board.config;
  config.bbsName = "Caf\x82 <script>alert(1)</script> & \"Bar\" 'BBS' \xC9\xCD\xBB";
  // Fills the name up to exactly 255 bytes. The text before it must stay shorter than that, since
  // the subtraction is unsigned and would wrap.
  config.bbsName += std::string(255 - config.bbsName.size(), 'N');
  config.sysopFirstName = "J\x81rgen";
  config.sysopLastName = "O'Brien & <Sons>";
  config.sysopLastName += std::string(255 - config.sysopLastName.size(), 'L');
  config.areaNames = {"<Utilities> & \"Tools\"", "Caf\x82 Cr\x88me", "Nothing here"};
  // Three names and these 25 make the 28 of `areaCount`. Areas 27 and 28 lie past the letter Z, so
  // ListedIn finds no file for them.
  for (int n = 4; n <= 28; ++n) config.areaNames.push_back("Area " + std::to_string(n));
  config.areaCount = 28;
  // The explicit length 5 keeps the zero byte that would otherwise end the string, and the literal
  // broken after \x82 keeps the following "e" from being read as another hex digit.
  board.files = {
      {"<SCRIPT>", "01-02-93", "\"><img src=x onerror=alert(1)>", " a & b < c > d ' e ", "A", 12,
       3456, 0},
      {"CAF\x82.ZIP", "12-31-99",
       "Caf\x82 cr\x88me br\x96l\x82"
       "e \xC9\xCD\xBB",
       "  padded  ", "B", -1, -5, 0},
      {"CTRL.ZIP", "\x01\x02", std::string("\x01\x0D\x0A\x7F\x00", 5) + "bell\x07", "", "A", 32767,
       INT32_MIN, 0},
      {"TAB&.ZIP", "", "tab\there", "\xFF\xB0\xDB", "B", 0, 0, 0},
      {"Z.ZIP", "09-09-93", "last letter", "", "Z", 1, 2, 0},
      // Texts with no blank to wrap at: a row of box lines, a long address.
      {"LONG.ZIP", "02-02-93", std::string(40, '\xCD'), "http://files.example/pub/very/long/x.zip",
       "A", 7, 123456, 0},
      {"", "01-01-93", "no name: never listed", "", "A", 0, 0, 0},
  };
  board.phone = "5551234567";
  return board;
}

// 2500 files in the first area, none in the second and one in the third: a long area, an empty one
// and a short one. The zero-padded numbers keep the names in order as text too.
Board ThreeAreaBoard() {
  Board board = SampleBoard();
  board.config.areaNames = {"Utilities", "Nothing here", "Games"};
  board.config.areaCount = 3;
  board.files.clear();
  for (int i = 0; i < 2500; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "UTIL%04d.ZIP", i);
    board.files.push_back({name, "01-01-93", "A file of the board", "", "A", 0, 1000, 0});
  }
  board.files.push_back({"GAME.ZIP", "02-02-93", "One game", "", "C", 5, 77, 0});
  return board;
}

// EXPECT and not ASSERT, because a fatal assertion returns from the function, which GoogleTest
// does not allow in a constructor.
SiteRun::SiteRun(const Board& board) {
  EXPECT_TRUE(WriteBoard(board, dir.path()));
  EXPECT_EQ(mkdir(dir.File("www").c_str(), 0777), 0);
}

// `options` is a copy, so the caller's stays as it was. The clock start is overwritten whatever
// the caller set, and `arguments` go before those already in the options.
RunResult SiteRun::Run(const std::vector<std::string>& arguments, RunOptions options) {
  options.clockStart = kSampleTime;
  options.environment.push_back({"TZ", "UTC"});
  options.arguments.insert(options.arguments.begin(), arguments.begin(), arguments.end());
  return RunProgram(KitProgram("filelist"), dir.path(), options);
}

std::vector<std::string> SiteRun::Pages() const {
  std::vector<std::string> pages;
  for (const std::string& name : EntriesOf(Site())) pages.push_back(Site() + "/" + name);
  return pages;
}

// Area 1 is letter A, area 3 is C and area 26 is Z; a higher number has no letter and lists
// nothing. `number` must be at least 1. Entries without a file name are left out, and the board's
// order is kept.
std::vector<FileEntry> ListedIn(const Board& board, int number) {
  std::vector<FileEntry> listed;
  for (const FileEntry& entry : board.files) {
    if (number > 26 || entry.fileName.empty()) continue;
    if (entry.areaLetter == std::string(1, static_cast<char>('A' + number - 1)))
      listed.push_back(entry);
  }
  return listed;
}

// Trims blanks only, not tabs, and does so before the conversion: "  padded  " becomes "padded".
std::string Shown(const std::string& cp437, bool trim) {
  std::string text = cp437;
  if (trim) {
    // A text of blanks alone has no first other character, so its whole size is erased.
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size()
                                                                   : text.find_first_not_of(' '));
    // On a text now empty the search gives npos, and npos + 1 wraps to 0, so nothing is left to
    // erase and nothing goes out of range.
    text.erase(text.find_last_not_of(' ') + 1);
  }
  return Utf8(text);
}

RunResult RunTool(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& dir) {
  RunOptions options;
  options.arguments = arguments;
  options.timeoutSeconds = 90;
  return RunProgram(program, dir, options);
}

// The script runs in "/", so `file` has to be an absolute path. A failed check is recorded in the
// test, and whatever was printed is still returned.
std::string CheckForm(const std::string& what, const std::string& file) {
  RunResult read = RunTool("/usr/bin/python3", {KIT_FORM_CHECKS, what, file}, "/");
  EXPECT_EQ(read.exitCode, 0) << what << " " << file << ": " << read.errors;
  return read.output;
}

namespace {

// Whether the npm packages of the web pages' checkers are installed; a failure says how.
bool WebToolsThere() {
  // One file of each package stands for the whole package.
  if (FileExists(KIT_WEB_TOOLS "/node_modules/vnu-jar/build/dist/vnu.jar") &&
      FileExists(KIT_WEB_TOOLS "/node_modules/puppeteer-core/package.json") &&
      FileExists(KIT_WEB_TOOLS "/node_modules/axe-core/axe.min.js"))
    return true;
  ADD_FAILURE() << "the web pages' checkers are not installed in " KIT_WEB_TOOLS
                   ": make test-deps installs them (tools/web_tools.sh)";
  return false;
}

}  // namespace

// The size is passed along, so a zero byte inside the text does not end the parse early. A parse
// error fails the test without stopping it.
rapidjson::Document ParsedJson(const std::string& json) {
  rapidjson::Document document;
  document.Parse(json.c_str(), json.size());
  EXPECT_FALSE(document.HasParseError()) << "at byte " << document.GetErrorOffset();
  return document;
}

std::string JsonText(const rapidjson::Value& value) {
  return value.IsString() ? std::string(value.GetString(), value.GetStringLength()) : "<no text>";
}

// Without the tools the result is one made-up message, so a test that expects an empty list cannot
// pass unchecked.
std::vector<std::string> NuCheckerMessages(const std::vector<std::string>& files) {
  if (!WebToolsThere()) return {"not checked"};
  std::vector<std::string> arguments = {
      "-jar", KIT_WEB_TOOLS "/node_modules/vnu-jar/build/dist/vnu.jar", "--format", "gnu"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  RunOptions options;
  options.arguments = arguments;
  options.timeoutSeconds = 300;
  RunResult checked = RunProgram("/usr/bin/java", "/", options);
  // Its messages go to standard error, a line each: "FILE":LINE.COL-LINE.COL: error: ...,
  // or info warning: ... ; a plain info is no fault of the page.
  std::vector<std::string> messages;
  for (const std::string& line : SplitLines(checked.errors)) {
    if (line.empty() || line.find(": info: ") != std::string::npos) continue;
    messages.push_back(line);
  }
  // The checker exits with an error code when it finds errors, so only such a code without any
  // message shows that it did not run.
  EXPECT_TRUE(checked.exitCode == 0 || !messages.empty())
      << "the Nu Html Checker did not run: exit " << checked.exitCode << " " << checked.errors;
  return messages;
}

// `timeoutSeconds` must be above 10: the script is told 10 seconds less than the run is given, 80
// for 90, and the unsigned subtraction would wrap below that.
std::string PageChecks(const std::vector<std::string>& arguments, unsigned timeoutSeconds) {
  if (!WebToolsThere()) return "";
  TempDir browser;
  RunOptions options;
  options.arguments = {KIT_PAGE_CHECKS, KIT_WEB_TOOLS};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  // A profile of its own, and nothing of it anywhere else.
  options.environment = {{"HOME", browser.path()},
                         {"TMPDIR", browser.path()},
                         {"XDG_CONFIG_HOME", browser.path()},
                         {"XDG_CACHE_HOME", browser.path()},
                         {"KIT_PAGE_CHECKS_SECONDS", std::to_string(timeoutSeconds - 10)}};
  options.timeoutSeconds = timeoutSeconds;
  RunResult checked = RunProgram("/usr/bin/node", browser.path(), options);
  EXPECT_EQ(checked.exitCode, 0) << "page_checks.mjs: " << checked.errors;
  return checked.exitCode == 0 ? checked.output : "";
}

// The browser runs in its own temporary directory and a file URL needs an absolute path, so a
// relative name is resolved first; realpath also fails when the file is missing.
std::string RenderedPage(const std::string& file) {
  TempDir browser;
  char path[PATH_MAX];
  if (!realpath(file.c_str(), path)) {
    ADD_FAILURE() << file << " is not there";
    return "";
  }
  RunOptions options;
  // A profile of its own, and nothing of it anywhere else.
  options.environment = {{"HOME", browser.path()},
                         {"TMPDIR", browser.path()},
                         {"XDG_CONFIG_HOME", browser.path()},
                         {"XDG_CACHE_HOME", browser.path()}};
  options.arguments = {"--headless",
                       "--disable-gpu",
                       "--disable-quic",
                       "--no-first-run",
                       "--disable-background-networking",
                       "--disable-component-update",
                       "--disable-sync",
                       "--user-data-dir=" + browser.File("profile"),
                       "--dump-dom",
                       std::string("file://") + path};
  // Chromium refuses to run as root inside its sandbox.
  if (geteuid() == 0) options.arguments.insert(options.arguments.begin(), "--no-sandbox");
  options.timeoutSeconds = 90;
  RunResult shown = RunProgram("/usr/bin/chromium", browser.path(), options);
  EXPECT_EQ(shown.exitCode, 0) << shown.errors;
  // The page as it stands after its scripts ran is saved inside `browser`, which is removed only
  // after CheckForm has read it.
  EXPECT_TRUE(WriteBytes(browser.File("dom.html"), shown.output));
  return CheckForm("dom", browser.File("dom.html"));
}
