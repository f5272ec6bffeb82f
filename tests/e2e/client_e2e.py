#!/usr/bin/python3
"""The end-to-end run: the real client against the local world, driven by real
X input (xdotool) on the display it is given (scripts/xvfb-test).

usage: client_e2e.py --client EXE --keys KEYDIR --out DIR [--without-monster ID] [--english]

It starts the local world on 127.0.0.1:47210 (the client's built-in base) in a
new temporary folder, then the client with its QA options, and walks the
player's road: register, create a character with a chosen look, meet the
HUD tutorial's first card (the chat opened over it lights its shown tab and
closes on Escape, the card staying; Enter shows the second beside the attack
button; a press on the attack button, then on the loot button, then on the
bag moves it on a card each, nothing attacked, looted or opened; Enter on the
fifth ends it, nothing sent; it does not come back at the next start), walk,
unfold
the battle list and invite Bruna to a party from her row (the party list
shows and the battle list moves right of it), chat,
attack, tap the rat's bag on the world (quick loot is off: the loot window
opens with the potions' row and the bag's 15 coins; the gold alone, ticked and
collected, is a "collectLoot" with "items" [] and "gold" 15 and the window
stays open, its time left turning from "2 min" to "1 min": the world's QA
option gives the rat's bag 70 s; Escape closes it), pick up the rest with the
HUD's loot button (its receipt shows in the HUD's notice band), kill the
second rat from beside it at (13,11) and tap its bag, which lasts 8 s: its
loot window closes when the bag leaves the state, nothing sent, open
the party window from the HUD and switch PvP on from it (the window closes
and the world's word for it shows), walk Down twice onto the trap and come back from the death window at the
spawn (then walk back to (12,10)), open
the inventory with I (the sword and the potions in the bag; nothing sent) and
close it with Escape, open it again and press its attributes button (the
attribute board, which Escape closes), open it again and drag the potions onto an empty cell
(a "moveItem" to that cell) and from there onto the world (the amount dialog;
one potion dropped, a "moveItem" with the ground target and "quantity" 1),
open the sword's item card from its cell and wear it with its equip button (an
"equip"; the sword shows in the weapon slot), open the looted potion's card
and close it with a touch outside it (an "inspectLoot"), open the upgrade
rune's card and its upgrade mode, pick the worn sword and confirm (an
"upgrade"),
talk to the sign above the spawn (an answer, the journal, Escape; then again
to its farewell "Walk on.", which closes the conversation and shows the
sign's words in the notice band), walk to
the dealer and open its shop (the item card of the sell tab's first row
shows the merchant's price; the close buttons close the card and the
shop), open it again, type 2 into
the health potion's quantity and buy (a "buy" with quantity 2, which the world
refuses for want of gold), mark the sell tab's row for the bulk sale and
confirm (one "sell" with its "items"), trade with Bruna from her target
card (first her three potions and 250 coins for nothing, then two of those
potions and 10 coins typed into the gold input: "tradeRequest", "tradeOffer"
and "tradeConfirm", and the world swaps the goods), press the loot button with
no bag in reach (a notice shows
there), plug the QA pad in (ORVEK_QA_PAD: an SDL virtual controller in the
client) and walk with its d-pad to (11,10) and back, attack with its south
button (an "attack"), bring up the game menu with its start button and from
the menu's settings the control centre, in which its d-pad shows the focus
ring and its east button closes it (nothing sent), pull it out, start the
guild war at its herald and tap the enemy tower (an "attack"), open the big war map from the minimap's place and ping a cell,
press the result screen's stats box once the tower falls and wait for the
war to end, open the skills book and switch it to its spells tab, open the
game menu with its key (O) and the attribute board from its character tile
(Escape closes it), accept the rat's contract from the menu's "Tasks" (a
"socialView" and a "huntAccept"), open the controller centre from the
menu's settings (Tab moves its focus ring, Escape closes it, nothing sent),
again: on its sensitivity tab Right raises the left dead zone to 16 and the
keyboard saves it into the preferences' "pad.v2", open the community window
from the menu (its polls and events ask "/api/game/community") and its
character list (the roster lists "Teste"; the run enters the world again),
press every HUD control once (the guild button's request refused with the
world's words: the character is in no guild), open the ranking from the menu and turn its
first page's sections with the next arrow until it asks for page 2, open the
real-money shop from the menu and press an offer's price (a stand-in for the
desktop's web launcher writes the payment address down; the run opens it,
which pays the order), open the shop again and claim the order (the 1000 OD
reach the balance; the delivery's notice shows), go down the
hatch to the cellar, deposit 5 copper at the banker (a "bank"; the purse and
the bank's rows change), open the depot and drag the stored potions onto an
empty bag cell, taking 2 (a "depot" withdrawal into that cell), join the
arena's queue at its master (an "arena"), go back up the stair,
quit,
start again, sign in from the remembered login, enter the world again and
quit. With --english the new player's road alone runs in English, chosen on
the sign-in card, under a window manager (openbox): register, create, meet
the tutorial, walk, go full screen with F11 (the HUD drawn for the screen's
size, still there 6 s later) and back to the window with F11, attack, loot
(the receipt's text in English), the dealer's shop (its refusal of the buy
in English), the world's broadcast 30 s after the entry (in
English), quit, start again (the card still in English), sign in and enter
the world, quit. Each step is checked in the
world's log (in order) and then by
a QA capture (F12), copied to DIR as e2e-NN-<step>.png.

The first failing step ends the run with one line "step NN <name>: <what was
missing>", the last 20 lines of the world's log and the capture's name; the
client and the world are then stopped by their process ids. Every wait is a
bounded poll (at most 20 s for each thing a step waits for, less where the
step says so); the whole run stops at 360 s.

Python 3 and its standard library only; every process is started with an
argument vector, never through a shell.
"""

import json
import os
import select
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.request

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
WORLD = os.path.join(ROOT, "tests", "server", "local_world.py")
PORT = 47210
STEP_SECONDS = 20.0
# The whole road takes about three minutes on a quiet machine and twice that
# with the machine's cores all busy with other work.
RUN_SECONDS = 720.0
POLL = 0.1
# A notice shows for 2.4 s, so a dropped capture is asked for again well
# within that.
CAPTURE_RETRY = 1.0
# How long the world is watched after its entry for a window that would open
# by itself: the community's reply takes milliseconds on the loopback.
SETTLE_SECONDS = 1.0
# The screens of points.json that are no window over the world: the lobby's
# screens, the tutorial's cards and the HUD's own parts.
NOT_WINDOWS = ("signin", "register", "creation", "roster", "tutorial.", "chat", "target.card")
TITLE = "Orvek Devizu"
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer",
                   "SUMMARY: LeakSanitizer")


class StepFailed(Exception):
    pass


def now():
    return time.monotonic()


# ---------------------------------------------------------------------------
# PNG reading


def read_png(path):
    """(width, height, bytes per pixel, rows) of a PNG file, decoded by
    Pillow: a capture is read in milliseconds, so that a notice of a few
    seconds is seen on a loaded machine too."""
    with Image.open(path) as image:
        if image.mode not in ("RGB", "RGBA"):
            raise ValueError("unsupported PNG layout %s" % image.mode)
        width, height = image.size
        bpp = 3 if image.mode == "RGB" else 4
        data = image.tobytes()
    stride = width * bpp
    return width, height, bpp, [data[y * stride:(y + 1) * stride] for y in range(height)]


def differing_fraction(a, b):
    """The share of pixels that differ between two same-sized pictures."""
    wa, ha, bpp, rows_a = a
    _, _, bpp_b, rows_b = b
    if bpp != bpp_b:
        raise ValueError("different pixel layouts")
    differ = 0
    for ra, rb in zip(rows_a, rows_b):
        if ra == rb:
            continue
        if bpp == 4:
            differ += sum(1 for p, q in zip(memoryview(ra).cast("I"), memoryview(rb).cast("I"))
                          if p != q)
        else:
            differ += sum(1 for i in range(0, len(ra), 3) if ra[i:i + 3] != rb[i:i + 3])
    return differ / float(wa * ha)


def pixel(picture, x, y):
    _, _, bpp, rows = picture
    return tuple(rows[y][x * bpp:x * bpp + 3])


def dark_share(picture, region, darkest=70):
    """The share of a region's pixels whose every channel is below
    `darkest`."""
    x0, y0, w, h = region["x"], region["y"], region["width"], region["height"]
    dark = sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w)
               if max(pixel(picture, x, y)[:3]) < darkest)
    return dark / float(w * h)


def region_changes(a, b, region, tolerance=16):
    """The shares of a region's pixels that differ between two pictures by
    more than `tolerance` in a channel (the day's light shifts every pixel a
    little): in the whole region, in its left half and in its right half."""
    x0, y0, w, h = region["x"], region["y"], region["width"], region["height"]
    left = right = 0
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            if max(abs(p - q) for p, q in zip(pixel(a, x, y), pixel(b, x, y))) > tolerance:
                if x < x0 + w // 2:
                    left += 1
                else:
                    right += 1
    half = float(w * h) / 2
    return (left + right) / (2 * half), left / half, right / half


# ---------------------------------------------------------------------------
# Processes


class PortTaken(StepFailed):
    """The world's fixed port is held by another socket."""


class WorldProcess:
    """The local world in its own folder, alive while its standard input is open."""

    def __init__(self, folder, keys, options):
        self.folder = folder
        self.log_path = os.path.join(folder, "world.log")
        os.makedirs(folder, mode=0o700, exist_ok=True)
        self.err_path = os.path.join(os.path.dirname(folder), "world.err")
        self.err = open(self.err_path, "wb")
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", WORLD, "serve", folder, "--port", str(PORT), "--lifetime",
             str(int(RUN_SECONDS + 60)), "--keys", keys, "--record-secrets"] + options,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.err)
        self.entries = []
        self.offset = 0
        self.partial = b""
        line = self.read_line(60)
        if not line.startswith("PORTS "):
            try:
                code = self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.kill()
                code = "none: it hung and was stopped"
            if code == 3:
                raise PortTaken("port %d on 127.0.0.1 is taken (another local world?)" % PORT)
            self.err.flush()
            with open(self.err_path, encoding="utf-8", errors="replace") as f:
                raise StepFailed("the local world did not start (exit code %s): %s" % (
                    code, f.read()[-500:]))

    def read_line(self, seconds):
        deadline = now() + seconds
        data = b""
        fd = self.proc.stdout.fileno()
        while now() < deadline and not data.endswith(b"\n"):
            ready, _, _ = select.select([fd], [], [], max(deadline - now(), 0))
            if not ready:
                break
            chunk = os.read(fd, 256)
            if not chunk:
                break
            data += chunk
        return data.decode("utf-8", "replace")

    def refresh(self):
        """Reads the log lines written since the last call."""
        try:
            with open(self.log_path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except OSError:
            return self.entries
        self.offset += len(data)
        data = self.partial + data
        lines = data.split(b"\n")
        self.partial = lines.pop()
        for line in lines:
            if line.strip():
                self.entries.append(json.loads(line.decode("utf-8")))
        return self.entries

    def tail(self, n=20):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()[-n:]
        except OSError:
            return []

    def issued(self):
        with open(os.path.join(self.folder, "issued.json"), encoding="utf-8") as f:
            return json.load(f)

    def stop(self):
        """Closes the world's standard input; returns the seconds it took to exit."""
        if self.proc.poll() is not None:
            return 0.0
        started = now()
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.err.close()
        return now() - started

    def kill(self):
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGKILL)
            self.proc.wait()


class Client:
    def __init__(self, exe, folder, run):
        self.folder = folder
        self.shots = os.path.join(folder, "shots")
        self.out_path = os.path.join(folder, "client-%d.out" % run)
        env = dict(os.environ)
        env.update({"HOME": os.path.join(folder, "home"),
                    "XDG_DATA_HOME": os.path.join(folder, "data"),
                    "SDL_AUDIODRIVER": "dummy",
                    # Where the player stands and the camera's origin, per frame.
                    "ORVEK_QA_CAMERA_LOG": os.path.join(folder, "camera-%d.log" % run),
                    # The QA pad's commands (the local world's build reads them).
                    "ORVEK_QA_PAD": os.path.join(folder, "pad-%d.txt" % run),
                    # Drivers unloaded at exit leave allocations the leak checker cannot name.
                    "ASAN_OPTIONS": "detect_leaks=0"})
        os.makedirs(env["HOME"], mode=0o700, exist_ok=True)
        os.makedirs(env["XDG_DATA_HOME"], mode=0o700, exist_ok=True)
        # The desktop's web launcher: a stand-in that writes the address down.
        launcher = os.path.join(folder, "bin")
        os.makedirs(launcher, exist_ok=True)
        self.opened_path = os.path.join(folder, "opened-%d.txt" % run)
        with open(os.path.join(launcher, "xdg-open"), "w", encoding="utf-8") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % self.opened_path)
        os.chmod(os.path.join(launcher, "xdg-open"), 0o755)
        env["PATH"] = launcher + os.pathsep + env.get("PATH", "")
        self.camera_log = env["ORVEK_QA_CAMERA_LOG"]
        self.pad_path = env["ORVEK_QA_PAD"]
        open(self.pad_path, "w", encoding="utf-8").close()
        self.out = open(self.out_path, "wb")
        self.started = now()
        self.proc = subprocess.Popen(
            [exe, "--opengl", "--window=1280x720", "--qa-screenshot=" + self.shots,
             "--qa-frame-log=" + os.path.join(folder, "frames.log"), "--qa-exit-after=%d" % int(RUN_SECONDS)],
            env=env, stdin=subprocess.DEVNULL, stdout=self.out, stderr=subprocess.STDOUT)
        self.window = None

    def output(self):
        if not self.out.closed:
            self.out.flush()
        with open(self.out_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def opened(self):
        """The addresses the client handed to the desktop's web launcher."""
        if not os.path.exists(self.opened_path):
            return []
        with open(self.opened_path, encoding="utf-8") as f:
            return [line for line in f.read().splitlines() if line]

    def sanitizer_report(self):
        text = self.output()
        return next((line for line in text.splitlines()
                     if any(mark in line for mark in SANITIZER_MARKS)), None)

    def pad(self, *commands):
        """Hands the QA pad its commands, one a line."""
        with open(self.pad_path, "a", encoding="utf-8") as f:
            f.write("".join(c + "\n" for c in commands))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.kill(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        self.out.close()


def xdotool(*args):
    result = subprocess.run(["xdotool"] + [str(a) for a in args], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=20)
    return result.returncode, result.stdout.decode("utf-8", "replace")


# ---------------------------------------------------------------------------
# The run


class Run:
    def __init__(self, args):
        self.exe, self.keys, self.out_dir, self.world_options, self.english = args
        self.window_manager = None
        with open(os.path.join(HERE, "points.json"), encoding="utf-8") as f:
            layout = json.load(f)
        self.points = layout["points"]
        self.regions = layout["regions"]
        self.screens = layout["screens"]
        self.tmp = tempfile.mkdtemp(prefix="orvek-e2e-")
        self.account = "e2e%d" % os.getpid()
        self.password = "e2e-%d-senha" % os.getpid()
        self.name = "Teste"
        self.world = None
        self.client = None
        self.step_no = 0
        self.step_name = ""
        self.cursor = 0
        self.previous_picture = None
        self.capture_name = ""
        self.run_deadline = now() + RUN_SECONDS
        self.seen_shots = set()
        self.tile = None

    # Waiting ---------------------------------------------------------------

    def poll(self, check, what, seconds=STEP_SECONDS):
        """Polls `check` until it answers a true value; fails with `what` after
        `seconds` (20 s unless the step says less) or at the end of the run."""
        deadline = min(now() + seconds, self.run_deadline)
        while True:
            value = check()
            if value:
                return value
            if now() >= deadline:
                raise StepFailed(what() if callable(what) else what)
            if self.client is not None and self.client.proc.poll() is not None and \
                    self.step_name not in ("quit", "end"):
                raise StepFailed("%s (the client ended with code %s)" % (
                    what, self.client.proc.returncode))
            time.sleep(POLL)

    def logged(self, what, match, seconds=STEP_SECONDS):
        """Waits for the next world log entry after the cursor that `match`
        accepts; the cursor moves past it."""
        def find():
            entries = self.world.refresh()
            for i in range(self.cursor, len(entries)):
                if match(entries[i]):
                    self.cursor = i + 1
                    return entries[i]
            return None
        return self.poll(find, what, seconds)

    def http(self, method, path, status=200, what=None, check=None):
        return self.logged(
            what or "%s %s answered %d" % (method, path, status),
            lambda e: e["kind"] == "http" and e["method"] == method and e["path"] == path and
            e["status"] == status and (check is None or check(e)))

    def entries_since(self, index):
        return self.world.refresh()[index:]

    # Input -----------------------------------------------------------------

    def find_window(self):
        def search():
            code, out = xdotool("search", "--name", "^%s$" % TITLE)
            ids = out.split()
            return ids[0] if code == 0 and ids else None
        self.client.window = self.poll(search, 'no window titled "%s"' % TITLE)
        xdotool("mousemove", "--window", self.client.window, 640, 360)
        xdotool("windowfocus", "--sync", self.client.window)

    def click(self, name):
        p = self.points[name]
        xdotool("mousemove", "--window", self.client.window, p["x"], p["y"])
        xdotool("click", 1)

    def drag(self, start, end):
        """Presses at point `start`, moves to `end` in steps and releases there."""
        a, b = self.points[start], self.points[end]
        xdotool("mousemove", "--window", self.client.window, a["x"], a["y"])
        xdotool("mousedown", 1)
        for i in range(1, 9):
            xdotool("mousemove", "--window", self.client.window,
                    a["x"] + (b["x"] - a["x"]) * i // 8, a["y"] + (b["y"] - a["y"]) * i // 8)
        xdotool("mouseup", 1)

    def type(self, text):
        xdotool("type", "--delay", 20, text)

    def wheel(self, name, steps):
        """Turns the mouse wheel down `steps` notches over the point."""
        p = self.points[name]
        xdotool("mousemove", "--window", self.client.window, p["x"], p["y"])
        for _ in range(steps):
            xdotool("click", 5)
            time.sleep(0.05)

    def key(self, *keys):
        xdotool("key", *keys)

    def hold(self, key, seconds):
        xdotool("keydown", key)
        time.sleep(seconds)  # how long the key is held, not a wait for the client
        xdotool("keyup", key)

    # Captures --------------------------------------------------------------

    def new_capture(self):
        """Presses F12 and waits for the QA capture it makes; answers its path."""
        shots = self.client.shots
        before = set(os.listdir(shots)) if os.path.isdir(shots) else set()
        self.seen_shots |= before
        self.key("F12")
        pressed = [now()]

        def written():
            # A frame the presenter could not read back drops its QA capture:
            # F12 is pressed again after a while.
            if now() - pressed[0] > CAPTURE_RETRY:
                self.key("F12")
                pressed[0] = now()
            if not os.path.isdir(shots):
                return None
            for name in sorted(set(os.listdir(shots)) - self.seen_shots):
                path = os.path.join(shots, name)
                try:
                    with open(path, "rb") as f:
                        f.seek(-12, os.SEEK_END)
                        if f.read()[4:8] == b"IEND":
                            self.seen_shots.add(name)
                            return path
                except OSError:
                    pass
            return None
        return self.poll(written, "no QA capture after F12")

    def shows(self, picture, name):
        return all(max(abs(a - b) for a, b in zip(pixel(picture, p["x"], p["y"]), p["rgb"]))
                   <= 12 for p in self.screens[name])

    def screen(self, name):
        """Waits until a capture shows the screen `name` (its probe pixels).
        When none does, the last capture stays in DIR as
        e2e-NN-<name>-missed.png."""
        last = [None]

        def shows():
            last[0] = self.new_capture()
            return self.shows(read_png(last[0]), name)
        try:
            self.poll(shows, "the %s screen never showed (%s)" % (
                name, ", ".join(p["what"] for p in self.screens[name])))
        except StepFailed:
            if last[0]:
                shutil.copyfile(last[0], os.path.join(
                    self.out_dir, "e2e-%02d-%s-missed.png" % (self.step_no, name)))
            raise

    def step_capture(self):
        """The step's capture: 1280x720 and differing from the previous step's
        in at least 1 % of its pixels. The screen may follow the log a frame
        or two late, so captures are taken until one differs."""
        self.capture_name = "e2e-%02d-%s.png" % (self.step_no, self.step_name)
        share = [0.0]

        def differs():
            path = self.new_capture()
            shutil.copyfile(path, os.path.join(self.out_dir, self.capture_name))
            picture = read_png(path)
            if picture[:2] != (1280, 720):
                raise StepFailed("the capture is %dx%d, not 1280x720" % picture[:2])
            if self.previous_picture is not None:
                share[0] = differing_fraction(self.previous_picture, picture)
                if share[0] < 0.01:
                    return None
            return picture
        self.previous_picture = self.poll(differs, lambda: (
            "the capture differs from the previous one in only %.2f %% of its pixels" %
            (share[0] * 100)))
        return self.previous_picture

    # Steps -----------------------------------------------------------------

    def notice_shows(self, since, name=None):
        """Waits for a capture whose notice band shows a notice centred in it:
        a fifth of the band differs from the band in `since` (a capture without
        a notice), as much on the left of its middle as on the right (within a
        fifth of the change).
        Answers that capture, copied to DIR as e2e-NN-<name or the step's>.png."""
        band = self.regions["hud.noticeBand"]
        found = ["nothing"]

        def shows():
            path = self.new_capture()
            picture = read_png(path)
            whole, left, right = region_changes(since, picture, band)
            found[0] = "%.0f %% of the band changed (%.0f %% left, %.0f %% right)" % (
                whole * 100, left * 100, right * 100)
            if whole < 0.2 or abs(left - right) > 0.2 * whole:
                return None
            self.capture_name = "e2e-%02d-%s.png" % (self.step_no, name or self.step_name)
            shutil.copyfile(path, os.path.join(self.out_dir, self.capture_name))
            return picture
        return self.poll(shows, lambda: "no notice centred in the notice band (%s)" % found[0])

    def step(self, number, name, body):
        self.step_no, self.step_name = number, name
        self.capture_name = ""
        started = now()
        body()
        sys.stdout.write("step %02d %s: ok (%.1f s)\n" % (number, name, now() - started))
        sys.stdout.flush()

    def start_client(self, run):
        if self.english and self.window_manager is None:
            # The English road runs under a window manager, which answers the
            # client's full-screen request as a desktop does.
            self.window_manager = subprocess.Popen(
                ["openbox", "--sm-disable"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
            time.sleep(1.0)
        self.client = Client(self.exe, self.tmp, run)
        self.find_window()

    def register(self):
        self.start_client(1)
        self.http("GET", "/android/latest.json")
        self.screen("signin")
        if self.english:
            self.click("signin.english")
            self.screen("signin.english")
        self.click("signin.registerTab")
        self.screen("register")
        email = self.account + "@example.com"
        self.click("register.male")
        for point, text in (("register.username", self.account), ("register.email", email),
                            ("register.emailConfirmation", email),
                            ("register.password", self.password),
                            ("register.confirmation", self.password)):
            self.click(point)
            self.type(text)
        self.key("Return")  # in the last field
        self.http("POST", "/api/register", what='"/api/register" with the new name and "sex"',
                  check=lambda e: e["body"].get("username") == self.account and
                  "sex" in e["body"])
        self.http("GET", "/api/game/catalog")
        self.http("GET", "/api/game/characters", check=lambda e: e.get("names") == [])
        self.screen("creation")
        self.step_capture()

    def create(self):
        # The look first: the appearance overlay, the second sheet, the hue bar
        # dragged to its end, and the look taken for the new character.
        self.click("creation.appearance")
        self.screen("appearance")
        self.click("appearance.option.1")
        self.drag("appearance.hue", "appearance.hueEnd")
        self.click("appearance.use")
        self.screen("creation")
        self.click("creation.male")
        self.click("creation.class.guerreiro")
        self.click("creation.name")
        self.type(self.name)
        self.key("Return")
        wardrobe = {"character": 1, "hue": 359, "saturation": 100, "brightness": 100}
        self.http("POST", "/api/game/characters",
                  what='POST "/api/game/characters" with the new character',
                  check=lambda e: e["body"].get("classId") == "guerreiro" and
                  e["body"].get("name") == self.name and "sex" in e["body"] and
                  e["body"].get("wardrobe") == wardrobe)
        self.enter_world()

    def enter_world(self):
        self.http("GET", "/api/game/world")
        self.http("POST", "/api/game/ticket")
        connect = self.logged("a game connection",
                              lambda e: e.get("event") == "game.connect")
        self.character = connect["character"]
        self.logged('the "welcome"', lambda e: e.get("event") == "game.welcome" and
                    e["character"] == self.character)
        # The world view is up once it tells the world its size.
        start = self.cursor
        self.logged('the world view\'s "viewport"', lambda e: e.get("type") == "viewport")
        # At entry the welcome refreshes the community's polls and events,
        # which opens no window: the world shows with nothing over it. Their
        # request may come before the viewport or after it.
        viewport = self.cursor
        self.cursor = start
        self.http("GET", "/api/game/community")
        self.cursor = max(self.cursor, viewport)
        self.nothing_opens("a window opened by itself at the world's entry")
        self.step_capture()

    def nothing_opens(self, what):
        """Captures for a while after the world's entry: none may show a
        window over the world, any of the windows whose screens points.json
        knows (the community's, the bag, the skills book, a shop ...)."""
        windows = [name for name in self.screens if not name.startswith(NOT_WINDOWS)]
        until = now() + SETTLE_SECONDS
        while now() < until:
            picture = read_png(self.new_capture())
            shown = [name for name in windows if self.shows(picture, name)]
            if shown:
                raise StepFailed("%s (%s)" % (what, ", ".join(shown)))

    def tutorial(self):
        # A new character meets the HUD tutorial's first card at entry. The
        # chat opened over it (its shown tab lit) keeps Escape: the chat
        # closes and the card stays. Then Enter is the card's next button.
        # Each of the next three cards is moved on by a press on the control
        # it highlights: the press goes through the tutorial's layer to the
        # attack button, the loot button and the bag, which hand it to the
        # tutorial instead of attacking, looting or opening the bag. Enter on
        # the fifth card ends it. Nothing of it reaches the world.
        start = self.cursor
        self.screen("tutorial.first")
        self.click("hud.chat")
        self.screen("chat")
        self.key("Escape")
        self.poll(lambda: not self.shows(read_png(self.new_capture()), "chat"),
                  "Escape left the chat open over the tutorial")
        if not self.shows(read_png(self.new_capture()), "tutorial.first"):
            raise StepFailed("Escape in the chat ended the tutorial")
        self.key("Return")
        self.poll(lambda: not self.shows(read_png(self.new_capture()), "tutorial.first"),
                  "Enter left the tutorial's first card")
        self.screen("tutorial.second")
        self.step_capture()
        for control, card, after in (("hud.attack", "tutorial.second", "tutorial.third"),
                                     ("hud.loot", "tutorial.third", "tutorial.fourth"),
                                     ("hud.bag", "tutorial.fourth", "tutorial.fifth")):
            self.click(control)
            self.poll(lambda: (lambda p: not self.shows(p, card) and self.shows(p, after))(
                read_png(self.new_capture())),
                "a press on %s did not move the tutorial from %s on to %s" % (
                    control, card, after))
        self.key("Return")
        self.poll(lambda: not self.shows(read_png(self.new_capture()), "tutorial.fifth"),
                  "Enter left the tutorial's last card")
        sent = [e["type"] for e in self.entries_since(start) if e.get("kind") == "action"]
        if sent:
            raise StepFailed("the tutorial's presses reached the world: %s" % sent)

    def walk(self):
        start = self.cursor
        self.hold("Right", 0.7)

        def settled():
            steps = [e for e in self.entries_since(start) if e.get("type") == "walkStep"]
            accepted = [e for e in steps if e.get("accepted") and e["action"].get("dx") == 1]
            if len(accepted) < 2 or (accepted[-1]["x"], accepted[-1]["y"]) != (12, 10):
                return None
            # The player stands: the last step has ended and no later one came.
            if time.time() - steps[-1]["t"] < 0.6:
                return None
            return steps
        steps = self.poll(settled, 'two accepted "walkStep" actions with "dx" 1 ending on (12,10)')
        self.cursor = self.world.entries.index(steps[-1]) + 1
        self.step_capture()

    def battle(self):
        # The folded battle list unfolds on a click on its title; with the
        # players' chip alone lit, Bruna's row comes first. Held 700 ms, the row
        # offers its target actions, and the party item invites her (the
        # answer to the invitation a new character finds from her, or one
        # she accepts a moment later): the party list shows the two members
        # at the left edge and the battle list moves right of it. The list is
        # then shown whole and folded again.
        self.click("hud.battle.title")
        time.sleep(0.5)
        self.click("hud.battle.players")
        time.sleep(0.5)
        row = self.points["hud.battle.firstRow"]
        xdotool("mousemove", "--window", self.client.window, row["x"], row["y"])
        xdotool("mousedown", 1)
        time.sleep(0.7)  # how long the row is held, not a wait for the client
        xdotool("mouseup", 1)
        time.sleep(0.5)
        start = self.cursor
        self.click("hud.battle.rowMenu.party")
        self.logged('"partyInvite" {"targetId":"p-bruna"}',
                    lambda e: e.get("type") == "partyInvite" and
                    e["action"].get("targetId") == "p-bruna" and e["result"] == "ok")
        # The acceptance is logged within the action (an answer to hers) or
        # after it (hers to this one).
        after, self.cursor = self.cursor, start
        self.logged("the accepted invitation", lambda e: e.get("event") == "party.accept")
        self.cursor = max(self.cursor, after)
        time.sleep(0.5)  # the state that shows the party reaches the client
        self.step_capture()
        self.click("hud.battle.all.moved")
        time.sleep(0.5)
        self.click("hud.battle.fold.moved")
        time.sleep(0.5)

    def chat(self):
        # The HUD's chat button opens the chat with the keyboard in its
        # composer: a line typed with spaces around it goes once, trimmed,
        # and leaves the composer empty (the chat the button opened stays
        # open); none of its letters is a game key. Escape closes it.
        start = self.cursor
        self.click("hud.chat")
        self.screen("chat")
        opened = read_png(self.new_capture())
        self.type("  ola todos  ")
        self.key("Return")
        self.logged('"chat" {"channel":"local","text":"ola todos"}',
                    lambda e: e.get("type") == "chat" and
                    e["action"].get("channel") == "local" and
                    e["action"].get("text") == "ola todos" and e["result"] == "ok")
        composer = self.regions["chat.composer"]
        changed = [1.0]

        def emptied():
            picture = read_png(self.new_capture())
            changed[0] = region_changes(opened, picture, composer)[0]
            return changed[0] < 0.05
        self.poll(emptied, lambda: "the composer kept the line sent (%.0f %% of it differs "
                  "from the empty composer)" % (changed[0] * 100))
        self.key("Escape")
        self.poll(lambda: not self.shows(read_png(self.new_capture()), "chat"),
                  "Escape left the chat open")
        # Enter opens the chat focused; the line typed there goes alone
        # (nothing of the line before came back), and Enter in it sends and
        # closes it again.
        self.key("Return")
        time.sleep(0.3)
        self.type("oi mundo")
        self.key("Return")
        self.logged('"chat" {"channel":"local","text":"oi mundo"}',
                    lambda e: e.get("type") == "chat" and
                    e["action"].get("channel") == "local" and
                    e["action"].get("text") == "oi mundo" and e["result"] == "ok")
        sent = self.actions_since(start)
        if [(e["type"], e["action"].get("text")) for e in sent] != \
                [("chat", "ola todos"), ("chat", "oi mundo")]:
            raise StepFailed("the chat's letters reached the world as %s" % [
                (e["type"], e["action"].get("text")) for e in sent])
        self.step_capture()

    def attack(self):
        self.key("space")
        attack = self.logged('"attack" {"targetId":"m1"}',
                             lambda e: e.get("type") == "attack" and
                             e["action"].get("targetId") == "m1" and e["result"] == "ok")
        self.logged('"m1" dying within 5 s', lambda e: e.get("event") == "monster.died" and
                    e["monster"] == "m1", seconds=max(5 - (time.time() - attack["t"]), 0))
        self.step_capture()

    def loot_window(self):
        # Quick loot is off (the preference's default): a tap on the bag on
        # the rat's tile (13,10) opens the loot window, the potion's row and
        # the bag's 15 coins in the gold block. The gold alone, ticked and
        # collected with the collect-selected button, is taken and the window
        # stays open on the same bag (its gold now 0, the box clear); the
        # time left, "2 min" while more than a minute of the bag's 70 s is
        # left, turns to "1 min" in the open window. Escape closes it with
        # the inventory beside it. The "loot" step takes the rest. Before it
        # the gold's receipt leaves the notice band.
        # The step starts once the fight's notices have left the band (on a
        # loaded machine the victory's may still show): behind the band the
        # meadow's grass is light, a notice is a dark strip.
        band = self.regions["hud.noticeBand"]
        plain = self.poll(
            lambda: (lambda p: p if dark_share(p, band) < 0.1 else None)(
                read_png(self.new_capture())),
            "the fight's notices never left the notice band")
        before = len(self.world.refresh())
        self.tap_cell(13, 10)
        self.screen("loot")
        if self.actions_since(before):
            raise StepFailed('the tap on the bag sent "%s"' % self.actions_since(before)[0]["type"])
        count = self.regions["loot.goldCount"]
        shown = read_png(self.new_capture())
        self.click("loot.gold")
        time.sleep(0.3)
        self.click("loot.collectSelected")
        self.logged('accepted "collectLoot" {"bagId":"b1","items":[],"gold":15}',
                    lambda e: e.get("type") == "collectLoot" and e["result"] == "ok" and
                    [(k, e["action"].get(k)) for k in ("bagId", "items", "gold", "all")] ==
                    [("bagId", "b1"), ("items", []), ("gold", 15), ("all", None)])
        self.poll(lambda: (lambda p: self.shows(p, "loot") and
                           region_changes(shown, p, count)[0] > 0.05)(read_png(self.new_capture())),
                  "the loot window did not stay open on the bag with its gold taken")
        self.step_capture()
        expiry = self.regions["loot.expiry"]
        self.poll(lambda: (lambda p: self.shows(p, "loot") and
                           region_changes(shown, p, expiry)[0] > 0.01)(
                               read_png(self.new_capture())),
                  "the loot window's time left did not move on from its first minute")
        self.key("Escape")
        band = self.regions["hud.noticeBand"]
        self.previous_picture = self.poll(
            lambda: (lambda p: p if not self.shows(p, "loot") and
                     region_changes(plain, p, band)[0] < 0.05 else None)(
                read_png(self.new_capture())),
            "Escape left the loot window open, or the gold's receipt stayed in the notice band")

    def loot(self):
        self.before_loot = self.previous_picture
        self.click("hud.loot")
        # Its receipt in the notice band above the hotbar, while it shows: looked
        # for first, since it shows for a few seconds only and the world's log
        # stays.
        self.notice_shows(self.before_loot, name="loot-receipt")
        # The world notes the receipt's event while it runs the action.
        self.logged('the loot\'s receipt event', lambda e: e.get("event") == "game.loot" and
                    e["character"] == self.character)
        action = self.logged('accepted "collectLoot" {"bagId":"b1","all":true}',
                             lambda e: e.get("type") == "collectLoot" and
                             e["action"].get("bagId") == "b1" and
                             e["action"].get("all") is True and e["result"] == "ok")
        if action.get("taken", {}).get("pocao_vida") != 2:
            raise StepFailed('two "pocao_vida" taken into the inventory (took %s)' %
                             action.get("taken"))
        # The receipt's text in the player's language.
        receipt = next(e for e in reversed(self.world.entries) if e.get("event") == "game.loot")
        if receipt.get("text") != self.said("Saque coletado.", "Loot collected."):
            raise StepFailed("the receipt's text is %r" % receipt.get("text"))
        self.step_capture()

    def bag_gone(self):
        # The second rat (14,12), from beside it at (13,11): its bag lasts
        # 8 s. Its loot window, opened by a tap on the bag, closes by itself
        # when the bag leaves the world's state, nothing sent; then back to
        # (12,10) by keys.
        self.walk_keys(("Down", "Right"), (13, 11), "beside the second rat")
        self.drawn_on(13, 11)
        # A tap on the rat attacks it (the first rat may be back beside too).
        self.cursor = len(self.world.refresh())
        self.tap_cell(14, 12)
        self.logged('"attack" {"targetId":"m2"}',
                    lambda e: e.get("type") == "attack" and
                    e["action"].get("targetId") == "m2" and e["result"] == "ok")
        died = self.logged('"m2" dying', lambda e: e.get("event") == "monster.died" and
                           e["monster"] == "m2", seconds=5)
        opened = len(self.world.refresh())
        # The bag comes with the state after the death: a tap before it
        # finds nothing there and is tried again; one on the open window is not.
        for _ in range(3):
            self.tap_cell(14, 12)
            try:
                self.poll(lambda: self.shows(read_png(self.new_capture()), "loot"), "", seconds=1.5)
                break
            except StepFailed:
                pass
        else:
            raise StepFailed("a tap on the second rat's bag did not open its loot window")
        self.step_capture()
        self.logged('the bag "%s" leaving the world' % died["bag"],
                    lambda e: e.get("event") == "bag.gone" and e["bag"] == died["bag"],
                    seconds=10)
        self.previous_picture = self.poll(
            lambda: (lambda p: p if not self.shows(p, "loot") else None)(
                read_png(self.new_capture())),
            "the loot window stayed open on a bag that left the world", seconds=3)
        sent = self.actions_since(opened)
        if sent:
            raise StepFailed('the loot window of the bag sent "%s"' % sent[0]["type"])
        self.walk_keys(("Left", "Up"), (12, 10), "back")
        self.cursor = len(self.world.refresh())

    def walk_keys(self, keys, cell, where):
        """Presses the arrow keys one by one; waits for the world to answer
        with the player on `cell` and for the last step to end."""
        start = len(self.world.refresh())
        for key in keys:
            self.key(key)
            time.sleep(0.5)

        def arrived():
            steps = [e for e in self.entries_since(start) if e.get("type") == "walkStep" and
                     e.get("accepted")]
            return steps if steps and (steps[-1]["x"], steps[-1]["y"]) == cell else None
        self.poll(arrived, 'accepted "walkStep" actions %s to (%d,%d)' % ((where,) + cell))
        time.sleep(0.6)

    def hud_shown(self, picture):
        """Whether the picture shows the HUD laid out for its own size: the dark
        slots of the hotbar, centred at its bottom, and the minimap's frame at
        its top right (HUD units of the landscape design, 923 x 426)."""
        width, height = picture[0], picture[1]
        unit = min(height / 426.0, width / 923.0)
        hotbar = {"x": int((width - 313 * unit) / 2), "y": int(height - 48 * unit),
                  "width": int(313 * unit), "height": int(39 * unit)}
        minimap = {"x": int(width - 142 * unit), "y": int(6 * unit),
                   "width": int(136 * unit), "height": int(96 * unit)}
        return dark_share(picture, hotbar) > 0.4 and dark_share(picture, minimap) > 0.3

    def fullscreen(self):
        # F11 under the window manager: the picture fills the whole screen
        # and the HUD is built again for it, drawn whole within 2 s and still
        # there at 6 s; a second F11 gives back the 1280x720 window, the HUD
        # in it again.
        code, out = xdotool("getdisplaygeometry")
        if code != 0:
            raise StepFailed("xdotool cannot read the screen's size")
        screen = tuple(int(v) for v in out.split()[:2])
        for size in (screen, (1280, 720)):
            self.key("F11")
            pressed = now()
            last = [None]

            def filled():
                last[0] = self.new_capture()
                picture = read_png(last[0])
                return picture[:2] == size and self.hud_shown(picture)
            try:
                self.poll(filled, "no HUD on a %dx%d picture after F11" % size, seconds=8)
                if size == screen:
                    time.sleep(max(0.0, 6 - (now() - pressed)))
                    if not filled():
                        raise StepFailed("the HUD left the %dx%d picture 6 s after F11" % size)
            except StepFailed:
                if last[0]:
                    shutil.copyfile(last[0], os.path.join(
                        self.out_dir, "e2e-%02d-fullscreen-missed.png" % self.step_no))
                raise
        self.step_capture()

    def said(self, portuguese, english):
        """A text of the world as the player's language has it."""
        return english if self.english else portuguese

    def broadcast(self):
        # The world's broadcast a while after the entry, in the player's
        # language (its banner shows at the top of the world).
        self.poll(lambda: any(e.get("event") == "game.broadcast" for e in self.world.refresh()),
                  "no broadcast")
        sent = next(e for e in self.world.entries if e.get("event") == "game.broadcast")
        wanted = self.said("Sistema: Bem-vindo ao mundo local de Orvek Devizu!",
                           "System: Welcome to the local world of Orvek Devizu!")
        if sent.get("text") != wanted:
            raise StepFailed("the broadcast's text is %r" % sent.get("text"))

    def genesis(self):
        # The sign two tiles above the spawn: its conversation, an answer, the
        # journal, and Escape closing it.
        self.click("world.sign")
        self.logged('"genesisOpen" {"source":"sign/7/10/8"}',
                    lambda e: e.get("type") == "genesisOpen" and
                    e["action"].get("source") == "sign/7/10/8" and
                    e["action"].get("choice") == "" and e["action"].get("keyword") == "" and
                    e["result"] == "ok")
        window = self.regions["genesis.window"]
        talk = self.poll(lambda: (lambda p: p if region_changes(self.previous_picture, p, window)[0]
                                  > 0.3 else None)(read_png(self.new_capture())),
                         "the conversation never showed")
        self.click("genesis.firstAnswer")
        self.logged('"genesisChoose" {"source":"sign/7/10/8","choice":"more"}',
                    lambda e: e.get("type") == "genesisChoose" and
                    e["action"].get("source") == "sign/7/10/8" and
                    e["action"].get("choice") == "more" and e["result"] == "ok")
        # The journal button stands where the answer's page puts it: wait
        # until that page is drawn (on a loaded machine the world's answer
        # and the new page come well after the click).
        button = {"x": 272, "y": 441, "width": 735, "height": 66}
        self.poll(lambda: region_changes(talk, read_png(self.new_capture()), button)[0] > 0.02,
                  "the answer's page never showed")
        self.click("genesis.journal")
        self.logged('"genesisJournal" with three empty texts',
                    lambda e: e.get("type") == "genesisJournal" and
                    [e["action"].get(k) for k in ("source", "choice", "keyword")] == ["", "", ""]
                    and e["result"] == "ok")
        journal = self.poll(lambda: (lambda p: p if region_changes(talk, p, window)[0] > 0.1
                                     else None)(read_png(self.new_capture())),
                            "the journal never replaced the conversation")
        self.step_capture()
        self.key("Escape")
        closed = self.poll(
            lambda: (lambda p: p if region_changes(journal, p, window)[0] > 0.3 else None)(
                read_png(self.new_capture())),
            "Escape left the journal open")
        # Again, and a farewell: after "more" the only answer is "Walk on.",
        # which ends the conversation: its window closes and the sign's last
        # words show in the notice band.
        self.click("world.sign")
        self.logged('a second "genesisOpen" {"source":"sign/7/10/8"}',
                    lambda e: e.get("type") == "genesisOpen" and
                    e["action"].get("source") == "sign/7/10/8" and e["result"] == "ok")
        self.poll(lambda: region_changes(closed, read_png(self.new_capture()), window)[0] > 0.3,
                  "the conversation never showed again")
        self.click("genesis.firstAnswer")
        self.logged('"genesisChoose" {"choice":"more"} again',
                    lambda e: e.get("type") == "genesisChoose" and
                    e["action"].get("choice") == "more" and e["result"] == "ok")
        time.sleep(0.5)
        self.click("genesis.firstAnswer")
        self.logged('"genesisChoose" {"choice":"leave"}',
                    lambda e: e.get("type") == "genesisChoose" and
                    e["action"].get("choice") == "leave" and e["result"] == "ok")
        self.poll(lambda: region_changes(closed, read_png(self.new_capture()), window)[0] < 0.1,
                  '"Walk on." left the conversation open')
        self.notice_shows(closed, "farewell")

    def merchant(self):
        # From (12, 10) to beside the dealer at (8, 12), then its tile until
        # the world answers an "interact" within reach; the shop's grid shows.
        # On the sell tab the first row's item card (the potion) shows the
        # sale's heading and the merchant's price, 3 copper; its close button
        # closes it, and the shop's own closes the shop (Escape in English).
        self.tap_cell(9, 11)
        self.logged('"move" towards the dealer', lambda e: e.get("type") == "move" and
                    e["result"] == "ok")
        before = self.previous_picture
        self.talk_to_dealer("within 3 tiles")
        grid = self.regions["shop.grid"]
        shop = self.poll(lambda: (lambda p: p if region_changes(before, p, grid)[0] > 0.3
                                  else None)(read_png(self.new_capture())),
                         "the merchant shop never showed")
        self.step_capture()
        if not self.english:
            # After the card the shop closes by its own button: the keys do
            # not come back to it once the card is gone.
            self.sale_card()
            shop = read_png(self.new_capture())
            self.click("shop.close")
        else:
            self.key("Escape")
        self.previous_picture = self.poll(
            lambda: (lambda p: p if region_changes(shop, p, grid)[0] > 0.3 else None)(
                read_png(self.new_capture())),
            "the merchant shop did not close")

    def sale_card(self):
        """The item card of the sell tab's first row, opened from its detail."""
        self.click("shop.tab.sell")
        time.sleep(0.5)
        self.click("shop.sell.first")
        time.sleep(0.5)
        self.click("shop.inspect")
        self.capture_name = ""  # a failure shows what stood there instead
        self.screen("card.sale")
        self.step_capture()
        self.click("card.close")
        self.poll(lambda: not self.shows(read_png(self.new_capture()), "card.sale"),
                  "the close button of the sale row's item card left it open")
        self.capture_name = ""
        if not self.shows(read_png(self.new_capture()), "shop.sell"):
            raise StepFailed("closing the item card closed the shop's sell tab too")

    def talk_to_dealer(self, where):
        self.talk_to((8, 12), "npc-mercador", where)

    def talk_to(self, cell, entity, where, within=(0.5, 0.5)):
        """Taps the character on `cell` until the world takes an "interact"
        with `entity` (a tap may land while the player still walks)."""
        deadline = time.time() + STEP_SECONDS
        while time.time() < deadline:
            self.tap_cell(*cell, within=within)
            time.sleep(1.0)
            entries = self.world.refresh()
            for i in range(self.cursor, len(entries)):
                e = entries[i]
                if e.get("type") == "interact" and \
                        e["action"].get("entityId") == entity and e["result"] == "ok":
                    self.cursor = i + 1
                    return
        raise StepFailed('no accepted "interact" {"entityId":"%s"} %s' % (entity, where))

    def trade(self):
        # From (9, 11) the dealer's shop again. On the buy tab the health
        # potion's detail: 2 typed into its quantity and its buy button send
        # one "buy" with quantity 2, which the world refuses (the 15 coins of
        # the rat's bag do not pay 2 x 10). On the sell tab the bulk sale:
        # its button starts marking, a tap marks the one row (the potion
        # kept from the drop) and the confirm button sells the marked rows in
        # one "sell" with its "items". Escape closes the shop.
        grid = self.regions["shop.grid"]
        before = self.previous_picture
        # The taps find the dealer's cell by the camera's last frame: wait for
        # frames the world view drew since the shop closed, not the last one
        # drawn before it opened.
        drawn = len(self.camera_frames())
        self.poll(lambda: len(self.camera_frames()) > drawn + 2,
                  "the world view drew no frame after the shop closed")
        self.talk_to_dealer("from (9,11)")
        self.poll(lambda: region_changes(before, read_png(self.new_capture()), grid)[0] > 0.3,
                  "the merchant shop never showed")
        self.click("shop.tab.buy")
        time.sleep(0.5)
        self.click("shop.potion")
        time.sleep(0.5)
        self.click("shop.quantity")
        self.key("End", "BackSpace", "BackSpace", "BackSpace")
        self.type("2")
        time.sleep(0.3)
        self.click("shop.trade")
        bought = self.logged('"buy" {"entityId":"npc-mercador","itemId":"pocao_vida","quantity":2}',
                             lambda e: e.get("type") == "buy")
        body = [(k, v) for k, v in bought["action"].items() if k in ("entityId", "itemId", "quantity")]
        if body != [("entityId", "npc-mercador"), ("itemId", "pocao_vida"), ("quantity", 2)]:
            raise StepFailed('the buy button sent "buy" %s' % json.dumps(bought["action"]))
        if bought["result"] != self.said("Moedas insuficientes.", "Not enough coins."):
            raise StepFailed('the world answered the buy of 2 potions for 20 with 15 coins: %s' %
                             bought["result"])
        marked = self.step_capture()
        if not self.english:
            marked = self.bulk_sale()
        else:
            # The quantity field lets the focus go, so that Escape reaches the shop.
            self.click("shop.tab.sell")
            time.sleep(0.5)
            marked = read_png(self.new_capture())
        self.key("Escape")
        self.previous_picture = self.poll(
            lambda: (lambda p: p if region_changes(marked, p, grid)[0] > 0.3 else None)(
                read_png(self.new_capture())),
            "Escape left the merchant shop open")
        # Back from (9, 11), where the move ended, to (12, 10) by keys, which
        # the world answers with the cell reached.
        self.walk_keys(("Right", "Right", "Right", "Up"), (12, 10), "back")

    def bulk_sale(self):
        """The sell tab's bulk sale of its first row (the road's one potion);
        answers the capture with the row marked."""
        self.click("shop.tab.sell")
        time.sleep(0.5)
        self.click("shop.sellMany")
        time.sleep(0.5)
        self.click("shop.sell.first")
        marked = self.poll(lambda: (lambda p: p if self.shows(p, "shop.marked") else None)(
            read_png(self.new_capture())), "a tap while marking left the sale row unmarked")
        self.click("shop.sellConfirm")
        sold = self.logged('one "sell" {"entityId":"npc-mercador","items":[one line]}',
                           lambda e: e.get("type") == "sell" and e["result"] == "ok")
        lines = sold["action"].get("items")
        if sold["action"].get("entityId") != "npc-mercador" or "itemId" in sold["action"] or \
                not isinstance(lines, list) or len(lines) != 1 or \
                list(lines[0]) != ["itemId", "quantity"] or lines[0]["quantity"] != 1:
            raise StepFailed('the bulk sale sent "sell" %s' % json.dumps(sold["action"]))
        return marked

    def select_bruna(self, card):
        """A tap on Bruna's cell (11, 12) selects her, wherever the player
        stands; her target card comes with the state that answers the
        selection, shown as the screen `card`: at the top of the HUD, or below
        the boss bar while the rat king (4,14) is in sight."""
        self.tap_cell(11, 12)
        self.logged('"selectTarget" {"targetId":"p-bruna"}',
                    lambda e: e.get("type") == "selectTarget" and
                    e["action"].get("targetId") == "p-bruna" and e["result"] == "ok")
        self.screen(card)

    def barter(self):
        # A trade with Bruna from her target card. The road's character has
        # no potion left here (one dropped, the other sold) and 18 coins: a
        # first trade takes Bruna's three potions and 250 coins for an empty
        # offer; the second puts the backpack's potions on the table (the
        # three from her), 2 typed into their quantity and 10 into the gold
        # input, which the table shows as they are typed, and confirms. Bruna
        # confirms half a second after the table last changed, and the second
        # confirmation swaps the goods; the window closes with the trade.
        # From (12,10) the rat king is in sight: the card stands below its bar.
        self.select_bruna("target.card.belowBoss")
        first = self.trade_with_bruna()
        since = self.cursor
        self.click("trade.confirm")
        self.logged('"tradeConfirm" of the first trade',
                    lambda e: e.get("type") == "tradeConfirm" and e["result"] == "ok")
        took = self.swapped("the first", since)
        if [(r["baseId"], r["quantity"]) for r in took["took"]["items"]] != \
                [("pocao_vida", 3)] or took["took"]["gold"] != 250 or \
                took["gave"] != {"items": [], "gold": 0}:
            raise StepFailed("the first trade swapped %s" % json.dumps(took))
        self.trade_closes(first)

        board = self.trade_with_bruna()
        self.click("trade.bag.first")
        # The backpack's first cell holds the partner's three potions.
        put = self.logged('"tradeOffer" of the three potions from Bruna',
                          lambda e: e.get("type") == "tradeOffer")
        lines = put["action"].get("items")
        if put["result"] != "ok" or not isinstance(lines, list) or len(lines) != 1 or \
                lines[0].get("quantity") != 3:
            raise StepFailed('the backpack cell sent "tradeOffer" %s (%s)' % (
                json.dumps(put["action"]), put["result"]))
        potion = lines[0]["id"]
        time.sleep(0.5)
        self.click("trade.mine.quantity")
        self.key("End", "BackSpace", "BackSpace", "BackSpace")
        self.type("2")
        self.click("trade.gold")
        self.logged('"tradeOffer" {"items":[{"id":"%s","quantity":2}],"gold":0}' % potion,
                    lambda e: e.get("type") == "tradeOffer" and e["result"] == "ok" and
                    e["action"].get("items") == [{"id": potion, "quantity": 2}] and
                    e["action"].get("gold") == 0)
        time.sleep(0.3)
        since = self.cursor
        self.type("10")
        # The coins go on the table as they are typed, before any confirm.
        offer = self.logged('"tradeOffer" {"items":[{"id","quantity":2}],"gold":10} as typed',
                            lambda e: e.get("type") == "tradeOffer" and
                            e["action"].get("gold") == 10)
        if offer["result"] != "ok" or offer["action"].get("items") != \
                [{"id": potion, "quantity": 2}]:
            raise StepFailed('typing the coins sent "tradeOffer" %s (%s)' % (
                json.dumps(offer["action"]), offer["result"]))
        self.step_capture()
        self.click("trade.confirm")
        self.logged('"tradeConfirm" after the offer',
                    lambda e: e.get("type") == "tradeConfirm" and e["result"] == "ok")
        gave = self.swapped("the second", since)
        if gave["gave"] != {"items": [{"id": potion, "baseId": "pocao_vida", "quantity": 2}],
                            "gold": 10} or gave["took"] != {"items": [], "gold": 0}:
            raise StepFailed("the second trade swapped %s" % json.dumps(gave))
        self.trade_closes(board)
        # Bruna is no longer the target: the later steps find her unselected.
        self.click("hud.target.cancel")
        self.logged('"cancelAttack" from the target card',
                    lambda e: e.get("type") == "cancelAttack" and e["result"] == "ok")
        time.sleep(0.5)
        self.previous_picture = read_png(self.new_capture())

    def trade_with_bruna(self):
        """The target card's trade button: "tradeRequest", then Bruna's open
        board a second later. Answers its capture."""
        self.click("hud.target.trade")
        self.logged('"tradeRequest" {"targetId":"p-bruna"}',
                    lambda e: e.get("type") == "tradeRequest" and
                    e["action"].get("targetId") == "p-bruna" and e["result"] == "ok")
        return self.poll(lambda: (lambda p: p if self.shows(p, "trade.open") else None)(
            read_png(self.new_capture())), "Bruna's open trade board never showed")

    def swapped(self, which, since):
        """The swap of a trade, logged since the entry `since`: within the
        player's confirmation when hers came first, or after it."""
        after, self.cursor = self.cursor, since
        swap = self.logged("%s trade's swap" % which,
                           lambda e: e.get("event") == "trade.swap" and
                           e["character"] == self.character and e["partner"] == "bruna")
        self.cursor = max(self.cursor, after)
        return swap

    def trade_closes(self, shown):
        self.previous_picture = self.poll(
            lambda: (lambda p: None if self.shows(p, "trade.open") else p)(
                read_png(self.new_capture())), "the trade window stayed open after the swap")

    def window_opens(self, before, what):
        """The capture once the middle of the screen changed from `before` (a
        window opened over it)."""
        region = self.regions["feature.window"]
        return self.poll(lambda: (lambda p: p if region_changes(before, p, region)[0] > 0.3
                                  else None)(read_png(self.new_capture())), what)

    def window_closes(self, shown, what):
        region = self.regions["feature.window"]
        self.previous_picture = self.poll(
            lambda: (lambda p: p if region_changes(shown, p, region)[0] > 0.3 else None)(
                read_png(self.new_capture())), what)

    def party(self):
        # The shortcut row opens first (a first visit has it folded); its party
        # button opens the party window, whose last button switches PvP on and
        # closes it, and the world's word for it shows. The row is folded again
        # for the later steps.
        before = len(self.world.refresh())
        self.click("hud.shortcuts")
        time.sleep(0.3)
        self.click("hud.party")
        shown = self.window_opens(self.previous_picture, "the party window never opened")
        self.step_capture()
        self.click("team.pvp")
        self.logged('"pvp" {"enabled":true}',
                    lambda e: e.get("type") == "pvp" and e["action"].get("enabled") is True and
                    e["result"] == "ok")
        sent = [e for e in self.entries_since(before) if e["kind"] == "action" and
                e.get("type") not in ("pvp", "viewport")]
        if sent:
            raise StepFailed('the party window sent "%s"' % sent[0]["type"])
        self.window_closes(shown, "the party window stayed open after the PvP button")
        # The world tells the switch ("PvP ativado. ..."), in the notice band.
        self.notice_shows(shown, "pvp")
        self.click("hud.shortcuts")
        time.sleep(0.3)

    def death(self):
        # Down nine times from (12,10) onto the trap at (12,19): the death
        # window opens; its button asks for "respawn", whose answer closes it
        # with the player back at the spawn (10,10). Then back to (12,10),
        # where the later steps expect the player.
        for n in range(9):
            if n:
                time.sleep(0.5)
            self.key("Down")
        self.logged("the trap at (12,19)", lambda e: e.get("event") == "trap" and
                    e["character"] == self.character)
        shown = self.window_opens(self.previous_picture, "the death window never opened")
        self.step_capture()
        self.click("death.return")
        # The world notes the respawn's event while it runs the action.
        self.logged("the respawn at the spawn", lambda e: e.get("event") == "respawn" and
                    e["character"] == self.character)
        self.logged('"respawn" {}', lambda e: e.get("type") == "respawn" and e["result"] == "ok")
        self.window_closes(shown, "the death window stayed open after the respawn")
        start = len(self.world.refresh())
        self.key("Right")
        time.sleep(0.5)
        self.key("Right")

        def back():
            steps = [e for e in self.entries_since(start) if e.get("type") == "walkStep" and
                     e.get("accepted")]
            return steps if steps and (steps[-1]["x"], steps[-1]["y"]) == (12, 10) else None
        self.poll(back, 'two accepted "walkStep" actions back to (12,10)')
        time.sleep(0.6)

    def inventory(self):
        before = len(self.world.refresh())
        self.key("i")  # the inventory's key
        # The sword in the bag's first cell and the collected potions in the
        # next one.
        self.screen("inventory")
        if not self.shows(self.step_capture(), "inventory"):
            raise StepFailed("the inventory closed by itself")
        sent = [e for e in self.entries_since(before) if e["kind"] == "action"]
        if sent:
            raise StepFailed('opening the inventory sent "%s"' % sent[0]["type"])
        self.key("Escape")
        self.previous_picture = self.poll(
            lambda: (lambda p: None if self.shows(p, "inventory") else p)(
                read_png(self.new_capture())),
            "Escape left the inventory open")
        # Its attributes button opens the attribute board in its place, which
        # Escape closes; nothing is sent.
        plain = self.previous_picture
        self.key("i")
        self.screen("inventory")
        self.click("inventory.attributes")
        self.left_opens(plain, "the inventory's attributes button did not open the attribute board")
        self.key("Escape")
        self.left_closes(plain, "Escape left the attribute board open")
        sent = [e for e in self.entries_since(before) if e["kind"] == "action"]
        if sent:
            raise StepFailed('the inventory and its board sent "%s"' % sent[0]["type"])

    def drag_items(self):
        self.key("i")
        self.screen("inventory")
        # The potions from the second bag cell onto the empty fourth one.
        self.drag("inventory.cell.1", "inventory.cell.3")
        moved = self.logged('"moveItem" of the potions to {"kind":"container",'
                            '"containerId":"mochila-1","index":3}',
                            lambda e: e.get("type") == "moveItem" and
                            e["action"].get("to") == {"kind": "container",
                                                      "containerId": "mochila-1", "index": 3} and
                            "quantity" not in e["action"])
        potions = moved["action"].get("itemId")
        self.screen("inventory.moved")
        # From there onto the world beside the player: two potions ask how
        # many; one is dropped.
        steps = [e for e in self.world.refresh() if e.get("type") == "walkStep" and
                 e.get("accepted")]
        column, row = (steps[-1]["x"], steps[-1]["y"]) if steps else (12, 10)
        px, py = self.cell_point(column - 1, row)
        a = self.points["inventory.cell.3"]
        xdotool("mousemove", "--window", self.client.window, a["x"], a["y"])
        xdotool("mousedown", 1)
        for i in range(1, 9):
            xdotool("mousemove", "--window", self.client.window,
                    a["x"] + (px - a["x"]) * i // 8, a["y"] + (py - a["y"]) * i // 8)
        xdotool("mouseup", 1)
        time.sleep(0.5)  # the amount dialog settles beside the drop point
        self.key("End", "BackSpace", "BackSpace", "BackSpace")
        self.type("1")
        # Its confirm button: the dialog is centred over the point, its bottom
        # 8 px above it; the button is right of the 56 px field.
        xdotool("mousemove", "--window", self.client.window, px + 15, py - 29)
        xdotool("click", 1)
        self.logged('"moveItem" of one potion onto the ground',
                    lambda e: e.get("type") == "moveItem" and
                    e["action"].get("itemId") == potions and
                    e["action"].get("to", {}).get("kind") == "ground" and
                    e["action"].get("quantity") == 1)
        self.step_capture()
        self.key("Escape")
        self.previous_picture = self.poll(
            lambda: (lambda p: None if self.shows(p, "inventory") else p)(
                read_png(self.new_capture())),
            "Escape left the inventory open")

    def item_card(self):
        """The sword's card from its bag cell: its equip button wears it (the
        sword leaves the bag for the weapon slot); the looted potion's card,
        closed by a touch outside it, tells the world it was looked at."""
        self.key("i")
        self.screen("inventory.moved")
        self.click("inventory.cell.0")
        time.sleep(0.5)  # the card settles beside the cell
        self.step_capture()
        self.click("itemcard.equip")
        self.logged('"equip" of the sword without a slot',
                    lambda e: e.get("type") == "equip" and e["result"] == "ok" and
                    e["action"].get("itemId") == "espada-1" and "slot" not in e["action"])
        self.screen("inventory.equipped")
        self.click("inventory.cell.3")
        time.sleep(0.5)
        self.step_capture()
        self.click("inventory.cell.5")  # outside the card: it closes
        self.logged('"inspectLoot" of the looted potion',
                    lambda e: e.get("type") == "inspectLoot" and e["result"] == "ok" and
                    str(e["action"].get("lootMark", "")).startswith("loot-"))
        time.sleep(0.5)

    def rune(self):
        """The rune's card in the bag's last cell: its first button starts the
        upgrade mode; the worn sword, then the dialog's confirm button, send
        the upgrade."""
        self.click("inventory.cell.19")
        time.sleep(0.5)
        self.step_capture()
        self.click("itemcard.use")
        time.sleep(0.5)
        self.click("inventory.weapon")
        time.sleep(0.5)
        self.step_capture()
        self.click("upgrade.confirm")
        self.logged('"upgrade" {"runeId":"runa_aprimorar-1","itemId":"espada-1","level":0}',
                    lambda e: e.get("type") == "upgrade" and e["result"] == "ok" and
                    e["action"].get("runeId") == "runa_aprimorar-1" and
                    e["action"].get("itemId") == "espada-1" and e["action"].get("level") == 0)
        time.sleep(0.5)
        self.key("Escape")
        self.previous_picture = self.poll(
            lambda: (lambda p: None if self.shows(p, "inventory.sword") else p)(
                read_png(self.new_capture())),
            "Escape left the inventory open")

    def no_loot(self):
        # The receipt's time ends and the band is clear again.
        band = self.regions["hud.noticeBand"]
        clear = self.poll(lambda: (lambda p: p if region_changes(self.before_loot, p, band)[0] <
                                   0.05 else None)(read_png(self.new_capture())),
                          "the receipt stayed in the notice band")
        before = len(self.world.refresh())
        self.click("hud.loot")
        # The notice of the client's refusal (or of the world's, when the press
        # still asked it).
        self.previous_picture = self.notice_shows(clear)
        taken = [e for e in self.entries_since(before) if e.get("type") == "collectLoot" and
                 e["result"] == "ok"]
        if taken:
            raise StepFailed("a press with no bag in reach collected %s" % taken[0].get("taken"))

    def pad_press(self, button):
        self.client.pad("press " + button)
        time.sleep(0.15)  # how long the button is held, not a wait for the client
        self.client.pad("release " + button)

    def pad_walk(self, button, dx, cell):
        """Presses the pad's d-pad button until the world has the player on
        `cell` by steps of `dx`."""
        start = len(self.world.refresh())

        def arrived():
            steps = [e for e in self.entries_since(start) if e.get("type") == "walkStep" and
                     e.get("accepted")]
            if steps and any(e["action"].get("dx") != dx for e in steps):
                raise StepFailed('the pad\'s %s sent "walkStep" %s' % (
                    button, json.dumps(steps[-1]["action"])))
            return steps and (steps[-1]["x"], steps[-1]["y"]) == cell
        for _ in range(3):
            self.pad_press(button)
            try:
                self.poll(arrived, "", seconds=2)
                break
            except StepFailed as failure:
                if str(failure):
                    raise
        else:
            raise StepFailed('no accepted "walkStep" {"dx":%d} to %s from the pad\'s %s' % (
                dx, cell, button))
        time.sleep(0.6)

    def pad(self):
        # The QA pad plugged into the running client (its default profile):
        # the d-pad walks to (11,10) and back to (12,10), south attacks (the
        # rat back on (13,10), or the target still chosen), start brings up
        # the game menu, from whose settings the control centre opens; in it
        # the d-pad shows the focus ring on the close button and east closes
        # it, nothing sent. Then the pad is pulled out.
        self.client.pad("attach")
        time.sleep(1.5)  # the controller list is read again every 900 ms
        self.pad_walk("dpleft", -1, (11, 10))
        self.pad_walk("dpright", 1, (12, 10))
        self.cursor = len(self.world.refresh())
        self.pad_press("a")
        self.logged('an accepted "attack" from the pad\'s south button',
                    lambda e: e.get("type") == "attack" and e["result"] == "ok")
        self.step_capture()
        plain = self.plain_world()
        panel = self.regions["menu.panel"]
        self.pad_press("start")
        self.poll(lambda: region_changes(plain, read_png(self.new_capture()), panel)[0] > 0.5,
                  "the pad's start button did not bring up the game menu")
        before = len(self.world.refresh())
        shown = self.centre_from_menu(plain)
        close = self.regions["centre.close"]
        self.pad_press("dpdown")
        self.poll(lambda: region_changes(shown, read_png(self.new_capture()), close)[0] > 0.05,
                  "the pad's d-pad drew no focus ring on the centre's close button")
        self.step_capture()
        self.close_centre(plain, "the pad's east button left the control centre open",
                          lambda: self.pad_press("b"))
        sent = self.actions_since(before)
        if sent:
            raise StepFailed('the control centre sent "%s"' % sent[0]["type"])
        self.client.pad("detach")
        time.sleep(1.0)

    def camera_frames(self):
        """The camera log's whole frames: (player x, player y, origin x, origin y)."""
        frames = []
        with open(self.client.camera_log, encoding="utf-8") as f:
            # The client may be writing the last line: only whole lines count.
            for line in f:
                values = line.split()
                if not line.endswith("\n") or len(values) != 5:
                    continue
                try:
                    frames.append(tuple(float(v) for v in values[1:]))
                except ValueError:
                    continue
        return frames

    def drawn_on(self, column, row):
        """Waits until the frames draw the player standing on the cell and
        the camera has stopped there."""
        last = [None]

        def still():
            frames = self.camera_frames()
            if not frames or abs(frames[-1][0] - column) > 0.01 or \
                    abs(frames[-1][1] - row) > 0.01:
                return False
            settled, last[0] = frames[-1] == last[0], frames[-1]
            time.sleep(0.3)
            return settled
        self.poll(still, "the player never stood drawn on (%d,%d)" % (column, row), seconds=5)

    def cell_point(self, column, row, within=(0.5, 0.5)):
        """The window point of a world cell's middle, from the camera log: the
        tile size from two frames where the camera followed the player."""
        frames = self.camera_frames()
        if not frames:
            raise StepFailed("no camera log")
        x, y, ox, oy = frames[-1]
        # The window keeps its size, so the tile measured once holds for the
        # run; near the map's edge the camera stops following and two frames
        # there would give another ratio.
        tile = self.tile
        for fx, fy, fox, foy in reversed(frames if tile is None else []):
            if abs(fx - x) >= 1 and abs(fox - ox) > 1:
                tile = self.tile = abs((fox - ox) / (fx - x))
                break
        if tile is None:
            raise StepFailed("the camera log never shows the camera following the player")
        return int((column + within[0]) * tile + ox), int((row + within[1]) * tile + oy)

    def tap_cell(self, column, row, within=(0.5, 0.5)):
        """A tap on a world cell, at its middle or at `within` (fractions of
        the cell from its top left corner)."""
        px, py = self.cell_point(column, row, within)
        xdotool("mousemove", "--window", self.client.window, px, py)
        xdotool("click", 1)

    def war(self):
        # The herald at (11, 7) offers the meadow's war: a tap on it walks the
        # player up beside it, then talks; his first answer starts the war.
        # The enemy arrow tower at (14, 9) is attacked by a tap on its body, a
        # row above its foot.
        before = read_png(self.new_capture())
        self.tap_cell(11, 7)
        self.logged('"interact" {"entityId":"npc-guerra"}',
                    lambda e: e.get("type") == "interact" and
                    e["action"].get("entityId") == "npc-guerra" and e["result"] == "ok")
        window = self.regions["genesis.window"]
        self.poll(lambda: (lambda p: p if region_changes(before, p, window)[0] > 0.3 else None)(
            read_png(self.new_capture())), "the herald's conversation never showed")
        self.click("genesis.heraldFirstAnswer")
        # The world notes the war's start while it runs the answer, so before
        # the answer's own line.
        self.logged("the war's start", lambda e: e.get("event") == "gvg.start")
        self.logged('"genesisChoose" {"source":"npc-guerra","choice":"join"}',
                    lambda e: e.get("type") == "genesisChoose" and
                    e["action"].get("source") == "npc-guerra" and
                    e["action"].get("choice") == "join" and e["result"] == "ok")
        # An answer leaves the conversation open (the server's next section
        # or the player ends it): the player closes it to fight.
        time.sleep(0.5)
        self.key("Escape")
        time.sleep(0.5)
        self.tap_cell(14, 8)
        self.logged('"attack" on the enemy tower',
                    lambda e: e.get("type") == "attack" and
                    str(e["action"].get("targetId", "")).endswith("-13") and
                    e["result"] == "ok")
        # The war overlay's map sits where the minimap was: a tap opens the
        # big map, and a tap inside it pings that cell.
        time.sleep(0.5)
        xdotool("mousemove", "--window", self.client.window, 1177, 75)
        xdotool("click", 1)
        time.sleep(0.5)
        xdotool("mousemove", "--window", self.client.window, 640, 300)
        xdotool("click", 1)
        self.logged('"gvg" {"op":"ping"} from the big map',
                    lambda e: e.get("type") == "gvg" and e["action"].get("op") == "ping" and
                    e["result"] == "ok")
        # The tower's fall ends the battle: the result screen's stats box.
        self.logged("the tower's fall", lambda e: e.get("event") == "gvg.ruin", 15)
        time.sleep(0.5)
        xdotool("mousemove", "--window", self.client.window, 640, 472)
        xdotool("click", 1)
        self.logged('"gvg" {"op":"stats"} from the result screen',
                    lambda e: e.get("type") == "gvg" and e["action"].get("op") == "stats")
        self.step_capture()
        # The result's time runs out: the war ends and the minimap returns.
        self.logged("the war's end", lambda e: e.get("event") == "gvg.end", 30)
        time.sleep(0.5)
        self.step_capture()

    def skills(self):
        before = len(self.world.refresh())
        self.key("k")  # the skills window's key
        self.screen("skills")
        if not self.shows(self.step_capture(), "skills"):
            raise StepFailed("the skills book closed by itself")
        sent = [e for e in self.entries_since(before) if e["kind"] == "action"]
        if sent:
            raise StepFailed('opening the skills book sent "%s"' % sent[0]["type"])
        # The book opens on its training page; the second tab shows the spells.
        training = self.previous_picture
        page = self.regions["skills.page"]
        self.click("skills.spellsTab")

        def spells():
            path = self.new_capture()
            picture = read_png(path)
            if region_changes(training, picture, page)[0] < 0.3:
                return None
            shutil.copyfile(path, os.path.join(self.out_dir, "e2e-%02d-spells.png" % self.step_no))
            return picture
        self.poll(spells, "the spells tab never replaced the training page")
        self.key("Escape")
        self.poll(lambda: not self.shows(read_png(self.new_capture()), "skills"),
                  "Escape left the skills book open")

    def friends(self):
        # A tap on Bruna's cell selects her; the target card's first button adds
        # her to the friends list, and the next state names her there, so the
        # same button then removes her. From (12,8) the rat king is out of
        # sight: the card stands at the top of the HUD.
        self.select_bruna("target.card")
        self.click("hud.target.vip")
        self.logged('"vipAdd" {"key":"p-bruna/bruna"}',
                    lambda e: e.get("type") == "vipAdd" and
                    e["action"].get("key") == "p-bruna/bruna" and e["result"] == "ok")
        self.step_capture()
        time.sleep(1.0)
        self.click("hud.target.vip")
        self.logged('"vipRemove" {"key":"p-bruna/bruna"} from the same button',
                    lambda e: e.get("type") == "vipRemove" and
                    e["action"].get("key") == "p-bruna/bruna" and e["result"] == "ok")

    def hud_presses(self):
        before = len(self.world.refresh())
        # The shortcut row opens first (a first visit has it folded), then every
        # other control once: buttons, the "soon" circle, the labels.
        for name in ("hud.shortcuts", "hud.mail", "hud.events", "hud.party", "hud.menu",
                     "hud.guild", "hud.mount", "hud.chat", "hud.bag", "hud.profile",
                     "hud.connection", "hud.fps"):
            self.click(name)
            time.sleep(0.3)
        time.sleep(1.0)
        sent = [e for e in self.entries_since(before) if e["kind"] == "action"]
        moved = [e for e in sent if e.get("type") in ("move", "walkStep")]
        if moved:
            raise StepFailed('a press on the HUD sent "%s" %s' % (moved[0]["type"],
                                                                  moved[0].get("action")))
        # The character is in no guild: the guild button's request is refused
        # with the world's words for it, in the player's language; every other
        # control's is taken.
        with open(os.path.join(ROOT, "tests", "server", "world", "texts.json"),
                  encoding="utf-8") as f:
            guildless = json.load(f)["no_guild"]
        guild = [e for e in sent if e.get("type") == "guildPanel"]
        if len(guild) != 1 or guild[0].get("result") != guildless.get(
                guild[0]["action"].get("language"), guildless["pt-BR"]):
            raise StepFailed('the guild button\'s "guildPanel" was not refused once as '
                             'the world refuses it: %s' % [e.get("result") for e in guild])
        refused = [e for e in sent if e.get("result") != "ok" and e.get("type") != "guildPanel"]
        if refused:
            raise StepFailed('a HUD control sent "%s", which the world refused: %s' %
                             (refused[0]["type"], refused[0].get("result")))
        self.step_capture()
        # The bag's window over the chat the chat button opened: Escape closes
        # the window, a second press on the chat button the chat, which would
        # otherwise take the later taps on the world's left half.
        self.key("Escape")
        time.sleep(0.5)
        shown = read_png(self.new_capture())
        self.click("hud.chat")
        composer = self.regions["chat.composer"]
        self.previous_picture = self.poll(
            lambda: (lambda p: p if region_changes(shown, p, composer)[0] > 0.3 else None)(
                read_png(self.new_capture())), "a second press on the chat button left it open")

    # The cellar: the bank, its depot and the arena -----------------------

    def cellar(self):
        # The hatch at (9, 8) leads down to the cellar (floor 8), a room in
        # the middle of the map; the player comes out on (12, 13), within
        # reach of the banker at (10, 10) and the arena master at (14, 12).
        self.tap_cell(9, 8)
        self.logged('"move" to the hatch (9,8)',
                    lambda e: e.get("type") == "move" and e["result"] == "ok" and
                    (e["action"].get("x"), e["action"].get("y")) == (9, 8))
        self.logged("the way down to floor 8",
                    lambda e: e.get("event") == "floor" and e["character"] == self.character and
                    e["floor"] == 8)
        # Inside the map, away from its edges: the camera keeps the player in
        # the middle of the view once the cellar's first frames are drawn.
        def centred():
            px, py = self.cell_point(12, 13)
            return abs(px - 640) <= self.tile and abs(py - 360) <= self.tile
        self.poll(centred, "the cellar's camera keeping the player in the middle", seconds=10)
        self.step_capture()

    def bank(self):
        # The banker's window: 5 typed into the copper field and its deposit
        # button send one "bank"; the purse row then shows what is left.
        plain = self.plain_world()
        self.talk_to((10, 10), "npc-banco", "from (12,13)")
        shown = self.window_opens(plain, "the banker's window never opened")
        self.step_capture()
        self.click("bank.copper")
        self.type("5")
        time.sleep(0.3)
        self.click("bank.deposit")
        banked = self.logged('"bank" {"entityId":"npc-banco","operation":"deposit","amount":5}',
                             lambda e: e.get("type") == "bank")
        body = {k: banked["action"].get(k) for k in ("entityId", "operation", "amount")}
        if body != {"entityId": "npc-banco", "operation": "deposit", "amount": 5} or \
                banked["result"] != "ok":
            raise StepFailed('the deposit sent "bank" %s, answered %s' % (
                json.dumps(banked["action"]), banked["result"]))
        purse, kept = self.regions["bank.purse"], self.regions["bank.kept"]
        self.poll(lambda: (lambda p: region_changes(shown, p, purse)[0] > 0.03 and
                           region_changes(shown, p, kept)[0] > 0.03)(
            read_png(self.new_capture())),
            "the purse and the bank's rows still show the coins from before the deposit")

    def depot(self):
        # The bank's depot card opens the depot beside the bag; the stored
        # potions dragged onto an empty bag cell ask how many: 2 are taken.
        self.click("bank.depot")
        self.window_opens(self.previous_picture, "the bank's depot button did not open the depot")
        self.screen("depot")
        opened = self.step_capture()
        a, b = self.points["depot.potions"], self.points["depot.bag.empty"]
        xdotool("mousemove", "--window", self.client.window, a["x"], a["y"])
        xdotool("mousedown", 1)
        for i in range(1, 9):
            xdotool("mousemove", "--window", self.client.window,
                    a["x"] + (b["x"] - a["x"]) * i // 8, a["y"] + (b["y"] - a["y"]) * i // 8)
        xdotool("mouseup", 1)
        time.sleep(0.5)  # the amount dialog settles beside the drop point
        self.key("End", "BackSpace", "BackSpace", "BackSpace")
        self.type("2")
        # Its confirm button, as in the bag: right of the field, over the point.
        xdotool("mousemove", "--window", self.client.window, b["x"] + 15, b["y"] - 29)
        xdotool("click", 1)
        taken = self.logged('"depot" {"operation":"withdraw","quantity":2,"to":<the cell>}',
                            lambda e: e.get("type") == "depot")
        action = taken["action"]
        if action.get("operation") != "withdraw" or action.get("quantity") != 2 or \
                action.get("entityId") != "npc-banco" or action.get("entry") != "depot-pocao" or \
                action.get("to") != self.points["depot.bag.empty"]["to"] or \
                taken["result"] != "ok":
            raise StepFailed('the drag sent "depot" %s, answered %s' % (
                json.dumps(action), taken["result"]))
        cell = {"x": b["x"] - 20, "y": b["y"] - 20, "width": 40, "height": 40}

        def filled():
            path = self.new_capture()
            picture = read_png(path)
            if region_changes(opened, picture, cell)[0] < 0.2:
                return None
            self.capture_name = "e2e-%02d-%s.png" % (self.step_no, self.step_name)
            shutil.copyfile(path, os.path.join(self.out_dir, self.capture_name))
            return picture
        self.previous_picture = self.poll(filled, "the bag's cell never showed the potions taken")
        self.key("Escape")
        time.sleep(0.5)
        self.key("Escape")
        time.sleep(0.5)

    def arena(self):
        # The arena master's window: its join button puts the player in the
        # queue.
        plain = self.plain_world()
        self.talk_to((14, 12), "npc-arena", "from (12,13)")
        self.window_opens(plain, "the arena master's window never opened")
        self.click("arena.join")
        self.logged('"arena" {"entityId":"npc-arena","operation":"join"}',
                    lambda e: e.get("type") == "arena" and e["result"] == "ok" and
                    e["action"].get("entityId") == "npc-arena" and
                    e["action"].get("operation") == "join")
        self.step_capture()
        self.key("Escape")
        self.window_closes(self.previous_picture, "Escape left the arena master's window open")

    def upstairs(self):
        # The cellar's stair at (12, 14) leads back up to (9, 9) on the
        # meadow; a tap on it walks there from beside the arena master.
        self.tap_cell(12, 14)
        self.logged("the way back up to floor 7",
                    lambda e: e.get("event") == "floor" and e["character"] == self.character and
                    e["floor"] == 7)
        time.sleep(1.0)
        self.step_capture()

    def ranking(self):
        # The menu's ranking tile asks for the board; its next arrow goes
        # through the first page's sections, then asks for page 2.
        plain = self.plain_world()
        self.open_menu(plain)
        self.click("menu.ranking")
        self.logged('"socialView" {"view":"ranking"}',
                    lambda e: e.get("type") == "socialView" and
                    e["action"].get("view") == "ranking" and e["result"] == "ok")
        self.window_opens(plain, "the ranking board never opened")
        self.step_capture()
        # The rows below the podium come seven at a time across the
        # server's pages (the last page is asked for as the board opens, for
        # the total): the arrow shows the next seven until a screen runs
        # into page 2, which it asks for.
        start = len(self.world.refresh())
        for _ in range(5):
            self.click("ranking.next")
            time.sleep(0.8)
            if self.actions_since(start):
                break
        asked = self.actions_since(start)
        if [e["type"] for e in asked] != ["socialView"] or \
                asked[0]["action"].get("page") != 2 or \
                asked[0]["action"].get("view") != "ranking" or asked[0]["result"] != "ok":
            raise StepFailed('the next arrow sent %s, not one "socialView" '
                             '{"view":"ranking","page":2}' % [(e["type"], e["action"])
                                                              for e in asked])
        self.cursor = self.world.entries.index(asked[0]) + 1
        self.step_capture()
        self.key("Escape")
        self.window_closes(self.previous_picture, "Escape left the ranking board open")

    def real_shop(self):
        # The menu's shop tile lists the real-money offers; a price button
        # makes an order and hands its payment page to the desktop (here a
        # stand-in that writes the address down). Opening that page pays
        # the order; the shop opened again offers its claim, which delivers.
        plain = self.plain_world()
        self.open_menu(plain)
        self.click("menu.shop")
        self.http("POST", "/api/game/shop", check=lambda e: e["body"].get("operation") == "list")
        self.window_opens(plain, "the shop never opened")
        self.step_capture()
        self.click("realshop.price")
        created = self.http("POST", "/api/game/shop",
                            check=lambda e: e["body"].get("operation") == "create")
        if created["body"].get("item") != "od-1000":
            raise StepFailed('the first price ordered "%s", not the 1000 OD' %
                             created["body"].get("item"))
        opened = self.poll(self.client.opened, "no address reached the desktop's launcher")
        if len(opened) != 1 or not opened[0].startswith("https://127.0.0.1:%d/pay/" % PORT):
            raise StepFailed("the launcher got %s" % opened)
        context = ssl.create_default_context(cafile=os.path.join(self.keys, "ca.pem"))
        with urllib.request.urlopen(opened[0], context=context, timeout=10) as page:
            if page.status != 200:
                raise StepFailed("the payment page answered %d" % page.status)
        self.key("Escape")
        self.window_closes(self.previous_picture, "Escape left the shop open")
        plain = self.plain_world()
        self.open_menu(plain)
        self.click("menu.shop")
        self.http("POST", "/api/game/shop", check=lambda e: e["body"].get("operation") == "list")
        self.window_opens(plain, "the shop never opened again")
        waiting = self.step_capture()
        self.click("realshop.claim")
        # The delivery is told: the purchase's notice over the shop (looked for
        # first: it shows for a few seconds, the world's log stays).
        self.previous_picture = self.notice_shows(waiting, "delivered")
        claim = self.http("POST", "/api/game/shop",
                          check=lambda e: e["body"].get("operation") == "claim")
        # The 1000 OD reach the skin boxes' balance of the new character
        # (25 OD at start).
        if claim.get("balance") != (25 + 1000) * 1000000:
            raise StepFailed("the claim left the OD balance at %s millionths, not those of "
                             "1025 OD" % claim.get("balance"))
        self.http("POST", "/api/game/shop", what="the shop listed again after the claim",
                  check=lambda e: e["body"].get("operation") == "list")
        self.key("Escape")
        self.window_closes(self.previous_picture, "Escape left the shop open")

    # The game menu -------------------------------------------------------

    def plain_world(self):
        """A capture of the world with nothing open over it."""
        self.previous_picture = read_png(self.new_capture())
        return self.previous_picture

    def open_menu(self, plain):
        """The menu's key (O, the HUD menu button's; Escape in the world
        stops and clears the target) brings up the game menu."""
        panel = self.regions["menu.panel"]
        self.key("o")
        return self.poll(lambda: (lambda p: p if region_changes(plain, p, panel)[0] > 0.5
                                  else None)(read_png(self.new_capture())),
                         "the menu's key did not bring up the game menu")

    def left_opens(self, plain, what):
        """The capture once a window covers the left of the screen's middle
        (the game menu's panel stands right of it)."""
        left = self.regions["window.left"]
        return self.poll(lambda: (lambda p: p if region_changes(plain, p, left)[0] > 0.5
                                  else None)(read_png(self.new_capture())), what)

    def left_closes(self, plain, what):
        left = self.regions["window.left"]
        self.previous_picture = self.poll(
            lambda: (lambda p: p if region_changes(plain, p, left)[0] < 0.2 else None)(
                read_png(self.new_capture())), what)

    def actions_since(self, index, *ignored):
        return [e for e in self.entries_since(index) if e["kind"] == "action" and
                e.get("type") not in ("viewport",) + ignored]

    def game_menu(self):
        # The menu's key with no window open: the game menu; its character
        # tile closes it and opens the attribute board, which Escape closes.
        plain = self.plain_world()
        self.open_menu(plain)
        self.step_capture()
        self.click("menu.character")
        self.left_opens(plain, "the character tile did not open the attribute board")
        self.step_capture()
        self.key("Escape")
        self.left_closes(plain, "Escape left the attribute board open")

    def menu_tasks(self):
        # The menu's "Tasks" asks the world for the hunts; in their window the
        # rat's contract is accepted and confirmed.
        plain = self.plain_world()
        self.open_menu(plain)
        self.click("menu.tasks")
        self.logged('"socialView" {"view":"hunts"}',
                    lambda e: e.get("type") == "socialView" and
                    e["action"].get("view") == "hunts" and e["result"] == "ok")
        self.window_opens(plain, "the hunts window never opened")
        self.click("hunts.rato")
        time.sleep(0.5)
        # The contract's accept button lies below the window's room: the
        # wheel scrolls the window's content to its end.
        self.wheel("hunts.accept", 10)
        time.sleep(0.5)
        self.click("hunts.accept")
        time.sleep(0.5)
        self.step_capture()
        self.click("hunts.confirm")
        self.logged('"huntAccept" {"species":"rato","stage":1}',
                    lambda e: e.get("type") == "huntAccept" and
                    e["action"].get("species") == "rato" and e["action"].get("stage") == 1 and
                    e["result"] == "ok")
        self.step_capture()
        self.key("Escape")
        self.window_closes(self.previous_picture, "Escape left the hunts window open")

    def open_centre(self, plain):
        """The menu's settings tile, then the settings window's controller
        button: the control centre, which covers the whole screen."""
        self.open_menu(plain)
        return self.centre_from_menu(plain)

    def centre_from_menu(self, plain):
        """From the open game menu, its settings tile and the settings
        window's controller button: the control centre."""
        self.click("menu.settings")
        self.left_opens(plain, "the menu's settings tile did not open the settings window")
        self.click("settings.controls")
        time.sleep(0.5)
        self.click("settings.gamepad")
        left = self.regions["centre.left"]
        return self.poll(lambda: (lambda p: p if region_changes(plain, p, left)[0] > 0.5
                                  else None)(read_png(self.new_capture())),
                         "the settings' controller button did not open the control centre")

    def close_centre(self, plain, what, press=None):
        """Escape (or `press`) closes the control centre (the settings window
        it came from is closed already)."""
        left = self.regions["centre.left"]
        settings = self.regions["settings.window"]
        if press:
            press()
        else:
            self.key("Escape")
        self.previous_picture = self.poll(
            lambda: (lambda p: p if region_changes(plain, p, left)[0] < 0.2 and
                     region_changes(plain, p, settings)[0] < 0.2 else None)(
                read_png(self.new_capture())), what)

    def centre(self):
        # The control centre from the settings window: Tab shows the focus ring
        # on its first stop (the close button) and moves it on; Escape closes
        # the untouched centre at once, and nothing was sent.
        before = len(self.world.refresh())
        plain = self.plain_world()
        shown = self.open_centre(plain)
        self.key("Tab")
        close = self.regions["centre.close"]
        ring = self.poll(lambda: (lambda p: p if region_changes(shown, p, close)[0] > 0.05
                                  else None)(read_png(self.new_capture())),
                         "Tab drew no focus ring on the centre's close button")
        self.key("Tab")
        self.poll(lambda: region_changes(ring, read_png(self.new_capture()), close)[0] > 0.05,
                  "a second Tab left the focus ring on the close button")
        self.step_capture()
        self.close_centre(plain, "Escape left the control centre open")
        sent = self.actions_since(before)
        if sent:
            raise StepFailed('the control centre sent "%s"' % sent[0]["type"])

    def sensitivity(self):
        # The centre again: Tab to its sensitivity tab and Enter; Tab past the
        # other tabs to the left stick's dead zone and Right (15 -> 16);
        # Shift+Tab back round the close button to the save button and Enter;
        # Escape then closes without a question.
        before = len(self.world.refresh())
        plain = self.plain_world()
        shown = self.open_centre(plain)
        for _ in range(3):
            self.key("Tab")
            time.sleep(0.1)
        self.key("Return")
        panel = self.regions["centre.detail"]
        self.poll(lambda: region_changes(shown, read_png(self.new_capture()), panel)[0] > 0.2,
                  "Enter on the sensitivity tab did not show it")
        for _ in range(3):  # past the profiles and test tabs
            self.key("Tab")
            time.sleep(0.1)
        self.key("Right")
        time.sleep(0.2)
        self.step_capture()
        for _ in range(6):
            self.key("shift+Tab")
            time.sleep(0.1)
        self.key("Return")
        time.sleep(0.5)

        def stored():
            value = self.stored_pad()
            return value if value and value[0] == 16 else None
        self.poll(stored, lambda: "the preferences' pad.v2 holds the dead zone %s, not 16" % (
            (self.stored_pad() or ["none"])[0],))
        self.close_centre(plain, "Escape left the saved control centre open")
        sent = self.actions_since(before)
        if sent:
            raise StepFailed('the control centre sent "%s"' % sent[0]["type"])

    def stored_pad(self):
        """The left dead zone of the active profile of the character's
        "pad.v2" in the data folder's preferences, or None."""
        folder = os.path.join(self.tmp, "data", "Orvek Devizu", "prefs")
        if not os.path.isdir(folder):
            return None
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".json"):
                continue
            try:
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    values = json.load(f)
            except (OSError, ValueError):
                continue
            # Each value is stored with its kind: {"string": text}.
            for key, value in values.items() if isinstance(values, dict) else ():
                if not key.endswith(".pad.v2") or not isinstance(value, dict) or \
                        not isinstance(value.get("string"), str):
                    continue
                document = json.loads(value["string"])
                for profile in document.get("profiles", []):
                    if profile.get("id") == document.get("active"):
                        return [profile.get("sticks", {}).get("left", {}).get("dead")]
        return None

    def community(self):
        # The menu's community button opens the community window; its last
        # button asks the world for the polls and events, which Escape closes.
        plain = self.plain_world()
        self.open_menu(plain)
        self.click("menu.community")
        self.left_opens(plain, "the menu's community button did not open the community window")
        self.step_capture()
        self.click("community.cards")
        self.http("GET", "/api/game/community")
        self.screen("community")
        self.key("Escape")
        self.poll(lambda: not self.shows(read_png(self.new_capture()), "community"),
                  "Escape left the community cards open")
        # Its character list asks first: no keeps the world (nothing asked of
        # it), yes leaves it for the roster, which lists "Teste"; the run goes
        # on in the world from there.
        plain = self.plain_world()
        self.open_menu(plain)
        self.click("menu.community")
        self.left_opens(plain, "the menu's community button did not open the community window")
        self.click("community.characters")
        time.sleep(1.0)
        self.click("community.stay")
        time.sleep(1.0)
        if any(e.get("path") == "/api/game/leave" for e in self.world.refresh()[self.cursor:]):
            raise StepFailed('"Characters" left the world without asking')
        self.click("community.characters")
        time.sleep(1.0)
        self.click("community.leave")
        self.http("POST", "/api/game/leave")
        self.http("GET", "/api/game/characters", what='"/api/game/characters" listing "Teste"',
                  check=lambda e: e.get("names") == ["Teste"])
        self.screen("roster")
        self.step_capture()
        self.click("roster.enter")
        self.http("POST", "/api/game/start", check=lambda e: e["body"].get("characterId") ==
                  self.character)
        self.enter_world()
        if not self.english and self.shows(read_png(self.new_capture()), "tutorial.first"):
            raise StepFailed("the tutorial ended on the first run showed its first card again")

    def quit_client(self):
        self.key("alt+F4")
        client = self.client
        started = now()
        self.poll(lambda: client.proc.poll() is not None, "the client did not end within 10 s",
                  seconds=10)
        code = client.proc.returncode
        seconds = now() - started
        client.stop()
        if code != 0:
            raise StepFailed("the client ended with code %d" % code)
        report = client.sanitizer_report()
        if report:
            raise StepFailed("sanitizer report: " + report.strip()[:200])
        return seconds

    def quit(self):
        self.quit_client()
        self.logged("the game connection closed by the client",
                    lambda e: e.get("event") == "game.close" and
                    e["character"] == self.character and e.get("reason") == "client")

    def again(self):
        self.start_client(2)
        self.http("GET", "/android/latest.json")
        self.screen("signin")
        if self.english:
            self.screen("signin.english")  # the language chosen before is kept
        # The form is filled from the remembered login: the e-mail the account
        # registered with and its password. Enter in the password field signs in.
        self.click("signin.password")
        self.key("Return")
        self.http("POST", "/api/login", what='a sign-in with the remembered login',
                  check=lambda e: e["body"].get("username") == self.account + "@example.com")
        self.http("GET", "/api/game/characters", what='"/api/game/characters" listing "Teste"',
                  check=lambda e: e.get("names") == ["Teste"])
        # The only character is chosen already.
        self.screen("roster")
        self.click("roster.enter")
        self.http("POST", "/api/game/start", check=lambda e: e["body"].get("characterId") ==
                  self.character)
        self.enter_world()

    def end(self):
        self.quit_client()
        seconds = self.world.stop()
        if seconds > 1.0:
            raise StepFailed("the world took %.1f s to exit after its input closed" % seconds)
        self.check_frame_log()
        self.check_data_folder()

    def check_frame_log(self):
        path = os.path.join(self.tmp, "frames.log")
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        for line in lines:
            entry = json.loads(line)
            if list(entry) != ["fps", "late", "gap", "looper", "world", "ui", "upload", "draw",
                               "limit", "monitor"]:
                raise StepFailed("a frame log line with other keys: " + line)
        # The world is drawn every frame, so each second in it has its line;
        # the sign-in screens draw only when something changes.
        run = now() - self.client.started
        world = now() - self.world_entered_at
        if not world - 3 <= len(lines) <= run + 1:
            raise StepFailed("the frame log has %d lines for a run of %.0f s (%.0f s in the "
                             "world)" % (len(lines), run, world))

    def check_data_folder(self):
        data = os.path.join(self.tmp, "data", "Orvek Devizu")
        failures = os.path.join(data, "files", "diagnostic-failures.json")
        if os.path.exists(failures):
            with open(failures, encoding="utf-8", errors="replace") as f:
                text = f.read().strip()
            if text not in ("", "[]", "{}"):
                raise StepFailed("diagnostic-failures.json holds: " + text[:300])
        issued = self.world.issued()
        secrets = [v for key in ("cookies", "csrf", "tickets") for v in issued[key]]
        if not issued["cookies"] or not issued["tickets"]:
            raise StepFailed("issued.json lists no cookie or no ticket")
        secrets += [self.password]
        for top, _, names in os.walk(data):
            for name in names:
                path = os.path.join(top, name)
                with open(path, "rb") as f:
                    content = f.read()
                for secret in secrets:
                    if secret.encode() in content:
                        kind = "the password" if secret == self.password else "an issued secret"
                        raise StepFailed("%s appears in %s" % (kind, os.path.relpath(path, data)))

    # Whole run -------------------------------------------------------------

    def run(self):
        names = ["register", "create", "tutorial", "walk", "chat", "attack", "lootwindow",
                 "loot", "baggone", "party", "death", "battle", "inventory", "drag", "itemcard",
                 "rune", "merchant", "trade", "barter", "genesis", "noloot", "pad", "war",
                 "skills", "friends", "menu", "tasks", "centre", "sensitivity", "community",
                 "hud", "ranking", "realshop", "cellar", "bank", "depot", "arena", "upstairs",
                 "quit", "again", "end"]
        bodies = {"lootwindow": self.loot_window, "baggone": self.bag_gone,
                  "drag": self.drag_items, "itemcard": self.item_card, "noloot": self.no_loot,
                  "menu": self.game_menu,
                  "tasks": self.menu_tasks, "hud": self.hud_presses, "realshop": self.real_shop}
        steps = [(i + 1, name, bodies.get(name) or getattr(self, name))
                 for i, name in enumerate(names)]
        if self.english:
            # The receipt, a refusal and the broadcast come in English too.
            names = ["register", "create", "tutorial", "walk", "fullscreen", "attack", "loot",
                     "merchant", "trade", "broadcast", "quit", "again", "end"]
            steps = [(i + 1, name, getattr(self, name)) for i, name in enumerate(names)]
        try:
            # Another test's connection may hold the port for a moment (its
            # own end of a connection can take any free port): a few tries.
            for attempt in range(10):
                try:
                    self.world = WorldProcess(os.path.join(self.tmp, "world"), self.keys,
                                              self.world_options)
                    break
                except PortTaken:
                    if attempt == 9:
                        raise
                    time.sleep(1.0)
            for number, name, body in steps:
                if name == "walk":
                    self.world_entered_at = now()
                if name == "end":
                    self.world_entered_at = self.entered_again_at
                self.step(number, name, body)
                if name == "again":
                    self.entered_again_at = now()
            sys.stdout.write("all steps passed\n")
            return 0
        except StepFailed as failure:
            self.report(str(failure))
            return 1
        except Exception as failure:  # noqa: BLE001  a fault of the run itself
            self.report("%s: %s" % (type(failure).__name__, failure))
            return 1
        finally:
            if self.client is not None:
                self.client.stop()
            if self.window_manager is not None:
                self.window_manager.terminate()
                self.window_manager.wait()
            if self.world is not None:
                self.world.stop()
                self.world.kill()
            shutil.rmtree(self.tmp, ignore_errors=True)

    def report(self, what):
        sys.stdout.write("step %02d %s: %s\n" % (self.step_no, self.step_name, what))
        if self.world is not None:
            for line in self.world.tail(20):
                sys.stdout.write("  world: %s\n" % line)
        if not self.capture_name and self.client is not None and self.client.proc.poll() is None:
            try:
                self.run_deadline = max(self.run_deadline, now() + 5)
                path = self.new_capture()
                self.capture_name = "e2e-%02d-%s.png" % (self.step_no, self.step_name)
                shutil.copyfile(path, os.path.join(self.out_dir, self.capture_name))
            except Exception:  # noqa: BLE001  no capture to show
                pass
        sys.stdout.write("capture: %s\n" % (self.capture_name or "none"))
        if self.client is not None:
            for line in self.client.output().splitlines()[-10:]:
                sys.stdout.write("  client: %s\n" % line)
        sys.stdout.flush()


def main(argv):
    exe = keys = out = None
    # The first rat's bag lasts long enough for the loot steps and crosses a
    # minute while its window is open; the second rat's runs out in one.
    # The depot step takes from rows the new character finds stored.
    options = ["--bag-life", "m1", "70", "--bag-life", "m2", "8", "--stocked-depot"]
    english = False
    i = 0
    while i < len(argv):
        if argv[i] in ("--client", "--keys", "--out") and i + 1 < len(argv):
            value = argv[i + 1]
            if argv[i] == "--client":
                exe = value
            elif argv[i] == "--keys":
                keys = value
            else:
                out = value
            i += 2
        elif argv[i] == "--without-monster" and i + 1 < len(argv):
            options += ["--without-monster", argv[i + 1]]
            i += 2
        elif argv[i] == "--english":
            english = True
            # Its road waits for the world's broadcast.
            options += ["--broadcast-after", "30"]
            i += 1
        else:
            break
    if i != len(argv) or not exe or not keys or not out:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        return 2
    os.makedirs(out, exist_ok=True)
    return Run((exe, keys, out, options, english)).run()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
