"""Combat: targets, attacks, spells, damage, experience and the PvP switch."""

from .common import (ARENA_HIT, BASIC_FORM, COMBAT_MS, CORPSE_MS, Failure, HIT_MS, KILL_EXP,
    now_ms, PVP_OFF, PVP_ON, Said)


class CombatPart:
    """World's part for combat; world.py composes it."""

    def combat(self, floor, **event):
        """Records one combat event, stamped with the world clock."""
        self.event_counter += 1
        event.update({"id": "ce%d" % self.event_counter, "floor": floor,
                      "time": round((now_ms() - self.epoch_ms) / 1000.0, 3)})
        t = now_ms()
        self.combat_log = [(at, e) for at, e in self.combat_log if t - at <= COMBAT_MS]
        self.combat_log.append((t, event))

    def combat_events(self, c):
        """The recent combat events on the character's floor, with other
        characters named as their rows name them."""
        t = now_ms()

        def seen(who):
            return who if who == c.id or who not in self.characters else "p-" + who
        out = []
        for at, e in self.combat_log:
            if t - at > COMBAT_MS or e["floor"] != c.floor:
                continue
            e = dict(e)
            for key in ("sourceId", "targetId"):
                if key in e:
                    e[key] = seen(e[key])
            out.append(e)
        return out

    def monster(self, c, target):
        m = self.monsters.get(target) if isinstance(target, str) else None
        if m is None or m["floor"] != c.floor:
            raise Failure("no_target")
        return m

    def present_player(self, c, target):
        """Another player present on the character's floor, named by its
        entity id ("p-" + id): a connected character or a scripted one."""
        cid = target[2:] if isinstance(target, str) and target.startswith("p-") else None
        other = self.characters.get(cid) if cid else None
        if other is None or cid == c.id or not self.present(cid) or other.floor != c.floor:
            raise Failure("no_target")
        return other

    def do_selectTarget(self, c, conn, a):
        """Marks a monster, or a present player (allied or not), as the target."""
        target = a.get("targetId")
        try:
            self.monster(c, target)
        except Failure:
            self.present_player(c, target)
        c.target = target

    def do_attack(self, c, conn, a):
        """Fights a monster, a structure of the guild war, or a living player
        outside the character's party."""
        if c.gvg is not None and self.structure(c, a.get("targetId")) is not None:
            s = self.structure(c, a.get("targetId"))
            if s["kind"] not in ("arrow", "cannon") or s["hp"] <= 0 or \
                    s["side"] == c.gvg["side"]:
                raise Failure("no_target")
            c.target = s["target"]
            self.siege(c)
            return
        target = a.get("targetId")
        if isinstance(target, str) and target.startswith("p-"):
            other = self.present_player(c, target)
            if other.hp <= 0 or (c.team and other.team == c.team):
                raise Failure("no_target")
        else:
            m = self.monster(c, target)
            if not c.chase_mode and \
                    max(abs(m["x"] - c.x), abs(m["y"] - c.y)) > self.basic_reach(c):
                # The fight waits for the character to stand within reach.
                self.event(c, type="combat", text=Said("too_far"), feedback={"error": True})
        c.target = target
        c.chasing = True
        self.fight(c)

    def do_cancelAttack(self, c, conn, a):
        c.target = ""

    def player_target(self, c, target):
        """The online character another player's entity id ("p-" + id) names
        on the same floor."""
        cid = target[2:] if isinstance(target, str) and target.startswith("p-") else None
        other = self.characters.get(cid) if cid else None
        if other is None or cid == c.id or not self.present(cid) or other.floor != c.floor:
            raise Failure("no_target")
        return other

    # Parties ----------------------------------------------------------------

    SHARED = {"active": True, "bonusPercent": 10, "minLevel": 1, "maxLevel": 20}

    def kill_exp(self, c, kind_id):
        """The experience of a kill: the kind's "xp" (KILL_EXP for a kind
        without one), with the party's shared bonus while the character is in
        a party and its level lies in the shared range."""
        xp = self.kinds.get(kind_id, {}).get("xp", KILL_EXP)
        xp = max(0, int(xp)) if isinstance(xp, (int, float)) and not isinstance(xp, bool) \
            else KILL_EXP
        shared = self.SHARED
        if c.team in self.parties and len(self.parties[c.team]) > 1 and shared["active"] and \
                shared["minLevel"] <= c.level <= shared["maxLevel"]:
            xp = xp * (100 + shared["bonusPercent"]) // 100
        return xp

    def protected(self, c):
        """The house is the protection zone."""
        h = self.data["house"]
        return (c.floor == 7 and h["left"] <= c.x <= h["right"]
                and h["top"] <= c.y <= h["bottom"])

    def do_chaseMode(self, c, conn, a):
        c.chase_mode = a.get("enabled") is True

    def do_pvp(self, c, conn, a):
        c.pvp = a.get("enabled") is True
        self.event(c, type="info", text=PVP_ON if c.pvp else PVP_OFF, feedback={"error": False})

    def fight(self, c):
        """One combat turn when one is due: 10 hp per 1000 ms to a target within
        the basic attack's reach."""
        if self.siege(c):
            return
        if c.target.startswith("p-"):
            # Players are marked, never hurt, in this world; the rival of a
            # running duel is fought.
            rival = self.duel_rival(c)
            if rival is not None and c.target == "p-" + rival.id and rival.hp > 0 and \
                    rival.floor == c.floor and now_ms() - c.last_hit >= HIT_MS and \
                    max(abs(rival.x - c.x), abs(rival.y - c.y)) <= self.basic_reach(c):
                c.last_hit = now_ms()
                c.battle_until = round((c.last_hit - self.epoch_ms) / 1000.0 + 10, 3)
                dealt = min(ARENA_HIT, rival.hp)
                rival.hp -= dealt
                self.combat(c.floor, type="damage", sourceId=c.id, targetId=rival.id,
                            x=rival.x, y=rival.y, amount=dealt, element="physical",
                            skillId="$basic:%s:%s" % (c.class_id, BASIC_FORM.get(
                                c.class_id, "physical:melee")))
            return
        m = self.monsters.get(c.target)
        if m is None or m["floor"] != c.floor:
            # A selected player stays the target; a monster that is gone does not.
            if m is None and not (isinstance(c.target, str) and c.target.startswith("p-")):
                c.target = ""
            return
        if max(abs(m["x"] - c.x), abs(m["y"] - c.y)) > self.basic_reach(c) or \
                now_ms() - c.last_hit < HIT_MS:
            return
        c.last_hit = now_ms()
        c.battle_until = round((c.last_hit - self.epoch_ms) / 1000.0 + 10, 3)
        self.hurt(c, c.target, 10)

    def hurt(self, c, mid, damage, skill=None):
        m = self.monsters[mid]
        c.hits += 1
        event = {"type": "damage", "sourceId": c.id, "targetId": mid, "x": m["x"], "y": m["y"],
                 "skillId": skill["id"] if skill else "$basic:%s:%s" % (
                     c.class_id, BASIC_FORM.get(c.class_id, "physical:melee")),
                 "element": skill.get("element", "physical") if skill else "physical"}
        if c.hits % 4 == 0:
            bonus = damage // 2
            damage += bonus
            event.update({"critical": True, "criticalBonusDamage": bonus})
        dealt = min(damage, m["hp"])
        event["amount"] = dealt
        if event.get("criticalBonusDamage", 0) > dealt:
            event["criticalBonusDamage"] = dealt
        self.combat(m["floor"], **event)
        if skill and skill.get("burn"):
            m["burn"] = (skill["id"], now_ms() + skill["burn"] * 1000, skill["burn"])
        m["hp"] = max(0, m["hp"] - damage)
        if m["hp"] > 0:
            return
        gained = self.kill_exp(c, m["spawn"]["monsterId"])
        self.combat(m["floor"], type="experience", amount=gained, x=m["x"], y=m["y"])
        # The server writes its event texts in Portuguese.
        name = self.kinds.get(m["spawn"]["monsterId"], {}).get("name", {})
        name = name.get("pt-BR", m["spawn"]["monsterId"]) if isinstance(name, dict) else str(name)
        self.event(c, type="loot", feedback={"error": False},
                   text="%s derrotado: +%d EXP." % (name, gained))
        c.exp += gained
        while c.next_level_exp > 0 and c.exp >= c.next_level_exp:
            c.exp -= c.next_level_exp
            c.level += 1
            self.combat(c.floor, type="level_up", targetId=c.id, effectId=c.id, x=c.x, y=c.y)
        del self.monsters[mid]
        self.corpses[mid] = {"x": m["x"], "y": m["y"], "floor": m["floor"], "maxHp": m["maxHp"],
                             "typeId": m["spawn"]["monsterId"], "until": now_ms() + CORPSE_MS}
        for other in self.characters.values():
            if other.target == mid:
                other.target = ""
        held = c.hunts["active"].get(m["spawn"]["monsterId"])
        if held is not None:
            held["count"] += 1
        kind = self.kinds[m["spawn"]["monsterId"]]
        self.bag_counter += 1
        bid = "b%d" % self.bag_counter
        self.bags[bid] = {"x": m["x"], "y": m["y"], "floor": m["floor"], "gold": kind["gold"],
                          "items": [self.item_row(i["id"], i["quantity"]) for i in kind["loot"]],
                          "until": now_ms() + int(1000 * self.bag_lives.get(mid, 120))}
        self.respawns.append((now_ms() + 30000, m["spawn"]))
        self.log.write("event", event="monster.died", monster=mid, bag=bid, by=c.id)

    def do_cast(self, c, conn, a):
        skill = self.skills.get(a.get("skillId"))
        if skill is None:
            raise Failure("unknown_skill")
        t = (now_ms() - self.epoch_ms) / 1000.0
        if c.cooldowns.get(skill["id"], 0) > t:
            raise Failure("cooldown")
        if c.mp < skill.get("mana", 0):
            raise Failure("no_mana")
        if "heal" in skill:
            healed = min(c.max_hp, c.hp + skill["heal"]) - c.hp
            c.hp += healed
            self.combat(c.floor, type="heal", skillId=skill["id"], sourceId=c.id, targetId=c.id,
                        amount=healed, x=c.x, y=c.y)
        else:
            m = self.monster(c, a.get("targetId"))
            if max(abs(m["x"] - c.x), abs(m["y"] - c.y)) > skill["range"]:
                raise Failure("too_far")
            if skill["range"] > 1:
                self.event_counter += 1
                shot = {"skillId": skill["id"], "sourceId": c.id, "targetId": a["targetId"],
                        "execution": "x%d" % self.event_counter, "fromX": c.x, "fromY": c.y,
                        "x": m["x"], "y": m["y"]}
                self.combat(c.floor, type="cast", duration=0.2, **shot)
                self.combat(c.floor, type="projectile", duration=0.3,
                            effectId="pj%d" % self.event_counter, **shot)
            c.battle_until = round((now_ms() - self.epoch_ms) / 1000.0 + 10, 3)
            self.hurt(c, a["targetId"], skill["damage"], skill)
        c.mp = max(0, c.mp - skill.get("mana", 0))
        c.cooldowns[skill["id"]] = round(t + skill["cooldown"], 3)
