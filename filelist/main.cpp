// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// filelist: writes ZEVEZOD.DAT, the download list of the board in the current directory, and
// any other forms of it asked for.
#include <strings.h>

#include <string>
#include <vector>

#include "filelist/file_list.h"
#include "filelist/forms/list_form.h"
#include "filelist/forms/site_list_form.h"
#include "filelist/list_options.h"
#include "platform/host/system_host.h"
#include "platform/process/board_lock.h"
#include "platform/process/board_names.h"
#include "platform/process/command_line.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/descriptors.h"
#include "platform/runtime/halt.h"
#include "platform/runtime/report.h"
#include "platform/screen/program_console.h"
#include "screenutil/text_helpers.h"

namespace {

constexpr const char* kName = "filelist";

constexpr const char* kUsageStart =
    "Usage: filelist [OPTION]...\n"
    "\n"
    "Writes ZEVEZOD.DAT, the download list of the board in the current directory,\n"
    "from its file database FILEINFO.DAT and its configuration CONFIGWC.BBS\n"
    "(version \"1.10 \"), with the board's phone number from PHONE.DAT when there is\n"
    "one, and shows its progress on an 80 x 25 status screen. File names are\n"
    "matched without regard to case. The new list replaces the old one in one step\n"
    "once it is complete. Copies of it in other forms, for readers outside the\n"
    "board, are written in the same run and put in place with it.\n"
    "\n";

constexpr const char* kUsageEnd =
    "\n"
    "When an old list exists and COMSPEC is set, \"$COMSPEC /C delete zevezod.dat\"\n"
    "is run just before the new list replaces it.\n"
    "\n"
    "Exit status: 0 the list was built; 1 no list was built (a notice is on the\n"
    "screen); 2 a bad argument; 75 another run held the board longer than --wait;\n"
    "78 two names in the directory stand for one board file; 255 Ctrl-Break; 128+N\n"
    "ended by signal N; any other: a run-time error, reported on standard output\n"
    "and explained on standard error.\n"
    "\n"
    "The manual page tells every form, the JSON format and how to publish the list.\n"
    "See filelist(1).\n";

// The board files a form's FILE must not be, by the names the run asks for.
constexpr const char* kBoardFiles[] = {"zevezod.dat", "fileinfo.dat", "configwc.bbs", "phone.dat"};

// Why the forms' files cannot be written as asked, or nothing. Each must be a file in a
// directory that is there, not among the devices, and none may be a board file (the list
// itself included, under any case of its name, through a link or as another name of it) or
// another form's file. Every name is located by the host's own walk (Host::Locate), the one
// the run then replaces the file by, and compared by identity, at any depth and through any
// other path to the board. A name the link rule refuses is let through: the run's own walk
// refuses it the same way, before anything is written. Where a check cannot be made, that is
// the problem.
std::string FormFileProblem(Host& host, const std::vector<FormRequest>& requests,
                            const std::vector<std::string>& spellings) {
  if (requests.empty()) return "";
  Location board;
  if (const Status found = host.Locate(".", board); !found.ok())
    return "the board directory cannot be looked at, so no form's file can be checked" +
           std::string(found.cause());
  Location boardFiles[std::size(kBoardFiles)];
  bool located[std::size(kBoardFiles)];
  for (size_t b = 0; b < std::size(kBoardFiles); ++b) {
    const std::string name = host.MatchFileName(kBoardFiles[b]);
    const Status found = host.Locate(name, boardFiles[b]);
    // Missing on the way, or refused by the link rule: the run reads or writes nothing there.
    located[b] = found.ok() && !boardFiles[b].amongDevices;
    if (!found.ok() && found.code() != kFileNotFound && !RefusedByLinkRule(found))
      return "no form's file can be checked against " + LogText(name) + std::string(found.cause());
  }

  std::vector<Location> forms;
  std::vector<size_t> formOf;
  for (size_t i = 0; i < requests.size(); ++i) {
    const std::string named = spellings[i] + " " + LogText(requests[i].fileName) + ": ";
    if (requests[i].fileName == "-")
      return named + "a form is written to a file, not to standard output";
    // A form's DIR is checked below, against every FILE.
    if (requests[i].kind->makeInDirectory) continue;
    Location where;
    const Status reached = host.Locate(requests[i].fileName, where);
    if (RefusedByLinkRule(reached)) continue;
    if (!reached.ok()) return named + "its directory cannot be used" + std::string(reached.cause());
    if (where.amongDevices) return named + "a form is written to a file, not to a stream";
    if (where.isDirectory) return named + "is a directory";
    for (size_t b = 0; b < std::size(kBoardFiles); ++b) {
      const bool sameName =
          where.directory == board.file && strcasecmp(where.base.c_str(), kBoardFiles[b]) == 0;
      if (sameName || (located[b] && SameFile(where, boardFiles[b]))) {
        return named + "is the board's " +
               std::string(TrimText(ShortText(kBoardFiles[b]), kCapitals).View());
      }
    }
    for (size_t j = 0; j < forms.size(); ++j)
      if (SameFile(where, forms[j])) return named + "is also the file of " + spellings[formOf[j]];
    forms.push_back(where);
    formOf.push_back(i);
  }
  // A form's DIR has checks of its own (site_list_form.h).
  std::vector<NamedLocation> boardNamed, formNamed;
  for (size_t b = 0; b < std::size(kBoardFiles); ++b)
    boardNamed.push_back({kBoardFiles[b], host.MatchFileName(kBoardFiles[b]),
                          located[b] ? boardFiles[b] : Location{}});
  for (size_t j = 0; j < forms.size(); ++j)
    formNamed.push_back({spellings[formOf[j]], requests[formOf[j]].fileName, forms[j]});
  for (size_t i = 0; i < requests.size(); ++i) {
    if (!requests[i].kind->makeInDirectory) continue;
    const std::string site =
        SiteDirectoryProblem(host, requests[i].fileName, board, boardNamed, formNamed);
    if (!site.empty()) return spellings[i] + " " + LogText(requests[i].fileName) + ": " + site;
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Option> table = ListOptions();
  CommandLine line = ReadCommandLine(argc, argv, table);
  std::vector<std::string> spellings;
  std::string problem;
  std::vector<FormRequest> requests = FormRequests(line, spellings, problem);
  int waitSeconds = kDefaultWaitSeconds;
  if (problem.empty()) WaitSeconds(line, waitSeconds, problem);
  if (line.action == CommandLine::Action::kRun && !problem.empty()) {
    line.action = CommandLine::Action::kBadArgument;
    line.problem = problem;
  }
  if (line.action != CommandLine::Action::kRun) {
    return AnswerCommandLine(line, kName,
                             std::string(kUsageStart) + OptionsHelp(table) + kUsageEnd);
  }
  if (!OpenStandardDescriptors()) return kTooManyOpenFiles;
  // Decided before anything happens: a directory or file that cannot be used touches nothing.
  if (!EnterDirectories(line, problem)) return RefuseCommandLine(kName, problem);
  SystemHost host;
  SystemClock clock;
  // One run at a time, from before its first look at the board to its last rename.
  if (!LockTheBoard(host, clock, waitSeconds, "nothing was done")) return kBoardBusy;
  // A run killed while its delete command had the old file's name leaves it under a second
  // name only: the name comes back before anything looks at the board.
  host.RestoreSecondNames();
  if (!OneNamePerBoardFile(host, {{"fileinfo.dat", "the file database"},
                                  {"configwc.bbs", "the configuration"},
                                  {"phone.dat", "the phone number"},
                                  {"zevezod.dat", "the list"}}))
    return kNamesClash;
  // Said about the board: with several boards in a crontab the line must say which one.
  problem = FormFileProblem(host, requests, spellings);
  if (!problem.empty()) {
    host.LogLine(problem);
    return kBadCommandLine;
  }

  ProgramConsole screen;
  FileList program(screen.console(), clock, host);
  program.formRequests = std::move(requests);
  int exitCode = program.Run();
  // Quiet, a run that built its list has nothing to report: cron sends no mail.
  Check(screen.Finish(!line.Has(kQuietOption) || exitCode != 0));
  return exitCode;
}
