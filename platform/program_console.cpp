#include "platform/program_console.h"

#include <unistd.h>

#include "platform/halt.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace {

std::unique_ptr<ConsoleDevice> MakeDevice(bool onTerminal) {
  if (onTerminal) return std::make_unique<TerminalScreen>(STDIN_FILENO, STDOUT_FILENO);
  return std::make_unique<TranscriptScreen>(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace

ProgramConsole::ProgramConsole()
    : onTerminal_(isatty(STDOUT_FILENO) != 0),
      device_(MakeDevice(onTerminal_)),
      console_(kLightGreyOnBlack, device_.get()) {
  InstallSignalHandlers();
  AddHaltHook(&ProgramConsole::OnHalt, this);
}

ProgramConsole::~ProgramConsole() {
  RemoveHaltHook(&ProgramConsole::OnHalt, this);
  console_.Finish();
}

void ProgramConsole::OnHalt(void* self) {
  static_cast<ProgramConsole*>(self)->console_.Finish();
}
