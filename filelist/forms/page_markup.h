// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The markup the list's web pages share, the --html page and the pages of --site alike: the
// head (character set, viewport, schemes, a description, an icon of its own, the style), the
// header's facts, the tables of files and the texts of counts and sizes. Every page is
// self-contained: the style is inline, the icon a data: URL, and nothing is fetched from
// elsewhere; every text from the board goes through FormText's HTML escaping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/short_text.h"
#include "filelist/forms/form_text.h"
#include "filelist/forms/list_form.h"

// The most bytes one file's row of a table takes: every character of its texts at its
// longest escape ("&quot;"), both numbers at their longest, and the row's markup.
inline constexpr size_t kMostRowBytes = 720;

// Counts and sizes as the pages say them: "1 file", "7692 files", "No files" (FilesText), and
// numbers grouped by thousands, "12,884,901,882" (Grouped).
std::string FilesText(int64_t count);
std::string Grouped(int64_t value);

// The board's or an area's name as a title or heading shows it, escaped: a name that is
// empty, or only blanks, is "Download list" or "File area N".
std::string BoardNameHtml(const ShortText& name);
std::string AreaNameHtml(const AreaHeading& area);

// A page's head, from the document type to the opening of its body: `titleHtml` (escaped
// already) as its title, then room for its description, known only once its files are
// counted, then the icon and the style (`moreStyle` adds rules for the page's own markup).
// Returns where the room is, for FillDescription.
uint64_t WritePageHead(FormText& text, std::string_view titleHtml, size_t descriptionRoom,
                       std::string_view moreStyle = "");
// The bytes the room for a description of `descriptionHtml` (at its longest) needs.
size_t DescriptionRoom(size_t descriptionHtml);
// The description element for a room of `room` bytes, blanks after it up to its end.
std::string DescriptionElement(std::string_view descriptionHtml, size_t room);
// The room's size for a description that ends in a file count: the longest count there is.
inline constexpr size_t kMostCountText = 13;  // "2,147,483,647"

// The header's facts as a description list: the phone, which never breaks inside, the
// operator, the date and time of the run.
void WriteFacts(FormText& text, const ListHeader& header);

// A table of files: its start with the column headers, one row per file, its end.
void WriteTableStart(FormText& text);
void WriteFileRow(FormText& text, const ListedFile& file);
void WriteTableEnd(FormText& text);

// "2 files, 3,456 bytes"; "No files".
void WriteFilesAndBytes(FormText& text, int64_t count, int64_t bytes);
