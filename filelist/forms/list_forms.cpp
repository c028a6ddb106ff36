// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The forms of the list that the command line can ask for.
#include "filelist/forms/list_form.h"

namespace {

const ListFormKind kForms[] = {
    {"utf8", "also write the list to FILE as UTF-8 text, lines ending in LF", MakeUtf8ListForm},
    {"html", "also write the list to FILE as an HTML page", MakeHtmlListForm},
    {"json", "also write the list to FILE as a JSON document", MakeJsonListForm},
    {"zip", "also write a ZIP archive to FILE, holding ZEVEZOD.DAT", MakeZipListForm},
    {"site", "also write the list to DIR as a small web site", nullptr, MakeSiteListForm},
};

}  // namespace

std::span<const ListFormKind> ListForms() {
  return kForms;
}
