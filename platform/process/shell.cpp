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

// Runs the delete command for the plain file `name`, which keeps a second name meanwhile.
// Returns whether the file has one, to be given back.
bool RunCommandInterpreter(Console& console, Host& host, const std::string& name,
                           std::string_view commandLine) {
  std::string comspec = host.Environment("COMSPEC");
  if (comspec.empty()) return false;
  const Status kept = host.KeepSecondName(name);
  if (!kept.ok()) {
    host.LogLine(name + ": the delete command was not run, since the old file could not be " +
                 "given a second name to stay reachable until the new one is in place" +
                 std::string(kept.cause()));
    return false;
  }
  console.ReleaseDevice();
  host.RunProgram(comspec, SplitWords(commandLine));
  console.ReclaimDevice();
  return true;
}

}  // namespace

Status PutInPlace(Console& console, Host& host, const std::string& name,
                  std::string_view commandLine, const std::function<Status()>& install,
                  const StopLine& onceInPlace) {
  console.CheckBreak();
  const bool kept =
      host.IsPlainFile(name) && RunCommandInterpreter(console, host, name, commandLine);
  Status installed = install();
  if (installed.ok()) SetStopLine(onceInPlace);
  if (!kept) return installed;
  // The old file gets its name back if the command took it and the new one is not in place;
  // where it cannot, the report must not call it kept.
  const Status returned = host.ReturnSecondName();
  if (installed.ok() || returned.ok()) return installed;
  return Status(installed.code(), std::string(installed.cause()) + "; and the old " + name +
                                      std::string(returned.cause()))
      .About(installed.subject());
}
