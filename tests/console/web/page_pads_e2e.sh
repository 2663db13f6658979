#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The browser build in Debian's chromium, headless (page_pads_test.mjs). Needs the page that
# ./build.sh web builds (build.sh test builds it first) and node, which emscripten brings.
set -u
web=${ZANDROVIA_WEB_DIR:-$ZANDROVIA_SOURCE_DIR/build/web}
for tool in node chromium; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$web/index.html" ] && [ -f "$web/zandrovia.wasm" ] || { echo "skipped: no page in $web (./build.sh web)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_pads_test.mjs" "$web" "$ZANDROVIA" "$work"
