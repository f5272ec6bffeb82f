"""What the loopback servers under tests/server share: the game port's frames
(a big-endian u16 type and u32 payload length, then one MessagePack map), a
bounded frame reader, and the certificates made with openssl.

Only openssl is ever spawned, always with a fixed argument vector and no shell.
"""

import os
import socket
import struct
import subprocess
import time

import msgpack

HEADER = struct.Struct(">HI")


def frame(kind, message):
    """The bytes of one whole frame carrying `message` as MessagePack."""
    payload = msgpack.packb(message, use_bin_type=True)
    return HEADER.pack(kind & 0xFFFF, len(payload)) + payload


class FrameTooLarge(Exception):
    """A frame announced more payload bytes than the reader accepts."""


class FrameReader:
    """Reads whole frames from a connected socket. Every read is bounded by
    its time-out and by an absolute deadline (monotonic seconds, or None)."""

    def __init__(self, conn, max_payload, deadline=None):
        self.conn = conn
        self.max_payload = max_payload
        self.deadline = deadline
        self.buffer = b""
        self.closed = False  # the peer ended its side

    def fill(self, count, timeout):
        """Buffers at least `count` bytes; False when the peer is gone or
        silent first (what arrived stays buffered for the next call)."""
        end = time.monotonic() + timeout
        if self.deadline is not None:
            end = min(end, self.deadline)
        while len(self.buffer) < count:
            left = end - time.monotonic()
            if left <= 0:
                return False
            self.conn.settimeout(left)
            try:
                chunk = self.conn.recv(65536)
            except (socket.timeout, OSError):
                return False
            if not chunk:
                self.closed = True
                return False
            self.buffer += chunk
        return True

    def read_exact(self, count, timeout):
        if not self.fill(count, timeout):
            return None
        out, self.buffer = self.buffer[:count], self.buffer[count:]
        return out

    def read_raw(self, timeout):
        """(type, payload bytes), or None when the peer is gone or silent; a
        frame that is not whole yet stays buffered. Raises FrameTooLarge
        before reading a payload over the bound."""
        end = time.monotonic() + timeout
        if not self.fill(HEADER.size, timeout):
            return None
        kind, length = HEADER.unpack_from(self.buffer)
        if length > self.max_payload:
            raise FrameTooLarge(length)
        if not self.fill(HEADER.size + length, max(end - time.monotonic(), 0.0)):
            return None
        body = self.buffer[HEADER.size:HEADER.size + length]
        self.buffer = self.buffer[HEADER.size + length:]
        return kind, body

    def read_frame(self, timeout):
        """(type, decoded message); a payload that is not MessagePack raises
        ValueError (msgpack's own errors derive from it)."""
        item = self.read_raw(timeout)
        if item is None:
            return None
        kind, body = item
        return kind, msgpack.unpackb(body, raw=False)


def openssl(workdir, *args, data=None):
    """Runs openssl in `workdir` with a fixed argument vector; returns stdout."""
    done = subprocess.run(["openssl", *args], cwd=workdir, check=True, input=data,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
    return done.stdout


def private_file(path, data, mode="wb"):
    """Writes a file that only its owner may read (0600)."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, mode) as f:
        f.write(data)
    os.chmod(path, 0o600)


def make_certificates(workdir, untrusted=False, ca_name="Orvek Test CA", days="2"):
    """A CA (ca.pem, ca.key) and a certificate for 127.0.0.1 that it signs
    (server.pem, server.key) in `workdir`. With `untrusted` the server
    certificate is self-signed instead, so ca.pem does not vouch for it."""
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]
    openssl(workdir, "req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", days,
            "-subj", "/CN=" + ca_name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    private_file(os.path.join(workdir, "server.ext"),
                 "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                 "extendedKeyUsage=serverAuth\n", "w")
    if untrusted:
        openssl(workdir, "req", "-x509", *ec, "-keyout", "server.key", "-out", "server.pem",
                "-days", days, "-subj", "/CN=127.0.0.1",
                "-addext", "subjectAltName=IP:127.0.0.1")
    else:
        openssl(workdir, "req", *ec, "-keyout", "server.key", "-out", "server.csr",
                "-subj", "/CN=127.0.0.1")
        openssl(workdir, "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-out", "server.pem", "-days", days, "-extfile", "server.ext")
    for name in ("ca.key", "ca.pem", "server.key", "server.pem", "server.csr", "ca.srl"):
        path = os.path.join(workdir, name)
        if os.path.exists(path):
            os.chmod(path, 0o600)
