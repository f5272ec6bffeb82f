#!/usr/bin/python3
"""Loopback HTTPS server for the network client's tests.

Usage: orvek_test_server.py WORKDIR

WORKDIR/script.json scripts the replies (see below). The server makes a test CA
and a certificate for 127.0.0.1 in WORKDIR (ca.pem), listens on a free port of
127.0.0.1, prints "PORT <n>" on its standard output, logs every request as one
JSON line to WORKDIR/requests.log (written before the reply), and ends when its
standard input closes or its lifetime is over, whichever comes first.

script.json:
  "plain": true            serve plain HTTP instead of HTTPS
  "untrusted": true        present a self-signed certificate that ca.pem did not sign
  "lifetime": seconds      the longest life of the server (default 120)
  "routes": {path: [reply, ...]}  replies in turn; the last one repeats
     reply: "status", "headers" [[name, value], ...], "body" (text),
            "jsonSize" n (a JSON object of exactly n bytes), "mode":
            "stall" (head, then silence), "stallHead" (silence at once),
            "close" (close without answering), "chunked",
            "trickle" (head, then "chunk" body bytes, default 1, every
            "interval" seconds, default 1.5, for at most "seconds", default 20),
            "trickleHead" (the head itself trickled the same way);
            "delay" seconds of silence before any reply
  Files under WORKDIR/www are served for GET when no route matches:
     /android/packs/<name> honours "Range" (206 + Content-Range) and the
     script's "packMode": "ok", "full200", "wrongRange", "cut", "flip",
     "cutOnce" (cut the first answer only); /android/objects/<name> answers
     with Content-Length unless "objectMode" is "chunked" or "leadingZero".
"""

import json
import os
import re
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orvek_wire  # noqa: E402

WORK = sys.argv[1]
with open(os.path.join(WORK, "script.json"), encoding="utf-8") as f:
    SCRIPT = json.load(f)
LOG_LOCK = threading.Lock()
COUNTS = {}
STOP = threading.Event()


def make_certificates():
    orvek_wire.make_certificates(WORK, untrusted=bool(SCRIPT.get("untrusted")))


def next_reply(path):
    replies = SCRIPT.get("routes", {}).get(path)
    if not replies:
        return None
    n = COUNTS.get(path, 0)
    COUNTS[path] = n + 1
    return replies[min(n, len(replies) - 1)]


def count(name):
    n = COUNTS.get(name, 0)
    COUNTS[name] = n + 1
    return n


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 20

    def log_message(self, *args):
        pass

    def record(self, body):
        entry = {"method": self.command, "path": self.path,
                 "headers": [[k, v] for k, v in self.headers.items()],
                 "body": body.decode("utf-8", "replace")}
        with LOG_LOCK:
            with open(os.path.join(WORK, "requests.log"), "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        self.record(body)
        path = self.path.split("?", 1)[0]
        with LOG_LOCK:
            reply = next_reply(path)
        if reply is not None:
            self.scripted(reply)
        elif path.startswith("/android/packs/"):
            self.pack(path)
        elif path.startswith("/android/objects/") or path == "/android/latest.json":
            self.file(path)
        else:
            self.answer(404, [], b'{"error":"not found"}')

    def answer(self, status, headers, body, length=True):
        self.send_response_only(status)
        names = {k.lower() for k, _ in headers}
        for k, v in headers:
            self.send_header(k, v)
        if length and "content-length" not in names:
            self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        self.close_connection = True

    def stall(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not STOP.is_set():
            time.sleep(0.05)

    def scripted(self, reply):
        mode = reply.get("mode", "")
        if "delay" in reply:
            self.stall(reply["delay"])
        if mode == "close":
            self.close_connection = True
            return
        if mode == "stallHead":
            self.stall(reply.get("seconds", 5))
            self.close_connection = True
            return
        status = reply.get("status", 200)
        headers = [tuple(h) for h in reply.get("headers", [])]
        if "jsonSize" in reply:
            n = reply["jsonSize"]
            body = b'{"a":"' + b"x" * (n - 8) + b'"}'
        elif "emptyObjects" in reply:
            # A list of that many empty objects: far more memory decoded
            # than its bytes.
            body = b'{"a":[' + b"{}," * (reply["emptyObjects"] - 1) + b'{}]}'
        else:
            body = reply.get("body", "").encode("utf-8")
        if mode in ("trickle", "trickleHead"):
            self.trickle(reply, status, headers, body, mode == "trickleHead")
            return
        if mode == "stall":
            self.send_response_only(status)
            self.send_header("Content-Length", str(len(body) + 10))
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()
            self.stall(reply.get("seconds", 5))
            self.close_connection = True
            return
        if mode == "chunked":
            self.send_response_only(status)
            for k, v in headers:
                self.send_header(k, v)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            if body:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(body), body))
            self.wfile.write(b"0\r\n\r\n")
            self.close_connection = True
            return
        self.answer(status, headers, body)

    def trickle(self, reply, status, headers, body, head_too):
        """A peer that is never silent for long and never done: the bytes come
        a few at a time until the client gives up or the time is over."""
        head = "HTTP/1.1 %d Scripted\r\n" % status
        for k, v in headers:
            head += "%s: %s\r\n" % (k, v)
        head += "Content-Length: %d\r\nConnection: close\r\n\r\n" % (len(body) + 100000)
        data = head.encode("latin-1") + body + b"x" * 100000
        sent = 0
        if not head_too:
            self.wfile.write(data[:len(head)])
            self.wfile.flush()
            sent = len(head)
        chunk = reply.get("chunk", 1)
        interval = reply.get("interval", 1.5)
        deadline = time.monotonic() + reply.get("seconds", 20)
        try:
            while sent < len(data) and time.monotonic() < deadline and not STOP.is_set():
                self.wfile.write(data[sent:sent + chunk])
                self.wfile.flush()
                sent += chunk
                self.stall(interval)
        except OSError:
            pass
        self.close_connection = True

    def served(self, path):
        """The bytes of a file under www, or None once a 404 has answered."""
        name = os.path.join(WORK, "www", path.lstrip("/"))
        if not os.path.isfile(name):
            self.answer(404, [], b"")
            return None
        with open(name, "rb") as f:
            return f.read()

    def file(self, path):
        data = self.served(path)
        if data is None:
            return
        mode = SCRIPT.get("objectMode", "ok") if "/objects/" in path else "ok"
        if mode == "chunked":
            self.send_response_only(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"%x\r\n%s\r\n0\r\n\r\n" % (len(data), data))
            self.close_connection = True
            return
        headers = [("Content-Length", ("0" if mode == "leadingZero" else "") + str(len(data)))]
        self.answer(200, headers, data)

    def pack(self, path):
        data = self.served(path)
        if data is None:
            return
        mode = SCRIPT.get("packMode", "ok")
        with LOG_LOCK:
            n = count("pack")
        match = re.fullmatch(r"bytes=(\d+)-(\d+)", self.headers.get("Range", ""))
        if mode == "full200" or not match:
            self.answer(200, [], data)
            return
        start, end = int(match.group(1)), int(match.group(2))
        part = data[start:end + 1]
        shown_end = end + 1 if mode == "wrongRange" else end
        headers = [("Content-Range", "bytes %d-%d/%d" % (start, shown_end, len(data))),
                   ("Content-Length", str(len(part)))]
        if mode == "flip" and part:
            part = bytes([part[0] ^ 1]) + part[1:]
        if mode == "cut" or (mode == "cutOnce" and n == 0):
            cut = SCRIPT.get("cutAt", len(part) // 2)
            self.send_response_only(206)
            for k, v in headers:
                self.send_header(k, v)
            self.end_headers()
            self.wfile.write(part[:cut])
            self.wfile.flush()
            self.close_connection = True
            return
        self.answer(206, headers, part)


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that hang up or refuse the certificate are part of the tests


def main():
    server = Server(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if not SCRIPT.get("plain"):
        make_certificates()
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(os.path.join(WORK, "server.pem"), os.path.join(WORK, "server.key"))
        server.socket = context.wrap_socket(server.socket, server_side=True,
                                            do_handshake_on_connect=False)
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()

    def watch_stdin():
        try:
            sys.stdin.buffer.read()
        finally:
            STOP.set()

    def watch_lifetime():
        STOP.wait(SCRIPT.get("lifetime", 120))
        STOP.set()
        server.shutdown()

    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Thread(target=watch_lifetime, daemon=True).start()
    server.serve_forever(poll_interval=0.1)
    server.server_close()


if __name__ == "__main__":
    socket.setdefaulttimeout(30)
    main()
