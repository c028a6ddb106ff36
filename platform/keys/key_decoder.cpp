// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/keys/key_decoder.h"

#include <string_view>

namespace {

constexpr char kEsc = 0x1B;
// The longest sequence a key sends is ESC [ 2 4 ; 1 6 ~ and the like; this leaves room for
// longer modifier forms.
constexpr size_t kLongestSequence = 32;

// PC scan codes of the extended keys.
constexpr uint8_t kCtrlAt = 3;
constexpr uint8_t kF1 = 59, kF6 = 64, kF11 = 133, kF12 = 134;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79;
constexpr uint8_t kDown = 80, kPgDn = 81, kInsert = 82, kDelete = 83;
constexpr uint8_t kAltQ = 16, kAltA = 30, kAltZ = 44, kAlt1 = 120, kAlt0 = 129;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Bytes that no escape sequence holds: the C0 controls, DEL and the upper half.
bool IsControlOrHigh(uint8_t byte) {
  return byte < 0x20 || byte >= 0x7F;
}

bool IsNumber(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

// The PC scan code of Alt with the key that sends `c`; 0 when a PC has no such Alt key.
uint8_t AltScan(char c) {
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(kAlt1 + (c - '1'));
  if (c == '0') return kAlt0;
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The letters lie in the PC's scan code order: the three letter rows of the keyboard.
  struct Row {
    std::string_view keys;
    uint8_t first;
  };
  static constexpr Row kRows[] = {{"qwertyuiop", kAltQ}, {"asdfghjkl", kAltA}, {"zxcvbnm", kAltZ}};
  for (const Row& row : kRows) {
    size_t at = row.keys.find(c);
    if (at != std::string_view::npos) return static_cast<uint8_t>(row.first + at);
  }
  switch (c) {
    case kEsc:
      return 1;
    case 127:
    case 8:
      return 14;  // Backspace
    case '\r':
    case '\n':
      return 28;  // Enter
    case '\t':
      return 165;
    case '[':
      return 26;
    case ']':
      return 27;
    case ';':
      return 39;
    case '\'':
      return 40;
    case '`':
      return 41;
    case '\\':
      return 43;
    case ',':
      return 51;
    case '.':
      return 52;
    case '/':
      return 53;
    case '-':
      return 130;
    case '=':
      return 131;
    default:
      return 0;
  }
}

// Keys named by the final letter of a CSI or SS3 sequence. The lower-case arrows are rxvt's
// Shift (CSI) and Ctrl (SS3) arrows.
uint8_t LetterKey(char final) {
  switch (final) {
    case 'A':
    case 'a':
      return kUp;
    case 'B':
    case 'b':
      return kDown;
    case 'C':
    case 'c':
      return kRight;
    case 'D':
    case 'd':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<uint8_t>(kF1 + (final - 'P'));
    default:
      return 0;
  }
}

// Keys named by the number of a VT220 "ESC [ n ~" sequence (rxvt's Home 7 and End 8 too).
uint8_t NumberedKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 23:
      return kF11;
    case 24:
      return kF12;
    default:
      // 16 and 22 are gaps in the VT220 numbering; 25 on are the F13.. keys a PC lacks.
      if (n >= 11 && n <= 15) return static_cast<uint8_t>(kF1 + (n - 11));
      if (n >= 17 && n <= 21) return static_cast<uint8_t>(kF6 + (n - 17));
      return 0;
  }
}

// Modifier fields as terminals append them (";5", ";1:2"): digits and separators only. A
// private marker (< = > ?) or an intermediate byte makes the sequence one no key sends.
bool OnlyModifiers(std::string_view text) {
  for (char c : text)
    if (!IsDigit(c) && c != ';' && c != ':') return false;
  return true;
}

// The scan code of a complete escape sequence, 0 when it is not a key.
uint8_t Decode(std::string_view sequence) {
  if (sequence.size() == 2) return AltScan(sequence[1]);
  char introducer = sequence[1];
  char final = sequence.back();
  std::string_view params = sequence.substr(2, sequence.size() - 3);
  if (introducer == '[' && sequence.size() == 4 && sequence[2] == '[') {
    // The Linux console's F1..F5.
    return final >= 'A' && final <= 'E' ? static_cast<uint8_t>(kF1 + (final - 'A')) : 0;
  }
  if (introducer != '[' && introducer != 'O') return 0;
  if (LetterKey(final) != 0) {
    // No parameter, or "1" with modifiers after it; SS3 keys also come with a bare modifier
    // (ESC O 5 A) from older terminals. Anything else with such a final letter is a report
    // (a cursor position ends in R), not a key.
    bool plain = params.empty() || params == "1" ||
                 (params.starts_with("1;") && OnlyModifiers(params.substr(2)));
    bool bareModifier =
        introducer == 'O' && OnlyModifiers(params) && params.find(';') == params.npos;
    return plain || bareModifier ? LetterKey(final) : 0;
  }
  // VT220 keys end in "~"; rxvt marks Shift, Ctrl and Ctrl+Shift by "$", "^" and "@".
  if (introducer == '[' && (final == '~' || final == '$' || final == '^' || final == '@')) {
    size_t digits = 0;
    int n = 0;
    while (digits < params.size() && IsDigit(params[digits]) && digits < 3)
      n = n * 10 + (params[digits++] - '0');
    if (digits == 0) return 0;
    std::string_view rest = params.substr(digits);
    if (!rest.empty() && (rest[0] != ';' || !OnlyModifiers(rest))) return 0;
    return NumberedKey(n);
  }
  return 0;
}

}  // namespace

KeyDecoder::KeyDecoder(ByteSource& input, int escapeWaitMs)
    : input_(input), escapeWaitMs_(escapeWaitMs) {}

Wait KeyDecoder::Next(uint8_t& key, Status& failure) {
  while (ready_.empty()) {
    if (!end_.ok()) {
      Expire();
      if (ready_.empty()) {
        failure = end_;
        return Wait::kFailed;
      }
      break;
    }
    uint8_t byte;
    Status readFailure;
    // Inside a sequence the next byte either comes at once or the sequence is over.
    Wait result = input_.ReadByte(state_ == State::kGround ? -1 : escapeWaitMs_, byte, readFailure);
    if (result == Wait::kTimedOut) {
      Expire();
      continue;
    }
    if (result == Wait::kInterrupted) return result;  // the sequence so far waits for the next call
    if (result == Wait::kFailed) {
      end_ = readFailure;
      continue;
    }
    Feed(byte);
    // A 10 sent together with the 13 is the other half of the same Enter. Only what is
    // already there is looked at: Enter is never held back.
    while (byte == '\r') {
      result = input_.ReadByte(0, byte, readFailure);
      if (result != Wait::kDone) {
        // An interruption is left to the break check that comes before every key read.
        if (result == Wait::kFailed) end_ = readFailure;
        break;
      }
      if (byte != '\n') Feed(byte);
    }
  }
  key = static_cast<uint8_t>(ready_.front());
  ready_.erase(0, 1);
  return Wait::kDone;
}

void KeyDecoder::DeliverExtended(uint8_t scan) {
  Deliver(0);
  Deliver(scan);
}

void KeyDecoder::Feed(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      return FeedGround(byte);
    case State::kEscape:
      return FeedEscape(byte);
    case State::kEscapeEscape:
      return FeedEscapeEscape(byte);
    case State::kIntroducer:
    case State::kParameters:
      return FeedControlSequence(byte);
    case State::kLinuxFunctionKey:
      return FeedLinuxFunctionKey(byte);
    case State::kEscapeIntermediate:
    case State::kIntermediates:
      return FeedIntermediates(byte);
  }
}

void KeyDecoder::FeedGround(uint8_t byte) {
  switch (byte) {
    case kEsc:
      Append(byte);
      state_ = State::kEscape;
      return;
    case 127:
    case 8:
      return Deliver(8);
    case '\n':
      return Deliver('\r');
    case 0:
      return DeliverExtended(kCtrlAt);
    default:
      return Deliver(byte);
  }
}

void KeyDecoder::FeedEscape(uint8_t byte) {
  const char c = static_cast<char>(byte);
  if (IsControlOrHigh(byte)) {
    // Alt+Esc, or Alt on a key that sends a sequence, is told by what comes next; Alt+
    // Backspace, Alt+Enter and Alt+Tab are complete.
    if (byte == kEsc) {
      Append(byte);
      state_ = State::kEscapeEscape;
    } else if (uint8_t scan = AltScan(c)) {
      Reset();
      DeliverExtended(scan);
    } else {
      EndBefore(byte);
    }
    return;
  }
  Append(byte);
  if (c == '[' || c == 'O') {
    state_ = State::kIntroducer;
  } else if (byte < 0x30) {
    state_ = State::kEscapeIntermediate;
  } else {
    Finish();  // Alt with the key
  }
}

void KeyDecoder::FeedEscapeEscape(uint8_t byte) {
  const char c = static_cast<char>(byte);
  if (c == '[' || c == 'O') {
    // Alt on a key that sends a sequence: the sequence alone tells the key.
    sequence_[1] = c;
    state_ = State::kIntroducer;
    return;
  }
  Finish();  // Alt+Esc; the byte is a key of its own
  Feed(byte);
}

void KeyDecoder::FeedControlSequence(uint8_t byte) {
  if (IsControlOrHigh(byte)) return EndBefore(byte);
  const bool csi = sequence_[1] == '[';
  const bool first = state_ == State::kIntroducer;
  Append(byte);
  state_ = State::kParameters;
  if (csi && first && byte == '[') {
    state_ = State::kLinuxFunctionKey;
  } else if (byte >= 0x40) {
    Finish();  // a final byte; 0x20-0x3F are parameters and intermediates
  } else if (csi && byte == '$' &&
             IsNumber(std::string_view(sequence_).substr(2, sequence_.size() - 3))) {
    // rxvt ends its Shift keys in "$", an intermediate byte to ECMA-48; after a bare key
    // number nothing else can follow it (a mode report has two numbers before its "$").
    Finish();
  }
}

void KeyDecoder::FeedLinuxFunctionKey(uint8_t byte) {
  if (IsControlOrHigh(byte)) return EndBefore(byte);
  Append(byte);
  Finish();
}

void KeyDecoder::FeedIntermediates(uint8_t byte) {
  if (IsControlOrHigh(byte)) return EndBefore(byte);
  Append(byte);
  state_ = State::kIntermediates;
  if (byte >= 0x30) Finish();  // the final byte after intermediates
}

void KeyDecoder::EndBefore(uint8_t byte) {
  Expire();
  Feed(byte);  // an ESC starts the next sequence
}

void KeyDecoder::Expire() {
  switch (state_) {
    case State::kGround:
      return;
    case State::kEscape:
      Reset();
      return Deliver(kEsc);
    case State::kEscapeEscape:
    case State::kIntroducer:
    case State::kEscapeIntermediate:
      // ESC and one byte that might have opened a longer sequence: ESC ESC is Alt+Esc, ESC O
      // Alt+O, ESC [ Alt+[, ESC , Alt+,.
      return Finish();
    case State::kParameters:
    case State::kLinuxFunctionKey:
    case State::kIntermediates:
      // A sequence cut short is as unknown as a wrong one.
      return Reset();
  }
}

void KeyDecoder::Finish() {
  uint8_t scan = overlong_ ? 0 : Decode(sequence_);
  Reset();
  if (scan != 0) DeliverExtended(scan);
}

void KeyDecoder::Append(uint8_t byte) {
  sequence_.push_back(static_cast<char>(byte));
  if (sequence_.size() > kLongestSequence) {
    // No key sends this much. The rest is still swallowed up to the final byte; only the
    // newest byte is kept, for telling where the sequence ends.
    overlong_ = true;
    sequence_.erase(sequence_.size() - 2, 1);
  }
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  sequence_.clear();
  overlong_ = false;
}
