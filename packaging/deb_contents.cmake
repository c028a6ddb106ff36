# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Run by cpack once the package's files are installed in its staging directory and before
# they are packed: what Debian's own tools (dh_strip, dh_compress, dh_installdocs,
# dh_installchangelogs, dh_fixperms) do to a package's files.
#
#   - the programs stripped, without the .comment and .note sections;
#   - the manual pages compressed with gzip -9n (no name, no time stamp: the same bytes in
#     every build);
#   - /usr/share/doc/board-kit/copyright in Debian's machine-readable format, made from the
#     LICENSE at the top of the kit, and changelog.Debian.gz from packaging/changelog;
#   - the package's lintian overrides (packaging/lintian-overrides, each with its reason);
#   - directories and programs mode 0755, every other file 0644, whatever the umask.
# Ownership needs nothing here: cpack records every file as root's.

cmake_policy(VERSION 3.20)
set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(usr "${root}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ended with ${status}")
  endif()
endfunction()

file(GLOB programs "${usr}/bin/*")
foreach(program IN LISTS programs)
  run(${CPACK_KIT_STRIP} --remove-section=.comment --remove-section=.note "${program}")
endforeach()

file(GLOB pages "${usr}/share/man/man*/*")
foreach(page IN LISTS pages)
  run(gzip -9nf "${page}")
endforeach()

# copyright: the Files paragraph takes the holder from LICENSE's copyright line, the License
# paragraph its text after that line, each line indented and an empty line written " .".
file(READ "${CPACK_KIT_SOURCE_DIR}/LICENSE" license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE: no line \"Copyright (c) YEAR HOLDER\" followed by the licence")
endif()
set(holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" text)
string(REGEX REPLACE "\n" "\n " text " ${text}")
string(REGEX REPLACE "\n \n" "\n .\n" text "${text}")
string(REGEX REPLACE "\n \n" "\n .\n" text "${text}")
file(MAKE_DIRECTORY "${doc}")
file(WRITE "${doc}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: ${holder}
License: MIT

License: MIT
${text}
")

run(gzip -9nc "${CPACK_KIT_SOURCE_DIR}/packaging/changelog" OUTPUT_FILE "${doc}/changelog.Debian.gz")

# Without the licence lines of the source file, which lintian would show as a reason.
file(STRINGS "${CPACK_KIT_SOURCE_DIR}/packaging/lintian-overrides" overrides REGEX "^[^#]|^# [^S]")
list(JOIN overrides "\n" overrides)
file(WRITE "${usr}/share/lintian/overrides/${CPACK_PACKAGE_NAME}" "${overrides}\n")

file(CHMOD "${root}" DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(GLOB_RECURSE files LIST_DIRECTORIES true "${root}/*")
foreach(path IN LISTS files)
  if(IS_DIRECTORY "${path}" OR path IN_LIST programs)
    file(CHMOD "${path}" PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
