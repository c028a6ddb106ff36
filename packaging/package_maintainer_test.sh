#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Where `make package` takes the package's Maintainer from: KIT_PACKAGE_MAINTAINER given to
# make, else the configured one, else DEBFULLNAME and DEBEMAIL in the environment as Debian's
# own tools take them. The package built names it; without one, or with one that is not
# "Name <address>", `make package` stops before it builds anything, and says why and nothing
# else (no error of cpack's after it). On a build tree of its own, which the first
# `make package` configures and the first package builds.
#
#   package_maintainer_test.sh SOURCE_DIR
set -u
source_dir=$1
. "$source_dir/packaging/test_lib.sh"
build_dir="$work/build"
hint="Give it as make package KIT_PACKAGE_MAINTAINER=\"Name <address>\", or set DEBFULLNAME and DEBEMAIL as for Debian's own tools."

# One case a line: KIT_PACKAGE_MAINTAINER|DEBFULLNAME|DEBEMAIL|the package's Maintainer, or
# "refused: " and the reason `make package` gives. An empty field is a variable not set.
while IFS='|' read -r kit full_name email want; do
  label="make package with KIT_PACKAGE_MAINTAINER '$kit', DEBFULLNAME '$full_name', DEBEMAIL '$email'"
  set -- package
  [ -z "$kit" ] || set -- "$@" KIT_PACKAGE_MAINTAINER="$kit"
  rm -f "$build_dir"/board-kit_*.deb
  (
    [ -z "$full_name" ] || export DEBFULLNAME="$full_name"
    [ -z "$email" ] || export DEBEMAIL="$email"
    kit_make "$@"
  )
  status=$?
  case $want in
    "refused: "*)
      # What make says of any recipe that fails is all there may be besides the reason.
      said=$(grep -v '^make: \*\*\* \[Makefile:[0-9]*: package\] Error 2$' "$work/log")
      expected=$(printf 'make package: %s\n%s' "${want#refused: }" "$hint")
      [ "$status" -ne 0 ] || fail "$label: succeeded"
      [ "$said" = "$expected" ] || fail "$label: said
$(cat "$work/log")
not
$expected"
      # Stopped before building: no package, and no program built for one (the refusals
      # come first, on a tree only configured).
      for path in "$build_dir"/board-kit_*.deb "$build_dir"/_CPack_Packages "$build_dir"/bin/*; do
        [ ! -e "$path" ] || fail "$label: left $path"
      done
      ;;
    *)
      set -- "$build_dir"/board-kit_*.deb
      if [ "$status" -ne 0 ] || ! [ -f "$1" ]; then
        fail "$label: ended with status $status and wrote $*"
        cat "$work/log" >&2
      else
        have=$(dpkg-deb --field "$1" Maintainer)
        [ "$have" = "$want" ] || fail "$label: the package's Maintainer is '$have', not '$want'"
      fi
      ;;
  esac
  echo "$label: checked"
done <<'CASES'
|||refused: the package needs a Maintainer, "Name <address>", and none is given
|Ada Marsh||refused: DEBFULLNAME (Ada Marsh) gives the package's Maintainer no address: set DEBEMAIL too
||ada@example.org|refused: DEBEMAIL (ada@example.org) gives the package's Maintainer no name: set DEBFULLNAME too
Ada Marsh|||refused: the package's Maintainer must be "Name <address>", not "Ada Marsh" (from KIT_PACKAGE_MAINTAINER)
|Ada Marsh|ada@example.org|Ada Marsh <ada@example.org>
||Ada Marsh <ada@example.org>|Ada Marsh <ada@example.org>
|Harbour Lights Sysop|Ada Marsh <ada@example.org>|Harbour Lights Sysop <ada@example.org>
Board Kit Packager <packager@example.org>|Ada Marsh|ada@example.org|Board Kit Packager <packager@example.org>
CASES

# Configured once for the tree, the Maintainer wins over DEBFULLNAME and DEBEMAIL, and loses
# to KIT_PACKAGE_MAINTAINER given to make.
cmake -S "$source_dir" -B "$build_dir" -DKIT_PACKAGE_MAINTAINER="Harbour Lights <sysop@example.org>" \
  >"$work/log" 2>&1 || fail "the tree could not be configured with a Maintainer"
for given in "" "Board Kit Packager <packager@example.org>"; do
  rm -f "$build_dir"/board-kit_*.deb
  set -- package
  [ -z "$given" ] || set -- "$@" KIT_PACKAGE_MAINTAINER="$given"
  (export DEBFULLNAME="Ada Marsh" DEBEMAIL=ada@example.org && kit_make "$@") ||
    fail "make package with a configured Maintainer ended with $?"
  set -- "$build_dir"/board-kit_*.deb
  have=$(dpkg-deb --field "$1" Maintainer 2>/dev/null)
  [ "$have" = "${given:-Harbour Lights <sysop@example.org>}" ] ||
    fail "the package's Maintainer is '$have' with '$given' given to make over the configured one"
done

# cpack run by hand, as a packager may, takes the Maintainer as `make package` does, and
# refuses for the same reason (in cmake's words, whose lines it breaks where it likes).
cmake -S "$source_dir" -B "$build_dir" -DKIT_PACKAGE_MAINTAINER= >"$work/log" 2>&1 ||
  fail "the tree could not be configured without a Maintainer"
for email in ada@example.org ""; do
  rm -f "$build_dir"/board-kit_*.deb
  (
    export DEBFULLNAME="Ada Marsh"
    [ -z "$email" ] || export DEBEMAIL="$email"
    cpack --config "$build_dir/CPackConfig.cmake" -B "$build_dir" -G DEB
  ) >"$work/log" 2>&1
  status=$?
  set -- "$build_dir"/board-kit_*.deb
  if [ -n "$email" ]; then
    have=$(dpkg-deb --field "$1" Maintainer 2>/dev/null)
    [ "$status" -eq 0 ] && [ "$have" = "Ada Marsh <ada@example.org>" ] ||
      fail "cpack with DEBFULLNAME and DEBEMAIL ended with $status, the Maintainer '$have'"
  elif [ "$status" -eq 0 ] || [ -e "$1" ] ||
    ! tr -s ' \n' '  ' <"$work/log" | grep -q "DEBFULLNAME (Ada Marsh) gives the package's Maintainer no address"; then
    fail "cpack with DEBFULLNAME alone did not refuse with the reason:
$(cat "$work/log")"
  fi
done

[ "$failures" -eq 0 ]
