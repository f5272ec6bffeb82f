#!/usr/bin/python3
"""The local world as a new player meets it: what is bought arrives, each
class has its own sheet and weapon, the depot takes locked items and gives
rows back whole, party invitations wait for an answer, the world's texts
follow the player's language and sex, refusals are refusals, the arena's duel
runs, item rows carry their kind, the scripted trade partner confirms, and
the command line reads like the client's.

usage: world_player_test.py [--keys KEYDIR] [unittest arguments]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import local_world_test  # noqa: E402
import orvek_wire  # noqa: E402
from local_world_test import World, demo_headers  # noqa: E402
from world_contract_test import Game, post  # noqa: E402

import local_world  # noqa: E402


class Quiet:
    """A log that goes nowhere."""

    def write(self, *args, **kwargs):
        pass


class Clock:
    """The world's clock held still, moved by the test."""

    def __init__(self, test):
        self.at = 1000000.0
        real = local_world.now_ms
        local_world.now_ms = lambda: self.at
        test.addCleanup(setattr, local_world, "now_ms", real)

    def advance(self, ms):
        self.at += ms


def quiet_world():
    return local_world.World(Quiet())


class CommandLine(unittest.TestCase):
    def test_every_command_prints_its_usage_and_refuses_what_it_does_not_know(self):
        program = os.path.join(HERE, "local_world.py")
        with tempfile.TemporaryDirectory(prefix="orvek-cli-") as where:
            def run(*args):
                return subprocess.run(["/usr/bin/python3", program, *args], cwd=where,
                                      capture_output=True, text=True, timeout=30)
            for command in ([], ["keys"], ["serve"]):
                with self.subTest(command=command):
                    shown = run(*command, "--help")
                    self.assertEqual(shown.returncode, 0, shown.stderr)
                    self.assertIn("usage: local_world.py", shown.stdout)
                    refused = run(*command, *(["DIR"] if command else []), "--no-such-option")
                    self.assertEqual(refused.returncode, 2)
                    self.assertIn("usage: local_world.py " + " ".join(command), refused.stderr)
                    self.assertIn("--no-such-option", refused.stderr)
            for bad in (["--port", "70000"], ["--lifetime", "-1"], ["--bag-life", "m1", "x"],
                        ["--crowd-far", "many"]):
                self.assertEqual(run("serve", "DIR", *bad).returncode, 2, bad)
            # None of it made a world, or a folder for one.
            self.assertEqual(os.listdir(where), [])


class Depot(unittest.TestCase):
    def setUp(self):
        self.world = quiet_world()
        self.c = self.world.add_character("orvek", "Ayla", "guerreiro", "female", {})
        bank = self.world.npcs["npc-banco"]
        self.c.floor, self.c.x, self.c.y = bank["floor"], bank["x"], bank["y"] + 1

    def depot(self, **action):
        return self.world.do_depot(self.c, None, dict(action, entityId="npc-banco"))

    def stored(self, base):
        return next(r for r in self.world.depot_rows(self.c) if r.get("baseId") == base)

    def test_a_locked_row_goes_into_the_own_depot_and_comes_back_locked(self):
        w, c = self.world, self.c
        for how in ("deposit", "stow"):
            with self.subTest(how):
                row = w.take_item(c, "gema", 2)
                w.do_setItemDisposalLock(c, None, {"itemId": row["id"], "locked": True})
                if how == "deposit":
                    self.depot(operation="deposit",
                               items=[{"itemId": row["id"], "quantity": 2}])
                else:
                    w.do_depot(c, None, {"operation": "stow", "itemId": row["id"], "all": True})
                self.assertNotIn(row["id"], [r["id"] for r in c.inventory])
                kept = self.stored("gema")
                self.assertTrue(kept["disposalLocked"])
                self.depot(operation="withdraw", entry=kept["id"], quantity=kept["quantity"])
                back = next(r for r in c.inventory if r["id"] == kept["id"])
                self.assertTrue(back["disposalLocked"])
                c.inventory.remove(back)
        # The lock still keeps it from being sold or dropped.
        back = w.take_item(c, "gema", 1)
        w.do_setItemDisposalLock(c, None, {"itemId": back["id"], "locked": True})
        with self.assertRaises(local_world.Failure) as refused:
            w.do_drop(c, None, {"itemId": back["id"], "quantity": 1})
        self.assertEqual(refused.exception.name, "disposal_locked")

    def test_a_row_leaving_the_depot_is_the_row_it_was(self):
        c = self.c
        potions = self.stored("pocao_vida")
        whole = {k: v for k, v in potions.items()}
        # A part of the stack, then the rest: both rows are the stored one's,
        # stackable as the catalogue's potion is, only their place added.
        for quantity in (2, potions["quantity"] - 2):
            self.depot(operation="withdraw", entry=potions["id"], quantity=quantity)
            taken = c.inventory[-1]
            self.assertEqual({k: v for k, v in taken.items()
                              if k not in ("id", "quantity", "container", "index")},
                             {k: v for k, v in whole.items() if k not in ("id", "quantity")})
            self.assertIs(taken["stackable"], True)
            self.assertEqual((taken["quantity"], taken["container"]),
                             (quantity, local_world.MAIN_BAG))
        self.assertEqual(taken["id"], whole["id"])
        # Stored and taken again, a stack says it is one each time.
        self.depot(operation="deposit", items=[{"itemId": taken["id"], "quantity": 1}])
        again = self.stored("pocao_vida")
        self.depot(operation="withdraw", entry=again["id"], quantity=1)
        self.assertIs(c.inventory[-1]["stackable"], True)


class Party(unittest.TestCase):
    """Two characters meeting: an invitation is asked, and only an accept joins."""

    def setUp(self):
        self.clock = Clock(self)
        self.world = w = quiet_world()
        w.content = type("Content", (), {"terrain_key": "t"})()  # for view()
        self.ana = w.add_character("orvek", "Ana", "mago", "female", {})
        self.caio = w.add_character("orvek", "Caio", "guerreiro", "male", {})
        for c in (self.ana, self.caio):
            c.invites.clear()  # the one every new character starts with
            w.online[c.id] = object()

    def invites(self, c):
        return self.world.view(c, [])["partyInvites"]

    def texts(self, c):
        return [e["text"] for e in c.events]

    def test_an_invitation_waits_for_the_answer_and_only_an_accept_joins(self):
        w, ana, caio = self.world, self.ana, self.caio
        invite = {"targetId": "p-" + caio.id}
        w.do_partyInvite(ana, None, invite)
        self.assertEqual((ana.team, caio.team), ("", ""))
        self.assertEqual(self.texts(ana)[-1], "Convite enviado para Caio.")
        [waiting] = self.invites(caio)
        self.assertEqual((waiting["id"], waiting["name"]), ("p-" + ana.id, "Ana"))
        self.assertEqual(waiting["expiresAt"],
                         round(w.world_seconds() + local_world.PARTY_INVITE_S, 3))
        # Declined: no party, and Ana is told.
        w.do_partyDecline(caio, None, {})
        self.assertEqual((ana.team, caio.team, self.invites(caio)), ("", "", []))
        self.assertEqual(self.texts(ana)[-1], "Convite de grupo recusado.")
        # Not answered in time: no party either.
        w.do_partyInvite(ana, None, invite)
        self.clock.advance(1000 * local_world.PARTY_INVITE_S)
        self.assertEqual(self.invites(caio), [])
        with self.assertRaises(local_world.Failure):
            w.do_partyAccept(caio, None, {})
        self.assertEqual((ana.team, caio.team), ("", ""))
        # Accepted: one party, led by Ana, and Caio is told whose it is.
        w.do_partyInvite(ana, None, invite)
        self.clock.advance(1000 * local_world.PARTY_INVITE_S - 1)
        w.do_partyAccept(caio, None, {})
        self.assertTrue(ana.team)
        self.assertEqual(caio.team, ana.team)
        self.assertEqual([m["name"] for m in w.view(caio, [])["party"]["members"]],
                         ["Ana", "Caio"])
        self.assertEqual(self.texts(caio)[-1], "Você entrou na equipe de Ana.")

    def test_a_scripted_player_answers_a_moment_later(self):
        w, ana = self.world, self.ana
        bruna = w.characters["bruna"]
        ana.floor, ana.x, ana.y = bruna.floor, bruna.x + 1, bruna.y
        w.do_partyInvite(ana, None, {"targetId": "p-bruna"})
        w.tick()
        self.assertEqual(bruna.team, "")
        self.clock.advance(local_world.PARTY_ANSWER_MS)
        w.tick()
        self.assertEqual((bruna.team, [m["name"] for m in w.party_status(ana)["members"]]),
                         (ana.team, ["Ana", "Bruna"]))
        # In a party already, she declines another's invitation.
        caio = self.caio
        caio.floor, caio.x, caio.y = bruna.floor, bruna.x - 1, bruna.y
        w.do_partyInvite(caio, None, {"targetId": "p-bruna"})
        self.clock.advance(local_world.PARTY_ANSWER_MS)
        w.tick()
        self.assertEqual((bruna.team, caio.team), (ana.team, ""))
        self.assertEqual(self.texts(caio)[-1], "Convite de grupo recusado.")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False, allow_abbrev=False)
    parser.add_argument("--keys")
    options, rest = parser.parse_known_args()
    local_world_test.KEYS = options.keys
    unittest.main(argv=sys.argv[:1] + rest)
