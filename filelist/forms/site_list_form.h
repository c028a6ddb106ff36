// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// --site DIR: the list as a small web site, a directory of self-contained pages that a phone
// opens as fast as a desktop, however large the board:
//
//   DIR/index.html       the board's name, phone, operator, the date and time of the run;
//                        every area with its number, letter, name, files and bytes, linked to
//                        its pages; the board's totals
//   DIR/area-N.html      area N's first page of files, then area-N-2.html, area-N-3.html ...:
//                        at most kFilesPerPage files and kMostPageBytes bytes each, with
//                        links to the index and the pages before and after, and the page's
//                        place in the area ("Files 1,001-2,000 of 7,692")
//
// The names depend on nothing but the area's number and the page's, so links from elsewhere
// keep working from run to run. The pages share the --html page's markup (page_markup.h).
// The directory is replaced as a whole (Host::BeginDirectoryReplacement): at every instant DIR
// holds the whole old site or the whole new one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/host/host.h"

inline constexpr int kFilesPerPage = 1000;
inline constexpr size_t kMostPageBytes = 512 * 1024;

// The name of page `page` (from 1) of area `area`: "area-3.html", "area-3-2.html".
std::string AreaPageName(int area, int page);

// A file named on the command line or by the board, with the name messages give it: the
// option ("--html") or the board file ("ZEVEZOD.DAT").
struct NamedLocation {
  std::string name;
  std::string path;  // the name it was given, from which the directories above it are found
  Location where;    // exists is false for a file not found
};

// Why `dir` cannot be the site's directory, or "": it must end in a name of its own (not "."
// or ".."), be a directory or name nothing yet, in a directory that is there, and may not be
// the board directory or one that holds it, a board file (under any case of its name, or
// through a link), another form's FILE, or hold one. `board` is the board directory located
// (Host::Locate of "."). Every comparison is by identity, through `host`'s walk.
std::string SiteDirectoryProblem(Host& host, const std::string& dir, const Location& board,
                                 const std::vector<NamedLocation>& boardFiles,
                                 const std::vector<NamedLocation>& formFiles);
