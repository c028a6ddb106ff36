#include "platform/program_console.h"

#include <unistd.h>

#include "platform/signals.h"
#include "platform/terminal.h"

namespace {

std::unique_ptr<ConsoleDevice> MakeDevice() {
  if (isatty(STDOUT_FILENO)) return std::make_unique<TerminalScreen>(STDIN_FILENO, STDOUT_FILENO);
  return std::make_unique<TranscriptScreen>(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace

ProgramConsole::ProgramConsole()
    : device_(MakeDevice()), console_(kLightGreyOnBlack, device_.get()), onHalt_(&OnHalt, this) {
  InstallSignalHandlers();
}

void ProgramConsole::OnHalt(void* self) {
  // On the way out through a failure nothing more can be reported about the screen itself.
  (void)static_cast<ProgramConsole*>(self)->console_.Finish();
}
