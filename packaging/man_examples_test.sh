#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# filelist(1) shows the same crontab lines and the same systemd units as the README, for the
# programs in /usr/local/bin as the README has them: what an operator copies from either runs
# the same. A line continued with a backslash counts as the one line it stands for (a unit
# file may continue its lines; a crontab may not, which the page says where it breaks one for
# width), and a run of blanks as one.
#
#   man_examples_test.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kit-man-examples-test-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# Each example as lines of text, "@@example" before each one.
readme_examples() { awk '/^```/ { open = !open; if (open) print "@@example"; next } open' "$1"; }
# roff's escapes in the page's examples written as the characters they stand for.
page_examples() {
  awk '/^\.EX/ { open = 1; print "@@example"; next } /^\.EE/ { open = 0 } open' "$1" |
    sed 's/\\-/-/g; s/\\(aq/'"'"'/g; s/\\(dq/"/g; s/\\&//g; s/\\%//g; s/\\e/\\/g' |
    sed 's|@KIT_BINDIR@|/usr/local/bin|g'
}
# The crontab lines ("cron: LINE") and the unit files ("unit NAME LINE-NUMBER: LINE") of the
# examples, sorted.
schedules() {
  awk '
    function example_done(   i, unit) {
      unit = ""
      if (n > 0 && text[1] ~ /^# \/etc\/systemd\/system\//) unit = substr(text[1], 23)
      for (i = 1; i <= n; i++) {
        if (unit != "") printf "unit %s %03d: %s\n", unit, i, text[i]
        else if (text[i] ~ /^[0-9*\/,-]+ [0-9*\/,-]+ [0-9*\/,-]+ [0-9*\/,-]+ [0-9*\/,-]+ /)
          print "cron: " text[i]
      }
      n = 0
    }
    /^@@example$/ { example_done(); next }
    # A line ending in a backslash goes on in the next one.
    sub(/\\$/, "") { line = line $0 " "; next }
    {
      line = line $0
      gsub(/[ \t]+/, " ", line)
      sub(/^ /, "", line)
      sub(/ $/, "", line)
      text[++n] = line
      line = ""
    }
    END { example_done() }
  ' | LC_ALL=C sort
}

readme_examples "$source_dir/README.md" | schedules >"$work/readme"
page_examples "$source_dir/filelist/filelist.1" | schedules >"$work/page"
status=0
for kind in cron unit; do
  if ! grep -q "^$kind" "$work/readme"; then
    echo "FAILED: README.md shows no $kind example, or this test no longer finds them" >&2
    status=1
  fi
done
if ! diff -u "$work/readme" "$work/page" >"$work/diff"; then
  echo "FAILED: filelist(1)'s crontab lines and systemd units (+) are not the README's (-):" >&2
  cat "$work/diff" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "filelist(1)'s crontab lines and systemd units are the README's"
exit $status
