#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The page against a hostile server, in Debian's chromium, headless
# (page_hostile_test.mjs): one fake server of tests/net/hostile_server.py per case, each
# serving the page that ./build.sh web builds. Needs that page, node and python3.
set -u
web=${ZANDROVIA_WEB_DIR:-$ZANDROVIA_SOURCE_DIR/build/web}
for tool in node chromium python3; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$web/index.html" ] && [ -f "$web/zandrovia.wasm" ] || { echo "skipped: no page in $web (./build.sh web)"; exit 77; }
. "$ZANDROVIA_SOURCE_DIR/tests/net/net_helpers.sh"

servers=()
for mode in screen notes silence halfclose; do
    PAGE_DIR=$web PAGE_MODE=$mode python3 "$ZANDROVIA_SOURCE_DIR/tests/net/hostile_server.py" page >"$WORK/$mode.out" 2>&1 &
    CHILDREN+=("$!")
    for _ in $(seq 100); do
        port=$(sed -n 's/^port //p' "$WORK/$mode.out")
        [ -n "$port" ] && break
        sleep 0.05
    done
    [ -n "$port" ] || fail "the fake server ($mode) did not start"
    servers+=("$mode=http://127.0.0.1:$port/,$WORK/$mode.out")
done
status=0
node "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_hostile_test.mjs" "${servers[@]}" >"$WORK/page.out" 2>&1 || status=$?
cat "$WORK/page.out"
[ "$status" -eq 0 ] || fail "the page against a hostile server"
