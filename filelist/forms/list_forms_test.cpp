// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The list's forms as readers outside the board get them: the real filelist run at the sample
// time on the sample board and on a hostile one, each form read back the way the world reads
// it (the code page table, tidy and html5lib, headless Chromium, a JSON parser, unzip and
// Python's zipfile); and, in this process, the moment of the run and the order in which the
// forms are put in place.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "filelist/forms/page_markup.h"
#include "filelist/forms/zip_archive.h"
#include "testing/filelist/form_runs.h"

namespace {

// A board directory with a www/ folder, listed once by the real filelist with every form
// asked for, at the sample time in time zone `zone`.
struct PublishedRun {
  explicit PublishedRun(const Board& board, const std::string& zone = "UTC") {
    EXPECT_TRUE(WriteBoard(board, dir.path()));
    mkdir(dir.File("www").c_str(), 0777);
    RunOptions options = NoComspec();
    options.clockStart = kSampleTime;
    options.environment = {{"TZ", zone}};
    options.arguments = files.Arguments();
    run = RunProgram(KitProgram("filelist"), dir.path(), options);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    list = ReadFileBytes(dir.File("ZEVEZOD.DAT"));
  }
  std::string Path(const std::string& file) const { return dir.File(file); }

  TempDir dir;
  const FormFiles files{"www/"};
  RunResult run;
  std::string list;  // ZEVEZOD.DAT
};

const std::pair<const char*, Board> kBoards[] = {{"sample board", SampleBoard()},
                                                 {"hostile board", HostileBoard()}};

rapidjson::Document Parsed(const std::string& json) {
  rapidjson::Document document;
  document.Parse<rapidjson::kParseValidateEncodingFlag>(json.c_str(), json.size());
  EXPECT_FALSE(document.HasParseError()) << "at byte " << document.GetErrorOffset();
  return document;
}

// The names of an object's members, in their order.
std::vector<std::string> Keys(const rapidjson::Value& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.GetObject()) keys.emplace_back(member.name.GetString());
  return keys;
}

std::string Text(const rapidjson::Value& value) {
  return value.IsString() ? std::string(value.GetString(), value.GetStringLength()) : "<no text>";
}

std::vector<std::string> Texts(const rapidjson::Value& array) {
  std::vector<std::string> texts;
  for (const auto& value : array.GetArray()) texts.push_back(Text(value));
  return texts;
}

// The sum of the files' sizes, as the list prints each.
int64_t Bytes(const std::vector<FileEntry>& files) {
  int64_t bytes = 0;
  for (const FileEntry& file : files) bytes += file.fileSize;
  return bytes;
}

// "12,884,901,882".
std::string WithCommas(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value), grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return (value < 0 ? "-" : "") + grouped;
}

std::string AreaName(const Board& board, int number) {
  return number <= static_cast<int>(board.config.areaNames.size())
             ? board.config.areaNames[static_cast<size_t>(number - 1)]
             : "";
}

// Whether `moment` is the sample time in ISO form with `offset`. The clock runs on from the
// sample time as the program starts, so the seconds are whatever they have reached.
bool Moment(const std::string& moment, const std::string& offset) {
  return moment.size() == 25 && moment.starts_with("1993-03-09T20:30:") &&
         std::isdigit(static_cast<unsigned char>(moment[17])) &&
         std::isdigit(static_cast<unsigned char>(moment[18])) && moment.ends_with(offset);
}

// The lines the list writer wrote into ZEVEZOD.DAT: split at its CR LFs, but not at the CR LF
// bytes inside the hostile board's description "\x01\r\n\x7F...", which the list holds as
// they are, inside a line.
std::vector<std::string> WriterLines(const std::string& list) {
  const std::string inText = "\x01\r\n\x7F";
  std::vector<std::string> lines;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find("\r\n", at);
    if (end != std::string::npos && end > 0 && list.compare(end - 1, inText.size(), inText) == 0)
      end = list.find("\r\n", end + 2);
    if (end == std::string::npos) end = list.size();
    lines.push_back(list.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(ListForms, Utf8CopyIsTheListThroughTheCodePageTable) {
  for (const auto& [what, board] : kBoards) {
    SCOPED_TRACE(what);
    PublishedRun published(board);
    std::string expected;
    for (const std::string& line : WriterLines(published.list)) expected += Utf8(line) + "\n";
    const std::string utf8 = ReadFileBytes(published.Path(published.files.utf8));
    EXPECT_EQ(utf8, expected);
    if (board.config.bbsName == SampleBoard().config.bbsName) {
      // No control bytes on this board: iconv's table gives the same, line ends aside.
      RunResult iconv =
          RunTool("/bin/sh", {"-c", "iconv -f CP437 -t UTF-8 ZEVEZOD.DAT | tr -d '\\r'"},
                  published.dir.path());
      EXPECT_EQ(iconv.output, utf8);
    } else {
      // Control bytes are the glyphs the DOS screen shows, never line ends of their own.
      for (const char* shown : {"| \u263A\u266A\u25D9\u2302 bell\u2022\n",
                                "| Caf\u00E9 cr\u00EAme br\u00FBl\u00E9e \u2554\u2550\u2557\n",
                                "| \u00A0\u2591\u2588\n", "      \u263A\u263B | \u263A",
                                "\u2551                       Caf\u00E9 <script>alert(1)</script>"})
        EXPECT_NE(utf8.find(shown), std::string::npos) << shown;
      EXPECT_EQ(SplitLines(utf8).size(), SplitLines(published.list, "\r\n").size() - 1)
          << "the description's CR LF is no line end of the copy";
    }
  }
}

TEST(ListForms, HtmlPageIsValidAndABrowserShowsTheBoardAsText) {
  for (const auto& [what, board] : kBoards) {
    SCOPED_TRACE(what);
    PublishedRun published(board);
    const std::string page = published.Path(published.files.html);
    RunResult tidy = RunTool("/usr/bin/tidy", {"-e", "-q", page}, "/");
    EXPECT_EQ(tidy.exitCode, 0) << "tidy: " << tidy.errors;
    EXPECT_EQ(tidy.errors, "");
    EXPECT_EQ(CheckForm("html", page), "{\"valid\": true}");
    const std::string source = ReadFileBytes(page);
    EXPECT_TRUE(
        source.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
                           "<meta charset=\"utf-8\">\n<meta name=\"viewport\""));

    rapidjson::Document shown = Parsed(RenderedPage(page));
    ASSERT_TRUE(shown.IsObject());
    const BoardConfig& config = board.config;
    EXPECT_EQ(Text(shown["title"]), Shown(config.bbsName));
    EXPECT_EQ(Text(shown["h1"]), Shown(config.bbsName));
    EXPECT_EQ(
        Texts(shown["facts"]),
        (std::vector<std::string>{
            "Phone",
            "(" + board.phone.substr(0, 3) + ") " + board.phone.substr(3, 3) + "-" +
                board.phone.substr(6),
            "Sysop", Shown(config.sysopFirstName + " " + config.sysopLastName),
            "Files to download as of", "Tuesday, March 9, 1993", "Updated daily at", "08:30 pm"}));
    // Nothing from the board became an element: no script, no image.
    for (const auto& element : shown["elements"].GetArray()) {
      EXPECT_NE(Text(element), "script");
      EXPECT_NE(Text(element), "img");
    }
    ASSERT_EQ(shown["nav"].Size(), static_cast<unsigned>(config.areaCount));
    ASSERT_EQ(shown["sections"].Size(), static_cast<unsigned>(config.areaCount));
    int total = 0;
    int64_t totalBytes = 0;
    for (int n = 1; n <= config.areaCount; ++n) {
      SCOPED_TRACE("area " + std::to_string(n));
      const std::string id = "area-" + std::to_string(n);
      const std::string heading = Shown(AreaName(board, n));
      const auto at = static_cast<rapidjson::SizeType>(n - 1);  // areas count from 1
      EXPECT_EQ(Texts(shown["nav"][at]), (std::vector<std::string>{"#" + id, heading}));
      const rapidjson::Value& section = shown["sections"][at];
      EXPECT_EQ(Text(section["id"]), id);
      EXPECT_EQ(Text(section["h2"]), heading);
      std::vector<std::vector<std::string>> rows, expected;
      for (const auto& row : section["rows"].GetArray()) rows.push_back(Texts(row));
      for (const FileEntry& entry : ListedIn(board, n)) {
        std::string description = Shown(entry.description1, true);
        const std::string second = Shown(entry.description2, true);
        if (!second.empty()) description.append(1, '\n').append(second);
        expected.push_back({Shown(entry.fileName), std::to_string(entry.fileSize),
                            Shown(entry.fileDate), std::to_string(entry.downloads), description});
      }
      EXPECT_EQ(rows, expected);
      const size_t count = expected.size();
      const int64_t bytes = Bytes(ListedIn(board, n));
      EXPECT_EQ(Text(section["count"]),
                count == 0   ? "No files"
                : count == 1 ? "1 file, " + WithCommas(bytes) + " bytes"
                             : std::to_string(count) + " files, " + WithCommas(bytes) + " bytes");
      total += static_cast<int>(count);
      totalBytes += bytes;
    }
    EXPECT_EQ(Text(shown["footer"]),
              "Total: " + std::to_string(total) + " files, " + WithCommas(totalBytes) + " bytes");
  }
}

TEST(ListForms, JsonDocumentHoldsTheBoardFieldByField) {
  for (const auto& [what, board] : kBoards) {
    SCOPED_TRACE(what);
    PublishedRun published(board);
    const rapidjson::Document json = Parsed(ReadFileBytes(published.Path(published.files.json)));
    ASSERT_TRUE(json.IsObject());
    const BoardConfig& config = board.config;
    EXPECT_EQ(Keys(json),
              (std::vector<std::string>{"board", "generated", "areas", "total", "bytes"}));
    const rapidjson::Value& facts = json["board"];
    EXPECT_EQ(Keys(facts), (std::vector<std::string>{"name", "sysop", "phone"}));
    EXPECT_EQ(Text(facts["name"]), Shown(config.bbsName));
    EXPECT_EQ(Keys(facts["sysop"]), (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(Text(facts["sysop"]["first"]), Shown(config.sysopFirstName));
    EXPECT_EQ(Text(facts["sysop"]["last"]), Shown(config.sysopLastName));
    EXPECT_EQ(Text(facts["phone"]), "(" + board.phone.substr(0, 3) + ") " +
                                        board.phone.substr(3, 3) + "-" + board.phone.substr(6));
    EXPECT_TRUE(Moment(Text(json["generated"]), "+00:00")) << Text(json["generated"]);

    const rapidjson::Value& areas = json["areas"];
    ASSERT_EQ(areas.Size(), static_cast<unsigned>(config.areaCount));
    int total = 0;
    int64_t totalBytes = 0;
    for (int n = 1; n <= config.areaCount; ++n) {
      SCOPED_TRACE("area " + std::to_string(n));
      const rapidjson::Value& area = areas[static_cast<rapidjson::SizeType>(n - 1)];
      EXPECT_EQ(Keys(area),
                (std::vector<std::string>{"number", "letter", "name", "files", "count", "bytes"}));
      EXPECT_EQ(area["number"].GetInt(), n);
      if (n <= 26) {
        EXPECT_EQ(Text(area["letter"]), std::string(1, static_cast<char>('A' + n - 1)));
      } else {
        EXPECT_TRUE(area["letter"].IsNull());
      }
      EXPECT_EQ(Text(area["name"]), Shown(AreaName(board, n)));
      const std::vector<FileEntry> listed = ListedIn(board, n);
      ASSERT_EQ(area["files"].Size(), listed.size());
      for (size_t i = 0; i < listed.size(); ++i) {
        const rapidjson::Value& file = area["files"][static_cast<unsigned>(i)];
        EXPECT_EQ(Keys(file),
                  (std::vector<std::string>{"name", "date", "size", "downloads", "description"}));
        EXPECT_EQ(Text(file["name"]), Shown(listed[i].fileName));
        EXPECT_EQ(Text(file["date"]), Shown(listed[i].fileDate));
        EXPECT_EQ(file["size"].GetInt64(), listed[i].fileSize);
        EXPECT_EQ(file["downloads"].GetInt64(), listed[i].downloads);
        EXPECT_EQ(Texts(file["description"]),
                  (std::vector<std::string>{Shown(listed[i].description1, true),
                                            Shown(listed[i].description2, true)}));
      }
      EXPECT_EQ(area["count"].GetInt(), static_cast<int>(listed.size()));
      EXPECT_EQ(area["bytes"].GetInt64(), Bytes(listed));
      total += static_cast<int>(listed.size());
      totalBytes += Bytes(listed);
    }
    EXPECT_EQ(json["total"].GetInt(), total);
    EXPECT_EQ(json["bytes"].GetInt64(), totalBytes);
  }
}

// Sums of sizes are 64-bit and exact, in every form that gives them: six files of the largest
// size a record holds pass 2^32 together, a negative size counts as the list prints it.
TEST(ListForms, ByteTotalsAreExactPastThirtyTwoBits) {
  struct Case {
    const char* what;
    std::vector<int32_t> sizes;  // the files of area A
    int64_t bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"six of the largest", std::vector<int32_t>(6, INT32_MAX), 12884901882, "12,884,901,882"},
      {"one byte", {1}, 1, "1 byte"},
      {"a negative size", {1000, -1}, 999, "999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board = SampleBoard();
    board.files.clear();
    for (size_t i = 0; i < c.sizes.size(); ++i)
      board.files.push_back(
          {"BIG" + std::to_string(i) + ".ZIP", "01-01-93", "large", "", "A", 0, c.sizes[i], 0});
    PublishedRun published(board);
    const rapidjson::Document json = Parsed(ReadFileBytes(published.Path(published.files.json)));
    ASSERT_TRUE(json.IsObject());
    EXPECT_EQ(json["areas"][0]["bytes"].GetInt64(), c.bytes);
    EXPECT_EQ(json["areas"][1]["bytes"].GetInt64(), 0);
    EXPECT_EQ(json["bytes"].GetInt64(), c.bytes);
    const std::string page = ReadFileBytes(published.Path(published.files.html));
    const std::string files = FilesText(static_cast<int64_t>(c.sizes.size()));
    const std::string said = files + ", " + c.shown + (c.shown.ends_with("byte") ? "" : " bytes");
    EXPECT_NE(page.find("<p class=\"count\">" + said + "</p>"), std::string::npos) << said;
    EXPECT_NE(page.find("<p>Total: " + said + "</p>"), std::string::npos) << said;
  }
}

TEST(ListForms, ZipHoldsTheListDeflatedUnderItsOwnName) {
  for (const auto& [what, board] : kBoards) {
    SCOPED_TRACE(what);
    PublishedRun published(board);
    const std::string archive = published.Path(published.files.zip);
    RunResult test = RunTool("/usr/bin/unzip", {"-t", archive}, "/");
    EXPECT_EQ(test.exitCode, 0) << test.output;
    EXPECT_NE(test.output.find("testing: ZEVEZOD.DAT "), std::string::npos) << test.output;
    RunResult member = RunTool("/usr/bin/unzip", {"-p", archive, "ZEVEZOD.DAT"}, "/");
    EXPECT_EQ(member.output, published.list) << "the member is the list, byte for byte";

    rapidjson::Document zip = Parsed(CheckForm("zip", archive));
    ASSERT_TRUE(zip.IsObject());
    EXPECT_TRUE(zip["bad"].IsNull()) << "every member's CRC checks";
    ASSERT_EQ(zip["members"].Size(), 1u);
    const rapidjson::Value& one = zip["members"][0];
    EXPECT_EQ(Text(one["name"]), "ZEVEZOD.DAT");
    std::vector<int> dated;
    for (const auto& part : one["date_time"].GetArray()) dated.push_back(part.GetInt());
    ASSERT_EQ(dated.size(), 6u);
    EXPECT_EQ(std::vector<int>(dated.begin(), dated.begin() + 5),
              (std::vector<int>{1993, 3, 9, 20, 30}))
        << "the run's date and time";
    EXPECT_EQ(one["compress_type"].GetInt(), 8) << "deflated";
    EXPECT_EQ(one["create_system"].GetInt(), 0) << "an MS-DOS file";
    EXPECT_EQ(one["extract_version"].GetInt(), 20) << "no ZIP64";
    EXPECT_EQ(Text(one["extra"]), "");
    EXPECT_EQ(one["file_size"].GetUint64(), published.list.size());
  }
}

// A list long enough for the ZIP archive's member to be deflated on threads: the member is the
// list byte for byte for every reader (unzip, 7-Zip, bsdtar, Python's zipfile), and the archive
// only a little larger than the one stream makes of it (its blocks of 16 KiB each begin their
// codes anew: the machine's of 128 KiB cost a tenth as much). A reader that is not installed is
// named and passed over.
TEST(ListForms, AZipDeflatedOnThreadsHoldsTheListForEveryReader) {
  const Board board = ManyFilesBoard(5000);
  ListRun threaded(board), serial(board);
  threaded.program.formRequests = {{&ThreadedZipKind(), "list.zip"}};
  serial.program.formRequests = {{&FormKind("zip"), "list.zip"}};
  ASSERT_EQ(threaded.Run(), 0);
  ASSERT_EQ(serial.Run(), 0);
  const std::string list = threaded.List(), archive = threaded.host.Get("list.zip"),
                    oneStream = serial.host.Get("list.zip");
  ASSERT_EQ(list, serial.List());
  ASSERT_GT(list.size(), 64u * 1024 * 4) << "too short a list to be deflated on threads";
  EXPECT_NE(archive, oneStream) << "the threads did not deflate it";
  EXPECT_LT(static_cast<double>(archive.size()), static_cast<double>(oneStream.size()) * 1.03);

  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir.File("list.zip"), archive));
  const std::string path = dir.File("list.zip");
  struct Reader {
    const char* program;
    std::vector<std::string> test, member;  // the arguments that test it, that print the member
  };
  const Reader readers[] = {
      {"/usr/bin/unzip", {"-t", path}, {"-p", path, "ZEVEZOD.DAT"}},
      {"/usr/bin/7zz", {"t", path}, {"x", "-so", path, "ZEVEZOD.DAT"}},
      {"/usr/bin/bsdtar", {"-tvf", path}, {"-xOf", path, "ZEVEZOD.DAT"}},
  };
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.program);
    if (access(reader.program, X_OK) != 0) {
      std::printf("not installed, passed over: %s (sh tools/check_deps.sh test)\n", reader.program);
      continue;
    }
    RunResult test = RunTool(reader.program, reader.test, "/");
    EXPECT_EQ(test.exitCode, 0) << test.output;
    RunResult member = RunTool(reader.program, reader.member, "/");
    EXPECT_EQ(member.exitCode, 0);
    EXPECT_TRUE(member.output == list) << "the member is not the list, byte for byte";
  }
  rapidjson::Document zip = Parsed(CheckForm("zip", path));
  ASSERT_TRUE(zip.IsObject());
  EXPECT_TRUE(zip["bad"].IsNull()) << "zipfile finds a CRC that does not check";
  ASSERT_EQ(zip["members"].Size(), 1u);
  EXPECT_EQ(zip["members"][0]["file_size"].GetUint64(), list.size());
}

// The moment of the run in the JSON document and the page, with the local time zone's
// offset: the real clock's, from the time zone the run is given.
TEST(ListForms, TheRunsMomentCarriesTheTimeZonesOffset) {
  const std::pair<const char*, const char*> zones[] = {
      {"UTC", "+00:00"}, {"America/New_York", "-05:00"}, {"Asia/Kolkata", "+05:30"}};
  for (const auto& [zone, offset] : zones) {
    SCOPED_TRACE(zone);
    PublishedRun published(SampleBoard(), zone);
    const std::string moment =
        Text(Parsed(ReadFileBytes(published.Path(published.files.json)))["generated"]);
    EXPECT_TRUE(Moment(moment, offset)) << moment;
    EXPECT_NE(ReadFileBytes(published.Path(published.files.html))
                  .find("<time datetime=\"" + moment + "\">Tuesday, March 9, 1993</time>"),
              std::string::npos);
  }
}

// Every new file is made durable before any is put in place, and the list goes in place
// last: once ZEVEZOD.DAT is new, so is every form.
TEST(ListForms, EveryFormIsDurableBeforeAnyIsInPlaceAndTheListIsLast) {
  ListRun run(SampleBoard());
  const FormFiles files("www/");
  run.program.formRequests = files.Requests();
  std::vector<std::string> steps;
  run.host.before = [&steps](MemoryHost&, HostOp op, const std::string& name, int) {
    if (op == HostOp::kSync) steps.push_back("sync " + name);
    if (op == HostOp::kRename) steps.push_back("rename " + name);
  };
  EXPECT_EQ(run.Run(), 0);
  std::vector<std::string> expected;
  for (const char* step : {"sync ", "rename "}) {
    for (const std::string& file : files.All()) expected.push_back(step + file);
    expected.push_back(step + std::string("ZEVEZOD.DAT"));
  }
  EXPECT_EQ(steps, expected) << "the forms in the order of ListForms(), the list last";
  EXPECT_TRUE(run.List().ends_with("total: 2\r\n"));
  EXPECT_TRUE(run.host.Get(files.html).ends_with("</html>\n"));
}

// Past 4 GiB a size or an offset no longer fits the archive's 32-bit fields: the central
// directory then carries them in its ZIP64 records, as readers expect.
TEST(ZipArchive, SizesPastFourGibibytesGoIntoZip64Records) {
  ZipMember member;
  member.name = "ZEVEZOD.DAT";
  member.dosTime = DosTime({20, 30, 0, 0});
  member.dosDate = DosDate({1993, 3, 9, 2});
  member.crc = 0x12345678;
  member.size = 5ull << 30;
  member.compressedSize = 3;
  const std::string data("\x03\x00\x00", 3);  // stands for the deflated data
  const std::string head = ZipLocalHeader(member);
  const std::string archive = head + data + ZipDataDescriptor(member) +
                              ZipDirectory(member, head.size() + data.size() + 24);
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir.File("big.zip"), archive));
  rapidjson::Document zip = Parsed(CheckForm("zipinfo", dir.File("big.zip")));
  ASSERT_TRUE(zip.IsObject());
  ASSERT_EQ(zip["members"].Size(), 1u);
  const rapidjson::Value& one = zip["members"][0];
  EXPECT_EQ(one["file_size"].GetUint64(), 5ull << 30);
  EXPECT_EQ(one["compress_size"].GetUint64(), 3u);
  EXPECT_EQ(one["extract_version"].GetInt(), 45);
  EXPECT_EQ(one["flag_bits"].GetInt(), 8) << "sizes after the data";
  EXPECT_EQ(Text(one["extra"]),
            "01000800"
            "0000004001000000")
      << "the size, in its ZIP64 field";
  // Below 4 GiB nothing of the kind.
  member.size = 100;
  EXPECT_EQ(ZipDirectory(member, 0).size(), 46 + member.name.size() + 22);
  // Dates the DOS directory cannot hold are the nearest it can.
  EXPECT_EQ(DosDate({1975, 6, 1, 0}), DosDate({1980, 1, 1, 2}));
  EXPECT_EQ(DosDate({2150, 6, 1, 0}), (127 << 9) | (12 << 5) | 31);
}

}  // namespace
