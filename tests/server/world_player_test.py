#!/usr/bin/python3
"""The local world as a new player meets it: what is bought arrives, each
class has its own sheet and weapon, the depot takes locked items and gives
rows back whole, party invitations wait for an answer, the world's texts
follow the player's language and sex, refusals are refusals, the arena's duel
runs, item rows carry their kind, the scripted trade partner confirms, and
the command line reads like the client's.

usage: world_player_test.py [--keys KEYDIR] [unittest arguments]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import world_kit  # noqa: E402
import orvek_wire  # noqa: E402
from world_kit import World, demo_headers  # noqa: E402
from world_contract_test import Game, post  # noqa: E402

import local_world  # noqa: E402


class Quiet:
    """A log that goes nowhere."""

    def write(self, *args, **kwargs):
        pass


class Clock:
    """The world's clock held still, moved by the test."""

    def __init__(self, test):
        self.at = 1000000.0
        real = world_kit.set_clock(lambda: self.at)
        test.addCleanup(world_kit.set_clock, real)

    def advance(self, ms):
        self.at += ms


def quiet_world():
    return local_world.World(Quiet())


def two_players(test):
    """The test's world on a held clock with two online players, Ana (a
    mage) and Caio (a warrior), who have no invitation waiting."""
    test.clock = Clock(test)
    test.world = w = quiet_world()
    w.content = type("Content", (), {"terrain_key": "t"})()  # for view()
    test.ana = w.add_character("orvek", "Ana", "mago", "female", {})
    test.caio = w.add_character("orvek", "Caio", "guerreiro", "male", {})
    for c in (test.ana, test.caio):
        c.invites.clear()  # the one every new character starts with
        w.online[c.id] = object()


class CommandLine(unittest.TestCase):
    def test_every_command_prints_its_usage_and_refuses_what_it_does_not_know(self):
        program = os.path.join(HERE, "local_world.py")
        with tempfile.TemporaryDirectory(prefix="orvek-cli-") as where:
            def run(*args):
                return subprocess.run(["/usr/bin/python3", program, *args], cwd=where,
                                      capture_output=True, text=True, timeout=30)
            for command in ([], ["keys"], ["serve"]):
                with self.subTest(command=command):
                    shown = run(*command, "--help")
                    self.assertEqual(shown.returncode, 0, shown.stderr)
                    self.assertIn("usage: local_world.py", shown.stdout)
                    refused = run(*command, *(["DIR"] if command else []), "--no-such-option")
                    self.assertEqual(refused.returncode, 2)
                    self.assertIn("usage: local_world.py " + " ".join(command), refused.stderr)
                    self.assertIn("--no-such-option", refused.stderr)
            for bad in (["--port", "70000"], ["--lifetime", "-1"], ["--bag-life", "m1", "x"],
                        ["--crowd-far", "many"]):
                self.assertEqual(run("serve", "DIR", *bad).returncode, 2, bad)
            # None of it made a world, or a folder for one.
            self.assertEqual(os.listdir(where), [])


def creatable(world):
    return [k["id"] for k in world.catalog["classes"] if not k.get("administrativeOnly")]


class Classes(unittest.TestCase):
    def test_each_class_starts_from_its_own_sheet_with_nothing_worn(self):
        world = quiet_world()
        sheets = {}
        for class_id in creatable(world):
            with self.subTest(class_id):
                c = world.add_character("orvek", "Nova", class_id, "female", {})
                player = c.record(world, [])
                own = world.data["classes"][class_id]
                self.assertEqual(player["primary"], own["primary"])
                self.assertEqual({k for k, v in player["classBonuses"].items() if v > 0},
                                 set(own["classBonuses"]))
                self.assertEqual(player["equipmentEffects"], {})
                self.assertEqual({k: (v["level"], v["itemBonus"])
                                  for k, v in player["trainedSkills"].items()},
                                 {k: (v, 0) for k, v in own["trainedSkills"].items()})
                sheets[class_id] = (max(player["primary"], key=player["primary"].get),
                                    player["derived"]["maxHp"], player["derived"]["maxMp"])
        # No two classes share a sheet; the warrior is strong, not clever,
        # and has trained no magic.
        self.assertEqual(len(set(sheets.values())), len(sheets))
        self.assertEqual(sheets["guerreiro"][0], "FOR")
        self.assertEqual(sheets["mago"][0], "INT")
        warrior = world.add_character("orvek", "Bravo", "guerreiro", "male", {}).record(world, [])
        self.assertEqual(warrior["trainedSkills"]["magic"]["level"], 0)
        self.assertGreater(warrior["derived"]["maxHp"], sheets["mago"][1])

    def test_worn_items_bring_their_effects_and_skill_levels(self):
        world = quiet_world()
        mage = world.add_character("orvek", "Lia", "mago", "female", {})
        wand = mage.inventory[1]
        boots = world.take_item(mage, "botas", 1)
        world.do_equip(mage, None, {"itemId": wand["id"]})
        world.do_equip(mage, None, {"itemId": boots["id"]})
        player = mage.record(world, [])
        self.assertEqual(player["equipmentEffects"], {
            "magicDamage": {"unit": "percent", "value": 4, "cap": 30},
            "hpRegen": {"unit": "perSecond", "value": 1}})
        magic = player["trainedSkills"]["magic"]
        self.assertEqual((magic["level"], magic["itemBonus"]), (15, 1))
        # The rows say what the worn items bring, as their cards show it.
        shown = {r["id"]: r for r in player["inventory"]}
        self.assertEqual((shown[wand["id"]]["magicDamage"], shown[wand["id"]]["magicLevel"],
                          shown[wand["id"]]["weaponType"], shown[boots["id"]]["hpRegen"]),
                         (4, 1, "wand", 1))
        # Taken off again, the sheet is the class's own.
        world.do_equip(mage, None, {"itemId": wand["id"], "slot": "weapon"})
        world.do_equip(mage, None, {"itemId": boots["id"], "slot": "feet"})
        player = mage.record(world, [])
        self.assertEqual((player["equipmentEffects"], player["trainedSkills"]["magic"]["itemBonus"]),
                         ({}, 0))

    def test_each_class_has_passives_and_first_skills_of_its_own(self):
        world = quiet_world()
        classes = world.catalog["classes"]
        self.assertEqual(len(classes), len(world.data["classes"]))
        passives = {}
        for cls in classes:
            with self.subTest(cls["id"]):
                self.assertEqual(len(cls["passives"]), 2)
                self.assertTrue(cls["abilities"], "a class without skills of its own")
                self.assertTrue(all(a["classId"] == cls["id"] for a in cls["abilities"]))
                passives[cls["id"]] = tuple(sorted(p["description"] for p in cls["passives"]))
                # Its best trained skill is the one its skills use: magic for
                # the casters, distance for the archer, close combat else.
                trained = world.data["classes"][cls["id"]]["trainedSkills"]
                best = {"mago": "magic", "sacerdote": "magic", "deus": "magic",
                        "arqueiro": "distance"}.get(cls["id"], "melee")
                self.assertEqual(max(trained.values()), trained[best], trained)
                self.assertGreater(trained[best], min(trained.values()))
        self.assertEqual(len(set(passives.values())), len(passives), passives)
        described = [d for pair in passives.values() for d in pair]
        self.assertGreater(len(set(described)), len(passives))

    def test_each_class_starts_with_a_weapon_it_can_use(self):
        world = quiet_world()
        for class_id in [k["id"] for k in world.catalog["classes"]]:
            with self.subTest(class_id):
                c = world.add_character("orvek", "Nova", class_id, "female", {})
                first = next(r for r in c.inventory if r.get("container") == local_world.MAIN_BAG
                             and r.get("index") == 0)
                self.assertEqual(first["slot"], "weapon")
                self.assertIn(class_id, first["classes"])
                self.assertLessEqual(first["requiredLevel"], c.level)
                world.do_equip(c, None, {"itemId": first["id"]})
                self.assertGreater(c.record(world, [])["attack"],
                                   world.figures(world.add_character(
                                       "orvek", "Outra", class_id, "female", {}))["ATK"])


class SkinBoxes(unittest.TestCase):
    def test_a_bought_box_arrives_in_the_bag_and_opens_into_its_look(self):
        w = quiet_world()
        c = w.add_character("orvek", "Ana", "mago", "female", {})
        c.language, c.balance = "en", 100 * 1000000
        for offer, look in ((1, 6), (4, 11)):
            with self.subTest(offer):
                c.floor, c.x, c.y = (w.npcs["npc-caixas"][k] for k in ("floor", "x", "y"))
                c.y += 1
                data = w.do_interact(c, None, {"entityId": "npc-caixas"})[0]["feature"]["data"]
                self.assertEqual(set(data["offers"][0]), {"id", "name", "cost"})
                w.do_buySurvivalBox(c, None, {"shop": "caixas", "offer": offer,
                                              "ticket": data["ticket"]})
                shown = {r["id"]: r for r in c.record(w, [])["inventory"]}
                box = next(r for r in shown.values() if r.get("baseId") == "skin-box-%d" % offer)
                self.assertEqual((box["kind"], box["use"], box["quantity"]),
                                 ("consumable", "open", 1))
                self.assertEqual(box.get("container"), local_world.MAIN_BAG)
                w.do_use(c, None, {"itemId": box["id"]})
                self.assertEqual(c.record(w, [])["wardrobe"]["character"], look)
                self.assertNotIn(box["id"], [r["id"] for r in c.inventory])
                said = w.localized(c.events[-1], "en")["text"]
                self.assertTrue(said.startswith(("Wooden Box", "Golden Box")), said)


class WarHerald(unittest.TestCase):
    def setUp(self):
        self.world = w = quiet_world()
        herald = w.npcs["npc-guerra"]
        self.arlo, self.bia = (w.add_character("orvek", name, "guerreiro", "male", {})
                               for name in ("Arlo", "Bia"))
        for n, c in enumerate((self.arlo, self.bia)):
            c.floor, c.x, c.y = herald["floor"], herald["x"] + n, herald["y"] + 1
            w.online[c.id] = object()

    def talk(self, c, *choices):
        w = self.world
        section = w.act(c, None, {"type": "interact", "entityId": "npc-guerra",
                                  "language": "en"})[0]["genesis"]
        for choice in choices:
            section = w.act(c, None, {"type": "genesisChoose", "source": "npc-guerra",
                                      "language": "en", "choice": choice,
                                      "keyword": ""})[0]["genesis"]
        return section

    def test_a_talk_asks_before_the_war_and_one_standing_by_is_told(self):
        asked = self.talk(self.arlo)
        self.assertIn("Will you fight?", asked["body"])
        self.assertIsNone(self.arlo.gvg)
        self.talk(self.arlo, "join")
        self.assertEqual(self.arlo.gvg["side"], 0)
        told = self.world.localized(self.bia.events[-1], "en")
        self.assertEqual((told["type"], told["text"]), ("gvg", "Arlo went to the meadow's war."))
        # Talked to again, the herald offers the way out, which leaves the war.
        self.assertEqual([o["id"] for o in self.talk(self.arlo)["options"]], ["stay", "leave"])
        self.talk(self.arlo, "leave")
        self.assertIsNone(self.arlo.gvg)

    def test_one_standing_by_may_watch_and_leave_unharmed(self):
        self.talk(self.bia, "watch")
        war = self.bia.record(self.world, [])["gvg"]
        self.assertEqual(war["side"], -1)
        self.world.tick()
        self.assertTrue(all(s["shot"] == 0 for s in self.bia.gvg["structures"]))
        self.assertEqual(list(self.arlo.events), [], "a watcher's war tells no one")
        self.world.do_gvg(self.bia, None, {"op": "exit"})
        self.assertIsNone(self.bia.gvg)


class NewCharacter(unittest.TestCase):
    """A character as a real world makes one, beside the demo account's."""

    def test_it_starts_whole_with_no_friends_and_writes_to_whom_it_knows(self):
        world = quiet_world()
        world.cells = local_world.parse_terrain(
            local_world.Content(world_kit.keys_folder()).terrain_raw)
        world.content = type("Content", (), {"terrain_key": "t"})()
        ana = world.add_character("ana", "Ana", "mago", "female", {})
        player = ana.record(world, [])
        self.assertEqual((player["hp"], player["mp"], player["exp"]),
                         (player["maxHp"], player["maxMp"], 0))
        self.assertEqual(world.social(ana)["vip"], [])

        def contacts():
            mail = world.do_socialView(ana, None, {"view": "mail"})[0]["feature"]
            return [k["name"] for k in mail["contacts"]]
        # The welcome letter's writer, and no character of another account.
        self.assertEqual(contacts(), ["Bruna"])
        world.do_vipAdd(ana, None, {"key": "p-caio/caio"})
        self.assertEqual(contacts(), ["Caio", "Bruna"])
        # A player in view is met; one out of it is not.
        rui = world.add_character("rui", "Rui", "guerreiro", "male", {})
        world.online[rui.id] = object()
        far = world.add_character("rui", "Lena", "arqueiro", "female", {})
        far.floor = 8
        world.online[far.id] = object()
        world.entities(ana)
        self.assertEqual(contacts(), ["Caio", "Bruna", "Rui"])
        # Its fox, beside the fox of the one beside it, has a name of its own
        # and a cell of its own.
        pets = [c.record(world, [])["pet"] for c in (ana, rui)]
        self.assertNotEqual(pets[0]["name"], pets[1]["name"])
        self.assertNotEqual((pets[0]["x"], pets[0]["y"]), (pets[1]["x"], pets[1]["y"]))
        # No guild: the guilds' board has no own line; the level board has.
        boards = {mode: world.do_socialView(ana, type("Conn", (), {})(), {
            "view": "ranking", "mode": mode})[0]["feature"]["data"] for mode in ("guilds", "level")}
        self.assertNotIn("self", boards["guilds"])
        self.assertFalse(any(r["self"] for r in boards["guilds"]["rows"]))
        self.assertEqual(boards["level"]["self"]["name"], "Ana")
        # The demo account's own still start where a played character stands.
        demo = world.characters["c1"].record(world, [])
        self.assertLess(demo["hp"], demo["maxHp"])


class ItemKinds(unittest.TestCase):
    def test_every_catalogue_item_and_its_rows_carry_their_kind(self):
        world = quiet_world()
        with open(os.path.join(HERE, "..", "..", "assets", "i18n", "item.json"),
                  encoding="utf-8") as f:
            bundle = json.load(f)
        items = world.catalog["items"] + world.catalog["equipment"]
        self.assertGreater(len(items), 10)
        for item in items:
            with self.subTest(item["id"]):
                kind = item.get("itemType", item.get("group"))
                self.assertTrue(kind and item.get("group"))
                self.assertEqual(set(bundle["item.type." + kind]), {"pt-BR", "en", "es"})
                if item in world.catalog["items"]:
                    row = world.item_row(item["id"], 1)
                    self.assertEqual((row.get("group"), row.get("itemType")),
                                     (item["group"], item.get("itemType")))
        # A character's rows and a monster's loot carry them too.
        c = world.characters["c1"]
        self.assertEqual(c.record(world, [])["inventory"][1]["itemType"], "Espada")
        world.hurt(c, "m1", 20)
        bag = next(iter(world.bags.values()))
        self.assertEqual({i["group"] for i in bag["items"]}, {"Consumível"})


def bundle(name):
    with open(os.path.join(HERE, "..", "..", "assets", "i18n", name), encoding="utf-8") as f:
        return json.load(f)


class Words(unittest.TestCase):
    """The world's last Portuguese: in the player's language, and in the form
    that fits the player's sex."""

    def setUp(self):
        self.world = w = quiet_world()
        w.content = type("Content", (), {"terrain_key": "t"})()  # for view()
        self.her = w.add_character("orvek", "Ana", "mago", "female", {})
        self.him = w.add_character("orvek", "Rui", "guerreiro", "male", {})

    def near(self, c, npc_id):
        npc = self.world.npcs[npc_id]
        c.floor, c.x, c.y = npc["floor"], npc["x"], npc["y"] + 1
        return {"entityId": npc_id}

    def test_the_welcome_letter_and_the_war_teams_follow_the_language(self):
        w, c = self.world, self.her
        for language, subject, hello, team in (
                ("pt-BR", "Boas-vindas!", "Oi!", "Corvos"), ("en", "Welcome!", "Hi!", "Ravens"),
                ("es", "¡Te damos la bienvenida!", "¡Hola!", "Cuervos")):
            with self.subTest(language):
                c.language = language
                mail = w.do_socialView(c, None, {"view": "mail"})[0]["feature"]["data"]
                [letter] = mail["inbox"]
                self.assertEqual((letter["subject"], letter["from"]), (subject, "Bruna"))
                self.assertNotIn("said", letter)
                self.assertTrue(letter["text"].startswith(hello), letter["text"])
                w.start_war(c)
                self.assertEqual(c.record(w, [])["gvg"]["teams"][1]["name"], team)
                c.gvg = None

    def test_greetings_fit_the_players_sex(self):
        w = self.world
        catalog = bundle("catalog.json")

        def key(text):
            import hashlib
            return "catalog." + hashlib.sha256(text.encode("utf-8")).hexdigest()

        for npc_id, his, hers in (("npc-monge", "Que a luz o proteja.", "Que a luz a proteja."),
                                  ("npc-arena", "Pronto para lutar?", "Pronta para lutar?")):
            for c, text in ((self.him, his), (self.her, hers)):
                with self.subTest(npc=npc_id, sex=c.sex):
                    shown = w.do_interact(c, world_kit.Conn(),
                                          self.near(c, npc_id))[0]["interaction"]
                    self.assertEqual((shown["greeting"], shown["text"]), (text, text))
                    self.assertEqual(set(catalog[key(text)]), {"pt-BR", "en", "es"})
        # The guide's conversation, in the asked language.
        for c, body in ((self.him, "¡Bienvenido a Orvek! ¿Qué quieres saber?"),
                        (self.her, "¡Bienvenida a Orvek! ¿Qué quieres saber?")):
            talk = w.do_interact(c, None, dict(self.near(c, "npc-guia"), language="es"))[0]
            self.assertEqual(talk["genesis"]["body"], body)

    def test_the_welcome_and_the_broadcast_fit_the_players_sex(self):
        w = self.world
        feature = bundle("feature.json")
        for c, key in ((self.him, None), (self.her, "main.event.welcome.female")):
            with self.subTest(c.sex):
                w.welcome(c)
                event = w.view(c, [])["events"][-1]
                self.assertEqual(event.get("messageKey"), key)
                if key is None:
                    self.assertEqual(event["text"], feature["main.event.welcome"]["pt-BR"])
                else:
                    self.assertEqual(event["messageArgs"], [])
                    self.assertEqual(event["text"], feature[key]["pt-BR"])
                    self.assertTrue(feature[key]["pt-BR"].startswith("Bem-vinda"))
                    self.assertTrue(feature[key]["es"].startswith("Bienvenida"))
                c.language = "es"
                w.broadcast(c)
                self.assertIn("Bienvenid" + ("a" if c.sex == "female" else "o"),
                              w.view(c, [])["events"][-1]["text"])


class Arena(unittest.TestCase):
    def setUp(self):
        self.clock = Clock(self)
        self.world = w = quiet_world()
        w.content = type("Content", (), {"terrain_key": "t"})()  # for view()
        w.cells = {(8, x, y): (True, False, False, 0) for x in range(8, 16) for y in range(8, 16)}
        self.c = c = w.add_character("orvek", "Ana", "guerreiro", "female", {})
        master = w.npcs["npc-arena"]
        c.floor, c.x, c.y = master["floor"], master["x"] - 2, master["y"]
        self.conn = world_kit.Conn()
        w.online[c.id] = self.conn

    def arena(self):
        self.world.arena_clock(self.c, self.conn)
        return self.conn.arena_view["arena"]

    def join(self):
        self.world.do_arena(self.c, self.conn, {"entityId": "npc-arena", "operation": "join"})

    def test_the_duel_starts_out_of_the_queue_and_is_won_against_the_rival(self):
        w, c = self.world, self.c
        self.join()
        queued = self.arena()
        self.assertEqual((queued["registered"], queued["position"], queued["queue"]), (True, 1, 1))
        self.assertEqual(queued["duel"]["startsInMs"], local_world.ARENA_START_MS)
        self.clock.advance(local_world.ARENA_START_MS)
        running = self.arena()
        self.assertEqual((running["registered"], running["queue"]), (False, 0))
        self.assertNotIn("position", running)
        self.assertEqual((running["duel"]["startsInMs"], running["duel"]["endsInMs"]),
                         (0, local_world.ARENA_DUEL_MS))
        # Its rival stands beside the character, and a new queue waits.
        rival = next(e for e in w.view(c, [])["entities"] if e.get("name") == "Rival")
        self.assertEqual(max(abs(rival["x"] - c.x), abs(rival["y"] - c.y)), 1)
        with self.assertRaises(local_world.Failure) as refused:
            self.join()
        self.assertEqual(refused.exception.name, "arena_dueling")
        # Fought, the rival falls, the duel is won and over.
        w.do_attack(c, None, {"targetId": rival["id"]})
        for _ in range(local_world.ARENA_RIVAL_HP // local_world.ARENA_HIT):
            self.clock.advance(local_world.HIT_MS)
            w.fight(c)
        over = self.arena()
        self.assertEqual((over["registered"], over["queue"]), (False, 0))
        self.assertNotIn("duel", over)
        self.assertNotIn(rival["id"], [e["id"] for e in w.view(c, [])["entities"]])
        self.assertEqual((c.events[-1]["text"].name, c.events[-1]["feedback"]),
                         ("arena_won", {"error": False}))

    def test_the_rival_looks_its_class_fights_back_and_can_win(self):
        w = self.world
        for class_id in ("mago", "arqueiro"):
            with self.subTest(class_id):
                c = w.add_character("orvek", "Lia", class_id, "female", {})
                c.floor, c.x, c.y = self.c.floor, self.c.x, self.c.y + 2
                conn = world_kit.Conn()
                w.online[c.id] = conn
                w.do_arena(c, conn, {"entityId": "npc-arena", "operation": "join"})
                self.clock.advance(local_world.ARENA_START_MS)
                w.arena_clock(c, conn)
                rival = w.characters["rival-" + c.id]
                row = next(e for e in w.view(c, [])["entities"] if e["id"] == "p-" + rival.id)
                self.assertEqual((row["classId"], row["wardrobe"]),
                                 (class_id, w.class_look(class_id)))
                self.assertNotEqual(w.class_look(class_id), w.class_look("guerreiro"))
                # Left standing, the character is struck once a turn until it
                # has lost; the duel kills no one.
                full, struck = c.hp, []
                while conn.duel is not None and len(struck) < 100:
                    self.clock.advance(local_world.ARENA_RIVAL_HIT_MS)
                    w.arena_clock(c, conn)
                    struck.append(c.hp)
                self.assertEqual(struck[0], full - local_world.ARENA_HIT)
                self.assertEqual(c.hp, 1)
                self.assertEqual(c.events[-1]["text"].name, "arena_lost")
                self.assertEqual([a - b for a, b in zip([full] + struck, struck[:-1])],
                                 [local_world.ARENA_HIT] * (len(struck) - 1))
                # Each blow is a combat event of the rival's that the player sees.
                self.assertEqual(w.combat_log[-1][1]["sourceId"], rival.id)
                self.assertNotIn(rival.id, w.characters)

    def test_a_duel_whose_time_runs_out_is_a_draw(self):
        self.join()
        self.clock.advance(local_world.ARENA_START_MS)
        self.arena()
        self.clock.advance(local_world.ARENA_DUEL_MS)
        self.assertNotIn("duel", self.arena())
        self.assertEqual(self.c.events[-1]["text"].name, "arena_draw")
        self.assertEqual([cid for cid in self.world.characters if cid.startswith("rival-")], [])
        # Leaving a queue, or being in none, is as before.
        self.join()
        self.world.do_arena(self.c, self.conn, {"entityId": "npc-arena", "operation": "leave"})
        self.assertEqual(self.arena()["registered"], False)


class RealMoney(unittest.TestCase):
    def test_a_claim_credits_what_was_bought_and_the_vip_points_follow(self):
        with tempfile.TemporaryDirectory(prefix="orvek-world-") as folder:
            with World(folder=folder) as w:
                h = demo_headers(w)
                self.assertEqual(post(w, "/api/game/start", {"characterId": "c1"}, h)[0], 200)

                def shop(body):
                    status, answer = post(w, "/api/game/shop", body, h)
                    self.assertEqual(status, 200, answer)
                    return answer

                def balance():
                    g = Game(w, post(w, "/api/game/ticket", {}, h)[1]["ticket"])
                    try:
                        # One step left: the box seller within reach.
                        g.act({"type": "walkStep", "dx": -1, "dy": 0, "fromX": 10, "fromY": 10,
                               "floor": 7})
                        reply = g.act({"type": "interact", "entityId": "npc-caixas"})
                        return reply["feature"]["data"]["balance"]
                    finally:
                        g.close()

                start = balance()
                self.assertEqual(start, 25 * 1000000)
                self.assertEqual(shop({"operation": "list"})["vipPoints"], 0)
                for item in ("od-1000", "name-change"):
                    order = shop({"operation": "create", "item": item,
                                  "foreign": False})["url"].rsplit("/", 1)[1]
                    self.assertEqual(w.request("GET", "/pay/" + order)[0], 200)
                    self.assertEqual(shop({"operation": "claim", "order": order}), {"paid": True})
                # The box seller shows the 1000 OD bought; the points are a
                # tenth of the cents paid (12,50 and 9,90 reais).
                self.assertEqual(balance(), start + 1000 * 1000000)
                vip = shop({"operation": "list"})
                self.assertEqual((vip["vipLevel"], vip["vipPoints"], vip["vipNextPoints"]),
                                 (2, 125 + 99, 250))
                claims = [e for e in w.log() if e.get("path") == "/api/game/shop" and
                          e.get("operation") == "claim"]
                self.assertEqual([e["balance"] for e in claims],
                                 [start + 1000 * 1000000] * 2)
            # The account keeps its points across a start of the world.
            with World(folder=folder) as w:
                h = demo_headers(w)
                self.assertEqual(post(w, "/api/game/start", {"characterId": "c1"}, h)[0], 200)
                self.assertEqual(post(w, "/api/game/shop", {"operation": "list"}, h)[1]
                                 ["vipPoints"], 224)


class Depot(unittest.TestCase):
    def setUp(self):
        self.world = quiet_world()
        self.c = self.world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        bank = self.world.npcs["npc-banco"]
        self.c.floor, self.c.x, self.c.y = bank["floor"], bank["x"], bank["y"] + 1

    def depot(self, **action):
        return self.world.do_depot(self.c, None, dict(action, entityId="npc-banco"))

    def stored(self, base):
        return next(r for r in self.world.depot_rows(self.c) if r.get("baseId") == base)

    def test_a_locked_row_goes_into_the_own_depot_and_comes_back_locked(self):
        w, c = self.world, self.c
        for how in ("deposit", "stow"):
            with self.subTest(how):
                row = w.take_item(c, "gema", 2)
                w.do_setItemDisposalLock(c, None, {"itemId": row["id"], "locked": True})
                if how == "deposit":
                    self.depot(operation="deposit",
                               items=[{"itemId": row["id"], "quantity": 2}])
                else:
                    w.do_depot(c, None, {"operation": "stow", "itemId": row["id"], "all": True})
                self.assertNotIn(row["id"], [r["id"] for r in c.inventory])
                kept = self.stored("gema")
                self.assertTrue(kept["disposalLocked"])
                self.depot(operation="withdraw", entry=kept["id"], quantity=kept["quantity"])
                back = next(r for r in c.inventory if r["id"] == kept["id"])
                self.assertTrue(back["disposalLocked"])
                c.inventory.remove(back)
        # The lock still keeps it from being sold or dropped.
        back = w.take_item(c, "gema", 1)
        w.do_setItemDisposalLock(c, None, {"itemId": back["id"], "locked": True})
        with self.assertRaises(local_world.Failure) as refused:
            w.do_drop(c, None, {"itemId": back["id"], "quantity": 1})
        self.assertEqual(refused.exception.name, "disposal_locked")

    def test_a_row_leaving_the_depot_is_the_row_it_was(self):
        c = self.c
        potions = self.stored("pocao_vida")
        whole = {k: v for k, v in potions.items()}
        # A part of the stack, then the rest: both rows are the stored one's,
        # stackable as the catalogue's potion is, only their place added.
        for quantity in (2, potions["quantity"] - 2):
            self.depot(operation="withdraw", entry=potions["id"], quantity=quantity)
            taken = c.inventory[-1]
            self.assertEqual({k: v for k, v in taken.items()
                              if k not in ("id", "quantity", "container", "index")},
                             {k: v for k, v in whole.items() if k not in ("id", "quantity")})
            self.assertIs(taken["stackable"], True)
            self.assertEqual((taken["quantity"], taken["container"]),
                             (quantity, local_world.MAIN_BAG))
        self.assertEqual(taken["id"], whole["id"])
        # Stored and taken again, a stack says it is one each time.
        self.depot(operation="deposit", items=[{"itemId": taken["id"], "quantity": 1}])
        again = self.stored("pocao_vida")
        self.depot(operation="withdraw", entry=again["id"], quantity=1)
        self.assertIs(c.inventory[-1]["stackable"], True)


class Party(unittest.TestCase):
    """Two characters meeting: an invitation is asked, and only an accept joins."""

    def setUp(self):
        two_players(self)

    def invites(self, c):
        return self.world.view(c, [])["partyInvites"]

    def texts(self, c, language="pt-BR"):
        return [self.world.localized(e, language)["text"] for e in c.events]

    def test_an_invitation_waits_for_the_answer_and_only_an_accept_joins(self):
        w, ana, caio = self.world, self.ana, self.caio
        invite = {"targetId": "p-" + caio.id}
        w.do_partyInvite(ana, None, invite)
        self.assertEqual((ana.team, caio.team), ("", ""))
        self.assertEqual(self.texts(ana)[-1], "Convite enviado para Caio.")
        [waiting] = self.invites(caio)
        self.assertEqual((waiting["id"], waiting["name"]), ("p-" + ana.id, "Ana"))
        self.assertEqual(waiting["expiresAt"],
                         round(w.world_seconds() + local_world.PARTY_INVITE_S, 3))
        # Declined: no party, and Ana is told by whom.
        w.do_partyDecline(caio, None, {})
        self.assertEqual((ana.team, caio.team, self.invites(caio)), ("", "", []))
        self.assertEqual(self.texts(ana)[-1], "Caio recusou o convite de grupo.")
        self.assertEqual(ana.events[-1]["feedback"], {"error": False})
        # Not answered in time: no party either.
        w.do_partyInvite(ana, None, invite)
        self.clock.advance(1000 * local_world.PARTY_INVITE_S)
        self.assertEqual(self.invites(caio), [])
        with self.assertRaises(local_world.Failure):
            w.do_partyAccept(caio, None, {})
        self.assertEqual((ana.team, caio.team), ("", ""))
        # Accepted: one party, led by Ana, and Caio is told whose it is.
        w.do_partyInvite(ana, None, invite)
        self.clock.advance(1000 * local_world.PARTY_INVITE_S - 1)
        w.do_partyAccept(caio, None, {})
        self.assertTrue(ana.team)
        self.assertEqual(caio.team, ana.team)
        self.assertEqual([m["name"] for m in w.view(caio, [])["party"]["members"]],
                         ["Ana", "Caio"])
        self.assertEqual(self.texts(caio)[-1], "Você entrou na equipe de Ana.")
        # An invitation whose sender is gone goes with it.
        ghost = w.add_character("orvek", "Ivo", "mago", "male", {})
        w.invite(ghost, ana, local_world.PARTY_INVITE_S)
        del w.characters[ghost.id]
        self.assertEqual(self.invites(ana), [])
        with self.assertRaises(local_world.Failure):
            w.do_partyAccept(ana, None, {})

    def test_a_scripted_player_answers_a_moment_later(self):
        w, ana = self.world, self.ana
        bruna = w.characters["bruna"]
        ana.floor, ana.x, ana.y = bruna.floor, bruna.x + 1, bruna.y
        w.do_partyInvite(ana, None, {"targetId": "p-bruna"})
        w.tick()
        self.assertEqual(bruna.team, "")
        self.clock.advance(local_world.PARTY_ANSWER_MS)
        w.tick()
        self.assertEqual((bruna.team, [m["name"] for m in w.party_status(ana)["members"]]),
                         (ana.team, ["Ana", "Bruna"]))
        # In a party already, she is invited by no one else.
        caio = self.caio
        caio.floor, caio.x, caio.y = bruna.floor, bruna.x - 1, bruna.y
        with self.assertRaises(local_world.Failure) as refused:
            w.do_partyInvite(caio, None, {"targetId": "p-bruna"})
        self.assertEqual(refused.exception.name, "party_other")
        self.clock.advance(local_world.PARTY_ANSWER_MS)
        w.tick()
        self.assertEqual((bruna.team, caio.team, bruna.invites), (ana.team, "", []))

    def test_members_are_told_who_joins_and_who_leaves(self):
        w, ana, caio = self.world, self.ana, self.caio
        ivo = w.add_character("orvek", "Ivo", "arqueiro", "male", {})
        ivo.invites.clear()
        w.online[ivo.id] = object()
        steps = [
            # (who acts, the action, {character: the last text it reads});
            # the texts the client translates come in the world's words.
            (ana, lambda: w.do_partyInvite(ana, None, {"targetId": "p-" + caio.id}), {}),
            (caio, lambda: w.do_partyAccept(caio, None, {}),
             {ana: "Caio joined the party.", caio: "Você entrou na equipe de Ana."}),
            (ana, lambda: w.do_partyInvite(ana, None, {"targetId": "p-" + ivo.id}), {}),
            (ivo, lambda: w.do_partyAccept(ivo, None, {}),
             {ana: "Ivo joined the party.", caio: "Ivo joined the party.",
              ivo: "Você entrou na equipe de Ana."}),
            (caio, lambda: w.do_partyLeave(caio, None, {}),
             {ana: "Caio left the party.", ivo: "Caio left the party.",
              caio: "Você saiu da equipe."}),
            # The last two: the one who stays alone is told, and the party ends.
            (ivo, lambda: w.do_partyLeave(ivo, None, {}),
             {ana: "Ivo left the party.", ivo: "Você saiu da equipe."}),
        ]
        heard = {c: len(c.events) for c in (ana, caio, ivo)}
        for actor, run, told in steps:
            for c in (ana, caio, ivo):
                c.language = "en"
            run()
            for c in (ana, caio, ivo):
                new = self.texts(c, "en")[heard[c]:]
                # Each is a notice, not only a line of the events log.
                self.assertTrue(all("feedback" in e for e in list(c.events)[heard[c]:]), c.name)
                heard[c] = len(c.events)
                if actor is not ana or c is not ana:  # the inviter's own "sent"
                    self.assertEqual(new[-1:], [told[c]] if c in told else [],
                                     (actor.name, c.name))
        self.assertEqual((ana.team, caio.team, ivo.team), ("", "", ""))



class TradeBetweenPlayers(unittest.TestCase):
    """Two real players trade: the one asked answers, both boards open, both
    confirm, and a trade ended midway hands nothing over."""

    def setUp(self):
        two_players(self)
        self.ana.gold, self.caio.gold = 100, 50
        self.potions = self.world.take_item(self.ana, "pocao_vida", 5)
        self.sword = next(r for r in self.caio.inventory
                          if not r.get("equipped") and r["baseId"] != local_world.UPGRADE_RUNE)
        for c in (self.ana, self.caio):
            c.language = "en"

    def trade(self, c):
        return self.world.view(c, []).get("trade")

    def act(self, c, kind, **body):
        getattr(self.world, "do_" + kind)(c, None, body)

    def told(self, c):
        return [self.world.localized(e, "en")["text"] for e in c.events]

    def goods(self, c):
        return (c.gold, json.dumps(sorted(c.inventory, key=lambda r: r["id"]), sort_keys=True))

    def test_a_request_is_answered_and_both_confirmations_swap_the_goods(self):
        w, ana, caio = self.world, self.ana, self.caio
        self.act(ana, "tradeRequest", targetId="p-" + caio.id)
        self.assertEqual([(self.trade(c)["state"], self.trade(c)["partner"]["name"])
                          for c in (ana, caio)], [("waiting", "Caio"), ("invited", "Ana")])
        self.act(caio, "tradeAccept")
        self.assertEqual([self.trade(c)["state"] for c in (ana, caio)], ["open", "open"])
        self.act(ana, "tradeOffer", items=[{"id": self.potions["id"], "quantity": 2}], gold=30)
        self.act(caio, "tradeOffer", items=[{"id": self.sword["id"], "quantity": 1}], gold=10)
        self.act(ana, "tradeConfirm")
        # Each board shows both sides, and the other's confirmation.
        seen = self.trade(caio)
        self.assertEqual([(r["baseId"], r["quantity"]) for r in seen["theirs"]["items"]],
                         [("pocao_vida", 2)])
        self.assertEqual((seen["theirs"]["gold"], seen["theirs"]["confirmed"],
                          seen["mine"]["confirmed"]), (30, True, False))
        self.assertEqual([r["baseId"] for r in self.trade(ana)["theirs"]["items"]],
                         [self.sword["baseId"]])
        # A new offer clears both confirmations: one more is not the second.
        self.act(caio, "tradeOffer", items=[{"id": self.sword["id"], "quantity": 1}], gold=5)
        self.assertEqual([self.trade(ana)[s]["confirmed"] for s in ("mine", "theirs")],
                         [False, False])
        self.act(caio, "tradeConfirm")
        self.assertIsNotNone(self.trade(ana))
        self.act(ana, "tradeConfirm")
        self.assertEqual([self.trade(c) for c in (ana, caio)], [None, None])
        self.assertEqual((ana.gold, caio.gold), (100 - 30 + 5, 50 - 5 + 30))
        self.assertEqual(self.potions["quantity"], 3)
        self.assertEqual(sum(r["quantity"] for r in caio.inventory
                             if r["baseId"] == "pocao_vida"), 2)
        # The sword arrives as it was, in Ana's bag, under an id of its own.
        self.assertNotIn(self.sword["id"], [r["id"] for r in caio.inventory])
        arrived = next(r for r in ana.inventory if r["baseId"] == self.sword["baseId"])
        self.assertEqual(arrived["container"], local_world.MAIN_BAG)
        self.assertEqual(len({r["id"] for r in ana.inventory}), len(ana.inventory))
        for c, got in ((ana, [(self.sword["baseId"], 1)]), (caio, [("pocao_vida", 2)])):
            event = w.localized(c.events[-1], "en")
            self.assertEqual(event["text"], "Trade completed.")
            self.assertEqual([(i["baseId"], i["count"])
                              for i in event["feedback"]["itemReceipt"]["items"]], got)

    def test_a_trade_ended_midway_hands_nothing_over_and_the_other_is_told(self):
        ana, caio = self.ana, self.caio
        cases = [
            # (how far it went, who ends it, how, what the other reads)
            ("asked", caio, "tradeDecline", "Caio declined the trade."),
            ("asked", ana, "tradeCancel", "Ana cancelled the trade."),
            ("confirmed", caio, "tradeCancel", "Caio cancelled the trade."),
            ("confirmed", ana, "tradeCancel", "Ana cancelled the trade."),
        ]
        for stage, who, how, text in cases:
            before = [self.goods(c) for c in (ana, caio)]
            self.act(ana, "tradeRequest", targetId="p-" + caio.id)
            if stage == "confirmed":
                self.act(caio, "tradeAccept")
                self.act(ana, "tradeOffer", items=[{"id": self.potions["id"], "quantity": 5}],
                         gold=100)
                self.act(caio, "tradeOffer", items=[{"id": self.sword["id"], "quantity": 1}],
                         gold=50)
                self.act(ana, "tradeConfirm")
            self.act(who, how)
            other = caio if who is ana else ana
            self.assertEqual([self.trade(c) for c in (ana, caio)], [None, None], (stage, how))
            self.assertEqual([self.goods(c) for c in (ana, caio)], before, (stage, how))
            self.assertEqual(self.told(other)[-1], text)
            # A notice, in the player's words.
            self.assertEqual(other.events[-1]["feedback"], {"error": False})

    def test_one_already_trading_is_busy_and_asking_back_accepts(self):
        w, ana, caio = self.world, self.ana, self.caio
        ivo = w.add_character("orvek", "Ivo", "arqueiro", "male", {})
        w.online[ivo.id] = object()
        self.act(ana, "tradeRequest", targetId="p-" + caio.id)
        for asker, asked in ((ivo, ana), (ivo, caio), (ana, caio)):
            with self.assertRaises(local_world.Failure) as refused:
                self.act(asker, "tradeRequest", targetId="p-" + asked.id)
            self.assertEqual(refused.exception.name, "busy")
        self.assertIsNone(self.trade(ivo))
        # Caio asks Ana back: that is his answer.
        self.act(caio, "tradeRequest", targetId="p-" + ana.id)
        self.assertEqual([self.trade(c)["state"] for c in (ana, caio)], ["open", "open"])
        # Only the one asked accepts.
        self.act(ana, "tradeCancel")
        self.act(ana, "tradeRequest", targetId="p-" + caio.id)
        with self.assertRaises(local_world.Failure):
            self.act(ana, "tradeAccept")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False, allow_abbrev=False)
    parser.add_argument("--keys")
    options, rest = parser.parse_known_args()
    world_kit.KEYS = options.keys
    unittest.main(argv=sys.argv[:1] + rest)
