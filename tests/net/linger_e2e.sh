#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# An empty room lives on for --linger seconds, so that a lost player can come back, and
# then ends: the code no longer opens it.
. "$(dirname "$0")/net_helpers.sh"
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"

start_server "$DATA" --linger 2
client first "$SERVER/new" "wait 1 = English"
finish first 0
ROOM=$(room_of first)
client back "$ROOM" "wait 1 = English"       # within the linger: the same room, the same screen
finish back 0
wait_line "$WORK/server.err" "ended: the room was empty" 10
client late "$ROOM" "wait 1 = English"
finish late 1
grep -q "no such room" "$WORK/late.err" || fail "the late client was told: $(cat "$WORK/late.err")"
stop_server
