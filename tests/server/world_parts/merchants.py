"""Merchants: the dealer, the box seller, the market and wallet windows and the
service characters.
"""

import json
import secrets

from .common import (BLESSING_REDUCTION, BOXES_RECEIVED, CAPACITY, DEPOT_LIMIT, Failure, MAIN_BAG,
    SERVICE_ROLES)


class MerchantsPart:
    """World's part for merchants; world.py composes it."""

    def do_campfireOpen(self, c, conn, a):
        if not all(isinstance(a.get(k), int) for k in ("x", "y", "floor")):
            raise Failure("bad_request")

    # Server-laid-out windows ----------------------------------------------

    def laid_out(self, c, view):
        """The market or the wallet as a window layout: nodes in layout
        pixels, a landscape variant under "wide"."""
        if view == "wallet":
            return {"width": 480, "height": 260, "wide": {"width": 640, "height": 240},
                    "nodes": [
                        {"x": 0, "y": 0, "w": 480, "h": 260, "art": "panel",
                         "wide": {"x": 0, "y": 0, "w": 640, "h": 240}},
                        {"x": 20, "y": 20, "w": 440, "h": 40, "art": "heading",
                         "textKey": "menu.wallet", "text": "wallet"},
                        {"x": 20, "y": 80, "w": 440, "h": 60, "art": "well",
                         "number": c.gold, "text": "", "size": 24},
                        {"x": 20, "y": 160, "w": 200, "h": 60, "art": "back", "label": "back",
                         "action": {"type": "close"}}]}
        offers = [{"x": 20, "y": 80 + 70 * i, "w": 300, "h": 60, "art": "cell",
                   "text": name, "size": 18, "mark": "x%d" % count}
                  for i, (name, count) in enumerate((("Espada curta", 1), ("Poção", 5)))]
        return {"width": 640, "height": 400, "wide": {"width": 800, "height": 400},
                "nodes": [
                    {"x": 0, "y": 0, "w": 640, "h": 400, "art": "panel",
                     "wide": {"x": 0, "y": 0, "w": 800, "h": 400}},
                    {"x": 20, "y": 16, "w": 600, "h": 44, "art": "heading", "text": "Mercado",
                     "wide": {"x": 20, "y": 16, "w": 760, "h": 44}},
                    offers[0], offers[1],
                    {"x": 340, "y": 80, "w": 280, "h": 60, "art": "blue", "text": "Vender",
                     "wide": {"x": 340, "y": 80, "w": 440, "h": 60},
                     "action": {"type": "marketSell", "itemId": "i-sword", "input": "price",
                                "confirm": "Vender por este preço?"}},
                    {"x": 340, "y": 150, "w": 280, "h": 60, "art": "tab", "text": "Ver",
                     "action": {"type": "marketPick", "offerId": "o1"},
                     "double": {"type": "marketBuy", "offerId": "o1"}},
                    {"x": 340, "y": 220, "w": 280, "h": 60, "art": "tab-active",
                     "text": "Comprar tudo",
                     "action": {"type": "marketPick", "offerId": "o2"},
                     "hold": {"type": "marketBuy", "offerId": "o2", "all": True}},
                    {"x": 20, "y": 230, "w": 300, "h": 24, "color": 0x2E7D32, "fill": 0.6},
                    {"x": 20, "y": 320, "w": 140, "h": 60, "art": "back", "label": "Sair",
                     "close": True, "action": {"type": "marketLeave"}}]}

    def do_marketSell(self, c, conn, a):
        price = a.get("price")
        if not isinstance(a.get("itemId"), str) or not isinstance(price, int) \
                or isinstance(price, bool) or not 1 <= price <= 1000000000:
            raise Failure("bad_request")

    def do_marketPick(self, c, conn, a):
        if not isinstance(a.get("offerId"), str):
            raise Failure("bad_request")

    def do_marketBuy(self, c, conn, a):
        if not isinstance(a.get("offerId"), str):
            raise Failure("bad_request")

    def do_marketLeave(self, c, conn, a):
        pass

    # This world has no collection items.
    def do_sellSkin(self, c, conn, a):
        raise Failure("no_collection")

    def do_noMarket(self, c, conn, a):
        raise Failure("no_collection")

    def do_collectionUpgrade(self, c, conn, a):
        raise Failure("no_collection")

    # The merchant's buying and selling -------------------------------------

    def merchant_near(self, c, entity_id):
        """The dealer of the id when the character is within its reach."""
        npc = self.npcs.get(entity_id) if isinstance(entity_id, str) else None
        if npc is None or npc["role"] != "seller" or npc["floor"] != c.floor:
            raise Failure("no_target")
        if max(abs(npc["x"] - c.x), abs(npc["y"] - c.y)) > 3:
            raise Failure("too_far")
        return npc

    @staticmethod
    def amount(value):
        """A positive whole count, at most 2^31 - 1."""
        if not isinstance(value, int) or isinstance(value, bool) or not 1 <= value <= 2 ** 31 - 1:
            raise Failure("bad_request")
        return value

    def merchant_answer(self, c, conn, npc):
        """The interaction again, with the changed gold and backpack."""
        if conn is not None:
            conn.merchant = npc["id"]
            conn.merchant_seen = self.merchant_signature(c)
        return {"interaction": self.merchant_interaction(c, npc)}, False

    def do_buy(self, c, conn, a):
        """Buys `quantity` of an offer: reach, gold, carrying capacity and
        room in the bag are checked."""
        npc = self.merchant_near(c, a.get("entityId"))
        quantity = self.amount(a.get("quantity"))
        item = self.items.get(a.get("itemId")) if isinstance(a.get("itemId"), str) else None
        if item is None or "price" not in item:
            raise Failure("unavailable")
        cost = item["price"] * quantity
        if cost > 2 ** 63 - 1:
            raise Failure("bad_request")
        if cost > c.gold:
            raise Failure("no_gold")
        weight = int(round(100 * item.get("weight", 0) * quantity))
        if c.load() + weight > CAPACITY:
            raise Failure("bag_full")
        size = self.items["mochila"].get("containerSize", 0)
        free = size - len({r.get("index") for r in c.inventory if r.get("container") == MAIN_BAG})
        stacked = item.get("stackable") and any(
            r.get("baseId", r["id"]) == item["id"] and not r.get("equipped") for r in c.inventory)
        needed = 0 if stacked else (1 if item.get("stackable") else quantity)
        if needed > free:
            raise Failure("bag_full")
        c.gold -= cost
        if item.get("stackable"):
            self.take_item(c, item["id"], quantity)
        else:
            for _ in range(quantity):
                row = self.item_row(item["id"], 1)
                self.stow(c, row)
                c.inventory.append(row)
        self.log.write("event", event="shop.buy", character=c.id, item=item["id"],
                       quantity=quantity)
        self.event(c, type="trade", text="Compra confirmada: %d \u00d7 %s" % (quantity, item["name"]),
                   feedback={"error": False})
        return self.merchant_answer(c, conn, npc)

    def do_sell(self, c, conn, a):
        """Sells one row's `quantity`, or whole rows ("items"), all or nothing."""
        npc = self.merchant_near(c, a.get("entityId"))
        if "items" in a:
            lines = a.get("items")
            if not isinstance(lines, list) or not lines or len(lines) > 256:
                raise Failure("bad_request")
        else:
            lines = [{"itemId": a.get("itemId"), "quantity": a.get("quantity")}]
        sold = {}
        total = 0
        for line in lines:
            if not isinstance(line, dict):
                raise Failure("bad_request")
            quantity = self.amount(line.get("quantity"))
            row = next((r for r in c.inventory if r["id"] == line.get("itemId")), None)
            item = self.items.get(row.get("baseId", row["id"])) if row is not None else None
            if row is None or row.get("equipped") or item is None or "sellPrice" not in item or \
                    row["id"] in sold:
                raise Failure("unavailable")
            if row.get("disposalLocked"):
                raise Failure("disposal_locked")
            if quantity > row.get("quantity", 0):
                raise Failure("no_item")
            sold[row["id"]] = (row, quantity)
            total += item["sellPrice"] * quantity
        if c.gold + total > 2 ** 63 - 1:
            raise Failure("bad_request")
        for row, quantity in sold.values():
            row["quantity"] -= quantity
            if row["quantity"] <= 0:
                c.inventory.remove(row)
        c.gold += total
        self.log.write("event", event="shop.sell", character=c.id, lines=len(sold), gold=total)
        self.event(c, type="trade", text="Venda confirmada: +%d moedas." % total,
                   feedback={"error": False})
        return self.merchant_answer(c, conn, npc)

    def do_interact(self, c, conn, a):
        npc = self.npcs.get(a.get("entityId")) if isinstance(a.get("entityId"), str) else None
        if npc is None or npc["floor"] != c.floor:
            raise Failure("no_target")
        if max(abs(npc["x"] - c.x), abs(npc["y"] - c.y)) > 3:
            raise Failure("too_far")
        if npc["role"] == "war":
            # The herald asks first: his conversation offers the war (or, to
            # one already in it, the way out).
            return self.conversation(c, npc["id"], "menu" if c.gvg is not None else "hello",
                                     c.language), False
        if npc["role"] == "guide":
            # The guide has no service: talking to it is its conversation,
            # answered as "genesisOpen" of its source would be.
            language = a.get("language") if isinstance(a.get("language"), str) else "pt-BR"
            talk = self.data["genesis"]["sources"].get(npc["id"])
            if talk is None:
                return {}, False
            return self.conversation(c, npc["id"], talk["start"], language), False
        if npc["role"] == "seller":
            conn.merchant = npc["id"]
            conn.merchant_seen = self.merchant_signature(c)
            return {"interaction": self.merchant_interaction(c, npc)}, False
        if npc["role"] == "boxes":
            return {"feature": self.skin_boxes(c)}, False
        if npc["role"] in SERVICE_ROLES:
            if npc["role"] == "arena":
                conn.arena = npc["id"]
                conn.arena_view = self.arena_interaction(c, npc, conn)
                return {"interaction": conn.arena_view}, False
            return {"interaction": self.service_interaction(c, npc)}, False
        return {"interaction": {"entityId": npc["id"], "npcId": npc["id"], "kind": npc["role"],
                                "name": npc["name"], "greeting": self.greeting(c, npc)}}, False

    # The service characters: bank, blessings, travel and arena ------------------

    def service_npc(self, c, a, role):
        """The service character the action names, near the character."""
        npc = self.npcs.get(a.get("entityId")) if isinstance(a.get("entityId"), str) else None
        if npc is None or npc["role"] != role or npc["floor"] != c.floor:
            raise Failure("no_target")
        if max(abs(npc["x"] - c.x), abs(npc["y"] - c.y)) > 3:
            raise Failure("too_far")
        return npc

    def service_interaction(self, c, npc):
        """The interaction of the bank, the monk or the travel master."""
        greeting = self.greeting(c, npc)
        out = {"entityId": npc["id"], "npcId": npc["id"], "role": npc["role"],
               "name": npc["name"], "greeting": greeting, "text": greeting}
        if npc["role"] == "bank":
            stored = self.depot_rows(c)
            out.update({"balance": c.bank, "depot": json.loads(json.dumps(stored)),
                        "depotUsed": len(stored), "depotLimit": DEPOT_LIMIT})
        elif npc["role"] == "blessings":
            out.update({"gold": c.gold, "blessingCount": len(c.blessings),
                        "reductionPercent": BLESSING_REDUCTION * len(c.blessings),
                        "blessings": [dict(b, owned=b["id"] in c.blessings) for b in self.data["blessings"]]})
        elif npc["role"] == "travel":
            out["destinations"] = [{k: d[k] for k in ("id", "name", "price")}
                                   for d in self.data["destinations"]]
        return out

    def do_bank(self, c, conn, a):
        npc = self.service_npc(c, a, "bank")
        amount, operation = a.get("amount"), a.get("operation")
        if not isinstance(amount, int) or isinstance(amount, bool) or amount <= 0 or \
                operation not in ("deposit", "withdraw"):
            raise Failure("bad_request")
        if operation == "deposit":
            if amount > c.gold:
                raise Failure("not_enough_gold")
            c.gold -= amount
            c.bank += amount
        else:
            if amount > c.bank:
                raise Failure("bank_insufficient")
            c.bank -= amount
            c.gold += amount
        self.event(c, type="info", text="Opera\u00e7\u00e3o banc\u00e1ria conclu\u00edda.",
                   feedback={"error": False})
        return {"interaction": self.service_interaction(c, npc)}, False

    def do_buyBlessing(self, c, conn, a):
        npc = self.service_npc(c, a, "blessings")
        blessing = next((b for b in self.data["blessings"] if b["id"] == a.get("blessingId")), None)
        if blessing is None:
            raise Failure("bad_request")
        if blessing["id"] in c.blessings:
            raise Failure("blessing_owned")
        if blessing["price"] > c.gold:
            raise Failure("not_enough_gold")
        c.gold -= blessing["price"]
        c.blessings.append(blessing["id"])
        return {"interaction": self.service_interaction(c, npc)}, False

    def do_travel(self, c, conn, a):
        self.service_npc(c, a, "travel")
        place = next((d for d in self.data["destinations"] if d["id"] == a.get("destination")), None)
        if place is None:
            raise Failure("bad_request")
        if place["price"] > c.gold:
            raise Failure("not_enough_gold")
        c.gold -= max(0, place["price"])
        changed = place["floor"] != c.floor
        c.path.clear()
        c.floor, c.x, c.y = place["floor"], place["x"], place["y"]
        c.prev = c.next = (c.x, c.y)
        name = place["name"]
        self.event(c, type="info", text="Viagem concluída: %s" % (
            name.get("pt-BR", "") if isinstance(name, dict) else name), feedback={"error": False})
        return {}, changed

    def merchant_interaction(self, c, npc):
        """The merchant's interaction: its offers and what it buys from the
        character's unequipped rows, each at the catalogue's price."""
        offers = [{"id": i["id"], "price": i["price"]} for i in self.catalog["items"]
                  if "price" in i]
        sales = []
        for row in c.inventory:
            item = self.items.get(row.get("baseId", row["id"]))
            if row.get("equipped") or row.get("disposalLocked") or item is None or \
                    "sellPrice" not in item:
                continue
            sales.append({"id": row["id"], "sellPrice": item["sellPrice"]})
        greeting = self.greeting(c, npc)
        return {"entityId": npc["id"], "npcId": npc["id"], "role": npc["role"],
                "name": npc["name"], "greeting": greeting, "text": greeting,
                "shop": offers, "sellItems": sales}

    @staticmethod
    def merchant_signature(c):
        return c.gold, json.dumps(c.inventory, sort_keys=True)

    def merchant_again(self, c, conn):
        """The merchant's interaction once more when the character is still
        within 3 tiles and its gold or backpack changed since the last one;
        farther away the merchant is forgotten."""
        npc = self.npcs.get(conn.merchant) if conn.merchant else None
        if npc is None:
            return None
        if npc["floor"] != c.floor or max(abs(npc["x"] - c.x), abs(npc["y"] - c.y)) > 3:
            conn.merchant = None
            return None
        seen = self.merchant_signature(c)
        if seen == conn.merchant_seen:
            return None
        conn.merchant_seen = seen
        return self.merchant_interaction(c, npc)

    # The skin boxes ----------------------------------------------------------

    def skin_boxes(self, c):
        """The "skinBoxes" feature of world.json "boxes", with a new ticket."""
        boxes = self.data["boxes"]
        c.box_ticket = secrets.token_hex(8)
        return {"view": "skinBoxes",
                "data": {"balance": c.balance,
                         "offers": [{k: o[k] for k in ("id", "name", "cost")}
                                    for o in boxes["offers"]],
                         "shop": boxes["shop"], "ticket": c.box_ticket,
                         "received": list(c.boxes_received)}}

    def do_buySurvivalBox(self, c, conn, a):
        """A box of the offers last handed out, bought with their ticket and
        paid from the balance (whole OD a cost)."""
        boxes = self.data["boxes"]
        offer = next((o for o in boxes["offers"] if o["id"] == a.get("offer") and
                      isinstance(a.get("offer"), int)), None)
        if a.get("shop") != boxes["shop"] or not c.box_ticket or \
                a.get("ticket") != c.box_ticket or offer is None:
            raise Failure("bad_request")
        if c.balance < offer["cost"] * 1000000:
            raise Failure("not_enough_od")
        c.balance -= offer["cost"] * 1000000
        c.boxes_received = (c.boxes_received + [offer["name"]])[-BOXES_RECEIVED:]
        # The box arrives in the bag, to be opened from there.
        self.take_item(c, offer["item"], 1)
        self.log.write("event", event="box.bought", character=c.id, offer=offer["id"])
        return {"feature": self.skin_boxes(c)}, False
