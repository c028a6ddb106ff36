// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// filelist: writes ZEVEZOD.DAT, the download list of the board in the current directory.
#include "filelist/file_list.h"
#include "platform/host/system_host.h"
#include "platform/process/command_line.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/descriptors.h"
#include "platform/runtime/halt.h"
#include "platform/screen/program_console.h"

namespace {

constexpr const char* kUsage =
    "Usage: filelist [-q | --quiet]\n"
    "       filelist -h | --help | --version\n"
    "\n"
    "Writes ZEVEZOD.DAT, the download list of the board in the current directory, from\n"
    "its file database FILEINFO.DAT and its configuration CONFIGWC.BBS (version \"1.10 \"),\n"
    "with the board's phone number from PHONE.DAT when there is one, and shows its\n"
    "progress on an 80 x 25 status screen. File names are matched without regard to case.\n"
    "The new list replaces the old one in one step once it is complete.\n"
    "\n"
    "  -q, --quiet   without a terminal, print nothing when the list was built\n"
    "  -h, --help    show this help and exit\n"
    "      --version show the version and exit\n"
    "\n"
    "When an old list exists and COMSPEC is set, \"$COMSPEC /C delete zevezod.dat\" is run\n"
    "just before the new list replaces it.\n"
    "\n"
    "Exit status: 0 the list was built; 1 no list was built (a notice is on the screen);\n"
    "2 a bad argument; 255 Ctrl-Break; 128+N ended by signal N; any other: a run-time error,\n"
    "reported on standard output and explained on standard error.\n"
    "\n"
    "See filelist(1).\n";

}  // namespace

int main(int argc, char** argv) {
  CommandLine line = ReadCommandLine(argc, argv, true);
  if (line.action != CommandLine::Action::kRun) return AnswerCommandLine(line, "filelist", kUsage);
  if (!OpenStandardDescriptors()) return kTooManyOpenFiles;
  SystemHost host;
  if (!OneNamePerBoardFile(host, "filelist",
                           {{"fileinfo.dat", "the file database"},
                            {"configwc.bbs", "the configuration"},
                            {"phone.dat", "the phone number"},
                            {"zevezod.dat", "the list"}}))
    return kNamesClash;
  ProgramConsole screen;
  SystemClock clock;
  FileList program(screen.console(), clock, host);
  int exitCode = program.Run();
  // Quiet, a run that built its list has nothing to report: cron sends no mail.
  Check(screen.Finish(!line.quiet || exitCode != 0));
  return exitCode;
}
