#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# `sudo make install` and `sudo make uninstall` in a build tree of the user's leave nothing of
# root's in it, so that the user's own targets work after them as before: `make package`, which
# rewrites cmake's install_manifest.txt, and `make install` to a staging directory, which also
# rewrites the pages made for the prefix and the record. Once on a tree the user built first,
# once on a tree a first `sudo make install` made in the user's directory.
#
# Root is whoever runs the test; the user is nobody, whose trees are in a directory of its
# own. Without root, or without setpriv to be nobody, there is no such install to try: the
# test is skipped (exit code 77).
#
#   root_install_test.sh SOURCE_DIR
set -u
source_dir=$1
. "$source_dir/packaging/test_lib.sh"

if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
  echo "skipped: an install as root needs the test run as root, with setpriv and a user nobody"
  exit 77
fi
user_run="setpriv --reuid=$(id -u nobody) --regid=$(id -g nobody) --clear-groups"
if ! $user_run test -r "$source_dir/Makefile"; then
  echo "skipped: nobody may not read $source_dir"
  exit 77
fi
chmod 711 "$work"
home="$work/home"
mkdir "$home" && chown "$(id -u nobody):$(id -g nobody)" "$home" || exit 1
stage="$work/stage"

# root_owned CASE WHEN: nothing in the tree is root's after WHEN.
root_owned() {
  left=$(find "$build_dir" -user 0 | sed "s|^$build_dir/||" | LC_ALL=C sort)
  [ -z "$left" ] || fail "$1: after $2 these are root's in the tree: $(echo $left)"
}

# as WHO CASE WHAT ARGUMENTS...: the kit's make with ARGUMENTS, as the user or as root; WHAT,
# what it does, is named when it fails.
as() {
  who=$1 label=$2 what=$3
  shift 3
  run_as=""
  [ "$who" = user ] && run_as=$user_run
  kit_make "$@" && return 0
  fail "$label: $what as $who ended with status $?"
  cat "$work/log" >&2
  return 1
}

# One case a line: what the user did before root's install.
while read -r before; do
  label="root's install in a tree $before"
  build_dir="$home/build-$before"
  case $before in
    built) as user "$label" "make" || continue ;;
    new) ;;
  esac

  rm -rf "$stage"
  as root "$label" "make install" install DESTDIR="$stage" || continue
  [ -x "$stage/usr/local/bin/filelist" ] || fail "$label: make install put no filelist in place"
  root_owned "$label" "make install"
  as root "$label" "make uninstall" uninstall DESTDIR="$stage"
  [ ! -e "$stage" ] || fail "$label: make uninstall left $stage"
  root_owned "$label" "make uninstall"

  rm -f "$build_dir"/board-kit_*.deb
  as user "$label" "make package" package KIT_PACKAGE_MAINTAINER="$package_maintainer"
  set -- "$build_dir"/board-kit_*.deb
  [ -f "$1" ] || fail "$label: the user's make package wrote no package"
  user_stage="$home/stage-$before"
  as user "$label" "make install to a staging directory" install DESTDIR="$user_stage" &&
    as user "$label" "make uninstall from a staging directory" uninstall DESTDIR="$user_stage"
  echo "$label: checked"
done <<CASES
built
new
CASES
[ "$failures" -eq 0 ]
