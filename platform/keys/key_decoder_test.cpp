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

// Bytes as a terminal sends them: each burst arrives in one piece, and between two bursts lies
// a pause longer than any wait, so a bounded wait at the end of a burst runs out. After the
// last burst the input ends with `end`.
class BurstBytes : public ByteSource {
 public:
  explicit BurstBytes(std::vector<std::string> bursts, Status end = kInputEnded)
      : bursts_(std::move(bursts)), end_(end) {}

  Wait ReadByte(int waitMs, uint8_t& byte, Status& failure) override {
    waits.push_back(waitMs);
    if (interruptBefore == delivered_) {
      interruptBefore = -1;
      return Wait::kInterrupted;
    }
    while (burst_ < bursts_.size() && at_ == bursts_[burst_].size()) {
      if (burst_ + 1 == bursts_.size()) break;
      if (waitMs >= 0 && !paused_) {
        paused_ = true;
        return Wait::kTimedOut;
      }
      ++burst_;
      at_ = 0;
      paused_ = false;
    }
    if (burst_ == bursts_.size() || at_ == bursts_[burst_].size()) {
      failure = end_;
      return Wait::kFailed;
    }
    byte = static_cast<uint8_t>(bursts_[burst_][at_++]);
    ++delivered_;
    return Wait::kDone;
  }

  std::vector<int> waits;    // the wait of every read, in order
  int interruptBefore = -1;  // a signal cuts short the read of the byte with this index

 private:
  std::vector<std::string> bursts_;
  Status end_;
  size_t burst_ = 0, at_ = 0;
  bool paused_ = false;
  int delivered_ = 0;
};

// Every code the decoder delivers until it reports the end; the end's code goes to `end`.
std::vector<int> DecodeAll(KeyDecoder& decoder, int& end) {
  return CodesUntilTheEnd([&](uint8_t& key, Status& failure) { return decoder.Next(key, failure); },
                          end);
}

struct DecodeCase {
  const char* name;
  std::vector<std::string> bursts;
  std::vector<int> codes;
};

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, DeliversPcKeyCodes) {
  BurstBytes bytes(GetParam().bursts);
  KeyDecoder decoder(bytes);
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
    {"EscBeforeOtherControlBytes", {"\033\x01\033\x1f\033\x82"}, {27, 1, 27, 31, 27, 0x82}},
    // Sequences no key sends are dropped whole; what follows them is not.
    {"UnknownCsi", {"\033[99zx"}, {'x'}},
    {"PrivateCsi", {"\033[?1;2c\033[<0;10;20Mx"}, {'x'}},
    {"CursorReportIsNoF3", {"\033[12;40Rx"}, {'x'}},
    {"UnknownNumberedKeys", {"\033[25~\033[16~\033[1234~\033[~x"}, {'x'}},
    {"UnknownLinuxConsoleKey", {"\033[[Zx"}, {'x'}},
    {"IntermediateForms", {"\033 F\033(B\033,x\033!", "x"}, {'x'}},
    {"ShiftedPunctuation", {"\033!\033@\033{x"}, {'x'}},
    {"Overlong", {"\033[" + std::string(100, '1') + "~x"}, {'x'}},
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
