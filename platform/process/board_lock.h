// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// One run at a time per board: filelist from its first read to its last rename, setphone while
// it stores the number. Two runs that overlapped could otherwise publish the list of one
// database and the forms of another, each with exit code 0.
#pragma once

#include <string_view>

#include "platform/host/host.h"
#include "platform/process/command_line.h"
#include "platform/runtime/clock.h"

// --wait=SECONDS: how long a run waits for another run's hold on the board. Programs put this
// row in their table and read it with WaitSeconds.
extern const Option kWaitOption;

// How long a run waits for the board when --wait is not given.
constexpr int kDefaultWaitSeconds = 10;

// The exit code of a run that found the board held by another run for longer than it would
// wait, and did nothing (EX_TEMPFAIL of sysexits.h: try again later).
constexpr int kBoardBusy = 75;

// The seconds --wait gives (the last one given), or kDefaultWaitSeconds; false, with
// `problem` ("--wait=x: not a number of seconds from 0 to 86400"), for a value that is none.
bool WaitSeconds(const CommandLine& line, int& seconds, std::string& problem);

// Takes the board's hold (Host::LockBoard), waiting for another run's for up to `seconds`: the
// first time it finds the board held it says so (Host::LogLine), once. Returns false when the
// hold could not be had in time, after a line that says so and that `nothingDone` ends ("nothing
// was done", "the number was not stored"). A failure to take it is a run-time error.
bool LockTheBoard(Host& host, Clock& clock, int seconds, std::string_view nothingDone);
