#!/usr/bin/python3
"""The local world: one scripted loopback game server for development, the
tests and `scripts/run`. Python 3 with python3-msgpack only. The game state
lives in memory; the accounts and the characters with their progress are also
kept in DIR/world-state.json, so that a world started again on the same folder
has them (a fresh folder, or --fresh, starts from the demo data).

Usage (each command prints its own for --help; an option it does not know,
or a value out of its range, is refused with exit code 2):
  local_world.py keys DIR
      Makes, once, the update-signing key (RSA-3072: DIR/update.key, its Base64
      DER public key in DIR/update-key.txt), a CA (DIR/ca.pem) and a
      certificate for 127.0.0.1 that it signs. Folder 0700, files 0600.
  local_world.py serve DIR [--port N] [--lifetime S] [--keys KEYDIR]
                          [--record-secrets] [--without-monster ID]
                          [--broadcast-after S] [--fresh] [--diagnostics FILE] [--party]
                          [--crowd [N]] [--crowd-far N]
                          [--trade-invite] [--bag-life ID S]
      Serves HTTPS on 127.0.0.1:N (default 47210; 0 takes a free port) and the
      game port on a free port of 127.0.0.1, then prints one line
      "PORTS <https port> <game port>". Ends when standard input closes or
      after S seconds (default 120). Runs the keys step first when needed
      (in KEYDIR when given, else in DIR).
      DIR/world.log gets one JSON line per HTTP request, game action (with its
      result) and event; passwords, cookies, the CSRF token and tickets are
      written as "<hidden>". A "walkStep" line adds whether the step was
      accepted and where the character stands, a "collectLoot" line what it
      "taken" and the gold, the roster's line its "names", and the events
      "game.welcome" and "game.close" (with its "reason": "client" when the
      client hung up) tell when a game connection starts and ends; "game.loot"
      and "game.broadcast" (with the "character" and the event's "id") when a
      character's states gain such an event.
      --record-secrets (the end-to-end test only) also keeps every session
      cookie, CSRF token and ticket the world issues in DIR/issued.json (0600),
      {"cookies": [...], "csrf": [...], "tickets": [...]}, so that a test can
      look for them where they must never be.
      --without-monster ID (tests only) leaves the monster ID out of the world.
      --broadcast-after S (scripts/run and tests only) sends every character a
      broadcast S seconds after each entry into the world (its "welcome").
      DIR/world-state.json (0600) holds the accounts (with their passwords:
      this world is for one machine only) and the characters: their look,
      place, meters, gold, experience, level, bag, skills and friends. It is
      read at start, written whole through a temporary file at most once a
      second after a change and when the world stops; one that cannot be
      read is set aside as world-state.json.unreadable, logged as the event
      "state.unreadable", and the world starts from the demo data.
      --fresh discards the kept state first.
      --diagnostics FILE (tests only) scripts the answers to diagnostic
      records: FILE, read again at every record, is a JSON object from a
      record's "kind" to its answer: 400, 413 or 500 (that failure), "bad"
      (a report's receipt with a malformed reference) or {"delay": S} (the
      normal answer S seconds after the body was kept); a kind it does not
      name, or a FILE that cannot be read, gets the normal answer.
      DIR/diagnostics/NNN.json keeps the body of each diagnostic record (the
      last 50), and its log line names only the record's "record" kind and
      its "size" in bytes.
      --trade-invite (tests only) the first scripted player on the floor
      invites the character to trade at each entry ("trade" "state" "invited").
      --bag-life ID S (tests only) the bags that the monster ID leaves last S
      seconds instead of 120; a bag that runs out is logged as the event
      "bag.gone" with its "bag".
      --party (tests only) starts the demo character "c1" in a party it leads,
      with Bruna in it.
      --crowd [N] (the client benchmark only) adds CROWD_PLAYERS scripted
      players and CROWD_MONSTERS monsters on the free walkable cells nearest
      the spawn, nearest first, all within the view of a character standing
      there; players "crowd-p<n>" ("Andarilho <n>", the catalogue's classes
      in turn), monsters "crowd-m<n>" (the kinds of world.json in turn).
      With a count N, N of them in the same proportion, the cells taken
      again in the same order once each holds one. --crowd-far N adds N
      more monsters ("crowd-f<n>") out of that view, CROWD_FAR tiles right
      of and below the spawn. The crowd keeps moving: every turn one pair
      in CROWD_PACE swaps cells, and its monsters' hp drops and comes back
      as in a fight.

The world's data is made by tools/make-world from tests/server/world/
(world.json, catalog.json, texts.json) into tests/server/world/generated/;
every file under generated/game-assets/ is served in the packs under its
resource path ("/game-assets/...").

Contract with the client
========================
Web API (JSON bodies; a POST carries "X-CSRF-Token"; the session is the
cookie "orvek_session"; failures are {"error": text} with a text of
texts.json (pt-BR), whose key the client forms as "transport.server." + SHA-256):
  GET  /android/latest.json      {"payload": b64, "signature": b64}, RSA-SHA256 with
                                 update.key; payload {"schema": 1, "package",
                                 "sequence" (rises only when the content changes),
                                 "files" {path: {"sha256", "size", "pixelRatio"?}},
                                 "packs" {"full"},
                                 "windows" {"code": 70, "version", "size",
                                 "sha256"}: the running build's release}
  GET  /android/objects/<sha256> the release's bytes
  GET  /android/packs/<sha256>   the full pack: the objects in ascending SHA-256
                                 order; "Range: bytes=a-b" gives 206 + Content-Range
  POST /api/login                {"username", "password"} -> {"csrf", "user" {"id",
                                 "username", "hasEmail"}} + session cookie; 401 (an
                                 account whose e-mail was saved by /api/account/email
                                 is refused by user name: "Esta conta agora entra
                                 com o e-mail cadastrado.")
  POST /api/register             {"username", "email", "emailConfirmation",
                                 "password", "sex" ("female"/"male")} -> as /api/login;
                                 the two e-mails may differ in letter case only
  POST /api/reset-password       {"username", "password", "confirmation"} -> {}: sets
                                 the password (8 to 128 bytes) when "username" is
                                 the account's e-mail (any case); else 403
  POST /api/logout               {} -> {}; the session ends (later calls get 401) and
                                 the account's unused tickets with it
  POST /api/account/email        {"email", "confirmation"} -> {"email"}: the account's
                                 e-mail, which from then on signs in instead of the
                                 user name
  POST /api/account/delete       {"password"} -> {}; the account, its characters and
                                 its sessions are gone; a wrong password gets 403
  GET  /api/game/catalog         the catalogue (classes, skills, items, monsters, npcs)
  GET  /api/game/characters      {"characters": [{"id", "name", "level", "classId",
                                 "sex", ...}], "defaultSex" (the sex chosen at
                                 registration), "vipUntil"}
  POST /api/game/characters      {"classId", "name", "sex", "wardrobe"} -> world entry;
                                 a 7th character gets 409; the creation page's default
                                 look becomes the class's own body
  POST /api/game/characters/sex  {"characterId", "sex"} -> {"characters"}
  POST /api/game/characters/rename  {"characterId", "name"} -> {}; the name rules of a
                                 new character
  POST /api/game/characters/delete  {"characterId", "name"} -> {"characters"}: the rest
                                 of the roster; the name must match in any letter case
  POST /api/game/start           {"characterId"} -> world entry {"state", "player"}
  GET  /api/game/world           the world document ("width", "height", "tilesets")
  POST /api/game/ticket          {} -> {"port", "ticket"} (after a start)
  POST /api/game/leave           {} -> {}; the character's game connection closes (1 s
                                 after the answer) and the account's unused tickets end
  POST /api/game/shop            the real-money shop: {"operation": "list"} -> the
                                 character's open "orders" [{"id", "item"}] and the
                                 account's "vipLevel", "vipPoints", "vipNextPoints"
                                 (world.json "vip"); {"operation": "create", "item",
                                 "foreign"} -> {"url"} of the order's payment page
                                 (GET /pay/<order> pays it); {"operation": "claim",
                                 "order"} -> {"paid"}: a paid order is delivered once
                                 as world.json "realmShop" says (OD to the skin boxes'
                                 balance, an item into the bag) and raises the VIP
                                 points by "pointsPerReal" a real of its price
  POST /api/game/diagnostics     a diagnostic record {"schema", "package", "code",
                                 "kind", ...} -> {} ; of "kind" "report" ->
                                 {"reference": 6 of "[0-9A-HJKMNP-TV-Z]",
                                 "receivedAt": seconds since 1970}
Without a session: 401. A POST whose CSRF token is not the session's: 403.

Game port: frames of a u16 type and u32 length (big-endian) and a MessagePack
map. Client: 1 {"ticket"} first, within 10 s; 2 {"epoch", "id", "action"};
3 {"epoch", "clientTime"} (answered by 17 with both). Server: 16 states
{"epoch", "sequence", "state", "welcome"/"protocol": 3 on the first,
"delta": true on deltas, "reply": the action's id, "error": text,
"interaction": {...}}; 18 when the character connects elsewhere; 19 {"message"}
for a bad ticket. A connection's state frames leave in sequence order, the
welcome first. An action whose "epoch" is not the connection's gets an error
reply and changes nothing; one on a superseded connection closes it. Deltas patch "entities" and "player"."inventory" by row
operations and replace the other keys; a floor change sends a full state.

The guild war: "interact" with the NPC "npc-guerra" opens his conversation
("genesis", source "npc-guerra"), which asks first: its "join" answer starts
a war (a new "id" each time; every other player on the floor gets a "gvg"
event saying who went), "watch" watches one ("side" -1), "bye" leaves it be.
The war is held in the player's "gvg" record: "id", "side" 0, "phase", the
area "x", "y", "width", "height" (the meadow), "master" and "portal" {"x",
"y"}, "teams" [{"name"}] and "structures" of both sides ({"slot", "side",
"kind" castle/cannon/arrow/depot/free/ruin, "level", "hp", "maxHp", "x", "y",
"range", "shot", "tx", "ty", "build", "target"}). "attack" on an enemy tower's
"target" takes 10 hp per 1000 ms; at 0 it is a "ruin". An enemy tower that
stands fires every 1500 ms ("shot" + 1, "tx"/"ty" the player's cell). "gvg"
{"op": "menu"} (and talking to the herald during the war) answers with his
conversation's "menu" step, whose "leave" answer takes the player out of the
war; {"op": "inspect", "slot"} answers with a "gvg" event. The record also holds what the war overlay reads:
"left" (seconds of the phase, counting down), "shield" (5 s from the start,
counting down), "inCave", the teams' "score", "towers", "kills", "alive",
"huntPoints" and "level", "resources", "camps", "boss" {"x", "y", "hp",
"maxHp"}, "players" [{"side", "x", "y"}], "pings", "winner", "medals" and
"highlights"; the player carries "warStyle" {"rank": 3} while at war. "gvg"
{"op": "cave"} flips "inCave" within 1 s; {"op": "ping", "kind" 0..4, "x",
"y"} adds a ping for 10 s; {"op": "stats"} is only logged; {"op": "exit"}
ends a spectator's watch. The fall of an enemy tower starts the "result"
phase ("winner" 0, "left" 20); the war ends when "left" runs out.

The arena: "arena" {entityId, operation "join"/"leave"} at "npc-arena" queues
the character (its interaction, pushed in the states, is "registered" at
"position" 1 of "queue" 1 with the coming "duel" {"a", "b", "startsInMs",
"endsInMs"}); ARENA_START_MS later the duel starts: the character leaves the
queue ("registered" false, "queue" 0, the running duel) and its rival
"rival-<id>" ("Rival", of the character's class and drawn as one) stands
beside it, the one player this world lets be hurt (10 hp a hit); it walks up
to the character and strikes back (10 hp every 2 s). A rival brought down wins the
duel, a character brought down loses it (keeping 1 hp), the end of its
ARENA_DUEL_MS is a draw: an "info" event with "feedback" tells which, the
rival goes and the interaction shows no duel. "join" while the duel runs is
refused.

State keys: "time" (seconds), "daylight" {"dayTime" 0..1, "phase", "zone"}, "map"
{"terrain", "terrainKey", "floor", "bounds", "roofs", "blocked", "doors"},
"entities" (rows: "kind" "npc", "monster", "loot", "player", "item" or
"teleport"; npcs and monsters name their catalogue entry in "typeId", monsters
carry their "level" and players their "characterId", a fallen
monster stays 5 s as a corpse "corpse-<id>" with "hp" 0, players carry their
"sex", "wardrobe" look and their "pet"; "item" rows are the world's "groundItems",
"teleport" rows its stairs), "player",
"combatEvents" (the events of the last 3 s on the floor: "damage" of attacks
and skills, with a critical breakdown every fourth hit, "cast" and
"projectile" of ranged skills, "heal", "experience" for a kill (the
kind's "xp", with the party's shared bonus in a party) and "level_up" when
the experience reaches "nextLevelExp"), "nativeFields",
"magicWalls", "respawnWarnings" (empty), "events" (the character's last 20
events, each kept in every state: {"id", "type", "text", "createdAt" (seconds
since 1970)}; entering the world adds an "info" welcome, each kill a "loot"
event "<name> derrotado: +N EXP." with "feedback" {"error": false}; collected
loot (a bag's or a ground item's) is a "loot" event with "feedback" {"error":
false, "itemReceipt" {"title", "items" [the item rows with their "count" and
"icon"], "more", "detail"}}, a
broadcast a "broadcast" event whose text is "<sender>: <message>"; a completed
purchase, sale, bank move, depot deposit or withdrawal, pass claim, party
invitation, equip or remove, journey and letter sent add an event with
"feedback" {"error": false} in the server's pt-BR text that the client
translates ("Compra confirmada: N × <item>", "Venda confirmada: +N moedas.",
"Operação bancária concluída.", "Depot: N item(ns) guardado(s).", "Retirado
do depot: N × <item>", "Recompensa da Jornada resgatada: nível N.", "Convite
enviado para <name>.", "Equipamento atualizado.", "Viagem concluída:
<place>", "Mensagem enviada para <name>.", "PvP ativado. Outros jogadores com
PvP ativo podem atacá-lo fora das áreas seguras.", "PvP desativado."), a paid claim of the real-money shop a "trade" event "Compra
confirmada: 1 × <name>" (with the "itemReceipt" of an offer that is an
item), a swap a "trade" event with the receipt of what was received. The
world's own texts (texts.json: the receipts, the broadcast, the war's notices,
the ranking's names, errors; the war's team names) are written in the
language of the character's last action, pt-BR until one names another; to a
woman the broadcast, the greetings of world.json "greetingsFemale", the
guide's first words and the entry's welcome (whose "messageKey"
"main.event.welcome.female" names its words) are said in the feminine),
"effects" (the potions
drunk on the floor in the last 3 s: "fx" "potion", "type" "health", the
"amount" healed, "x", "y"), "huntProgress" {species: the kills counted for
the character's contract}, "partyStatus" while the character is in a party
{"members" [{"id" (the entity id as the character sees it: its own id, else
"p-" + id), "name", "leader", "eligible" (its level within the shared
range), "online" (the member is in the game now), "hp", "maxHp", "mp",
"maxMp"}] (the leader first), "shared"
{"active", "bonusPercent", "minLevel", "maxLevel"}}; "party" {"members"} (the same
members, empty outside a party) and "partyInvites" [{"id", "name",
"expiresAt"}] (the invitations waiting, oldest first; a new character starts
with world.json "invitesAtStart", which wait without an end); "social"."pass" {"description", "rewards" [{"id", "level",
"gold", "claimed", "eligible" (unclaimed and within the level)}]} of world.json
"pass" (the description in pt-BR, a catalogue text). A
monster burnt by a skill with "burn" lists the status "Queimadura" in its
"statuses" while it lasts ({"skillId", "type", "instanceId", "expiresAt" on the
world's clock, "duration"} in seconds). Facings ("direction") are "N", "S",
"L" (east) and "O" (west). The player: "id", "characterId",
"name", "classId", "level", "sex", the motion fields "x", "y", "prevX",
"prevY", "nextX", "nextY", "floor", "moveSequence", "moveElapsedMs",
"moveStartedAt" (ms), "moveDurationMs" (300), "moving", "direction",
"walkResults" [{"id", "accepted", "x", "y", "floor"}], "hp", "maxHp", "mp",
"maxMp", "gold", "exp", "nextLevelExp", "chaseMode", "pvp", "staffGroup" (1 to 6, 1 showing no tag),
"originTitle" {"owned", "active", "bonus" {"attack", "drop", "experience"}}
(other players' rows carry "staffGroup" and "originTitle" as a boolean), "inventory" (rows
"id" of the instance, "baseId" of the catalogue, "quantity", ...), "cooldownUntil" {skill: time}, "cooldowns" {skill:
seconds left}, "target", "wardrobe"
{"character", "hue", "saturation", "brightness"} (the chosen look, or a body
of the sheet when none was chosen), "pet" (a fox one cell behind),
"protectionZone" (inside the house), "battleUntil" (world time, 10 s after the
last hit), "skillPoints", "skillRanks" {skill: rank} (skills above rank 1),
and the character sheet (World.sheet): "primary" and "classBonuses" of its
class (world.json "classes"), "equipmentEffects" (the effects of world.json
"sheet" "effects" that the worn items carry, summed: none with nothing worn),
"trainedSkills" (where a level-1 character of the class starts, "itemBonus"
the levels worn items add) and "derived", the figures worked out from level,
the class's attributes and worn items (World.figures), the same ones as
"maxHp", "maxMp", "attack" and "defense";
"equipment" {"bag": "mochila-1"} (every character wears the bag "mochila-1",
a 20-cell "mochila", and starts with its class's weapon in its cell 0: the
sword "espada-1", the wand "varinha-1" or the bow "arco-1"),
"capacity" {"used", "max" 40000, "unlimited" false} (the carried "weight"
in hundredths), "attack" and "defense". Inventory rows carry "id", "baseId",
"quantity", the catalogue's "name", "kind", "group", "itemType" (the kind
the item card's type line names), "slot", "icon", "rarity",
"requiredLevel", "classes", "attack" (and "defense", each with one more per
level of "enhancement"), "weight" and "price", "equipped" true for the
worn bag, and "container" and "index" for what lies in the bag (a new stack
takes the first free cell).

Actions ("type" plus; "language", "pt-BR", "en" or "es", sets the language
of the world's own texts, of the hunts' places, the ranking's names and the
community's texts; other keys such as "terrainKey" are ignored): walkStep {dx, dy, fromX, fromY, floor}; move {x, y} (walked by the
world, one step per 300 ms); stop; attack {targetId} (a monster, a structure
of the guild war, or a living player "p-<id>" outside the character's party,
who is marked but not hurt); selectTarget {targetId} (a monster, or a present
player "p-<id>"); cancelAttack; partyInvite/tradeRequest {targetId} (another
player on the floor, logged; an invitation waits PARTY_INVITE_S in the
invited player's "partyInvites" with its "expiresAt" on the world's clock,
the inviter gets the "info" event "Convite enviado para <name>.", and only
the invited player's partyAccept joins the inviter's party, which the
inviter leads when it is new; a scripted player invited accepts
PARTY_ANSWER_MS later while in no party, else declines; inviting the one
whose invitation waits accepts it; a trade request gives the asker "trade"
{"id", "state" "waiting", "partner" {"name"}, "mine", "theirs"}, each side
{"items" (lines {"id", "quantity"} with the item's own members), "gold",
"confirmed"}, and a real player asked the same with "state" "invited" (one
already trading refuses with "busy"; asking the one whose request waits
accepts it); a scripted player asked opens it 1000 ms later with
everything she may offer, as tradeOffer's rules say, and her gold on
"theirs", and confirms 500 ms after the trade opens and after each new
offer); tradeOffer {items, gold}
(an open trade: at most 20 lines of unequipped, unbound, not market-only
rows, each id once, quantities from 1 to the owned one, gold within the
character's; else an error; clears both confirmations); tradeConfirm {} (the
second of two confirmations swaps the goods and ends the
trade, "trade" leaving the state: null in a delta; each real side gets the
"trade" event "Troca concluída." with the receipt of what it received; the
log's "trade.swap" event names what each side handed over; a side that no
longer holds its offer refuses it with "no_item" and clears both
confirmations); tradeAccept {} (opens an invitation: both boards open);
tradeCancel {} and tradeDecline {} (end the trade with nothing handed over;
a real partner gets the "trade" event "<name> cancelou a troca." or "<name>
recusou a troca." with a notice, as when the other leaves the world);
every state frame carries
"ack", the id of the last action the world took; partyAccept {}
(joins the party of the oldest invitation: the "info" event "Você entrou na
equipe de <leader>.", and the other members the "party" event "<name>
entrou no grupo."), partyDecline {} (drops it; its sender gets the
"party" event "<name> recusou o convite de grupo." with a notice),
partyLeave {} (the "info" event "Você saiu da equipe.", and the others the
"party" event "<name> saiu do grupo."; a party left with one member ends); claimPass {rewardId} (an
eligible reward: its gold); respawn {} (a dead character: full health at the
spawn; the trap tile (12,19) on floor 7, off the paths near the spawn and
drawn as a "nativeFields" entry, takes all health); vipAdd/vipRemove
{key} (the friends list, shown in "social"."vip" as {"key", "name", "devizu",
"classId", "level"} for the keys of a scripted player, a character or a
world.json "friends" entry, which are offline; a new character starts with
world.json "friendsAtStart"); chaseMode {enabled} (on, the character walks
up to the monster it fights); pvp {enabled}; cast {skillId, targetId};
use {itemId} (an inventory row's "id"); moveItem {itemId, to: {kind "container",
containerId, index?} | {kind "slot", slot} | {kind "ground", x, y, z}, quantity?}
(into a cell of the main bag, onto a stack of the same stackable item in it,
which takes the row or its "quantity", onto the slot the item fits, or
dropped within 4 tiles, where it lies as a ground item "g<n>"); a row whose
"disposalLocked" is true (setItemDisposalLock {itemId, locked}) is refused
with "disposal_locked" by sell, tradeOffer, drop and a moveItem to the ground,
and the dealer's "sellItems" leave it out (the player's own depot takes it,
and gives it back locked); interact {entityId} (reply
carries "interaction"; the dealer "npc-mercador", role "seller", answers
{"entityId", "npcId", "role", "name", "greeting", "text" (the greeting),
"shop": [{"id", "price"}] of every catalogue item with a "price", "sellItems":
[{"id", "sellPrice"}] of the unequipped rows whose item has a "sellPrice"},
and sends it again with the next state whenever the character's gold or
backpack changed while it stays within 3 tiles; the box seller "npc-caixas"
answers with "feature" {"view": "skinBoxes", "data": {"balance" (millionths of
OD), "offers" [{"id", "name", "cost"}], "shop", "ticket" (new each time),
"received"}}); buySurvivalBox {shop, offer, ticket} (the box arrives in the
bag as the item "skin-box-<offer>", whose "use" "open" puts on the look of
world.json "boxes" "offers" "look" and says so in an "info" event; the ticket last handed
out and an offer within the balance: answered with the same feature, a new
ticket and the box's name among "received"; an offer over the balance is
refused with "not_enough_od"); collectLoot {bagId, all |
items, gold?, to?} (a bag whole, a selection of its rows with "gold" of its
coins, or a ground item; "to" a free cell of the main bag, else the first
free cell; a bag lists "expiresIn", the seconds left of its 120); moveGroundItem {bagId, to {x, y, z}} (a ground item within reach
onto a free tile within reach on the character's floor); upgrade {runeId,
itemId, level} (every new character carries "runa_aprimorar-1" in its bag's
last cell; the rune is used up and a seeded draw against the catalogue's
"upgrade" "chances" of the level raises the item's "enhancement" by one or
drops it by one); viewport {columns, rows}; close; craftRune {itemId, runeId}
wardrobe {wardrobe: {character, hue, saturation, brightness}} (a look within
LOOK_RANGES, stored and worn; any other body is refused);
originTitle {active} (an owner of the title switches it on or off; anyone
else is refused with "no_origin_title");
upgradeSkill {skillId} (a skill of the character's class: one of its
"skillPoints", 2 at start, raises its rank in "skillRanks" up to 10);
godSlot {slot, skillId} (a character of the god class "deus", whose player
carries "godSlots", five skill ids, the first five of its class at start:
a whole slot 0 to 4 and a skill of the class are stored; anything else is
refused with "bad_god_slot");
(this world has no recipes: refused); socialView {view} ("market" and
"wallet" are answered with "feature" {"view", "layout"}: a window laid out in
layout pixels with a landscape "wide" variant; the market's nodes send
marketSell {itemId, price} (a whole price 1..1000000000, else refused with
"bad_request"), marketPick and marketBuy {offerId} (its double press and
hold) and marketLeave (a "close" node); the wallet shows the gold; "ranking"; "hunts"
is answered with "feature" {"view": "hunts", "data"}: the contracts
"active" {species: {"stage", "offer", "count", "token"}}, "claimed",
"points", "rank" (a "hunt.rank." key), "reputation", "rankStart",
"nextRank", "history" [{"action" "accepted"/"abandoned"/"claimed",
"stage", "id"}], and the species and rules of world.json "hunts"; "mail"
is answered with "feature" {"view": "mail", "data": {"inbox", "sent"},
"contacts"}: letters {"id", "subject", "text", "time" (s), "from", "fromId",
"to", "toId", "read"}, newest first, at most MAIL_FOLDER a folder, a new
character's inbox holding world.json "welcomeLetter" unread (in the reader's
language); contacts
{"id", "name", "classId", "level"}: its friends, the characters it has had in
view and those it exchanged letters with);
mailRead/mailDelete {mailId} (an inbox letter; an unknown id is refused);
mailSend {recipient (a contact's id or name), subject, text, nonce} (files
the letter under "sent" and in a character's inbox, which a "mail" event
with "feedback" tells of, "Nova carta de <name>: <subject>"; more than
MAIL_POINTS code points or an unknown recipient are refused; a nonce already
used files nothing); entering the world with unread letters adds, after the
welcome, a "mail" event with "feedback" that counts them;
huntAccept {species, stage}, huntAbandon and huntClaim {species, token}
(answered with the same data without the species and rules; a contract
counts the kills of its species, a claim needs the goal and pays the
offer's gold, xp, points (also reputation) and items).
genesisOpen, genesisChoose, genesisJournal and genesisTrack {source, language,
choice, keyword} (all four texts, else refused): genesisOpen of a source of
world.json "genesis" (also the world document's "genesisSources") answers
with "genesis" {"source", "title", "portraitId", "profession", "body",
"options" [{"id", "title"}]} of its first step in the request's language;
genesisChoose of the shown source goes to the offered option "choice", or
with an empty choice to the step of the keyword (trimmed, any case; an
unknown one gets the "unknown" step); genesisJournal answers with "genesis"
{"entries" [{"id", "category", "completed", "title", "location", "body"}],
"pinned", "reputation" {"quay", "archive"}}; genesisTrack sets "pinned" to
the entry "choice" (empty stops tracking; kept between starts) and answers
with the journal.
An unknown type is answered with an error.

The world (tests/server/world/world.json): the demo account "orvek" /
"orvek123" with the characters "c1" (guerreiro) and "c2" (deus, "Divina"); spawn (10,10) on floor 7, a
24x24 meadow with a house (roof 1, door (18,19)); "npc-guia" (8,10),
"npc-mercador" (8,12) and "npc-caixas" (6,10); the passive rats "m1" (13,10) and "m2" (14,12), 20 hp,
back 30 s after they die; the boss "m3" (4,14), a "rei_rato" of 200 hp; the hatch (9,8) down to the 8x8 cellar
(8..15, 8..15) on floor 8, a room of the 24x24 map.
An attack on a monster within the basic attack's reach (BASIC_REACH: 4 cells for
the mage, priest, archer and god, else the cells beside) takes 10 hp at once
and every 1000 ms after;
a dead rat leaves a bag "b<n>" (reach 4, 15 gold, two "pocao_vida") for 120 s.
Interactions reach 3 tiles; skills cool down for their catalogue "cooldown" and
need its "mana" ("no_mana"); a living character out of battle (10 s after its
last blow or spell) regains health and mana every second (REGEN_MS).

Teaching the world a new key or action: add it to `Character.record` /
`World.view` (state) or a `do_<type>` method of `World` (action), its texts to
tests/server/world/*.json, run tools/make-world, and extend the tests in
tests/game/net/local_world_test.cpp and tests/server/local_world_test.py.
"""

import argparse
import base64
import fcntl
import gzip
import hashlib
import http.server
import json
import os
import random
import re
import secrets
import socket
import ssl
import struct
import sys
import threading
import time
from collections import deque

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import orvek_wire  # noqa: E402
except ImportError as missing:
    if missing.name != "msgpack":
        raise
    sys.stderr.write("local world: Python's msgpack module is missing; on Debian install it with\n"
                     "  sudo apt-get install python3-msgpack\n"
                     "and run the world with the system's Python (/usr/bin/python3).\n")
    sys.exit(1)

HERE = os.path.dirname(os.path.abspath(__file__))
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


class WorldLog:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
        self.file = os.fdopen(fd, "a", encoding="utf-8")

    def write(self, kind, **fields):
        entry = {"t": round(time.time(), 3), "kind": kind}
        entry.update(fields)
        with self.lock:
            self.file.write(json.dumps(entry, ensure_ascii=False) + "\n")
            self.file.flush()


class IssuedSecrets:
    """The secrets the world hands out, kept in one private file (see
    --record-secrets); rewritten whole, through a temporary file, on each one."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.issued = {"cookies": [], "csrf": [], "tickets": []}
        self.save()

    def add(self, kind, value):
        with self.lock:
            self.issued[kind].append(value)
            self.save()

    def save(self):
        orvek_wire.private_file(self.path + ".next", json.dumps(self.issued), "w")
        os.replace(self.path + ".next", self.path)


class NoRecord:
    def add(self, kind, value):
        pass


class StateKeeper:
    """Writes the world's kept state to its file when it changed: the whole
    file through a temporary one, flushed to the disk, then renamed over it,
    so that a stop at any moment leaves the old state or the new one."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.written = None

    def save(self, world):
        with world.lock:
            text = json.dumps(world.kept(), ensure_ascii=False, sort_keys=True)
        with self.lock:
            if text == self.written:
                return
            temporary = self.path + ".next"
            fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                f.write(text)
                f.flush()
                os.fsync(f.fileno())
            os.replace(temporary, self.path)
            folder = os.open(os.path.dirname(self.path) or ".", os.O_RDONLY)
            try:
                os.fsync(folder)
            finally:
                os.close(folder)
            self.written = text


# ---------------------------------------------------------------------------
# Keys


def keys(folder):
    """The keys step: makes what is missing, never replaces what exists. Runs
    under a lock on the folder, so that worlds started at once share one set."""
    os.makedirs(folder, mode=0o700, exist_ok=True)
    os.chmod(folder, 0o700)
    fd = os.open(os.path.join(folder, ".lock"), os.O_WRONLY | os.O_CREAT, 0o600)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX)
        make_keys(folder)
    finally:
        os.close(fd)


def make_keys(folder):
    key = os.path.join(folder, "update.key")
    if not os.path.exists(key):
        orvek_wire.openssl(folder, "genpkey", "-algorithm", "RSA", "-pkeyopt",
                           "rsa_keygen_bits:3072", "-out", "update.key")
        os.chmod(key, 0o600)
    public = os.path.join(folder, "update-key.txt")
    if not os.path.exists(public):
        der = orvek_wire.openssl(folder, "pkey", "-in", "update.key", "-pubout", "-outform", "DER")
        orvek_wire.private_file(public, base64.b64encode(der).decode("ascii") + "\n", "w")
    if not all(os.path.exists(os.path.join(folder, n)) for n in ("ca.pem", "server.pem",
                                                                 "server.key")):
        orvek_wire.make_certificates(folder, ca_name="Orvek Local World CA", days="3650")


def sign(folder, payload):
    return orvek_wire.openssl(folder, "dgst", "-sha256", "-sign", "update.key", data=payload)


# ---------------------------------------------------------------------------
# Content: the signed manifest and the pack


class Content:
    def __init__(self, folder):
        self.files = {}  # resource path -> bytes: everything under generated/game-assets
        assets = os.path.join(GENERATED, "game-assets")
        for top, folders, names in os.walk(assets):
            folders.sort()
            for name in sorted(names):
                path = os.path.join(top, name)
                with open(path, "rb") as f:
                    self.files["/" + os.path.relpath(path, GENERATED)] = f.read()
        terrain = next(p for p in sorted(self.files) if re.fullmatch(
            r"/game-assets/world/terrain-[0-9a-f]{32}\.ovt\.gz", p))
        self.terrain_key = terrain[len("/game-assets/world/terrain-"):-len(".ovt.gz")]
        self.terrain_raw = gzip.decompress(self.files[terrain])
        objects = {}
        entries = {}
        for path, data in self.files.items():
            sha = hashlib.sha256(data).hexdigest()
            objects[sha] = data
            entries[path] = {"sha256": sha, "size": len(data)}
            if path in PIXEL_RATIOS:
                entries[path]["pixelRatio"] = PIXEL_RATIOS[path]
        self.pack = b"".join(objects[sha] for sha in sorted(objects))
        self.pack_sha = hashlib.sha256(self.pack).hexdigest()
        digest = hashlib.sha256(json.dumps(entries, sort_keys=True).encode()).hexdigest()
        sequence = self.sequence(folder, digest)
        payload = {
            "schema": 1, "package": PACKAGE, "sequence": sequence, "files": entries,
            "packs": {"full": {"sha256": self.pack_sha, "size": len(self.pack)}},
            "windows": {"code": CLIENT_CODE, "version": CLIENT_VERSION, "size": len(RELEASE),
                        "sha256": hashlib.sha256(RELEASE).hexdigest()},
        }
        raw = json.dumps(payload, separators=(",", ":")).encode("utf-8")
        self.manifest = json.dumps({
            "payload": base64.b64encode(raw).decode("ascii"),
            "signature": base64.b64encode(sign(folder, raw)).decode("ascii"),
        }).encode("utf-8")

    @staticmethod
    def sequence(folder, digest):
        """The manifest's sequence: raised only when the content digest changes."""
        path = os.path.join(folder, "manifest-sequence.json")
        try:
            record = load_json(path)
        except (OSError, ValueError):
            record = {"digest": "", "sequence": 0}
        if record.get("digest") != digest:
            record = {"digest": digest, "sequence": int(record.get("sequence", 0)) + 1}
            orvek_wire.private_file(path, json.dumps(record), "w")
        return record["sequence"]


def parse_terrain(raw):
    """{(floor, x, y): (navigable, blocked, door, roof)} from an "OVT1" file."""
    if raw[:4] != b"OVT1" or raw[4] != 8:
        raise ValueError("not a terrain file")
    pos = 6
    for _ in range(raw[5]):
        pos += 1 + raw[pos]
    pos += 1 + raw[pos]
    (count,) = struct.unpack_from("<i", raw, pos)
    pos += 4
    cells = {}
    for i in range(count):
        key, offset, _size = struct.unpack_from("<iii", raw, pos + 12 * i)
        key &= 0xFFFFFFFF
        floor, cy, cx = key >> 24, (key >> 12) & 0xFFF, key & 0xFFF
        nav, block, door = struct.unpack_from("<QQQ", raw, offset)
        roofs = {}
        for r in range(raw[offset + 24]):
            cell, roof = struct.unpack_from("<Bi", raw, offset + 25 + 5 * r)
            roofs[cell] = roof
        for c in range(64):
            if nav >> c & 1:
                cells[(floor, cx * 8 + c % 8, cy * 8 + c // 8)] = (
                    True, bool(block >> c & 1), bool(door >> c & 1), roofs.get(c, 0))
    return cells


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


class Character:
    def __init__(self, cid, account, name, class_id, sex, wardrobe, spawn):
        self.id = cid
        self.account = account
        self.name = name
        self.class_id = class_id
        self.sex = sex
        self.wardrobe = wardrobe
        self.x, self.y, self.floor = spawn["x"], spawn["y"], spawn["floor"]
        self.prev = (self.x, self.y)
        self.next = (self.x, self.y)
        self.move_sequence = 0
        self.move_started = now_ms() - STEP_MS
        self.direction = "S"
        self.hp, self.max_hp, self.mp, self.max_mp = 70, 100, 40, 40
        # The language of the player's last action ("language"), in which
        # the world writes its own texts for the character.
        self.language = "pt-BR"
        self.gold = 0
        self.exp, self.next_level_exp = 40, 100
        self.chase_mode, self.pvp = False, False
        # Whether chase mode walks after the target now: from an attack until
        # the player walks on its own.
        self.chasing = False
        self.name_change_required = False
        self.inventory = []  # rows {"id", "quantity", ...}
        self.equipment = {"bag": MAIN_BAG}  # slot -> worn row id
        self.cooldowns = {}  # skill id -> world time (s)
        self.skill_points = 2
        self.skill_ranks = {}  # skill id -> rank above 1
        self.god_slots = []  # the god class's five chosen skill ids
        self.target = ""
        self.last_hit = -10000.0
        self.hits = 0
        self.level = 1
        self.battle_until = 0.0  # world time (s) until which the character is in battle
        self.regen_at = None  # when (now_ms) its next second of regeneration falls
        self.vip = set()  # character keys on the friends list
        self.met = set()  # ids of the other characters it has had in view
        # Letters, newest first, and the nonces of the letters sent.
        self.mail = {"inbox": [], "sent": [], "nonces": []}
        self.team = ""  # the party's id; empty outside one
        self.invites = []  # ids of the characters whose party invitations wait, oldest first
        # When each invitation runs out (world seconds); one without an end
        # (a new character's from world.json) waits until it is answered.
        self.invite_until = {}
        self.pass_claimed = []  # ids of the season pass rewards taken
        # The skin boxes: the OD balance in millionths, the ticket of the
        # offers last handed out and the lines about the boxes received.
        self.balance = 0
        self.box_ticket = ""
        self.boxes_received = []
        # The titles (World.add_character gives those of world.json).
        self.staff_group = 1
        self.origin_title = {"owned": False, "active": False,
                             "bonus": {"attack": 0, "drop": 0, "experience": 0}}
        self.path = deque()
        self.events = deque(maxlen=EVENT_LIMIT)
        # The community polls voted ({poll id: choice}) and events joined.
        self.community_votes = {}
        self.community_joined = set()
        # Hunting contracts: species id -> contract, species id -> stages
        # claimed, the hunting points and reputation, the last events.
        self.hunts = {"active": {}, "claimed": {}, "points": 0, "reputation": 0, "history": []}
        # The journal entry the player tracks ("" for none), and where the
        # conversation shown stands: (source, step), None before any.
        self.genesis_pinned = ""
        self.conversation = None
        # The guild war the character fights in (the "gvg" record), None
        # outside one, and when each tower of it last fired (slot -> ms).
        self.gvg = None
        self.gvg_fired = {}
        # The war's pings with their ends (ms, ping), when a cave move is due
        # and when the phase and the shield run out.
        self.gvg_pings = []
        self.gvg_cave_at = None
        self.gvg_ends_at = 0
        self.gvg_shield_ends_at = 0
        # When a character fallen in the war is reborn (ms), None while it lives.
        self.gvg_reborn_at = None
        # The gold kept at the bank and the ids of the blessings held.
        self.bank = 0
        self.blessings = []
        # The rows stored at the bank's depot, outermost first; None until
        # the character first sees a bank (World.depot_rows seeds them).
        self.depot = None

    # What a start of the world keeps of a character (see world-state.json).
    KEPT = ("name", "class_id", "sex", "wardrobe", "x", "y", "floor", "direction", "hp",
            "max_hp", "mp", "max_mp", "gold", "exp", "next_level_exp", "level", "chase_mode",
            "pvp", "name_change_required", "inventory", "skill_points", "skill_ranks", "hunts",
            "mail", "genesis_pinned", "equipment", "god_slots", "pass_claimed", "balance",
            "boxes_received", "bank", "blessings", "depot", "language", "community_votes")

    def kept(self):
        record = {"id": self.id, "account": self.account, "vip": sorted(self.vip),
                  "met": sorted(self.met),
                  "community_joined": sorted(self.community_joined)}
        for field in Character.KEPT:
            record[field] = getattr(self, field)
        return record

    @staticmethod
    def restored(record, spawn):
        c = Character(record["id"], record["account"], record["name"], record["class_id"],
                      record["sex"], record["wardrobe"], spawn)
        for field in Character.KEPT:
            if field in record:
                setattr(c, field, record[field])
        c.vip = set(record.get("vip", []))
        c.met = {m for m in record.get("met", []) if isinstance(m, str)}
        joined = record.get("community_joined", [])
        c.community_joined = {e for e in joined if isinstance(e, str)} \
            if isinstance(joined, list) else set()
        if not isinstance(c.community_votes, dict):
            c.community_votes = {}
        if c.language not in LANGUAGES:
            c.language = "pt-BR"
        c.prev = c.next = (c.x, c.y)
        # Files of older worlds kept "E" and "W".
        c.direction = {"E": "L", "W": "O"}.get(c.direction, c.direction)
        if c.direction not in ("N", "S", "L", "O"):
            c.direction = "S"
        return c

    def look(self):
        """The wardrobe as the world shows it: the chosen look when it is a whole
        one, else a body of the sheet picked by the character's id."""
        if whole_look(self.wardrobe):
            return dict(self.wardrobe)
        body = int(hashlib.sha256(self.id.encode()).hexdigest(), 16) % BODIES
        return {"character": body, "hue": 0, "saturation": 100, "brightness": 100}

    def pet_number(self):
        """Which of PET_NAMES the character's fox bears: characters made one
        after another ("c<n>") take the names in turn; others by their id."""
        if re.fullmatch(r"c\d+", self.id):
            return int(self.id[1:]) - 1
        return int(hashlib.sha256(self.id.encode()).hexdigest(), 16)

    def pet(self, world):
        """The fox that follows the character one cell behind; on arrival (no step
        yet on this floor) it stands on a free cell beside its owner, never on
        the owner's own cell when one is free, and owners side by side see
        their foxes on different sides."""
        x, y = self.prev
        number = self.pet_number()
        if (x, y) == (self.x, self.y):
            sides = ((-1, 0), (1, 0), (0, -1), (0, 1))
            sides = sides[number % 4:] + sides[:number % 4]
            x, y = next(((self.x + dx, self.y + dy) for dx, dy in sides
                         if world.walkable(self.floor, self.x + dx, self.y + dy)),
                        (self.x, self.y))
        return {"id": "pet-" + self.id, "kind": "pet", "card": "fox",
                "name": PET_NAMES[number % len(PET_NAMES)],
                "x": x, "y": y, "floor": self.floor, "idleMs": 800,
                "runMs": 400, "labelHeight": 1.0, "right": self.direction == "L"}

    def summary(self):
        return {"id": self.id, "name": self.name, "level": self.level, "classId": self.class_id,
                "sex": self.sex, "nameChangeRequired": self.name_change_required,
                "wardrobe": self.wardrobe}

    def cooldowns_left(self, now):
        """The seconds each running cooldown still has at world time `now`."""
        return {k: round(v - now, 3) for k, v in sorted(self.cooldowns.items()) if v > now}

    def record(self, world, walk_results):
        """The "player" object of a state."""
        figures = world.refigure(self)
        t = now_ms()
        elapsed = min(max(t - self.move_started, 0.0), float(STEP_MS))
        record = {
            "id": self.id, "characterId": self.id, "name": self.name, "classId": self.class_id,
            "level": self.level,
            "sex": self.sex, "x": self.x, "y": self.y, "prevX": self.prev[0],
            "prevY": self.prev[1], "nextX": self.next[0], "nextY": self.next[1],
            "floor": self.floor, "moveSequence": self.move_sequence,
            "moveElapsedMs": round(elapsed, 1),
            "moveStartedAt": round(self.move_started - world.epoch_ms, 1),
            "moveDurationMs": STEP_MS, "moving": elapsed < STEP_MS, "direction": self.direction,
            "walkResults": walk_results, "hp": self.hp, "maxHp": self.max_hp, "mp": self.mp,
            "maxMp": self.max_mp, "gold": self.gold, "exp": self.exp,
            "nextLevelExp": self.next_level_exp, "chaseMode": self.chase_mode, "pvp": self.pvp,
            "staffGroup": self.staff_group,
            "originTitle": dict(self.origin_title, bonus=dict(self.origin_title["bonus"])),
            "inventory": [world.figured(row) for row in self.inventory],
            "cooldownUntil": dict(self.cooldowns),
            "cooldowns": self.cooldowns_left((t - world.epoch_ms) / 1000.0),
            "target": self.target,
            "wardrobe": self.look(), "pet": self.pet(world),
            "protectionZone": world.protected(self), "battleUntil": self.battle_until,
            "skillPoints": self.skill_points, "skillRanks": dict(self.skill_ranks),
            "team": self.team,
            **({"godSlots": list(self.god_slots)} if self.class_id == GOD_CLASS else {}),
            # The character's sheet: its class's, with the figures worked
            # out for this character.
            **world.sheet(self),
            "derived": figures,
            "equipment": dict(self.equipment),
            "capacity": {"used": self.load(), "max": CAPACITY, "unlimited": False},
            "attack": figures["ATK"], "defense": figures["DEF"],
        }
        if self.gvg is not None:
            # The teams' names in the character's language.
            record["gvg"] = world.in_language(json.loads(json.dumps(self.gvg)), self.language)
            record["warStyle"] = {"rank": 3}
        return record

    def load(self):
        """The carried weight in hundredths: every row's "weight" times its
        quantity."""
        return int(round(sum(100 * row.get("weight", 0) * row.get("quantity", 0)
                             for row in self.inventory)))


class World:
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

    # The kept state ----------------------------------------------------------

    def kept(self):
        """The accounts and characters as world-state.json holds them."""
        return {"version": 1, "characterCounter": self.character_counter,
                "accounts": [dict(a) for a in self.accounts.values()],
                "characters": [c.kept() for c in self.characters.values()]}

    def restore(self, path):
        """Takes the accounts and characters of a kept state; false, with the file
        set aside, when it cannot be read."""
        if not os.path.exists(path):
            return False
        try:
            kept = load_json(path)
            accounts = {a["username"].lower(): dict(a) for a in kept["accounts"]}
            characters = {}
            for record in kept["characters"]:
                c = Character.restored(record, self.data["spawn"])
                self.outfit(c)
                # Rows kept by an older world gain the catalogue members they lack.
                for row in c.inventory:
                    item = self.items.get(row.get("baseId", row.get("id")), {})
                    for key in World.ROW_KEYS:
                        if key in item and key not in row:
                            row[key] = json.loads(json.dumps(item[key]))
                if c.account not in accounts or not self.walkable(c.floor, c.x, c.y):
                    c.x, c.y, c.floor = (self.data["spawn"][k] for k in ("x", "y", "floor"))
                    c.prev = c.next = (c.x, c.y)
                characters[c.id] = c
            counter = int(kept["characterCounter"])
        except (OSError, ValueError, KeyError, TypeError, AttributeError) as e:
            os.replace(path, path + ".unreadable")
            self.log.write("event", event="state.unreadable", error=type(e).__name__)
            return False
        self.accounts, self.characters = accounts, characters
        self.character_counter = max(counter, *(int(cid[1:]) for cid in characters
                                                if re.fullmatch(r"c\d+", cid)), 0)
        self.item_counter = max([self.item_counter] + [
            int(row["id"][1:]) for c in characters.values() for row in c.inventory
            if isinstance(row.get("id"), str) and re.fullmatch(r"i\d+", row["id"])])
        return True

    def npc_record(self, npc_id):
        return next(n for n in self.catalog["npcs"] if n["id"] == npc_id)

    def text(self, name, language="pt-BR", *args):
        """The world's text of the name in the language (pt-BR for one it does
        not write), with "%s"/"%d" filled by `args`."""
        entry = self.texts[name]
        text = entry.get(language if language in LANGUAGES else "pt-BR", entry["pt-BR"])
        return text % args if args else text

    def localized(self, value, language):
        """A copy of an event or a section with every Said as its text in the
        language."""
        if isinstance(value, Said):
            return self.text(value.name, language, *(self.localized(a, language)
                                                     for a in value.args))
        if isinstance(value, dict):
            return {k: self.localized(v, language) for k, v in value.items()}
        if isinstance(value, list):
            return [self.localized(v, language) for v in value]
        return value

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

    def spawn_monster(self, spawn):
        kind = self.kinds[spawn["monsterId"]]
        self.monsters[spawn["id"]] = {"spawn": spawn, "x": spawn["x"], "y": spawn["y"],
                                      "floor": spawn["floor"], "hp": kind["maxHp"],
                                      "maxHp": kind["maxHp"]}

    # Ground -----------------------------------------------------------------

    def occupied(self, floor, x, y, mover=None):
        if self.standing is not None:
            if (floor, x, y) in self.standing:
                return True
        elif any(n["floor"] == floor and (n["x"], n["y"]) == (x, y)
                 for n in self.npcs.values()) or \
                any(m["floor"] == floor and (m["x"], m["y"]) == (x, y)
                    for m in self.monsters.values()):
            return True
        return any(c is not mover and c.floor == floor and (c.x, c.y) == (x, y)
                   for c in (self.characters[cid] for cid in self.online))

    def walkable(self, floor, x, y, mover=None):
        cell = self.cells.get((floor, x, y))
        return cell is not None and not cell[1] and not self.occupied(floor, x, y, mover)

    def stair(self, floor, x, y):
        return next((s for s in self.data["stairs"]
                     if (s["floor"], s["x"], s["y"]) == (floor, x, y)), None)

    def route(self, c, goal):
        """The 4-way shortest path to `goal` (excluded: stairs on the way)."""
        return self.route_to(c, lambda cell: cell == goal)

    def route_beside(self, c, x, y, reach=1):
        """The 4-way shortest path to a cell within `reach` of (x, y), diagonals
        included, that is not a stair, within CHASE_TILES steps."""
        return self.route_to(c, lambda cell: max(abs(cell[0] - x), abs(cell[1] - y)) <= reach
                             and not self.stair(c.floor, *cell), CHASE_TILES)

    @staticmethod
    def basic_reach(c):
        """The cells the character's basic attack reaches."""
        return BASIC_REACH.get(c.class_id, 1)

    def route_to(self, c, arrived, reach=None):
        """The 4-way shortest path to the nearest cell where `arrived` holds,
        through at most 4096 cells within `reach` steps of the character (any
        when None), passing no stair on the way; None when there is none."""
        start = (c.x, c.y)
        seen = {start: None}
        queue = deque([start])
        end = None
        limit = 4096
        while queue and limit > 0:
            limit -= 1
            here = queue.popleft()
            if arrived(here):
                end = here
                break
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                there = (here[0] + dx, here[1] + dy)
                if there in seen or not self.walkable(c.floor, there[0], there[1], c):
                    continue
                if reach is not None and abs(there[0] - c.x) + abs(there[1] - c.y) > reach:
                    continue
                if not arrived(there) and self.stair(c.floor, *there):
                    continue
                seen[there] = here
                queue.append(there)
        if end is None:
            return None
        path = deque()
        while end != start:
            path.appendleft(end)
            end = seen[end]
        return path

    def chase(self, c):
        """With chase mode on, the character walks up to the monster it
        attacked, again whenever the monster has moved away from where its
        path ends, until the player walks on its own."""
        m = self.monsters.get(c.target)
        if m is None or m["floor"] != c.floor or c.hp <= 0 or self.war_locked(c):
            return
        end = c.path[-1] if c.path else (c.x, c.y)
        reach = self.basic_reach(c)
        if max(abs(m["x"] - end[0]), abs(m["y"] - end[1])) <= reach:
            return
        path = self.route_beside(c, m["x"], m["y"], reach)
        if path is not None:
            c.path = path
            c.next = path[0] if path else (c.x, c.y)

    def step(self, c, x, y):
        """Moves one tile (already checked); returns True on a floor change."""
        t = now_ms()
        # Compass names as the client reads them: "L" east, "O" west.
        c.direction = "L" if x > c.x else "O" if x < c.x else "S" if y > c.y else "N"
        c.prev = (c.x, c.y)
        c.x, c.y = x, y
        c.move_sequence += 1
        c.move_started = t
        stair = self.stair(c.floor, x, y)
        if stair:
            to = stair["to"]
            c.floor, c.x, c.y = to["floor"], to["x"], to["y"]
            c.prev = (c.x, c.y)
            c.path.clear()
            self.log.write("event", event="floor", character=c.id, floor=c.floor)
        c.next = c.path[0] if c.path else (c.x, c.y)
        if (c.floor, c.x, c.y) == TRAP and c.hp > 0:
            c.hp = 0
            c.path.clear()
            self.log.write("event", event="trap", character=c.id)
        return stair is not None

    def do_respawn(self, c, conn, a):
        """Back to life at the spawn with full health; a living character is
        refused, and so is one at war (the war brings it back by itself)."""
        if c.hp > 0 or c.gvg is not None:
            raise Failure("bad_request")
        spawn = self.data["spawn"]
        floor = c.floor
        c.hp = c.max_hp
        c.path.clear()
        c.x, c.y, c.floor = spawn["x"], spawn["y"], spawn["floor"]
        c.prev = c.next = (c.x, c.y)
        self.log.write("event", event="respawn", character=c.id)
        return {}, floor != c.floor

    # State ------------------------------------------------------------------

    def map_of(self, c):
        floor = self.data["floors"][str(c.floor)]
        cell = self.cells.get((c.floor, c.x, c.y))
        roofs = [cell[3]] if cell and cell[3] else []
        blocked = sorted([n["x"], n["y"]] for n in self.npcs.values() if n["floor"] == c.floor)
        doors = []
        house = self.data["house"]
        if c.floor == 7:
            doors.append([house["door"][0], house["door"][1], 1, 6, False])
        view = {"floor": c.floor, "bounds": {"x": 0, "y": 0, "width": floor["width"],
                                             "height": floor["height"]},
                "roofs": roofs, "blocked": blocked, "doors": doors}
        key = hashlib.sha256(json.dumps(view, sort_keys=True).encode()).hexdigest()[:12]
        return dict({"terrain": self.content.terrain_key, "terrainKey": "f%d-%s" % (c.floor, key)},
                    **view)

    def entities(self, c):
        # The cells the NPCs and monsters stand on, for the pets' places.
        self.standing = {(n["floor"], n["x"], n["y"]) for n in self.npcs.values()} | \
            {(m["floor"], m["x"], m["y"]) for m in self.monsters.values()}
        try:
            return self.entity_rows(c)
        finally:
            self.standing = None

    def entity_rows(self, c):
        rows = []
        for npc_id, n in self.npcs.items():
            if n["floor"] == c.floor:
                rows.append({"id": npc_id, "kind": "npc", "npcId": npc_id, "typeId": npc_id,
                             "name": n["name"],
                             "x": n["x"], "y": n["y"], "floor": n["floor"], "direction": "S"})
        for mid, m in self.monsters.items():
            if m["floor"] == c.floor:
                kind = m["spawn"]["monsterId"]
                row = {"id": mid, "kind": "monster", "monsterId": kind, "typeId": kind,
                       "level": self.kinds[kind].get("level", 1),
                       "name": self.kinds[kind]["name"], "x": m["x"], "y": m["y"],
                       "floor": m["floor"], "hp": m["hp"], "maxHp": m["maxHp"]}
                burn = m.get("burn")
                if burn and burn[1] > now_ms():
                    # Deadlines on the world's clock (the state's "time"); the
                    # client works out what is left.
                    row["statuses"] = [{"skillId": burn[0], "type": "Queimadura",
                                        "instanceId": "burn-" + mid,
                                        "expiresAt": round((burn[1] - self.epoch_ms) / 1000.0, 3),
                                        "duration": burn[2]}]
                rows.append(row)
        for mid, body in self.corpses.items():
            if body["floor"] == c.floor:
                rows.append({"id": "corpse-" + mid, "kind": "monster", "typeId": body["typeId"],
                             "x": body["x"], "y": body["y"], "floor": body["floor"], "hp": 0,
                             "maxHp": body["maxHp"], "state": "death"})
        for bid, b in self.bags.items():
            if b["floor"] == c.floor:
                rows.append({"id": bid, "kind": "loot", "x": b["x"], "y": b["y"],
                             "floor": b["floor"], "reach": 4, "gold": b["gold"],
                             "expiresIn": max(0, b["until"] - now_ms()) / 1000.0,
                             "items": [dict(i) for i in b["items"]]})
        for cid, other in self.characters.items():
            if cid != c.id and self.present(cid) and other.floor == c.floor:
                if cid not in self.scripted or not cid.startswith("rival-"):
                    c.met.add(cid)  # not the arena's rival: no one to write to
                self.refigure(other)
                rows.append({"id": "p-" + cid, "characterId": cid, "kind": "player",
                             "name": other.name, "level": other.level, "classId": other.class_id,
                             "sex": other.sex, "x": other.x, "y": other.y, "floor": other.floor,
                             "direction": other.direction, "hp": other.hp, "maxHp": other.max_hp,
                             "wardrobe": other.look(), "pet": other.pet(self),
                             "staffGroup": other.staff_group,
                             "originTitle": other.origin_title["active"]})
        for item in self.ground.values():
            if item["floor"] == c.floor:
                rows.append({"id": item["id"], "kind": "item", "x": item["x"], "y": item["y"],
                             "floor": item["floor"], "item": dict(item["item"])})
        for stair in self.data["stairs"]:
            if stair["floor"] == c.floor:
                rows.append({"id": "tp-%d-%d-%d" % (stair["x"], stair["y"], stair["floor"]),
                             "kind": "teleport", "x": stair["x"], "y": stair["y"],
                             "floor": stair["floor"]})
        return rows

    def fields(self, c):
        """The hazards on the ground of the character's floor: the trap."""
        floor, x, y = TRAP
        if c.floor != floor:
            return []
        return [{"id": "trap-%d-%d" % (x, y), "x": x, "y": y, "floor": floor,
                 "visual": TRAP_FIELD, "startsAt": 0}]

    def view(self, c, walk_results):
        seconds = (now_ms() - self.epoch_ms) / 1000.0
        zone = self.data["floors"][str(c.floor)]["zone"]
        day_time = round((0.35 + seconds / DAY_SECONDS) % 1.0, 5)
        state = {
            "time": round(seconds, 3),
            "daylight": {"dayTime": day_time, "phase": day_phase(day_time), "zone": zone},
            "map": self.map_of(c),
            "player": c.record(self, walk_results),
            "entities": self.entities(c),
            "combatEvents": self.combat_events(c),
            "nativeFields": self.fields(c), "magicWalls": [], "respawnWarnings": [],
            "events": [self.localized(e, c.language) for e in c.events],
            "effects": self.effects(c),
            "huntProgress": {sid: held["count"] for sid, held in c.hunts["active"].items()},
            "social": self.social(c),
        }
        if c.team in self.parties:
            state["partyStatus"] = self.party_status(c)
        state["party"] = {"members": self.party_status(c)["members"]
                          if c.team in self.parties else []}
        self.prune_invites(c)
        state["partyInvites"] = [
            dict({"id": "p-" + cid, "name": self.characters[cid].name},
                 **({"expiresAt": c.invite_until[cid]} if cid in c.invite_until else {}))
            for cid in c.invites if cid in self.characters]
        if c.id in self.trades:
            state["trade"] = self.trade_view(c)
        return state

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
        "classId", "level"}, characters first."""
        out = [{"id": o.id, "name": o.name, "classId": o.class_id, "level": o.level}
               for o in self.characters.values() if o.id != c.id]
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
                    rows.append({"key": key, "name": other["name"],
                                 "devizu": self.present(other["id"]),
                                 "classId": other["classId"], "level": other["level"]})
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

    def event(self, c, **fields):
        """Adds one event to the character's recent events."""
        self.event_counter += 1
        # "createdAt": when it happened, in seconds since 1970 (the events
        # log shows its time of day).
        event = {"id": "ev%d" % self.event_counter, "createdAt": round(time.time(), 3)}
        event.update(fields)
        c.events.append(event)
        self.log.write("event", event="game." + fields["type"], character=c.id,
                       id=event["id"], text=self.localized(event.get("text", ""), c.language))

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

    def effects(self, c):
        """The recent effects (potions drunk) on the character's floor."""
        t = now_ms()
        return [dict(e) for at, e in self.effect_log
                if t - at <= COMBAT_MS and e["floor"] == c.floor]

    def combat(self, floor, **event):
        """Records one combat event, stamped with the world clock."""
        self.event_counter += 1
        event.update({"id": "ce%d" % self.event_counter, "floor": floor,
                      "time": round((now_ms() - self.epoch_ms) / 1000.0, 3)})
        t = now_ms()
        self.combat_log = [(at, e) for at, e in self.combat_log if t - at <= COMBAT_MS]
        self.combat_log.append((t, event))

    def combat_events(self, c):
        """The recent combat events on the character's floor, with other
        characters named as their rows name them."""
        t = now_ms()

        def seen(who):
            return who if who == c.id or who not in self.characters else "p-" + who
        out = []
        for at, e in self.combat_log:
            if t - at > COMBAT_MS or e["floor"] != c.floor:
                continue
            e = dict(e)
            for key in ("sourceId", "targetId"):
                if key in e:
                    e[key] = seen(e[key])
            out.append(e)
        return out

    def entry(self, c):
        state = self.view(c, [])
        return {"state": state, "player": state["player"]}

    # Actions ----------------------------------------------------------------

    def act(self, c, conn, action):
        """Runs one action; returns (extra frame members, floor changed)."""
        self.asked_language(c, action)
        kind = action.get("type") if isinstance(action, dict) else None
        handler = getattr(self, "do_" + kind, None) if isinstance(kind, str) and \
            re.fullmatch(r"[a-zA-Z]+", kind) else None
        if handler is None:
            raise Failure("unknown_action")
        return handler(c, conn, action) or ({}, False)

    @staticmethod
    def asked_language(c, action):
        """Every action names the player's language: the world's texts follow it."""
        if isinstance(action, dict) and action.get("language") in LANGUAGES:
            c.language = action["language"]

    def do_walkStep(self, c, conn, a):
        dx, dy = a.get("dx"), a.get("dy")
        accepted = (isinstance(dx, int) and isinstance(dy, int) and abs(dx) + abs(dy) == 1
                    and a.get("fromX") == c.x and a.get("fromY") == c.y
                    and a.get("floor") == c.floor
                    and not self.war_locked(c) and c.hp > 0
                    and self.walkable(c.floor, c.x + dx, c.y + dy, c))
        changed = False
        if accepted:
            c.path.clear()
            # A step of the player's own leaves the chase until the next attack.
            c.chasing = False
            changed = self.step(c, c.x + dx, c.y + dy)
        conn.walk_results.append({"id": conn.current_id, "accepted": bool(accepted), "x": c.x,
                                  "y": c.y, "floor": c.floor})
        conn.note = {"accepted": bool(accepted), "x": c.x, "y": c.y, "floor": c.floor}
        return {}, changed

    def do_move(self, c, conn, a):
        x, y = a.get("x"), a.get("y")
        if not isinstance(x, int) or not isinstance(y, int) or self.war_locked(c) or c.hp <= 0:
            raise Failure("bad_request")
        path = self.route(c, (x, y))
        if path is None:
            raise Failure("no_path")
        c.chasing = False
        c.path = path
        c.next = path[0] if path else (c.x, c.y)

    def do_stop(self, c, conn, a):
        c.path.clear()
        c.target = ""

    def do_viewport(self, c, conn, a):
        conn.viewport = (a.get("columns"), a.get("rows"))

    def do_close(self, c, conn, a):
        pass

    def do_campfireOpen(self, c, conn, a):
        if not all(isinstance(a.get(k), int) for k in ("x", "y", "floor")):
            raise Failure("bad_request")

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

    # Server-laid-out windows ----------------------------------------------

    def laid_out(self, c, view):
        """The market or the wallet as a window layout: nodes in layout
        pixels, a landscape variant under "wide"."""
        if view == "wallet":
            return {"width": 480, "height": 260, "wide": {"width": 640, "height": 240},
                    "nodes": [
                        {"x": 0, "y": 0, "w": 480, "h": 260, "art": "panel",
                         "wide": {"x": 0, "y": 0, "w": 640, "h": 240}},
                        {"x": 20, "y": 20, "w": 440, "h": 40, "art": "heading",
                         "textKey": "menu.wallet", "text": "wallet"},
                        {"x": 20, "y": 80, "w": 440, "h": 60, "art": "well",
                         "number": c.gold, "text": "", "size": 24},
                        {"x": 20, "y": 160, "w": 200, "h": 60, "art": "back", "label": "back",
                         "action": {"type": "close"}}]}
        offers = [{"x": 20, "y": 80 + 70 * i, "w": 300, "h": 60, "art": "cell",
                   "text": name, "size": 18, "mark": "x%d" % count}
                  for i, (name, count) in enumerate((("Espada curta", 1), ("Poção", 5)))]
        return {"width": 640, "height": 400, "wide": {"width": 800, "height": 400},
                "nodes": [
                    {"x": 0, "y": 0, "w": 640, "h": 400, "art": "panel",
                     "wide": {"x": 0, "y": 0, "w": 800, "h": 400}},
                    {"x": 20, "y": 16, "w": 600, "h": 44, "art": "heading", "text": "Mercado",
                     "wide": {"x": 20, "y": 16, "w": 760, "h": 44}},
                    offers[0], offers[1],
                    {"x": 340, "y": 80, "w": 280, "h": 60, "art": "blue", "text": "Vender",
                     "wide": {"x": 340, "y": 80, "w": 440, "h": 60},
                     "action": {"type": "marketSell", "itemId": "i-sword", "input": "price",
                                "confirm": "Vender por este preço?"}},
                    {"x": 340, "y": 150, "w": 280, "h": 60, "art": "tab", "text": "Ver",
                     "action": {"type": "marketPick", "offerId": "o1"},
                     "double": {"type": "marketBuy", "offerId": "o1"}},
                    {"x": 340, "y": 220, "w": 280, "h": 60, "art": "tab-active",
                     "text": "Comprar tudo",
                     "action": {"type": "marketPick", "offerId": "o2"},
                     "hold": {"type": "marketBuy", "offerId": "o2", "all": True}},
                    {"x": 20, "y": 230, "w": 300, "h": 24, "color": 0x2E7D32, "fill": 0.6},
                    {"x": 20, "y": 320, "w": 140, "h": 60, "art": "back", "label": "Sair",
                     "close": True, "action": {"type": "marketLeave"}}]}

    def do_marketSell(self, c, conn, a):
        price = a.get("price")
        if not isinstance(a.get("itemId"), str) or not isinstance(price, int) \
                or isinstance(price, bool) or not 1 <= price <= 1000000000:
            raise Failure("bad_request")

    def do_marketPick(self, c, conn, a):
        if not isinstance(a.get("offerId"), str):
            raise Failure("bad_request")

    def do_marketBuy(self, c, conn, a):
        if not isinstance(a.get("offerId"), str):
            raise Failure("bad_request")

    def do_marketLeave(self, c, conn, a):
        pass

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
            # The recipient is told of the letter as it arrives.
            self.event(other, type="mail", text=Said("mail_new", c.name, subject),
                       feedback={"error": False})
        self.event(c, type="mail", text="Mensagem enviada para %s." % to["name"],
                   feedback={"error": False})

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

    def war_answer(self, c, answer):
        """What the herald's conversation does: "join" starts the war with
        the character on side 0, "watch" lets it watch one, "leave" ends its
        part in the war; a step without an answer does nothing."""
        if answer in ("join", "watch") and c.gvg is None:
            self.start_war(c, 0 if answer == "join" else -1)
        elif answer == "leave" and c.gvg is not None:
            self.log.write("event", event="gvg.leave", character=c.id, war=c.gvg["id"])
            c.gvg = None
            c.gvg_reborn_at = None
            c.target = ""

    def do_genesisJournal(self, c, conn, a):
        return self.journal(c, self.genesis_text(a)), False

    def do_genesisTrack(self, c, conn, a):
        language = self.genesis_text(a)
        if a["choice"] and a["choice"] not in [e["id"] for e in self.data["genesis"]["entries"]]:
            raise Failure("bad_request")
        c.genesis_pinned = a["choice"]
        return self.journal(c, language), False

    def do_guildPanel(self, c, conn, a):
        """The HUD's guild button: a character of this world is in no guild, so
        there is no panel to send, and the reply says why."""
        raise Failure("no_guild")

    def monster(self, c, target):
        m = self.monsters.get(target) if isinstance(target, str) else None
        if m is None or m["floor"] != c.floor:
            raise Failure("no_target")
        return m

    def present_player(self, c, target):
        """Another player present on the character's floor, named by its
        entity id ("p-" + id): a connected character or a scripted one."""
        cid = target[2:] if isinstance(target, str) and target.startswith("p-") else None
        other = self.characters.get(cid) if cid else None
        if other is None or cid == c.id or not self.present(cid) or other.floor != c.floor:
            raise Failure("no_target")
        return other

    def do_selectTarget(self, c, conn, a):
        """Marks a monster, or a present player (allied or not), as the target."""
        target = a.get("targetId")
        try:
            self.monster(c, target)
        except Failure:
            self.present_player(c, target)
        c.target = target

    def do_attack(self, c, conn, a):
        """Fights a monster, a structure of the guild war, or a living player
        outside the character's party."""
        if c.gvg is not None and self.structure(c, a.get("targetId")) is not None:
            s = self.structure(c, a.get("targetId"))
            if s["kind"] not in ("arrow", "cannon") or s["hp"] <= 0 or \
                    s["side"] == c.gvg["side"]:
                raise Failure("no_target")
            c.target = s["target"]
            self.siege(c)
            return
        target = a.get("targetId")
        if isinstance(target, str) and target.startswith("p-"):
            other = self.present_player(c, target)
            if other.hp <= 0 or (c.team and other.team == c.team):
                raise Failure("no_target")
        else:
            m = self.monster(c, target)
            if not c.chase_mode and \
                    max(abs(m["x"] - c.x), abs(m["y"] - c.y)) > self.basic_reach(c):
                # The fight waits for the character to stand within reach.
                self.event(c, type="combat", text=Said("too_far"), feedback={"error": True})
        c.target = target
        c.chasing = True
        self.fight(c)

    # The guild war ------------------------------------------------------------

    def start_war(self, c, side=0):
        """The war of the meadow, the character on side 0 against side 1, or
        watching it (side -1). The players on its floor are told."""
        self.war_counter += 1
        war = json.loads(json.dumps(self.data["war"]))
        war["id"] = "war-%d" % self.war_counter
        war["side"] = side
        for s in war["structures"]:
            s.setdefault("shot", 0)
            s.setdefault("build", 0)
            s["target"] = "gvg-%s-%d" % (war["id"], s["slot"])
        c.gvg = war
        c.gvg_fired = {}
        c.gvg_pings = []
        c.gvg_cave_at = None
        t = now_ms()
        c.gvg_ends_at = t + 1000 * war["left"]
        c.gvg_shield_ends_at = t + 1000 * war["shield"]
        c.gvg_reborn_at = None
        war["respawn"] = 0
        c.target = ""
        self.log.write("event", event="gvg.start", character=c.id, war=war["id"], side=side)
        if side >= 0:
            for cid in self.online:
                other = self.characters.get(cid)
                if other is not None and other is not c and other.floor == c.floor:
                    self.event(other, type="gvg", text=Said("war_started", c.name),
                               feedback={"error": False})

    def structure(self, c, target):
        """The structure of the character's war that a target id names."""
        if c.gvg is None or not isinstance(target, str):
            return None
        return next((s for s in c.gvg["structures"] if s["target"] == target), None)

    def siege(self, c):
        """One turn against the structure the character attacks, when one is
        due: 10 hp per 1000 ms; at 0 it is a ruin. False when the target is no
        structure."""
        s = self.structure(c, c.target)
        if s is None:
            return False
        if s["hp"] <= 0 or s["kind"] == "ruin":
            c.target = ""
            return True
        if now_ms() - c.last_hit < HIT_MS:
            return True
        c.last_hit = now_ms()
        s["hp"] = max(0, s["hp"] - 10)
        if s["hp"] == 0:
            s["kind"] = "ruin"
            c.target = ""
            self.log.write("event", event="gvg.ruin", character=c.id, slot=s["slot"])
            self.war_result(c)
        return True

    def war_result(self, c):
        """The fall of an enemy tower wins the war for side 0."""
        war = c.gvg
        if war["phase"] == "result":
            return
        war["phase"] = "result"
        war["winner"] = 0
        war["medals"] = 12
        war["highlights"] = [c.name]
        war["teams"][1]["towers"] = max(0, war["teams"][1]["towers"] - 1)
        war["teams"][0]["score"] += 100
        c.gvg_ends_at = now_ms() + 1000 * RESULT_S

    def war_locked(self, c):
        """The war holds the character in place: its rebirth countdown runs."""
        return c.gvg is not None and c.gvg.get("respawn", 0) > 0

    def war_death(self, c, t):
        """A character at war does not wait for a "respawn": it falls, counts
        down "respawn" in its record while held in place, and is reborn where
        it fell with full health and a fresh shield."""
        war = c.gvg
        if c.hp <= 0 and c.gvg_reborn_at is None:
            c.gvg_reborn_at = t + 1000 * WAR_RESPAWN_S
            c.path.clear()
            c.next = (c.x, c.y)
            c.target = ""
            enemy = war["teams"][1 - war["side"]] if 0 <= war["side"] <= 1 else None
            if enemy is not None:
                enemy["kills"] = enemy.get("kills", 0) + 1
            self.log.write("event", event="gvg.fallen", character=c.id, war=war["id"])
        if c.gvg_reborn_at is not None and t >= c.gvg_reborn_at:
            c.gvg_reborn_at = None
            c.hp = c.max_hp
            c.gvg_shield_ends_at = t + 1000 * self.data["war"]["shield"]
            self.log.write("event", event="gvg.reborn", character=c.id, war=war["id"])
        war["respawn"] = 0 if c.gvg_reborn_at is None else \
            max(1, int(-(-(c.gvg_reborn_at - t) // 1000)))

    def war_clock(self, c):
        """The war's countdowns, a fallen character's rebirth, cave move and
        pings; the war ends when its time runs out."""
        t = now_ms()
        war = c.gvg
        self.war_death(c, t)
        war["left"] = max(0, int(-(-(c.gvg_ends_at - t) // 1000)))
        war["shield"] = max(0, int(-(-(c.gvg_shield_ends_at - t) // 1000)))
        if c.gvg_cave_at is not None and t >= c.gvg_cave_at:
            c.gvg_cave_at = None
            war["inCave"] = not war.get("inCave", False)
        kept = [(until, p) for until, p in c.gvg_pings if until > t]
        if len(kept) != len(c.gvg_pings):
            c.gvg_pings = kept
            war["pings"] = [p for _, p in kept]
        if war["left"] <= 0:
            self.log.write("event", event="gvg.end", character=c.id, war=war["id"])
            c.gvg = None
            # One still fallen when the war ends is dead as anywhere else.
            c.gvg_reborn_at = None

    def towers(self, c):
        """The enemy towers that stand fire at the character every 1500 ms."""
        t = now_ms()
        for s in c.gvg["structures"]:
            if s["side"] == c.gvg["side"] or s["kind"] not in ("arrow", "cannon") or \
                    s["hp"] <= 0 or s.get("build", 0) > 0:
                continue
            if t - c.gvg_fired.get(s["slot"], t - TOWER_MS) >= TOWER_MS:
                c.gvg_fired[s["slot"]] = t
                s["shot"] += 1
                s["tx"], s["ty"] = c.x, c.y

    def do_gvg(self, c, conn, a):
        """The war menu (the master and the portal), answered with the
        herald's conversation, and a structure's inspection, answered with a
        notice."""
        if c.gvg is None:
            raise Failure("bad_request")
        op = a.get("op")
        if op == "cave":
            if c.gvg_cave_at is None:
                c.gvg_cave_at = now_ms() + CAVE_MS
            return
        if op == "ping":
            kind, x, y = a.get("kind"), a.get("x"), a.get("y")
            if not all(isinstance(v, int) and not isinstance(v, bool) for v in (kind, x, y)) or \
                    not 0 <= kind <= 4:
                raise Failure("bad_request")
            ping = {"x": x, "y": y, "kind": kind}
            c.gvg_pings = (c.gvg_pings + [(now_ms() + PING_MS, ping)])[-8:]
            c.gvg["pings"] = [p for _, p in c.gvg_pings]
            return
        if op == "stats":
            return
        if op == "exit":
            if c.gvg["side"] >= 0:
                raise Failure("bad_request")
            c.gvg = None
            return
        if op == "menu":
            # The war's menu is the herald's: stay, or leave the war.
            return self.conversation(c, "npc-guerra", "menu", c.language), False
        slot = a.get("slot")
        if op == "inspect" and isinstance(slot, int) and not isinstance(slot, bool) and \
                any(s["slot"] == slot for s in c.gvg["structures"]):
            self.event(c, type="gvg", text=Said("gvg_inspect"), feedback={"error": False})
            return
        raise Failure("bad_request")

    def do_cancelAttack(self, c, conn, a):
        c.target = ""

    def player_target(self, c, target):
        """The online character another player's entity id ("p-" + id) names
        on the same floor."""
        cid = target[2:] if isinstance(target, str) and target.startswith("p-") else None
        other = self.characters.get(cid) if cid else None
        if other is None or cid == c.id or not self.present(cid) or other.floor != c.floor:
            raise Failure("no_target")
        return other

    # Parties ----------------------------------------------------------------

    SHARED = {"active": True, "bonusPercent": 10, "minLevel": 1, "maxLevel": 20}

    def kill_exp(self, c, kind_id):
        """The experience of a kill: the kind's "xp" (KILL_EXP for a kind
        without one), with the party's shared bonus while the character is in
        a party and its level lies in the shared range."""
        xp = self.kinds.get(kind_id, {}).get("xp", KILL_EXP)
        xp = max(0, int(xp)) if isinstance(xp, (int, float)) and not isinstance(xp, bool) \
            else KILL_EXP
        shared = World.SHARED
        if c.team in self.parties and len(self.parties[c.team]) > 1 and shared["active"] and \
                shared["minLevel"] <= c.level <= shared["maxLevel"]:
            xp = xp * (100 + shared["bonusPercent"]) // 100
        return xp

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

    def world_seconds(self):
        return (now_ms() - self.epoch_ms) / 1000.0

    def do_partyInvite(self, c, conn, a):
        """Invites another player into the character's party: the invitation
        waits for that player's answer (a scripted player's comes a second
        later); inviting the one whose invitation waits answers it."""
        other = self.player_target(c, a.get("targetId"))
        if c.team and other.team == c.team:
            raise Failure("party_member")  # already one party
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
        leaving the party the character was in."""
        self.prune_invites(c)
        if not c.invites:
            raise Failure("bad_request")
        inviter = self.characters[c.invites[0]]
        for cid in list(c.invites):
            self.drop_invite(c, cid)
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

    def do_tradeRequest(self, c, conn, a):
        """Asks another player to trade: a scripted one opens the trade a
        second later; a real one sees the invitation and answers it. Asking
        the one whose invitation waits accepts it."""
        other = self.player_target(c, a.get("targetId"))
        self.log.write("event", event="trade.request", by=c.id, to=other.id)
        t = self.trades.get(c.id)
        if t is not None and t["state"] == "asked" and t["by"] == other.id:
            self.open_trade(t)
            return
        if t is not None or other.id in self.trades:
            raise Failure("busy")
        if other.id in self.scripted:
            # A scripted player answers a second after the request.
            self.start_trade(c, other, "waiting", now_ms() + TRADE_OPEN_MS)
        else:
            self.start_trade(c, other, "waiting")

    # Trade ------------------------------------------------------------------

    def start_trade(self, c, partner, state, opens_at=None):
        """A trade of `c` with `partner` in the phase `c` sees: "waiting" (c
        asked), "invited" (the partner asked) or "open". Both sides that are
        real players hold it; a scripted partner holds none of her own."""
        self.trade_counter += 1
        asker, asked = (partner, c) if state == "invited" else (c, partner)
        t = {"id": "t%d" % self.trade_counter, "state": "open" if state == "open" else "asked",
             "by": asker.id, "to": asked.id, "opensAt": opens_at, "confirmAt": None,
             "scripted": partner.id if partner.id in self.scripted else None,
             "sides": {cid: {"items": [], "gold": 0, "confirmed": False}
                       for cid in (c.id, partner.id)}}
        for cid in (c.id, partner.id):
            if cid not in self.scripted:
                self.trades[cid] = t
        self.log.write("event", event="trade.start", character=c.id, partner=partner.id,
                       state=state)

    def open_trade(self, t):
        """Both boards open; a scripted partner puts everything she may offer
        on the table (what the same rules let any side offer: not her worn
        bag)."""
        t["state"] = "open"
        t["opensAt"] = None
        if t["scripted"] is not None:
            partner = self.characters[t["scripted"]]
            t["sides"][partner.id] = {
                "items": [{"id": r["id"], "quantity": r["quantity"]}
                          for r in self.offerable_rows(partner).values()
                          if not r.get("disposalLocked")][:20],
                "gold": partner.gold, "confirmed": False}
            t["confirmAt"] = now_ms() + TRADE_CONFIRM_MS

    @staticmethod
    def partner_of(c, t):
        return t["to"] if t["by"] == c.id else t["by"]

    def trade_view(self, c):
        """The "trade" section: each side's lines with the item's own members."""
        t = self.trades[c.id]
        partner = self.characters[self.partner_of(c, t)]

        def side(s, owner):
            rows = {r["id"]: r for r in owner.inventory}
            items = []
            for line in s["items"]:
                row = dict(rows.get(line["id"], {"id": line["id"]}))
                row["quantity"] = line["quantity"]
                items.append(row)
            return {"items": items, "gold": s["gold"], "confirmed": s["confirmed"]}
        state = t["state"]
        if state == "asked":
            state = "waiting" if t["by"] == c.id else "invited"
        return {"id": t["id"], "state": state, "partner": {"name": partner.name},
                "mine": side(t["sides"][c.id], c),
                "theirs": side(t["sides"][partner.id], partner)}

    def open_trade_of(self, c):
        t = self.trades.get(c.id)
        if t is None or t["state"] != "open":
            raise Failure("bad_request")
        return t

    def checked_offer(self, c, a):
        """The offer as the client's check reads it: at most 20 lines of
        offerable items, each id once, each quantity from 1 to the owned one,
        gold from 0 to the character's."""
        items, gold = a.get("items", []), a.get("gold", 0)
        if not isinstance(items, list) or len(items) > 20 or not isinstance(gold, int) or \
                isinstance(gold, bool) or not 0 <= gold <= c.gold:
            raise Failure("bad_request")
        offerable = self.offerable_rows(c)
        lines, seen = [], set()
        for line in items:
            if not isinstance(line, dict):
                raise Failure("bad_request")
            iid, quantity = line.get("id"), line.get("quantity")
            if offerable.get(iid, {}).get("disposalLocked"):
                raise Failure("disposal_locked")
            if iid not in offerable or iid in seen or not isinstance(quantity, int) or \
                    isinstance(quantity, bool) or not 1 <= quantity <= offerable[iid]["quantity"]:
                raise Failure("bad_request")
            seen.add(iid)
            lines.append({"id": iid, "quantity": quantity})
        return lines, gold

    @staticmethod
    def offerable_rows(owner):
        """The rows a side may put in a trade, by id: unequipped, unbound, not
        market-only, held."""
        return {r["id"]: r for r in owner.inventory
                if not r.get("equipped") and not r.get("bound") and
                not r.get("marketOnly") and r.get("quantity", 0) > 0}

    def do_tradeOffer(self, c, conn, a):
        t = self.open_trade_of(c)
        lines, gold = self.checked_offer(c, a)
        t["sides"][c.id] = {"items": lines, "gold": gold, "confirmed": False}
        t["sides"][self.partner_of(c, t)]["confirmed"] = False
        if t["scripted"] is not None:
            # She looks at the new offer before she confirms again.
            t["confirmAt"] = now_ms() + TRADE_CONFIRM_MS

    def do_tradeConfirm(self, c, conn, a):
        """The character's confirmation; with the partner's standing, the
        second one, the goods change hands at once."""
        t = self.open_trade_of(c)
        t["sides"][c.id]["confirmed"] = True
        if t["sides"][self.partner_of(c, t)]["confirmed"]:
            self.swap(c, t)

    def do_tradeAccept(self, c, conn, a):
        t = self.trades.get(c.id)
        if t is None or t["state"] != "asked" or t["to"] != c.id:
            raise Failure("bad_request")
        self.open_trade(t)

    def end_trade(self, c, why):
        """Ends the character's trade with nothing handed over; a real
        partner is told why, with the character's name."""
        t = self.trades.pop(c.id, None)
        if t is None:
            raise Failure("bad_request")
        partner = self.characters[self.partner_of(c, t)]
        if self.trades.get(partner.id) is t:
            del self.trades[partner.id]
            if why in ("cancel", "decline", "gone"):
                # A notice in the player's words (an error's would be read
                # as a refusal the client knows, which no name fills).
                self.event(partner, type="trade", text=Said(
                    "trade_declined" if why == "decline" else "trade_cancelled", c.name),
                    feedback={"error": False})
        self.log.write("event", event="trade.end", character=c.id, trade=t["id"], reason=why)

    def do_tradeCancel(self, c, conn, a):
        self.end_trade(c, "cancel")

    def do_tradeDecline(self, c, conn, a):
        self.end_trade(c, "decline")

    def swap(self, c, t):
        """Both confirmed: the goods change hands and the trade ends; the log's
        "trade.swap" tells what each side handed over (base ids and
        quantities, and gold). A side that no longer holds its offer hands
        nothing over: both confirmations are cleared and the trade stays."""
        partner = self.characters[self.partner_of(c, t)]
        for owner in (c, partner):
            side = t["sides"][owner.id]
            rows = self.offerable_rows(owner)
            if side["gold"] > owner.gold or any(
                    rows.get(line["id"], {}).get("quantity", 0) < line["quantity"]
                    for line in side["items"]):
                for s in t["sides"].values():
                    s["confirmed"] = False
                raise Failure("no_item")

        def give(source, target, side):
            handed = {"items": [], "gold": 0}
            for line in side["items"]:
                row = next(r for r in source.inventory if r["id"] == line["id"])
                whole = row["quantity"] == line["quantity"]
                row["quantity"] -= line["quantity"]
                if whole:
                    source.inventory.remove(row)
                base = row.get("baseId", row["id"])
                handed["items"].append({"id": line["id"], "baseId": base,
                                        "quantity": line["quantity"]})
                if target.id in self.scripted:
                    held = next((r for r in target.inventory if r.get("baseId") == base), None)
                    if held is not None:
                        held["quantity"] += line["quantity"]
                    else:
                        target.inventory.append(self.item_row(base, line["quantity"]))
                elif row.get("stackable") or self.items.get(base, {}).get("stackable"):
                    self.take_item(target, base, line["quantity"])
                else:
                    # A row that does not stack moves as it is (its upgrades
                    # with it), under an id of its own in the new bag.
                    self.item_counter += 1
                    moved = {k: v for k, v in row.items() if k not in ("container", "index")}
                    moved.update(id="i%d" % self.item_counter, quantity=line["quantity"])
                    self.stow(target, moved)
                    target.inventory.append(moved)
            source.gold -= side["gold"]
            target.gold += side["gold"]
            handed["gold"] = side["gold"]
            return handed
        gave = give(c, partner, t["sides"][c.id])
        took = give(partner, c, t["sides"][partner.id])
        self.log.write("event", event="trade.swap", character=c.id, partner=partner.id,
                       trade=t["id"], gave=gave, took=took)
        # The notice of the swap shows each real side what it received.
        for owner, received in ((c, took), (partner, gave)):
            if owner.id in self.scripted:
                continue
            self.event(owner, type="trade", text=Said("trade_done"), feedback={
                "error": False, "itemReceipt": self.receipt(
                    Said("trade_title"),
                    [(i["baseId"], i["quantity"]) for i in received["items"]],
                    received["gold"])})
        self.end_trade(c, "done")

    def trade_clock(self, t_ms):
        for cid, t in list(self.trades.items()):
            if self.trades.get(cid) is not t or t["scripted"] is None:
                continue
            c = self.characters[cid]
            if t["opensAt"] is not None and t_ms >= t["opensAt"]:
                self.open_trade(t)
            if t["state"] == "open" and t["confirmAt"] is not None and t_ms >= t["confirmAt"]:
                # She confirms the table as it stands; when the character
                # had confirmed it already, hers is the second confirmation.
                t["confirmAt"] = None
                t["sides"][t["scripted"]]["confirmed"] = True
                if t["sides"][cid]["confirmed"]:
                    try:
                        self.swap(c, t)
                    except Failure:
                        pass  # an offer no longer held: both confirm again

    def do_vipAdd(self, c, conn, a):
        key = a.get("key")
        if not isinstance(key, str) or not key or len(key) > 80:
            raise Failure("bad_request")
        c.vip.add(key)

    def do_vipRemove(self, c, conn, a):
        c.vip.discard(a.get("key"))

    def protected(self, c):
        """The house is the protection zone."""
        h = self.data["house"]
        return (c.floor == 7 and h["left"] <= c.x <= h["right"]
                and h["top"] <= c.y <= h["bottom"])

    def do_chaseMode(self, c, conn, a):
        c.chase_mode = a.get("enabled") is True

    def do_pvp(self, c, conn, a):
        c.pvp = a.get("enabled") is True
        self.event(c, type="info", text=PVP_ON if c.pvp else PVP_OFF, feedback={"error": False})

    def fight(self, c):
        """One combat turn when one is due: 10 hp per 1000 ms to a target within
        the basic attack's reach."""
        if self.siege(c):
            return
        if c.target.startswith("p-"):
            # Players are marked, never hurt, in this world; the rival of a
            # running duel is fought.
            rival = self.duel_rival(c)
            if rival is not None and c.target == "p-" + rival.id and rival.hp > 0 and \
                    rival.floor == c.floor and now_ms() - c.last_hit >= HIT_MS and \
                    max(abs(rival.x - c.x), abs(rival.y - c.y)) <= self.basic_reach(c):
                c.last_hit = now_ms()
                c.battle_until = round((c.last_hit - self.epoch_ms) / 1000.0 + 10, 3)
                dealt = min(ARENA_HIT, rival.hp)
                rival.hp -= dealt
                self.combat(c.floor, type="damage", sourceId=c.id, targetId=rival.id,
                            x=rival.x, y=rival.y, amount=dealt, element="physical",
                            skillId="$basic:%s:%s" % (c.class_id, BASIC_FORM.get(
                                c.class_id, "physical:melee")))
            return
        m = self.monsters.get(c.target)
        if m is None or m["floor"] != c.floor:
            # A selected player stays the target; a monster that is gone does not.
            if m is None and not (isinstance(c.target, str) and c.target.startswith("p-")):
                c.target = ""
            return
        if max(abs(m["x"] - c.x), abs(m["y"] - c.y)) > self.basic_reach(c) or \
                now_ms() - c.last_hit < HIT_MS:
            return
        c.last_hit = now_ms()
        c.battle_until = round((c.last_hit - self.epoch_ms) / 1000.0 + 10, 3)
        self.hurt(c, c.target, 10)

    def hurt(self, c, mid, damage, skill=None):
        m = self.monsters[mid]
        c.hits += 1
        event = {"type": "damage", "sourceId": c.id, "targetId": mid, "x": m["x"], "y": m["y"],
                 "skillId": skill["id"] if skill else "$basic:%s:%s" % (
                     c.class_id, BASIC_FORM.get(c.class_id, "physical:melee")),
                 "element": skill.get("element", "physical") if skill else "physical"}
        if c.hits % 4 == 0:
            bonus = damage // 2
            damage += bonus
            event.update({"critical": True, "criticalBonusDamage": bonus})
        dealt = min(damage, m["hp"])
        event["amount"] = dealt
        if event.get("criticalBonusDamage", 0) > dealt:
            event["criticalBonusDamage"] = dealt
        self.combat(m["floor"], **event)
        if skill and skill.get("burn"):
            m["burn"] = (skill["id"], now_ms() + skill["burn"] * 1000, skill["burn"])
        m["hp"] = max(0, m["hp"] - damage)
        if m["hp"] > 0:
            return
        gained = self.kill_exp(c, m["spawn"]["monsterId"])
        self.combat(m["floor"], type="experience", amount=gained, x=m["x"], y=m["y"])
        # The server writes its event texts in Portuguese.
        name = self.kinds.get(m["spawn"]["monsterId"], {}).get("name", {})
        name = name.get("pt-BR", m["spawn"]["monsterId"]) if isinstance(name, dict) else str(name)
        self.event(c, type="loot", feedback={"error": False},
                   text="%s derrotado: +%d EXP." % (name, gained))
        c.exp += gained
        while c.next_level_exp > 0 and c.exp >= c.next_level_exp:
            c.exp -= c.next_level_exp
            c.level += 1
            self.combat(c.floor, type="level_up", targetId=c.id, effectId=c.id, x=c.x, y=c.y)
        del self.monsters[mid]
        self.corpses[mid] = {"x": m["x"], "y": m["y"], "floor": m["floor"], "maxHp": m["maxHp"],
                             "typeId": m["spawn"]["monsterId"], "until": now_ms() + CORPSE_MS}
        for other in self.characters.values():
            if other.target == mid:
                other.target = ""
        held = c.hunts["active"].get(m["spawn"]["monsterId"])
        if held is not None:
            held["count"] += 1
        kind = self.kinds[m["spawn"]["monsterId"]]
        self.bag_counter += 1
        bid = "b%d" % self.bag_counter
        self.bags[bid] = {"x": m["x"], "y": m["y"], "floor": m["floor"], "gold": kind["gold"],
                          "items": [self.item_row(i["id"], i["quantity"]) for i in kind["loot"]],
                          "until": now_ms() + int(1000 * self.bag_lives.get(mid, 120))}
        self.respawns.append((now_ms() + 30000, m["spawn"]))
        self.log.write("event", event="monster.died", monster=mid, bag=bid, by=c.id)

    # The catalogue members an owned row carries ("stackable": the client
    # edits a quantity of such a row, as the trade window's offer does;
    # "description", "specialEffect" and "price": what the item card reads,
    # the price in its four coins; "group" and "itemType": the kind its type
    # line names; "weaponType", "range" and the stats: the card's rows, and
    # the equipment effects and skill levels a worn item brings).
    ROW_KEYS = ("name", "kind", "group", "itemType", "slot", "weaponType", "icon", "rarity",
                "requiredLevel", "classes", "attack", "defense", "range", "magicLevel",
                "magicDamage", "distance", "shieldSkill", "hpRegen", "weight", "price",
                "stackable", "description", "specialEffect", "use", "amount")

    def item_row(self, base, quantity, item_id=None):
        """A new instance of a catalogue item: its own "id" ("i<n>" unless one
        is given), the catalogue's in "baseId", and the catalogue members an
        owned row carries."""
        item = self.items[base]
        if item_id is None:
            self.item_counter += 1
            item_id = "i%d" % self.item_counter
        row = {"id": item_id, "baseId": base, "quantity": quantity}
        for key in World.ROW_KEYS:
            if key in item:
                row[key] = json.loads(json.dumps(item[key]))
        return row

    # The character's figures -------------------------------------------------
    # Worked out once from the level, the attributes (world.json "classes":
    # each class's own) and the worn items, and sent
    # in every member that shows them: "maxHp" and "maxMp" (the HUD's meters,
    # the party), "attack" and "defense" (the inventory), "derived" (the
    # character board). A worn row counts with its upgrades.

    ENHANCED = ("attack", "defense")

    def figured(self, row):
        """A copy of an owned row as a state shows it: "attack" and "defense"
        of its catalogue item, each raised by one per level of its
        "enhancement"."""
        out = dict(row)
        item = self.items.get(row.get("baseId", row.get("id")), {})
        enhancement = row.get("enhancement", 0)
        enhancement = enhancement if isinstance(enhancement, int) and \
            not isinstance(enhancement, bool) and enhancement > 0 else 0
        for key in World.ENHANCED:
            if isinstance(item.get(key), (int, float)) and not isinstance(item.get(key), bool):
                out[key] = item[key] + enhancement
        return out

    # The equipment effects the sheet may list, in the order the board shows
    # them, and the item stat that raises each trained skill.
    EFFECTS = ("thorns", "leech", "omniResist", "physicalDamage", "fireDamage", "iceDamage",
               "energyDamage", "poisonDamage", "deathDamage", "holyDamage", "magicDamage",
               "healingBonus", "hpRegen", "manaRegen", "potionBonus", "nourishmentBonus",
               "currencyFind")
    SKILL_STATS = (("melee", "melee"), ("magic", "magicLevel"), ("distance", "distance"),
                   ("shield", "shieldSkill"))
    BONUSES = ("strength", "intelligence", "dexterity", "agility", "vitality", "wisdom")
    # The sheet of a class that world.json does not describe.
    PLAIN_CLASS = {"primary": {k: 12 for k in ("FOR", "INT", "DES", "AGI", "VIT", "SAB")},
                   "classBonuses": {}, "trainedSkills": {"melee": 10, "magic": 0, "distance": 10,
                                                         "shield": 10},
                   "weapon": {"id": "espada-1", "item": "espada_curta"}}

    def class_sheet(self, c):
        """The world.json "classes" entry of the character's class: where a
        level-1 character of it starts."""
        return self.data["classes"].get(c.class_id) or World.PLAIN_CLASS

    def gear(self, c, key):
        """The sum of a stat over the character's worn items (not the bag):
        "attack" and "defense" with their upgrades, others as the catalogue
        gives them."""
        worn = set(v for k, v in c.equipment.items() if k != "bag")
        total = 0
        for row in c.inventory:
            if row["id"] not in worn:
                continue
            source = self.figured(row) if key in World.ENHANCED else \
                self.items.get(row.get("baseId", row["id"]), {})
            value = source.get(key)
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                total += value
        return total

    def sheet(self, c):
        """The character sheet beside "derived": the class's attributes and
        bonuses, the effects of what is worn (none with nothing worn) and the
        trained skills where the class starts, with the levels worn items
        add."""
        own = self.class_sheet(c)
        units = self.data["sheet"]["effects"]
        effects = {}
        for key in World.EFFECTS:
            value = self.gear(c, key)
            if key in units and value:
                effects[key] = dict(units[key], value=value)
        step = self.data["sheet"]["skillStep"]
        trained = {}
        for skill, stat in World.SKILL_STATS:
            level = own["trainedSkills"].get(skill, 0)
            bonus = int(self.gear(c, stat))
            trained[skill] = {"level": level, "itemBonus": bonus, "experience": 0,
                              "required": step * (level + 1), "percent": 0,
                              "statBonus": round(0.25 * (level + bonus), 2)}
        return {"primary": dict(own["primary"]),
                "classBonuses": {k: own["classBonuses"].get(k, 0) for k in World.BONUSES},
                "equipmentEffects": effects, "trainedSkills": trained}

    def figures(self, c):
        """The "derived" section of the character: world.json's with the
        figures that follow from level, the class's attributes and worn
        items."""
        own = self.class_sheet(c)
        a = own["primary"]

        def gear(key):
            return self.gear(c, key)
        up = max(c.level, 1) - 1
        derived = dict(self.data["sheet"]["derived"])
        derived.update(own.get("derived", {}))
        derived.update({
            "maxHp": 72 + 2 * a["VIT"] + 20 * up + gear("health"),
            "maxMp": 8 + 2 * a["SAB"] + 10 * up + gear("manaCapacity"),
            "ATK": 2 * max(c.level, 1) + a["FOR"] // 4 + gear("attack"),
            "MATK": 1.25 * a["INT"] + 2 * up,
            "DEF": max(c.level, 1) + a["VIT"] // 10 + gear("defense"),
            "MDEF": 0.75 * a["SAB"] + up,
            "ACC": 70 + 2 * a["DES"],
            "EVA": 1 + 0.5 * a["AGI"],
        })
        return derived

    def refigure(self, c):
        """Sets the character's health and mana bounds from its figures (what
        is left of each stays within them); answers the figures."""
        derived = self.figures(c)
        c.max_hp, c.max_mp = derived["maxHp"], derived["maxMp"]
        c.hp, c.mp = min(c.hp, c.max_hp), min(c.mp, c.max_mp)
        return derived

    def free_cell(self, c, to):
        """The main bag's cell that a move target names when it is free;
        None otherwise (the first free cell is taken then)."""
        if not isinstance(to, dict) or to.get("kind") != "container" or \
                to.get("containerId") != MAIN_BAG:
            return None
        index = to.get("index")
        size = self.items["mochila"].get("containerSize", 0)
        if not isinstance(index, int) or isinstance(index, bool) or not 0 <= index < size:
            return None
        if any(r.get("container") == MAIN_BAG and r.get("index") == index for r in c.inventory):
            return None
        return index

    def take_item(self, c, base_id, quantity, row=None):
        """Puts items into the bag: on the stack of the same base when there is
        one (never the worn bag), else as the instance `row` (or a new one) in
        the bag's first free cell."""
        held = next((r for r in c.inventory if r.get("baseId", r["id"]) == base_id and
                     not r.get("equipped")), None)
        if held is not None:
            held["quantity"] += quantity
            return held
        new = dict(row, quantity=quantity) if row is not None else self.item_row(base_id, quantity)
        self.stow(c, new)
        c.inventory.append(new)
        return new

    def outfit(self, c):
        """Every character wears the main bag, and a new one has its class's
        weapon (world.json "classes" "weapon") in its first cell."""
        if any(r["id"] == MAIN_BAG for r in c.inventory):
            return
        bag = self.item_row("mochila", 1, MAIN_BAG)
        bag["equipped"] = True
        c.inventory.insert(0, bag)
        weapon = self.class_sheet(c)["weapon"]
        arm = self.item_row(weapon["item"], 1, weapon["id"])
        c.inventory.insert(1, arm)
        self.stow(c, arm)
        # The upgrade rune waits in the bag's last cell.
        rune = self.item_row(UPGRADE_RUNE, 1, UPGRADE_RUNE_ROW)
        rune["container"] = MAIN_BAG
        rune["index"] = self.items["mochila"].get("containerSize", 1) - 1
        c.inventory.insert(2, rune)

    def stow(self, c, row):
        """A new stack takes the main bag's first free cell (none when the bag
        is full)."""
        size = self.items["mochila"].get("containerSize", 0)
        taken = {r.get("index") for r in c.inventory if r.get("container") == MAIN_BAG}
        free = next((i for i in range(size) if i not in taken), None)
        if free is not None:
            row["container"], row["index"] = MAIN_BAG, free

    def do_cast(self, c, conn, a):
        skill = self.skills.get(a.get("skillId"))
        if skill is None:
            raise Failure("unknown_skill")
        t = (now_ms() - self.epoch_ms) / 1000.0
        if c.cooldowns.get(skill["id"], 0) > t:
            raise Failure("cooldown")
        if c.mp < skill.get("mana", 0):
            raise Failure("no_mana")
        if "heal" in skill:
            healed = min(c.max_hp, c.hp + skill["heal"]) - c.hp
            c.hp += healed
            self.combat(c.floor, type="heal", skillId=skill["id"], sourceId=c.id, targetId=c.id,
                        amount=healed, x=c.x, y=c.y)
        else:
            m = self.monster(c, a.get("targetId"))
            if max(abs(m["x"] - c.x), abs(m["y"] - c.y)) > skill["range"]:
                raise Failure("too_far")
            if skill["range"] > 1:
                self.event_counter += 1
                shot = {"skillId": skill["id"], "sourceId": c.id, "targetId": a["targetId"],
                        "execution": "x%d" % self.event_counter, "fromX": c.x, "fromY": c.y,
                        "x": m["x"], "y": m["y"]}
                self.combat(c.floor, type="cast", duration=0.2, **shot)
                self.combat(c.floor, type="projectile", duration=0.3,
                            effectId="pj%d" % self.event_counter, **shot)
            c.battle_until = round((now_ms() - self.epoch_ms) / 1000.0 + 10, 3)
            self.hurt(c, a["targetId"], skill["damage"], skill)
        c.mp = max(0, c.mp - skill.get("mana", 0))
        c.cooldowns[skill["id"]] = round(t + skill["cooldown"], 3)

    def do_wardrobe(self, c, conn, a):
        body = {k: v for k, v in a.items() if k not in ACTION_KEYS}
        if set(body) != {"wardrobe"} or not whole_look(body["wardrobe"]):
            raise Failure("bad_wardrobe")
        c.wardrobe = dict(body["wardrobe"])

    def do_originTitle(self, c, conn, a):
        body = {k: v for k, v in a.items() if k not in ACTION_KEYS}
        if set(body) != {"active"} or not isinstance(body["active"], bool):
            raise Failure("bad_request")
        if not c.origin_title["owned"]:
            raise Failure("no_origin_title")
        c.origin_title["active"] = body["active"]

    def do_upgradeSkill(self, c, conn, a):
        skill = self.skills.get(a.get("skillId"))
        if skill is None or skill.get("classId") != c.class_id:
            raise Failure("unknown_skill")
        rank = c.skill_ranks.get(skill["id"], 1)
        if c.skill_points <= 0 or rank >= skill.get("maxSkillLevel", 10) \
                or c.level < skill.get("requiredLevel", 1):
            raise Failure("bad_request")
        c.skill_points -= 1
        c.skill_ranks[skill["id"]] = rank + 1

    def do_moveItem(self, c, conn, a):
        """Moves an owned row into a cell of the main bag (its first free one
        without "index"; a row lying there takes the mover's old cell, a stack
        of the same stackable item takes the row, or "quantity" of it), onto
        the equipment slot its item fits, or onto the ground within 4 tiles
        (the row, or "quantity" of it, is gone)."""
        row = next((r for r in c.inventory if r["id"] == a.get("itemId")), None)
        to = a.get("to")
        if row is None:
            raise Failure("no_item")
        if not isinstance(to, dict):
            raise Failure("bad_request")
        kind = to.get("kind")
        if kind == "container":
            index = to.get("index")
            size = self.items["mochila"].get("containerSize", 0)
            if to.get("containerId") != MAIN_BAG or row["id"] == MAIN_BAG:
                raise Failure("bad_request")
            taken = {r.get("index"): r for r in c.inventory
                     if r.get("container") == MAIN_BAG and r is not row}
            if index is None:
                index = next((i for i in range(size) if i not in taken), None)
            if not isinstance(index, int) or isinstance(index, bool) or not 0 <= index < size:
                raise Failure("bad_request")
            occupant = taken.get(index)
            base = row.get("baseId", row["id"])
            if occupant is not None and occupant.get("baseId", occupant["id"]) == base and \
                    self.items.get(base, {}).get("stackable") and not row.get("equipped"):
                # Onto a stack of the same item: the two become one.
                quantity = a.get("quantity", row["quantity"])
                if not self.whole(quantity) or not 0 < quantity <= row["quantity"]:
                    raise Failure("bad_request")
                occupant["quantity"] += quantity
                row["quantity"] -= quantity
                if row["quantity"] == 0:
                    c.inventory.remove(row)
                return
            if occupant is not None:
                if row.get("container") != MAIN_BAG:
                    raise Failure("bad_request")
                occupant["index"] = row["index"]
            for slot in [k for k, v in c.equipment.items() if v == row["id"]]:
                del c.equipment[slot]
            row.pop("equipped", None)
            row["container"], row["index"] = MAIN_BAG, index
        elif kind == "slot":
            slot = to.get("slot")
            if slot == "bag" or not slot or row.get("slot") != slot:
                raise Failure("bad_request")
            worn = c.equipment.get(slot)
            if worn is not None and worn != row["id"]:
                old = next((r for r in c.inventory if r["id"] == worn), None)
                if old is not None:
                    old.pop("equipped", None)
                    self.stow(c, old)
            c.equipment[slot] = row["id"]
            row["equipped"] = True
            row.pop("container", None)
            row.pop("index", None)
        elif kind == "ground":
            x, y = to.get("x"), to.get("y")
            if not all(isinstance(v, int) and not isinstance(v, bool) for v in (x, y)) or \
                    row["id"] == MAIN_BAG or row["id"] in c.equipment.values():
                raise Failure("bad_request")
            if row.get("disposalLocked"):
                raise Failure("disposal_locked")
            if max(abs(x - c.x), abs(y - c.y)) > 4:
                raise Failure("too_far")
            quantity = a.get("quantity", row["quantity"])
            if not isinstance(quantity, int) or isinstance(quantity, bool) or \
                    not 0 < quantity <= row["quantity"]:
                raise Failure("bad_request")
            row["quantity"] -= quantity
            if row["quantity"] == 0:
                c.inventory.remove(row)
            # What was dropped lies at the tile as a ground item: the row
            # itself when it went whole, a new instance of its part.
            self.ground_counter += 1
            gid = "g%d" % self.ground_counter
            item = {k: v for k, v in row.items() if k not in ("container", "index", "equipped")}
            if row["quantity"] > 0:
                item["id"] = self.item_row(row.get("baseId", row["id"]), 1)["id"]
            item["quantity"] = quantity
            self.ground[gid] = {"id": gid, "x": x, "y": y, "floor": c.floor, "item": item}
        else:
            raise Failure("bad_request")
    def owned(self, c, a):
        row = next((r for r in c.inventory if r["id"] == a.get("itemId")), None)
        if row is None:
            raise Failure("no_item")
        return row

    def do_equip(self, c, conn, a):
        """The item card's equip buttons: with the slot the row wears, off into
        the bag; else without "slot" onto the slot its item fits, with
        "offhand" into the off hand (the one worn there back into the bag)."""
        row = self.owned(c, a)
        slot = a.get("slot")
        if slot is not None and slot != "bag" and c.equipment.get(slot) == row["id"]:
            del c.equipment[slot]
            row.pop("equipped", None)
            self.stow(c, row)
            self.event(c, type="info", text="Equipamento atualizado.", feedback={"error": False})
            return
        if slot is not None and slot != "offhand":
            raise Failure("bad_request")
        target = "offhand" if slot == "offhand" else row.get("slot")
        if not target or target == "bag" or row["id"] == MAIN_BAG:
            raise Failure("bad_request")
        worn = c.equipment.get(target)
        if worn is not None and worn != row["id"]:
            old = next((r for r in c.inventory if r["id"] == worn), None)
            if old is not None:
                old.pop("equipped", None)
                self.stow(c, old)
        for key in [k for k, v in c.equipment.items() if v == row["id"]]:
            del c.equipment[key]
        c.equipment[target] = row["id"]
        row["equipped"] = True
        row.pop("container", None)
        row.pop("index", None)
        self.event(c, type="info", text="Equipamento atualizado.", feedback={"error": False})

    def do_drop(self, c, conn, a):
        """The item card's drop: "quantity" of an unworn row becomes a ground
        item at the player's tile."""
        self.do_moveItem(c, conn, {"itemId": a.get("itemId"), "quantity": a.get("quantity"),
                                   "to": {"kind": "ground", "x": c.x, "y": c.y}})

    def do_setItemDisposalLock(self, c, conn, a):
        row = self.owned(c, a)
        if not isinstance(a.get("locked"), bool):
            raise Failure("bad_request")
        if a["locked"]:
            row["disposalLocked"] = True
        else:
            row.pop("disposalLocked", None)

    def do_inspectLoot(self, c, conn, a):
        """The player looked at a looted row's card: its mark goes."""
        row = self.owned(c, a)
        if not a.get("lootMark") or row.get("lootMark") != a.get("lootMark"):
            raise Failure("bad_request")
        del row["lootMark"]

    # This world has no collection items.
    def do_sellSkin(self, c, conn, a):
        raise Failure("no_collection")

    def do_noMarket(self, c, conn, a):
        raise Failure("no_collection")

    def do_collectionUpgrade(self, c, conn, a):
        raise Failure("no_collection")

    # The depot at the bank: stored rows (a stored bag holds the rows of
    # every bag inside it in "contents", each with the "container" that
    # directly holds it), deposits, withdrawals and the item card's stow.

    def depot_rows(self, c):
        """The character's stored rows; the first look finds a stack of
        potions, a helmet and a bag that holds an inner bag with a sword."""
        if c.depot is None:
            potions = self.item_row("pocao_vida", 5, "depot-pocao")
            potions["stackable"] = True
            helmet = self.item_row("elmo", 1, "depot-elmo")
            outer = self.item_row("mochila", 1, "depot-bolsa")
            inner = dict(self.item_row("mochila", 1, "depot-bolsa-interna"),
                         container="depot-bolsa")
            sword = dict(self.item_row("espada_curta", 1, "depot-espada"),
                         container="depot-bolsa-interna")
            outer["contents"] = [inner, sword]
            c.depot = [potions, helmet, outer]
        return c.depot

    def depot_bank(self, c, a):
        """The bank the action names; the item card's stow names none and
        takes the bank within reach on the character's floor."""
        if isinstance(a.get("entityId"), str):
            return self.service_npc(c, a, "bank")
        for npc in self.npcs.values():
            if npc["role"] == "bank" and npc["floor"] == c.floor and \
                    max(abs(npc["x"] - c.x), abs(npc["y"] - c.y)) <= 3:
                return npc
        raise Failure("no_target")

    @staticmethod
    def whole(value):
        return isinstance(value, int) and not isinstance(value, bool)

    def store(self, c, row, quantity):
        """Moves `quantity` of an owned, unworn row into the depot: onto the
        stored stack of the same item when it stacks, else as a stored row."""
        if row.get("equipped") or row["id"] == MAIN_BAG:
            raise Failure("bad_request")
        if any(r.get("container") == row["id"] for r in c.inventory):
            raise Failure("bad_request")  # a bag that still holds items
        held = row.get("quantity", 1)
        if not self.whole(quantity) or not 1 <= quantity <= held:
            raise Failure("depot_quantity")
        stored = self.depot_rows(c)
        base = row.get("baseId", row["id"])
        same = next((r for r in stored if r.get("stackable") and
                     r.get("baseId", r["id"]) == base and "contents" not in r), None)
        stackable = bool(self.items.get(base, {}).get("stackable"))
        if same is None and len(stored) >= DEPOT_LIMIT:
            raise Failure("depot_full")
        if quantity == held:
            c.inventory.remove(row)
            moved = {k: v for k, v in row.items() if k not in ("container", "index", "equipped")}
        else:
            row["quantity"] = held - quantity
            moved = {k: v for k, v in row.items() if k not in ("container", "index", "equipped")}
            self.item_counter += 1
            moved["id"] = "i%d" % self.item_counter
        moved["quantity"] = quantity
        if stackable:
            moved["stackable"] = True
        if same is not None:
            same["quantity"] = same.get("quantity", 1) + quantity
        else:
            stored.append(moved)

    def depot_stored(self, c, count):
        self.event(c, type="trade", text="Depot: %d item(ns) guardado(s)." % count,
                   feedback={"error": False})

    def do_depot(self, c, conn, a):
        npc = self.depot_bank(c, a)
        operation = a.get("operation")
        stored = self.depot_rows(c)
        if operation == "deposit":
            items = a.get("items")
            if not isinstance(items, list) or not items or \
                    not all(isinstance(i, dict) for i in items):
                raise Failure("bad_request")
            # A row locked against disposal may go into the player's own
            # depot: it stays the player's, locked as it was.
            for item in items:
                if not any(r["id"] == item.get("itemId") for r in c.inventory):
                    raise Failure("no_item")
            stored_count = 0
            for item in items:
                row = next((r for r in c.inventory if r["id"] == item.get("itemId")), None)
                if row is None:
                    raise Failure("no_item")
                self.store(c, row, item.get("quantity"))
                stored_count += item.get("quantity")
            self.depot_stored(c, stored_count)
        elif operation == "stow":
            row = self.owned(c, a)
            quantity = row.get("quantity", 1) if a.get("all") is True else 1
            self.store(c, row, quantity)
            self.depot_stored(c, quantity)
        elif operation == "withdraw":
            entry = next((r for r in stored if r["id"] == a.get("entry")), None)
            if entry is None:
                raise Failure("depot_entry")
            quantity, held = a.get("quantity"), entry.get("quantity", 1)
            if not self.whole(quantity) or not 1 <= quantity <= held:
                raise Failure("depot_quantity")
            size = self.items["mochila"].get("containerSize", 0)
            taken = {r.get("index") for r in c.inventory if r.get("container") == MAIN_BAG}
            cell = self.free_cell(c, a.get("to"))
            if cell is None:
                cell = next((i for i in range(size) if i not in taken), None)
            if cell is None:
                raise Failure("bag_full")
            # The row that leaves is the row that was stored (a stack stays
            # stackable, a lock stays on); only a bag's contents come out
            # as rows of their own.
            if quantity == held:
                stored.remove(entry)
                row = {k: v for k, v in entry.items() if k != "contents"}
            else:
                entry["quantity"] = held - quantity
                row = {k: v for k, v in entry.items() if k != "contents"}
                self.item_counter += 1
                row["id"] = "i%d" % self.item_counter
            row.update(quantity=quantity, container=MAIN_BAG, index=cell)
            c.inventory.append(row)
            self.event(c, type="trade", text="Retirado do depot: %d \u00d7 %s" % (
                quantity, row.get("name", row["id"])), feedback={"error": False})
            # A stored bag comes back with what it holds.
            for inner in entry.get("contents", []) if quantity == held else []:
                c.inventory.append(dict(inner, index=sum(
                    1 for r in c.inventory if r.get("container") == inner.get("container"))))
        else:
            raise Failure("bad_request")
        return {"interaction": self.service_interaction(c, npc)}, False

    def do_upgrade(self, c, conn, a):
        """Applies an owned upgrade rune to an owned item with a slot (not the
        bag) at the level the client quoted: the rune is used up; the draw
        against the level's chance raises the item's "enhancement" by one,
        or drops it by one (not below 0)."""
        rune = next((r for r in c.inventory if r["id"] == a.get("runeId")), None)
        row = next((r for r in c.inventory if r["id"] == a.get("itemId")), None)
        if rune is None or row is None or rune["quantity"] <= 0:
            raise Failure("no_item")
        rules = next((u for u in self.catalog.get("upgradeRunes", [])
                      if u["id"] == rune.get("baseId", rune["id"])), None)
        chances = self.catalog.get("upgrade", {}).get("chances", [])
        level = row.get("enhancement", 0)
        if rules is None or not row.get("slot") or row.get("slot") == "bag" or \
                a.get("level") != level or not rules["minimum"] <= level <= rules["maximum"] or \
                level >= len(chances):
            raise Failure("bad_request")
        rune["quantity"] -= rules["application"]
        if rune["quantity"] <= 0:
            c.inventory.remove(rune)
        success = self.upgrade_draw.randrange(100) < chances[level]
        row["enhancement"] = level + 1 if success else max(level - 1, 0)
        return {"upgrade": {"itemId": row["id"], "success": success,
                            "enhancement": row["enhancement"]}}, False

    def do_godSlot(self, c, conn, a):
        body = {k: v for k, v in a.items() if k not in ACTION_KEYS}
        slot, skill = body.get("slot"), self.skills.get(body.get("skillId"))
        if c.class_id != GOD_CLASS or set(body) != {"slot", "skillId"} \
                or not isinstance(slot, int) or isinstance(slot, bool) or not 0 <= slot < 5 \
                or skill is None or skill.get("classId") != GOD_CLASS:
            raise Failure("bad_god_slot")
        c.god_slots[slot] = skill["id"]

    def do_use(self, c, conn, a):
        row = next((r for r in c.inventory if r["id"] == a.get("itemId")), None)
        if row is None or row["quantity"] <= 0:
            raise Failure("no_item")
        item = self.items[row.get("baseId", row["id"])]
        if item["id"] == "name-change":
            # The service's choice: the character's new name.
            name = a.get("name")
            if not isinstance(name, str) or \
                    not re.fullmatch(r"[^\W\d_]+( [^\W\d_]+)*", name.strip()) or \
                    not 3 <= len(name.strip()) <= 32:
                raise Failure("bad_name")
            if any(o.name.lower() == name.strip().lower() for o in self.characters.values()
                   if o is not c):
                raise Failure("name_taken")
            c.name = name.strip()
        if item.get("use") == "open":
            # A skin box: the look it holds is worn at once (the appearance
            # window changes it again).
            offer = next(o for o in self.data["boxes"]["offers"] if o["item"] == item["id"])
            c.wardrobe = dict(offer["look"])
            self.event(c, type="info",
                       text=Said("box_opened", self.said(self.box_names[item["id"]], c.language)),
                       feedback={"error": False})
        if item.get("use") == "health":
            if c.hp >= c.max_hp:
                raise Failure("full_health")
            healed = min(c.max_hp, c.hp + item["amount"]) - c.hp
            c.hp += healed
            self.event_counter += 1
            t = now_ms()
            self.effect_log = [(at, e) for at, e in self.effect_log if t - at <= COMBAT_MS]
            self.effect_log.append((t, {"id": "fx%d" % self.event_counter, "fx": "potion",
                                        "type": "health", "amount": healed, "x": c.x,
                                        "y": c.y, "floor": c.floor}))
        row["quantity"] -= 1
        if row["quantity"] == 0:
            c.inventory.remove(row)

    def do_craftRune(self, c, conn, a):
        row = next((r for r in c.inventory if r["id"] == a.get("itemId")), None)
        if row is None or row["quantity"] <= 0:
            raise Failure("no_item")
        # This world has no rune recipes: whatever is asked for is unknown.
        raise Failure("bad_request")

    # The merchant's buying and selling -------------------------------------

    def merchant_near(self, c, entity_id):
        """The dealer of the id when the character is within its reach."""
        npc = self.npcs.get(entity_id) if isinstance(entity_id, str) else None
        if npc is None or npc["role"] != "seller" or npc["floor"] != c.floor:
            raise Failure("no_target")
        if max(abs(npc["x"] - c.x), abs(npc["y"] - c.y)) > 3:
            raise Failure("too_far")
        return npc

    @staticmethod
    def amount(value):
        """A positive whole count, at most 2^31 - 1."""
        if not isinstance(value, int) or isinstance(value, bool) or not 1 <= value <= 2 ** 31 - 1:
            raise Failure("bad_request")
        return value

    def merchant_answer(self, c, conn, npc):
        """The interaction again, with the changed gold and backpack."""
        if conn is not None:
            conn.merchant = npc["id"]
            conn.merchant_seen = self.merchant_signature(c)
        return {"interaction": self.merchant_interaction(c, npc)}, False

    def do_buy(self, c, conn, a):
        """Buys `quantity` of an offer: reach, gold, carrying capacity and
        room in the bag are checked."""
        npc = self.merchant_near(c, a.get("entityId"))
        quantity = self.amount(a.get("quantity"))
        item = self.items.get(a.get("itemId")) if isinstance(a.get("itemId"), str) else None
        if item is None or "price" not in item:
            raise Failure("unavailable")
        cost = item["price"] * quantity
        if cost > 2 ** 63 - 1:
            raise Failure("bad_request")
        if cost > c.gold:
            raise Failure("no_gold")
        weight = int(round(100 * item.get("weight", 0) * quantity))
        if c.load() + weight > CAPACITY:
            raise Failure("bag_full")
        size = self.items["mochila"].get("containerSize", 0)
        free = size - len({r.get("index") for r in c.inventory if r.get("container") == MAIN_BAG})
        stacked = item.get("stackable") and any(
            r.get("baseId", r["id"]) == item["id"] and not r.get("equipped") for r in c.inventory)
        needed = 0 if stacked else (1 if item.get("stackable") else quantity)
        if needed > free:
            raise Failure("bag_full")
        c.gold -= cost
        if item.get("stackable"):
            self.take_item(c, item["id"], quantity)
        else:
            for _ in range(quantity):
                row = self.item_row(item["id"], 1)
                self.stow(c, row)
                c.inventory.append(row)
        self.log.write("event", event="shop.buy", character=c.id, item=item["id"],
                       quantity=quantity)
        self.event(c, type="trade", text="Compra confirmada: %d \u00d7 %s" % (quantity, item["name"]),
                   feedback={"error": False})
        return self.merchant_answer(c, conn, npc)

    def do_sell(self, c, conn, a):
        """Sells one row's `quantity`, or whole rows ("items"), all or nothing."""
        npc = self.merchant_near(c, a.get("entityId"))
        if "items" in a:
            lines = a.get("items")
            if not isinstance(lines, list) or not lines or len(lines) > 256:
                raise Failure("bad_request")
        else:
            lines = [{"itemId": a.get("itemId"), "quantity": a.get("quantity")}]
        sold = {}
        total = 0
        for line in lines:
            if not isinstance(line, dict):
                raise Failure("bad_request")
            quantity = self.amount(line.get("quantity"))
            row = next((r for r in c.inventory if r["id"] == line.get("itemId")), None)
            item = self.items.get(row.get("baseId", row["id"])) if row is not None else None
            if row is None or row.get("equipped") or item is None or "sellPrice" not in item or \
                    row["id"] in sold:
                raise Failure("unavailable")
            if row.get("disposalLocked"):
                raise Failure("disposal_locked")
            if quantity > row.get("quantity", 0):
                raise Failure("no_item")
            sold[row["id"]] = (row, quantity)
            total += item["sellPrice"] * quantity
        if c.gold + total > 2 ** 63 - 1:
            raise Failure("bad_request")
        for row, quantity in sold.values():
            row["quantity"] -= quantity
            if row["quantity"] <= 0:
                c.inventory.remove(row)
        c.gold += total
        self.log.write("event", event="shop.sell", character=c.id, lines=len(sold), gold=total)
        self.event(c, type="trade", text="Venda confirmada: +%d moedas." % total,
                   feedback={"error": False})
        return self.merchant_answer(c, conn, npc)

    def do_interact(self, c, conn, a):
        npc = self.npcs.get(a.get("entityId")) if isinstance(a.get("entityId"), str) else None
        if npc is None or npc["floor"] != c.floor:
            raise Failure("no_target")
        if max(abs(npc["x"] - c.x), abs(npc["y"] - c.y)) > 3:
            raise Failure("too_far")
        if npc["role"] == "war":
            # The herald asks first: his conversation offers the war (or, to
            # one already in it, the way out).
            return self.conversation(c, npc["id"], "menu" if c.gvg is not None else "hello",
                                     c.language), False
        if npc["role"] == "guide":
            # The guide has no service: talking to it is its conversation,
            # answered as "genesisOpen" of its source would be.
            language = a.get("language") if isinstance(a.get("language"), str) else "pt-BR"
            talk = self.data["genesis"]["sources"].get(npc["id"])
            if talk is None:
                return {}, False
            return self.conversation(c, npc["id"], talk["start"], language), False
        if npc["role"] == "seller":
            conn.merchant = npc["id"]
            conn.merchant_seen = self.merchant_signature(c)
            return {"interaction": self.merchant_interaction(c, npc)}, False
        if npc["role"] == "boxes":
            return {"feature": self.skin_boxes(c)}, False
        if npc["role"] in SERVICE_ROLES:
            if npc["role"] == "arena":
                conn.arena = npc["id"]
                conn.arena_view = self.arena_interaction(c, npc, conn)
                return {"interaction": conn.arena_view}, False
            return {"interaction": self.service_interaction(c, npc)}, False
        return {"interaction": {"entityId": npc["id"], "npcId": npc["id"], "kind": npc["role"],
                                "name": npc["name"], "greeting": self.greeting(c, npc)}}, False

    # The service characters: bank, blessings, travel and arena ------------------

    def service_npc(self, c, a, role):
        """The service character the action names, near the character."""
        npc = self.npcs.get(a.get("entityId")) if isinstance(a.get("entityId"), str) else None
        if npc is None or npc["role"] != role or npc["floor"] != c.floor:
            raise Failure("no_target")
        if max(abs(npc["x"] - c.x), abs(npc["y"] - c.y)) > 3:
            raise Failure("too_far")
        return npc

    def service_interaction(self, c, npc):
        """The interaction of the bank, the monk or the travel master."""
        greeting = self.greeting(c, npc)
        out = {"entityId": npc["id"], "npcId": npc["id"], "role": npc["role"],
               "name": npc["name"], "greeting": greeting, "text": greeting}
        if npc["role"] == "bank":
            stored = self.depot_rows(c)
            out.update({"balance": c.bank, "depot": json.loads(json.dumps(stored)),
                        "depotUsed": len(stored), "depotLimit": DEPOT_LIMIT})
        elif npc["role"] == "blessings":
            out.update({"gold": c.gold, "blessingCount": len(c.blessings),
                        "reductionPercent": BLESSING_REDUCTION * len(c.blessings),
                        "blessings": [dict(b, owned=b["id"] in c.blessings) for b in self.data["blessings"]]})
        elif npc["role"] == "travel":
            out["destinations"] = [{k: d[k] for k in ("id", "name", "price")}
                                   for d in self.data["destinations"]]
        return out

    def do_bank(self, c, conn, a):
        npc = self.service_npc(c, a, "bank")
        amount, operation = a.get("amount"), a.get("operation")
        if not isinstance(amount, int) or isinstance(amount, bool) or amount <= 0 or \
                operation not in ("deposit", "withdraw"):
            raise Failure("bad_request")
        if operation == "deposit":
            if amount > c.gold:
                raise Failure("not_enough_gold")
            c.gold -= amount
            c.bank += amount
        else:
            if amount > c.bank:
                raise Failure("bank_insufficient")
            c.bank -= amount
            c.gold += amount
        self.event(c, type="info", text="Opera\u00e7\u00e3o banc\u00e1ria conclu\u00edda.",
                   feedback={"error": False})
        return {"interaction": self.service_interaction(c, npc)}, False

    def do_buyBlessing(self, c, conn, a):
        npc = self.service_npc(c, a, "blessings")
        blessing = next((b for b in self.data["blessings"] if b["id"] == a.get("blessingId")), None)
        if blessing is None:
            raise Failure("bad_request")
        if blessing["id"] in c.blessings:
            raise Failure("blessing_owned")
        if blessing["price"] > c.gold:
            raise Failure("not_enough_gold")
        c.gold -= blessing["price"]
        c.blessings.append(blessing["id"])
        return {"interaction": self.service_interaction(c, npc)}, False

    def do_travel(self, c, conn, a):
        self.service_npc(c, a, "travel")
        place = next((d for d in self.data["destinations"] if d["id"] == a.get("destination")), None)
        if place is None:
            raise Failure("bad_request")
        if place["price"] > c.gold:
            raise Failure("not_enough_gold")
        c.gold -= max(0, place["price"])
        changed = place["floor"] != c.floor
        c.path.clear()
        c.floor, c.x, c.y = place["floor"], place["x"], place["y"]
        c.prev = c.next = (c.x, c.y)
        name = place["name"]
        self.event(c, type="info", text="Viagem concluída: %s" % (
            name.get("pt-BR", "") if isinstance(name, dict) else name), feedback={"error": False})
        return {}, changed

    def arena_interaction(self, c, npc, conn=None):
        """The arena master's interaction: while the character waits in the
        queue it is "registered" at place 1 of 1 with the coming duel; once
        the duel starts (ARENA_START_MS after joining) it has left the queue
        and the duel runs until it is won or its ARENA_DUEL_MS are over."""
        arena = {"registered": False, "queue": 0, "limitSeconds": ARENA_DUEL_MS // 1000,
                 "countdownSeconds": ARENA_START_MS // 1000}
        duel = getattr(conn, "duel", None)
        if duel is not None:
            t = now_ms()
            if duel["phase"] == "queued":
                arena.update(registered=True, queue=1, position=1)
            arena["duel"] = {"a": c.name, "b": ARENA_RIVAL,
                             "startsInMs": max(0, int(duel["starts"] - t)),
                             "endsInMs": max(0, int(duel["ends"] - t))}
        greeting = self.greeting(c, npc)
        return {"entityId": npc["id"], "npcId": npc["id"], "role": "arena", "name": npc["name"],
                "greeting": greeting, "text": greeting, "arena": arena}

    def do_arena(self, c, conn, a):
        """Joins the arena's queue or leaves it; a character whose duel runs
        is in no queue."""
        npc = self.service_npc(c, a, "arena")
        operation = a.get("operation")
        if operation not in ("join", "leave"):
            raise Failure("bad_request")
        conn.arena = npc["id"]
        duel = conn.duel
        if duel is not None and duel["phase"] == "running":
            raise Failure("arena_dueling")
        if operation == "join":
            if duel is None:
                t = now_ms()
                conn.duel = {"phase": "queued", "starts": t + ARENA_START_MS,
                             "ends": t + ARENA_START_MS + ARENA_DUEL_MS, "rival": None}
        else:
            if duel is None:
                raise Failure("arena_queue")
            conn.duel = None
        # Pushed in the states that follow.
        conn.arena_view = self.arena_interaction(c, npc, conn)

    def arena_clock(self, c, conn):
        """The duel's turns: at its start the character leaves the queue and
        its rival stands beside it; a rival brought down wins the duel, the
        end of its time is a draw. Each change pushes the master's
        interaction anew."""
        duel = conn.duel
        if duel is None:
            return
        t = now_ms()
        if duel["phase"] == "queued" and t >= duel["starts"]:
            duel["phase"] = "running"
            duel["rival"] = self.add_rival(c)
            self.log.write("event", event="arena.start", character=c.id, rival=duel["rival"])
        elif duel["phase"] == "running":
            rival = self.characters.get(duel["rival"])
            won = rival is None or rival.hp <= 0
            lost = not won and self.rival_turn(c, rival, t)
            if not won and not lost and t < duel["ends"]:
                return
            self.remove_rival(duel["rival"])
            conn.duel = None
            result = "won" if won else "lost" if lost else "draw"
            self.event(c, type="info", text=Said("arena_" + result), feedback={"error": False})
            self.log.write("event", event="arena.end", character=c.id, result=result)
        else:
            return
        npc = self.npcs.get(conn.arena)
        if npc is not None:
            conn.arena_view = self.arena_interaction(c, npc, conn)

    def rival_turn(self, c, rival, t):
        """The rival fights back: it walks up to the character and strikes it
        ARENA_HIT every ARENA_RIVAL_HIT_MS. True when the blow leaves the character with
        nothing: the duel is lost, and the loser keeps 1 hp (a duel kills
        no one)."""
        if rival.floor != c.floor:
            return False
        if max(abs(rival.x - c.x), abs(rival.y - c.y)) > 1:
            if t - rival.move_started >= STEP_MS:
                path = self.route_beside(rival, c.x, c.y)
                if path:
                    self.step(rival, *path[0])
            return False
        if t - rival.last_hit < ARENA_RIVAL_HIT_MS or c.hp <= 0:
            return False
        rival.last_hit = t
        dealt = min(ARENA_HIT, c.hp)
        c.hp -= dealt
        c.battle_until = round((t - self.epoch_ms) / 1000.0 + 10, 3)
        self.combat(c.floor, type="damage", sourceId=rival.id, targetId=c.id, x=c.x, y=c.y,
                    amount=dealt, element="physical", skillId="$basic:%s:%s" % (
                        rival.class_id, BASIC_FORM.get(rival.class_id, "physical:melee")))
        if c.hp > 0:
            return False
        c.hp = 1
        return True

    def add_rival(self, c):
        """The duel's rival, a scripted player of the character's class and
        level, with that class's look, on a free cell beside it."""
        rid = "rival-" + c.id
        cell = next(((c.x + dx, c.y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                     if self.walkable(c.floor, c.x + dx, c.y + dy)), (c.x, c.y))
        rival = Character(rid, "", ARENA_RIVAL, c.class_id, "male", self.class_look(c.class_id),
                          {"x": cell[0], "y": cell[1], "floor": c.floor})
        rival.level = c.level
        rival.target = "p-" + c.id
        # Its first blow comes a turn after the duel starts.
        rival.last_hit = now_ms()
        rival.hp = rival.max_hp = ARENA_RIVAL_HP
        rival.direction = "O" if cell[0] > c.x else "L" if cell[0] < c.x else "N"
        self.characters[rid] = rival
        self.scripted.add(rid)
        return rid

    def remove_rival(self, rid):
        if rid is None:
            return
        self.characters.pop(rid, None)
        self.scripted.discard(rid)
        for other in self.characters.values():
            if other.target == "p-" + rid:
                other.target = ""

    def duel_rival(self, c):
        """The rival of the character's running duel, None outside one."""
        duel = getattr(self.online.get(c.id), "duel", None)
        if duel is None or duel["phase"] != "running":
            return None
        return self.characters.get(duel["rival"])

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

    def merchant_interaction(self, c, npc):
        """The merchant's interaction: its offers and what it buys from the
        character's unequipped rows, each at the catalogue's price."""
        offers = [{"id": i["id"], "price": i["price"]} for i in self.catalog["items"]
                  if "price" in i]
        sales = []
        for row in c.inventory:
            item = self.items.get(row.get("baseId", row["id"]))
            if row.get("equipped") or row.get("disposalLocked") or item is None or \
                    "sellPrice" not in item:
                continue
            sales.append({"id": row["id"], "sellPrice": item["sellPrice"]})
        greeting = self.greeting(c, npc)
        return {"entityId": npc["id"], "npcId": npc["id"], "role": npc["role"],
                "name": npc["name"], "greeting": greeting, "text": greeting,
                "shop": offers, "sellItems": sales}

    @staticmethod
    def merchant_signature(c):
        return c.gold, json.dumps(c.inventory, sort_keys=True)

    def merchant_again(self, c, conn):
        """The merchant's interaction once more when the character is still
        within 3 tiles and its gold or backpack changed since the last one;
        farther away the merchant is forgotten."""
        npc = self.npcs.get(conn.merchant) if conn.merchant else None
        if npc is None:
            return None
        if npc["floor"] != c.floor or max(abs(npc["x"] - c.x), abs(npc["y"] - c.y)) > 3:
            conn.merchant = None
            return None
        seen = self.merchant_signature(c)
        if seen == conn.merchant_seen:
            return None
        conn.merchant_seen = seen
        return self.merchant_interaction(c, npc)

    # The skin boxes ----------------------------------------------------------

    def skin_boxes(self, c):
        """The "skinBoxes" feature of world.json "boxes", with a new ticket."""
        boxes = self.data["boxes"]
        c.box_ticket = secrets.token_hex(8)
        return {"view": "skinBoxes",
                "data": {"balance": c.balance,
                         "offers": [{k: o[k] for k in ("id", "name", "cost")}
                                    for o in boxes["offers"]],
                         "shop": boxes["shop"], "ticket": c.box_ticket,
                         "received": list(c.boxes_received)}}

    def do_buySurvivalBox(self, c, conn, a):
        """A box of the offers last handed out, bought with their ticket and
        paid from the balance (whole OD a cost)."""
        boxes = self.data["boxes"]
        offer = next((o for o in boxes["offers"] if o["id"] == a.get("offer") and
                      isinstance(a.get("offer"), int)), None)
        if a.get("shop") != boxes["shop"] or not c.box_ticket or \
                a.get("ticket") != c.box_ticket or offer is None:
            raise Failure("bad_request")
        if c.balance < offer["cost"] * 1000000:
            raise Failure("not_enough_od")
        c.balance -= offer["cost"] * 1000000
        c.boxes_received = (c.boxes_received + [offer["name"]])[-BOXES_RECEIVED:]
        # The box arrives in the bag, to be opened from there.
        self.take_item(c, offer["item"], 1)
        self.log.write("event", event="box.bought", character=c.id, offer=offer["id"])
        return {"feature": self.skin_boxes(c)}, False

    def ground_item(self, c, gid):
        g = self.ground.get(gid) if isinstance(gid, str) else None
        if g is None or g["floor"] != c.floor:
            raise Failure("no_bag")
        if max(abs(g["x"] - c.x), abs(g["y"] - c.y)) > 4:
            raise Failure("too_far")
        return g

    def pick_up(self, c, conn, gid, to=None):
        """Takes a ground item whole into the bag: into the main bag's cell
        `to` names (a free one), else onto its stack or the first free cell."""
        g = self.ground_item(c, gid)
        item = g["item"]
        base = item.get("baseId", item.get("id"))
        if base not in self.items:
            raise Failure("no_item")
        quantity = item.get("quantity", 1)
        quantity = quantity if isinstance(quantity, int) and quantity > 0 else 1
        index = None
        if to is not None:
            size = self.items["mochila"].get("containerSize", 0)
            index = to.get("index") if isinstance(to, dict) else None
            if not isinstance(to, dict) or to.get("kind") != "container" or \
                    to.get("containerId") != MAIN_BAG or \
                    (index is not None and (not isinstance(index, int) or isinstance(index, bool)
                                            or not 0 <= index < size)):
                raise Failure("bad_request")
            if index is not None and any(r.get("container") == MAIN_BAG and
                                         r.get("index") == index for r in c.inventory):
                raise Failure("bad_request")
        if index is None:
            self.take_item(c, base, quantity)
        else:
            row = self.item_row(base, quantity, item.get("id") if isinstance(item.get("id"), str)
                                and not any(r["id"] == item.get("id") for r in c.inventory)
                                else None)
            row["container"], row["index"] = MAIN_BAG, index
            c.inventory.append(row)
        del self.ground[gid]
        # A ground item picked up gets the receipt of collected loot.
        self.event(c, type="loot", text=Said("loot_collected"), feedback={
            "error": False, "itemReceipt": self.receipt(Said("loot_title"), [(base, quantity)], 0)})
        conn.note = {"taken": {base: quantity}, "gold": 0}

    def do_moveGroundItem(self, c, conn, a):
        """Moves a ground item within reach onto a free tile within reach on
        the character's floor."""
        g = self.ground_item(c, a.get("bagId"))
        to = a.get("to")
        x, y, z = (to.get(k) if isinstance(to, dict) else None for k in ("x", "y", "z"))
        if not all(isinstance(v, int) and not isinstance(v, bool) for v in (x, y, z)) or \
                z != c.floor or not self.walkable(c.floor, x, y, c):
            raise Failure("bad_request")
        if max(abs(x - c.x), abs(y - c.y)) > 4:
            raise Failure("too_far")
        g["x"], g["y"] = x, y

    def do_collectLoot(self, c, conn, a):
        if a.get("bagId") in self.ground and a.get("bagId") not in self.bags:
            return self.pick_up(c, conn, a["bagId"], a.get("to"))
        bag = self.bags.get(a.get("bagId")) if isinstance(a.get("bagId"), str) else None
        if bag is None or bag["floor"] != c.floor:
            raise Failure("no_bag")
        if max(abs(bag["x"] - c.x), abs(bag["y"] - c.y)) > 4:
            raise Failure("too_far")
        taken = {}
        wanted = None
        if not a.get("all"):
            wanted = {i.get("id"): i.get("quantity") for i in a.get("items") or []
                      if isinstance(i, dict)}
        for item in list(bag["items"]):
            if wanted is not None and item["id"] not in wanted:
                continue
            asked = item["quantity"] if wanted is None else wanted[item["id"]]
            if not isinstance(asked, int) or isinstance(asked, bool) or asked <= 0:
                continue
            take = min(item["quantity"], asked)
            base = item["baseId"]
            taken[base] = taken.get(base, 0) + take
            # A looted row is new until its card was looked at ("inspectLoot").
            self.loot_marks += 1
            cell = self.free_cell(c, a.get("to"))
            if cell is None:
                row = self.take_item(c, base, take, item)
            else:
                row = dict(item, quantity=take, container=MAIN_BAG, index=cell)
                c.inventory.append(row)
            row["lootMark"] = "loot-%d" % self.loot_marks
            item["quantity"] -= take
            if item["quantity"] <= 0:
                bag["items"].remove(item)
        gold = 0
        asked_gold = a.get("gold")
        if wanted is not None and isinstance(asked_gold, int) and \
                not isinstance(asked_gold, bool):
            # The selection names its gold: that much, at most the bag's.
            gold = max(0, min(asked_gold, bag["gold"]))
            c.gold += gold
            bag["gold"] -= gold
        elif wanted is None or not bag["items"]:
            gold = bag["gold"]
            c.gold += gold
            bag["gold"] = 0
        conn.note = {"taken": taken, "gold": gold}
        if not bag["items"] and bag["gold"] == 0:
            del self.bags[a["bagId"]]
        if taken or gold:
            self.event(c, type="loot", text=Said("loot_collected"), feedback={
                "error": False, "itemReceipt": self.receipt(Said("loot_title"),
                                                            list(taken.items()), gold)})

    def receipt(self, title, taken, gold):
        """A notice's receipt: the items received (base id, count) and the gold."""
        items = []
        for item_id, count in taken:
            entry = self.items[item_id]
            # The item's own picture, as its rows name it.
            row = {"id": item_id, "baseId": item_id, "name": entry["name"],
                   "kind": entry["kind"], "count": count}
            if "icon" in entry:
                row["icon"] = entry["icon"]
            items.append(row)
        receipt = {"title": title, "items": items[:RECEIPT_ITEMS],
                   "more": max(0, len(items) - RECEIPT_ITEMS)}
        if gold:
            receipt["detail"] = Said("loot_coins", gold)
        return receipt

    # Time -------------------------------------------------------------------

    @staticmethod
    def arrive(c):
        """A character coming online: its regeneration clock starts again, so
        that the time it was away gives it nothing."""
        c.regen_at = None

    def regenerate(self, c, t):
        """A second's health and mana for a living character out of battle,
        each whole second since the last; the fallen and the fighting regain
        nothing."""
        if c.hp <= 0 or (t - self.epoch_ms) / 1000.0 < c.battle_until:
            c.regen_at = t + REGEN_MS
            return
        if c.regen_at is None or t - c.regen_at > 60 * REGEN_MS:
            c.regen_at = t + REGEN_MS  # a character just online starts its clock
            return
        if t < c.regen_at:
            return
        seconds = 1 + int((t - c.regen_at) // REGEN_MS)
        c.regen_at += seconds * REGEN_MS
        hp = 1 + max(0, int(self.gear(c, "hpRegen")))
        mp = MANA_REGEN + max(0, int(self.gear(c, "manaRegen")))
        c.hp = min(c.max_hp, c.hp + seconds * hp)
        c.mp = min(c.max_mp, c.mp + seconds * mp)

    def tick(self):
        """Walks the server-driven paths, runs combat turns, regenerates, respawns
        and ages bags. Returns the characters whose floor changed."""
        t = now_ms()
        moved = []
        for cid in list(self.online):
            c = self.characters[cid]
            if c.target and c.chase_mode and c.chasing:
                self.chase(c)
            if c.path and t - c.move_started >= STEP_MS:
                x, y = c.path[0]
                if self.walkable(c.floor, x, y, c):
                    c.path.popleft()
                    if self.step(c, x, y):
                        moved.append(c)
                else:
                    c.path.clear()
                    c.next = (c.x, c.y)
            if c.gvg is not None:
                self.war_clock(c)
            if c.gvg is not None and c.gvg["side"] >= 0:
                self.towers(c)
            if c.target:
                self.fight(c)
            self.regenerate(c, t)
        for due, spawn in list(self.respawns):
            if t >= due and not self.occupied(spawn["floor"], spawn["x"], spawn["y"]):
                self.respawns.remove((due, spawn))
                self.spawn_monster(spawn)
        for bid in [b for b, bag in self.bags.items() if t >= bag["until"]]:
            del self.bags[bid]
            self.log.write("event", event="bag.gone", bag=bid)
        self.trade_clock(t)
        self.party_clock(t)
        for mid in [m for m, body in self.corpses.items() if t >= body["until"]]:
            del self.corpses[mid]
        if self.crowd:
            self.crowd_turns += 1
            crowd_turn(self, self.crowd_turns)
        return moved


# ---------------------------------------------------------------------------
# Deltas


def diff_rows(old_rows, new_rows):
    """Row operations that turn old_rows into new_rows, or None when equal."""
    old = {r["id"]: r for r in old_rows}
    new_ids = [r["id"] for r in new_rows]
    new_set = set(new_ids)
    remove = [i for i in old if i not in new_set]
    upsert = []
    for row in new_rows:
        before = old.get(row["id"])
        if before == row:
            continue
        entry = {"id": row["id"]}
        changed = {k: v for k, v in row.items() if k != "id" and (before is None or
                                                                   before.get(k, entry) != v)}
        if changed:
            entry["set"] = changed
        gone = [k for k in (before or {}) if k not in row]
        if gone:
            entry["unset"] = gone
        upsert.append(entry)
    if not remove and not upsert:
        return None
    ops = {}
    if remove:
        ops["remove"] = remove
    if upsert:
        ops["upsert"] = upsert
    kept = [i for i in old if i in new_set]
    result = kept + [e["id"] for e in upsert if e["id"] not in old]
    if result != new_ids:
        ops["order"] = new_ids
    return ops


VOLATILE = {"time", "daylight"}
VOLATILE_PLAYER = {"moveElapsedMs"}


def diff_state(old, new):
    """(delta, changed): the delta from old to new; changed is False when only
    the clock-driven keys moved."""
    delta = {k: new[k] for k in VOLATILE}
    changed = False
    for key, value in new.items():
        if key in VOLATILE or key == "player":
            continue
        if key == "entities":
            ops = diff_rows(old.get("entities", []), value)
            if ops:
                delta[key] = ops
                changed = True
        elif old.get(key) != value:
            delta[key] = value
            changed = True
    # A key that is gone is sent as null, which the client keeps as nothing.
    for key in old:
        if key not in new and key not in VOLATILE:
            delta[key] = None
            changed = True
    player = {}
    for key, value in new["player"].items():
        before = old["player"].get(key)
        if key == "inventory":
            ops = diff_rows(before or [], value)
            if ops:
                player[key] = ops
        elif before != value:
            player[key] = value
    for key in old["player"]:
        if key not in new["player"]:
            player[key] = None
    if any(k not in VOLATILE_PLAYER for k in player):
        changed = True
    if player:
        delta["player"] = player
    return delta, changed


# ---------------------------------------------------------------------------
# Game port


class GameConnection:
    def __init__(self, server, sock):
        self.server = server
        self.world = server.world
        self.sock = sock
        self.write_lock = threading.Lock()
        # State frames wait here in sequence order: they are queued under the
        # world's lock as they are built and leave in that order (`flush`).
        self.outbox = deque()
        self.reader = orvek_wire.FrameReader(sock, MAX_FRAME - orvek_wire.HEADER.size)
        self.epoch = secrets.token_hex(8)
        self.sequence = 0
        self.sent = None  # the last state sent
        self.sent_at = 0.0
        self.character = None
        self.walk_results = []
        # The merchant last interacted with, and the character's gold and
        # backpack when its interaction was last sent.
        self.merchant = None
        self.merchant_seen = None
        self.current_id = 0
        # The id of the last action this connection's world took.
        self.ack = 0
        self.viewport = None
        self.social_view = None
        # The arena master last talked to, the character's duel there
        # ({"phase" queued/running, "starts", "ends" (ms), "rival"}, None
        # outside one) and its interaction as the states push it.
        # queue (ms) and its interaction as the states push it.
        self.arena = None
        self.duel = None
        self.arena_view = None
        self.open = True
        self.note = {}  # what the log line of the current action adds
        self.reason = "server"  # why the connection ended, for the log
        self.broadcast_due = None  # monotonic time of this entry's broadcast

    def send(self, kind, message):
        data = orvek_wire.frame(kind, message)
        with self.write_lock:
            if not self.open:
                return
            try:
                self.sock.sendall(data)
            except OSError:
                self.open = False

    def flush(self):
        """Sends the queued state frames, oldest first. Whoever holds the
        writer's lock sends the whole queue, so that no frame overtakes one
        built before it."""
        with self.write_lock:
            while self.outbox:
                data = self.outbox.popleft()
                if not self.open:
                    continue
                try:
                    self.sock.sendall(data)
                except OSError:
                    self.open = False

    def queue(self, message):
        """Queues a state frame (under the world lock, where it was built)."""
        if message is not None:
            self.outbox.append(orvek_wire.frame(16, message))

    def state_frame(self, full=False, **extra):
        """Builds the next state frame (under the world lock), or None when
        nothing is worth sending."""
        c = self.character
        if "interaction" not in extra:
            again = self.world.merchant_again(c, self)
            if again is not None:
                extra["interaction"] = again
        self.world.arena_clock(c, self)
        state = self.world.view(c, self.walk_results)
        if self.arena_view is not None:
            state["interaction"] = self.arena_view
        self.walk_results = []
        if self.sent is None or full:
            body, delta = state, False
        else:
            body, changed = diff_state(self.sent, state)
            if not changed and not extra and time.monotonic() - self.sent_at < 1.0:
                return None
            delta = True
        self.sent = state
        self.sent_at = time.monotonic()
        self.sequence += 1
        message = {"epoch": self.epoch, "sequence": self.sequence, "state": body,
                   "ack": self.ack}
        if delta:
            message["delta"] = True
        message.update(extra)
        return message

    def run(self):
        self.sock.settimeout(SOCKET_TIMEOUT)
        try:
            self.serve()
        except orvek_wire.FrameTooLarge as e:
            self.world.log.write("event", event="game.frame_too_large", length=e.args[0])
        except Exception as e:  # noqa: BLE001  a bad peer ends only its own connection
            self.world.log.write("event", event="game.error", error=type(e).__name__)
        finally:
            self.close()

    def serve(self):
        first = self.reader.read_frame(10)
        with self.world.lock:
            ticket = first[1].get("ticket") if first and first[0] == 1 and \
                isinstance(first[1], dict) else None
            owner = self.world.tickets.pop(ticket, None) if isinstance(ticket, str) else None
            if owner is None:
                self.world.log.write("event", event="game.bad_ticket", ticket=HIDDEN)
                self.send(19, {"message": self.world.text("bad_ticket")})
                return
            previous = self.world.online.get(owner[1])
            self.character = self.world.characters[owner[1]]
            self.world.online[owner[1]] = self
            if previous is None:
                self.world.arrive(self.character)
            self.world.log.write("event", event="game.connect", character=owner[1],
                                 ticket=HIDDEN)
            self.world.welcome(self.character)
            if self.world.trade_invite and self.character.id not in self.world.trades:
                inviter = next((self.world.characters[p] for p in sorted(self.world.scripted)
                                if self.world.characters[p].floor == self.character.floor), None)
                if inviter is not None:
                    self.world.start_trade(self.character, inviter, "invited")
            welcome = self.state_frame(full=True, welcome=True, protocol=3)
            self.queue(welcome)
            # Letters that wait unread are told after the welcome, whose
            # events the client only takes note of.
            unread = sum(1 for m in self.character.mail["inbox"] if not m.get("read"))
            if unread:
                self.world.event(self.character, type="mail", text=Said("mail_unread", unread),
                                 feedback={"error": False})
            if self.world.broadcast_after is not None:
                self.broadcast_due = time.monotonic() + self.world.broadcast_after
        if previous is not None:
            previous.reason = "superseded"
            previous.flush()
            previous.send(18, {})
            previous.close()
        self.flush()
        self.world.log.write("event", event="game.welcome", character=owner[1],
                             sequence=welcome["sequence"])
        last = time.monotonic()
        while not STOP.is_set() and self.open:
            item = self.reader.read_frame(0.5)
            if item is None:
                if self.reader.closed:
                    self.reason = "client"
                    return
                if time.monotonic() - last > SOCKET_TIMEOUT:
                    self.reason = "timeout"
                    return
                continue
            last = time.monotonic()
            kind, message = item
            if not isinstance(message, dict):
                return
            if kind == 3:
                self.send(17, {"epoch": message.get("epoch"),
                               "clientTime": message.get("clientTime")})
            elif kind == 2:
                self.action(message)
            else:
                return

    def action(self, envelope):
        action = envelope.get("action")
        self.current_id = envelope.get("id") if isinstance(envelope.get("id"), int) else 0
        extra = {"reply": self.current_id}
        self.note = {}
        with self.world.lock:
            if self.world.online.get(self.character.id) is not self:
                # Superseded: this connection ends now, so that its client
                # learns it at once.
                self.open = False
                return
            full = False
            self.world.asked_language(self.character, action)
            try:
                if envelope.get("epoch") != self.epoch:
                    # An envelope of another session gets the error reply of
                    # an action and changes nothing.
                    raise Failure("bad_request")
                more, full = self.world.act(self.character, self, action)
                extra.update(more)
                result = "ok"
            except Failure as f:
                extra["error"] = result = self.world.text(f.name, self.character.language)
            if envelope.get("epoch") == self.epoch:
                self.ack = max(self.ack, self.current_id)
            self.world.log.write("action", character=self.character.id, id=self.current_id,
                                 type=action.get("type") if isinstance(action, dict) else None,
                                 action=hide(action), result=result, **self.note)
            self.queue(self.state_frame(full=full, **extra))
        self.flush()

    def push(self, full=False):
        """A state when something changed (called by the world's clock)."""
        with self.world.lock:
            if not self.open or self.character is None:
                return
            if self.broadcast_due is not None and time.monotonic() >= self.broadcast_due:
                self.broadcast_due = None
                self.world.broadcast(self.character)
            self.queue(self.state_frame(full=full))
        self.flush()

    def close(self):
        with self.world.lock:
            if self.character is not None and self.world.online.get(self.character.id) is self:
                del self.world.online[self.character.id]
                self.character.path.clear()
                if self.duel is not None:
                    self.world.remove_rival(self.duel["rival"])
                t = self.world.trades.get(self.character.id)
                if t is not None and t["scripted"] is None:
                    # A real partner is not left at a table nobody sits at.
                    self.world.end_trade(self.character, "gone")
                self.world.log.write("event", event="game.close", character=self.character.id,
                                     reason=self.reason)
        with self.write_lock:
            self.open = False
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


class GamePort:
    def __init__(self, world):
        self.world = world
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.listener.settimeout(0.2)
        self.port = self.listener.getsockname()[1]
        self.slots = threading.BoundedSemaphore(MAX_GAME)

    def serve(self):
        while not STOP.is_set():
            try:
                sock, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            if not self.slots.acquire(blocking=False):
                self.world.log.write("event", event="game.refused", reason="too many connections")
                sock.close()
                continue
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=self.connection, args=(sock,), daemon=True).start()
        self.listener.close()

    def connection(self, sock):
        try:
            GameConnection(self, sock).run()
        finally:
            self.slots.release()

    def clock(self):
        """The world's clock: 10 turns a second until the world stops; the kept
        state is written once a second when it changed."""
        turn = 0
        while not STOP.wait(0.1):
            turn += 1
            if turn % 10 == 0 and self.world.keeper is not None:
                try:
                    self.world.keeper.save(self.world)
                except OSError as e:
                    self.world.log.write("event", event="state.unwritten", error=e.strerror)
            try:
                with self.world.lock:
                    moved = self.world.tick()
                    connections = list(self.world.online.values())
                for conn in connections:
                    conn.push(full=conn.character in moved)
            except Exception as e:  # noqa: BLE001  one bad turn never stops the clock
                self.world.log.write("event", event="clock.error", error=type(e).__name__,
                                     message=str(e)[:200])


# ---------------------------------------------------------------------------
# Web API


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = SOCKET_TIMEOUT
    server_version = "OrvekLocalWorld"
    sys_version = ""

    def log_message(self, *args):
        pass

    @property
    def world(self):
        return self.server.world

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def handle_any(self):
        self.note = {}  # what the log line of this request adds (never a secret)
        path = self.path.split("?", 1)[0]
        if self.headers.get("Transfer-Encoding"):
            self.fail(Failure("bad_request", 411), path, None)
            return
        try:
            length = int(self.headers.get("Content-Length") or 0)
        except ValueError:
            length = -1
        if length < 0:
            self.fail(Failure("bad_request", 400), path, None)
            return
        if length > MAX_BODY:
            self.fail(Failure("too_large", 413), path, None)
            return
        raw = self.rfile.read(length) if length else b""
        self.length = len(raw)
        body = None
        if self.command == "POST":
            try:
                body = json.loads(raw.decode("utf-8")) if raw else {}
            except (UnicodeDecodeError, ValueError):
                self.fail(Failure("bad_request"), path, None)
                return
            if not isinstance(body, dict):
                self.fail(Failure("bad_request"), path, None)
                return
        try:
            status, reply, headers = self.route(path, body)
        except Failure as f:
            self.fail(f, path, body)
            return
        except (TypeError, ValueError, KeyError, AttributeError):
            self.fail(Failure("bad_request"), path, body)  # a body of the wrong shape
            return
        self.record(path, body, status)
        if isinstance(reply, bytes):
            self.answer(status, reply, headers)
        else:
            self.answer(status, json.dumps(reply, ensure_ascii=False).encode("utf-8"),
                        [("Content-Type", "application/json; charset=utf-8")] + headers)

    def record(self, path, body, status):
        # A diagnostic record is kept in its own file, never in the log.
        if path == DIAGNOSTICS and body is not None:
            self.note = {"record": str(body.get("kind")), "size": getattr(self, "length", 0)}
            body = None
        self.world.log.write("http", method=self.command, path=path, status=status,
                             body=hide(body) if body is not None else None,
                             cookie=HIDDEN if self.headers.get("Cookie") else None,
                             **getattr(self, "note", {}))

    def fail(self, failure, path, body):
        self.record(path, body, failure.status)
        text = self.world.text(failure.name)
        data = json.dumps({"error": text}, ensure_ascii=False).encode("utf-8")
        self.answer(failure.status, data, [("Content-Type", "application/json; charset=utf-8")])
        if failure.status in (411, 413):
            self.close_connection = True
            self.discard()

    def discard(self):
        """Throws away what the peer still sends of a refused body (at most
        1 MiB or 2 s), so that closing does not reset the reply away."""
        left, end = 1 << 20, time.monotonic() + 2
        try:
            while left > 0 and time.monotonic() < end:
                self.connection.settimeout(max(end - time.monotonic(), 0.01))
                chunk = self.connection.recv(min(left, 65536))
                if not chunk:
                    break
                left -= len(chunk)
        except OSError:
            pass

    def answer(self, status, data, headers):
        self.send_response_only(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()

    # Routing ----------------------------------------------------------------

    def session(self, body):
        """The caller's session: 401 without one, 403 for a POST without its CSRF token."""
        cookies = {}
        for part in (self.headers.get("Cookie") or "").split(";"):
            name, _, value = part.strip().partition("=")
            cookies[name] = value
        session = self.world.sessions.get(cookies.get("orvek_session", ""))
        if session is None:
            raise Failure("signed_out", 401)
        token = self.headers.get("X-CSRF-Token") or ""
        if body is not None and not secrets.compare_digest(token.encode(),
                                                           session["csrf"].encode()):
            raise Failure("csrf", 403)
        return session

    def character(self, session, body):
        c = self.world.characters.get(body.get("characterId"))
        if c is None or c.account != session["account"]:
            raise Failure("no_character", 404)
        return c

    def route(self, path, body):
        w = self.world
        if self.command == "GET" and path == "/android/latest.json":
            return 200, w.content.manifest, [("Content-Type", "application/json")]
        if self.command == "GET" and path.startswith("/android/packs/"):
            return self.pack(path[len("/android/packs/"):])
        if self.command == "GET" and path == "/android/objects/" + \
                hashlib.sha256(RELEASE).hexdigest():
            return 200, RELEASE, [("Content-Type", "application/octet-stream")]
        if self.command == "POST" and path == DIAGNOSTICS:
            return self.diagnostics(body)
        with w.lock:
            if self.command == "GET" and path.startswith("/pay/"):
                return self.pay_page(path[len("/pay/"):])
            handler = ROUTES.get((self.command, path))
            if handler is None:
                raise Failure("not_found", 404)
            return handler(self, body)

    def pack(self, name):
        content = self.world.content
        if name != content.pack_sha:
            raise Failure("not_found", 404)
        data = content.pack
        match = re.fullmatch(r"bytes=(\d+)-(\d+)", self.headers.get("Range", ""))
        if not match:
            return 200, data, [("Content-Type", "application/octet-stream")]
        start, end = int(match.group(1)), int(match.group(2))
        if start > end or end >= len(data):
            raise Failure("bad_request", 416)
        return 206, data[start:end + 1], [
            ("Content-Type", "application/octet-stream"),
            ("Content-Range", "bytes %d-%d/%d" % (start, end, len(data)))]

    def signed_in(self, account):
        w = self.world
        cookie = secrets.token_hex(24)
        csrf = secrets.token_hex(24)
        w.issued.add("cookies", cookie)
        w.issued.add("csrf", csrf)
        w.sessions[cookie] = {"account": account["username"].lower(), "csrf": csrf,
                              "character": None}
        reply = {"csrf": csrf, "user": {"id": account["id"], "username": account["username"],
                                        "hasEmail": bool(account["email"])}}
        return 200, reply, [("Set-Cookie", "orvek_session=%s; Path=/; Secure; HttpOnly; "
                                           "SameSite=Strict" % cookie)]

    def login(self, body):
        name = body.get("username")
        account = self.world.find_account(name) if isinstance(name, str) else None
        password = body.get("password")
        if account is None or not isinstance(password, str) or not secrets.compare_digest(
                password.encode(), account["password"].encode()):
            raise Failure("bad_login", 401)
        # An account whose e-mail was saved afterwards signs in with it only.
        if account.get("emailLogin") and name.strip().lower() != account["email"].lower():
            raise Failure("sign_in_with_email", 401)
        return self.signed_in(account)

    def register(self, body):
        name, email = body.get("username"), body.get("email")
        password, sex = body.get("password"), body.get("sex")
        # The two e-mail entries may differ in letter case only.
        if not all(isinstance(v, str) for v in (name, email, password)) or \
                not re.fullmatch(r"[A-Za-z0-9_.-]{3,40}", name.strip()) or "@" not in email or \
                email.strip().lower() != str(body.get("emailConfirmation", "")).strip().lower() or \
                not 6 <= len(password.encode()) <= 128 or sex not in ("female", "male"):
            raise Failure("bad_registration")
        if name.strip().lower() in self.world.accounts:
            raise Failure("username_taken", 409)
        self.world.add_account(name.strip(), password, email.strip(), sex)
        return self.signed_in(self.world.accounts[name.strip().lower()])

    def reset_password(self, body):
        # A loopback development world: naming the account's e-mail is proof
        # enough to set a new password. A user name alone is refused.
        name = body.get("username")
        password, confirmation = body.get("password"), body.get("confirmation")
        account = self.world.find_account(name) if isinstance(name, str) else None
        if account is None or not account["email"] or \
                name.strip().lower() != account["email"].lower():
            raise Failure("reset_refused", 403)
        if not isinstance(password, str) or password != confirmation or \
                not 8 <= len(password.encode()) <= 128:
            raise Failure("bad_request")
        account["password"] = password
        return 200, {}, []

    def logout(self, body):
        session = self.session(body)
        for cookie, s in list(self.world.sessions.items()):
            if s is session:
                del self.world.sessions[cookie]
        self.world.end_tickets(session["account"])
        return 200, {}, [("Set-Cookie", "orvek_session=; Path=/; Max-Age=0; Secure; HttpOnly")]

    def account_email(self, body):
        session = self.session(body)
        account = self.world.accounts[session["account"]]
        email, confirmation = body.get("email"), body.get("confirmation")
        if not isinstance(email, str) or not isinstance(confirmation, str) or \
                not re.fullmatch(r"[^@\s]+@[^@\s]+", email.strip()) or \
                email.strip().lower() != confirmation.strip().lower():
            raise Failure("bad_email")
        email = email.strip().lower()
        owner = self.world.find_account(email)
        if owner is not None and owner is not account:
            raise Failure("email_taken", 409)
        account["email"] = email
        account["emailLogin"] = True
        return 200, {"email": email}, []

    def account_delete(self, body):
        session = self.session(body)
        w = self.world
        account = w.accounts[session["account"]]
        password = body.get("password")
        if not isinstance(password, str) or not secrets.compare_digest(
                password.encode(), account["password"].encode()):
            raise Failure("bad_password", 403)
        for cid, c in list(w.characters.items()):
            if c.account == session["account"]:
                conn = w.online.get(cid)
                if conn is not None:
                    threading.Thread(target=conn.close, daemon=True).start()
                del w.characters[cid]
        for cookie, s in list(w.sessions.items()):
            if s["account"] == session["account"]:
                del w.sessions[cookie]
        del w.accounts[session["account"]]
        return 200, {}, [("Set-Cookie", "orvek_session=; Path=/; Max-Age=0; Secure; HttpOnly")]

    def catalog(self, body):
        self.session(body)
        return 200, self.world.catalog, []

    def characters(self, body):
        session = self.session(body)
        self.note = {"names": [c["name"] for c in self.world.roster(session["account"])]}
        account = self.world.accounts[session["account"]]
        return 200, {"characters": self.world.roster(session["account"]),
                     "defaultSex": account.get("sex", ""), "vipUntil": 0}, []

    def create(self, body):
        session = self.session(body)
        w = self.world
        if len(w.roster(session["account"])) >= 6:
            raise Failure("too_many_characters", 409)
        name = self.new_name(body)
        if not any(k["id"] == body.get("classId") and not k.get("administrativeOnly", False)
                   for k in w.catalog["classes"]):
            raise Failure("bad_class")
        if body.get("sex") not in ("female", "male"):
            raise Failure("bad_sex")
        wardrobe = body.get("wardrobe") if isinstance(body.get("wardrobe"), dict) else {}
        if wardrobe == DEFAULT_LOOK:
            # The creation page's untouched look: the class's own body.
            wardrobe = w.class_look(body["classId"])
        c = w.add_character(session["account"], name, body["classId"], body["sex"], wardrobe)
        session["character"] = c.id
        w.log.write("event", event="character.create", character=c.id, name=name)
        return 200, w.entry(c), []

    def new_name(self, body):
        """The trimmed name of a new or renamed character, checked."""
        name = body.get("name")
        if not isinstance(name, str) or not re.fullmatch(r"[^\W\d_]+( [^\W\d_]+)*", name.strip()) \
                or not 3 <= len(name.strip()) <= 32:
            raise Failure("bad_name")
        if any(c.name.lower() == name.strip().lower() for c in self.world.characters.values()):
            raise Failure("name_taken", 409)
        return name.strip()

    def rename(self, body):
        session = self.session(body)
        c = self.character(session, body)
        c.name = self.new_name(body)
        c.name_change_required = False
        return 200, {}, []

    def delete_character(self, body):
        session = self.session(body)
        c = self.character(session, body)
        name = body.get("name")
        if not isinstance(name, str) or name.strip().lower() != c.name.lower():
            raise Failure("bad_confirmation")
        conn = self.world.online.get(c.id)
        if conn is not None:
            threading.Thread(target=conn.close, daemon=True).start()
        if session["character"] == c.id:
            session["character"] = None
        del self.world.characters[c.id]
        return 200, {"characters": self.world.roster(session["account"])}, []

    def set_sex(self, body):
        session = self.session(body)
        c = self.character(session, body)
        if body.get("sex") not in ("female", "male"):
            raise Failure("bad_sex")
        c.sex = body["sex"]
        return 200, {"characters": self.world.roster(session["account"])}, []

    def start(self, body):
        session = self.session(body)
        c = self.character(session, body)
        session["character"] = c.id
        return 200, self.world.entry(c), []

    def world_document(self, body):
        self.session(body)
        return 200, self.world.document, []

    def ticket(self, body):
        session = self.session(body)
        if session["character"] is None:
            raise Failure("not_in_world", 409)
        ticket = secrets.token_hex(24)
        self.world.issued.add("tickets", ticket)
        self.world.tickets[ticket] = (session["account"], session["character"])
        return 200, {"port": self.server.game_port, "ticket": ticket}, []

    def leave(self, body):
        session = self.session(body)
        conn = self.world.online.get(session["character"]) if session["character"] else None
        session["character"] = None
        self.world.end_tickets(session["account"])
        if conn is not None:
            # After the answer has gone out: a client closes its own
            # connection once the leave is answered, before the world does.
            closer = threading.Timer(LEAVE_CLOSE_SECONDS, conn.close)
            closer.daemon = True
            closer.start()
        return 200, {}, []

    def community_character(self, body):
        session = self.session(body)
        if session["character"] is None:
            raise Failure("not_in_world", 409)
        return self.world.characters[session["character"]]

    def community(self, body):
        """The polls and community events on offer, "joined" for the character.
        A poll takes one vote from each character: once voted it is no longer
        offered to it."""
        c = self.community_character(body)
        offer = self.world.in_language(self.world.data["community"], c.language)
        offer["polls"] = [p for p in offer["polls"] if p["id"] not in c.community_votes]
        for event in offer["events"]:
            event["joined"] = event["id"] in c.community_joined
        return 200, offer, []

    def realm_shop(self, body):
        """The real-money shop: "list" (the character's open orders and the
        account's VIP level), "create" (a new order and the address of its
        payment page) and "claim" (whether an order was paid; a paid one is
        delivered once)."""
        c = self.community_character(body)
        w = self.world
        operation = body.get("operation")
        self.note = {"operation": str(operation), "order": str(body.get("order", "")),
                     "item": str(body.get("item", ""))}
        offers = {o["id"]: o for o in w.catalog.get("realmShop", [])}
        account = w.accounts[c.account]
        if operation == "list":
            orders = [{"id": o["id"], "item": o["item"]} for o in w.shop_orders.values()
                      if o["character"] == c.id and not o["delivered"]]
            return 200, dict(w.vip(account), orders=orders), []
        if operation == "create":
            if body.get("item") not in offers or not isinstance(body.get("foreign"), bool):
                raise Failure("bad_request")
            if len(w.shop_orders) >= 1000:
                raise Failure("busy", 503)
            w.shop_order_counter += 1
            order = "o%d" % w.shop_order_counter
            w.shop_orders[order] = {"id": order, "item": body["item"], "character": c.id,
                                    "foreign": body["foreign"], "paid": False,
                                    "delivered": False}
            port = self.server.server_address[1]
            return 200, {"url": "https://127.0.0.1:%d/pay/%s" % (port, order)}, []
        if operation == "claim":
            order = w.shop_orders.get(body.get("order")) if isinstance(body.get("order"), str) \
                else None
            if order is None or order["character"] != c.id:
                raise Failure("not_found", 404)
            if order["delivered"]:
                raise Failure("order_claimed", 409)
            if not order["paid"]:
                return 200, {"paid": False}, []
            order["delivered"] = True
            # What was bought is credited (world.json "realmShop"): coins
            # to the OD balance, an item into the bag; the account's VIP
            # points follow the price paid. The delivery reaches the
            # character as the game's purchase event: its text, and the
            # receipt of an item put into the bag.
            feedback = {"error": False}
            offer = offers.get(order["item"], {})
            name = offer.get("name", order["item"])
            delivery = w.data["realmShop"].get(order["item"], {})
            c.balance += 1000000 * delivery.get("od", 0)
            if delivery.get("item") in w.items:
                w.take_item(c, delivery["item"], 1)
                name = w.items[delivery["item"]]["name"]
                feedback["itemReceipt"] = w.receipt(Said("purchase_title"),
                                                    [(delivery["item"], 1)], 0)
            cents = offer.get("priceCents", 0)
            cents = cents if isinstance(cents, int) and not isinstance(cents, bool) else 0
            account["vipPoints"] = account.get("vipPoints", 0) + \
                max(0, cents) * w.data["vip"]["pointsPerReal"] // 100
            self.note.update(balance=c.balance, vipPoints=account["vipPoints"])
            w.event(c, type="trade", text="Compra confirmada: 1 × %s" % name, feedback=feedback)
            return 200, {"paid": True}, []
        raise Failure("bad_request")

    def pay_page(self, order_id):
        """The payment provider's page of an order: opening it pays."""
        order = self.world.shop_orders.get(order_id)
        if order is None:
            raise Failure("not_found", 404)
        order["paid"] = True
        return 200, b"<!doctype html><title>Pago</title><p>Pagamento confirmado.</p>", [
            ("Content-Type", "text/html; charset=utf-8")]

    def community_vote(self, body):
        """A vote for one option of a poll: {"id", "choice"}."""
        c = self.community_character(body)
        poll = next((p for p in self.world.data["community"]["polls"]
                     if p["id"] == body.get("id")), None)
        choice = body.get("choice")
        if poll is None or isinstance(choice, bool) or \
                choice not in [o["choice"] for o in poll["options"]]:
            raise Failure("bad_request")
        c.community_votes[poll["id"]] = choice
        return 200, {}, []

    def community_participate(self, body):
        """Joins ({"join": true}) or leaves a community event: {"id", "join"}."""
        c = self.community_character(body)
        known = [e["id"] for e in self.world.data["community"]["events"]]
        if body.get("id") not in known or not isinstance(body.get("join"), bool):
            raise Failure("bad_request")
        if body["join"]:
            c.community_joined.add(body["id"])
        else:
            c.community_joined.discard(body["id"])
        return 200, {}, []

    def diagnostics(self, body):
        # Runs outside the world's lock, so that a scripted delay holds only
        # this request.
        with self.world.lock:
            self.session(body)
            kind = body.get("kind")
            self.world.keep_diagnostic(body)
        answer = self.world.diagnostic_answer(kind)
        if isinstance(answer, dict) and isinstance(answer.get("delay"), (int, float)):
            time.sleep(min(max(answer["delay"], 0), 10))
        elif answer in (400, 413, 500):
            raise Failure({400: "bad_request", 413: "too_large", 500: "busy"}[answer], answer)
        if kind != "report":
            return 200, {}, []
        reference = "".join(secrets.choice(REFERENCE_LETTERS) for _ in range(6))
        if answer == "bad":
            reference = reference[:5].lower() + "I"
        return 200, {"reference": reference, "receivedAt": time.time()}, []


ROUTES = {
    ("POST", "/api/login"): Handler.login,
    ("POST", "/api/register"): Handler.register,
    ("POST", "/api/reset-password"): Handler.reset_password,
    ("POST", "/api/logout"): Handler.logout,
    ("POST", "/api/account/email"): Handler.account_email,
    ("POST", "/api/account/delete"): Handler.account_delete,
    ("GET", "/api/game/catalog"): Handler.catalog,
    ("GET", "/api/game/characters"): Handler.characters,
    ("POST", "/api/game/characters"): Handler.create,
    ("POST", "/api/game/characters/sex"): Handler.set_sex,
    ("POST", "/api/game/characters/rename"): Handler.rename,
    ("POST", "/api/game/characters/delete"): Handler.delete_character,
    ("POST", "/api/game/start"): Handler.start,
    ("GET", "/api/game/world"): Handler.world_document,
    ("POST", "/api/game/ticket"): Handler.ticket,
    ("POST", "/api/game/leave"): Handler.leave,
    ("GET", "/api/game/community"): Handler.community,
    ("POST", "/api/game/community/vote"): Handler.community_vote,
    ("POST", "/api/game/community/participate"): Handler.community_participate,
    ("POST", "/api/game/shop"): Handler.realm_shop,
    ("POST", DIAGNOSTICS): Handler.diagnostics,
}


class WebServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, world):
        self.world = world
        self.game_port = 0
        self.slots = threading.BoundedSemaphore(MAX_HTTP)
        super().__init__(("127.0.0.1", port), Handler)

    def process_request(self, request, client_address):
        if not self.slots.acquire(blocking=False):
            self.world.log.write("event", event="http.refused", reason="too many connections")
            self.shutdown_request(request)
            return
        try:
            super().process_request(request, client_address)
        except Exception:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()

    def handle_error(self, request, client_address):
        pass  # a client that hangs up or refuses the certificate ends only its own connection


# The crowd of --crowd, and how far from the spawn its cells may lie (the
# view around the spawn holds them); how far right of and below the spawn
# the crowd of --crowd-far stands (out of that view); one member in
# CROWD_PACE moves each turn.
CROWD_PLAYERS, CROWD_MONSTERS, CROWD_REACH = 150, 60, 9
CROWD_FAR, CROWD_PACE = 200, 20


def add_crowd(world, count=None, far=0):
    """Places the crowd of --crowd on the free walkable cells nearest the
    spawn (by distance, then row and column): without a count, one to a
    cell, fewer when fewer are free; with one, `count` members (players and
    monsters as CROWD_PLAYERS to CROWD_MONSTERS), the cells taken again in
    turn. `far` monsters more stand out of view. Each member moves between
    its cell and its partner's (see crowd_turn)."""
    spawn = world.data["spawn"]
    floor, sx, sy = spawn["floor"], spawn["x"], spawn["y"]
    taken = {(c.x, c.y) for c in world.characters.values() if c.floor == floor}
    cells = sorted(((abs(x - sx) + abs(y - sy), y, x)
                    for (f, x, y) in world.cells
                    if f == floor and max(abs(x - sx), abs(y - sy)) <= CROWD_REACH
                    and (x, y) not in taken and world.walkable(f, x, y)),
                   key=lambda cell: cell[0] * 100000 + cell[1] * 1000 + cell[2])
    cells = [(x, y) for _, y, x in cells if (x, y) != (sx, sy)]
    if count is None:
        players = min(CROWD_PLAYERS, len(cells))
        monsters = min(CROWD_MONSTERS, max(0, len(cells) - CROWD_PLAYERS))
    else:
        players = count * CROWD_PLAYERS // (CROWD_PLAYERS + CROWD_MONSTERS) if cells else 0
        monsters = count - players if cells else 0
    classes = [k["id"] for k in world.catalog["classes"] if k["id"] != GOD_CLASS]
    kinds = sorted({m["monsterId"] for m in world.data["monsters"]})
    near, distant = [], []
    for n in range(players):
        x, y = cells[n % len(cells)]
        p = Character("crowd-p%d" % (n + 1), "", "Andarilho %d" % (n + 1),
                      classes[n % len(classes)], "male" if n % 2 else "female",
                      dict(DEFAULT_LOOK, character=n % BODIES), {"x": x, "y": y, "floor": floor})
        world.characters[p.id] = p
        world.scripted.add(p.id)
        near.append((p.id, (x, y)))
    for n in range(monsters):
        x, y = cells[(players + n) % len(cells)]
        near.append(("crowd-m%d" % (n + 1), (x, y)))
    for n in range(far):
        distant.append(("crowd-f%d" % (n + 1),
                        (sx + CROWD_FAR + n % 100, sy + CROWD_FAR + n // 100)))
    for mid, (x, y) in near[players:] + distant:
        world.spawn_monster({"id": mid, "monsterId": kinds[(int(mid[7:]) - 1) % len(kinds)],
                             "x": x, "y": y, "floor": floor})
    # Members move in pairs, each to the other's cell, so that a crowd of
    # one to a cell stays one to a cell.
    # A player's fox stands on the other cell, one step behind.
    world.crowd = []
    for group in (near, distant):
        for i, (mid, home) in enumerate(group):
            partner = i ^ 1
            there = group[partner][1] if partner < len(group) else home
            world.crowd.append((mid, home, there))
            if mid in world.characters:
                world.characters[mid].prev = there


def crowd_turn(world, turn):
    """One turn of the crowd: every CROWD_PACE-th pair of members from
    `turn` steps to its other cells, facing where each goes; a monster among
    them loses a quarter of its hp, or has it back when it has lost three."""
    for i in (i for pair in range(2 * (turn % CROWD_PACE), len(world.crowd), 2 * CROWD_PACE)
              for i in (pair, pair + 1) if i < len(world.crowd)):
        mid, home, there = world.crowd[i]
        member = world.characters.get(mid)
        if member is not None:
            at = (member.x, member.y)
            x, y = there if at == home else home
            member.direction = "L" if x > member.x else "O" if x < member.x else \
                "S" if y > member.y else "N"
            member.prev, member.x, member.y = (member.x, member.y), x, y
            continue
        m = world.monsters.get(mid)
        if m is None:
            continue  # killed: back with its respawn
        m["x"], m["y"] = there if (m["x"], m["y"]) == home else home
        lost = m["maxHp"] - m["hp"]
        m["hp"] = m["maxHp"] if lost >= 3 * m["maxHp"] // 4 else \
            max(1, m["hp"] - m["maxHp"] // 4)


def serve(folder, port, lifetime, key_folder, record_secrets=False, without=(),
          broadcast_after=None, fresh=False, diagnostics=None, party=False, crowd=False,
          trade_invite=False, crowd_count=None, crowd_far=0, bag_lives=None):
    keys(key_folder)
    os.makedirs(folder, mode=0o700, exist_ok=True)
    log = WorldLog(os.path.join(folder, "world.log"))
    issued = IssuedSecrets(os.path.join(folder, "issued.json")) if record_secrets else None
    world = World(log, issued, without, broadcast_after)
    world.folder = folder
    world.diagnostics_script = diagnostics
    world.content = Content(key_folder)
    world.cells = parse_terrain(world.content.terrain_raw)
    state_path = os.path.join(folder, STATE_FILE)
    if fresh and os.path.exists(state_path):
        os.remove(state_path)
    world.restore(state_path)
    if party and "c1" in world.characters and "bruna" in world.characters:
        world.join_party(world.characters["c1"], world.characters["bruna"])
    world.trade_invite = trade_invite
    world.bag_lives = dict(bag_lives or {})
    if crowd or crowd_far:
        add_crowd(world, crowd_count if crowd else 0, crowd_far)
    world.keeper = StateKeeper(state_path)
    try:
        web = WebServer(port, world)
    except OSError as e:
        sys.stderr.write("local world: cannot listen on 127.0.0.1:%d: %s\n" % (port, e.strerror))
        return 3
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(os.path.join(key_folder, "server.pem"),
                            os.path.join(key_folder, "server.key"))
    web.socket = context.wrap_socket(web.socket, server_side=True, do_handshake_on_connect=False)
    game = GamePort(world)
    web.game_port = game.port
    log.write("event", event="start", https=web.server_address[1], game=game.port)
    threading.Thread(target=game.serve, daemon=True).start()
    threading.Thread(target=game.clock, daemon=True).start()

    def watch_stdin():
        try:
            while sys.stdin.buffer.read1(65536):
                pass
        except (OSError, ValueError):
            pass
        STOP.set()

    def watch_lifetime():
        STOP.wait(lifetime)
        STOP.set()

    def stopper():
        STOP.wait()
        web.shutdown()

    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Thread(target=watch_lifetime, daemon=True).start()
    threading.Thread(target=stopper, daemon=True).start()
    sys.stdout.write("PORTS %d %d\n" % (web.server_address[1], game.port))
    sys.stdout.flush()
    web.serve_forever(poll_interval=0.1)
    web.server_close()
    world.keeper.save(world)
    log.write("event", event="stop")
    return 0


class Arguments(argparse.ArgumentParser):
    """A parser that says what was wrong with the usage of its command and
    ends with exit code 2, as the client's own command line does."""

    def error(self, message):
        self.print_usage(sys.stderr)
        sys.stderr.write("%s: %s\n" % (self.prog, message))
        sys.exit(2)


def number(text, whole=False, low=0.0, high=None):
    """A plain decimal number of the command line (digits, and a fraction
    unless `whole`) within [low, high]."""
    if not re.fullmatch(r"\d+" if whole else r"\d+(\.\d+)?", text):
        raise argparse.ArgumentTypeError("not a %snumber: %r" % ("whole " if whole else "", text))
    value = int(text) if whole else float(text)
    if value < low or (high is not None and value > high):
        raise argparse.ArgumentTypeError("out of range: %r" % text)
    return value


def parser():
    top = Arguments(prog="local_world.py", allow_abbrev=False,
                    description="The local world: a scripted loopback game server for "
                                "development, the tests and scripts/run.")
    commands = top.add_subparsers(dest="command", metavar="COMMAND", parser_class=Arguments)
    made = commands.add_parser("keys", allow_abbrev=False, help="make the keys once",
                               description="Makes, once, the update-signing key, a CA and a "
                                           "certificate for 127.0.0.1 in DIR.")
    made.add_argument("folder", metavar="DIR")
    serving = commands.add_parser("serve", allow_abbrev=False, help="serve the world",
                                  description="Serves the world on 127.0.0.1 and prints "
                                              "\"PORTS <https port> <game port>\".")
    serving.add_argument("folder", metavar="DIR", help="the world's folder (log, kept state)")
    serving.add_argument("--port", metavar="N", default=47210,
                         type=lambda t: number(t, True, 0, 65535),
                         help="the HTTPS port (default 47210; 0 takes a free one)")
    serving.add_argument("--lifetime", metavar="S", default=120.0,
                         type=lambda t: number(t, low=1e-9),
                         help="seconds until the world ends by itself (default 120)")
    serving.add_argument("--keys", metavar="KEYDIR", dest="key_folder",
                         help="the keys' folder (default DIR)")
    serving.add_argument("--record-secrets", action="store_true",
                         help="keep the issued secrets in DIR/issued.json (end-to-end test)")
    serving.add_argument("--without-monster", metavar="ID", action="append", default=[],
                         dest="without", help="leave a monster out (tests)")
    serving.add_argument("--broadcast-after", metavar="S", type=number,
                         help="a broadcast S seconds after each entry")
    serving.add_argument("--fresh", action="store_true", help="discard the kept state first")
    serving.add_argument("--diagnostics", metavar="FILE",
                         help="script the answers to diagnostic records (tests)")
    serving.add_argument("--party", action="store_true",
                         help="start c1 in a party with Bruna (tests)")
    serving.add_argument("--crowd", metavar="N", nargs="?", const=-1, default=None,
                         type=lambda t: number(t, True),
                         help="add a crowd around the spawn (the client benchmark)")
    serving.add_argument("--crowd-far", metavar="N", default=0, type=lambda t: number(t, True),
                         help="add N monsters out of view (the client benchmark)")
    serving.add_argument("--trade-invite", action="store_true",
                         help="Bruna invites to trade at each entry (tests)")
    serving.add_argument("--bag-life", metavar=("ID", "S"), nargs=2, action="append",
                         default=[], help="the bags of monster ID last S seconds (tests)")
    return top, {"keys": made, "serve": serving}


def main(argv):
    top, commands = parser()
    given, unknown = top.parse_known_args(argv)
    # An option the command does not know is told with the command's usage.
    if unknown:
        commands.get(given.command, top).error("unrecognized arguments: %s" % " ".join(unknown))
    if given.command is None:
        top.error("a command is required: keys or serve")
    if given.command == "keys":
        keys(given.folder)
        return 0
    bag_lives = {}
    for monster, seconds in given.bag_life:
        try:
            bag_lives[monster] = number(seconds)
        except argparse.ArgumentTypeError as e:
            commands["serve"].error("argument --bag-life: %s" % e)
    crowd = given.crowd is not None
    return serve(given.folder, given.port, given.lifetime, given.key_folder or given.folder,
                 given.record_secrets, given.without, given.broadcast_after, given.fresh,
                 given.diagnostics, given.party, crowd, given.trade_invite,
                 given.crowd if crowd and given.crowd >= 0 else None, given.crowd_far,
                 bag_lives)


if __name__ == "__main__":
    socket.setdefaulttimeout(SOCKET_TIMEOUT)
    random.seed(0)
    sys.exit(main(sys.argv[1:]))
