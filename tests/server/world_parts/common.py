"""The world's constants and the small helpers every part shares."""

import json
import os
import threading
import time

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # tests/server
DATA = os.path.join(HERE, "world")
GENERATED = os.path.join(DATA, "generated")

MAX_BODY = 65536
DIAGNOSTICS = "/api/game/diagnostics"
DIAGNOSTICS_KEPT = 50
REFERENCE_LETTERS = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"
MAX_HTTP = 16
MAX_GAME = 4
SOCKET_TIMEOUT = 30
MAX_FRAME = 8198  # whole incoming frame, header included
STEP_MS = 300
# A party invitation waits this long for its answer (s); a scripted player
# answers one this long after it came (ms).
PARTY_INVITE_S = 60
PVP_ON = ("PvP ativado. Outros jogadores com PvP ativo podem atac\u00e1-lo fora das "
          "\u00e1reas seguras.")
PVP_OFF = "PvP desativado."
PARTY_ANSWER_MS = 1000
# A scripted trade partner opens a requested trade this long after the
# request, and confirms this long after the table last changed, as a player
# who has looked at both offers would.
TRADE_OPEN_MS = 1000
TRADE_CONFIRM_MS = 500
# The service characters' roles, what a blessing takes off, the arena's
# times and the ranking pages. The monk's blessings and the travel master's
# destinations (the first is free) are those of world.json.
SERVICE_ROLES = ("bank", "blessings", "travel", "arena")
BLESSING_REDUCTION = 8
ARENA_START_MS = 5000
ARENA_DUEL_MS = 120000
# The arena's rival: its name, its health, and the hits a duel takes.
ARENA_RIVAL = "Rival"
ARENA_RIVAL_HP = 60
ARENA_HIT = 10
# How often the rival strikes back (ms): half as often as a player strikes.
ARENA_RIVAL_HIT_MS = 2000
RANKING_ROWS = 45
RANKING_PER_PAGE = 20
HIT_MS = 1000
# A living character out of battle regains health (1 a second and the
# "hpRegen" of what it wears) and mana (MANA_REGEN a second and the
# "manaRegen" of what it wears) once a second.
REGEN_MS = 1000
MANA_REGEN = 2
# The cells a class's basic attack reaches (the others hit the cells beside
# them) and what its skill id says of it: magic from afar with a wand, the
# archer's arrows.
BASIC_REACH = {"mago": 4, "sacerdote": 4, "deus": 4, "arqueiro": 4}
BASIC_FORM = {"mago": "magic:ranged", "sacerdote": "magic:ranged", "deus": "magic:ranged",
              "arqueiro": "physical:ranged"}
# How far (in steps) a character in chase mode walks after its target.
CHASE_TILES = 12
# An enemy tower of a guild war fires this often (ms).
TOWER_MS = 1500
# How long a war ping stays, a cave move takes and the result phase lasts.
PING_MS = 10000
CAVE_MS = 500
RESULT_S = 20
# A character that falls in a war is reborn where it fell after this many
# seconds, under a fresh shield.
WAR_RESPAWN_S = 10
CORPSE_MS = 5000
# Content pictures drawn at more than one picture pixel per logical pixel.
PIXEL_RATIOS = {"/game-assets/items/gem.webp": 2}
# The character sheet's bodies and the look ranges of a wardrobe.
BODIES = 12
LOOK_RANGES = {"character": (0, BODIES - 1), "hue": (0, 359), "saturation": (0, 200),
               "brightness": (50, 150)}
# The look the creation page sends while the player has not chosen one.
DEFAULT_LOOK = {"character": 0, "hue": 0, "saturation": 100, "brightness": 100}
# The keys every action carries besides its own.
ACTION_KEYS = {"type", "language", "terrainKey"}
# Every new character's upgrade rune, and the seed of the upgrades' draw.
# How long after answering a leave the world closes the character's game
# connection itself.
LEAVE_CLOSE_SECONDS = 1.0
UPGRADE_RUNE = "runa_aprimorar"
UPGRADE_RUNE_ROW = "runa_aprimorar-1"
UPGRADE_SEED = 66
# The class whose players choose the skill of each of their five spell slots.
GOD_CLASS = "deus"
# The foxes' names, one for each character in turn.
PET_NAMES = ("Rubi", "Brasa", "Canela", "Faísca", "Mel", "Pimenta", "Cobre", "Âmbar", "Outono",
             "Caramelo", "Urucum", "Tangerina")
# The tile (floor, x, y) that takes all of a character's health.
# The trap tile (floor, x, y), shown by the field of TRAP_FIELD: beyond every
# cell within eight steps of the spawn, beside no NPC, monster or stair.
TRAP = (7, 12, 19)
TRAP_FIELD = "fire_trap"
# The most lines about received skin boxes kept.
BOXES_RECEIVED = 5


def whole_look(w):
    """Whether a wardrobe is a whole look within LOOK_RANGES."""
    return isinstance(w, dict) and set(w) == set(LOOK_RANGES) and all(
        isinstance(w[k], int) and not isinstance(w[k], bool) and lo <= w[k] <= hi
        for k, (lo, hi) in LOOK_RANGES.items())
COMBAT_MS = 3000
KILL_EXP = 30
# Events a character's states keep, and the items a receipt lists by name.
EVENT_LIMIT = 20
WELCOME_EVENT_TEXT = ("Bem-vindo a Orvek Devizu. Explore as ca\u00e7adas fora da zona "
                      "protegida.")
WELCOME_EVENT_TEXT_FEMALE = ("Bem-vinda a Orvek Devizu. Explore as ca\u00e7adas fora da zona "
                             "protegida.")
# The main bag every character wears, and the load a character may carry in
# hundredths.
MAIN_BAG = "mochila-1"
# The stored rows a depot holds at most.
DEPOT_LIMIT = 50
CAPACITY = 40000
RECEIPT_ITEMS = 4
STATE_FILE = "world-state.json"
# The languages the world writes its own texts in (texts.json); any other
# asked for gets pt-BR.
LANGUAGES = ("pt-BR", "en", "es")
DAY_SECONDS = 1200.0


# The chat keeps the last CHAT_LIMIT messages; one holds at most CHAT_POINTS
# code points.
CHAT_LIMIT = 200
CHAT_POINTS = 240
# A folder of the mail keeps at most MAIL_FOLDER letters (the oldest go); a
# letter holds at most MAIL_POINTS code points, a subject MAIL_SUBJECT; the
# last MAIL_NONCES nonces of a character are remembered.
MAIL_FOLDER = 50
MAIL_POINTS = 1000
MAIL_SUBJECT = 64
MAIL_NONCES = 200


def day_phase(day_time):
    """The phase of the day at a day fraction."""
    for end, phase in ((0.2, "night"), (0.3, "dawn"), (0.5, "morning"), (0.7, "afternoon"),
                       (0.8, "dusk")):
        if day_time < end:
            return phase
    return "night"
SECRET_KEYS = {"password", "confirmation", "passwordConfirmation", "deletePassword", "csrf",
               "ticket", "cookie", "set-cookie", "x-csrf-token"}
HIDDEN = "<hidden>"
PACKAGE = "devizu.orvek.client"
CLIENT_CODE = 70
CLIENT_VERSION = "1.0.74"
# The Windows release the manifest names: the running build, so that no client
# ever installs it; its bytes are served under /android/objects/<sha256>.
RELEASE = b"Orvek Devizu local world: the release of build 70 (1.0.74).\n"

STOP = threading.Event()


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def hide(value):
    """A copy of a request body with every secret member written as "<hidden>"."""
    if isinstance(value, dict):
        return {k: (HIDDEN if k in SECRET_KEYS or k.lower() in SECRET_KEYS else hide(v))
                for k, v in value.items()}
    if isinstance(value, list):
        return [hide(v) for v in value]
    return value


# ---------------------------------------------------------------------------
# The world


class Failure(Exception):
    """An action or request refused with one of the world's error texts."""

    def __init__(self, name, status=400):
        super().__init__(name)
        self.name = name
        self.status = status


def now_ms():
    return time.monotonic() * 1000.0


class Said:
    """One of the world's texts (texts.json) with its arguments, written in
    the language of the character who reads it when its state is built."""

    def __init__(self, name, *args):
        self.name = name
        self.args = args
