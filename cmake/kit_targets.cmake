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
#
# The links keep to the layers too. The folders are added layer by layer from the bottom up
# (kit_layer), and a library may link only the kit's libraries of the layers below its own,
# those its own folder made before it, and libraries from outside the kit (imported targets:
# Threads::Threads, ZLIB::ZLIB). Any other link is a configure error: in kit_library for the
# libraries it is given, and once the whole tree is read for every link a kit library has,
# however it was added.

# kit_layer(FOLDER...)
#   The layer above those added so far: each FOLDER, added as a subdirectory. Folders of one
#   layer stand side by side (the two programs) and use nothing of each other.
function(kit_layer)
  get_property(below GLOBAL PROPERTY KIT_LAYER_COUNT)
  if(NOT below)
    set(below 0)
  endif()
  math(EXPR layer "${below} + 1")
  set_property(GLOBAL PROPERTY KIT_LAYER_COUNT ${layer})
  foreach(folder IN LISTS ARGN)
    set_property(GLOBAL PROPERTY KIT_LAYER_OF_FOLDER:${folder} ${layer})
  endforeach()
  foreach(folder IN LISTS ARGN)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# Why `library` may not link `dependency`, in `why`; empty when it may. A name that is no kit
# library is judged as it stands now: an imported target passes, anything else (a kit library
# not yet made, being of a layer not yet added; a name of nothing) is refused.
function(kit_layer_refusal library dependency why)
  set(reason "")
  get_property(libraries GLOBAL PROPERTY KIT_LIBRARIES)
  get_property(folder GLOBAL PROPERTY KIT_FOLDER_OF:${library})
  get_property(layer GLOBAL PROPERTY KIT_LAYER_OF:${library})
  if(dependency IN_LIST libraries)
    get_property(other_folder GLOBAL PROPERTY KIT_FOLDER_OF:${dependency})
    get_property(other_layer GLOBAL PROPERTY KIT_LAYER_OF:${dependency})
    list(FIND libraries ${library} place)
    list(FIND libraries ${dependency} other_place)
    if(other_folder STREQUAL folder)
      if(other_place GREATER place)
        set(reason "${dependency} is made after it in ${folder}/")
      endif()
    elseif(other_layer EQUAL layer)
      set(reason "${dependency} (${other_folder}/) is of the same layer, beside it")
    elseif(other_layer GREATER layer)
      set(reason "${dependency} (${other_folder}/) is of a layer above its own")
    endif()
  elseif(TARGET ${dependency})
    get_target_property(imported ${dependency} IMPORTED)
    if(NOT imported)
      set(reason "${dependency} is none of the kit's libraries of a layer below its own")
    endif()
  else()
    set(reason "${dependency} is no library of a layer below its own")
  endif()
  if(reason)
    set(reason "${library} (${folder}/) may not link ${dependency}: ${reason}. A library links \
only the kit's libraries of the layers below its own (the kit_layer calls, from the bottom up) \
and imported ones.")
  endif()
  set(${why} "${reason}" PARENT_SCOPE)
endfunction()

# Every link of every kit library, once the whole tree is read: those added after kit_library,
# by target_link_libraries, keep to the layers too.
function(kit_check_layers)
  get_property(libraries GLOBAL PROPERTY KIT_LIBRARIES)
  foreach(library IN LISTS libraries)
    # A static library's private links stand here as $<LINK_ONLY:...>.
    get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      # Only the kit's own libraries are judged here; the others were as kit_library took
      # them, and an imported one may be known only in its own folder.
      if(link IN_LIST libraries)
        kit_layer_refusal(${library} ${link} why)
        if(why)
          message(FATAL_ERROR "${why}")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER CALL kit_check_layers)

# kit_library(NAME [SOURCES file...] [PUBLIC lib...] [PRIVATE lib...])
#   A static library of the sources in the current folder (an interface library when there are
#   none: headers only). PUBLIC are the libraries its own headers include, PRIVATE those only
#   its sources include; each must be of a layer below the folder's (kit_layer).
function(kit_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(layer GLOBAL PROPERTY KIT_LAYER_OF_FOLDER:${folder})
  if(NOT layer)
    message(FATAL_ERROR "${name} (${folder}/): ${folder}/ is of no layer; add it to a kit_layer \
call of the top CMakeLists.txt, above the layers it uses.")
  endif()
  set_property(GLOBAL APPEND PROPERTY KIT_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY KIT_FOLDER_OF:${name} ${folder})
  set_property(GLOBAL PROPERTY KIT_LAYER_OF:${name} ${layer})
  foreach(dependency IN LISTS arg_PUBLIC arg_PRIVATE)
    kit_layer_refusal(${name} ${dependency} why)
    if(why)
      message(FATAL_ERROR "${why}")
    endif()
  endforeach()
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

# kit_test(NAME SOURCES file... [PROGRAM_TESTS file...] [TERMINAL_TESTS file...]
#          [LIBRARIES lib...] [PROGRAMS target...] [TIMEOUT seconds])
#   A GoogleTest program, its cases found by CTest. Tests that run the kit's programs find them
#   in the build's bin directory (testing/test_support.h), so they depend on the PROGRAMS
#   being built.
#   Every case gets one CTest label by the file it is written in: `program` for those of the
#   PROGRAM_TESTS (the real programs run as a user runs them), `terminal` for those of the
#   TERMINAL_TESTS (a real terminal: tmux, a pseudo-terminal), `unit` for those of the other
#   SOURCES (in process).
#   Each case may take TIMEOUT seconds, 120 unless told.
#   Nothing when the tests are not built (BUILD_TESTING off).
set(KIT_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
function(kit_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT"
                        "SOURCES;PROGRAM_TESTS;TERMINAL_TESTS;LIBRARIES;PROGRAMS")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  add_executable(${name} ${arg_SOURCES} ${arg_PROGRAM_TESTS} ${arg_TERMINAL_TESTS})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(arg_PROGRAMS)
    add_dependencies(${name} ${arg_PROGRAMS})
  endif()
  # NO_PRETTY_VALUES: a parameterised case is named by its own name, not a dump of its bytes.
  # Under the sanitizers, whose programs run many times slower (the fault sweep's thousands of
  # runs most of all, beside make soak's load), a case may take KIT_TEST_TIMEOUT seconds (1800
  # unless told) instead.
  if(KIT_TSAN OR KIT_SANITIZE)
    if(NOT DEFINED KIT_TEST_TIMEOUT)
      set(KIT_TEST_TIMEOUT 1800)
    endif()
    set(arg_TIMEOUT ${KIT_TEST_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT ${arg_TIMEOUT})
  # Which case is in which file, the test program says once it is built (kit_test_labels.cmake);
  # CTest reads the labels after the cases. (Labels add up in CTest: no case can be given one
  # first and another later.)
  set(kinds ${CMAKE_CURRENT_BINARY_DIR}/${name}_kinds.cmake)
  file(CONFIGURE OUTPUT ${kinds} @ONLY
       CONTENT "set(PROGRAM_TESTS \"${arg_PROGRAM_TESTS}\")\nset(TERMINAL_TESTS \"${arg_TERMINAL_TESTS}\")\n")
  set(labels ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  add_custom_command(OUTPUT ${labels}
                     COMMAND ${CMAKE_COMMAND} -D EXECUTABLE=$<TARGET_FILE:${name}> -D KINDS=${kinds}
                             -D TEST_LIST=${name}_TESTS -D OUTPUT=${labels}
                             -P ${KIT_CMAKE_DIR}/kit_test_labels.cmake
                     DEPENDS ${name} ${kinds} ${KIT_CMAKE_DIR}/kit_test_labels.cmake VERBATIM)
  add_custom_target(${name}_labels ALL DEPENDS ${labels})
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels_include.cmake)
  file(WRITE ${include} "if(EXISTS \"${labels}\")\n  include(\"${labels}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
