// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/process/board_names.h"

#include <cstddef>
#include <string>
#include <vector>

// Looks up each file among one listing of the board directory and logs a line for every clash,
// going on after the first so that one run reports them all.
bool OneNamePerBoardFile(Host& host, std::initializer_list<BoardFile> files) {
  const std::vector<std::string> names = host.BoardNames();
  bool one = true;
  for (const BoardFile& file : files) {
    std::vector<std::string> found = NamesAmong(file.lowerName, names);
    if (found.size() < 2) continue;
    one = false;
    std::string line;
    for (size_t i = 0; i < found.size(); ++i) {
      // Three names read "A, B and C"; two read "A and B".
      if (i > 0) line += i + 1 == found.size() ? " and " : ", ";
      line += found[i];
    }
    line += found.size() == 2 ? " both name " : " all name ";
    line += file.holds;
    line += found.size() == 2 ? "; remove one" : "; remove all but one";
    host.LogLine(line);
  }
  return one;
}
