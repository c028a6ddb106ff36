// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/screen/console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Cells(const Console& con, int row, int from, int count) {
  return con.RowText(row).substr(static_cast<size_t>(from - 1), static_cast<size_t>(count));
}

TEST(Console, WritesWrapAtWindowEdgeAndScrollAtItsLastRow) {
  Console con;
  con.Window(11, 5, 14, 6);  // four columns, two rows
  con.Write("abcdefgh");
  // The last character of the last row moved the cursor past the window: it scrolled once.
  EXPECT_EQ(Cells(con, 5, 11, 4), "efgh");
  EXPECT_EQ(Cells(con, 6, 11, 4), "    ");
  EXPECT_EQ(con.WhereY(), 2);
  EXPECT_EQ(con.WhereX(), 1);
  con.Write("ij");
  ASSERT_TRUE(con.WriteLn().ok());
  EXPECT_EQ(Cells(con, 5, 11, 4), "ij  ");
  EXPECT_EQ(con.WhereY(), 2);
  // Nothing outside the window moved.
  EXPECT_EQ(con.RowText(4), std::string(80, ' '));
  EXPECT_EQ(con.RowText(7), std::string(80, ' '));
}

TEST(Console, LastCellOfTheScreenScrollsOnlyWhenWrittenInto) {
  Console con;
  con.GotoXY(1, 1);
  con.Write("top");
  con.GotoXY(80, 24);
  con.Write('x');
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 25);
  EXPECT_EQ(Cells(con, 1, 1, 3), "top");
  con.GotoXY(80, 25);
  con.Write('y');
  EXPECT_EQ(Cells(con, 1, 1, 3), "   ");
  EXPECT_EQ(Cells(con, 23, 80, 1), "x");
  EXPECT_EQ(Cells(con, 24, 80, 1), "y");
}

TEST(Console, CursorAndWindowIgnoreImpossiblePositions) {
  Console con;
  con.Window(2, 3, 77, 23);
  con.GotoXY(5, 6);
  struct Move {
    int x, y;
  };
  for (Move m : {Move{0, 1}, Move{1, 0}, Move{77, 1}, Move{1, 22}, Move{-3, 4}}) {
    con.GotoXY(m.x, m.y);
    EXPECT_EQ(con.WhereX(), 5) << m.x << "," << m.y;
    EXPECT_EQ(con.WhereY(), 6) << m.x << "," << m.y;
  }
  con.GotoXY(76, 21);
  EXPECT_EQ(con.CursorColumn(), 77);
  EXPECT_EQ(con.CursorRow(), 23);

  struct Rect {
    int left, top, right, bottom;
  };
  for (Rect r : {Rect{0, 1, 80, 25}, Rect{1, 1, 81, 25}, Rect{1, 1, 80, 26}, Rect{10, 5, 9, 6},
                 Rect{1, 6, 80, 5}}) {
    con.Window(r.left, r.top, r.right, r.bottom);
    EXPECT_EQ(con.WindowLeft(), 2);
    EXPECT_EQ(con.WindowBottom(), 23);
    EXPECT_EQ(con.WhereX(), 76) << "an ignored window leaves the cursor too";
  }
  con.Window(5, 5, 5, 5);  // a single cell is a window
  EXPECT_EQ(con.WindowRight(), 5);
  EXPECT_EQ(con.WhereX(), 1);
}

TEST(Console, ClearAndInsertUseTheCurrentAttributeWithinTheWindow) {
  Console con;
  con.Write("outside");
  con.Window(3, 2, 6, 4);
  con.TextColor(4);  // red
  con.ClrScr();
  EXPECT_EQ(con.CellAt(3, 2).attribute, 0x04);
  EXPECT_EQ(con.CellAt(7, 2).attribute, 0x07);
  EXPECT_EQ(Cells(con, 1, 1, 7), "outside");

  con.Write("abcdefghij");  // rows 1 to 3 of the window: abcd efgh ij
  con.GotoXY(2, 2);
  con.InsLine();
  EXPECT_EQ(Cells(con, 2, 3, 4), "abcd");
  EXPECT_EQ(Cells(con, 3, 3, 4), "    ");
  EXPECT_EQ(Cells(con, 4, 3, 4), "efgh");  // "ij" on the last row is lost
  EXPECT_EQ(con.WhereX(), 2);
  EXPECT_EQ(con.WhereY(), 2);
}

TEST(Console, TextColourAndHighIntensity) {
  struct Case {
    uint8_t before;
    int colour;
    uint8_t after;
  };
  // The background stays; the foreground is the low four bits; blink exactly from 16 on.
  for (Case c : {Case{0x07, 15, 0x0F}, Case{0x07, 143, 0x8F}, Case{0x17, 14, 0x1E},
                 Case{0x9F, 2, 0x12}, Case{0x17, 16, 0x90}}) {
    Console con(c.before);
    con.TextColor(c.colour);
    EXPECT_EQ(con.Attribute(), c.after) << "colour " << c.colour;
  }
  Console con(0x87);  // blink at start-up is not taken over
  EXPECT_EQ(con.StartupAttribute(), 0x07);
  con.HighVideo();
  EXPECT_EQ(con.Attribute(), 0x0F);
  con.HighVideo();
  EXPECT_EQ(con.Attribute(), 0x0F);
}

}  // namespace
