# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Shared by the install and package tests (sourced): a private work directory, failure
# reports, and the checks every installed copy of the kit must pass.

work=$(mktemp -d "${TMPDIR:-/tmp}/kit-install-test-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
# The package's Maintainer is only what a test gives, never that of whoever runs the tests.
unset KIT_PACKAGE_MAINTAINER DEBFULLNAME DEBEMAIL

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# kit_make ARGUMENTS...: the kit's make on the build tree $build_dir, as it runs in the kit's
# directory $source_dir; a make of its own, not a part of the make that may be running these
# tests; its output in $work/log. $run_as, when set, is the command that runs it as another
# user (word-split).
kit_make() {
  ${run_as:-} env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL \
    make --no-print-directory -C "$source_dir" BUILD="$build_dir" "$@" >"$work/log" 2>&1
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

# A directory as a manual page writes it: hyphens and backslashes escaped.
roff_path() { printf '%s\n' "$1" | sed 's/\\/\\e/g; s/-/\\-/g'; }

# The text of a manual page, compressed or not (PAGE without the .gz).
page_text() {
  if [ -f "$1.gz" ]; then gzip -dc "$1.gz"; else cat "$1"; fi
}

# expect_page_names CASE PAGE SOURCE PROGRAM_DIR: the installed PAGE is the kit's page SOURCE
# made for programs installed in PROGRAM_DIR, and every path of a program it names is there.
# (The shell's variables are all global: these names are its own.)
expect_page_names() {
  page=$2 page_source=$3 program_dir=$4
  named=$(roff_path "$program_dir")
  if ! page_text "$page" >"$work/page" 2>/dev/null; then
    fail "$1: $page is not installed"
    return
  fi
  replacement=$(printf '%s\n' "$named" | sed 's/[\\&|]/\\&/g')
  sed "s|@KIT_BINDIR@|$replacement|g" "$page_source" | cmp -s - "$work/page" ||
    fail "$1: $page is not the kit's page for programs in $program_dir"
  grep -o '/[^ ="]*/\(filelist\|setphone\)\>' "$work/page" |
    while read -r path; do
      case $path in
        "$named/filelist" | "$named/setphone") ;;
        *) echo "$path" ;;
      esac
    done >"$work/wrong-paths"
  if [ -s "$work/wrong-paths" ]; then
    fail "$1: $page names $(tr '\n' ' ' <"$work/wrong-paths")instead of $named/"
  fi
}

# expect_kit_works CASE BINDIR MANDIR SOURCE_DIR MAKE_BOARD PROGRAM_DIR: the programs in
# BINDIR are executable and do their work as an operator would have them do it, on a board
# written by MAKE_BOARD: setphone takes a number from a pipe, and filelist puts it in the
# header of the list it writes. The pages in MANDIR (compressed or not) are the kit's own,
# naming the programs where they are installed, PROGRAM_DIR (BINDIR without DESTDIR).
expect_kit_works() {
  label=$1 bindir=$2 mandir=$3 source=$4 make_board=$5 program_dir=$6
  for program in filelist setphone; do
    [ -x "$bindir/$program" ] || fail "$label: $bindir/$program is not executable"
    expect_page_names "$label" "$mandir/$program.1" "$source/$program/$program.1" "$program_dir"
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

# build_package BUILD_DIR OUT_DIR: the package as `make package` builds it, with the Maintainer
# a distributor gives, and under a umask that would leave files group-writable; its path is
# printed. cpack's own temporary files stay in OUT_DIR.
package_maintainer="Board Kit Packager <packager@example.org>"
build_package() {
  (umask 002 && KIT_PACKAGE_MAINTAINER="$package_maintainer" cpack --config "$1/CPackConfig.cmake" -B "$2" -G DEB) >"$work/cpack.log" 2>&1
  status=$?
  set -- "$2"/board-kit_*.deb
  if [ "$status" -ne 0 ] || [ "$#" -ne 1 ] || ! [ -f "$1" ]; then
    cat "$work/cpack.log" >&2
    fail "cpack ended with status $status and wrote: $*"
    return 1
  fi
  echo "$1"
}
