#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The browser build in Debian's chromium, headless (page_test.mjs). Needs the page that
# ./build.sh web builds (build.sh test builds it first) and node, which emscripten brings.
set -u
. "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_helpers.sh"
[ -x "${ZANDROVIA_WINDOW_SHOT:-}" ] || { echo "FAIL: ZANDROVIA_WINDOW_SHOT names no window-shot tool"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_test.mjs" "$web" "$ZANDROVIA" "$ZANDROVIA_WINDOW_SHOT" "$work"
