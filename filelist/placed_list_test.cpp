// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The list in two passes over the database, each entry written at its place: byte for byte the
// list of a pass per area on every board, the progress row naming each area in turn, and a
// database that changed between the two passes written anew a pass per area, never a list of
// two versions of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/record_encoders.h"
#include "testing/filelist/list_runs.h"

namespace {

constexpr size_t kView = 256 * 1024;  // the bytes of the database one read takes in

// A run of the list builder on `board` that counts its reads of FILEINFO.DAT and the new
// versions of ZEVEZOD.DAT it begins; `change` (when given) changes the database where it
// stands just before read `changeAt`.
struct CountedRun {
  explicit CountedRun(const Board& board, ConsoleDevice* device = nullptr) : list(board, device) {
    list.host.before = [this](MemoryHost& disk, HostOp op, const std::string& name, int nth) {
      if (op == HostOp::kBegin && name == "ZEVEZOD.DAT") ++begun;
      if (op == HostOp::kOpen && name == "FILEINFO.DAT") opens = nth;
      if (op != HostOp::kRead || name != "FILEINFO.DAT") return;
      reads = nth;
      if (change && nth == changeAt) change(*disk.files[name]);
    };
  }
  // The same run in two halves, the second on a thread of its own, where the database has
  // enough records for them (SecondHalf).
  CountedRun& InHalves() {
    list.host.processors = 2;
    list.program.halvesFrom = 0;
    return *this;
  }
  // The same run with a second form asked for besides ZEVEZOD.DAT: a pass per area.
  CountedRun& WithAForm() {
    list.program.formRequests = {{&ListForms()[0], "list.txt"}};
    return *this;
  }

  ListRun list;
  std::function<void(MemoryHost::Bytes&)> change;
  int changeAt = 0;
  int reads = 0;
  int begun = 0;
  int opens = 0;  // of FILEINFO.DAT: a second reader of it for each half
};

// How many reads a pass over `board`'s database takes.
int ReadsPerPass(const Board& board) {
  return static_cast<int>((board.FileInfoBytes().size() + kView - 1) / kView);
}

Board AreasBoard(int areaCount) {
  Board board = SampleBoard();
  board.config.areaNames.clear();
  for (int n = 1; n <= areaCount; ++n)
    board.config.areaNames.push_back("Area " + std::string(1, static_cast<char>('@' + n)));
  board.config.areaCount = static_cast<int16_t>(areaCount);
  board.files.clear();
  return board;
}

// "F12.ZIP" for 12.
std::string Numbered(int i) {
  std::string name = "F";
  name += std::to_string(i);
  return name += ".ZIP";
}

FileEntry File(const std::string& name, const std::string& letter, int i = 0) {
  return {name,
          "01-02-93",
          "  file " + std::to_string(i) + "  ",
          i % 3 ? "more" : "",
          letter,
          static_cast<int16_t>(i * 37),
          i * 1013,
          static_cast<uint8_t>(i % 7 == 3)};
}

// Boards of every kind the filter and the parts meet.
struct PlacedBoard {
  const char* what;
  Board board;
};

std::vector<PlacedBoard> PlacedBoards() {
  std::vector<PlacedBoard> boards;
  // Every record the filter decides on, in three areas, flagged files left out and listed.
  Board filtered = AreasBoard(3);
  filtered.files = {File("A.ZIP", "A"),   File("B.ZIP", "B"),       File("C.ZIP", "C"),
                    File("", "A"),        File("LOW.ZIP", "a"),     File("TWO.ZIP", "AB"),
                    File("NONE.ZIP", ""), File("D.ZIP", "D"),       File("AT.ZIP", "@"),
                    File("Z.ZIP", "Z"),   File("FLAG.ZIP", "B", 3), File("F2.ZIP", "C", 10)};
  filtered.files[10].fileFlag = 1;
  filtered.files[11].fileFlag = 2;
  boards.push_back({"the filter's cases", filtered});
  filtered.config.listFlaggedFiles = 1;
  boards.push_back({"the filter's cases, flagged files listed", filtered});
  // Several reads a pass, and parts of many buffers, in every area of 26.
  Board large = AreasBoard(26);
  for (int i = 0; i < 9000; ++i) {
    const int area = i % 5 == 0 ? 16 : (i * 7919) % 26;
    large.files.push_back(File(Numbered(i), std::string(1, static_cast<char>('A' + area)), i));
  }
  boards.push_back({"26 areas, several reads a pass and large parts", large});
  // Areas past the 26th, which no record belongs to, and a first area without files.
  Board many = AreasBoard(153);
  many.files = {File("B.ZIP", "B"), File("Z.ZIP", "Z"), File("BRACKET.ZIP", "["),
                File("B2.ZIP", "B", 4)};
  boards.push_back({"153 areas", many});
  Board none = AreasBoard(5);
  none.files = {File("", "A"), File("F.ZIP", "F")};
  boards.push_back({"nothing listed", none});
  Board empty = AreasBoard(4);
  boards.push_back({"an empty database", empty});
  return boards;
}

TEST(PlacedList, TheSameListAsAPassPerAreaInTwoPasses) {
  for (const PlacedBoard& b : PlacedBoards()) {
    SCOPED_TRACE(b.what);
    CountedRun placed(b.board), inTurn(b.board), inHalves(b.board);
    inTurn.WithAForm();
    inHalves.InHalves();
    ASSERT_EQ(placed.list.Run(), 0);
    ASSERT_EQ(inTurn.list.Run(), 0);
    ASSERT_EQ(inHalves.list.Run(), 0);
    EXPECT_TRUE(placed.list.List() == inTurn.list.List()) << "not the list of a pass per area:\n"
                                                          << placed.list.List().substr(0, 3000);
    EXPECT_TRUE(inHalves.list.List() == placed.list.List()) << "in halves another list:\n"
                                                            << inHalves.list.List().substr(0, 3000);
    // Only a database of two halves' records (of 2048 each at least) is shared with a thread.
    const bool halves = b.board.files.size() >= 4096;
    EXPECT_EQ(inHalves.opens, halves ? 3 : 1);
    EXPECT_EQ(inHalves.reads, placed.reads + (halves ? 2 : 0)) << "a view more for each half";
    EXPECT_EQ(inHalves.list.host.reserved["ZEVEZOD.DAT"], placed.list.List().size());
    EXPECT_EQ(inHalves.list.program.listedCount, placed.list.program.listedCount);
    EXPECT_EQ(inHalves.list.program.fileInfo.fileName, placed.list.program.fileInfo.fileName)
        << "not the database's last record";
    EXPECT_EQ(inHalves.list.host.openReplacements, 0);
    EXPECT_EQ(WindowRow(inHalves.list.console, 15), WindowLine(10, kClosingMessage));
    const int passes = std::min<int>(b.board.config.areaCount, 26);
    EXPECT_EQ(placed.reads, 2 * ReadsPerPass(b.board));
    EXPECT_EQ(inTurn.reads, passes * ReadsPerPass(b.board));
    EXPECT_EQ(placed.begun, 1);
    EXPECT_EQ(placed.list.program.listedCount, inTurn.list.program.listedCount);
    EXPECT_EQ(placed.list.host.openReplacements, 0);
    // Its room taken at once, just the list's: a reserve too long would leave zeros at its end.
    EXPECT_EQ(placed.list.host.reserved["ZEVEZOD.DAT"], placed.list.List().size());
    // Before any byte of it is written, the header and banners too: on the disk it is then one
    // stretch, not the parts' stretch with the blocks of those lines elsewhere.
    EXPECT_EQ(placed.list.host.writtenBeforeReserve["ZEVEZOD.DAT"], 0u);
    EXPECT_EQ(inHalves.list.host.writtenBeforeReserve["ZEVEZOD.DAT"], 0u);
    EXPECT_EQ(inTurn.list.host.reserved.count("ZEVEZOD.DAT"), 0u) << "a pass per area reserved";
    EXPECT_EQ(WindowRow(placed.list.console, 15), WindowLine(10, kClosingMessage));
  }
}

// Two passes only where they read less than a pass per area: from three areas with a letter.
TEST(PlacedList, TwoPassesOnlyWhereTheyReadLess) {
  for (int areas : {1, 2, 3, 26, 27}) {
    SCOPED_TRACE(std::to_string(areas) + " areas");
    Board board = AreasBoard(areas);
    board.files = {File("A.ZIP", "A"), File("B.ZIP", "B")};
    CountedRun run(board);
    ASSERT_EQ(run.list.Run(), 0);
    EXPECT_EQ(run.reads, std::min(areas, 2));
  }
}

// The progress row names each area in turn as its part is done: the first as the first pass
// begins, each next one in the second pass once the part before it has all its entries.
TEST(PlacedList, EachAreaIsNamedAsItsPartIsDone) {
  Board board = AreasBoard(4);
  const int perView = static_cast<int>(kView / FileInfoRecord::kSize);
  for (int i = 0; i < 3 * perView; ++i) {
    // A's files in the first view, B's in the second, C's in the third; D has none.
    board.files.push_back(File("F.ZIP", std::string(1, static_cast<char>('A' + i / perView)), i));
  }
  ProgressRecorder recorder;
  CountedRun run(board, &recorder);
  recorder.reads = &run.reads;
  ASSERT_EQ(run.list.Run(), 0);
  const int pass = ReadsPerPass(board);
  ASSERT_EQ(pass, 3);
  const std::vector<std::pair<std::string, int>> expected = {
      {WindowLine(10, "Working on file area: Area A"), 0},
      {WindowLine(10, "Working on file area: Area B"), pass + 1},
      {WindowLine(10, "Working on file area: Area C"), pass + 2},
      {WindowLine(10, "Working on file area: Area D"), pass + 3},
  };
  EXPECT_EQ(recorder.AreaRowsAndReads(), expected);
}

// The board rewrites its database in place between the two passes. Where an area's part does
// not come out exactly as the first pass sized it, the new version begun goes and the list is
// written anew, a pass per area, each reading the records the first pass took, as they now
// stand. And since the database was not at its end what it was at its start, the whole list is
// then written once more from the first record on: the list of the database as it is, never
// one of two versions of it, an appended record included.
TEST(PlacedList, ADatabaseChangedBetweenThePassesIsListedAnewAPassPerArea) {
  Board board = AreasBoard(3);
  for (int i = 0; i < 12; ++i)
    board.files.push_back(File(Numbered(i), std::string(1, static_cast<char>('A' + i % 3)), i));
  const std::string database = board.FileInfoBytes();
  auto record = [&](int i, FileEntry entry) {
    return [i, entry](MemoryHost::Bytes& bytes) {
      bytes.replace(static_cast<size_t>(i) * FileInfoRecord::kSize, FileInfoRecord::kSize,
                    EncodeFileInfo(entry));
    };
  };
  FileEntry moved = board.files[0], longer = board.files[1], gone = board.files[2];
  moved.areaLetter = "B";
  longer.description1 = "a description much longer than before";
  gone.fileName = "";
  FileEntry renamed = board.files[8];
  renamed.fileName = "RENAMED.ZIP";  // names take 13 columns, however long
  FileEntry sameLength = board.files[9];
  sameLength.description1 = "  file X  ";  // the same length as "  file 9  "
  struct Case {
    const char* what;
    std::function<void(MemoryHost::Bytes&)> change;
    bool anew;
  };
  const Case cases[] = {
      {"a file moved to another area", record(0, moved), true},
      {"a description made longer", record(1, longer), true},
      {"a file taken off the list", record(2, gone), true},
      {"a file renamed: its entry as long as before", record(8, renamed), false},
      {"a description changed, as long as it was", record(9, sameLength), false},
      {"moved, and a record appended, which waits for the next run",
       [&](MemoryHost::Bytes& bytes) {
         record(0, moved)(bytes);
         bytes += EncodeFileInfo(File("LATE.ZIP", "A"));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountedRun run(board);
    run.list.host.Put("ZEVEZOD.DAT", kOldList);
    run.change = c.change;
    run.changeAt = ReadsPerPass(board) + 1;  // the second pass's first read
    ASSERT_EQ(run.list.Run(), 0);
    // The list of the database as it was changed.
    MemoryHost::Bytes changed = database;
    c.change(changed);
    CountedRun expected(board);
    expected.list.host.Put("FILEINFO.DAT", changed);
    expected.WithAForm();
    ASSERT_EQ(expected.list.Run(), 0);
    EXPECT_EQ(run.list.List(), expected.list.List());
    // The two passes, a pass per area where they found the change, and the two passes again.
    EXPECT_EQ(run.begun, c.anew ? 3 : 2);
    EXPECT_EQ(run.reads, ReadsPerPass(board) * (c.anew ? 2 + 3 : 2) + ReadsPerPass(board) * 2 +
                             (c.what[0] == 'm' && c.what[6] == ',' ? 1 : 0));
    EXPECT_EQ(run.list.host.openReplacements, 0);
    EXPECT_EQ(run.list.program.listedCount, expected.list.program.listedCount);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : run.list.host.files) names.push_back(name);
    EXPECT_EQ(names, BoardFilesAnd());
  }
}

}  // namespace
