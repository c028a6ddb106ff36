// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// What a run tells the operator: its lines on standard error.
//
// Every line names the program and the board it is about, "filelist: /srv/board: ...", so
// that a mail from cron about several boards says which board each line concerns.
//
// While the screen is drawn on the terminal that standard error goes to, a line written there
// would land at the terminal's cursor, inside the frame, and break it. Such lines wait, in the
// order they arose, until the terminal is handed back (ReleaseReport), and then stand below
// the screen. Where standard error is anything else (a file, a pipe, cron's mail) each line
// is written at once.
//
// A run that is stopped (Ctrl-Break, a signal) ends with one line more, the stop line: what
// ended it and what became of the board's files. The program keeps that line up to date as it
// goes (SetStopLine), so that a signal handler finds it made and need only write it.
#pragma once

#include <string>
#include <string_view>

// The board directory every line names from now on: its absolute path. Until it is set,
// lines name the program alone.
void SetReportBoard(std::string_view directory);

// `bytes` as a line of the report shows them: printable ASCII as it stands (a backslash, and
// each byte of `escapedToo`, after a backslash), every other byte as \xNN, so that no byte of a
// board text or a name given on the command line reaches a terminal or a mail as a control
// code.
std::string LogText(std::string_view bytes, std::string_view escapedToo = "");

// Writes "PROGRAM: BOARD: `text`" and a line end to standard error, or keeps it for
// ReleaseReport while the report is held. A line that cannot be written is lost: a log that
// fails is no reason to end a run.
void Report(std::string_view text);

// From now on lines wait, when standard error is the terminal at `terminalFd` (the terminal
// the screen is drawn on); anywhere else nothing changes.
void HoldReportFor(int terminalFd);
// Writes the lines that wait, in their order, and ends the hold. Async-signal-safe.
void ReleaseReport();

// The stop line: `before`, then what stopped the run ("Ctrl-Break", "signal TERM"), then
// `after`; after the program's name and the board, like every line. {"ended by ", "; the list
// was not rebuilt, the previous ZEVEZOD.DAT is kept"} gives "filelist: /srv/board: ended by
// Ctrl-Break; the list was not rebuilt, the previous ZEVEZOD.DAT is kept".
struct StopLine {
  std::string before;
  std::string after;
};
// The stop line as the run now stands; until one is set, a stopped run writes none.
void SetStopLine(const StopLine& line);

// Ends the report of a run that `cause` stopped ("Ctrl-Break", "signal TERM"): the lines that
// wait, then the stop line. Only the first call writes anything. Async-signal-safe.
void ReportStop(const char* cause);
