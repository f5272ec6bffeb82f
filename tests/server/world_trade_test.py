#!/usr/bin/python3
"""The local world's trades: with the scripted player Bruna and between two
connected players.

usage: world_trade_test.py [--keys KEYDIR] [unittest arguments]
"""
import time

from world_kit import World, WorldCase, Quiet, answer, state_until
import world_kit


class Trade(WorldCase):
    """Trades with the scripted player Bruna."""

    def test_a_requested_trade_opens_takes_offers_and_swaps_on_two_confirmations(self):
        with World("--fresh") as w:
            sock, reader = w.game(w.ticket())
            first = reader.read_frame(5)[1]
            epoch = first["epoch"]
            self.assertEqual(first["ack"], 0)
            self.assertNotIn("trade", first["state"])
            # The short sword in the bag (the worn bag is not offerable).
            potion = next(r for r in first["state"]["player"]["inventory"]
                          if not r.get("equipped"))
            gold = first["state"]["player"]["gold"]
            trade = {}

            def send(n, action):
                reply = answer(sock, reader, epoch, n, action)
                self.assertEqual(reply["ack"], n)
                if "trade" in reply["state"]:
                    trade.update(reply["state"]["trade"] or {})
                return reply

            send(1, {"type": "tradeRequest", "targetId": "p-bruna"})
            self.assertEqual(trade["state"], "waiting")
            self.assertEqual(trade["partner"], {"name": "Bruna"})
            self.assertEqual(trade["theirs"]["items"], [])
            opened = state_until(reader, lambda m: m["state"].get("trade", {}).get("state") ==
                                 "open")["state"]["trade"]
            self.assertEqual([(r["baseId"], r["quantity"]) for r in opened["theirs"]["items"]],
                             [("pocao_vida", 3)])
            self.assertEqual(opened["theirs"]["gold"], 250)
            # Refused offers: a stack larger than owned, gold beyond the purse,
            # the same id twice.
            for n, offer in enumerate((
                    {"items": [{"id": potion["id"], "quantity": potion["quantity"] + 1}], "gold": 0},
                    {"items": [], "gold": gold + 1},
                    {"items": [{"id": potion["id"], "quantity": 1}] * 2, "gold": 0}), 2):
                self.assertIn("error", send(n, dict(offer, type="tradeOffer")), offer)
            # She confirms the table she opened, as a player would: her side
            # shows it while the trade is still open.
            state_until(reader, lambda m: (m["state"].get("trade") or {}).get(
                "theirs", {}).get("confirmed") is True)
            # A new offer clears both confirmations, and she confirms again.
            send(5, {"type": "tradeOffer", "items": [{"id": potion["id"], "quantity": 1}],
                     "gold": 10})
            self.assertEqual([(r["id"], r["quantity"], r["baseId"]) for r in trade["mine"]["items"]],
                             [(potion["id"], 1, potion["baseId"])])
            self.assertEqual((trade["mine"]["confirmed"], trade["theirs"]["confirmed"]),
                             (False, False))
            mine = state_until(reader, lambda m: (m["state"].get("trade") or {}).get(
                "theirs", {}).get("confirmed") is True)["state"]["trade"]
            self.assertEqual((mine["state"], mine["mine"]["confirmed"]), ("open", False))
            # The character's confirmation is the second one: the reply's
            # delta ends the trade with null.
            done = send(6, {"type": "tradeConfirm"})
            self.assertIn("trade", done["state"])
            self.assertIsNone(done["state"]["trade"])
            sock.close()
            # A new connection's full state shows the goods swapped.
            sock, reader = w.game(w.ticket())
            player = reader.read_frame(5)[1]["state"]["player"]
            self.assertEqual(player["gold"], gold - 10 + 250)
            self.assertNotIn(potion["id"], [r["id"] for r in player["inventory"]])
            self.assertEqual(sum(r["quantity"] for r in player["inventory"]
                                 if r.get("baseId") == "pocao_vida"), 3)
            sock.close()
            logged = [(e["type"], e["result"]) for e in w.log() if e["kind"] == "action"]
            self.assertEqual([t for t, r in logged if r == "ok"],
                             ["tradeRequest", "tradeOffer", "tradeConfirm"])
            self.assertIn({"kind": "event", "event": "trade.end", "reason": "done"},
                          [{k: e.get(k) for k in ("kind", "event", "reason")} for e in w.log()])

    def test_two_connected_players_trade_and_one_who_leaves_ends_the_trade(self):
        from world_contract_test import Game
        with World("--fresh") as w:
            arlo, bia = Game(w, w.ticket("c1")), Game(w, w.ticket("c2"))

            def trade(g):
                return g.state.get("trade") or {}

            sword = next(r for r in arlo.state["player"]["inventory"] if not r.get("equipped"))
            gold = (arlo.state["player"]["gold"], bia.state["player"]["gold"])
            self.assertNotIn("error", arlo.act({"type": "tradeRequest", "targetId": "p-c2"}))
            self.assertEqual((trade(arlo)["state"], trade(arlo)["partner"]["name"]),
                             ("waiting", "Divina"))
            bia.until(lambda s: (s.get("trade") or {}).get("state") == "invited")
            self.assertEqual(trade(bia)["partner"]["name"], arlo.state["player"]["name"])
            bia.act({"type": "tradeAccept"})
            arlo.until(lambda s: (s.get("trade") or {}).get("state") == "open")
            for g, offer in ((arlo, [{"id": sword["id"], "quantity": 1}]), (bia, [])):
                self.assertNotIn("error", g.act({"type": "tradeOffer", "items": offer,
                                                 "gold": 7 if g is arlo else 0}))
            bia.until(lambda s: [r["id"] for r in s["trade"]["theirs"]["items"]] ==
                  [sword["id"]])
            arlo.act({"type": "tradeConfirm"})
            bia.until(lambda s: s["trade"]["theirs"]["confirmed"] is True)
            self.assertIsNone(bia.act({"type": "tradeConfirm"})["state"]["trade"])
            arlo.until(lambda s: s.get("trade") is None)
            self.assertEqual((arlo.state["player"]["gold"], bia.state["player"]["gold"]),
                             (gold[0] - 7, gold[1] + 7))
            self.assertNotIn(sword["id"], [r["id"] for r in arlo.state["player"]["inventory"]])
            self.assertIn(sword["baseId"], [r["baseId"] for r in bia.state["player"]["inventory"]])
            # A second trade: the one asked leaves the world, and the asker's
            # board closes with a word.
            arlo.act({"type": "tradeRequest", "targetId": "p-c2"})
            bia.until(lambda s: (s.get("trade") or {}).get("state") == "invited")
            bia.close()
            arlo.until(lambda s: s.get("trade") is None)
            self.assertEqual(arlo.state["events"][-1]["text"], "Divina cancelou a troca.")
            arlo.close()

    def test_an_invitation_at_entry_is_accepted_or_declined(self):
        with World("--fresh", "--trade-invite") as w:
            for choice, after in (("tradeDecline", None), ("tradeAccept", "open")):
                sock, reader = w.game(w.ticket())
                first = reader.read_frame(5)[1]
                trade = first["state"]["trade"]
                self.assertEqual((trade["state"], trade["partner"]["name"]), ("invited", "Bruna"))
                reply = answer(sock, reader, first["epoch"], 1, {"type": choice})
                self.assertNotIn("error", reply)
                # A declined trade leaves the state: null in the delta.
                self.assertEqual((reply["state"]["trade"] or {}).get("state"), after)
                sock.close()
                time.sleep(0.3)

    def test_a_swap_is_logged_and_a_second_trade_hands_her_own_goods_back(self):
        # The road's barter: a character without potions takes Bruna's three
        # and her coins for nothing, then hands two of them and 10 coins back.
        import local_world

        events = []

        class Log:
            def write(self, kind, **fields):
                if fields.get("event") == "trade.swap":
                    events.append(fields)

        world = local_world.World(Log())
        c, bruna = world.characters["c1"], world.characters["bruna"]
        c.inventory = [r for r in c.inventory if r.get("baseId") != "pocao_vida"]
        c.x, c.y, c.floor = 12, 10, 7
        gold = c.gold

        def trade(offer):
            world.do_tradeRequest(c, None, {"targetId": "p-bruna"})
            world.trade_clock(local_world.now_ms() + local_world.TRADE_OPEN_MS)
            self.assertEqual(world.trades[c.id]["state"], "open")
            if offer is not None:
                world.do_tradeOffer(c, None, offer)
            world.do_tradeConfirm(c, None, {})
            world.trade_clock(local_world.now_ms() + local_world.TRADE_CONFIRM_MS + 1)
            self.assertNotIn(c.id, world.trades)
            return events[-1]

        first = trade(None)
        self.assertEqual(first["gave"], {"items": [], "gold": 0})
        self.assertEqual([(r["baseId"], r["quantity"]) for r in first["took"]["items"]],
                         [("pocao_vida", 3)])
        self.assertEqual(first["took"]["gold"], 250)
        potions = next(r for r in c.inventory if r.get("baseId") == "pocao_vida")
        self.assertEqual((potions["quantity"], c.gold), (3, gold + 250))
        # An owned stack says it is one: the window lets its quantity be edited.
        self.assertIs(potions.get("stackable"), True)

        second = trade({"items": [{"id": potions["id"], "quantity": 2}], "gold": 10})
        self.assertEqual(second["gave"], {"items": [
            {"id": potions["id"], "baseId": "pocao_vida", "quantity": 2}], "gold": 10})
        self.assertEqual(second["took"], {"items": [], "gold": 0})
        self.assertEqual((potions["quantity"], c.gold), (1, gold + 250 - 10))
        self.assertEqual([(r.get("baseId"), r["quantity"]) for r in bruna.inventory
                          if r.get("baseId") == "pocao_vida"], [("pocao_vida", 2)])
        self.assertEqual(bruna.gold, 10)

    def test_the_partner_offers_only_what_the_rules_let_her_offer(self):
        # Kept by an earlier run, Bruna wears the main bag and carries her
        # wand and the rune: the bag stays on her back, a locked row with her.
        import local_world
        world = local_world.World(Quiet())
        c, bruna = world.characters["c1"], world.characters["bruna"]
        c.x, c.y, c.floor = 12, 10, 7
        world.outfit(bruna)
        next(r for r in bruna.inventory if r["baseId"] == "pocao_vida")["disposalLocked"] = True
        world.do_tradeRequest(c, None, {"targetId": "p-bruna"})
        world.trade_clock(local_world.now_ms() + local_world.TRADE_OPEN_MS)
        offered = {r["baseId"] for r in world.trade_view(c)["theirs"]["items"]}
        self.assertEqual(offered, {"varinha", local_world.UPGRADE_RUNE})

    def test_trade_actions_without_an_open_trade_are_refused(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        for kind in ("tradeOffer", "tradeConfirm", "tradeAccept", "tradeCancel", "tradeDecline"):
            with self.assertRaises(local_world.Failure, msg=kind):
                getattr(world, "do_" + kind)(c, None, {"items": [], "gold": 0})
        # Only a present player is asked; a monster is no partner.
        with self.assertRaises(local_world.Failure):
            world.do_tradeRequest(c, None, {"targetId": "m1"})


if __name__ == "__main__":
    world_kit.main()
