#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Runs each fuzz target for SECONDS: sh fuzz/run.sh BUILD SECONDS (make fuzz does).
#
# Each target starts from a copy of its seeds (fuzz/corpus/TARGET) in BUILD/corpus/TARGET,
# where what it finds is kept for the next run; the seeds in the repository stay as they are.
# libFuzzer's own output goes to BUILD/logs/TARGET.log, and the code under test writes
# nowhere (-close_fd_mask=3), so a run-time error report per input does not fill the log.
# An input that crashes, hangs, leaks or fails a check is written to BUILD/crashes/TARGET/;
# the run then shows the end of the log, which holds the report, and fails.
set -u
build=$1
seconds=$2
source_dir=$(dirname "$0")
passed=0
failed=0

for target in board_run key_decoder text_helpers; do
  case $target in
    board_run) max_len=20000 ;;  # a configuration record is 5325 bytes; room for two and files
    text_helpers) max_len=300 ;;  # the options, the clock and one short text
    *) max_len=4096 ;;
  esac
  corpus=$build/corpus/$target
  crashes=$build/crashes/$target
  log=$build/logs/$target.log
  mkdir -p "$corpus" "$crashes" "$build/logs"
  cp "$source_dir/corpus/$target"/* "$corpus/"
  "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -max_len=$max_len -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$crashes/" \
    "$corpus" >"$log" 2>&1
  result=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  inputs=$(ls "$corpus" | wc -l)
  if [ $result -eq 0 ]; then
    passed=$((passed + 1))
    echo "fuzz $target: ${runs:-?} runs in $seconds s (${speed:-?}/s), $inputs inputs in $corpus, no crash"
  else
    failed=$((failed + 1))
    # The report, from its first line (a failed check, a sanitizer's, libFuzzer's) on.
    first=$(grep -n -m 1 -E '^fuzz check failed|==ERROR|ERROR: libFuzzer|runtime error:' "$log" |
      cut -d: -f1)
    echo "fuzz $target: FAILED (exit code $result); from $log:"
    if [ -n "$first" ]; then tail -n "+$first" "$log" | head -n 120; else tail -n 60 "$log"; fi
    found=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    if [ -n "$found" ]; then
      echo "fuzz $target: the input is $found; run it again with:"
      echo "  $build/bin/fuzz_$target $found"
    fi
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ $failed -eq 0 ]
