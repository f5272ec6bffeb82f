"""Loot and the depot: bags, ground items, receipts and the player's own depot."""

from .common import DEPOT_LIMIT, Failure, MAIN_BAG, RECEIPT_ITEMS, Said


class LootPart:
    """World's part for loot; world.py composes it."""

    def do_inspectLoot(self, c, conn, a):
        """The player looked at a looted row's card: its mark goes."""
        row = self.owned(c, a)
        if not a.get("lootMark") or row.get("lootMark") != a.get("lootMark"):
            raise Failure("bad_request")
        del row["lootMark"]

    # The depot at the bank: stored rows (a stored bag holds the rows of
    # every bag inside it in "contents", each with the "container" that
    # directly holds it), deposits, withdrawals and the item card's stow.

    def depot_rows(self, c):
        """The character's stored rows; the first look finds a stack of
        potions, a helmet and a bag that holds an inner bag with a sword."""
        if c.depot is None:
            potions = self.item_row("pocao_vida", 5, "depot-pocao")
            potions["stackable"] = True
            helmet = self.item_row("elmo", 1, "depot-elmo")
            outer = self.item_row("mochila", 1, "depot-bolsa")
            inner = dict(self.item_row("mochila", 1, "depot-bolsa-interna"),
                         container="depot-bolsa")
            sword = dict(self.item_row("espada_curta", 1, "depot-espada"),
                         container="depot-bolsa-interna")
            outer["contents"] = [inner, sword]
            c.depot = [potions, helmet, outer]
        return c.depot

    def depot_bank(self, c, a):
        """The bank the action names; the item card's stow names none and
        takes the bank within reach on the character's floor."""
        if isinstance(a.get("entityId"), str):
            return self.service_npc(c, a, "bank")
        for npc in self.npcs.values():
            if npc["role"] == "bank" and npc["floor"] == c.floor and \
                    max(abs(npc["x"] - c.x), abs(npc["y"] - c.y)) <= 3:
                return npc
        raise Failure("no_target")

    @staticmethod
    def whole(value):
        return isinstance(value, int) and not isinstance(value, bool)

    def store(self, c, row, quantity):
        """Moves `quantity` of an owned, unworn row into the depot: onto the
        stored stack of the same item when it stacks, else as a stored row."""
        if row.get("equipped") or row["id"] == MAIN_BAG:
            raise Failure("bad_request")
        if any(r.get("container") == row["id"] for r in c.inventory):
            raise Failure("bad_request")  # a bag that still holds items
        held = row.get("quantity", 1)
        if not self.whole(quantity) or not 1 <= quantity <= held:
            raise Failure("depot_quantity")
        stored = self.depot_rows(c)
        base = row.get("baseId", row["id"])
        same = next((r for r in stored if r.get("stackable") and
                     r.get("baseId", r["id"]) == base and "contents" not in r), None)
        stackable = bool(self.items.get(base, {}).get("stackable"))
        if same is None and len(stored) >= DEPOT_LIMIT:
            raise Failure("depot_full")
        if quantity == held:
            c.inventory.remove(row)
            moved = {k: v for k, v in row.items() if k not in ("container", "index", "equipped")}
        else:
            row["quantity"] = held - quantity
            moved = {k: v for k, v in row.items() if k not in ("container", "index", "equipped")}
            self.item_counter += 1
            moved["id"] = "i%d" % self.item_counter
        moved["quantity"] = quantity
        if stackable:
            moved["stackable"] = True
        if same is not None:
            same["quantity"] = same.get("quantity", 1) + quantity
        else:
            stored.append(moved)

    def depot_stored(self, c, count):
        self.event(c, type="trade", text="Depot: %d item(ns) guardado(s)." % count,
                   feedback={"error": False})

    def do_depot(self, c, conn, a):
        npc = self.depot_bank(c, a)
        operation = a.get("operation")
        stored = self.depot_rows(c)
        if operation == "deposit":
            items = a.get("items")
            if not isinstance(items, list) or not items or \
                    not all(isinstance(i, dict) for i in items):
                raise Failure("bad_request")
            # A row locked against disposal may go into the player's own
            # depot: it stays the player's, locked as it was.
            for item in items:
                if not any(r["id"] == item.get("itemId") for r in c.inventory):
                    raise Failure("no_item")
            stored_count = 0
            for item in items:
                row = next((r for r in c.inventory if r["id"] == item.get("itemId")), None)
                if row is None:
                    raise Failure("no_item")
                self.store(c, row, item.get("quantity"))
                stored_count += item.get("quantity")
            self.depot_stored(c, stored_count)
        elif operation == "stow":
            row = self.owned(c, a)
            quantity = row.get("quantity", 1) if a.get("all") is True else 1
            self.store(c, row, quantity)
            self.depot_stored(c, quantity)
        elif operation == "withdraw":
            entry = next((r for r in stored if r["id"] == a.get("entry")), None)
            if entry is None:
                raise Failure("depot_entry")
            quantity, held = a.get("quantity"), entry.get("quantity", 1)
            if not self.whole(quantity) or not 1 <= quantity <= held:
                raise Failure("depot_quantity")
            size = self.items["mochila"].get("containerSize", 0)
            taken = {r.get("index") for r in c.inventory if r.get("container") == MAIN_BAG}
            cell = self.free_cell(c, a.get("to"))
            if cell is None:
                cell = next((i for i in range(size) if i not in taken), None)
            if cell is None:
                raise Failure("bag_full")
            # The row that leaves is the row that was stored (a stack stays
            # stackable, a lock stays on); only a bag's contents come out
            # as rows of their own.
            if quantity == held:
                stored.remove(entry)
                row = {k: v for k, v in entry.items() if k != "contents"}
            else:
                entry["quantity"] = held - quantity
                row = {k: v for k, v in entry.items() if k != "contents"}
                self.item_counter += 1
                row["id"] = "i%d" % self.item_counter
            row.update(quantity=quantity, container=MAIN_BAG, index=cell)
            c.inventory.append(row)
            self.event(c, type="trade", text="Retirado do depot: %d \u00d7 %s" % (
                quantity, row.get("name", row["id"])), feedback={"error": False})
            # A stored bag comes back with what it holds.
            for inner in entry.get("contents", []) if quantity == held else []:
                c.inventory.append(dict(inner, index=sum(
                    1 for r in c.inventory if r.get("container") == inner.get("container"))))
        else:
            raise Failure("bad_request")
        return {"interaction": self.service_interaction(c, npc)}, False

    def ground_item(self, c, gid):
        g = self.ground.get(gid) if isinstance(gid, str) else None
        if g is None or g["floor"] != c.floor:
            raise Failure("no_bag")
        if max(abs(g["x"] - c.x), abs(g["y"] - c.y)) > 4:
            raise Failure("too_far")
        return g

    def pick_up(self, c, conn, gid, to=None):
        """Takes a ground item whole into the bag: into the main bag's cell
        `to` names (a free one), else onto its stack or the first free cell."""
        g = self.ground_item(c, gid)
        item = g["item"]
        base = item.get("baseId", item.get("id"))
        if base not in self.items:
            raise Failure("no_item")
        quantity = item.get("quantity", 1)
        quantity = quantity if isinstance(quantity, int) and quantity > 0 else 1
        index = None
        if to is not None:
            size = self.items["mochila"].get("containerSize", 0)
            index = to.get("index") if isinstance(to, dict) else None
            if not isinstance(to, dict) or to.get("kind") != "container" or \
                    to.get("containerId") != MAIN_BAG or \
                    (index is not None and (not isinstance(index, int) or isinstance(index, bool)
                                            or not 0 <= index < size)):
                raise Failure("bad_request")
            if index is not None and any(r.get("container") == MAIN_BAG and
                                         r.get("index") == index for r in c.inventory):
                raise Failure("bad_request")
        if index is None:
            self.take_item(c, base, quantity)
        else:
            row = self.item_row(base, quantity, item.get("id") if isinstance(item.get("id"), str)
                                and not any(r["id"] == item.get("id") for r in c.inventory)
                                else None)
            row["container"], row["index"] = MAIN_BAG, index
            c.inventory.append(row)
        del self.ground[gid]
        # A ground item picked up gets the receipt of collected loot.
        self.event(c, type="loot", text=Said("loot_collected"), feedback={
            "error": False, "itemReceipt": self.receipt(Said("loot_title"), [(base, quantity)], 0)})
        conn.note = {"taken": {base: quantity}, "gold": 0}

    def do_moveGroundItem(self, c, conn, a):
        """Moves a ground item within reach onto a free tile within reach on
        the character's floor."""
        g = self.ground_item(c, a.get("bagId"))
        to = a.get("to")
        x, y, z = (to.get(k) if isinstance(to, dict) else None for k in ("x", "y", "z"))
        if not all(isinstance(v, int) and not isinstance(v, bool) for v in (x, y, z)) or \
                z != c.floor or not self.walkable(c.floor, x, y, c):
            raise Failure("bad_request")
        if max(abs(x - c.x), abs(y - c.y)) > 4:
            raise Failure("too_far")
        g["x"], g["y"] = x, y

    def do_collectLoot(self, c, conn, a):
        if a.get("bagId") in self.ground and a.get("bagId") not in self.bags:
            return self.pick_up(c, conn, a["bagId"], a.get("to"))
        bag = self.bags.get(a.get("bagId")) if isinstance(a.get("bagId"), str) else None
        if bag is None or bag["floor"] != c.floor:
            raise Failure("no_bag")
        if max(abs(bag["x"] - c.x), abs(bag["y"] - c.y)) > 4:
            raise Failure("too_far")
        taken = {}
        wanted = None
        if not a.get("all"):
            wanted = {i.get("id"): i.get("quantity") for i in a.get("items") or []
                      if isinstance(i, dict)}
        for item in list(bag["items"]):
            if wanted is not None and item["id"] not in wanted:
                continue
            asked = item["quantity"] if wanted is None else wanted[item["id"]]
            if not isinstance(asked, int) or isinstance(asked, bool) or asked <= 0:
                continue
            take = min(item["quantity"], asked)
            base = item["baseId"]
            taken[base] = taken.get(base, 0) + take
            # A looted row is new until its card was looked at ("inspectLoot").
            self.loot_marks += 1
            cell = self.free_cell(c, a.get("to"))
            if cell is None:
                row = self.take_item(c, base, take, item)
            else:
                row = dict(item, quantity=take, container=MAIN_BAG, index=cell)
                c.inventory.append(row)
            row["lootMark"] = "loot-%d" % self.loot_marks
            item["quantity"] -= take
            if item["quantity"] <= 0:
                bag["items"].remove(item)
        gold = 0
        asked_gold = a.get("gold")
        if wanted is not None and isinstance(asked_gold, int) and \
                not isinstance(asked_gold, bool):
            # The selection names its gold: that much, at most the bag's.
            gold = max(0, min(asked_gold, bag["gold"]))
            c.gold += gold
            bag["gold"] -= gold
        elif wanted is None or not bag["items"]:
            gold = bag["gold"]
            c.gold += gold
            bag["gold"] = 0
        conn.note = {"taken": taken, "gold": gold}
        if not bag["items"] and bag["gold"] == 0:
            del self.bags[a["bagId"]]
        if taken or gold:
            self.event(c, type="loot", text=Said("loot_collected"), feedback={
                "error": False, "itemReceipt": self.receipt(Said("loot_title"),
                                                            list(taken.items()), gold)})

    def receipt(self, title, taken, gold):
        """A notice's receipt: the items received (base id, count) and the gold."""
        items = []
        for item_id, count in taken:
            entry = self.items[item_id]
            # The item's own picture, as its rows name it.
            row = {"id": item_id, "baseId": item_id, "name": entry["name"],
                   "kind": entry["kind"], "count": count}
            if "icon" in entry:
                row["icon"] = entry["icon"]
            items.append(row)
        receipt = {"title": title, "items": items[:RECEIPT_ITEMS],
                   "more": max(0, len(items) - RECEIPT_ITEMS)}
        if gold:
            receipt["detail"] = Said("loot_coins", gold)
        return receipt
