#!/usr/bin/python3
"""The local world's hunting contracts and conversations.

usage: world_quests_test.py [--keys KEYDIR] [unittest arguments]
"""
import json

from world_kit import WorldCase
import world_kit


class Quests(WorldCase):
    """Hunting contracts, conversations and the journal."""

    def test_hunting_contracts_from_the_offer_to_the_claim(self):
        import local_world

        world = self.quiet_world()
        world.content = type("Content", (), {"terrain_key": "t"})()  # for view()
        c = world.characters["c1"]
        full = world.do_socialView(c, None, {"view": "hunts"})[0]["feature"]
        self.assertEqual(full["view"], "hunts")
        data = full["data"]
        rato = data["species"]["rato"]
        self.assertEqual((rato["difficulty"], [o["goal"] for o in rato["offers"]]), (1, [2, 5, 10]))
        kinds = set().union(*(o.keys() for o in rato["offers"]))
        self.assertTrue({"goal", "xp", "gold", "points", "titles", "achievements",
                         "items"} <= kinds)
        # Its places as the journal names them, in the language the action names.
        journal = world.journal(c, "en")["genesis"]["entries"]
        places = {e["id"]: e["location"] for e in journal}
        for language, regions in (("pt-BR", ["Campina de Orvek", "Porão"]),
                                  ("en", [places["arrival"], places["cellar"]])):
            shown = world.act(c, None, {"type": "socialView", "view": "hunts",
                                        "language": language})[0]["feature"]["data"]
            self.assertEqual(shown["species"]["rato"]["regions"], regions, language)
        self.assertEqual(places["cellar"], "Cellar")
        self.assertEqual((data["enabled"], data["limit"], data["rank"], data["rankStart"],
                          data["nextRank"], data["history"]),
                         (True, 3, "hunt.rank.novice", 0, 100, []))

        refused = [{"species": "rato", "stage": 2}, {"species": "rato", "stage": 0},
                   {"species": "rato", "stage": True}, {"species": "lobo", "stage": 1},
                   {"species": ["rato"], "stage": 1}]
        for body in refused:
            with self.assertRaises(local_world.Failure, msg=body):
                world.do_huntAccept(c, None, body)
        answer = world.do_huntAccept(c, None, {"species": "rato", "stage": 1})[0]
        self.assertNotIn("species", answer["feature"]["data"])
        held = answer["feature"]["data"]["active"]["rato"]
        self.assertEqual((held["stage"], held["offer"]["goal"], held["count"]), (1, 2, 0))
        self.assertGreater(held["token"], 1 << 32)
        with self.assertRaises(local_world.Failure):  # one contract per species
            world.do_huntAccept(c, None, {"species": "rato", "stage": 1})

        # Kills of the species count; the claim waits for the goal and a token.
        world.hurt(c, "m2", 100)
        self.assertEqual(world.view(c, [])["huntProgress"], {"rato": 1})
        claim = {"species": "rato", "token": held["token"]}
        with self.assertRaises(local_world.Failure):
            world.do_huntClaim(c, None, claim)
        world.hurt(c, "m3", 500)  # another species
        world.hurt(c, "m1", 100)
        self.assertEqual(world.view(c, [])["huntProgress"], {"rato": 2})
        for wrong in ({"species": "rato", "token": held["token"] + 1},
                      {"species": "rato", "token": float(held["token"])}):
            with self.assertRaises(local_world.Failure):
                world.do_huntClaim(c, None, wrong)
        gold = c.gold
        after = world.do_huntClaim(c, None, claim)[0]["feature"]["data"]
        self.assertEqual((after["active"], after["claimed"], after["points"], c.gold - gold),
                         ({}, {"rato": 1}, 40, 30))
        self.assertEqual(world.view(c, [])["huntProgress"], {})

        # Stage 2 next; an abandon ends it and the history tells all three.
        second = world.do_huntAccept(c, None, {"species": "rato", "stage": 2})[0]
        token = second["feature"]["data"]["active"]["rato"]["token"]
        done = world.do_huntAbandon(c, None, {"species": "rato", "token": token})[0]
        self.assertEqual([(e["action"], e["stage"], e["id"]) for e in
                          done["feature"]["data"]["history"]],
                         [("accepted", 1, "rato"), ("claimed", 1, "rato"),
                          ("accepted", 2, "rato"), ("abandoned", 2, "rato")])
        with self.assertRaises(local_world.Failure):
            world.do_huntAbandon(c, None, {"species": "rato", "token": token})

    def test_conversations_and_the_journal(self):
        import local_world

        world = self.quiet_world()
        c = world.characters["c1"]

        def ask(name, source="", choice="", keyword="", language="en"):
            body = {"source": source, "language": language, "choice": choice,
                    "keyword": keyword}
            return getattr(world, "do_" + name)(c, None, body)[0]["genesis"]

        self.assertEqual(list(world.document["genesisSources"]),
                         ["npc-guerra", "npc-guia", "sign/7/10/8"])
        for refused in ({"source": "npc-guia"}, {"source": 7, "language": "en", "choice": "",
                                                 "keyword": ""}):
            with self.assertRaises(local_world.Failure):
                world.do_genesisOpen(c, None, refused)
        with self.assertRaises(local_world.Failure):
            ask("genesisOpen", "sign/7/10/9")
        with self.assertRaises(local_world.Failure):
            ask("genesisChoose", "npc-guia", "rats")  # nothing opened yet

        # Talking to the guide ("interact") is its conversation, in the
        # action's language, and what follows goes on from it.
        talked = world.do_interact(c, None, {"entityId": "npc-guia", "language": "en"})[0]
        self.assertEqual((talked["genesis"]["source"], talked["genesis"]["title"]),
                         ("npc-guia", "Guide"))
        self.assertNotIn("interaction", talked)
        self.assertIn("body", ask("genesisChoose", "npc-guia", "rats"))

        guide = ask("genesisOpen", "npc-guia", language="pt-BR")
        self.assertEqual((guide["source"], guide["portraitId"], guide["title"]),
                         ("npc-guia", "npc-guia", "Guia"))
        self.assertEqual([o["id"] for o in guide["options"]], ["rats", "bye"])
        self.assertEqual(ask("genesisChoose", "npc-guia", "rats")["body"],
                         "The rats to the east guard potions. Beware of their king.")
        with self.assertRaises(local_world.Failure):
            ask("genesisChoose", "npc-guia", "rats")  # not offered by this step
        for keyword, body in (("  QUAY ", "The Quay guards"), ("", "I know nothing"),
                              ("dragons", "I know nothing")):
            self.assertTrue(ask("genesisChoose", "npc-guia", "", keyword)["body"].startswith(body))
        ask("genesisChoose", "npc-guia", "hello")
        self.assertNotIn("options", ask("genesisChoose", "npc-guia", "bye"))
        sign = ask("genesisOpen", "sign/7/10/8", language="es")
        self.assertEqual((sign["portraitId"], len(sign["options"])), ("npc-guia", 2))
        with self.assertRaises(local_world.Failure):
            ask("genesisChoose", "npc-guia", "rats")  # the sign is the one shown

        journal = ask("genesisJournal")
        entries = journal["entries"]
        self.assertEqual(len(entries), 9)
        self.assertEqual(sorted({e["category"] for e in entries}), ["rumors", "story"])
        self.assertEqual([e["id"] for e in entries if e["completed"]], ["arrival"])
        self.assertEqual((journal["pinned"], journal["reputation"]),
                         ("", {"quay": 12, "archive": -3}))
        self.assertEqual(ask("genesisTrack", "", "cellar")["pinned"], "cellar")
        with self.assertRaises(local_world.Failure):
            ask("genesisTrack", "", "nowhere")
        kept = local_world.Character.restored(json.loads(json.dumps(c.kept())), world.data["spawn"])
        self.assertEqual(kept.genesis_pinned, "cellar")
        self.assertEqual(ask("genesisTrack")["pinned"], "")

    def test_a_hunts_reward_title_is_said_to_a_woman_in_the_feminine(self):
        world = self.quiet_world()
        world.content = type("Content", (), {"terrain_key": "t"})()  # for view()
        c = world.characters["c1"]
        for sex, title in (("female", "Caçadora de Ratos"), ("male", "Caçador de Ratos")):
            c.sex = sex
            world.do_huntAccept(c, None, {"species": "rato", "stage": 1})
            data = world.do_socialView(c, None, {"view": "hunts"})[0]["feature"]["data"]
            for offer in (data["species"]["rato"]["offers"][0], data["active"]["rato"]["offer"]):
                self.assertEqual(offer["titles"][0]["pt-BR"], title, sex)
                self.assertNotIn("titlesFemale", offer)
            del c.hunts["active"]["rato"]


if __name__ == "__main__":
    world_kit.main()
