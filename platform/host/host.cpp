// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/host/host.h"

#include <strings.h>

#include <algorithm>

// Both callers rest on this one case-blind search: MatchAmong takes its first hit or builds an
// upper-case name, and OneNamePerBoardFile reports a search with two or more hits.
std::vector<std::string> NamesAmong(std::string_view lowerName,
                                    const std::vector<std::string>& names) {
  // strcasecmp needs a terminating zero, which a string_view does not promise.
  const std::string wanted(lowerName);
  std::vector<std::string> found;
  for (const std::string& name : names) {
    if (strcasecmp(name.c_str(), wanted.c_str()) == 0) found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  // Sorting has put equal names side by side, as unique needs; a name listed twice must not count
  // as a clash.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::string MatchAmong(std::string_view lowerName, const std::vector<std::string>& names) {
  if (lowerName.find('/') != std::string_view::npos) return std::string(lowerName);
  std::vector<std::string> found = NamesAmong(lowerName, names);
  if (!found.empty()) return found.front();
  std::string upper(lowerName);
  // Only a to z change; digits, dots and bytes outside ASCII stay, whatever the locale.
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool OneNamePerBoardFile(Host& host, std::initializer_list<BoardFile> files) {
  const std::vector<std::string> names = host.BoardNames();
  bool one = true;
  for (const BoardFile& file : files) {
    std::vector<std::string> found = NamesAmong(file.lowerName, names);
    if (found.size() < 2) continue;
    // The loop goes on, so one run reports every clash.
    one = false;
    std::string line;
    for (size_t i = 0; i < found.size(); ++i) {
      // Three names join as "A, B and C", two as "A and B".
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
