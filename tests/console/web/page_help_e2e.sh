#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The built page's help names the program's version, as --version does, and links to
# where its source can be had.
set -u
page="${ZANDROVIA_WEB_DIR:-}/index.html"
[ -r "$page" ] || { echo "skipped: the page is not built (./build.sh web)"; exit 77; }
version=$("$ZANDROVIA" --version) || { echo "FAIL: --version: status $?"; exit 1; }
grep -qF "${version/zandrovia/Zandrovia}, free software under the GNU GPL" "$page" ||
    { echo "FAIL: the page's help does not say '${version/zandrovia/Zandrovia}'"; exit 1; }
grep -qE '<a id="source" href="https?://[^"]+">' "$page" || { echo "FAIL: the page links to no source"; exit 1; }
grep -q '@[A-Z_]*@' "$page" && { echo "FAIL: a build variable was left in the page"; exit 1; }
echo ok
