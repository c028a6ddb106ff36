#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# The Debian package as cpack builds it (what `make package` writes): its control fields, its
# contents, and an install and a removal with dpkg. dpkg works on a private root directory
# with a database of its own, so the system's packages and files are never touched; the
# libraries the package depends on are entered in that database as the system has them.
#
#   package_test.sh SOURCE_DIR BUILD_DIR VERSION
set -u
source_dir=$1
build_dir=$2
version=$3
. "$source_dir/packaging/test_lib.sh"
# dpkg looks for ldconfig and its other helpers on the PATH.
PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin
export PATH

# The package's version is the latest entry of its changelog, for this version of the kit.
package_version=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Version)
case $package_version in
  "$version"-*) ;;
  *) fail "the changelog's latest entry is $package_version, not one for $version" ;;
esac
arch=$(dpkg --print-architecture)
deb=$(build_package "$build_dir" "$work/out") || exit 1
[ "$(basename "$deb")" = "board-kit_${package_version}_$arch.deb" ] ||
  fail "cpack wrote $(basename "$deb"), not board-kit_${package_version}_$arch.deb"

# The control fields.
field() { dpkg-deb --field "$deb" "$1"; }
while read -r name want; do
  have=$(field "$name")
  [ "$have" = "$want" ] || fail "field $name is '$have', not '$want'"
done <<FIELDS
Package board-kit
Version $package_version
Architecture $arch
Section comm
Priority optional
Maintainer $package_maintainer
FIELDS
field Description | grep -q 'filelist' || fail "Description does not name the programs"
depends=$(field Depends)
for library in libc6 libstdc++6; do
  echo "$depends" | grep -q "\\(^\\|, \\)$library (>= " ||
    fail "Depends ($depends) does not name $library with a version"
done
# The README names the packages it depends on: those of Depends, no more and no fewer.
depends_names() { tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//' | tr -d ' ' | grep . | LC_ALL=C sort; }
readme=$(tr '\n' ' ' <"$source_dir/README.md" | sed -n 's/.*Its dependencies (\([^)]*\)).*/\1/p')
[ "$(echo "$readme" | depends_names)" = "$(echo "$depends" | depends_names)" ] ||
  fail "README.md names the dependencies ${readme:-(none found)}, the package's Depends are $depends"

# The contents: the programs, the compressed pages, the copyright, the changelog and the
# lintian overrides under /usr, nothing else.
files="usr/bin/filelist usr/bin/setphone
  usr/share/man/man1/filelist.1.gz usr/share/man/man1/setphone.1.gz
  usr/share/doc/board-kit/copyright usr/share/doc/board-kit/changelog.Debian.gz
  usr/share/lintian/overrides/board-kit"
have=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort)
want=$(for path in $files; do echo "$path"; done | LC_ALL=C sort)
[ "$have" = "$want" ] || fail "the package holds: $(echo $have), not: $(echo $want)"

# A private root and database; the dependencies as the system has them installed.
root="$work/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates"
: >"$admin/status"
for package in $(echo "$depends" | depends_names); do
  { dpkg-query --status "$package:$arch" 2>/dev/null || dpkg-query --status "$package"; } \
    >>"$admin/status" || fail "the system has no $package to depend on"
  echo >>"$admin/status"
done
# The system's dpkg configuration still applies: a minimal system may leave out manual pages
# (path-exclude), which --path-include takes back for this root.
in_root() {
  dpkg --root="$root" --log="$work/dpkg.log" --force-not-root --force-script-chrootless \
    --path-include='*' "$@" >"$work/log" 2>&1 || {
    fail "dpkg $* ended with status $?"
    cat "$work/log" >&2
  }
}
package_status() { dpkg-query --root="$root" --show --showformat='${Status}' board-kit 2>/dev/null; }

in_root --install "$deb"
[ "$(package_status)" = "install ok installed" ] ||
  fail "after --install the package is '$(package_status)'"
listed=$(dpkg-query --root="$root" --listfiles board-kit 2>/dev/null)
for path in $files; do
  [ -f "$root/$path" ] || fail "after --install /$path is missing"
  echo "$listed" | grep -qx "/$path" || fail "dpkg does not list /$path as the package's"
done
expect_kit_works "installed package" "$root/usr/bin" "$root/usr/share/man/man1" \
  "$source_dir" "$build_dir/bin/make_board" /usr/bin
gzip -dc "$root/usr/share/doc/board-kit/changelog.Debian.gz" |
  cmp -s - "$source_dir/packaging/changelog" ||
  fail "changelog.Debian.gz is not packaging/changelog"

in_root --remove board-kit
case $(package_status) in
  "" | "unknown ok not-installed" | "deinstall ok not-installed" | "deinstall ok config-files") ;;
  *) fail "after --remove the package is '$(package_status)'" ;;
esac
left=$(installed_files "$root" | grep -v '^var/lib/dpkg/')
[ -z "$left" ] || fail "after --remove these files are left: $(echo $left)"
for dir in usr/bin usr/share/man/man1 usr/share/doc/board-kit usr/share/lintian; do
  [ ! -d "$root/$dir" ] || fail "after --remove /$dir is left behind"
done

[ "$failures" -eq 0 ] && echo "$(basename "$deb"): built, installed and removed"
[ "$failures" -eq 0 ]
