#!/usr/bin/python3
"""The two players' road: two real clients, each its own process, data folder
and window (side by side on one display, scripts/xvfb-test --screen
2560x720x24), in one local world on 127.0.0.1:47210.

usage: two_players_e2e.py --client EXE --keys KEYDIR --out DIR

Each player registers an account and creates a warrior ("Tomas" on the left,
"Vera" on the right), enters the world and closes the HUD tutorial with
Escape. Tomas steps Right to (11,10) and taps Vera on the spawn (10,10): her
target card shows. Its trade button asks her to trade ("tradeRequest"); his
window waits, hers shows the invitation, and her accept button opens both
boards ("tradeAccept"). He puts his sword on the table (the backpack's first
cell), she her upgrade rune (its second); he confirms, she confirms, and the
world swaps them: her rune to him, his sword to her, each told "Troca
concluída." and both windows closed. A second trade, asked and accepted the
same way, with both offers on the table and his confirmation given, is
cancelled by her: nothing changes hands, he is told "Vera cancelou a troca."
and both windows close. Then the target card's party button invites her:
she is told at once, and her party window (the HUD's party button) shows the
oldest invitation waiting, Bruna's, which a new character finds; she declines
it, opens the window again on his and accepts it, and he is told "Vera entrou
no grupo.": his party window, open since he invited her, follows her joining.
Both quit.

Each step is checked in the world's log and by QA captures (F12) of the
clients, copied to DIR/tomas and DIR/vera. The first failing step ends the
run with one line "step NN <name>: <what was missing>" (see client_e2e.py);
every wait is a bounded poll.
"""

import os
import shutil
import sys
import time

import client_e2e as e2e

# SDL's delay on X11 (200 ms) and a margin.
FOCUS_SETTLE = 0.35


class Player(e2e.Run):
    """One player's client on the shared world: the new player's road's
    sign-up and entry, with its window placed at `left` on the display and
    the keyboard's focus moved to it before each key or press."""

    focused = None

    def __init__(self, args, name, left):
        super().__init__(args)
        self.name = name
        self.left = left
        self.account = "%s%d" % (name.lower(), os.getpid())
        self.password = "%s-%d-senha" % (name.lower(), os.getpid())
        self.out_dir = os.path.join(args[2], name.lower())
        os.makedirs(self.out_dir, exist_ok=True)

    def find_window(self):
        def search():
            code, out = e2e.xdotool("search", "--all", "--pid", self.client.proc.pid, "--name",
                                    "^%s$" % e2e.TITLE)
            ids = out.split()
            return ids[0] if code == 0 and ids else None
        self.client.window = self.poll(search, "%s's client showed no window" % self.name)
        e2e.xdotool("windowmove", self.client.window, self.left, 0)
        self.focus()

    def focus(self):
        if Player.focused != self.client.window:
            e2e.xdotool("windowfocus", "--sync", self.client.window)
            Player.focused = self.client.window
            # SDL takes a window's focus change as its own FOCUS_SETTLE after
            # the X server reports it, and the client's focus handler runs
            # then: a press or key before it can be lost in the change.
            time.sleep(FOCUS_SETTLE)

    def key(self, *keys):
        self.focus()
        super().key(*keys)

    def type(self, text):
        self.focus()
        super().type(text)

    def click(self, name):
        self.focus()
        super().click(name)

    def tap_cell(self, column, row, within=(0.5, 0.5)):
        self.focus()
        super().tap_cell(column, row, within)

    def enters(self):
        """Registers, creates the character and enters the world; Escape
        ends the HUD tutorial a new character meets."""
        self.cursor = len(self.world.refresh())
        self.register()
        self.create()
        self.screen("tutorial.first")
        self.key("Escape")
        self.previous_picture = self.poll(
            lambda: (lambda p: None if self.shows(p, "tutorial.first") else p)(
                e2e.read_png(self.new_capture())), "Escape left the tutorial open")

    def acted(self, kind, check=lambda action: True):
        """The player's next accepted action of the type `kind` in the log."""
        return self.logged('%s\'s accepted "%s"' % (self.name, kind),
                           lambda e: e.get("kind") == "action" and
                           e.get("character") == self.character and e.get("type") == kind and
                           e["result"] == "ok" and check(e["action"]))

    def seen(self, since, what, match):
        """An entry logged since the index `since` that `match` accepts."""
        return self.poll(lambda: next((e for e in self.world.refresh()[since:] if match(e)), None),
                         what)

    def told(self, since, text):
        """The world's event for the player, logged since `since`, in its words."""
        return self.seen(since, "%s was never told %r" % (self.name, text),
                         lambda e: e.get("kind") == "event" and
                         e.get("character") == self.character and
                         e.get("event", "").startswith("game.") and e.get("text") == text)

    def board(self, shown):
        """Waits until the capture shows the open trade board (`shown`) or
        not; answers that capture."""
        picture = self.poll(
            lambda: (lambda p: p if self.shows(p, "trade.open") == shown else None)(
                e2e.read_png(self.new_capture())),
            "%s's trade board %s" % (self.name, "never opened" if shown else "stayed open"))
        self.previous_picture = picture
        return picture

    def keep(self, name):
        """The player's latest capture, kept in DIR as NN-<name>.png."""
        shutil.copyfile(self.new_capture(),
                        os.path.join(self.out_dir, "%02d-%s.png" % (self.step_no, name)))


class Road:
    def __init__(self, args):
        self.tomas = Player(args, "Tomas", 0)
        self.vera = Player(args, "Vera", 1280)
        self.players = (self.tomas, self.vera)
        self.step_no = 0
        self.step_name = ""

    def step(self, number, name, body):
        self.step_no, self.step_name = number, name
        for p in self.players:
            p.step_no, p.step_name = number, name
        started = e2e.now()
        body()
        sys.stdout.write("step %02d %s: ok (%.1f s)\n" % (number, name, e2e.now() - started))
        sys.stdout.flush()

    def meet(self):
        tomas, vera = self.tomas, self.vera
        tomas.walk_keys(("Right",), (11, 10), "from the spawn")
        tomas.drawn_on(11, 10)
        tomas.tap_cell(10, 10)
        tomas.acted("selectTarget", lambda a: a.get("targetId") == "p-" + vera.character)
        tomas.screen("target.card.belowBoss")
        tomas.step_capture()

    def ask(self):
        """Tomas asks from Vera's target card; his window waits, hers shows
        the invitation; her accept button opens both boards."""
        tomas, vera = self.tomas, self.vera
        mine, hers = tomas.previous_picture, e2e.read_png(vera.new_capture())
        since = len(tomas.world.refresh())
        tomas.click("hud.target.trade")
        tomas.acted("tradeRequest", lambda a: a.get("targetId") == "p-" + vera.character)
        tomas.seen(since, "the world never started the trade as asked",
                   lambda e: e.get("event") == "trade.start" and
                   e.get("character") == tomas.character and
                   e.get("partner") == vera.character and e.get("state") == "waiting")
        tomas.window_opens(mine, "Tomas's waiting trade window never opened")
        tomas.keep("waiting")
        vera.window_opens(hers, "Vera never saw the trade invitation")
        vera.keep("invited")
        vera.click("trade.accept")
        vera.acted("tradeAccept")
        for p in self.players:
            p.board(True)

    def offers(self):
        """Both put goods on the board: his backpack's first cell (his
        sword, then what he holds), her second (her upgrade rune, then the
        sword she took). Answers their lines."""
        tomas, vera = self.tomas, self.vera
        tomas.click("trade.bag.first")
        his = tomas.acted("tradeOffer", lambda a: len(a.get("items") or []) == 1)
        vera.click("trade.bag.second")
        her = vera.acted("tradeOffer", lambda a: len(a.get("items") or []) == 1)
        return his["action"]["items"][0], her["action"]["items"][0]

    def trade(self):
        tomas, vera = self.tomas, self.vera
        self.ask()
        his, her = self.offers()
        if his["id"] == her["id"] or (his["quantity"], her["quantity"]) != (1, 1):
            raise e2e.StepFailed("the offers were %s and %s" % (his, her))
        his, her = his["id"], her["id"]
        for p in self.players:
            p.step_capture()
        since = len(tomas.world.refresh())
        tomas.click("trade.confirm")
        tomas.acted("tradeConfirm")
        vera.click("trade.confirm")
        vera.acted("tradeConfirm")
        swap = vera.seen(since, "no swap after both confirmations",
                         lambda e: e.get("event") == "trade.swap")
        lines = [[(i["id"], i["quantity"]) for i in swap[side]["items"]]
                 for side in ("gave", "took")]
        if swap["character"] != vera.character or swap["partner"] != tomas.character or \
                lines != [[(her, 1)], [(his, 1)]] or swap["gave"]["gold"] or swap["took"]["gold"]:
            raise e2e.StepFailed("the trade swapped %s" % swap)
        for p in self.players:
            p.told(since, "Troca conclu\u00edda.")
            p.board(False)
            p.keep("received")

    def cancel(self):
        """A second trade, both offers on the table and his confirmation
        given, cancelled by her: nothing changes hands."""
        tomas, vera = self.tomas, self.vera
        since = len(tomas.world.refresh())
        self.ask()
        self.offers()
        tomas.click("trade.confirm")
        tomas.acted("tradeConfirm")
        vera.step_capture()
        vera.click("trade.cancel")
        vera.acted("tradeCancel")
        vera.seen(since, "the world never ended the trade as cancelled",
                  lambda e: e.get("event") == "trade.end" and
                  e.get("character") == vera.character and e.get("reason") == "cancel")
        tomas.told(since, "Vera cancelou a troca.")
        for p in self.players:
            p.board(False)
            p.keep("cancelled")
        swapped = [e for e in tomas.world.refresh()[since:] if e.get("event") == "trade.swap"]
        if swapped:
            raise e2e.StepFailed("the cancelled trade swapped %s" % swapped[0])

    def party(self):
        """Tomas invites Vera from her target card; she is told at once and
        opens the party window from the HUD, where the oldest invitation
        waiting (Bruna's, which a new character finds) is the one shown with
        the answers: she declines it, opens the window again and accepts
        his. He is told she joined."""
        tomas, vera = self.tomas, self.vera
        band = vera.regions["hud.noticeBand"]
        plain = vera.poll(lambda: (lambda p: p if e2e.dark_share(p, band) < 0.1 else None)(
            e2e.read_png(vera.new_capture())), "Vera's notice band never cleared")
        since = len(tomas.world.refresh())
        tomas.click("hud.target.party")
        tomas.acted("partyInvite", lambda a: a.get("targetId") == "p-" + vera.character)
        vera.notice_shows(plain, "invited")
        # His party window stays open while she answers: it offers to invite
        # her, and it follows her joining.
        tomas.click("hud.shortcuts")
        time.sleep(0.3)
        before = e2e.read_png(tomas.new_capture())
        tomas.click("hud.party")
        inviting = tomas.window_opens(before, "Tomas's party window never opened")
        tomas.keep("inviting")
        vera.click("hud.shortcuts")
        time.sleep(0.3)  # the row unfolds, as in the new player's road
        for answer, kind, event, inviter in (
                ("team.decline", "partyDecline", "party.decline", "bruna"),
                ("team.accept", "partyAccept", "party.accept", None)):
            before = e2e.read_png(vera.new_capture())
            vera.click("hud.party")
            shown = vera.window_opens(before, "Vera's party window never opened")
            vera.keep(kind)
            vera.click(answer)
            vera.acted(kind)
            vera.seen(since, 'no "%s" of Vera\'s' % event,
                      lambda e: e.get("event") == event and e.get("character") == vera.character and
                      (inviter is None or e.get("by") == inviter))
            vera.window_closes(shown, "the party window stayed open after its answer")
        tomas.told(since, "Vera entrou no grupo.")
        # His open window shows her a member now, and no longer offers her an
        # invitation: its top changed, and it is still open.
        region = tomas.regions["feature.window"]
        joined = tomas.poll(lambda: (lambda p: p if 0.02 < e2e.region_changes(
            inviting, p, region)[0] and e2e.region_changes(before, p, region)[0] > 0.3 else None)(
                e2e.read_png(tomas.new_capture())),
            "Tomas's open party window never followed Vera's joining")
        tomas.keep("joined")
        tomas.key("Escape")
        tomas.window_closes(joined, "Tomas's party window stayed open after Escape")
        tomas.step_capture()

    def end(self):
        for p in self.players:
            p.quit_client()
        self.tomas.world.stop()

    def run(self):
        tomas, vera = self.tomas, self.vera
        steps = [("tomas", tomas.enters), ("vera", vera.enters), ("meet", self.meet),
                 ("trade", self.trade), ("cancel", self.cancel), ("party", self.party), ("end", self.end)]
        try:
            for attempt in range(10):
                try:
                    tomas.world = e2e.WorldProcess(os.path.join(tomas.tmp, "world"), tomas.keys,
                                                   tomas.world_options)
                    break
                except e2e.PortTaken:
                    if attempt == 9:
                        raise
                    time.sleep(1.0)
            vera.world = tomas.world
            for number, (name, body) in enumerate(steps, 1):
                self.step(number, name, body)
            sys.stdout.write("all steps passed\n")
            return 0
        except e2e.StepFailed as failure:
            self.report(str(failure))
            return 1
        except Exception as failure:  # noqa: BLE001  a fault of the run itself
            self.report("%s: %s" % (type(failure).__name__, failure))
            return 1
        finally:
            for p in self.players:
                if p.client is not None:
                    p.client.stop()
            if tomas.world is not None:
                tomas.world.stop()
                tomas.world.kill()
            for p in self.players:
                shutil.rmtree(p.tmp, ignore_errors=True)

    def report(self, what):
        sys.stdout.write("step %02d %s: %s\n" % (self.step_no, self.step_name, what))
        for p in self.players:
            if p.client is None:
                continue
            try:
                p.run_deadline = max(p.run_deadline, e2e.now() + 5)
                if p.client.proc.poll() is None:
                    p.keep("%s-failed" % self.step_name)
            except Exception:  # noqa: BLE001  no capture to show
                pass
            for line in p.client.output().splitlines()[-5:]:
                sys.stdout.write("  %s: %s\n" % (p.name, line))
        if self.tomas.world is not None:
            for line in self.tomas.world.tail(20):
                sys.stdout.write("  world: %s\n" % line)
        sys.stdout.flush()


def main(argv):
    values = dict(zip(argv[::2], argv[1::2]))
    if len(argv) != 6 or sorted(values) != ["--client", "--keys", "--out"]:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        return 2
    os.makedirs(values["--out"], exist_ok=True)
    return Road((values["--client"], values["--keys"], values["--out"], [], False)).run()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
