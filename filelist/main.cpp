// filelist: writes ZEVEZOD.DAT, the download list of the board in the current directory.
#include "filelist/file_list.h"
#include "platform/clock.h"
#include "platform/program_console.h"

int main() {
  ProgramConsole screen;
  SystemClock clock;
  FileList program(screen.console(), clock);
  program.Run();
  return 0;
}
