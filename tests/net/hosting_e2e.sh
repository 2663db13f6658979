#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A server as an operator runs it: /healthz and /metrics count a match of two and a
# refused client; forwarded headers name the client only from a --trust-proxy peer; the
# page is served gzipped with an ETag and links to --source-url; log lines carry a time and a level; SIGTERM
# drains (no new rooms, /healthz 503, the running room plays on, status 0).
. "$(dirname "$0")/net_helpers.sh"
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"
command -v python3 >/dev/null || { echo "no python3"; exit 77; }

mkdir -p "$WORK/web"
{ for i in $(seq 400); do echo "<p>the page of the test, line $i</p>"; done
  echo '<a id="source" href="https://example.org/zandrovia">its source</a>'; } >"$WORK/web/index.html"
start_server "$DATA" --trust-proxy 127.0.0.2,10.0.0.0/8 --metrics 127.0.0.1:0 --drain 20 --web "$WORK/web" \
    --public-url https://play.example.org/ --source-url https://code.example.org/zandrovia
METRICS=$(sed -n 's|.*metrics on \(http://127\.0\.0\.1:[0-9]*\)/metrics.*|\1|p' "$WORK/server.err")
[ -n "$METRICS" ] || fail "no metrics address"
grep -q "public address https://play.example.org; a new room: zandrovia --join wss://play.example.org/new" \
    "$WORK/server.err" || fail "the public address is not printed"
grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z info serving rooms on ' "$WORK/server.err" ||
    fail "the start line has no time and level"

PYTHONPATH="$(dirname "$0")" python3 - "${SERVER##*:}" "${METRICS##*:}" "$WORK/server.err" "$SERVER_PID" <<'PY' || fail "see above"
import gzip, json, os, re, signal, socket, sys, time, urllib.request
from ws_peer import Peer, HELLO, join, key
port, mport, log, server = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
def check(ok, what):
    if not ok:
        print("FAIL:", what); sys.exit(1)

def http(path, headers={}, p=port):
    r = urllib.request.Request(f"http://127.0.0.1:{p}{path}", headers=headers)
    try:
        with urllib.request.urlopen(r, timeout=5) as f:
            return f.status, dict(f.headers), f.read()
    except urllib.error.HTTPError as e:
        return e.code, dict(e.headers), e.read()

def health():
    status, _, body = http("/healthz")
    return status, json.loads(body)

def metrics():
    _, _, body = http("/metrics", p=mport)
    return {m[0]: int(m[1]) for m in re.findall(r"^(zandrovia_[a-z_]+(?:\{[^}]*\})?) (\d+)$", body.decode(), re.M)}

status, h = health()
check(status == 200 and h["status"] == "ok" and h["rooms"] == 0 and h["free_rooms"] == 32 and h["version"], f"idle: {h}")
one, w1, _ = join(port)
two, w2, _ = join(port, "/" + w1[1])
check(w1 and w2 and w1[0] == 1 and w2[0] == 2, f"two seats: {w1} {w2}")
_, _, why = join(port, "/0000000000000000")
check(why and "no such room" in why, f"an unknown room: {why}")
status, h = health()
check(status == 200 and (h["rooms"], h["clients"], h["watchers"], h["free_rooms"]) == (1, 2, 0, 31), f"a match: {h}")
m = metrics()
want = {"zandrovia_rooms": 1, "zandrovia_clients": 2, "zandrovia_watchers": 0, "zandrovia_joins_total": 2,
        "zandrovia_room_starts_total": 1, "zandrovia_room_failures_total": 0,
        'zandrovia_refused_total{reason="unknown_room"}': 1, 'zandrovia_refused_total{reason="full"}': 0}
check(all(m.get(k) == v for k, v in want.items()), f"metrics: {m}")
check(m["zandrovia_bytes_sent_total"] > 0 and any(k.startswith("zandrovia_build_info{version=") for k in m), f"{m}")
check(len([k for k in m if k.startswith('zandrovia_room_late_passes_total{process="')]) == 1, f"not one room's late passes: {m}")
check(http("/metrics")[0] == 404 and http("/healthz", p=mport)[0] == 404, "each port answers only its own path")

# Forwarded headers: a table of (source, headers, the address the log names).
cases = [
    ("127.0.0.1", {"X-Forwarded-For": "203.0.113.7"}, "127.0.0.1:"),           # not a proxy: ignored
    ("127.0.0.2", {"X-Forwarded-For": "203.0.113.7"}, "203.0.113.7 via 127.0.0.2:"),
    ("127.0.0.2", {"X-Forwarded-For": "198.51.100.1, 10.1.2.3"}, "198.51.100.1 via"),  # past a trusted hop
    ("127.0.0.2", {"Forwarded": 'for="[2001:db8::5]:4711";proto=https'}, "2001:db8::5 via"),
    ("127.0.0.2", {"X-Forwarded-For": "not-an-address"}, "127.0.0.2:"),
    ("127.0.0.2", {"X-Forwarded-For": "203.0.113.9\r\nX-Evil: 1"}, None),    # no forged line either way
]
for source, headers, named in cases:
    before = open(log).read()
    s = socket.create_connection(("127.0.0.1", port), source_address=(source, 0), timeout=5)
    lines = [f"GET /{w1[1]}?watch HTTP/1.1", f"Host: 127.0.0.1:{port}", "Upgrade: websocket", "Connection: Upgrade",
             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Version: 13"]
    lines += [f"{k}: {v}" for k, v in headers.items()]
    s.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
    s.sendall(bytes([0x82, 0x83, 0, 0, 0, 0]) + HELLO)
    time.sleep(0.3)
    s.close()
    time.sleep(0.2)
    added = open(log).read()[len(before):]
    joined = [l for l in added.splitlines() if "joined room" in l]
    if named:
        check(len(joined) == 1 and f"info {named}" in joined[0], f"{source} {headers}: {joined}")
        check(any("left room" in l for l in added.splitlines()), f"no line for the watcher leaving: {added}")
    check("X-Evil" not in added or "\\x0d" in added, f"a forged line: {added}")

# A page behind a proxy that rewrites Host: its Origin is the public address.
p = Peer(port, "127.0.0.2")
check(p.open("/" + w1[1] + "?watch", host="backend:1", origins=["https://play.example.org"]) == 101,
      "the public address as Origin")
p.sock.close()
p = Peer(port)
check(p.open("/" + w1[1] + "?watch", origins=["https://evil.example"]) == 403, "another site as Origin")
p.sock.close()
p = Peer(port, "127.0.0.2")
check(p.open("/" + w1[1] + "?watch", host="evil.example", origins=["http://evil.example"]) == 403,
      "a rewritten Host let its own Origin in")
p.sock.close()

# The page: gzipped where asked for, the same bytes, an ETag that answers 304.
status, plain_headers, plain = http("/")
status2, headers, packed = http("/", {"Accept-Encoding": "gzip, br"})
check(status == status2 == 200 and "Content-Encoding" not in plain_headers and headers.get("Content-Encoding") == "gzip",
      f"encodings: {plain_headers} {headers}")
check(b'<a id="source" href="https://code.example.org/zandrovia">' in plain, "the page does not link to --source-url")
check(gzip.decompress(packed) == plain and len(packed) * 4 < len(plain), f"gzip {len(packed)} of {len(plain)}")
check(http("/", {"Accept-Encoding": "gzip;q=0"})[1].get("Content-Encoding") is None, "gzip;q=0 got gzip")
check(http("/", {"If-None-Match": headers["ETag"], "Accept-Encoding": "gzip"})[0] == 304, "no 304 on the ETag")
check(http("/", {"If-None-Match": headers["ETag"]})[0] == 200, "the gzip ETag matched the plain file")

# SIGTERM: draining. New rooms are refused, /healthz says so, the match goes on.
os.kill(server, signal.SIGTERM)
time.sleep(0.3)
status, h = health()
check(status == 503 and h["status"] == "draining" and h["free_rooms"] == 0, f"draining: {status} {h}")
_, w, why = join(port)
check(w is None and why == "the server is restarting; try again in a moment", f"a new room while draining: {why}")
check(metrics().get('zandrovia_refused_total{reason="draining"}') == 1, "the drain's refusal is not counted")
one.send(key("Enter"))
check(one.message() is not None, "the running room stopped at SIGTERM")
print("ok")
PY
# The players leave: the empty room ends and the server with it, well before --drain.
for _ in $(seq 100); do kill -0 "$SERVER_PID" 2>/dev/null || break; sleep 0.05; done
kill -0 "$SERVER_PID" 2>/dev/null && fail "the server drains on with an empty room"
status=0
wait "$SERVER_PID" || status=$?
[ "$status" -eq 0 ] || fail "the drained server ended with $status"
grep -q "SIGTERM: draining" "$WORK/server.err" || fail "no word of the drain"
! grep -q "Sanitizer" "$WORK"/*.err || fail "a sanitizer reported"
