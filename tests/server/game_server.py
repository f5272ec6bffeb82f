#!/usr/bin/python3
"""Game-port test server: frames of a big-endian u16 type and u32 length
followed by MessagePack (python3-msgpack). Listens on 127.0.0.1 only, on a
free port that it prints on its first line (followed by the port of a plain
HTTP "/api/game/ticket" endpoint that hands out the ticket), serves one connection by the
named scenario, records the action envelopes it receives (one JSON line each)
in the record file, and exits by itself: every wait is bounded.

usage: game_server.py SCENARIO RECORD_FILE
"""
import http.server
import json
import os
import select
import socket
import struct
import sys
import threading
import time

import msgpack

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orvek_wire  # noqa: E402

TICKET = "t-secret"
DEADLINE = time.monotonic() + 40  # the whole run, whatever happens


frame = orvek_wire.frame


class Peer:
    def __init__(self, conn, record):
        self.conn = conn
        self.record = record
        # Large enough for every scenario; the limits are the client's to test.
        self.reader = orvek_wire.FrameReader(conn, 1 << 31, DEADLINE)

    def read_frame(self, timeout=15):
        try:
            return self.reader.read_frame(timeout)
        except ValueError:
            return None

    def send(self, kind, message):
        self.conn.sendall(frame(kind, message))

    def serve(self, actions_wanted, answer_pings=True, timeout=15):
        """Answers pings and records actions until enough actions arrived."""
        got = []
        while len(got) < actions_wanted:
            item = self.read_frame(timeout)
            if item is None:
                return got
            kind, message = item
            if kind == 3:
                with open(self.record, "a") as out:
                    out.write(json.dumps({"ping": message}) + "\n")
            if kind == 3 and answer_pings:
                self.send(17, {"epoch": message.get("epoch"), "clientTime": message.get("clientTime")})
            elif kind == 2:
                got.append(message)
                with open(self.record, "a") as out:
                    out.write(json.dumps(message) + "\n")
        return got


def state(epoch, sequence, body, **extra):
    message = {"epoch": epoch, "sequence": sequence, "state": body}
    message.update(extra)
    return message


BASE = {"time": 100, "map": {"name": "m"}, "player": {"hp": 10, "cooldownUntil": {"fire": 102.5}},
        "entities": [{"id": "a"}, {"id": "b"}]}


def welcome(epoch, sequence):
    return state(epoch, sequence, BASE, welcome=True, protocol=3)


def walker(x, sequence, results):
    """A warrior standing at (x, 8) on floor 7, with every motion field."""
    return {"id": "p1", "kind": "player", "classId": "guerreiro", "x": x, "y": 8, "floor": 7, "hp": 10, "prevX": x,
            "prevY": 8, "nextX": x, "nextY": 8, "moveSequence": sequence, "moveElapsedMs": 0,
            "moveStartedAt": 0, "moveDurationMs": 140, "moving": False, "walkResults": results}


WALK_MAP = {"terrainKey": "0123456789abcdef0123456789abcdef",
            "navigation": [[x, 8, True] for x in range(8, 14)]}


def reset(conn):
    """Ends the connection with a reset instead of a close."""
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()


def run(scenario, peer):
    if scenario == "walk":
        # One walking step: the action is answered by its accepted result.
        peer.send(16, state("e1", 1, {"time": 100, "map": WALK_MAP, "player": walker(10, 1, []),
                                      "entities": []}, welcome=True, protocol=3))
        actions = peer.serve(1)
        if actions:
            step = actions[0].get("action", {})
            accepted = step.get("type") == "walkStep" and step.get("fromX") == 10 and \
                step.get("dx") == 1 and step.get("dy") == 0
            x = 11 if accepted else 10
            result = {"id": actions[0].get("id"), "accepted": accepted, "x": x, "y": 8,
                      "floor": 7}
            peer.send(16, state("e1", 2, {"time": 101, "map": WALK_MAP,
                                          "player": walker(x, 2, [result]), "entities": []}))
        peer.serve(1)  # the test's "done" action
    elif scenario == "basic":
        peer.send(16, welcome("e1", 1))
        peer.serve(2)
        peer.send(16, welcome("e2", 2))
        peer.serve(1)
        peer.send(16, state("e2", 2, {"time": 1}, delta=True))            # stale
        peer.send(16, state("other", 9, {"time": 1}, delta=True))         # foreign epoch
        peer.send(16, state("e2", 3, {"entities": {"remove": ["a"], "upsert": [{"id": "a"}]},
                                       "time": 101}, delta=True))
        peer.serve(1)  # the test's "done" action
    elif scenario == "sizes":
        peer.send(16, welcome("e1", 1))
        peer.serve(2)
    elif scenario == "oversize":
        peer.send(16, welcome("e1", 1))
        # A payload of exactly 8 MiB is accepted; one byte more is not.
        body = dict(BASE, pad="")
        message = state("e1", 2, body)
        size = len(msgpack.packb(message, use_bin_type=True))
        body["pad"] = "x" * (8388608 - size - 4)  # the str 32 head takes 5 bytes, not 1
        payload = msgpack.packb(message, use_bin_type=True)
        assert len(payload) == 8388608, len(payload)
        peer.conn.sendall(struct.pack(">HI", 16, len(payload)) + payload)
        peer.conn.sendall(struct.pack(">HI", 16, 8388609))
        peer.serve(1, timeout=5)
    elif scenario == "type20":
        peer.send(16, welcome("e1", 1))
        peer.send(20, {})
        peer.serve(1, timeout=5)
    elif scenario == "unknown":
        peer.send(16, welcome("e1", 1))
        peer.send(19, {"message": "Servidor em manutenção."})
        peer.serve(1, timeout=5)
    elif scenario == "refusal-long":
        peer.send(16, welcome("e1", 1))
        peer.send(19, {"message": "M" * (1 << 20)})
        peer.serve(1, timeout=5)
    elif scenario == "refusal-empty":
        peer.send(16, welcome("e1", 1))
        peer.send(19, {})
        peer.serve(1, timeout=5)
    elif scenario == "superseded":
        peer.send(16, welcome("e1", 1))
        peer.send(18, {})
        peer.serve(1, timeout=5)
    elif scenario == "delta-first":
        peer.send(16, state("", 1, {"time": 1}, delta=True))
        peer.serve(1, timeout=5)
    elif scenario == "silence":
        peer.send(16, welcome("e1", 1))
        # Nine seconds and more without a frame: pings are read, never answered.
        peer.serve(1, answer_pings=False, timeout=14)
    elif scenario == "ping":
        peer.send(16, welcome("e1", 1))
        peer.serve(1, timeout=10)
    elif scenario == "stall":
        peer.send(16, welcome("e1", 1))
        # Reads nothing, so that the client's writes back up, until the client
        # ends the connection (at most 20 s): a client slowed by a busy
        # machine still fills its queue before the server goes.
        poller = select.poll()
        poller.register(peer.conn, select.POLLRDHUP)
        poller.poll(20000)
    elif scenario == "terrain":
        body = dict(BASE, map={"name": "m", "terrain": "t1"})
        peer.send(16, state("e1", 1, body, welcome=True, protocol=3))
        for sequence in range(2, 10):
            time.sleep(0.25)
            peer.send(16, state("e1", sequence, {"time": 100 + sequence}, delta=True))
        peer.serve(1, timeout=5)
    elif scenario == "terrain-file":
        # A map whose terrain file the client must fetch first (the world
        # tests' fixture terrain); states keep coming and pings are answered
        # for about five seconds.
        body = dict(BASE, map={"terrain": "a1b2c3d4e5f60718293a4b5c6d7e8f90", "terrainKey": "k7",
                               "floor": 7, "bounds": {"x": 0, "y": 0, "width": 16, "height": 12},
                               "roofs": [], "blocked": [], "doors": []})
        peer.send(16, state("e1", 1, body, welcome=True, protocol=3))
        for sequence in range(2, 30):
            peer.send(16, state("e1", sequence, {"time": 100 + sequence}, delta=True))
            end = time.monotonic() + 0.25
            while time.monotonic() < end:
                item = peer.read_frame(max(end - time.monotonic(), 0.01))
                if item is None:
                    break
                kind, message = item
                if kind == 3:
                    with open(peer.record, "a") as out:
                        out.write(json.dumps({"ping": message}) + "\n")
                    peer.send(17, {"epoch": message.get("epoch"),
                                   "clientTime": message.get("clientTime")})
    elif scenario == "trickle":
        # The welcome one byte a second: never a whole frame within the silence limit.
        data = frame(16, welcome("e1", 1))
        for i in range(min(len(data), 20)):
            peer.conn.sendall(data[i:i + 1])
            time.sleep(1.0)
    elif scenario in ("stay", "hangup"):
        # A first state the world can show; then pings are answered for ten
        # seconds ("stay"), or the server hangs up after one ("hangup").
        peer.send(16, state("e1", 1, {"time": 100, "map": WALK_MAP, "player": walker(10, 1, []),
                                      "entities": []}, welcome=True, protocol=3))
        peer.serve(1, timeout=10 if scenario == "stay" else 1)
    elif scenario.startswith("end-"):
        # A first state the world can show; a second later the connection
        # ends by a superseding login, a frame over the decoding budget, a NaN
        # in a monster's "hp", a member nested 65 deep that the client never
        # reads, a next state that drips in, or a reset.
        peer.send(16, state("e1", 1, {"time": 100, "map": WALK_MAP, "player": walker(10, 1, []),
                                      "entities": []}, welcome=True, protocol=3))
        peer.serve(1, timeout=1)
        if scenario == "end-superseded":
            peer.send(18, {})
        elif scenario == "end-budget":
            # Two million empty lists in two megabytes: far more memory than
            # the decoding budget gives a payload of that size.
            junk = b"\xdd" + struct.pack(">I", 2000000) + b"\x90" * 2000000
            head = msgpack.packb({"epoch": "e1", "sequence": 2}, use_bin_type=True)
            body = msgpack.packb({"time": 101}, use_bin_type=True)
            payload = bytes([head[0] + 1]) + head[1:] + msgpack.packb("state") + \
                bytes([body[0] + 1]) + body[1:] + msgpack.packb("junk") + junk
            peer.conn.sendall(struct.pack(">HI", 16, len(payload)) + payload)
        elif scenario == "end-drip":
            # The next state one byte a second: the socket stays busy, yet no
            # whole frame comes within the silence limit.
            data = frame(16, state("e1", 2, {"time": 101}, delta=True))
            for i in range(min(len(data), 14)):
                peer.conn.sendall(data[i:i + 1])
                time.sleep(1.0)
        elif scenario == "end-reset":
            reset(peer.conn)
            return
        elif scenario == "end-nan":
            peer.send(16, state("e1", 2, {"time": 101, "entities": [
                {"id": "m1", "kind": "monster", "x": 11, "y": 8, "hp": float("nan")}]}))
        else:
            deep = {}
            for _ in range(65):
                deep = {"d": deep}
            peer.send(16, state("e1", 2, {"time": 101}, unread=deep))
        peer.serve(1, timeout=3)
    elif scenario == "reset":
        # The server resets the open connection.
        peer.send(16, welcome("e1", 1))
        peer.serve(1, timeout=1)
        reset(peer.conn)
    elif scenario == "close":
        peer.send(16, welcome("e1", 1))
        peer.serve(1, timeout=5)
    elif scenario == "stream":
        # States keep coming, one every 50 ms for about four seconds, until
        # the client goes away.
        peer.send(16, welcome("e1", 1))
        for sequence in range(2, 82):
            time.sleep(0.05)
            peer.send(16, state("e1", sequence, {"time": 100 + sequence}, delta=True))
    else:
        raise SystemExit("unknown scenario " + scenario)


def ticket_endpoint(game_port):
    """Serves POST /api/game/ticket with {"port", "ticket"} on a daemon thread."""

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(min(length, 4096))
            ok = self.path == "/api/game/ticket" and body == b"{}"
            reply = json.dumps({"port": game_port, "ticket": TICKET} if ok else {"error": "bad"})
            data = reply.encode()
            self.send_response(200 if ok else 400)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    server.timeout = 1
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def main():
    scenario, record = sys.argv[1], sys.argv[2]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if scenario == "stall":
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    game_port = listener.getsockname()[1]
    print(game_port, ticket_endpoint(game_port), flush=True)
    # A test may start several servers at once and reach the last only
    # after the others' scenarios have run.
    listener.settimeout(40)
    try:
        conn, _ = listener.accept()
    except socket.timeout:
        return
    listener.close()
    peer = Peer(conn, record)
    first = peer.read_frame(10)
    if first is None or first[0] != 1 or first[1] != {"ticket": TICKET}:
        with open(record, "a") as out:
            out.write(json.dumps({"badTicket": repr(first)}) + "\n")
        conn.close()
        return
    try:
        run(scenario, peer)
    except OSError:
        pass
    conn.close()


if __name__ == "__main__":
    main()
