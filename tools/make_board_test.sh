#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# make_board's command line: --help answers on standard output and writes nothing; a bad
# command line gets the usage on standard error, exit code 2, and nothing written; a good
# one writes the board it asks for, its files in the areas its layout says.
#
#   make_board_test.sh MAKE_BOARD
set -u
make_board=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kit-make-board-test-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
usage="usage: make_board DIR [--files N] [--areas K] [--layout spread|random|clustered] [--no-phone]"
failures=0

# check CODE USAGE_ON FILES ARGUMENTS...: make_board run with ARGUMENTS in an empty directory
# ends with CODE, prints the usage on USAGE_ON (stdout, stderr or neither) and nothing else,
# and leaves FILES ("path size" pairs, sorted; "-" for none).
check() {
  want_code=$1 usage_on=$2 want_files=$3
  shift 3
  dir="$work/run"
  rm -rf "$dir" && mkdir "$dir"
  (cd "$dir" && "$make_board" "$@" >"$work/out" 2>"$work/err")
  code=$?
  files=$(cd "$dir" && find . -type f -printf '%P %s\n' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
  want_out="" want_err=""
  [ "$usage_on" = stdout ] && want_out=$usage
  [ "$usage_on" = stderr ] && want_err=$usage
  problem=""
  [ "$code" = "$want_code" ] || problem="$problem exit code $code;"
  [ "$(cat "$work/out")" = "$want_out" ] || problem="$problem standard output: $(cat "$work/out");"
  [ "$(cat "$work/err")" = "$want_err" ] || problem="$problem standard error: $(cat "$work/err");"
  [ "$files" = "${want_files#-}" ] || problem="$problem files: ${files:-none};"
  if [ -n "$problem" ]; then
    echo "FAILED: make_board $*:$problem" >&2
    failures=$((failures + 1))
  fi
}

board="b/CONFIGWC.BBS 5325 b/FILEINFO.DAT 1944 b/PHONE.DAT 11"
#     code usage  files                                     arguments
check 0    stdout -                                         --help
check 0    stdout -                                         -h
check 0    stdout -                                         b --files 3 --help
check 2    stderr -
check 2    stderr -                                         --files 3
check 2    stderr -                                         b --verbose
check 2    stderr -                                         --verbose b
check 2    stderr -                                         b --files
check 2    stderr -                                         b --files many
check 2    stderr -                                         b --files -1
check 2    stderr -                                         b --areas 0
check 2    stderr -                                         b --areas 27
check 2    stderr -                                         b c
check 2    stderr -                                         b --layout
check 2    stderr -                                         b --layout sorted
check 2    stderr -                                         b --layout Random
check 0    none   "$board"                                  b
check 0    none   "$board"                                  --areas 26 b
check 0    none   "b/CONFIGWC.BBS 5325 b/FILEINFO.DAT 486"  b --files 3 --no-phone
check 0    none   "b/CONFIGWC.BBS 5325 b/FILEINFO.DAT 0"    --no-phone --files 0 b
check 0    none   "b/CONFIGWC.BBS 5325 b/FILEINFO.DAT 1944" --no-phone b --layout random

# layout LAYOUT LETTERS: a board of 8 files in 3 areas with LAYOUT has its files in the areas
# of LETTERS, in FILEINFO.DAT's order (the area letter is the character at offset 149 of each
# 162-byte record).
layout() {
  dir="$work/layout"
  rm -rf "$dir"
  "$make_board" "$dir" --files 8 --areas 3 --layout "$1" || failures=$((failures + 1))
  letters=""
  for i in 0 1 2 3 4 5 6 7; do
    letters="$letters$(dd if="$dir/FILEINFO.DAT" bs=1 skip=$((i * 162 + 149)) count=1 2>/dev/null)"
  done
  if [ "$letters" != "$2" ]; then
    echo "FAILED: make_board --layout $1: areas $letters, not $2" >&2
    failures=$((failures + 1))
  fi
}
layout spread ABCABCAB
layout clustered AAABBBCC
# The random draw is make_board's own, so it is the same on every run and every machine.
layout random CBACACAA

[ "$failures" -eq 0 ]
