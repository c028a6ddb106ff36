# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Read by cpack as it builds the package: the Maintainer field, from the environment variable
# KIT_PACKAGE_MAINTAINER (as `make package KIT_PACKAGE_MAINTAINER="Name <address>"` sets it)
# or else the cache variable of the same name. A package names a real person or list that
# answers for it, so there is no made-up default.
if(DEFINED ENV{KIT_PACKAGE_MAINTAINER} AND NOT "$ENV{KIT_PACKAGE_MAINTAINER}" STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{KIT_PACKAGE_MAINTAINER}")
else()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_KIT_MAINTAINER}")
endif()
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "^[^<>]*[^<> ] <[^<>@ ]+@[^<> ]+>$")
  message(FATAL_ERROR "The package needs a Maintainer, \"Name <address>\": "
                      "make package KIT_PACKAGE_MAINTAINER=\"Name <address>\" "
                      "(given: \"${CPACK_DEBIAN_PACKAGE_MAINTAINER}\")")
endif()
