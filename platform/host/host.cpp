// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/host/host.h"

#include <strings.h>

std::string MatchAmong(std::string_view lowerName, const std::vector<std::string>& names) {
  const std::string wanted(lowerName);
  std::string best;
  for (const std::string& name : names) {
    if (name == wanted) return wanted;
    if (strcasecmp(name.c_str(), wanted.c_str()) != 0) continue;
    if (best.empty() || name < best) best = name;
  }
  return best.empty() ? wanted : best;
}
