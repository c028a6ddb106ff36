# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Read by cpack as it builds the package: the Maintainer field, as packaging/package_maintainer.sh
# takes it (KIT_PACKAGE_MAINTAINER in the environment, as `make package
# KIT_PACKAGE_MAINTAINER="Name <address>"` sets it, else the cache variable of the same name,
# else DEBFULLNAME and DEBEMAIL). `make package` has asked the same before it built anything;
# a cpack run by hand gets the same answer here. A package names a real person or list that
# answers for it, so there is no made-up default.
execute_process(COMMAND sh "${CPACK_KIT_SOURCE_DIR}/packaging/package_maintainer.sh"
                           "${CPACK_KIT_MAINTAINER}"
                OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_MAINTAINER OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_VARIABLE refusal ERROR_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${refusal}")
endif()
