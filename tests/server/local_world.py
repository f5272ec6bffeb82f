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
                          [--crowd [N]] [--crowd-far N] [--crowd-spacing S]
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
      --crowd-spacing S (only with --crowd N; S at least 2) spreads the N
      instead, one to a cell, on the free walkable cells S tiles apart
      across and down from the spawn, nearest first (fewer when fewer are
      free, the view holding only the nearest): each steps to a free cell
      beside its own and back (below, else above, right, left), so that the
      names over them keep apart.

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
with "feedback" tells of, "Nova carta de <name>: <subject>" under "messageKey"
"main.event.mail_new" {"messageArgs": [name, subject]}, or without a subject
"main.event.mail_new_untitled" [name]; more than
MAIL_POINTS code points or an unknown recipient are refused; a nonce already
used files nothing); entering the world with unread letters adds, after the
welcome, a "mail" event with "feedback" that counts them ("messageKey"
"main.event.mail_unread", "messageArgs" [count]);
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

Where it lives: this file is the command line; the world is the package
world_parts/ beside it, by concern. `World` (world.py) composes its parts and
holds the state they share: state.py (the kept file, the texts, the state
frame, the action dispatch, the clock's turn), accounts.py (accounts,
characters, diagnostic records), movement.py, combat.py, items.py, loot.py
(bags, ground items, the depot), merchants.py (the dealer, the box seller, the
laid-out windows, the service characters), trade.py, party.py, social.py
(chat, friends, mail, the season pass, the ranking), quests.py (hunting
contracts, conversations), war.py (the guild war, the arena). Beside them:
common.py (constants and shared helpers), store.py (the log, the secrets, the
kept state's file, the keys, the served content), character.py, connection.py
(the game port and its deltas), web.py (the web API) and crowd.py (the
scripted crowd).

Teaching the world a new key or action: add it to `Character.record`
(character.py) / `StatePart.view` (state.py) for state, or a `do_<type>`
method of the part of its concern for an action, its texts to
tests/server/world/*.json, run tools/make-world, and extend the tests in
tests/game/net/local_world_test.cpp and the test of its concern under
tests/server/ (world_*_test.py, over the helpers of world_kit.py).
"""

import argparse
import os
import random
import re
import socket
import ssl
import sys
import threading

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

# Every name of the world's modules that tests and tools read as local_world.X.
from world_parts.common import (ACTION_KEYS, ARENA_DUEL_MS, ARENA_HIT, ARENA_RIVAL,
    ARENA_RIVAL_HIT_MS, ARENA_RIVAL_HP, ARENA_START_MS, BASIC_FORM, BASIC_REACH,
    BLESSING_REDUCTION, BODIES, BOXES_RECEIVED, CAPACITY, CAVE_MS, CHASE_TILES, CHAT_LIMIT,
    CHAT_POINTS, CLIENT_CODE, CLIENT_VERSION, COMBAT_MS, CORPSE_MS, DATA, day_phase, DAY_SECONDS,
    DEFAULT_LOOK, DEPOT_LIMIT, DIAGNOSTICS, DIAGNOSTICS_KEPT, EVENT_LIMIT, Failure, GENERATED,
    GOD_CLASS, HERE, HIDDEN, hide, HIT_MS, KILL_EXP, LANGUAGES, LEAVE_CLOSE_SECONDS, load_json,
    LOOK_RANGES, MAIL_FOLDER, MAIL_NONCES, MAIL_POINTS, MAIL_SUBJECT, MAIN_BAG, MANA_REGEN,
    MAX_BODY, MAX_FRAME, MAX_GAME, MAX_HTTP, now_ms, PACKAGE, PARTY_ANSWER_MS, PARTY_INVITE_S,
    PET_NAMES, PING_MS, PIXEL_RATIOS, PVP_OFF, PVP_ON, RANKING_PER_PAGE, RANKING_ROWS,
    RECEIPT_ITEMS, REFERENCE_LETTERS, REGEN_MS, RELEASE, RESULT_S, Said, SECRET_KEYS,
    SERVICE_ROLES, SOCKET_TIMEOUT, STATE_FILE, STEP_MS, STOP, TOWER_MS, TRADE_CONFIRM_MS,
    TRADE_OPEN_MS, TRAP, TRAP_FIELD, UPGRADE_RUNE, UPGRADE_RUNE_ROW, UPGRADE_SEED, WAR_RESPAWN_S,
    WELCOME_EVENT_TEXT, WELCOME_EVENT_TEXT_FEMALE, whole_look)  # noqa: E402,F401
from world_parts.store import (Content, IssuedSecrets, keys, make_keys, NoRecord, parse_terrain,
    sign, StateKeeper, WorldLog)  # noqa: E402,F401
from world_parts.character import Character  # noqa: E402,F401
from world_parts.world import World  # noqa: E402,F401
from world_parts.connection import (diff_rows, diff_state, GameConnection, GamePort, VOLATILE,
    VOLATILE_PLAYER)  # noqa: E402,F401
from world_parts.web import (Handler, ROUTES, WebServer)  # noqa: E402,F401
from world_parts.crowd import (add_crowd, CROWD_FAR, CROWD_MONSTERS, CROWD_PACE, CROWD_PLAYERS,
    CROWD_REACH, crowd_turn)  # noqa: E402,F401


def serve(folder, port, lifetime, key_folder, record_secrets=False, without=(),
          broadcast_after=None, fresh=False, diagnostics=None, party=False, crowd=False,
          trade_invite=False, crowd_count=None, crowd_far=0, bag_lives=None, crowd_spacing=None,
          stocked_depot=False):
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
    world.stocked_depot = stocked_depot
    world.bag_lives = dict(bag_lives or {})
    if crowd or crowd_far:
        add_crowd(world, crowd_count if crowd else 0, crowd_far, crowd_spacing if crowd else None)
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
    serving.add_argument("--crowd-spacing", metavar="S", default=None,
                         type=lambda t: number(t, True, 2),
                         help="spread the crowd of --crowd N S tiles apart (the client benchmark)")
    serving.add_argument("--trade-invite", action="store_true",
                         help="Bruna invites to trade at each entry (tests)")
    serving.add_argument("--bag-life", metavar=("ID", "S"), nargs=2, action="append",
                         default=[], help="the bags of monster ID last S seconds (tests)")
    serving.add_argument("--stocked-depot", action="store_true",
                         help="a character made by a player finds the demo's stored rows at its "
                              "first bank (tests)")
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
    if given.crowd_spacing is not None and not (crowd and given.crowd >= 0):
        commands["serve"].error("argument --crowd-spacing: only with --crowd N")
    return serve(given.folder, given.port, given.lifetime, given.key_folder or given.folder,
                 given.record_secrets, given.without, given.broadcast_after, given.fresh,
                 given.diagnostics, given.party, crowd, given.trade_invite,
                 given.crowd if crowd and given.crowd >= 0 else None, given.crowd_far,
                 bag_lives, given.crowd_spacing, given.stocked_depot)


if __name__ == "__main__":
    socket.setdefaulttimeout(SOCKET_TIMEOUT)
    random.seed(0)
    sys.exit(main(sys.argv[1:]))
