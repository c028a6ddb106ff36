// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The list's web pages checked by the tools web developers check theirs with: the Nu Html
// Checker, and Debian's Chromium driven by puppeteer-core with axe-core in the page, at a
// phone's width (390 px) and a desktop's (1280 px), in the light and the dark scheme. The
// pages are the real filelist's, on the sample board and on a hostile one.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/filelist/form_runs.h"

namespace {

const std::pair<const char*, Board> kBoards[] = {{"sample board", SampleBoard()},
                                                 {"hostile board", HostileBoard()}};

// The real filelist on `board` at the sample time, with `arguments` (the forms asked for).
struct WebRun {
  WebRun(const Board& board, const std::vector<std::string>& arguments) {
    EXPECT_TRUE(WriteBoard(board, dir.path()));
    mkdir(dir.File("www").c_str(), 0777);
    RunOptions options = NoComspec();
    options.clockStart = kSampleTime;
    options.environment = {{"TZ", "UTC"}};
    options.arguments = arguments;
    run = RunProgram(KitProgram("filelist"), dir.path(), options);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
  }
  TempDir dir;
  RunResult run;
};

// The ids of axe-core's violations in `result`, and the elements of each.
std::string Violations(const rapidjson::Value& result) {
  std::string found;
  for (const auto& violation : result["violations"].GetArray()) {
    found.append(JsonText(violation["id"]))
        .append(" (")
        .append(JsonText(violation["impact"]))
        .append(") at");
    for (const auto& node : violation["nodes"].GetArray())
      found.append(1, ' ').append(JsonText(node));
    found += "; ";
  }
  return found;
}

// What every page must be in the browser, whatever its content, as page_checks.mjs found it
// at one width and scheme: no sideways scroll, nothing asked of a server but the page itself
// (no /favicon.ico), no serious or critical violation of axe-core, loaded in under a second
// of the renderer's processor time (a busy machine's clock would measure the machine),
// the tables of files with the same columns, at 390 px their cells still under their column
// headers for a screen reader, and the phone number on one line.
void ExpectFitsAndPassesAxe(const rapidjson::Value& result, size_t rows) {
  SCOPED_TRACE(JsonText(result["file"]) + " at " + std::to_string(result["width"].GetInt()) +
               " px, " + JsonText(result["scheme"]));
  EXPECT_FALSE(result["sideways"].GetBool()) << "the page scrolls sideways";
  EXPECT_EQ(result["outside"].Size(), 0u)
      << "asked for " << (result["outside"].Empty() ? "" : JsonText(result["outside"][0]));
  EXPECT_EQ(Violations(result), "");
  EXPECT_LT(result["busyMilliseconds"].GetInt(), 1000)
      << "the renderer's time on it; " << result["milliseconds"].GetInt() << " ms by the wall";
  const rapidjson::Value& columns = result["columns"];
  for (const auto& table : columns.GetArray()) {
    EXPECT_EQ(table.Size(), 5u);
    for (unsigned c = 0; c < table.Size() && c < columns[0].Size(); ++c)
      EXPECT_EQ(table[c].GetInt(), columns[0][c].GetInt()) << "column " << c + 1;
  }
  if (result.HasMember("roles")) {
    const rapidjson::Value& roles = result["roles"];
    EXPECT_EQ(roles["table"].GetInt(), static_cast<int>(columns.Size()));
    EXPECT_EQ(roles["columnheader"].GetInt(), static_cast<int>(5 * columns.Size()));
    EXPECT_EQ(roles["cell"].GetInt(), static_cast<int>(5 * rows));
  }
}

TEST(WebPages, TheSinglePageHasNoErrorOrWarningOfTheNuHtmlChecker) {
  for (const auto& [what, board] : kBoards) {
    SCOPED_TRACE(what);
    WebRun web(board, {"--html", "www/list.html"});
    EXPECT_EQ(NuCheckerMessages({web.dir.File("www/list.html")}), std::vector<std::string>{});
  }
}

TEST(WebPages, TheSinglePageFitsAPhoneAndADesktopAndPassesAxe) {
  for (const auto& [what, board] : kBoards) {
    SCOPED_TRACE(what);
    WebRun web(board, {"--html", "www/list.html"});
    size_t rows = 0;
    for (int n = 1; n <= board.config.areaCount; ++n) rows += ListedIn(board, n).size();
    rapidjson::Document checked = ParsedJson(PageChecks({"pages", web.dir.File("www/list.html")}));
    ASSERT_TRUE(checked.IsObject());
    ASSERT_EQ(checked["pages"].Size(), 4u) << "two widths, two schemes";
    for (const auto& result : checked["pages"].GetArray()) {
      ExpectFitsAndPassesAxe(result, rows);
      EXPECT_EQ(result["phoneLines"].GetInt(), 1) << "the phone number breaks";
      if (result["width"].GetInt() == 390) {
        EXPECT_TRUE(result["labelsAbove"].GetBool()) << "on a phone, labels stand above";
        EXPECT_EQ(JsonText(result["dateLabel"]), "\"dated \"") << "the date has a label";
      }
    }
  }
}

// The head says what the page is, as a search engine or a link preview reads it, and carries
// its own icon.
TEST(WebPages, TheSinglePageDescribesTheBoardAndDeclaresItsIcon) {
  struct Case {
    const char* what;
    Board board;
    std::string description;
  };
  Board one = SampleBoard();
  one.files.resize(1);
  Board none = SampleBoard();
  none.files.clear();
  none.config.bbsName = "   ";
  const Case cases[] = {
      {"sample board", SampleBoard(), "Sample Board BBS: 2 files to download"},
      {"one file", one, "Sample Board BBS: 1 file to download"},
      {"no file, no name", none, "Download list: no files to download"},
      {"hostile board", HostileBoard(),
       "Caf\u00E9 &lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Bar&quot; &#39;BBS&#39; "
       "\u2554\u2550\u2557" +
           std::string(207, 'N') + ": 6 files to download"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WebRun web(c.board, {"--html", "www/list.html"});
    const std::string page = ReadFileBytes(web.dir.File("www/list.html"));
    const size_t at = page.find("<meta name=\"description\" content=\"");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(page.substr(at, page.find('\n', at) - at).substr(0, page.find('>', at) + 1 - at),
              "<meta name=\"description\" content=\"" + c.description + "\">");
    EXPECT_NE(page.find("<link rel=\"icon\" href=\"data:image/svg+xml,"), std::string::npos);
  }
}

}  // namespace
