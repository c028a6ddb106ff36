// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "filelist/list_options.h"

#include <cstring>

#include "platform/process/board_lock.h"

// Builds the option table and maps a parsed command line back to the requested forms, both from
// the rows of ListForms(), so a form's table row and its lookup share one name.
const Option kQuietOption{'q', "quiet", nullptr,
                          "without a terminal, print nothing when the list was built"};

std::vector<Option> ListOptions() {
  std::vector<Option> table = {kDirectoryOption, kQuietOption};
  for (const ListFormKind& form : ListForms())
    table.push_back({0, form.option, form.valueName, form.help});
  table.push_back(kWaitOption);
  return table;
}

const ListFormKind* FormAskedFor(const CommandLine::Given& given) {
  for (const ListFormKind& form : ListForms())
    if (std::strcmp(given.option->longName, form.option) == 0) return &form;
  return nullptr;
}

std::vector<FormRequest> FormRequests(const CommandLine& line, std::vector<std::string>& spellings,
                                      std::string& problem) {
  std::vector<FormRequest> requests;
  for (const ListFormKind& form : ListForms()) {
    int times = 0;
    for (const CommandLine::Given& given : line.given) {
      // Compares addresses, so ListForms() must hand out the same lasting rows on each call.
      if (FormAskedFor(given) != &form) continue;
      // With --zip a --zip b the second sets the problem; a third adds nothing, and an earlier
      // problem stays.
      if (++times == 2 && problem.empty()) problem = "option '" + given.spelling + "' given twice";
      // Only the first use is kept; both vectors grow together, so their indexes match if
      // spellings came in empty.
      if (times == 1) {
        requests.push_back({&form, given.value});
        spellings.push_back(given.spelling);
      }
    }
  }
  return requests;
}
