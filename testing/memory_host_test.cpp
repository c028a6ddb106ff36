// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The in-memory host locates names as the real one does for the cases the programs' checks
// meet: one file by any of its names, one directory by any way to it, the devices apart.
#include "testing/memory_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MemoryHostLocate, TellsFilesAndDirectoriesByIdentity) {
  MemoryHost host;
  host.Put("ZEVEZOD.DAT", "list");
  host.Put("www/list.txt", "copy");
  ASSERT_TRUE(host.KeepSecondName("ZEVEZOD.DAT").ok());
  Location board, list, again, second, page, inWww, devices;
  ASSERT_TRUE(host.Locate(".", board).ok());
  ASSERT_TRUE(host.Locate("ZEVEZOD.DAT", list).ok());
  ASSERT_TRUE(host.Locate("www/../ZEVEZOD.DAT", again).ok());
  ASSERT_TRUE(host.Locate(".ZEVEZOD.DAT.kept", second).ok());
  ASSERT_TRUE(host.Locate("www/./new.html", page).ok());
  ASSERT_TRUE(host.Locate("www/", inWww).ok());
  ASSERT_TRUE(host.Locate("/proc/self/fd/1", devices).ok());
  EXPECT_TRUE(board.isDirectory);
  EXPECT_EQ(list.directory, board.file);
  EXPECT_TRUE(list.exists && !list.isDirectory);
  EXPECT_TRUE(SameFile(list, again));
  EXPECT_TRUE(SameFile(list, second)) << "a second name shares the bytes";
  EXPECT_FALSE(page.exists);
  EXPECT_EQ(page.directory, inWww.file);
  EXPECT_NE(page.directory, board.file);
  EXPECT_TRUE(devices.amongDevices);
  Location nowhere;
  EXPECT_EQ(host.Locate("nowhere/x.txt", nowhere).code(), kFileNotFound);
  EXPECT_EQ(host.Locate("ZEVEZOD.DAT/", nowhere).code(), kPathNotFound);
  ASSERT_TRUE(host.ReturnSecondName().ok());
}

}  // namespace
