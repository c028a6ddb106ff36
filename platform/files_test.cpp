/*
 * Exercises name matching, record files and text files against real files, and checks how errno
 * values map to error codes. Tests on the fixture run with the current directory set to a
 * directory of their own, so plain relative names such as "data" land there. Results are checked
 * by reading the bytes back from disk, not by asking the object that wrote them.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/error.h"
#include "tools/board_writer.h"
#include "tools/test_support.h"

namespace {

// Tests that work in a board directory of their own, as the programs do.
class InBoardDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old directory must be saved before the change, since TearDown returns to it.
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(board_.path().c_str()), 0);
  }
  // Runs before board_ is destroyed, so the process is no longer inside the directory when its
  // owner goes away.
  void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }
  TempDir board_;
  char previous_[4096];
};

TEST(CodeFromErrno, FollowsTheDosFamily) {
  struct Case {
    int err, code;
  };
  for (Case c : {Case{ENOENT, 2}, Case{ENOTDIR, 3}, Case{EMFILE, 4}, Case{ENFILE, 4},
                 Case{EACCES, 5}, Case{EROFS, 5}, Case{EISDIR, 5}, Case{EBADF, 6},
                 Case{ENOSPC, 101}, Case{EIO, 162}, Case{0, 0}}) {
    // The errno is printed because all cases share this one line.
    EXPECT_EQ(CodeFromErrno(c.err), c.code) << "errno " << c.err;
  }
}

TEST_F(InBoardDirectory, NamesMatchWithoutRegardToCaseLowerCaseFirst) {
  EXPECT_EQ(MatchFileName("fileinfo.dat"), "fileinfo.dat") << "nothing there: the name itself";
  ASSERT_TRUE(WriteBytes("FileInfo.DAT", ""));
  ASSERT_TRUE(WriteBytes("FILEINFO.DAT", ""));
  // Upper-case letters sort before lower-case ones, so the second character decides: 'I' is 0x49,
  // 'i' is 0x69. The exact lower-case name sorts last of the three, yet wins once it exists. The
  // file system must keep names apart that differ only in case.
  EXPECT_EQ(MatchFileName("fileinfo.dat"), "FILEINFO.DAT") << "the first in byte order";
  ASSERT_TRUE(WriteBytes("fileinfo.dat", ""));
  EXPECT_EQ(MatchFileName("fileinfo.dat"), "fileinfo.dat");
}

TEST_F(InBoardDirectory, RecordsAreReadWholeAndAFragmentIsErrorHundred) {
  ASSERT_TRUE(WriteBytes("data",
                         "abcdefghij"
                         "klm"));  // three-byte records, one byte over
  RecordFile file;
  ASSERT_EQ(file.Open("data", 3, Access::kReadOnly), 0);
  std::string seen;
  uint8_t record[3];
  // Thirteen bytes make four records and one byte over. After the fourth read the position is 12,
  // still below 13, so a fifth read is tried and fails; the break is what ends the loop.
  while (!file.AtEnd()) {
    int result = file.Read(record);
    if (result != 0) {
      EXPECT_EQ(result, kShortRead);
      break;
    }
    seen.append(reinterpret_cast<char*>(record), 3);
  }
  EXPECT_EQ(seen, "abcdefghijkl");
  // A failed read leaves the position at 12.
  EXPECT_FALSE(file.AtEnd()) << "the fragment is not the end";

  ASSERT_EQ(file.Reopen(), 0);
  ASSERT_EQ(file.Read(record), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 3), "abc");

  // The name goes while the file is still open, so a reopen that merely rewound the old descriptor
  // would wrongly succeed.
  ASSERT_EQ(unlink("data"), 0);
  EXPECT_EQ(file.Reopen(), kFileNotFound) << "a reopen opens the file afresh by its name";
  EXPECT_EQ(file.Open("missing", 3, Access::kReadOnly), kFileNotFound);
  EXPECT_EQ(file.Open(".", 3, Access::kReadOnly), kAccessDenied);
}

TEST_F(InBoardDirectory, RecordsSplitAcrossBufferRefillsComeOutWhole) {
  // Neither size divides the read buffer: records straddle every refill.
  for (size_t size : {size_t{162}, size_t{5325}}) {
    const int count = 3000;
    std::string bytes;
    for (int i = 0; i < count; ++i) {
      std::string record(size, static_cast<char>('a' + i % 26));
      // The fill letter repeats every 26 records; the index in the first bytes makes each record
      // unique, so a skipped or repeated one shows up in the comparison.
      std::memcpy(record.data(), &i, sizeof i);
      bytes += record;
    }
    ASSERT_TRUE(WriteBytes("data", bytes));
    RecordFile file;
    ASSERT_EQ(file.Open("data", size, Access::kReadOnly), 0);
    int seen = 0;
    while (!file.AtEnd()) {
      const uint8_t* record = nullptr;
      // A failed read does not advance the position, so the test must stop here or the loop would
      // never end.
      ASSERT_EQ(file.ReadInPlace(record), 0) << "record " << seen;
      ASSERT_EQ(std::memcmp(record, bytes.data() + seen * size, size), 0)
          << "record " << seen << " of " << size << " bytes";
      ++seen;
    }
    EXPECT_EQ(seen, count);
  }
}

TEST_F(InBoardDirectory, ReadOnlyOpenWorksOnAReadOnlyFile) {
  ASSERT_TRUE(WriteBytes("data", "abc"));
  ASSERT_EQ(chmod("data", 0444), 0);
  RecordFile file;
  EXPECT_EQ(file.Open("data", 3, Access::kReadOnly), 0);
  // Root may write a file whatever its mode bits say, so the refusal can be expected only of other
  // users.
  if (geteuid() != 0) {
    EXPECT_EQ(file.Open("data", 3, Access::kReadWrite), kAccessDenied);
  }
}

TEST_F(InBoardDirectory, CreatedRecordFileIsTruncatedAndWritten) {
  ASSERT_TRUE(WriteBytes("phone.dat", "old contents"));
  RecordFile file;
  ASSERT_EQ(file.Create("phone.dat", 4), 0);
  // Checked before the first write: creating alone must already have emptied the old contents.
  EXPECT_EQ(ReadFileBytes("phone.dat"), "");
  ASSERT_EQ(file.Write(reinterpret_cast<const uint8_t*>("wxyz")), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(ReadFileBytes("phone.dat"), "wxyz");
}

TEST_F(InBoardDirectory, TextFileWritesNumbersRightAlignedAndCrLf) {
  TextFile list;
  ASSERT_EQ(list.Create("list"), 0);
  EXPECT_EQ(list.Write('['), 0);
  EXPECT_EQ(list.WriteNumber(5, 4), 0);
  // Six characters do not fit a width of 4 and are written in full, neither cut nor padded; the 5
  // above gets three spaces.
  EXPECT_EQ(list.WriteNumber(-32768, 4), 0);
  EXPECT_EQ(list.WriteNumber(-2147483648LL), 0);
  EXPECT_EQ(list.Write("]"), 0);
  EXPECT_EQ(list.WriteLine(), 0);
  ASSERT_EQ(list.Close(), 0);
  EXPECT_EQ(ReadFileBytes("list"), "[   5-32768-2147483648]\r\n");
}

TEST_F(InBoardDirectory, ReplacingFileTakesThePlaceOfTheOldOnlyWhenClosed) {
  ASSERT_TRUE(WriteBytes("zevezod.dat", "old"));
  {
    TextFile list;
    ASSERT_EQ(list.CreateReplacing("zevezod.dat"), 0);
    ASSERT_EQ(list.Write(std::string(100000, 'n')), 0);  // more than one buffer
    EXPECT_EQ(ReadFileBytes("zevezod.dat"), "old") << "untouched while the new one is written";
    // The old file and the new one being written beside it.
    EXPECT_EQ(board_.Entries().size(), 2u);
    ASSERT_EQ(list.Close(), 0);
  }
  EXPECT_EQ(ReadFileBytes("zevezod.dat"), std::string(100000, 'n'));
  EXPECT_EQ(board_.Entries(), std::vector<std::string>{"zevezod.dat"});

  {
    TextFile unfinished;  // never closed: the object going away must not leave it behind
    ASSERT_EQ(unfinished.CreateReplacing("zevezod.dat"), 0);
    ASSERT_EQ(unfinished.Write("partial"), 0);
  }
  EXPECT_EQ(board_.Entries(), std::vector<std::string>{"zevezod.dat"});
  EXPECT_EQ(ReadFileBytes("zevezod.dat"), std::string(100000, 'n'));
}

TEST(TextFileOnAFullDisk, LastWriteOutFailsWithCode101) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  TextFile list;
  ASSERT_EQ(list.Create("/dev/full"), 0);
  // Succeeds because the text only reaches the buffer. On Linux a write to /dev/full fails with
  // ENOSPC, so the error first appears when Close writes the buffer out.
  EXPECT_EQ(list.Write("buffered, not yet written"), 0);
  EXPECT_EQ(list.Close(), kShortWrite);
}

}  // namespace
