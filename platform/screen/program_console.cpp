// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/screen/program_console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime/report.h"
#include "platform/runtime/signals.h"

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

ProgramConsole::Device MakeDevice(KeyUse keys) {
  ProgramConsole::Device device;
  // Keys a program that reads them has left unread are no commands for the shell.
  const TypeAhead typeAhead = keys == KeyUse::kReadsKeys ? TypeAhead::kDiscarded : TypeAhead::kLeft;
  const bool toTerminal = isatty(STDOUT_FILENO);
  if (keys == KeyUse::kReadsKeys && !toTerminal) device.liveFd.reset(OpenKeyboardTerminal());
  TerminalKind kind;
  if (toTerminal || device.liveFd.get() >= 0) kind = TerminalKindFromEnvironment();
  if (device.liveFd.get() >= 0 && !kind.addressable) device.liveFd.reset();  // cannot be drawn on
  // Lines on standard error wait while the screen is drawn on its terminal (report.h).
  if (toTerminal && kind.addressable) HoldReportFor(STDOUT_FILENO);
  if (device.liveFd.get() >= 0) HoldReportFor(device.liveFd.get());
  if (toTerminal && kind.addressable) {
    device.shown = std::make_unique<TerminalScreen>(STDIN_FILENO, STDOUT_FILENO, QueryTerminalSize,
                                                    kind, typeAhead);
    return device;
  }
  std::unique_ptr<TranscriptScreen> transcript;
  if (device.liveFd.get() >= 0) {
    transcript = std::make_unique<TranscriptScreen>(
        -1, STDOUT_FILENO,
        std::make_unique<TerminalScreen>(STDIN_FILENO, device.liveFd.get(), QueryTerminalSize, kind,
                                         typeAhead));
  } else {
    // A terminal that cannot be drawn on gets the final screen as text in its own character
    // set, and the rows of a program that reads keys as they change, so that the entry is
    // seen; a file gets UTF-8.
    const ShownWhileRunning shown = toTerminal && keys == KeyUse::kReadsKeys
                                        ? ShownWhileRunning::kChangedLines
                                        : ShownWhileRunning::kNothing;
    transcript = std::make_unique<TranscriptScreen>(STDIN_FILENO, STDOUT_FILENO, nullptr,
                                                    toTerminal ? kind.glyphs : GlyphTable(),
                                                    typeAhead, shown);
  }
  // Only a transcript that goes to no terminal may be left unprinted: a terminal shows the
  // screen, even one that cannot be drawn on.
  if (!toTerminal) device.transcript = transcript.get();
  device.shown = std::move(transcript);
  return device;
}

}  // namespace

ProgramConsole::ProgramConsole(KeyUse keys) : device_(MakeDevice(keys)), onHalt_(&OnHalt, this) {
  console_.SetDevice(device_.shown.get());
  InstallSignalHandlers();
}

ProgramConsole::~ProgramConsole() {
  (void)console_.Finish();
}

Status ProgramConsole::Finish(bool printTranscript) {
  if (!printTranscript && device_.transcript) device_.transcript->Silence();
  return console_.Finish();
}

void ProgramConsole::OnHalt(void* self) {
  // On the way out through a failure nothing more can be reported about the screen itself.
  (void)static_cast<ProgramConsole*>(self)->console_.Finish();
}
