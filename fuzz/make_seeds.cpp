// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Writes the seed inputs of the fuzz targets into DIR/board_run, DIR/key_decoder and
// DIR/text_helpers: a handful of small inputs that each reach a different part of the code,
// from which the fuzzer mutates. fuzz/corpus holds what it wrote; run it again after a
// change of an input's layout:  make_fuzz_seeds fuzz/corpus
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/board_input.h"
#include "tools/board_writer.h"

namespace {

struct Seed {
  std::string name;
  std::string bytes;
};

// The sample board in the board's own upper-case names, with its phone number.
BoardInput SampleInput() {
  const Board board = SampleBoard();
  BoardInput input;
  input.files =
      BoardInput::kConfig | BoardInput::kFileInfo | BoardInput::kPhone | BoardInput::kUpperCase;
  input.config = board.ConfigBytes();
  input.fileInfo = board.FileInfoBytes();
  input.phone = EncodePhone(board.phone);
  return input;
}

std::vector<Seed> BoardRunSeeds() {
  std::vector<Seed> seeds;
  auto add = [&](const std::string& name, const BoardInput& input) {
    seeds.push_back({name, EncodeBoardInput(input)});
  };
  BoardInput input = SampleInput();
  add("sample-board", input);

  input = SampleInput();
  input.files |=
      BoardInput::kPreviousList | BoardInput::kListUpperCase | BoardInput::kDeleteCommand;
  input.previousList = "the previous list\r\n";
  add("old-list-deleted-first", input);

  // Three areas, flagged files listed, one record of another area, one without a name, one
  // with a two-character letter; and a piece of a record at the end.
  Board board = SampleBoard();
  board.config.areaNames.push_back("Pictures");
  board.config.areaCount = 3;
  board.config.listFlaggedFiles = 1;
  board.files.push_back({"PIC.GIF", "01-01-94", "A picture", "", "C", -1, -5, 1});
  board.files.push_back({"", "", "nameless", "", "A", 0, 0, 0});
  board.files.push_back({"LONG.TXT", "", "two letters", "", "AB", 0, 0, 0});
  board.fileInfoTail = "cut";
  input = SampleInput();
  input.files &= static_cast<uint8_t>(~BoardInput::kUpperCase);
  input.config = board.ConfigBytes();
  input.fileInfo = board.FileInfoBytes();
  add("three-areas-and-a-piece", input);

  // Another version of the configuration: the version notice, the old list kept.
  board = SampleBoard();
  board.config.version = "1.00 ";
  input = SampleInput();
  input.config = board.ConfigBytes();
  input.files |= BoardInput::kPreviousList;
  input.previousList = "kept\r\n";
  add("other-version", input);

  // The same, and looking for the old list before the empty one would take its name fails:
  // the run must not take the old list for missing.
  input.files |= BoardInput::kFault;
  input.faultOperation = 0;  // HostOp::kOpen
  input.faultNumber = 4;     // the fifth: the look for the old list after the notice
  input.faultError = 3;      // EIO
  add("other-version-old-list-unreadable", input);

  // No board at all: both notices.
  add("empty-directory", BoardInput{});

  input = SampleInput();
  input.directories = BoardInput::kFileInfoDirectory;
  input.files &= static_cast<uint8_t>(~BoardInput::kPhone);
  add("fileinfo-is-a-directory", input);

  // The disk fills at the first write of the list.
  input = SampleInput();
  input.files |= BoardInput::kFault | BoardInput::kPreviousList;
  input.previousList = "old\r\n";
  input.faultOperation = 5;  // HostOp::kWrite
  input.faultNumber = 0;     // the first
  input.faultError = 0;      // ENOSPC
  add("disk-full", input);

  // The rename that would put the list in place fails.
  input = SampleInput();
  input.files |= BoardInput::kFault;
  input.faultOperation = 9;  // HostOp::kRename
  input.faultError = 3;      // EIO
  add("rename-fails", input);
  return seeds;
}

std::vector<Seed> KeyDecoderSeeds() {
  using namespace std::string_literals;  // a 0 byte is a byte like any other
  return {
      {"plain-keys", "Hello, 1 2 3\r\n\rx\ny"s},
      {"arrows-and-function-keys", "\x1b[A\x1bOB\x1b[1;5C\x1bOP\x1b[11~\x1b[24;2~\x1b[[A"s},
      {"vt220-and-rxvt", "\x1b[1~\x1b[4~\x1b[7~\x1b[2^\x1b[3$\x1b[a\x1bOa\x1b[H\x1b[F"s},
      {"alt-keys",
       "\x1bq\x1bZ\x1b"
       "1\x1b"
       "0\x1bO\xfc"},
      {"esc-then-pauses",
       "\x1b\xfc"
       "a\x1b\xfd[\xfc\x1b[\xfc"
       "B\x1b\x1b"s},
      {"editing-bytes", "\x7f\x08\x00\xff\xfc\xff\xff"s},
      {"unknown-and-overlong",
       "\x1b[200~pasted\x1b[201~\x1b[?25h\x1b[" + std::string(40, '9') + "~\x1b(B"},
      {"ends-in-esc", "z\x1b"s},
      {"read-fails", "ab\x1b[\xfe"s},
      {"terminal-strings",
       "\x1b]11;rgb:0000/0000/0000\x07\x1bP1+r636F=32\x1b\\\x1b_Gi=1\x1b\\\x1b]0;\xc3\xa9\x18"
       "5"s},
      {"keypad-and-csi-u", "\x1bOp\x1bOy\x1bOM\x1b[27u\x1b[98;3u\x1b[57404u\x1b[27;5;104~"s},
      {"esc-then-keys-apart", "\x1b\xfby\x1b\xfb[A\x1b\xfb]1\x07\x1b\xc3\xa9"s},
      {"meta-bytes", "\xe2\xb1\x9b\xa1\x1b\xe9"s},
      {"c1-introducers",
       "\x9b"
       "A\xc2\x9b"
       "1;5B\x8f"
       "P\x9d"
       "11;rgb:00\xfb"
       "00\x9c\xc2\x90"
       "1+r\xc2\xfb\x9c\xc2\x9d"
       "0;t\x9b"
       "?6c\x9b\xfc\xc2\x9d\xc2\xfc\xc4\x9b\xc5\x9d\xf0\x9f\x98\x80\x1b\xc2\x9b"
       "C"s},
      {"ctrl-keys-and-split-replies",
       "\x1b[99;5u\x1b[27;5;99~\x1b[106;5u\x1b[64;5u\x1b[?6\xfb"
       "2;c\x1b]11;rgb:00\xfb"
       "00\x1b\xfb\\\x1b[12;\xfc"
       "40R"s},
  };
}

std::string Words(std::initializer_list<uint16_t> words) {
  std::string bytes;
  for (uint16_t word : words) {
    bytes += static_cast<char>(word & 0xFF);
    bytes += static_cast<char>(word >> 8);
  }
  return bytes;
}

// Options of trim, time and date; the fold byte; the time; the date; a text.
std::string TextSeed(uint16_t trim, uint16_t time, uint16_t date, uint8_t fold,
                     std::initializer_list<uint16_t> clock, const std::string& text) {
  return Words({trim, time, date}) + std::string(1, static_cast<char>(fold)) + Words(clock) +
         std::string(1, static_cast<char>(text.size())) + text;
}

std::vector<Seed> TextHelperSeeds() {
  return {
      {"trim-both", TextSeed(6, 3, 8, 3, {20, 7, 5, 9, 1994, 3, 5, 6}, "  Disk utilities  ")},
      {"capitals", TextSeed(7, 0, 1, 3, {0, 0, 0, 0, 1993, 12, 31, 5}, " mixed Case\x82 ")},
      {"twelve-hour", TextSeed(2, 1, 4, 3, {12, 59, 59, 99, 2000, 1, 1, 0}, "\t tab ")},
      {"longest-date", TextSeed(4, 5, 8, 3, {23, 0, 0, 0, 9999, 9, 30, 3}, "")},
      {"short-year", TextSeed(0, 2, 16, 0, {99, 99, 99, 999, 7, 0, 40, 9}, "x")},
  };
}

bool MakeDirectory(const std::string& dir) {
  return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

bool WriteSeeds(const std::string& dir, const std::vector<Seed>& seeds) {
  if (!MakeDirectory(dir)) return false;
  for (const Seed& seed : seeds) {
    if (!WriteBytes(dir + "/" + seed.name, seed.bytes)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  if (!MakeDirectory(dir) || !WriteSeeds(dir + "/board_run", BoardRunSeeds()) ||
      !WriteSeeds(dir + "/key_decoder", KeyDecoderSeeds()) ||
      !WriteSeeds(dir + "/text_helpers", TextHelperSeeds())) {
    std::fprintf(stderr, "make_fuzz_seeds: could not write the seeds under %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
