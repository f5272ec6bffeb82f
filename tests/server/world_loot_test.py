#!/usr/bin/python3
"""The local world's loot and depot: bags and their receipts, ground items,
and the player's own depot.

usage: world_loot_test.py [--keys KEYDIR] [unittest arguments]
"""
import json
import os
import time

from world_kit import HERE, World, WorldCase, Quiet, Actions, keys_folder, orvek_wire
import world_kit


class Loot(WorldCase):
    """Bags, their receipts and time, and items on the ground."""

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
        epoch = first["epoch"]
        events = {e["id"]: e for e in welcome}

        def seen(kind, message):
            for e in message["state"].get("events", []):
                events[e["id"]] = e
        act = Actions(sock, reader, epoch, seen, language=language).act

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
        self.assertEqual([(e["text"], e["messageKey"], e["messageArgs"], e["feedback"])
                          for e in mail],
                         [(texts["mail_unread"][language] % 1, "main.event.mail_unread", [1],
                           {"error": False})])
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

    def test_a_bag_gives_its_time_left_and_a_selection_its_gold_and_cell(self):
        import local_world
        world = local_world.World(Quiet())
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
        world = local_world.World(Quiet())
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


class Depot(WorldCase):
    """The player's own depot."""

    def test_a_character_made_by_the_player_finds_its_depot_empty(self):
        lw, world, _, conn = self.near("npc-banco")
        world.add_account("nova", "nova12345", "nova@example.com")
        # The entry's map needs the content of a started world.
        world.entry = lambda c: {"player": {"characterId": c.id}}

        class Creation(lw.Handler):
            def __init__(self):
                self.server = type("Server", (), {"world": world})

            def session(self, body):
                return {"account": "nova"}

        look = {"character": 0, "hue": 0, "saturation": 100, "brightness": 100}
        status, entry, _ = Creation().create({"classId": "mago", "name": "Sombra",
                                              "sex": "female", "wardrobe": look})
        self.assertEqual(status, 200)
        c = world.characters[entry["player"]["characterId"]]
        bank = world.npcs["npc-banco"]
        c.floor, c.x, c.y = bank["floor"], bank["x"], bank["y"] + 1
        i = world.do_interact(c, conn, {"entityId": "npc-banco"})[0]["interaction"]
        self.assertEqual((i["depot"], i["depotUsed"]), ([], 0))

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


if __name__ == "__main__":
    world_kit.main()
