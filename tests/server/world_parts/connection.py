"""The game port: state deltas, a connection's frames and the world's clock."""

import secrets
import socket
import threading
import time
from collections import deque

import orvek_wire

from .common import Failure, HIDDEN, hide, MAX_FRAME, MAX_GAME, Said, SOCKET_TIMEOUT, STOP


# ---------------------------------------------------------------------------
# Deltas


def diff_rows(old_rows, new_rows):
    """Row operations that turn old_rows into new_rows, or None when equal."""
    old = {r["id"]: r for r in old_rows}
    new_ids = [r["id"] for r in new_rows]
    new_set = set(new_ids)
    remove = [i for i in old if i not in new_set]
    upsert = []
    for row in new_rows:
        before = old.get(row["id"])
        if before == row:
            continue
        entry = {"id": row["id"]}
        changed = {k: v for k, v in row.items() if k != "id" and (before is None or
                                                                   before.get(k, entry) != v)}
        if changed:
            entry["set"] = changed
        gone = [k for k in (before or {}) if k not in row]
        if gone:
            entry["unset"] = gone
        upsert.append(entry)
    if not remove and not upsert:
        return None
    ops = {}
    if remove:
        ops["remove"] = remove
    if upsert:
        ops["upsert"] = upsert
    kept = [i for i in old if i in new_set]
    result = kept + [e["id"] for e in upsert if e["id"] not in old]
    if result != new_ids:
        ops["order"] = new_ids
    return ops


VOLATILE = {"time", "daylight"}
VOLATILE_PLAYER = {"moveElapsedMs"}


def diff_state(old, new):
    """(delta, changed): the delta from old to new; changed is False when only
    the clock-driven keys moved."""
    delta = {k: new[k] for k in VOLATILE}
    changed = False
    for key, value in new.items():
        if key in VOLATILE or key == "player":
            continue
        if key == "entities":
            ops = diff_rows(old.get("entities", []), value)
            if ops:
                delta[key] = ops
                changed = True
        elif old.get(key) != value:
            delta[key] = value
            changed = True
    # A key that is gone is sent as null, which the client keeps as nothing.
    for key in old:
        if key not in new and key not in VOLATILE:
            delta[key] = None
            changed = True
    player = {}
    for key, value in new["player"].items():
        before = old["player"].get(key)
        if key == "inventory":
            ops = diff_rows(before or [], value)
            if ops:
                player[key] = ops
        elif before != value:
            player[key] = value
    for key in old["player"]:
        if key not in new["player"]:
            player[key] = None
    if any(k not in VOLATILE_PLAYER for k in player):
        changed = True
    if player:
        delta["player"] = player
    return delta, changed


# ---------------------------------------------------------------------------
# Game port


class GameConnection:
    def __init__(self, server, sock):
        self.server = server
        self.world = server.world
        self.sock = sock
        self.write_lock = threading.Lock()
        # State frames wait here in sequence order: they are queued under the
        # world's lock as they are built and leave in that order (`flush`).
        self.outbox = deque()
        self.reader = orvek_wire.FrameReader(sock, MAX_FRAME - orvek_wire.HEADER.size)
        self.epoch = secrets.token_hex(8)
        self.sequence = 0
        self.sent = None  # the last state sent
        self.sent_at = 0.0
        self.character = None
        self.walk_results = []
        # The merchant last interacted with, and the character's gold and
        # backpack when its interaction was last sent.
        self.merchant = None
        self.merchant_seen = None
        self.current_id = 0
        # The id of the last action this connection's world took.
        self.ack = 0
        self.viewport = None
        self.social_view = None
        # The arena master last talked to, the character's duel there
        # ({"phase" queued/running, "starts", "ends" (ms), "rival"}, None
        # outside one) and its interaction as the states push it.
        # queue (ms) and its interaction as the states push it.
        self.arena = None
        self.duel = None
        self.arena_view = None
        self.open = True
        self.note = {}  # what the log line of the current action adds
        self.reason = "server"  # why the connection ended, for the log
        self.broadcast_due = None  # monotonic time of this entry's broadcast

    def send(self, kind, message):
        data = orvek_wire.frame(kind, message)
        with self.write_lock:
            if not self.open:
                return
            try:
                self.sock.sendall(data)
            except OSError:
                self.open = False

    def flush(self):
        """Sends the queued state frames, oldest first. Whoever holds the
        writer's lock sends the whole queue, so that no frame overtakes one
        built before it."""
        with self.write_lock:
            while self.outbox:
                data = self.outbox.popleft()
                if not self.open:
                    continue
                try:
                    self.sock.sendall(data)
                except OSError:
                    self.open = False

    def queue(self, message):
        """Queues a state frame (under the world lock, where it was built)."""
        if message is not None:
            self.outbox.append(orvek_wire.frame(16, message))

    def state_frame(self, full=False, **extra):
        """Builds the next state frame (under the world lock), or None when
        nothing is worth sending."""
        c = self.character
        if "interaction" not in extra:
            again = self.world.merchant_again(c, self)
            if again is not None:
                extra["interaction"] = again
        self.world.arena_clock(c, self)
        state = self.world.view(c, self.walk_results)
        if self.arena_view is not None:
            state["interaction"] = self.arena_view
        self.walk_results = []
        if self.sent is None or full:
            body, delta = state, False
        else:
            body, changed = diff_state(self.sent, state)
            if not changed and not extra and time.monotonic() - self.sent_at < 1.0:
                return None
            delta = True
        self.sent = state
        self.sent_at = time.monotonic()
        self.sequence += 1
        message = {"epoch": self.epoch, "sequence": self.sequence, "state": body,
                   "ack": self.ack}
        if delta:
            message["delta"] = True
        message.update(extra)
        return message

    def run(self):
        self.sock.settimeout(SOCKET_TIMEOUT)
        try:
            self.serve()
        except orvek_wire.FrameTooLarge as e:
            self.world.log.write("event", event="game.frame_too_large", length=e.args[0])
        except Exception as e:  # noqa: BLE001  a bad peer ends only its own connection
            self.world.log.write("event", event="game.error", error=type(e).__name__)
        finally:
            self.close()

    def serve(self):
        first = self.reader.read_frame(10)
        with self.world.lock:
            ticket = first[1].get("ticket") if first and first[0] == 1 and \
                isinstance(first[1], dict) else None
            owner = self.world.tickets.pop(ticket, None) if isinstance(ticket, str) else None
            if owner is None:
                self.world.log.write("event", event="game.bad_ticket", ticket=HIDDEN)
                self.send(19, {"message": self.world.text("bad_ticket")})
                return
            previous = self.world.online.get(owner[1])
            self.character = self.world.characters[owner[1]]
            self.world.online[owner[1]] = self
            if previous is None:
                self.world.arrive(self.character)
            self.world.log.write("event", event="game.connect", character=owner[1],
                                 ticket=HIDDEN)
            self.world.welcome(self.character)
            if self.world.trade_invite and self.character.id not in self.world.trades:
                inviter = next((self.world.characters[p] for p in sorted(self.world.scripted)
                                if self.world.characters[p].floor == self.character.floor), None)
                if inviter is not None:
                    self.world.start_trade(self.character, inviter, "invited")
            welcome = self.state_frame(full=True, welcome=True, protocol=3)
            self.queue(welcome)
            # Letters that wait unread are told after the welcome, whose
            # events the client only takes note of.
            unread = sum(1 for m in self.character.mail["inbox"] if not m.get("read"))
            if unread:
                self.world.event(self.character, type="mail", text=Said("mail_unread", unread),
                                 messageKey="main.event.mail_unread", messageArgs=[unread],
                                 feedback={"error": False})
            if self.world.broadcast_after is not None:
                self.broadcast_due = time.monotonic() + self.world.broadcast_after
        if previous is not None:
            previous.reason = "superseded"
            previous.flush()
            previous.send(18, {})
            previous.close()
        self.flush()
        self.world.log.write("event", event="game.welcome", character=owner[1],
                             sequence=welcome["sequence"])
        last = time.monotonic()
        while not STOP.is_set() and self.open:
            item = self.reader.read_frame(0.5)
            if item is None:
                if self.reader.closed:
                    self.reason = "client"
                    return
                if time.monotonic() - last > SOCKET_TIMEOUT:
                    self.reason = "timeout"
                    return
                continue
            last = time.monotonic()
            kind, message = item
            if not isinstance(message, dict):
                return
            if kind == 3:
                self.send(17, {"epoch": message.get("epoch"),
                               "clientTime": message.get("clientTime")})
            elif kind == 2:
                self.action(message)
            else:
                return

    def action(self, envelope):
        action = envelope.get("action")
        self.current_id = envelope.get("id") if isinstance(envelope.get("id"), int) else 0
        extra = {"reply": self.current_id}
        self.note = {}
        with self.world.lock:
            if self.world.online.get(self.character.id) is not self:
                # Superseded: this connection ends now, so that its client
                # learns it at once.
                self.open = False
                return
            full = False
            self.world.asked_language(self.character, action)
            try:
                if envelope.get("epoch") != self.epoch:
                    # An envelope of another session gets the error reply of
                    # an action and changes nothing.
                    raise Failure("bad_request")
                more, full = self.world.act(self.character, self, action)
                extra.update(more)
                result = "ok"
            except Failure as f:
                extra["error"] = result = self.world.text(f.name, self.character.language)
            if envelope.get("epoch") == self.epoch:
                self.ack = max(self.ack, self.current_id)
            self.world.log.write("action", character=self.character.id, id=self.current_id,
                                 type=action.get("type") if isinstance(action, dict) else None,
                                 action=hide(action), result=result, **self.note)
            self.queue(self.state_frame(full=full, **extra))
        self.flush()

    def push(self, full=False):
        """A state when something changed (called by the world's clock)."""
        with self.world.lock:
            if not self.open or self.character is None:
                return
            if self.broadcast_due is not None and time.monotonic() >= self.broadcast_due:
                self.broadcast_due = None
                self.world.broadcast(self.character)
            self.queue(self.state_frame(full=full))
        self.flush()

    def close(self):
        with self.world.lock:
            if self.character is not None and self.world.online.get(self.character.id) is self:
                del self.world.online[self.character.id]
                self.character.path.clear()
                if self.duel is not None:
                    self.world.remove_rival(self.duel["rival"])
                t = self.world.trades.get(self.character.id)
                if t is not None and t["scripted"] is None:
                    # A real partner is not left at a table nobody sits at.
                    self.world.end_trade(self.character, "gone")
                self.world.log.write("event", event="game.close", character=self.character.id,
                                     reason=self.reason)
        with self.write_lock:
            self.open = False
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


class GamePort:
    def __init__(self, world):
        self.world = world
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.listener.settimeout(0.2)
        self.port = self.listener.getsockname()[1]
        self.slots = threading.BoundedSemaphore(MAX_GAME)

    def serve(self):
        while not STOP.is_set():
            try:
                sock, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            if not self.slots.acquire(blocking=False):
                self.world.log.write("event", event="game.refused", reason="too many connections")
                sock.close()
                continue
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=self.connection, args=(sock,), daemon=True).start()
        self.listener.close()

    def connection(self, sock):
        try:
            GameConnection(self, sock).run()
        finally:
            self.slots.release()

    def clock(self):
        """The world's clock: 10 turns a second until the world stops; the kept
        state is written once a second when it changed."""
        turn = 0
        while not STOP.wait(0.1):
            turn += 1
            if turn % 10 == 0 and self.world.keeper is not None:
                try:
                    self.world.keeper.save(self.world)
                except OSError as e:
                    self.world.log.write("event", event="state.unwritten", error=e.strerror)
            try:
                with self.world.lock:
                    moved = self.world.tick()
                    connections = list(self.world.online.values())
                for conn in connections:
                    conn.push(full=conn.character in moved)
            except Exception as e:  # noqa: BLE001  one bad turn never stops the clock
                self.world.log.write("event", event="clock.error", error=type(e).__name__,
                                     message=str(e)[:200])
