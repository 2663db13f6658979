#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Three servers with ids behind Debian's haproxy on loopback, configured as
# docs/hosting.md says (plain HTTP in front here): rooms made through it land on all
# three, a room's code reaches its own server, a draining server gets no new room while
# its running room plays on, and a killed server's clients lose their connection while
# new rooms go to the other two.
. "$(dirname "$0")/net_helpers.sh"
. "$(dirname "$0")/haproxy_helpers.sh"
command -v python3 >/dev/null || { echo "skipped: no python3"; exit 77; }

start_servers --rooms-per-address 50 --rooms-per-minute 100 --drain 30
FRONT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
start_haproxy "    bind 127.0.0.1:$FRONT
    option forwardfor"
sleep 1

PYTHONPATH="$(dirname "$0")" python3 - "$FRONT" "${PID[a]}" "${PID[b]}" "$WORK" <<'PY' || fail "see above"
import os, signal, sys, time
from ws_peer import join, key
front, pid_a, pid_b, work = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
def check(ok, what):
    if not ok:
        print("FAIL:", what); sys.exit(1)

made = []
for _ in range(12):
    p, w, why = join(front)
    check(w is not None and w[0] == 1, f"a room through haproxy: {why}")
    made.append((p, w[1]))
ids = sorted({code[0] for _, code in made})
check(ids == ["a", "b", "c"], f"twelve rooms landed on {ids}")
for p, code in made:
    q, w, why = join(front, "/" + code)
    check(w is not None and w == (2, code), f"joining {code} through haproxy: {w} {why}")
    q.sock.close()

# Server a drains: no new room for it, its running room plays on.
os.kill(pid_a, signal.SIGTERM)
time.sleep(1)
kept = [(p, c) for p, c in made if c[0] == "a"][0]
for _ in range(6):
    p, w, why = join(front)
    check(w is not None and w[1][0] != "a", f"a new room while a drains: {w} {why}")
    made.append((p, w[1]))
kept[0].send(key("Enter"))
check(kept[0].message() is not None, "the draining server's room stopped")

# Server b is killed: its players lose the connection, new rooms go to a's neighbours.
lost = [p for p, c in made if c[0] == "b"]
os.kill(pid_b, signal.SIGKILL)
for p in lost:
    p.sock.settimeout(5)
    while p.message() is not None:
        pass
    check(p.closed == "eof", f"a client of the killed server: {p.closed}")
time.sleep(1)
for _ in range(4):
    p, w, why = join(front)
    check(w is not None and w[1][0] == "c", f"a new room after b was killed: {w} {why}")
print("ok")
PY
grep -q "SIGTERM: draining" "$WORK/server_a.err" || fail "server a did not drain"
