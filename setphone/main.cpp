// setphone: stores the board's phone number in PHONE.DAT in the current directory.
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/program_console.h"
#include "setphone/phone_entry.h"

int main() {
  ProgramConsole screen;
  SystemClock clock;
  std::unique_ptr<KeySource> keys = MakeStdinKeys();
  PhoneEntry program(screen.console(), *keys, clock);
  program.Run();
  return 0;
}
