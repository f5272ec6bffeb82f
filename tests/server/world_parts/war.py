"""The guild war and the arena's duel."""

import json

from .common import (ARENA_DUEL_MS, ARENA_HIT, ARENA_RIVAL, ARENA_RIVAL_HIT_MS, ARENA_RIVAL_HP,
    ARENA_START_MS, BASIC_FORM, CAVE_MS, Failure, HIT_MS, now_ms, PING_MS, RESULT_S, Said, STEP_MS,
    TOWER_MS, WAR_RESPAWN_S)
from .character import Character


class WarPart:
    """World's part for war; world.py composes it."""

    def war_answer(self, c, answer):
        """What the herald's conversation does: "join" starts the war with
        the character on side 0, "watch" lets it watch one, "leave" ends its
        part in the war; a step without an answer does nothing."""
        if answer in ("join", "watch") and c.gvg is None:
            self.start_war(c, 0 if answer == "join" else -1)
        elif answer == "leave" and c.gvg is not None:
            self.log.write("event", event="gvg.leave", character=c.id, war=c.gvg["id"])
            c.gvg = None
            c.gvg_reborn_at = None
            c.target = ""

    def do_guildPanel(self, c, conn, a):
        """The HUD's guild button: a character of this world is in no guild, so
        there is no panel to send, and the reply says why."""
        raise Failure("no_guild")

    # The guild war ------------------------------------------------------------

    def start_war(self, c, side=0):
        """The war of the meadow, the character on side 0 against side 1, or
        watching it (side -1). The players on its floor are told."""
        self.war_counter += 1
        war = json.loads(json.dumps(self.data["war"]))
        war["id"] = "war-%d" % self.war_counter
        war["side"] = side
        for s in war["structures"]:
            s.setdefault("shot", 0)
            s.setdefault("build", 0)
            s["target"] = "gvg-%s-%d" % (war["id"], s["slot"])
        c.gvg = war
        c.gvg_fired = {}
        c.gvg_pings = []
        c.gvg_cave_at = None
        t = now_ms()
        c.gvg_ends_at = t + 1000 * war["left"]
        c.gvg_shield_ends_at = t + 1000 * war["shield"]
        c.gvg_reborn_at = None
        war["respawn"] = 0
        c.target = ""
        self.log.write("event", event="gvg.start", character=c.id, war=war["id"], side=side)
        if side >= 0:
            for cid in self.online:
                other = self.characters.get(cid)
                if other is not None and other is not c and other.floor == c.floor:
                    self.event(other, type="gvg", text=Said("war_started", c.name),
                               feedback={"error": False})

    def structure(self, c, target):
        """The structure of the character's war that a target id names."""
        if c.gvg is None or not isinstance(target, str):
            return None
        return next((s for s in c.gvg["structures"] if s["target"] == target), None)

    def siege(self, c):
        """One turn against the structure the character attacks, when one is
        due: 10 hp per 1000 ms; at 0 it is a ruin. False when the target is no
        structure."""
        s = self.structure(c, c.target)
        if s is None:
            return False
        if s["hp"] <= 0 or s["kind"] == "ruin":
            c.target = ""
            return True
        if now_ms() - c.last_hit < HIT_MS:
            return True
        c.last_hit = now_ms()
        s["hp"] = max(0, s["hp"] - 10)
        if s["hp"] == 0:
            s["kind"] = "ruin"
            c.target = ""
            self.log.write("event", event="gvg.ruin", character=c.id, slot=s["slot"])
            self.war_result(c)
        return True

    def war_result(self, c):
        """The fall of an enemy tower wins the war for side 0."""
        war = c.gvg
        if war["phase"] == "result":
            return
        war["phase"] = "result"
        war["winner"] = 0
        war["medals"] = 12
        war["highlights"] = [c.name]
        war["teams"][1]["towers"] = max(0, war["teams"][1]["towers"] - 1)
        war["teams"][0]["score"] += 100
        c.gvg_ends_at = now_ms() + 1000 * RESULT_S

    def war_locked(self, c):
        """The war holds the character in place: its rebirth countdown runs."""
        return c.gvg is not None and c.gvg.get("respawn", 0) > 0

    def war_death(self, c, t):
        """A character at war does not wait for a "respawn": it falls, counts
        down "respawn" in its record while held in place, and is reborn where
        it fell with full health and a fresh shield."""
        war = c.gvg
        if c.hp <= 0 and c.gvg_reborn_at is None:
            c.gvg_reborn_at = t + 1000 * WAR_RESPAWN_S
            c.path.clear()
            c.next = (c.x, c.y)
            c.target = ""
            enemy = war["teams"][1 - war["side"]] if 0 <= war["side"] <= 1 else None
            if enemy is not None:
                enemy["kills"] = enemy.get("kills", 0) + 1
            self.log.write("event", event="gvg.fallen", character=c.id, war=war["id"])
        if c.gvg_reborn_at is not None and t >= c.gvg_reborn_at:
            c.gvg_reborn_at = None
            c.hp = c.max_hp
            c.gvg_shield_ends_at = t + 1000 * self.data["war"]["shield"]
            self.log.write("event", event="gvg.reborn", character=c.id, war=war["id"])
        war["respawn"] = 0 if c.gvg_reborn_at is None else \
            max(1, int(-(-(c.gvg_reborn_at - t) // 1000)))

    def war_clock(self, c):
        """The war's countdowns, a fallen character's rebirth, cave move and
        pings; the war ends when its time runs out."""
        t = now_ms()
        war = c.gvg
        self.war_death(c, t)
        war["left"] = max(0, int(-(-(c.gvg_ends_at - t) // 1000)))
        war["shield"] = max(0, int(-(-(c.gvg_shield_ends_at - t) // 1000)))
        if c.gvg_cave_at is not None and t >= c.gvg_cave_at:
            c.gvg_cave_at = None
            war["inCave"] = not war.get("inCave", False)
        kept = [(until, p) for until, p in c.gvg_pings if until > t]
        if len(kept) != len(c.gvg_pings):
            c.gvg_pings = kept
            war["pings"] = [p for _, p in kept]
        if war["left"] <= 0:
            self.log.write("event", event="gvg.end", character=c.id, war=war["id"])
            c.gvg = None
            # One still fallen when the war ends is dead as anywhere else.
            c.gvg_reborn_at = None

    def towers(self, c):
        """The enemy towers that stand fire at the character every 1500 ms."""
        t = now_ms()
        for s in c.gvg["structures"]:
            if s["side"] == c.gvg["side"] or s["kind"] not in ("arrow", "cannon") or \
                    s["hp"] <= 0 or s.get("build", 0) > 0:
                continue
            if t - c.gvg_fired.get(s["slot"], t - TOWER_MS) >= TOWER_MS:
                c.gvg_fired[s["slot"]] = t
                s["shot"] += 1
                s["tx"], s["ty"] = c.x, c.y

    def do_gvg(self, c, conn, a):
        """The war menu (the master and the portal), answered with the
        herald's conversation, and a structure's inspection, answered with a
        notice."""
        if c.gvg is None:
            raise Failure("bad_request")
        op = a.get("op")
        if op == "cave":
            if c.gvg_cave_at is None:
                c.gvg_cave_at = now_ms() + CAVE_MS
            return
        if op == "ping":
            kind, x, y = a.get("kind"), a.get("x"), a.get("y")
            if not all(isinstance(v, int) and not isinstance(v, bool) for v in (kind, x, y)) or \
                    not 0 <= kind <= 4:
                raise Failure("bad_request")
            ping = {"x": x, "y": y, "kind": kind}
            c.gvg_pings = (c.gvg_pings + [(now_ms() + PING_MS, ping)])[-8:]
            c.gvg["pings"] = [p for _, p in c.gvg_pings]
            return
        if op == "stats":
            return
        if op == "exit":
            if c.gvg["side"] >= 0:
                raise Failure("bad_request")
            c.gvg = None
            return
        if op == "menu":
            # The war's menu is the herald's: stay, or leave the war.
            return self.conversation(c, "npc-guerra", "menu", c.language), False
        slot = a.get("slot")
        if op == "inspect" and isinstance(slot, int) and not isinstance(slot, bool) and \
                any(s["slot"] == slot for s in c.gvg["structures"]):
            self.event(c, type="gvg", text=Said("gvg_inspect"), feedback={"error": False})
            return
        raise Failure("bad_request")

    def arena_interaction(self, c, npc, conn=None):
        """The arena master's interaction: while the character waits in the
        queue it is "registered" at place 1 of 1 with the coming duel; once
        the duel starts (ARENA_START_MS after joining) it has left the queue
        and the duel runs until it is won or its ARENA_DUEL_MS are over."""
        arena = {"registered": False, "queue": 0, "limitSeconds": ARENA_DUEL_MS // 1000,
                 "countdownSeconds": ARENA_START_MS // 1000}
        duel = getattr(conn, "duel", None)
        if duel is not None:
            t = now_ms()
            if duel["phase"] == "queued":
                arena.update(registered=True, queue=1, position=1)
            arena["duel"] = {"a": c.name, "b": ARENA_RIVAL,
                             "startsInMs": max(0, int(duel["starts"] - t)),
                             "endsInMs": max(0, int(duel["ends"] - t))}
        greeting = self.greeting(c, npc)
        return {"entityId": npc["id"], "npcId": npc["id"], "role": "arena", "name": npc["name"],
                "greeting": greeting, "text": greeting, "arena": arena}

    def do_arena(self, c, conn, a):
        """Joins the arena's queue or leaves it; a character whose duel runs
        is in no queue."""
        npc = self.service_npc(c, a, "arena")
        operation = a.get("operation")
        if operation not in ("join", "leave"):
            raise Failure("bad_request")
        conn.arena = npc["id"]
        duel = conn.duel
        if duel is not None and duel["phase"] == "running":
            raise Failure("arena_dueling")
        if operation == "join":
            if duel is None:
                t = now_ms()
                conn.duel = {"phase": "queued", "starts": t + ARENA_START_MS,
                             "ends": t + ARENA_START_MS + ARENA_DUEL_MS, "rival": None}
        else:
            if duel is None:
                raise Failure("arena_queue")
            conn.duel = None
        # Pushed in the states that follow.
        conn.arena_view = self.arena_interaction(c, npc, conn)

    def arena_clock(self, c, conn):
        """The duel's turns: at its start the character leaves the queue and
        its rival stands beside it; a rival brought down wins the duel, the
        end of its time is a draw. Each change pushes the master's
        interaction anew."""
        duel = conn.duel
        if duel is None:
            return
        t = now_ms()
        if duel["phase"] == "queued" and t >= duel["starts"]:
            duel["phase"] = "running"
            duel["rival"] = self.add_rival(c)
            self.log.write("event", event="arena.start", character=c.id, rival=duel["rival"])
        elif duel["phase"] == "running":
            rival = self.characters.get(duel["rival"])
            won = rival is None or rival.hp <= 0
            lost = not won and self.rival_turn(c, rival, t)
            if not won and not lost and t < duel["ends"]:
                return
            self.remove_rival(duel["rival"])
            conn.duel = None
            result = "won" if won else "lost" if lost else "draw"
            self.event(c, type="info", text=Said("arena_" + result), feedback={"error": False})
            self.log.write("event", event="arena.end", character=c.id, result=result)
        else:
            return
        npc = self.npcs.get(conn.arena)
        if npc is not None:
            conn.arena_view = self.arena_interaction(c, npc, conn)

    def rival_turn(self, c, rival, t):
        """The rival fights back: it walks up to the character and strikes it
        ARENA_HIT every ARENA_RIVAL_HIT_MS. True when the blow leaves the character with
        nothing: the duel is lost, and the loser keeps 1 hp (a duel kills
        no one)."""
        if rival.floor != c.floor:
            return False
        if max(abs(rival.x - c.x), abs(rival.y - c.y)) > 1:
            if t - rival.move_started >= STEP_MS:
                path = self.route_beside(rival, c.x, c.y)
                if path:
                    self.step(rival, *path[0])
            return False
        if t - rival.last_hit < ARENA_RIVAL_HIT_MS or c.hp <= 0:
            return False
        rival.last_hit = t
        dealt = min(ARENA_HIT, c.hp)
        c.hp -= dealt
        c.battle_until = round((t - self.epoch_ms) / 1000.0 + 10, 3)
        self.combat(c.floor, type="damage", sourceId=rival.id, targetId=c.id, x=c.x, y=c.y,
                    amount=dealt, element="physical", skillId="$basic:%s:%s" % (
                        rival.class_id, BASIC_FORM.get(rival.class_id, "physical:melee")))
        if c.hp > 0:
            return False
        c.hp = 1
        return True

    def add_rival(self, c):
        """The duel's rival, a scripted player of the character's class and
        level, with that class's look, on a free cell beside it."""
        rid = "rival-" + c.id
        cell = self.rival_cell(c)
        rival = Character(rid, "", ARENA_RIVAL, c.class_id, "male", self.class_look(c.class_id),
                          {"x": cell[0], "y": cell[1], "floor": c.floor})
        rival.level = c.level
        rival.target = "p-" + c.id
        # Its first blow comes a turn after the duel starts.
        rival.last_hit = now_ms()
        rival.hp = rival.max_hp = ARENA_RIVAL_HP
        rival.direction = "O" if cell[0] > c.x else "L" if cell[0] < c.x else "N"
        self.characters[rid] = rival
        self.scripted.add(rid)
        return rid

    def rival_cell(self, c):
        """Where the rival comes in: a free cell beside the character, the
        nearest first, away from the service characters (one beside it would
        stand under the rival's figure and take the clicks meant for it);
        the nearest free cell when every one is beside them, the character's
        own when none is free."""
        ring = sorted(((max(abs(dx), abs(dy)), abs(dx) + abs(dy), dy, dx)
                       for dx in range(-2, 3) for dy in range(-2, 3) if dx or dy))
        cells = [(c.x + dx, c.y + dy) for _, _, dy, dx in ring
                 if self.walkable(c.floor, c.x + dx, c.y + dy)]
        clear = [(x, y) for x, y in cells
                 if not any(n["floor"] == c.floor and max(abs(n["x"] - x), abs(n["y"] - y)) <= 1
                            for n in self.npcs.values())]
        return (clear or cells or [(c.x, c.y)])[0]

    def remove_rival(self, rid):
        if rid is None:
            return
        self.characters.pop(rid, None)
        self.scripted.discard(rid)
        for other in self.characters.values():
            if other.target == "p-" + rid:
                other.target = ""

    def duel_rival(self, c):
        """The rival of the character's running duel, None outside one."""
        duel = getattr(self.online.get(c.id), "duel", None)
        if duel is None or duel["phase"] != "running":
            return None
        return self.characters.get(duel["rival"])
