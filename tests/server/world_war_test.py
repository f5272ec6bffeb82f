#!/usr/bin/python3
"""The local world's guild war and arena.

usage: world_war_test.py [--keys KEYDIR] [unittest arguments]
"""
import json
import os

from world_kit import HERE, World, WorldCase, Actions, watch, set_clock
import world_kit


class War(WorldCase):
    """The herald, the war's overlay keys, and a death in the war."""

    def test_the_war_herald_asks_then_starts_a_war_whose_towers_fire_and_fall(self):
        with World() as w:
            sock, reader = w.game(w.ticket())
            first = reader.read_frame(5)[1]
            epoch = first["epoch"]
            self.assertNotIn("gvg", first["state"]["player"])
            player = dict(first["state"]["player"])

            def seen(kind, message):
                player.update(message.get("state", {}).get("player", {}))
            send = Actions(sock, reader, epoch, seen).act

            def until(test, seconds=8):
                return watch(reader, test, seconds, seen)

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

    def test_the_war_overlay_keys_cave_pings_result_and_end(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        clock = [1000000.0]
        real = set_clock(lambda: clock[0])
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
            set_clock(real)

    def test_a_war_death_counts_down_held_in_place_and_is_reborn_under_a_shield(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        # An open field around the character.
        world.cells = {(c.floor, c.x + dx, c.y + dy): (True, False, False, False)
                       for dx in range(-2, 3) for dy in range(-2, 3)}
        clock = [1000000.0]
        real = set_clock(lambda: clock[0])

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
            set_clock(real)


class Arena(WorldCase):
    """The arena's queue and duel."""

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

    def test_the_rival_comes_in_where_no_service_character_hides_it(self):
        # Wherever the player stands by the arena master, the rival's cell
        # and the cells around it hold no service character.
        for stand in ((13, 11), (14, 13), (13, 12), (15, 11)):
            lw, world, c, conn = self.near("npc-arena")
            world.cells = {(c.floor, x, y): (True, False, False, False)
                           for x in range(6, 22) for y in range(4, 20)}
            c.x, c.y = stand
            self.assertTrue(world.walkable(c.floor, c.x, c.y), stand)
            world.do_arena(c, conn, {"entityId": "npc-arena", "operation": "join"})
            conn.duel["starts"] = 0
            world.arena_clock(c, conn)
            rival = world.characters[conn.duel["rival"]]
            self.assertLessEqual(max(abs(rival.x - c.x), abs(rival.y - c.y)), 2, stand)
            self.assertEqual([n["id"] for n in world.npcs.values() if n["floor"] == c.floor and
                              max(abs(n["x"] - rival.x), abs(n["y"] - rival.y)) <= 1], [],
                             (stand, rival.x, rival.y))


if __name__ == "__main__":
    world_kit.main()
