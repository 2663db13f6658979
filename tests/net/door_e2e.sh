#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The door: a hello in the same write as the upgrade request is read as the hello;
# bytes after the request that are no frame close the connection unseated; a table of
# Host and Origin headers is accepted or refused (DNS rebinding, javascript:, two
# Origins), and the refusals leave the log small.
. "$(dirname "$0")/net_helpers.sh"
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"
command -v python3 >/dev/null || { echo "no python3"; exit 77; }

start_server "$DATA" --allow-host games.example
PYTHONPATH="$(dirname "$0")" python3 - "${SERVER##*:}" "$WORK/server.err" <<'PY' || fail "see above"
import os, sys, time
from ws_peer import Peer, HELLO, frame
port, log = int(sys.argv[1]), sys.argv[2]
P = str(port)
def check(ok, what):
    if not ok:
        print("FAIL:", what); sys.exit(1)

p = Peer(port)
start = time.monotonic()
check(p.open("/new", after=frame(HELLO)) == 101, "the upgrade with a hello was refused")
w = p.welcome()
check(w is not None and w[0] == 1 and time.monotonic() - start < 2, f"the hello with the request: {w}, {p.closed}")

joins = open(log).read().count("joined room")
p = Peer(port)
check(p.open("/" + w[1], after=b"abc") == 101, "the upgrade with garbage was refused at once")
p.send(HELLO)
reason = p.close_reason(3)
check(reason is not None and p.welcome() is None, f"garbage after the request: closed {reason}")
check(open(log).read().count("joined room") == joins, "the garbage was seated")

cases = [  # Host, Origins, accepted
    ("127.0.0.1:" + P, [], True),                                   # a native client
    ("127.0.0.1:" + P, ["http://127.0.0.1:" + P], True),            # the page this server served
    ("localhost:" + P, ["http://localhost:" + P], True),
    ("games.example:" + P, ["https://games.example"], True),        # --allow-host
    ("evil.example:" + P, ["http://evil.example:" + P], False),     # DNS rebinding
    ("evil.example:" + P, [], False),
    ("127.0.0.1:" + P, ["javascript://127.0.0.1:" + P], False),
    ("127.0.0.1:" + P, ["http://127.0.0.1:" + P, "http://evil.example"], False),
    ("127.0.0.1:" + P, ["null"], False),
    ("127.0.0.1:" + P, ["http://127.0.0.1:1"], False),
    ("127.0.0.1:" + P, ["http://127.0.0.1:" + P + "@evil.example"], False),
]
for host, origins, accepted in cases:
    p = Peer(port)
    status = p.open("/" + w[1] + "?watch", host=host, origins=origins)
    check(status == (101 if accepted else 403), f"Host {host} Origin {origins}: {status}")
    p.sock.close()

size = os.path.getsize(log)
for _ in range(100):
    p = Peer(port)
    check(p.open("/new", host="evil.example:" + P, origins=["http://evil.example:" + P]) == 403, "rebinding")
    p.sock.close()
check(os.path.getsize(log) - size < 200, f"100 refusals added {os.path.getsize(log) - size} bytes to the log")
print("ok")
PY
stop_server
grep -q "refused 10[1-9] requests (not a name of this server) from 127.0.0.1" "$WORK/server.err" ||
    fail "the refusals were not summed up on the way out"
