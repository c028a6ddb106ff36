# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The Debian package, as `make package` builds it with cpack: board-kit_VERSION-REVISION_ARCH.deb,
# installing under /usr, its dependencies worked out by dpkg-shlibdeps from the libraries the
# programs are linked with. Its contents are made as Debian's own tools make them
# (deb_contents.cmake); its Maintainer is given when it is built (cpack_options.cmake).

# The version and Debian revision are those of the latest entry of the changelog, whose
# version must be the kit's: a release without an entry of its own is not packaged.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^board-kit \\(([^-)]+)-([^)]+)\\) ")
  message(FATAL_ERROR "packaging/changelog: the first line is no entry of board-kit: ${latest}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: the latest entry is for ${CMAKE_MATCH_1}, the kit "
                      "is ${PROJECT_VERSION}: add an entry for this release")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

set(KIT_PACKAGE_MAINTAINER "" CACHE STRING
    "The Maintainer field of the Debian package, \"Name <address>\" (the environment variable of the same name, when set, wins; with neither, DEBFULLNAME and DEBEMAIL give it)")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME board-kit)
set(CPACK_PACKAGE_VENDOR "the board kit authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download list and phone setup for a DOS bulletin board")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install runs with DESTDIR at the package's root and its real prefix, /usr, which the
# manual pages then name.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Two console programs for the home directory of a DOS bulletin-board system,
built for Linux terminals. filelist turns the board's file database
FILEINFO.DAT and its configuration CONFIGWC.BBS into ZEVEZOD.DAT, the
plain-text list of every file callers can download; it runs by hand on a
terminal or nightly from cron. setphone stores the board's ten-digit phone
number in PHONE.DAT, from which the list's header takes it.")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cpack_options.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/deb_contents.cmake)
# What those two need, passed on in the CPack configuration.
set(CPACK_KIT_MAINTAINER "${KIT_PACKAGE_MAINTAINER}")
set(CPACK_KIT_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_KIT_STRIP ${CMAKE_STRIP})
include(CPack)
