#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Held keys over loopback: in a three-player match on Open Field, player 1 holds Right
# and player 2, on its own client, holds X (its Down), both at once for 2 seconds (down,
# run 2, up). The room repeats each seat's keys on its own, so both walk what a local
# held key walks in 2 seconds (18 cells). Player 2's client then dies with X held: the
# room lets go of its keys, and a watcher sees player 2 stand. A version 1 hello is
# refused with the words that ask to update; ups are not counted as keys, an up with
# no down is.
. "$(dirname "$0")/net_helpers.sh"
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"
command -v python3 >/dev/null || { echo "no python3"; exit 77; }

# panel NAME N ROW FIELD: FIELD (X or Y) in panel row ROW of the Nth screen NAME printed.
panel() {
    awk -v n="$2" -v row="$3" 'BEGIN { block = 1; line = 0 }
        /^--$/ { block++; line = 0; next }
        { line++; if (block == n && line == row) print }' "$WORK/$1.out" |
        sed -n "s/.*$4=\([0-9]*\).*/\1/p"
}

start_server "$DATA"

client p1 "$SERVER/new" "$TO_THREE_ON_OPEN_FIELD
$(cat <<'S'
run 0.5
key Space
wait GO !!
run 2.5
screen
down Right
run 2
up Right
run 0.5
screen
run 60
S
)"
ROOM=$(room_of p1)
client p2 "$ROOM" "$(cat <<'S'
wait GO !!
run 2.5
screen
down x
run 2
up x
run 0.5
screen
down x
time
run 60
S
)"

wait_line "$WORK/p1.out" '^--$' 60
wait_line "$WORK/p2.out" '^[0-9]+\.[0-9]+$' 60
for who in p1 p2; do
    [ "$(grep -c '^--$' "$WORK/$who.out")" -ge 2 ] || fail "$who printed $(grep -c '^--$' "$WORK/$who.out") screens, not 2"
done
x_before=$(panel p1 1 3 X) x_after=$(panel p1 2 3 X)
y_before=$(panel p2 1 8 Y) y_after=$(panel p2 2 8 Y)
[ -n "$x_before" ] && [ -n "$x_after" ] && [ -n "$y_before" ] && [ -n "$y_after" ] || fail "no positions in the panels"
walked1=$((x_after - x_before)) walked2=$((y_after - y_before))
echo "held 2 s: player 1 walked $walked1, player 2 $walked2"
# The press and 17 repeats, give or take the moments the room reads the down and the up.
[ $walked1 -ge 15 ] && [ $walked1 -le 20 ] && [ $walked2 -ge 15 ] && [ $walked2 -le 20 ] ||
    fail "held for 2 s: player 1 walked $walked1, player 2 $walked2 (15..20 each)"

# Player 2's machine goes away with X held.
sleep 0.3
kill -9 "$p2_PID"
wait "$p2_PID" 2>/dev/null
sleep 0.5
client watcher "$ROOM?watch" "$(cat <<'S'
run 0.5
screen
run 1.5
screen
S
)"
finish watcher 0
y1=$(panel watcher 1 8 Y) y2=$(panel watcher 2 8 Y)
[ -n "$y1" ] && [ "$y1" = "$y2" ] && [ "$y1" -lt 60 ] || fail "player 2 left with X held and walked on: Y=$y1, then $y2"

PYTHONPATH="$(dirname "$0")" python3 - "${SERVER##*:}" "${ROOM##*/}" <<'PY' || fail "see above"
import sys
from ws_peer import Peer, join, key_down, key_up, HELLO_V1
port, code = int(sys.argv[1]), sys.argv[2]
def check(ok, what):
    if not ok:
        print("FAIL:", what); sys.exit(1)

old = Peer(port)
check(old.open("/" + code) == 101, "no upgrade")
old.send(HELLO_V1)
check(old.welcome() is None and old.closed == (4001, "this server speaks protocol 2, the client 1: update zandrovia"),
      f"a version 1 hello: {old.closed}")

# Fifty presses and their releases: a hundred messages, fifty keys, within the burst.
p, w, why = join(port, "/" + code + "?watch")
check(w is not None, f"the watcher was refused: {why}")
for _ in range(50):
    p.send(key_down("w"))
    p.send(key_up("w"))
p.send(key_down("\x00\x48"))
check(p.close_reason(1) is None, f"downs and ups closed the watcher: {p.closed}")
# An up with no down is counted, and soon closes a client that sends them.
for _ in range(100):
    p.send(key_up("q"))
check(p.close_reason(5) == "more than 60 keys a second", f"stray ups: {p.closed}")
PY

kill "$p1_PID"
stop_server
