#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# A manual page of the kit: plain ASCII roff with the man macros, every section a page of
# the kit has, in their order, and formatted by groff with all warnings on (-ww) without a
# single one.
#
#   man_lint_test.sh GROFF PAGE
set -u
groff=$1
page=$2
fail=0

if ! [ -x "$groff" ]; then
  echo "groff is not installed (tools/check_deps.sh installs groff-base)" >&2
  exit 1
fi

if LC_ALL=C grep -n '[^ -~]' "$page"; then
  echo "$page: the lines above are not plain ASCII; write roff escapes instead" >&2
  fail=1
fi

want="NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT EXIT STATUS EXAMPLES NOTES SEE ALSO"
have=$(sed -n 's/^\.SH  *"\{0,1\}\([^"]*\)"\{0,1\} *$/\1/p' "$page" | tr '\n' ' ' | sed 's/ $//')
if [ "$have" != "$want" ]; then
  echo "$page: sections are: $have" >&2
  echo "$page: they should be: $want" >&2
  fail=1
fi

# -z: format and throw the output away; only the warnings are of interest.
warnings=$(LC_ALL=C "$groff" -man -ww -z "$page" 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ -n "$warnings" ]; then
  echo "$page: groff -man -ww ended with status $status:" >&2
  echo "$warnings" >&2
  fail=1
fi

# The page as man shows it on an 80-column terminal: no line may run past the edge.
wide=$(LC_ALL=C "$groff" -man -Tascii -P-cbou -rLL=78n "$page" 2>/dev/null |
  awk 'length($0) > 80 { print NR ": " $0 }')
if [ -n "$wide" ]; then
  echo "$page: lines wider than 80 columns:" >&2
  echo "$wide" >&2
  fail=1
fi
exit $fail
