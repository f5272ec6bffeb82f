"""Walking: the ground, paths, steps, chasing, the respawn and regeneration."""

from collections import deque

from .common import BASIC_REACH, CHASE_TILES, Failure, MANA_REGEN, now_ms, REGEN_MS, TRAP


class MovementPart:
    """World's part for movement; world.py composes it."""

    def spawn_monster(self, spawn):
        kind = self.kinds[spawn["monsterId"]]
        self.monsters[spawn["id"]] = {"spawn": spawn, "x": spawn["x"], "y": spawn["y"],
                                      "floor": spawn["floor"], "hp": kind["maxHp"],
                                      "maxHp": kind["maxHp"]}

    # Ground -----------------------------------------------------------------

    def occupied(self, floor, x, y, mover=None):
        if self.standing is not None:
            if (floor, x, y) in self.standing:
                return True
        elif any(n["floor"] == floor and (n["x"], n["y"]) == (x, y)
                 for n in self.npcs.values()) or \
                any(m["floor"] == floor and (m["x"], m["y"]) == (x, y)
                    for m in self.monsters.values()):
            return True
        return any(c is not mover and c.floor == floor and (c.x, c.y) == (x, y)
                   for c in (self.characters[cid] for cid in self.online))

    def walkable(self, floor, x, y, mover=None):
        cell = self.cells.get((floor, x, y))
        return cell is not None and not cell[1] and not self.occupied(floor, x, y, mover)

    def stair(self, floor, x, y):
        return next((s for s in self.data["stairs"]
                     if (s["floor"], s["x"], s["y"]) == (floor, x, y)), None)

    def route(self, c, goal):
        """The 4-way shortest path to `goal` (excluded: stairs on the way)."""
        return self.route_to(c, lambda cell: cell == goal)

    def route_beside(self, c, x, y, reach=1):
        """The 4-way shortest path to a cell within `reach` of (x, y), diagonals
        included, that is not a stair, within CHASE_TILES steps."""
        return self.route_to(c, lambda cell: max(abs(cell[0] - x), abs(cell[1] - y)) <= reach
                             and not self.stair(c.floor, *cell), CHASE_TILES)

    @staticmethod
    def basic_reach(c):
        """The cells the character's basic attack reaches."""
        return BASIC_REACH.get(c.class_id, 1)

    def route_to(self, c, arrived, reach=None):
        """The 4-way shortest path to the nearest cell where `arrived` holds,
        through at most 4096 cells within `reach` steps of the character (any
        when None), passing no stair on the way; None when there is none."""
        start = (c.x, c.y)
        seen = {start: None}
        queue = deque([start])
        end = None
        limit = 4096
        while queue and limit > 0:
            limit -= 1
            here = queue.popleft()
            if arrived(here):
                end = here
                break
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                there = (here[0] + dx, here[1] + dy)
                if there in seen or not self.walkable(c.floor, there[0], there[1], c):
                    continue
                if reach is not None and abs(there[0] - c.x) + abs(there[1] - c.y) > reach:
                    continue
                if not arrived(there) and self.stair(c.floor, *there):
                    continue
                seen[there] = here
                queue.append(there)
        if end is None:
            return None
        path = deque()
        while end != start:
            path.appendleft(end)
            end = seen[end]
        return path

    def chase(self, c):
        """With chase mode on, the character walks up to the monster it
        attacked, again whenever the monster has moved away from where its
        path ends, until the player walks on its own."""
        m = self.monsters.get(c.target)
        if m is None or m["floor"] != c.floor or c.hp <= 0 or self.war_locked(c):
            return
        end = c.path[-1] if c.path else (c.x, c.y)
        reach = self.basic_reach(c)
        if max(abs(m["x"] - end[0]), abs(m["y"] - end[1])) <= reach:
            return
        path = self.route_beside(c, m["x"], m["y"], reach)
        if path is not None:
            c.path = path
            c.next = path[0] if path else (c.x, c.y)

    def step(self, c, x, y):
        """Moves one tile (already checked); returns True on a floor change."""
        t = now_ms()
        # Compass names as the client reads them: "L" east, "O" west.
        c.direction = "L" if x > c.x else "O" if x < c.x else "S" if y > c.y else "N"
        c.prev = (c.x, c.y)
        c.x, c.y = x, y
        c.move_sequence += 1
        c.move_started = t
        stair = self.stair(c.floor, x, y)
        if stair:
            to = stair["to"]
            c.floor, c.x, c.y = to["floor"], to["x"], to["y"]
            c.prev = (c.x, c.y)
            c.path.clear()
            self.log.write("event", event="floor", character=c.id, floor=c.floor)
        c.next = c.path[0] if c.path else (c.x, c.y)
        if (c.floor, c.x, c.y) == TRAP and c.hp > 0:
            c.hp = 0
            c.path.clear()
            self.log.write("event", event="trap", character=c.id)
        return stair is not None

    def do_respawn(self, c, conn, a):
        """Back to life at the spawn with full health; a living character is
        refused, and so is one at war (the war brings it back by itself)."""
        if c.hp > 0 or c.gvg is not None:
            raise Failure("bad_request")
        spawn = self.data["spawn"]
        floor = c.floor
        c.hp = c.max_hp
        c.path.clear()
        c.x, c.y, c.floor = spawn["x"], spawn["y"], spawn["floor"]
        c.prev = c.next = (c.x, c.y)
        self.log.write("event", event="respawn", character=c.id)
        return {}, floor != c.floor

    def do_walkStep(self, c, conn, a):
        dx, dy = a.get("dx"), a.get("dy")
        accepted = (isinstance(dx, int) and isinstance(dy, int) and abs(dx) + abs(dy) == 1
                    and a.get("fromX") == c.x and a.get("fromY") == c.y
                    and a.get("floor") == c.floor
                    and not self.war_locked(c) and c.hp > 0
                    and self.walkable(c.floor, c.x + dx, c.y + dy, c))
        changed = False
        if accepted:
            c.path.clear()
            # A step of the player's own leaves the chase until the next attack.
            c.chasing = False
            changed = self.step(c, c.x + dx, c.y + dy)
        conn.walk_results.append({"id": conn.current_id, "accepted": bool(accepted), "x": c.x,
                                  "y": c.y, "floor": c.floor})
        conn.note = {"accepted": bool(accepted), "x": c.x, "y": c.y, "floor": c.floor}
        return {}, changed

    def do_move(self, c, conn, a):
        x, y = a.get("x"), a.get("y")
        if not isinstance(x, int) or not isinstance(y, int) or self.war_locked(c) or c.hp <= 0:
            raise Failure("bad_request")
        path = self.route(c, (x, y))
        if path is None:
            raise Failure("no_path")
        c.chasing = False
        c.path = path
        c.next = path[0] if path else (c.x, c.y)

    def do_stop(self, c, conn, a):
        c.path.clear()
        c.target = ""

    # Time -------------------------------------------------------------------

    @staticmethod
    def arrive(c):
        """A character coming online: its regeneration clock starts again, so
        that the time it was away gives it nothing."""
        c.regen_at = None

    def regenerate(self, c, t):
        """A second's health and mana for a living character out of battle,
        each whole second since the last; the fallen and the fighting regain
        nothing."""
        if c.hp <= 0 or (t - self.epoch_ms) / 1000.0 < c.battle_until:
            c.regen_at = t + REGEN_MS
            return
        if c.regen_at is None or t - c.regen_at > 60 * REGEN_MS:
            c.regen_at = t + REGEN_MS  # a character just online starts its clock
            return
        if t < c.regen_at:
            return
        seconds = 1 + int((t - c.regen_at) // REGEN_MS)
        c.regen_at += seconds * REGEN_MS
        hp = 1 + max(0, int(self.gear(c, "hpRegen")))
        mp = MANA_REGEN + max(0, int(self.gear(c, "manaRegen")))
        c.hp = min(c.max_hp, c.hp + seconds * hp)
        c.mp = min(c.max_mp, c.mp + seconds * mp)
