#include "platform/program_console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/signals.h"

namespace {

// The terminal standard input comes from, opened for drawing on; -1 when it cannot be.
int OpenKeyboardTerminal() {
  if (!isatty(STDIN_FILENO)) return -1;
  const char* name = ttyname(STDIN_FILENO);
  int fd = open(name ? name : "/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  // /dev/tty is the controlling terminal, which need not be the one the keys come from.
  struct stat keyboard, opened;
  if (fstat(STDIN_FILENO, &keyboard) != 0 || fstat(fd, &opened) != 0 ||
      keyboard.st_rdev != opened.st_rdev || !isatty(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<ConsoleDevice> MakeDevice(KeyUse keys, int& liveFd, TranscriptScreen*& transcript) {
  if (isatty(STDOUT_FILENO)) return std::make_unique<TerminalScreen>(STDIN_FILENO, STDOUT_FILENO);
  std::unique_ptr<TranscriptScreen> device;
  if (keys == KeyUse::kReadsKeys) liveFd = OpenKeyboardTerminal();
  if (liveFd >= 0) {
    device = std::make_unique<TranscriptScreen>(
        -1, STDOUT_FILENO, std::make_unique<TerminalScreen>(STDIN_FILENO, liveFd));
  } else {
    device = std::make_unique<TranscriptScreen>(STDIN_FILENO, STDOUT_FILENO);
  }
  transcript = device.get();
  return device;
}

}  // namespace

ProgramConsole::ProgramConsole(KeyUse keys)
    : device_(MakeDevice(keys, liveFd_, transcript_)),
      console_(kLightGreyOnBlack, device_.get()),
      onHalt_(&OnHalt, this) {
  InstallSignalHandlers();
}

ProgramConsole::~ProgramConsole() {
  (void)console_.Finish();
  if (liveFd_ >= 0) close(liveFd_);
}

Status ProgramConsole::Finish(bool printTranscript) {
  if (!printTranscript && transcript_) transcript_->Silence();
  return console_.Finish();
}

void ProgramConsole::OnHalt(void* self) {
  // On the way out through a failure nothing more can be reported about the screen itself.
  (void)static_cast<ProgramConsole*>(self)->console_.Finish();
}
