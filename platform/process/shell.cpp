// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/process/shell.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ') ++end;
    if (end > at) words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

void RunCommandInterpreter(Console& console, Host& host, std::string_view commandLine) {
  std::string comspec = host.Environment("COMSPEC");
  if (comspec.empty()) return;
  console.ReleaseDevice();
  host.RunProgram(comspec, SplitWords(commandLine));
  console.ReclaimDevice();
}
