"""Accounts, characters and the diagnostic records the web API keeps."""

import json
import os

import orvek_wire

from .common import BODIES, DEFAULT_LOOK, DIAGNOSTICS_KEPT, GOD_CLASS
from .character import Character


class AccountsPart:
    """World's part for accounts; world.py composes it."""

    # Diagnostic records --------------------------------------------------------

    def keep_diagnostic(self, body):
        """Keeps the record as DIR/diagnostics/NNN.json; the oldest beyond the
        last DIAGNOSTICS_KEPT go."""
        if self.folder is None:
            return
        folder = os.path.join(self.folder, "diagnostics")
        os.makedirs(folder, mode=0o700, exist_ok=True)
        self.diagnostics_count += 1
        name = os.path.join(folder, "%03d.json" % self.diagnostics_count)
        orvek_wire.private_file(name + ".next", json.dumps(body, ensure_ascii=False), "w")
        os.replace(name + ".next", name)
        stale = self.diagnostics_count - DIAGNOSTICS_KEPT
        if stale > 0:
            try:
                os.remove(os.path.join(folder, "%03d.json" % stale))
            except OSError:
                pass

    def diagnostic_answer(self, kind):
        """The scripted answer for a record of the kind (see --diagnostics)."""
        if self.diagnostics_script is None:
            return None
        try:
            with open(self.diagnostics_script, encoding="utf-8") as f:
                script = json.load(f)
        except (OSError, ValueError):
            return None
        return script.get(kind) if isinstance(script, dict) else None

    # Accounts and characters -------------------------------------------------

    def add_account(self, username, password, email, sex=""):
        self.accounts[username.lower()] = {"id": "a%d" % (len(self.accounts) + 1),
                                           "username": username, "password": password,
                                           "email": email, "sex": sex}

    def end_tickets(self, account):
        """Ends the tickets of an account that have not been used."""
        for ticket, owner in list(self.tickets.items()):
            if owner[0] == account:
                del self.tickets[ticket]

    def class_look(self, class_id):
        """The look of a class's own body of the sheet (its catalogue "body"),
        the default look for a class without one."""
        cls = next((k for k in self.catalog["classes"] if k["id"] == class_id), {})
        body = cls.get("body")
        if isinstance(body, int) and 0 <= body < BODIES:
            return dict(DEFAULT_LOOK, character=body)
        return dict(DEFAULT_LOOK)

    def add_character(self, username, name, class_id, sex, wardrobe, demo=False):
        """A new character, as a real world makes one: whole health and mana,
        no experience and nobody on its friends list. The demo account's own
        (`demo`) start where a played character stands: hurt, part-way to its
        next level and with world.json "friendsAtStart" as friends."""
        # Ids are never reused, also after a deletion.
        self.character_counter += 1
        cid = "c%d" % self.character_counter
        self.characters[cid] = Character(cid, username.lower(), name, class_id, sex, wardrobe,
                                         self.data["spawn"])
        self.outfit(self.characters[cid])
        if not demo:
            c = self.characters[cid]
            self.refigure(c)
            c.hp, c.mp, c.exp = c.max_hp, c.max_mp, 0
        if class_id == GOD_CLASS:
            self.characters[cid].god_slots = [k["id"] for k in self.catalog["skills"]
                                              if k.get("classId") == GOD_CLASS][:5]
        titles = json.loads(json.dumps(self.data["titles"]))
        self.characters[cid].staff_group = titles["staffGroup"]
        self.characters[cid].origin_title = titles["originTitle"]
        if demo:
            self.characters[cid].vip = set(self.data.get("friendsAtStart", []))
        self.characters[cid].invites = list(self.data.get("invitesAtStart", []))
        self.characters[cid].pass_claimed = list(self.data["pass"]["claimedAtStart"])
        self.characters[cid].balance = self.data["boxes"]["balanceAtStart"]
        welcome = self.data.get("welcomeLetter")
        sender = next((p for p in self.data.get("players", [])
                       if welcome and p["id"] == welcome["fromId"]), None)
        if sender is not None:
            c = self.characters[cid]
            # The letter is written in the reader's language when shown.
            letter = self.letter(sender["id"], sender["name"], c.id, c.name,
                                 self.said(welcome["subject"], "pt-BR"),
                                 self.said(welcome["text"], "pt-BR"))
            letter["said"] = "welcomeLetter"
            c.mail["inbox"].append(letter)
        return self.characters[cid]

    def find_account(self, name):
        """The account of a user name or of its e-mail, in any letter case."""
        key = name.strip().lower()
        if key in self.accounts:
            return self.accounts[key]
        for account in self.accounts.values():
            if account["email"] and account["email"].lower() == key:
                return account
        return None

    def roster(self, account):
        return [c.summary() for c in self.characters.values() if c.account == account]
