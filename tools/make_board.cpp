// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// make_board: writes a made-up board (FILEINFO.DAT, CONFIGWC.BBS, PHONE.DAT) into a directory,
// for trying filelist out and for measuring it.
//
//   make_board DIR [--files N] [--areas K] [--layout spread|random|clustered] [--no-phone]
//   make_board --help
//
// The layout says which area each file is in, the rest of every record being the same:
// spread, the areas in turn (A, B, C, A, B, C, ...); random, an area drawn for each file, the
// same draw on every run and machine; clustered, each area's files one after another (all of
// A, then all of B, ...).
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "tools/board_writer.h"

namespace {

const char* kAreaNames[] = {
    "General Utilities",
    "Games",
    "Communications",
    "Graphics",
    "Music and Sound",
    "Programming",
    "Business",
    "Education",
    "Text Files",
    "Windows",
    "Archivers",
    "Virus Scanners",
    "Desktop Publishing",
    "Databases",
    "Spreadsheets",
    "Word Processing",
    "Printer Tools",
    "Disk Tools",
    "Memory Tools",
    "Screen Savers",
    "Fonts",
    "Home and Hobby",
    "Science",
    "Astronomy",
    "Ham Radio",
    "Miscellaneous",
};
const char* kWords[] = {"Handy", "Fast",   "Tiny",   "Classic", "Shareware",  "Freeware",
                        "Menu",  "Editor", "Viewer", "Utility", "Collection", "Toolkit"};

constexpr const char* kUsage =
    "usage: make_board DIR [--files N] [--areas K] [--layout spread|random|clustered] "
    "[--no-phone]\n";

enum class Layout { kSpread, kRandom, kClustered };

// The layout named `name`, or false.
bool ParseLayout(std::string_view name, Layout& layout) {
  if (name == "spread") {
    layout = Layout::kSpread;
  } else if (name == "random") {
    layout = Layout::kRandom;
  } else if (name == "clustered") {
    layout = Layout::kClustered;
  } else {
    return false;
  }
  return true;
}

// The numbers of the random layout: a generator of its own (splitmix64), so that a board is
// the same whatever the standard library's distributions do.
uint64_t NextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// The area (0 to areas - 1) of file i of `files`.
long AreaOf(Layout layout, long i, long files, long areas, uint64_t& random) {
  switch (layout) {
    case Layout::kRandom:
      return static_cast<long>(NextRandom(random) % static_cast<uint64_t>(areas));
    case Layout::kClustered:
      // Evenly sized stretches, in the order of the areas.
      return static_cast<long>(static_cast<__int128>(i) * areas / files);
    case Layout::kSpread:
      break;
  }
  return i % areas;
}

// A bad command line: the usage on standard error, exit code 2.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// A whole decimal number from min to max, or false.
bool ParseCount(const char* text, long min, long max, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && errno == 0 && value >= min && value <= max;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  long files = 12, areas = 3;
  bool phone = true;
  Layout layout = Layout::kSpread;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!std::strcmp(arg, "--files")) {
      if (i + 1 >= argc || !ParseCount(argv[++i], 0, LONG_MAX, files)) return Usage();
    } else if (!std::strcmp(arg, "--areas")) {
      if (i + 1 >= argc || !ParseCount(argv[++i], 1, 26, areas)) return Usage();
    } else if (!std::strcmp(arg, "--layout")) {
      if (i + 1 >= argc || !ParseLayout(argv[++i], layout)) return Usage();
    } else if (!std::strcmp(arg, "--no-phone")) {
      phone = false;
    } else if (arg[0] == '-' || !dir.empty()) {
      return Usage();  // an unknown option, or a second directory
    } else {
      dir = arg;
    }
  }
  if (dir.empty()) return Usage();
  mkdir(dir.c_str(), 0777);

  BoardConfig config;
  config.bbsName = "Harbour Lights BBS";
  config.sysopFirstName = "Ada";
  config.sysopLastName = "Marsh";
  config.areaCount = static_cast<int16_t>(areas);
  for (long n = 0; n < areas; ++n) config.areaNames.push_back(kAreaNames[n]);
  bool ok = WriteBytes(dir + "/CONFIGWC.BBS", EncodeConfig(config));

  std::ofstream out(dir + "/FILEINFO.DAT", std::ios::binary | std::ios::trunc);
  uint64_t random = 1;
  for (long i = 0; i < files; ++i) {
    FileEntry entry;
    char name[16];
    std::snprintf(name, sizeof name, "FILE%04ld.ZIP", i % 10000);
    entry.fileName = name;
    char date[16];
    std::snprintf(date, sizeof date, "%02ld-%02ld-93", 1 + i % 12, 1 + i % 28);
    entry.fileDate = date;
    entry.description1 = std::string(kWords[i % 12]) + " " + kWords[(i / 12) % 12] + " for DOS";
    entry.description2 = i % 2 ? "  Version " + std::to_string(1 + i % 9) + ".0  " : "";
    entry.areaLetter =
        std::string(1, static_cast<char>('A' + AreaOf(layout, i, files, areas, random)));
    entry.downloads = static_cast<int16_t>((i * 37) % 2000);
    entry.fileSize = static_cast<int32_t>(1000 + (i * 7919) % 900000);
    std::string record = EncodeFileInfo(entry);
    out.write(record.data(), static_cast<std::streamsize>(record.size()));
  }
  out.close();
  ok = ok && static_cast<bool>(out);
  if (phone) ok = ok && WriteBytes(dir + "/PHONE.DAT", EncodePhone("5550142368"));
  if (!ok) {
    std::fprintf(stderr, "make_board: could not write the board in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
