#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The page's lobby against the real server with --lobby, in Debian's chromium, headless
# (page_lobby_test.mjs): a page named by ?name= makes a public room; a native client
# makes a private one; a second page lists the public room with its maker's name (and
# not the private one), joins it from the list as player 2, and both pages' room lines
# name who is in the room. Needs the page that ./build.sh web builds, and node.
set -u
. "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_helpers.sh"
. "$ZANDROVIA_SOURCE_DIR/tests/net/net_helpers.sh"

start_server "$ZANDROVIA_SOURCE_DIR/tests/net/stage" --web "$web" --lobby
printf 'run 60\n' >"$WORK/secret.script"
"$ZANDROVIA" --join "$SERVER/new" --name Secret --headless --script "$WORK/secret.script" >"$WORK/secret.out" 2>"$WORK/secret.err" &
CHILDREN+=("$!")
SECRET=$(room_of secret)
status=0
node "$ZANDROVIA_SOURCE_DIR/tests/console/web/page_lobby_test.mjs" "http://${SERVER#ws://}" "${SECRET##*/}" >"$WORK/page.out" 2>&1 ||
    status=$?
[ "$status" -eq 0 ] || fail "the page: $(cat "$WORK/page.out")"
grep -q 'joined room .* as player 2, named "Bo"' "$WORK/server.err" || fail "the page from the list did not take seat 2 as Bo"
stop_server
