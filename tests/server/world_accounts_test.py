#!/usr/bin/python3
"""The local world's accounts and web API: the bounds of what it reads, the
program and where it listens, sign-in, accounts and characters, the
diagnostic records, the community, the real-money shop and the keys.

usage: world_accounts_test.py [--keys KEYDIR] [unittest arguments]
"""
import json
import os
import socket
import struct
import subprocess
import tempfile
import time

from world_kit import HERE, World, WorldCase, answer, demo_headers, orvek_wire
import world_kit


def local_world_catalog():
    with open(os.path.join(HERE, "world", "generated", "catalog.json"), encoding="utf-8") as f:
        return json.load(f)

class Limits(WorldCase):
    """What the world reads is bounded, and the program listens on loopback only."""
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
                reply = answer(sock, reader, epoch, n, action)
                if n < len(actions):
                    self.assertIn("error", reply, action)
                else:  # a step of two tiles is refused where the player stands
                    result = reply["state"]["player"]["walkResults"][0]
                    self.assertEqual((result["accepted"], result["x"]), (False, 10))
            sock.close()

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


class Accounts(WorldCase):
    """Accounts and their characters through the web API."""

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


class Diagnostics(WorldCase):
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


class Leave(WorldCase):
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


class Community(WorldCase):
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
            answer(sock, reader, epoch, 1, {"type": "viewport", "columns": 20, "rows": 12,
                                            "language": "en"})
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


class RealmShop(WorldCase):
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


class Keys(WorldCase):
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


if __name__ == "__main__":
    world_kit.main()
