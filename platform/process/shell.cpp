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

void RunCommandInterpreter(Console& console, Host& host, std::string_view commandLine) {
  std::string comspec = host.Environment("COMSPEC");
  if (comspec.empty()) return;
  console.ReleaseDevice();
  host.RunProgram(comspec, SplitWords(commandLine));
  console.ReclaimDevice();
}

}  // namespace

Status PutInPlace(Console& console, Host& host, const std::string& name,
                  std::string_view commandLine, const std::function<Status()>& install,
                  const StopLine& onceInPlace) {
  console.CheckBreak();
  if (host.IsPlainFile(name)) RunCommandInterpreter(console, host, commandLine);
  Status installed = install();
  if (installed.ok()) SetStopLine(onceInPlace);
  return installed;
}
