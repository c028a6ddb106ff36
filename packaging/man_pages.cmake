# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The manual pages as installed: the examples name the programs by their installed path, so
# a page is made for the prefix it is installed under (/usr in the package, /usr/local from
# `make install`), when it is installed. Included at configure time and by the install script.

# kit_make_man_page(SOURCE OUTPUT BINDIR)
#   OUTPUT is the page SOURCE with @KIT_BINDIR@ replaced by BINDIR as roff writes it.
function(kit_make_man_page source output bindir)
  string(REPLACE "\\" "\\e" KIT_BINDIR "${bindir}")
  string(REPLACE "-" "\\-" KIT_BINDIR "${KIT_BINDIR}")
  configure_file(${source} ${output} @ONLY)
endfunction()

# kit_install_man_pages(WORK_DIR BINDIR MANDIR PAGES)
#   Installs each page of the list PAGES, made for the programs' directory under the prefix of this install,
#   into MANDIR under that prefix (BINDIR and MANDIR as GNUInstallDirs gives them: relative to
#   the prefix, or absolute). The made pages wait in WORK_DIR, a directory of the build tree,
#   under names of their own for each prefix.
function(kit_install_man_pages work_dir bindir mandir pages)
  foreach(dir bindir mandir)
    if(NOT IS_ABSOLUTE "${${dir}}")
      set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
    endif()
  endforeach()
  string(MD5 key "${bindir}")
  foreach(page IN LISTS pages)
    get_filename_component(name ${page} NAME)
    set(made "${work_dir}/${name}.${key}")
    kit_make_man_page(${page} ${made} ${bindir})
    file(INSTALL ${made} DESTINATION "${mandir}" TYPE FILE RENAME ${name}
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
  # file(INSTALL) lists what it installed for the install's manifest in this scope.
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
