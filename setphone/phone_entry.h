// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The phone setup: one run of `setphone` in the board's directory.
//
// Shows the framed entry screen with its prompt and the mask "(   )   -    ", collects the ten
// digits of the board's phone number and stores them as one 11-byte record, a new PHONE.DAT
// that takes the old one's place in one step after the tenth digit. Esc asks whether to leave;
// leaving, like a Ctrl-Break or a failure, keeps the old PHONE.DAT exactly as it was (or none).
#pragma once

#include <cstdint>

#include "board/records.h"
#include "platform/host/files.h"
#include "platform/host/host.h"
#include "platform/keys/keyboard.h"
#include "platform/process/board_lock.h"
#include "platform/process/shell.h"
#include "platform/runtime/clock.h"
#include "platform/screen/console.h"

struct PhoneEntry {
  PhoneEntry(Console& screen, KeySource& keyboard, Clock& time, Host& board)
      : console(screen), keys(keyboard), clock(time), host(board) {}

  // The whole run: ResetPhoneBuffer, PreparePhoneFile, EnterPhoneNumber and, when ten digits
  // came in, StorePhoneNumber. Returns the exit code when the run is over: 0, or kBoardBusy
  // when the number could not be stored for another run's hold on the board; a failed file or
  // console operation ends the program with the run-time error report instead.
  int Run();

  // phoneBuffer := the one-blank text " " (length byte 1, a blank).
  void ResetPhoneBuffer();
  // Begins the new PHONE.DAT, open for writing 11-byte records and unseen until
  // StorePhoneNumber: a board that cannot take one says so before the screen is drawn, and
  // the old file stays as it was meanwhile. From here on a run that is stopped (Ctrl-Break, a
  // signal) says so in the logs, and whether the stored number was kept.
  void PreparePhoneFile();
  // Draws the entry screen and runs the key loop. Returns true once ten digits stand in
  // phoneBuffer, false when the operator chose to leave (the window is then cleared).
  bool EnterPhoneNumber();
  // Writes the record and puts the new PHONE.DAT in place (an old one first handed to the
  // command interpreter's delete command, unless it is a symbolic link), shows the thank-you
  // row, restores the full screen. First it takes the board's hold, waiting up to
  // waitSeconds for another run's (LockTheBoard); false when it could not, the old PHONE.DAT
  // as it was and the screen too.
  bool StorePhoneNumber();

  // The parts of EnterPhoneNumber. ShowEntryScreen clears the screen, draws the frame, the
  // prompt and the mask, and puts the cursor on slot 1. EntryGoesOn is the loop's condition:
  // the cursor at or right of slot 1 and fewer than ten digits in. Step reads one key, acts on
  // it and sets high intensity; it returns false when the key was Esc and the answer to the
  // exit question was "Y" or "y" (the window is then cleared).
  void ShowEntryScreen();
  bool EntryGoesOn() const;
  bool Step();

  Console& console;
  KeySource& keys;
  Clock& clock;
  Host& host;
  int waitSeconds = kDefaultWaitSeconds;

  // The record in memory: byte 0 the length byte (1), bytes 1 to 10 the digits.
  PhoneRecord phoneBuffer;
  RecordFile phoneFile;    // the new version of PHONE.DAT
  int16_t digitIndex = 1;  // slot (1 to 10) of the next digit; 11 when all are in
  int16_t entryRow = 0;
  int16_t firstSlotColumn = 0;  // the mask's first column is the one before it
  uint8_t key = 0;

  // The columns of the mask's ")" and "-", which the cursor steps over.
  int16_t CloseParenColumn() const { return MaskColumn(')'); }
  int16_t DashColumn() const { return MaskColumn('-'); }

 private:
  // The exit question after Esc. Returns true when the answer was "Y" or "y".
  bool AskToLeave();
  // Acts on a key other than Esc.
  void TakeKey();
  // The window column of digit slot `slot` (1 to 10).
  int16_t SlotColumn(int slot) const;
  // The window column of the mask's character `c`.
  int16_t MaskColumn(char c) const;
  // Whether column `x` holds ")" or "-" of the mask.
  bool IsSeparatorColumn(int x) const { return x == CloseParenColumn() || x == DashColumn(); }
  uint8_t Key();
};
