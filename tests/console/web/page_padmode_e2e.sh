#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A party on loopback (page_padmode_test.mjs): the server prints the pad's and the
# television's addresses; a phone's page (#new?pad) makes a room and plays it as player
# 1 with its pad alone, a television's page (#CODE?watch) shows it, and a native headless
# client, player 2, sees player 1 walk. The rooms play the bundled stages. Needs the page
# that ./build.sh web builds, and node.
set -u
. "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_helpers.sh"
. "$ZANDROVIA_SOURCE_DIR/tests/net/net_helpers.sh"

start_server "$ZANDROVIA_SOURCE_DIR/data" --web "$web"
PAGE=http://${SERVER#ws://}
for line in "in a browser: $PAGE/#new makes a room, $PAGE/#CODE joins one" \
            "a phone as a room's pad: $PAGE/#CODE?pad" "a television watching a room: $PAGE/#CODE?watch"; do
    grep -qF "$line" "$WORK/server.err" || fail "the server does not print \"$line\""
done

status=0
node "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_padmode_test.mjs" "$PAGE" "$ZANDROVIA" "$WORK" \
    >"$WORK/page.out" 2>&1 || status=$?
stop_server
[ "$status" -eq 0 ] || fail "the pages: $(cat "$WORK/page.out")"
grep -q 'joined room .* as player 1' "$WORK/server.err" || fail "the pad did not take seat 1"
