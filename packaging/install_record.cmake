# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The record `make install` keeps of what it put in place, so that `make uninstall` removes
# exactly that: the files installed, and the directories the install had to make. Written only
# when the environment names the record (KIT_INSTALL_RECORD, set by packaging/make_install.sh);
# a plain `cmake --install` and the package build keep none. Included by the install script.
#
# The record is one line a path: "file PATH" or "directory PATH", each path as installed,
# DESTDIR included. A second install to the same place keeps the directories the first one made.

# kit_install_record_begin(DIRECTORY...)
#   Before anything is installed: notes which of the DIRECTORYs the files go to (relative to
#   the prefix, or absolute), and which of the directories above them, do not exist yet.
macro(kit_install_record_begin)
  set(KIT_INSTALL_MADE_DIRECTORIES "")
  if(DEFINED ENV{KIT_INSTALL_RECORD})
    foreach(kit_dir ${ARGN})
      if(NOT IS_ABSOLUTE "${kit_dir}")
        set(kit_dir "${CMAKE_INSTALL_PREFIX}/${kit_dir}")
      endif()
      set(kit_dir "$ENV{DESTDIR}${kit_dir}")
      while(NOT kit_dir STREQUAL "" AND NOT EXISTS "${kit_dir}")
        list(APPEND KIT_INSTALL_MADE_DIRECTORIES "${kit_dir}")
        get_filename_component(kit_dir "${kit_dir}" DIRECTORY)
      endwhile()
    endforeach()
  endif()
endmacro()

# kit_install_record_end()
#   After the last file is installed: writes the record, joined with one an earlier install
#   to the same place left.
macro(kit_install_record_end)
  if(DEFINED ENV{KIT_INSTALL_RECORD})
    set(kit_record "$ENV{KIT_INSTALL_RECORD}")
    set(kit_lines "")
    if(EXISTS "${kit_record}")
      file(STRINGS "${kit_record}" kit_lines)
    endif()
    # The manifest names the files as under the prefix, without DESTDIR.
    foreach(kit_path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      list(APPEND kit_lines "file $ENV{DESTDIR}${kit_path}")
    endforeach()
    foreach(kit_path IN LISTS KIT_INSTALL_MADE_DIRECTORIES)
      list(APPEND kit_lines "directory ${kit_path}")
    endforeach()
    list(REMOVE_DUPLICATES kit_lines)
    list(JOIN kit_lines "\n" kit_text)
    file(WRITE "${kit_record}" "${kit_text}\n")
  endif()
endmacro()
