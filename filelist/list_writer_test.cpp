// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The download list: ZEVEZOD.DAT as the list builder writes it from a board written here, and
// the progress row of its status screen. Most cases run the builder in this process with a
// fixed clock; the real program is run under a fixed clock too, and for a run that ends with
// a run-time error.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "testing/filelist/list_runs.h"

namespace {

// The box characters of the list header, code page 437.
const std::string kV = "\xBA";
const std::string kTop = "\xC9" + std::string(77, '\xCD') + "\xBB";
const std::string kBottom = "\xC8" + std::string(77, '\xCD') + "\xBC";
const std::string kStars(79, '*');

// A record of area 1 with the given name and nothing unusual about it.
FileEntry Entry(const std::string& name, const std::string& letter = "A") {
  return {name, "01-02-93", "first", "second", letter, 1, 100, 0};
}

// Runs the list builder in this process on `board`, held in memory, and returns ZEVEZOD.DAT.
std::string BuildList(const Board& board) {
  ListRun run(board);
  EXPECT_EQ(run.Run(), 0);
  return run.List();
}

// The lines of a list, each of which must end in CR LF.
std::vector<std::string> ListLines(const std::string& list) {
  EXPECT_TRUE(list.empty() || list.ends_with("\r\n")) << "the list does not end in CR LF";
  std::vector<std::string> lines = SplitLines(list, "\r\n");
  for (const std::string& line : lines)
    EXPECT_EQ(line.find('\n'), std::string::npos) << "a line feed without CR";
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The header of the sample board, nine lines with the phone line.
std::vector<std::string> SampleHeader() {
  return {
      kTop,
      kV + "                       Sample Board BBS                                      " + kV,
      kV + "                Phone: (555) 555-0123                                        " + kV,
      kV + "                Sysop: Jane Doe                                              " + kV,
      kV + std::string(77, ' ') + kV,
      kV + std::string(77, ' ') + kV,
      kV + "      List of files to download as of Tuesday, March 9, 1993                 " + kV,
      kV + "      This list is updated daily at 08:30 pm                                 " + kV,
      kBottom,
  };
}

const std::vector<std::string> kExampleBody = {
    "",
    kStars,
    "*  File Area of : General Utilities                                           *",
    kStars,
    "",
    "UTILS10.ZIP          202574  02-01-93 | Disk utilities collection",
    " DwnLds:    5      File Area: A       | Runs on any PC",
    "",
    "LIST.ZIP               1520  03-05-93 | Complete file list",
    " DwnLds:   27      File Area: A      | Updated every night",
    "",
    kStars,
    "*  File Area of : Games                                                       *",
    kStars,
    "",
    "",
    "total: 2",
};

std::string ExampleList() {
  std::vector<std::string> lines = SampleHeader();
  lines.insert(lines.end(), kExampleBody.begin(), kExampleBody.end());
  return Join(lines);
}

TEST(ListWriter, CompleteExampleListByteForByte) {
  ListRun run(SampleBoard());
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.List(), ExampleList());
  EXPECT_EQ(WindowRow(run.console, 15), WindowLine(10, kClosingMessage));
}

// Which records a pass lists: by name, letter and flag, never by description.
TEST(ListWriter, FilterByNameAreaLetterAndFlag) {
  struct Case {
    const char* what;
    FileEntry entry;
    uint8_t listFlaggedFiles;
    int area;  // the area the record is listed in; 0: not listed
  };
  auto flagged = [](uint8_t flag) {
    FileEntry entry = Entry("FLAG.ZIP");
    entry.fileFlag = flag;
    return entry;
  };
  const Case cases[] = {
      {"an ordinary record", Entry("PLAIN.ZIP"), 0, 1},
      {"letter B goes to area 2", Entry("BEE.ZIP", "B"), 0, 2},
      {"empty name", Entry(""), 0, 0},
      {"lower-case letter", Entry("LOWER.ZIP", "a"), 0, 0},
      {"two-character letter", Entry("TWO.ZIP", "AB"), 0, 0},
      {"empty letter", Entry("NONE.ZIP", ""), 0, 0},
      {"flag 1, flagged files listed", flagged(1), 1, 1},
      {"flag 1, flagged files left out (0)", flagged(1), 0, 0},
      {"flag 1, flagged files left out (2)", flagged(1), 2, 0},
      {"flag 2 whatever the configuration says", flagged(2), 0, 1},
      {"flag 255 whatever the configuration says", flagged(255), 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board = SampleBoard();
    board.config.listFlaggedFiles = c.listFlaggedFiles;
    board.files = {c.entry};
    std::vector<std::string> lines = ListLines(BuildList(board));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.area ? "total: 1" : "total: 0");

    size_t entryLine = lines.size();
    size_t banner[3] = {0, 0, 0};
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!c.entry.fileName.empty() && lines[i].starts_with(c.entry.fileName + " ")) entryLine = i;
      if (lines[i].starts_with("*  File Area of : General")) banner[1] = i;
      if (lines[i].starts_with("*  File Area of : Games")) banner[2] = i;
    }
    if (c.area == 0) {
      EXPECT_EQ(entryLine, lines.size()) << "listed although it should not be";
      EXPECT_EQ(banner[2], banner[1] + 4) << "area 1 holds an entry";
    } else {
      // The banner's name line, its asterisks, the entry's empty line, then the entry.
      EXPECT_EQ(entryLine, banner[c.area] + 3);
    }
  }
}

// The two lines of a record's entry, with their columns.
TEST(ListWriter, EntryColumns) {
  struct Case {
    const char* what;
    FileEntry entry;
    std::string first, second;
    size_t secondBarColumn;
  };
  auto entry = [](std::string name, int32_t size, int16_t downloads) {
    return FileEntry{name, "12-31-92", "one", "two", "A", downloads, size, 0};
  };
  const Case cases[] = {
      {"12-character name, most negative size", entry("ABCDEFGH.ZIP", INT32_MIN, 7),
       "ABCDEFGH.ZIP    -2147483648  12-31-92 | one", " DwnLds:    7      File Area: A       | two",
       39},
      {"1-character name, short date, count -1",
       {"A", "1-1-93", "one", "two", "A", -1, 0, 0},
       "A                         0    1-1-93 | one",
       " DwnLds:   -1      File Area: A      | two",
       38},
      {"3-digit count", entry("C.ZIP", 2147483647, 123),
       "C.ZIP            2147483647  12-31-92 | one", " DwnLds:  123      File Area: A     | two",
       37},
      {"4-digit count", entry("D.ZIP", -5, 1234), "D.ZIP                    -5  12-31-92 | one",
       " DwnLds: 1234      File Area: A    | two", 36},
      {"5-digit count", entry("E.ZIP", 1, 12345), "E.ZIP                     1  12-31-92 | one",
       " DwnLds: 12345      File Area: A   | two", 36},
      {"6-character count", entry("F.ZIP", 1, -32768),
       "F.ZIP                     1  12-31-92 | one", " DwnLds: -32768      File Area: A  | two",
       36},
      {"blank and empty descriptions",
       {"G.ZIP", "12-31-92", "      ", "", "A", 0, 9, 0},
       "G.ZIP                     9  12-31-92 | ",
       " DwnLds:    0      File Area: A       | ",
       39},
      {"padded descriptions keep their inner blanks and tabs",
       {"H.ZIP", "12-31-92", "   two  words   ", " \tTab ", "A", 0, 9, 0},
       "H.ZIP                     9  12-31-92 | two  words",
       " DwnLds:    0      File Area: A       | \tTab",
       39},
      {"40-character description makes an 80-character line",
       {"I.ZIP", "12-31-92", std::string(40, 'x'), "", "A", 0, 9, 0},
       "I.ZIP                     9  12-31-92 | " + std::string(40, 'x'),
       " DwnLds:    0      File Area: A       | ",
       39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board = SampleBoard();
    board.files = {c.entry};
    std::vector<std::string> lines = ListLines(BuildList(board));
    // The header's nine lines, the banner's four, the entry's empty line.
    ASSERT_GT(lines.size(), 15u);
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(lines[14], c.first);
    EXPECT_EQ(lines[15], c.second);
    EXPECT_EQ(lines[14].find('|') + 1, 39u) << "the first line's bar";
    EXPECT_EQ(lines[15].find('|') + 1, c.secondBarColumn);
  }
}

TEST(ListWriter, LongNamesPushTheHeaderBorderOut) {
  struct Case {
    std::string bbsName, first, last;
    size_t line;  // of the header
    std::string expected;
  };
  const std::string name31(31, 'N'), name32(32, 'N');
  const Case cases[] = {
      {name31, "Jane", "Doe", 1, kV + std::string(23, ' ') + name31 + std::string(23, ' ') + kV},
      {name32, "Jane", "Doe", 1, kV + std::string(23, ' ') + name32 + std::string(23, ' ') + kV},
      {"B", std::string(15, 'F'), std::string(16, 'L'), 3,
       kV + std::string(16, ' ') + "Sysop: " + std::string(15, 'F') + " " + std::string(16, 'L') +
           std::string(22, ' ') + kV},
      {"B", std::string(15, 'F'), std::string(17, 'L'), 3,
       kV + std::string(16, ' ') + "Sysop: " + std::string(15, 'F') + " " + std::string(17, 'L') +
           std::string(22, ' ') + kV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bbsName + " / " + c.first + " " + c.last);
    Board board = SampleBoard();
    board.config.bbsName = c.bbsName;
    board.config.sysopFirstName = c.first;
    board.config.sysopLastName = c.last;
    std::vector<std::string> lines = ListLines(BuildList(board));
    ASSERT_GT(lines.size(), c.line);
    EXPECT_EQ(lines[c.line], c.expected);
    EXPECT_EQ(lines[c.line].size(), 79 + (c.line == 1 ? c.bbsName.size() - 31 : 0) +
                                        (c.line == 3 ? c.first.size() + c.last.size() - 31 : 0));
  }
}

TEST(ListWriter, WithoutPhoneFileTheHeaderHasEightLines) {
  Board board = SampleBoard();
  board.phone.clear();
  std::vector<std::string> header = SampleHeader();
  header.erase(header.begin() + 2);
  std::vector<std::string> lines = header;
  lines.insert(lines.end(), kExampleBody.begin(), kExampleBody.end());
  EXPECT_EQ(BuildList(board), Join(lines));
}

TEST(ListWriter, NoAreaGivesHeaderAndTotalOnly) {
  for (int16_t areaCount : {int16_t{0}, int16_t{-3}}) {
    SCOPED_TRACE(areaCount);
    Board board = SampleBoard();
    board.config.areaCount = areaCount;
    ListRun run(board);
    std::vector<std::string> lines = SampleHeader();
    lines.insert(lines.end(), {"", "", "total: 0"});
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.List(), Join(lines));
    EXPECT_EQ(WindowRow(run.console, 15), WindowLine(10, kClosingMessage));
  }
}

TEST(ListWriter, ThirtyCharacterAreaNameFillsTheBannerLine) {
  Board board = SampleBoard();
  const std::string name(30, 'W');
  board.config.areaNames[1] = name;
  std::vector<std::string> lines = ListLines(BuildList(board));
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[21], "*  File Area of : " + name + std::string(30, ' ') + "*");
  EXPECT_EQ(lines[21].size(), 79u);
}

// Areas past the 26 letters get their banners, read their names like the others as long as
// the record holds them, and list nothing.
TEST(ListWriter, AreasWithoutLetterListNothing) {
  Board board = SampleBoard();
  board.config.areaNames.clear();
  for (int n = 1; n <= 152; ++n) board.config.areaNames.push_back("Area " + std::to_string(n));
  board.config.areaCount = 153;
  board.files.clear();
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    board.files.push_back(Entry(std::string(1, letter) + ".ZIP", std::string(1, letter)));
  board.files.push_back(Entry("BRACKET.ZIP", "["));  // the character after Z
  std::vector<std::string> lines = ListLines(BuildList(board));

  std::vector<std::string> banners;
  for (const std::string& line : lines)
    if (line.starts_with("*  File Area of : ")) banners.push_back(line);
  ASSERT_EQ(banners.size(), 153u);
  EXPECT_EQ(banners[26], "*  File Area of : Area 27" + std::string(53, ' ') + "*");
  EXPECT_EQ(banners[151], "*  File Area of : Area 152" + std::string(52, ' ') + "*");
  EXPECT_EQ(banners[152], "*  File Area of : " + std::string(60, ' ') + "*");
  // Z is the 26th area's; from the 27th banner on, banners follow each other directly.
  size_t last = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].starts_with("Z.ZIP ")) last = i;
  ASSERT_GT(last, 0u);
  EXPECT_EQ(lines[last + 1].substr(0, 32), " DwnLds:    1      File Area: Z ");
  EXPECT_EQ(lines[last + 3], kStars);
  EXPECT_EQ(lines[last + 4], "*  File Area of : Area 27" + std::string(53, ' ') + "*");
  EXPECT_EQ(lines.back(), "total: 26");
}

TEST(ListWriter, TotalCountsPastSixteenBits) {
  Board board = SampleBoard();
  board.files.assign(33000, Entry("MANY.ZIP"));
  std::vector<std::string> lines = ListLines(BuildList(board));
  EXPECT_EQ(lines.size(), 9 + 4 + 3 * 33000 + 4 + 3u);
  EXPECT_EQ(lines.back(), "total: 33000");
}

// After the run the record buffer holds the last record read, its descriptions trimmed, also
// when no pass listed it.
TEST(ListWriter, RecordBufferEndsWithTheLastRecordRead) {
  Board board = SampleBoard();
  board.files.push_back({"LAST.ZIP", "01-01-93", "  padded  ", " two ", "a", 0, 1, 0});
  ListRun run(board);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.program.fileInfo.fileName.View(), "LAST.ZIP");
  EXPECT_EQ(run.program.fileInfo.description1.View(), "padded");
  EXPECT_EQ(run.program.fileInfo.description2.View(), "two");
  EXPECT_EQ(run.program.listedCount, 2);
}

TEST(ListWriter, ProgressRowShowsEachAreaInTurn) {
  Board board = SampleBoard();
  board.config.areaNames = {"General Utilities", "Games", "Communications"};
  board.config.areaCount = 3;
  ProgressRecorder recorder;
  ListRun run(board, &recorder);
  EXPECT_EQ(run.Run(), 0);

  // A shorter name replaces a longer one completely.
  EXPECT_EQ(recorder.AreaRows(), (std::vector<std::string>{
                                     WindowLine(10, "Working on file area: General Utilities"),
                                     WindowLine(10, "Working on file area: Games"),
                                     WindowLine(10, "Working on file area: Communications"),
                                 }));
  EXPECT_EQ(WindowRow(run.console, 15), WindowLine(10, kClosingMessage));
  EXPECT_EQ(WindowRow(run.console, 13), WindowLine(10, "Total File areas: 3"));
}

TEST(ListWriter, FragmentEndsTheRunWithCodeHundredAfterTheCompleteRecords) {
  Board board = SampleBoard();
  board.fileInfoTail = std::string(100, 'x');
  ListRun list(board);
  list.host.Put("zevezod.dat", kOldList);
  ForkedRun run = list.RunToTheEnd([&] {
    return "listed " + std::to_string(list.program.listedCount) + ", last " +
           std::string(list.program.fileInfo.fileName.View()) + ", list " + list.List();
  });
  EXPECT_EQ(run.exitCode, 100);
  EXPECT_EQ(run.state, "listed 2, last LIST.ZIP, list " + kOldList);
  EXPECT_TRUE(run.output.starts_with("Runtime error 100 at ")) << run.output;
  EXPECT_TRUE(run.errors.ends_with(": FILEINFO.DAT ends inside a record (run-time error 100)\n"))
      << run.errors;
}

// ---- The real program, as the operator runs it ----

class ListBuilderRun : public ::testing::Test {
 protected:
  // filelist in the board's directory with its clock set to the sample's date and time.
  RunResult RunAtSampleTime() {
    RunOptions options;
    options.unset = {"COMSPEC"};
    options.clockStart = kSampleTime;
    return RunProgram(KitProgram("filelist"), dir.path(), options);
  }
  TempDir dir;
};

TEST_F(ListBuilderRun, WritesTheExampleListAndShowsTheClosingMessage) {
  ASSERT_TRUE(WriteBoard(SampleBoard(), dir.path()));
  RunResult run = RunAtSampleTime();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFileBytes(dir.File("ZEVEZOD.DAT")), ExampleList());
  EXPECT_EQ(FrameWindowRow(run.output, 15), WindowLine(10, kClosingMessage));
}

TEST_F(ListBuilderRun, FragmentStopsTheFirstPassWithErrorHundred) {
  Board board = SampleBoard();
  board.fileInfoTail = std::string(161, 'x');
  ASSERT_TRUE(WriteBoard(board, dir.path()));
  RunResult run = RunAtSampleTime();
  EXPECT_EQ(run.exitCode, 100);
  EXPECT_TRUE(TranscriptLine(run.output, 26).starts_with("Runtime error 100 at ")) << run.output;
  // Stopped inside the first area: its name is on the progress row, no closing message.
  EXPECT_EQ(FrameWindowRow(run.output, 15),
            WindowLine(10, "Working on file area: General Utilities"));
}

}  // namespace
