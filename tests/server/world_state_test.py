#!/usr/bin/python3
"""The local world's state and what it keeps: the state frame and its deltas,
the kept file across starts, and the world's data (pictures, texts, terrain,
floors) as tools/make-world writes it.

usage: world_state_test.py [--keys KEYDIR] [unittest arguments]
"""
import base64
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unicodedata

from world_kit import HERE, ROOT, World, WorldCase, answer, keys_folder
import world_kit


# The content folders of tools/make-skin.
SKIN_FOLDERS = ("hud-royal", "reference-ui-v3", "hud-cartoon", "hud-reference", "hud-actions",
                "status-icons", "hud-sky", "class-attack-weapons", "item-tooltip-v2", "item-stats",
                "equipment", "menu", "loot-ui-v1")

# What tools/make-world-art writes into the local world besides its tileset.
WORLD_ART_FOLDERS = ("characters", "skills", "monsters", "npcs", "items", "progression", "plunder",
                     "classic", "overhead", "topdown-fx")

class State(WorldCase):
    """The state frame, its deltas, and what a world keeps across starts."""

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
                reply = answer(sock, reader, epoch, 1, {"type": "chaseMode", "enabled": True})
                self.assertTrue(reply["state"]["player"]["chaseMode"])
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


class WorldData(WorldCase):
    """The world's data: its pictures, texts, terrain and floors."""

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
    world_kit.main()
