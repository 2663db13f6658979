#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Seats that come back, a host who can leave, and a seat told why it watches, with the
# real binary on loopback. A dropped player's seat waits --hold-seat seconds for its
# token: joiners without it, or with a wrong one, get other seats, the token gets it
# back, and after the hold it is anyone's; a seat whose client closed with 1000 is given
# up at once. Player 1 leaves at the main menu and player 2
# drives the menus to a match, told so; player 1 comes back to its seat from the same
# machine and drives again. With the computer at player 2 and two players chosen, the
# second person (player 3) is told on their screen that they watch, and why (on two
# rows of the 40-column match).
. "$(dirname "$0")/net_helpers.sh"
STAGE="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/tests/net/stage"
command -v python3 >/dev/null || { echo "no python3"; exit 77; }

for bad in -1 86401 soon; do
    status=0
    "$ZANDROVIA_SERVER" --serve 127.0.0.1:0 --hold-seat "$bad" >/dev/null 2>"$WORK/refused.err" </dev/null || status=$?
    [ "$status" -eq 2 ] && grep -q -- "--hold-seat needs seconds" "$WORK/refused.err" ||
        fail "--hold-seat $bad: status $status, $(cat "$WORK/refused.err")"
done

start_server "$STAGE" --hold-seat 2

PYTHONPATH="$(dirname "$0")" python3 - "${SERVER##*:}" "$WORK/server.err" <<'PY' || fail "see above"
import re, sys, time
from ws_peer import join, WELCOME
port, log = int(sys.argv[1]), sys.argv[2]
SEAT_TOKEN, NOTICE = 0x87, 0x86
def check(ok, what):
    if not ok:
        print("FAIL:", what); sys.exit(1)
def seated(path):
    """(peer, seat, code, token): the token comes right after the welcome of a seat."""
    p, w, why = join(port, path)
    check(w is not None, f"{path}: not let in: {why}")
    token = None
    if w[0]:
        m = p.message()
        check(m is not None and m[0] == SEAT_TOKEN, f"{path}: no token after the welcome")
        token = m[1:].decode()
        check(re.fullmatch(r"[0-9a-f]{32}", token) is not None, f"not a token: {token}")
    return p, w[0], w[1], token
def lines_with(pattern):
    return len(re.findall(pattern, open(log).read()))
def drop(p, seat):
    before = lines_with(r"left room")
    p.sock.close()  # no close frame: a lost connection
    for _ in range(100):
        if lines_with(r"left room") > before: return
        time.sleep(0.02)
    check(False, f"the server did not see seat {seat} go")

p1, s1, code, t1 = seated("/new")
p2, s2, _, t2 = seated("/" + code)
check((s1, s2) == (1, 2), f"seated at {s1}, {s2}")
check(t1 != t2, "two seats, one token")
drop(p2, 2)
p3, s3, _, _ = seated("/" + code)
check(s3 == 3, f"a joiner without the token took seat {s3}, not 3")
p4, s4, _, _ = seated("/%s?token=%s" % (code, "0" * 32))
check(s4 == 4, f"a wrong token took seat {s4}, not 4")
p2, s2, _, t2again = seated("/%s?token=%s&watch" % (code, t2))
check(s2 == 0, "a watcher with a token was seated")
p2.sock.close()
p2, s2, _, t2again = seated("/%s?token=%s" % (code, t2))
check(s2 == 2 and t2again == t2, f"the token brought seat {s2} back with token {t2again == t2}")
check(lines_with(r"as player 2 \(back to its seat\)") == 1, "the log does not say the seat came back")
drop(p2, 2)
dropped = time.monotonic()
def state_lines(p, until_text, seconds):
    """The room's state lines p gets, up to one that has until_text."""
    seen, end = [], time.monotonic() + seconds
    p.sock.settimeout(seconds)
    while time.monotonic() < end:
        m = p.message()
        check(m is not None, f"player 1 was closed: {p.closed}")
        if m[0] == NOTICE and m[1] == 1:
            seen.append(m[2:].decode())
            if until_text in seen[-1]: return seen
    check(False, f"no state line with {until_text!r}: {seen}")
lines = state_lines(p1, "2 free, 3 person, 4 person", 5)  # the hold is over: the room's line says so
check(len(lines) > 1 and "2 away" in lines[-2], f"the held seat was not away: {lines}")
check(time.monotonic() - dropped > 1.8, "the seat was free before the hold passed")
p5, s5, _, t5 = seated("/" + code)
check(s5 == 2 and t5 != t2, f"after the hold a joiner got seat {s5}, token new: {t5 != t2}")
p6, s6, _, _ = seated("/%s?token=%s" % (code, t2))
check(s6 == 0, f"the old token of a seat now taken got seat {s6}")
before = lines_with(r"left room")
p4.send(b"\x03\xe8", 8)  # a close of its own, 1000: seat 4 given up, not held
check(p4.close_reason(3) is not None, "no answer to the close")
p4.sock.close()
for _ in range(100):
    if lines_with(r"left room") > before: break
    time.sleep(0.02)
p7, s7, _, _ = seated("/" + code)
check(s7 == 4, f"a seat given up was held: the next joiner got {s7}")
text = open(log).read()
for t in (t1, t2, t5):
    check(t not in text, "a token is in the server's log")
PY

# Player 1 drops at the main menu; player 2 drives to a match.
XDG_STATE_HOME="$WORK/p1home" client p1 "$SERVER/new" 'wait 1 = English
key 1
wait Start
screen
run 60'
ROOM=$(room_of p1)
XDG_STATE_HOME="$WORK/p2home" client p2 "$ROOM" "wait Start
wait You drive the menus while player 1 is away.
$TO_A_MATCH
screen
wait Player 1 is back and drives the menus.
screen"
wait_line "$WORK/server.err" "joined room ${ROOM: -16:4}... as player 2"
wait_line "$WORK/p1.out" "Start"
kill -9 "$p1_PID"
wait "$p1_PID" 2>/dev/null
wait_line "$WORK/p2.out" "GO !!" 60
XDG_STATE_HOME="$WORK/p1home" client p1again "$ROOM" 'wait GO !!
run 0.5
screen'
finish p2 0
finish p1again 0
grep -q "joined room ${ROOM: -16:4}... as player 1 (back to its seat)" "$WORK/server.err" ||
    fail "player 1 did not come back to its seat from its own machine"
stop_server

# The computer plays player 2; the second person sits at player 3 of a match of two.
start_server "$STAGE" --computer 2:hard
client p1 "$SERVER/new" "wait 1 = English
key 1
wait Start
run 1
$TO_A_MATCH
run 3"
ROOM=$(room_of p1)
XDG_STATE_HOME="$WORK/p3home" client p3 "$ROOM" 'wait Start
wait You are watching: this match has 2
screen'
finish p3 0
finish p1 0
grep -q "joined room ${ROOM: -16:4}... as player 3" "$WORK/server.err" || fail "the second person is not player 3"
stop_server
echo "seats: tokens, the hold, a host who leaves and comes back, a seat told why it watches"
