// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// setphone: stores the board's phone number in PHONE.DAT in the current directory.
#include <string>

#include "platform/host/system_host.h"
#include "platform/keys/keyboard.h"
#include "platform/process/board_lock.h"
#include "platform/process/board_names.h"
#include "platform/process/command_line.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/descriptors.h"
#include "platform/runtime/halt.h"
#include "platform/screen/program_console.h"
#include "setphone/phone_entry.h"

namespace {

constexpr const char* kName = "setphone";

// setphone's own options.
const Option kOptions[] = {kDirectoryOption, kWaitOption};

// The help text is in two halves because OptionsHelp(kOptions) goes between them; the blank line
// ending this half and the one opening kUsageEnd set the option list apart.
constexpr const char* kUsageStart =
    "Usage: setphone [OPTION]...\n"
    "\n"
    "Asks for the board's ten-digit phone number in a masked entry field on an\n"
    "80 x 25 screen and stores it in PHONE.DAT in the current directory, for\n"
    "filelist to print in the header of the download list. The old PHONE.DAT stays\n"
    "until the tenth digit; Esc and Y leave it as it was. Keys come from the\n"
    "terminal, or from a pipe (every byte one key code).\n"
    "\n";

constexpr const char* kUsageEnd =
    "\n"
    "When PHONE.DAT exists and COMSPEC is set, \"$COMSPEC /C delete phone.dat\" is\n"
    "run just before the new number replaces it.\n"
    "\n"
    "Exit status: 0 the run reached its end; 2 a bad argument; 75 another run held\n"
    "the board longer than --wait, the number was not stored; 78 two names in the\n"
    "directory stand for PHONE.DAT; 255 Ctrl-Break; 128+N ended by signal N; any\n"
    "other: a run-time error, reported on standard output and explained on standard\n"
    "error.\n"
    "\n"
    "See setphone(1).\n";

}  // namespace

int main(int argc, char** argv) {
  CommandLine line = ReadCommandLine(argc, argv, kOptions);
  int waitSeconds = kDefaultWaitSeconds;
  if (line.action == CommandLine::Action::kRun && !WaitSeconds(line, waitSeconds, line.problem))
    line.action = CommandLine::Action::kBadArgument;
  if (line.action != CommandLine::Action::kRun) {
    return AnswerCommandLine(line, kName,
                             std::string(kUsageStart) + OptionsHelp(kOptions) + kUsageEnd);
  }
  if (!OpenStandardDescriptors()) return kTooManyOpenFiles;
  // Decided before anything happens: a directory that cannot be used touches nothing.
  std::string problem;
  if (!EnterDirectories(line, problem)) return RefuseCommandLine(kName, problem);
  SystemHost host;
  // A run killed while its delete command had the old file's name leaves it under a second
  // name only: the name comes back before anything looks at the board.
  host.RestoreSecondNames();
  if (!OneNamePerBoardFile(host, {{"phone.dat", "the phone number"}})) return kNamesClash;
  ProgramConsole screen(KeyUse::kReadsKeys);
  SystemClock clock;
  std::unique_ptr<KeySource> keys = MakeStdinKeys();
  PhoneEntry program(screen.console(), *keys, clock, host);
  program.waitSeconds = waitSeconds;
  const int exitCode = program.Run();
  Check(screen.Finish());
  return exitCode;
}
