// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The forms of the list that the command line can ask for.
#include "filelist/forms/list_form.h"

namespace {

const ListFormKind kForms[] = {
    {.option = "utf8",
     .help = "also write the list to FILE as UTF-8 text, lines ending in LF",
     .make = MakeUtf8ListForm,
     .usualName = "list.txt"},
    {.option = "html",
     .help = "also write the list to FILE as an HTML page",
     .make = MakeHtmlListForm,
     .usualName = "list.html"},
    {.option = "json",
     .help = "also write the list to FILE as a JSON document",
     .make = MakeJsonListForm,
     .usualName = "list.json"},
    {.option = "zip",
     .help = "also write a ZIP archive to FILE, holding ZEVEZOD.DAT",
     .make = MakeZipListForm,
     .usualName = "list.zip"},
    {.option = "site",
     .help = "also write the list to DIR as a small web site",
     .make = nullptr,
     .usualName = "site",
     .valueName = "DIR",
     .makeInDirectory = MakeSiteListForm},
};

}  // namespace

std::span<const ListFormKind> ListForms() {
  return kForms;
}
