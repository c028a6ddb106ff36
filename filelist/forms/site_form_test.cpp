// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// --site DIR: the list as a directory of pages. Their names and places, their sizes, what the
// Nu Html Checker and Chromium with axe-core make of them, the links between them and the
// files on them, on the sample board, a hostile one and one of 200,000 files; and the
// directory replaced as a whole, as safely as ZEVEZOD.DAT: every failing step, a run killed at
// any moment, the fallback where names cannot be exchanged, the link rule, the old directory's
// mode, owner and ACLs, leftovers of killed runs. With the real filelist on real directories,
// and in this process on a board in memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "filelist/forms/page_markup.h"
#include "filelist/forms/site_list_form.h"
#include "testing/filelist/form_runs.h"

namespace {

// Every file of directory `dir`, name to bytes.
std::map<std::string, std::string> SiteFiles(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : EntriesOf(dir)) files[name] = ReadFileBytes(dir + "/" + name);
  return files;
}

bool Has(const std::string& page, const std::string& text) {
  return page.find(text) != std::string::npos;
}

TEST(SiteForm, PagesHoldAThousandFilesEachUnderNamesThatStayTheSame) {
  SiteRun site(ThreeAreaBoard());
  RunResult run = site.Run();
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<std::string> names = {"area-1-2.html", "area-1-3.html", "area-1.html",
                                          "area-2.html",   "area-3.html",   "index.html"};
  EXPECT_EQ(EntriesOf(site.Site()), names);
  std::map<std::string, std::string> pages = SiteFiles(site.Site());
  struct Place {
    const char* page;
    std::string place, prev, next;
    int rows;
  };
  const Place places[] = {
      {"area-1.html", "Files 1\u20131,000 of 2,500", "", "area-1-2.html", 1000},
      {"area-1-2.html", "Files 1,001\u20132,000 of 2,500", "area-1.html", "area-1-3.html", 1000},
      {"area-1-3.html", "Files 2,001\u20132,500 of 2,500", "area-1-2.html", "", 500},
      {"area-2.html", "No files", "", "", 0},
      {"area-3.html", "File 1 of 1", "", "", 1},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.page);
    const std::string& page = pages[p.page];
    EXPECT_TRUE(Has(page, "<p class=\"count\">" + p.place + "</p>"));
    EXPECT_TRUE(Has(page, "<a href=\"index.html\">All areas</a>"));
    EXPECT_EQ(Has(page, "rel=\"prev\""), !p.prev.empty());
    if (!p.prev.empty()) {
      EXPECT_TRUE(Has(page, "<a href=\"" + p.prev + "\" rel=\"prev\">"));
    }
    EXPECT_EQ(Has(page, "rel=\"next\""), !p.next.empty());
    if (!p.next.empty()) {
      EXPECT_TRUE(Has(page, "<a href=\"" + p.next + "\" rel=\"next\">"));
    }
    size_t rows = 0;
    for (size_t at = 0; (at = page.find("<tr><td>", at)) != std::string::npos; ++at) ++rows;
    EXPECT_EQ(rows, static_cast<size_t>(p.rows));
    EXPECT_LE(page.size(), kMostPageBytes);
  }
  const std::string& index = pages["index.html"];
  EXPECT_TRUE(Has(index,
                  "<tr><td>1<td>A<td><a href=\"area-1.html\">Utilities</a><br><span "
                  "class=\"pages\">Pages: <a href=\"area-1.html\">1</a> <a "
                  "href=\"area-1-2.html\">2</a> <a href=\"area-1-3.html\">3</a></span>"
                  "<td>2,500<td>2,500,000</tr>"));
  EXPECT_TRUE(
      Has(index, "<tr><td>2<td>B<td><a href=\"area-2.html\">Nothing here</a><td>0<td>0</tr>"));
  EXPECT_TRUE(Has(index, "<tr><td>3<td>C<td><a href=\"area-3.html\">Games</a><td>1<td>77</tr>"));
  EXPECT_TRUE(Has(index, "<p>Total: 2501 files, 2,500,077 bytes</p>"));

  // Run again, the pages keep their names, and hold the same.
  run = site.Run();
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(EntriesOf(site.Site()), names);
  for (const auto& [name, bytes] : SiteFiles(site.Site()))
    if (name != "index.html") {
      EXPECT_EQ(bytes, pages[name]) << name;
    }
}

// Texts at their longest escapes fill a page before a thousand rows: the page ends where the
// next row could take it past its size.
TEST(SiteForm, NoPageIsLargerThanHalfAMebibyte) {
  Board board = SampleBoard();
  board.files.clear();
  for (int i = 0; i < 1500; ++i)
    board.files.push_back({std::string(12, '"'), std::string(8, '&'), std::string(40, '"'),
                           std::string(40, '\''), "A", INT16_MIN, INT32_MIN, 0});
  SiteRun site(board);
  RunResult run = site.Run();
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::map<std::string, int> rows;
  for (const auto& [name, page] : SiteFiles(site.Site())) {
    SCOPED_TRACE(name);
    EXPECT_LE(page.size(), kMostPageBytes);
    for (size_t at = 0; (at = page.find("<tr><td>", at)) != std::string::npos; ++at) ++rows[name];
  }
  EXPECT_LT(rows["area-1.html"], kFilesPerPage) << "the first page was full before";
  EXPECT_EQ(rows["area-1.html"] + rows["area-1-2.html"], 1500);
  EXPECT_TRUE(Has(
      ReadFileBytes(site.Site() + "/area-1-2.html"),
      "<p class=\"count\">Files " + Grouped(rows["area-1.html"] + 1) + "\u20131,500 of 1,500</p>"));
}

// What the index says of each area and of the board, the JSON document says too.
TEST(SiteForm, TheIndexsCountsAndBytesAreTheJsonDocuments) {
  SiteRun site(HostileBoard());
  RunResult run = site.Run({"--site", "www/site", "--json", "www/list.json"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const rapidjson::Document json = ParsedJson(ReadFileBytes(site.dir.File("www/list.json")));
  ASSERT_TRUE(json.IsObject());
  const std::string index = ReadFileBytes(site.Site() + "/index.html");
  for (const auto& area : json["areas"].GetArray()) {
    SCOPED_TRACE("area " + std::to_string(area["number"].GetInt()));
    EXPECT_TRUE(Has(index, "<td>" + Grouped(area["count"].GetInt()) + "<td>" +
                               Grouped(area["bytes"].GetInt64()) + "</tr>"));
  }
  EXPECT_TRUE(Has(index, "<th scope=\"row\" colspan=\"3\">Total</th><td>" +
                             Grouped(json["total"].GetInt()) + "<td>" +
                             Grouped(json["bytes"].GetInt64()) + "</tr>"));
}

// ---- The directory replaced as a whole ----

// A published site: an old version of www/site with a page of its own.
void PublishOldSite(const std::string& site) {
  ASSERT_EQ(mkdir(site.c_str(), 0777), 0);
  ASSERT_TRUE(WriteBytes(site + "/index.html", "the previous index\n"));
  ASSERT_TRUE(WriteBytes(site + "/old-page.html", "a page of the previous site\n"));
}

const std::map<std::string, std::string> kOldSite = {
    {"index.html", "the previous index\n"}, {"old-page.html", "a page of the previous site\n"}};

// The hidden names beside the site: what a run left.
std::vector<std::string> Leftovers(const SiteRun& site) {
  std::vector<std::string> left;
  for (const std::string& name : EntriesOf(site.dir.File("www")))
    if (name != "site" && name != "list.html" && name != "pub") left.push_back(name);
  return left;
}

// The old directory's permission bits, set-group-ID bit, owner and ACLs go to the new one;
// a new one is 0755 less the umask; the old pages are gone with the old version; nothing is
// left beside. The same where the file system cannot exchange two names.
TEST(SiteForm, ReplacedAsAWholeWithTheOldDirectorysModeOwnerAndAcls) {
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "names exchanged" : "two renames");
    RunOptions options = NoComspec();
    if (!exchange)
      options.environment = {{"LD_PRELOAD", KIT_FAILING_CALLS},
                             {"KIT_FAILING_CALLS", "rename-exchange"}};
    SiteRun fresh(SampleBoard());
    const mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(fresh.Run({"--site", "www/site"}, options).exitCode, 0);
    struct stat info;
    ASSERT_EQ(stat(fresh.Site().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u & ~mask) << "a new directory";

    SiteRun site(SampleBoard());
    PublishOldSite(site.Site());
    ASSERT_EQ(chmod(site.Site().c_str(), 02750), 0);
    const bool root = geteuid() == 0;
    if (root) {
      ASSERT_EQ(chown(site.Site().c_str(), 4242, 4343), 0);
    }
    RunResult acl = RunTool("/usr/bin/setfacl", {"-m", "u:4141:rx,d:u:4141:rx", site.Site()}, "/");
    ASSERT_EQ(acl.exitCode, 0) << acl.errors;
    const std::string aclBefore = RunTool("/usr/bin/getfacl", {"-cp", site.Site()}, "/").output;

    RunResult run = site.Run({"--site", "www/site"}, options);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(stat(site.Site().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 02750u);
    if (root) {
      EXPECT_EQ(info.st_uid, 4242u);
      EXPECT_EQ(info.st_gid, 4343u);
    }
    EXPECT_EQ(RunTool("/usr/bin/getfacl", {"-cp", site.Site()}, "/").output, aclBefore);
    // Every page took the directory's default ACL, as a file made in the old one would.
    EXPECT_TRUE(Has(RunTool("/usr/bin/getfacl", {"-cp", site.Site() + "/index.html"}, "/").output,
                    "user:4141:r-x"));
    EXPECT_EQ(EntriesOf(site.Site()),
              (std::vector<std::string>{"area-1.html", "area-2.html", "index.html"}));
    EXPECT_EQ(Leftovers(site), std::vector<std::string>{});
  }
}

// DIR and the directories on the way are reached under the link rule: a link of this user's
// is followed, the directory it points to replaced and the link kept; one of another user's
// ends the run before anything is put in place, as for ZEVEZOD.DAT.
TEST(SiteForm, LinksAreFollowedUnderTheLinkRule) {
  SiteRun site(SampleBoard());
  ASSERT_EQ(mkdir(site.dir.File("www/pub").c_str(), 0755), 0);
  PublishOldSite(site.dir.File("www/pub/site"));
  ASSERT_EQ(symlink("pub/site", site.Site().c_str()), 0);
  RunResult run = site.Run();
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  struct stat info;
  ASSERT_EQ(lstat(site.Site().c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays";
  EXPECT_TRUE(FileExists(site.dir.File("www/pub/site/area-1.html")));
  EXPECT_FALSE(FileExists(site.dir.File("www/pub/site/old-page.html")));
  EXPECT_EQ(EntriesOf(site.dir.File("www/pub")), std::vector<std::string>{"site"});

  if (geteuid() != 0) return;
  SiteRun foreign(SampleBoard());
  ASSERT_EQ(mkdir(foreign.dir.File("www/pub").c_str(), 0755), 0);
  PublishOldSite(foreign.dir.File("www/pub/site"));
  ASSERT_TRUE(PlantLink("pub/site", foreign.Site(), 4242));
  ASSERT_TRUE(WriteBytes(foreign.dir.File("ZEVEZOD.DAT"), kOldList));
  run = foreign.Run();
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_EQ(run.errors, NamingBoard("filelist: {board}: www/site: is a symbolic link of another "
                                    "user, not followed (run-time error 5)\n",
                                    foreign.dir.path()));
  EXPECT_EQ(SiteFiles(foreign.dir.File("www/pub/site")), kOldSite);
  EXPECT_EQ(ReadFileBytes(foreign.dir.File("ZEVEZOD.DAT")), kOldList);
}

// What runs killed at the worst moments leave beside the site (a new version being written,
// the old one between the two renames of the fallback) is reclaimed by the next run, unless a
// live run holds it; an old version whose site's name is missing gets the name back first.
TEST(SiteForm, LeftoversOfKilledRunsAreReclaimedUnlessALiveRunHoldsThem) {
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  const std::string gone = std::to_string(dead);
  struct Case {
    const char* what;
    bool siteThere;
    std::vector<std::string> planted;  // hidden directories beside the site, each with a page
  };
  const Case cases[] = {
      {"a new version being written", true, {".site." + gone + "-0a1b.new"}},
      {"two renames cut between",
       false,
       {".site." + gone + "-0a1b.new", ".site." + gone + "-0c2d.old"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SiteRun site(SampleBoard());
    if (c.siteThere) PublishOldSite(site.Site());
    for (const std::string& name : c.planted) {
      if (name.ends_with(".old")) {
        PublishOldSite(site.dir.File("www/" + name));
      } else {
        ASSERT_EQ(mkdir(site.dir.File("www/" + name).c_str(), 0700), 0);
        ASSERT_TRUE(WriteBytes(site.dir.File("www/" + name + "/area-1.html"), "half a page"));
      }
    }
    // One that a live run holds stays.
    const std::string held = "www/.site.1-0e3f.new";
    ASSERT_EQ(mkdir(site.dir.File(held).c_str(), 0700), 0);
    const int lock = open(site.dir.File(held).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    pid_t holder = fork();
    if (holder == 0) {
      pause();
      _exit(0);
    }
    close(lock);
    RunResult run = site.Run();
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(Leftovers(site), std::vector<std::string>{".site.1-0e3f.new"});
    EXPECT_TRUE(FileExists(site.Site() + "/area-1.html"));
    EXPECT_FALSE(FileExists(site.Site() + "/old-page.html"));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
  }
}

// A run that shows a notice builds no list: the site is not touched, nothing is made beside.
TEST(SiteForm, ANoticeLeavesTheSiteAlone) {
  SiteRun site(SampleBoard());
  PublishOldSite(site.Site());
  ASSERT_EQ(unlink(site.dir.File("CONFIGWC.BBS").c_str()), 0);
  EXPECT_EQ(site.Run().exitCode, kNoListBuilt);
  EXPECT_EQ(SiteFiles(site.Site()), kOldSite);
  EXPECT_EQ(Leftovers(site), std::vector<std::string>{});
}

// Runs killed at random moments while they write a large board's site, with names exchanged
// and with the fallback's two renames: at every moment the site is the whole old one or the
// whole new one (or, in the instant between the two renames, the whole old one under its
// hidden name, which the next run gives its name back); the next run leaves the whole new
// site and nothing beside.
TEST(SiteForm, RunsKilledAtRandomMomentsLeaveTheWholeOldSiteOrTheWholeNew) {
  TempDir dir;
  const std::string make =
      KitProgram("make_board") + " " + dir.path() + " --files 60000 --areas 26";
  ASSERT_EQ(system((make + " >/dev/null").c_str()), 0);
  ASSERT_EQ(mkdir(dir.File("www").c_str(), 0777), 0);
  const std::string site = dir.File("www/site");
  PublishOldSite(site);
  // The new site, as a run that is not killed writes it (the index aside, which gives the
  // moment of its run).
  TempDir reference;
  ASSERT_EQ(
      system(
          ("cp " + dir.File("*.DAT") + " " + dir.File("*.BBS") + " " + reference.path()).c_str()),
      0);
  RunOptions plain = NoComspec();
  plain.arguments = {"--site", "site"};
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProgram(KitProgram("filelist"), reference.path(), plain).exitCode, 0);
  // The kills fall anywhere in a run as long as this one, and a little after.
  const int lasted = static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - started)
                                          .count());
  std::map<std::string, std::string> newSite = SiteFiles(reference.File("site"));
  newSite.erase("index.html");
  auto whole = [&](std::map<std::string, std::string> files) {
    if (files == kOldSite) return std::string("old");
    const bool index = files.count("index.html") && files["index.html"].ends_with("</html>\n");
    files.erase("index.html");
    return index && files == newSite ? std::string("new") : std::string("neither");
  };

  std::mt19937 random(20261222);
  int killedBefore = 0, killedAfter = 0;
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "names exchanged" : "two renames");
    RunOptions options = NoComspec();
    options.arguments = {"--site", "www/site"};
    if (!exchange)
      options.environment = {{"LD_PRELOAD", KIT_FAILING_CALLS},
                             {"KIT_FAILING_CALLS", "rename-exchange"}};
    for (int round = 0; round < 12; ++round) {
      const int delay = std::uniform_int_distribution<int>(0, lasted * 5 / 4)(random);
      options.whileRunning = [delay](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        kill(pid, SIGKILL);
      };
      RunResult run = RunProgram(KitProgram("filelist"), dir.path(), options);
      std::map<std::string, std::string> found = SiteFiles(site);
      std::string state = FileExists(site) ? whole(found) : "missing";
      if (state == "missing") {
        // The instant between the fallback's renames: the old site stands whole beside.
        ASSERT_FALSE(exchange) << "the site's name went missing";
        for (const std::string& name : EntriesOf(dir.File("www")))
          if (name.ends_with(".old")) state = whole(SiteFiles(dir.File("www/" + name))) + " aside";
      }
      EXPECT_TRUE(state == "old" || state == "new" || state == "old aside")
          << "killed after " << delay << " us (exit " << run.exitCode << "): " << state;
      (state == "new" ? killedAfter : killedBefore) += 1;
      // The next run, not killed, reclaims what was left and puts the new site in place.
      RunOptions next = options;
      next.whileRunning = nullptr;
      ASSERT_EQ(RunProgram(KitProgram("filelist"), dir.path(), next).exitCode, 0);
      EXPECT_EQ(whole(SiteFiles(site)), "new");
      EXPECT_EQ(EntriesOf(dir.File("www")), std::vector<std::string>{"site"});
      // The old site again for the next round.
      ASSERT_EQ(system(("rm -rf " + site).c_str()), 0);
      PublishOldSite(site);
    }
  }
  // Not a check of the program: that the delays fell on both sides of the moment the site is
  // put in place, so that the rounds tried both.
  std::printf("killed with the old site in place %d times, with the new %d times\n", killedBefore,
              killedAfter);
}

// ---- In this process, on a board in memory ----

// The sample board with its list and a site published in memory, the site and an HTML page
// asked for.
struct SiteInMemory {
  SiteInMemory() {
    list.host.Put("ZEVEZOD.DAT", kOldList);
    list.host.Put("www/list.html", "the previous page\n");
    list.host.Put("www/site/index.html", "the previous index\n");
    list.host.notRegular.insert("www/site");
    list.program.formRequests = {{&FormKind("html"), "www/list.html"},
                                 {&FormKind("site"), "www/site"}};
  }
  // Each of the list, the page and the site, "kept" as it was or "new".
  std::string Fates() const {
    const MemoryHost& host = list.host;
    std::string fates = host.Get("ZEVEZOD.DAT") == kOldList ? "list kept, " : "list new, ";
    fates += host.Get("www/list.html") == "the previous page\n" ? "page kept, " : "page new, ";
    const bool siteKept = host.Get("www/site/index.html") == "the previous index\n" &&
                          host.Get("www/site/area-1.html") == "<missing>";
    const bool siteNew = host.Get("www/site/index.html").ends_with("</html>\n") &&
                         host.Get("www/site/area-2.html").ends_with("</html>\n");
    return fates + (siteKept ? "site kept" : siteNew ? "site new" : "site neither");
  }
  ListRun list{SampleBoard()};
};

TEST(SiteForm, EveryFailingStepOfTheSiteKeepsThePreviousFiles) {
  struct Case {
    const char* what;
    HostOp op;
    std::string file;
    int err, exitCode;
    std::string errorLine, fates;
  };
  const Case cases[] = {
      {"the new directory refused", HostOp::kBegin, "www/site", EACCES, 5,
       ": www/site: access denied (run-time error 5)", "list kept, page kept, site kept"},
      {"disk full on a page", HostOp::kWrite, "www/site/area-2.html", ENOSPC, 101,
       ": www/site/area-2.html: no space left on the device (run-time error 101)",
       "list kept, page kept, site kept"},
      {"disk full on the index", HostOp::kWrite, "www/site/index.html", ENOSPC, 101,
       ": www/site/index.html: no space left on the device (run-time error 101)",
       "list kept, page kept, site kept"},
      {"sync", HostOp::kSync, "www/site", EIO, 162,
       ": www/site: an input/output error (run-time error 162)", "list kept, page kept, site kept"},
      {"the exchange", HostOp::kRename, "www/site", EIO, 162,
       ": www/site: an input/output error; new: www/list.html; kept as they were: www/site, "
       "ZEVEZOD.DAT (run-time error 162)",
       "list kept, page new, site kept"},
      {"the list's rename", HostOp::kRename, "ZEVEZOD.DAT", EIO, 162,
       ": ZEVEZOD.DAT: an input/output error; new: www/list.html, www/site; kept as they were: "
       "ZEVEZOD.DAT (run-time error 162)",
       "list kept, page new, site new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SiteInMemory board;
    board.list.host.Fail(c.op, 1, c.err, c.file);
    ForkedRun end = board.list.RunToTheEnd([&] { return board.Fates(); });
    EXPECT_EQ(end.exitCode, c.exitCode);
    EXPECT_EQ(end.state, c.fates);
    EXPECT_TRUE(end.errors.ends_with(c.errorLine + "\n")) << end.errors;
  }
}

// The site is made durable with every other new file before any is put in place, and goes
// in place before the list: once ZEVEZOD.DAT is new, so is the site.
TEST(SiteForm, TheSiteIsDurableBeforeAnythingIsInPlaceAndInPlaceBeforeTheList) {
  SiteInMemory board;
  std::vector<std::string> steps;
  board.list.host.before = [&steps](MemoryHost&, HostOp op, const std::string& name, int) {
    if (op == HostOp::kSync) steps.push_back("sync " + name);
    if (op == HostOp::kRename) steps.push_back("rename " + name);
  };
  EXPECT_EQ(board.list.Run(), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"sync www/list.html", "sync www/site",
                                             "sync ZEVEZOD.DAT", "rename www/list.html",
                                             "rename www/site", "rename ZEVEZOD.DAT"}));
  EXPECT_EQ(board.Fates(), "list new, page new, site new");
  EXPECT_EQ(board.list.host.openReplacements, 0);
}

}  // namespace
