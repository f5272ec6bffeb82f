"""Hunting contracts, conversations and the journal."""

import json

from .common import Failure, LANGUAGES


class QuestsPart:
    """World's part for quests; world.py composes it."""

    # Hunting contracts ------------------------------------------------------

    HUNT_HISTORY = 50  # events kept per character

    def hunt_data(self, c, full):
        """The "feature" member of the character's hunting data: contracts,
        claims, points, rank and history; with `full` also the species and
        the rules, which make it a full refresh."""
        h = c.hunts
        rules = self.data["hunts"]
        reached = [r for r in rules["ranks"] if r["from"] <= h["reputation"]]
        rank = max(reached, key=lambda r: r["from"])
        later = [r["from"] for r in rules["ranks"] if r["from"] > h["reputation"]]
        data = {"active": json.loads(json.dumps(h["active"])), "claimed": dict(h["claimed"]),
                "points": h["points"], "rank": rank["key"], "reputation": h["reputation"],
                "rankStart": rank["from"], "nextRank": min(later) if later else rank["from"],
                "history": [dict(e) for e in h["history"]]}
        for held in data["active"].values():
            self.titles_said_to(c, held["offer"])
        if full:
            species = json.loads(json.dumps(rules["species"]))
            for entry in species.values():
                for offer in entry["offers"]:
                    self.titles_said_to(c, offer)
                # The places as the journal names them, in the player's language.
                entry["regions"] = self.in_language(entry.get("regions", []), c.language)
            data.update({"species": species,
                         "enabled": rules["enabled"], "limit": rules["limit"],
                         "disabled": list(rules["disabled"])})
        return {"feature": {"view": "hunts", "data": data}}

    @staticmethod
    def titles_said_to(c, offer):
        """A copy of a hunting offer as the character reads it: a woman's
        reward titles in the feminine, where world.json gives them."""
        female = offer.pop("titlesFemale", None)
        if female is not None and c.sex == "female":
            offer["titles"] = female

    def hunt_event(self, c, action, sid, stage):
        history = c.hunts["history"]
        history.append({"action": action, "stage": stage, "id": sid})
        del history[:-self.HUNT_HISTORY]

    def hunt_species(self, a):
        sid = a.get("species")
        species = self.data["hunts"]["species"].get(sid) if isinstance(sid, str) else None
        if species is None:
            raise Failure("hunt_refused")
        return sid, species

    def hunt_contract(self, c, a):
        """The species and the character's contract that the action's token names."""
        sid, _ = self.hunt_species(a)
        held = c.hunts["active"].get(sid)
        token = a.get("token")
        if held is None or not isinstance(token, int) or isinstance(token, bool) \
                or token != held["token"]:
            raise Failure("hunt_refused")
        return sid, held

    def do_huntAccept(self, c, conn, a):
        sid, species = self.hunt_species(a)
        rules, h, stage = self.data["hunts"], c.hunts, a.get("stage")
        if (not isinstance(stage, int) or isinstance(stage, bool)
                or not 1 <= stage <= len(species["offers"])
                or stage > h["claimed"].get(sid, 0) + 1 or sid in h["active"]
                or not rules["enabled"] or len(h["active"]) >= rules["limit"]
                or sid in rules["disabled"]):
            raise Failure("hunt_refused")
        self.hunt_tokens += 1
        # Tokens beyond 32 bits, as a real server's identifiers are.
        h["active"][sid] = {"stage": stage, "offer": dict(species["offers"][stage - 1]),
                            "count": 0, "token": (1 << 40) + self.hunt_tokens}
        self.hunt_event(c, "accepted", sid, stage)
        return self.hunt_data(c, False), False

    def do_huntAbandon(self, c, conn, a):
        sid, held = self.hunt_contract(c, a)
        del c.hunts["active"][sid]
        self.hunt_event(c, "abandoned", sid, held["stage"])
        return self.hunt_data(c, False), False

    def do_huntClaim(self, c, conn, a):
        sid, held = self.hunt_contract(c, a)
        offer = held["offer"]
        if held["count"] < offer.get("goal", 0):
            raise Failure("hunt_refused")
        h = c.hunts
        del h["active"][sid]
        h["claimed"][sid] = max(h["claimed"].get(sid, 0), held["stage"])
        h["points"] += offer.get("points", 0)
        h["reputation"] += offer.get("points", 0)
        c.gold += offer.get("gold", 0)
        c.exp += offer.get("xp", 0)
        while c.exp >= c.next_level_exp:
            c.exp -= c.next_level_exp
            c.level += 1
        for item in offer.get("items", []):
            self.take_item(c, item["id"], item["quantity"])
        self.hunt_event(c, "claimed", sid, held["stage"])
        return self.hunt_data(c, False), False

    # Conversations and the journal ------------------------------------------

    def in_language(self, value, language):
        """A copy of world.json data with each text given in the three
        languages written in `language`."""
        if isinstance(value, dict) and set(value) == set(LANGUAGES):
            return self.said(value, language)
        if isinstance(value, dict):
            return {k: self.in_language(v, language) for k, v in value.items()}
        if isinstance(value, list):
            return [self.in_language(v, language) for v in value]
        return value

    def said(self, text, language):
        """A text of world.json "genesis" in the request's language (pt-BR
        for any other)."""
        if isinstance(text, dict):
            return text.get(language if language in ("pt-BR", "en", "es") else "pt-BR",
                            text["pt-BR"])
        return text

    def genesis_text(self, a):
        if not all(isinstance(a.get(k), str) for k in ("source", "language", "choice", "keyword")):
            raise Failure("bad_request")
        return a["language"]

    def conversation(self, c, source, step, language):
        """The "genesis" section of one step of a source's conversation."""
        c.conversation = (source, step)
        talk = self.data["genesis"]["sources"][source]
        shown = talk["steps"][step]
        section = {"source": source, "title": self.said(talk["title"], language),
                   "portraitId": talk["portraitId"],
                   "profession": self.said(talk["profession"], language),
                   "body": self.said(shown["bodyFemale" if c.sex == "female" and
                                           "bodyFemale" in shown else "body"], language)}
        if "options" in shown:
            section["options"] = [{"id": o["id"], "title": self.said(o["title"], language)}
                                  for o in shown["options"]]
        return {"genesis": section}

    def journal(self, c, language):
        g = self.data["genesis"]
        entries = []
        for e in g["entries"]:
            entry = {k: self.said(v, language) for k, v in e.items()}
            entry.setdefault("completed", False)
            entries.append(entry)
        return {"genesis": {"entries": entries, "pinned": c.genesis_pinned,
                            "reputation": dict(g["reputation"])}}

    def do_genesisOpen(self, c, conn, a):
        language = self.genesis_text(a)
        talk = self.data["genesis"]["sources"].get(a["source"])
        if talk is None:
            raise Failure("bad_request")
        return self.conversation(c, a["source"], talk["start"], language), False

    def do_genesisChoose(self, c, conn, a):
        language = self.genesis_text(a)
        source = a["source"]
        if c.conversation is None or c.conversation[0] != source:
            raise Failure("bad_request")
        talk = self.data["genesis"]["sources"][source]
        if a["choice"]:
            offered = talk["steps"][c.conversation[1]].get("options", [])
            if a["choice"] not in [o["id"] for o in offered]:
                raise Failure("bad_request")
            step = a["choice"]
        else:
            step = talk["keywords"].get(a["keyword"].strip().lower(), "unknown")
            if step not in talk["steps"]:
                raise Failure("bad_request")
        self.war_answer(c, talk["steps"][step].get("war"))
        return self.conversation(c, source, step, language), False

    def do_genesisJournal(self, c, conn, a):
        return self.journal(c, self.genesis_text(a)), False

    def do_genesisTrack(self, c, conn, a):
        language = self.genesis_text(a)
        if a["choice"] and a["choice"] not in [e["id"] for e in self.data["genesis"]["entries"]]:
            raise Failure("bad_request")
        c.genesis_pinned = a["choice"]
        return self.journal(c, language), False
