// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/list_runs.h"

#include <strings.h>

// Runs the list builder on a board in memory, in this process or a forked child, and reads back
// its list.
ListRun::ListRun(ConsoleDevice* device) : console(kLightGreyOnBlack, device) {}

ListRun::ListRun(const Board& board, ConsoleDevice* device) : ListRun(device) {
  PutBoard(board, host);
}

int ListRun::Run() {
  return program.Run();
}

ForkedRun ListRun::RunToTheEnd(const std::function<std::string()>& describe) {
  // The child changes its own copy of host, so describe must call List() there.
  return RunForked([this] { return program.Run(); }, describe);
}

std::string ListRun::List() const {
  for (const auto& [name, bytes] : host.files)
    if (strcasecmp(name.c_str(), "zevezod.dat") == 0) return *bytes;
  return "<missing>";
}
