# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Shared by the install and package tests (sourced): a private work directory, failure
# reports, and the checks every installed copy of the kit must pass.

work=$(mktemp -d "${TMPDIR:-/tmp}/kit-install-test-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The regular files and links under $1, as paths relative to it, one a line, sorted.
installed_files() {
  (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
}

# expect_exactly CASE ROOT PATH...: ROOT holds these files (relative paths) and no others.
expect_exactly() {
  label=$1 root=$2
  shift 2
  want=$(for path in "$@"; do echo "$path"; done | LC_ALL=C sort)
  have=$(installed_files "$root")
  if [ "$have" != "$want" ]; then
    fail "$label: installed files differ"
    echo "  expected:" >&2
    echo "$want" | sed 's/^/    /' >&2
    echo "  found:" >&2
    echo "$have" | sed 's/^/    /' >&2
  fi
}

# expect_kit_works CASE BINDIR MANDIR SOURCE_DIR MAKE_BOARD: the programs in BINDIR are
# executable and do their work as an operator would have them do it, on a board written by
# MAKE_BOARD: setphone takes a number from a pipe, and filelist puts it in the header of the
# list it writes. The pages in MANDIR are the kit's own.
expect_kit_works() {
  label=$1 bindir=$2 mandir=$3 source=$4 make_board=$5
  for program in filelist setphone; do
    [ -x "$bindir/$program" ] || fail "$label: $bindir/$program is not executable"
    cmp -s "$mandir/$program.1" "$source/$program/$program.1" ||
      fail "$label: $mandir/$program.1 is not the kit's page"
  done

  board="$work/board-$(echo "$label" | tr -c 'A-Za-z0-9\n' '-')"
  rm -rf "$board"
  if ! "$make_board" "$board" --files 5 --areas 2 --no-phone; then
    fail "$label: make_board could not write a board"
    return
  fi
  (cd "$board" && printf 8675309123 | env -u COMSPEC "$bindir/setphone" >setphone.out)
  status=$?
  [ "$status" -eq 0 ] || fail "$label: setphone ended with status $status"
  printf '\0018675309123' | cmp -s - "$board/PHONE.DAT" ||
    fail "$label: setphone did not store the number in PHONE.DAT"

  (cd "$board" && env -u COMSPEC "$bindir/filelist" >filelist.out)
  status=$?
  [ "$status" -eq 0 ] || fail "$label: filelist ended with status $status"
  list="$board/ZEVEZOD.DAT"
  if ! [ -f "$list" ]; then
    fail "$label: filelist wrote no ZEVEZOD.DAT"
    return
  fi
  grep -q 'Phone: (867) 530-9123' "$list" || fail "$label: the list has not the stored number"
  [ "$(tail -n 1 "$list")" = "$(printf 'total: 5\r')" ] ||
    fail "$label: the list does not end with its total of 5 files"
}
