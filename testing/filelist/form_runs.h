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

// The forms' files in a run that asks for every form, in the order of ListForms(), each
// under `folder` ("www/").
struct FormFiles {
  std::string utf8, html, json, zip;
  explicit FormFiles(const std::string& folder)
      : utf8(folder + "list.txt"),
        html(folder + "list.html"),
        json(folder + "list.json"),
        zip(folder + "list.zip") {}
  std::vector<std::string> All() const { return {utf8, html, json, zip}; }
  // "--utf8 FOLDER/list.txt --html ..." as arguments.
  std::vector<std::string> Arguments() const {
    return {"--utf8", utf8, "--html", html, "--json", json, "--zip", zip};
  }
  // The same as the list builder's requests, for a run in this process.
  std::vector<FormRequest> Requests() const;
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
