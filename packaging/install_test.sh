#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Installing the kit into a staging directory (DESTDIR), as a packager does: the programs and
# their pages land under the chosen prefix, nothing else is installed, and the installed
# programs work. Once with cmake --install, once each with the kit's `make install`, with and
# without PREFIX.
#
#   install_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
. "$source_dir/packaging/test_lib.sh"

# One case a line: how, the prefix given (default: none given), the prefix expected.
while read -r how prefix expected; do
  label="$how install, prefix $prefix"
  stage="$work/stage-$how-$(echo "$prefix" | tr / _)"
  case $how in
    cmake)
      DESTDIR=$stage cmake --install "$build_dir" --prefix "$prefix" >"$work/log" 2>&1
      ;;
    make)
      # A make of its own, not a part of the make that may be running these tests.
      set -- make -C "$source_dir" install BUILD="$build_dir" DESTDIR="$stage"
      [ "$prefix" = default ] || set -- "$@" PREFIX="$prefix"
      env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL "$@" >"$work/log" 2>&1
      ;;
  esac
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "$label: ended with status $status"
    cat "$work/log" >&2
    continue
  fi
  rel=${expected#/}
  expect_exactly "$label" "$stage" "$rel/bin/filelist" "$rel/bin/setphone" \
    "$rel/share/man/man1/filelist.1" "$rel/share/man/man1/setphone.1"
  expect_kit_works "$label" "$stage$expected/bin" "$stage$expected/share/man/man1" \
    "$source_dir" "$build_dir/bin/make_board"
  echo "$label: checked"
done <<CASES
cmake /usr /usr
make /opt/board-kit /opt/board-kit
make default /usr/local
CASES
[ "$failures" -eq 0 ]
