#!/usr/bin/python3
"""The local world's chat and mail: the HUD's social keys, chat, friends, mail,
the season pass and the ranking.

usage: world_social_test.py [--keys KEYDIR] [unittest arguments]
"""


from world_kit import World, WorldCase, answer
import world_kit


class Social(WorldCase):
    """Chat, friends, mail, the season pass and the ranking."""

    def test_hud_keys_and_target_actions(self):
        with World() as w:
            sock, reader = w.game(w.ticket())
            first = reader.read_frame(5)[1]
            epoch = first["epoch"]
            state = first["state"]
            self.assertIn(state["daylight"]["phase"],
                          ("night", "dawn", "morning", "afternoon", "dusk"))
            player = state["player"]
            self.assertEqual((player["protectionZone"], player["battleUntil"]), (False, 0.0))
            monsters = {e["id"]: e for e in state["entities"] if e["kind"] == "monster"}
            self.assertEqual((monsters["m1"]["typeId"], monsters["m1"]["level"]), ("rato", 2))
            self.assertEqual(monsters["m3"]["typeId"], "rei_rato")
            actions = ({"type": "partyInvite", "targetId": "p-nobody"},
                       {"type": "tradeRequest", "targetId": "m1"},
                       {"type": "vipAdd", "key": "p-2/c2"}, {"type": "vipRemove", "key": "x"},
                       {"type": "vipAdd", "key": 3},
                       # The HUD's mail and guild buttons (a character of this
                       # world is in no guild: the guild panel is refused).
                       {"type": "socialView", "view": "mail"}, {"type": "guildPanel"},
                       {"type": "socialView", "view": "nothing"})
            errors = []
            for n, action in enumerate(actions, 1):
                errors.append("error" in answer(sock, reader, epoch, n, action))
            self.assertEqual(errors, [True, True, False, False, True, False, True, True])
            sock.close()

    def test_chat_keeps_the_last_messages_and_refuses_what_cannot_be_sent(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        world.online["c1"] = object()
        social = world.social(c)
        self.assertEqual(social["selfId"], "c1/c1")
        self.assertEqual(social["devizu"], [{"id": "c1/c1", "name": "Aventureiro"},
                                            {"id": "p-bruna/bruna", "name": "Bruna"}])
        bruna = next(r for r in world.entities(c) if r["id"] == "p-bruna")
        self.assertEqual((bruna["characterId"], bruna["level"], bruna["x"], bruna["y"]),
                         ("bruna", 7, 11, 12))
        world.do_chat(c, None, {"channel": "local", "text": "\U0001F600" * 240})
        world.do_chat(c, None, {"channel": "private", "text": "psiu",
                                "recipient": "p-bruna/bruna"})
        local, private = world.social(c)["messages"]
        self.assertEqual((local["senderName"], local["senderId"], local["channel"]),
                         ("Aventureiro", "c1/c1", "local"))
        self.assertIsInstance(local["time"], float)
        self.assertEqual(private["recipientName"], "Bruna")
        refused = ({"channel": "local", "text": "a" * 241}, {"channel": "group", "text": "a"},
                   {"channel": "guild", "text": "a"},
                   {"channel": "private", "text": "a", "recipient": "c1/c1"},
                   {"channel": "private", "text": "a", "recipient": "p-ivo/ivo"},
                   {"channel": "events", "text": "a"}, {"channel": "local", "text": 3})
        for action in refused:
            with self.assertRaises(local_world.Failure, msg=action):
                world.do_chat(c, None, action)
        # A party line reaches those in the party when it was said, also
        # after the party ends, and nobody who joins later.
        bruna, other = world.characters["bruna"], world.characters["c2"]
        world.join_party(c, bruna)
        world.do_chat(c, None, {"channel": "group", "text": "a"})
        world.leave_party(bruna)
        self.assertEqual((c.team, bruna.team), ("", ""))
        world.join_party(c, other)
        for who, reads in ((c, True), (bruna, True), (other, False)):
            self.assertEqual(any(m["channel"] == "group" for m in world.social(who)["messages"]),
                             reads, who.id)
        self.assertNotIn("members", world.social(c)["messages"][-1])
        world.leave_party(other)
        for _ in range(local_world.CHAT_LIMIT):
            world.do_chat(c, None, {"channel": "global", "text": "b"})
        messages = world.social(c)["messages"]
        self.assertEqual(len(messages), local_world.CHAT_LIMIT)
        self.assertEqual(messages[-1]["id"], "m%d" % (3 + local_world.CHAT_LIMIT))

    def test_friends_list_and_the_vip_actions(self):
        world = self.quiet_world()
        c = world.characters["c1"]
        self.assertEqual(world.social(c)["vip"], [
            {"key": "p-caio/caio", "name": "Caio", "devizu": False, "classId": "arqueiro",
             "level": 12, "sex": "male"}])
        world.do_vipAdd(c, None, {"key": "p-bruna/bruna"})
        world.do_vipAdd(c, None, {"key": "p-ivo/ivo"})  # nobody: stored, not listed
        self.assertEqual([(v["key"], v["devizu"], v.get("sex")) for v in world.social(c)["vip"]],
                         [("p-bruna/bruna", True, "female"), ("p-caio/caio", False, "male")])
        world.do_vipRemove(c, None, {"key": "p-caio/caio"})
        self.assertEqual([v["name"] for v in world.social(c)["vip"]], ["Bruna"])

    def test_mail_from_the_welcome_letter_to_a_sent_reply(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]

        def mail():
            return world.do_socialView(c, None, {"view": "mail"})[0]["feature"]

        feature = mail()
        self.assertEqual(feature["view"], "mail")
        (letter,) = feature["data"]["inbox"]
        self.assertEqual((letter["from"], letter["fromId"], letter["to"], letter["read"]),
                         ("Bruna", "bruna", "Aventureiro", False))
        self.assertEqual(feature["data"]["sent"], [])
        # Its friend and the welcome letter's writer; no character it never met.
        self.assertEqual([k["id"] for k in feature["contacts"]], ["caio", "bruna"])
        world.do_mailRead(c, None, {"mailId": letter["id"]})
        self.assertTrue(mail()["data"]["inbox"][0]["read"])
        refused = [("mailRead", {"mailId": "nada"}), ("mailDelete", {"mailId": 3}),
                   ("mailSend", {"recipient": "bruna", "subject": "a", "text": "a" * 1001,
                                 "nonce": "n1"}),
                   ("mailSend", {"recipient": "Ivo", "subject": "a", "text": "a",
                                 "nonce": "n1"}),
                   ("mailSend", {"recipient": "bruna", "subject": "a", "text": 5,
                                 "nonce": "n1"}),
                   ("mailSend", {"recipient": "bruna", "subject": "a", "text": " \n ",
                                 "nonce": "n1"})]
        for kind, action in refused:
            with self.assertRaises(local_world.Failure, msg=action):
                getattr(world, "do_" + kind)(c, None, action)
        self.assertEqual(mail()["data"]["sent"], [])  # nothing filed, not even a blank letter
        # By id and by name in any case; 1000 emoji are 1000 code points.
        world.do_mailSend(c, None, {"recipient": "bruna", "subject": "Re: Oi",
                                    "text": "\U0001F600" * 1000, "nonce": "n1"})
        world.do_mailSend(c, None, {"recipient": "bruna", "subject": "again", "text": "x",
                                    "nonce": "n1"})  # the same nonce files nothing
        world.do_mailSend(c, None, {"recipient": " CAIO ", "subject": "s", "text": "t",
                                    "nonce": "n2"})
        sent = mail()["data"]["sent"]
        self.assertEqual([(m["toId"], m["subject"]) for m in sent],
                         [("caio", "s"), ("bruna", "Re: Oi")])
        self.assertEqual(world.characters["bruna"].mail["inbox"][0]["subject"], "Re: Oi")
        # The recipient is told of a letter as it arrives, in its language and
        # under the client's key; one without a subject reads as such.
        world.do_mailSend(c, None, {"recipient": "bruna", "subject": "  ", "text": "t",
                                    "nonce": "n3"})
        told = [world.localized(e, "en") for e in world.characters["bruna"].events
                if e["type"] == "mail"]
        self.assertEqual([(e["text"], e["messageKey"], e["messageArgs"], e["feedback"])
                          for e in told],
                         [("New letter from Aventureiro: Re: Oi", "main.event.mail_new",
                           ["Aventureiro", "Re: Oi"], {"error": False}),
                          ("New letter from Aventureiro (no subject)",
                           "main.event.mail_new_untitled", ["Aventureiro"], {"error": False})])
        for i in range(local_world.MAIL_FOLDER + 5):
            world.do_mailSend(c, None, {"recipient": "caio", "subject": str(i), "text": "t",
                                        "nonce": "m%d" % i})
        sent = mail()["data"]["sent"]
        self.assertEqual(len(sent), local_world.MAIL_FOLDER)
        self.assertEqual(sent[0]["subject"], str(local_world.MAIL_FOLDER + 4))
        world.do_mailDelete(c, None, {"mailId": letter["id"]})
        self.assertEqual(mail()["data"]["inbox"], [])

    def test_the_season_pass_and_its_claims(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]
        rewards = lambda: [(r["id"], r["claimed"], r["eligible"])  # noqa: E731
                           for r in world.social(c)["pass"]["rewards"]]
        self.assertTrue(world.social(c)["pass"]["description"])
        self.assertEqual(rewards(), [("pass-1", True, False), ("pass-2", False, True),
                                     ("pass-3", False, False)])
        gold = c.gold
        world.do_claimPass(c, None, {"rewardId": "pass-2"})
        self.assertEqual((rewards()[1], c.gold), (("pass-2", True, False), gold + 250))
        for reward in ("pass-1", "pass-2", "pass-3", "nope", 3):
            with self.assertRaises(local_world.Failure, msg=reward):
                world.do_claimPass(c, None, {"rewardId": reward})
        c.level = 10
        world.do_claimPass(c, None, {"rewardId": "pass-3"})
        self.assertEqual(c.gold, gold + 1750)

    def test_ranking_pages_of_twenty_with_the_own_entry(self):
        lw, world, c, conn = self.near("npc-banco")
        pages = []
        for page in (1, 2, 3, 9):
            answer, _ = world.do_socialView(c, conn, {"view": "ranking", "mode": "level",
                                                      "page": page})
            self.assertEqual(answer["feature"]["view"], "ranking")
            pages.append(answer["feature"]["data"])
        self.assertEqual([len(p["rows"]) for p in pages], [20, 20, 5, 5])
        self.assertEqual([p["page"] for p in pages], [1, 2, 3, 3])
        self.assertEqual(pages[0]["pages"], 3)
        self.assertEqual(pages[0]["perPage"], 20)
        # The own line is the player's own character with its own level,
        # ranked by it: a new character stands last.
        own = pages[0]["self"]
        self.assertEqual((own["name"], own["classId"], own["wardrobe"], own["score"]),
                         (c.name, c.class_id, c.look(), c.level))
        self.assertEqual((own["rank"], pages[2]["rows"][4]), (45, own))
        ranks = [r["rank"] for p in pages[:3] for r in p["rows"]]
        scores = [r["score"] for p in pages[:3] for r in p["rows"]]
        self.assertEqual((ranks, scores), (list(range(1, 46)), sorted(scores, reverse=True)))
        # Each board ranks the figure the player's own windows show.
        c.level, c.exp, c.hunts["points"] = 61, 30000, 9500
        for mode, figure, rank in (("level", 61, 19), ("general", 61, 19),
                                   ("experience", 30000, 23), ("hunters", 9500, 14),
                                   ("pvp", 0, 45)):
            board = world.do_socialView(c, conn, {"view": "ranking", "mode": mode})[0]
            own = board["feature"]["data"]["self"]
            self.assertEqual((own["score"], own["rank"], own["self"]), (figure, rank, True), mode)
            above = board["feature"]["data"]["rows"][rank - 2] if rank <= 20 else None
            if above is not None:
                self.assertGreater(above["score"], figure, mode)
        self.assertEqual(pages[0]["rows"][0]["name"], "Jogador 1")
        english = world.act(c, conn, {"type": "socialView", "view": "ranking",
                                      "mode": "level", "language": "en"})[0]
        self.assertEqual(english["feature"]["data"]["rows"][0]["name"], "Player 1")
        guilds = world.do_socialView(c, conn, {"view": "ranking", "mode": "guilds"})[0]
        row = guilds["feature"]["data"]["rows"][0]
        self.assertIn("members", row)
        self.assertNotIn("classId", row)
        self.refused(lw, "bad_request", lambda: world.do_socialView(
            c, conn, {"view": "ranking", "page": "2"}))


if __name__ == "__main__":
    world_kit.main()
