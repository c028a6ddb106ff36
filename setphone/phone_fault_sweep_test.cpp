// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Every fault a run of the phone setup can meet, one at a time (testing/fault_sweep.h), ten
// digits typed: every kind of host operation, every error that really happens, every operation
// of that kind the run makes, failing or with a Ctrl-Break coming just before it. Each run must
// end with exit code 0 and the new PHONE.DAT in place, or with another exit code and the
// previous files byte for byte; nothing is left over.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "setphone/phone_entry.h"
#include "testing/fake_clock.h"
#include "testing/fault_sweep.h"
#include "testing/scripted_keys.h"
#include "tools/board_writer.h"

namespace {

const std::string kOldNumber = EncodePhone("5550000000");

// A board to sweep: a stored number or none, and a command interpreter whose delete command
// removes the old file or only records that it was asked.
struct SweptBoard {
  const char* what;
  bool oldNumber;
  bool deletingCommand;
};

const SweptBoard kSweptBoards[] = {
    {"a stored number", true, false},
    {"no number yet", false, false},
    {"a stored number, the delete command deleting", true, true},
};

class SweptPhoneRun : public SweptRun {
 public:
  explicit SweptPhoneRun(const SweptBoard& swept) {
    host_.Put("FILEINFO.DAT", "another board file, which no run may touch");
    if (swept.oldNumber) host_.Put("PHONE.DAT", kOldNumber);
    host_.environment["COMSPEC"] = "C:\\COMMAND.COM";
    if (swept.deletingCommand) DeleteAsAsked(host_);
  }
  MemoryHost& Host() override { return host_; }
  const Console& Screen() override { return console_; }
  int Go() override {
    entry_.Run();
    return 0;
  }

 private:
  MemoryHost host_;
  Console console_;
  FakeClock clock_;
  ScriptedKeys keys_{"5551234567"};
  PhoneEntry entry_{console_, keys_, clock_, host_};
};

FaultSweep SweepOf(const SweptBoard& swept) {
  return FaultSweep([&swept] { return std::make_unique<SweptPhoneRun>(swept); }, "phone.dat",
                    "PHONE.DAT", {{"old", kOldNumber}});
}

TEST(PhoneFaultSweep, EveryFaultAndEveryCtrlBreakLeaveTheNewNumberOrThePreviousFiles) {
  for (const SweptBoard& swept : kSweptBoards) {
    SCOPED_TRACE(swept.what);
    SweepOf(swept).ExpectEveryRunToKeep(
        {swept.oldNumber, swept.deletingCommand,
         ": the new number was already stored when Ctrl-Break ended the run",
         swept.oldNumber ? "ended by Ctrl-Break; the stored number is kept\n"
                         : "ended by Ctrl-Break; no number was stored\n",
         nullptr});
  }
}

}  // namespace
