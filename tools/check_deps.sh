#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Makes sure the packages the build and the tests need are installed. As root it installs
# what is missing with apt-get; otherwise it names the command to run and stops.
missing=""
need_command() { command -v "$1" >/dev/null 2>&1 || missing="$missing $2"; }
need_file() { [ -e "$1" ] || missing="$missing $2"; }
need_package() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed' || missing="$missing $1"
}

need_command cmake cmake
need_command g++ g++
need_command make make
need_command tmux tmux
# Tests that need a fixed clock preload libfaketime into the program themselves.
need_file "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)/faketime/libfaketime.so.1" libfaketime
# One test holds the sources to clang-format's layout.
need_command clang-format clang-format
need_file /usr/include/gtest/gtest.h libgtest-dev
# filelist's other forms of the list: zlib deflates the ZIP archive, RapidJSON (headers only)
# writes the JSON document.
need_file /usr/include/zlib.h zlib1g-dev
need_file /usr/include/rapidjson/writer.h rapidjson-dev
# The tests read the forms back as the world does: tidy and html5lib (through Debian's own
# Python) check the page, headless Chromium loads it, unzip tests the archive.
need_command tidy tidy
need_file /usr/bin/python3 python3
need_package python3-html5lib
need_command chromium chromium
need_command unzip unzip
# The manual pages' test formats them with groff. The package is built by cpack, which picks
# the programs out of its files with file and has dpkg-shlibdeps work out their dependencies.
need_command groff groff-base
need_command dpkg-shlibdeps dpkg-dev
need_command file file
# With the argument "clang" (make fuzz, and make sanitize with clang): Debian's clang 16 and
# its runtime libraries, libFuzzer and the sanitizers among them. make test needs neither.
if [ "${1:-}" = clang ]; then
  need_command clang++-16 clang-16
  need_package libclang-rt-16-dev
fi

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
