#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# HAProxy ending TLS in front of three servers with ids, configured as docs/hosting.md
# says, with a certificate made for the test: plain HTTP is sent to https, and pages
# opened over https make rooms through wss:// that land on all three; a native client
# joins each by its code through HAProxy and shows the page's screen; a server drained
# with SIGTERM gets no new room while its room plays on, and when its drain runs out the
# page and the native client say the room ended with the server, with no way back.
# The browser part is haproxy_tls_test.mjs. Needs the page that ./build.sh web builds.
set -u
web=${ZANDROVIA_WEB_DIR:-$ZANDROVIA_SOURCE_DIR/build/web}
for tool in haproxy openssl curl node chromium; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$web/index.html" ] && [ -f "$web/zandrovia.wasm" ] || { echo "skipped: no page in $web (./build.sh web)"; exit 77; }
. "$(dirname "$0")/net_helpers.sh"
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$WORK/key.pem" -out "$WORK/cert.pem" 2>/dev/null || fail "openssl made no certificate"
cat "$WORK/cert.pem" "$WORK/key.pem" >"$WORK/haproxy.pem"
free_port() { node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })'; }
FRONT=$(free_port)
PLAIN=$(free_port)
[ "$FRONT" != "$PLAIN" ] || PLAIN=$(free_port)

declare -A PORT PID
for id in a b c; do
    (cd "$DATA" && exec "$ZANDROVIA_SERVER" --serve 127.0.0.1:0 --server-id $id --trust-proxy 127.0.0.1 \
        --public-url "https://127.0.0.1:$FRONT/" --web "$web" --drain 8) 2>"$WORK/server_$id.err" &
    PID[$id]=$!
    CHILDREN+=("${PID[$id]}")
done
for id in a b c; do
    wait_line "$WORK/server_$id.err" "serving rooms on" 10
    PORT[$id]=$(sed -n 's/.*serving rooms on ws:\/\/127\.0\.0\.1:\([0-9]*\);.*/\1/p' "$WORK/server_$id.err")
done
cat >"$WORK/haproxy.cfg" <<EOF
global
    maxconn 2000
defaults
    mode http
    timeout connect 2s
    timeout client 60s
    timeout server 60s
    timeout tunnel 1h
frontend game
    bind 127.0.0.1:$FRONT ssl crt $WORK/haproxy.pem
    bind 127.0.0.1:$PLAIN
    http-request redirect scheme https unless { ssl_fc }
    option forwardfor
    http-request set-header X-Forwarded-Proto https if { ssl_fc }
    acl websocket hdr(Upgrade) -i websocket
    use_backend server_a if websocket { path_beg /a }
    use_backend server_b if websocket { path_beg /b }
    use_backend server_c if websocket { path_beg /c }
    default_backend any
backend any
    balance leastconn
    option httpchk GET /healthz
    http-check expect status 200
    default-server inter 200ms fall 1 rise 2
    server a 127.0.0.1:${PORT[a]} check
    server b 127.0.0.1:${PORT[b]} check
    server c 127.0.0.1:${PORT[c]} check
backend server_a
    server a 127.0.0.1:${PORT[a]}
backend server_b
    server b 127.0.0.1:${PORT[b]}
backend server_c
    server c 127.0.0.1:${PORT[c]}
EOF
haproxy -c -q -f "$WORK/haproxy.cfg" || fail "haproxy refuses the configuration"
haproxy -db -f "$WORK/haproxy.cfg" >"$WORK/haproxy.out" 2>&1 &
CHILDREN+=($!)
for _ in $(seq 100); do curl -sk -o /dev/null "https://127.0.0.1:$FRONT/healthz" && break; sleep 0.05; done

said=$(curl -s -o /dev/null -w '%{http_code} %{redirect_url}' "http://127.0.0.1:$PLAIN/#new")
[[ "$said" == "302 https://127.0.0.1:$PLAIN/" ]] || fail "plain HTTP is not sent to https: $said"
health=$(curl -sk "https://127.0.0.1:$FRONT/healthz")
[[ "$health" == '{"status":"ok",'* ]] || fail "/healthz over https: $health"

node "$(dirname "$0")/haproxy_tls_test.mjs" "https://127.0.0.1:$FRONT" "$ZANDROVIA" "$WORK" \
    "a=${PID[a]}" "b=${PID[b]}" "c=${PID[c]}" >"$WORK/page.out" 2>&1 || fail "the pages: $(cat "$WORK/page.out")"

wait "${PID[a]}" || fail "the drained server ended with status $?"
grep -q "SIGTERM: draining" "$WORK/server_a.err" || fail "server a did not drain"
grep -q "stopping: 1 room(s) closed" "$WORK/server_a.err" || fail "server a did not end its room when the drain ran out"
for id in a b c; do
    grep -q "joined room $id.* as player 2" "$WORK/server_$id.err" || fail "no native client reached server $id's room"
done
! grep -q "Sanitizer" "$WORK"/*.err || fail "a sanitizer reported"
