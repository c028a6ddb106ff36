// The command interpreter of the board machine, named by the environment variable COMSPEC.
#pragma once

#include <string_view>

#include "platform/console.h"

// Runs the program that COMSPEC names, directly and never through a shell, with the blank-
// separated words of `commandLine` as its arguments (so "/C delete zevezod.dat" gives three),
// and waits for it to end. An unset or empty COMSPEC runs nothing; a program that cannot be
// started, and whatever it does or returns, are not examined.
//
// While it runs, the screen is brought up to date and the terminal is handed over in the
// modes it was found in (console.ReleaseDevice); Ctrl-C and Ctrl-\ act on the child as they
// would have on this program at its start, and this program ignores them. Afterwards the
// terminal is taken back, the screen redrawn over the child's output, and Ctrl-Break handling
// is in force again.
void RunCommandInterpreter(Console& console, std::string_view commandLine);
