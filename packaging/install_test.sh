#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Installing the kit into a staging directory (DESTDIR), as a packager does: the programs and
# their pages land under the chosen prefix, nothing else is installed, the installed programs
# work and the pages name them where they are. Once with cmake --install, once each with the
# kit's `make install`, with and without PREFIX; `make uninstall` then removes exactly what
# `make install` put in place, with the directories it made, and nothing else.
#
#   install_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
. "$source_dir/packaging/test_lib.sh"

# One case a line: how, the prefix given (default: none given), the prefix expected, and
# what the staging directory holds before (none, or a file of another package).
while read -r how prefix expected before; do
  label="$how install, prefix $prefix, $before before"
  stage="$work/stage-$how-$(echo "$prefix-$before" | tr / _)"
  rel=${expected#/}
  other=""
  if [ "$before" != nothing ]; then
    other="$rel/$before"
    mkdir -p "$stage/$(dirname "$other")" && : >"$stage/$other"
  fi
  set -- DESTDIR="$stage"
  [ "$prefix" = default ] || set -- "$@" PREFIX="$prefix"
  case $how in
    cmake) DESTDIR=$stage cmake --install "$build_dir" --prefix "$prefix" >"$work/log" 2>&1 ;;
    make) kit_make install "$@" ;;
  esac
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "$label: ended with status $status"
    cat "$work/log" >&2
    continue
  fi
  expect_exactly "$label" "$stage" "$rel/bin/filelist" "$rel/bin/setphone" \
    "$rel/share/man/man1/filelist.1" "$rel/share/man/man1/setphone.1" $other
  expect_kit_works "$label" "$stage$expected/bin" "$stage$expected/share/man/man1" \
    "$source_dir" "$build_dir/bin/make_board" "$expected/bin"

  if [ "$how" = make ]; then
    # Installed twice, the second time over the first: still one install to remove.
    kit_make install "$@" || fail "$label: a second install ended with status $?"
    if ! kit_make uninstall "$@"; then
      fail "$label: make uninstall ended with status $?"
      cat "$work/log" >&2
    elif [ -z "$other" ]; then
      [ ! -e "$stage" ] || fail "$label: make uninstall left $(cd "$stage" && find . | tr '\n' ' ')"
    else
      left=$(cd "$stage" && find . | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
      want=$(d=$other; while [ "$d" != . ]; do echo "$d"; d=$(dirname "$d"); done |
        (echo .; cat) | LC_ALL=C sort | tr '\n' ' ')
      [ "$left" = "$want" ] || fail "$label: make uninstall left $left, not $want"
    fi
    # Nothing installed there now: nothing to remove, and it says so.
    if kit_make uninstall "$@"; then
      fail "$label: a second make uninstall succeeded"
    elif ! grep -q "holds no record of an install in $stage$expected; nothing was removed" \
      "$work/log"; then
      fail "$label: a second make uninstall did not say why it failed"
      cat "$work/log" >&2
    fi
  fi
  echo "$label: checked"
done <<CASES
cmake /usr /usr nothing
make /opt/board-kit /opt/board-kit nothing
make default /usr/local nothing
make default /usr/local bin/other-tool
CASES
[ "$failures" -eq 0 ]
