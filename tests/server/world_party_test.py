#!/usr/bin/python3
"""The local world's parties: invitations, their answers, the party window's
state and the party option.

usage: world_party_test.py [--keys KEYDIR] [unittest arguments]
"""


from world_kit import World, WorldCase
import world_kit


class Party(WorldCase):
    """Invitations, the party and its window."""

    def test_an_invite_forms_a_party_and_players_can_be_selected(self):
        import local_world

        world = self.quiet_world()
        world.content = type("Content", (), {"terrain_key": "t"})()  # for view()
        c, bruna = world.characters["c1"], world.characters["bruna"]
        world.online["c1"] = object()
        self.assertNotIn("partyStatus", world.view(c, []))
        # A player is a target to select (and to attack while outside the
        # party, marked but not hurt); one that is not there is neither.
        world.do_selectTarget(c, None, {"targetId": "p-bruna"})
        self.assertEqual(c.target, "p-bruna")
        world.fight(c)
        self.assertEqual(c.record(world, [])["target"], "p-bruna")
        for kind, target in (("selectTarget", "p-ivo"), ("selectTarget", "c1"),
                             ("partyInvite", "p-c1")):
            with self.assertRaises(local_world.Failure, msg=(kind, target)):
                getattr(world, "do_" + kind)(c, None, {"targetId": target})
        world.do_selectTarget(c, None, {"targetId": "m1"})
        self.assertEqual(c.target, "m1")

        # Bruna answers the invitation a moment later: she joins; a second
        # invitation of a member is refused. (Her own, which a new character
        # finds waiting, is declined first.)
        world.do_partyDecline(c, None, {})
        world.do_partyInvite(c, None, {"targetId": "p-bruna"})
        world.party_clock(local_world.now_ms() + local_world.PARTY_ANSWER_MS)
        with self.assertRaises(local_world.Failure) as refused:
            world.do_partyInvite(c, None, {"targetId": "p-bruna"})
        self.assertEqual(refused.exception.name, "party_member")
        for _ in range(1):
            status = world.view(c, [])["partyStatus"]
            self.assertEqual(status["shared"], {"active": True, "bonusPercent": 10,
                                                "minLevel": 1, "maxLevel": 20})
            self.assertEqual(status["members"], [
                {"id": "c1", "name": "Aventureiro", "leader": True, "eligible": True,
                 "online": True, "hp": 70, "maxHp": 104, "mp": 26, "maxMp": 26},
                {"id": "p-bruna", "name": "Bruna", "leader": False, "eligible": True,
                 "online": True, "hp": 70, "maxHp": 214, "mp": 40, "maxMp": 100}])
        self.assertTrue(c.team)
        self.assertEqual(bruna.team, c.team)
        # Each member sees the others by their entity ids; a level out of the
        # shared range is not eligible.
        bruna.level = 21
        self.assertEqual([(m["id"], m["leader"], m["eligible"])
                          for m in world.party_status(bruna)["members"]],
                         [("p-c1", True, True), ("bruna", False, False)])
        # The party channel of the chat is open now.
        world.do_chat(c, None, {"channel": "group", "text": "oi"})
        # A member who left the game stays in the party, marked offline.
        del world.online["c1"]
        self.assertEqual([(m["id"], m["online"]) for m in world.party_status(bruna)["members"]],
                         [("p-c1", False), ("bruna", True)])

    def test_invitations_and_the_party_window_state(self):
        import local_world

        world = self.quiet_world()
        world.content = type("Content", (), {"terrain_key": "t"})()  # for view()
        c, bruna = world.characters["c1"], world.characters["bruna"]
        state = world.view(c, [])
        # A new character starts with Bruna's invitation and in no party.
        self.assertEqual(state["partyInvites"], [{"id": "p-bruna", "name": "Bruna"}])
        self.assertEqual((state["party"], state["player"]["team"]), ({"members": []}, ""))
        world.do_partyDecline(c, None, {})
        self.assertEqual(world.view(c, [])["partyInvites"], [])
        for kind in ("partyDecline", "partyAccept", "partyLeave"):
            with self.assertRaises(local_world.Failure, msg=kind):
                getattr(world, "do_" + kind)(c, None, {})
        # Accepting joins the party of the oldest invitation, led by its sender.
        world.invite(bruna, c)
        world.do_partyAccept(c, None, {})
        state = world.view(c, [])
        self.assertEqual([(m["name"], m["leader"], m["hp"], m["maxHp"])
                          for m in state["party"]["members"]],
                         [("Bruna", True, 70, 214), ("Aventureiro", False, 70, 104)])
        self.assertEqual(state["player"]["team"], bruna.team)
        self.assertEqual(state["partyInvites"], [])
        # Leaving a party of two ends it for both.
        world.do_partyLeave(c, None, {})
        self.assertEqual((c.team, bruna.team, world.parties), ("", "", {}))
        self.assertEqual(world.view(c, [])["party"], {"members": []})
        # Inviting the one whose invitation waits forms the party and takes
        # that invitation back: no member is invited into its own party.
        world.invite(bruna, c)
        world.do_partyInvite(c, None, {"targetId": "p-bruna"})
        self.assertEqual((c.team, world.view(c, [])["partyInvites"]), (bruna.team, []))

    def test_one_in_a_party_answers_no_other_invitation(self):
        import local_world

        world = self.quiet_world()
        c, bruna = world.characters["c1"], world.characters["bruna"]
        ivo, lia = (world.add_character("orvek", name, "guerreiro", sex, {})
                    for name, sex in (("Ivo", "male"), ("Lia", "female")))
        for who in (c, ivo, lia):
            world.online[who.id] = object()
        said = lambda who: [world.localized(e["text"], "en") for e in who.events
                            if e["type"] == "party"]
        # Bruna's invitation waits for the player, Lia's for Ivo; the player
        # invites Ivo, who accepts: both are in a party now, and what waited
        # for them goes back, each sender told.
        ivo.invites[:] = []
        world.do_partyInvite(c, None, {"targetId": "p-" + ivo.id})
        world.invite(lia, ivo)
        world.do_partyAccept(ivo, None, {})
        self.assertTrue(c.team)
        self.assertEqual(ivo.team, c.team)
        self.assertEqual((c.invites, ivo.invites), ([], []))
        self.assertEqual(said(bruna), ["Aventureiro joined another party."])
        self.assertEqual(said(lia), ["Ivo joined another party."])
        self.assertEqual(said(c), ["Ivo joined the party."])
        # No one already in a party is invited.
        for by, to, refusal in ((lia, c, "party_other"), (c, ivo, "party_member")):
            self.refused(local_world, refusal, lambda: world.do_partyInvite(
                by, None, {"targetId": "p-" + to.id}))
        self.assertEqual(c.invites, [])

    def test_the_party_option_starts_the_player_in_a_party(self):
        with World("--party") as w:
            sock, reader = w.game(w.ticket())
            state = reader.read_frame(5)[1]["state"]
            self.assertEqual([(m["id"], m["leader"]) for m in state["partyStatus"]["members"]],
                             [("c1", True), ("p-bruna", False)])
            self.assertIn("p-bruna", [e["id"] for e in state["entities"]
                                      if e["kind"] == "player"])
            sock.close()
        with World() as w:
            sock, reader = w.game(w.ticket())
            self.assertNotIn("partyStatus", reader.read_frame(5)[1]["state"])
            sock.close()


if __name__ == "__main__":
    world_kit.main()
