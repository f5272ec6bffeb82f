#!/usr/bin/python3
"""The local world alone against what a game server answers a client: the
order of its state frames, the forms of its states, its manifest, its
accounts and roster, the ground items and item instances, targets and the
end of tickets.

usage: world_contract_test.py [--keys KEYDIR] [unittest arguments]
"""
import argparse
import hashlib
import json
import os
import socket
import sys
import types
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import world_kit  # noqa: E402
import orvek_wire  # noqa: E402
from world_kit import World  # noqa: E402


def signed_in(w, username, password):
    """(status, headers of the session or None) of a sign-in."""
    status, body, headers = w.request("POST", "/api/login",
                                      {"username": username, "password": password})
    if status != 200:
        return status, json.loads(body).get("error")
    cookie = next(v for k, v in headers if k == "Set-Cookie").split(";")[0]
    return status, {"Cookie": cookie, "X-CSRF-Token": json.loads(body)["csrf"],
                    "Content-Type": "application/json"}


def post(w, path, body, h):
    status, raw, _ = w.request("POST", path, body, h)
    return status, json.loads(raw) if raw else None


class Game:
    """One game connection of the demo character; `act` waits for the reply."""

    def __init__(self, w, ticket=None):
        self.sock, self.reader = w.game(ticket or w.ticket())
        kind, self.first = self.reader.read_frame(5)
        assert kind == 16 and self.first.get("welcome"), self.first
        self.epoch, self.id = self.first["epoch"], 0
        self.state = self.first["state"]

    def act(self, action, epoch=None):
        self.id += 1

        def seen(kind, message):
            if kind == 16:
                self.state = merged(self.state, message)
        reply = world_kit.answer(self.sock, self.reader, self.epoch if epoch is None else epoch,
                                 self.id, action, seen)
        return dict(reply, state=self.state)

    def until(self, test, seconds=5):
        """Reads the clock's frames until the game's state passes `test`; the
        state."""
        def seen(kind, message):
            if kind == 16:
                self.state = merged(self.state, message)
        if not test(self.state) and \
                not world_kit.watch(self.reader, lambda: test(self.state), seconds, seen):
            raise AssertionError("no such state")
        return self.state

    def close(self):
        self.sock.close()


def rows(state, key):
    section = state[key]
    if isinstance(section, list):
        return {r["id"]: r for r in section}
    return {r["id"]: r.get("set", r) for r in section.get("upsert", [])}


class Invalid(Exception):
    """A delta the client refuses ("Atualização parcial inválida.", or its
    JSON model's failure for rows of the wrong shape)."""


# The state's keyed row lists, which deltas patch row by row.
ROW_LISTS = ("entities", "combatEvents", "events", "effects")


def row_key(row_id):
    """A row's key: text ids and other ids never meet ("s:7" is not "n:7")."""
    if row_id is None:
        raise Invalid("a null id")
    return ("s:" + row_id) if isinstance(row_id, str) else ("n:" + json.dumps(row_id))


def patched(old_rows, ops):
    """A keyed row list after a delta's operations, held to the client's merge:
    index, "remove", "upsert", "order", each checked before anything changes."""
    if isinstance(ops, list):
        return ops
    if not isinstance(ops, dict) or not isinstance(old_rows, list):
        raise Invalid("operations on a list that is not there")
    index = {}
    for row in old_rows:
        if not isinstance(row, dict) or "id" not in row:
            raise Invalid("a row without an id")
        index[row_key(row["id"])] = row
    for row_id in ops.get("remove", []):
        if row_key(row_id) not in index:
            raise Invalid("a removed row that is not there")
        del index[row_key(row_id)]
    for entry in ops.get("upsert", []):
        if not isinstance(entry, dict) or "id" not in entry:
            raise Invalid("an upsert without an id")
        key = row_key(entry["id"])
        values = entry.get("set") if isinstance(entry.get("set"), dict) else {}
        gone = entry.get("unset") if isinstance(entry.get("unset"), list) else []
        if "id" in values:
            raise Invalid("a set that holds the id")
        existing = index.get(key)
        row = dict(existing) if existing is not None else {}
        row["id"] = entry["id"]
        row.update(values)
        for name in gone:
            if not isinstance(name, str) or existing is None or name not in existing:
                raise Invalid("an unset of a field the row does not have")
            row.pop(name, None)
        index[key] = row
    if "order" not in ops:
        return list(index.values())
    order = ops["order"]
    if not isinstance(order, list) or len(order) != len(index):
        raise Invalid("an order of another length")
    placed, out = set(), []
    for row_id in order:
        key = row_key(row_id)
        if key not in index or key in placed:
            raise Invalid("an order that names a row twice or one that is not there")
        placed.add(key)
        out.append(index[key])
    return out


def checked_statuses(state):
    """The status entries that presenting reads: objects whose "expiresAt" and
    "duration" are numbers (on the world's clock and in seconds)."""
    holders = [state.get("player") or {}] + [e for e in state.get("entities") or []
                                             if isinstance(e, dict)]
    for holder in holders:
        for status in holder.get("statuses") or []:
            if not isinstance(status, dict) or not all(
                    isinstance(status.get(k), (int, float)) and not isinstance(status.get(k), bool)
                    for k in ("expiresAt", "duration")):
                raise Invalid("a status without its deadline and duration: %r" % (status,))
    return state


def merged(state, frame):
    """The state after one state frame, merged as the client merges it; a
    delta that the client would refuse raises Invalid and changes nothing."""
    if not frame.get("delta"):
        return checked_statuses(frame["state"])
    delta = frame["state"]
    lists = {name: patched(state.get(name), delta[name]) for name in ROW_LISTS
             if delta.get(name) is not None}
    player = dict(state.get("player") or {})
    changes = delta.get("player")
    if isinstance(changes, dict):
        inventory = None
        if changes.get("inventory") is not None:
            inventory = patched(player.get("inventory"), changes["inventory"])
        player.update(changes)
        if inventory is not None:
            player["inventory"] = inventory
    out = dict(state)
    out.update(delta)
    out["player"] = player
    out.update(lists)
    return checked_statuses(out)


class Frames(unittest.TestCase):
    def test_frames_leave_in_sequence_under_the_clock_and_actions_at_once(self):
        with World() as w:
            sock, reader = w.game(w.ticket())
            kind, first = reader.read_frame(5)
            self.assertEqual((kind, first.get("welcome"), first["sequence"]), (16, True, 1))
            epoch, count = first["epoch"], 3000
            # The character walks to and fro, so that the clock sends states
            # while the actions' replies go out.
            targets = [{"type": "move", "x": 12, "y": 11}, {"type": "move", "x": 9, "y": 11}]

            def send():
                for n in range(1, count + 1):
                    action = targets[n // 400 % 2] if n % 400 == 0 else {"type": "stop"} \
                        if n % 97 == 0 else {"type": "viewport", "columns": 20, "rows": n % 9}
                    sock.sendall(orvek_wire.frame(2, {"epoch": epoch, "id": n,
                                                      "action": action}))
            sock.sendall(orvek_wire.frame(2, {"epoch": epoch, "id": 0, "action": targets[0]}))
            writer = threading.Thread(target=send)
            writer.start()
            sequences, replies = [1], set()
            while len(replies) < count:
                frame = reader.read_frame(10)
                self.assertIsNotNone(frame, "%d replies" % len(replies))
                self.assertEqual(frame[0], 16)
                self.assertNotIn("welcome", frame[1])
                sequences.append(frame[1]["sequence"])
                if frame[1].get("reply"):
                    replies.add(frame[1]["reply"])
            writer.join()
            sock.close()
            self.assertGreater(len(sequences), count)
            self.assertEqual(sequences, list(range(1, len(sequences) + 1)))

    def test_a_frame_slow_to_encode_is_not_overtaken_by_a_later_one(self):
        import local_world
        world = world_kit.WorldCase.quiet_world()
        world.content = local_world.Content(world_kit.keys_folder())
        world.cells = local_world.parse_terrain(world.content.terrain_raw)
        ours, theirs = socket.socketpair()
        conn = local_world.GameConnection(types.SimpleNamespace(world=world), ours)
        conn.character = world.characters["c1"]
        world.online["c1"] = conn
        encoding = threading.Event()
        plain = orvek_wire.frame

        def slow_for_the_clock(kind, message):
            if threading.current_thread().name == "clock":
                encoding.set()
                time.sleep(0.2)
            return plain(kind, message)

        orvek_wire.frame = slow_for_the_clock
        try:
            conn.push(full=True)
            clock = threading.Thread(target=conn.push, kwargs={"full": True}, name="clock")
            clock.start()
            self.assertTrue(encoding.wait(5))
            conn.action({"epoch": conn.epoch, "id": 1, "action": {"type": "stop"}})
            clock.join()
        finally:
            orvek_wire.frame = plain
        reader = orvek_wire.FrameReader(theirs, 1 << 24)
        frames = [reader.read_frame(2)[1] for _ in range(3)]
        self.assertEqual([(f["sequence"], f.get("reply")) for f in frames],
                         [(1, None), (2, None), (3, 1)])
        ours.close()
        theirs.close()


class States(unittest.TestCase):
    def test_facing_names_and_player_targets(self):
        with World() as w:
            g = Game(w)
            cases = [((1, 0), "L"), ((0, 1), "S"), ((-1, 0), "O"), ((0, -1), "N")]
            x, y = 10, 10
            for (dx, dy), facing in cases:
                reply = g.act({"type": "walkStep", "dx": dx, "dy": dy, "fromX": x, "fromY": y,
                               "floor": 7})
                self.assertNotIn("error", reply)
                x, y = x + dx, y + dy
                self.assertEqual(reply["state"]["player"]["direction"], facing, (dx, dy))
            # A scripted player: selected, then attacked; neither hurts it.
            for kind in ("selectTarget", "attack"):
                reply = g.act({"type": kind, "targetId": "p-bruna"})
                self.assertNotIn("error", reply, kind)
                self.assertEqual(reply["state"]["player"]["target"], "p-bruna")
            for target in ("p-c1", "p-nobody", "bruna"):
                self.assertIn("error", g.act({"type": "selectTarget", "targetId": target}))
            self.assertIn("error", g.act({"type": "attack", "targetId": "p-nobody"}))
            g.close()

    def test_ground_items_and_item_instances(self):
        with World() as w:
            g = Game(w)
            gem = rows(g.state, "entities")["gema-1"]
            self.assertEqual((gem["kind"], gem["x"], gem["y"]), ("item", 12, 8))
            # Moved onto a free tile within reach, then picked up whole.
            cases = [({"x": 12, "y": 9, "z": 7}, None), ({"x": 20, "y": 9, "z": 7}, True),
                     ({"x": 12, "y": 9, "z": 8}, True), ({"x": 12}, True)]
            for to, refused in cases:
                reply = g.act({"type": "moveGroundItem", "bagId": "gema-1", "to": to})
                self.assertEqual("error" in reply, bool(refused), (to, reply.get("error")))
                if not refused:
                    self.assertEqual(rows(reply["state"], "entities")["gema-1"]["y"], 9)
            reply = g.act({"type": "collectLoot", "bagId": "gema-1", "all": True})
            self.assertNotIn("error", reply)
            self.assertNotIn("gema-1", rows(reply["state"], "entities"))
            inventory = reply["state"]["player"]["inventory"]
            # Beside the worn bag, the starting sword, the upgrade rune and the
            # demo character's name change.
            self.assertEqual([(r["baseId"], r["quantity"]) for r in inventory],
                             [("mochila", 1), ("espada_curta", 1), ("runa_aprimorar", 1),
                              ("name-change", 1), ("gema", 1)])
            self.assertNotEqual(inventory[4]["id"], "gema")
            self.assertIn("error", g.act({"type": "collectLoot", "bagId": "gema-1", "all": True}))
            # A bag's rows are instances too; a use names the instance.
            g.act({"type": "walkStep", "dx": 1, "dy": 0, "fromX": 10, "fromY": 10, "floor": 7})
            g.act({"type": "walkStep", "dx": 1, "dy": 0, "fromX": 11, "fromY": 10, "floor": 7})
            g.act({"type": "attack", "targetId": "m1"})
            deadline = time.monotonic() + 6
            while True:
                reply = g.act({"type": "collectLoot", "bagId": "b1", "all": True})
                if "error" not in reply:
                    break
                self.assertLess(time.monotonic(), deadline, "the rat never left its bag")
                time.sleep(0.2)
            inventory = reply["state"]["player"]["inventory"]
            potion = next(r for r in inventory if r["baseId"] == "pocao_vida")
            # bag, sword, rune, name change, gem, potions
            self.assertEqual(len({r["id"] for r in inventory}), 6)
            self.assertNotEqual(potion["id"], "pocao_vida")
            g.act({"type": "walkStep", "dx": 0, "dy": 1, "fromX": 12, "fromY": 10, "floor": 7})
            for item_id, refused in ((potion["baseId"], True), (potion["id"], False)):
                reply = g.act({"type": "use", "itemId": item_id})
                self.assertEqual(reply.get("error") == "Você não tem este item.", refused,
                                 (item_id, reply.get("error")))
            g.close()

    def test_the_manifest_names_a_release_that_it_serves(self):
        with World() as w:
            status, raw, _ = w.request("GET", "/android/latest.json")
            self.assertEqual(status, 200)
            import base64
            payload = json.loads(base64.b64decode(json.loads(raw)["payload"]))
            windows = payload["windows"]
            self.assertEqual((windows["code"], windows["version"]), (70, "1.0.74"))
            self.assertTrue(1 <= windows["size"] <= 128 << 20, windows)
            self.assertRegex(windows["sha256"], r"^[0-9a-f]{64}$")
            status, data, headers = w.request("GET", "/android/objects/" + windows["sha256"])
            self.assertEqual(status, 200)
            self.assertEqual(len(data), windows["size"])
            self.assertEqual(dict(headers)["Content-Length"], str(windows["size"]))
            self.assertEqual(hashlib.sha256(data).hexdigest(), windows["sha256"])
            self.assertEqual(w.request("GET", "/android/objects/" + "0" * 64)[0], 404)


class Merge(unittest.TestCase):
    BASE = {"time": 1, "entities": [{"id": "a", "hp": 1}, {"id": 7, "hp": 2}],
            "events": [], "player": {"x": 1, "inventory": [{"id": "i1", "quantity": 2}]}}

    def test_deltas_merge_as_the_client_merges_them(self):
        ok = [({"entities": {"upsert": [{"id": "a", "set": {"hp": 5}, "unset": ["hp"]}]}},
               lambda s: s["entities"][0] == {"id": "a"}),
              ({"entities": {"remove": ["a"], "upsert": [{"id": "a", "set": {"x": 1}}]}},
               lambda s: [r["id"] for r in s["entities"]] == [7, "a"] and
               s["entities"][1] == {"id": "a", "x": 1}),
              ({"entities": {"order": [7, "a"]}},
               lambda s: [r["id"] for r in s["entities"]] == [7, "a"]),
              ({"events": None, "player": None}, lambda s: s["events"] is None and
               s["player"]["x"] == 1),
              ({"player": {"inventory": {"upsert": [{"id": "i1", "set": {"quantity": 3}}]},
                           "x": 2}},
               lambda s: s["player"] == {"x": 2, "inventory": [{"id": "i1", "quantity": 3}]})]
        for delta, holds in ok:
            self.assertTrue(holds(merged(self.BASE, {"delta": True, "state": delta})), delta)
        refused = [{"entities": {"remove": ["b"]}},
                   {"entities": {"remove": ["7"]}},
                   {"entities": {"upsert": [{"id": "a", "set": {"id": "b"}}]}},
                   {"entities": {"upsert": [{"id": "b", "unset": ["hp"]}]}},
                   {"entities": {"upsert": [{"id": "a", "unset": ["mp"]}]}},
                   {"entities": {"upsert": [{"set": {"hp": 1}}]}},
                   {"entities": {"order": ["a"]}},
                   {"entities": {"order": ["a", "a"]}},
                   {"entities": {"order": ["a", "b"]}},
                   {"entities": 3},
                   {"effects": {"upsert": [{"id": "x"}]}},
                   {"player": {"inventory": {"remove": ["i2"]}}},
                   {"entities": {"upsert": [{"id": "a", "set": {"statuses": [
                       {"type": "Queimadura", "expiresAt": "soon", "duration": 4}]}}]}}]
        for delta in refused:
            with self.assertRaises(Invalid, msg=delta):
                merged(self.BASE, {"delta": True, "state": delta})


class Answers(unittest.TestCase):
    """What the world answers the demo character as a server would: in the
    language the actions name, refusing a locked row, merging stacks."""

    def test_a_locked_row_stacks_and_texts_in_the_asked_language(self):
        with World() as w:
            g = Game(w)
            for language, refusal in (("en", "This item is locked against disposal."),
                                      ("pt-BR", "Este item está protegido contra descarte.")):
                act = lambda a: g.act(dict(a, language=language))
                # The dealer stands within reach of the spawn.
                bought = act({"type": "buy", "entityId": "npc-mercador", "itemId": "pocao_vida",
                              "quantity": 2})
                self.assertNotIn("error", bought)
                potions = next(r for r in bought["state"]["player"]["inventory"]
                               if r["baseId"] == "pocao_vida")
                self.assertEqual(act({"type": "setItemDisposalLock", "itemId": potions["id"],
                                      "locked": True}).get("error"), None)
                for action in ({"type": "sell", "entityId": "npc-mercador",
                                "itemId": potions["id"], "quantity": 1},
                               {"type": "drop", "itemId": potions["id"], "quantity": 1}):
                    self.assertEqual(act(action).get("error"), refusal, action)
                act({"type": "setItemDisposalLock", "itemId": potions["id"], "locked": False})
                # One potion dropped and picked up into a cell of its own,
                # then dragged back onto the stack: one row of two.
                act({"type": "drop", "itemId": potions["id"], "quantity": 1})
                ground = next(r["id"] for r in g.state["entities"] if r["kind"] == "item" and
                              r["item"].get("baseId") == "pocao_vida")
                act({"type": "collectLoot", "bagId": ground, "all": True,
                     "to": {"kind": "container", "containerId": "mochila-1", "index": 9}})
                apart = next(r for r in g.state["player"]["inventory"]
                             if r["baseId"] == "pocao_vida" and r["id"] != potions["id"])
                stack = next(r for r in g.state["player"]["inventory"] if r["id"] == potions["id"])
                act({"type": "moveItem", "itemId": apart["id"],
                     "to": {"kind": "container", "containerId": "mochila-1",
                            "index": stack["index"]}})
                held = [(r["id"], r["quantity"]) for r in g.state["player"]["inventory"]
                        if r["baseId"] == "pocao_vida"]
                self.assertEqual(held, [(potions["id"], 2)], language)
                # The item card reads the row's description.
                held = next(r for r in g.state["player"]["inventory"] if r["id"] == potions["id"])
                self.assertEqual(held["description"], "Recupera 30 pontos de vida.")
                sold = act({"type": "sell", "entityId": "npc-mercador",
                            "itemId": potions["id"], "quantity": 2})
                self.assertNotIn("error", sold)
                self.assertEqual(sold["state"]["events"][-1]["text"],
                                 "Venda confirmada: +6 moedas.")
            g.close()


class Accounts(unittest.TestCase):
    def test_registration_keeps_the_sex_and_takes_either_letter_case(self):
        with World() as w:
            base = {"username": "lia", "email": " Lia@Example.org ",
                    "emailConfirmation": "lia@EXAMPLE.org", "password": "segredo1"}
            cases = [(dict(base, sex=""), 400), (dict(base, emailConfirmation="li@example.org",
                                                      sex="female"), 400),
                     (dict(base, sex="female"), 200)]
            for body, expected in cases:
                status, raw, headers = w.request("POST", "/api/register", body,
                                                 {"Content-Type": "application/json"})
                self.assertEqual(status, expected, body)
            cookie = next(v for k, v in headers if k == "Set-Cookie").split(";")[0]
            h = {"Cookie": cookie, "X-CSRF-Token": json.loads(raw)["csrf"]}
            status, raw, _ = w.request("GET", "/api/game/characters", None, h)
            roster = json.loads(raw)
            self.assertEqual((roster["characters"], roster["defaultSex"]), ([], "female"))

    def test_the_roster_reports_the_level_reached(self):
        world = world_kit.WorldCase.quiet_world()
        world.characters["c1"].level = 4
        self.assertEqual([c["level"] for c in world.roster("orvek")], [4, 1])

    def test_password_reset_by_the_accounts_email_and_sign_in_after_a_saved_email(self):
        with World() as w:
            reset = {"password": "novasenha", "confirmation": "novasenha"}
            cases = [(dict(reset, username="orvek"), 403),
                     (dict(reset, username="someone@localhost"), 403),
                     (dict(reset, username="ORVEK@localhost", confirmation="outra123"), 400),
                     (dict(reset, username=" ORVEK@localhost "), 200)]
            for body, expected in cases:
                status, _ = post(w, "/api/reset-password", body,
                                 {"Content-Type": "application/json"})
                self.assertEqual(status, expected, body)
            self.assertEqual(signed_in(w, "orvek", "orvek123")[0], 401)
            status, h = signed_in(w, "orvek", "novasenha")
            self.assertEqual(status, 200)
            # Once an e-mail is saved, the user name no longer signs in.
            self.assertEqual(post(w, "/api/account/email", {"email": "o@example.org",
                                                            "confirmation": "O@example.org"},
                                  h)[0], 200)
            self.assertEqual(signed_in(w, "orvek", "novasenha"),
                             (401, "Esta conta agora entra com o e-mail cadastrado."))
            self.assertEqual(signed_in(w, "O@Example.org", "novasenha")[0], 200)

    def test_tickets_end_with_leave_and_logout_and_a_stale_epoch_is_answered(self):
        with World() as w:
            for path in ("/api/game/leave", "/api/logout"):
                status, h = signed_in(w, "orvek", "orvek123")
                self.assertEqual(post(w, "/api/game/start", {"characterId": "c1"}, h)[0], 200)
                status, body = post(w, "/api/game/ticket", {}, h)
                self.assertEqual(status, 200)
                self.assertEqual(post(w, path, {}, h)[0], 200)
                sock, reader = w.game(body["ticket"])
                self.assertEqual(reader.read_frame(5)[0], 19, path)
                sock.close()
            g = Game(w)
            reply = g.act({"type": "move", "x": 12, "y": 12}, epoch="stale")
            self.assertEqual(reply["error"], "Requisição inválida.")
            self.assertEqual(reply["epoch"], g.epoch)
            self.assertEqual(reply["state"]["player"].get("x", 10), 10)
            g.close()


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False, allow_abbrev=False)
    parser.add_argument("--keys")
    options, rest = parser.parse_known_args()
    world_kit.KEYS = options.keys
    unittest.main(argv=sys.argv[:1] + rest)
