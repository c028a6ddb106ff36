// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/screen/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/signals.h"
#include "testing/test_support.h"

namespace {

// A row or column of the screen counted from 0, as an index of what pyte shows: never negative.
size_t At(int index) {
  return static_cast<size_t>(index);
}

TEST(TerminalScreen, AttributesBecomeSgrColoursInDosOrder) {
  struct Case {
    uint8_t attribute;
    const char* sgr;
  };
  for (Case c : {
           Case{0x07, "\x1b[0m"},        // light grey on black: the terminal's own colours
           Case{0x0F, "\x1b[0;1m"},      // white: bold
           Case{0x01, "\x1b[0;34m"},     // blue
           Case{0x04, "\x1b[0;31m"},     // red
           Case{0x06, "\x1b[0;33m"},     // brown
           Case{0x03, "\x1b[0;36m"},     // cyan
           Case{0x0E, "\x1b[0;1;93m"},   // yellow: bright brown
           Case{0x08, "\x1b[0;90m"},     // dark grey
           Case{0x1F, "\x1b[0;1;44m"},   // white on blue
           Case{0x8F, "\x1b[0;1;5m"},    // blinking white
           Case{0x70, "\x1b[0;30;47m"},  // black on light grey
       }) {
    EXPECT_EQ(TerminalScreen::AttributeSequence(c.attribute), c.sgr) << int(c.attribute);
  }
}

// The size the terminal screens under test are told their terminal has.
TerminalSize fakeSize{80, 25};
TerminalSize FakeSize(int) {
  return fakeSize;
}

constexpr char kTakeOver[] = "\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
constexpr char kHandBack[] = "\x1b[0m\x1b[?7h\x1b[?25h";

// The terminal screen drawing into a pipe, read back after each update.
class TerminalOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    fakeSize = {80, 25};
    ASSERT_EQ(pipe(fds_), 0);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    screen_ = std::make_unique<TerminalScreen>(-1, fds_[1], FakeSize);
  }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  std::string Drain() {
    std::string out;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fds_[0], buffer, sizeof buffer)) > 0)
      out.append(buffer, static_cast<size_t>(n));
    return out;
  }
  int fds_[2];
  std::unique_ptr<TerminalScreen> screen_;
};

TEST_F(TerminalOutput, NothingIsSentBeforeTheFirstOutput) {
  Console con(kLightGreyOnBlack, screen_.get());
  ASSERT_TRUE(con.Flush().ok());
  con.TextColor(14);  // a colour alone shows nothing
  ASSERT_TRUE(con.Flush().ok());
  EXPECT_EQ(Drain(), "") << "the constructor and an update with nothing to show";
  // A run that ends here leaves the terminal as it was: no modes, no clearing, no hand-back.
  EXPECT_TRUE(con.Finish().ok());
  EXPECT_EQ(Drain(), "");
}

TEST_F(TerminalOutput, TheFirstOutputTakesTheTerminal) {
  Console con(kLightGreyOnBlack, screen_.get());
  con.GotoXY(3, 2);
  con.Write("ok");
  ASSERT_TRUE(con.Flush().ok());
  EXPECT_EQ(Drain(), std::string(kTakeOver) + "\x1b[2;3H\x1b[0mok\x1b[0m\x1b[2;5H\x1b[?25h");
}

TEST_F(TerminalOutput, OnlyChangedCellsAreSentAndTheCursorFollows) {
  Console con(kLightGreyOnBlack, screen_.get());
  con.ClrScr();
  ASSERT_TRUE(con.Flush().ok());
  std::string first = Drain();
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos) << "the terminal is cleared first";

  con.GotoXY(10, 3);
  con.Write('\xC4');
  ASSERT_TRUE(con.Flush().ok());
  std::string update = Drain();
  EXPECT_EQ(update, "\x1b[?25l\x1b[3;10H\x1b[0m\u2500\x1b[0m\x1b[3;11H\x1b[?25h");

  ASSERT_TRUE(con.Flush().ok());
  EXPECT_EQ(Drain(), "") << "nothing changed, nothing sent";

  con.GotoXY(1, 1);
  ASSERT_TRUE(con.Flush().ok());
  EXPECT_EQ(Drain(), "\x1b[0m\x1b[1;1H\x1b[?25h") << "a moved cursor alone";
}

TEST_F(TerminalOutput, ABlankIsSentAgainOnlyWhenItsLookChanges) {
  Console con(kLightGreyOnBlack, screen_.get());
  con.Write("ab cd");
  ASSERT_TRUE(con.Flush().ok());
  Drain();
  // Cleared in high intensity: the letters become blanks, the blank between them is left as
  // it is and rewritten only because that is shorter than moving over it.
  con.HighVideo();
  con.ClrScr();
  ASSERT_TRUE(con.Flush().ok());
  EXPECT_EQ(Drain(), "\x1b[?25l\x1b[1;1H\x1b[0;1m     \x1b[0m\x1b[1;1H\x1b[?25h");
  // The whole screen in white: nothing of it shows.
  con.TextColor(15);
  con.ClrScr();
  con.GotoXY(1, 1);
  ASSERT_TRUE(con.Flush().ok());
  EXPECT_EQ(Drain(), "");
  // Blinking blanks, and blanks on another background, look different.
  con.TextColor(143);
  con.Write("  ");
  ASSERT_TRUE(con.Flush().ok());
  EXPECT_EQ(Drain(), "\x1b[?25l\x1b[1;1H\x1b[0;1;5m  \x1b[0m\x1b[1;3H\x1b[?25h");
  Console blue(0x17, screen_.get());
  blue.ClrScr();
  ASSERT_TRUE(blue.Flush().ok());
  EXPECT_NE(Drain().find("\x1b[0;44m" + std::string(80, ' ')), std::string::npos);
}

TEST_F(TerminalOutput, UpdatesShowWhatAWholeNewPictureShows) {
  // The screens of both programs in small: a frame, texts in the start-up attribute, in high
  // intensity, blinking and in white, a window cleared in high intensity, a scroll and an
  // inserted line; each update sent as the run goes. A terminal replaying all the updates
  // must show what it shows for the final screen drawn afresh, cell by cell: the same
  // characters, and the same colours wherever a cell shows them.
  Console con(kLightGreyOnBlack, screen_.get());
  std::string updates;
  auto update = [&] {
    ASSERT_TRUE(con.Flush().ok());
    updates += Drain();
  };
  con.ClrScr();
  con.GotoXY(1, 2);
  con.Write("\xD6" + std::string(76, '\xC4') + "\xB7");
  con.Window(2, 3, 77, 23);
  con.GotoXY(15, 10);
  con.Write("Please enter the BBS Phone Number : (   )   -    ");
  update();
  con.GotoXY(52, 10);
  con.HighVideo();
  con.Write("555)12");
  update();
  con.GotoXY(10, 15);
  con.TextColor(143);
  con.Write("PREPARING TO EXIT!!!");
  update();
  con.TextColor(15);
  con.GotoXY(10, 17);
  con.Write("IF YOU EXIT, ALL DATA WILL BE LOST!");
  con.GotoXY(10, 21);
  ASSERT_TRUE(con.WriteLn().ok());  // the window scrolls up a row
  update();
  con.HighVideo();
  con.ClrScr();
  con.GotoXY(15, 10);
  con.Write("Thank you for the phone number");
  con.GotoXY(1, 5);
  con.InsLine();
  update();

  fakeSize = {80, 25};
  TerminalScreen fresh(-1, fds_[1], FakeSize);
  ASSERT_TRUE(fresh.Present(con).ok());
  const ReplayedScreen incremental = ReplayScreen(updates);
  const ReplayedScreen whole = ReplayScreen(Drain());
  ASSERT_TRUE(incremental.ok && whole.ok) << "pyte could not replay the updates";
  EXPECT_EQ(incremental.rows, whole.rows);
  int blanksSkipped = 0;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const std::string& seen = incremental.looks[At(row)][At(column)];
      const std::string& wanted = whole.looks[At(row)][At(column)];
      const bool blank = con.CellAt(column + 1, row + 1).character == ' ';
      // A blank shows only its background and its blink: "fg/bg/bold/blink".
      auto look = [blank](const std::string& cell) {
        if (!blank) return cell;
        size_t bg = cell.find('/') + 1, bold = cell.find('/', bg);
        return cell.substr(bg, bold - bg) + cell.substr(cell.rfind('/'));
      };
      EXPECT_EQ(look(seen), look(wanted)) << "cell " << column + 1 << "," << row + 1;
      if (blank && seen != wanted) ++blanksSkipped;
    }
  }
  EXPECT_GT(blanksSkipped, 0) << "some blanks kept the intensity they were first drawn in";
}

TEST_F(TerminalOutput, ATooSmallTerminalSaysSoOnItsLastRowUntilItIsLargeEnough) {
  InstallSignalHandlers();
  fakeSize = {58, 13};
  Console con(kLightGreyOnBlack, screen_.get());
  for (int row : {12, 13}) {
    con.GotoXY(1, row);
    con.Write("row " + std::to_string(row));
  }
  con.GotoXY(1, 1);  // the part shown stays the screen's top-left part
  ASSERT_TRUE(con.Flush().ok());
  const std::string notice = "This terminal is 58 x 13; the screen needs 80 x 25.";
  EXPECT_EQ(TerminalScreen::SizeNotice({58, 13}), notice);
  std::string out = Drain();
  EXPECT_NE(out.find("row 12"), std::string::npos);
  EXPECT_EQ(out.find("row 13"), std::string::npos) << "the notice covers row 13";
  EXPECT_NE(out.find("\x1b[13;1H\x1b[0;7m" + notice + std::string(58 - notice.size(), ' ')),
            std::string::npos)
      << out;
  EXPECT_EQ(con.RowText(13).substr(0, 6), "row 13") << "the DOS screen is as it was";

  con.GotoXY(1, 13);
  con.Write("ROW");
  con.GotoXY(1, 1);
  ASSERT_TRUE(con.Flush().ok());
  EXPECT_EQ(Drain().find("ROW"), std::string::npos) << "nothing is drawn over the notice";

  fakeSize = {80, 25};
  raise(SIGWINCH);
  ASSERT_TRUE(con.Flush().ok());
  out = Drain();
  EXPECT_NE(out.find("\x1b[13;1HROW 13"), std::string::npos) << out;
  EXPECT_EQ(out.find("This terminal"), std::string::npos) << "large enough: no notice";

  // At the end the notice gives its row back to the DOS screen.
  fakeSize = {70, 20};
  raise(SIGWINCH);
  ASSERT_TRUE(con.Flush().ok());
  EXPECT_NE(Drain().find("This terminal is 70 x 20"), std::string::npos);
  ASSERT_TRUE(con.Finish().ok());
  out = Drain();
  EXPECT_NE(out.find("\x1b[20;1H\x1b[0m\x1b[2K"), std::string::npos) << out;
  EXPECT_EQ(out.find("This terminal"), std::string::npos);
}

TEST(TerminalScreen, TheSizeLineTakesTheLongestFormThatFits) {
  struct Case {
    TerminalSize size;
    const char* notice;
  };
  for (Case c : {
           Case{{58, 13}, "This terminal is 58 x 13; the screen needs 80 x 25."},
           Case{{51, 24}, "This terminal is 51 x 24; the screen needs 80 x 25."},
           Case{{50, 24}, "needs 80x25, has 50x24"},
           Case{{40, 12}, "needs 80x25, has 40x12"},
           Case{{21, 12}, "needs 80x25 (21x12)"},
           Case{{20, 100}, "needs 80x25 (20x100)"},
           Case{{18, 12}, "needs 80x25"},
       }) {
    EXPECT_EQ(TerminalScreen::SizeNotice(c.size), c.notice) << c.size.columns;
  }
  // From 20 columns on, the line is whole and gives the terminal's size.
  for (int columns = 20; columns < kScreenColumns; ++columns) {
    for (int rows : {1, 12, 25, 999}) {
      const std::string notice = TerminalScreen::SizeNotice({columns, rows});
      EXPECT_LE(notice.size(), static_cast<size_t>(columns)) << notice;
      EXPECT_NE(notice.find(std::to_string(columns)), std::string::npos) << notice;
      EXPECT_NE(notice.find(std::to_string(rows)), std::string::npos) << notice;
    }
  }
}

TEST_F(TerminalOutput, ThePartShownOfASmallerTerminalFollowsTheCursor) {
  // Every cell of the screen a character of its own, nearly: what a terminal cell shows tells
  // which screen cell it is.
  auto filler = [](int column, int row) {
    return static_cast<char>(33 + (row * 31 + column * 7) % 94);
  };
  struct Step {
    int column, row;  // the DOS cursor
    int left, top;    // the screen's columns and rows before the part shown
    bool redrawn;     // the terminal drawn anew
  };
  struct Case {
    TerminalSize size;
    int noticeRow;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      // 11 rows of the screen above the size line: the part moves by 20 columns, 5 rows.
      {{40, 12},
       12,
       {{1, 1, 0, 0, true},
        {40, 11, 0, 0, false},
        {41, 11, 20, 0, true},
        {30, 5, 20, 0, false},  // still in sight: kept
        {53, 12, 20, 5, true},  // the entry row, which the size line would have covered
        {80, 25, 40, 14, true},
        {1, 1, 0, 0, true}}},
      // Every row fits above the size line, which goes below the screen.
      {{60, 40}, 26, {{1, 25, 0, 0, true}, {70, 25, 20, 0, true}, {61, 3, 20, 0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + " x " + std::to_string(c.size.rows));
    fakeSize = c.size;
    TerminalScreen screen(-1, fds_[1], FakeSize);
    Console con(kLightGreyOnBlack, &screen);
    for (int row = 1; row <= kScreenRows; ++row) {
      con.GotoXY(1, row);
      for (int column = 1; column <= kScreenColumns - (row == kScreenRows); ++column)
        con.Write(filler(column, row));
    }
    std::string log;
    for (const Step& step : c.steps) {
      SCOPED_TRACE("cursor at " + std::to_string(step.column) + "," + std::to_string(step.row));
      con.GotoXY(step.column, step.row);
      ASSERT_TRUE(con.Flush().ok());
      const std::string update = Drain();
      EXPECT_EQ(update.find("\x1b[2J") != std::string::npos, step.redrawn);
      log += update;
      ReplayedScreen shown = ReplayScreen(log, c.size.columns, c.size.rows);
      ASSERT_TRUE(shown.ok);
      EXPECT_EQ(shown.cursorColumn, step.column - step.left);
      EXPECT_EQ(shown.cursorRow, step.row - step.top);
      const int rows = c.noticeRow - 1 < kScreenRows ? c.noticeRow - 1 : kScreenRows;
      const int columns = c.size.columns;
      for (int row = 1; row <= rows; ++row) {
        std::string wanted;
        for (int column = 1; column <= columns; ++column)
          wanted += static_cast<char>(con.CellAt(column + step.left, row + step.top).character);
        ASSERT_EQ(shown.rows[At(row - 1)], wanted) << "terminal row " << row;
      }
      EXPECT_TRUE(shown.rows[At(c.noticeRow - 1)].starts_with(TerminalScreen::SizeNotice(c.size)))
          << shown.rows[At(c.noticeRow - 1)];
    }
  }
}

// The frame both programs draw around their screen, in code page 437's double lines: screen
// rows 2 to 24, columns 1 to 78.
void DrawStatusFrame(Console& con) {
  con.GotoXY(1, 2);
  con.Write("\xD6" + std::string(76, '\xC4') + "\xB7");
  for (int row = 3; row <= 23; ++row) {
    con.GotoXY(1, row);
    con.Write("\xBA");
    con.GotoXY(78, row);
    con.Write("\xBA");
  }
  con.GotoXY(1, 24);
  con.Write("\xD3" + std::string(76, '\xC4') + "\xBD");
}

TEST_F(TerminalOutput, ARunEndingOnASmallerTerminalLeavesTheScreensTextAsLines) {
  struct Case {
    const char* what;
    TerminalSize size;
    GlyphTable glyphs;
    std::string after;  // what follows the hand-back
  };
  const std::string lines = "Finished, and thank you\r\nCaf\u00e9 \u2550 b\r\n";
  const Case cases[] = {
      {"80 x 25", {80, 25}, {}, ""},
      {"larger", {100, 30}, {}, ""},
      {"a column too few", {79, 25}, {}, lines},
      {"a row too few", {80, 24}, {}, lines},
      {"40 x 12, Latin-1",
       {40, 12},
       GlyphTable("ISO-8859-1", "", "", ""),
       "Finished, and thank you\r\nCaf\xe9 - b\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakeSize = c.size;
    TerminalKind kind;
    kind.glyphs = c.glyphs;
    TerminalScreen screen(-1, fds_[1], FakeSize, kind);
    Console con(kLightGreyOnBlack, &screen);
    // The frame both programs draw, a closing message inside it and a row with a line of
    // the box characters in its text.
    DrawStatusFrame(con);
    con.GotoXY(16, 12);
    con.Write("Finished, and thank you");
    con.GotoXY(3, 14);
    con.Write("Caf\x82 \xCD b");
    con.GotoXY(1, kScreenRows);
    ASSERT_TRUE(con.Flush().ok());
    Drain();
    EXPECT_TRUE(con.Finish().ok());
    const std::string out = Drain();
    const size_t handBack = out.rfind(kHandBack);
    ASSERT_NE(handBack, std::string::npos) << out;
    EXPECT_EQ(out.substr(handBack + std::string(kHandBack).size()), c.after);
  }
}

TEST_F(TerminalOutput, EveryUpdateLeavesTheLineDrawingSetItEntered) {
  TerminalKind kind;
  kind.glyphs = GlyphTable("ANSI_X3.4-1968", "llqqkk", "\x0e", "\x0f");
  kind.enableLineDrawing = "\x1b)0";
  TerminalScreen screen(-1, fds_[1], FakeSize, kind);
  Console con(kLightGreyOnBlack, &screen);
  con.Write("\xD6\xC4\xB7");
  ASSERT_TRUE(con.Flush().ok());
  EXPECT_EQ(Drain(), "\x1b[?7l\x1b)0" + std::string(kTakeOver).substr(5) +
                         "\x1b[1;1H\x1b[0m\x0elqk\x0f\x1b[0m\x1b[1;4H\x1b[?25h");
}

TEST(TerminalInput, KeysLeftUnreadAreDiscardedAtTheEndWhenAskedTo) {
  for (TypeAhead typeAhead : {TypeAhead::kLeft, TypeAhead::kDiscarded}) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    {
      TerminalScreen screen(slave, out[1], FakeSize, TerminalKind(), typeAhead);
      Console con(kLightGreyOnBlack, &screen);
      con.Write("x");
      ASSERT_TRUE(con.Flush().ok());
      ASSERT_EQ(write(master, "89\r", 3), 3);
      int pending = 0;
      for (int i = 0; i < 500 && pending < 3; ++i) {
        ioctl(slave, FIONREAD, &pending);
        if (pending < 3) usleep(2000);
      }
      ASSERT_EQ(pending, 3);
      EXPECT_TRUE(con.Finish().ok());
    }
    int left = -1;
    ioctl(slave, FIONREAD, &left);
    EXPECT_EQ(left, typeAhead == TypeAhead::kLeft ? 3 : 0);
    for (int fd : {master, slave, out[0], out[1]}) close(fd);
  }
}

TEST_F(TerminalOutput, FinishHandsTheTerminalBack) {
  Console con(kLightGreyOnBlack, screen_.get());
  con.HighVideo();
  con.Write("x");
  EXPECT_TRUE(con.Finish().ok());
  std::string out = Drain();
  EXPECT_NE(out.find("\x1b[0;1mx"), std::string::npos);
  EXPECT_TRUE(out.ends_with(std::string(kHandBack) + "\x1b[2;1H"))
      << "colours reset, wrap back, cursor shown, on the line below the x";
}

TEST_F(TerminalOutput, AResizeRedrawsTheWholeScreenForTheNewSize) {
  InstallSignalHandlers();
  Console con(kLightGreyOnBlack, screen_.get());
  con.GotoXY(1, 20);
  con.Write("row-twenty");
  con.GotoXY(1, 25);
  con.Write("row-twenty-five");
  ASSERT_TRUE(con.Flush().ok());
  Drain();

  fakeSize = {80, 22};
  raise(SIGWINCH);
  ASSERT_TRUE(con.Flush().ok());
  std::string shrunk = Drain();
  EXPECT_TRUE(shrunk.starts_with("\x1b[?25l\x1b[0m\x1b[H\x1b[2J")) << shrunk;
  // The size line takes row 22; the 21 rows above it show the screen's rows 5 to 25, which
  // hold the cursor.
  ReplayedScreen screen = ReplayScreen(shrunk, 80, 22);
  ASSERT_TRUE(screen.ok);
  EXPECT_TRUE(screen.rows[15].starts_with("row-twenty ")) << screen.rows[15];
  EXPECT_TRUE(screen.rows[20].starts_with("row-twenty-five ")) << screen.rows[20];
  EXPECT_TRUE(screen.rows[21].starts_with("This terminal is 80 x 22;")) << screen.rows[21];
  EXPECT_EQ(screen.cursorColumn, 16);
  EXPECT_EQ(screen.cursorRow, 21);

  // Shrunk and grown back between two updates: the rows that were dropped come back.
  fakeSize = {80, 20};
  raise(SIGWINCH);
  fakeSize = {80, 25};
  raise(SIGWINCH);
  ASSERT_TRUE(con.Flush().ok());
  std::string regrown = Drain();
  EXPECT_NE(regrown.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(regrown.find("\x1b[25;1Hrow-twenty-five"), std::string::npos) << regrown;
}

TEST_F(TerminalOutput, TheCursorEndsOnAFreshLineBelowEverythingDrawn) {
  struct Case {
    const char* what;
    TerminalSize size;
    int column, row;    // the DOS cursor at the end
    const char* after;  // what follows the hand-back
  };
  // A frame's bottom edge stands on row 24, as in both programs.
  for (Case c : {
           Case{"a normal end", {80, 25}, 1, 25, ""},                 // already there: not moved
           Case{"inside the frame", {80, 25}, 55, 12, "\x1b[25;1H"},  // a break, an error
           // The part shown follows the cursor: to the screen's rows 2 to 25 here, the cursor
           // already below the frame.
           Case{"a shorter terminal", {80, 24}, 1, 25, ""},
           Case{"a shorter terminal, the cursor inside the frame",
                {80, 24},
                55,
                12,
                "\x1b[24;1H\r\n"},  // scrolls up
           Case{"too narrow", {60, 40}, 50, 10, "\x1b[25;1H"},
           // ... to the screen's columns 21 to 80 here, where nothing of the frame shows.
           Case{"too narrow, the cursor beyond its width", {60, 40}, 70, 10, "\x1b[10;1H"},
           Case{"a taller terminal", {80, 30}, 1, 3, "\x1b[25;1H"},
       }) {
    fakeSize = c.size;
    TerminalScreen screen(-1, fds_[1], FakeSize);
    Console con(kLightGreyOnBlack, &screen);
    con.GotoXY(1, 24);
    con.Write("\xD3\xC4\xC4\xBD");
    con.GotoXY(c.column, c.row);
    EXPECT_TRUE(con.Finish().ok());
    EXPECT_TRUE(Drain().ends_with(std::string(kHandBack) + c.after)) << c.what;
  }
}

TEST_F(TerminalOutput, ASignalHandsTheTerminalBackAsTheEndWould) {
  ForkedRun run = RunForked(
      [] {
        InstallSignalHandlers();
        fakeSize = {80, 24};
        TerminalScreen screen(-1, STDOUT_FILENO, FakeSize);
        Console con(kLightGreyOnBlack, &screen);
        con.GotoXY(1, 25);
        (void)con.Flush();
        raise(SIGTERM);
        return 0;
      },
      [] { return std::string(); });
  EXPECT_EQ(run.exitCode, 128 + SIGTERM);
  EXPECT_TRUE(run.output.ends_with(std::string(kHandBack) + "\x1b[24;1H\r\n")) << run.output;
}

TEST_F(TerminalOutput, ASignalWhileAnotherProgramHasTheTerminalLeavesAFreshLine) {
  // The command interpreter has the terminal and may have moved its cursor anywhere.
  ForkedRun run = RunForked(
      [] {
        InstallSignalHandlers();
        fakeSize = {80, 25};
        TerminalScreen screen(-1, STDOUT_FILENO, FakeSize);
        Console con(kLightGreyOnBlack, &screen);
        con.GotoXY(1, 24);
        con.Write("\xD3\xC4\xC4\xBD");
        con.GotoXY(55, 12);
        (void)con.Flush();
        screen.Release(con);
        raise(SIGTERM);
        return 0;
      },
      [] { return std::string(); });
  EXPECT_EQ(run.exitCode, 128 + SIGTERM);
  EXPECT_TRUE(run.output.ends_with(std::string(kHandBack) + "\x1b[25;1H")) << run.output;
}

// The keyboard's side: raw mode from the first output on, again after a stop, and the modes
// found at the end.
TEST(TerminalInput, RawFromTheFirstOutputAndAgainAfterAStop) {
  InstallSignalHandlers();
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios found;
  ASSERT_EQ(tcgetattr(slave, &found), 0);
  ASSERT_TRUE(found.c_lflag & ECHO);
  auto raw = [slave] {
    termios now;
    tcgetattr(slave, &now);
    return !(now.c_lflag & (ECHO | ICANON));
  };
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  {
    TerminalScreen screen(slave, fds[1], FakeSize);
    Console con(kLightGreyOnBlack, &screen);
    ASSERT_TRUE(con.Flush().ok());
    EXPECT_FALSE(raw()) << "nothing shown yet";
    con.Write("x");
    ASSERT_TRUE(con.Flush().ok());
    EXPECT_TRUE(raw());

    // A stop hands the modes back (the emergency data holds those found); the continue is
    // answered at the next update.
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &found), 0);
    raise(SIGCONT);
    char buffer[4096];
    while (read(fds[0], buffer, sizeof buffer) > 0) {
    }
    ASSERT_TRUE(con.Flush().ok());
    EXPECT_TRUE(raw());
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    std::string redraw(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_TRUE(redraw.starts_with(kTakeOver)) << "modes and the whole screen again: " << redraw;
    EXPECT_NE(redraw.find('x'), std::string::npos);

    EXPECT_TRUE(con.Finish().ok());
    EXPECT_FALSE(raw());
  }
  for (int fd : {master, slave, fds[0], fds[1]}) close(fd);
}

TEST(TranscriptScreen, TwentyFiveLinesOfUtf8WithoutTrailingBlanks) {
  Console con;
  con.GotoXY(3, 2);
  con.Write("\xC9\xCD\xBB \x01 ");
  std::string text = TranscriptScreen::Text(con);
  EXPECT_EQ(text, "\n  \u2554\u2550\u2557 \u263A\n" + std::string(23, '\n'));
}

TEST(TranscriptScreen, ARunThatDrewNothingPrintsNoScreen) {
  for (bool drawn : {false, true}) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    {
      TranscriptScreen screen(-1, out[1]);
      Console con(kLightGreyOnBlack, &screen);
      if (drawn) con.Write("x");
      EXPECT_TRUE(con.Finish().ok());
    }
    close(out[1]);
    char buffer[4096];
    ssize_t n = read(out[0], buffer, sizeof buffer);
    close(out[0]);
    EXPECT_EQ(n, drawn ? ssize_t{1 + 25} : ssize_t{0}) << (drawn ? "drawn" : "nothing drawn");
  }
}

TEST(TranscriptScreen, ALiveScreenIsDrawnDuringTheRunAndTheTranscriptAtItsEnd) {
  int live[2], out[2];
  ASSERT_EQ(pipe(live), 0);
  ASSERT_EQ(pipe(out), 0);
  fcntl(live[0], F_SETFL, O_NONBLOCK);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  auto drain = [](int fd) {
    std::string text;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
  };
  TranscriptScreen screen(-1, out[1], std::make_unique<TerminalScreen>(-1, live[1], FakeSize));
  Console con(kLightGreyOnBlack, &screen);
  con.Write("typed");
  ASSERT_TRUE(con.Flush().ok());
  EXPECT_NE(drain(live[0]).find("typed"), std::string::npos);
  EXPECT_EQ(drain(out[0]), "") << "nothing on standard output before the end";
  EXPECT_TRUE(con.Finish().ok());
  EXPECT_TRUE(drain(live[0]).ends_with(std::string(kHandBack) + "\x1b[2;1H"))
      << "the terminal handed back";
  EXPECT_EQ(drain(out[0]), TranscriptScreen::Text(con));
  for (int fd : {live[0], live[1], out[0], out[1]}) close(fd);
}

// The entry of a program that reads keys, on a terminal that cannot be drawn on: the frame
// both programs draw, a prompt and its mask inside, the cursor on the mask's first slot.
void DrawEntry(Console& con) {
  DrawStatusFrame(con);
  con.Window(2, 3, 77, 23);
  con.GotoXY(15, 10);
  con.Write("Number : (   )   -    ");
  con.GotoXY(25, 10);
}

TEST(TranscriptScreen, OnATerminalThatCannotBeDrawnOnTheRowsGoOutAsLinesAsTheyChange) {
  InstallSignalHandlers();
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  auto drain = [&out] {
    std::string text;
    char buffer[65536];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<size_t>(n));
    return text;
  };
  TranscriptScreen screen(-1, out[1], nullptr, GlyphTable(), TypeAhead::kLeft,
                          ShownWhileRunning::kChangedLines);
  Console con(kLightGreyOnBlack, &screen);
  DrawEntry(con);
  const std::string entry = "Number : (5  )   -";
  struct Step {
    const char* what;
    std::function<void()> act;  // before the update
    std::string sent;
  };
  const Step steps[] = {
      {"the prompt and its mask, the cursor on the first slot", [] {},
       "Number : (   )   -\rNumber : ("},
      {"a digit typed into the mask", [&con] { con.Write('5'); }, "\r" + entry + "\rNumber : (5"},
      {"nothing changed", [] {}, ""},
      {"the cursor back a slot", [&con] { con.GotoXY(25, 10); }, "\r" + entry + "\rNumber : ("},
      {"a row the cursor left at once",
       [&con] {
         con.GotoXY(10, 15);
         con.Write("LEAVE?");
         ASSERT_TRUE(con.WriteLn().ok());
       },
       "\r\nLEAVE?\r\n"},
      {"a question",
       [&con] {
         con.GotoXY(10, 17);
         con.Write("[Y/N]?");
       },
       "[Y/N]?\r[Y/N]?"},
      {"back to the entry", [&con] { con.GotoXY(26, 10); }, "\r\n" + entry + "\rNumber : (5"},
      {"a continue after a stop", [] { raise(SIGCONT); }, "\r" + entry + "\rNumber : (5"},
      {"the terminal lent to another program",
       [&con] {
         con.ReleaseDevice();
         con.ReclaimDevice();
       },
       "\r\n" + entry + "\rNumber : (5"},
      {"the window scrolled up a row: only the new row",
       [&con] {
         con.GotoXY(10, 21);
         con.Write("BYE");
         ASSERT_TRUE(con.WriteLn().ok());
       },
       "\r\nBYE\r\n"},
      {"the entry, a row higher now", [&con] { con.GotoXY(26, 9); }, entry + "\rNumber : (5"},
  };
  for (const Step& step : steps) {
    step.act();
    ASSERT_TRUE(con.Flush().ok());
    EXPECT_EQ(drain(), step.sent) << step.what;
  }
  EXPECT_TRUE(con.Finish().ok());
  EXPECT_EQ(drain(), "\r\n" + TranscriptScreen::Text(con))
      << "the final screen on a line of its own";
  for (int fd : out) close(fd);
}

TEST(TranscriptScreen, ASignalEndsTheLineTheCursorIsOn) {
  for (bool open : {false, true}) {
    ForkedRun run = RunForked(
        [open] {
          InstallSignalHandlers();
          TranscriptScreen screen(-1, STDOUT_FILENO, nullptr, GlyphTable(), TypeAhead::kLeft,
                                  ShownWhileRunning::kChangedLines);
          Console con(kLightGreyOnBlack, &screen);
          DrawEntry(con);
          (void)con.Flush();
          if (!open) {
            con.GotoXY(1, 20);  // a finished row: the cursor's row below it has no text
            con.Write("done");
            (void)con.WriteLn();
          }
          raise(SIGTERM);
          return 0;
        },
        [] { return std::string(); });
    EXPECT_EQ(run.exitCode, 128 + SIGTERM);
    const std::string prompt = "Number : (   )   -\rNumber : (";
    EXPECT_EQ(run.output, prompt + (open ? "\r\n" : "\r\ndone\r\n"));
  }
}

}  // namespace
