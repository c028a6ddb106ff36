#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# make_board's command line: --help answers on standard output and writes nothing, and the
# defaults it names are those a board gets; a bad command line gets its reason and a hint on
# standard error, exit code 2, and nothing written; a good one writes the board it asks for,
# its files in the areas its layout says.
#
#   make_board_test.sh MAKE_BOARD
set -u
make_board=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kit-make-board-test-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

"$make_board" --help >"$work/help" 2>"$work/help.err" || fail "make_board --help ended with $?"
[ -s "$work/help.err" ] && fail "make_board --help wrote on standard error: $(cat "$work/help.err")"

# check CODE OUT FILES PROBLEM ARGUMENTS...: make_board run with ARGUMENTS in an empty
# directory ends with CODE, writes the help on standard output when OUT is help (else
# nothing), and leaves FILES ("path size" pairs, sorted; "-" for none). PROBLEM is the reason
# a refusal gives, "make_board: PROBLEM" followed by "Try 'make_board --help'." on standard
# error; "-": standard error stays empty.
check() {
  want_code=$1 out_is=$2 want_files=$3 problem=$4
  shift 4
  dir="$work/run"
  rm -rf "$dir" && mkdir "$dir"
  (cd "$dir" && "$make_board" "$@" >"$work/out" 2>"$work/err")
  code=$?
  files=$(cd "$dir" && find . -type f -printf '%P %s\n' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
  want_err=""
  [ "$problem" = - ] || want_err=$(printf "make_board: %s\nTry 'make_board --help'." "$problem")
  trouble=""
  [ "$code" = "$want_code" ] || trouble="$trouble exit code $code;"
  if [ "$out_is" = help ]; then
    cmp -s "$work/out" "$work/help" || trouble="$trouble standard output is not the help;"
  elif [ -s "$work/out" ]; then
    trouble="$trouble standard output: $(cat "$work/out");"
  fi
  [ "$(cat "$work/err")" = "$want_err" ] || trouble="$trouble standard error: $(cat "$work/err");"
  [ "$want_files" = - ] && want_files=""
  [ "$files" = "$want_files" ] || trouble="$trouble files: ${files:-none};"
  [ -z "$trouble" ] || fail "make_board $*:$trouble"
}

# One case a line: code|out|files|problem|arguments.
while IFS='|' read -r code out files problem arguments; do
  # shellcheck disable=SC2086
  eval "set -- $arguments"
  check "$code" "$out" "$files" "$problem" "$@"
done <<'CASES'
0|help|-|-|--help
0|help|-|-|-h
0|help|-|-|b --files 3 --help
2|none|-|no board directory given: make_board DIR [OPTION]...|
2|none|-|no board directory given: make_board DIR [OPTION]...|--files 3
2|none|-|unknown option '--verbose'|b --verbose
2|none|-|unknown option '--verbose'|--verbose b
2|none|-|unknown option '-x'|b -x
2|none|-|option '--no-phone' takes no value|b --no-phone=yes
2|none|-|option '--files' needs a value: --files=N|b --files
2|none|-|option '--files' needs a value: --files=N|b --files=
2|none|-|option '--layout' needs a value: --layout=LAYOUT|b --lay
2|none|-|--files many: not a whole number|b --files many
2|none|-|--files 3x: not a whole number|b --files=3x
2|none|-|--files -1: the number of files cannot be negative|b --files -1
2|none|-|--files 99999999999999999999: too large a number|b --files 99999999999999999999
2|none|-|--areas 0: a board has at least one area|b --areas 0
2|none|-|--areas 27: at most 26 areas, one for each letter from A to Z|b --areas 27
2|none|-|unexpected argument 'c': one board directory only|b c
2|none|-|--layout sorted: no such layout (spread, random or clustered)|b --layout sorted
2|none|-|--layout Random: no such layout (spread, random or clustered)|b --layout Random
0|none|b/CONFIGWC.BBS 5325 b/FILEINFO.DAT 1944 b/PHONE.DAT 11|-|b
0|none|b/CONFIGWC.BBS 5325 b/FILEINFO.DAT 1944 b/PHONE.DAT 11|-|--areas 26 b
0|none|b/CONFIGWC.BBS 5325 b/FILEINFO.DAT 486|-|b --files 3 --no-phone
0|none|b/CONFIGWC.BBS 5325 b/FILEINFO.DAT 0|-|--no-phone --files=0 b
0|none|b/CONFIGWC.BBS 5325 b/FILEINFO.DAT 1944|-|--no-phone b --layout random
0|none|-b/CONFIGWC.BBS 5325 -b/FILEINFO.DAT 1944 -b/PHONE.DAT 11|-|-- -b
CASES

# A directory that cannot be made: the reason, exit code 1.
"$make_board" "$work/missing/b" 2>"$work/err"
code=$?
[ "$code" = 1 ] || fail "make_board in a missing directory ended with $code"
[ "$(cat "$work/err")" = "make_board: cannot make the directory $work/missing/b: No such file or directory" ] ||
  fail "make_board in a missing directory said: $(cat "$work/err")"

# letters DIR: the area letter of each record of DIR's FILEINFO.DAT, in order (the character at
# offset 149 of each 162-byte record).
letters() {
  size=$(stat -c %s "$1/FILEINFO.DAT")
  i=0
  while [ $((i * 162)) -lt "$size" ]; do
    dd if="$1/FILEINFO.DAT" bs=1 skip=$((i * 162 + 149)) count=1 2>/dev/null
    i=$((i + 1))
  done
}

# The help names every option with its default, and a board written without options has them.
default() { sed -n "s/^ *--$1[= ].*(default: \\([^)]*\\)).*/\\1/p" "$work/help"; }
files=$(default files) areas=$(default areas) layout=$(default layout) phone=$(default no-phone)
for option in files areas layout no-phone; do
  [ -n "$(default $option)" ] || fail "make_board --help names no default for --$option"
done
grep -q '^  -h, --help  ' "$work/help" || fail "make_board --help does not list -h, --help"
dir="$work/defaults"
"$make_board" "$dir" || fail "make_board without options ended with $?"
[ "$(stat -c %s "$dir/FILEINFO.DAT")" = $((files * 162)) ] ||
  fail "a board of the defaults has not the $files files --help names"
layout_of_defaults=$(letters "$dir")
"$make_board" "$work/named" --files "$files" --areas "$areas" --layout "$layout" ||
  fail "make_board with the defaults named ended with $?"
[ "$(letters "$work/named")" = "$layout_of_defaults" ] ||
  fail "a board of the defaults is not one of $areas areas in the $layout layout"
[ "$(printf '%s' "$layout_of_defaults" | fold -w1 | sort -u | wc -l)" = "$areas" ] ||
  fail "a board of the defaults has not the $areas areas --help names"
[ "$phone" = "PHONE.DAT holds $(tail -c 10 "$dir/PHONE.DAT")" ] ||
  fail "--help says '$phone', PHONE.DAT holds $(tail -c 10 "$dir/PHONE.DAT")"

# layout LAYOUT LETTERS: a board of 8 files in 3 areas with LAYOUT has its files in the areas
# of LETTERS, in FILEINFO.DAT's order.
layout() {
  dir="$work/layout"
  rm -rf "$dir"
  "$make_board" "$dir" --files 8 --areas 3 --layout "$1" || failures=$((failures + 1))
  [ "$(letters "$dir")" = "$2" ] || fail "make_board --layout $1: areas $(letters "$dir"), not $2"
}
layout spread ABCABCAB
layout clustered AAABBBCC
# The random draw is make_board's own, so it is the same on every run and every machine.
layout random CBACACAA

[ "$failures" -eq 0 ]
