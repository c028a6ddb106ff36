// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "setphone/phone_entry.h"

#include <string_view>

#include "platform/runtime/halt.h"
#include "platform/runtime/report.h"
#include "screenutil/draw_frame.h"

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEscape = 27;

// The entry field: ten digit slots, shown blank, in the form of a phone number.
constexpr std::string_view kMask = "(   )   -    ";

bool IsDigitKey(uint8_t key) {
  return key >= '0' && key <= '9';
}

}  // namespace

int PhoneEntry::Run() {
  ResetPhoneBuffer();
  PreparePhoneFile();
  if (!EnterPhoneNumber()) {
    phoneFile.Abandon();  // left: the old PHONE.DAT stays as it was
    return 0;
  }
  if (StorePhoneNumber()) return 0;
  phoneFile.Abandon();  // held off by another run: the old PHONE.DAT stays as it was
  return kBoardBusy;
}

void PhoneEntry::ResetPhoneBuffer() {
  phoneBuffer = PhoneRecord();
  phoneBuffer.bytes[0] = 1;
  phoneBuffer.SetPhoneDigit(1, ' ');
}

void PhoneEntry::PreparePhoneFile() {
  // Until the new number is in place, a run that is stopped keeps the stored one.
  const bool stored = !NamesAmong("phone.dat", host.BoardNames()).empty();
  SetStopLine({"ended by ", stored ? "; the stored number is kept" : "; no number was stored"});
  // A link of another user is no old file of ours: BeginReplacing refuses it, as it refuses
  // anything but a regular file and an old file that may not be written.
  Check(phoneFile.BeginReplacing(host, "phone.dat", PhoneRecord::kSize));
}

uint8_t PhoneEntry::Key() {
  uint8_t code = 0;
  Check(ReadKey(console, keys, code));
  return code;
}

int16_t PhoneEntry::MaskColumn(char c) const {
  return static_cast<int16_t>(firstSlotColumn - 1 + static_cast<int>(kMask.find(c)));
}

int16_t PhoneEntry::SlotColumn(int slot) const {
  // Slots 1-3 follow "(", 4-6 follow ")", 7-10 follow "-".
  int skipped = slot <= 3 ? 0 : slot <= 6 ? 1 : 2;
  return static_cast<int16_t>(firstSlotColumn + slot - 1 + skipped);
}

bool PhoneEntry::EnterPhoneNumber() {
  ShowEntryScreen();
  while (EntryGoesOn()) {
    if (!Step()) return false;
  }
  return true;
}

void PhoneEntry::ShowEntryScreen() {
  console.ClrScr();
  DrawFrame(console, 1, 2, 78, 24, 4, true);
  console.GotoXY(15, 10);
  console.Write("Please enter the BBS Phone Number : ");
  firstSlotColumn = static_cast<int16_t>(console.WhereX() + 1);
  entryRow = static_cast<int16_t>(console.WhereY());
  console.Write(kMask);
  console.GotoXY(firstSlotColumn, entryRow);
  digitIndex = 1;
}

bool PhoneEntry::EntryGoesOn() const {
  return console.WhereX() >= firstSlotColumn && digitIndex <= 10;
}

bool PhoneEntry::Step() {
  key = Key();
  if (key == kEscape) {
    if (AskToLeave()) return false;
  } else {
    TakeKey();
  }
  console.HighVideo();
  return true;
}

void PhoneEntry::TakeKey() {
  if (IsDigitKey(key)) {
    phoneBuffer.SetPhoneDigit(digitIndex, static_cast<char>(key));
    ++digitIndex;
    console.HighVideo();
    console.Write(static_cast<char>(key));
    // The separators are stepped over and redrawn bright, like the digits around them.
    if (IsSeparatorColumn(console.WhereX())) {
      console.HighVideo();
      console.Write(console.WhereX() == CloseParenColumn() ? ')' : '-');
      console.HighVideo();
    }
  } else if (key == kBackspace) {
    if (console.WhereX() > firstSlotColumn) {
      console.GotoXY(console.WhereX() - 1, console.WhereY());
      --digitIndex;
      if (IsSeparatorColumn(console.WhereX()))
        console.GotoXY(console.WhereX() - 1, console.WhereY());
    }
  }
  // Every other key, and the 0 that starts an extended key, does nothing.
}

bool PhoneEntry::AskToLeave() {
  console.GotoXY(10, 15);
  console.TextColor(143);
  console.Write("PREPARING TO EXIT!!!");
  Check(console.WriteLn());
  console.TextColor(15);
  console.GotoXY(10, 17);
  console.Write("IF YOU EXIT, ALL DATA WILL BE LOST!");
  Check(console.WriteLn());
  console.GotoXY(10, 19);
  console.HighVideo();
  console.Write("DO YOU STILL WISH TO EXIT [Y/N]?");

  uint8_t answer = Key();
  if (answer == 'Y' || answer == 'y') {
    console.GotoXY(10, 21);
    console.Write("EXITING PROGRAM........");
    Check(console.WriteLn());
    Check(console.Flush());
    clock.Sleep(700);
    console.ClrScr();
    return true;
  }
  if (answer == 'N' || answer == 'n') {
    // Back to the slot of the next digit, with the digits typed so far kept.
    console.GotoXY(SlotColumn(digitIndex), entryRow);
  } else {
    console.GotoXY(firstSlotColumn, entryRow);
    digitIndex = 1;
  }
  return false;
}

bool PhoneEntry::StorePhoneNumber() {
  if (!LockTheBoard(host, clock, waitSeconds, "the number was not stored")) return false;
  console.ClrScr();
  Check(phoneFile.Write(phoneBuffer.bytes));
  Check(phoneFile.Prepare());
  Check(PutInPlace(
      console, host, phoneFile.name(), "/C delete phone.dat",
      [this] { return phoneFile.Install(); },
      {phoneFile.name() + ": the new number was already stored when ", " ended the run"}));
  console.GotoXY(15, 10);
  console.Write("Thank you for the phone number");
  console.Write("     ");
  console.Write(PhoneText(phoneBuffer));
  console.Window(1, 1, kScreenColumns, kScreenRows);
  console.GotoXY(1, kScreenRows);
  return true;
}
