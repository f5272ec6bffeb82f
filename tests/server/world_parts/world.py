"""The world: the composition of its parts, and the state they share."""

import json
import os
import random
import threading
from collections import deque

from .common import (CHAT_LIMIT, DATA, GENERATED, GOD_CLASS, load_json, MAIN_BAG, now_ms,
    UPGRADE_SEED)
from .store import NoRecord
from .character import Character
from .state import StatePart
from .accounts import AccountsPart
from .movement import MovementPart
from .combat import CombatPart
from .items import ItemsPart
from .loot import LootPart
from .merchants import MerchantsPart
from .trade import TradePart
from .party import PartyPart
from .social import SocialPart
from .quests import QuestsPart
from .war import WarPart


class World(StatePart, AccountsPart, MovementPart, CombatPart, ItemsPart, LootPart, MerchantsPart,
            TradePart, PartyPart, SocialPart, QuestsPart, WarPart):
    def __init__(self, log, issued=None, without=(), broadcast_after=None):
        self.log = log
        # Where the diagnostic records go (serve sets it) and their script.
        self.folder = None
        self.diagnostics_script = None
        self.diagnostics_count = 0
        self.parties = {}  # party id -> character ids, the leader first
        # The scripted players' answers to invitations: (ms, inviter, invitee).
        self.party_answers = []
        self.party_counter = 0
        # Trades with scripted players: character id -> the trade (see
        # do_tradeRequest); not kept across runs.
        self.trades = {}
        self.trade_counter = 0
        # --trade-invite: the first scripted player invites at each entry.
        self.trade_invite = False
        # A character made by a player finds the demo's stored rows (tests).
        self.stocked_depot = False
        # Seconds a bag of the given monster lasts, where a test shortens it.
        self.bag_lives = {}
        # Seconds after an entry at which a character gets the broadcast; None
        # for never.
        self.broadcast_after = broadcast_after
        self.issued = issued or NoRecord()
        self.lock = threading.RLock()
        self.data = load_json(os.path.join(DATA, "world.json"))
        # The world's own texts (errors among them), name -> language -> text.
        self.texts = load_json(os.path.join(DATA, "texts.json"))
        # The names of the skin boxes, blessings and destinations are written
        # in the catalogue's language (pt-BR), which the client translates as
        # it translates the catalogue.
        for section in ("blessings", "destinations"):
            self.data[section] = [dict(e, name=self.said(e["name"], "pt-BR"))
                                  for e in self.data[section]]
        # The boxes' names in every language, for the words said on opening one.
        self.box_names = {o["item"]: o["name"] for o in self.data["boxes"]["offers"]}
        self.data["boxes"]["offers"] = [dict(o, name=self.said(o["name"], "pt-BR"))
                                        for o in self.data["boxes"]["offers"]]
        # The greetings said to a woman, catalogue texts as the others are.
        self.data["greetingsFemale"] = {k: self.said(v, "pt-BR")
                                        for k, v in self.data["greetingsFemale"].items()}
        self.catalog = load_json(os.path.join(GENERATED, "catalog.json"))
        self.document = load_json(os.path.join(GENERATED, "world-document.json"))
        self.epoch_ms = now_ms()
        self.accounts = {}  # username -> {"id", "password", "email"}
        self.characters = {}  # id -> Character
        self.character_counter = 0
        self.sessions = {}  # cookie value -> {"account", "csrf", "character"}
        self.tickets = {}  # ticket -> (account, character id)
        self.online = {}  # character id -> GameConnection
        self.monsters = {}
        self.bags = {}
        self.bag_counter = 0
        self.war_counter = 0
        self.item_counter = 0  # item instances: "i<n>"
        self.ground_counter = 0  # items dropped on the ground: "g<n>"
        self.loot_marks = 0  # marks of looted rows: "loot-<n>"
        # The upgrades' draw, seeded so that runs repeat.
        self.upgrade_draw = random.Random(UPGRADE_SEED)
        # The items lying on the ground: id -> {"x", "y", "floor", "item"}.
        self.ground = {g["id"]: json.loads(json.dumps(g)) for g in self.data.get("groundItems", [])}
        self.combat_log = []  # (ms, event) of the last COMBAT_MS
        self.effect_log = []  # (ms, effect) of the last COMBAT_MS
        self.event_counter = 0
        self.hunt_tokens = 0
        self.respawns = []  # (ms, monster spawn record)
        self.corpses = {}  # monster id -> where it fell, until its body goes
        self.cells = {}
        self.keeper = None  # the StateKeeper of a served world
        self.skills = {s["id"]: s for s in self.catalog["skills"]}
        self.items = {i["id"]: i for i in self.catalog["items"]}
        self.kinds = {m["id"]: m for m in self.catalog["monsters"]}
        self.npcs = {n["id"]: dict(n, **self.npc_record(n["id"])) for n in self.data["npcs"]}
        account = self.data["account"]
        self.add_account(account["username"], account["password"], account["email"])
        demo = self.add_character(account["username"], "Aventureiro", "guerreiro", "male",
                                  {"character": 0, "hue": 0, "saturation": 100, "brightness": 100},
                                  demo=True)
        # The demo character's purse and the service items it owns.
        demo.gold = account.get("gold", 0)
        # They wait in the bag's last cells but the rune's, so that its first
        # cells stay as a new character has them.
        size = self.items["mochila"].get("containerSize", 1)
        for index, base in enumerate(account.get("items", [])):
            row = self.item_row(base, 1)
            row["container"], row["index"] = MAIN_BAG, size - 2 - index
            demo.inventory.append(row)
        # The god class is not offered at creation: the demo account holds one.
        self.add_character(account["username"], "Divina", GOD_CLASS, "female",
                           {"character": 0, "hue": 0, "saturation": 100, "brightness": 100},
                           demo=True)
        # A new world's characters take ids no world before it gave out, as a
        # real server's never repeat: a client's per-character preferences
        # (its tutorial done, its shortcuts) from a world before then do not
        # meet a new character of this one.
        self.character_counter = max(self.character_counter, now_ms() % 10 ** 12)
        # The real-money shop's orders: id -> {"id", "item", "character",
        # "paid", "delivered"}.
        self.shop_orders = {}
        self.shop_order_counter = 0
        # Scripted players: always online, never connected.
        self.scripted = set()
        # The moving crowd of --crowd and --crowd-far: (id, cell, other cell);
        # the turns it has taken.
        self.crowd = []
        self.crowd_turns = 0
        # The cells of NPCs and monsters while a state's rows are made.
        self.standing = None
        for other in self.data.get("players", []):
            p = Character(other["id"], "", other["name"], other["classId"], other["sex"],
                          other["wardrobe"], other["spawn"])
            p.level = other["level"]
            p.gold = other.get("gold", 0)
            p.inventory = [self.item_row(i["id"], i["quantity"]) for i in other.get("carries", [])]
            self.characters[p.id] = p
            self.scripted.add(p.id)
        self.messages = deque(maxlen=CHAT_LIMIT)
        self.message_counter = 0
        for spawn in self.data["monsters"]:
            if spawn["id"] not in without:
                self.spawn_monster(spawn)
