#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The page joins a room of the real server on loopback, in Debian's chromium, headless
# (page_join_test.mjs): the server serves the page; a native headless client makes the
# room, is player 1 and drives the menus into a match, and prints its screen there and
# on the title afterwards; the page, player 2, moves its player and must have shown the
# same screens. Then Exit ends the room, and the server stops under a page in a room of
# its own. Needs the page that ./build.sh web builds, and node.
set -u
. "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_helpers.sh"
. "$ZANDROVIA_SOURCE_DIR/tests/net/net_helpers.sh"

start_server "$ZANDROVIA_SOURCE_DIR/tests/net/stage" --web "$web"
PAGE=http://${SERVER#ws://}
grep -q "in a browser: $PAGE/#new makes a room, $PAGE/#CODE joins one" "$WORK/server.err" ||
    fail "the server does not print the browser's address"

client p1 "$SERVER/new" "$(cat <<'S'
wait 1 = English
key 1
wait Start
run 0.2
S
)
$TO_A_MATCH
$(cat <<'S'
wait X=97 Y=69
run 1
screen
key Esc
wait EXIT? [Y/N]
key y
wait Gotta blast 'em all
run 1
screen
run 2
key Up
key Enter
run 20
S
)"
ROOM=$(room_of p1)
node "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_join_test.mjs" "$PAGE" "${ROOM##*/}" "$WORK/p1.out" "$WORK/ready" \
    >"$WORK/page.out" 2>&1 &
NODE_PID=$!
CHILDREN+=("$NODE_PID")
p1_status=0
wait "$p1_PID" || p1_status=$?
for _ in $(seq 1800); do [ -e "$WORK/ready" ] || ! kill -0 "$NODE_PID" 2>/dev/null && break; sleep 0.05; done
stop_server
status=0
wait "$NODE_PID" || status=$?
[ "$p1_status" -eq 0 ] || fail "player 1 ended with status $p1_status"
[ "$status" -eq 0 ] || fail "the page: $(cat "$WORK/page.out")"
grep -q 'joined room .* as player 2' "$WORK/server.err" || fail "the page did not take seat 2"
