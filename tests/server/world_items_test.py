#!/usr/bin/python3
"""The local world's items: the bag, its cells and the load, moving and
equipping, upgrades, the item card's actions, the character's sheet, skills,
titles and looks, and rows locked against disposal.

usage: world_items_test.py [--keys KEYDIR] [unittest arguments]
"""


from world_kit import World, WorldCase, Quiet, Conn, answer
import world_kit


class Inventory(WorldCase):
    """The player's bag, equipment and load as the inventory window reads them."""

    def test_the_worn_bag_its_cells_and_the_load(self):
        import local_world
        world = local_world.World(Quiet())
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
        world = local_world.World(Quiet())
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

    def test_upgrades_use_the_rune_and_draw_the_same_way_each_run(self):
        import local_world

        def run():
            world = local_world.World(Quiet())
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
        world = local_world.World(Quiet())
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
        world = local_world.World(Quiet())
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
        world = local_world.World(Quiet())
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

    def test_rune_crafting_needs_the_material_and_a_recipe(self):
        with World() as w:
            sock, reader = w.game(w.ticket())
            epoch = reader.read_frame(5)[1]["epoch"]
            reply = answer(sock, reader, epoch, 1, {"type": "craftRune", "itemId": "pedra",
                                                    "runeId": "r1"})
            self.assertEqual(reply["error"], "Você não tem este item.")
            sock.close()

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


class Sheet(WorldCase):
    """The character's sheet, skills, god slots, titles and looks."""

    def test_skill_upgrades_spend_the_points_of_the_class_skills(self):
        with World() as w:
            sock, reader = w.game(w.ticket())
            first = reader.read_frame(5)[1]
            self.assertEqual((first["state"]["player"]["skillPoints"],
                              first["state"]["player"]["skillRanks"]), (2, {}))
            replies = {}
            for n, skill in enumerate(("golpe_firme", "bola_de_fogo", "golpe_firme",
                                       "golpe_firme"), 1):
                replies[n] = answer(sock, reader, first["epoch"], n,
                                    {"type": "upgradeSkill", "skillId": skill})
            # Another class's skill and a third point are refused.
            self.assertEqual([("error" in replies[n]) for n in (1, 2, 3, 4)],
                             [False, True, False, True])
            player = replies[3]["state"]["player"]
            self.assertEqual((player["skillPoints"], player["skillRanks"]),
                             (0, {"golpe_firme": 3}))
            sock.close()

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


class Disposal(WorldCase):
    """A row locked against disposal stays with its owner: every way of
    parting with it is refused with the world's text, and works once it is
    unlocked."""

    def test_a_locked_row_is_neither_sold_traded_nor_dropped(self):
        import local_world
        world = local_world.World(Quiet())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        dealer = world.npcs["npc-mercador"]

        def near(npc):
            c.floor, c.x, c.y = npc["floor"], npc["x"] + 1, npc["y"]

        def trade(a):
            world.trades.pop(c.id, None)
            world.start_trade(c, world.characters["bruna"], "open")
            world.do_tradeOffer(c, Conn(), a)
        potion = lambda: next((r for r in c.inventory if r["baseId"] == "pocao_vida"), None)
        cases = [
            ("sell", lambda: near(dealer), lambda i: world.do_sell(
                c, Conn(), {"entityId": dealer["id"], "itemId": i, "quantity": 1})),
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


if __name__ == "__main__":
    world_kit.main()
