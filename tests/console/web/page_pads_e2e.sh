#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The browser build in Debian's chromium, headless (page_pads_test.mjs). Needs the page that
# ./build.sh web builds (build.sh test builds it first) and node, which emscripten brings.
set -u
. "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_helpers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_pads_test.mjs" "$web" "$ZANDROVIA" "$work"
