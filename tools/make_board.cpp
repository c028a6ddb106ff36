// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// make_board: writes a made-up board (FILEINFO.DAT, CONFIGWC.BBS, PHONE.DAT) into a directory,
// for trying filelist out and for measuring it.
//
//   make_board DIR [--files N] [--areas K] [--no-phone]
//   make_board --help
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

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

constexpr const char* kUsage = "usage: make_board DIR [--files N] [--areas K] [--no-phone]\n";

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
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!std::strcmp(arg, "--files")) {
      if (i + 1 >= argc || !ParseCount(argv[++i], 0, LONG_MAX, files)) return Usage();
    } else if (!std::strcmp(arg, "--areas")) {
      if (i + 1 >= argc || !ParseCount(argv[++i], 1, 26, areas)) return Usage();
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
    entry.areaLetter = std::string(1, static_cast<char>('A' + i % areas));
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
