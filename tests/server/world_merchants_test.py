#!/usr/bin/python3
"""The local world's merchants: the dealer, buying and selling, the service
characters (bank, blessings, travel), the laid-out market and wallet, and
the box seller.

usage: world_merchants_test.py [--keys KEYDIR] [unittest arguments]
"""
import os

from world_kit import HERE, WorldCase, Quiet, Conn
import world_kit


class Merchant(WorldCase):
    """The dealer's interaction and its refresh while the character stays near."""

    def test_the_dealer_offers_its_six_items_and_buys_the_unequipped_rows(self):
        import local_world
        world = local_world.World(Quiet())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        potion = world.item_row("pocao_vida", 2)
        world.stow(c, potion)
        c.inventory.append(potion)
        conn = Conn()
        npc = world.npcs["npc-mercador"]
        c.floor, c.x, c.y = npc["floor"], npc["x"] + 3, npc["y"]
        answer, _ = world.do_interact(c, conn, {"entityId": "npc-mercador"})
        i = answer["interaction"]
        self.assertEqual((i["entityId"], i["npcId"], i["role"]), ("npc-mercador",) * 2 + ("seller",))
        self.assertNotIn("kind", i)
        self.assertEqual(i["text"], i["greeting"])
        self.assertEqual([o["id"] for o in i["shop"]],
                         ["espada_curta", "pocao_vida", "varinha", "elmo", "escudo", "botas"])
        items = {item["id"]: item for item in world.catalog["items"]}
        for offer in i["shop"]:
            self.assertEqual(offer["price"], items[offer["id"]]["price"])
            self.assertIn("requiredLevel" if offer["id"] != "pocao_vida" else "weight",
                          items[offer["id"]])
        self.assertEqual(items["varinha"]["weaponType"], "wand")
        self.assertEqual(items["varinha"]["classes"], ["mago", "sacerdote", "deus"])
        self.assertEqual((items["escudo"]["slot"], items["escudo"]["weaponType"]),
                         ("offhand", "shield"))
        # The worn bag is not for sale; the sword and the potions are.
        self.assertEqual(i["sellItems"], [{"id": "espada-1", "sellPrice": 20},
                                          {"id": potion["id"], "sellPrice": 3}])
        # Unchanged, nothing is sent again; new gold sends it once.
        self.assertIsNone(world.merchant_again(c, conn))
        c.gold += 5
        self.assertEqual(world.merchant_again(c, conn)["sellItems"], i["sellItems"])
        self.assertIsNone(world.merchant_again(c, conn))
        # A changed backpack too, but not once the character walked away.
        c.inventory.remove(potion)
        self.assertEqual(len(world.merchant_again(c, conn)["sellItems"]), 1)
        c.x += 1
        c.gold += 5
        self.assertIsNone(world.merchant_again(c, conn))
        c.x -= 1
        self.assertIsNone(world.merchant_again(c, conn), "forgotten")
        c.x += 1
        with self.assertRaises(local_world.Failure) as refused:
            world.do_interact(c, conn, {"entityId": "npc-mercador"})
        self.assertEqual(refused.exception.name, "too_far")


class Shopping(WorldCase):
    """Buying from and selling to the dealer, and the name change service."""

    def near_dealer(self, gold):
        import local_world
        world = local_world.World(Quiet())
        c = world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        npc = world.npcs["npc-mercador"]
        c.floor, c.x, c.y = npc["floor"], npc["x"] + 1, npc["y"]
        c.gold = gold
        return local_world, world, c

    def test_a_purchase_takes_its_price_and_answers_with_the_interaction(self):
        local_world, world, c = self.near_dealer(100)
        conn = Conn()
        answer, _ = world.do_buy(c, conn, {"entityId": "npc-mercador", "itemId": "pocao_vida",
                                           "quantity": 3})
        self.assertEqual(c.gold, 100 - 3 * world.items["pocao_vida"]["price"])
        stack = [r for r in c.inventory if r["baseId"] == "pocao_vida"]
        self.assertEqual([r["quantity"] for r in stack], [3])
        self.assertEqual(answer["interaction"]["entityId"], "npc-mercador")
        self.assertIn({"id": stack[0]["id"], "sellPrice": 3}, answer["interaction"]["sellItems"])
        self.assertIsNone(world.merchant_again(c, conn), "already sent")
        # A non-stackable item takes one cell a unit.
        c.gold = 1000
        world.do_buy(c, conn, {"entityId": "npc-mercador", "itemId": "botas", "quantity": 2})
        self.assertEqual(len([r for r in c.inventory if r["baseId"] == "botas"]), 2)

    def test_refusals(self):
        local_world, world, c = self.near_dealer(25)
        buy = {"entityId": "npc-mercador", "itemId": "pocao_vida", "quantity": 3}
        cases = [
            (dict(buy, quantity=3), 25, "no_gold"),
            (dict(buy, itemId="mochila"), 10 ** 6, "unavailable"),
            (dict(buy, itemId="nada"), 10 ** 6, "unavailable"),
            (dict(buy, quantity=0), 10 ** 6, "bad_request"),
            (dict(buy, quantity=True), 10 ** 6, "bad_request"),
            (dict(buy, quantity=2 ** 31), 10 ** 6, "bad_request"),
            # 40000 hundredths of capacity: 801 potions of 0.5 do not fit.
            (dict(buy, quantity=801), 10 ** 6, "bag_full"),
            (dict(buy, itemId="botas", quantity=20), 10 ** 6, "bag_full"),
            (dict(buy, entityId="npc-guia"), 10 ** 6, "no_target"),
        ]
        for action, gold, error in cases:
            c.gold = gold
            with self.assertRaises(local_world.Failure, msg=action) as refused:
                world.do_buy(c, None, action)
            self.assertEqual(refused.exception.name, error, action)
            self.assertEqual(c.gold, gold, action)
        c.x += 3
        with self.assertRaises(local_world.Failure) as refused:
            world.do_buy(c, None, buy)
        self.assertEqual(refused.exception.name, "too_far")
        errors = local_world.load_json(os.path.join(HERE, "world", "texts.json"))
        self.assertEqual([errors[k]["pt-BR"] for k in ("no_gold", "bag_full", "unavailable")],
                         ["Moedas insuficientes.", "Sem espaço na mochila.", "Item indisponível."])

    def test_a_sale_of_one_row_or_of_several_rows_pays_all_or_nothing(self):
        local_world, world, c = self.near_dealer(0)
        potions = world.take_item(c, "pocao_vida", 5)
        boots = world.item_row("botas", 1)
        world.stow(c, boots)
        c.inventory.append(boots)
        world.do_sell(c, None, {"entityId": "npc-mercador", "itemId": potions["id"],
                                "quantity": 2})
        self.assertEqual((c.gold, potions["quantity"]), (6, 3))
        for lines, error in (
                ([{"itemId": potions["id"], "quantity": 4}], "no_item"),
                ([{"itemId": "mochila-1", "quantity": 1}], "unavailable"),
                ([{"itemId": potions["id"], "quantity": 1}] * 2, "unavailable"),
                ([{"itemId": potions["id"], "quantity": 2 ** 63}], "bad_request"),
                ([], "bad_request")):
            with self.assertRaises(local_world.Failure, msg=lines) as refused:
                world.do_sell(c, None, {"entityId": "npc-mercador", "items": lines})
            self.assertEqual(refused.exception.name, error, lines)
        self.assertEqual((c.gold, potions["quantity"]), (6, 3))
        answer, _ = world.do_sell(c, None, {"entityId": "npc-mercador", "items": [
            {"itemId": potions["id"], "quantity": 3}, {"itemId": boots["id"], "quantity": 1}]})
        self.assertEqual(c.gold, 6 + 9 + 15)
        self.assertNotIn(potions, c.inventory)
        self.assertNotIn(boots, c.inventory)
        self.assertEqual(answer["interaction"]["sellItems"], [{"id": "espada-1", "sellPrice": 20}])
        # A sum past 64 bits is refused.
        c.gold = 2 ** 63 - 10
        with self.assertRaises(local_world.Failure) as refused:
            world.do_sell(c, None, {"entityId": "npc-mercador", "itemId": "espada-1",
                                    "quantity": 1})
        self.assertEqual(refused.exception.name, "bad_request")

    def test_the_demo_character_renames_itself_with_its_name_change(self):
        import local_world
        world = local_world.World(Quiet())
        demo = world.characters["c1"]
        row = next(r for r in demo.inventory if r["baseId"] == "name-change")
        self.assertEqual(row["kind"], "service")
        self.assertEqual(demo.gold, 1000)
        with self.assertRaises(local_world.Failure) as refused:
            world.do_use(demo, None, {"itemId": row["id"], "name": "x"})
        self.assertEqual(refused.exception.name, "bad_name")
        world.do_use(demo, None, {"itemId": row["id"], "name": "  Novo Nome  "})
        self.assertEqual(demo.name, "Novo Nome")
        self.assertNotIn(row, demo.inventory)


class Services(WorldCase):
    """The bank, the monk and the travel master."""

    def test_what_went_through_is_told_in_a_notice(self):
        # Each completed purchase, sale, bank move, deposit, withdrawal and
        # claim adds an event with "feedback", in the text whose pattern the
        # client translates.
        lw, world, c, conn = self.near("npc-banco")
        dealer, bank = world.npcs["npc-mercador"], world.npcs["npc-banco"]
        c.gold = 100

        def at(npc, run):
            c.floor, c.x, c.y = npc["floor"], npc["x"], npc["y"] + 1
            run()

        potion = lambda: next(r for r in c.inventory if r["baseId"] == "pocao_vida")
        cases = [
            (lambda: at(dealer, lambda: world.do_buy(c, conn, {
                "entityId": dealer["id"], "itemId": "pocao_vida", "quantity": 2})),
             "trade", "Compra confirmada: 2 \u00d7 Po\u00e7\u00e3o de Vida"),
            (lambda: at(dealer, lambda: world.do_sell(c, conn, {
                "entityId": dealer["id"], "itemId": potion()["id"], "quantity": 1})),
             "trade", "Venda confirmada: +3 moedas."),
            (lambda: at(bank, lambda: world.do_bank(c, conn, {
                "entityId": bank["id"], "operation": "deposit", "amount": 5})),
             "info", "Opera\u00e7\u00e3o banc\u00e1ria conclu\u00edda."),
            (lambda: at(bank, lambda: world.do_depot(c, conn, {
                "entityId": bank["id"], "operation": "deposit",
                "items": [{"itemId": potion()["id"], "quantity": 1}]})),
             "trade", "Depot: 1 item(ns) guardado(s)."),
            (lambda: at(bank, lambda: world.do_depot(c, conn, {
                "entityId": bank["id"], "operation": "withdraw", "entry": "depot-elmo",
                "quantity": 1})),
             "trade", "Retirado do depot: 1 \u00d7 Elmo de Ferro"),
            (lambda: world.do_claimPass(c, conn, {"rewardId": "pass-2"}),
             "reward", "Recompensa da Jornada resgatada: n\u00edvel 1."),
            (lambda: world.do_equip(c, conn, {"itemId": "espada-1"}),
             "info", "Equipamento atualizado."),
            (lambda: world.do_equip(c, conn, {"itemId": "espada-1", "slot": "weapon"}),
             "info", "Equipamento atualizado."),
            (lambda: at(world.npcs["npc-viagem"], lambda: world.do_travel(c, conn, {
                "entityId": "npc-viagem", "destination": "vila"})),
             "info", "Viagem conclu\u00edda: Vila"),
            # Bruna's invitation at the start put aside: inviting her would
            # answer it.
            (lambda: (c.invites.clear(),
                      world.do_partyInvite(c, conn, {"targetId": "p-bruna"})),
             "info", "Convite enviado para Bruna."),
            (lambda: world.do_mailSend(c, conn, {"recipient": "bruna", "subject": "Oi",
                                                 "text": "Ol\u00e1", "nonce": "n1"}),
             "mail", "Mensagem enviada para Bruna."),
        ]
        for run, kind, text in cases:
            with self.subTest(text):
                before = len(c.events)
                run()
                self.assertEqual(len(c.events), before + 1)
                event = c.events[-1]
                self.assertEqual((event["type"], event["text"], event["feedback"]),
                                 (kind, text, {"error": False}))

    def test_a_swap_tells_what_was_received(self):
        lw, world, c, conn = self.near("npc-mercador")
        bruna = world.characters["bruna"]
        world.start_trade(c, bruna, "invited")
        world.do_tradeAccept(c, conn, {})
        world.do_tradeConfirm(c, conn, {})
        world.trade_clock(lw.now_ms() + 1000)
        event = world.localized(c.events[-1], "en")
        self.assertEqual((event["type"], event["text"]), ("trade", "Trade completed."))
        receipt = event["feedback"]["itemReceipt"]
        self.assertEqual((receipt["title"], receipt["detail"]), ("Trade", "+250 coins"))
        self.assertEqual([(i["baseId"], i["count"]) for i in receipt["items"]],
                         [("pocao_vida", 3)])

    def test_the_bank_moves_gold_both_ways_and_refuses_what_is_not_there(self):
        lw, world, c, conn = self.near("npc-banco")
        i = world.do_interact(c, conn, {"entityId": "npc-banco"})[0]["interaction"]
        self.assertEqual((i["role"], i["balance"]), ("bank", 0))
        self.assertEqual(i["text"], i["greeting"])
        c.gold = 100
        bank = {"entityId": "npc-banco", "operation": "deposit", "amount": 60}
        self.assertEqual(world.do_bank(c, conn, bank)[0]["interaction"]["balance"], 60)
        self.assertEqual((c.gold, c.bank), (40, 60))
        self.refused(lw, "not_enough_gold", lambda: world.do_bank(c, conn, bank))
        world.do_bank(c, conn, dict(bank, operation="withdraw", amount=5))
        self.assertEqual((c.gold, c.bank), (45, 55))
        self.refused(lw, "bank_insufficient",
                     lambda: world.do_bank(c, conn, dict(bank, operation="withdraw", amount=56)))
        for bad in (0, -1, True, "5"):
            self.refused(lw, "bad_request",
                         lambda: world.do_bank(c, conn, dict(bank, amount=bad)))
        self.assertIn("bank", lw.Character.KEPT)

    def test_the_monk_sells_each_blessing_once(self):
        lw, world, c, conn = self.near("npc-monge")
        i = world.do_interact(c, conn, {"entityId": "npc-monge"})[0]["interaction"]
        self.assertEqual(len(i["blessings"]), 3)
        self.assertEqual((i["blessingCount"], i["reductionPercent"]), (0, 0))
        c.gold = 2500
        buy = {"entityId": "npc-monge", "blessingId": 1}
        after = world.do_buyBlessing(c, conn, buy)[0]["interaction"]
        self.assertEqual((after["blessingCount"], after["gold"], c.gold), (1, 500, 500))
        self.assertEqual([b["owned"] for b in after["blessings"]], [True, False, False])
        self.refused(lw, "blessing_owned", lambda: world.do_buyBlessing(c, conn, buy))
        self.refused(lw, "not_enough_gold",
                     lambda: world.do_buyBlessing(c, conn, dict(buy, blessingId=2)))
        self.refused(lw, "no_target",
                     lambda: world.do_buyBlessing(c, conn, dict(buy, entityId="npc-banco")))

    def test_travel_moves_the_character_and_charges_the_price(self):
        lw, world, c, conn = self.near("npc-viagem")
        i = world.do_interact(c, conn, {"entityId": "npc-viagem"})[0]["interaction"]
        prices = [d["price"] for d in i["destinations"]]
        self.assertEqual(len(prices), 3)
        self.assertEqual(prices.count(0), 1)
        paid = next(d for d in i["destinations"] if d["price"] > 0)
        self.refused(lw, "not_enough_gold", lambda: world.do_travel(
            c, conn, {"entityId": "npc-viagem", "destination": paid["id"]}))
        _, changed = world.do_travel(c, conn, {"entityId": "npc-viagem", "destination": "vila"})
        self.assertTrue(changed)
        self.assertEqual((c.floor, c.x, c.y), (7, 10, 10))
        self.refused(lw, "no_target", lambda: world.do_travel(
            c, conn, {"entityId": "npc-viagem", "destination": "vila"}))


class Shops(WorldCase):
    """The laid-out market and wallet, and the box seller."""

    def test_market_and_wallet_layouts_and_what_their_nodes_send(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        c.gold = 1234
        market = world.do_socialView(c, None, {"view": "market"})[0]["feature"]
        self.assertEqual(market["view"], "market")
        layout = market["layout"]
        self.assertEqual((layout["width"], layout["height"]), (640, 400))
        self.assertEqual((layout["wide"]["width"], layout["wide"]["height"]), (800, 400))
        kinds = {k for n in layout["nodes"] for k in n}
        self.assertTrue({"double", "hold", "close", "mark", "fill", "wide"} <= kinds)
        sell = next(n["action"] for n in layout["nodes"] if n.get("action", {}).get(
            "type") == "marketSell")
        self.assertEqual(sell["input"], "price")
        wallet = world.do_socialView(c, None, {"view": "wallet"})[0]["feature"]
        self.assertEqual(wallet["view"], "wallet")
        self.assertIn(1234, [n.get("number") for n in wallet["layout"]["nodes"]])
        for price in (1, 1000000000):
            world.do_marketSell(c, None, {"itemId": "i-sword", "price": price})
        for price in (0, 1000000001, "7", True, None):
            with self.assertRaises(local_world.Failure, msg=price) as refused:
                world.do_marketSell(c, None, {"itemId": "i-sword", "price": price})
            self.assertEqual(refused.exception.name, "bad_request")
        world.do_marketPick(c, None, {"offerId": "o1"})
        world.do_marketBuy(c, None, {"offerId": "o2", "all": True})
        with self.assertRaises(local_world.Failure):
            world.do_marketBuy(c, None, {})
        with self.assertRaises(local_world.Failure):
            world.do_socialView(c, None, {"view": "bazaar"})

    def test_the_skin_boxes_answer_the_seller_and_sell_against_their_ticket(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        c.x, c.y = 7, 10
        feature = world.do_interact(c, None, {"entityId": "npc-caixas"})[0]["feature"]
        self.assertEqual(feature["view"], "skinBoxes")
        data = feature["data"]
        self.assertEqual((data["balance"], data["shop"], data["received"]),
                         (25000000, "caixas", []))
        self.assertEqual([o["id"] for o in data["offers"]], [1, 2, 3, 4])
        # A wrong ticket, shop or offer (also one sent as text) buys nothing.
        for wrong in ({"ticket": "x"}, {"shop": "other"}, {"offer": 9}, {"offer": "1"}):
            body = dict({"shop": "caixas", "offer": 1, "ticket": data["ticket"]}, **wrong)
            with self.assertRaises(local_world.Failure, msg=wrong):
                world.do_buySurvivalBox(c, None, body)
        after = world.do_buySurvivalBox(c, None, {"shop": "caixas", "offer": 2,
                                                  "ticket": data["ticket"]})[0]["feature"]["data"]
        self.assertNotEqual(after["ticket"], data["ticket"])
        self.assertEqual((after["balance"], after["received"]), (15000000, ["Caixa Azul"]))
        with self.assertRaises(local_world.Failure):  # the old ticket is used up
            world.do_buySurvivalBox(c, None, {"shop": "caixas", "offer": 1,
                                              "ticket": data["ticket"]})
        with self.assertRaises(local_world.Failure) as refused:  # 40 OD is more than the 15 left
            world.do_buySurvivalBox(c, None, {"shop": "caixas", "offer": 4,
                                              "ticket": after["ticket"]})
        self.assertEqual(refused.exception.name, "not_enough_od")


if __name__ == "__main__":
    world_kit.main()
