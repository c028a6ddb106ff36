#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The layer rule of kit_targets.cmake, on a small project of four layers (low; left and right
# side by side; high) that uses it as the kit does: in layer order its libraries configure,
# imported ones included, and each wrong link added to it is a configure error that says which
# link is wrong and why.
#
#   kit_targets_test.sh CMAKE SOURCE_DIR
set -u
cmake=$1
source_dir=$(cd "$2" && pwd) || exit 1
work=$(mktemp -d "${TMPDIR:-/tmp}/kit-layer-test-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# The project as the kit has it: every link is to a layer below, or to a library the folder
# made before, or to an imported one. No language: the libraries are headers only, and nothing
# is compiled.
write_project() {
  project=$1
  mkdir -p "$project/low" "$project/left" "$project/right" "$project/high" "$project/loose"
  cat >"$project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.20)
project(layer_rule LANGUAGES NONE)
include($source_dir/cmake/kit_targets.cmake)
kit_layer(low)
kit_layer(left right)
kit_layer(high)
add_subdirectory(loose)
include(after.cmake)
EOF
  printf 'kit_library(low_base)\nkit_library(low PUBLIC low_base)\n' >"$project/low/CMakeLists.txt"
  printf 'add_library(outside::lib INTERFACE IMPORTED)\nkit_library(left PUBLIC low outside::lib)\n' \
    >"$project/left/CMakeLists.txt"
  printf 'kit_library(right PUBLIC low)\n' >"$project/right/CMakeLists.txt"
  printf 'kit_library(high PUBLIC left right low_base)\n' >"$project/high/CMakeLists.txt"
  : >"$project/loose/CMakeLists.txt"
  : >"$project/after.cmake"
}

# check NAME FILE LINE REFUSAL: the project with LINE added to FILE is refused at configure
# with REFUSAL in the error; REFUSAL "-" (with no LINE) for the project as it is, which
# configures.
check() {
  name=$1 file=$2 line=$3 refusal=$4
  cases=$((cases + 1))
  project="$work/$cases"
  write_project "$project"
  [ -n "$file" ] && printf '%s\n' "$line" >>"$project/$file"
  "$cmake" -S "$project" -B "$project/build" >"$work/out" 2>&1
  code=$?
  said=$(tr -s ' \n' '  ' <"$work/out")
  problem=""
  if [ "$refusal" = - ]; then
    [ $code -eq 0 ] || problem="configure failed: $said"
  else
    [ $code -ne 0 ] || problem="configured, though it should be refused"
    case $said in
      *"$refusal"*) ;;
      *) problem="$problem; the error does not say \"$refusal\": $said" ;;
    esac
  fi
  if [ -n "$problem" ]; then
    echo "FAILED: $name: $problem" >&2
    failures=$((failures + 1))
  fi
}

check "in layer order" "" "" -
check "a layer above, in kit_library" low/CMakeLists.txt "kit_library(low_up PUBLIC high)" \
  "low_up (low/) may not link high: high is no library of a layer below its own"
check "a layer above, linked afterwards" after.cmake "target_link_libraries(low INTERFACE high)" \
  "low (low/) may not link high: high (high/) is of a layer above its own"
check "the layer beside" right/CMakeLists.txt "kit_library(right_too PUBLIC left)" \
  "right_too (right/) may not link left: left (left/) is of the same layer, beside it"
check "a later library of the same folder" after.cmake \
  "target_link_libraries(low_base INTERFACE low)" \
  "low_base (low/) may not link low: low is made after it in low/"
check "a name of nothing" left/CMakeLists.txt "kit_library(left_too PRIVATE m)" \
  "left_too (left/) may not link m: m is no library of a layer below its own"
check "a library that is not the kit's" left/CMakeLists.txt \
  "add_library(plain INTERFACE)
kit_library(left_plain PUBLIC plain)" \
  "left_plain (left/) may not link plain: plain is none of the kit's libraries"
check "a folder of no layer" loose/CMakeLists.txt "kit_library(loose PUBLIC low)" \
  "loose (loose/): loose/ is of no layer"

[ $failures -eq 0 ]
