"""Parties: invitations, their answers and the party window's state."""

from .common import Failure, now_ms, PARTY_ANSWER_MS, PARTY_INVITE_S, Said


class PartyPart:
    """World's part for party; world.py composes it."""

    def join_party(self, leader, other):
        """Puts `other`, in no party, into the party of `leader`, which a new
        party gets with `leader` leading."""
        if other.team in self.parties:
            return
        if leader.team not in self.parties:
            self.party_counter += 1
            leader.team = "t%d" % self.party_counter
            self.parties[leader.team] = [leader.id]
        self.parties[leader.team].append(other.id)
        other.team = leader.team
        # An invitation between two members of one party has nothing left to
        # offer: the server takes it back.
        members = self.parties[leader.team]
        for cid in members:
            held = self.characters[cid].invites
            held[:] = [i for i in held if i not in members]
        # One in a party answers no other: the invitations still waiting for
        # the two go back to their senders, each told.
        for c in (leader, other):
            self.withdraw_invites(c)

    def withdraw_invites(self, c):
        """Drops every invitation waiting for `c`, telling each sender that
        `c` went into another party."""
        for cid in list(c.invites):
            self.drop_invite(c, cid)
            inviter = self.characters.get(cid)
            if inviter is None:
                continue
            self.event(inviter, type="party", text=Said("party_elsewhere", c.name),
                       feedback={"error": False})
            self.log.write("event", event="party.withdrawn", character=c.id, by=cid)

    def party_status(self, c):
        ids = self.parties[c.team]
        shared = self.SHARED
        members = []
        for cid in ids:
            m = self.characters[cid]
            self.refigure(m)
            members.append({"id": cid if cid == c.id else "p-" + cid, "name": m.name,
                            "leader": cid == ids[0],
                            "eligible": shared["minLevel"] <= m.level <= shared["maxLevel"],
                            "online": self.present(cid), "hp": m.hp, "maxHp": m.max_hp, "mp": m.mp, "maxMp": m.max_mp})
        return {"members": members, "shared": dict(shared)}

    def do_partyInvite(self, c, conn, a):
        """Invites another player into the character's party: the invitation
        waits for that player's answer (a scripted player's comes a second
        later); inviting the one whose invitation waits answers it."""
        other = self.player_target(c, a.get("targetId"))
        if c.team and other.team == c.team:
            raise Failure("party_member")  # already one party
        if other.team in self.parties:
            raise Failure("party_other")  # answers no invitation while in one
        self.log.write("event", event="party.invite", by=c.id, to=other.id)
        self.prune_invites(c)
        if other.id in c.invites:
            c.invites.remove(other.id)
            c.invites.insert(0, other.id)
            self.do_partyAccept(c, conn, {})
            return
        self.invite(c, other, PARTY_INVITE_S)
        self.event(c, type="info", text="Convite enviado para %s." % other.name,
                   feedback={"error": False})
        if other.id in self.scripted:
            self.party_answers.append((now_ms() + PARTY_ANSWER_MS, c.id, other.id))

    def invite(self, inviter, c, seconds=None):
        """A waiting invitation of `inviter` into its party for `c`, which
        runs out after `seconds` (never without)."""
        if inviter.id not in c.invites:
            c.invites.append(inviter.id)
        if seconds is not None:
            c.invite_until[inviter.id] = round(self.world_seconds() + seconds, 3)

    @staticmethod
    def drop_invite(c, cid):
        if cid in c.invites:
            c.invites.remove(cid)
        c.invite_until.pop(cid, None)

    def prune_invites(self, c):
        """Drops the invitations that ran out unanswered, and those of a
        character that is gone."""
        now = self.world_seconds()
        for cid in [i for i in c.invites if c.invite_until.get(i, now + 1) <= now or
                    i not in self.characters]:
            self.drop_invite(c, cid)
            self.log.write("event", event="party.expired", character=c.id, by=cid)

    def do_partyAccept(self, c, conn, a):
        """Joins the party of the oldest invitation (the body names none),
        leaving the party the character was in; the other invitations go
        back to their senders."""
        self.prune_invites(c)
        if not c.invites:
            raise Failure("bad_request")
        inviter = self.characters[c.invites[0]]
        self.drop_invite(c, inviter.id)
        self.leave_party(c)
        self.join_party(inviter, c)
        leader = self.characters[self.parties[c.team][0]]
        self.event(c, type="info", text="Voc\u00ea entrou na equipe de %s." % leader.name,
                   feedback={"error": False})
        for cid in self.parties[c.team]:
            if cid != c.id:
                self.event(self.characters[cid], type="party", text=Said("party_joined", c.name),
                           feedback={"error": False})
        self.log.write("event", event="party.accept", character=c.id, party=c.team)

    def do_partyDecline(self, c, conn, a):
        """Drops the oldest invitation; its sender is told."""
        self.prune_invites(c)
        if not c.invites:
            raise Failure("bad_request")
        self.decline(c, self.characters[c.invites[0]])

    def decline(self, c, inviter):
        self.drop_invite(c, inviter.id)
        self.event(inviter, type="party", text=Said("party_declined", c.name),
                   feedback={"error": False})
        self.log.write("event", event="party.decline", character=c.id, by=inviter.id)

    def party_clock(self, t_ms):
        """The scripted players' answers: one in no party accepts, one in a
        party declines; an invitation that ran out meanwhile is not answered."""
        for due, inviter_id, invitee_id in [x for x in self.party_answers if x[0] <= t_ms]:
            self.party_answers.remove((due, inviter_id, invitee_id))
            inviter, invitee = (self.characters.get(i) for i in (inviter_id, invitee_id))
            if inviter is None or invitee is None:
                continue
            self.prune_invites(invitee)
            if inviter_id not in invitee.invites:
                continue
            if invitee.team in self.parties:
                self.decline(invitee, inviter)
                continue
            invitee.invites.remove(inviter_id)
            invitee.invites.insert(0, inviter_id)
            self.do_partyAccept(invitee, None, {})

    def do_partyLeave(self, c, conn, a):
        if c.team not in self.parties:
            raise Failure("bad_request")
        self.log.write("event", event="party.leave", character=c.id, party=c.team)
        self.leave_party(c)
        self.event(c, type="info", text="Voc\u00ea saiu da equipe.", feedback={"error": False})

    def leave_party(self, c):
        """Takes `c` out of its party, and tells the others; one left alone
        ends it."""
        team, c.team = c.team, ""
        ids = self.parties.get(team)
        if ids is None:
            return
        if c.id in ids:
            ids.remove(c.id)
        for cid in ids:
            self.event(self.characters[cid], type="party", text=Said("party_left", c.name),
                       feedback={"error": False})
        if len(ids) <= 1:
            for cid in ids:
                self.characters[cid].team = ""
            del self.parties[team]
