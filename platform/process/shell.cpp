// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/process/shell.h"

#include <string>
#include <vector>

#include "platform/runtime/signals.h"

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

InPlaceNote::InPlaceNote(Console& console, Host& host, std::string line)
    : console_(console), host_(host), line_(std::move(line)), hook_(&OnHalt, this) {}

void InPlaceNote::OnHalt(void* self) {
  InPlaceNote& note = *static_cast<InPlaceNote*>(self);
  // Only a Ctrl-Break ends a run with nothing on the screen to say why; a run-time error
  // reports its own cause. The screen first, so the line lands below it on a terminal.
  if (!BreakPending()) return;
  (void)note.console_.Finish();
  note.host_.LogLine(note.line_);
}

Status PutInPlace(Console& console, Host& host, const std::string& name,
                  std::string_view commandLine, const std::function<Status()>& install,
                  std::optional<InPlaceNote>& note, std::string noteLine) {
  console.CheckBreak();
  if (host.IsPlainFile(name)) RunCommandInterpreter(console, host, commandLine);
  Status installed = install();
  if (installed.ok()) note.emplace(console, host, std::move(noteLine));
  return installed;
}
