#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A room whose recording fails (the server runs under a small `ulimit -f`): the log
# names the room's short code and its file, the players see on their screen that the
# room stopped recording, and the game goes on.
. "$(dirname "$0")/net_helpers.sh"
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"

mkdir "$WORK/rec"
(cd "$DATA" && ulimit -S -f 2 && exec "$ZANDROVIA_SERVER" --serve 127.0.0.1:0 --record "$WORK/rec") 2> >(cat >"$WORK/server.err") &
SERVER_PID=$!
CHILDREN+=("$SERVER_PID")
wait_line "$WORK/server.err" "serving rooms on" 5
SERVER=$(sed -n 's/.*serving rooms on \(ws:\/\/127\.0\.0\.1:[0-9]*\);.*/\1/p' "$WORK/server.err")

client p1 "$SERVER/new" "$(printf 'wait 1 = English\nkey 1\nwait this room stopped recording\nrun 0.5\nscreen')"
finish p1 0
CODE=$(room_of p1); CODE=${CODE##*/}
grep -q "room ${CODE:0:4}... stopped recording to $WORK/rec/${CODE:0:4}....rec: File too large" "$WORK/server.err" ||
    fail "the log does not name the room and its recording"
! grep -q "$CODE" "$WORK/server.err" || fail "the log gives the whole room code"
stop_server
