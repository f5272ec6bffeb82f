"""A character in the world: what it carries and what its state record says."""

import hashlib
import json
import re
from collections import deque

from .common import (BODIES, CAPACITY, EVENT_LIMIT, GOD_CLASS, LANGUAGES, MAIN_BAG, now_ms,
    PET_NAMES, STEP_MS, whole_look)


class Character:
    def __init__(self, cid, account, name, class_id, sex, wardrobe, spawn):
        self.id = cid
        self.account = account
        self.name = name
        self.class_id = class_id
        self.sex = sex
        self.wardrobe = wardrobe
        self.x, self.y, self.floor = spawn["x"], spawn["y"], spawn["floor"]
        self.prev = (self.x, self.y)
        self.next = (self.x, self.y)
        self.move_sequence = 0
        self.move_started = now_ms() - STEP_MS
        self.direction = "S"
        self.hp, self.max_hp, self.mp, self.max_mp = 70, 100, 40, 40
        # The language of the player's last action ("language"), in which
        # the world writes its own texts for the character.
        self.language = "pt-BR"
        self.gold = 0
        self.exp, self.next_level_exp = 40, 100
        self.chase_mode, self.pvp = False, False
        # Whether chase mode walks after the target now: from an attack until
        # the player walks on its own.
        self.chasing = False
        self.name_change_required = False
        self.inventory = []  # rows {"id", "quantity", ...}
        self.equipment = {"bag": MAIN_BAG}  # slot -> worn row id
        self.cooldowns = {}  # skill id -> world time (s)
        self.skill_points = 2
        self.skill_ranks = {}  # skill id -> rank above 1
        self.god_slots = []  # the god class's five chosen skill ids
        self.target = ""
        self.last_hit = -10000.0
        self.hits = 0
        self.level = 1
        self.battle_until = 0.0  # world time (s) until which the character is in battle
        self.regen_at = None  # when (now_ms) its next second of regeneration falls
        self.vip = set()  # character keys on the friends list
        self.met = set()  # ids of the other characters it has had in view
        # Letters, newest first, and the nonces of the letters sent.
        self.mail = {"inbox": [], "sent": [], "nonces": []}
        self.team = ""  # the party's id; empty outside one
        self.invites = []  # ids of the characters whose party invitations wait, oldest first
        # When each invitation runs out (world seconds); one without an end
        # (a new character's from world.json) waits until it is answered.
        self.invite_until = {}
        self.pass_claimed = []  # ids of the season pass rewards taken
        # The skin boxes: the OD balance in millionths, the ticket of the
        # offers last handed out and the lines about the boxes received.
        self.balance = 0
        self.box_ticket = ""
        self.boxes_received = []
        # The titles (World.add_character gives those of world.json).
        self.staff_group = 1
        self.origin_title = {"owned": False, "active": False,
                             "bonus": {"attack": 0, "drop": 0, "experience": 0}}
        self.path = deque()
        self.events = deque(maxlen=EVENT_LIMIT)
        # The community polls voted ({poll id: choice}) and events joined.
        self.community_votes = {}
        self.community_joined = set()
        # Hunting contracts: species id -> contract, species id -> stages
        # claimed, the hunting points and reputation, the last events.
        self.hunts = {"active": {}, "claimed": {}, "points": 0, "reputation": 0, "history": []}
        # The journal entry the player tracks ("" for none), and where the
        # conversation shown stands: (source, step), None before any.
        self.genesis_pinned = ""
        self.conversation = None
        # The guild war the character fights in (the "gvg" record), None
        # outside one, and when each tower of it last fired (slot -> ms).
        self.gvg = None
        self.gvg_fired = {}
        # The war's pings with their ends (ms, ping), when a cave move is due
        # and when the phase and the shield run out.
        self.gvg_pings = []
        self.gvg_cave_at = None
        self.gvg_ends_at = 0
        self.gvg_shield_ends_at = 0
        # When a character fallen in the war is reborn (ms), None while it lives.
        self.gvg_reborn_at = None
        # The gold kept at the bank and the ids of the blessings held.
        self.bank = 0
        self.blessings = []
        # The rows stored at the bank's depot, outermost first; None until
        # the character first sees a bank (World.depot_rows seeds them).
        self.depot = None

    # What a start of the world keeps of a character (see world-state.json).
    KEPT = ("name", "class_id", "sex", "wardrobe", "x", "y", "floor", "direction", "hp",
            "max_hp", "mp", "max_mp", "gold", "exp", "next_level_exp", "level", "chase_mode",
            "pvp", "name_change_required", "inventory", "skill_points", "skill_ranks", "hunts",
            "mail", "genesis_pinned", "equipment", "god_slots", "pass_claimed", "balance",
            "boxes_received", "bank", "blessings", "depot", "language", "community_votes")

    def kept(self):
        record = {"id": self.id, "account": self.account, "vip": sorted(self.vip),
                  "met": sorted(self.met),
                  "community_joined": sorted(self.community_joined)}
        for field in Character.KEPT:
            record[field] = getattr(self, field)
        return record

    @staticmethod
    def restored(record, spawn):
        c = Character(record["id"], record["account"], record["name"], record["class_id"],
                      record["sex"], record["wardrobe"], spawn)
        for field in Character.KEPT:
            if field in record:
                setattr(c, field, record[field])
        c.vip = set(record.get("vip", []))
        c.met = {m for m in record.get("met", []) if isinstance(m, str)}
        joined = record.get("community_joined", [])
        c.community_joined = {e for e in joined if isinstance(e, str)} \
            if isinstance(joined, list) else set()
        if not isinstance(c.community_votes, dict):
            c.community_votes = {}
        if c.language not in LANGUAGES:
            c.language = "pt-BR"
        c.prev = c.next = (c.x, c.y)
        # Files of older worlds kept "E" and "W".
        c.direction = {"E": "L", "W": "O"}.get(c.direction, c.direction)
        if c.direction not in ("N", "S", "L", "O"):
            c.direction = "S"
        return c

    def look(self):
        """The wardrobe as the world shows it: the chosen look when it is a whole
        one, else a body of the sheet picked by the character's id."""
        if whole_look(self.wardrobe):
            return dict(self.wardrobe)
        body = int(hashlib.sha256(self.id.encode()).hexdigest(), 16) % BODIES
        return {"character": body, "hue": 0, "saturation": 100, "brightness": 100}

    def pet_number(self):
        """Which of PET_NAMES the character's fox bears: characters made one
        after another ("c<n>") take the names in turn; others by their id."""
        if re.fullmatch(r"c\d+", self.id):
            return int(self.id[1:]) - 1
        return int(hashlib.sha256(self.id.encode()).hexdigest(), 16)

    def pet(self, world):
        """The fox that follows the character one cell behind; on arrival (no step
        yet on this floor) it stands on a free cell beside its owner, never on
        the owner's own cell when one is free, and owners side by side see
        their foxes on different sides."""
        x, y = self.prev
        number = self.pet_number()
        if (x, y) == (self.x, self.y):
            sides = ((-1, 0), (1, 0), (0, -1), (0, 1))
            sides = sides[number % 4:] + sides[:number % 4]
            x, y = next(((self.x + dx, self.y + dy) for dx, dy in sides
                         if world.walkable(self.floor, self.x + dx, self.y + dy)),
                        (self.x, self.y))
        return {"id": "pet-" + self.id, "kind": "pet", "card": "fox",
                "name": PET_NAMES[number % len(PET_NAMES)],
                "x": x, "y": y, "floor": self.floor, "idleMs": 800,
                "runMs": 400, "labelHeight": 1.0, "right": self.direction == "L"}

    def summary(self):
        return {"id": self.id, "name": self.name, "level": self.level, "classId": self.class_id,
                "sex": self.sex, "nameChangeRequired": self.name_change_required,
                "wardrobe": self.wardrobe}

    def cooldowns_left(self, now):
        """The seconds each running cooldown still has at world time `now`."""
        return {k: round(v - now, 3) for k, v in sorted(self.cooldowns.items()) if v > now}

    def record(self, world, walk_results):
        """The "player" object of a state."""
        figures = world.refigure(self)
        t = now_ms()
        elapsed = min(max(t - self.move_started, 0.0), float(STEP_MS))
        record = {
            "id": self.id, "characterId": self.id, "name": self.name, "classId": self.class_id,
            "level": self.level,
            "sex": self.sex, "x": self.x, "y": self.y, "prevX": self.prev[0],
            "prevY": self.prev[1], "nextX": self.next[0], "nextY": self.next[1],
            "floor": self.floor, "moveSequence": self.move_sequence,
            "moveElapsedMs": round(elapsed, 1),
            "moveStartedAt": round(self.move_started - world.epoch_ms, 1),
            "moveDurationMs": STEP_MS, "moving": elapsed < STEP_MS, "direction": self.direction,
            "walkResults": walk_results, "hp": self.hp, "maxHp": self.max_hp, "mp": self.mp,
            "maxMp": self.max_mp, "gold": self.gold, "exp": self.exp,
            "nextLevelExp": self.next_level_exp, "chaseMode": self.chase_mode, "pvp": self.pvp,
            "staffGroup": self.staff_group,
            "originTitle": dict(self.origin_title, bonus=dict(self.origin_title["bonus"])),
            "inventory": [world.figured(row) for row in self.inventory],
            "cooldownUntil": dict(self.cooldowns),
            "cooldowns": self.cooldowns_left((t - world.epoch_ms) / 1000.0),
            "target": self.target,
            "wardrobe": self.look(), "pet": self.pet(world),
            "protectionZone": world.protected(self), "battleUntil": self.battle_until,
            "skillPoints": self.skill_points, "skillRanks": dict(self.skill_ranks),
            "team": self.team,
            **({"godSlots": list(self.god_slots)} if self.class_id == GOD_CLASS else {}),
            # The character's sheet: its class's, with the figures worked
            # out for this character.
            **world.sheet(self),
            "derived": figures,
            "equipment": dict(self.equipment),
            "capacity": {"used": self.load(), "max": CAPACITY, "unlimited": False},
            "attack": figures["ATK"], "defense": figures["DEF"],
        }
        if self.gvg is not None:
            # The teams' names in the character's language.
            record["gvg"] = world.in_language(json.loads(json.dumps(self.gvg)), self.language)
            record["warStyle"] = {"rank": 3}
        return record

    def load(self):
        """The carried weight in hundredths: every row's "weight" times its
        quantity."""
        return int(round(sum(100 * row.get("weight", 0) * row.get("quantity", 0)
                             for row in self.inventory)))
