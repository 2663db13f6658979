#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Held keys from the page online (page_held_test.mjs): a native headless client makes a
# room on the real server and drives it into a three-player match on Open Field; the
# page, player 2 on a phone, holds its touch pad's Down and then the keyboard's X, and
# walks as far as a local held key. Needs the page that ./build.sh web builds, and node.
set -u
web=${ZANDROVIA_WEB_DIR:-$ZANDROVIA_SOURCE_DIR/build/web}
for tool in node chromium; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$web/index.html" ] && [ -f "$web/zandrovia.wasm" ] || { echo "skipped: no page in $web (./build.sh web)"; exit 77; }
. "$ZANDROVIA_SOURCE_DIR/tests/net/net_helpers.sh"

start_server "$ZANDROVIA_SOURCE_DIR/data" --web "$web"
PAGE=http://${SERVER#ws://}
client p1 "$SERVER/new" "$TO_THREE_ON_OPEN_FIELD
$(cat <<'S'
run 4
key Space
wait GO !!
run 60
S
)"
ROOM=$(room_of p1)
status=0
node "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_held_test.mjs" "$PAGE" "${ROOM##*/}" >"$WORK/page.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the page: $(cat "$WORK/page.out")"
[ -n "${ZANDROVIA_VERBOSE:-}" ] && cat "$WORK/page.out"
grep -q 'joined room .* as player 2' "$WORK/server.err" || fail "the page did not take seat 2"
kill "$p1_PID"
stop_server
