#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Every C++ source and header of the kit as clang-format wants it (the .clang-format at the
# top). The layout clang-format makes differs between its major versions: this check holds
# the sources to version 14, Debian 12's, and is skipped (77) with any other.
#
#   format_test.sh SOURCE_DIR
set -u
source_dir=$1
format=$(command -v clang-format-14 || command -v clang-format) || {
  echo "clang-format not found: skipped" >&2
  exit 77
}
case $("$format" --version) in
  *" version 14."*) ;;
  *) echo "$("$format" --version): not version 14, skipped" >&2; exit 77 ;;
esac
cd "$source_dir" || exit 1
files=$(find board cmake filelist fuzz platform screenutil setphone testing tools bench \
  -name '*.cpp' -o -name '*.h' | sort)
# shellcheck disable=SC2086
"$format" --dry-run --Werror $files >/dev/null 2>&1 && exit 0
# One line per file that would change, and the change itself.
status=0
for file in $files; do
  if ! "$format" --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "not formatted: $file (clang-format -i $file)"
    "$format" "$file" | diff -u "$file" - | head -n 20
    status=1
  fi
done
exit $status
