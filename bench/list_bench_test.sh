#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The list benchmark runs through on tiny boards (--quick): a row of figures for each layout,
# filelist's peak memory, a row for the list's other forms, the picture's data, the boards
# removed afterwards; and it refuses a layout it does not know. Its figures are not judged: a test on a busy machine
# cannot time anything.
#
#   list_bench_test.sh LIST_BENCH BIN_DIR
set -u
list_bench=$1 bin=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kit-list-bench-test-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
problems=""

"$list_bench" "$bin" "$work/boards" --quick --plot-data "$work/plot" >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 0 ] || problems="$problems
list_bench --quick ended with exit code $code: $(cat "$work/err")"
# | layout | records | list bytes | three times | two ratios | peak |
row='| 2,000 | 228,867 |( [0-9]+\.[0-9]{3} s \|){3}( [0-9]+\.[0-9]{2} \|){2} [0-9,]+ KiB \|$'
for layout in spread random clustered; do
  grep -Eq "^\| $layout $row" "$work/out" || problems="$problems
no figures for the $layout layout"
done
grep -Eq '^filelist peak RSS by board size: 2,000 records [0-9,]+ KiB' "$work/out" ||
  problems="$problems
no peak memory by board size"
# | records | list bytes | five times | a ratio | two times | a share | two times | a ratio |
# three peaks |
forms='^\| 2,000 \| 228,867 \|( [0-9]+\.[0-9]{3} s \|){5} [0-9]+\.[0-9]{2} \|'
forms="$forms"'( [0-9]+\.[0-9]{3} s \|){2} -?[0-9]+\.[0-9]{2} \|( [0-9]+\.[0-9]{3} s \|){2}'
forms="$forms"' [0-9]+\.[0-9]{2} \|( -?[0-9,]+ KiB \|){3}$'
grep -Eq "$forms" "$work/out" || problems="$problems
no figures for the list's other forms"
# The picture's data: a row for each series at the board's size.
for series in filelist 26-pass-floor one-pass-floor --utf8 --html --json --zip every-form \
  "forms'-floor" gzip-6; do
  grep -Eq -- "^$series 2000 [0-9]+\.[0-9]{4}$" "$work/plot" || problems="$problems
no $series row in the picture's data"
done
# | records | two times | a ratio | two peaks |
site='^\| 2,000 \|( [0-9]+\.[0-9]{3} s \|){2} [0-9]+\.[0-9]{2} \|( [0-9,]+ KiB \|){2}$'
grep -Eq "$site" "$work/out" || problems="$problems
no figures for the web site against the single page"
left=$(ls "$work/boards" 2>/dev/null)
[ -z "$left" ] || problems="$problems
boards left behind: $left"

"$list_bench" "$bin" "$work/boards" --layouts sorted 2>"$work/err"
code=$?
[ "$code" = 2 ] && grep -q '^usage: list_bench' "$work/err" || problems="$problems
an unknown layout: exit code $code, $(cat "$work/err")"

if [ -n "$problems" ]; then
  echo "FAILED:$problems" >&2
  echo "list_bench printed:" >&2
  cat "$work/out" >&2
  exit 1
fi
