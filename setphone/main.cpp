// setphone: stores the board's phone number in PHONE.DAT in the current directory.
#include "platform/clock.h"
#include "platform/descriptors.h"
#include "platform/halt.h"
#include "platform/keyboard.h"
#include "platform/program_console.h"
#include "platform/system_host.h"
#include "setphone/phone_entry.h"

int main() {
  if (!OpenStandardDescriptors()) return kTooManyOpenFiles;
  ProgramConsole screen;
  SystemClock clock;
  SystemHost host;
  std::unique_ptr<KeySource> keys = MakeStdinKeys();
  PhoneEntry program(screen.console(), *keys, clock, host);
  program.Run();
  Check(screen.Finish());
  return 0;
}
