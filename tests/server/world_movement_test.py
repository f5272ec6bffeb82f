#!/usr/bin/python3
"""The local world's movement and combat: following a monster, regeneration,
the trap and the respawn, skills and their events, reach and experience.

usage: world_movement_test.py [--keys KEYDIR] [unittest arguments]
"""


from world_kit import World, WorldCase, Quiet, answer, keys_folder, set_clock
import world_kit


class Movement(WorldCase):
    """Walking, following, regeneration, the trap and the respawn."""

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
                reply = answer(sock, reader, epoch, n, {"type": kind, "enabled": enabled})
                self.assertNotIn("error", reply)
                self.assertEqual(reply["state"]["player"][kind], enabled)
                # The PvP switch is told in a notice; follow shows on its button.
                told = [e["text"] for e in reply["state"].get("events", [])
                        if e["id"] not in seen and e.get("feedback") and
                        e["text"].startswith("PvP")]
                seen.update(e["id"] for e in reply["state"].get("events", []))
                said = {True: local_world.PVP_ON, False: local_world.PVP_OFF}[enabled]
                self.assertEqual(told, [said] if kind == "pvp" else [], kind)
            sock.close()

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

    def test_health_and_mana_come_back_each_second_and_a_spell_needs_its_mana(self):
        import local_world

        class Log:
            def write(self, *args, **kwargs):
                pass

        clock = [1000000.0]
        real = set_clock(lambda: clock[0])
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
            set_clock(real)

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


class Combat(WorldCase):
    """Skills, reach and the experience of a kill."""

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
                reply = answer(sock, reader, epoch, n, action)
                self.assertNotIn("error", reply)
                replies[n] = reply["state"]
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

    def test_a_kill_gives_the_experience_its_kind_shows(self):
        # The rat's card says 5 XP and the rat king's 250: a kill gives that,
        # with the party's shared bonus in a party, and levels as often as
        # the experience passes the next level.
        import local_world
        world = local_world.World(Quiet())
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


if __name__ == "__main__":
    world_kit.main()
