"""The world's state: the kept file, the texts, what a state frame carries, the
action dispatch and the clock.
"""

import hashlib
import json
import os
import re
import time

from .common import (COMBAT_MS, day_phase, DAY_SECONDS, Failure, LANGUAGES, load_json, now_ms,
    Said, STEP_MS, TRAP, TRAP_FIELD)
from .character import Character
from .crowd import crowd_turn


class StatePart:
    """World's part for state; world.py composes it."""

    # The kept state ----------------------------------------------------------

    def kept(self):
        """The accounts and characters as world-state.json holds them."""
        return {"version": 1, "characterCounter": self.character_counter,
                "accounts": [dict(a) for a in self.accounts.values()],
                "characters": [c.kept() for c in self.characters.values()]}

    def restore(self, path):
        """Takes the accounts and characters of a kept state; false, with the file
        set aside, when it cannot be read."""
        if not os.path.exists(path):
            return False
        try:
            kept = load_json(path)
            accounts = {a["username"].lower(): dict(a) for a in kept["accounts"]}
            characters = {}
            for record in kept["characters"]:
                c = Character.restored(record, self.data["spawn"])
                self.outfit(c)
                # Rows kept by an older world gain the catalogue members they lack.
                for row in c.inventory:
                    item = self.items.get(row.get("baseId", row.get("id")), {})
                    for key in self.ROW_KEYS:
                        if key in item and key not in row:
                            row[key] = json.loads(json.dumps(item[key]))
                if c.account not in accounts or not self.walkable(c.floor, c.x, c.y):
                    c.x, c.y, c.floor = (self.data["spawn"][k] for k in ("x", "y", "floor"))
                    c.prev = c.next = (c.x, c.y)
                characters[c.id] = c
            counter = int(kept["characterCounter"])
        except (OSError, ValueError, KeyError, TypeError, AttributeError) as e:
            os.replace(path, path + ".unreadable")
            self.log.write("event", event="state.unreadable", error=type(e).__name__)
            return False
        self.accounts, self.characters = accounts, characters
        self.character_counter = max(counter, *(int(cid[1:]) for cid in characters
                                                if re.fullmatch(r"c\d+", cid)), 0)
        self.item_counter = max([self.item_counter] + [
            int(row["id"][1:]) for c in characters.values() for row in c.inventory
            if isinstance(row.get("id"), str) and re.fullmatch(r"i\d+", row["id"])])
        return True

    def npc_record(self, npc_id):
        return next(n for n in self.catalog["npcs"] if n["id"] == npc_id)

    def text(self, name, language="pt-BR", *args):
        """The world's text of the name in the language (pt-BR for one it does
        not write), with "%s"/"%d" filled by `args`."""
        entry = self.texts[name]
        text = entry.get(language if language in LANGUAGES else "pt-BR", entry["pt-BR"])
        return text % args if args else text

    def localized(self, value, language):
        """A copy of an event or a section with every Said as its text in the
        language."""
        if isinstance(value, Said):
            return self.text(value.name, language, *(self.localized(a, language)
                                                     for a in value.args))
        if isinstance(value, dict):
            return {k: self.localized(v, language) for k, v in value.items()}
        if isinstance(value, list):
            return [self.localized(v, language) for v in value]
        return value

    # State ------------------------------------------------------------------

    def map_of(self, c):
        floor = self.data["floors"][str(c.floor)]
        cell = self.cells.get((c.floor, c.x, c.y))
        roofs = [cell[3]] if cell and cell[3] else []
        blocked = sorted([n["x"], n["y"]] for n in self.npcs.values() if n["floor"] == c.floor)
        doors = []
        house = self.data["house"]
        if c.floor == 7:
            doors.append([house["door"][0], house["door"][1], 1, 6, False])
        view = {"floor": c.floor, "bounds": {"x": 0, "y": 0, "width": floor["width"],
                                             "height": floor["height"]},
                "roofs": roofs, "blocked": blocked, "doors": doors}
        key = hashlib.sha256(json.dumps(view, sort_keys=True).encode()).hexdigest()[:12]
        return dict({"terrain": self.content.terrain_key, "terrainKey": "f%d-%s" % (c.floor, key)},
                    **view)

    def entities(self, c):
        # The cells the NPCs and monsters stand on, for the pets' places.
        self.standing = {(n["floor"], n["x"], n["y"]) for n in self.npcs.values()} | \
            {(m["floor"], m["x"], m["y"]) for m in self.monsters.values()}
        try:
            return self.entity_rows(c)
        finally:
            self.standing = None

    def entity_rows(self, c):
        rows = []
        for npc_id, n in self.npcs.items():
            if n["floor"] == c.floor:
                rows.append({"id": npc_id, "kind": "npc", "npcId": npc_id, "typeId": npc_id,
                             "name": n["name"],
                             "x": n["x"], "y": n["y"], "floor": n["floor"], "direction": "S"})
        for mid, m in self.monsters.items():
            if m["floor"] == c.floor:
                kind = m["spawn"]["monsterId"]
                row = {"id": mid, "kind": "monster", "monsterId": kind, "typeId": kind,
                       "level": self.kinds[kind].get("level", 1),
                       "name": self.kinds[kind]["name"], "x": m["x"], "y": m["y"],
                       "floor": m["floor"], "hp": m["hp"], "maxHp": m["maxHp"]}
                burn = m.get("burn")
                if burn and burn[1] > now_ms():
                    # Deadlines on the world's clock (the state's "time"); the
                    # client works out what is left.
                    row["statuses"] = [{"skillId": burn[0], "type": "Queimadura",
                                        "instanceId": "burn-" + mid,
                                        "expiresAt": round((burn[1] - self.epoch_ms) / 1000.0, 3),
                                        "duration": burn[2]}]
                rows.append(row)
        for mid, body in self.corpses.items():
            if body["floor"] == c.floor:
                rows.append({"id": "corpse-" + mid, "kind": "monster", "typeId": body["typeId"],
                             "x": body["x"], "y": body["y"], "floor": body["floor"], "hp": 0,
                             "maxHp": body["maxHp"], "state": "death"})
        for bid, b in self.bags.items():
            if b["floor"] == c.floor:
                rows.append({"id": bid, "kind": "loot", "x": b["x"], "y": b["y"],
                             "floor": b["floor"], "reach": 4, "gold": b["gold"],
                             "expiresIn": max(0, b["until"] - now_ms()) / 1000.0,
                             "items": [dict(i) for i in b["items"]]})
        for cid, other in self.characters.items():
            if cid != c.id and self.present(cid) and other.floor == c.floor:
                if cid not in self.scripted or not cid.startswith("rival-"):
                    c.met.add(cid)  # not the arena's rival: no one to write to
                self.refigure(other)
                rows.append({"id": "p-" + cid, "characterId": cid, "kind": "player",
                             "name": other.name, "level": other.level, "classId": other.class_id,
                             "sex": other.sex, "x": other.x, "y": other.y, "floor": other.floor,
                             "direction": other.direction, "hp": other.hp, "maxHp": other.max_hp,
                             "wardrobe": other.look(), "pet": other.pet(self),
                             "staffGroup": other.staff_group,
                             "originTitle": other.origin_title["active"]})
        for item in self.ground.values():
            if item["floor"] == c.floor:
                rows.append({"id": item["id"], "kind": "item", "x": item["x"], "y": item["y"],
                             "floor": item["floor"], "item": dict(item["item"])})
        for stair in self.data["stairs"]:
            if stair["floor"] == c.floor:
                rows.append({"id": "tp-%d-%d-%d" % (stair["x"], stair["y"], stair["floor"]),
                             "kind": "teleport", "x": stair["x"], "y": stair["y"],
                             "floor": stair["floor"]})
        return rows

    def fields(self, c):
        """The hazards on the ground of the character's floor: the trap."""
        floor, x, y = TRAP
        if c.floor != floor:
            return []
        return [{"id": "trap-%d-%d" % (x, y), "x": x, "y": y, "floor": floor,
                 "visual": TRAP_FIELD, "startsAt": 0}]

    def view(self, c, walk_results):
        seconds = (now_ms() - self.epoch_ms) / 1000.0
        zone = self.data["floors"][str(c.floor)]["zone"]
        day_time = round((0.35 + seconds / DAY_SECONDS) % 1.0, 5)
        state = {
            "time": round(seconds, 3),
            "daylight": {"dayTime": day_time, "phase": day_phase(day_time), "zone": zone},
            "map": self.map_of(c),
            "player": c.record(self, walk_results),
            "entities": self.entities(c),
            "combatEvents": self.combat_events(c),
            "nativeFields": self.fields(c), "magicWalls": [], "respawnWarnings": [],
            "events": [self.localized(e, c.language) for e in c.events],
            "effects": self.effects(c),
            "huntProgress": {sid: held["count"] for sid, held in c.hunts["active"].items()},
            "social": self.social(c),
        }
        if c.team in self.parties:
            state["partyStatus"] = self.party_status(c)
        state["party"] = {"members": self.party_status(c)["members"]
                          if c.team in self.parties else []}
        self.prune_invites(c)
        state["partyInvites"] = [
            dict({"id": "p-" + cid, "name": self.characters[cid].name},
                 **({"expiresAt": c.invite_until[cid]} if cid in c.invite_until else {}))
            for cid in c.invites if cid in self.characters]
        if c.id in self.trades:
            state["trade"] = self.trade_view(c)
        return state

    def event(self, c, **fields):
        """Adds one event to the character's recent events."""
        self.event_counter += 1
        # "createdAt": when it happened, in seconds since 1970 (the events
        # log shows its time of day).
        event = {"id": "ev%d" % self.event_counter, "createdAt": round(time.time(), 3)}
        event.update(fields)
        c.events.append(event)
        self.log.write("event", event="game." + fields["type"], character=c.id,
                       id=event["id"], text=self.localized(event.get("text", ""), c.language))

    def effects(self, c):
        """The recent effects (potions drunk) on the character's floor."""
        t = now_ms()
        return [dict(e) for at, e in self.effect_log
                if t - at <= COMBAT_MS and e["floor"] == c.floor]

    def entry(self, c):
        state = self.view(c, [])
        return {"state": state, "player": state["player"]}

    # Actions ----------------------------------------------------------------

    def act(self, c, conn, action):
        """Runs one action; returns (extra frame members, floor changed)."""
        self.asked_language(c, action)
        kind = action.get("type") if isinstance(action, dict) else None
        handler = getattr(self, "do_" + kind, None) if isinstance(kind, str) and \
            re.fullmatch(r"[a-zA-Z]+", kind) else None
        if handler is None:
            raise Failure("unknown_action")
        return handler(c, conn, action) or ({}, False)

    @staticmethod
    def asked_language(c, action):
        """Every action names the player's language: the world's texts follow it."""
        if isinstance(action, dict) and action.get("language") in LANGUAGES:
            c.language = action["language"]

    def do_viewport(self, c, conn, a):
        conn.viewport = (a.get("columns"), a.get("rows"))

    def do_close(self, c, conn, a):
        pass

    def world_seconds(self):
        return (now_ms() - self.epoch_ms) / 1000.0

    def tick(self):
        """Walks the server-driven paths, runs combat turns, regenerates, respawns
        and ages bags. Returns the characters whose floor changed."""
        t = now_ms()
        moved = []
        for cid in list(self.online):
            c = self.characters[cid]
            if c.target and c.chase_mode and c.chasing:
                self.chase(c)
            if c.path and t - c.move_started >= STEP_MS:
                x, y = c.path[0]
                if self.walkable(c.floor, x, y, c):
                    c.path.popleft()
                    if self.step(c, x, y):
                        moved.append(c)
                else:
                    c.path.clear()
                    c.next = (c.x, c.y)
            if c.gvg is not None:
                self.war_clock(c)
            if c.gvg is not None and c.gvg["side"] >= 0:
                self.towers(c)
            if c.target:
                self.fight(c)
            self.regenerate(c, t)
        for due, spawn in list(self.respawns):
            if t >= due and not self.occupied(spawn["floor"], spawn["x"], spawn["y"]):
                self.respawns.remove((due, spawn))
                self.spawn_monster(spawn)
        for bid in [b for b, bag in self.bags.items() if t >= bag["until"]]:
            del self.bags[bid]
            self.log.write("event", event="bag.gone", bag=bid)
        self.trade_clock(t)
        self.party_clock(t)
        for mid in [m for m, body in self.corpses.items() if t >= body["until"]]:
            del self.corpses[mid]
        if self.crowd:
            self.crowd_turns += 1
            crowd_turn(self, self.crowd_turns)
        return moved
