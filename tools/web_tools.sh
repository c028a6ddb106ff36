#!/bin/sh
# SPDX-FileCopyrightText: 2026 the board kit authors
# SPDX-License-Identifier: MIT
# Installs the npm packages the tests read the web pages with (testing/web/package.json, at
# the versions its lock file pins: the Nu Html Checker's vnu-jar, axe-core, puppeteer-core)
# into BUILD/web-tools, unless they are there at those versions already. They run on Debian's
# Java and Node.js and drive Debian's Chromium (tools/check_deps.sh test); no browser of
# their own is downloaded.
#
#   web_tools.sh BUILD
set -e
build=${1:?usage: web_tools.sh BUILD}
web=$(dirname "$0")/../testing/web
tools=$build/web-tools
if [ -d "$tools/node_modules" ] && cmp -s "$web/package-lock.json" "$tools/package-lock.json"; then
  exit 0
fi
mkdir -p "$tools"
cp "$web/package.json" "$web/package-lock.json" "$tools/"
echo "Installing the web pages' checkers in $tools (npm ci)"
# puppeteer-core fetches no browser; the packages' own install scripts are not run.
(cd "$tools" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null) || {
  rm -f "$tools/package-lock.json"
  echo "web_tools.sh: npm could not install the web pages' checkers" >&2
  exit 1
}
