// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The parts of the list in two passes: each area's entries land in the room its part was given,
// whatever order they come in, and an entry that does not come out as the parts were sized is
// refused, which is how a database that changed between the passes shows.
#include "filelist/list_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/record_encoders.h"
#include "filelist/forms/text_list_form.h"
#include "testing/memory_host.h"

namespace {

// A listed record's bytes, and its entry as ZEVEZOD.DAT holds it.
struct Record {
  explicit Record(const std::string& name, const std::string& description = "about it")
      : bytes(EncodeFileInfo({name, "01-02-93", description, "", "A", 3, 1000, 0})) {}
  ListedFile File() const { return ListedFileAt(reinterpret_cast<const uint8_t*>(bytes.data())); }
  std::string Entry() const {
    char room[kEntryRoom];
    return std::string(room, PutListEntry(room, File()));
  }
  size_t Bytes() const { return ListEntryBytesAt(reinterpret_cast<const uint8_t*>(bytes.data())); }
  std::string bytes;
};

class PartsOfTheList : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(list_.BeginReplacing(host_, "zevezod.dat").ok()); }
  // Lays the new list out as the run does: `before`, then each area's part (1 to 26) with the
  // text after it, as `after` gives it.
  void LayOut(const std::string& before, const std::vector<std::string>& after) {
    ASSERT_TRUE(list_.Write(before).ok());
    for (int n = 1; n <= ListParts::kAreas; ++n) {
      parts_.Place(n, list_.Offset());
      ASSERT_TRUE(list_.Skip(parts_.SizedBytes(n)).ok());
      ASSERT_TRUE(
          list_.Write(n <= static_cast<int>(after.size()) ? after[static_cast<size_t>(n - 1)] : "")
              .ok());
    }
  }
  std::string Committed() {
    EXPECT_TRUE(list_.Commit().ok());
    return host_.Get("ZEVEZOD.DAT");
  }

  MemoryHost host_;
  TextFile list_;
  ListParts parts_{list_};
};

TEST_F(PartsOfTheList, EachEntryLandsInItsAreasPartInTheOrderItCame) {
  const Record a1("A1.ZIP"), a2("A2.ZIP", "a longer description"), c1("C1.ZIP");
  parts_.Size(1, a1.Bytes());
  parts_.Size(3, c1.Bytes());
  parts_.Size(1, a2.Bytes());
  EXPECT_EQ(parts_.SizedBytes(1), a1.Bytes() + a2.Bytes());
  EXPECT_EQ(parts_.SizedEntries(1), 2);
  EXPECT_EQ(parts_.SizedEntries(2), 0);
  LayOut("head", {"|one|", "|two|", "|three|"});
  EXPECT_TRUE(parts_.Complete(2)) << "an area without entries is complete from the start";
  EXPECT_TRUE(parts_.Put(3, c1.File()));
  EXPECT_TRUE(parts_.Complete(3));
  EXPECT_TRUE(parts_.Put(1, a1.File()));
  EXPECT_FALSE(parts_.Complete(1));
  EXPECT_TRUE(parts_.Put(1, a2.File()));
  EXPECT_TRUE(parts_.Complete(1));
  EXPECT_EQ(Committed(), "head" + a1.Entry() + a2.Entry() + "|one||two|" + c1.Entry() + "|three|");
}

// What the first pass did not see does not fit: an entry more, a longer one, or the bytes of
// one entry taken by two. A refused entry leaves nothing behind, and a part short of what it
// was sized for is not complete.
TEST_F(PartsOfTheList, WhatTheFirstPassDidNotSeeIsRefused) {
  const Record one("ONE.ZIP"), longer("ONE.ZIP", "a description longer than before");
  parts_.Size(1, one.Bytes());
  parts_.Size(2, one.Bytes() + one.Bytes());  // one entry of twice the bytes
  parts_.Size(3, one.Bytes());
  LayOut("", {"|", "|", "|"});
  EXPECT_FALSE(parts_.Put(1, longer.File()));
  EXPECT_FALSE(parts_.Complete(1));
  EXPECT_TRUE(parts_.Put(1, one.File()));
  EXPECT_TRUE(parts_.Complete(1));
  EXPECT_FALSE(parts_.Put(1, one.File())) << "an entry more";
  EXPECT_TRUE(parts_.Put(2, one.File()));
  EXPECT_FALSE(parts_.Put(2, one.File())) << "the bytes of one entry taken by two";
  EXPECT_FALSE(parts_.Complete(2));
  EXPECT_FALSE(parts_.Complete(3)) << "nothing came";
}

// A part larger than its buffer is written out a buffer at a time, at its place, each write but
// the part's last ending where a buffer's worth of the list does, wherever the part begins; the
// buffers of areas without entries are never made.
TEST_F(PartsOfTheList, ALargePartIsWrittenOutABufferAtATime) {
  const Record file("MANY.ZIP");
  const int count = static_cast<int>(3 * ListParts::kBuffer / file.Bytes());
  for (int i = 0; i < count; ++i) parts_.Size(26, file.Bytes());
  LayOut("head", {});
  const int writesBefore = host_.Count(HostOp::kWrite);
  const size_t before = host_.writes.size();
  for (int i = 0; i < count; ++i) ASSERT_TRUE(parts_.Put(26, file.File()));
  EXPECT_TRUE(parts_.Complete(26));
  EXPECT_GE(host_.Count(HostOp::kWrite) - writesBefore, 3) << "not a buffer at a time";
  uint64_t at = 4;  // "head"
  for (size_t i = before; i < host_.writes.size(); ++i) {
    const MemoryHost::Written& w = host_.writes[i];
    EXPECT_EQ(w.offset, at) << "write " << i - before << " not where the one before ended";
    at = w.offset + w.size;
    if (i + 1 < host_.writes.size()) {
      EXPECT_EQ(at % ListParts::kBuffer, 0u) << "write " << i - before << " ends at " << at;
    }
  }
  EXPECT_EQ(at, 4 + parts_.SizedBytes(26));
  std::string expected = "head";
  for (int i = 0; i < count; ++i) expected += file.Entry();
  EXPECT_TRUE(Committed() == expected) << "the list is not the entries in order";
}

}  // namespace
