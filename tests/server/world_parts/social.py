"""Chat, friends, mail, the season pass, the social windows and the ranking."""

import secrets
import time

from .common import (CHAT_POINTS, Failure, MAIL_FOLDER, MAIL_NONCES, MAIL_POINTS, MAIL_SUBJECT,
    RANKING_PER_PAGE, RANKING_ROWS, Said, WELCOME_EVENT_TEXT, WELCOME_EVENT_TEXT_FEMALE)


class SocialPart:
    """World's part for social; world.py composes it."""

    def vip(self, account):
        """The account's VIP level and points: world.json "vip" "levels" are
        the points each level starts at; the next is where the level ends
        (the last one's start at the top)."""
        points = account.get("vipPoints", 0)
        starts = self.data["vip"]["levels"]
        level = max(1, sum(1 for start in starts if start <= points))
        later = [start for start in starts if start > points]
        return {"vipLevel": level, "vipPoints": points,
                "vipNextPoints": later[0] if later else starts[-1]}

    # Chat -------------------------------------------------------------------

    def present(self, cid):
        return cid in self.online or cid in self.scripted

    def chat_key(self, c, cid):
        """A player's key as the viewer's target card names it: the viewer's
        own "id/characterId", another's entity row "p-<id>/<id>"."""
        return "%s/%s" % (cid, cid) if cid == c.id else "p-%s/%s" % (cid, cid)

    def social(self, c):
        """The "social" section: the chat the character may read, the online
        players by key, no guild."""
        me = self.chat_key(c, c.id)
        readable = []
        for m in self.messages:
            if m["channel"] == "private" and c.id not in (m["from"], m.get("to")):
                continue
            # A party line reaches those who were in the party when it was
            # said, also after the party ended, and not who joined later.
            if m["channel"] == "group" and c.id not in m.get("members", ()):
                continue
            shown = {k: v for k, v in m.items() if k not in ("from", "to", "members")}
            shown["senderId"] = self.chat_key(c, m["from"])
            readable.append(shown)
        return {"selfId": me, "epoch": str(int(self.epoch_ms)), "messages": readable,
                "devizu": [{"id": self.chat_key(c, cid), "name": self.characters[cid].name}
                           for cid in self.characters if self.present(cid)],
                "guild": {}, "vip": self.vip_list(c), "pass": self.season_pass(c)}

    # The season pass ------------------------------------------------------------

    def season_pass(self, c):
        """The pass of world.json "pass": each reward claimed, or eligible while
        unclaimed and within the character's level."""
        data = self.data["pass"]
        return {"description": data["description"]["pt-BR"],
                "rewards": [dict(r, claimed=r["id"] in c.pass_claimed,
                                 eligible=r["id"] not in c.pass_claimed and
                                 c.level >= r["level"]) for r in data["rewards"]]}

    def do_claimPass(self, c, conn, a):
        reward = next((r for r in self.season_pass(c)["rewards"]
                       if r["id"] == a.get("rewardId")), None)
        if reward is None or not reward["eligible"]:
            raise Failure("bad_request")
        c.pass_claimed.append(reward["id"])
        c.gold += reward["gold"]
        self.event(c, type="reward",
                   text="Recompensa da Jornada resgatada: n\u00edvel %d." % reward["level"],
                   feedback={"error": False})
        self.log.write("event", event="pass.claim", character=c.id, reward=reward["id"])

    # Friends ----------------------------------------------------------------

    def known(self, c):
        """Every other character and world.json friend as {"id", "name",
        "classId", "level", "sex"}, characters first."""
        out = [{"id": o.id, "name": o.name, "classId": o.class_id, "level": o.level,
                "sex": o.sex} for o in self.characters.values() if o.id != c.id]
        out += [dict(f) for f in self.data.get("friends", [])]
        return out

    def contacts(self, c):
        """Whom the mail offers to write to: the character's friends, then the
        players it has met (seen in its view) or exchanged letters with, as
        known() gives them."""
        wanted = [o["id"] for o in self.known(c) if self.chat_key(c, o["id"]) in c.vip]
        wanted += sorted(c.met)
        for letter in c.mail["inbox"] + c.mail["sent"]:
            wanted += [letter.get("fromId"), letter.get("toId")]
        by_id = {o["id"]: o for o in self.known(c)}
        out = []
        for cid in wanted:
            if cid in by_id and all(o["id"] != cid for o in out):
                out.append(by_id[cid])
        return out

    def vip_list(self, c):
        """The friends list in key order; keys naming nobody known are left out."""
        rows = []
        for key in sorted(c.vip):
            for other in self.known(c):
                if self.chat_key(c, other["id"]) == key:
                    row = {"key": key, "name": other["name"],
                           "devizu": self.present(other["id"]),
                           "classId": other["classId"], "level": other["level"]}
                    if other.get("sex"):
                        row["sex"] = other["sex"]
                    rows.append(row)
                    break
        return rows

    def do_chat(self, c, conn, a):
        channel, text = a.get("channel"), a.get("text")
        if channel not in ("local", "global", "guild", "group", "private") or \
                not isinstance(text, str) or not text.strip():
            raise Failure("bad_request")
        if len(text) > CHAT_POINTS:
            raise Failure("chat_too_long")
        message = {"channel": channel, "text": text, "senderName": c.name,
                   "time": round(time.time(), 3)}
        if channel == "group" and not c.team:
            raise Failure("chat_no_team")
        if channel == "group":
            message["members"] = list(self.parties.get(c.team, [c.id]))
        if channel == "guild":
            raise Failure("no_guild")
        if channel == "private":
            key = a.get("recipient")
            target = next((cid for cid in self.characters if self.present(cid)
                           and self.chat_key(c, cid) == key and cid != c.id), None)
            if target is None:
                raise Failure("chat_offline")
            message["recipientName"] = self.characters[target].name
            message["to"] = target
        self.message_counter += 1
        message["id"] = "m%d" % self.message_counter
        message["from"] = c.id
        self.messages.append(message)

    def broadcast(self, c):
        self.event(c, type="broadcast",
                   text=Said("broadcast_female" if c.sex == "female" else "broadcast"))

    def welcome(self, c):
        """The welcome of an entry into the world: the words the client
        knows; for a woman their feminine form, which names its key."""
        if c.sex == "female":
            self.event(c, type="info", text=WELCOME_EVENT_TEXT_FEMALE,
                       messageKey="main.event.welcome.female", messageArgs=[])
        else:
            self.event(c, type="info", text=WELCOME_EVENT_TEXT)

    def greeting(self, c, npc):
        """A non-player character's greeting in the form that fits the
        character it greets."""
        if c.sex == "female":
            return self.data["greetingsFemale"].get(npc["id"], npc["greeting"])
        return npc["greeting"]

    def do_socialView(self, c, conn, a):
        if a.get("view") == "hunts":
            return self.hunt_data(c, True), False
        if a.get("view") == "mail":
            return {"feature": {"view": "mail", "data": {
                "inbox": [self.shown_letter(m, c.language) for m in c.mail["inbox"]],
                "sent": [dict(m) for m in c.mail["sent"]]},
                "contacts": self.contacts(c)}}, False
        if a.get("view") in ("market", "wallet"):
            return {"feature": {"view": a["view"], "layout": self.laid_out(c, a["view"])}}, False
        if a.get("view") == "ranking":
            mode, page = a.get("mode", "general"), a.get("page", 1)
            if not isinstance(mode, str) or not isinstance(page, int) or isinstance(page, bool):
                raise Failure("bad_request")
            conn.social_view = "ranking"
            return {"feature": {"view": "ranking", "data": self.ranking_page(c, mode, page)}}, False
        raise Failure("bad_request")

    # Mail -------------------------------------------------------------------

    def shown_letter(self, letter, language):
        """A letter as the mail shows it: the world's own (its "said" names
        the world.json text) in the reader's language."""
        shown = {k: v for k, v in letter.items() if k != "said"}
        own = self.data.get(letter.get("said")) if isinstance(letter.get("said"), str) else None
        if isinstance(own, dict):
            for key in ("subject", "text"):
                shown[key] = self.said(own.get(key, shown[key]), language)
        return shown

    def letter(self, from_id, from_name, to_id, to_name, subject, text):
        return {"id": "l" + secrets.token_hex(6), "subject": subject, "text": text,
                "time": int(time.time()), "from": from_name, "fromId": from_id,
                "to": to_name, "toId": to_id, "read": False}

    @staticmethod
    def file(folder, letter):
        folder.insert(0, letter)
        del folder[MAIL_FOLDER:]

    def inbox_letter(self, c, a):
        mail_id = a.get("mailId")
        found = next((m for m in c.mail["inbox"] if m["id"] == mail_id), None)
        if not isinstance(mail_id, str) or found is None:
            raise Failure("mail_unknown")
        return found

    def do_mailRead(self, c, conn, a):
        self.inbox_letter(c, a)["read"] = True

    def do_mailDelete(self, c, conn, a):
        c.mail["inbox"].remove(self.inbox_letter(c, a))

    def do_mailSend(self, c, conn, a):
        recipient, subject, text, nonce = (a.get(k) for k in ("recipient", "subject", "text",
                                                               "nonce"))
        if not all(isinstance(v, str) for v in (recipient, subject, text, nonce)) or \
                not nonce or len(nonce) > 64 or len(subject) > MAIL_SUBJECT:
            raise Failure("bad_request")
        if len(text) > MAIL_POINTS:
            raise Failure("mail_too_long")
        if not text.strip():
            raise Failure("mail_empty")
        to = next((k for k in self.known(c) if k["id"] == recipient), None) or \
            next((k for k in self.known(c) if k["name"].lower() == recipient.strip().lower()),
                 None)
        if to is None:
            raise Failure("mail_unknown_recipient")
        if nonce in c.mail["nonces"]:
            return
        c.mail["nonces"].append(nonce)
        del c.mail["nonces"][:-MAIL_NONCES]
        letter = self.letter(c.id, c.name, to["id"], to["name"], subject, text)
        self.file(c.mail["sent"], dict(letter))
        other = self.characters.get(to["id"])
        if other is not None:
            self.file(other.mail["inbox"], dict(letter))
            # The recipient is told of the letter as it arrives, under the
            # client's key (one without a subject reads as such).
            if subject.strip():
                self.event(other, type="mail", text=Said("mail_new", c.name, subject),
                           messageKey="main.event.mail_new", messageArgs=[c.name, subject],
                           feedback={"error": False})
            else:
                self.event(other, type="mail", text=Said("mail_new_untitled", c.name),
                           messageKey="main.event.mail_new_untitled", messageArgs=[c.name],
                           feedback={"error": False})
        self.event(c, type="mail", text="Mensagem enviada para %s." % to["name"],
                   feedback={"error": False})

    def do_vipAdd(self, c, conn, a):
        key = a.get("key")
        if not isinstance(key, str) or not key or len(key) > 80:
            raise Failure("bad_request")
        c.vip.add(key)

    def do_vipRemove(self, c, conn, a):
        c.vip.discard(a.get("key"))

    # The made-up figure of the i-th other entry (from 1) of each board.
    RANKING_SCALES = {"general": (80, 1), "level": (80, 1), "experience": (50000, 900),
                      "pvp": (500, 11), "weekly": (2000, 40)}

    def ranking_page(self, c, mode, page):
        """One page of RANKING_ROWS entries: made-up others and the
        character's own, which carries the character's own figure for the
        board (its level, experience or hunting points) and stands where
        that figure ranks it. The guilds' board has no own entry: no
        character is in a guild here (the guild panel says so)."""
        pages = (RANKING_ROWS + RANKING_PER_PAGE - 1) // RANKING_PER_PAGE
        page = min(max(1, page), pages)
        guilds = mode == "guilds"
        known = ("mago", "paladino", "guerreiro", "arqueiro", "sacerdote", "ladino")
        classes = [k["id"] for k in self.catalog["classes"] if k["id"] in known]
        top, step = self.RANKING_SCALES.get(mode, (10000, 37))

        def made_up(i):
            return top - step * i

        if guilds:
            own_rank, own_score = RANKING_ROWS + 1, 0
        else:
            own_score = {"general": c.level, "level": c.level, "experience": c.exp,
                         "hunters": c.hunts["points"]}.get(mode, 0)
            own_rank = 1 + sum(1 for i in range(1, RANKING_ROWS) if made_up(i) > own_score)

        def row(rank):
            own = rank == own_rank
            name = c.name if own else self.text("ranking_player", c.language, rank)
            score = own_score if own else made_up(rank if rank < own_rank else rank - 1)
            entry = {"rank": rank, "score": score,
                     "name": (self.text("ranking_guild", c.language, name) if guilds
                              else name),
                     "self": own}
            if guilds:
                entry["members"] = 5 + rank % 20
            elif own:
                # The player's own line is the player's own character.
                entry["classId"] = c.class_id
                entry["wardrobe"] = c.look()
            else:
                entry["classId"] = classes[rank % len(classes)] if classes else ""
                entry["wardrobe"] = {"character": rank % 12, "hue": (rank * 29) % 360,
                                     "saturation": 100, "brightness": 100}
            return entry

        first = (page - 1) * RANKING_PER_PAGE + 1
        last = min(RANKING_ROWS, first + RANKING_PER_PAGE - 1)
        board = {"page": page, "pages": pages, "mode": mode, "perPage": RANKING_PER_PAGE,
                 "rows": [row(r) for r in range(first, last + 1)]}
        if not guilds:
            board["self"] = row(own_rank)
        return board
