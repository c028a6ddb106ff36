// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "testing/filelist/list_runs.h"

#include <strings.h>

#include "platform/runtime/signals.h"

// Runs the list builder on a board in memory, in this process or in a forked child, and reads back
// the list it left; the recorder keeps the progress row with the database reads made by then.
ListRun::ListRun(ConsoleDevice* device) : console(kLightGreyOnBlack, device) {}

ListRun::ListRun(const Board& board, ConsoleDevice* device) : ListRun(device) {
  PutBoard(board, host);
}

int ListRun::Run() {
  return program.Run();
}

ForkedRun ListRun::RunToTheEnd(const std::function<std::string()>& describe) {
  return RunForked([this] { return program.Run(); }, describe);
}

ForkedRun ListRun::RunTakingBreaks(const std::function<std::string()>& describe) {
  return RunForked(
      [this] {
        // Set in the child, so the test process keeps its own signal handling.
        InstallSignalHandlers();
        return program.Run();
      },
      describe);
}

std::string ListRun::List() const {
  // The case of the name is ignored, and the first match is taken.
  for (const auto& [name, bytes] : host.files)
    if (strcasecmp(name.c_str(), "zevezod.dat") == 0) return *bytes;
  return "<missing>";
}

Status ProgressRecorder::Present(const Console& console) {
  std::string row = WindowRow(console, 15);
  // Repeats in a row are dropped: A, A, B, A is kept as A, B, A, each with the reads at its first
  // showing.
  if (rows.empty() || rows.back().first != row) rows.push_back({row, reads ? *reads : 0});
  return {};
}

std::vector<std::pair<std::string, int>> ProgressRecorder::AreaRowsAndReads() const {
  std::vector<std::pair<std::string, int>> named;
  for (const auto& row : rows)
    if (row.first.find("Working on file area: ") != std::string::npos) named.push_back(row);
  return named;
}

std::vector<std::string> ProgressRecorder::AreaRows() const {
  std::vector<std::string> named;
  for (const auto& row : AreaRowsAndReads()) named.push_back(row.first);
  return named;
}
