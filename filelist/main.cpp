// filelist: writes ZEVEZOD.DAT, the download list of the board in the current directory.
#include "filelist/file_list.h"
#include "platform/clock.h"
#include "platform/descriptors.h"
#include "platform/halt.h"
#include "platform/program_console.h"
#include "platform/system_host.h"

int main() {
  if (!OpenStandardDescriptors()) return kTooManyOpenFiles;
  ProgramConsole screen;
  SystemClock clock;
  SystemHost host;
  FileList program(screen.console(), clock, host);
  int exitCode = program.Run();
  Check(screen.Finish());
  return exitCode;
}
