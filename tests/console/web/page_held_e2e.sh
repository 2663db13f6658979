#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Held keys from the page online (page_held_test.mjs): the page, on a phone, makes a
# room of the real server and takes it into a match as player 1, then holds its touch
# pad's Right and the keyboard's Right and walks as far as a local held key; a native
# headless client joins as player 2 and sees player 1 walked that far. Needs the
# page that ./build.sh web builds, and node.
set -u
. "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_helpers.sh"
. "$ZANDROVIA_SOURCE_DIR/tests/net/net_helpers.sh"

start_server "$ZANDROVIA_SOURCE_DIR/data" --web "$web"
PAGE=http://${SERVER#ws://}
node "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_held_test.mjs" "$PAGE" "$WORK/code" >"$WORK/page.out" 2>&1 &
NODE_PID=$!
CHILDREN+=("$NODE_PID")
for _ in $(seq 1200); do [ -s "$WORK/code" ] || ! kill -0 "$NODE_PID" 2>/dev/null && break; sleep 0.05; done
[ -s "$WORK/code" ] || fail "the page made no room: $(cat "$WORK/page.out")"
client p2 "$SERVER/$(cat "$WORK/code")" "$(cat <<'S'
run 8
screen
S
)"
status=0
wait "$NODE_PID" || status=$?
[ "$status" -eq 0 ] || fail "the page: $(cat "$WORK/page.out")"
[ -n "${ZANDROVIA_VERBOSE:-}" ] && cat "$WORK/page.out"
finish p2 0
x=$(sed -n 3p "$WORK/p2.out" | sed -n 's/.*X=\([0-9]*\).*/\1/p')
[ -n "$x" ] && [ "$x" -ge 30 ] || fail "player 2's client saw player 1 at X=$x: $(head -n 12 "$WORK/p2.out")"
grep -q 'joined room .* as player 2' "$WORK/server.err" || fail "the native client did not take seat 2"
stop_server
