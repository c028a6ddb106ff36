// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/host/host.h"

#include <strings.h>

#include <algorithm>

// Matches board file names without regard to ASCII case, and compares located files and refusals;
// MatchAmong takes its candidates from NamesAmong.
std::vector<std::string> NamesAmong(std::string_view lowerName,
                                    const std::vector<std::string>& names) {
  // strcasecmp needs a terminating null, which a string_view does not promise.
  const std::string wanted(lowerName);
  std::vector<std::string> found;
  for (const std::string& name : names) {
    if (strcasecmp(name.c_str(), wanted.c_str()) == 0) found.push_back(name);
  }
  // unique drops only adjacent equals, so sorting comes first; "A.DAT" then precedes "a.dat" and
  // is MatchAmong's pick.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::string MatchAmong(std::string_view lowerName, const std::vector<std::string>& names) {
  if (lowerName.find('/') != std::string_view::npos) return std::string(lowerName);
  std::vector<std::string> found = NamesAmong(lowerName, names);
  if (!found.empty()) return found.front();
  std::string upper(lowerName);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool SameFile(const Location& a, const Location& b) {
  // Missing files keep default, equal ids, so identity counts only when both exist.
  if (a.exists && b.exists && a.file == b.file) return true;
  return a.directory == b.directory && a.base == b.base;
}

bool RefusedByLinkRule(const Status& status) {
  // Only code and cause are compared, so a refusal matches whichever link it concerns.
  for (const Status* refusal : {&kForeignLink, &kSharedLink, &kLinkInOpenDirectory})
    if (status.code() == refusal->code() && status.cause() == refusal->cause()) return true;
  return false;
}
