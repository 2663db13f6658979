#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A certificate renewed under a running wss:// server and SIGHUP: the open match goes
# on, a new client sees the new certificate; a bad new pair is refused and the last good
# one stays.
. "$(dirname "$0")/net_helpers.sh"
command -v openssl >/dev/null || { echo "skipped: no openssl"; exit 77; }
command -v python3 >/dev/null || { echo "skipped: no python3"; exit 77; }
DATA="${ZANDROVIA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}/data"
make_cert() {  # make_cert NAME
    openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=$1" -addext subjectAltName=DNS:localhost \
        -keyout "$WORK/$1.key" -out "$WORK/$1.pem" 2>/dev/null || fail "openssl made no certificate"
}
make_cert old
make_cert new
cp "$WORK/old.pem" "$WORK/cert.pem"; cp "$WORK/old.key" "$WORK/key.pem"
start_server "$DATA" --cert "$WORK/cert.pem" --key "$WORK/key.pem"
PORT=${SERVER##*:}

PYTHONPATH="$(dirname "$0")" python3 - "$PORT" "$SERVER_PID" "$WORK" <<'PY' || fail "see above"
import os, signal, shutil, socket, ssl, subprocess, sys, time
from ws_peer import Peer, HELLO, key
port, server, work = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def check(ok, what):
    if not ok:
        print("FAIL:", what); sys.exit(1)
context = ssl.create_default_context(); context.check_hostname = False; context.verify_mode = ssl.CERT_NONE
def subject():
    with context.wrap_socket(socket.create_connection(("127.0.0.1", port), timeout=5)) as s:
        der = s.getpeercert(binary_form=True)
    out = subprocess.run(["openssl", "x509", "-inform", "der", "-noout", "-subject"], input=der, capture_output=True)
    return out.stdout.decode()
check("CN = old" in subject(), "the first certificate")
p = Peer(port)
p.sock = context.wrap_socket(p.sock)
check(p.open("/new") == 101, "a wss:// room")
p.send(HELLO)
check(p.welcome() is not None, "no welcome")
shutil.copy(f"{work}/new.pem", f"{work}/cert.pem"); shutil.copy(f"{work}/new.key", f"{work}/key.pem")
os.kill(server, signal.SIGHUP)
time.sleep(0.5)
check("CN = new" in subject(), "a new client does not see the renewed certificate")
p.send(key("Enter"))
check(p.message() is not None, "the open match ended at SIGHUP")
shutil.copy(f"{work}/old.key", f"{work}/key.pem")  # a pair that does not fit
os.kill(server, signal.SIGHUP)
time.sleep(0.5)
check("CN = new" in subject(), "a bad pair replaced the good one")
check("old one stays" in open(f"{work}/server.err").read(), "the bad pair is not logged")
# ws:// at the TLS port is told to use wss://.
s = socket.create_connection(("127.0.0.1", port), timeout=5)
s.sendall(f"GET /new HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
check(b"use wss://" in s.recv(4096), "a ws:// client is not told to use wss://")
print("ok")
PY
stop_server
