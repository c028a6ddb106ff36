// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// filelist's command line in this process: each form's option asks for that form and no
// other, wherever the rows of other options stand in the table. The real program answering
// it is tested with the forms (filelist/forms/form_options_test.cpp).
#include "filelist/list_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The forms `arguments` ask for against `table`, each "SPELLING=KIND:FILE", or the problem.
std::string Requested(const std::vector<Option>& table, const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"filelist"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data(), table);
  if (line.action != CommandLine::Action::kRun) return "not run: " + line.problem;
  std::vector<std::string> spellings;
  std::string problem;
  const std::vector<FormRequest> requests = FormRequests(line, spellings, problem);
  if (!problem.empty()) return "problem: " + problem;
  std::string asked;
  for (size_t i = 0; i < requests.size(); ++i)
    asked += (asked.empty() ? "" : " ") + spellings[i] + "=" + requests[i].kind->option + ":" +
             requests[i].fileName;
  return asked;
}

TEST(ListOptions, EveryFormsOptionAsksForThatForm) {
  for (const ListFormKind& form : ListForms()) {
    SCOPED_TRACE(form.option);
    const std::string option = std::string("--") + form.option;
    EXPECT_EQ(Requested(ListOptions(), {"-q", option, "list"}),
              option + "=" + form.option + ":list");
    EXPECT_EQ(Requested(ListOptions(), {option + "=a", option, "b"}),
              "problem: option '" + option + "' given twice");
  }
}

// A row added to the table anywhere (a program-wide option such as --wait) moves the forms'
// rows, and each form's option still asks for that form.
TEST(ListOptions, ARowAddedBeforeTheFormsMovesNoFormsOption) {
  const Option wait{'w', "wait", "SECONDS", "wait for the board"};
  const std::vector<std::string> arguments = {"--zip",        "a.zip", "-w",    "5",
                                              "--utf8=b.txt", "--js",  "c.json"};
  const std::string asked = "--utf8=utf8:b.txt --json=json:c.json --zip=zip:a.zip";
  const std::vector<Option> listOptions = ListOptions();
  for (size_t at = 0; at <= listOptions.size(); ++at) {
    SCOPED_TRACE("the new row at " + std::to_string(at));
    std::vector<Option> table = listOptions;
    table.insert(table.begin() + static_cast<std::ptrdiff_t>(at), wait);
    EXPECT_EQ(Requested(table, arguments), asked);
    EXPECT_EQ(Requested(table, {"-w", "5"}), "") << "an option that is no form's asks for none";
  }
}

}  // namespace
