// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Decoding what a terminal sends into PC key codes.
//
// A terminal sends a key as one byte or as an escape sequence; a PC keyboard gives a
// character code, or 0 followed by a scan code for an extended key. KeyDecoder is the one
// place where the first becomes the second. It reads from a ByteSource, so it can be driven
// by a terminal as well as by bytes held in memory.
//
// What the decoder delivers:
//   Up 0,72  Down 0,80  Left 0,75  Right 0,77  Home 0,71  End 0,79  PgUp 0,73  PgDn 0,81
//   Insert 0,82  Delete 0,83  F1..F10 0,59..0,68  F11 0,133  F12 0,134
//     in the xterm forms (ESC [ A, ESC O A, ESC [ 1 ; 5 A, ESC O P, ESC [ H, ESC [ F), the
//     VT220 forms (ESC [ 1 ~ .. ESC [ 6 ~, ESC [ 11 ~ .. ESC [ 24 ~, with ";m" allowed), the
//     rxvt forms (ESC [ 7 ~, ESC [ 8 ~, ESC [ 2 ^, ESC [ a, ESC O a ...) and the Linux
//     console's ESC [ [ A .. ESC [ [ E. Shift, Ctrl and Alt on these keys are not told
//     apart: a modified key gives the plain key's code.
//   The keypad in application mode, as with NumLock on a PC: ESC O p .. ESC O y the digits
//     "0" to "9", ESC O n ".", ESC O k "+", ESC O m "-", ESC O j "*", ESC O o "/", ESC O X
//     "=", ESC O l ",", ESC O M Enter.
//   The key forms of modern terminals: xterm's modifyOtherKeys (ESC [ 27 ; m ; k ~) and the
//     CSI u form (ESC [ k u, ESC [ k ; m u, with alternates and an event type after ":"),
//     k being the key's character code (27 Esc, 127 Backspace, 13 Enter, 9 Tab) or one of
//     the keypad's codes (57399 .. 57426), m 1 + Shift 1 + Alt 2 + Ctrl 4. They give the PC
//     key: ESC [ 27 u Esc, ESC [ 127 u Backspace, ESC [ 53 u "5", ESC [ 57404 u (keypad 5)
//     "5", ESC [ 98 ; 3 u Alt+B 0,48; the keypad's arrows and editing keys their scan codes.
//     Ctrl with a letter, @ [ \ ] ^ _ (and a PC's Ctrl+2, Ctrl+6, Ctrl+-) gives what its
//     control byte gives when it comes on its own (below): ESC [ 27 ; 5 ; 104 ~ Ctrl+H 8
//     (Backspace), ESC [ 106 ; 5 u Ctrl+J 13 (Enter), ESC [ 91 ; 5 u Ctrl+[ 27 (Esc),
//     ESC [ 64 ; 5 u Ctrl+@ 0,3. Ctrl+C (ESC [ 99 ; 5 u, ESC [ 27 ; 5 ; 99 ~, with Shift
//     too) is Ctrl-Break, as the byte 3 is, which the terminal turns into SIGINT: Next
//     reports it as kBreak. Ctrl+Backspace gives 127 and Ctrl+Enter 10, as on a PC. A key's
//     release, Super, Hyper and Meta, and Ctrl with Alt give no key.
//   Alt with a letter or digit (ESC and the key, arriving together): 0 and the PC Alt scan
//     code (Alt+Q..P 16..25, Alt+A..L 30..38, Alt+Z..M 44..50, Alt+1..9 120..128, Alt+0
//     129), upper and lower case alike.
//   Alt with any other key a PC gives an Alt scan code for, sent the same way: Alt+Esc 0,1
//     (ESC ESC), Alt+Backspace 0,14 (ESC 127, ESC 8), Alt+Enter 0,28 (ESC 13, ESC 10, and
//     ESC 13 10 as one key), Alt+Tab 0,165 (ESC 9), and the punctuation keys of the main
//     block: Alt+[ 0,26  Alt+] 0,27  Alt+; 0,39  Alt+' 0,40  Alt+` 0,41  Alt+\ 0,43
//     Alt+, 0,51  Alt+. 0,52  Alt+/ 0,53  Alt+- 0,130  Alt+= 0,131.
//     Some of these bytes can also begin a longer sequence after an ESC: [ and O introduce
//     one, ] P X ^ and _ a terminal's string, and ' , - . / are the intermediate bytes of
//     one. Those are Alt keys only when nothing arrives together with them (ESC [ alone is
//     Alt+[, ESC O alone is Alt+O, ESC P alone Alt+P, ESC , alone is Alt+,); with more
//     arriving together, they start a sequence as below.
//     ESC ESC with [ or O arriving together is Alt on a key that sends a sequence (some
//     terminals send Alt+Up as ESC ESC [ A); as Alt on such a key gives the plain key's code,
//     the first ESC changes nothing: ESC ESC [ A is Up, ESC ESC [ alone is Alt+[. ESC ESC
//     followed by anything else, or by nothing arriving together, is Alt+Esc, and what
//     follows is a key of its own.
//     Any other printable character after an ESC (the shifted punctuation ! @ # and so on,
//     which keyboards put on different keys), and any character that is not ASCII (ESC and
//     the UTF-8 bytes of an "é", or its single byte), gives no key.
//   On a terminal whose character set is not UTF-8, a byte of 128 or more is Alt with the key
//     of its lower seven bits, as a meta key sends it (226, "b" + 128, is Alt+B 0,48); one
//     that makes no Alt key gives no key. A C1 introducer (below) is that only on its own.
//   Esc: 27 when nothing follows the ESC within the escape wait, or when what follows it
//     arrives apart from it (a person's next key, however fast), or cannot continue an
//     escape sequence and makes none of the Alt keys above (any other control byte); that
//     byte is then a key of its own. A sequence a slow link splits after its ESC is still
//     one key where that can be told: ESC, then [ A arriving together within the wait, is
//     Up; ESC, then a lone [ is Esc and "[".
//   Backspace: 8 for the byte 127 as for 8.  Enter: 13 for 13, for a 10 on its own, and for
//     13 with 10 arriving together (one key, not two).
//   NUL (Ctrl+@): 0,3, as the PC gives Ctrl+2, so that a 0 always starts an extended key.
//   Every other byte: itself; the byte 3 too, should it come (in the programs' raw mode the
//     terminal turns it into SIGINT instead: Ctrl-Break). In UTF-8 that is every byte of a
//     character typed, those that look like C1 controls among them (C4 9B, an "e" with a
//     caron, is 196 and 155); a C2 comes once the byte after it has (or the escape wait is
//     over) and is no C1 introducer.
// A terminal set to send its controls in 8 bits sends a C1 introducer in place of ESC and a
// character: 0x9B CSI for ESC [, 0x8F SS3 for ESC O, and 0x9D OSC, 0x90 DCS, 0x98 SOS, 0x9E PM
// and 0x9F APC for ESC ] P X ^ and _; in UTF-8 as the byte itself, where it belongs to no
// character, or as its UTF-8 character (C2 9B). Each begins a sequence or string as its ESC
// form does, read by every rule below (0x9B A is Up, 0x9B 1 2 ; 4 0 R no key), but that on
// its own (nothing arriving together with it) it is no key rather than an Alt key; where the
// character set has single bytes, the meta key's (0x9B alone is Alt+Esc). An ESC before one
// is Alt on a key that sends a sequence, and changes nothing.
// An escape sequence the decoder does not know, and one that is malformed, is read up to and
// including its final byte (ECMA-48: bytes 0x20-0x3F between the introducer and a final
// byte 0x40-0x7E) and dropped; none of its bytes reach the caller. A terminal's string (OSC
// ESC ], DCS ESC P, SOS ESC X, PM ESC ^ and APC ESC _: the replies to a colour or capability
// query another program sent) is read up to and including the BEL or ST (ESC \; 0x9C, in
// UTF-8 C2 9C or a 9C that belongs to no character) that ends it, or the CAN or SUB that cuts
// it off, and dropped whole.
// A sequence or string has begun once a byte after its introducer came together with the
// ESC and the introducer (ESC [ 1, ESC ] 1; not ESC [ alone, which is Alt+[ as ESC P alone is
// Alt+P, and a second's wait after those would take the keys typed next): from then on it is
// read to its end however its bytes are spread out, up to kSequenceWaitMs between two of them,
// for its first kLongestSplitSequence bytes; after that, only the escape wait. A reply split
// by a slow link (ESC [ ? 6, then 2 ; c) is one reply, and none of its bytes become keys. A
// sequence or string cut short by a longer gap, by the end of input or by a control byte (a
// string: by an ESC that begins a new sequence, or a C1 introducer) is dropped as far as it
// came; what follows is keys. One begun by a C1 introducer has begun once a byte came together
// with the introducer, and counts its bytes from the introducer's first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/error.h"

// How long the decoder waits after an ESC, and after the byte that follows it, before it takes
// what it has as complete (Esc, Alt+[), and between the bytes of a sequence that has grown
// past kLongestSplitSequence. Terminals send a sequence in one piece, far faster than anyone
// types a second key; a link that holds one up for longer than this right after its ESC or
// its introducer splits it into keys.
constexpr int kEscapeWaitMs = 100;

// How long the decoder waits between the bytes of a sequence or string that has begun (see
// above): only a terminal sends one, and it sends it whole, but a slow or busy link may hold
// some of it up far longer than the escape wait. A gap longer than this ends it.
constexpr int kSequenceWaitMs = 1000;

// A begun sequence or string is waited for as long as kSequenceWaitMs for this many of its
// bytes, its ESC included: more than any key sends or the replies to queries about a
// terminal's colours, cursor and features hold. One whose end was lost then keeps no more
// than this many of the keys typed after it.
constexpr size_t kLongestSplitSequence = 64;

// Bytes that come within this many milliseconds of the one before them came together with it,
// as the pieces of one write do. Nobody types two keys this fast.
constexpr int kTogetherMs = 10;

// How a wait for a byte or a key ended.
enum class Wait {
  kDone,         // a byte (a key) was stored
  kTimedOut,     // nothing arrived within the wait
  kInterrupted,  // a signal cut the wait short
  kFailed,       // the input ended (kInputEnded) or reading failed: see the Status
  kBreak,        // the terminal sent Ctrl+C as a key's escape sequence: Ctrl-Break, no key
};

// A byte as it came from the terminal.
struct Arrival {
  uint8_t byte = 0;
  // It came together with the byte before it: in the same read, or within kTogetherMs. A
  // terminal sends a key's sequence, or an Alt key's ESC and key, in one piece; a person's
  // next key comes apart, however fast it is typed.
  bool together = false;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Waits at most `waitMs` milliseconds for the next byte (as long as it takes when
  // `waitMs` is negative; only for what is already there when it is 0) and stores it, and
  // how it came, in `arrival`; on kFailed, `failure` says why.
  virtual Wait ReadByte(int waitMs, Arrival& arrival, Status& failure) = 0;
};

// What the terminal's keys are in: UTF-8, or a character set of single bytes, where a
// terminal's meta key sets the eighth bit.
enum class KeyCharset { kUtf8, kSingleByte };

class KeyDecoder {
 public:
  // `input` must outlive the decoder. `escapeWaitMs` is the wait described at kEscapeWaitMs.
  explicit KeyDecoder(ByteSource& input, int escapeWaitMs = kEscapeWaitMs,
                      KeyCharset charset = KeyCharset::kUtf8);

  // Stores the next key code in `key` and returns kDone; an extended key takes two calls.
  // Returns kBreak, with no key, for a Ctrl+C sent as an escape sequence, in its place among
  // the keys; the next call goes on with what follows it. Returns kInterrupted when the
  // source was interrupted: a sequence half read is kept and completed by the next call.
  // Returns kFailed with the source's status when the input ends or fails; keys already
  // decoded (a final lone ESC among them) are delivered first, and every call after that
  // fails the same way. Never kTimedOut.
  Wait Next(uint8_t& key, Status& failure);

 private:
  // Where the decoder stands in what the terminal sends. Every state but kGround and
  // kControlLead is inside an escape sequence whose bytes so far are in `sequence_`, its ESC
  // first; one begun by a C1 introducer holds the ESC form of it (ESC [ for 0x9B).
  enum class State {
    kGround,              // between keys
    kEscape,              // ESC: Esc, or the start of an Alt key or of a sequence
    kEscapeApart,         // ESC, then apart from it a byte that may begin a sequence
    kEscapeEscape,        // ESC ESC: Alt+Esc, or Alt on a key that sends a sequence
    kIntroducer,          // ESC [ or ESC O: Alt+[ or Alt+O, or the start of CSI or SS3
    kParameters,          // CSI or SS3 with parameter bytes, waiting for the final byte
    kLinuxFunctionKey,    // ESC [ [: one more byte names a Linux console function key
    kEscapeIntermediate,  // ESC and an intermediate byte: Alt+, and the like, or a sequence
    kIntermediates,       // ESC and intermediate bytes, waiting for the final byte
    kStringIntroducer,    // ESC ] P X ^ or _: Alt+] and the like, or a terminal's string
    kString,              // inside a terminal's string, waiting for its end
    kStringEscape,        // an ESC inside a string: the ST that ends it, or a new sequence
    kAltCharacter,        // ESC and a UTF-8 character: the rest of its bytes, no key
    kControlLead,         // UTF-8's C2: a C1 introducer's first byte, or a character's
  };

  // How long to wait for the next byte in the current state; negative: as long as it takes.
  int NextByteWaitMs() const;
  // The byte just read, in the current state.
  void Feed(Arrival arrival);
  void FeedGround(uint8_t byte);
  void FeedGroundHigh(uint8_t byte);
  // A byte of 128 or more where the character set has single bytes: a meta key.
  void FeedMeta(uint8_t byte);
  void FeedControlLead(Arrival arrival);
  void FeedEscape(Arrival arrival);
  void FeedEscapeApart(Arrival arrival);
  void FeedEscapeEscape(Arrival arrival);
  void FeedControlSequence(Arrival arrival);
  void FeedLinuxFunctionKey(Arrival arrival);
  void FeedIntermediates(Arrival arrival);
  void FeedStringIntroducer(Arrival arrival);
  void FeedString(uint8_t byte);
  void FeedStringEscape(Arrival arrival);
  void FeedAltCharacter(Arrival arrival);
  // A sequence or string begun by the C1 control `introducer`, which took `bytes` bytes.
  void BeginC1(uint8_t introducer, size_t bytes);
  // A byte that no sequence can hold: what came before it is over, and it is a key of its own.
  void EndBefore(Arrival arrival);
  // Nothing more came within the escape wait, or the input ended: what has been read is all.
  void Expire();
  // The sequence is complete: its key, if it names one, is delivered.
  void Finish();
  // Adds a byte to the sequence; past kLongestSequence only the newest byte is kept.
  void Append(uint8_t byte);
  void Reset();
  void Deliver(uint8_t code) { ready_.push_back(static_cast<char>(code)); }
  void DeliverExtended(uint8_t scan);
  // What a decoded key gives: its code, 0 and its scan code, Ctrl-Break, or nothing (a 0 that
  // is not extended).
  void DeliverKey(uint8_t code, bool extended, bool ctrlBreak);

  ByteSource& input_;
  int escapeWaitMs_;
  KeyCharset charset_;
  State state_ = State::kGround;
  std::string sequence_;   // the escape sequence read so far, from its ESC on
  bool overlong_ = false;  // bytes of `sequence_` were dropped: it is no key
  size_t length_ = 0;      // the bytes of the sequence or string so far, its ESC included
  // The UTF-8 bytes still to come of a character (in kAltCharacter, inside a string and
  // between keys), and its first byte (in kAltCharacter and inside a string).
  int characterBytesDue_ = 0;
  uint8_t lead_ = 0;
  uint8_t c1_ = 0;          // the C1 introducer the sequence began with; 0 for ESC and a character
  std::string ready_;       // decoded codes not yet handed out, oldest first
  bool ctrlBreak_ = false;  // a Ctrl-Break after them, not yet reported
  Status end_;              // once the input has ended or failed: why
};
