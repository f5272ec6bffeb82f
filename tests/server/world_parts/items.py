"""Items: rows and their figures, the sheet, the bag's cells, equipping, using,
upgrading and the looks.
"""

import json
import re

from .common import (ACTION_KEYS, COMBAT_MS, Failure, GOD_CLASS, MAIN_BAG, now_ms, Said,
    UPGRADE_RUNE, UPGRADE_RUNE_ROW, whole_look)


class ItemsPart:
    """World's part for items; world.py composes it."""

    # The catalogue members an owned row carries ("stackable": the client
    # edits a quantity of such a row, as the trade window's offer does;
    # "description", "specialEffect" and "price": what the item card reads,
    # the price in its four coins; "group" and "itemType": the kind its type
    # line names; "weaponType", "range" and the stats: the card's rows, and
    # the equipment effects and skill levels a worn item brings).
    ROW_KEYS = ("name", "kind", "group", "itemType", "slot", "weaponType", "icon", "rarity",
                "requiredLevel", "classes", "attack", "defense", "range", "magicLevel",
                "magicDamage", "distance", "shieldSkill", "hpRegen", "weight", "price",
                "stackable", "description", "specialEffect", "use", "amount")

    def item_row(self, base, quantity, item_id=None):
        """A new instance of a catalogue item: its own "id" ("i<n>" unless one
        is given), the catalogue's in "baseId", and the catalogue members an
        owned row carries."""
        item = self.items[base]
        if item_id is None:
            self.item_counter += 1
            item_id = "i%d" % self.item_counter
        row = {"id": item_id, "baseId": base, "quantity": quantity}
        for key in self.ROW_KEYS:
            if key in item:
                row[key] = json.loads(json.dumps(item[key]))
        return row

    # The character's figures -------------------------------------------------
    # Worked out once from the level, the attributes (world.json "classes":
    # each class's own) and the worn items, and sent
    # in every member that shows them: "maxHp" and "maxMp" (the HUD's meters,
    # the party), "attack" and "defense" (the inventory), "derived" (the
    # character board). A worn row counts with its upgrades.

    ENHANCED = ("attack", "defense")

    def figured(self, row):
        """A copy of an owned row as a state shows it: "attack" and "defense"
        of its catalogue item, each raised by one per level of its
        "enhancement"."""
        out = dict(row)
        item = self.items.get(row.get("baseId", row.get("id")), {})
        enhancement = row.get("enhancement", 0)
        enhancement = enhancement if isinstance(enhancement, int) and \
            not isinstance(enhancement, bool) and enhancement > 0 else 0
        for key in self.ENHANCED:
            if isinstance(item.get(key), (int, float)) and not isinstance(item.get(key), bool):
                out[key] = item[key] + enhancement
        return out

    # The equipment effects the sheet may list, in the order the board shows
    # them, and the item stat that raises each trained skill.
    EFFECTS = ("thorns", "leech", "omniResist", "physicalDamage", "fireDamage", "iceDamage",
               "energyDamage", "poisonDamage", "deathDamage", "holyDamage", "magicDamage",
               "healingBonus", "hpRegen", "manaRegen", "potionBonus", "nourishmentBonus",
               "currencyFind")
    SKILL_STATS = (("melee", "melee"), ("magic", "magicLevel"), ("distance", "distance"),
                   ("shield", "shieldSkill"))
    BONUSES = ("strength", "intelligence", "dexterity", "agility", "vitality", "wisdom")
    # The sheet of a class that world.json does not describe.
    PLAIN_CLASS = {"primary": {k: 12 for k in ("FOR", "INT", "DES", "AGI", "VIT", "SAB")},
                   "classBonuses": {}, "trainedSkills": {"melee": 10, "magic": 0, "distance": 10,
                                                         "shield": 10},
                   "weapon": {"id": "espada-1", "item": "espada_curta"}}

    def class_sheet(self, c):
        """The world.json "classes" entry of the character's class: where a
        level-1 character of it starts."""
        return self.data["classes"].get(c.class_id) or self.PLAIN_CLASS

    def gear(self, c, key):
        """The sum of a stat over the character's worn items (not the bag):
        "attack" and "defense" with their upgrades, others as the catalogue
        gives them."""
        worn = set(v for k, v in c.equipment.items() if k != "bag")
        total = 0
        for row in c.inventory:
            if row["id"] not in worn:
                continue
            source = self.figured(row) if key in self.ENHANCED else \
                self.items.get(row.get("baseId", row["id"]), {})
            value = source.get(key)
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                total += value
        return total

    def sheet(self, c):
        """The character sheet beside "derived": the class's attributes and
        bonuses, the effects of what is worn (none with nothing worn) and the
        trained skills where the class starts, with the levels worn items
        add."""
        own = self.class_sheet(c)
        units = self.data["sheet"]["effects"]
        effects = {}
        for key in self.EFFECTS:
            value = self.gear(c, key)
            if key in units and value:
                effects[key] = dict(units[key], value=value)
        step = self.data["sheet"]["skillStep"]
        trained = {}
        for skill, stat in self.SKILL_STATS:
            level = own["trainedSkills"].get(skill, 0)
            bonus = int(self.gear(c, stat))
            trained[skill] = {"level": level, "itemBonus": bonus, "experience": 0,
                              "required": step * (level + 1), "percent": 0,
                              "statBonus": round(0.25 * (level + bonus), 2)}
        return {"primary": dict(own["primary"]),
                "classBonuses": {k: own["classBonuses"].get(k, 0) for k in self.BONUSES},
                "equipmentEffects": effects, "trainedSkills": trained}

    def figures(self, c):
        """The "derived" section of the character: world.json's with the
        figures that follow from level, the class's attributes and worn
        items."""
        own = self.class_sheet(c)
        a = own["primary"]

        def gear(key):
            return self.gear(c, key)
        up = max(c.level, 1) - 1
        derived = dict(self.data["sheet"]["derived"])
        derived.update(own.get("derived", {}))
        derived.update({
            "maxHp": 72 + 2 * a["VIT"] + 20 * up + gear("health"),
            "maxMp": 8 + 2 * a["SAB"] + 10 * up + gear("manaCapacity"),
            "ATK": 2 * max(c.level, 1) + a["FOR"] // 4 + gear("attack"),
            "MATK": 1.25 * a["INT"] + 2 * up,
            "DEF": max(c.level, 1) + a["VIT"] // 10 + gear("defense"),
            "MDEF": 0.75 * a["SAB"] + up,
            "ACC": 70 + 2 * a["DES"],
            "EVA": 1 + 0.5 * a["AGI"],
        })
        return derived

    def refigure(self, c):
        """Sets the character's health and mana bounds from its figures (what
        is left of each stays within them); answers the figures."""
        derived = self.figures(c)
        c.max_hp, c.max_mp = derived["maxHp"], derived["maxMp"]
        c.hp, c.mp = min(c.hp, c.max_hp), min(c.mp, c.max_mp)
        return derived

    def free_cell(self, c, to):
        """The main bag's cell that a move target names when it is free;
        None otherwise (the first free cell is taken then)."""
        if not isinstance(to, dict) or to.get("kind") != "container" or \
                to.get("containerId") != MAIN_BAG:
            return None
        index = to.get("index")
        size = self.items["mochila"].get("containerSize", 0)
        if not isinstance(index, int) or isinstance(index, bool) or not 0 <= index < size:
            return None
        if any(r.get("container") == MAIN_BAG and r.get("index") == index for r in c.inventory):
            return None
        return index

    def take_item(self, c, base_id, quantity, row=None):
        """Puts items into the bag: on the stack of the same base when there is
        one (never the worn bag), else as the instance `row` (or a new one) in
        the bag's first free cell."""
        held = next((r for r in c.inventory if r.get("baseId", r["id"]) == base_id and
                     not r.get("equipped")), None)
        if held is not None:
            held["quantity"] += quantity
            return held
        new = dict(row, quantity=quantity) if row is not None else self.item_row(base_id, quantity)
        self.stow(c, new)
        c.inventory.append(new)
        return new

    def outfit(self, c):
        """Every character wears the main bag, and a new one has its class's
        weapon (world.json "classes" "weapon") in its first cell."""
        if any(r["id"] == MAIN_BAG for r in c.inventory):
            return
        bag = self.item_row("mochila", 1, MAIN_BAG)
        bag["equipped"] = True
        c.inventory.insert(0, bag)
        weapon = self.class_sheet(c)["weapon"]
        arm = self.item_row(weapon["item"], 1, weapon["id"])
        c.inventory.insert(1, arm)
        self.stow(c, arm)
        # The upgrade rune waits in the bag's last cell.
        rune = self.item_row(UPGRADE_RUNE, 1, UPGRADE_RUNE_ROW)
        rune["container"] = MAIN_BAG
        rune["index"] = self.items["mochila"].get("containerSize", 1) - 1
        c.inventory.insert(2, rune)

    def stow(self, c, row):
        """A new stack takes the main bag's first free cell (none when the bag
        is full)."""
        size = self.items["mochila"].get("containerSize", 0)
        taken = {r.get("index") for r in c.inventory if r.get("container") == MAIN_BAG}
        free = next((i for i in range(size) if i not in taken), None)
        if free is not None:
            row["container"], row["index"] = MAIN_BAG, free

    def do_wardrobe(self, c, conn, a):
        body = {k: v for k, v in a.items() if k not in ACTION_KEYS}
        if set(body) != {"wardrobe"} or not whole_look(body["wardrobe"]):
            raise Failure("bad_wardrobe")
        c.wardrobe = dict(body["wardrobe"])

    def do_originTitle(self, c, conn, a):
        body = {k: v for k, v in a.items() if k not in ACTION_KEYS}
        if set(body) != {"active"} or not isinstance(body["active"], bool):
            raise Failure("bad_request")
        if not c.origin_title["owned"]:
            raise Failure("no_origin_title")
        c.origin_title["active"] = body["active"]

    def do_upgradeSkill(self, c, conn, a):
        skill = self.skills.get(a.get("skillId"))
        if skill is None or skill.get("classId") != c.class_id:
            raise Failure("unknown_skill")
        rank = c.skill_ranks.get(skill["id"], 1)
        if c.skill_points <= 0 or rank >= skill.get("maxSkillLevel", 10) \
                or c.level < skill.get("requiredLevel", 1):
            raise Failure("bad_request")
        c.skill_points -= 1
        c.skill_ranks[skill["id"]] = rank + 1

    def do_moveItem(self, c, conn, a):
        """Moves an owned row into a cell of the main bag (its first free one
        without "index"; a row lying there takes the mover's old cell, a stack
        of the same stackable item takes the row, or "quantity" of it), onto
        the equipment slot its item fits, or onto the ground within 4 tiles
        (the row, or "quantity" of it, is gone)."""
        row = next((r for r in c.inventory if r["id"] == a.get("itemId")), None)
        to = a.get("to")
        if row is None:
            raise Failure("no_item")
        if not isinstance(to, dict):
            raise Failure("bad_request")
        kind = to.get("kind")
        if kind == "container":
            index = to.get("index")
            size = self.items["mochila"].get("containerSize", 0)
            if to.get("containerId") != MAIN_BAG or row["id"] == MAIN_BAG:
                raise Failure("bad_request")
            taken = {r.get("index"): r for r in c.inventory
                     if r.get("container") == MAIN_BAG and r is not row}
            if index is None:
                index = next((i for i in range(size) if i not in taken), None)
            if not isinstance(index, int) or isinstance(index, bool) or not 0 <= index < size:
                raise Failure("bad_request")
            occupant = taken.get(index)
            base = row.get("baseId", row["id"])
            if occupant is not None and occupant.get("baseId", occupant["id"]) == base and \
                    self.items.get(base, {}).get("stackable") and not row.get("equipped"):
                # Onto a stack of the same item: the two become one.
                quantity = a.get("quantity", row["quantity"])
                if not self.whole(quantity) or not 0 < quantity <= row["quantity"]:
                    raise Failure("bad_request")
                occupant["quantity"] += quantity
                row["quantity"] -= quantity
                if row["quantity"] == 0:
                    c.inventory.remove(row)
                return
            if occupant is not None:
                if row.get("container") != MAIN_BAG:
                    raise Failure("bad_request")
                occupant["index"] = row["index"]
            for slot in [k for k, v in c.equipment.items() if v == row["id"]]:
                del c.equipment[slot]
            row.pop("equipped", None)
            row["container"], row["index"] = MAIN_BAG, index
        elif kind == "slot":
            slot = to.get("slot")
            if slot == "bag" or not slot or row.get("slot") != slot:
                raise Failure("bad_request")
            worn = c.equipment.get(slot)
            if worn is not None and worn != row["id"]:
                old = next((r for r in c.inventory if r["id"] == worn), None)
                if old is not None:
                    old.pop("equipped", None)
                    self.stow(c, old)
            c.equipment[slot] = row["id"]
            row["equipped"] = True
            row.pop("container", None)
            row.pop("index", None)
        elif kind == "ground":
            x, y = to.get("x"), to.get("y")
            if not all(isinstance(v, int) and not isinstance(v, bool) for v in (x, y)) or \
                    row["id"] == MAIN_BAG or row["id"] in c.equipment.values():
                raise Failure("bad_request")
            if row.get("disposalLocked"):
                raise Failure("disposal_locked")
            if max(abs(x - c.x), abs(y - c.y)) > 4:
                raise Failure("too_far")
            quantity = a.get("quantity", row["quantity"])
            if not isinstance(quantity, int) or isinstance(quantity, bool) or \
                    not 0 < quantity <= row["quantity"]:
                raise Failure("bad_request")
            row["quantity"] -= quantity
            if row["quantity"] == 0:
                c.inventory.remove(row)
            # What was dropped lies at the tile as a ground item: the row
            # itself when it went whole, a new instance of its part.
            self.ground_counter += 1
            gid = "g%d" % self.ground_counter
            item = {k: v for k, v in row.items() if k not in ("container", "index", "equipped")}
            if row["quantity"] > 0:
                item["id"] = self.item_row(row.get("baseId", row["id"]), 1)["id"]
            item["quantity"] = quantity
            self.ground[gid] = {"id": gid, "x": x, "y": y, "floor": c.floor, "item": item}
        else:
            raise Failure("bad_request")
    def owned(self, c, a):
        row = next((r for r in c.inventory if r["id"] == a.get("itemId")), None)
        if row is None:
            raise Failure("no_item")
        return row

    def do_equip(self, c, conn, a):
        """The item card's equip buttons: with the slot the row wears, off into
        the bag; else without "slot" onto the slot its item fits, with
        "offhand" into the off hand (the one worn there back into the bag)."""
        row = self.owned(c, a)
        slot = a.get("slot")
        if slot is not None and slot != "bag" and c.equipment.get(slot) == row["id"]:
            del c.equipment[slot]
            row.pop("equipped", None)
            self.stow(c, row)
            self.event(c, type="info", text="Equipamento atualizado.", feedback={"error": False})
            return
        if slot is not None and slot != "offhand":
            raise Failure("bad_request")
        target = "offhand" if slot == "offhand" else row.get("slot")
        if not target or target == "bag" or row["id"] == MAIN_BAG:
            raise Failure("bad_request")
        worn = c.equipment.get(target)
        if worn is not None and worn != row["id"]:
            old = next((r for r in c.inventory if r["id"] == worn), None)
            if old is not None:
                old.pop("equipped", None)
                self.stow(c, old)
        for key in [k for k, v in c.equipment.items() if v == row["id"]]:
            del c.equipment[key]
        c.equipment[target] = row["id"]
        row["equipped"] = True
        row.pop("container", None)
        row.pop("index", None)
        self.event(c, type="info", text="Equipamento atualizado.", feedback={"error": False})

    def do_drop(self, c, conn, a):
        """The item card's drop: "quantity" of an unworn row becomes a ground
        item at the player's tile."""
        self.do_moveItem(c, conn, {"itemId": a.get("itemId"), "quantity": a.get("quantity"),
                                   "to": {"kind": "ground", "x": c.x, "y": c.y}})

    def do_setItemDisposalLock(self, c, conn, a):
        row = self.owned(c, a)
        if not isinstance(a.get("locked"), bool):
            raise Failure("bad_request")
        if a["locked"]:
            row["disposalLocked"] = True
        else:
            row.pop("disposalLocked", None)

    def do_upgrade(self, c, conn, a):
        """Applies an owned upgrade rune to an owned item with a slot (not the
        bag) at the level the client quoted: the rune is used up; the draw
        against the level's chance raises the item's "enhancement" by one,
        or drops it by one (not below 0)."""
        rune = next((r for r in c.inventory if r["id"] == a.get("runeId")), None)
        row = next((r for r in c.inventory if r["id"] == a.get("itemId")), None)
        if rune is None or row is None or rune["quantity"] <= 0:
            raise Failure("no_item")
        rules = next((u for u in self.catalog.get("upgradeRunes", [])
                      if u["id"] == rune.get("baseId", rune["id"])), None)
        chances = self.catalog.get("upgrade", {}).get("chances", [])
        level = row.get("enhancement", 0)
        if rules is None or not row.get("slot") or row.get("slot") == "bag" or \
                a.get("level") != level or not rules["minimum"] <= level <= rules["maximum"] or \
                level >= len(chances):
            raise Failure("bad_request")
        rune["quantity"] -= rules["application"]
        if rune["quantity"] <= 0:
            c.inventory.remove(rune)
        success = self.upgrade_draw.randrange(100) < chances[level]
        row["enhancement"] = level + 1 if success else max(level - 1, 0)
        return {"upgrade": {"itemId": row["id"], "success": success,
                            "enhancement": row["enhancement"]}}, False

    def do_godSlot(self, c, conn, a):
        body = {k: v for k, v in a.items() if k not in ACTION_KEYS}
        slot, skill = body.get("slot"), self.skills.get(body.get("skillId"))
        if c.class_id != GOD_CLASS or set(body) != {"slot", "skillId"} \
                or not isinstance(slot, int) or isinstance(slot, bool) or not 0 <= slot < 5 \
                or skill is None or skill.get("classId") != GOD_CLASS:
            raise Failure("bad_god_slot")
        c.god_slots[slot] = skill["id"]

    def do_use(self, c, conn, a):
        row = next((r for r in c.inventory if r["id"] == a.get("itemId")), None)
        if row is None or row["quantity"] <= 0:
            raise Failure("no_item")
        item = self.items[row.get("baseId", row["id"])]
        if item["id"] == "name-change":
            # The service's choice: the character's new name.
            name = a.get("name")
            if not isinstance(name, str) or \
                    not re.fullmatch(r"[^\W\d_]+( [^\W\d_]+)*", name.strip()) or \
                    not 3 <= len(name.strip()) <= 32:
                raise Failure("bad_name")
            if any(o.name.lower() == name.strip().lower() for o in self.characters.values()
                   if o is not c):
                raise Failure("name_taken")
            c.name = name.strip()
        if item.get("use") == "open":
            # A skin box: the look it holds is worn at once (the appearance
            # window changes it again).
            offer = next(o for o in self.data["boxes"]["offers"] if o["item"] == item["id"])
            c.wardrobe = dict(offer["look"])
            self.event(c, type="info",
                       text=Said("box_opened", self.said(self.box_names[item["id"]], c.language)),
                       feedback={"error": False})
        if item.get("use") == "health":
            if c.hp >= c.max_hp:
                raise Failure("full_health")
            healed = min(c.max_hp, c.hp + item["amount"]) - c.hp
            c.hp += healed
            self.event_counter += 1
            t = now_ms()
            self.effect_log = [(at, e) for at, e in self.effect_log if t - at <= COMBAT_MS]
            self.effect_log.append((t, {"id": "fx%d" % self.event_counter, "fx": "potion",
                                        "type": "health", "amount": healed, "x": c.x,
                                        "y": c.y, "floor": c.floor}))
        row["quantity"] -= 1
        if row["quantity"] == 0:
            c.inventory.remove(row)

    def do_craftRune(self, c, conn, a):
        row = next((r for r in c.inventory if r["id"] == a.get("itemId")), None)
        if row is None or row["quantity"] <= 0:
            raise Failure("no_item")
        # This world has no rune recipes: whatever is asked for is unknown.
        raise Failure("bad_request")
