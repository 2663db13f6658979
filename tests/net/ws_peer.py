# SPDX-License-Identifier: GPL-2.0-or-later
# A small WebSocket client for the server tests (standard library only): it binds its
# source address, so that one test can be two hosts on loopback (127.0.0.1, 127.0.0.2),
# and it writes whatever it is told, as a hostile peer would.
import os
import socket
import struct
import time

HELLO = b"\x01\x02\x00"
HELLO_V1 = b"\x01\x01\x00"        # a client of before held keys: refused with its reason
WELCOME, SCREEN = 0x81, 0x82


def key(text):
    return b"\x02" + text.encode("latin-1")


def key_down(text):
    return b"\x03" + text.encode("latin-1")


def key_up(text):
    return b"\x04" + text.encode("latin-1")


def connect(port, source="127.0.0.1", timeout=5.0):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(timeout)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def request(path, host, origins=()):
    lines = [f"GET {path} HTTP/1.1", f"Host: {host}", "Upgrade: websocket", "Connection: Upgrade",
             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Version: 13"]
    lines += [f"Origin: {o}" for o in origins]
    return ("\r\n".join(lines) + "\r\n\r\n").encode()


def frame(payload, opcode=2):
    mask = os.urandom(4)
    n = len(payload)
    head = bytes([0x80 | opcode])
    head += bytes([0x80 | n]) if n < 126 else bytes([0x80 | 126]) + struct.pack(">H", n)
    return head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload))


class Peer:
    """One connection: open() upgrades, then messages() reads, answering pings."""

    def __init__(self, port, source="127.0.0.1", timeout=5.0):
        self.port = port
        self.sock = connect(port, source, timeout)
        self.rest = b""
        self.closed = None  # (code, reason) once the server closed, or "eof"

    def open(self, path, host=None, origins=(), after=b""):
        """The upgrade, with `after` in the same write; the HTTP status (0: no answer)."""
        self.sock.sendall(request(path, host or f"127.0.0.1:{self.port}", origins) + after)
        data = b""
        while b"\r\n\r\n" not in data:
            try:
                got = self.sock.recv(4096)
            except OSError:
                got = b""
            if not got:
                return 0
            data += got
        head, self.rest = data.split(b"\r\n\r\n", 1)
        return int(head.split(b" ")[1])

    def send(self, payload, opcode=2):
        self.sock.sendall(frame(payload, opcode))

    def _need(self, n):
        while len(self.rest) < n:
            got = self.sock.recv(65536)
            if not got:
                raise EOFError
            self.rest += got

    def message(self):
        """The next data message's payload; None once the link closed."""
        try:
            while True:
                self._need(2)
                opcode, n = self.rest[0] & 15, self.rest[1] & 127
                at = 2
                if n == 126:
                    self._need(4)
                    n, at = struct.unpack(">H", self.rest[2:4])[0], 4
                elif n == 127:
                    self._need(10)
                    n, at = struct.unpack(">Q", self.rest[2:10])[0], 10
                self._need(at + n)
                payload, self.rest = self.rest[at:at + n], self.rest[at + n:]
                if opcode == 9:
                    self.send(payload, 10)
                elif opcode == 8:
                    code = struct.unpack(">H", payload[:2])[0] if len(payload) >= 2 else 0
                    self.closed = (code, payload[2:].decode("utf-8", "replace"))
                    return None
                elif opcode in (1, 2):
                    return payload
        except (EOFError, OSError):
            if self.closed is None:
                self.closed = "eof"
            return None

    def welcome(self):
        """Reads up to the welcome: (seat, room code), or None when closed first."""
        while True:
            m = self.message()
            if m is None:
                return None
            if m[0] == WELCOME:
                return m[3], m[4:].decode()

    def close_reason(self, limit):
        """Reads until the server closes, at most `limit` seconds: its reason, or None."""
        self.sock.settimeout(limit)
        end = time.monotonic() + limit
        while time.monotonic() < end and self.message() is not None:
            pass
        if self.closed is None:
            return None
        return self.closed[1] if isinstance(self.closed, tuple) else self.closed


def join(port, path="/new", source="127.0.0.1"):
    """A seated (or watching) peer: (peer, welcome or None, close reason if refused)."""
    p = Peer(port, source)
    status = p.open(path)
    if status != 101:
        return p, None, f"HTTP {status}"
    p.send(HELLO)
    w = p.welcome()
    return p, w, None if w else (p.closed[1] if isinstance(p.closed, tuple) else p.closed)
