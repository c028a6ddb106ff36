// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// setphone: stores the board's phone number in PHONE.DAT in the current directory.
#include "platform/host/system_host.h"
#include "platform/keys/keyboard.h"
#include "platform/process/command_line.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/descriptors.h"
#include "platform/runtime/halt.h"
#include "platform/screen/program_console.h"
#include "setphone/phone_entry.h"

namespace {

constexpr const char* kUsage =
    "Usage: setphone\n"
    "       setphone -h | --help | --version\n"
    "\n"
    "Asks for the board's ten-digit phone number in a masked entry field on an 80 x 25\n"
    "screen and stores it in PHONE.DAT in the current directory, for filelist to print in\n"
    "the header of the download list. The old PHONE.DAT stays until the tenth digit; Esc\n"
    "and Y leave it as it was.\n"
    "Keys come from the terminal, or from a pipe (every byte one key code).\n"
    "\n"
    "  -h, --help    show this help and exit\n"
    "      --version show the version and exit\n"
    "\n"
    "When PHONE.DAT exists and COMSPEC is set, \"$COMSPEC /C delete phone.dat\" is run\n"
    "just before the new number replaces it.\n"
    "\n"
    "Exit status: 0 the run reached its end; 2 a bad argument; 255 Ctrl-Break; 128+N ended\n"
    "by signal N; any other: a run-time error, reported on standard output and explained on\n"
    "standard error.\n"
    "\n"
    "See setphone(1).\n";

}  // namespace

int main(int argc, char** argv) {
  CommandLine line = ReadCommandLine(argc, argv, false);
  if (line.action != CommandLine::Action::kRun) return AnswerCommandLine(line, "setphone", kUsage);
  if (!OpenStandardDescriptors()) return kTooManyOpenFiles;
  SystemHost host;
  if (!OneNamePerBoardFile(host, "setphone", {{"phone.dat", "the phone number"}}))
    return kNamesClash;
  ProgramConsole screen(KeyUse::kReadsKeys);
  SystemClock clock;
  std::unique_ptr<KeySource> keys = MakeStdinKeys();
  PhoneEntry program(screen.console(), *keys, clock, host);
  program.Run();
  Check(screen.Finish());
  return 0;
}
