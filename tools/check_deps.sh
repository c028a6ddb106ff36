#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Makes sure the Debian packages a task needs are installed. As root it installs what is
# missing with apt-get; otherwise it names the command to run and stops.
#
#   check_deps.sh [GROUP...]     the packages of each GROUP; without one, build
#
#   build    the two programs and their manual pages: make, make install
#   package  what make package needs besides: make package asks for build package
#   test     what the tests need besides: make test asks for build package test
#   bench    what make bench needs besides build: gnuplot, which draws its picture
#   clang    Debian's clang 16 and its runtime libraries (libFuzzer and the sanitizers
#            among them): make fuzz, and make sanitize and make soak with clang
#   tidy     clang-tidy of the same clang, and its parallel runner: make tidy
#
# A package a task needs goes in its group: need_command when one of its commands shows it
# is there, need_file for a file of it, need_package for the package itself.
missing=""
need_command() { command -v "$1" >/dev/null 2>&1 || missing="$missing $2"; }
need_file() { [ -e "$1" ] || missing="$missing $2"; }
need_package() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed' || missing="$missing $1"
}

for group in "${@:-build}"; do
  case $group in
    build)
      need_command cmake cmake
      need_command g++ g++
      need_command make make
      # What a terminal can do comes from terminfo, through ncurses' tinfo library and its
      # header.
      need_file /usr/include/term.h libncurses-dev
      # filelist's other forms of the list: zlib deflates the ZIP archive, RapidJSON (headers
      # only) writes the JSON document.
      need_file /usr/include/zlib.h zlib1g-dev
      need_file /usr/include/rapidjson/writer.h rapidjson-dev
      # The benchmark sets the ZIP archive against gzip compressing the same list.
      need_command gzip gzip
      ;;
    package)
      # cpack picks the programs out of the package's files with file and has
      # dpkg-shlibdeps work out their dependencies.
      need_command dpkg-shlibdeps dpkg-dev
      need_command file file
      ;;
    test)
      need_file /usr/include/gtest/gtest.h libgtest-dev
      need_command tmux tmux
      # One test holds the sources to clang-format's layout.
      need_command clang-format clang-format
      # The manual pages' test formats them with groff.
      need_command groff groff-base
      # The licence of every file, the package and the hardening of the programs.
      need_command reuse reuse
      need_command lintian lintian
      need_command hardening-check devscripts
      # The tests of the new list's access control list set and read ACLs with setfacl and
      # getfacl, and play another user's part with setpriv.
      need_command setfacl acl
      need_command setpriv util-linux
      # The terminal tests compile a terminfo entry with tic, make a Latin-1 locale with
      # localedef from the locales package's sources, and replay what the programs send in
      # pyte.
      need_command tic ncurses-bin
      need_command localedef libc-bin
      need_file /usr/share/i18n/locales/en_US locales
      /usr/bin/python3 -c 'import pyte' >/dev/null 2>&1 || missing="$missing python3-pyte"
      # The list's other forms read back as the world reads them: tidy and html5lib (through
      # Debian's own Python) check the page, headless Chromium loads it, unzip tests the
      # archive.
      need_command tidy tidy
      need_file /usr/bin/python3 python3
      need_package python3-html5lib
      need_command chromium chromium
      need_command unzip unzip
      # ... and 7-Zip and libarchive's bsdtar read it too, as other unzippers do.
      need_command 7zz 7zip
      need_command bsdtar libarchive-tools
      # The web pages are checked as web developers check theirs: the Nu Html Checker on
      # Java, axe-core in Chromium driven by puppeteer-core on Node.js (the npm packages
      # themselves: tools/web_tools.sh).
      need_command java default-jre-headless
      need_command node nodejs
      need_command npm npm
      ;;
    bench)
      need_command gnuplot gnuplot-nox
      ;;
    clang)
      need_command clang++-16 clang-16
      need_package libclang-rt-16-dev
      ;;
    tidy)
      # clang-tidy-16 and run-clang-tidy-16, which runs it over the compile commands in parallel.
      need_command run-clang-tidy-16 clang-tidy-16
      ;;
    *)
      echo "check_deps.sh: no group $group (build, package, test, bench, clang, tidy)" >&2
      exit 2
      ;;
  esac
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null && apt-get install -y -q $missing >/dev/null || {
    echo "apt-get could not install:$missing" >&2
    exit 1
  }
else
  echo "Missing packages:$missing" >&2
  echo "Install them with:  sudo apt-get update && sudo apt-get install -y$missing" >&2
  exit 1
fi
