#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The programs and their pages build and install with cmake, make and the compiler alone: on
# a fresh build tree, with GoogleTest hidden, `make install` configures the tree without the
# tests, asks for no test package, builds the two programs and nothing else, and installs
# them and their pages; the whole tree then builds as well, with no test in it, and nothing
# built includes a GoogleTest header or links its library.
#
# GoogleTest is hidden in a mount namespace of the test's own (unshare), where its headers,
# libraries and CMake files are empty; a system that allows no such namespace builds with
# GoogleTest in sight, and the checks of what was built still hold.
#
#   build_without_tests_test.sh SOURCE_DIR CXX
set -u
source_dir=$1
cxx=$2

if [ -z "${KIT_GOOGLETEST_HIDDEN:-}" ] && unshare --mount --map-root-user true 2>/dev/null; then
  exec unshare --mount --map-root-user env KIT_GOOGLETEST_HIDDEN=1 sh "$0" "$@"
fi
. "$source_dir/packaging/test_lib.sh"

if [ -n "${KIT_GOOGLETEST_HIDDEN:-}" ]; then
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)
  : >"$work/empty"
  for dir in /usr/include/gtest /usr/include/gmock /usr/src/googletest /usr/src/gtest \
    "/usr/lib/$multiarch/cmake/GTest" /usr/local/include/gtest /usr/local/lib/cmake/GTest; do
    [ -d "$dir" ] && mount -t tmpfs none "$dir"
  done
  for file in "/usr/lib/$multiarch"/libg[tm]*.a "/usr/lib/$multiarch"/pkgconfig/g[tm]*.pc \
    /usr/local/lib/libg[tm]*.a; do
    [ -f "$file" ] && mount --bind "$work/empty" "$file"
  done
  if echo '#include <gtest/gtest.h>' | "$cxx" -E -x c++ - >/dev/null 2>&1; then
    fail "GoogleTest's header is still found in the namespace that hides it"
    exit 1
  fi
  echo "GoogleTest hidden"
else
  echo "no mount namespace to hide GoogleTest in: built with it in sight"
fi

build="$work/build"
stage="$work/stage"
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$source_dir" install BUILD="$build" \
  DESTDIR="$stage" PREFIX=/usr JOBS=4 >"$work/log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/log" >&2
  fail "make install on a fresh tree ended with status $status"
  exit 1
fi
if grep -q '^Installing:\|^Missing packages:' "$work/log"; then
  grep '^Installing:\|^Missing packages:' "$work/log" >&2
  fail "make install asked for packages"
fi
grep -q '^BUILD_TESTING:BOOL=OFF$' "$build/CMakeCache.txt" ||
  fail "make install configured a fresh tree with the tests"
built=$(cd "$build" && find bin tests -type f 2>/dev/null | LC_ALL=C sort | tr '\n' ' ')
[ "$built" = "bin/filelist bin/setphone " ] || fail "make install built: $built"
expect_exactly "make install" "$stage" usr/bin/filelist usr/bin/setphone \
  usr/share/man/man1/filelist.1 usr/share/man/man1/setphone.1

if ! cmake --build "$build" -j 4 >"$work/log" 2>&1; then
  cat "$work/log" >&2
  fail "the whole tree without the tests does not build"
  exit 1
fi
tests=$(cd "$build" && ctest -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 0 ] || fail "the tree without the tests has $tests tests"
[ ! -e "$build/tests" ] || fail "the tree without the tests built $(ls "$build/tests" | tr '\n' ' ')"
objects=$(find "$build" -name '*.o' | wc -l)
[ "$objects" -gt 0 ] || fail "no object files found in $build"
# The compiler's record of every header each object included, and every link command.
users=$(find "$build" \( -name '*.o.d' -o -name link.txt \) -exec grep -l 'gtest\|gmock' {} + |
  sed "s|^$build/||")
[ -z "$users" ] || fail "built with GoogleTest: $(echo $users)"

[ "$failures" -eq 0 ] && echo "built and installed without the tests: $objects objects"
[ "$failures" -eq 0 ]
