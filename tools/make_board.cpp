// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// make_board: writes a made-up board (FILEINFO.DAT, CONFIGWC.BBS, PHONE.DAT) into a directory,
// for trying filelist out and for measuring it. `make_board --help` lists the options and their
// defaults; a command line it refuses gets the reason on standard error and exit code 2, by the
// GNU conventions the kit's programs follow.
//
// The layout says which area each file is in, the rest of every record being the same:
// spread, the areas in turn (A, B, C, A, B, C, ...); random, an area drawn for each file, the
// same draw on every run and machine; clustered, each area's files one after another (all of
// A, then all of B, ...).
#include <getopt.h>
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

constexpr const char* kHelp =
    "Usage: make_board DIR [OPTION]...\n"
    "\n"
    "Writes a made-up board into the directory DIR, made when it is missing:\n"
    "FILEINFO.DAT, CONFIGWC.BBS and PHONE.DAT of \"Harbour Lights BBS\", for trying\n"
    "filelist out and for measuring it. Files of those names in DIR are replaced.\n"
    "\n"
    "      --files=N        N files in FILEINFO.DAT, 0 or more (default: 12)\n"
    "      --areas=K        K areas, A and on, 1 to 26 (default: 3)\n"
    "      --layout=LAYOUT  which area each file is in (default: spread):\n"
    "                         spread     the areas in turn: A, B, C, A, B, C, ...\n"
    "                         random     an area drawn for each file, the same on\n"
    "                                    every run and machine\n"
    "                         clustered  each area's files one after another\n"
    "      --no-phone       write no PHONE.DAT (default: PHONE.DAT holds 5550142368)\n"
    "  -h, --help           show this help and exit\n"
    "\n"
    "Exit status: 0 the board was written; 1 it could not be written; 2 a bad\n"
    "argument.\n";

// The most areas a board has: one for each letter, A to Z.
constexpr long kMostAreas = 26;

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

// A command line make_board cannot follow: "make_board: PROBLEM" and a hint on standard
// error, exit code 2, as the kit's programs answer one.
int Refuse(const std::string& problem) {
  std::fprintf(stderr, "make_board: %s\nTry 'make_board --help'.\n", problem.c_str());
  return 2;
}

// What is wrong with `text` as a whole decimal number ("not a whole number", "too large a
// number"), or nullptr when it is one, then in `value`.
const char* NumberProblem(const char* text, long& value) {
  const char* digits = text[0] == '-' ? text + 1 : text;
  if (*digits == '\0' || std::strspn(digits, "0123456789") != std::strlen(digits))
    return "not a whole number";
  errno = 0;
  value = std::strtol(text, nullptr, 10);
  return errno == ERANGE && value > 0 ? "too large a number" : nullptr;
}

// The options, as getopt_long reads them: the long names, and -h for --help.
enum { kFiles = 256, kAreas, kLayout, kNoPhone };
const option kOptions[] = {{"files", required_argument, nullptr, kFiles},
                           {"areas", required_argument, nullptr, kAreas},
                           {"layout", required_argument, nullptr, kLayout},
                           {"no-phone", no_argument, nullptr, kNoPhone},
                           {"help", no_argument, nullptr, 'h'},
                           {nullptr, 0, nullptr, 0}};

// "--files": the option of getopt_long's code `code` by its long name ("-x" for a short option
// it does not know).
std::string Name(int code) {
  for (const option* row = kOptions; row->name; ++row)
    if (row->val == code) return std::string("--") + row->name;
  return std::string("-") + static_cast<char>(code);
}

// "--files=N": an option that needs a value as the help writes it.
std::string WithValue(int code) {
  return Name(code) + (code == kLayout ? "=LAYOUT" : code == kAreas ? "=K" : "=N");
}

}  // namespace

int main(int argc, char** argv) {
  long files = 12, areas = 3;
  bool phone = true;
  Layout layout = Layout::kSpread;

  opterr = 0;  // the messages are make_board's own; the leading ':' tells a missing value apart
  for (;;) {
    int code = getopt_long(argc, argv, ":h", kOptions, nullptr);
    if (code == -1) break;
    const std::string word = argv[optind - 1];
    // The option and its value, as a refusal of the value names them: "--areas 27".
    const std::string given = Name(code) + " " + (optarg ? optarg : "");
    std::string problem;
    const char* number = nullptr;
    if (optarg && *optarg == '\0') {  // "--files=" gives no more of a value than "--files"
      optopt = code;
      code = ':';
    }
    switch (code) {
      case 'h':
        std::fputs(kHelp, stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
      case kFiles:
        number = NumberProblem(optarg, files);
        if (number)
          problem = given + ": " + number;
        else if (files < 0)
          problem = given + ": the number of files cannot be negative";
        break;
      case kAreas:
        number = NumberProblem(optarg, areas);
        if (number)
          problem = given + ": " + number;
        else if (areas < 1)
          problem = given + ": a board has at least one area";
        else if (areas > kMostAreas)
          problem = given + ": at most " + std::to_string(kMostAreas) +
                    " areas, one for each letter from A to Z";
        break;
      case kLayout:
        if (!ParseLayout(optarg, layout))
          problem = given + ": no such layout (spread, random or clustered)";
        break;
      case kNoPhone:
        phone = false;
        break;
      case ':':
        problem = "option '" + Name(optopt) + "' needs a value: " + WithValue(optopt);
        break;
      default:  // '?': an option unknown, or given a value it does not take
        if (optopt != 0 && word.starts_with("--"))
          problem = "option '" + Name(optopt) + "' takes no value";
        else if (optopt != 0)
          problem = "unknown option '" + Name(optopt) + "'";
        else
          problem = "unknown option '" + word + "'";
        break;
    }
    if (!problem.empty()) return Refuse(problem);
  }
  if (optind == argc) return Refuse("no board directory given: make_board DIR [OPTION]...");
  if (optind + 1 < argc)
    return Refuse(std::string("unexpected argument '") + argv[optind + 1] +
                  "': one board directory only");
  const std::string dir = argv[optind];
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "make_board: cannot make the directory %s: %s\n", dir.c_str(),
                 std::strerror(errno));
    return 1;
  }

  BoardConfig config;
  config.bbsName = "Harbour Lights BBS";
  config.sysopFirstName = "Ada";
  config.sysopLastName = "Marsh";
  config.areaCount = static_cast<int16_t>(areas);
  for (long n = 0; n < areas; ++n) config.areaNames.push_back(kAreaNames[n]);
  // The first file that could not be written, named in the report.
  std::string failed;
  auto written = [&failed](const std::string& path, bool ok) {
    if (!ok && failed.empty()) failed = path;
  };
  written(dir + "/CONFIGWC.BBS", WriteBytes(dir + "/CONFIGWC.BBS", EncodeConfig(config)));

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
  written(dir + "/FILEINFO.DAT", static_cast<bool>(out));
  if (phone) written(dir + "/PHONE.DAT", WriteBytes(dir + "/PHONE.DAT", EncodePhone("5550142368")));
  if (!failed.empty()) {
    std::fprintf(stderr, "make_board: could not write %s\n", failed.c_str());
    return 1;
  }
  return 0;
}
