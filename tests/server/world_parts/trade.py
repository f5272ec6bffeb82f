"""Trades between players, the scripted partner's among them."""

from .common import Failure, now_ms, Said, TRADE_CONFIRM_MS, TRADE_OPEN_MS


class TradePart:
    """World's part for trade; world.py composes it."""

    def do_tradeRequest(self, c, conn, a):
        """Asks another player to trade: a scripted one opens the trade a
        second later; a real one sees the invitation and answers it. Asking
        the one whose invitation waits accepts it."""
        other = self.player_target(c, a.get("targetId"))
        self.log.write("event", event="trade.request", by=c.id, to=other.id)
        t = self.trades.get(c.id)
        if t is not None and t["state"] == "asked" and t["by"] == other.id:
            self.open_trade(t)
            return
        if t is not None or other.id in self.trades:
            raise Failure("busy")
        if other.id in self.scripted:
            # A scripted player answers a second after the request.
            self.start_trade(c, other, "waiting", now_ms() + TRADE_OPEN_MS)
        else:
            self.start_trade(c, other, "waiting")

    # Trade ------------------------------------------------------------------

    def start_trade(self, c, partner, state, opens_at=None):
        """A trade of `c` with `partner` in the phase `c` sees: "waiting" (c
        asked), "invited" (the partner asked) or "open". Both sides that are
        real players hold it; a scripted partner holds none of her own."""
        self.trade_counter += 1
        asker, asked = (partner, c) if state == "invited" else (c, partner)
        t = {"id": "t%d" % self.trade_counter, "state": "open" if state == "open" else "asked",
             "by": asker.id, "to": asked.id, "opensAt": opens_at, "confirmAt": None,
             "scripted": partner.id if partner.id in self.scripted else None,
             "sides": {cid: {"items": [], "gold": 0, "confirmed": False}
                       for cid in (c.id, partner.id)}}
        for cid in (c.id, partner.id):
            if cid not in self.scripted:
                self.trades[cid] = t
        self.log.write("event", event="trade.start", character=c.id, partner=partner.id,
                       state=state)

    def open_trade(self, t):
        """Both boards open; a scripted partner puts everything she may offer
        on the table (what the same rules let any side offer: not her worn
        bag)."""
        t["state"] = "open"
        t["opensAt"] = None
        if t["scripted"] is not None:
            partner = self.characters[t["scripted"]]
            t["sides"][partner.id] = {
                "items": [{"id": r["id"], "quantity": r["quantity"]}
                          for r in self.offerable_rows(partner).values()
                          if not r.get("disposalLocked")][:20],
                "gold": partner.gold, "confirmed": False}
            t["confirmAt"] = now_ms() + TRADE_CONFIRM_MS

    @staticmethod
    def partner_of(c, t):
        return t["to"] if t["by"] == c.id else t["by"]

    def trade_view(self, c):
        """The "trade" section: each side's lines with the item's own members."""
        t = self.trades[c.id]
        partner = self.characters[self.partner_of(c, t)]

        def side(s, owner):
            rows = {r["id"]: r for r in owner.inventory}
            items = []
            for line in s["items"]:
                row = dict(rows.get(line["id"], {"id": line["id"]}))
                row["quantity"] = line["quantity"]
                items.append(row)
            return {"items": items, "gold": s["gold"], "confirmed": s["confirmed"]}
        state = t["state"]
        if state == "asked":
            state = "waiting" if t["by"] == c.id else "invited"
        return {"id": t["id"], "state": state, "partner": {"name": partner.name},
                "mine": side(t["sides"][c.id], c),
                "theirs": side(t["sides"][partner.id], partner)}

    def open_trade_of(self, c):
        t = self.trades.get(c.id)
        if t is None or t["state"] != "open":
            raise Failure("bad_request")
        return t

    def checked_offer(self, c, a):
        """The offer as the client's check reads it: at most 20 lines of
        offerable items, each id once, each quantity from 1 to the owned one,
        gold from 0 to the character's."""
        items, gold = a.get("items", []), a.get("gold", 0)
        if not isinstance(items, list) or len(items) > 20 or not isinstance(gold, int) or \
                isinstance(gold, bool) or not 0 <= gold <= c.gold:
            raise Failure("bad_request")
        offerable = self.offerable_rows(c)
        lines, seen = [], set()
        for line in items:
            if not isinstance(line, dict):
                raise Failure("bad_request")
            iid, quantity = line.get("id"), line.get("quantity")
            if offerable.get(iid, {}).get("disposalLocked"):
                raise Failure("disposal_locked")
            if iid not in offerable or iid in seen or not isinstance(quantity, int) or \
                    isinstance(quantity, bool) or not 1 <= quantity <= offerable[iid]["quantity"]:
                raise Failure("bad_request")
            seen.add(iid)
            lines.append({"id": iid, "quantity": quantity})
        return lines, gold

    @staticmethod
    def offerable_rows(owner):
        """The rows a side may put in a trade, by id: unequipped, unbound, not
        market-only, held."""
        return {r["id"]: r for r in owner.inventory
                if not r.get("equipped") and not r.get("bound") and
                not r.get("marketOnly") and r.get("quantity", 0) > 0}

    def do_tradeOffer(self, c, conn, a):
        t = self.open_trade_of(c)
        lines, gold = self.checked_offer(c, a)
        t["sides"][c.id] = {"items": lines, "gold": gold, "confirmed": False}
        t["sides"][self.partner_of(c, t)]["confirmed"] = False
        if t["scripted"] is not None:
            # She looks at the new offer before she confirms again.
            t["confirmAt"] = now_ms() + TRADE_CONFIRM_MS

    def do_tradeConfirm(self, c, conn, a):
        """The character's confirmation; with the partner's standing, the
        second one, the goods change hands at once."""
        t = self.open_trade_of(c)
        t["sides"][c.id]["confirmed"] = True
        if t["sides"][self.partner_of(c, t)]["confirmed"]:
            self.swap(c, t)

    def do_tradeAccept(self, c, conn, a):
        t = self.trades.get(c.id)
        if t is None or t["state"] != "asked" or t["to"] != c.id:
            raise Failure("bad_request")
        self.open_trade(t)

    def end_trade(self, c, why):
        """Ends the character's trade with nothing handed over; a real
        partner is told why, with the character's name."""
        t = self.trades.pop(c.id, None)
        if t is None:
            raise Failure("bad_request")
        partner = self.characters[self.partner_of(c, t)]
        if self.trades.get(partner.id) is t:
            del self.trades[partner.id]
            if why in ("cancel", "decline", "gone"):
                # A notice in the player's words (an error's would be read
                # as a refusal the client knows, which no name fills).
                self.event(partner, type="trade", text=Said(
                    "trade_declined" if why == "decline" else "trade_cancelled", c.name),
                    feedback={"error": False})
        self.log.write("event", event="trade.end", character=c.id, trade=t["id"], reason=why)

    def do_tradeCancel(self, c, conn, a):
        self.end_trade(c, "cancel")

    def do_tradeDecline(self, c, conn, a):
        self.end_trade(c, "decline")

    def swap(self, c, t):
        """Both confirmed: the goods change hands and the trade ends; the log's
        "trade.swap" tells what each side handed over (base ids and
        quantities, and gold). A side that no longer holds its offer hands
        nothing over: both confirmations are cleared and the trade stays."""
        partner = self.characters[self.partner_of(c, t)]
        for owner in (c, partner):
            side = t["sides"][owner.id]
            rows = self.offerable_rows(owner)
            if side["gold"] > owner.gold or any(
                    rows.get(line["id"], {}).get("quantity", 0) < line["quantity"]
                    for line in side["items"]):
                for s in t["sides"].values():
                    s["confirmed"] = False
                raise Failure("no_item")

        def give(source, target, side):
            handed = {"items": [], "gold": 0}
            for line in side["items"]:
                row = next(r for r in source.inventory if r["id"] == line["id"])
                whole = row["quantity"] == line["quantity"]
                row["quantity"] -= line["quantity"]
                if whole:
                    source.inventory.remove(row)
                base = row.get("baseId", row["id"])
                handed["items"].append({"id": line["id"], "baseId": base,
                                        "quantity": line["quantity"]})
                if target.id in self.scripted:
                    held = next((r for r in target.inventory if r.get("baseId") == base), None)
                    if held is not None:
                        held["quantity"] += line["quantity"]
                    else:
                        target.inventory.append(self.item_row(base, line["quantity"]))
                elif row.get("stackable") or self.items.get(base, {}).get("stackable"):
                    self.take_item(target, base, line["quantity"])
                else:
                    # A row that does not stack moves as it is (its upgrades
                    # with it), under an id of its own in the new bag.
                    self.item_counter += 1
                    moved = {k: v for k, v in row.items() if k not in ("container", "index")}
                    moved.update(id="i%d" % self.item_counter, quantity=line["quantity"])
                    self.stow(target, moved)
                    target.inventory.append(moved)
            source.gold -= side["gold"]
            target.gold += side["gold"]
            handed["gold"] = side["gold"]
            return handed
        gave = give(c, partner, t["sides"][c.id])
        took = give(partner, c, t["sides"][partner.id])
        self.log.write("event", event="trade.swap", character=c.id, partner=partner.id,
                       trade=t["id"], gave=gave, took=took)
        # The notice of the swap shows each real side what it received.
        for owner, received in ((c, took), (partner, gave)):
            if owner.id in self.scripted:
                continue
            self.event(owner, type="trade", text=Said("trade_done"), feedback={
                "error": False, "itemReceipt": self.receipt(
                    Said("trade_title"),
                    [(i["baseId"], i["quantity"]) for i in received["items"]],
                    received["gold"])})
        self.end_trade(c, "done")

    def trade_clock(self, t_ms):
        for cid, t in list(self.trades.items()):
            if self.trades.get(cid) is not t or t["scripted"] is None:
                continue
            c = self.characters[cid]
            if t["opensAt"] is not None and t_ms >= t["opensAt"]:
                self.open_trade(t)
            if t["state"] == "open" and t["confirmAt"] is not None and t_ms >= t["confirmAt"]:
                # She confirms the table as it stands; when the character
                # had confirmed it already, hers is the second confirmation.
                t["confirmAt"] = None
                t["sides"][t["scripted"]]["confirmed"] = True
                if t["sides"][cid]["confirmed"]:
                    try:
                        self.swap(c, t)
                    except Failure:
                        pass  # an offer no longer held: both confirm again
