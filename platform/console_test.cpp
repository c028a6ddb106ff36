#include "platform/console.h"

#include <gtest/gtest.h>

namespace {

TEST(Console, WritesWrapAtWindowEdgeAndScrollAtItsLastRow) {
  Console con;
  con.Window(11, 5, 14, 6);  // four columns, two rows
  ASSERT_EQ(con.Write("abcdefgh"), 0);
  // The last character of the last row moved the cursor past the window: it scrolled once.
  EXPECT_EQ(con.RowText(5).substr(10, 4), "efgh");
  EXPECT_EQ(con.RowText(6).substr(10, 4), "    ");
  EXPECT_EQ(con.WhereY(), 2);
  EXPECT_EQ(con.WhereX(), 1);
  ASSERT_EQ(con.Write("ij"), 0);
  EXPECT_EQ(con.RowText(5).substr(10, 4), "efgh");
  EXPECT_EQ(con.RowText(6).substr(10, 4), "ij  ");
  // Nothing outside the window moved.
  EXPECT_EQ(con.RowText(4), std::string(80, ' '));
  EXPECT_EQ(con.RowText(7), std::string(80, ' '));
}
}  // namespace
