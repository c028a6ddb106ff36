#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The Debian package as lintian, Debian's package checker, judges it: no error, no warning,
# and none of the notes that say a program is built or stripped short of Debian's hardening
# and policy (hardening-no-bindnow, hardening-no-fortify-functions, binary-has-unneeded-section).
# The package is built under a umask that would leave its files group-writable, so the modes
# lintian finds are the package's own.
#
#   package_lint_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
. "$source_dir/packaging/test_lib.sh"

command -v lintian >/dev/null || {
  echo "lintian is not installed (tools/check_deps.sh test installs it)" >&2
  exit 1
}
deb=$(build_package "$build_dir" "$work/out") || exit 1

# lintian unpacks the package in TMPDIR, here the test's own directory.
TMPDIR=$work lintian --display-info --fail-on error,warning "$deb" >"$work/lintian" 2>"$work/lintian.err"
status=$?
if [ "$status" -ne 0 ]; then
  fail "lintian ended with status $status"
  cat "$work/lintian.err" >&2
fi
grep '^[EW]: ' "$work/lintian" >&2 && fail "lintian reports errors or warnings"
grep -E ': (hardening-no-bindnow|hardening-no-fortify-functions|binary-has-unneeded-section)( |$)' \
  "$work/lintian" >&2 && fail "lintian finds the programs built or stripped short"
if [ "$failures" -ne 0 ]; then
  echo "lintian's whole report:" >&2
  cat "$work/lintian" >&2
  exit 1
fi
echo "$(basename "$deb"): lintian finds no error and no warning"
