#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# `make install` and `make uninstall`. The install is cmake's, with a record of what it put in
# place (packaging/install_record.cmake), kept in the build tree for each place installed to;
# the uninstall removes exactly that: the files, then the directories the install made that
# are now empty, deepest first.
#
#   make_install.sh install|uninstall BUILD_DIR PREFIX     DESTDIR from the environment
set -u
action=$1
build_dir=$2
prefix=$3
destination="${DESTDIR:-}$prefix"
key=$(printf '%s' "$destination" | md5sum | cut -c1-32)
record="$build_dir/install-record-$key.txt"

case $action in
  install)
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
