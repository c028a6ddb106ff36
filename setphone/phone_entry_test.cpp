// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The phone entry driven key by key, on the in-memory console, with a board held in memory.
#include "setphone/phone_entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testing/fake_clock.h"
#include "testing/memory_host.h"
#include "testing/scripted_keys.h"
#include "testing/test_support.h"
#include "tools/board_writer.h"

namespace {

using namespace std::string_literals;

const std::string kEsc = "\x1b";
const std::string kBs = "\x08";
const std::string kMask = "Please enter the BBS Phone Number : (   )   -    ";

class Entry : public ::testing::Test {
 protected:
  // The whole program on `keys`, which must bring it to its end.
  void Run(const std::string& keys) {
    con = Console();
    ScriptedKeys script(keys);
    PhoneEntry entry(con, script, clock, host);
    entry.Run();
    EXPECT_EQ(script.Remaining(), 0u) << "every key was read";
  }

  // Starts an entry and feeds it `keys`, stopping when they are used up, the entry is
  // complete or the operator left. Returns false when the operator left.
  bool Start(const std::string& keys) {
    con = Console();  // every run starts on a fresh screen, the whole screen its window
    script_ = std::make_unique<ScriptedKeys>(keys);
    entry_ = std::make_unique<PhoneEntry>(con, *script_, clock, host);
    entry_->ResetPhoneBuffer();
    entry_->PreparePhoneFile();
    entry_->ShowEntryScreen();
    while (script_->Remaining() > 0 && entry_->EntryGoesOn()) {
      if (!entry_->Step()) return false;
    }
    return true;
  }

  std::string Row(int row) const { return WindowRow(con, row); }
  uint8_t AttributeAt(int column, int row) const {
    return con.CellAt(column + 1, row + 2).attribute;
  }
  std::string Digits() const {
    return std::string(reinterpret_cast<const char*>(entry_->phoneBuffer.bytes) + 1, 10);
  }

  Console con;
  FakeClock clock;
  MemoryHost host;
  std::unique_ptr<ScriptedKeys> script_;
  std::unique_ptr<PhoneEntry> entry_;
};

TEST_F(Entry, TenDigitsStraightThroughAreStoredAndShownBack) {
  Run("5551234567");
  EXPECT_EQ(host.Get("PHONE.DAT"),
            "\x01"
            "5551234567");
  EXPECT_EQ(Row(10), WindowLine(15, "Thank you for the phone number     (555) 123-4567"));
  EXPECT_EQ(AttributeAt(15, 10), 0x0F) << "in the attribute the entry left: bright";
  EXPECT_EQ(con.WindowBottom(), 25);
  EXPECT_EQ(con.CursorColumn(), 1);
  EXPECT_EQ(con.CursorRow(), 25);
  EXPECT_EQ(con.RowText(24)[0], '\xD3') << "the frame stays";
}

TEST_F(Entry, MaskAndSeparatorsSteppedOverInHighIntensity) {
  ASSERT_TRUE(Start(""));
  EXPECT_EQ(Row(10), WindowLine(15, kMask));
  EXPECT_EQ(entry_->firstSlotColumn, 52);
  EXPECT_EQ(entry_->CloseParenColumn(), 55);
  EXPECT_EQ(entry_->DashColumn(), 59);
  EXPECT_EQ(entry_->entryRow, 10);
  EXPECT_EQ(AttributeAt(55, 10), 0x07) << "the mask in the start-up attribute";

  ASSERT_TRUE(Start("555"));
  EXPECT_EQ(con.WhereX(), 56);
  EXPECT_EQ(entry_->digitIndex, 4);
  EXPECT_EQ(Row(10).substr(50, 6), "(555) ");
  EXPECT_EQ(AttributeAt(54, 10), 0x0F);
  EXPECT_EQ(AttributeAt(55, 10), 0x0F) << "')' redrawn bright";
  EXPECT_EQ(AttributeAt(51, 10), 0x07);

  ASSERT_TRUE(Start("555123"));
  EXPECT_EQ(con.WhereX(), 60);
  EXPECT_EQ(entry_->digitIndex, 7);
  EXPECT_EQ(Row(10).substr(50, 10), "(555)123- ");
  EXPECT_EQ(AttributeAt(59, 10), 0x0F) << "'-' redrawn bright";
}

TEST_F(Entry, BackspaceMovesBackOverSeparatorsAndErasesNothing) {
  struct Case {
    std::string keys;
    int column, digitIndex;
    std::string shown;  // window columns 51 to 63
    std::string digits;
  };
  for (const Case& c : {
           Case{kBs, 52, 1, "(   )   -    ", " "},
           Case{"555" + kBs, 54, 3, "(555)   -    ", "555"},
           Case{"555123" + kBs, 58, 6, "(555)123-    ", "555123"},
           Case{"555" + kBs + "9", 56, 4, "(559)   -    ", "559"},
           Case{"12" + kBs + kBs + kBs + "7", 53, 2, "(72 )   -    ", "72"},
       }) {
    ASSERT_TRUE(Start(c.keys));
    EXPECT_EQ(con.WhereX(), c.column) << c.keys.size() << " keys";
    EXPECT_EQ(entry_->digitIndex, c.digitIndex);
    EXPECT_EQ(Row(10).substr(50, c.shown.size()), c.shown);
    EXPECT_EQ(Digits().substr(0, c.digits.size()), c.digits);
  }
}

TEST_F(Entry, OtherKeysLeaveNoTraceAndExtendedDigitsCount) {
  struct Case {
    std::string keys;
    std::string shown;
    int digitIndex;
  };
  for (const Case& c : {
           Case{"a Z\r\t\n-()", "(   )", 1},
           Case{"\0H\0K\0;\0\x86"s, "(   )", 1},  // Up, Left, F1, F12
           Case{"\0"
                "0"
                "\0"
                "5"s,
                "(05 )", 3},               // scan codes 48 and 53 enter digits
           Case{"12\0\x08"s, "(12 )", 2},  // scan code 8 acts as Backspace
       }) {
    ASSERT_TRUE(Start(c.keys));
    EXPECT_EQ(Row(10), WindowLine(15, kMask).replace(50, 5, c.shown)) << c.keys;
    EXPECT_EQ(entry_->digitIndex, c.digitIndex) << c.keys;
  }
}

TEST_F(Entry, EscAndYesLeavesTheStoredNumberAsItWas) {
  for (const char* yes : {"Y", "y"}) {
    host.Put("PHONE.DAT", EncodePhone("5550000000"));
    Run("123" + kEsc + yes);
    EXPECT_EQ(host.Get("PHONE.DAT"), EncodePhone("5550000000")) << "no record written";
    EXPECT_EQ(host.files.size(), 1u);
    EXPECT_EQ(host.openReplacements, 0);
    for (int row = 1; row <= 21; ++row) EXPECT_EQ(Row(row), WindowLine(1)) << row;
    EXPECT_EQ(con.RowText(2)[0], '\xD6') << "the frame stays";
    EXPECT_EQ(con.WindowLeft(), 2) << "the window stays the inside";
  }
  EXPECT_EQ(clock.sleptMilliseconds, 1400);
}

TEST_F(Entry, ExitQuestionAnswers) {
  const std::string question = "DO YOU STILL WISH TO EXIT [Y/N]?";
  // "N" resumes at the next slot with the digits kept.
  ASSERT_TRUE(Start("12345" + kEsc + "n"));
  EXPECT_EQ(Row(15), WindowLine(10, "PREPARING TO EXIT!!!"));
  EXPECT_EQ(AttributeAt(10, 15), 0x8F) << "white, blinking";
  EXPECT_EQ(Row(17), WindowLine(10, "IF YOU EXIT, ALL DATA WILL BE LOST!"));
  EXPECT_EQ(AttributeAt(10, 17), 0x0F);
  EXPECT_EQ(Row(19), WindowLine(10, question));
  EXPECT_EQ(con.WhereX(), 58);
  EXPECT_EQ(entry_->digitIndex, 6);
  EXPECT_EQ(Row(10).substr(50, 13), "(123)45 -    ");

  // Another key starts again from slot 1; the digits on the screen stay until typed over.
  ASSERT_TRUE(Start("12345" + kEsc + "x" + "9"));
  EXPECT_EQ(con.WhereX(), 53);
  EXPECT_EQ(entry_->digitIndex, 2);
  EXPECT_EQ(Row(10).substr(50, 13), "(923)45 -    ");

  // An extended key answers by its 0; its scan code is then the next key of the entry.
  ASSERT_TRUE(Start("12" + kEsc +
                    "\0"
                    "7"s));
  EXPECT_EQ(entry_->digitIndex, 2);
  EXPECT_EQ(Row(10).substr(50, 4), "(72 ");

  // Esc again while the question shows writes it again in the same places.
  ASSERT_TRUE(Start("1" + kEsc + "x" + kEsc + "N"));
  EXPECT_EQ(Row(15), WindowLine(10, "PREPARING TO EXIT!!!"));
  EXPECT_EQ(Row(19), WindowLine(10, question));
  EXPECT_EQ(Row(16), WindowLine(1));
  EXPECT_EQ(Row(20), WindowLine(1));
  EXPECT_EQ(con.WhereX(), 52);
}

TEST_F(Entry, ResumedEntryEndsWithTheFullNumberInWhite) {
  Run("12345" + kEsc + "N" + "67890");
  EXPECT_EQ(host.Get("PHONE.DAT"),
            "\x01"
            "1234567890");
  EXPECT_EQ(Row(10), WindowLine(15, "Thank you for the phone number     (123) 456-7890"));
}

}  // namespace
