#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# One host over its limits while another plays: 127.0.0.1 holds slow upgrades past
# --max-per-address, makes rooms past --rooms-per-address and --rooms-per-minute and
# guesses room codes past --refused-per-minute; 127.0.0.2 meanwhile makes a room, plays
# in it and watches it, and the guesses leave only a few summary lines in the log.
. "$(dirname "$0")/net_helpers.sh"
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"
command -v python3 >/dev/null || { echo "no python3"; exit 77; }

start_server "$DATA" --max-per-address 6 --rooms-per-address 2 --rooms-per-minute 3 --refused-per-minute 10 --linger 0.5
PORT=${SERVER##*:}
PYTHONPATH="$(dirname "$0")" python3 - "$PORT" "$WORK/server.err" <<'PY' || fail "see above"
import os, sys, time
from ws_peer import Peer, join, key, HELLO, SCREEN
port, log = int(sys.argv[1]), sys.argv[2]
A, B = "127.0.0.1", "127.0.0.2"
def check(ok, what):
    if not ok:
        print("FAIL:", what); sys.exit(1)

def plays(peer):
    """New screens keep coming after a key."""
    peer.send(key("1"))
    end = time.monotonic() + 5
    while time.monotonic() < end:
        m = peer.message()
        if m is None: return False
        if m[0] == SCREEN: return True
    return False

# Connections: A's slow upgrades past its limit are cut at once; B is served.
slow = []
for _ in range(20):
    p = Peer(port, A)
    p.sock.sendall(b"GET /new HTTP/1.1\r\nHost: 127.0.0.1\r\n")  # and never the rest
    slow.append(p)
time.sleep(0.5)
cut = 0
for p in slow:
    p.sock.settimeout(0.2)
    try: cut += p.sock.recv(1) == b""
    except TimeoutError: pass
    except OSError: cut += 1  # reset: closed with the request unread
check(cut == 14, f"{cut} of 20 slow upgrades were cut, not the 14 past the limit")
b1, w, why = join(port, "/new", B)
check(w is not None and w[0] == 1, f"B was not seated while A held its connections: {why}")
check(plays(b1), "B's room does not play")
watcher, ww, why = join(port, "/" + w[1] + "?watch", B)
check(ww is not None and ww[0] == 0, f"B could not watch its room: {why}")
for p in slow: p.sock.close()

def join_once_closed(path, source):
    """A join made once the server has seen A's slow connections closed: until then it
    refuses at the upgrade for the connections A still holds."""
    end = time.monotonic() + 5
    while True:
        peer, w, why = join(port, path, source)
        if w or not (why or "").startswith("HTTP") or time.monotonic() > end: return peer, w, why
        peer.sock.close()
        time.sleep(0.05)

# Rooms alive: A keeps two rooms, the third is refused; B makes one all the same.
held = [join_once_closed("/new", A) for _ in range(2)]
check(all(w for _, w, _ in held), f"A could not make its two rooms: {[why for _, w, why in held if not w]}")
_, w3, why = join(port, "/new", A)
check(w3 is None and "rooms already" in why, f"A's third room: {why}")
b2, wb, why = join(port, "/new", B)
check(wb is not None, f"B's second room was refused: {why}")
b2.sock.close()

# Rooms a minute: A's rooms end (it left them, the linger is short), yet a fourth is refused.
for p, _, _ in held: p.sock.close()
time.sleep(1.5)
p, w, why = join(port, "/new", A)
check(w is not None, f"A's third room of the minute: {why}")
p.sock.close()
time.sleep(1.5)
_, w, why = join(port, "/new", A)
check(w is None and "in the last minute" in why, f"A's fourth room of the minute: {why}")

# Guesses: after 10 refused, A is refused at the door; the log stays small; B joins.
size = os.path.getsize(log)
reasons = []
for i in range(200):
    p = Peer(port, A)
    status = p.open("/0123456789abcd%02d" % (i % 100))
    if status == 101:
        p.send(HELLO)
        reasons.append(p.close_reason(3))
    else:
        reasons.append(f"HTTP {status}")
    p.sock.close()
check(reasons.count("no such room here (it may have ended)") == 10, f"refused guesses: {reasons[:12]}")
check(reasons[10:] == ["HTTP 429"] * 190, f"after 10 guesses: {set(reasons[10:])}")
_, w, why = join(port, "/new", B)
check(w is not None, f"B was refused while A guessed: {why}")
grown = os.path.getsize(log) - size
check(grown < 1500, f"200 guesses added {grown} bytes to the log")
end = time.monotonic() + 12
text = ""
while time.monotonic() < end and "joins (no such room) from 127.0.0.1" not in text:
    time.sleep(0.2)
    text = open(log).read()
check("refused 10 joins (no such room) from 127.0.0.1 in the last 10 s" in text, "no summary of the guesses")
check("refused 190 joins (too many refused joins this minute) from 127.0.0.1" in text, "no summary of the shut door")
print("ok")
PY
stop_server
