/*
 * Pins down the exact bytes the two screens emit. Attribute sequences and the transcript's text
 * come straight from static functions, while the drawing tests send a Console's cells through a
 * TerminalScreen into a pipe and compare what arrives. Each drain empties the pipe, so an update
 * has to be drained before the next one is made, or the two would run together.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

TEST(TerminalScreen, AttributesBecomeSgrColoursInDosOrder) {
  struct Case {
    uint8_t attribute;
    const char* sgr;
  };
  // The low four bits are the foreground, the next three the background and the top bit blink. DOS
  // counts blue as 1 and red as 4, SGR the other way round, so 0x01 gives 34 and 0x04 gives 31.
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

// The terminal screen drawing into a pipe, read back after each update.
class TerminalOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    // The write end stays open, so a blocking read of the empty pipe would wait forever; this way
    // it fails and ends the loop in Drain.
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    screen_ = std::make_unique<TerminalScreen>(-1, fds_[1]);
    // Discards whatever the constructor sent, so a test sees only its own updates.
    Drain();
  }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  // Nobody reads while the screen writes, so a whole update must fit in the pipe's buffer.
  std::string Drain() {
    std::string out;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
    return out;
  }
  int fds_[2];
  std::unique_ptr<TerminalScreen> screen_;
};

TEST_F(TerminalOutput, OnlyChangedCellsAreSentAndTheCursorFollows) {
  Console con(kLightGreyOnBlack, screen_.get());
  ASSERT_TRUE(con.Flush().ok());
  std::string first = Drain();
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos) << "the terminal is cleared first";

  // GotoXY takes column then row, the escape sequence row then column: (10, 3) becomes "3;10", and
  // the cursor ends one cell on at "3;11".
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

TEST_F(TerminalOutput, FinishHandsTheTerminalBack) {
  Console con(kLightGreyOnBlack, screen_.get());
  con.HighVideo();
  // No Flush follows, so Finish itself has to draw this cell before it hands the terminal back.
  con.Write("x");
  EXPECT_TRUE(con.Finish().ok());
  std::string out = Drain();
  EXPECT_NE(out.find("\x1b[0;1mx"), std::string::npos);
  EXPECT_TRUE(out.ends_with("\x1b[0m\x1b[?7h\x1b[?25h"))
      << "colours reset, wrap back, cursor shown";
}

TEST(TranscriptScreen, TwentyFiveLinesOfUtf8WithoutTrailingBlanks) {
  Console con;
  con.GotoXY(3, 2);
  con.Write("\xC9\xCD\xBB \x01 ");
  // Row 1 is empty, row 2 keeps its two leading blanks but loses the trailing one, and 23 empty
  // rows follow: 25 line ends in all.
  std::string text = TranscriptScreen::Text(con);
  EXPECT_EQ(text, "\n  \u2554\u2550\u2557 \u263A\n" + std::string(23, '\n'));
}

}  // namespace
