#include "platform/program_console.h"

#include <unistd.h>

#include "platform/signals.h"

namespace {

std::unique_ptr<ConsoleDevice> MakeDevice(TranscriptScreen*& transcript) {
  if (isatty(STDOUT_FILENO)) return std::make_unique<TerminalScreen>(STDIN_FILENO, STDOUT_FILENO);
  auto device = std::make_unique<TranscriptScreen>(STDIN_FILENO, STDOUT_FILENO);
  transcript = device.get();
  return device;
}

}  // namespace

ProgramConsole::ProgramConsole()
    : device_(MakeDevice(transcript_)),
      console_(kLightGreyOnBlack, device_.get()),
      onHalt_(&OnHalt, this) {
  InstallSignalHandlers();
}

Status ProgramConsole::Finish(bool printTranscript) {
  if (!printTranscript && transcript_) transcript_->Silence();
  return console_.Finish();
}

void ProgramConsole::OnHalt(void* self) {
  // On the way out through a failure nothing more can be reported about the screen itself.
  (void)static_cast<ProgramConsole*>(self)->console_.Finish();
}
