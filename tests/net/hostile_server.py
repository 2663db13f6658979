#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""A server of one room that does what no room does, to try the clients against.

    hostile_server.py MODE [HOST]     prints "port N" once it listens, then serves until killed,
                                      and "closed" whenever a WebSocket has ended ("close
                                      frame" when a client's close came first)

Every connection is upgraded, welcomed (seat 1, the room code of its path, /new: a fixed
one, or with HOSTILE_SERVER_ID=ID a code as a server with --server-id ID makes: the id
and 16 random characters) and sent a full screen reading HOSTILE; then, by MODE:

    screen     screens as fast as the connection takes them
    notes      far-future notes (24 days ahead), about 1 MB a second
    silence    nothing at all, and no answer to pings
    halfclose  a close frame after a second, and the connection held open
    page       the page itself (from PAGE_DIR) at /, then (for the WebSocket) what PAGE_MODE
               says; its notes carry a note to sound now, once a second, among the far ones

Standard library only: just enough HTTP and WebSocket (RFC 6455) for the clients.
"""
import base64
import hashlib
import itertools
import os
import socket
import struct
import sys
import threading
import time

ALPHABET = "0123456789abcdefghjkmnpqrstvwxyz"
FALLBACK_CODE = "0123456789abcdef"
CODE_LENGTH, SERVER_ID_MAX = 16, 4
SERVER_ID = os.environ.get("HOSTILE_SERVER_ID", "")
if len(SERVER_ID) > SERVER_ID_MAX or any(c not in ALPHABET for c in SERVER_ID):
    sys.exit("HOSTILE_SERVER_ID: at most %d characters of %s" % (SERVER_ID_MAX, ALPHABET))


def room_code(path):
    """The code of the path when it is one, else the code /new gives."""
    code = path.lstrip("/").split("?")[0]
    if CODE_LENGTH <= len(code) <= CODE_LENGTH + SERVER_ID_MAX and all(c in ALPHABET for c in code):
        return code
    if not SERVER_ID:
        return FALLBACK_CODE
    bits = int.from_bytes(os.urandom(10), "big")  # 80 bits, 5 to a character
    return SERVER_ID + "".join(ALPHABET[bits >> (5 * i) & 31] for i in reversed(range(CODE_LENGTH)))


def frame(payload, opcode=2):
    n = len(payload)
    if n < 126:
        head = struct.pack("!BB", 0x80 | opcode, n)
    elif n < 65536:
        head = struct.pack("!BBH", 0x80 | opcode, 126, n)
    else:
        head = struct.pack("!BBQ", 0x80 | opcode, 127, n)
    return head + payload


def full_screen(text, attr):
    out = bytearray([0x82, 1, 80, 1, 1])  # full, 80 columns, cursor at 1,1
    for row in range(25):
        line = (text if row == 12 else "").center(80).encode("ascii")
        out += bytes([row, 0, 80])
        for c in line:
            out += bytes([c, attr])
    return bytes(out)


def far_notes():
    start = 24 * 86400 * 1000  # about 24 days ahead, still an i32 of milliseconds
    return bytes([0x83, 64]) + struct.pack("<iHI", start, 1000, 44000) * 64


def near_note():
    return bytes([0x83, 1]) + struct.pack("<iHI", 0, 100, 44000)  # now, 100 ms of 440 Hz


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return None, {}
        data += chunk
    head = data.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
    fields = {}
    for line in head[1:]:
        name, _, value = line.partition(":")
        fields[name.strip().lower()] = value.strip()
    return head[0].split(" ")[1], fields


def read_frame(conn):
    """One client frame: (opcode, payload), or None when the connection ends."""
    def exactly(n):
        buf = b""
        while len(buf) < n:
            chunk = conn.recv(n - len(buf))
            if not chunk:
                raise EOFError
            buf += chunk
        return buf
    try:
        b0, b1 = exactly(2)
        n = b1 & 0x7F
        if n == 126:
            n = struct.unpack("!H", exactly(2))[0]
        elif n == 127:
            n = struct.unpack("!Q", exactly(8))[0]
        mask = exactly(4) if b1 & 0x80 else b"\0\0\0\0"
        payload = bytes(c ^ mask[i % 4] for i, c in enumerate(exactly(n)))
        return b0 & 0x0F, payload
    except (EOFError, OSError):
        return None


def drain(conn):
    """Reads and drops what the client sends (pings and its close unanswered) until it goes."""
    while (got := read_frame(conn)) is not None:
        if got[0] == 8:
            print("close frame", flush=True)


def serve_page(conn, path):
    web = os.environ.get("PAGE_DIR", "")
    name = "index.html" if path in ("/", "") else path.lstrip("/").split("?")[0]
    try:
        with open(os.path.join(web, os.path.basename(name)), "rb") as f:
            body = f.read()
        kind = {"html": "text/html", "js": "text/javascript", "wasm": "application/wasm"}.get(
            name.rsplit(".", 1)[-1], "application/octet-stream")
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %d\r\n"
                     b"Connection: close\r\n\r\n" % (kind.encode(), len(body)) + body)
    except OSError:
        conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")


def handle(conn, mode):
    upgraded = False
    try:
        path, fields = read_request(conn)
        if path is None:
            return
        if "sec-websocket-key" not in fields:
            serve_page(conn, path)
            return
        page = mode == "page"
        if page:
            mode = os.environ.get("PAGE_MODE", "notes")
        accept = base64.b64encode(hashlib.sha1(
            (fields["sec-websocket-key"] + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode()).digest())
        conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")
        upgraded = True
        hello = read_frame(conn)
        if hello is None or hello[1][:1] != b"\x01":
            return
        code = room_code(path)
        conn.sendall(frame(bytes([0x81, 2, 0, 1]) + code.encode()))
        conn.sendall(frame(full_screen("HOSTILE", 0x1F)))
        if mode == "silence":
            drain(conn)
        elif mode == "halfclose":
            time.sleep(1)
            conn.sendall(frame(struct.pack("!H", 1001) + b"held open", opcode=8))
            drain(conn)
            time.sleep(3600)
        else:
            threading.Thread(target=drain, args=(conn,), daemon=True).start()
            if mode == "screen":
                screens = [frame(full_screen("FLOOD %d" % i, 0x1F + i)) for i in range(2)]
                while True:
                    conn.sendall(screens[0] + screens[1])
            notes = frame(far_notes()) * 16  # some 10 KB
            for sent in itertools.count():
                conn.sendall(notes + (frame(near_note()) if page and sent % 100 == 0 else b""))
                time.sleep(0.01)
    except OSError:
        pass
    finally:
        conn.close()
        if upgraded:
            print("closed", flush=True)  # for a test to see when


def main():
    mode = sys.argv[1]
    listener = socket.create_server((sys.argv[2] if len(sys.argv) > 2 else "127.0.0.1", 0))
    print("port %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handle, args=(conn, mode), daemon=True).start()


if __name__ == "__main__":
    main()
