// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "screenutil/draw_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char kTL = '\xD6', kH = '\xC4', kTR = '\xB7', kV = '\xBA', kBL = '\xD3', kBR = '\xBD';

TEST(DrawFrame, StatusFrameOfBothProgramsCellByCell) {
  Console con;
  DrawFrame(con, 1, 2, 78, 24, 4, true);

  EXPECT_EQ(con.RowText(1), std::string(80, ' '));
  EXPECT_EQ(con.RowText(2), kTL + std::string(76, kH) + kTR + "  ");
  for (int row = 3; row <= 23; ++row)
    EXPECT_EQ(con.RowText(row), kV + std::string(76, ' ') + kV + "  ") << "row " << row;
  EXPECT_EQ(con.RowText(24), kBL + std::string(76, kH) + kBR + "  ");
  EXPECT_EQ(con.RowText(25), std::string(80, ' '));

  EXPECT_EQ(con.WindowLeft(), 2);
  EXPECT_EQ(con.WindowTop(), 3);
  EXPECT_EQ(con.WindowRight(), 77);
  EXPECT_EQ(con.WindowBottom(), 23);
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 1);
  EXPECT_EQ(con.CursorColumn(), 2);
  EXPECT_EQ(con.CursorRow(), 3);
}

TEST(DrawFrame, FrameEndingInTheLastCellDoesNotScroll) {
  Console con;
  DrawFrame(con, 1, 1, 80, 25, 1, false);
  EXPECT_EQ(con.RowText(1), '\xC9' + std::string(78, '\xCD') + '\xBB');
  EXPECT_EQ(con.RowText(24), '\xBA' + std::string(78, ' ') + '\xBA');
  EXPECT_EQ(con.RowText(25), '\xC8' + std::string(78, '\xCD') + '\xBC');
  // Without a new window the cursor stands after the last vertical line: the last V in
  // column 80 of row 24 moved it to the start of row 25, nothing more.
  EXPECT_EQ(con.WindowBottom(), 25);
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 25);
}

TEST(DrawFrame, RowsFromBottomMinusOneDownMoveDownOneRow) {
  Console con;
  con.GotoXY(1, 7);
  con.Write("left of frame on row 7");
  con.GotoXY(60, 8);
  con.Write("right, row 8");
  con.GotoXY(1, 6);
  con.Write("row 6 stays");
  con.GotoXY(1, 25);
  con.Write("last row is lost");

  DrawFrame(con, 30, 3, 40, 8, 2, false);

  EXPECT_EQ(con.RowText(6).substr(0, 11), "row 6 stays");
  EXPECT_EQ(con.RowText(8).substr(0, 22), "left of frame on row 7");
  EXPECT_EQ(con.RowText(9).substr(59, 12), "right, row 8");
  EXPECT_EQ(con.RowText(25), std::string(80, ' '));
  // The bottom edge reached row 8 through the insertion; row 7 got its verticals after it.
  EXPECT_EQ(con.RowText(8).substr(29, 11), '\xC0' + std::string(9, '\xC4') + '\xD9');
  EXPECT_EQ(con.RowText(7).substr(29, 11), '\xB3' + std::string(9, ' ') + '\xB3');
  EXPECT_EQ(con.RowText(7).substr(0, 29), std::string(29, ' '));
}

TEST(DrawFrame, SmallestFramesAndTheirAttribute) {
  Console con;
  con.TextColor(14);  // yellow: the frame and the inserted row take the current attribute
  DrawFrame(con, 5, 5, 6, 7, 3, true);
  EXPECT_EQ(con.RowText(5).substr(4, 2), "\xD5\xB8");
  EXPECT_EQ(con.RowText(6).substr(4, 2), "\xB3\xB3");
  EXPECT_EQ(con.RowText(7).substr(4, 2), "\xD4\xBE");
  EXPECT_EQ(con.CellAt(5, 6).attribute, 14);
  EXPECT_EQ(con.CellAt(20, 6).attribute, 14);  // the inserted blank row, full width
  EXPECT_EQ(con.CellAt(20, 5).attribute, 7);
  // An inside without columns is an impossible window: the window stays the whole screen.
  EXPECT_EQ(con.WindowRight(), 80);
}

}  // namespace
