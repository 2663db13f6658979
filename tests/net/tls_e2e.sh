#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# wss:// with a certificate made for the test: a client that knows no authority for it
# is refused before it sends anything; --insecure joins, and the room plays.
. "$(dirname "$0")/net_helpers.sh"
command -v openssl >/dev/null || { echo "skipped: no openssl"; exit 77; }
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext subjectAltName=DNS:localhost \
    -keyout "$WORK/key.pem" -out "$WORK/cert.pem" 2>/dev/null || fail "openssl made no certificate"
start_server "$DATA" --cert "$WORK/cert.pem" --key "$WORK/key.pem"
grep -q 'serving rooms on wss://' "$WORK/server.err" || fail "the server does not say wss://"
SECURE=${SERVER/ws:\/\//wss://}
SECURE=${SECURE/127.0.0.1/localhost}

client untrusted "$SECURE/new" "wait 1 = English"
finish untrusted 1
grep -q 'TLS with localhost:[0-9]* failed' "$WORK/untrusted.err" || fail "no clear refusal: $(cat "$WORK/untrusted.err")"

"$ZANDROVIA" --join "$SECURE/new" --insecure --headless --script <(printf 'wait 1 = English\nkey 1\nwait Gotta blast\n') \
    >"$WORK/trusted.out" 2>"$WORK/trusted.err" || fail "--insecure did not play: $(cat "$WORK/trusted.err")"
[[ "$(head -n 1 "$WORK/trusted.err")" =~ ^wss://localhost:[0-9]+/[0-9a-z]{16}$ ]] || fail "the address is $(head -n 1 "$WORK/trusted.err")"
stop_server
