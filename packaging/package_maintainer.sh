#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The Maintainer field of the Debian package, "Name <address>", as `make package` checks it
# before anything is built and cpack takes it as it builds the package
# (packaging/cpack_options.cmake). The first that is given of:
#
#   - KIT_PACKAGE_MAINTAINER in the environment (`make package KIT_PACKAGE_MAINTAINER=...`);
#   - CONFIGURED, the cache variable of that name (`cmake -B build -DKIT_PACKAGE_MAINTAINER=...`);
#   - DEBFULLNAME and DEBEMAIL, as Debian's own tools (dch, dh_make) take them: the name from
#     DEBFULLNAME, the address from DEBEMAIL; DEBEMAIL may be "Name <address>" itself, whose
#     name counts where DEBFULLNAME is not set.
#
# A package names a real person or list that answers for it, so nothing is made up: with none
# of them, or with one that is not "Name <address>", the reason goes to standard error and the
# exit code is 2. Otherwise the Maintainer is printed on standard output.
#
#   package_maintainer.sh CONFIGURED
set -u
configured=${1:-}
kit=${KIT_PACKAGE_MAINTAINER:-} full_name=${DEBFULLNAME:-} email=${DEBEMAIL:-}

refuse() {
  echo "make package: $*" >&2
  echo "Give it as make package KIT_PACKAGE_MAINTAINER=\"Name <address>\"," \
    "or set DEBFULLNAME and DEBEMAIL as for Debian's own tools." >&2
  exit 2
}

if [ -n "$kit" ]; then
  maintainer=$kit from=KIT_PACKAGE_MAINTAINER
elif [ -n "$configured" ]; then
  maintainer=$configured from="the configured KIT_PACKAGE_MAINTAINER"
elif [ -n "$email" ]; then
  case $email in
    *"<"*">") address=${email##*<} address=${address%>} name=${email%<*} ;;
    *) address=$email name="" ;;
  esac
  name=$(printf '%s' "${full_name:-$name}" | sed 's/^ *//; s/ *$//')
  [ -n "$name" ] || refuse "DEBEMAIL ($email) gives the package's Maintainer no name: set DEBFULLNAME too"
  maintainer="$name <$address>" from="DEBFULLNAME and DEBEMAIL"
elif [ -n "$full_name" ]; then
  refuse "DEBFULLNAME ($full_name) gives the package's Maintainer no address: set DEBEMAIL too"
else
  refuse "the package needs a Maintainer, \"Name <address>\", and none is given"
fi

# One line, a name that does not end in a blank, one address with an @ in it.
if [ "$(printf '%s\n' "$maintainer" | wc -l)" -ne 1 ] ||
  ! printf '%s\n' "$maintainer" | grep -Eqx '[^<>]*[^<> ] <[^<>@ ]+@[^<> ]+>'; then
  refuse "the package's Maintainer must be \"Name <address>\", not \"$maintainer\" (from $from)"
fi
printf '%s\n' "$maintainer"
