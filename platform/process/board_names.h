// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The programs' rule for the names of the board directory: each board file a program uses has
// one name there, whatever its case. The host matches a name by that rule (MatchAmong in
// platform/host/host.h) and takes the first in byte order should a second appear during a run;
// a program refuses a board directory that already has two before it begins.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/host/host.h"

// A board file as the programs ask for it, and what it holds, for reports: {"zevezod.dat",
// "the list"}.
struct BoardFile {
  std::string_view lowerName;
  std::string_view holds;
};

// The exit code of a run that found two names for one board file and did nothing else
// (EX_CONFIG of sysexits.h: the board directory is not in order).
constexpr int kNamesClash = 78;

// One name per board file: for each of `files` that two or more names of the board directory
// stand for without regard to case, one line on standard error (Host::LogLine), "PROGRAM:
// BOARD: ZEVEZOD.DAT and zevezod.dat both name the list; remove one". Returns true when there was
// none. A program calls it first, before it draws, writes or runs anything, and ends with
// kNamesClash when it returns false: which of the names is meant is not guessed.
bool OneNamePerBoardFile(Host& host, std::initializer_list<BoardFile> files);
