#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# make soak: the whole suite, again and again, many tests at once, while every processor is
# also kept busy by a loop of its own, so that a test which passes only with the machine to
# itself fails here. Each test runs up to COUNT times and the first failure ends its repeats.
# make soak runs it in the build tree, then in the sanitizer tree.
#
#   soak.sh BUILD_DIR COUNT JOBS
set -u
build=$1
count=$2
jobs=$3

loads=""
stop_loads() {
  # shellcheck disable=SC2086
  [ -n "$loads" ] && kill $loads 2>/dev/null
  loads=""
}
trap stop_loads EXIT
trap 'stop_loads; exit 130' INT TERM
i=0
while [ "$i" -lt "$(nproc)" ]; do
  sh -c 'while :; do :; done' &
  loads="$loads $!"
  i=$((i + 1))
done

cd "$build" && ctest --output-on-failure -j "$jobs" --repeat "until-fail:$count"
