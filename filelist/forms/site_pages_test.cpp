// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The pages of --site as the tools web developers use read them: the Nu Html Checker, and
// Debian's Chromium driven by puppeteer-core with axe-core in each page, at 390 px and
// 1280 px, light and dark; every link followed from the index. On the sample board, a
// hostile one, one of pages of a thousand files, and one of 200,000 files. Long: a test
// program of its own, whose cases may take minutes (CMakeLists.txt).
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/records.h"
#include "filelist/forms/site_list_form.h"
#include "testing/filelist/form_runs.h"

namespace {

bool Has(const std::string& page, const std::string& text) {
  return page.find(text) != std::string::npos;
}

// Every file of the board that the list lists, by its name and size.
std::multiset<std::string> ListedNames(const Board& board) {
  std::multiset<std::string> names;
  for (int n = 1; n <= board.config.areaCount; ++n)
    for (const FileEntry& file : ListedIn(board, n))
      names.insert(Shown(file.fileName) + " " + std::to_string(file.fileSize));
  return names;
}

// The site in Chromium: every link reaches a page that is there, every page of the directory
// is reached, every listed file is on exactly one area page.
void ExpectLinkedAndComplete(const SiteRun& site, const Board& board) {
  rapidjson::Document crawled = ParsedJson(PageChecks({"crawl", site.Site()}, 600));
  ASSERT_TRUE(crawled.IsObject());
  EXPECT_EQ(crawled["missing"].Size(), 0u)
      << "a link to no page: "
      << (crawled["missing"].Empty() ? "" : JsonText(crawled["missing"][0]));
  std::set<std::string> reached;
  for (const auto& page : crawled["reached"].GetArray()) reached.insert(JsonText(page));
  const std::vector<std::string> entries = EntriesOf(site.Site());
  EXPECT_EQ(reached, std::set<std::string>(entries.begin(), entries.end()));
  std::multiset<std::string> shown;
  for (const auto& file : crawled["files"].GetArray())
    shown.insert(JsonText(file[1]) + " " + JsonText(file[2]));
  EXPECT_EQ(shown.size(), ListedNames(board).size());
  EXPECT_TRUE(shown == ListedNames(board)) << "each file on exactly one page";
}

TEST(SiteForm, EveryPageIsValidFitsEveryScreenPassesAxeAndEveryLinkLeadsToAPage) {
  const std::pair<const char*, Board> boards[] = {{"sample board", SampleBoard()},
                                                  {"hostile board", HostileBoard()},
                                                  {"three areas", ThreeAreaBoard()}};
  for (const auto& [what, board] : boards) {
    SCOPED_TRACE(what);
    SiteRun site(board);
    RunResult run = site.Run();
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(NuCheckerMessages(site.Pages()), std::vector<std::string>{});
    rapidjson::Document checked = ParsedJson(PageChecks(
        [&] {
          std::vector<std::string> arguments = {"pages"};
          for (const std::string& page : site.Pages()) arguments.push_back(page);
          return arguments;
        }(),
        600));
    ASSERT_TRUE(checked.IsObject());
    ASSERT_EQ(checked["pages"].Size(), 4 * site.Pages().size());
    for (const auto& result : checked["pages"].GetArray()) {
      SCOPED_TRACE(JsonText(result["file"]) + " at " + std::to_string(result["width"].GetInt()) +
                   " px, " + JsonText(result["scheme"]));
      EXPECT_FALSE(result["sideways"].GetBool()) << "the page scrolls sideways";
      EXPECT_EQ(result["outside"].Size(), 0u) << "a request outside the page";
      EXPECT_EQ(result["violations"].Size(), 0u)
          << (result["violations"].Empty() ? "" : JsonText(result["violations"][0]["id"]));
      EXPECT_LT(result["busyMilliseconds"].GetInt(), 1000)
          << "the renderer's time on it; " << result["milliseconds"].GetInt() << " ms by the wall";
      for (const auto& table : result["columns"].GetArray())
        EXPECT_TRUE(table == result["columns"][0]) << "the same columns in every area";
    }
    // Nothing from the board became an element.
    for (const std::string& page : site.Pages()) {
      const std::string elements = CheckForm("dom", page);
      EXPECT_FALSE(Has(elements, "\"script\"")) << page;
      EXPECT_FALSE(Has(elements, "\"img\"")) << page;
    }
    ExpectLinkedAndComplete(site, board);
  }
}

// A board too large for one page: 200,000 files in 26 areas, a page of 17 MB with --html. As a
// site, no page is more than 512 KiB or costs the renderer a second to load; every one is
// valid, none scrolls sideways or asks for anything, and every file is on one page.
TEST(SiteForm, ALargeBoardIsSmallPagesEveryFileOnOne) {
  TempDir dir;
  const std::string make =
      KitProgram("make_board") + " " + dir.path() + " --files 200000 --areas 26";
  ASSERT_EQ(system((make + " >/dev/null").c_str()), 0);
  ASSERT_EQ(mkdir(dir.File("www").c_str(), 0777), 0);
  RunOptions options = NoComspec();
  options.arguments = {"--site", "www/site"};
  options.timeoutSeconds = 120;
  RunResult run = RunProgram(KitProgram("filelist"), dir.path(), options);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::vector<std::string> pages = {"pages", "--quick"};
  size_t largest = 0;
  for (const std::string& name : EntriesOf(dir.File("www/site"))) {
    pages.push_back(dir.File("www/site/" + name));
    struct stat info;
    ASSERT_EQ(stat(pages.back().c_str(), &info), 0);
    largest = std::max(largest, static_cast<size_t>(info.st_size));
  }
  EXPECT_LE(largest, kMostPageBytes);
  EXPECT_GT(pages.size(), 200u + 2);
  EXPECT_EQ(NuCheckerMessages({pages.begin() + 2, pages.end()}), std::vector<std::string>{});
  rapidjson::Document checked = ParsedJson(PageChecks(pages, 900));
  ASSERT_TRUE(checked.IsObject());
  int slowest = 0;
  for (const auto& result : checked["pages"].GetArray()) {
    SCOPED_TRACE(JsonText(result["file"]) + " at " + std::to_string(result["width"].GetInt()));
    EXPECT_FALSE(result["sideways"].GetBool());
    EXPECT_EQ(result["outside"].Size(), 0u);
    slowest = std::max(slowest, result["busyMilliseconds"].GetInt());
  }
  EXPECT_LT(slowest, 1000) << "the slowest page's time in the renderer, in milliseconds";
  rapidjson::Document crawled = ParsedJson(PageChecks({"crawl", dir.File("www/site")}, 900));
  ASSERT_TRUE(crawled.IsObject());
  EXPECT_EQ(crawled["missing"].Size(), 0u);
  EXPECT_EQ(crawled["reached"].Size(), pages.size() - 2);
  // Each record of the database, by its name and size (make_board's names come back every
  // 10,000 files), once on the pages.
  std::multiset<std::string> shown, listed;
  for (const auto& file : crawled["files"].GetArray())
    shown.insert(JsonText(file[1]) + " " + JsonText(file[2]));
  const std::string database = ReadFileBytes(dir.File("FILEINFO.DAT"));
  for (size_t at = 0; at + FileInfoRecord::kSize <= database.size(); at += FileInfoRecord::kSize) {
    const auto* record = reinterpret_cast<const uint8_t*>(database.data() + at);
    listed.insert(std::string(FileNameText(record)) + " " + std::to_string(FileSizeAt(record)));
  }
  EXPECT_EQ(crawled["files"].Size(), 200000u);
  EXPECT_TRUE(shown == listed) << "each file on exactly one page";
}

}  // namespace
