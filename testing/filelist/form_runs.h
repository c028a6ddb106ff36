// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// What the tests of the list's forms share: a board whose texts try every way to upset a
// reader outside the board, the command line that asks for every form, and the readers the
// world reads the forms with (form_checks.py, tidy, headless Chromium, unzip).
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/filelist/list_runs.h"

// The form of the list that --NAME asks for.
const ListFormKind& FormKind(std::string_view name);

// The ZIP archive's form deflating its member on three threads from its first 64 KiB on, in
// blocks of 16 KiB (filelist/forms/parallel_deflate.h), whatever the machine: the threaded
// path on a small board. The same with threads that find no memory.
const ListFormKind& ThreadedZipKind();
const ListFormKind& ThreadedZipWithoutMemoryKind();

// The sample board with `count` files in its first area, each with texts of its own, so that
// their list deflates to several blocks and writes.
Board ManyFilesBoard(int count);

// The forms' files in a run that asks for every form: one for each row of ListForms(), in its
// order, under its usual name in `folder` ("www/list.html").
class FormFiles {
 public:
  explicit FormFiles(const std::string& folder);
  // The file of the form --NAME asks for.
  const std::string& Of(std::string_view name) const;
  // Every form's file, in the order of ListForms().
  std::vector<std::string> All() const;
  // Their names in the folder, sorted, as EntriesOf lists them.
  std::vector<std::string> Names() const;
  // "--utf8 FOLDER/list.txt --html ..." as arguments.
  std::vector<std::string> Arguments() const;
  // The same as the list builder's requests, for a run in this process.
  const std::vector<FormRequest>& Requests() const { return requests_; }

 private:
  std::vector<FormRequest> requests_;
  size_t folderLength_;

 public:
  // The files of the forms their own tests look at.
  const std::string utf8 = Of("utf8"), html = Of("html"), json = Of("json"), zip = Of("zip");
};

// A board of 28 areas (two past the letters, one of the lettered ones empty) whose name and
// operator's last name are 255 characters long, and whose texts hold markup ("<script>",
// "\"><img src=x onerror=...>"), "&", both quotes, accented letters and box characters of
// code page 437, control bytes and bytes that end lines elsewhere, and texts with no blank to
// wrap at.
Board HostileBoard();

// A board of three areas: 2,500 files in the first (pages of a thousand), none in the second,
// one in the third.
Board ThreeAreaBoard();

// The real filelist on a board directory with a www/ folder, at the sample time, in UTC, for
// the tests of --site.
struct SiteRun {
  explicit SiteRun(const Board& board);
  // The run with `arguments` before those of `options`.
  RunResult Run(const std::vector<std::string>& arguments = {"--site", "www/site"},
                RunOptions options = NoComspec());
  // The site's directory, and its pages.
  std::string Site() const { return dir.File("www/site"); }
  std::vector<std::string> Pages() const;
  TempDir dir;
};

// The records of `board` that area `number` lists, in database order (no flagged files).
std::vector<FileEntry> ListedIn(const Board& board, int number);

// Board text as a form shows it: trimmed of blanks when `trim`, in UTF-8.
std::string Shown(const std::string& cp437, bool trim = false);

// Runs form_checks.py with `what` ("html", "dom", "zip", "zipinfo") on `file`; returns the
// JSON it printed. A reader that fails fails the test.
std::string CheckForm(const std::string& what, const std::string& file);

// The HTML page at `file` as headless Chromium loaded it: the DOM it dumped, read back
// through form_checks.py dom.
std::string RenderedPage(const std::string& file);

// The Nu Html Checker (vnu.jar, on Java) on `files`: every message it gave, "error: ..." or
// "warning: ...", each with the file and line it is about. Empty when it found nothing; a
// checker that cannot run fails the test.
std::vector<std::string> NuCheckerMessages(const std::vector<std::string>& files);

// testing/web/page_checks.mjs with `arguments` ("pages", FILE...; "crawl", DIR): Chromium
// driven by puppeteer-core, with axe-core. Returns the JSON it printed; a browser or a check
// that cannot run, or runs out of time, fails the test.
std::string PageChecks(const std::vector<std::string>& arguments, unsigned timeoutSeconds = 300);

// The JSON a checker printed, parsed (a parse error fails the test), and a string of it as
// text ("<no text>" for any other value).
rapidjson::Document ParsedJson(const std::string& json);
std::string JsonText(const rapidjson::Value& value);

// Runs `program` with `arguments` in `dir`, for the readers that are programs of their own.
RunResult RunTool(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& dir);
