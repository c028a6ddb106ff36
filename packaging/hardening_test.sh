#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The programs as built carry every protection hardening-check (Debian's devscripts) looks
# for: a position-independent executable, the stack protector, fortified C library calls,
# read-only relocations and immediate binding, and control-flow protection.
#
# Control-flow protection marks a program only when every object linked into it is marked,
# the C library's start-up files among them; where the system's are not (Debian 12's), no
# program built there is marked. It is asked of the kit's programs whenever a program of one
# line, built here with the same compiler and the flag, is marked.
#
#   hardening_test.sh CXX PROGRAM...
set -u
cxx=$1
shift
command -v hardening-check >/dev/null || {
  echo "hardening-check is not installed (tools/check_deps.sh test installs devscripts)" >&2
  exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/kit-hardening-test-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

echo 'int main() { return 0; }' >"$work/probe.cpp"
skip=""
if ! "$cxx" -fcf-protection -O2 -fPIE -pie "$work/probe.cpp" -o "$work/probe" 2>/dev/null ||
  ! hardening-check --nopie --nostackprotector --nofortify --norelro --nobindnow \
    "$work/probe" >/dev/null 2>&1; then
  echo "this system's C library start-up files have no control-flow marks: not asked for"
  skip=--nocfprotection
fi
hardening-check $skip "$@"
