#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Out of descriptors: a server under a low `ulimit -n` with more connections waiting
# than it can accept rests between tries instead of spinning, says so once, and serves
# again once the connections go.
. "$(dirname "$0")/net_helpers.sh"
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"
command -v python3 >/dev/null || { echo "no python3"; exit 77; }

SOFT=$(ulimit -S -n)
ulimit -S -n 40
start_server "$DATA" --max-per-address 1000
ulimit -S -n "$SOFT"
PYTHONPATH="$(dirname "$0")" python3 - "${SERVER##*:}" "$SERVER_PID" <<'PY' || fail "see above"
import sys, time
from ws_peer import Peer, join
port, pid = int(sys.argv[1]), sys.argv[2]
def check(ok, what):
    if not ok:
        print("FAIL:", what); sys.exit(1)
def cpu():
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime, in ticks
peers = [Peer(port) for _ in range(80)]
time.sleep(0.5)
before = cpu()
time.sleep(2)
used = cpu() - before
check(used < 40, f"the server used {used} ticks of 2 s waiting on descriptors")
for p in peers: p.sock.close()
time.sleep(0.5)
p, w, why = join(port)
check(w is not None, f"no join after the connections went: {why}")
print("ok")
PY
[ "$(grep -c "out of file descriptors" "$WORK/server.err")" -eq 1 ] || fail "the log said it $(grep -c "out of file descriptors" "$WORK/server.err") times"
stop_server
