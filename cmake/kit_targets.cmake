# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The kit's libraries, tests and their layers.
#
# Every library lives in a folder of its own and its headers are included by that folder's
# path ("platform/host/files.h"). The source tree itself is on no include path: each library
# gets an include folder of its own in the build tree that holds only a link to its own
# folder, and a target sees exactly the include folders of the libraries it links. So a target
# can include the headers of the libraries it links and no others, and an include across the
# layers does not compile.

# kit_library(NAME [SOURCES file...] [PUBLIC lib...] [PRIVATE lib...])
#   A static library of the sources in the current folder (an interface library when there are
#   none: headers only). PUBLIC are the libraries its own headers include, PRIVATE those only
#   its sources include.
function(kit_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(include_dir ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(parent ${include_dir}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${include_dir}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_dir}/${folder} SYMBOLIC)
  endif()
  if(arg_SOURCES)
    add_library(${name} STATIC ${arg_SOURCES})
    target_include_directories(${name} PUBLIC ${include_dir})
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_dir})
    target_link_libraries(${name} INTERFACE ${arg_PUBLIC})
  endif()
endfunction()

# kit_test(NAME SOURCES file... [LIBRARIES lib...] [PROGRAMS target...])
#   A GoogleTest program, its cases found by CTest. Tests that run the kit's programs find them
#   in the build's bin directory (testing/test_support.h), so they depend on the PROGRAMS
#   being built.
#   Nothing when the tests are not built (BUILD_TESTING off).
function(kit_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;PROGRAMS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(arg_PROGRAMS)
    add_dependencies(${name} ${arg_PROGRAMS})
  endif()
  # NO_PRETTY_VALUES: a parameterised case is named by its own name, not a dump of its bytes.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES PROPERTIES TIMEOUT 120)
endfunction()
