#!/usr/bin/python3
"""Checks of the local world that need no client: its bounds, its exit, where
it listens, its data and the translation bundle of its texts.

usage: local_world_test.py [--keys KEYDIR] [unittest arguments]
  KEYDIR: the keys folder that the worlds share (made when missing); without
  it, a temporary one that goes when the run ends.
"""
import argparse
import atexit
import base64
import hashlib
import http.client
import json
import os
import re
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import time
import unicodedata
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


# The content folders of tools/make-skin.
SKIN_FOLDERS = ("hud-royal", "reference-ui-v3", "hud-cartoon", "hud-reference", "hud-actions",
                "status-icons", "hud-sky", "class-attack-weapons", "item-tooltip-v2", "item-stats",
                "equipment", "menu", "loot-ui-v1")
# What tools/make-world-art writes into the local world besides its tileset.
WORLD_ART_FOLDERS = ("characters", "skills", "monsters", "npcs", "items", "progression", "plunder",
                     "classic", "overhead", "topdown-fx")


class Limits(unittest.TestCase):
    def test_body_over_the_bound_gets_413_and_one_at_it_is_read(self):
        with World() as w:
            status, body, _ = w.request("POST", "/api/login", b"x" * 65537,
                                        {"Content-Type": "application/json"})
            self.assertEqual(status, 413)
            self.assertIn("error", json.loads(body))
            status, _, _ = w.request("POST", "/api/login", b"{" + b" " * 65534 + b"}",
                                     {"Content-Type": "application/json"})
            self.assertEqual(status, 401)  # read and parsed: an empty object, no account

    def test_oversized_frame_closes_only_its_connection(self):
        with World() as w:
            a, ra = w.game(w.ticket())
            self.assertEqual(ra.read_frame(5)[0], 16)
            # A second connection sends a frame one byte over the bound.
            b = socket.create_connection(("127.0.0.1", w.game_port), timeout=5)
            b.sendall(struct.pack(">HI", 2, 8199 - 6) + b"\x80" * (8199 - 6))
            b.settimeout(5)
            self.assertEqual(b.recv(1), b"")  # closed by the world
            a.sendall(orvek_wire.frame(3, {"epoch": "x", "clientTime": 1.5}))
            kind, pong = ra.read_frame(5)
            while kind != 17:
                kind, pong = ra.read_frame(5)
            self.assertEqual(pong["clientTime"], 1.5)
            # A whole frame of exactly 8198 bytes is read (and refused as no ticket).
            c = socket.create_connection(("127.0.0.1", w.game_port), timeout=5)
            whole = orvek_wire.frame(1, {"ticket": "t" * (8192 - 11)})
            self.assertEqual(len(whole), 8198)
            c.sendall(whole)
            rc = orvek_wire.FrameReader(c, 1 << 20)
            kind, message = rc.read_frame(5)
            self.assertEqual(kind, 19)
            self.assertEqual(message["message"], "Bilhete de acesso inválido.")
            for s in (a, b, c):
                s.close()
            events = [e.get("event") for e in w.log() if e["kind"] == "event"]
            self.assertIn("game.frame_too_large", events)

    def test_connections_beyond_the_bounds_are_closed_at_once(self):
        with World() as w:
            for port, bound in ((w.game_port, 4), (w.http_port, 16)):
                held = [socket.create_connection(("127.0.0.1", port), timeout=5)
                        for _ in range(bound)]
                time.sleep(0.3)  # every one of them is taken in
                extra = socket.create_connection(("127.0.0.1", port), timeout=5)
                extra.settimeout(5)
                self.assertEqual(extra.recv(1), b"", port)  # closed without a word
                for s in held:
                    s.settimeout(0.05)
                    with self.assertRaises(socket.timeout):
                        s.recv(1)  # still open, waiting for its peer
                for s in held + [extra]:
                    s.close()

    def test_malformed_input_is_refused_and_the_world_goes_on(self):
        with World() as w:
            for body in (b"not json", b"[1, 2]", b'{"username": ["orvek"]}'):
                status, reply, _ = w.request("POST", "/api/login", body,
                                             {"Content-Type": "application/json"})
                self.assertIn(status, (400, 401), body)
                self.assertIn("error", json.loads(reply))
            sock, reader = w.game(w.ticket())
            epoch = reader.read_frame(5)[1]["epoch"]
            actions = [{"type": 5}, {"type": "__init__"}, "walkStep", {"type": "move", "x": "a"},
                       {"type": "collectLoot", "bagId": "b1", "items": [{"id": 1,
                                                                        "quantity": "x"}]},
                       {"type": "walkStep", "dx": 2, "dy": 0, "fromX": 10, "fromY": 10,
                        "floor": 7}]
            for n, action in enumerate(actions, 1):
                sock.sendall(orvek_wire.frame(2, {"epoch": epoch, "id": n, "action": action}))
                while True:
                    item = reader.read_frame(5)
                    self.assertIsNotNone(item, action)
                    if item[1].get("reply") == n:
                        break
                if n < len(actions):
                    self.assertIn("error", item[1], action)
                else:  # a step of two tiles is refused where the player stands
                    result = item[1]["state"]["player"]["walkResults"][0]
                    self.assertEqual((result["accepted"], result["x"]), (False, 10))
            sock.close()

    def test_follow_and_pvp_toggles_answer_with_the_new_flags(self):
        import local_world

        with World() as w:
            sock, reader = w.game(w.ticket())
            first = reader.read_frame(5)[1]
            epoch = first["epoch"]
            player = first["state"]["player"]
            self.assertEqual((player["chaseMode"], player["pvp"]), (False, False))
            self.assertEqual((player["exp"], player["nextLevelExp"]), (40, 100))
            seen = {e["id"] for e in first["state"]["events"]}
            for n, (kind, enabled) in enumerate((("chaseMode", True), ("pvp", True),
                                                 ("chaseMode", False), ("pvp", False)), 1):
                sock.sendall(orvek_wire.frame(2, {"epoch": epoch, "id": n, "action": {
                    "type": kind, "enabled": enabled}}))
                while True:
                    item = reader.read_frame(5)
                    self.assertIsNotNone(item, kind)
                    if item[1].get("reply") == n:
                        break
                self.assertNotIn("error", item[1])
                self.assertEqual(item[1]["state"]["player"][kind], enabled)
                # The PvP switch is told in a notice; follow shows on its button.
                told = [e["text"] for e in item[1]["state"].get("events", [])
                        if e["id"] not in seen and e.get("feedback") and
                        e["text"].startswith("PvP")]
                seen.update(e["id"] for e in item[1]["state"].get("events", []))
                said = {True: local_world.PVP_ON, False: local_world.PVP_OFF}[enabled]
                self.assertEqual(told, [said] if kind == "pvp" else [], kind)
            sock.close()

    def test_skills_send_their_combat_events_and_statuses(self):
        with World() as w:
            sock, reader = w.game(w.ticket())
            first = reader.read_frame(5)[1]
            epoch = first["epoch"]
            self.assertEqual(first["state"]["player"]["id"], "c1")
            self.assertEqual(first["state"]["combatEvents"], [])
            replies = {}
            for n, action in enumerate(({"type": "cast", "skillId": "bola_de_fogo",
                                         "targetId": "m1"},
                                        {"type": "cast", "skillId": "cura"}), 1):
                sock.sendall(orvek_wire.frame(2, {"epoch": epoch, "id": n, "action": action}))
                while True:
                    item = reader.read_frame(5)
                    self.assertIsNotNone(item, action)
                    if item[1].get("reply") == n:
                        break
                self.assertNotIn("error", item[1])
                replies[n] = item[1]["state"]
            events = replies[2]["combatEvents"]
            kinds = [e["type"] for e in events]
            self.assertEqual(kinds, ["cast", "projectile", "damage", "heal"])
            # Both casts wait out their 4 s; the state says what is left.
            left = replies[2]["player"]["cooldowns"]
            self.assertEqual(sorted(left), ["bola_de_fogo", "cura"])
            self.assertTrue(all(0 < s <= 4 for s in left.values()), left)
            cast, shot, hit, heal = events
            self.assertEqual(len({e["id"] for e in events}), 4)
            self.assertEqual((shot["fromX"], shot["fromY"], shot["x"], shot["y"]), (10, 10, 13, 10))
            self.assertEqual(cast["execution"], shot["execution"])
            self.assertEqual((hit["amount"], hit["element"], hit["targetId"]), (12, "fire", "m1"))
            self.assertEqual((heal["amount"], heal["targetId"]), (20, "c1"))
            self.assertTrue(all(e["time"] <= replies[2]["time"] for e in events))
            burnt = next(r for r in replies[1]["entities"]["upsert"] if r["id"] == "m1")
            status = burnt["set"]["statuses"][0]
            self.assertEqual((status["type"], status["instanceId"]), ("Queimadura", "burn-m1"))
            # A deadline on the world's clock and the whole lifetime, 4 s.
            self.assertEqual(status["duration"], 4)
            self.assertAlmostEqual(status["expiresAt"] - replies[1]["time"], 4, delta=0.2)
            self.assertNotIn("remaining", status)
            sock.close()

    def test_rune_crafting_needs_the_material_and_a_recipe(self):
        with World() as w:
            sock, reader = w.game(w.ticket())
            epoch = reader.read_frame(5)[1]["epoch"]
            sock.sendall(orvek_wire.frame(2, {"epoch": epoch, "id": 1, "action": {
                "type": "craftRune", "itemId": "pedra", "runeId": "r1"}}))
            while True:
                item = reader.read_frame(5)
                self.assertIsNotNone(item)
                if item[1].get("reply") == 1:
                    break
            self.assertEqual(item[1]["error"], "Você não tem este item.")
            sock.close()

    def test_skill_upgrades_spend_the_points_of_the_class_skills(self):
        with World() as w:
            sock, reader = w.game(w.ticket())
            first = reader.read_frame(5)[1]
            self.assertEqual((first["state"]["player"]["skillPoints"],
                              first["state"]["player"]["skillRanks"]), (2, {}))
            replies = {}
            for n, skill in enumerate(("golpe_firme", "bola_de_fogo", "golpe_firme",
                                       "golpe_firme"), 1):
                sock.sendall(orvek_wire.frame(2, {"epoch": first["epoch"], "id": n, "action": {
                    "type": "upgradeSkill", "skillId": skill}}))
                while n not in replies:
                    item = reader.read_frame(5)
                    self.assertIsNotNone(item)
                    if item[1].get("reply"):
                        replies[item[1]["reply"]] = item[1]
            # Another class's skill and a third point are refused.
            self.assertEqual([("error" in replies[n]) for n in (1, 2, 3, 4)],
                             [False, True, False, True])
            player = replies[3]["state"]["player"]
            self.assertEqual((player["skillPoints"], player["skillRanks"]),
                             (0, {"golpe_firme": 3}))
            sock.close()

    def test_hud_keys_and_target_actions(self):
        with World() as w:
            sock, reader = w.game(w.ticket())
            first = reader.read_frame(5)[1]
            epoch = first["epoch"]
            state = first["state"]
            self.assertIn(state["daylight"]["phase"],
                          ("night", "dawn", "morning", "afternoon", "dusk"))
            player = state["player"]
            self.assertEqual((player["protectionZone"], player["battleUntil"]), (False, 0.0))
            monsters = {e["id"]: e for e in state["entities"] if e["kind"] == "monster"}
            self.assertEqual((monsters["m1"]["typeId"], monsters["m1"]["level"]), ("rato", 2))
            self.assertEqual(monsters["m3"]["typeId"], "rei_rato")
            actions = ({"type": "partyInvite", "targetId": "p-nobody"},
                       {"type": "tradeRequest", "targetId": "m1"},
                       {"type": "vipAdd", "key": "p-2/c2"}, {"type": "vipRemove", "key": "x"},
                       {"type": "vipAdd", "key": 3},
                       # The HUD's mail and guild buttons (a character of this
                       # world is in no guild: the guild panel is refused).
                       {"type": "socialView", "view": "mail"}, {"type": "guildPanel"},
                       {"type": "socialView", "view": "nothing"})
            errors = []
            for n, action in enumerate(actions, 1):
                sock.sendall(orvek_wire.frame(2, {"epoch": epoch, "id": n, "action": action}))
                while True:
                    item = reader.read_frame(5)
                    self.assertIsNotNone(item, action)
                    if item[1].get("reply") == n:
                        break
                errors.append("error" in item[1])
            self.assertEqual(errors, [True, True, False, False, True, False, True, True])
            sock.close()


    def test_the_war_herald_asks_then_starts_a_war_whose_towers_fire_and_fall(self):
        with World() as w:
            sock, reader = w.game(w.ticket())
            first = reader.read_frame(5)[1]
            epoch = first["epoch"]
            self.assertNotIn("gvg", first["state"]["player"])
            player = dict(first["state"]["player"])
            counter = [0]

            def send(action):
                counter[0] += 1
                n = counter[0]
                sock.sendall(orvek_wire.frame(2, {"epoch": epoch, "id": n, "action": action}))
                while True:
                    item = reader.read_frame(5)
                    self.assertIsNotNone(item, action)
                    player.update(item[1].get("state", {}).get("player", {}))
                    if item[1].get("reply") == n:
                        return item[1]

            def until(test, seconds=8):
                deadline = time.time() + seconds
                while time.time() < deadline:
                    item = reader.read_frame(1)
                    if item is not None:
                        player.update(item[1].get("state", {}).get("player", {}))
                    if test():
                        return True
                return False

            # The herald asks first: his conversation, and no war yet.
            answer = send({"type": "interact", "entityId": "npc-guerra", "language": "en"})
            self.assertNotIn("error", answer)
            self.assertNotIn("interaction", answer)
            asked = answer["genesis"]
            self.assertEqual((asked["source"], [o["id"] for o in asked["options"]]),
                             ("npc-guerra", ["join", "watch", "bye"]))
            self.assertIn("15 minutes", asked["body"])
            self.assertNotIn("gvg", player)
            choose = {"type": "genesisChoose", "source": "npc-guerra", "language": "en",
                      "keyword": ""}
            self.assertNotIn("options", send(dict(choose, choice="bye"))["genesis"])
            self.assertNotIn("gvg", player)
            send({"type": "interact", "entityId": "npc-guerra"})
            self.assertNotIn("options", send(dict(choose, choice="join"))["genesis"])
            war = player["gvg"]
            self.assertEqual((war["side"], war["x"], war["width"]), (0, 0, 24))
            self.assertTrue(war["id"])
            self.assertEqual((war["master"]["x"], war["portal"]["x"]), (10, 6))
            self.assertEqual(len(war["teams"]), 2)
            kinds = {(s["side"], s["kind"]) for s in war["structures"]}
            for side in (0, 1):
                for kind in ("castle", "cannon", "depot", "free"):
                    self.assertIn((side, kind), kinds)
            self.assertIn((1, "arrow"), kinds)
            tower = next(s for s in war["structures"] if s["kind"] == "arrow")
            own = next(s for s in war["structures"] if s["side"] == 0 and s["kind"] == "cannon")

            # The enemy towers fire at the player's cell.
            def shots():
                return {s["slot"]: s for s in player["gvg"]["structures"]}
            self.assertTrue(until(lambda: shots()[tower["slot"]]["shot"] >= 1))
            fired = shots()[tower["slot"]]
            self.assertEqual((fired["tx"], fired["ty"]), (player["x"], player["y"]))
            self.assertEqual(shots()[own["slot"]]["shot"], 0)

            # Attacked, the tower loses 10 hp a second until it is a ruin.
            self.assertIn("error", send({"type": "attack", "targetId": own["target"]}))
            self.assertNotIn("error", send({"type": "attack", "targetId": tower["target"]}))
            self.assertTrue(until(lambda: shots()[tower["slot"]]["kind"] == "ruin", 10))
            self.assertEqual(shots()[tower["slot"]]["hp"], 0)
            fallen = shots()[tower["slot"]]["shot"]
            self.assertFalse(until(lambda: shots()[tower["slot"]]["shot"] > fallen, 2))

            # An inspection answers with a notice; an unknown slot fails.
            reply = send({"type": "gvg", "op": "inspect", "slot": own["slot"]})
            event = reply["state"]["events"][-1]
            with open(os.path.join(HERE, "world", "texts.json"), encoding="utf-8") as f:
                errors = json.load(f)
            self.assertEqual((event["text"], event["feedback"]["error"]),
                             (errors["gvg_inspect"]["en"], False))
            self.assertIn("error", send({"type": "gvg", "op": "inspect", "slot": 99}))
            # The war's menu is the herald's: staying keeps the war, leaving
            # ends the player's part in it.
            menu = send({"type": "gvg", "op": "menu"})["genesis"]
            self.assertEqual([o["id"] for o in menu["options"]], ["stay", "leave"])
            send(dict(choose, choice="stay"))
            self.assertTrue(player.get("gvg"))
            send({"type": "gvg", "op": "menu"})
            send(dict(choose, choice="leave"))
            self.assertIsNone(player.get("gvg"))
            sock.close()
            logged = [e["action"] for e in w.log() if e.get("type") == "gvg"]
            self.assertEqual(logged[-2], {"type": "gvg", "op": "menu"})
            self.assertTrue(any(e.get("event") == "gvg.leave" for e in w.log()))

    def test_exits_within_a_second_of_stdin_closing(self):
        w = World()
        try:
            started = time.monotonic()
            w.proc.stdin.close()
            w.proc.wait(5)
            self.assertLess(time.monotonic() - started, 1.0)
            self.assertEqual(w.proc.returncode, 0)
        finally:
            w.close()

    def test_listens_on_loopback_only(self):
        with World() as w:
            ports = {w.http_port, w.game_port}
            found = set()
            for name in ("/proc/net/tcp", "/proc/net/tcp6"):
                with open(name) as f:
                    for line in f.readlines()[1:]:
                        local, state = line.split()[1], line.split()[3]
                        address, port = local.split(":")
                        if state == "0A" and int(port, 16) in ports:
                            found.add(int(port, 16))
                            self.assertEqual(address, "0100007F", line)
            self.assertEqual(found, ports)

    def test_a_second_connection_supersedes_the_first_and_tickets_are_single_use(self):
        with World() as w:
            ticket = w.ticket()
            a, ra = w.game(ticket)
            self.assertEqual(ra.read_frame(5)[0], 16)
            again, r_again = w.game(ticket)  # the same ticket once more
            self.assertEqual(r_again.read_frame(5)[0], 19)
            b, rb = w.game(w.ticket())
            self.assertEqual(rb.read_frame(5)[0], 16)
            kinds = []
            while True:
                item = ra.read_frame(5)
                if item is None:
                    break
                kinds.append(item[0])
            self.assertEqual(kinds[-1:], [18])
            for s in (a, again, b):
                s.close()

    def test_account_email_and_deletion(self):
        with World() as w:
            def sign_in(name, password):
                status, body, headers = w.request("POST", "/api/login",
                                                  {"username": name, "password": password})
                if status != 200:
                    return status, None
                cookie = next(v for k, v in headers if k == "Set-Cookie").split(";")[0]
                return status, {"Cookie": cookie, "X-CSRF-Token": json.loads(body)["csrf"],
                                "Content-Type": "application/json"}
            status, h = sign_in("orvek", "orvek123")
            self.assertEqual(status, 200)
            status, body, _ = w.request("POST", "/api/account/email",
                                        {"email": " Demo@Example.org ",
                                         "confirmation": "demo@example.org"}, h)
            self.assertEqual((status, json.loads(body)), (200, {"email": "demo@example.org"}))
            self.assertEqual(w.request("POST", "/api/account/email",
                                       {"email": "a@b", "confirmation": "a@c"}, h)[0], 400)
            # The e-mail now signs in too.
            status, h2 = sign_in("DEMO@example.org", "orvek123")
            self.assertEqual(status, 200)
            status, body, _ = w.request("POST", "/api/account/delete", {"password": "nope"}, h)
            self.assertEqual(status, 403)
            self.assertEqual(json.loads(body)["error"], "Senha incorreta.")
            self.assertEqual(w.request("POST", "/api/account/delete",
                                       {"password": "orvek123"}, h)[0], 200)
            # Every session of the account ended, and it signs in no more.
            self.assertEqual(w.request("GET", "/api/game/characters", None, h2)[0], 401)
            self.assertEqual(sign_in("orvek", "orvek123")[0], 401)
            with open(os.path.join(w.dir.name, "world.log"), encoding="utf-8") as f:
                log = f.read()
            self.assertNotIn("orvek123", log)
            self.assertNotIn("nope", log)

    def test_character_creation_rename_and_deletion(self):
        with World() as w:
            status, body, headers = w.request("POST", "/api/login",
                                              {"username": "orvek", "password": "orvek123"})
            self.assertEqual(status, 200)
            cookie = next(v for k, v in headers if k == "Set-Cookie").split(";")[0]
            h = {"Cookie": cookie, "X-CSRF-Token": json.loads(body)["csrf"],
                 "Content-Type": "application/json"}
            look = {"character": 0, "hue": 0, "saturation": 100, "brightness": 100}
            new = {"classId": "guardiao", "name": "Sombra", "sex": "female", "wardrobe": look}
            # The staff's class is not for players.
            self.assertEqual(w.request("POST", "/api/game/characters", new, h)[0], 400)
            new["classId"] = "mago"
            status, body, _ = w.request("POST", "/api/game/characters", new, h)
            self.assertEqual(status, 200, body)
            made = json.loads(body)["player"]["characterId"]
            rename = {"characterId": made, "name": "  Lumen "}
            self.assertEqual(w.request("POST", "/api/game/characters/rename", rename, h)[0], 200)
            gone = {"characterId": made, "name": "Lume"}
            status, body, _ = w.request("POST", "/api/game/characters/delete", gone, h)
            self.assertEqual((status, json.loads(body)["error"]),
                             (400, "O nome digitado não confere."))
            gone["name"] = " LUMEN "
            status, body, _ = w.request("POST", "/api/game/characters/delete", gone, h)
            self.assertEqual(status, 200)
            self.assertEqual([c["name"] for c in json.loads(body)["characters"]],
                             ["Aventureiro", "Divina"])
            # A later character gets an id of its own.
            new["name"] = "Outra"
            status, body, _ = w.request("POST", "/api/game/characters", new, h)
            self.assertNotEqual(json.loads(body)["player"]["characterId"], made)

    def test_a_new_world_never_gives_out_a_character_id_a_world_before_it_gave(self):
        import local_world

        class Log:
            def write(self, *args, **kwargs):
                pass

        ids = []
        for _ in range(2):
            world = local_world.World(Log())
            first = world.add_character("rookie", "Nova", "mago", "female", {}).id
            ids.append((first, world.add_character("rookie", "Outra", "mago", "female", {}).id))
            time.sleep(0.005)
        # The demo characters keep theirs; each world's new ones follow on.
        self.assertEqual([world.characters[c].name for c in ("c1", "c2")],
                         ["Aventureiro", "Divina"])
        self.assertNotIn(ids[0][0], ids[1])
        self.assertNotIn(ids[0][1], ids[1])
        for first, second in ids:
            self.assertEqual(int(second[1:]), int(first[1:]) + 1)

    def test_a_new_character_without_a_chosen_look_wears_its_class_body(self):
        with World() as w:
            h = demo_headers(w)
            status, body, _ = w.request("GET", "/api/game/catalog", None, h)
            bodies = {k["id"]: k.get("body") for k in json.loads(body)["classes"]}
            self.assertEqual([bodies[k] for k in ("guerreiro", "mago", "arqueiro", "ladino",
                                                  "sacerdote", "paladino")], [0, 1, 2, 3, 4, 5])
            default = {"character": 0, "hue": 0, "saturation": 100, "brightness": 100}
            chosen = {"character": 0, "hue": 40, "saturation": 100, "brightness": 100}
            for name, class_id, look, worn in (
                    ("Lumen", "sacerdote", default, dict(default, character=4)),
                    ("Brasa", "mago", default, dict(default, character=1)),
                    ("Tinta", "ladino", chosen, chosen)):
                new = {"classId": class_id, "name": name, "sex": "female", "wardrobe": look}
                status, body, _ = w.request("POST", "/api/game/characters", new, h)
                self.assertEqual(status, 200, body)
                self.assertEqual(json.loads(body)["player"]["wardrobe"], worn, name)

    def test_the_roster_offers_the_sex_chosen_at_registration(self):
        with World() as w:
            # A registration without a valid sex is refused.
            neutral = {"username": "Neutro", "email": "neutro@example.com",
                       "emailConfirmation": "neutro@example.com", "password": "segredo123",
                       "sex": "other"}
            self.assertEqual(w.request("POST", "/api/register", neutral)[0], 400)
            for username, sex, offered in (("Nova", "female", "female"), ("Novo", "male", "male"),
                                           ("orvek", None, "")):
                if sex is not None:
                    account = {"username": username, "email": username + "@example.com",
                               "emailConfirmation": username + "@example.com",
                               "password": "segredo123", "sex": sex}
                    self.assertEqual(w.request("POST", "/api/register", account)[0], 200)
                password = "segredo123" if sex is not None else "orvek123"
                status, body, headers = w.request("POST", "/api/login",
                                                  {"username": username, "password": password})
                cookie = next(v for k, v in headers if k == "Set-Cookie").split(";")[0]
                h = {"Cookie": cookie, "X-CSRF-Token": json.loads(body)["csrf"]}
                status, body, _ = w.request("GET", "/api/game/characters", None, h)
                self.assertEqual(json.loads(body)["defaultSex"], offered, username)

    def test_accounts_and_characters_stay_across_starts_on_the_same_folder(self):
        def signed_in(w, username, password):
            status, body, headers = w.request("POST", "/api/login",
                                              {"username": username, "password": password})
            if status != 200:
                return None
            cookie = next(v for k, v in headers if k == "Set-Cookie").split(";")[0]
            return {"Cookie": cookie, "X-CSRF-Token": json.loads(body)["csrf"],
                    "Content-Type": "application/json"}

        def roster(w, h):
            status, body, _ = w.request("GET", "/api/game/characters", None, h)
            self.assertEqual(status, 200, body)
            return [(c["id"], c["name"], c["classId"]) for c in json.loads(body)["characters"]]

        with tempfile.TemporaryDirectory(prefix="orvek-kept-") as folder:
            with World(folder=folder) as w:
                account = {"username": "Nova", "email": "nova@example.com",
                           "emailConfirmation": "nova@example.com", "password": "segredo123",
                           "sex": "female"}
                self.assertEqual(w.request("POST", "/api/register", account)[0], 200)
                h = signed_in(w, "nova", "segredo123")
                look = {"character": 3, "hue": 0, "saturation": 100, "brightness": 100}
                made = {"classId": "mago", "name": "Lumen", "sex": "female", "wardrobe": look}
                status, body, _ = w.request("POST", "/api/game/characters", made, h)
                self.assertEqual(status, 200, body)
                status, body, _ = w.request("POST", "/api/game/ticket", {}, h)
                self.assertEqual(status, 200, body)
                # Progress made in the world is kept too.
                sock, reader = w.game(json.loads(body)["ticket"])
                epoch = reader.read_frame(5)[1]["epoch"]
                sock.sendall(orvek_wire.frame(2, {"epoch": epoch, "id": 1, "action": {
                    "type": "chaseMode", "enabled": True}}))
                while (item := reader.read_frame(5)) and item[1].get("reply") != 1:
                    pass
                self.assertTrue(item[1]["state"]["player"]["chaseMode"])
                sock.close()
                before = roster(w, h)
            path = os.path.join(folder, "world-state.json")
            self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)
            self.assertEqual(sorted(f for f in os.listdir(folder) if f.startswith("world-state")),
                             ["world-state.json"])

            # Started again: the account signs in and its character is there, as it was.
            with World(folder=folder) as w:
                h = signed_in(w, "Nova", "segredo123")
                self.assertIsNotNone(h)
                self.assertEqual(roster(w, h), before)
                status, body, _ = w.request("POST", "/api/game/start",
                                            {"characterId": before[0][0]}, h)
                self.assertEqual(status, 200, body)
                self.assertTrue(json.loads(body)["player"]["chaseMode"])
                # A new character takes a new id.
                made["name"] = "Outra"
                status, body, _ = w.request("POST", "/api/game/characters", made, h)
                self.assertNotIn(json.loads(body)["player"]["characterId"],
                                 [c[0] for c in before])

            # --fresh starts from the demo data again.
            with World("--fresh", folder=folder) as w:
                self.assertIsNone(signed_in(w, "nova", "segredo123"))
                self.assertIsNotNone(signed_in(w, "orvek", "orvek123"))

            # A kept state that cannot be read is set aside; the demo data start.
            with open(path, "w", encoding="utf-8") as f:
                f.write('{"accounts": [')
            with World(folder=folder) as w:
                self.assertIsNotNone(signed_in(w, "orvek", "orvek123"))
                self.assertIn("state.unreadable", [e.get("event") for e in w.log()])
            with open(path + ".unreadable", encoding="utf-8") as f:
                self.assertEqual(f.read(), '{"accounts": [')

    def test_runs_as_a_program_and_names_what_it_needs(self):
        program = os.path.join(HERE, "local_world.py")
        usage = subprocess.run([program], capture_output=True, text=True, timeout=30)
        self.assertEqual(usage.returncode, 2)
        self.assertIn("usage: local_world.py", usage.stderr)
        # Without the system's site packages there is no msgpack.
        bare = subprocess.run(["/usr/bin/python3", "-S", program], capture_output=True,
                              text=True, timeout=30)
        self.assertEqual(bare.returncode, 1)
        self.assertIn("python3-msgpack", bare.stderr)
        self.assertNotIn("Traceback", bare.stderr)

    def test_secrets_never_reach_the_log(self):
        with World() as w:
            ticket = w.ticket()
            sock, reader = w.game(ticket)
            reader.read_frame(5)
            sock.close()
            with open(os.path.join(w.dir.name, "world.log"), encoding="utf-8") as f:
                text = f.read()
            self.assertNotIn("orvek123", text)
            self.assertNotIn(ticket, text)
            self.assertIn('"password": "<hidden>"', text)
            for entry in w.log():
                if entry["kind"] == "http" and entry["path"] != "/api/login":
                    self.assertEqual(entry["cookie"], "<hidden>")

    def test_recorded_secrets_are_the_issued_ones_in_a_private_file(self):
        path = None
        with World("--record-secrets") as w:
            path = os.path.join(w.dir.name, "issued.json")
            with open(path, encoding="utf-8") as f:
                self.assertEqual(json.load(f), {"cookies": [], "csrf": [], "tickets": []})
            ticket = w.ticket()
            status, body, headers = w.request("POST", "/api/login",
                                              {"username": "orvek", "password": "orvek123"})
            self.assertEqual(status, 200)
            cookie = next(v for k, v in headers if k == "Set-Cookie").split(";")[0].split("=")[1]
            self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)
            with open(path, encoding="utf-8") as f:
                issued = json.load(f)
            self.assertEqual(issued["tickets"], [ticket])
            self.assertEqual(len(issued["cookies"]), 2)
            self.assertEqual(issued["cookies"][1], cookie)
            self.assertEqual(issued["csrf"][1], json.loads(body)["csrf"])
            # No temporary file stays behind.
            self.assertIn("issued.json", os.listdir(w.dir.name))
            self.assertLessEqual(set(os.listdir(w.dir.name)),
                                 {"issued.json", "world.log", "world-state.json"})
        with World() as w:
            w.ticket()
            self.assertFalse(os.path.exists(os.path.join(w.dir.name, "issued.json")))

    def test_a_world_without_a_monster_and_its_log_of_steps_loot_and_closes(self):
        with World("--without-monster", "m1") as w:
            sock, reader = w.game(w.ticket())
            kind, first = reader.read_frame(5)
            self.assertEqual(kind, 16)
            ids = {e["id"] for e in first["state"]["entities"]}
            self.assertNotIn("m1", ids)
            self.assertIn("m2", ids)
            for n, (dx, x) in enumerate(((1, 10), (1, 11), (-1, 30))):
                sock.sendall(orvek_wire.frame(2, {"epoch": first["epoch"], "id": n + 1, "action": {
                    "type": "walkStep", "dx": dx, "dy": 0, "fromX": x, "fromY": 10,
                    "floor": 7}}))
                reader.read_frame(5)
            sock.sendall(orvek_wire.frame(2, {"epoch": first["epoch"], "id": 9, "action": {
                "type": "collectLoot", "bagId": "b1", "all": True}}))
            reader.read_frame(5)
            sock.close()
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline and not any(
                    e.get("event") == "game.close" for e in w.log()):
                time.sleep(0.05)
            log = w.log()
            welcome = [e for e in log if e.get("event") == "game.welcome"]
            self.assertEqual(welcome[0]["sequence"], first["sequence"])
            steps = [(e["accepted"], e["x"], e["y"]) for e in log if e.get("type") == "walkStep"]
            self.assertEqual(steps, [(True, 11, 10), (True, 12, 10), (False, 12, 10)])
            loot = next(e for e in log if e.get("type") == "collectLoot")
            self.assertNotEqual(loot["result"], "ok")  # no bag: nothing died
            self.assertNotIn("taken", loot)
            close = next(e for e in log if e.get("event") == "game.close")
            self.assertEqual(close["reason"], "client")

    def test_collected_loot_is_an_event_with_its_receipt_and_a_broadcast_follows_entry(self):
        # The world's own texts come in the language each action names; the
        # texts the client translates itself stay the server's pt-BR ones.
        cases = [("pt-BR", "Saque coletado.", "Saque", "+15 moedas",
                  "Sistema: Bem-vindo ao mundo local de Orvek Devizu!"),
                 ("en", "Loot collected.", "Loot", "+15 coins",
                  "System: Welcome to the local world of Orvek Devizu!"),
                 ("es", "Botín recogido.", "Botín", "+15 monedas",
                  "Sistema: ¡Bienvenido al mundo local de Orvek Devizu!")]
        for language, text, title, detail, broadcast_text in cases:
            with self.subTest(language), World("--broadcast-after", "1.5") as w:
                self.loot_and_broadcast(w, language, text, title, detail, broadcast_text)

    def loot_and_broadcast(self, w, language, text, title, detail, broadcast_text):
        sock, reader = w.game(w.ticket())
        kind, first = reader.read_frame(5)
        # The entry's welcome, which the client only takes note of.
        welcome = first["state"]["events"]
        self.assertEqual([{k: v for k, v in e.items() if k != "createdAt"} for e in welcome], [{
            "id": welcome[0]["id"], "type": "info",
            "text": "Bem-vindo a Orvek Devizu. Explore as caçadas fora da zona protegida."}])
        # When it happened, in seconds since 1970, as the events log reads it.
        self.assertAlmostEqual(welcome[0]["createdAt"], time.time(), delta=5)
        epoch, sent = first["epoch"], [0]
        events = {e["id"]: e for e in welcome}

        def act(action):
            sent[0] += 1
            sock.sendall(orvek_wire.frame(2, {"epoch": epoch, "id": sent[0],
                                              "action": dict(action, language=language)}))
            while True:
                frame = reader.read_frame(5)
                self.assertIsNotNone(frame)
                for e in frame[1]["state"].get("events", []):
                    events[e["id"]] = e
                if frame[1].get("reply") == sent[0]:
                    return frame[1]

        for x in (10, 11):
            act({"type": "walkStep", "dx": 1, "dy": 0, "fromX": x, "fromY": 10, "floor": 7})
        act({"type": "attack", "targetId": "m1"})
        deadline = time.monotonic() + 5
        while "error" in act({"type": "collectLoot", "bagId": "b1", "all": True}):
            self.assertLess(time.monotonic(), deadline, "the rat never left its bag")
            time.sleep(0.2)
        loot = sorted((e for e in events.values() if e["type"] == "loot"),
                      key=lambda e: int(e["id"][2:]))
        self.assertEqual(len(loot), 2)
        # The kill, then what was collected, in rising ids.
        self.assertRegex(loot[0]["text"], r"^Rato derrotado: \+[0-9]+ EXP\.$")
        self.assertEqual(loot[0]["feedback"], {"error": False})
        self.assertEqual(loot[1]["text"], text)
        # The potion in the receipt is pictured by its own icon.
        self.assertEqual(loot[1]["feedback"], {"error": False, "itemReceipt": {
            "title": title, "more": 0, "detail": detail,
            "items": [{"id": "pocao_vida", "baseId": "pocao_vida", "name": "Poção de Vida",
                       "kind": "consumable", "count": 2,
                       "icon": "/game-assets/items/pocao_vida.webp"}]}})
        # An error in the same language.
        self.assertEqual(act({"type": "use", "itemId": "nothing"})["error"],
                         json.load(open(os.path.join(HERE, "world", "texts.json"),
                                        encoding="utf-8"))["no_item"][language])
        # The broadcast a while after the entry, in a later state.
        deadline = time.monotonic() + 5
        while not any(e["type"] == "broadcast" for e in events.values()):
            self.assertLess(time.monotonic(), deadline, "no broadcast")
            frame = reader.read_frame(1)
            for e in (frame[1]["state"].get("events", []) if frame else []):
                events[e["id"]] = e
        broadcast = [e for e in events.values() if e["type"] == "broadcast"]
        self.assertEqual([e["text"] for e in broadcast], [broadcast_text])
        # The unread welcome letter is told after the entry's welcome.
        texts = json.load(open(os.path.join(HERE, "world", "texts.json"), encoding="utf-8"))
        mail = [e for e in events.values() if e["type"] == "mail"]
        self.assertEqual([(e["text"], e["feedback"]) for e in mail],
                         [(texts["mail_unread"][language] % 1, {"error": False})])
        self.assertNotIn(mail[0]["id"], [e["id"] for e in welcome])
        self.assertEqual(len(events), 5)
        # The log names each event's text as the character read it.
        # (The broadcast may come before the loot on a slow machine: each kind
        # is checked in its own order.)
        logged = w.log()
        self.assertEqual([e["text"] for e in logged if e.get("event") == "game.loot"][1:], [text])
        self.assertEqual([e["text"] for e in logged if e.get("event") == "game.broadcast"],
                         [broadcast_text])
        sock.close()


class Diagnostics(unittest.TestCase):
    def session(self, w):
        return demo_headers(w)

    def test_records_are_kept_and_a_report_gets_a_receipt(self):
        crash = {"schema": 1, "package": "devizu.orvek.client", "code": 70, "kind": "crash",
                 "exceptions": [], "thread": "main", "legacy": False}
        report = dict(crash, kind="report")
        with World() as w:
            h = self.session(w)
            # Without the session, or without its token, nothing is taken.
            self.assertEqual(w.request("POST", "/api/game/diagnostics", crash,
                                       {"Content-Type": "application/json"})[0], 401)
            self.assertEqual(w.request("POST", "/api/game/diagnostics", crash,
                                       dict(h, **{"X-CSRF-Token": "x"}))[0], 403)
            status, body, _ = w.request("POST", "/api/game/diagnostics", crash, h)
            self.assertEqual((status, json.loads(body)), (200, {}))
            before = time.time()
            status, body, _ = w.request("POST", "/api/game/diagnostics", report, h)
            receipt = json.loads(body)
            self.assertEqual(status, 200)
            self.assertRegex(receipt["reference"], r"^[0-9A-HJKMNP-TV-Z]{6}$")
            self.assertGreaterEqual(receipt["receivedAt"], before - 1)
            kept = sorted(os.listdir(os.path.join(w.folder, "diagnostics")))
            self.assertEqual(kept, ["001.json", "002.json"])
            with open(os.path.join(w.folder, "diagnostics", "002.json"), encoding="utf-8") as f:
                self.assertEqual(json.load(f), report)
            lines = [e for e in w.log() if e.get("path") == "/api/game/diagnostics"]
            self.assertEqual([(e["status"], e.get("record"), e["body"]) for e in lines[2:]],
                             [(200, "crash", None), (200, "report", None)])
            self.assertEqual(lines[2]["size"], len(json.dumps(crash).encode()))

    def test_a_script_answers_by_kind_and_only_the_last_fifty_stay(self):
        record = {"schema": 1, "kind": "metrics"}
        with tempfile.TemporaryDirectory() as scratch:
            script = os.path.join(scratch, "script.json")
            with World("--diagnostics", script) as w:
                h = self.session(w)
                cases = [({"metrics": 400}, "metrics", 400), ({"metrics": 413}, "metrics", 413),
                         ({"metrics": 500}, "metrics", 500), ({"crash": 500}, "metrics", 200),
                         ({"metrics": {"delay": 0.2}}, "metrics", 200)]
                for answers, kind, expected in cases:
                    with open(script, "w", encoding="utf-8") as f:
                        json.dump(answers, f)
                    status = w.request("POST", "/api/game/diagnostics", dict(record, kind=kind),
                                       h)[0]
                    self.assertEqual(status, expected, answers)
                with open(script, "w", encoding="utf-8") as f:
                    json.dump({"report": "bad"}, f)
                status, body, _ = w.request("POST", "/api/game/diagnostics",
                                            dict(record, kind="report"), h)
                self.assertEqual(status, 200)
                self.assertNotRegex(json.loads(body)["reference"], r"^[0-9A-HJKMNP-TV-Z]{6}$")
                for _ in range(50):
                    w.request("POST", "/api/game/diagnostics", record, h)
                kept = sorted(os.listdir(os.path.join(w.folder, "diagnostics")))
                self.assertEqual(len(kept), 50)
                self.assertEqual(kept[0], "007.json")
                self.assertEqual(kept[-1], "056.json")


class Leave(unittest.TestCase):
    def test_the_game_connection_closes_a_while_after_the_answer(self):
        with World() as w:
            h = demo_headers(w)
            self.assertEqual(w.request("POST", "/api/game/start", {"characterId": "c1"}, h)[0],
                             200)
            ticket = json.loads(w.request("POST", "/api/game/ticket", {}, h)[1])["ticket"]
            sock, reader = w.game(ticket)
            try:
                self.assertIsNotNone(reader.read_raw(5))  # the welcome
                self.assertEqual(w.request("POST", "/api/game/leave", {}, h)[0], 200)
                answered = time.monotonic()

                def drain(until):
                    while time.monotonic() < until and not reader.closed:
                        reader.read_raw(max(until - time.monotonic(), 0.01))
                # Open while the client takes the answer and closes its side...
                drain(answered + 0.5)
                self.assertFalse(reader.closed)
                # ...and closed by the world soon after.
                drain(answered + 5)
                self.assertTrue(reader.closed)
                self.assertLess(time.monotonic() - answered, 3)
            finally:
                sock.close()


class Community(unittest.TestCase):
    def test_polls_and_events_take_a_vote_and_a_participation(self):
        with World() as w:
            h = demo_headers(w)
            # Outside the world there is nothing to show.
            self.assertEqual(w.request("GET", "/api/game/community", None, h)[0], 409)
            self.assertEqual(w.request("POST", "/api/game/start", {"characterId": "c1"}, h)[0],
                             200)
            status, body, _ = w.request("GET", "/api/game/community", None, h)
            self.assertEqual(status, 200)
            offer = json.loads(body)
            self.assertEqual(len(offer["polls"]), 1)
            poll = offer["polls"][0]
            self.assertEqual([o["choice"] for o in poll["options"]], [1, 2])
            self.assertEqual(len(offer["events"]), 1)
            event = offer["events"][0]
            self.assertIs(event["joined"], False)
            vote = {"id": poll["id"], "choice": 2}
            self.assertEqual(w.request("POST", "/api/game/community/vote", vote, h)[0], 200)
            for bad in ({"id": poll["id"], "choice": 3}, {"id": "x", "choice": 1},
                        {"id": poll["id"], "choice": True}):
                self.assertEqual(w.request("POST", "/api/game/community/vote", bad, h)[0], 400)
            join = {"id": event["id"], "join": True}
            self.assertEqual(w.request("POST", "/api/game/community/participate", join, h)[0],
                             200)
            offer = json.loads(w.request("GET", "/api/game/community", None, h)[1])
            self.assertIs(offer["events"][0]["joined"], True)
            # The poll voted in is not offered again.
            self.assertEqual(offer["polls"], [])
            leave = {"id": event["id"], "join": False}
            self.assertEqual(w.request("POST", "/api/game/community/participate", leave, h)[0],
                             200)
            offer = json.loads(w.request("GET", "/api/game/community", None, h)[1])
            self.assertIs(offer["events"][0]["joined"], False)
            self.assertEqual(w.request("POST", "/api/game/community/participate",
                                       {"id": event["id"], "join": 1}, h)[0], 400)
            # Its texts follow the language of the character's actions.
            self.assertEqual(poll["question"], "Qual festa a vila deve celebrar?")
            sock, reader = w.game(w.ticket())
            epoch = reader.read_frame(5)[1]["epoch"]
            sock.sendall(orvek_wire.frame(2, {"epoch": epoch, "id": 1, "action": {
                "type": "viewport", "columns": 20, "rows": 12, "language": "en"}}))
            while reader.read_frame(5)[1].get("reply") != 1:
                pass
            offer = json.loads(w.request("GET", "/api/game/community", None, h)[1])
            self.assertEqual((offer["events"][0]["name"], offer["events"][0]["description"]),
                             ("Meadow Tournament", "Friendly duels in the meadow at dusk."))
            sock.close()

    def test_votes_and_participations_outlast_a_start_of_the_world(self):
        import local_world

        class Log:
            def write(self, *args, **kwargs):
                pass

        world = local_world.World(Log())
        c = world.characters["c1"]
        c.community_votes["festa"] = 2
        c.community_joined.add("torneio")
        record = json.loads(json.dumps(c.kept()))
        kept = local_world.Character.restored(record, world.data["spawn"])
        self.assertEqual((kept.community_votes, kept.community_joined),
                         ({"festa": 2}, {"torneio"}))
        # A file with either of the wrong type starts the character with none.
        record.update(community_votes=[1], community_joined={"torneio": True})
        kept = local_world.Character.restored(record, world.data["spawn"])
        self.assertEqual((kept.community_votes, kept.community_joined), ({}, set()))


class Inventory(unittest.TestCase):
    """The player's bag, equipment and load as the inventory window reads them."""

    class Log:
        def write(self, kind, **fields):
            pass

    def test_the_worn_bag_its_cells_and_the_load(self):
        import local_world
        world = local_world.World(Inventory.Log())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        p = c.record(world, [])
        self.assertEqual(p["equipment"], {"bag": "mochila-1"})
        rows = {r["id"]: r for r in p["inventory"]}
        self.assertTrue(rows["mochila-1"]["equipped"])
        self.assertEqual(rows["mochila-1"]["slot"], "bag")
        self.assertNotIn("container", rows["mochila-1"])
        self.assertEqual((rows["espada-1"]["baseId"], rows["espada-1"]["container"],
                          rows["espada-1"]["index"]), ("espada_curta", "mochila-1", 0))
        self.assertEqual(rows["espada-1"]["icon"], "/game-assets/items/espada_curta.webp")
        # 1 and 3.5 in hundredths.
        self.assertEqual(p["capacity"], {"used": 450, "max": 40000, "unlimited": False})
        self.assertIsInstance(p["attack"], int)
        self.assertIsInstance(p["defense"], int)
        bag = next(i for i in world.catalog["items"] if i["id"] == "mochila")
        self.assertEqual(bag["containerSize"], 20)
        # A collected stack takes the first free cell and weighs in.
        row = world.item_row("pocao_vida", 2)
        world.stow(c, row)
        c.inventory.append(row)
        self.assertEqual((row["container"], row["index"]), ("mochila-1", 1))
        self.assertEqual(c.record(world, [])["capacity"]["used"], 550)
        # A character kept from before the bag existed gets it once.
        c.inventory = [r for r in c.inventory if r["id"] not in ("mochila-1", "espada-1")]
        world.outfit(c)
        world.outfit(c)
        self.assertEqual([r["id"] for r in c.inventory].count("mochila-1"), 1)
        self.assertEqual(row["index"], 1)

    def test_moving_items_between_cells_slots_and_the_ground(self):
        import local_world
        world = local_world.World(Inventory.Log())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        potion = world.item_row("pocao_vida", 5, "pocao_vida")
        world.stow(c, potion)
        c.inventory.append(potion)

        def move(item, to, **extra):
            world.do_moveItem(c, None, dict({"itemId": item, "to": to}, **extra))

        def cell(row_id):
            row = next(r for r in c.inventory if r["id"] == row_id)
            return row.get("container"), row.get("index")

        bag = {"kind": "container", "containerId": "mochila-1"}
        move("espada-1", dict(bag, index=7))
        self.assertEqual(cell("espada-1"), ("mochila-1", 7))
        # Onto an occupied cell: the two change places.
        move("pocao_vida", dict(bag, index=7))
        self.assertEqual((cell("pocao_vida"), cell("espada-1")),
                         (("mochila-1", 7), ("mochila-1", 1)))
        # Worn, then back into the bag's first free cell.
        move("espada-1", {"kind": "slot", "slot": "weapon"})
        p = c.record(world, [])
        self.assertEqual(p["equipment"], {"bag": "mochila-1", "weapon": "espada-1"})
        self.assertEqual(cell("espada-1"), (None, None))
        move("espada-1", bag)
        self.assertEqual(cell("espada-1"), ("mochila-1", 0))
        self.assertEqual(c.record(world, [])["equipment"], {"bag": "mochila-1"})
        # Two potions on the ground beside the character, then the rest.
        move("pocao_vida", {"kind": "ground", "x": c.x + 1, "y": c.y, "z": c.floor}, quantity=2)
        self.assertEqual(next(r for r in c.inventory if r["id"] == "pocao_vida")["quantity"], 3)
        move("pocao_vida", {"kind": "ground", "x": c.x, "y": c.y, "z": c.floor})
        self.assertFalse(any(r["id"] == "pocao_vida" for r in c.inventory))
        for item, to, extra, error in (
                ("espada-1", {"kind": "slot", "slot": "ring"}, {}, "bad_request"),
                ("espada-1", dict(bag, index=20), {}, "bad_request"),
                ("mochila-1", dict(bag, index=3), {}, "bad_request"),
                ("espada-1", {"kind": "ground", "x": c.x + 5, "y": c.y}, {}, "too_far"),
                ("espada-1", {"kind": "ground", "x": c.x, "y": c.y}, {"quantity": 2},
                 "bad_request"),
                ("nada", bag, {}, "no_item"),
                ("espada-1", {"kind": "shelf"}, {}, "bad_request")):
            with self.assertRaises(local_world.Failure) as refused:
                move(item, to, **extra)
            self.assertEqual(refused.exception.name, error, (item, to))

    def test_a_bag_gives_its_time_left_and_a_selection_its_gold_and_cell(self):
        import local_world
        world = local_world.World(Inventory.Log())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        c.events = []
        world.event = lambda who, **fields: None

        class Conn:
            note = None
        potions = world.item_row("pocao_vida", 5)
        world.bags["b1"] = {"x": c.x, "y": c.y, "floor": c.floor, "gold": 20,
                            "items": [potions], "until": local_world.now_ms() + 61000}
        row = next(e for e in world.entities(c) if e["id"] == "b1")
        self.assertGreater(row["expiresIn"], 59)
        self.assertLessEqual(row["expiresIn"], 61)
        # The gold alone: that much and no more than the bag holds; the bag stays.
        gold = c.gold
        world.do_collectLoot(c, Conn(), {"bagId": "b1", "items": [], "gold": 15})
        self.assertEqual((c.gold - gold, world.bags["b1"]["gold"]), (15, 5))
        world.do_collectLoot(c, Conn(), {"bagId": "b1", "items": [], "gold": 99})
        self.assertEqual((c.gold - gold, world.bags["b1"]["gold"]), (20, 0))
        # Two potions into the chosen free cell; an occupied cell means the first free one.
        cell = {"kind": "container", "containerId": "mochila-1", "index": 7}
        world.do_collectLoot(c, Conn(), {"bagId": "b1", "gold": 0, "to": cell,
                                         "items": [{"id": potions["id"], "quantity": 2}]})
        taken = [r for r in c.inventory if r.get("baseId") == "pocao_vida"]
        self.assertEqual([(r["index"], r["quantity"]) for r in taken], [(7, 2)])
        self.assertEqual(world.bags["b1"]["items"][0]["quantity"], 3)
        world.do_collectLoot(c, Conn(), {"bagId": "b1", "gold": 0, "to": dict(cell, index=0),
                                         "items": [{"id": potions["id"], "quantity": 3}]})
        self.assertNotIn("b1", world.bags)
        self.assertNotEqual(next(r for r in c.inventory if r["id"] == "espada-1")["index"], 7)

    def test_chase_mode_walks_the_character_up_to_the_monster_it_fights(self):
        import local_world

        class Log:
            def write(self, *args, **kwargs):
                pass

        world = local_world.World(Log())
        world.cells = local_world.parse_terrain(local_world.Content(keys_folder()).terrain_raw)
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        world.online[c.id] = None
        m = world.monsters["m1"]
        m["hp"] = 10 ** 6  # it outlives the test's hits
        start, hp = (c.x, c.y), m["hp"]
        self.assertEqual(max(abs(m["x"] - c.x), abs(m["y"] - c.y)), 3)

        def turns(n):
            for _ in range(n):
                c.move_started = c.last_hit = -10 ** 9
                world.tick()

        # Off (the default), the character fights from where it stands, and
        # is told the monster is out of its reach.
        world.do_attack(c, None, {"targetId": "m1"})
        turns(6)
        self.assertEqual(((c.x, c.y), m["hp"]), (start, hp))
        told = c.events[-1]
        self.assertEqual((told["feedback"], world.localized(told["text"], "en")),
                         ({"error": True}, "You are too far away."))
        # On, it walks beside the monster and hits it; off again, it stays.
        world.do_chaseMode(c, None, {"enabled": True})
        events = len(c.events)
        world.do_attack(c, None, {"targetId": "m1"})
        self.assertEqual(len(c.events), events)
        turns(6)
        self.assertLessEqual(max(abs(m["x"] - c.x), abs(m["y"] - c.y)), 1)
        self.assertLess(m["hp"], hp)
        # The player's own walk leaves the chase until the next attack.
        m["x"] += 3
        world.do_move(c, None, {"x": c.x, "y": c.y + 1})
        turns(4)
        self.assertEqual((c.x, c.y), (start[0] + 2, start[1] + 1))
        world.do_attack(c, None, {"targetId": "m1"})
        turns(6)
        self.assertLessEqual(max(abs(m["x"] - c.x), abs(m["y"] - c.y)), 1)
        # Off again, the character stays where it is.
        world.do_chaseMode(c, None, {"enabled": False})
        m["x"] += 3
        here = (c.x, c.y)
        turns(4)
        self.assertEqual((c.x, c.y), here)

    def test_a_ranged_class_hits_from_four_cells_and_chases_only_into_reach(self):
        import local_world

        class Log:
            def write(self, *args, **kwargs):
                pass

        world = local_world.World(Log())
        world.cells = local_world.parse_terrain(local_world.Content(keys_folder()).terrain_raw)
        m = world.monsters["m1"]
        m["hp"] = 10 ** 6
        # (class, monster's distance, whether the first attack lands, skill id's form)
        for class_id, far, lands, form in (("mago", 3, True, "magic:ranged"),
                                           ("arqueiro", 4, True, "physical:ranged"),
                                           ("sacerdote", 5, False, "magic:ranged"),
                                           ("ladino", 2, False, "physical:melee")):
            with self.subTest(class_id=class_id, far=far):
                c = world.add_character("orvek", "Ayla", class_id, "female", {})
                world.online[c.id] = None
                c.x, c.y = m["x"] - far, m["y"]
                c.last_hit, hp = -10 ** 9, m["hp"]
                events = len(c.events)
                world.do_attack(c, None, {"targetId": "m1"})
                self.assertEqual(m["hp"] < hp, lands)
                told = [e for e in list(c.events)[events:] if e.get("feedback")]
                self.assertEqual(bool(told), not lands)
                if lands:
                    hit = [e for _, e in world.combat_log if e["type"] == "damage"][-1]
                    self.assertEqual((hit["sourceId"], hit["skillId"]),
                                     (c.id, "$basic:%s:%s" % (class_id, form)))
                # With chase on, it walks only until the monster is within its reach.
                world.do_chaseMode(c, None, {"enabled": True})
                world.do_attack(c, None, {"targetId": "m1"})
                for _ in range(8):
                    c.move_started = c.last_hit = -10 ** 9
                    world.tick()
                distance = max(abs(m["x"] - c.x), abs(m["y"] - c.y))
                reach = local_world.BASIC_REACH.get(class_id, 1)
                self.assertEqual(distance, min(far, reach))
                del world.online[c.id]

    def test_health_and_mana_come_back_each_second_and_a_spell_needs_its_mana(self):
        import local_world

        class Log:
            def write(self, *args, **kwargs):
                pass

        clock = [1000000.0]
        real = local_world.now_ms
        local_world.now_ms = lambda: clock[0]
        try:
            world = local_world.World(Log())
            c = world.add_character("orvek", "Ayla", "mago", "female", {})
            world.online[c.id] = None
            world.refigure(c)
            c.hp, c.mp = 10, 9
            world.tick()  # online now: the clock starts, nothing yet
            self.assertEqual((c.hp, c.mp), (10, 9))
            # Fireball costs 10 mana: refused with the world's word, nothing spent.
            with self.assertRaises(local_world.Failure) as refused:
                world.do_cast(c, None, {"skillId": "bola_de_fogo", "targetId": "m1"})
            self.assertEqual(refused.exception.name, "no_mana")
            self.assertEqual((c.mp, c.cooldowns.get("bola_de_fogo")), (9, None))
            per_second = 1  # nothing worn that regenerates
            clock[0] += 999
            world.tick()
            self.assertEqual((c.hp, c.mp), (10, 9))
            clock[0] += 1 + 2000  # three whole seconds, taken in one tick
            world.tick()
            self.assertEqual((c.hp, c.mp),
                             (10 + 3 * per_second, 9 + 3 * local_world.MANA_REGEN))
            # Never past the bounds; the fallen regain nothing.
            for _ in range(2):
                clock[0] += 50000
                world.tick()
            self.assertEqual((c.hp, c.mp), (c.max_hp, c.max_mp))
            c.hp = 0
            clock[0] += 5000
            world.tick()
            self.assertEqual(c.hp, 0)
            # In battle (a spell cast, for ten seconds) neither comes back.
            c.hp, c.mp = 10, 10
            world.tick()
            c.x, c.y = world.monsters["m1"]["x"] - 2, world.monsters["m1"]["y"]
            world.do_cast(c, None, {"skillId": "bola_de_fogo", "targetId": "m1"})
            self.assertEqual(c.mp, 0)
            clock[0] += 9000
            world.tick()
            self.assertEqual((c.hp, c.mp), (10, 0))
            clock[0] += 2000
            world.tick()
            clock[0] += 1000
            world.tick()
            self.assertGreater(c.hp, 10)
            # Away for a few seconds and back: the time away gives nothing; the
            # clock starts again from the return.
            c.hp, c.mp = 10, 10
            del world.online[c.id]
            clock[0] += 5000
            world.tick()
            world.arrive(c)
            world.online[c.id] = None
            world.tick()
            self.assertEqual((c.hp, c.mp), (10, 10))
            clock[0] += 1000
            world.tick()
            self.assertEqual((c.hp, c.mp), (10 + per_second, 10 + local_world.MANA_REGEN))
        finally:
            local_world.now_ms = real

    def test_a_monster_given_a_bag_life_leaves_bags_that_last_that_long(self):
        import local_world

        class Log:
            entries = []

            def write(self, kind, **fields):
                self.entries.append(fields)
        log = Log()
        world = local_world.World(log)
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        c.events = []
        world.event = lambda who, **fields: None
        world.bag_lives = {"m2": 0.2}
        for mid in ("m1", "m2"):
            world.hurt(c, mid, 1000)
        lives = {b: bag["until"] - local_world.now_ms() for b, bag in world.bags.items()}
        self.assertEqual(sorted(lives), ["b1", "b2"])
        self.assertGreater(lives["b1"], 119000)
        self.assertLessEqual(lives["b2"], 200)
        time.sleep(0.3)
        world.tick()
        self.assertEqual(list(world.bags), ["b1"])
        self.assertIn({"event": "bag.gone", "bag": "b2"},
                      [{k: e.get(k) for k in ("event", "bag")} for e in log.entries])

    def test_dropped_items_lie_on_the_ground_and_come_back_into_a_cell(self):
        import local_world
        world = local_world.World(Inventory.Log())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        potion = world.item_row("pocao_vida", 5, "pocao_vida")
        world.stow(c, potion)
        c.inventory.append(potion)
        world.do_moveItem(c, None, {"itemId": "pocao_vida", "quantity": 2,
                                    "to": {"kind": "ground", "x": c.x + 1, "y": c.y, "z": c.floor}})
        world.do_moveItem(c, None, {"itemId": "espada-1",
                                    "to": {"kind": "ground", "x": c.x, "y": c.y, "z": c.floor}})
        lying = {g["item"]["baseId"]: g for g in world.ground.values() if g["id"].startswith("g")}
        self.assertEqual((lying["pocao_vida"]["x"], lying["pocao_vida"]["item"]["quantity"]),
                         (c.x + 1, 2))
        self.assertNotEqual(lying["pocao_vida"]["item"]["id"], "pocao_vida")
        self.assertEqual(lying["espada_curta"]["item"]["id"], "espada-1")
        self.assertNotIn("container", lying["espada_curta"]["item"])
        # Moved on the ground, then back into a chosen free cell of the bag.
        world.cells = local_world.parse_terrain(local_world.Content(keys_folder()).terrain_raw)
        world.do_moveGroundItem(c, None, {"bagId": lying["espada_curta"]["id"],
                                          "to": {"x": c.x + 1, "y": c.y, "z": c.floor}})
        self.assertEqual(lying["espada_curta"]["x"], c.x + 1)
        cell = {"kind": "container", "containerId": "mochila-1", "index": 9}

        class Conn:
            note = None
        for to, error in (({"kind": "container", "containerId": "outra", "index": 9}, "bad_request"),
                          (dict(cell, index=19), "bad_request"),  # the rune lies there
                          (dict(cell, index=20), "bad_request")):
            with self.assertRaises(local_world.Failure) as refused:
                world.do_collectLoot(c, Conn(), {"bagId": lying["espada_curta"]["id"],
                                                 "items": [], "to": to})
            self.assertEqual(refused.exception.name, error, to)
        world.do_collectLoot(c, Conn(), {"bagId": lying["espada_curta"]["id"],
                                         "items": [{"id": "espada-1", "quantity": 1}], "to": cell})
        row = next(r for r in c.inventory if r["id"] == "espada-1")
        self.assertEqual((row["container"], row["index"]), ("mochila-1", 9))
        self.assertNotIn(lying["espada_curta"]["id"], world.ground)
        # A ground item picked up gets the receipt a bag's loot gets.
        world.do_collectLoot(c, Conn(), {"bagId": lying["pocao_vida"]["id"], "all": True})
        event = world.localized(c.events[-1], "en")
        self.assertEqual((event["type"], event["feedback"]["error"]), ("loot", False))
        receipt = event["feedback"]["itemReceipt"]
        self.assertEqual([(i["baseId"], i["count"]) for i in receipt["items"]],
                         [("pocao_vida", 2)])

    def test_upgrades_use_the_rune_and_draw_the_same_way_each_run(self):
        import local_world

        def run():
            world = local_world.World(Inventory.Log())
            c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
            rune = next(r for r in c.inventory if r["id"] == "runa_aprimorar-1")
            self.assertEqual((rune["kind"], rune["container"], rune["index"]),
                             ("upgrade", "mochila-1", 19))
            levels = []
            for _ in range(5):
                rune["quantity"] = 1
                if rune not in c.inventory:
                    c.inventory.append(rune)
                level = next(r for r in c.inventory if r["id"] == "espada-1").get("enhancement", 0)
                reply, _ = world.do_upgrade(c, None, {"runeId": "runa_aprimorar-1",
                                                      "itemId": "espada-1", "level": level})
                levels.append(reply["upgrade"]["enhancement"])
                self.assertNotIn(rune, c.inventory)
            for body, error in (({"runeId": "runa_aprimorar-1", "itemId": "espada-1"}, "no_item"),
                                ({"runeId": "espada-1", "itemId": "espada-1", "level": levels[-1]},
                                 "bad_request"),
                                ({"runeId": "x", "itemId": "espada-1", "level": 0}, "no_item")):
                with self.assertRaises(local_world.Failure) as refused:
                    world.do_upgrade(c, None, body)
                self.assertEqual(refused.exception.name, error, body)
            rune["quantity"] = 1
            c.inventory.append(rune)
            # A stale level and the worn bag are refused; the rune stays.
            for body in ({"runeId": "runa_aprimorar-1", "itemId": "espada-1", "level": 99},
                         {"runeId": "runa_aprimorar-1", "itemId": "mochila-1", "level": 0}):
                with self.assertRaises(local_world.Failure) as refused:
                    world.do_upgrade(c, None, body)
                self.assertEqual(refused.exception.name, "bad_request", body)
            self.assertIn(rune, c.inventory)
            return levels

        levels = run()
        # The first two levels never fail.
        self.assertEqual(levels[:2], [1, 2])
        self.assertEqual(run(), levels)

    def test_a_stack_dragged_onto_its_own_kind_merges(self):
        import local_world
        world = local_world.World(Inventory.Log())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        potions = world.take_item(c, "pocao_vida", 3)
        apart = world.item_row("pocao_vida", 2)
        apart.update(container="mochila-1", index=7)
        c.inventory.append(apart)
        sword = next(r for r in c.inventory if r["id"] == "espada-1")
        # (moved row, quantity asked, onto the cell of) -> quantities left
        cases = [(apart, 1, potions, (4, 1)), (apart, None, potions, (5, None)),
                 (sword, None, potions, None)]
        for row, quantity, onto, left in cases:
            action = {"itemId": row["id"], "to": {"kind": "container",
                                                  "containerId": "mochila-1",
                                                  "index": onto["index"]}}
            if quantity is not None:
                action["quantity"] = quantity
            before = (row.get("index"), onto["index"])
            world.do_moveItem(c, None, action)
            if left is None:
                # Different items swap cells.
                self.assertEqual((onto["index"], row["index"]), before)
                continue
            self.assertEqual(onto["quantity"], left[0])
            held = next((r for r in c.inventory if r["id"] == row["id"]), None)
            self.assertEqual(held and held["quantity"], left[1])
        self.assertEqual(sum(r["quantity"] for r in c.inventory if r["baseId"] == "pocao_vida"), 5)

    def test_rows_carry_what_the_item_card_reads(self):
        import local_world
        world = local_world.World(Inventory.Log())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        rows = {r["baseId"]: r for r in c.record(world, [])["inventory"]}
        world.take_item(c, "pocao_vida", 1)
        rows["pocao_vida"] = next(r for r in c.inventory if r["baseId"] == "pocao_vida")
        for base in ("pocao_vida", "espada_curta", "runa_aprimorar"):
            self.assertEqual(rows[base]["description"], world.items[base]["description"], base)
        self.assertEqual(rows["pocao_vida"]["description"], "Recupera 30 pontos de vida.")
        # The card's price row: the catalogue's price, none where it has none.
        self.assertEqual((rows["pocao_vida"]["price"], rows["espada_curta"]["price"]), (10, 60))
        self.assertNotIn("price", rows["mochila"])
        # A catalogue special effect goes with the row.
        world.items["gema"] = dict(world.items["gema"], specialEffect={"name": "Brilho",
                                                                      "description": "Reluz."})
        self.assertEqual(world.item_row("gema", 1)["specialEffect"]["name"], "Brilho")

    def test_the_item_cards_actions(self):
        import local_world
        world = local_world.World(Inventory.Log())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        sword = next(r for r in c.inventory if r["id"] == "espada-1")
        # Equip without a slot wears it where it fits; with its slot, off.
        world.do_equip(c, None, {"itemId": "espada-1"})
        self.assertEqual(c.equipment.get("weapon"), "espada-1")
        self.assertNotIn("container", sword)
        world.do_equip(c, None, {"itemId": "espada-1", "slot": "weapon"})
        self.assertNotIn("weapon", c.equipment)
        self.assertEqual(sword["container"], "mochila-1")
        world.do_equip(c, None, {"itemId": "espada-1", "slot": "offhand"})
        self.assertEqual(c.equipment.get("offhand"), "espada-1")
        world.do_equip(c, None, {"itemId": "espada-1", "slot": "offhand"})
        for body, error in (({"itemId": "mochila-1"}, "bad_request"),
                            ({"itemId": "espada-1", "slot": "head"}, "bad_request"),
                            ({"itemId": "x"}, "no_item")):
            with self.assertRaises(local_world.Failure) as refused:
                world.do_equip(c, None, body)
            self.assertEqual(refused.exception.name, error, body)
        # The lock, and a drop at the player's tile.
        world.do_setItemDisposalLock(c, None, {"itemId": "espada-1", "locked": True})
        self.assertTrue(sword["disposalLocked"])
        world.do_setItemDisposalLock(c, None, {"itemId": "espada-1", "locked": False})
        self.assertNotIn("disposalLocked", sword)
        with self.assertRaises(local_world.Failure):
            world.do_drop(c, None, {"itemId": "espada-1", "quantity": 2})
        world.do_drop(c, None, {"itemId": "espada-1", "quantity": 1})
        self.assertNotIn(sword, c.inventory)
        ground = list(world.ground.values())[-1]
        self.assertEqual((ground["x"], ground["y"], ground["item"]["id"]), (c.x, c.y, "espada-1"))
        # A looked-at mark goes; a wrong one is refused.
        sword["lootMark"] = "loot-1"
        c.inventory.append(sword)
        with self.assertRaises(local_world.Failure):
            world.do_inspectLoot(c, None, {"itemId": "espada-1", "lootMark": "loot-2"})
        world.do_inspectLoot(c, None, {"itemId": "espada-1", "lootMark": "loot-1"})
        self.assertNotIn("lootMark", sword)
        for kind in ("sellSkin", "noMarket", "collectionUpgrade"):
            with self.assertRaises(local_world.Failure) as refused:
                getattr(world, "do_" + kind)(c, None, {"itemId": "espada-1"})
            self.assertEqual(refused.exception.name, "no_collection")


class Services(unittest.TestCase):
    """The bank, the monk, the travel master, the arena master and the
    ranking pages."""

    class Conn:
        merchant = None
        merchant_seen = None
        arena = None
        duel = None
        arena_view = None
        social_view = None

    def near(self, npc_id):
        import local_world
        world = local_world.World(Inventory.Log())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        npc = world.npcs[npc_id]
        c.floor, c.x, c.y = npc["floor"], npc["x"], npc["y"] + 1
        return local_world, world, c, Services.Conn()

    def refused(self, local_world, name, run):
        with self.assertRaises(local_world.Failure) as refused:
            run()
        self.assertEqual(refused.exception.name, name)

    def test_what_went_through_is_told_in_a_notice(self):
        # Each completed purchase, sale, bank move, deposit, withdrawal and
        # claim adds an event with "feedback", in the text whose pattern the
        # client translates.
        lw, world, c, conn = self.near("npc-banco")
        dealer, bank = world.npcs["npc-mercador"], world.npcs["npc-banco"]
        c.gold = 100

        def at(npc, run):
            c.floor, c.x, c.y = npc["floor"], npc["x"], npc["y"] + 1
            run()

        potion = lambda: next(r for r in c.inventory if r["baseId"] == "pocao_vida")
        cases = [
            (lambda: at(dealer, lambda: world.do_buy(c, conn, {
                "entityId": dealer["id"], "itemId": "pocao_vida", "quantity": 2})),
             "trade", "Compra confirmada: 2 \u00d7 Po\u00e7\u00e3o de Vida"),
            (lambda: at(dealer, lambda: world.do_sell(c, conn, {
                "entityId": dealer["id"], "itemId": potion()["id"], "quantity": 1})),
             "trade", "Venda confirmada: +3 moedas."),
            (lambda: at(bank, lambda: world.do_bank(c, conn, {
                "entityId": bank["id"], "operation": "deposit", "amount": 5})),
             "info", "Opera\u00e7\u00e3o banc\u00e1ria conclu\u00edda."),
            (lambda: at(bank, lambda: world.do_depot(c, conn, {
                "entityId": bank["id"], "operation": "deposit",
                "items": [{"itemId": potion()["id"], "quantity": 1}]})),
             "trade", "Depot: 1 item(ns) guardado(s)."),
            (lambda: at(bank, lambda: world.do_depot(c, conn, {
                "entityId": bank["id"], "operation": "withdraw", "entry": "depot-elmo",
                "quantity": 1})),
             "trade", "Retirado do depot: 1 \u00d7 Elmo de Ferro"),
            (lambda: world.do_claimPass(c, conn, {"rewardId": "pass-2"}),
             "reward", "Recompensa da Jornada resgatada: n\u00edvel 1."),
            (lambda: world.do_equip(c, conn, {"itemId": "espada-1"}),
             "info", "Equipamento atualizado."),
            (lambda: world.do_equip(c, conn, {"itemId": "espada-1", "slot": "weapon"}),
             "info", "Equipamento atualizado."),
            (lambda: at(world.npcs["npc-viagem"], lambda: world.do_travel(c, conn, {
                "entityId": "npc-viagem", "destination": "vila"})),
             "info", "Viagem conclu\u00edda: Vila"),
            # Bruna's invitation at the start put aside: inviting her would
            # answer it.
            (lambda: (c.invites.clear(),
                      world.do_partyInvite(c, conn, {"targetId": "p-bruna"})),
             "info", "Convite enviado para Bruna."),
            (lambda: world.do_mailSend(c, conn, {"recipient": "bruna", "subject": "Oi",
                                                 "text": "Ol\u00e1", "nonce": "n1"}),
             "mail", "Mensagem enviada para Bruna."),
        ]
        for run, kind, text in cases:
            with self.subTest(text):
                before = len(c.events)
                run()
                self.assertEqual(len(c.events), before + 1)
                event = c.events[-1]
                self.assertEqual((event["type"], event["text"], event["feedback"]),
                                 (kind, text, {"error": False}))

    def test_a_swap_tells_what_was_received(self):
        lw, world, c, conn = self.near("npc-mercador")
        bruna = world.characters["bruna"]
        world.start_trade(c, bruna, "invited")
        world.do_tradeAccept(c, conn, {})
        world.do_tradeConfirm(c, conn, {})
        world.trade_clock(lw.now_ms() + 1000)
        event = world.localized(c.events[-1], "en")
        self.assertEqual((event["type"], event["text"]), ("trade", "Trade completed."))
        receipt = event["feedback"]["itemReceipt"]
        self.assertEqual((receipt["title"], receipt["detail"]), ("Trade", "+250 coins"))
        self.assertEqual([(i["baseId"], i["count"]) for i in receipt["items"]],
                         [("pocao_vida", 3)])

    def test_the_bank_moves_gold_both_ways_and_refuses_what_is_not_there(self):
        lw, world, c, conn = self.near("npc-banco")
        i = world.do_interact(c, conn, {"entityId": "npc-banco"})[0]["interaction"]
        self.assertEqual((i["role"], i["balance"]), ("bank", 0))
        self.assertEqual(i["text"], i["greeting"])
        c.gold = 100
        bank = {"entityId": "npc-banco", "operation": "deposit", "amount": 60}
        self.assertEqual(world.do_bank(c, conn, bank)[0]["interaction"]["balance"], 60)
        self.assertEqual((c.gold, c.bank), (40, 60))
        self.refused(lw, "not_enough_gold", lambda: world.do_bank(c, conn, bank))
        world.do_bank(c, conn, dict(bank, operation="withdraw", amount=5))
        self.assertEqual((c.gold, c.bank), (45, 55))
        self.refused(lw, "bank_insufficient",
                     lambda: world.do_bank(c, conn, dict(bank, operation="withdraw", amount=56)))
        for bad in (0, -1, True, "5"):
            self.refused(lw, "bad_request",
                         lambda: world.do_bank(c, conn, dict(bank, amount=bad)))
        self.assertIn("bank", lw.Character.KEPT)

    def test_the_depot_holds_a_stack_a_helmet_and_a_bag_with_an_inner_bag(self):
        lw, world, c, conn = self.near("npc-banco")
        i = world.do_interact(c, conn, {"entityId": "npc-banco"})[0]["interaction"]
        rows = {r["id"]: r for r in i["depot"]}
        self.assertEqual(set(rows), {"depot-pocao", "depot-elmo", "depot-bolsa"})
        self.assertEqual((rows["depot-pocao"]["quantity"], rows["depot-pocao"]["stackable"]),
                         (5, True))
        contents = {r["id"]: r["container"] for r in rows["depot-bolsa"]["contents"]}
        self.assertEqual(contents, {"depot-bolsa-interna": "depot-bolsa",
                                    "depot-espada": "depot-bolsa-interna"})
        self.assertEqual((i["depotUsed"], i["depotLimit"]), (3, lw.DEPOT_LIMIT))
        # The interaction is a copy: changing it leaves the stored rows alone.
        rows["depot-pocao"]["quantity"] = 99
        self.assertEqual(world.depot_rows(c)[0]["quantity"], 5)
        self.assertIn("depot", lw.Character.KEPT)
        # Worn rows carry "equipped", the rest do not.
        worn = {r["id"] for r in c.inventory if r.get("equipped")}
        self.assertEqual(worn, {lw.MAIN_BAG})

    def test_the_depot_withdraws_into_the_named_cell_or_the_first_free_one(self):
        lw, world, c, conn = self.near("npc-banco")
        take = {"entityId": "npc-banco", "operation": "withdraw", "entry": "depot-pocao",
                "quantity": 2, "to": {"kind": "container", "containerId": lw.MAIN_BAG,
                                      "index": 7}}
        i = world.do_depot(c, conn, take)[0]["interaction"]
        self.assertEqual(next(r for r in i["depot"] if r["id"] == "depot-pocao")["quantity"], 3)
        taken = next(r for r in c.inventory if r.get("baseId") == "pocao_vida")
        self.assertEqual((taken["quantity"], taken["container"], taken["index"]),
                         (2, lw.MAIN_BAG, 7))
        # A taken cell, or none named, gives the first free one.
        world.do_depot(c, conn, dict(take, entry="depot-elmo", quantity=1))
        helmet = next(r for r in c.inventory if r["id"] == "depot-elmo")
        self.assertEqual(helmet["index"], 1)
        self.assertNotIn("depot-elmo", {r["id"] for r in world.depot_rows(c)})
        # The whole bag comes back with what it holds.
        bag = dict(take, entry="depot-bolsa", quantity=1)
        del bag["to"]
        world.do_depot(c, conn, bag)
        held = {r["id"]: r.get("container") for r in c.inventory}
        self.assertEqual((held["depot-bolsa-interna"], held["depot-espada"]),
                         ("depot-bolsa", "depot-bolsa-interna"))
        for bad, name in (({"entry": "nada"}, "depot_entry"), ({"quantity": 0}, "depot_quantity"),
                          ({"quantity": 4}, "depot_quantity"), ({"quantity": True}, "depot_quantity"),
                          ({"operation": "swap"}, "bad_request")):
            self.refused(lw, name, lambda: world.do_depot(c, conn, dict(take, **bad)))
        # A full bag takes nothing.
        size = world.items["mochila"]["containerSize"]
        for index in range(size):
            c.inventory.append({"id": "f%d" % index, "container": lw.MAIN_BAG, "index": index})
        self.refused(lw, "bag_full", lambda: world.do_depot(c, conn, dict(take, quantity=1)))
        self.assertEqual(world.depot_rows(c)[0]["quantity"], 3)

    def test_the_depot_stores_the_marked_stacks_and_the_cards_stow(self):
        lw, world, c, conn = self.near("npc-banco")
        world.take_item(c, "gema", 4)
        gem = next(r for r in c.inventory if r.get("baseId") == "gema")
        deposit = {"entityId": "npc-banco", "operation": "deposit",
                   "items": [{"itemId": gem["id"], "quantity": 3}]}
        i = world.do_depot(c, conn, deposit)[0]["interaction"]
        stored = next(r for r in i["depot"] if r.get("baseId") == "gema")
        self.assertEqual((stored["quantity"], gem["quantity"]), (3, 1))
        self.assertNotIn("container", stored)
        # The rest goes onto the stored stack, the whole row leaves the bag.
        world.do_depot(c, conn, dict(deposit, items=[{"itemId": gem["id"], "quantity": 1}]))
        self.assertNotIn(gem, c.inventory)
        self.assertEqual(next(r for r in world.depot_rows(c)
                              if r.get("baseId") == "gema")["quantity"], 4)
        # The card's stow names no bank: the one in reach takes it.
        world.do_depot(c, conn, {"operation": "stow", "itemId": "espada-1", "all": False})
        self.assertIn("espada-1", {r["id"] for r in world.depot_rows(c)})
        for items, name in (([{"itemId": lw.MAIN_BAG, "quantity": 1}], "bad_request"),
                            ([{"itemId": "nada", "quantity": 1}], "no_item"), ([], "bad_request")):
            self.refused(lw, name, lambda: world.do_depot(c, conn, dict(deposit, items=items)))
        c.x += 10
        self.refused(lw, "no_target",
                     lambda: world.do_depot(c, conn, {"operation": "stow", "itemId": "x"}))

    def test_the_monk_sells_each_blessing_once(self):
        lw, world, c, conn = self.near("npc-monge")
        i = world.do_interact(c, conn, {"entityId": "npc-monge"})[0]["interaction"]
        self.assertEqual(len(i["blessings"]), 3)
        self.assertEqual((i["blessingCount"], i["reductionPercent"]), (0, 0))
        c.gold = 2500
        buy = {"entityId": "npc-monge", "blessingId": 1}
        after = world.do_buyBlessing(c, conn, buy)[0]["interaction"]
        self.assertEqual((after["blessingCount"], after["gold"], c.gold), (1, 500, 500))
        self.assertEqual([b["owned"] for b in after["blessings"]], [True, False, False])
        self.refused(lw, "blessing_owned", lambda: world.do_buyBlessing(c, conn, buy))
        self.refused(lw, "not_enough_gold",
                     lambda: world.do_buyBlessing(c, conn, dict(buy, blessingId=2)))
        self.refused(lw, "no_target",
                     lambda: world.do_buyBlessing(c, conn, dict(buy, entityId="npc-banco")))

    def test_travel_moves_the_character_and_charges_the_price(self):
        lw, world, c, conn = self.near("npc-viagem")
        i = world.do_interact(c, conn, {"entityId": "npc-viagem"})[0]["interaction"]
        prices = [d["price"] for d in i["destinations"]]
        self.assertEqual(len(prices), 3)
        self.assertEqual(prices.count(0), 1)
        paid = next(d for d in i["destinations"] if d["price"] > 0)
        self.refused(lw, "not_enough_gold", lambda: world.do_travel(
            c, conn, {"entityId": "npc-viagem", "destination": paid["id"]}))
        _, changed = world.do_travel(c, conn, {"entityId": "npc-viagem", "destination": "vila"})
        self.assertTrue(changed)
        self.assertEqual((c.floor, c.x, c.y), (7, 10, 10))
        self.refused(lw, "no_target", lambda: world.do_travel(
            c, conn, {"entityId": "npc-viagem", "destination": "vila"}))

    def test_joining_the_arena_schedules_a_duel_pushed_in_the_states(self):
        lw, world, c, conn = self.near("npc-arena")
        i = world.do_interact(c, conn, {"entityId": "npc-arena"})[0]["interaction"]
        self.assertEqual(i["arena"]["registered"], False)
        self.assertNotIn("position", i["arena"])
        self.refused(lw, "arena_queue", lambda: world.do_arena(
            c, conn, {"entityId": "npc-arena", "operation": "leave"}))
        world.do_arena(c, conn, {"entityId": "npc-arena", "operation": "join"})
        arena = conn.arena_view["arena"]
        self.assertEqual((arena["registered"], arena["position"]), (True, 1))
        self.assertGreater(arena["duel"]["startsInMs"], 4000)
        self.assertLessEqual(arena["duel"]["startsInMs"], lw.ARENA_START_MS)
        self.assertEqual(arena["duel"]["endsInMs"] - arena["duel"]["startsInMs"],
                         lw.ARENA_DUEL_MS)
        world.do_arena(c, conn, {"entityId": "npc-arena", "operation": "leave"})
        self.assertNotIn("duel", conn.arena_view["arena"])

    def test_ranking_pages_of_twenty_with_the_own_entry(self):
        lw, world, c, conn = self.near("npc-banco")
        pages = []
        for page in (1, 2, 3, 9):
            answer, _ = world.do_socialView(c, conn, {"view": "ranking", "mode": "level",
                                                      "page": page})
            self.assertEqual(answer["feature"]["view"], "ranking")
            pages.append(answer["feature"]["data"])
        self.assertEqual([len(p["rows"]) for p in pages], [20, 20, 5, 5])
        self.assertEqual([p["page"] for p in pages], [1, 2, 3, 3])
        self.assertEqual(pages[0]["pages"], 3)
        self.assertEqual(pages[0]["perPage"], 20)
        # The own line is the player's own character with its own level,
        # ranked by it: a new character stands last.
        own = pages[0]["self"]
        self.assertEqual((own["name"], own["classId"], own["wardrobe"], own["score"]),
                         (c.name, c.class_id, c.look(), c.level))
        self.assertEqual((own["rank"], pages[2]["rows"][4]), (45, own))
        ranks = [r["rank"] for p in pages[:3] for r in p["rows"]]
        scores = [r["score"] for p in pages[:3] for r in p["rows"]]
        self.assertEqual((ranks, scores), (list(range(1, 46)), sorted(scores, reverse=True)))
        # Each board ranks the figure the player's own windows show.
        c.level, c.exp, c.hunts["points"] = 61, 30000, 9500
        for mode, figure, rank in (("level", 61, 19), ("general", 61, 19),
                                   ("experience", 30000, 23), ("hunters", 9500, 14),
                                   ("pvp", 0, 45)):
            board = world.do_socialView(c, conn, {"view": "ranking", "mode": mode})[0]
            own = board["feature"]["data"]["self"]
            self.assertEqual((own["score"], own["rank"], own["self"]), (figure, rank, True), mode)
            above = board["feature"]["data"]["rows"][rank - 2] if rank <= 20 else None
            if above is not None:
                self.assertGreater(above["score"], figure, mode)
        self.assertEqual(pages[0]["rows"][0]["name"], "Jogador 1")
        english = world.act(c, conn, {"type": "socialView", "view": "ranking",
                                      "mode": "level", "language": "en"})[0]
        self.assertEqual(english["feature"]["data"]["rows"][0]["name"], "Player 1")
        guilds = world.do_socialView(c, conn, {"view": "ranking", "mode": "guilds"})[0]
        row = guilds["feature"]["data"]["rows"][0]
        self.assertIn("members", row)
        self.assertNotIn("classId", row)
        self.refused(lw, "bad_request", lambda: world.do_socialView(
            c, conn, {"view": "ranking", "page": "2"}))


class Merchant(unittest.TestCase):
    """The dealer's interaction and its refresh while the character stays near."""

    class Conn:
        merchant = None
        merchant_seen = None

    def test_the_dealer_offers_its_six_items_and_buys_the_unequipped_rows(self):
        import local_world
        world = local_world.World(Inventory.Log())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        potion = world.item_row("pocao_vida", 2)
        world.stow(c, potion)
        c.inventory.append(potion)
        conn = Merchant.Conn()
        npc = world.npcs["npc-mercador"]
        c.floor, c.x, c.y = npc["floor"], npc["x"] + 3, npc["y"]
        answer, _ = world.do_interact(c, conn, {"entityId": "npc-mercador"})
        i = answer["interaction"]
        self.assertEqual((i["entityId"], i["npcId"], i["role"]), ("npc-mercador",) * 2 + ("seller",))
        self.assertNotIn("kind", i)
        self.assertEqual(i["text"], i["greeting"])
        self.assertEqual([o["id"] for o in i["shop"]],
                         ["espada_curta", "pocao_vida", "varinha", "elmo", "escudo", "botas"])
        items = {item["id"]: item for item in world.catalog["items"]}
        for offer in i["shop"]:
            self.assertEqual(offer["price"], items[offer["id"]]["price"])
            self.assertIn("requiredLevel" if offer["id"] != "pocao_vida" else "weight",
                          items[offer["id"]])
        self.assertEqual(items["varinha"]["weaponType"], "wand")
        self.assertEqual(items["varinha"]["classes"], ["mago", "sacerdote", "deus"])
        self.assertEqual((items["escudo"]["slot"], items["escudo"]["weaponType"]),
                         ("offhand", "shield"))
        # The worn bag is not for sale; the sword and the potions are.
        self.assertEqual(i["sellItems"], [{"id": "espada-1", "sellPrice": 20},
                                          {"id": potion["id"], "sellPrice": 3}])
        # Unchanged, nothing is sent again; new gold sends it once.
        self.assertIsNone(world.merchant_again(c, conn))
        c.gold += 5
        self.assertEqual(world.merchant_again(c, conn)["sellItems"], i["sellItems"])
        self.assertIsNone(world.merchant_again(c, conn))
        # A changed backpack too, but not once the character walked away.
        c.inventory.remove(potion)
        self.assertEqual(len(world.merchant_again(c, conn)["sellItems"]), 1)
        c.x += 1
        c.gold += 5
        self.assertIsNone(world.merchant_again(c, conn))
        c.x -= 1
        self.assertIsNone(world.merchant_again(c, conn), "forgotten")
        c.x += 1
        with self.assertRaises(local_world.Failure) as refused:
            world.do_interact(c, conn, {"entityId": "npc-mercador"})
        self.assertEqual(refused.exception.name, "too_far")


class Disposal(unittest.TestCase):
    """A row locked against disposal stays with its owner: every way of
    parting with it is refused with the world's text, and works once it is
    unlocked."""

    def test_a_locked_row_is_neither_sold_traded_nor_dropped(self):
        import local_world
        world = local_world.World(Inventory.Log())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        dealer = world.npcs["npc-mercador"]

        def near(npc):
            c.floor, c.x, c.y = npc["floor"], npc["x"] + 1, npc["y"]

        def trade(a):
            world.trades.pop(c.id, None)
            world.start_trade(c, world.characters["bruna"], "open")
            world.do_tradeOffer(c, Merchant.Conn(), a)
        potion = lambda: next((r for r in c.inventory if r["baseId"] == "pocao_vida"), None)
        cases = [
            ("sell", lambda: near(dealer), lambda i: world.do_sell(
                c, Merchant.Conn(), {"entityId": dealer["id"], "itemId": i, "quantity": 1})),
            ("tradeOffer", lambda: near(dealer), lambda i: trade(
                {"items": [{"id": i, "quantity": 1}], "gold": 0})),
            ("moveItem to the ground", lambda: near(dealer), lambda i: world.do_moveItem(
                c, None, {"itemId": i, "quantity": 1,
                          "to": {"kind": "ground", "x": c.x, "y": c.y + 1, "z": c.floor}})),
            ("drop", lambda: near(dealer), lambda i: world.do_drop(
                c, None, {"itemId": i, "quantity": 1})),
        ]
        text = world.text("disposal_locked", "en")
        self.assertEqual(text, "This item is locked against disposal.")
        for name, place, run in cases:
            with self.subTest(name):
                world.take_item(c, "pocao_vida", 3)
                row = potion()
                place()
                world.do_setItemDisposalLock(c, None, {"itemId": row["id"], "locked": True})
                with self.assertRaises(local_world.Failure) as refused:
                    run(row["id"])
                self.assertEqual(refused.exception.name, "disposal_locked")
                self.assertEqual(potion()["quantity"], 3)
                # The dealer does not offer to buy it either.
                offered = [s["id"] for s in world.merchant_interaction(c, dealer)["sellItems"]]
                self.assertNotIn(row["id"], offered)
                world.do_setItemDisposalLock(c, None, {"itemId": row["id"], "locked": False})
                self.assertIn(row["id"], [s["id"] for s in world.merchant_interaction(
                    c, dealer)["sellItems"]])
                run(row["id"])
                world.trades.pop(c.id, None)
                if potion() is not None:
                    c.inventory.remove(potion())


class Shopping(unittest.TestCase):
    """Buying from and selling to the dealer, and the name change service."""

    def near_dealer(self, gold):
        import local_world
        world = local_world.World(Inventory.Log())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        npc = world.npcs["npc-mercador"]
        c.floor, c.x, c.y = npc["floor"], npc["x"] + 1, npc["y"]
        c.gold = gold
        return local_world, world, c

    def test_a_purchase_takes_its_price_and_answers_with_the_interaction(self):
        local_world, world, c = self.near_dealer(100)
        conn = Merchant.Conn()
        answer, _ = world.do_buy(c, conn, {"entityId": "npc-mercador", "itemId": "pocao_vida",
                                           "quantity": 3})
        self.assertEqual(c.gold, 100 - 3 * world.items["pocao_vida"]["price"])
        stack = [r for r in c.inventory if r["baseId"] == "pocao_vida"]
        self.assertEqual([r["quantity"] for r in stack], [3])
        self.assertEqual(answer["interaction"]["entityId"], "npc-mercador")
        self.assertIn({"id": stack[0]["id"], "sellPrice": 3}, answer["interaction"]["sellItems"])
        self.assertIsNone(world.merchant_again(c, conn), "already sent")
        # A non-stackable item takes one cell a unit.
        c.gold = 1000
        world.do_buy(c, conn, {"entityId": "npc-mercador", "itemId": "botas", "quantity": 2})
        self.assertEqual(len([r for r in c.inventory if r["baseId"] == "botas"]), 2)

    def test_refusals(self):
        local_world, world, c = self.near_dealer(25)
        buy = {"entityId": "npc-mercador", "itemId": "pocao_vida", "quantity": 3}
        cases = [
            (dict(buy, quantity=3), 25, "no_gold"),
            (dict(buy, itemId="mochila"), 10 ** 6, "unavailable"),
            (dict(buy, itemId="nada"), 10 ** 6, "unavailable"),
            (dict(buy, quantity=0), 10 ** 6, "bad_request"),
            (dict(buy, quantity=True), 10 ** 6, "bad_request"),
            (dict(buy, quantity=2 ** 31), 10 ** 6, "bad_request"),
            # 40000 hundredths of capacity: 801 potions of 0.5 do not fit.
            (dict(buy, quantity=801), 10 ** 6, "bag_full"),
            (dict(buy, itemId="botas", quantity=20), 10 ** 6, "bag_full"),
            (dict(buy, entityId="npc-guia"), 10 ** 6, "no_target"),
        ]
        for action, gold, error in cases:
            c.gold = gold
            with self.assertRaises(local_world.Failure, msg=action) as refused:
                world.do_buy(c, None, action)
            self.assertEqual(refused.exception.name, error, action)
            self.assertEqual(c.gold, gold, action)
        c.x += 3
        with self.assertRaises(local_world.Failure) as refused:
            world.do_buy(c, None, buy)
        self.assertEqual(refused.exception.name, "too_far")
        errors = local_world.load_json(os.path.join(HERE, "world", "texts.json"))
        self.assertEqual([errors[k]["pt-BR"] for k in ("no_gold", "bag_full", "unavailable")],
                         ["Moedas insuficientes.", "Sem espaço na mochila.", "Item indisponível."])

    def test_a_sale_of_one_row_or_of_several_rows_pays_all_or_nothing(self):
        local_world, world, c = self.near_dealer(0)
        potions = world.take_item(c, "pocao_vida", 5)
        boots = world.item_row("botas", 1)
        world.stow(c, boots)
        c.inventory.append(boots)
        world.do_sell(c, None, {"entityId": "npc-mercador", "itemId": potions["id"],
                                "quantity": 2})
        self.assertEqual((c.gold, potions["quantity"]), (6, 3))
        for lines, error in (
                ([{"itemId": potions["id"], "quantity": 4}], "no_item"),
                ([{"itemId": "mochila-1", "quantity": 1}], "unavailable"),
                ([{"itemId": potions["id"], "quantity": 1}] * 2, "unavailable"),
                ([{"itemId": potions["id"], "quantity": 2 ** 63}], "bad_request"),
                ([], "bad_request")):
            with self.assertRaises(local_world.Failure, msg=lines) as refused:
                world.do_sell(c, None, {"entityId": "npc-mercador", "items": lines})
            self.assertEqual(refused.exception.name, error, lines)
        self.assertEqual((c.gold, potions["quantity"]), (6, 3))
        answer, _ = world.do_sell(c, None, {"entityId": "npc-mercador", "items": [
            {"itemId": potions["id"], "quantity": 3}, {"itemId": boots["id"], "quantity": 1}]})
        self.assertEqual(c.gold, 6 + 9 + 15)
        self.assertNotIn(potions, c.inventory)
        self.assertNotIn(boots, c.inventory)
        self.assertEqual(answer["interaction"]["sellItems"], [{"id": "espada-1", "sellPrice": 20}])
        # A sum past 64 bits is refused.
        c.gold = 2 ** 63 - 10
        with self.assertRaises(local_world.Failure) as refused:
            world.do_sell(c, None, {"entityId": "npc-mercador", "itemId": "espada-1",
                                    "quantity": 1})
        self.assertEqual(refused.exception.name, "bad_request")

    def test_the_demo_character_renames_itself_with_its_name_change(self):
        import local_world
        world = local_world.World(Inventory.Log())
        demo = world.characters["c1"]
        row = next(r for r in demo.inventory if r["baseId"] == "name-change")
        self.assertEqual(row["kind"], "service")
        self.assertEqual(demo.gold, 1000)
        with self.assertRaises(local_world.Failure) as refused:
            world.do_use(demo, None, {"itemId": row["id"], "name": "x"})
        self.assertEqual(refused.exception.name, "bad_name")
        world.do_use(demo, None, {"itemId": row["id"], "name": "  Novo Nome  "})
        self.assertEqual(demo.name, "Novo Nome")
        self.assertNotIn(row, demo.inventory)


class RealmShop(unittest.TestCase):
    def test_an_order_is_created_paid_on_its_page_and_claimed_once(self):
        with World() as w:
            h = demo_headers(w)
            self.assertEqual(w.request("POST", "/api/game/shop", {"operation": "list"}, h)[0],
                             409, "outside the world")
            self.assertEqual(w.request("POST", "/api/game/start", {"characterId": "c1"}, h)[0],
                             200)

            def shop(body, status=200):
                answer = w.request("POST", "/api/game/shop", body, h)
                self.assertEqual(answer[0], status, answer[1])
                return json.loads(answer[1])

            self.assertEqual(shop({"operation": "list"}),
                             {"vipLevel": 1, "vipPoints": 0, "vipNextPoints": 100, "orders": []})
            url = shop({"operation": "create", "item": "hunt-ticket", "foreign": False})["url"]
            prefix = "https://127.0.0.1:%d/pay/" % w.http_port
            self.assertTrue(url.startswith(prefix), url)
            order = url[len(prefix):]
            self.assertEqual(shop({"operation": "list"})["orders"],
                             [{"id": order, "item": "hunt-ticket"}])
            self.assertEqual(shop({"operation": "claim", "order": order}), {"paid": False})
            self.assertEqual(w.request("GET", "/pay/" + order)[0], 200)
            self.assertEqual(shop({"operation": "claim", "order": order}), {"paid": True})
            again = shop({"operation": "claim", "order": order}, 409)
            self.assertEqual(again["error"], "Pedido já resgatado.")
            self.assertEqual(shop({"operation": "list"})["orders"], [])
            for bad in ({"operation": "create", "item": "nada", "foreign": False},
                        {"operation": "create", "item": "od-1000"},
                        {"operation": "refund"}):
                shop(bad, 400)
            shop({"operation": "claim", "order": "o99"}, 404)
            self.assertEqual(w.request("GET", "/pay/o99")[0], 404)
            prices = {o["id"]: o["priceCents"] for o in
                      local_world_catalog()["realmShop"]}
            self.assertEqual(prices, {"od-1000": 1250, "hunt-ticket": 490, "name-change": 990})

    def test_a_paid_claim_tells_the_character_what_it_got(self):
        with World() as w:
            h = demo_headers(w)
            self.assertEqual(w.request("POST", "/api/game/start", {"characterId": "c1"}, h)[0],
                             200)

            def shop(body):
                answer = w.request("POST", "/api/game/shop", body, h)
                self.assertEqual(answer[0], 200, answer[1])
                return json.loads(answer[1])

            for item in ("name-change", "hunt-ticket"):
                url = shop({"operation": "create", "item": item, "foreign": False})["url"]
                order = url[url.rindex("/") + 1:]
                self.assertEqual(w.request("GET", "/pay/" + order)[0], 200)
                self.assertEqual(shop({"operation": "claim", "order": order}), {"paid": True})
            status, body, _ = w.request("POST", "/api/game/ticket", {}, h)
            self.assertEqual(status, 200, body)
            sock, reader = w.game(json.loads(body)["ticket"])
            try:
                first = reader.read_frame(5)[1]
            finally:
                sock.close()
            trade = [e for e in first["state"]["events"] if e["type"] == "trade"]
            self.assertEqual([e["text"] for e in trade],
                             ["Compra confirmada: 1 × Troca de Nome",
                              "Compra confirmada: 1 × Bilhete de Caça"])
            # The items put into the bag come with their receipts.
            for event, item in zip(trade, ("name-change", "hunt-ticket")):
                self.assertEqual(event["feedback"]["error"], False)
                self.assertEqual([(r["baseId"], r["count"])
                                  for r in event["feedback"]["itemReceipt"]["items"]],
                                 [(item, 1)])
            self.assertEqual([r["baseId"] for r in first["state"]["player"]["inventory"]
                              if r["baseId"] == "hunt-ticket"], ["hunt-ticket"])


def local_world_catalog():
    with open(os.path.join(HERE, "world", "generated", "catalog.json"), encoding="utf-8") as f:
        return json.load(f)


class Trade(unittest.TestCase):
    """Trades with the scripted player Bruna."""

    @staticmethod
    def until(reader, test, seconds=5):
        """The first state frame that passes the test."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            item = reader.read_frame(1)
            if item is not None and item[0] == 16 and test(item[1]):
                return item[1]
        raise AssertionError("no such state")

    def test_a_requested_trade_opens_takes_offers_and_swaps_on_two_confirmations(self):
        with World("--fresh") as w:
            sock, reader = w.game(w.ticket())
            first = reader.read_frame(5)[1]
            epoch = first["epoch"]
            self.assertEqual(first["ack"], 0)
            self.assertNotIn("trade", first["state"])
            # The short sword in the bag (the worn bag is not offerable).
            potion = next(r for r in first["state"]["player"]["inventory"]
                          if not r.get("equipped"))
            gold = first["state"]["player"]["gold"]
            trade = {}

            def send(n, action):
                sock.sendall(orvek_wire.frame(2, {"epoch": epoch, "id": n, "action": action}))
                reply = self.until(reader, lambda m: m.get("reply") == n)
                self.assertEqual(reply["ack"], n)
                if "trade" in reply["state"]:
                    trade.update(reply["state"]["trade"] or {})
                return reply

            send(1, {"type": "tradeRequest", "targetId": "p-bruna"})
            self.assertEqual(trade["state"], "waiting")
            self.assertEqual(trade["partner"], {"name": "Bruna"})
            self.assertEqual(trade["theirs"]["items"], [])
            opened = self.until(reader, lambda m: m["state"].get("trade", {}).get("state") ==
                                "open")["state"]["trade"]
            self.assertEqual([(r["baseId"], r["quantity"]) for r in opened["theirs"]["items"]],
                             [("pocao_vida", 3)])
            self.assertEqual(opened["theirs"]["gold"], 250)
            # Refused offers: a stack larger than owned, gold beyond the purse,
            # the same id twice.
            for n, offer in enumerate((
                    {"items": [{"id": potion["id"], "quantity": potion["quantity"] + 1}], "gold": 0},
                    {"items": [], "gold": gold + 1},
                    {"items": [{"id": potion["id"], "quantity": 1}] * 2, "gold": 0}), 2):
                self.assertIn("error", send(n, dict(offer, type="tradeOffer")), offer)
            # She confirms the table she opened, as a player would: her side
            # shows it while the trade is still open.
            self.until(reader, lambda m: (m["state"].get("trade") or {}).get(
                "theirs", {}).get("confirmed") is True)
            # A new offer clears both confirmations, and she confirms again.
            send(5, {"type": "tradeOffer", "items": [{"id": potion["id"], "quantity": 1}],
                     "gold": 10})
            self.assertEqual([(r["id"], r["quantity"], r["baseId"]) for r in trade["mine"]["items"]],
                             [(potion["id"], 1, potion["baseId"])])
            self.assertEqual((trade["mine"]["confirmed"], trade["theirs"]["confirmed"]),
                             (False, False))
            mine = self.until(reader, lambda m: (m["state"].get("trade") or {}).get(
                "theirs", {}).get("confirmed") is True)["state"]["trade"]
            self.assertEqual((mine["state"], mine["mine"]["confirmed"]), ("open", False))
            # The character's confirmation is the second one: the reply's
            # delta ends the trade with null.
            done = send(6, {"type": "tradeConfirm"})
            self.assertIn("trade", done["state"])
            self.assertIsNone(done["state"]["trade"])
            sock.close()
            # A new connection's full state shows the goods swapped.
            sock, reader = w.game(w.ticket())
            player = reader.read_frame(5)[1]["state"]["player"]
            self.assertEqual(player["gold"], gold - 10 + 250)
            self.assertNotIn(potion["id"], [r["id"] for r in player["inventory"]])
            self.assertEqual(sum(r["quantity"] for r in player["inventory"]
                                 if r.get("baseId") == "pocao_vida"), 3)
            sock.close()
            logged = [(e["type"], e["result"]) for e in w.log() if e["kind"] == "action"]
            self.assertEqual([t for t, r in logged if r == "ok"],
                             ["tradeRequest", "tradeOffer", "tradeConfirm"])
            self.assertIn({"kind": "event", "event": "trade.end", "reason": "done"},
                          [{k: e.get(k) for k in ("kind", "event", "reason")} for e in w.log()])

    def test_two_connected_players_trade_and_one_who_leaves_ends_the_trade(self):
        from world_contract_test import Game, merged
        with World("--fresh") as w:
            arlo, bia = Game(w, w.ticket("c1")), Game(w, w.ticket("c2"))

            def trade(g):
                return g.state.get("trade") or {}

            def until(g, test):
                """Reads the clock's frames until the game's state passes."""
                deadline = time.monotonic() + 5
                while not test(g.state):
                    self.assertLess(time.monotonic(), deadline, "no such state")
                    frame = g.reader.read_frame(1)
                    if frame is not None and frame[0] == 16:
                        g.state = merged(g.state, frame[1])
                return g.state

            sword = next(r for r in arlo.state["player"]["inventory"] if not r.get("equipped"))
            gold = (arlo.state["player"]["gold"], bia.state["player"]["gold"])
            self.assertNotIn("error", arlo.act({"type": "tradeRequest", "targetId": "p-c2"}))
            self.assertEqual((trade(arlo)["state"], trade(arlo)["partner"]["name"]),
                             ("waiting", "Divina"))
            until(bia, lambda s: (s.get("trade") or {}).get("state") == "invited")
            self.assertEqual(trade(bia)["partner"]["name"], arlo.state["player"]["name"])
            bia.act({"type": "tradeAccept"})
            until(arlo, lambda s: (s.get("trade") or {}).get("state") == "open")
            for g, offer in ((arlo, [{"id": sword["id"], "quantity": 1}]), (bia, [])):
                self.assertNotIn("error", g.act({"type": "tradeOffer", "items": offer,
                                                 "gold": 7 if g is arlo else 0}))
            until(bia, lambda s: [r["id"] for r in s["trade"]["theirs"]["items"]] ==
                  [sword["id"]])
            arlo.act({"type": "tradeConfirm"})
            until(bia, lambda s: s["trade"]["theirs"]["confirmed"] is True)
            self.assertIsNone(bia.act({"type": "tradeConfirm"})["state"]["trade"])
            until(arlo, lambda s: s.get("trade") is None)
            self.assertEqual((arlo.state["player"]["gold"], bia.state["player"]["gold"]),
                             (gold[0] - 7, gold[1] + 7))
            self.assertNotIn(sword["id"], [r["id"] for r in arlo.state["player"]["inventory"]])
            self.assertIn(sword["baseId"], [r["baseId"] for r in bia.state["player"]["inventory"]])
            # A second trade: the one asked leaves the world, and the asker's
            # board closes with a word.
            arlo.act({"type": "tradeRequest", "targetId": "p-c2"})
            until(bia, lambda s: (s.get("trade") or {}).get("state") == "invited")
            bia.close()
            until(arlo, lambda s: s.get("trade") is None)
            self.assertEqual(arlo.state["events"][-1]["text"], "Divina cancelou a troca.")
            arlo.close()

    def test_an_invitation_at_entry_is_accepted_or_declined(self):
        with World("--fresh", "--trade-invite") as w:
            for answer, after in (("tradeDecline", None), ("tradeAccept", "open")):
                sock, reader = w.game(w.ticket())
                first = reader.read_frame(5)[1]
                trade = first["state"]["trade"]
                self.assertEqual((trade["state"], trade["partner"]["name"]), ("invited", "Bruna"))
                sock.sendall(orvek_wire.frame(2, {"epoch": first["epoch"], "id": 1,
                                                  "action": {"type": answer}}))
                reply = self.until(reader, lambda m: m.get("reply") == 1)
                self.assertNotIn("error", reply)
                # A declined trade leaves the state: null in the delta.
                self.assertEqual((reply["state"]["trade"] or {}).get("state"), after)
                sock.close()
                time.sleep(0.3)

    def test_a_swap_is_logged_and_a_second_trade_hands_her_own_goods_back(self):
        # The road's barter: a character without potions takes Bruna's three
        # and her coins for nothing, then hands two of them and 10 coins back.
        import local_world

        events = []

        class Log:
            def write(self, kind, **fields):
                if fields.get("event") == "trade.swap":
                    events.append(fields)

        world = local_world.World(Log())
        c, bruna = world.characters["c1"], world.characters["bruna"]
        c.inventory = [r for r in c.inventory if r.get("baseId") != "pocao_vida"]
        c.x, c.y, c.floor = 12, 10, 7
        gold = c.gold

        def trade(offer):
            world.do_tradeRequest(c, None, {"targetId": "p-bruna"})
            world.trade_clock(local_world.now_ms() + local_world.TRADE_OPEN_MS)
            self.assertEqual(world.trades[c.id]["state"], "open")
            if offer is not None:
                world.do_tradeOffer(c, None, offer)
            world.do_tradeConfirm(c, None, {})
            world.trade_clock(local_world.now_ms() + local_world.TRADE_CONFIRM_MS + 1)
            self.assertNotIn(c.id, world.trades)
            return events[-1]

        first = trade(None)
        self.assertEqual(first["gave"], {"items": [], "gold": 0})
        self.assertEqual([(r["baseId"], r["quantity"]) for r in first["took"]["items"]],
                         [("pocao_vida", 3)])
        self.assertEqual(first["took"]["gold"], 250)
        potions = next(r for r in c.inventory if r.get("baseId") == "pocao_vida")
        self.assertEqual((potions["quantity"], c.gold), (3, gold + 250))
        # An owned stack says it is one: the window lets its quantity be edited.
        self.assertIs(potions.get("stackable"), True)

        second = trade({"items": [{"id": potions["id"], "quantity": 2}], "gold": 10})
        self.assertEqual(second["gave"], {"items": [
            {"id": potions["id"], "baseId": "pocao_vida", "quantity": 2}], "gold": 10})
        self.assertEqual(second["took"], {"items": [], "gold": 0})
        self.assertEqual((potions["quantity"], c.gold), (1, gold + 250 - 10))
        self.assertEqual([(r.get("baseId"), r["quantity"]) for r in bruna.inventory
                          if r.get("baseId") == "pocao_vida"], [("pocao_vida", 2)])
        self.assertEqual(bruna.gold, 10)

    def test_a_kill_gives_the_experience_its_kind_shows(self):
        # The rat's card says 5 XP and the rat king's 250: a kill gives that,
        # with the party's shared bonus in a party, and levels as often as
        # the experience passes the next level.
        import local_world
        world = local_world.World(Inventory.Log())
        c, bruna = world.characters["c1"], world.characters["bruna"]

        def kill(kind):
            mid = next(i for i, m in world.monsters.items() if m["spawn"]["monsterId"] == kind)
            spawn = world.monsters[mid]["spawn"]
            world.hurt(c, mid, world.monsters[mid]["hp"])
            world.spawn_monster(spawn)

        c.level, c.exp, c.next_level_exp = 1, 0, 100
        kill("rato")
        self.assertEqual((c.level, c.exp), (1, 5))
        c.next_level_exp = 100
        kill("rei_rato")
        self.assertEqual((c.level, c.exp), (3, 55))
        world.join_party(c, bruna)
        c.exp = 0
        kill("rato")
        self.assertEqual(c.exp, 5 * 110 // 100)
        kill("rei_rato")
        self.assertEqual(c.exp, 5 + 275 - 200)

    def test_the_partner_offers_only_what_the_rules_let_her_offer(self):
        # Kept by an earlier run, Bruna wears the main bag and carries her
        # wand and the rune: the bag stays on her back, a locked row with her.
        import local_world
        world = local_world.World(Inventory.Log())
        c, bruna = world.characters["c1"], world.characters["bruna"]
        c.x, c.y, c.floor = 12, 10, 7
        world.outfit(bruna)
        next(r for r in bruna.inventory if r["baseId"] == "pocao_vida")["disposalLocked"] = True
        world.do_tradeRequest(c, None, {"targetId": "p-bruna"})
        world.trade_clock(local_world.now_ms() + local_world.TRADE_OPEN_MS)
        offered = {r["baseId"] for r in world.trade_view(c)["theirs"]["items"]}
        self.assertEqual(offered, {"varinha", local_world.UPGRADE_RUNE})

    def test_trade_actions_without_an_open_trade_are_refused(self):
        import local_world

        world = Data.quiet_world()
        c = world.characters["c1"]
        for kind in ("tradeOffer", "tradeConfirm", "tradeAccept", "tradeCancel", "tradeDecline"):
            with self.assertRaises(local_world.Failure, msg=kind):
                getattr(world, "do_" + kind)(c, None, {"items": [], "gold": 0})
        # Only a present player is asked; a monster is no partner.
        with self.assertRaises(local_world.Failure):
            world.do_tradeRequest(c, None, {"targetId": "m1"})


class Keys(unittest.TestCase):
    def test_keys_are_private_and_made_once(self):
        import local_world
        with tempfile.TemporaryDirectory(prefix="orvek-keys-") as root:
            folder = os.path.join(root, "keys")
            local_world.keys(folder)
            self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
            names = sorted(os.listdir(folder))
            for name in names:
                self.assertEqual(os.stat(os.path.join(folder, name)).st_mode & 0o777, 0o600, name)
            for wanted in ("update.key", "update-key.txt", "ca.pem", "server.pem", "server.key"):
                self.assertIn(wanted, names)
            with open(os.path.join(folder, "update-key.txt")) as f:
                key = f.read()
            self.assertEqual(len(key.strip()), 564)  # Base64 DER of an RSA-3072 public key
            local_world.keys(folder)
            with open(os.path.join(folder, "update-key.txt")) as f:
                self.assertEqual(f.read(), key)

    def test_manifest_sequence_rises_only_with_new_content(self):
        import local_world
        with tempfile.TemporaryDirectory(prefix="orvek-sequence-") as folder:
            self.assertEqual(local_world.Content.sequence(folder, "a"), 1)
            self.assertEqual(local_world.Content.sequence(folder, "a"), 1)
            self.assertEqual(local_world.Content.sequence(folder, "b"), 2)
            self.assertEqual(local_world.Content.sequence(folder, "b"), 2)


class Data(unittest.TestCase):
    @staticmethod
    def quiet_world():
        """A world of the test's own whose log goes nowhere."""
        import local_world

        class Log:
            def write(self, *args, **kwargs):
                pass

        return local_world.World(Log())

    def test_a_delta_sends_a_key_that_is_gone_as_null(self):
        # The war's record leaves the player when the war ends; without the
        # null the client would keep showing the last one.
        import local_world

        old = {"time": 1, "daylight": 0.5, "events": [1], "entities": [],
               "player": {"hp": 5, "gvg": {"id": "w1"}, "moveElapsedMs": 3}}
        new = {"time": 2, "daylight": 0.5, "entities": [],
               "player": {"hp": 5, "moveElapsedMs": 4}}
        delta, changed = local_world.diff_state(old, new)
        self.assertTrue(changed)
        self.assertIsNone(delta["player"]["gvg"])
        self.assertIn("gvg", delta["player"])
        self.assertIn("events", delta)
        self.assertIsNone(delta["events"])
        self.assertNotIn("hp", delta["player"])
        # Nothing gone, only the clocks moved: no change.
        same, moved = local_world.diff_state(new, dict(new, time=3))
        self.assertFalse(moved)
        self.assertFalse(any(v is None for v in same.values()), same)

    def test_every_class_skill_has_its_served_icon(self):
        import local_world

        world = self.quiet_world()
        files = local_world.Content(keys_folder()).files
        # The six classes a player can create, five skills each, the staff
        # class's two and the god class's eight: each its own picture.
        skills = world.catalog["skills"]
        self.assertEqual(len(skills), 40)
        self.assertEqual(len({s.get("icon") for s in skills}), 40)
        self.assertEqual(len({files.get(s.get("icon")) for s in skills}), 40)
        for skill in skills:
            self.assertIn(skill.get("icon"), files, skill["id"])
        for cls in world.catalog["classes"]:
            for key in ("abilities", "allAbilities"):
                for ability in cls.get(key, []):
                    self.assertEqual(ability["icon"], world.skills[ability["id"]]["icon"])

    def test_a_drunk_potion_shows_among_the_effects_for_a_while(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        row = world.item_row("pocao_vida", 2)
        # The row carries what the client reads of a consumable: its use
        # (the full-health check, the shop's supplies) and its amount (the
        # item card's healing row).
        self.assertEqual((row["use"], row["amount"]), ("health", 30))
        c.inventory.insert(0, row)
        potion = row["id"]
        self.assertEqual(world.effects(c), [])
        world.do_use(c, None, {"itemId": potion})
        (effect,) = world.effects(c)
        self.assertEqual({k: effect[k] for k in ("fx", "type", "amount", "x", "y")},
                         {"fx": "potion", "type": "health", "amount": 30, "x": 10, "y": 10})
        self.assertEqual((c.hp, c.inventory[0]["quantity"]), (100, 1))
        with self.assertRaises(local_world.Failure):
            world.do_use(c, None, {"itemId": potion})  # already at full health
        world.effect_log = [(at - local_world.COMBAT_MS - 1, e) for at, e in world.effect_log]
        self.assertEqual(world.effects(c), [])

    def test_hunting_contracts_from_the_offer_to_the_claim(self):
        import local_world

        world = self.quiet_world()
        world.content = type("Content", (), {"terrain_key": "t"})()  # for view()
        c = world.characters["c1"]
        full = world.do_socialView(c, None, {"view": "hunts"})[0]["feature"]
        self.assertEqual(full["view"], "hunts")
        data = full["data"]
        rato = data["species"]["rato"]
        self.assertEqual((rato["difficulty"], [o["goal"] for o in rato["offers"]]), (1, [2, 5, 10]))
        kinds = set().union(*(o.keys() for o in rato["offers"]))
        self.assertTrue({"goal", "xp", "gold", "points", "titles", "achievements",
                         "items"} <= kinds)
        # Its places as the journal names them, in the language the action names.
        journal = world.journal(c, "en")["genesis"]["entries"]
        places = {e["id"]: e["location"] for e in journal}
        for language, regions in (("pt-BR", ["Campina de Orvek", "Porão"]),
                                  ("en", [places["arrival"], places["cellar"]])):
            shown = world.act(c, None, {"type": "socialView", "view": "hunts",
                                        "language": language})[0]["feature"]["data"]
            self.assertEqual(shown["species"]["rato"]["regions"], regions, language)
        self.assertEqual(places["cellar"], "Cellar")
        self.assertEqual((data["enabled"], data["limit"], data["rank"], data["rankStart"],
                          data["nextRank"], data["history"]),
                         (True, 3, "hunt.rank.novice", 0, 100, []))

        refused = [{"species": "rato", "stage": 2}, {"species": "rato", "stage": 0},
                   {"species": "rato", "stage": True}, {"species": "lobo", "stage": 1},
                   {"species": ["rato"], "stage": 1}]
        for body in refused:
            with self.assertRaises(local_world.Failure, msg=body):
                world.do_huntAccept(c, None, body)
        answer = world.do_huntAccept(c, None, {"species": "rato", "stage": 1})[0]
        self.assertNotIn("species", answer["feature"]["data"])
        held = answer["feature"]["data"]["active"]["rato"]
        self.assertEqual((held["stage"], held["offer"]["goal"], held["count"]), (1, 2, 0))
        self.assertGreater(held["token"], 1 << 32)
        with self.assertRaises(local_world.Failure):  # one contract per species
            world.do_huntAccept(c, None, {"species": "rato", "stage": 1})

        # Kills of the species count; the claim waits for the goal and a token.
        world.hurt(c, "m2", 100)
        self.assertEqual(world.view(c, [])["huntProgress"], {"rato": 1})
        claim = {"species": "rato", "token": held["token"]}
        with self.assertRaises(local_world.Failure):
            world.do_huntClaim(c, None, claim)
        world.hurt(c, "m3", 500)  # another species
        world.hurt(c, "m1", 100)
        self.assertEqual(world.view(c, [])["huntProgress"], {"rato": 2})
        for wrong in ({"species": "rato", "token": held["token"] + 1},
                      {"species": "rato", "token": float(held["token"])}):
            with self.assertRaises(local_world.Failure):
                world.do_huntClaim(c, None, wrong)
        gold = c.gold
        after = world.do_huntClaim(c, None, claim)[0]["feature"]["data"]
        self.assertEqual((after["active"], after["claimed"], after["points"], c.gold - gold),
                         ({}, {"rato": 1}, 40, 30))
        self.assertEqual(world.view(c, [])["huntProgress"], {})

        # Stage 2 next; an abandon ends it and the history tells all three.
        second = world.do_huntAccept(c, None, {"species": "rato", "stage": 2})[0]
        token = second["feature"]["data"]["active"]["rato"]["token"]
        done = world.do_huntAbandon(c, None, {"species": "rato", "token": token})[0]
        self.assertEqual([(e["action"], e["stage"], e["id"]) for e in
                          done["feature"]["data"]["history"]],
                         [("accepted", 1, "rato"), ("claimed", 1, "rato"),
                          ("accepted", 2, "rato"), ("abandoned", 2, "rato")])
        with self.assertRaises(local_world.Failure):
            world.do_huntAbandon(c, None, {"species": "rato", "token": token})

    def test_conversations_and_the_journal(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]

        def ask(name, source="", choice="", keyword="", language="en"):
            body = {"source": source, "language": language, "choice": choice,
                    "keyword": keyword}
            return getattr(world, "do_" + name)(c, None, body)[0]["genesis"]

        self.assertEqual(list(world.document["genesisSources"]),
                         ["npc-guerra", "npc-guia", "sign/7/10/8"])
        for refused in ({"source": "npc-guia"}, {"source": 7, "language": "en", "choice": "",
                                                 "keyword": ""}):
            with self.assertRaises(local_world.Failure):
                world.do_genesisOpen(c, None, refused)
        with self.assertRaises(local_world.Failure):
            ask("genesisOpen", "sign/7/10/9")
        with self.assertRaises(local_world.Failure):
            ask("genesisChoose", "npc-guia", "rats")  # nothing opened yet

        # Talking to the guide ("interact") is its conversation, in the
        # action's language, and what follows goes on from it.
        talked = world.do_interact(c, None, {"entityId": "npc-guia", "language": "en"})[0]
        self.assertEqual((talked["genesis"]["source"], talked["genesis"]["title"]),
                         ("npc-guia", "Guide"))
        self.assertNotIn("interaction", talked)
        self.assertIn("body", ask("genesisChoose", "npc-guia", "rats"))

        guide = ask("genesisOpen", "npc-guia", language="pt-BR")
        self.assertEqual((guide["source"], guide["portraitId"], guide["title"]),
                         ("npc-guia", "npc-guia", "Guia"))
        self.assertEqual([o["id"] for o in guide["options"]], ["rats", "bye"])
        self.assertEqual(ask("genesisChoose", "npc-guia", "rats")["body"],
                         "The rats to the east guard potions. Beware of their king.")
        with self.assertRaises(local_world.Failure):
            ask("genesisChoose", "npc-guia", "rats")  # not offered by this step
        for keyword, body in (("  QUAY ", "The Quay guards"), ("", "I know nothing"),
                              ("dragons", "I know nothing")):
            self.assertTrue(ask("genesisChoose", "npc-guia", "", keyword)["body"].startswith(body))
        ask("genesisChoose", "npc-guia", "hello")
        self.assertNotIn("options", ask("genesisChoose", "npc-guia", "bye"))
        sign = ask("genesisOpen", "sign/7/10/8", language="es")
        self.assertEqual((sign["portraitId"], len(sign["options"])), ("npc-guia", 2))
        with self.assertRaises(local_world.Failure):
            ask("genesisChoose", "npc-guia", "rats")  # the sign is the one shown

        journal = ask("genesisJournal")
        entries = journal["entries"]
        self.assertEqual(len(entries), 9)
        self.assertEqual(sorted({e["category"] for e in entries}), ["rumors", "story"])
        self.assertEqual([e["id"] for e in entries if e["completed"]], ["arrival"])
        self.assertEqual((journal["pinned"], journal["reputation"]),
                         ("", {"quay": 12, "archive": -3}))
        self.assertEqual(ask("genesisTrack", "", "cellar")["pinned"], "cellar")
        with self.assertRaises(local_world.Failure):
            ask("genesisTrack", "", "nowhere")
        kept = local_world.Character.restored(json.loads(json.dumps(c.kept())), world.data["spawn"])
        self.assertEqual(kept.genesis_pinned, "cellar")
        self.assertEqual(ask("genesisTrack")["pinned"], "")

    def test_the_state_names_what_the_world_view_draws(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        sheets = {m["id"]: m["sprites"] for m in world.catalog["monsters"] + world.catalog["npcs"]}
        self.assertEqual(world.catalog["characters"]["sheet"], "/game-assets/characters/bodies.webp")
        rows = {r["id"]: r for r in world.entities(c)}
        for row in rows.values():
            if row["kind"] in ("npc", "monster"):
                self.assertIn(row["typeId"], sheets)
        self.assertEqual(rows["gema-1"]["item"]["icon"], "/game-assets/items/gem.webp")
        self.assertEqual((rows["tp-9-8-7"]["kind"], rows["tp-9-8-7"]["floor"]), ("teleport", 7))
        player = c.record(world, [])
        self.assertEqual(player["wardrobe"], {"character": 0, "hue": 0, "saturation": 100,
                                              "brightness": 100})
        self.assertEqual((player["pet"]["kind"], player["pet"]["card"]), ("pet", "fox"))
        # On arrival the fox stands beside its owner, not on the owner's cell;
        # after a step, on the cell the owner left.
        world.cells = local_world.parse_terrain(local_world.Content(keys_folder()).terrain_raw)
        pet = c.record(world, [])["pet"]
        self.assertEqual(abs(pet["x"] - c.x) + abs(pet["y"] - c.y), 1, pet)
        self.assertTrue(world.walkable(c.floor, pet["x"], pet["y"]))
        world.step(c, c.x + 1, c.y)
        pet = c.record(world, [])["pet"]
        self.assertEqual((pet["x"], pet["y"]), (c.x - 1, c.y))
        # A look out of range or incomplete gives a body of the sheet.
        for wardrobe in ({}, {"character": 12, "hue": 0, "saturation": 100, "brightness": 100},
                         {"character": True, "hue": 0, "saturation": 100, "brightness": 100}):
            c.wardrobe = wardrobe
            look = c.look()
            self.assertEqual(set(look), set(local_world.LOOK_RANGES))
            self.assertTrue(0 <= look["character"] < local_world.BODIES, wardrobe)
        # A fallen rat lies as a corpse until its body goes.
        world.hurt(c, "m1", 100)
        corpse = next(r for r in world.entities(c) if r["id"] == "corpse-m1")
        self.assertEqual((corpse["kind"], corpse["hp"], corpse["typeId"]), ("monster", 0, "rato"))
        world.corpses["m1"]["until"] = 0
        world.tick()
        self.assertNotIn("corpse-m1", [r["id"] for r in world.entities(c)])
        # The item picture drawn at ratio 2 says so in the manifest.
        with tempfile.TemporaryDirectory(prefix="orvek-content-") as folder:
            shutil.copy(os.path.join(keys_folder(), "update.key"), folder)
            manifest = json.loads(local_world.Content(folder).manifest)
            files = json.loads(base64.b64decode(manifest["payload"]))["files"]
            self.assertEqual(files["/game-assets/items/gem.webp"]["pixelRatio"], 2)
            self.assertNotIn("pixelRatio", files["/game-assets/monsters/rat.webp"])

    def test_the_god_class_chooses_the_skill_of_each_slot(self):
        import local_world

        world = self.quiet_world()
        deus = next(k for k in world.catalog["classes"] if k["id"] == "deus")
        ids = [k["id"] for k in deus["allAbilities"]]
        self.assertEqual(len(ids), 8)
        self.assertTrue(all(len(k["passives"]) == 2 for k in world.catalog["classes"]))
        c = world.characters["c2"]  # the demo account's god
        self.assertEqual((c.name, c.class_id), ("Divina", "deus"))
        self.assertEqual(c.record(world, [])["godSlots"], ids[:5])
        self.assertNotIn("godSlots", world.characters["c1"].record(world, []))
        world.act(c, None, {"type": "godSlot", "slot": 2, "skillId": ids[7], "language": "en"})
        self.assertEqual(c.record(world, [])["godSlots"], ids[:2] + [ids[7]] + ids[3:5])
        refused = [{"slot": 5, "skillId": ids[0]}, {"slot": -1, "skillId": ids[0]},
                   {"slot": 2.0, "skillId": ids[0]}, {"slot": True, "skillId": ids[0]},
                   {"slot": 1, "skillId": "golpe_firme"}, {"slot": 1, "skillId": "nope"},
                   {"slot": 1}, {"slot": 1, "skillId": ids[0], "extra": 1}]
        for body in refused:
            with self.assertRaises(local_world.Failure) as failure:
                world.act(c, None, dict(body, type="godSlot"))
            self.assertEqual(failure.exception.name, "bad_god_slot", body)
        with self.assertRaises(local_world.Failure):
            world.act(world.characters["c1"], None,
                      {"type": "godSlot", "slot": 0, "skillId": ids[0]})
        self.assertEqual(c.record(world, [])["godSlots"], ids[:2] + [ids[7]] + ids[3:5])

    def test_chat_keeps_the_last_messages_and_refuses_what_cannot_be_sent(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        world.online["c1"] = object()
        social = world.social(c)
        self.assertEqual(social["selfId"], "c1/c1")
        self.assertEqual(social["devizu"], [{"id": "c1/c1", "name": "Aventureiro"},
                                            {"id": "p-bruna/bruna", "name": "Bruna"}])
        bruna = next(r for r in world.entities(c) if r["id"] == "p-bruna")
        self.assertEqual((bruna["characterId"], bruna["level"], bruna["x"], bruna["y"]),
                         ("bruna", 7, 11, 12))
        world.do_chat(c, None, {"channel": "local", "text": "\U0001F600" * 240})
        world.do_chat(c, None, {"channel": "private", "text": "psiu",
                                "recipient": "p-bruna/bruna"})
        local, private = world.social(c)["messages"]
        self.assertEqual((local["senderName"], local["senderId"], local["channel"]),
                         ("Aventureiro", "c1/c1", "local"))
        self.assertIsInstance(local["time"], float)
        self.assertEqual(private["recipientName"], "Bruna")
        refused = ({"channel": "local", "text": "a" * 241}, {"channel": "group", "text": "a"},
                   {"channel": "guild", "text": "a"},
                   {"channel": "private", "text": "a", "recipient": "c1/c1"},
                   {"channel": "private", "text": "a", "recipient": "p-ivo/ivo"},
                   {"channel": "events", "text": "a"}, {"channel": "local", "text": 3})
        for action in refused:
            with self.assertRaises(local_world.Failure, msg=action):
                world.do_chat(c, None, action)
        # A party line reaches those in the party when it was said, also
        # after the party ends, and nobody who joins later.
        bruna, other = world.characters["bruna"], world.characters["c2"]
        world.join_party(c, bruna)
        world.do_chat(c, None, {"channel": "group", "text": "a"})
        world.leave_party(bruna)
        self.assertEqual((c.team, bruna.team), ("", ""))
        world.join_party(c, other)
        for who, reads in ((c, True), (bruna, True), (other, False)):
            self.assertEqual(any(m["channel"] == "group" for m in world.social(who)["messages"]),
                             reads, who.id)
        self.assertNotIn("members", world.social(c)["messages"][-1])
        world.leave_party(other)
        for _ in range(local_world.CHAT_LIMIT):
            world.do_chat(c, None, {"channel": "global", "text": "b"})
        messages = world.social(c)["messages"]
        self.assertEqual(len(messages), local_world.CHAT_LIMIT)
        self.assertEqual(messages[-1]["id"], "m%d" % (3 + local_world.CHAT_LIMIT))

    def test_friends_list_and_the_vip_actions(self):
        world = self.quiet_world()
        c = world.characters["c1"]
        self.assertEqual(world.social(c)["vip"], [
            {"key": "p-caio/caio", "name": "Caio", "devizu": False, "classId": "arqueiro",
             "level": 12}])
        world.do_vipAdd(c, None, {"key": "p-bruna/bruna"})
        world.do_vipAdd(c, None, {"key": "p-ivo/ivo"})  # nobody: stored, not listed
        self.assertEqual([(v["key"], v["devizu"]) for v in world.social(c)["vip"]],
                         [("p-bruna/bruna", True), ("p-caio/caio", False)])
        world.do_vipRemove(c, None, {"key": "p-caio/caio"})
        self.assertEqual([v["name"] for v in world.social(c)["vip"]], ["Bruna"])

    def test_market_and_wallet_layouts_and_what_their_nodes_send(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        c.gold = 1234
        market = world.do_socialView(c, None, {"view": "market"})[0]["feature"]
        self.assertEqual(market["view"], "market")
        layout = market["layout"]
        self.assertEqual((layout["width"], layout["height"]), (640, 400))
        self.assertEqual((layout["wide"]["width"], layout["wide"]["height"]), (800, 400))
        kinds = {k for n in layout["nodes"] for k in n}
        self.assertTrue({"double", "hold", "close", "mark", "fill", "wide"} <= kinds)
        sell = next(n["action"] for n in layout["nodes"] if n.get("action", {}).get(
            "type") == "marketSell")
        self.assertEqual(sell["input"], "price")
        wallet = world.do_socialView(c, None, {"view": "wallet"})[0]["feature"]
        self.assertEqual(wallet["view"], "wallet")
        self.assertIn(1234, [n.get("number") for n in wallet["layout"]["nodes"]])
        for price in (1, 1000000000):
            world.do_marketSell(c, None, {"itemId": "i-sword", "price": price})
        for price in (0, 1000000001, "7", True, None):
            with self.assertRaises(local_world.Failure, msg=price) as refused:
                world.do_marketSell(c, None, {"itemId": "i-sword", "price": price})
            self.assertEqual(refused.exception.name, "bad_request")
        world.do_marketPick(c, None, {"offerId": "o1"})
        world.do_marketBuy(c, None, {"offerId": "o2", "all": True})
        with self.assertRaises(local_world.Failure):
            world.do_marketBuy(c, None, {})
        with self.assertRaises(local_world.Failure):
            world.do_socialView(c, None, {"view": "bazaar"})

    def test_mail_from_the_welcome_letter_to_a_sent_reply(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]

        def mail():
            return world.do_socialView(c, None, {"view": "mail"})[0]["feature"]

        feature = mail()
        self.assertEqual(feature["view"], "mail")
        (letter,) = feature["data"]["inbox"]
        self.assertEqual((letter["from"], letter["fromId"], letter["to"], letter["read"]),
                         ("Bruna", "bruna", "Aventureiro", False))
        self.assertEqual(feature["data"]["sent"], [])
        # Its friend and the welcome letter's writer; no character it never met.
        self.assertEqual([k["id"] for k in feature["contacts"]], ["caio", "bruna"])
        world.do_mailRead(c, None, {"mailId": letter["id"]})
        self.assertTrue(mail()["data"]["inbox"][0]["read"])
        refused = [("mailRead", {"mailId": "nada"}), ("mailDelete", {"mailId": 3}),
                   ("mailSend", {"recipient": "bruna", "subject": "a", "text": "a" * 1001,
                                 "nonce": "n1"}),
                   ("mailSend", {"recipient": "Ivo", "subject": "a", "text": "a",
                                 "nonce": "n1"}),
                   ("mailSend", {"recipient": "bruna", "subject": "a", "text": 5,
                                 "nonce": "n1"}),
                   ("mailSend", {"recipient": "bruna", "subject": "a", "text": " \n ",
                                 "nonce": "n1"})]
        for kind, action in refused:
            with self.assertRaises(local_world.Failure, msg=action):
                getattr(world, "do_" + kind)(c, None, action)
        self.assertEqual(mail()["data"]["sent"], [])  # nothing filed, not even a blank letter
        # By id and by name in any case; 1000 emoji are 1000 code points.
        world.do_mailSend(c, None, {"recipient": "bruna", "subject": "Re: Oi",
                                    "text": "\U0001F600" * 1000, "nonce": "n1"})
        world.do_mailSend(c, None, {"recipient": "bruna", "subject": "again", "text": "x",
                                    "nonce": "n1"})  # the same nonce files nothing
        world.do_mailSend(c, None, {"recipient": " CAIO ", "subject": "s", "text": "t",
                                    "nonce": "n2"})
        sent = mail()["data"]["sent"]
        self.assertEqual([(m["toId"], m["subject"]) for m in sent],
                         [("caio", "s"), ("bruna", "Re: Oi")])
        self.assertEqual(world.characters["bruna"].mail["inbox"][0]["subject"], "Re: Oi")
        # The recipient is told of a letter as it arrives, in its language.
        told = [world.localized(e, "en") for e in world.characters["bruna"].events
                if e["type"] == "mail"]
        self.assertEqual([(e["text"], e["feedback"]) for e in told],
                         [("New letter from Aventureiro: Re: Oi", {"error": False})])
        for i in range(local_world.MAIL_FOLDER + 5):
            world.do_mailSend(c, None, {"recipient": "caio", "subject": str(i), "text": "t",
                                        "nonce": "m%d" % i})
        sent = mail()["data"]["sent"]
        self.assertEqual(len(sent), local_world.MAIL_FOLDER)
        self.assertEqual(sent[0]["subject"], str(local_world.MAIL_FOLDER + 4))
        world.do_mailDelete(c, None, {"mailId": letter["id"]})
        self.assertEqual(mail()["data"]["inbox"], [])


    def test_an_invite_forms_a_party_and_players_can_be_selected(self):
        import local_world

        world = self.quiet_world()
        world.content = type("Content", (), {"terrain_key": "t"})()  # for view()
        c, bruna = world.characters["c1"], world.characters["bruna"]
        world.online["c1"] = object()
        self.assertNotIn("partyStatus", world.view(c, []))
        # A player is a target to select (and to attack while outside the
        # party, marked but not hurt); one that is not there is neither.
        world.do_selectTarget(c, None, {"targetId": "p-bruna"})
        self.assertEqual(c.target, "p-bruna")
        world.fight(c)
        self.assertEqual(c.record(world, [])["target"], "p-bruna")
        for kind, target in (("selectTarget", "p-ivo"), ("selectTarget", "c1"),
                             ("partyInvite", "p-c1")):
            with self.assertRaises(local_world.Failure, msg=(kind, target)):
                getattr(world, "do_" + kind)(c, None, {"targetId": target})
        world.do_selectTarget(c, None, {"targetId": "m1"})
        self.assertEqual(c.target, "m1")

        # Bruna answers the invitation a moment later: she joins; a second
        # invitation of a member is refused. (Her own, which a new character
        # finds waiting, is declined first.)
        world.do_partyDecline(c, None, {})
        world.do_partyInvite(c, None, {"targetId": "p-bruna"})
        world.party_clock(local_world.now_ms() + local_world.PARTY_ANSWER_MS)
        with self.assertRaises(local_world.Failure) as refused:
            world.do_partyInvite(c, None, {"targetId": "p-bruna"})
        self.assertEqual(refused.exception.name, "party_member")
        for _ in range(1):
            status = world.view(c, [])["partyStatus"]
            self.assertEqual(status["shared"], {"active": True, "bonusPercent": 10,
                                                "minLevel": 1, "maxLevel": 20})
            self.assertEqual(status["members"], [
                {"id": "c1", "name": "Aventureiro", "leader": True, "eligible": True,
                 "online": True, "hp": 70, "maxHp": 104, "mp": 26, "maxMp": 26},
                {"id": "p-bruna", "name": "Bruna", "leader": False, "eligible": True,
                 "online": True, "hp": 70, "maxHp": 214, "mp": 40, "maxMp": 100}])
        self.assertTrue(c.team)
        self.assertEqual(bruna.team, c.team)
        # Each member sees the others by their entity ids; a level out of the
        # shared range is not eligible.
        bruna.level = 21
        self.assertEqual([(m["id"], m["leader"], m["eligible"])
                          for m in world.party_status(bruna)["members"]],
                         [("p-c1", True, True), ("bruna", False, False)])
        # The party channel of the chat is open now.
        world.do_chat(c, None, {"channel": "group", "text": "oi"})
        # A member who left the game stays in the party, marked offline.
        del world.online["c1"]
        self.assertEqual([(m["id"], m["online"]) for m in world.party_status(bruna)["members"]],
                         [("p-c1", False), ("bruna", True)])

    def test_invitations_and_the_party_window_state(self):
        import local_world

        world = self.quiet_world()
        world.content = type("Content", (), {"terrain_key": "t"})()  # for view()
        c, bruna = world.characters["c1"], world.characters["bruna"]
        state = world.view(c, [])
        # A new character starts with Bruna's invitation and in no party.
        self.assertEqual(state["partyInvites"], [{"id": "p-bruna", "name": "Bruna"}])
        self.assertEqual((state["party"], state["player"]["team"]), ({"members": []}, ""))
        world.do_partyDecline(c, None, {})
        self.assertEqual(world.view(c, [])["partyInvites"], [])
        for kind in ("partyDecline", "partyAccept", "partyLeave"):
            with self.assertRaises(local_world.Failure, msg=kind):
                getattr(world, "do_" + kind)(c, None, {})
        # Accepting joins the party of the oldest invitation, led by its sender.
        world.invite(bruna, c)
        world.do_partyAccept(c, None, {})
        state = world.view(c, [])
        self.assertEqual([(m["name"], m["leader"], m["hp"], m["maxHp"])
                          for m in state["party"]["members"]],
                         [("Bruna", True, 70, 214), ("Aventureiro", False, 70, 104)])
        self.assertEqual(state["player"]["team"], bruna.team)
        self.assertEqual(state["partyInvites"], [])
        # Leaving a party of two ends it for both.
        world.do_partyLeave(c, None, {})
        self.assertEqual((c.team, bruna.team, world.parties), ("", "", {}))
        self.assertEqual(world.view(c, [])["party"], {"members": []})
        # Inviting the one whose invitation waits forms the party and takes
        # that invitation back: no member is invited into its own party.
        world.invite(bruna, c)
        world.do_partyInvite(c, None, {"targetId": "p-bruna"})
        self.assertEqual((c.team, world.view(c, [])["partyInvites"]), (bruna.team, []))

    def test_the_war_overlay_keys_cave_pings_result_and_end(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        clock = [1000000.0]
        real = local_world.now_ms
        local_world.now_ms = lambda: clock[0]
        try:
            world.start_war(c)
            record = c.record(world, [])
            war = record["gvg"]
            self.assertEqual(record["warStyle"], {"rank": 3})
            for key in ("left", "shield", "inCave", "resources", "camps", "boss", "players",
                        "pings"):
                self.assertIn(key, war)
            self.assertEqual(len(war["resources"]), 5)
            for team in war["teams"]:
                for key in ("score", "towers", "kills", "alive", "huntPoints", "level"):
                    self.assertIsInstance(team[key], int)

            # The cave flips within a second; pings last 10 s; bad pings fail.
            world.do_gvg(c, None, {"op": "cave"})
            clock[0] += 600
            world.war_clock(c)
            self.assertTrue(c.gvg["inCave"])
            clock[0] += 400
            world.war_clock(c)
            self.assertEqual((c.gvg["left"], c.gvg["shield"]), (war["left"] - 1, war["shield"] - 1))
            world.do_gvg(c, None, {"op": "ping", "kind": 2, "x": 4, "y": 5})
            self.assertEqual(c.gvg["pings"], [{"x": 4, "y": 5, "kind": 2}])
            for bad in ({"kind": 5, "x": 1, "y": 1}, {"kind": True, "x": 1, "y": 1},
                        {"kind": 0, "x": "1", "y": 1}):
                with self.assertRaises(local_world.Failure):
                    world.do_gvg(c, None, dict(bad, op="ping"))
            clock[0] += 10000
            world.war_clock(c)
            self.assertEqual(c.gvg["pings"], [])
            world.do_gvg(c, None, {"op": "stats"})
            # Only a spectator leaves by "exit".
            with self.assertRaises(local_world.Failure):
                world.do_gvg(c, None, {"op": "exit"})

            # An enemy tower's fall starts the result; its time running out
            # ends the war.
            tower = next(s for s in c.gvg["structures"] if s["kind"] == "arrow")
            tower["hp"] = 10
            c.target = tower["target"]
            c.last_hit = 0
            world.siege(c)
            self.assertEqual((c.gvg["phase"], c.gvg["winner"]), ("result", 0))
            clock[0] += 1000 * local_world.RESULT_S - 1
            world.war_clock(c)
            self.assertIsNotNone(c.gvg)
            clock[0] += 1
            world.war_clock(c)
            self.assertIsNone(c.gvg)
            self.assertNotIn("warStyle", c.record(world, []))

            # A spectator's exit ends the watch.
            world.start_war(c)
            c.gvg["side"] = -1
            world.do_gvg(c, None, {"op": "exit"})
            self.assertIsNone(c.gvg)
        finally:
            local_world.now_ms = real

    def test_a_war_death_counts_down_held_in_place_and_is_reborn_under_a_shield(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        # An open field around the character.
        world.cells = {(c.floor, c.x + dx, c.y + dy): (True, False, False, False)
                       for dx in range(-2, 3) for dy in range(-2, 3)}
        clock = [1000000.0]
        real = local_world.now_ms
        local_world.now_ms = lambda: clock[0]

        class Conn:
            walk_results = []
            current_id = 1
            note = None

        def walk():
            # A step east, back where it came from when taken.
            dx, dy = 1, 0
            world.do_walkStep(c, Conn, {"dx": dx, "dy": dy, "fromX": c.x, "fromY": c.y,
                                        "floor": c.floor})
            taken = Conn.walk_results[-1]["accepted"]
            if taken:
                c.x, c.y = c.x - dx, c.y - dy
            return taken

        try:
            world.start_war(c)
            self.assertEqual(c.record(world, [])["gvg"]["respawn"], 0)
            clock[0] += 1000 * local_world.RESULT_S
            world.war_clock(c)
            c.hp = 0
            at = (c.x, c.y)
            world.war_clock(c)
            self.assertEqual(c.record(world, [])["gvg"]["respawn"], local_world.WAR_RESPAWN_S)
            # Held: no step, no route, no respawn of the death window.
            self.assertFalse(walk())
            for action, body in ((world.do_move, {"x": c.x + 2, "y": c.y}),
                                 (world.do_respawn, {})):
                with self.assertRaises(local_world.Failure):
                    action(c, Conn, body)
            self.assertEqual((c.x, c.y), at)
            clock[0] += 1000 * local_world.WAR_RESPAWN_S - 1500
            world.war_clock(c)
            self.assertEqual(c.gvg["respawn"], 2)
            self.assertEqual(c.gvg["teams"][1]["kills"], 1)
            clock[0] += 1500
            world.war_clock(c)
            self.assertEqual((c.gvg["respawn"], c.hp), (0, c.max_hp))
            self.assertEqual(c.gvg["shield"], world.data["war"]["shield"])
            self.assertEqual((c.x, c.y), at)
            self.assertTrue(walk())

            # Still fallen when the war ends: dead as anywhere, the death
            # window's respawn brings it back.
            c.hp = 0
            world.war_clock(c)
            c.gvg_ends_at = clock[0] + 500
            clock[0] += 1000
            world.war_clock(c)
            self.assertIsNone(c.gvg)
            self.assertEqual(c.hp, 0)
            self.assertFalse(walk())
            world.do_respawn(c, Conn, {})
            self.assertEqual(c.hp, c.max_hp)
        finally:
            local_world.now_ms = real

    def test_the_season_pass_and_its_claims(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        rewards = lambda: [(r["id"], r["claimed"], r["eligible"])  # noqa: E731
                           for r in world.social(c)["pass"]["rewards"]]
        self.assertTrue(world.social(c)["pass"]["description"])
        self.assertEqual(rewards(), [("pass-1", True, False), ("pass-2", False, True),
                                     ("pass-3", False, False)])
        gold = c.gold
        world.do_claimPass(c, None, {"rewardId": "pass-2"})
        self.assertEqual((rewards()[1], c.gold), (("pass-2", True, False), gold + 250))
        for reward in ("pass-1", "pass-2", "pass-3", "nope", 3):
            with self.assertRaises(local_world.Failure, msg=reward):
                world.do_claimPass(c, None, {"rewardId": reward})
        c.level = 10
        world.do_claimPass(c, None, {"rewardId": "pass-3"})
        self.assertEqual(c.gold, gold + 1750)

    def test_the_trap_takes_all_health_and_the_respawn_gives_it_back(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        with self.assertRaises(local_world.Failure):
            world.do_respawn(c, None, {})  # alive
        # The trap is drawn where it lies, on its floor only.
        world.content = type("Content", (), {"terrain_key": "t"})()  # for view()
        trap = local_world.TRAP
        c.x, c.y = trap[1], trap[2] - 2
        fields = world.view(c, [])["nativeFields"]
        self.assertEqual([(f["x"], f["y"], f["floor"]) for f in fields], [trap[1:] + trap[:1]])
        self.assertIn(fields[0]["visual"], world.catalog["combatFX"])
        c.floor = 8
        self.assertEqual(world.view(c, [])["nativeFields"], [])
        c.floor = 7
        world.step(c, trap[1], trap[2] - 1)
        self.assertEqual(c.hp, 70)
        world.step(c, trap[1], trap[2])
        self.assertEqual(c.hp, 0)
        self.assertEqual(world.do_respawn(c, None, {}), ({}, False))
        self.assertEqual((c.hp, c.x, c.y, c.floor), (c.max_hp, 10, 10, 7))

    def test_no_path_near_the_spawn_crosses_the_trap(self):
        import local_world

        world = self.quiet_world()
        world.cells = local_world.parse_terrain(local_world.Content(keys_folder()).terrain_raw)
        c = world.add_character("orvek", "Nova", "mago", "female", {})
        spawn = (c.x, c.y)
        goals = [(x, y) for x in range(24) for y in range(24)
                 if abs(x - spawn[0]) + abs(y - spawn[1]) <= 8 and world.walkable(7, x, y)]
        crossed = []
        for goal in goals:
            path = world.route(c, goal) or []
            crossed += [goal for cell in path if (7,) + cell == local_world.TRAP]
        for thing in list(world.npcs.values()) + list(world.monsters.values()):
            if thing["floor"] == 7:
                path = world.route_beside(c, thing["x"], thing["y"]) or []
                crossed += [thing["x"] for cell in path if (7,) + cell == local_world.TRAP]
        self.assertGreater(len(goals), 100)
        self.assertEqual(crossed, [])

    def test_the_skin_boxes_answer_the_seller_and_sell_against_their_ticket(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        c.x, c.y = 7, 10
        feature = world.do_interact(c, None, {"entityId": "npc-caixas"})[0]["feature"]
        self.assertEqual(feature["view"], "skinBoxes")
        data = feature["data"]
        self.assertEqual((data["balance"], data["shop"], data["received"]),
                         (25000000, "caixas", []))
        self.assertEqual([o["id"] for o in data["offers"]], [1, 2, 3, 4])
        # A wrong ticket, shop or offer (also one sent as text) buys nothing.
        for wrong in ({"ticket": "x"}, {"shop": "other"}, {"offer": 9}, {"offer": "1"}):
            body = dict({"shop": "caixas", "offer": 1, "ticket": data["ticket"]}, **wrong)
            with self.assertRaises(local_world.Failure, msg=wrong):
                world.do_buySurvivalBox(c, None, body)
        after = world.do_buySurvivalBox(c, None, {"shop": "caixas", "offer": 2,
                                                  "ticket": data["ticket"]})[0]["feature"]["data"]
        self.assertNotEqual(after["ticket"], data["ticket"])
        self.assertEqual((after["balance"], after["received"]), (15000000, ["Caixa Azul"]))
        with self.assertRaises(local_world.Failure):  # the old ticket is used up
            world.do_buySurvivalBox(c, None, {"shop": "caixas", "offer": 1,
                                              "ticket": data["ticket"]})
        with self.assertRaises(local_world.Failure) as refused:  # 40 OD is more than the 15 left
            world.do_buySurvivalBox(c, None, {"shop": "caixas", "offer": 4,
                                              "ticket": after["ticket"]})
        self.assertEqual(refused.exception.name, "not_enough_od")

    def test_the_party_option_starts_the_player_in_a_party(self):
        with World("--party") as w:
            sock, reader = w.game(w.ticket())
            state = reader.read_frame(5)[1]["state"]
            self.assertEqual([(m["id"], m["leader"]) for m in state["partyStatus"]["members"]],
                             [("c1", True), ("p-bruna", False)])
            self.assertIn("p-bruna", [e["id"] for e in state["entities"]
                                      if e["kind"] == "player"])
            sock.close()
        with World() as w:
            sock, reader = w.game(w.ticket())
            self.assertNotIn("partyStatus", reader.read_frame(5)[1]["state"])
            sock.close()

    def test_the_crowd_option_fills_the_view_around_the_spawn(self):
        import local_world

        with World("--crowd") as w:
            sock, reader = w.game(w.ticket())
            state = reader.read_frame(5)[1]["state"]
            sock.close()
        me = state["player"]
        crowd = [e for e in state["entities"] if e["id"].startswith(("crowd-m", "p-crowd-p"))]
        players = [e for e in crowd if e["kind"] == "player"]
        monsters = [e for e in crowd if e["kind"] == "monster"]
        self.assertEqual((len(players), len(monsters)),
                         (local_world.CROWD_PLAYERS, local_world.CROWD_MONSTERS))
        cells = [(e["x"], e["y"]) for e in crowd]
        self.assertEqual(len(set(cells)), len(cells))
        self.assertNotIn((me["x"], me["y"]), cells)
        for e in crowd:
            self.assertEqual(e["floor"], me["floor"])
            self.assertLessEqual(max(abs(e["x"] - me["x"]), abs(e["y"] - me["y"])),
                                 local_world.CROWD_REACH, e)
        # More than one class and kind, so that the view draws several sheets.
        self.assertGreater(len({p["classId"] for p in players}), 1)
        self.assertGreater(len({m["monsterId"] for m in monsters}), 1)

    def test_the_crowd_takes_a_count_and_a_crowd_out_of_view(self):
        import local_world

        with World("--crowd", "1000", "--crowd-far", "300") as w:
            sock, reader = w.game(w.ticket())
            state = reader.read_frame(5)[1]["state"]
            # The crowd moves: a delta soon sets a crowd row's place.
            moved = set()
            deadline = time.monotonic() + 5
            while not moved and time.monotonic() < deadline:
                frame = reader.read_frame(5)[1]
                for row in frame["state"].get("entities", {}).get("upsert", []):
                    if row["id"].startswith(("crowd-", "p-crowd-")) and \
                            {"x", "y"} & set(row.get("set", {})):
                        moved.add(row["id"])
            sock.close()
        me = state["player"]
        rows = state["entities"]
        near = [e for e in rows if e["id"].startswith(("crowd-m", "p-crowd-p"))]
        far = [e for e in rows if e["id"].startswith("crowd-f")]
        players = [e for e in near if e["kind"] == "player"]
        self.assertEqual((len(near), len(players), len(far)), (1000, 714, 300))
        for e in near:
            self.assertLessEqual(max(abs(e["x"] - me["x"]), abs(e["y"] - me["y"])),
                                 local_world.CROWD_REACH, e)
        for e in far:
            self.assertGreaterEqual(min(e["x"] - me["x"], e["y"] - me["y"]),
                                    local_world.CROWD_FAR - 1, e)
        self.assertTrue(moved)

    def test_the_crowd_steps_between_its_cells_and_its_monsters_are_hurt(self):
        import local_world

        world = self.quiet_world()
        spawn = world.data["spawn"]
        f, x, y = spawn["floor"], spawn["x"], spawn["y"]
        world.monsters.clear()
        world.cells = {(f, x + dx, y): (True, False, False, False) for dx in range(0, 3)}
        # Four members on two free cells: the cells are taken again in turn.
        local_world.add_crowd(world, 4)
        self.assertEqual([(i, home, there) for i, home, there in world.crowd], [
            ("crowd-p1", (x + 1, y), (x + 2, y)), ("crowd-p2", (x + 2, y), (x + 1, y)),
            ("crowd-m1", (x + 1, y), (x + 2, y)), ("crowd-m2", (x + 2, y), (x + 1, y))])

        def places():
            return [(world.characters[i].x, world.characters[i].y) if i in world.characters
                    else (world.monsters[i]["x"], world.monsters[i]["y"])
                    for i, _, _ in world.crowd]

        m = world.monsters["crowd-m1"]
        full = m["maxHp"]
        hps = []
        for rounds in range(4):
            for turn in range(local_world.CROWD_PACE):
                local_world.crowd_turn(world, rounds * local_world.CROWD_PACE + turn)
            hps.append(m["hp"])
            # Each member has stepped once in the round: to its other cell, then back.
            expected = [there if rounds % 2 == 0 else home for _, home, there in world.crowd]
            self.assertEqual(places(), expected, rounds)
        self.assertEqual(world.characters["crowd-p1"].direction, "O")
        self.assertEqual(hps, [full - full // 4, full - 2 * (full // 4),
                               full - 3 * (full // 4), full])

    def test_a_crowd_takes_only_free_walkable_cells(self):
        import local_world

        world = self.quiet_world()
        spawn = world.data["spawn"]
        f, x, y = spawn["floor"], spawn["x"], spawn["y"]
        # Four free cells beside the spawn, one blocked, one held by a
        # monster, one out of reach and the spawn itself.
        world.monsters.clear()
        world.cells = {(f, x + dx, y): (True, False, False, False) for dx in range(0, 5)}
        world.cells[(f, x, y + 1)] = (True, True, False, False)
        world.cells[(f, x, y + 2)] = (True, False, False, False)
        world.cells[(f, x + local_world.CROWD_REACH + 1, y)] = (True, False, False, False)
        world.spawn_monster({"id": "m-held", "monsterId": "rato", "x": x, "y": y + 2, "floor": f})
        local_world.add_crowd(world)
        placed = sorted((c.x, c.y) for c in world.characters.values()
                        if c.id.startswith("crowd-"))
        self.assertEqual(placed, [(x + dx, y) for dx in range(1, 5)])
        self.assertEqual([m for m in world.monsters if m.startswith("crowd-")], [])

    def test_titles_and_the_wardrobe_action(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        player = c.record(world, [])
        self.assertEqual(player["staffGroup"], 1)
        self.assertEqual(player["originTitle"], {"owned": True, "active": False, "bonus": {
            "attack": 10, "drop": 5, "experience": 12.5}})
        # Another player on the floor shows its group, whether it wears the
        # title, and its sex (the target card names its class in its gender).
        other = world.add_character("orvek", "Outra", "mago", "female", {})
        other.staff_group, other.origin_title["active"] = 4, True
        world.online[other.id] = object()
        row = next(r for r in world.entities(c) if r.get("characterId") == other.id)
        self.assertEqual((row["staffGroup"], row["originTitle"], row["sex"]), (4, True, "female"))
        self.assertFalse(world.characters["c1"].origin_title["active"])

        look = {"character": 11, "hue": 359, "saturation": 0, "brightness": 150}
        world.do_wardrobe(c, None, {"type": "wardrobe", "language": "en", "terrainKey": "k",
                                    "wardrobe": look})
        self.assertEqual(c.record(world, [])["wardrobe"], look)
        for body in ({"wardrobe": dict(look, hue=360)}, {"wardrobe": dict(look, brightness=49)},
                     {"wardrobe": dict(look, extra=1)}, {"wardrobe": look, "extra": 1}, {},
                     {"wardrobe": dict(look, hue=True)}, {"wardrobe": [11, 0, 100, 100]}):
            with self.assertRaises(local_world.Failure) as caught:
                world.do_wardrobe(c, None, dict(body, type="wardrobe"))
            self.assertEqual(caught.exception.name, "bad_wardrobe", body)
        self.assertEqual(c.wardrobe, look)
        self.assertEqual(world.text("bad_wardrobe"), "Aparência inválida.")

    def test_the_sheet_and_the_origin_title_action(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        player = c.record(world, [])
        self.assertEqual(list(player["primary"]), ["FOR", "INT", "DES", "AGI", "VIT", "SAB"])
        self.assertEqual(len(player["derived"]), 12)
        self.assertEqual([k for k, v in player["classBonuses"].items() if v > 0], ["strength"])
        self.assertEqual(player["equipmentEffects"], {})
        self.assertEqual(list(player["trainedSkills"]), ["melee", "magic", "distance", "shield"])
        for skill in player["trainedSkills"].values():
            self.assertEqual(set(skill), {"level", "itemBonus", "experience", "required",
                                          "percent", "statBonus"})
        # Each state has its own copy.
        player["trainedSkills"]["melee"]["level"] = 99
        self.assertEqual(c.record(world, [])["trainedSkills"]["melee"]["level"], 12)

        for active in (True, False, True):
            world.do_originTitle(c, None, {"type": "originTitle", "language": "en",
                                           "active": active})
            self.assertEqual(c.record(world, [])["originTitle"]["active"], active)
        for body in ({}, {"active": 1}, {"active": True, "extra": 1}, {"active": None}):
            with self.assertRaises(local_world.Failure) as caught:
                world.do_originTitle(c, None, dict(body, type="originTitle"))
            self.assertEqual(caught.exception.name, "bad_request", body)
        c.origin_title = {"owned": False, "active": False,
                          "bonus": {"attack": 0, "drop": 0, "experience": 0}}
        with self.assertRaises(local_world.Failure) as caught:
            world.do_originTitle(c, None, {"type": "originTitle", "active": True})
        self.assertEqual(caught.exception.name, "no_origin_title")
        self.assertFalse(c.origin_title["active"])
        self.assertEqual(world.text("no_origin_title"), "Você não possui o título Orvek Origin.")

    def test_one_set_of_figures_in_every_member(self):
        """Health, mana, attack and defense come from level, attributes and
        worn items, and every member that shows them says the same: the
        meters' "maxHp" and "maxMp", the inventory's "attack" and "defense",
        the board's "derived", the party's rows; a worn row counts with its
        upgrades, and its own "attack" shows them too."""
        world = self.quiet_world()
        c = world.characters["c1"]
        bruna = world.characters["bruna"]

        def figures():
            p = c.record(world, [])
            d = p["derived"]
            self.assertEqual((p["maxHp"], p["maxMp"], p["attack"], p["defense"]),
                             (d["maxHp"], d["maxMp"], d["ATK"], d["DEF"]))
            return d["maxHp"], d["maxMp"], d["ATK"], d["DEF"]

        # The warrior's own attributes: vitality 16, wisdom 9, strength 18.
        self.assertEqual(figures(), (104, 26, 6, 2))
        c.level = 2
        self.assertEqual(figures(), (124, 36, 8, 3))
        world.do_equip(c, None, {"itemId": "espada-1"})
        self.assertEqual(figures(), (124, 36, 13, 3))
        sword = next(r for r in c.inventory if r["id"] == "espada-1")
        sword["enhancement"] = 1
        self.assertEqual(figures(), (124, 36, 14, 3))
        shown = next(r for r in c.record(world, [])["inventory"] if r["id"] == "espada-1")
        self.assertEqual((shown["attack"], shown["enhancement"]), (6, 1))
        self.assertNotIn("defense", shown)
        world.do_equip(c, None, {"itemId": "espada-1", "slot": "weapon"})
        self.assertEqual(figures(), (124, 36, 8, 3))
        # What is left of health stays within the bound.
        c.level, c.hp = 1, 120
        self.assertEqual(figures()[0], 104)
        self.assertEqual(c.hp, 104)
        # A level-7 party member's row: her own figures, a mage's.
        world.join_party(c, bruna)
        rows = {r["name"]: r for r in world.party_status(c)["members"]}
        self.assertEqual((rows["Bruna"]["maxHp"], rows["Bruna"]["maxMp"]), (214, 100))

    def test_make_world_is_deterministic_and_committed(self):
        def snapshot(root):
            generated = os.path.join(root, "tests", "server", "world", "generated")
            out = {}
            for top, _, names in os.walk(generated):
                for name in names:
                    path = os.path.relpath(os.path.join(top, name), generated)
                    # tools/make-skin and tools/make-world-art write these, and their
                    # own tests check them.
                    if any(path.startswith(os.path.join("game-assets", *folder.split("/")) + os.sep)
                           for folder in ("reference-ui-cartoon", "royal-windows", "branding",
                                          "world/tilesets") + SKIN_FOLDERS + WORLD_ART_FOLDERS):
                        continue
                    with open(os.path.join(top, name), "rb") as f:
                        out[path] = f.read()
            with open(os.path.join(root, "assets", "i18n", "catalog.json"), "rb") as f:
                out["bundle"] = f.read()
            return out

        with tempfile.TemporaryDirectory(prefix="orvek-make-world-") as out:
            subprocess.run([os.path.join(ROOT, "tools", "make-world"), out], check=True,
                           stdout=subprocess.DEVNULL, timeout=60)
            self.assertEqual(snapshot(out), snapshot(ROOT))

    def test_a_hunts_reward_title_is_said_to_a_woman_in_the_feminine(self):
        world = self.quiet_world()
        world.content = type("Content", (), {"terrain_key": "t"})()  # for view()
        c = world.characters["c1"]
        for sex, title in (("female", "Caçadora de Ratos"), ("male", "Caçador de Ratos")):
            c.sex = sex
            world.do_huntAccept(c, None, {"species": "rato", "stage": 1})
            data = world.do_socialView(c, None, {"view": "hunts"})[0]["feature"]["data"]
            for offer in (data["species"]["rato"]["offers"][0], data["active"]["rato"]["offer"]):
                self.assertEqual(offer["titles"][0]["pt-BR"], title, sex)
                self.assertNotIn("titlesFemale", offer)
            del c.hunts["active"]["rato"]

    def test_the_rune_the_od_and_the_hunting_ticket_have_pictures_of_their_own(self):
        with open(os.path.join(HERE, "world", "generated", "catalog.json"),
                  encoding="utf-8") as f:
            catalog = json.load(f)
        icons = {}
        for section in ("items", "equipment", "upgradeRunes", "realmShop"):
            for entry in catalog.get(section, []):
                icons.setdefault(entry["icon"], set()).add(entry["id"])
        for wanted in ("runa_aprimorar", "od-1000", "hunt-ticket"):
            shown = [icon for icon, ids in icons.items() if wanted in ids]
            self.assertEqual(len(shown), 1, wanted)
            self.assertEqual(icons[shown[0]], {wanted}, shown[0])
            self.assertTrue(os.path.isfile(os.path.join(
                HERE, "world", "generated", *shown[0].lstrip("/").split("/"))), shown[0])

    def test_every_item_type_the_world_sends_has_its_picture(self):
        with open(os.path.join(HERE, "world", "generated", "catalog.json"),
                  encoding="utf-8") as f:
            catalog = json.load(f)
        types = os.path.join(HERE, "world", "generated", "game-assets", "item-tooltip-v2",
                             "types")
        kinds = {}
        for entry in catalog["items"] + catalog.get("equipment", []):
            if entry.get("slot") == "accessory":
                continue
            kind = entry.get("itemType", entry.get("group", "Item"))
            # The card's slug: marks stripped, lower case, dashes between words.
            plain = "".join(ch for ch in unicodedata.normalize("NFD", kind)
                            if not unicodedata.combining(ch)).lower()
            kinds[kind] = re.sub(r"^-|-$", "", re.sub(r"[^a-z0-9]+", "-", plain))
        self.assertGreaterEqual(set(kinds), {"Espada", "Arco", "Varinha", "Poção", "Bastão"})
        for kind, slug in kinds.items():
            self.assertTrue(os.path.isfile(os.path.join(types, slug + ".webp")), kind)
        self.assertEqual(kinds["Poção"], "pocao")

    def test_every_world_text_has_its_key_in_all_three_languages(self):
        with open(os.path.join(ROOT, "assets", "i18n", "catalog.json"), encoding="utf-8") as f:
            bundle = json.load(f)
        with open(os.path.join(HERE, "world", "generated", "catalog.json"),
                  encoding="utf-8") as f:
            catalog = json.load(f)
        with open(os.path.join(HERE, "world", "texts.json"), encoding="utf-8") as f:
            errors = json.load(f)

        def texts(value):
            if isinstance(value, dict):
                for k, v in value.items():
                    if k in ("name", "description", "greeting") and isinstance(v, str):
                        yield v
                    else:
                        yield from texts(v)
            elif isinstance(value, list):
                for v in value:
                    yield from texts(v)

        wanted = [("catalog.", t) for t in texts(catalog)]
        wanted += [("transport.server.", e["pt-BR"]) for e in errors.values()]
        self.assertGreater(len(wanted), 40)
        for prefix, text in wanted:
            key = prefix + hashlib.sha256(text.encode("utf-8")).hexdigest()
            self.assertIn(key, bundle, text)
            entry = bundle[key]
            self.assertEqual(sorted(entry), ["en", "es", "pt-BR"])
            self.assertEqual(entry["pt-BR"], text)
            self.assertTrue(entry["en"].strip() and entry["es"].strip(), text)
        # The six player classes, each with the five combat skills the HUD's
        # spell buttons need, the staff's class with two of its own and the
        # god class, with the eight skills its slots choose from.
        classes = [c["id"] for c in catalog["classes"] if not c.get("administrativeOnly")]
        self.assertEqual(classes, ["guerreiro", "mago", "arqueiro", "ladino", "sacerdote",
                                   "paladino"])
        self.assertEqual([c["id"] for c in catalog["classes"] if c.get("administrativeOnly")],
                         ["guardiao", "deus"])
        self.assertEqual(sorted(s["classId"] for s in catalog["skills"]),
                         sorted(classes * 5 + ["guardiao"] * 2 + ["deus"] * 8))

    def test_terrain_never_uses_gid_zero(self):
        import gzip
        folder = os.path.join(HERE, "world", "generated", "game-assets", "world")
        name = next(n for n in os.listdir(folder) if n.startswith("terrain-"))
        with open(os.path.join(folder, name), "rb") as f:
            raw = gzip.decompress(f.read())
        self.assertEqual(raw[:4], b"OVT1")
        self.assertEqual(name[len("terrain-"):-len(".ovt.gz")],
                         hashlib.sha256(raw).hexdigest()[:32])
        pos = 6
        for _ in range(raw[5]):
            pos += 1 + raw[pos]
        pos += 1 + raw[pos]
        (count,) = struct.unpack_from("<i", raw, pos)
        floors = set()
        for i in range(count):
            key, offset, size = struct.unpack_from("<iii", raw, pos + 4 + 12 * i)
            floors.add(key >> 24)
            body = offset + 24
            body += 1 + 5 * raw[body]
            (tiles,) = struct.unpack_from("<H", raw, body)
            self.assertEqual(body + 2 + 6 * tiles, offset + size)
            for t in range(tiles):
                _cell, _layer, gid = struct.unpack_from("<BBi", raw, body + 2 + 6 * t)
                self.assertNotEqual(gid, 0)
        self.assertEqual(floors, {7, 8})

    def test_every_floor_spans_the_map_so_the_camera_follows_the_player_there(self):
        with open(os.path.join(HERE, "world", "world.json"), encoding="utf-8") as f:
            world = json.load(f)
        with open(os.path.join(HERE, "world", "generated", "world-document.json"),
                  encoding="utf-8") as f:
            document = json.load(f)
        # The client limits its camera to the document's map: a floor of
        # another size would be drawn against the map's corner.
        for name, floor in world["floors"].items():
            self.assertEqual((floor["width"], floor["height"]),
                             (document["width"], document["height"]), name)

        def origin(view, cell, cells, tile):
            o = view / 2 - (cell + 0.5) * tile
            extent = cells * tile
            return (view - extent) / 2 if view >= extent else min(max(o, view - extent), 0)

        # Where the hatch lets the player out, the camera centres the player
        # in a landscape and a portrait window (11 cells on the short side).
        arrival = next(s["to"] for s in world["stairs"] if s["to"]["floor"] == 8)
        for width, height in ((1280, 720), (720, 1280)):
            tile = min(width, height) / 11
            for view, cell, cells in ((width, arrival["x"], document["width"]),
                                      (height, arrival["y"], document["height"])):
                self.assertAlmostEqual(origin(view, cell, cells, tile),
                                       view / 2 - (cell + 0.5) * tile, msg=(width, height))


if __name__ == "__main__":
    # An option, so that no test name is ever taken for the folder.
    parser = argparse.ArgumentParser(add_help=False, allow_abbrev=False)
    parser.add_argument("--keys")
    options, rest = parser.parse_known_args()
    KEYS = options.keys
    unittest.main(argv=sys.argv[:1] + rest)
