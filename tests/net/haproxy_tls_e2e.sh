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
for tool in openssl curl node chromium; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$web/index.html" ] && [ -f "$web/zandrovia.wasm" ] || { echo "skipped: no page in $web (./build.sh web)"; exit 77; }
. "$(dirname "$0")/net_helpers.sh"
. "$(dirname "$0")/haproxy_helpers.sh"

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$WORK/key.pem" -out "$WORK/cert.pem" 2>/dev/null || fail "openssl made no certificate"
cat "$WORK/cert.pem" "$WORK/key.pem" >"$WORK/haproxy.pem"
free_port() { node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })'; }
FRONT=$(free_port)
PLAIN=$(free_port)
[ "$FRONT" != "$PLAIN" ] || PLAIN=$(free_port)

start_servers --public-url "https://127.0.0.1:$FRONT/" --web "$web" --drain 8
start_haproxy "    bind 127.0.0.1:$FRONT ssl crt $WORK/haproxy.pem
    bind 127.0.0.1:$PLAIN
    http-request redirect scheme https unless { ssl_fc }
    option forwardfor
    http-request set-header X-Forwarded-Proto https if { ssl_fc }"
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
