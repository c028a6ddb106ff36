// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/keys/key_decoder.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

constexpr char kEsc = 0x1B;
// The longest sequence a key sends is ESC [ 2 4 ; 1 6 ~ and the like; this leaves room for
// longer modifier forms.
constexpr size_t kLongestSequence = 32;

// Ctrl+C: the byte a terminal turns into SIGINT, Ctrl-Break.
constexpr uint8_t kCtrlC = 3;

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

// What a complete escape sequence gives: a key code, an extended key, Ctrl-Break, or nothing.
struct Key {
  uint8_t code = 0;
  bool extended = false;
  bool ctrlBreak = false;
  bool none() const { return code == 0 && !ctrlBreak; }
};
Key Plain(uint8_t code) {
  return {code, false};
}
Key Extended(uint8_t scan) {
  return {scan, true};
}
Key CtrlBreak() {
  return {0, false, true};
}

// The key a byte below 128, ESC aside, gives when it comes on its own: Backspace for both its
// bytes, Enter for a lone 10 (a 13 is Enter as it stands), Ctrl+@ for NUL, which a PC gives as
// an extended key so that a 0 always starts one; every other byte is itself.
Key ByteKey(uint8_t byte) {
  switch (byte) {
    case 127:
    case 8:
      return Plain(8);
    case '\n':
      return Plain('\r');
    case 0:
      return Extended(kCtrlAt);
    default:
      return Plain(byte);
  }
}

// The control byte a terminal sends for Ctrl with `c` (a PC's Ctrl+2, Ctrl+6 and Ctrl+- among
// them); -1 when Ctrl with it sends none.
int ControlByte(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  if (c >= '@' && c <= '_') return c - '@';  // the capitals and @ [ \ ] ^ _
  switch (c) {
    case '2':
      return 0;
    case '6':
      return 30;
    case '-':
      return 31;
    default:
      return -1;
  }
}

// The keypad's keys in application mode, by the final letter of their SS3 sequence.
Key KeypadKey(char final) {
  if (final >= 'p' && final <= 'y') return Plain(static_cast<uint8_t>('0' + (final - 'p')));
  constexpr std::string_view kFinals = "nkmjoXlM", kKeys = ".+-*/=,\r";
  const size_t at = kFinals.find(final);
  return at == kFinals.npos ? Key{} : Plain(static_cast<uint8_t>(kKeys[at]));
}

// The numbers of a parameter string "1;2:3", field by field and each field's parts; an empty
// part is -1. False when the string holds anything but digits and separators, or a number
// beyond any key's.
bool ParseFields(std::string_view params, std::vector<std::vector<long>>& fields) {
  fields.assign(1, std::vector<long>(1, -1));
  for (char c : params) {
    if (c == ';') {
      fields.emplace_back(1, -1);
    } else if (c == ':') {
      fields.back().push_back(-1);
    } else if (IsDigit(c)) {
      long& part = fields.back().back();
      part = (part < 0 ? 0 : part * 10) + (c - '0');
      if (part > 0x10FFFF) return false;
    } else {
      return false;
    }
  }
  return true;
}

// The CSI u modifier bits (the field's value less 1). Caps Lock and Num Lock change nothing.
constexpr long kShift = 1, kAlt = 2, kCtrl = 4, kSuperHyperMeta = 8 | 16 | 32;

// The keypad's codes in the CSI u form.
constexpr long kKeypad0 = 57399, kKeypadLast = 57426;

// A key of the CSI u and modifyOtherKeys forms: `code` the key's code, `shifted` its shifted
// character when the terminal names it (-1 otherwise), `modifiers` the modifier bits.
Key OtherKey(long code, long shifted, long modifiers) {
  if (modifiers & kSuperHyperMeta) return {};
  if ((modifiers & kAlt) && (modifiers & kCtrl)) return {};
  if (code >= kKeypad0 && code <= kKeypadLast) {
    static constexpr char kKeypad[] = "0123456789./*-+\r=,";
    static constexpr uint8_t kKeypadScans[] = {kLeft, kRight, kUp,  kDown,   kPgUp,
                                               kPgDn, kHome,  kEnd, kInsert, kDelete};
    const long index = code - kKeypad0;
    if (index >= 18) return Extended(kKeypadScans[index - 18]);
    // As the main keyboard's key, modifiers and all; the table is ASCII.
    code = static_cast<unsigned char>(kKeypad[index]);
  }
  if (code == 8) code = 127;  // Backspace, however the terminal numbers it
  if (code > 127 || (code < 32 && code != 27 && code != 13 && code != 9) || code < 0) return {};
  char c = static_cast<char>(code);
  if (modifiers & kAlt) {
    uint8_t scan = AltScan(c);
    return scan ? Extended(scan) : Key{};
  }
  if (modifiers & kCtrl) {
    // The PC's own codes for two keys that are no characters.
    if (c == 127) return Plain(127);    // Ctrl+Backspace
    if (c == '\r') return Plain('\n');  // Ctrl+Enter
    // Ctrl with a character is what its control byte is when it comes on its own; the byte
    // 3 never comes so, the terminal makes it SIGINT: Ctrl+C is Ctrl-Break in any form.
    const int control = ControlByte(c);
    if (control == kCtrlC) return CtrlBreak();
    return control < 0 ? Key{} : ByteKey(static_cast<uint8_t>(control));
  }
  if (modifiers & kShift) {
    if (shifted >= 32 && shifted < 127) return Plain(static_cast<uint8_t>(shifted));
    if (c >= 'a' && c <= 'z') return Plain(static_cast<uint8_t>(c - 'a' + 'A'));
  }
  if (c == 127) return Plain(8);
  return Plain(static_cast<uint8_t>(c));
}

// A CSI u sequence's fields (key[:shifted[:base]] ; modifiers[:event] ; text): its key.
Key CsiUKey(const std::vector<std::vector<long>>& fields) {
  const long code = fields[0][0];
  const long shifted = fields[0].size() > 1 ? fields[0][1] : -1;
  long modifiers = 0;
  if (fields.size() > 1) {
    if (fields[1][0] > 1) modifiers = fields[1][0] - 1;
    if (fields[1].size() > 1 && fields[1][1] == 3) return {};  // the key's release
  }
  return code < 0 ? Key{} : OtherKey(code, shifted, modifiers);
}

// The key of a complete escape sequence; none when it is not a key.
Key Decode(std::string_view sequence) {
  if (sequence.size() == 2) {
    uint8_t scan = AltScan(sequence[1]);
    return scan ? Extended(scan) : Key{};
  }
  char introducer = sequence[1];
  char final = sequence.back();
  std::string_view params = sequence.substr(2, sequence.size() - 3);
  if (introducer == '[' && sequence.size() == 4 && sequence[2] == '[') {
    // The Linux console's F1..F5.
    return final >= 'A' && final <= 'E' ? Extended(static_cast<uint8_t>(kF1 + (final - 'A')))
                                        : Key{};
  }
  if (introducer != '[' && introducer != 'O') return {};
  const bool bareModifier =
      introducer == 'O' && OnlyModifiers(params) && params.find(';') == params.npos;
  if (LetterKey(final) != 0) {
    // No parameter, or "1" with modifiers after it; SS3 keys also come with a bare modifier
    // (ESC O 5 A) from older terminals. Anything else with such a final letter is a report
    // (a cursor position ends in R), not a key.
    bool plain = params.empty() || params == "1" ||
                 (params.starts_with("1;") && OnlyModifiers(params.substr(2)));
    return plain || bareModifier ? Extended(LetterKey(final)) : Key{};
  }
  if (introducer == 'O') return bareModifier ? KeypadKey(final) : Key{};
  std::vector<std::vector<long>> fields;
  if (final == 'u') return ParseFields(params, fields) ? CsiUKey(fields) : Key{};
  // xterm's modifyOtherKeys: 27 ; modifiers ; key.
  if (final == '~' && ParseFields(params, fields) && fields.size() == 3 && fields[0][0] == 27 &&
      fields[1][0] >= 1 && fields[2][0] >= 0)
    return OtherKey(fields[2][0], -1, fields[1][0] - 1);
  // VT220 keys end in "~"; rxvt marks Shift, Ctrl and Ctrl+Shift by "$", "^" and "@".
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    size_t digits = 0;
    int n = 0;
    while (digits < params.size() && IsDigit(params[digits]) && digits < 3)
      n = n * 10 + (params[digits++] - '0');
    if (digits == 0) return {};
    std::string_view rest = params.substr(digits);
    if (!rest.empty() && (rest[0] != ';' || !OnlyModifiers(rest))) return {};
    uint8_t scan = NumberedKey(n);
    return scan ? Extended(scan) : Key{};
  }
  return {};
}

// Whether `c`, after an ESC, begins a terminal's string: OSC, DCS, SOS, PM or APC.
bool IsStringIntroducer(char c) {
  return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_';
}

// Whether `c`, after an ESC, may begin a longer sequence.
bool BeginsSequence(char c) {
  return c == '[' || c == 'O' || IsStringIntroducer(c);
}

// Whether `byte` is a C1 control that begins a sequence or string as an ESC form does
// (ECMA-48: ESC and a character of 0x40-0x5F stand for the C1 control 0x40 above it): 0x9B
// CSI, 0x8F SS3, 0x9D OSC, 0x90 DCS, 0x98 SOS, 0x9E PM, 0x9F APC.
bool IsC1Introducer(uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 && BeginsSequence(static_cast<char>(byte - 0x40));
}

// The character after ESC that stands for the C1 introducer `byte`.
char EscForm(uint8_t byte) {
  return static_cast<char>(byte - 0x40);
}

// In UTF-8, the first byte of the C1 controls U+0080..U+009F (and of U+00A0..U+00BF).
constexpr uint8_t kC1Lead = 0xC2;

bool IsUtf8Continuation(uint8_t byte) {
  return byte >= 0x80 && byte < 0xC0;
}

// How many more bytes a UTF-8 character that begins with `lead` has.
int Utf8BytesAfter(uint8_t lead) {
  if (lead >= 0xC0 && lead < 0xE0) return 1;
  if (lead >= 0xE0 && lead < 0xF0) return 2;
  if (lead >= 0xF0 && lead < 0xF8) return 3;
  return 0;
}

constexpr uint8_t kBel = 0x07, kCan = 0x18, kSub = 0x1A, kStringTerminator = 0x9C;

}  // namespace

KeyDecoder::KeyDecoder(ByteSource& input, int escapeWaitMs, KeyCharset charset)
    : input_(input), escapeWaitMs_(escapeWaitMs), charset_(charset) {}

Wait KeyDecoder::Next(uint8_t& key, Status& failure) {
  while (ready_.empty() && !ctrlBreak_) {
    if (!end_.ok()) {
      Expire();
      if (ready_.empty()) {
        failure = end_;
        return Wait::kFailed;
      }
      break;
    }
    Arrival arrival;
    Status readFailure;
    Wait result = input_.ReadByte(NextByteWaitMs(), arrival, readFailure);
    if (result == Wait::kTimedOut) {
      Expire();
      continue;
    }
    if (result == Wait::kInterrupted) return result;  // the sequence so far waits for the next call
    if (result == Wait::kFailed) {
      end_ = readFailure;
      continue;
    }
    Feed(arrival);
    // A 10 sent together with the 13 is the other half of the same Enter. Only what is
    // already there is looked at: Enter is never held back.
    while (arrival.byte == '\r' && state_ == State::kGround) {
      result = input_.ReadByte(0, arrival, readFailure);
      if (result != Wait::kDone) {
        // An interruption is left to the break check that comes before every key read.
        if (result == Wait::kFailed) end_ = readFailure;
        break;
      }
      if (arrival.byte != '\n' || !arrival.together) Feed(arrival);
    }
  }
  if (ready_.empty()) {
    ctrlBreak_ = false;
    return Wait::kBreak;
  }
  key = static_cast<uint8_t>(ready_.front());
  ready_.erase(0, 1);
  return Wait::kDone;
}

int KeyDecoder::NextByteWaitMs() const {
  switch (state_) {
    case State::kGround:
      return -1;  // a key comes when it is typed
    case State::kParameters:
    case State::kLinuxFunctionKey:
    case State::kIntermediates:
    case State::kString:
    case State::kStringEscape:
      // Begun: its bytes after the introducer came together with it, as only a terminal sends
      // them, and the terminal sends the rest, however long a slow link holds it up.
      if (length_ <= kLongestSplitSequence) return std::max(escapeWaitMs_, kSequenceWaitMs);
      return escapeWaitMs_;
    case State::kEscape:
    case State::kEscapeApart:
    case State::kEscapeEscape:
    case State::kIntroducer:
    case State::kEscapeIntermediate:
    case State::kStringIntroducer:
    case State::kAltCharacter:
    case State::kControlLead:
      // ESC and at most one byte after it (or the rest of an Alt key's character), a C1
      // introducer, or the first byte of one in UTF-8: a key of its own (Esc, Alt+[, Alt+P)
      // or none unless more comes at once.
      return escapeWaitMs_;
  }
  return escapeWaitMs_;
}

void KeyDecoder::DeliverExtended(uint8_t scan) {
  Deliver(0);
  Deliver(scan);
}

void KeyDecoder::DeliverKey(uint8_t code, bool extended, bool ctrlBreak) {
  if (ctrlBreak) {
    ctrlBreak_ = true;
  } else if (extended) {
    DeliverExtended(code);
  } else if (code != 0) {
    Deliver(code);
  }
}

void KeyDecoder::Feed(Arrival arrival) {
  switch (state_) {
    case State::kGround:
      return FeedGround(arrival.byte);
    case State::kEscape:
      return FeedEscape(arrival);
    case State::kEscapeApart:
      return FeedEscapeApart(arrival);
    case State::kEscapeEscape:
      return FeedEscapeEscape(arrival);
    case State::kIntroducer:
    case State::kParameters:
      return FeedControlSequence(arrival);
    case State::kLinuxFunctionKey:
      return FeedLinuxFunctionKey(arrival);
    case State::kEscapeIntermediate:
    case State::kIntermediates:
      return FeedIntermediates(arrival);
    case State::kStringIntroducer:
      return FeedStringIntroducer(arrival);
    case State::kString:
      return FeedString(arrival.byte);
    case State::kStringEscape:
      return FeedStringEscape(arrival);
    case State::kAltCharacter:
      return FeedAltCharacter(arrival);
    case State::kControlLead:
      return FeedControlLead(arrival);
  }
}

void KeyDecoder::FeedGround(uint8_t byte) {
  if (byte >= 0x80) return FeedGroundHigh(byte);
  characterBytesDue_ = 0;
  if (byte == kEsc) {
    Append(byte);
    state_ = State::kEscape;
    return;
  }
  const Key key = ByteKey(byte);
  DeliverKey(key.code, key.extended, key.ctrlBreak);
}

void KeyDecoder::FeedGroundHigh(uint8_t byte) {
  if (charset_ == KeyCharset::kSingleByte) {
    // A C1 introducer, as a terminal sends its controls in 8 bits, or a meta key.
    return IsC1Introducer(byte) ? BeginC1(byte, 1) : FeedMeta(byte);
  }
  if (characterBytesDue_ > 0 && IsUtf8Continuation(byte)) {
    // The rest of a character typed (a C4 9B is no CSI, but the "e" with a caron).
    --characterBytesDue_;
    return Deliver(byte);
  }
  characterBytesDue_ = 0;
  // A C1 byte that belongs to no character is the control itself, as a terminal sends it in 8
  // bits; in UTF-8 it comes as a character of two bytes, which the one after C2 tells.
  if (IsC1Introducer(byte)) return BeginC1(byte, 1);
  if (byte == kC1Lead) {
    state_ = State::kControlLead;
    length_ = 1;
    return;
  }
  characterBytesDue_ = Utf8BytesAfter(byte);
  Deliver(byte);
}

void KeyDecoder::FeedMeta(uint8_t byte) {
  // Alt and the key of the lower seven bits.
  if (uint8_t scan = AltScan(static_cast<char>(byte & 0x7F))) DeliverExtended(scan);
}

void KeyDecoder::FeedControlLead(Arrival arrival) {
  const uint8_t byte = arrival.byte;
  Reset();
  if (IsC1Introducer(byte)) return BeginC1(byte, 2);
  // A character of U+00A0..U+00BF, or a C1 control that begins nothing: as they stand.
  Deliver(kC1Lead);
  characterBytesDue_ = 1;
  FeedGround(byte);
}

void KeyDecoder::BeginC1(uint8_t introducer, size_t bytes) {
  Reset();
  const char c = EscForm(introducer);
  sequence_ = {kEsc, c};
  length_ = bytes;
  c1_ = introducer;
  state_ = c == '[' || c == 'O' ? State::kIntroducer : State::kStringIntroducer;
}

void KeyDecoder::FeedEscape(Arrival arrival) {
  const uint8_t byte = arrival.byte;
  const char c = static_cast<char>(byte);
  if (!arrival.together) {
    // A person's next key after Esc, however fast; or a sequence a slow link split after its
    // ESC, which the byte after this one tells.
    if (BeginsSequence(c)) {
      Append(byte);
      state_ = State::kEscapeApart;
      return;
    }
    return EndBefore(arrival);
  }
  if (IsC1Introducer(byte)) {
    // As ESC before ESC [: Alt on a key that sends a sequence, which alone tells the key.
    return BeginC1(byte, 1);
  }
  if (byte >= 0x80) {
    // Alt with a character that is not ASCII: no PC key. Its other UTF-8 bytes go with it
    // (or, after a C2, the C1 introducer they make).
    Reset();
    characterBytesDue_ = charset_ == KeyCharset::kUtf8 ? Utf8BytesAfter(byte) : 0;
    if (characterBytesDue_ > 0) {
      state_ = State::kAltCharacter;
      lead_ = byte;
    }
    return;
  }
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
      EndBefore(arrival);
    }
    return;
  }
  Append(byte);
  if (c == '[' || c == 'O') {
    state_ = State::kIntroducer;
  } else if (IsStringIntroducer(c)) {
    state_ = State::kStringIntroducer;
  } else if (byte < 0x30) {
    state_ = State::kEscapeIntermediate;
  } else {
    Finish();  // Alt with the key
  }
}

void KeyDecoder::FeedEscapeApart(Arrival arrival) {
  if (arrival.together) {
    // The rest of the sequence came in one piece: the ESC was only delayed.
    const char introducer = sequence_[1];
    state_ = introducer == '[' || introducer == 'O' ? State::kIntroducer : State::kStringIntroducer;
    return Feed(arrival);
  }
  EndBefore(arrival);
}

void KeyDecoder::FeedEscapeEscape(Arrival arrival) {
  const char c = static_cast<char>(arrival.byte);
  if (arrival.together && (c == '[' || c == 'O')) {
    // Alt on a key that sends a sequence: the sequence alone tells the key.
    sequence_[1] = c;
    state_ = State::kIntroducer;
    return;
  }
  Finish();  // Alt+Esc; the byte is a key of its own
  Feed(arrival);
}

void KeyDecoder::FeedControlSequence(Arrival arrival) {
  const uint8_t byte = arrival.byte;
  const bool first = state_ == State::kIntroducer;
  // ESC [ and ESC O are Alt keys unless the rest comes in the same piece.
  if (IsControlOrHigh(byte) || (first && !arrival.together)) return EndBefore(arrival);
  const bool csi = sequence_[1] == '[';
  Append(byte);
  state_ = State::kParameters;
  if (csi && first && byte == '[') {
    state_ = State::kLinuxFunctionKey;
  } else if (byte >= 0x40) {  // NOLINT(bugprone-branch-clone): two ends, each for its reason
    Finish();                 // a final byte; 0x20-0x3F are parameters and intermediates
  } else if (csi && byte == '$' &&
             IsNumber(std::string_view(sequence_).substr(2, sequence_.size() - 3))) {
    // rxvt ends its Shift keys in "$", an intermediate byte to ECMA-48; after a bare key
    // number nothing else can follow it (a mode report has two numbers before its "$").
    Finish();
  }
}

void KeyDecoder::FeedLinuxFunctionKey(Arrival arrival) {
  if (IsControlOrHigh(arrival.byte)) return EndBefore(arrival);
  Append(arrival.byte);
  Finish();
}

void KeyDecoder::FeedIntermediates(Arrival arrival) {
  const uint8_t byte = arrival.byte;
  const bool first = state_ == State::kEscapeIntermediate;
  if (IsControlOrHigh(byte) || (first && !arrival.together)) return EndBefore(arrival);
  Append(byte);
  state_ = State::kIntermediates;
  if (byte >= 0x30) Finish();  // the final byte after intermediates
}

void KeyDecoder::FeedStringIntroducer(Arrival arrival) {
  // ESC ] and the like are Alt keys unless more comes in the same piece: a string, which
  // begins with a printable character (ESC ] ESC is Alt+] and another key).
  if (!arrival.together || IsControlOrHigh(arrival.byte)) return EndBefore(arrival);
  sequence_.clear();  // a string's bytes are not looked at; only its length counts
  state_ = State::kString;
  FeedString(arrival.byte);
}

void KeyDecoder::FeedString(uint8_t byte) {
  ++length_;
  // The C1 control the byte is, in 8 bits or, in UTF-8, as the second byte after C2; 0 for
  // the string's text (a 9C inside a UTF-8 character, "\xE2\x9C\x93" a check mark, is the
  // character's).
  uint8_t control = byte >= 0x80 && byte < 0xA0 ? byte : 0;
  size_t controlBytes = 1;
  if (charset_ == KeyCharset::kUtf8 && characterBytesDue_ > 0 && IsUtf8Continuation(byte)) {
    --characterBytesDue_;
    if (lead_ != kC1Lead) control = 0;
    controlBytes = 2;
  } else if (charset_ == KeyCharset::kUtf8) {
    characterBytesDue_ = byte >= 0x80 ? Utf8BytesAfter(byte) : 0;
    lead_ = byte;
  }
  if (byte == kEsc) {
    state_ = State::kStringEscape;
  } else if (byte == kBel || byte == kCan || byte == kSub || control == kStringTerminator) {
    Reset();  // the string is over; none of it is a key
  } else if (IsC1Introducer(control)) {
    BeginC1(control, controlBytes);  // a new sequence cuts the string off, as after an ESC
  }
  // Every other byte is the string's, a UTF-8 one's bytes of 128 and more among them.
}

void KeyDecoder::FeedStringEscape(Arrival arrival) {
  Reset();
  if (arrival.byte == '\\') return;  // ST: the string is over
  // A new sequence cuts the string off; a stray ESC goes with the string.
  if (arrival.together) {
    Append(kEsc);
    state_ = State::kEscape;
  }
  Feed(arrival);
}

void KeyDecoder::FeedAltCharacter(Arrival arrival) {
  if (IsUtf8Continuation(arrival.byte)) {
    if (lead_ == kC1Lead && IsC1Introducer(arrival.byte)) return BeginC1(arrival.byte, 2);
    if (--characterBytesDue_ == 0) Reset();
    return;
  }
  Reset();
  Feed(arrival);
}

void KeyDecoder::EndBefore(Arrival arrival) {
  Expire();
  Feed(arrival);  // an ESC starts the next sequence
}

void KeyDecoder::Expire() {
  switch (state_) {
    case State::kGround:
      return;
    case State::kEscape:
      Reset();
      return Deliver(kEsc);
    case State::kEscapeApart: {
      // Esc, and the key typed after it.
      const uint8_t key = static_cast<uint8_t>(sequence_[1]);
      Reset();
      Deliver(kEsc);
      return FeedGround(key);
    }
    case State::kIntroducer:
    case State::kStringIntroducer:
      if (c1_ != 0) {
        // A C1 introducer on its own is no key; where every byte of 128 or more is a meta
        // key's, it is the meta key's (0x9B: Alt+Esc).
        const uint8_t introducer = c1_;
        Reset();
        if (charset_ == KeyCharset::kSingleByte) FeedMeta(introducer);
        return;
      }
      [[fallthrough]];
    case State::kEscapeEscape:
    case State::kEscapeIntermediate:
      // ESC and one byte that might have opened a longer sequence: ESC ESC is Alt+Esc, ESC O
      // Alt+O, ESC [ Alt+[, ESC , Alt+,, ESC ] Alt+].
      return Finish();
    case State::kControlLead:
      // C2 and nothing more within the wait: the byte as it stands.
      Reset();
      return Deliver(kC1Lead);
    case State::kParameters:
    case State::kLinuxFunctionKey:
    case State::kIntermediates:
    case State::kString:
    case State::kStringEscape:
    case State::kAltCharacter:
      // A sequence cut short is as unknown as a wrong one.
      return Reset();
  }
}

void KeyDecoder::Finish() {
  Key key = overlong_ ? Key{} : Decode(sequence_);
  Reset();
  DeliverKey(key.code, key.extended, key.ctrlBreak);
}

void KeyDecoder::Append(uint8_t byte) {
  ++length_;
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
  length_ = 0;
  characterBytesDue_ = 0;
  lead_ = 0;
  c1_ = 0;
}
