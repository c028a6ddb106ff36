// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/runtime/error.h"
#include "testing/scripted_keys.h"

namespace {

using namespace std::string_literals;

// A piece of what a terminal sends: bytes that arrive in one piece, after a pause. The
// default pause is longer than any wait, so a bounded wait before the piece runs out.
struct Burst {
  static constexpr int kLongPause = 1 << 30;
  Burst(const char* text) : bytes(text) {}
  Burst(std::string text, int pause = kLongPause) : bytes(std::move(text)), pauseMs(pause) {}
  std::string bytes;
  int pauseMs = kLongPause;
};

// `bytes` arriving `pauseMs` after what came before them.
Burst After(int pauseMs, std::string bytes) {
  return Burst(std::move(bytes), pauseMs);
}

// Bytes as a terminal sends them, burst by burst, on a clock of its own: a bounded wait
// that ends before the next burst's pause is over runs out (and the pause goes on), one that
// lasts longer gets the burst's first byte. The first byte of a burst comes apart from the
// one before it, the others together with it. After the last burst the input ends with
// `end`.
class BurstBytes : public ByteSource {
 public:
  explicit BurstBytes(std::vector<Burst> bursts, Status end = kInputEnded)
      : bursts_(std::move(bursts)), end_(end) {}

  Wait ReadByte(int waitMs, Arrival& arrival, Status& failure) override {
    waits.push_back(waitMs);
    if (interruptBefore == delivered_) {
      interruptBefore = -1;
      return Wait::kInterrupted;
    }
    if (burst_ < bursts_.size() && at_ == bursts_[burst_].bytes.size() &&
        burst_ + 1 < bursts_.size()) {
      // Between two bursts: the pause before the next one.
      const int pause = bursts_[burst_ + 1].pauseMs - waited_;
      if (waitMs >= 0 && waitMs < pause) {
        waited_ += waitMs;
        return Wait::kTimedOut;
      }
      ++burst_;
      at_ = 0;
      waited_ = 0;
    }
    if (burst_ == bursts_.size() || at_ == bursts_[burst_].bytes.size()) {
      failure = end_;
      return Wait::kFailed;
    }
    arrival = {static_cast<uint8_t>(bursts_[burst_].bytes[at_]), at_ > 0};
    ++at_;
    ++delivered_;
    return Wait::kDone;
  }

  std::vector<int> waits;    // the wait of every read, in order
  int interruptBefore = -1;  // a signal cuts short the read of the byte with this index

 private:
  std::vector<Burst> bursts_;
  Status end_;
  size_t burst_ = 0, at_ = 0;
  int waited_ = 0;  // of the pause before the next burst
  int delivered_ = 0;
};

// Where the decoder reported a Ctrl-Break among the codes DecodeAll collects.
constexpr int kCtrlBreak = -1;

// Every code the decoder delivers, and kCtrlBreak for each break, until it reports the end;
// the end's code goes to `end`.
std::vector<int> DecodeAll(KeyDecoder& decoder, int& end) {
  std::vector<int> codes;
  Wait last = Wait::kDone;
  auto next = [&](uint8_t& key, Status& failure) { return last = decoder.Next(key, failure); };
  for (;;) {
    std::vector<int> more = CodesUntilTheEnd(next, end);
    codes.insert(codes.end(), more.begin(), more.end());
    if (last != Wait::kBreak) return codes;
    codes.push_back(kCtrlBreak);
  }
}

struct DecodeCase {
  const char* name;
  std::vector<Burst> bursts;
  std::vector<int> codes;
  KeyCharset charset = KeyCharset::kUtf8;
};

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, DeliversPcKeyCodes) {
  BurstBytes bytes(GetParam().bursts);
  KeyDecoder decoder(bytes, kEscapeWaitMs, GetParam().charset);
  int end = kOk;
  EXPECT_EQ(DecodeAll(decoder, end), GetParam().codes);
  EXPECT_EQ(end, kShortRead);
}

const DecodeCase kDecodeCases[] = {
    // xterm
    {"CsiArrows", {"\033[A\033[B\033[D\033[C"}, {0, 72, 0, 80, 0, 75, 0, 77}},
    {"Ss3Arrows", {"\033OA\033OB\033OD\033OC"}, {0, 72, 0, 80, 0, 75, 0, 77}},
    {"HomeEnd", {"\033[H\033[F\033OH\033OF"}, {0, 71, 0, 79, 0, 71, 0, 79}},
    {"Ss3F1ToF4", {"\033OP\033OQ\033OR\033OS"}, {0, 59, 0, 60, 0, 61, 0, 62}},
    {"ModifiedKeys",
     {"\033[1;5A\033[1;2B\033[1;3D\033[1;6C\033[1;5H\033[1;2P\033[3;5~\033[24;2~\033O5P"},
     {0, 72, 0, 80, 0, 75, 0, 77, 0, 71, 0, 59, 0, 83, 0, 134, 0, 59}},
    // VT220
    {"Vt220Editing",
     {"\033[1~\033[2~\033[3~\033[4~\033[5~\033[6~"},
     {0, 71, 0, 82, 0, 83, 0, 79, 0, 73, 0, 81}},
    {"Vt220Functions",
     {"\033[11~\033[12~\033[13~\033[14~\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~"
      "\033[23~\033[24~"},
     {0, 59, 0, 60, 0, 61, 0, 62, 0, 63, 0, 64, 0, 65, 0, 66, 0, 67, 0, 68, 0, 133, 0, 134}},
    // rxvt
    {"Rxvt",
     {"\033[7~\033[8~\033[2^\033[3$\033[5@\033[a\033Ob\033[11^\033[4;2$yx"},
     {0, 71, 0, 79, 0, 82, 0, 83, 0, 73, 0, 72, 0, 80, 0, 59, 'x'}},
    // Linux console
    {"LinuxConsoleF1ToF5",
     {"\033[[A\033[[B\033[[C\033[[D\033[[E"},
     {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    // Alt keys: the first and last of each keyboard row, both cases.
    {"AltLetters",
     {"\033q\033P\033a\033L\033z\033M\033Q\033p\033A\033l\033Z\033m"},
     {0, 16, 0, 25, 0, 30, 0, 38, 0, 44, 0, 50, 0, 16, 0, 25, 0, 30, 0, 38, 0, 44, 0, 50}},
    {"AltBIsScan48",
     {"\033"
      "b"
      "\033"
      "B"},
     {0, 48, 0, 48}},
    {"AltDigits",
     {"\033"
      "1"
      "\033"
      "5"
      "\033"
      "9"
      "\033"
      "0"},
     {0, 120, 0, 124, 0, 128, 0, 129}},
    {"AltOWithNothingAfter", {"\033O", "x"}, {0, 24, 'x'}},
    // Alt with the other keys a PC has an Alt scan code for
    {"AltBackspace", {"\033\177\033\b"}, {0, 14, 0, 14}},
    {"AltEnter", {"\033\r", "\033\n", "\033\r\n"}, {0, 28, 0, 28, 0, 28}},
    {"AltTab", {"\033\t"}, {0, 165}},
    {"AltEsc", {"\033\033", "a"}, {0, 1, 'a'}},
    {"AltEscAtTheEnd", {"\033\033"}, {0, 1}},
    {"AltEscThenAKey", {"\033\033x\033\033\177"}, {0, 1, 'x', 0, 1, 8}},
    {"AltPunctuation", {"\033]\033;\033`\033\\\033="}, {0, 27, 0, 39, 0, 41, 0, 43, 0, 131}},
    // Bytes that can also begin a longer sequence are Alt keys only with nothing after them.
    {"AltPunctuationAfterTheWait",
     {"\033[", "\033'", "\033,", "\033.", "\033/", "\033-"},
     {0, 26, 0, 40, 0, 51, 0, 52, 0, 53, 0, 130}},
    {"AltBracketBeforeAControlByte", {"\033[\r"}, {0, 26, 13}},
    // Alt on a key that sends a sequence, with an ESC in front: the plain key.
    {"AltPrefixOnASequence", {"\033\033[A\033\033OP\033\033[1;3B"}, {0, 72, 0, 59, 0, 80}},
    {"AltPrefixOnAnAltKey", {"\033\033[", "\033\033O", "x"}, {0, 26, 0, 24, 'x'}},
    // Esc on its own
    {"LoneEscAfterTheWait", {"\033", "a"}, {27, 'a'}},
    {"LoneEscAtTheEnd", {"\033"}, {27}},
    {"TwoLoneEscs", {"\033", "\033", "a"}, {27, 27, 'a'}},
    {"EscBeforeOtherControlBytes", {"\033\x01\033\x1f"}, {27, 1, 27, 31}},
    // Esc and a key typed after it are two keys, however fast; only what comes in one piece
    // is Alt.
    {"EscThenAKeyTypedFast",
     {"\033", After(30, "y"), After(30, "\033"), After(20, "n")},
     {27, 'y', 27, 'n'}},
    {"EscThenAnArrow", {"\033", After(30, "\033[A")}, {27, 0, 72}},
    {"EscThenABracketTypedFast", {"\033", After(30, "["), After(40, "A")}, {27, '[', 'A'}},
    {"EscThenABracketAndNothing", {"\033", After(30, "[")}, {27, '['}},
    // A slow link splits a sequence after its ESC: the rest coming in one piece tells it.
    {"SplitAfterTheEsc",
     {"\033", After(80, "[A"), After(80, "\033"), After(90, "OP")},
     {0, 72, 0, 59}},
    {"SplitStringAfterTheEsc", {"\033", After(80, "]11;rgb:0000/0000/0000\a"), "5"}, {'5'}},
    // Alt with a character that is not ASCII is no key, all its bytes with it.
    {"AltWithANonAsciiCharacter", {"\033\xc3\xa9x\033\xe2\x82\xacy\033\x82z"}, {'x', 'y', 'z'}},
    {"AltWithALatin1Character", {"\033\xe9x"}, {'x'}, KeyCharset::kSingleByte},
    // Sequences no key sends are dropped whole; what follows them is not.
    {"UnknownCsi", {"\033[99zx"}, {'x'}},
    {"PrivateCsi", {"\033[?1;2c\033[<0;10;20Mx"}, {'x'}},
    {"CursorReportIsNoF3", {"\033[12;40Rx"}, {'x'}},
    {"UnknownNumberedKeys", {"\033[25~\033[16~\033[1234~\033[~x"}, {'x'}},
    {"UnknownLinuxConsoleKey", {"\033[[Zx"}, {'x'}},
    {"IntermediateForms", {"\033 F\033(B\033,x\033!", "x"}, {'x'}},
    {"ShiftedPunctuation", {"\033!\033@\033{x"}, {'x'}},
    {"Overlong", {"\033[" + std::string(100, '1') + "~x"}, {'x'}},
    // A terminal's strings (the answers to queries another program sent) are dropped whole.
    {"OscColourReply", {"\033]11;rgb:0000/0000/0000\a5"}, {'5'}},
    {"OscEndedBySt", {"\033]10;rgb:ffff/ffff/ffff\033\\5"}, {'5'}},
    {"DcsReply", {"\033P1+r636F6C6F7273=323536\033\\5"}, {'5'}},
    {"SosPmApc", {"\033X12\a\033^34\033\\\033_G56;OK\033\\5"}, {'5'}},
    {"StringCutOffBySequence", {"\033]0;title\033[A"}, {0, 72}},
    {"StringCancelled",
     {"\033P12\x18"
      "5\033]34\x1a"
      "6"},
     {'5', '6'}},
    {"StringInUtf8", {"\033]2;caf\xc3\xa9 \xe2\x9c\x93\a7"}, {'7'}},
    {"StringCutShortByThePause", {"\033]11;rgb:00", "8"}, {'8'}},
    // Begun, a sequence or string is read to its end across gaps of up to kSequenceWaitMs.
    {"RepliesSplitByGaps",
     {"\033[?6", After(kSequenceWaitMs, "2;c\033[12;"), After(500, "40R\033]11;rgb:00"),
      After(300, "00/0000/0000\033"), After(300, "\\\033P1+r"), After(200, "6F=32\033\\x")},
     {'x'}},
    {"KeySplitByAGap", {"\033[1;", After(300, "5A\033[5"), After(300, "3u")}, {0, 72, '5'}},
    {"LinuxConsoleKeySplitByAGap", {"\033[[", After(300, "B")}, {0, 60}},
    {"DroppedAfterALongerGap",
     {"\033[?6", After(kSequenceWaitMs + 1, "5"), "\033]11;", After(kSequenceWaitMs + 1, "6")},
     {'5', '6'}},
    // ... for its first kLongestSplitSequence bytes; after that the escape wait holds it.
    {"LongestSplitString",
     {"\033]" + std::string(kLongestSplitSequence - 2, '0'), After(300, "0\a5")},
     {'5'}},
    {"LongerStringSplit",
     {"\033]" + std::string(kLongestSplitSequence - 1, '0'), After(300, "0\a5")},
     {'0', 7, '5'}},
    {"LongerSequenceSplit",
     {"\033[" + std::string(kLongestSplitSequence, '1'), After(300, "~")},
     {'~'}},
    // Only the introducer with nothing after it, at once, is still an Alt key after a gap.
    {"AltBracketThenAGap", {"\033[", After(300, "5A")}, {0, 26, '5', 'A'}},
    {"StringEndedBy8BitSt",
     {"\033P99\x9c"
      "5"},
     {'5'},
     KeyCharset::kSingleByte},
    // The same introducers on their own are Alt keys.
    {"AltStringIntroducers",
     {"\033]", "\033P", "\033X", "\033^", "\033_", "x"},
     {0, 27, 0, 25, 0, 45, 'x'}},
    // A terminal's controls in 8 bits: the C1 introducer in place of ESC and a character, as
    // the byte itself or, in UTF-8, as its character of two bytes (C2 9B for 0x9B).
    {"C1Keys",
     {"\x9b"
      "A\x9b"
      "1;5B\x8f"
      "P\xc2\x9b"
      "D\xc2\x8f"
      "q\xc2\x9b"
      "53u"},
     {0, 72, 0, 80, 0, 59, 0, 75, '1', '5'}},
    {"C1Strings",
     {"\xc2\x9d"
      "11;rgb:0000/0000/0000\xc2\x9c\xc2\x90"
      "1+r6F=32\xc2\x9c\xc2\x98"
      "1\a\xc2\x9e"
      "2\033\\\xc2\x9f"
      "G3\x18\x9d"
      "11;1\x9c\x90"
      "2\x9c"
      "5"},
     {'5'}},
    {"C1UnknownAndReports",
     {"\xc2\x9b"
      "?1;2c\x9b"
      "12;40R\xc2\x9b"
      "99zx"},
     {'x'}},
    {"C1StringCutOffBySequence",
     {"\xc2\x9d"
      "0;title\033[A\x9d"
      "0;t\xc2\x9b"
      "B"},
     {0, 72, 0, 80}},
    {"C1CutShort",
     {"\x9b"
      "1\r\xc2\x9b"
      "1\033[A\x9b"
      "1\x9b"
      "C\xc2\x9b"
      "1"},
     {13, 0, 72, 0, 77}},
    // On its own, or with a gap after it, a C1 introducer is no key; nor is C2 and the
    // introducer split by the link (one character), while C2 alone is itself.
    {"LoneC1Introducers",
     {"\xc2\x9b", "\x9b", "\xc2\x9d", "\x90", "\xc2", After(30, "\x9b"), "x"},
     {'x'}},
    {"C1IntroducerThenAGap", {"\xc2\x9b", After(300, "5A")}, {'5', 'A'}},
    {"C1LeadAlone", {"\xc2", "x\xc2"}, {0xC2, 'x', 0xC2}},
    {"C1SplitByGaps",
     {"\xc2\x9b"
      "?6",
      After(kSequenceWaitMs,
            "2;c\x9d"
            "11;rgb:00"),
      After(500, "00\xc2"),
      After(300,
            "\x9c"
            "x")},
     {'x'}},
    {"C1DroppedAfterALongerGap", {"\x9b?6", After(kSequenceWaitMs + 1, "5")}, {'5'}},
    {"C1LongestSplitString",
     {"\xc2\x9d" + std::string(kLongestSplitSequence - 2, '0'), After(300, "0\a5")},
     {'5'}},
    {"C1LongerStringSplit",
     {"\xc2\x9d" + std::string(kLongestSplitSequence - 1, '0'), After(300, "0\a5")},
     {'0', 7, '5'}},
    // Alt on a key that sends a sequence in 8 bits: the sequence alone tells the key.
    {"AltPrefixOnAC1Sequence",
     {"\033\xc2\x9b"
      "A\033\x9b"
      "B\033\xc2\xa3x"},
     {0, 72, 0, 80, 'x'}},
    // UTF-8 characters holding C1 bytes among their own are characters, however split.
    {"CharactersHoldingC1Bytes",
     {"\xc4\x9b\xc5\x9d\xc5\x90\xc5\x98\xc5\x9e\xc5\x9f\xc4\x8f\xf0\x9f\x98\x80\xc2\xa3", "\xc4",
      After(300,
            "\x9b"
            "5")},
     {0xC4, 0x9B, 0xC5, 0x9D, 0xC5, 0x90, 0xC5, 0x98, 0xC5, 0x9E, 0xC5, 0x9F,
      0xC4, 0x8F, 0xF0, 0x9F, 0x98, 0x80, 0xC2, 0xA3, 0xC4, 0x9B, '5'}},
    // In a character set of single bytes, only the bytes themselves; alone, 0x9B is the meta
    // key's Alt+Esc, as before, and C2 is Alt+B.
    {"C1InASingleByteCharset",
     {"\x9b"
      "A\x8f"
      "P\x9d"
      "11;rgb:0\x9c\x90"
      "1+r\x9c\x98"
      "1\x9c\x9e"
      "2\a\x9f"
      "G\x9c\xc2\x9b"
      "D",
      "\x9b", "\x9d", "x"},
     {0, 72, 0, 59, 0, 48, 0, 75, 0, 1, 'x'},
     KeyCharset::kSingleByte},
    // The keypad in application mode, left on by a program that crashed.
    {"KeypadDigits",
     {"\033Op\033Oq\033Or\033Os\033Ot\033Ou\033Ov\033Ow\033Ox\033Oy"},
     {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
    {"KeypadOthers",
     {"\033OM\033On\033Ok\033Om\033Oj\033Oo\033OX\033Ol\033O2p"},
     {13, '.', '+', '-', '*', '/', '=', ',', '0'}},
    // Modern terminals' key forms.
    {"ModifyOtherKeys",
     {"\033[27;5;104~\033[27;3;98~\033[27;2;33~\033[27;1;53~"},
     {8, 0, 48, '!', '5'}},
    // Ctrl with a character is what its control byte gives on its own: Ctrl+J a lone 10's
    // Enter, Ctrl+@ and Ctrl+2 the NUL's 0,3. Ctrl+Backspace and Ctrl+Enter are the PC's own.
    {"CtrlKeysAsTheirControlBytes",
     {"\033[104;5u\033[106;5u\033[27;5;106~\033[109;5u\033[105;5u\033[91;5u\033[64;5u"
      "\033[50;5u\033[92;5u\033[74;6u\033[127;5u\033[13;5u"},
     {8, 13, 13, 13, 9, 27, 0, 3, 0, 3, 28, 13, 127, 10}},
    // Ctrl+C is Ctrl-Break in every form, in its place among the keys; its release, and Ctrl
    // with Alt, are none.
    {"CtrlCIsABreak",
     {"1\033[99;5u2\033[27;5;99~\033[67;6u\033[99;5:1u\033[99;5:3u\033[99;7u\033[27;7;99~3"},
     {'1', kCtrlBreak, '2', kCtrlBreak, kCtrlBreak, kCtrlBreak, '3'}},
    {"CsiU",
     {"\033[27u\033[127u\033[98;3u\033[53u\033[13u\033[9u\033[97;5u"},
     {27, 8, 0, 48, '5', 13, 9, 1}},
    {"CsiUKeypad",
     {"\033[57404u\033[57399;129u\033[57414u\033[57409u\033[57419u"},
     {'5', '0', 13, '.', 0, 72}},
    {"CsiUShiftAndAlternates", {"\033[97;2u\033[49:33;2u\033[27;3u"}, {'A', '!', 0, 1}},
    {"CsiUNoKey", {"\033[98;7u\033[98;9u\033[53;1:3u\033[57427u\033[57360u\033[?1u\033[ux"}, {'x'}},
    // A meta key where the terminal is not UTF-8: Alt and the key.
    {"MetaKeys",
     {"\xe2\xb1\xee\x9b\xa1x"},
     {0, 48, 0, 120, 0, 49, 0, 1, 'x'},
     KeyCharset::kSingleByte},
    {"CutShortByThePause", {"\033[1;", "x"}, {'x'}},
    {"CutShortByAControlByte", {"\033[1\r"}, {13}},
    {"CutShortByAnEsc", {"\033[1\033[A"}, {0, 72}},
    {"CutShortByTheEnd", {"\033[1"}, {}},
    // Single bytes
    {"Backspaces", {"\177\b"}, {8, 8}},
    // A 13 and a 10 on their own are one Enter each; so is a 13 with a 10 right after it.
    {"EnterForms", {"\r", "\n", "\r\n", "\r\r\n\n"}, {13, 13, 13, 13, 13, 13}},
    {"CtrlAt", {"\0"s}, {0, 3}},
    {"OtherBytesAsTheyStand", {"a5 ~\t\x01\x82\xff"}, {'a', '5', ' ', '~', 9, 1, 0x82, 0xFF}},
};

INSTANTIATE_TEST_SUITE_P(Terminals, DecodeTable, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(KeyDecoder, WaitsForeverForAKeyAndTheEscapeWaitWithinASequence) {
  BurstBytes bytes({"\033", "a"});
  KeyDecoder decoder(bytes, 120);
  int end = kOk;
  EXPECT_EQ(DecodeAll(decoder, end), (std::vector<int>{27, 'a'}));
  // ESC; the wait that runs out; 'a'; the end.
  EXPECT_EQ(bytes.waits, (std::vector<int>{-1, 120, -1, -1}));
}

TEST(KeyDecoder, KeepsAHalfReadSequenceOverAnInterruption) {
  BurstBytes bytes({"\033[1;5A"});
  bytes.interruptBefore = 3;
  KeyDecoder decoder(bytes);
  uint8_t key;
  Status failure;
  EXPECT_EQ(decoder.Next(key, failure), Wait::kInterrupted);
  int end = kOk;
  EXPECT_EQ(DecodeAll(decoder, end), (std::vector<int>{0, 72}));
}

TEST(KeyDecoder, DeliversWhatItHasBeforeAReadErrorAndThenKeepsReportingIt) {
  BurstBytes bytes({"x\033"}, StatusFromErrno(EIO));
  KeyDecoder decoder(bytes);
  int end = kOk;
  EXPECT_EQ(DecodeAll(decoder, end), (std::vector<int>{'x', 27}));
  EXPECT_EQ(end, kHardwareFailure);
  uint8_t key;
  Status failure;
  EXPECT_EQ(decoder.Next(key, failure), Wait::kFailed);
  EXPECT_EQ(failure.code(), kHardwareFailure);
}

}  // namespace
