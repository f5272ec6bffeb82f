#!/usr/bin/python3
"""The local world's scripted crowd: players and monsters around the spawn.

usage: world_crowd_test.py [--keys KEYDIR] [unittest arguments]
"""
import time

from world_kit import World, WorldCase
import world_kit


class Crowd(WorldCase):
    """The crowd options and how the crowd walks."""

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

    def test_a_spread_crowd_stands_apart_and_steps_beside_its_cells(self):
        import local_world

        world = self.quiet_world()
        spawn = world.data["spawn"]
        f, x, y = spawn["floor"], spawn["x"], spawn["y"]
        world.monsters.clear()
        world.npcs.clear()
        world.cells = {(f, x + dx, y + dy): (True, False, False, False)
                       for dx in range(-6, 7) for dy in range(-6, 7)}
        # A blocked cell of the grid, and one whose neighbour below is.
        world.cells[(f, x + 3, y)] = (True, True, False, False)
        world.cells[(f, x - 3, y + 1)] = (True, True, False, False)
        local_world.add_crowd(world, 5, spacing=3)
        self.assertEqual([(i, home, there) for i, home, there in world.crowd], [
            ("crowd-p1", (x, y - 3), (x, y - 2)), ("crowd-p2", (x - 3, y), (x - 3, y - 1)),
            ("crowd-p3", (x, y + 3), (x, y + 4)), ("crowd-m1", (x, y - 6), (x, y - 5)),
            ("crowd-m2", (x - 3, y - 3), (x - 3, y - 2))])
        # A player's fox stands on its other cell.
        self.assertEqual(world.characters["crowd-p2"].prev, (x - 3, y - 1))
        for turn in range(local_world.CROWD_PACE):
            local_world.crowd_turn(world, turn)
        self.assertEqual((world.characters["crowd-p2"].x, world.characters["crowd-p2"].y),
                         (x - 3, y - 1))
        self.assertEqual((world.monsters["crowd-m1"]["x"], world.monsters["crowd-m1"]["y"]),
                         (x, y - 5))

        # A count past the free cells of the grid: one to each (the 25 of
        # the grid but the spawn and the blocked one).
        world = self.quiet_world()
        world.monsters.clear()
        world.npcs.clear()
        world.cells = {(f, x + dx, y + dy): (True, False, False, False)
                       for dx in range(-6, 7) for dy in range(-6, 7)}
        world.cells[(f, x + 3, y)] = (True, True, False, False)
        local_world.add_crowd(world, 1000, spacing=3)
        homes = [home for _, home, _ in world.crowd]
        self.assertEqual(len(homes), 23)
        self.assertEqual(len(set(homes)), 23)
        self.assertEqual(len({there for _, _, there in world.crowd}), 23)

    def test_a_spread_crowd_on_the_command_line(self):
        with World("--crowd", "30", "--crowd-spacing", "4") as w:
            sock, reader = w.game(w.ticket())
            state = reader.read_frame(5)[1]["state"]
            sock.close()
        me = state["player"]
        crowd = [e for e in state["entities"] if e["id"].startswith(("crowd-m", "p-crowd-p"))]
        self.assertEqual(len(crowd), 30)
        self.assertEqual(len({(e["x"], e["y"]) for e in crowd}), 30)
        # Each on its cell of the grid or on one beside it.
        for e in crowd:
            self.assertIn(((e["x"] - me["x"]) % 4, (e["y"] - me["y"]) % 4),
                          {(0, 0), (1, 0), (3, 0), (0, 1), (0, 3)}, e)

    def test_the_crowd_spacing_needs_a_count(self):
        import contextlib
        import io
        import local_world

        for options, told in ((["--crowd-spacing", "3"], "only with --crowd N"),
                              (["--crowd", "--crowd-spacing", "3"], "only with --crowd N"),
                              (["--crowd", "10", "--crowd-spacing", "1"], "out of range")):
            stderr = io.StringIO()
            with self.assertRaises(SystemExit) as refused, contextlib.redirect_stderr(stderr):
                local_world.main(["serve", "/nonexistent", *options])
            self.assertEqual(refused.exception.code, 2, options)
            self.assertIn("argument --crowd-spacing: " + told, stderr.getvalue())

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


if __name__ == "__main__":
    world_kit.main()
