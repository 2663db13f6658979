#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The server on one thread and with socket threads: rooms of four made and joined at
# once all seat their players and pass screens and keys; with --server-id every code is
# the id and 16 characters; /metrics counts the rooms' late passes; the server stops
# cleanly after.
. "$(dirname "$0")/net_helpers.sh"
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"
command -v python3 >/dev/null || { echo "skipped: no python3"; exit 77; }

for run in "1 -" "3 zz9q"; do
    read -r threads id <<<"$run"
    more=()
    [ "$id" != "-" ] && more=(--server-id "$id")
    start_server "$DATA" --threads "$threads" --rooms-per-address 50 --rooms-per-minute 100 --max-per-address 100 \
        --metrics 127.0.0.1:0 "${more[@]}"
    wait_line "$WORK/server.err" "metrics on http" 5
    METRICS=$(sed -n 's/.*metrics on \(http:\/\/[^ ]*\).*/\1/p' "$WORK/server.err")
    PYTHONPATH="$(dirname "$0")" python3 - "${SERVER##*:}" "$id" "$METRICS" <<'PY' || fail "with --threads $threads: see above"
import sys, threading, urllib.request
from ws_peer import join, key, SCREEN
port, server_id, metrics = int(sys.argv[1]), sys.argv[2], sys.argv[3]
prefix = "" if server_id == "-" else server_id
problems = []

def room(n):
    host, w, why = join(port)
    if w is None:
        return problems.append(f"room {n}: {why}")
    seat, code = w
    if not (code.startswith(prefix) and len(code) == len(prefix) + 16):
        problems.append(f"room {n}: the code {code!r} for id {prefix!r}")
    peers = [host]
    for s in (2, 3, 4):
        p, w2, why = join(port, "/" + code)
        if w2 != (s, code):
            return problems.append(f"room {n}: the join for seat {s} got {w2} ({why})")
        peers.append(p)
    host.send(key("1"))  # the language: the room's screen changes for everyone
    for i, p in enumerate(peers):
        p.sock.settimeout(10)
        while True:
            m = p.message()
            if m is None:
                return problems.append(f"room {n}: seat {i + 1} closed before a screen")
            if m[0] == SCREEN:
                break
    for p in peers:
        p.sock.close()

rooms = [threading.Thread(target=room, args=(n,)) for n in range(6)]
for t in rooms: t.start()
for t in rooms: t.join()
text = urllib.request.urlopen(metrics, timeout=5).read().decode()
if "\nzandrovia_late_passes_total " not in text:
    problems.append("no zandrovia_late_passes_total on /metrics")
if "\nzandrovia_joins_total 24\n" not in text:
    problems.append("not 24 joins: " + [l for l in text.splitlines() if l.startswith("zandrovia_joins_total")][0])
for p in problems: print("FAIL:", p)
sys.exit(1 if problems else 0)
PY
    stop_server
done
echo ok
