// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The real setphone on terminals of every kind: answers a terminal sends that are no keys,
// the keys of modern terminals and of a keypad left in application mode, Esc typed fast,
// pastes, locales and TERM, a terminal too small or one that cannot be drawn on, and where the
// shell goes on afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "setphone/setphone_session.h"
#include "testing/test_support.h"

namespace {

const std::string kTenDigits = "5551234567";

// The options of a run on a terminal named `term` in the locale `locale`, with no command
// interpreter.
RunOptions OnTerminal(const std::string& term, const std::string& locale = "C.UTF-8") {
  RunOptions options = NoComspec();
  options.environment = {{"TERM", term}, {"LC_ALL", locale}};
  return options;
}

// The pieces of what setphone's terminal sends, each in one write once the last was read
// and `pauseMs` more have gone by.
void TypeInPieces(PtySession& terminal, const std::vector<std::string>& pieces, int pauseMs = 0) {
  for (const std::string& piece : pieces) {
    terminal.Type(piece);
    ASSERT_TRUE(terminal.WaitUntilRead());
    usleep(static_cast<useconds_t>(pauseMs) * 1000);
  }
}

TEST(TerminalInput, OnlyTheKeysAPersonPressesReachTheEntry) {
  struct Case {
    const char* what;
    std::vector<std::string> typed;
    std::string stored;  // the ten digits PHONE.DAT holds afterwards
  };
  const Case cases[] = {
      // Answers to queries another program sent, reaching the idle entry: dropped whole.
      {"an OSC colour reply", {"\x1b]11;rgb:0000/0000/0000\a", kTenDigits}, kTenDigits},
      {"an OSC reply ended by ST",
       {"555", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\", "1234567"},
       kTenDigits},
      {"a DCS reply", {"\x1bP1+r636F6C6F7273=323536\x1b\\", kTenDigits}, kTenDigits},
      {"APC, PM and SOS strings",
       {"\x1b_Gi=31;OK\x1b\\\x1b^1\x1b\\\x1bX2\a", kTenDigits},
       kTenDigits},
      {"a cursor position report", {"55", "\x1b[12;40R", "51234567"}, kTenDigits},
      // The keypad of a terminal left in application mode is the digits, as with NumLock.
      {"keypad digits in application mode",
       {"\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy"},
       "0123456789"},
      // Modern terminals' key forms give the PC key.
      {"CSI u and modifyOtherKeys digits",
       {"\x1b[53u\x1b[53u\x1b[53u\x1b[57400u\x1b[27;1;50~\x1b[51u", "4567"},
       kTenDigits},
      {"CSI u Backspace and Alt+B", {"555", "\x1b[127u", "\x1b[98;3u", "1234567"}, "5501234567"},
      {"CSI u Esc and an answer", {"555", "\x1b[27u", "n", "1234567"}, kTenDigits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board;
    PtySession terminal(KitProgram("setphone"), board.path(), OnTerminal("xterm"));
    ASSERT_TRUE(terminal.WaitUntilRaw());
    TypeInPieces(terminal, c.typed);
    EXPECT_EQ(terminal.Wait(), 0);
    EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")), EncodePhone(c.stored));
  }
}

TEST(TerminalInput, ASequenceSplitByAPauseIsReadToItsEnd) {
  struct Case {
    const char* what;
    std::vector<std::string> typed;
    int pauseMs;  // after each piece
    std::string stored;
  };
  // Longer than the wait after an ESC, shorter than the wait inside a sequence.
  constexpr int kSplit = 300;
  const Case cases[] = {
      {"an OSC colour reply", {"\x1b]11;rgb:00", "00/0000/0000\a", kTenDigits}, kSplit, kTenDigits},
      {"a DA1 reply", {"\x1b[?6", "2;c", kTenDigits}, kSplit, kTenDigits},
      {"a cursor position report", {"55", "\x1b[12;", "40R", "51234567"}, kSplit, kTenDigits},
      {"a DCS reply, inside its ST too",
       {"\x1bP1+r636F6C", "6F7273=323536\x1b", "\\", kTenDigits},
       kSplit,
       kTenDigits},
      {"a CSI u digit", {"\x1b[5", "3u", "551234567"}, kSplit, kTenDigits},
      // A gap longer than that ends the reply, and what came of it is dropped.
      {"a reply cut off", {"\x1b]11;rgb:00", kTenDigits}, 1500, kTenDigits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board;
    PtySession terminal(KitProgram("setphone"), board.path(), OnTerminal("xterm"));
    ASSERT_TRUE(terminal.WaitUntilRaw());
    TypeInPieces(terminal, c.typed, c.pauseMs);
    EXPECT_EQ(terminal.Wait(), 0);
    EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")), EncodePhone(c.stored));
  }
}

// A terminal set to send its controls in 8 bits (a VT220's, xterm's eightBitControls) begins
// its answers with one C1 byte instead of ESC and a character; in UTF-8 the C1 byte comes as
// a two-byte character (U+009B is C2 9B). They are dropped as whole as the ESC forms, and a
// character typed in UTF-8 that holds such a byte among its own is still no introducer.
TEST(TerminalInput, AnswersBegunByEightBitControlsAreDroppedWhole) {
  struct Case {
    const char* what;
    std::string locale;  // "latin-1" for Latin1Locale()
    std::vector<std::string> typed;
    int pauseMs;  // after each piece
    std::string stored;
  };
  // The answers are split where a hex escape must end, not where an element does.
  // NOLINTBEGIN(bugprone-suspicious-missing-comma)
  const Case cases[] = {
      {"OSC and ST in UTF-8",
       "C.UTF-8",
       {"\xc2\x9d"
        "11;rgb:1111/2222/3333\xc2\x9c",
        kTenDigits},
       0,
       kTenDigits},
      {"8-bit OSC and ST in UTF-8",
       "C.UTF-8",
       {"\x9d"
        "11;rgb:1111/2222/3333\x9c",
        kTenDigits},
       0,
       kTenDigits},
      {"CSI, DCS, SOS, PM and APC in UTF-8",
       "C.UTF-8",
       {"55",
        "\xc2\x9b"
        "12;40R",
        "\xc2\x90"
        "1+r636F=323536\xc2\x9c",
        "\xc2\x98"
        "12\xc2\x9c\xc2\x9e"
        "34\xc2\x9c\xc2\x9f"
        "G56\a",
        "51234567"},
       0,
       kTenDigits},
      {"a CSI u digit in UTF-8",
       "C.UTF-8",
       {"\xc2\x9b"
        "53u",
        "551234567"},
       0,
       kTenDigits},
      {"OSC split by a pause in UTF-8",
       "C.UTF-8",
       {"\xc2\x9d"
        "11;rgb:11",
        "11/2222/3333\xc2\x9c", kTenDigits},
       300,
       kTenDigits},
      {"characters holding C1 bytes in UTF-8",
       "C.UTF-8",
       {"555",
        "\xc4\x9b"
        "12\xc5\x9d"
        "34\xf0\x9f\x98\x80"
        "567"},
       0,
       kTenDigits},
      {"OSC and ST in Latin-1",
       "latin-1",
       {"\x9d"
        "11;rgb:1111/2222/3333\x9c",
        kTenDigits},
       0,
       kTenDigits},
      {"CSI, DCS, SOS, PM and APC in Latin-1",
       "latin-1",
       {"55",
        "\x9b"
        "12;40R",
        "\x90"
        "1+r636F=323536\x9c",
        "\x98"
        "12\x9c\x9e"
        "34\x9c\x9f"
        "G56\a",
        "51234567"},
       0,
       kTenDigits},
      {"CSI split by a pause in C",
       "C",
       {"55",
        "\x9b"
        "12;",
        "40R", "51234567"},
       300,
       kTenDigits},
  };
  // NOLINTEND(bugprone-suspicious-missing-comma)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board;
    RunOptions options = OnTerminal("xterm", c.locale == "latin-1" ? "C.UTF-8" : c.locale);
    if (c.locale == "latin-1") {
      for (auto& variable : Latin1Locale()) options.environment.push_back(variable);
    }
    PtySession terminal(KitProgram("setphone"), board.path(), options);
    ASSERT_TRUE(terminal.WaitUntilRaw());
    TypeInPieces(terminal, c.typed, c.pauseMs);
    EXPECT_EQ(terminal.Wait(), 0);
    EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")), EncodePhone(c.stored));
  }
}

// A terminal entry without a line-drawing set: xterm's, with acsc, smacs and rmacs taken out,
// compiled by tic into `dir`, for TERMINFO to name.
std::string TerminalWithoutLineDrawing(const TempDir& dir) {
  std::ofstream(dir.File("plain.src")) << "kit-plain|xterm without line drawing,\n"
                                       << "\tacsc@, smacs@, rmacs@, enacs@, use=xterm,\n";
  std::string tic = "tic -x -o " + dir.File("terminfo") + " " + dir.File("plain.src");
  return system(tic.c_str()) == 0 ? dir.File("terminfo") : "";
}

TEST(TerminalKinds, EveryLocaleAndTermGetsAReadableFrame) {
  TempDir terminfo;
  const std::string plainTerminfo = TerminalWithoutLineDrawing(terminfo);
  ASSERT_FALSE(plainTerminfo.empty()) << "tic could not compile the terminal entry";
  const std::vector<std::pair<std::string, std::string>> latin1 = Latin1Locale();
  const std::string lineDrawn = "\u250c" + Repeat("\u2500", 76) + "\u2510";
  const std::string ascii = "+" + std::string(76, '-') + "+";
  struct Case {
    const char* what;
    RunOptions options;
    std::string encoding;  // what the terminal decodes
    std::string top;       // the frame's top row as the terminal shows it
    std::string side;      // ... and its left edge
    bool drawn;            // drawn while the run goes (else: the closing text alone)
  };
  auto with = [](RunOptions options, std::vector<std::pair<std::string, std::string>> more) {
    for (auto& variable : more) options.environment.push_back(variable);
    return options;
  };
  const Case cases[] = {
      {"UTF-8", OnTerminal("xterm"), "utf-8", kFrameTopRow, "\u2551", true},
      {"Latin-1", with(OnTerminal("xterm"), latin1), "latin-1", lineDrawn, "\u2502", true},
      {"C", OnTerminal("xterm", "C"), "ascii", lineDrawn, "\u2502", true},
      {"C without line drawing", with(OnTerminal("kit-plain", "C"), {{"TERMINFO", plainTerminfo}}),
       "ascii", ascii, "|", true},
      {"dumb, UTF-8", OnTerminal("dumb"), "utf-8", kFrameTopRow, "\u2551", false},
      {"dumb, C", OnTerminal("dumb", "C"), "ascii", ascii, "|", false},
      {"unknown to terminfo", OnTerminal("no-such-terminal"), "utf-8", kFrameTopRow, "\u2551",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board;
    PtySession terminal(KitProgram("setphone"), board.path(), c.options);
    ASSERT_TRUE(terminal.WaitUntilRaw());
    terminal.Type(kTenDigits);
    EXPECT_EQ(terminal.Wait(), 0);
    EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")), EncodePhone(kTenDigits));
    // Replayed on a taller terminal, so that the closing text's last line end scrolls nothing.
    ReplayedScreen screen = ReplayScreen(terminal.log(), 80, 30, c.encoding);
    ASSERT_TRUE(screen.ok);
    // Where the screen is not drawn, the entry's line comes first (the tenth digit ends it).
    const size_t first = c.drawn ? 0 : 1;
    if (!c.drawn) {
      EXPECT_EQ(screen.rows[0],
                "Please enter the BBS Phone Number : (555)123-456" + std::string(80 - 48, ' '));
    }
    EXPECT_EQ(screen.rows[first + 1], c.top + "  ");
    EXPECT_TRUE(screen.rows[first + 2].starts_with(c.side)) << screen.rows[first + 2];
    EXPECT_NE(screen.rows[first + 11].find("Thank you for the phone number     (555) 123-4567"),
              std::string::npos)
        << screen.rows[first + 11];
    EXPECT_EQ(terminal.log().find('\x1b') == std::string::npos, !c.drawn)
        << "a terminal that cannot be drawn on gets no escape sequence at all";
  }
}

TEST(TypedFast, EscThenYesLeaves) {
  Session run;
  ASSERT_TRUE(run.Entering());
  run.terminal.SendKeys({"-l", "12"});
  run.terminal.SendKeys({"Escape"});
  run.TypeFast("y");
  run.ExpectEnded(0, kStoredNumber);
}

TEST(TypedFast, EscThenNoAsksAndTheEntryGoesOn) {
  Session run;
  ASSERT_TRUE(run.Entering());
  run.terminal.SendKeys({"-l", "555"});
  run.terminal.SendKeys({"Escape"});
  run.TypeFast("n");  // not Alt+N, which is the digit 1 to a PC program
  std::string screen = run.terminal.WaitFor("[Y/N]?");
  EXPECT_NE(screen.find("DO YOU STILL WISH TO EXIT [Y/N]?"), std::string::npos) << screen;
  EXPECT_NE(screen.find("(555)   -    "), std::string::npos) << screen;
  run.terminal.SendKeys({"-l", "1234567"});
  run.ExpectEnded(0, EncodePhone(kTenDigits));
}

// The line the README gives for ~/.tmux.conf to lower tmux's escape-time (its first
// `set ... escape-time ...`); empty when it gives none.
std::string ReadmesEscapeTimeSetting() {
  const std::string readme = ReadFileBytes(std::string(KIT_SOURCE_DIR) + "/README.md");
  static const std::regex kSetting("`(set[^`]*escape-time[^`]*)`");
  std::smatch found;
  return std::regex_search(readme, found, kSetting) ? found[1].str() : "";
}

// The text of a manual page's source with roff's "\-" as the "-" it prints.
std::string PageText(const std::string& page) {
  std::string text = ReadFileBytes(page);
  for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
    text.erase(at, 1);
  return text;
}

// A tmux server of a test's own, for the client it runs to start; killed with the object.
struct TmuxServer {
  TmuxServer() : name("kit-escape-" + std::to_string(getpid())) {}
  ~TmuxServer() {
    // Fails when the server ended with the run, as it should.
    [[maybe_unused]] int killed = system(("tmux -L " + name + " kill-server 2>/dev/null").c_str());
  }
  std::string name;
};

TEST(TypedFast, TheDocumentedTmuxSettingKeepsEscAndTheNextKeyApart) {
  const std::string advice = ReadmesEscapeTimeSetting();
  ASSERT_FALSE(advice.empty()) << "README.md gives the line for ~/.tmux.conf";
  EXPECT_NE(PageText(std::string(KIT_SOURCE_DIR) + "/setphone/setphone.1").find(advice),
            std::string::npos)
      << "setphone(1) gives the same line: " << advice;
  // What a person types into a terminal that runs tmux, which runs setphone: Esc, N a fifth
  // of a second later, then the number.
  struct Case {
    const char* what;
    std::string setting;  // in tmux's configuration
    std::string stored;
  };
  const Case cases[] = {
      // tmux's wait before 3.5 joins Esc and N into Alt+N, the digit 1 to a PC program.
      {"escape-time 500", "set -sg escape-time 500", "1555987654"},
      // Two keys: Esc asks, N answers, and the entry goes on.
      {"the README's setting", advice, "5559876543"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir board;
    ASSERT_TRUE(WriteBytes(board.File("tmux.conf"), c.setting + "\nset -g status off\n"));
    TmuxServer tmux;
    RunOptions options = OnTerminal("xterm");
    options.arguments = {
        "-L", tmux.name, "-f", board.File("tmux.conf"), "new-session", KitProgram("setphone")};
    PtySession terminal("/usr/bin/tmux", board.path(), options);
    ASSERT_TRUE(terminal.WaitForOutput("Please enter the BBS Phone Number"));
    terminal.Type("\x1b");
    ASSERT_TRUE(terminal.WaitUntilRead());
    usleep(200000);
    terminal.Type("n");
    ASSERT_TRUE(terminal.WaitUntilRead());
    usleep(600000);  // past either wait: the number comes apart from the N
    terminal.Type("5559876543");
    EXPECT_EQ(terminal.Wait(), 0) << "tmux's client ends with the run";
    EXPECT_EQ(ReadFileBytes(board.File("PHONE.DAT")), EncodePhone(c.stored));
  }
}

// Whether `screen` shows the frame unbroken, and a line after its bottom edge holding `below`
// (none for ""). The shell's own notes ("Terminated", "Stopped") may come first and scroll
// the frame's top edge away.
::testing::AssertionResult FrameThenBelow(const std::string& screen, const std::string& below) {
  std::vector<std::string> rows = SplitLines(screen);
  size_t bottom = 0;
  while (bottom < rows.size() && rows[bottom] != kFrameBottomRow) ++bottom;
  if (bottom == rows.size()) return ::testing::AssertionFailure() << "no bottom edge:\n" << screen;
  for (size_t row = bottom >= 22 ? bottom - 22 : 0; row < bottom; ++row) {
    const bool side = rows[row].starts_with("\u2551") && rows[row].ends_with("\u2551");
    if (!side && !(row + 22 == bottom && rows[row] == kFrameTopRow))
      return ::testing::AssertionFailure() << "row " << row << " is broken:\n" << screen;
  }
  if (below.empty()) return ::testing::AssertionSuccess();
  for (size_t row = bottom + 1; row < rows.size(); ++row) {
    if (rows[row].find(below) != std::string::npos) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "\"" << below << "\" not below the frame:\n" << screen;
}

TEST(WaysOut, TheShellGoesOnOnAFreshLineBelowTheScreen) {
  struct Case {
    const char* what;
    std::function<void(Session&)> leave;
    int exitCode;
  };
  const Case cases[] = {
      {"Ctrl-C", [](Session& run) { run.terminal.SendKeys({"C-c"}); }, 255},
      {"Esc then Y",
       [](Session& run) {
         run.terminal.SendKeys({"Escape"});
         run.terminal.WaitFor("[Y/N]?");
         run.terminal.SendKeys({"y"});
       },
       0},
      {"SIGTERM",
       [](Session& run) { kill(std::stoi(ReadFileBytes(run.board.File("pid.txt"))), SIGTERM); },
       128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session run("; status=$?; printf next; (exit $status)",
                "sh -c 'echo $$ > pid.txt; exec \"$0\"' ");
    ASSERT_TRUE(run.Entering());
    run.terminal.SendKeys({"-l", "55"});
    run.terminal.WaitFor("(55 )");
    c.leave(run);
    ASSERT_TRUE(WaitForFile(run.board.File("done")));
    EXPECT_EQ(ReadFileBytes(run.board.File("rc.txt")), std::to_string(c.exitCode) + "\n");
    EXPECT_TRUE(FrameThenBelow(run.terminal.Capture(), "next"));
    EXPECT_EQ(run.terminal.Cursor(), "4,24") << "on the line of its own that \"next\" began";
    ExpectTerminalSane(run.board.path());
  }
}

TEST(WaysOut, CtrlCSentAsAKeySequenceEndsTheRunAsCtrlCDoes) {
  // The screen a run leaves after two digits and `keys`, which must end it with Ctrl-Break.
  auto leftBy = [](const std::vector<std::string>& keys) {
    Session run;
    EXPECT_TRUE(run.Entering());
    run.terminal.SendKeys({"-l", "55"});
    run.terminal.WaitFor("(55 )");
    run.terminal.SendKeys(keys);
    run.ExpectEnded(255, kStoredNumber);
    // Each run has a board of its own, which the stop line below the screen names.
    std::string screen = run.terminal.Capture();
    const std::string board = run.board.path();
    for (size_t at = screen.find(board); at != std::string::npos; at = screen.find(board, at))
      screen.replace(at, board.size(), "{board}");
    return screen;
  };
  const std::string byCtrlC = leftBy({"C-c"});
  EXPECT_NE(byCtrlC.find("(55^C"), std::string::npos) << byCtrlC;
  // As xterm with modifyOtherKeys and kitty send it, and with Shift held too.
  for (const char* form : {"\x1b[99;5u", "\x1b[27;5;99~", "\x1b[67;6u"}) {
    SCOPED_TRACE(form + 1);
    EXPECT_EQ(leftBy({"-l", form}), byCtrlC);
  }
}

TEST(WaysOut, AStopLeavesTheShellsLinesBelowTheScreen) {
  // A shell with job control: it notes the stop, then waits for a line before it continues
  // the program in the foreground.
  Session run("; touch stopped; read line; fg", "set -m; sh -c 'echo $$ > pid.txt; exec \"$0\"' ");
  ASSERT_TRUE(run.Entering());
  run.terminal.SendKeys({"-l", "12"});
  run.terminal.WaitFor("(12 )");
  ASSERT_EQ(kill(std::stoi(ReadFileBytes(run.board.File("pid.txt"))), SIGTSTP), 0);
  ASSERT_TRUE(WaitForFile(run.board.File("stopped")));
  EXPECT_TRUE(FrameThenBelow(run.terminal.WaitFor("Stopped"), "Stopped"));
  run.terminal.SendKeys({"Enter"});
  std::string screen = run.terminal.WaitUntil([](const std::string& shown) {
    return shown.find("Stopped") == std::string::npos && shown.find("(12 )") != std::string::npos;
  });
  EXPECT_TRUE(FrameThenBelow(screen, "")) << "drawn whole again";
  run.terminal.SendKeys({"-l", "34567890"});
  run.ExpectEnded(0, EncodePhone("1234567890"));
}

TEST(SmallTerminal, ALineAtTheBottomSaysSoUntilTheTerminalIsLargeEnough) {
  Session run("", "", 58, 13);
  ASSERT_TRUE(run.stored && run.terminal.started());
  const std::string notice = "This terminal is 58 x 13; the screen needs 80 x 25.";
  std::string screen = run.terminal.WaitFor(notice);
  std::vector<std::string> rows = SplitLines(screen);
  ASSERT_EQ(rows.size(), 13u) << screen;
  EXPECT_EQ(rows[12], notice) << screen;
  EXPECT_NE(rows[11].find("Please enter the BBS Phone Number : ("), std::string::npos) << screen;
  run.terminal.SendKeys({"-l", "55"});
  run.terminal.SendKeys({"Escape"});
  run.terminal.Resize(80, 25);
  screen = run.terminal.WaitFor("[Y/N]?");
  EXPECT_EQ(screen.find("This terminal"), std::string::npos) << "large enough:\n" << screen;
  EXPECT_NE(screen.find("DO YOU STILL WISH TO EXIT [Y/N]?"), std::string::npos) << screen;
  EXPECT_TRUE(FrameThenBelow(screen, "")) << "the whole screen, its cells as they were";
  run.terminal.SendKeys({"y"});
  run.ExpectEnded(0, kStoredNumber);
}

// The mask as `digits` digits typed into it leave it, up to the slot of the next digit.
std::string MaskBeforeSlot(int digits) {
  std::string mask = "(";
  for (int i = 0; i < digits; ++i) {
    mask += kTenDigits[static_cast<size_t>(i)];
    if (i == 2) mask += ')';
    if (i == 5) mask += '-';
  }
  return mask;
}

// The cells of a captured row before column `column` (0-based), in UTF-8.
std::string CellsBefore(const std::string& row, int column) {
  size_t end = 0;
  for (int cells = 0; end < row.size() && cells < column; ++cells) {
    do ++end;
    while (end < row.size() && (static_cast<unsigned char>(row[end]) & 0xC0) == 0x80);
  }
  return row.substr(0, end);
}

// Whether a row of `rows` begins with `text`, or with its start and the rows after it go on
// with the rest, as a terminal wraps a long line.
bool BeginsARow(const std::vector<std::string>& rows, const std::string& text) {
  for (size_t row = 0; row < rows.size(); ++row) {
    std::string joined;
    for (size_t next = row; next < rows.size() && joined.size() < text.size(); ++next)
      joined += rows[next];
    if (joined.starts_with(text)) return true;
  }
  return false;
}

TEST(SmallTerminal, TheSlotBeingTypedStaysInSightAboveTheSizeLine) {
  struct Case {
    int columns, rows;
    std::string sizeLine;  // on the terminal's last row
  };
  const Case cases[] = {
      {60, 25, "This terminal is 60 x 25; the screen needs 80 x 25."},
      {40, 12, "needs 80x25, has 40x12"},
      {20, 6, "needs 80x25 (20x6)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    Session run("", "", c.columns, c.rows);
    ASSERT_TRUE(run.Entering());
    // The slot of the next digit, each in turn up to the tenth: the cursor stands on it, on a
    // row above the size line, just after the mask as typed so far.
    size_t typed = 0;
    while (true) {
      const std::string mask = MaskBeforeSlot(static_cast<int>(typed));
      std::string cursor;
      bool inSight = false;
      const std::string screen = run.terminal.WaitUntil([&](const std::string& shown) {
        const std::vector<std::string> rows = SplitLines(shown);
        cursor = run.terminal.Cursor();
        int column = 0, row = 0;
        inSight = sscanf(cursor.c_str(), "%d,%d", &column, &row) == 2 && column >= 1 &&
                  row < c.rows - 1 && rows.size() >= static_cast<size_t>(c.rows) &&
                  rows[static_cast<size_t>(c.rows) - 1] == c.sizeLine;
        // As much of the mask as the cells before the cursor can hold.
        const size_t before = std::min(mask.size(), static_cast<size_t>(column));
        inSight = inSight && CellsBefore(rows[static_cast<size_t>(row)], column)
                                 .ends_with(mask.substr(mask.size() - before));
        return inSight;
      });
      if (!inSight) {
        ADD_FAILURE() << typed << " digits in, the cursor at " << cursor << ":\n" << screen;
        break;
      }
      if (typed == 9) break;  // the tenth ends the entry
      run.terminal.SendKeys({"-l", kTenDigits.substr(typed++, 1)});
    }
    run.terminal.SendKeys({"-l", kTenDigits.substr(typed)});
    run.ExpectEnded(0, EncodePhone(kTenDigits));
    // The closing message, which the part shown cut, follows the hand-back as a line.
    const std::string screen = run.terminal.Capture();
    EXPECT_TRUE(BeginsARow(SplitLines(screen), "Thank you for the phone number     (555) 123-4567"))
        << screen;
  }
}

// A terminal that cannot be drawn on gets the entry's row as a plain line: the prompt and the
// mask, each digit shown in it as it is typed, the cursor on the slot of the next one; a row
// the entry moves to begins a line of its own.
TEST(DumbTerminal, TheEntryIsAPlainLineThatShowsEachDigitAsItIsTyped) {
  Session run("", "TERM=dumb ");
  ASSERT_TRUE(run.Entering());
  const std::string prompt = "Please enter the BBS Phone Number : ";
  struct Step {
    std::vector<std::string> keys;
    int row;  // the terminal's (from 0), holding the cursor
    std::string line;
    int column;  // the cursor's
  };
  const Step steps[] = {
      {{}, 0, prompt + "(   )   -", 37},
      {{"-l", "555"}, 0, prompt + "(555)   -", 41},
      {{"BSpace"}, 0, prompt + "(555)   -", 39},
      {{"-l", "51"}, 0, prompt + "(555)1  -", 42},
      {{"Escape"}, 3, "DO YOU STILL WISH TO EXIT [Y/N]?", 32},
      {{"n"}, 4, prompt + "(555)1  -", 42},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    if (!step.keys.empty()) run.terminal.SendKeys(step.keys);
    const std::string cursor = std::to_string(step.column) + "," + std::to_string(step.row);
    const std::string screen = run.terminal.WaitUntil([&](const std::string& shown) {
      const std::vector<std::string> rows = SplitLines(shown);
      return rows.size() > static_cast<size_t>(step.row) &&
             rows[static_cast<size_t>(step.row)] == step.line && run.terminal.Cursor() == cursor;
    });
    std::vector<std::string> rows = SplitLines(screen);
    ASSERT_GT(rows.size(), static_cast<size_t>(step.row)) << screen;
    EXPECT_EQ(rows[static_cast<size_t>(step.row)], step.line) << screen;
    EXPECT_EQ(run.terminal.Cursor(), cursor) << screen;
  }
  run.terminal.SendKeys({"-l", "234567"});
  run.ExpectEnded(0, EncodePhone("5551234567"));
  const std::string screen = run.terminal.Capture();
  EXPECT_NE(screen.find("Thank you for the phone number     (555) 123-4567"), std::string::npos)
      << screen;
}

TEST(Pastes, WhatIsLeftUnreadAtTheEndNeverReachesTheShell) {
  struct Case {
    const char* what;
    std::string pasted;
    std::string stored;
  };
  const Case cases[] = {
      {"twelve digits", "555123456789", kTenDigits},
      {"ten digits and a line end", kTenDigits + "\r", kTenDigits},
      {"a bracketed paste", "\x1b[200~" + kTenDigits + "\r\x1b[201~", kTenDigits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whatever is still to be read when setphone ends would be the shell's next command
    // line: read here, for a moment, without waiting for a line end.
    Session run("; stty -icanon min 0 time 3; dd bs=256 count=1 2>/dev/null > left.txt; stty sane");
    ASSERT_TRUE(run.Entering());
    run.terminal.SendKeys({"-l", c.pasted});
    run.ExpectEnded(0, EncodePhone(c.stored));
    ASSERT_TRUE(WaitForFile(run.board.File("left.txt")));
    EXPECT_EQ(ReadFileBytes(run.board.File("left.txt")), "");
  }
}

// The bytes of one screen update, as RecordProperty keeps them and a failure shows them.
size_t Measured(const char* screen, const std::string& update) {
  ::testing::Test::RecordProperty(screen, static_cast<int>(update.size()));
  return update.size();
}

// The index of the first update in `updates` that holds `text`; the size when none does.
size_t UpdateWith(const std::vector<std::string>& updates, const std::string& text) {
  size_t i = 0;
  while (i < updates.size() && updates[i].find(text) == std::string::npos) ++i;
  return i;
}

TEST(ScreenBytes, BlanksThatLookTheSameAreNotSentAgain) {
  // The thank-you screen and the one Esc and Y leave clear 76 x 21 cells in high intensity,
  // which look as they did: sending them all again would take some 1,770 bytes.
  TempDir board;
  PtySession stored(KitProgram("setphone"), board.path(), OnTerminal("xterm"));
  ASSERT_TRUE(stored.WaitUntilRaw());
  stored.Type(kTenDigits);
  ASSERT_EQ(stored.Wait(), 0);
  std::vector<std::string> updates = ScreenUpdates(stored.log());
  const size_t thanks = UpdateWith(updates, "Thank you");
  ASSERT_LT(thanks, updates.size());
  EXPECT_LE(Measured("entry", updates.front()), 1100u);
  EXPECT_LE(Measured("thank-you", updates[thanks]), 150u);

  TempDir left;
  PtySession leaving(KitProgram("setphone"), left.path(), OnTerminal("xterm"));
  ASSERT_TRUE(leaving.WaitUntilRaw());
  leaving.Type("12");
  ASSERT_TRUE(leaving.WaitUntilRead());
  leaving.Type("\x1b");
  ASSERT_TRUE(leaving.WaitForOutput("[Y/N]?"));
  leaving.Type("y");
  ASSERT_EQ(leaving.Wait(), 0);
  updates = ScreenUpdates(leaving.log());
  const size_t exiting = UpdateWith(updates, "EXITING PROGRAM");
  ASSERT_LT(exiting + 1, updates.size());
  EXPECT_LE(Measured("exit question", updates[UpdateWith(updates, "PREPARING")]), 100u);
  EXPECT_LE(Measured("exiting", updates[exiting]), 500u);  // the window scrolled a row up
  EXPECT_LE(Measured("cleared", updates[exiting + 1]), 300u);
  // What the terminal shows is the screen all the same.
  ReplayedScreen screen = ReplayScreen(leaving.log());
  ASSERT_TRUE(screen.ok);
  EXPECT_EQ(screen.rows[1], kFrameTopRow + "  ");
  for (size_t row = 2; row < 23; ++row)
    EXPECT_EQ(screen.rows[row], "\u2551" + std::string(76, ' ') + "\u2551  ") << row;
}

}  // namespace
