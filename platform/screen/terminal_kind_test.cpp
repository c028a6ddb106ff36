// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/screen/terminal_kind.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/test_support.h"

namespace {

// xterm's line-drawing set, as its terminfo entry describes it.
constexpr char kXtermAcsc[] = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

// The bytes a table sends for `cp437`, from a terminal that is not in its line-drawing set,
// left again at the end.
std::string Sent(const GlyphTable& glyphs, const std::string& cp437) {
  std::string out;
  bool lineDrawing = false;
  for (char c : cp437) glyphs.Append(out, static_cast<uint8_t>(c), lineDrawing);
  glyphs.LeaveLineDrawing(out, lineDrawing);
  return out;
}

TEST(GlyphTable, EachCharacterSetShowsTheFrameItsOwnWay) {
  // The frame's corner, two lines and the other corner, a vertical, "é", a smiling face,
  // a shade and an "x".
  const std::string text = "\xD6\xC4\xCD\xB7\xBA\x82\x01\xB1x";
  struct Case {
    const char* what;
    GlyphTable glyphs;
    std::string sent;
  };
  const Case cases[] = {
      {"UTF-8", GlyphTable(), "╓─═╖║é☺▒x"},
      {"UTF-8 named by its locale", GlyphTable("UTF-8", kXtermAcsc, "\x1b(0", "\x1b(B"),
       "╓─═╖║é☺▒x"},
      {"Latin-1 with xterm's line drawing",
       GlyphTable("ISO-8859-1", kXtermAcsc, "\x1b(0", "\x1b(B"),
       "\x1b(0lqqkx\x1b(B\xe9?\x1b(0"
       "a\x1b(Bx"},
      {"ASCII with the line drawing of a terminal that shifts to it",
       GlyphTable("ANSI_X3.4-1968", kXtermAcsc, "\x0e", "\x0f"),
       "\x0elqqkx\x0f??\x0e"
       "a\x0fx"},
      {"ASCII without line drawing", GlyphTable("ANSI_X3.4-1968", "", "", ""), "+--+|??#x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sent(c.glyphs, text), c.sent) << c.what;
}

TEST(GlyphTable, BlanksAreTheCharactersThatShowNothing) {
  const GlyphTable glyphs;
  for (int c : {0x00, 0x20, 0xFF}) EXPECT_TRUE(glyphs.IsBlank(static_cast<uint8_t>(c))) << c;
  for (int c : {0x01, 0x2E, 0xB0, 0xDB}) EXPECT_FALSE(glyphs.IsBlank(static_cast<uint8_t>(c))) << c;
}

// The environment variables of a terminal, set for as long as the object lives.
class TerminalEnvironment {
 public:
  explicit TerminalEnvironment(
      std::vector<std::pair<std::string, std::optional<std::string>>> vars) {
    for (auto& [name, value] : vars) {
      const char* old = std::getenv(name.c_str());
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      Set(name, value);
    }
  }
  ~TerminalEnvironment() {
    for (auto& [name, value] : saved_) Set(name, value);
  }

 private:
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(TerminalKind, TerminfoAndTheLocaleTellWhatTheTerminalCanDo) {
  const std::string latin1Path = Latin1Locale()[0].second;
  struct Case {
    std::optional<std::string> term, locale, localePath;
    bool addressable, utf8;
    std::string frameCorner;  // what the frame's top-left corner is sent as
  };
  const Case cases[] = {
      {"xterm", "C.UTF-8", std::nullopt, true, true, "╓"},
      {"xterm", "en_US.ISO-8859-1", latin1Path, true, false, "\x1b(0l\x1b(B"},
      {"xterm", "C", std::nullopt, true, false, "\x1b(0l\x1b(B"},
      // tmux shifts to its line-drawing set (its G1 made ready when the terminal is taken).
      {"tmux-256color", "C", std::nullopt, true, false, "\x0el\x0f"},
      {"dumb", "C.UTF-8", std::nullopt, false, true, "╓"},
      {"dumb", "C", std::nullopt, false, false, "+"},
      {"no-such-terminal", "C.UTF-8", std::nullopt, false, true, "╓"},
      {std::nullopt, "C.UTF-8", std::nullopt, false, true, "╓"},
      // A locale that is not installed is the C locale.
      {"xterm", "xx_XX.UTF-8", std::nullopt, true, false, "\x1b(0l\x1b(B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term.value_or("(TERM unset)") + " in " + c.locale.value_or(""));
    TerminalEnvironment environment({{"TERM", c.term},
                                     {"LC_ALL", c.locale},
                                     {"LOCPATH", c.localePath},
                                     {"TERMINFO", std::nullopt},
                                     {"TERMINFO_DIRS", std::nullopt}});
    TerminalKind kind = TerminalKindFromEnvironment();
    EXPECT_EQ(kind.addressable, c.addressable);
    EXPECT_EQ(kind.utf8, c.utf8);
    EXPECT_EQ(Sent(kind.glyphs, "\xD6"), c.frameCorner);
  }
}

TEST(TerminalKind, TheLineDrawingSetIsMadeReadyWhereTheTerminalNeedsIt) {
  TerminalEnvironment environment({{"TERM", "tmux-256color"}, {"LC_ALL", "C"}});
  EXPECT_EQ(TerminalKindFromEnvironment().enableLineDrawing, "\x1b(B\x1b)0");
}

TEST(LocaleCodeset, TheCharacterSetOfTheLocaleNamed) {
  TerminalEnvironment environment({{"LC_ALL", std::nullopt}, {"LC_CTYPE", "C.UTF-8"}});
  EXPECT_EQ(LocaleCodeset(), "UTF-8");
  TerminalEnvironment latin1(
      {{"LOCPATH", Latin1Locale()[0].second}, {"LC_ALL", Latin1Locale()[1].second}});
  EXPECT_EQ(LocaleCodeset(), "ISO-8859-1");
}

}  // namespace
