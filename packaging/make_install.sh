#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# `make install` and `make uninstall`. The install is cmake's, with a record of what it put in
# place (packaging/install_record.cmake), kept in the build tree for each place installed to;
# the uninstall removes exactly that: the files, then the directories the install made that
# are now empty, deepest first. The install first builds the two programs, when they are not
# built yet.
#
# Run as root on a build tree that is not root's (`sudo make install` in the user's tree),
# whatever root made or rewrote in the tree is the tree owner's again when it ends, however it
# ends: cmake's install_manifest.txt, the record, the pages made for the prefix, the dependency
# files a build rewrites, a whole tree a first `sudo make install` configured. Otherwise the
# user's next `make package`, install or build could not rewrite them.
#
#   make_install.sh install|uninstall BUILD_DIR PREFIX [JOBS]     DESTDIR from the environment
set -u
action=$1
build_dir=$2
prefix=$3
jobs=${4:-2}
destination="${DESTDIR:-}$prefix"
key=$(printf '%s' "$destination" | md5sum | cut -c1-32)
record="$build_dir/install-record-$key.txt"

# The tree's owner is the owner of BUILD_DIR, or, when that is root, of the directory it is in:
# a tree root made in the user's directory (a first `sudo make install` in a fresh checkout) is
# the user's. A tree of root's in a directory of root's stays as it is. Never a file that has a
# second link: that may be a file outside the tree.
hand_back() {
  [ "$(id -u)" -eq 0 ] && [ -d "$build_dir" ] || return 0
  owner=$(stat -c %u:%g -- "$build_dir")
  case $owner in 0:*) owner=$(stat -c %u:%g -- "$build_dir/..") ;; esac
  case $owner in 0:*) return 0 ;; esac
  find "$build_dir" -xdev -user 0 \( -type d -o -links 1 \) -exec chown -h "$owner" {} +
}
trap hand_back EXIT

case $action in
  install)
    cmake --build "$build_dir" -j "$jobs" --target filelist setphone || exit
    KIT_INSTALL_RECORD=$record DESTDIR="${DESTDIR:-}" cmake --install "$build_dir" --prefix "$prefix"
    ;;
  uninstall)
    if ! [ -f "$record" ]; then
      echo "make uninstall: $build_dir holds no record of an install in $destination;" \
        "nothing was removed" >&2
      exit 1
    fi
    status=0
    while IFS= read -r line; do
      case $line in "file "*) path=${line#file } ;; *) continue ;; esac
      if [ -e "$path" ] || [ -L "$path" ]; then
        rm -f -- "$path" && echo "-- Removed: $path" || status=1
      fi
    done <"$record"
    # Deepest first, so that a directory is empty once those it holds are gone.
    sed -n 's/^directory //p' "$record" | awk '{ print length($0) "\t" $0 }' | sort -rn |
      cut -f2- | while IFS= read -r path; do
        [ -d "$path" ] || continue
        if rmdir -- "$path" 2>/dev/null; then
          echo "-- Removed: $path/"
        else
          echo "-- Kept: $path/ (not empty)"
        fi
      done
    [ "$status" -eq 0 ] && rm -f -- "$record"
    exit $status
    ;;
  *)
    echo "make_install.sh: install or uninstall, not $action" >&2
    exit 2
    ;;
esac
