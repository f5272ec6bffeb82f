"""What the checks of the local world share (the world_*_test.py files beside
it): its keys folder, a world on free ports for a `with` block, signing in,
one action's reply on the game port, the world's clock held still, a quiet
world of the test's own, and the command line every check runs with.

A check file runs as a program:
  world_<concern>_test.py [--keys KEYDIR] [unittest arguments]
  KEYDIR: the keys folder that the worlds share (made when missing); without
  it, a temporary one that goes when the run ends.
"""
import argparse
import atexit
import http.client
import json
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import orvek_wire  # noqa: E402

KEYS = None


def keys_folder():
    """The worlds' keys folder, its keys made: the one that --keys named, or a
    temporary one (also for a run through `python3 -m unittest`)."""
    global KEYS
    if KEYS is None:
        temporary = tempfile.TemporaryDirectory(prefix="orvek-keys-")
        atexit.register(temporary.cleanup)
        KEYS = temporary.name
    import local_world
    local_world.keys(KEYS)
    return KEYS


def demo_headers(w):
    """The headers of a request signed in to the demo account of world w."""
    status, body, headers = w.request("POST", "/api/login",
                                      {"username": "orvek", "password": "orvek123"})
    if status != 200:
        raise AssertionError("the demo account's sign-in answered %d" % status)
    cookie = next(v for k, v in headers if k == "Set-Cookie").split(";")[0]
    return {"Cookie": cookie, "X-CSRF-Token": json.loads(body)["csrf"],
            "Content-Type": "application/json"}


def set_clock(read):
    """Makes `read` the clock of the worlds of this process (every module of
    the world reads it as now_ms); returns the clock it replaces."""
    import local_world
    import world_parts
    real = local_world.now_ms
    for module in [local_world] + [m for name, m in sorted(sys.modules.items())
                                   if name.startswith(world_parts.__name__ + ".")]:
        if getattr(module, "now_ms", None) is real:
            module.now_ms = read
    return real


class World:
    """The world on free ports, alive for a `with` block; in a fresh temporary
    folder, or in `folder` (which then stays)."""

    def __init__(self, *options, folder=None):
        keys = keys_folder()
        self.dir = tempfile.TemporaryDirectory(prefix="orvek-world-") if folder is None else None
        self.folder = folder or self.dir.name
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "local_world.py"), "serve", self.folder,
             "--port", "0", "--lifetime", "60", "--keys", keys, *options],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.proc.stdout.readline().decode()
        assert line.startswith("PORTS "), line
        self.http_port, self.game_port = map(int, line.split()[1:])
        self.context = ssl.create_default_context(cafile=os.path.join(keys, "ca.pem"))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        if self.dir is not None:
            self.dir.cleanup()

    def request(self, method, path, body=None, headers=None):
        conn = http.client.HTTPSConnection("127.0.0.1", self.http_port, context=self.context,
                                           timeout=10)
        data = None if body is None else (body if isinstance(body, bytes) else
                                          json.dumps(body).encode())
        conn.request(method, path, body=data, headers=headers or {})
        reply = conn.getresponse()
        out = reply.status, reply.read(), reply.getheaders()
        conn.close()
        return out

    def ticket(self, character="c1"):
        """Signs in as the demo account, enters its character and takes a ticket."""
        status, body, headers = self.request("POST", "/api/login",
                                             {"username": "orvek", "password": "orvek123"})
        assert status == 200, body
        csrf = json.loads(body)["csrf"]
        cookie = next(v for k, v in headers if k == "Set-Cookie").split(";")[0]
        h = {"Cookie": cookie, "X-CSRF-Token": csrf, "Content-Type": "application/json"}
        assert self.request("POST", "/api/game/start", {"characterId": character}, h)[0] == 200
        status, body, _ = self.request("POST", "/api/game/ticket", {}, h)
        assert status == 200, body
        return json.loads(body)["ticket"]

    def game(self, ticket):
        sock = socket.create_connection(("127.0.0.1", self.game_port), timeout=5)
        sock.sendall(orvek_wire.frame(1, {"ticket": ticket}))
        reader = orvek_wire.FrameReader(sock, 1 << 24)
        return sock, reader

    def log(self):
        with open(os.path.join(self.folder, "world.log"), encoding="utf-8") as f:
            return [json.loads(line) for line in f]


def answer(sock, reader, epoch, n, action, seen=None, timeout=5):
    """Sends action number n on a game connection and reads until its reply,
    which it returns; `seen`, when given, is called with the type and message
    of every frame read on the way, the reply's too."""
    sock.sendall(orvek_wire.frame(2, {"epoch": epoch, "id": n, "action": action}))
    while True:
        item = reader.read_frame(timeout)
        if item is None:
            raise AssertionError("no reply to %r" % (action,))
        if seen is not None:
            seen(*item)
        if item[1].get("reply") == n:
            return item[1]


class Actions:
    """The actions of one game connection, numbered from 1 in the order sent:
    `act` sends the next with the `extra` keys added and returns its reply;
    `seen` is as for answer."""

    def __init__(self, sock, reader, epoch, seen=None, **extra):
        self.sock, self.reader, self.epoch = sock, reader, epoch
        self.seen, self.extra, self.sent = seen, extra, 0

    def act(self, action):
        self.sent += 1
        return answer(self.sock, self.reader, self.epoch, self.sent, dict(action, **self.extra),
                      self.seen)


def watch(reader, holds, seconds=5, seen=None):
    """Reads a game connection's frames, each to `seen` (type, message) when
    given, until `holds()` is true, asked after every second at most; whether
    it came true within `seconds`."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        item = reader.read_frame(1)
        if item is not None and seen is not None:
            seen(*item)
        if holds():
            return True
    return False


def state_until(reader, test, seconds=5, seen=None):
    """Reads a game connection's frames, each to `seen` (type, message) when
    given, until a state frame passes `test`; that frame's message. Fails
    when none does within `seconds`."""
    found = []

    def note(kind, message):
        if seen is not None:
            seen(kind, message)
        if kind == 16 and not found and test(message):
            found.append(message)
    if not watch(reader, lambda: bool(found), seconds, note):
        raise AssertionError("no such state")
    return found[0]


class Quiet:
    """A log that goes nowhere."""

    def write(self, *args, **kwargs):
        pass


class Conn:
    """A game connection's fields that the world's handlers read and set, for a
    handler called without a connection."""
    merchant = None
    merchant_seen = None
    arena = None
    duel = None
    arena_view = None
    social_view = None


class WorldCase(unittest.TestCase):
    """A check of the local world, with a world of its own at hand."""

    @staticmethod
    def quiet_world():
        """A world of the test's own whose log goes nowhere."""
        import local_world
        return local_world.World(Quiet())

    def near(self, npc_id):
        """(local_world, a quiet world, a warrior standing beside the NPC, a
        connection)."""
        import local_world
        world = local_world.World(Quiet())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        npc = world.npcs[npc_id]
        c.floor, c.x, c.y = npc["floor"], npc["x"], npc["y"] + 1
        return local_world, world, c, Conn()

    def refused(self, local_world, name, run):
        with self.assertRaises(local_world.Failure) as refused:
            run()
        self.assertEqual(refused.exception.name, name)


def main():
    """Runs the checks of the calling program; --keys names the keys folder (an
    option, so that no test name is ever taken for the folder)."""
    global KEYS
    parser = argparse.ArgumentParser(add_help=False, allow_abbrev=False)
    parser.add_argument("--keys")
    options, rest = parser.parse_known_args()
    KEYS = options.keys
    unittest.main(module="__main__", argv=sys.argv[:1] + rest)
