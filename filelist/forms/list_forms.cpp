// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The forms of the list that the command line can ask for.
#include <cstdio>

#include "filelist/forms/list_form.h"

namespace {

const ListFormKind kForms[] = {
    {"utf8", "also write the list to FILE as UTF-8 text, lines ending in LF", MakeUtf8ListForm},
    {"html", "also write the list to FILE as an HTML page", MakeHtmlListForm},
    {"json", "also write the list to FILE as a JSON document", MakeJsonListForm},
    {"zip", "also write a ZIP archive to FILE, holding ZEVEZOD.DAT", MakeZipListForm},
};

}  // namespace

std::span<const ListFormKind> ListForms() {
  return kForms;
}

std::string RunMoment(const ListHeader& header) {
  const int offset =
      header.utcOffsetMinutes < 0 ? -header.utcOffsetMinutes : header.utcOffsetMinutes;
  char moment[48];
  std::snprintf(moment, sizeof moment, "%04u-%02u-%02uT%02u:%02u:%02u%c%02d:%02d",
                static_cast<unsigned>(header.date.year), static_cast<unsigned>(header.date.month),
                static_cast<unsigned>(header.date.day), static_cast<unsigned>(header.time.hour),
                static_cast<unsigned>(header.time.minute),
                static_cast<unsigned>(header.time.second), header.utcOffsetMinutes < 0 ? '-' : '+',
                offset / 60, offset % 60);
  return moment;
}
