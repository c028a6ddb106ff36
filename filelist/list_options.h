// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// filelist's command line: its table of options, and the forms of the list a command line
// asks for.
//
// A form's option is the row ListForms() (filelist/forms/list_form.h) has for it, and a given
// option is taken for a form by its name alone, never by where the row stands in the table:
// a new option goes anywhere in ListOptions(), a new form is a row of ListForms() only.
#pragma once

#include <string>
#include <vector>

#include "filelist/file_list.h"
#include "filelist/forms/list_form.h"
#include "platform/process/command_line.h"

// -q, --quiet: without a terminal, a run that built its list prints nothing.
extern const Option kQuietOption;

// filelist's options, in the order --help shows them: the directory, quiet, then one per form
// of the list (ListForms(), in its order), each taking the FILE to write it to (its
// valueName).
std::vector<Option> ListOptions();

// The form that `given` asks for, by the option's name; nullptr for an option that is no
// form's.
const ListFormKind* FormAskedFor(const CommandLine::Given& given);

// The forms asked for on `line`, in the order of ListForms(), each with the spelling it was
// asked for by in `spellings`. `problem` is set when one is asked for twice.
std::vector<FormRequest> FormRequests(const CommandLine& line, std::vector<std::string>& spellings,
                                      std::string& problem);
