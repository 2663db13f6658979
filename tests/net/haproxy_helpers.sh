# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by the HAProxy tests, sourced after net_helpers.sh: three servers with ids a, b
# and c, and Debian's haproxy before them routing as docs/hosting.md says.
command -v haproxy >/dev/null || { echo "skipped: no haproxy"; exit 77; }
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"
declare -A PORT PID

# start_servers OPTIONS...: a, b and c on loopback, each with OPTIONS; their ports in
# PORT[id], their pids in PID[id], their logs in server_ID.err.
start_servers() {
    for id in a b c; do
        (cd "$DATA" && exec "$ZANDROVIA_SERVER" --serve 127.0.0.1:0 --server-id $id --trust-proxy 127.0.0.1 "$@") \
            2>"$WORK/server_$id.err" &
        PID[$id]=$!
        CHILDREN+=("${PID[$id]}")
    done
    for id in a b c; do
        wait_line "$WORK/server_$id.err" "serving rooms on" 10
        PORT[$id]=$(sed -n 's/.*serving rooms on ws:\/\/127\.0\.0\.1:\([0-9]*\);.*/\1/p' "$WORK/server_$id.err")
    done
}

# start_haproxy FRONTEND-LINES: haproxy in front of the three, its frontend opened by
# FRONTEND-LINES (its binds and what comes before the routing).
start_haproxy() {
    cat >"$WORK/haproxy.cfg" <<CFG
global
    maxconn 2000
defaults
    mode http
    timeout connect 2s
    timeout client 60s
    timeout server 60s
    timeout tunnel 1h
frontend game
$1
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
CFG
    haproxy -c -q -f "$WORK/haproxy.cfg" || fail "haproxy refuses the configuration"
    haproxy -db -f "$WORK/haproxy.cfg" >"$WORK/haproxy.out" 2>&1 &
    CHILDREN+=($!)
}
