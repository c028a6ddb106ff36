# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# An optimised build is hardened as Debian hardens its own programs (dpkg-buildflags with
# hardening=+all): position-independent executables, checked buffers of the C library's
# string and I/O functions (_FORTIFY_SOURCE), the stack protector and stack clash
# protection, control-flow protection where the processor has it, and relocations made
# read-only after start-up with every symbol bound at once (-z relro -z now).
#
# Sets KIT_HARDENED when it applies. The sanitizer and fuzz builds are left as they are: the
# sanitizers replace the very functions _FORTIFY_SOURCE checks, and a Debug build is not
# optimised, which _FORTIFY_SOURCE needs.
set(KIT_HARDENED OFF)
if(KIT_SANITIZE OR KIT_TSAN OR KIT_FUZZ OR NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  return()
endif()
set(KIT_HARDENED ON)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

include(CheckCXXCompilerFlag)
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "KIT_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    add_compile_options(${flag})
  endif()
endforeach()

# A level the builder chose in CXXFLAGS (Debian's own build of the kit, say) is kept; a
# compiler that defines one of its own by default has it replaced rather than redefined.
if(NOT "${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
endif()

add_link_options(LINKER:-z,relro LINKER:-z,now)
