# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The CTest labels of a test program's cases, by the file each is written in (kit_test): writes
# OUTPUT, which CTest reads after the cases (TEST_LIST names them) and which gives `program` to
# those of the PROGRAM_TESTS and `terminal` to those of the TERMINAL_TESTS that KINDS lists,
# and `unit` to the others. A file listed there that holds no case is an error: it is not in the
# program, or its name is misspelt.
#
#   cmake -D EXECUTABLE=... -D KINDS=... -D TEST_LIST=... -D OUTPUT=... -P kit_test_labels.cmake
cmake_minimum_required(VERSION 3.20)
include(${KINDS})
execute_process(COMMAND ${EXECUTABLE} --gtest_list_tests --gtest_output=json:${OUTPUT}.json
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} could not list its cases (${result}): ${errors}")
endif()
file(READ ${OUTPUT}.json listing)
file(REMOVE ${OUTPUT}.json)

set(unit "")
set(program "")
set(terminal "")
set(seen "")
# Every suite of the listing holds one case at least; a program may hold none.
string(JSON suites LENGTH "${listing}" testsuites)
math(EXPR last_suite "${suites} - 1")
foreach(i RANGE ${last_suite})
  if(suites EQUAL 0)
    break()
  endif()
  string(JSON suite GET "${listing}" testsuites ${i} name)
  string(JSON cases LENGTH "${listing}" testsuites ${i} testsuite)
  math(EXPR last_case "${cases} - 1")
  foreach(j RANGE ${last_case})
    string(JSON case GET "${listing}" testsuites ${i} testsuite ${j} name)
    string(JSON file GET "${listing}" testsuites ${i} testsuite ${j} file)
    get_filename_component(file "${file}" NAME)
    if(file IN_LIST PROGRAM_TESTS)
      list(APPEND program "${suite}.${case}")
      list(APPEND seen ${file})
    elseif(file IN_LIST TERMINAL_TESTS)
      list(APPEND terminal "${suite}.${case}")
      list(APPEND seen ${file})
    else()
      list(APPEND unit "${suite}.${case}")
    endif()
  endforeach()
endforeach()
foreach(file IN LISTS PROGRAM_TESTS TERMINAL_TESTS)
  get_filename_component(file "${file}" NAME)
  if(NOT file IN_LIST seen)
    message(FATAL_ERROR "${EXECUTABLE} has no case written in ${file}")
  endif()
endforeach()

set(content "")
string(APPEND content "# The labels of the cases of ${EXECUTABLE}.\n"
                      "# CTest reads this with no policy set: no IN_LIST.\n")
foreach(label IN ITEMS unit program terminal)
  if(${label})
    list(JOIN ${label} "\n    " names)
    string(APPEND content "foreach(kit_case IN ITEMS\n    ${names})\n"
                          "  list(FIND ${TEST_LIST} \${kit_case} at)\n"
                          "  if(NOT at EQUAL -1)\n"
                          "    set_tests_properties(\${kit_case} PROPERTIES LABELS ${label})\n"
                          "  endif()\nendforeach()\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${content}")
