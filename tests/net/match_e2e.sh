#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A match over loopback with the real binary: a server, player 1 who creates the room and
# drives the menus with the arrows and Enter, player 2 on its own machine who steps with
# its own key (A) and with player 1's (Left) and so walks over a bomb, and a watcher.
# Player 2's client is killed in the middle of the match; a new one joins with the same
# address, gets seat 2 back and walks on. Player 1 then walks over twelve bombs and wins;
# the title comes back, the watcher sees it as player 1 does, and Exit ends the room.
. "$(dirname "$0")/net_helpers.sh"
STAGE="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/tests/net/stage"

start_server "$STAGE"

client p1 "$SERVER/new" "$(cat <<'S'
wait 1 = English
key 1
wait Start
run 0.2
S
)
$TO_A_MATCH
$(cat <<'S'
# Player 2 walks first: the bomb it takes costs player 1 one bar of twelve.
wait X=96 Y=69
key Right
key Right
key Right
key Right
key Right
key Right
key Right
key Right
key Right
key Right
key Right
key Right
wait WINNER:  PLAYER  1
wait Gotta blast 'em all
run 1
screen
key Up
key Enter
run 20
S
)"
ROOM=$(room_of p1)
[[ "$ROOM" =~ ^ws://127\.0\.0\.1:[0-9]+/[0-9a-z]{16}$ ]] || fail "the room's address is '$ROOM'"

client p2 "$ROOM" "$(cat <<'S'
wait GO !!
run 1
key a
wait X=98 Y=69
screen
run 60
S
)"
client watcher "$ROOM?watch" "$(cat <<'S'
wait WINNER:  PLAYER  1
wait Gotta blast 'em all
run 0.5
screen
run 60
S
)"
wait_line "$WORK/p2.err" '^ws://'
[ "$(head -n 1 "$WORK/p2.err")" = "$ROOM" ] || fail "player 2 printed $(head -n 1 "$WORK/p2.err"), not $ROOM"

# Player 2's machine goes away mid-match; another client takes its seat with the same address.
wait_line "$WORK/p2.out" 'X=98 Y=69'
kill -9 "$p2_PID"
wait "$p2_PID" 2>/dev/null
client p2again "$ROOM" "$(cat <<'S'
wait X=98 Y=69
key Left
wait X=97 Y=69
key Left
wait X=96 Y=69
run 60
S
)"
finish p1 0
finish p2again 0
finish watcher 0

[ "$(grep -c 'joined room .* as player 2' "$WORK/server.err")" -eq 2 ] || fail "the second client did not get seat 2 back"
cmp -s "$WORK/p1.out" "$WORK/watcher.out" || fail "the watcher's title is not player 1's: $(diff "$WORK/p1.out" "$WORK/watcher.out")"
stop_server
