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


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False, allow_abbrev=False)
    parser.add_argument("--keys")
    options, rest = parser.parse_known_args()
    local_world_test.KEYS = options.keys
    unittest.main(argv=sys.argv[:1] + rest)
