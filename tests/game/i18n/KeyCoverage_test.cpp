// Every translation key the code looks up with a literal key is in the
// packaged bundles, with the argument count that the call passes; every
// refusal the network client words for the player has its key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "droid/content/assets.h"
#include "game/i18n/I18n.h"
#include "game/net/Api.h"

namespace {

namespace fs = std::filesystem;

struct Call {
  std::string file;
  int line;
  std::string key;
  int arguments;          // -1: not known from the call site
  bool counted = false;   // tp()/tpv(): the key and its singular form
  bool gendered = false;  // tg()/tgv(): the key and its feminine form
};

// Keys that the code builds from a prefix and a member name; each area adds
// its own families here.
struct Family {
  std::string prefix;
  std::vector<std::string> members;
  int arguments;
};
const std::vector<Family> kFamilies = {
    // The language picker names each of I18n::CODES.
    {"lang.", {"portuguese", "english", "spanish"}, 0},
    // The captions of the keyboard controls.
    {"keybind.control.",
     {"spell1", "spell2", "spell3",    "spell4",  "spell5", "target",  "loot",
      "slot1",  "slot2",  "slot3",     "slot4",   "slot5",  "slot6",   "slot7",
      "heal",   "speed",  "inventory", "party",   "mail",   "ranking", "events",
      "menu",   "follow", "pvp",       "profile", "zoomIn", "zoomOut"},
     0},
    // The service names of the characters' service windows.
    {"npc.service.",
     {"bank", "travel", "seller", "blessings", "potions", "food", "arena", "other"},
     0},
    // The arena's join and leave buttons.
    {"main.arena.", {"join", "leave"}, 0},
    // The ranking board's tabs and score columns.
    {"royal.ranking.",
     {"general", "level", "experience", "pvp", "guilds", "weekly", "frags", "guild_score",
      "weekly_score"},
     0},
    // The sex choice captions of the registration and creation forms.
    {"realmShop.", {"female", "male"}, 0},
    // The role texts of the six classes the creation page knows.
    {"auth.role.", {"guerreiro", "mago", "arqueiro", "ladino", "sacerdote", "paladino"}, 0},
    // Rune requirements name a training skill by its stat label.
    {"item.stat.", {"magic", "melee", "distance", "shieldSkill"}, 0},
    // The character sheet's attribute labels and equipment effect labels.
    {"main.attribute.",
     {"strength", "intelligence", "dexterity", "agility", "vitality", "wisdom"},
     0},
    {"item.stat.",
     {"thorns", "leech", "omniResist", "physicalDamage", "fireDamage", "iceDamage", "energyDamage",
      "poisonDamage", "deathDamage", "holyDamage", "magicDamage", "healingBonus", "hpRegen",
      "manaRegen", "potionBonus", "nourishmentBonus", "currencyFind"},
     0},
    // The HUD's status icons, compass letters, guild-war kinds and the day
    // phases the world sends.
    {"hud.status.",
     {"pz", "battle", "pk", "skull_white", "skull_red", "skull_black", "hungry", "haste", "shield"},
     0},
    {"minimap.direction.", {"north", "south", "east", "west"}, 0},
    {"gvg.", {"stoneMob", "crystalMob", "boss", "mini"}, 0},
    // The guild-war overlay's texts, its ping kinds, resources and result
    // highlights, and the phases the local world sends.
    {"gvg.",
     {"war",    "shield",   "dead",    "rebirth", "menu",    "resources", "exit",    "cave",
      "back",   "map",      "how",     "attack",  "defend",  "help",      "retreat", "collect",
      "gold",   "wood",     "stone",   "iron",    "crystal", "mvp",       "striker", "guard",
      "healer", "gatherer", "builder", "siege",   "kills",   "alive",     "hunt",    "spectate",
      "castle", "tie",      "victory", "loss",    "medals",  "stats",     "result",  "battle"},
     0},
    {"daylight.phase.", {"dawn", "morning", "afternoon", "dusk", "night"}, 0},
    {"tutorial.",
     {"title1", "title2", "title3", "title4", "title5", "text2", "text3", "text4", "text5"},
     0},
    // The coin words of money texts and coin views (TradePresentation::COINS).
    {"money.", {"ruby", "gold", "silver", "copper"}, 0},
    // The titles of the server-laid-out market and wallet.
    {"menu.", {"wallet", "market"}, 0},
    // The settings window's tabs and the rows that explain the controls.
    {"window.settings.", {"audio", "video", "controls"}, 0},
    {"window.control.",
     {"move", "joystick", "abilities", "slots", "attack", "weapon", "interact", "npc"},
     0},
    // The attributes that skill formulas may name.
    {"window.attribute.", {"strength", "agility", "vitality", "intelligence", "wisdom"}, 0},
    // The controller glyphs name the d-pad and the two sticks, whole and short.
    {"pad.glyph.", {"dpad", "ls", "rs", "ls.short", "rs.short"}, 0},
    // The captions of the control centre's buttons, beside their looks.
    {"pad.",
     {"cancel.capture", "sens.calibrate", "save", "confirm", "testConfig", "restore", "cancelEdit"},
     0},
    {"pad.profile.", {"delete", "use", "create", "rename", "duplicate", "link", "restore"}, 0},
    {"pad.tab.", {"mapping", "sensitivity", "profiles", "test"}, 0},
    // The stick meters' captions, verdicts and their lines with one number.
    {"pad.sens.", {"left", "right", "driftOk", "driftWarn"}, 0},
    {"pad.sens.", {"intensity", "drift"}, 1},
    {"pad.", {"percent"}, 1},
    // The mapping list's headings, and the lines of binding, its question
    // and the picker with their glyph and action arguments.
    {"pad.category.", {"move", "combat", "interaction"}, 0},
    {"pad.",
     {"pc.more", "pick.title", "pick.comboWith", "hint.removed", "profile.caption",
      "profile.linked"},
     1},
    {"pad.profile.", {"active", "linkedDevice"}, 0},
    {"pad.hint.", {"captured"}, 2},
    {"pad.conflict.", {"text"}, 3},
    // The controller bridge names each model, and each action of the
    // vocabulary in a long and a short text (a numbered action by its head).
    {"pad.model.", {"xbox", "playstation", "switch", "bluetooth", "usb", "generic"}, 0},
    {"pad.toast.", {"connected", "disconnected"}, 1},
    // The test tab names the connection kind that the host reports.
    {"pad.pc.connection.", {"usb", "bluetooth"}, 0},
    // An unnamed profile is shown by its preset.
    {"pad.profile.", {"combat", "explore", "default", "custom"}, 0},
    {"pad.",
     {"move",     "up",    "down",      "left",    "right",   "attack",  "cancel",
      "heal",     "speed", "spell",     "slot",    "follow",  "pvp",     "loot",
      "interact", "bag",   "mapToggle", "zoomIn",  "zoomOut", "chat",    "skills",
      "menu",     "party", "mail",      "ranking", "events",  "profile", "shortcutsToggle"},
     0},
    {"pad.short.",
     {"move",      "up",      "down",    "left",    "right",          "attack",   "cancel",
      "heal",      "speed",   "follow",  "pvp",     "loot",           "interact", "bag",
      "mapToggle", "zoomIn",  "zoomOut", "chat",    "skills",         "menu",     "party",
      "mail",      "ranking", "events",  "profile", "shortcutsToggle"},
     0},
    // The item presentation's rows: the stat labels of its table, its own
    // rows, their values and requirement sentences, and the types, collection
    // stats and cooldown groups of the local world's catalogue.
    {"item.stat.",
     {"attack", "magicAttack", "magic", "defense", "melee", "distance", "shieldSkill", "health",
      "manaCapacity", "magicDefense"},
     0},
    {"item.stat.",
     {"magicDamage", "healingBonus", "agility", "vigor", "crit", "critDamage", "dodge", "leech",
      "hpRegen", "manaRegen"},
     0},
    {"item.stat.",
     {"spirit", "potionBonus", "nourishmentBonus", "currencyFind", "physicalDamage", "deathDamage",
      "holyDamage", "poisonDamage", "fireDamage", "iceDamage"},
     0},
    {"item.stat.",
     {"energyDamage", "omniResist", "thorns", "speed", "range", "healing", "fed", "mana",
      "manaCost", "cooldown"},
     0},
    {"item.stat.", {"groupCooldown"}, 1},
    {"item.", {"rangeValue", "minutesValue", "manaValue", "secondsValue"}, 1},
    {"item.requirement.", {"level"}, 1},
    {"item.requirement.", {"training", "skill"}, 2},
    {"item.collection.", {"total", "critical"}, 0},
    {"item.type.",
     {"Item", "Arma", "Armadura", "Poção", "Material", "Runa", "Recipiente", "Serviço"},
     0},
    // The attribute board's derived values and its origin title panel.
    {"main.attribute.", {"magic_attack", "accuracy", "evasion", "attack_speed", "move_speed"}, 0},
    {"royal.character.", {"origin_on", "origin_off", "origin_activate", "origin_deactivate"}, 0},
    {"royal.character.", {"origin_attack", "origin_drop", "origin_experience"}, 1},
    // The hunting windows' category tabs, reward captions and the titles of
    // their confirmations.
    {"hunt.",
     {"all", "available", "active", "finished", "xp", "gold", "points", "accept", "abandon"},
     0},
    // The journal's tabs (its own two and the categories the local world
    // sends) and the factions of its standing line.
    {"genesis.", {"all", "completed", "story", "rumors"}, 0},
    {"genesis.faction.", {"quay", "archive"}, 0},
    // The training page's skill names and the stats their bonuses raise.
    // The server's event texts that the event intake recognises.
    {"main.event.",
     {"passage", "death", "priest", "welcome", "restored", "respawn", "equipped", "bank", "pvp_on",
      "pvp_off", "party_declined", "party_left", "door_open", "door_closed", "guild_declined",
      "guild_transfer", "guild_removed", "guild_left", "loot_remaining"},
     0},
    {"main.event.",
     {"loot_bag", "level", "used", "travel", "party_invite", "party_join", "sold", "depot_stored",
      "reward", "guild_create", "guild_join", "guild_invite", "mail_sent"},
     1},
    {"main.event.", {"defeat", "training", "bought", "depot_withdrawn"}, 2},
    {"training.",
     {"melee", "magic", "distance", "shield", "attack", "magicAttack", "distanceAttack",
      "dualDefense", "shieldDefense"},
     0},
    // The merchant shop's categories, the potion merchant's two lists and
    // the equipment kinds of the filter.
    {"royal.shop.",
     {"weapons", "armor", "helmets", "boots", "gloves", "rings", "amulets", "consumables", "misc"},
     0},
    {"main.shop.", {"potions", "runes"}, 0},
    {"royal.shop.type.", {"head", "body", "legs", "weapon", "shield", "wand"}, 0},
    // The depot window's chosen captions and empty states.
    {"main.depot.",
     {"parent", "tab_depot", "nothing", "not_found", "empty_bag", "empty", "held_bag", "held_depot",
      "store", "take"},
     0},
    {"main.depot.", {"mark", "unmark"}, 1},
};

// Files whose own t() puts a prefix before its key: a t("…") there without a
// receiver ("->t", ".t") names prefix + key.
struct Prefixed {
  std::string file;  // the start of the file's path from the source root
  std::string prefix;
};
const std::vector<Prefixed> kPrefixed = {
    {"game/features/NativeHunts", "hunt."},
    {"game/hud/NativeBattleList", "battle."},
};

// The position after the literal or bracket that starts at `at`.
std::size_t skipToken(const std::string& s, std::size_t at) {
  const char open = s[at];
  if (open == '"' || open == '\'') {
    std::size_t i = at + 1;
    while (i < s.size() && s[i] != open) i += s[i] == '\\' ? 2 : 1;
    return i + 1;
  }
  const std::string closers = open == '(' ? ")" : open == '{' ? "}" : "]";
  int depth = 0;
  for (std::size_t i = at; i < s.size();) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      i = skipToken(s, i);
      continue;
    }
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') {
      if (--depth == 0) return i + 1;
    }
    ++i;
  }
  return s.size();
}

// The top-level comma-separated pieces between `from` and the bracket that
// closes the call, and the position after it.
std::vector<std::string> pieces(const std::string& s, std::size_t from, char close,
                                std::size_t* end) {
  std::vector<std::string> out;
  std::string current;
  std::size_t i = from;
  while (i < s.size() && s[i] != close) {
    const char c = s[i];
    if (c == '"' || c == '\'' || c == '(' || c == '{' || c == '[') {
      const std::size_t next = skipToken(s, i);
      current.append(s, i, next - i);
      i = next;
    } else if (c == ',') {
      out.push_back(current);
      current.clear();
      ++i;
    } else {
      current += c;
      ++i;
    }
  }
  if (current.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(current);
  if (end) *end = i + 1;
  return out;
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether the expression before ".has" / "->has" at `at` names the
// translation service.
bool translationReceiver(const std::string& text, std::size_t at) {
  std::size_t begin = at;
  while (begin > 0 && (wordChar(text[begin - 1]) || std::strchr(".->()*&:", text[begin - 1])))
    --begin;
  std::string receiver = text.substr(begin, at - begin);
  std::transform(receiver.begin(), receiver.end(), receiver.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return receiver.find("i18n") != std::string::npos ||
         receiver.find("translator") != std::string::npos;
}

// The lookups t("…", …), tv("…", …), tp("…", n, …), tg("…", sex, …) and
// has("…") of one source file.
std::vector<Call> callsIn(const fs::path& path, const std::string& shown) {
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Call> calls;
  int line = 1;
  std::size_t counted = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string name;
    for (const char* candidate : {"tpv", "tp", "tgv", "tg", "tv", "has", "t"}) {
      if (text.compare(at, std::strlen(candidate), candidate) == 0) {
        name = candidate;
        break;
      }
    }
    if (name.empty() || (at > 0 && wordChar(text[at - 1]))) continue;
    // JSON objects have has() too: only a translation service's counts
    // (its receiver names it: i18n->has, translator.has, i18n().has).
    if (name == "has" && !translationReceiver(text, at)) continue;
    std::size_t i = at + name.size();
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || text[i] != '(') continue;
    ++i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || text[i] != '"') continue;
    const std::size_t keyEnd = skipToken(text, i);
    const std::string key = text.substr(i + 1, keyEnd - i - 2);
    const std::size_t lineStart =
        text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
    // Calls in line comments do not count.
    if (text.substr(lineStart, at - lineStart).find("//") != std::string::npos) continue;
    std::size_t after = keyEnd;
    while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after]))) ++after;
    // A key built from the literal ("prefix" + name) is not a literal key.
    if (after >= text.size() || (text[after] != ',' && text[after] != ')')) continue;
    line += static_cast<int>(std::count(text.begin() + static_cast<long>(counted),
                                        text.begin() + static_cast<long>(at), '\n'));
    counted = at;
    std::string named = key;
    const bool bare = name == "t" && (at == 0 || (text[at - 1] != '.' && text[at - 1] != '>'));
    for (const Prefixed& p : kPrefixed) {
      if (bare && shown.rfind(p.file, 0) == 0) named = p.prefix + key;
    }
    Call c{shown, line, named, 0};
    c.counted = name == "tp" || name == "tpv";
    c.gendered = name == "tg" || name == "tgv";
    if ((c.counted || c.gendered) && text[after] != ',') continue;
    if (text[after] == ',') {
      std::vector<std::string> args = pieces(text, after + 1, ')', nullptr);
      // The count or the sex chooses the form and is no argument of the text.
      if ((c.counted || c.gendered) && !args.empty()) args.erase(args.begin());
      c.arguments = static_cast<int>(args.size());
      if (args.size() == 1) {
        const std::string only = trimmed(args[0]);
        if (!only.empty() && only.front() == '{') {
          c.arguments = static_cast<int>(pieces(only, 1, '}', nullptr).size());
        } else if (name == "tv" || name == "tpv" || name == "tgv") {
          c.arguments = -1;  // a vector made elsewhere
        }
      }
    }
    if (name == "has") c.arguments = -1;
    calls.push_back(c);
  }
  return calls;
}

std::vector<Call> sourceCalls() {
  std::vector<Call> calls;
  const fs::path root(ORVEK_SOURCE_DIR);
  for (const char* folder : {"game", "platform"}) {
    for (const auto& file : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = file.path().extension().string();
      if (!file.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::vector<Call> found =
          callsIn(file.path(), fs::relative(file.path(), root).string());
      calls.insert(calls.end(), found.begin(), found.end());
    }
  }
  for (const Family& family : kFamilies) {
    for (const std::string& member : family.members) {
      calls.push_back(
          {"(family " + family.prefix + ")", 0, family.prefix + member, family.arguments});
    }
  }
  return calls;
}

TEST(KeyCoverage, ScannerCountsArguments) {
  const fs::path file =
      fs::temp_directory_path() / ("i18n-scan-" + std::to_string(::getpid()) + ".cpp");
  std::ofstream(file) << "a = i18n->t(\"k.none\");\n"
                         "b = t(\"k.two\", name, f(1, 2));\n"
                         "c = i18n.t(\"k.list\", {droid::Obj(1), droid::Obj(\"x,y\")});\n"
                         "d = tv(\"k.empty\", {});\n"
                         "e = tv(\"k.made\", values);\n"
                         "// t(\"k.comment\")\n"
                         "f = t(\"k.\" + name);\n"
                         "g = format(\"k.not\");\n"
                         "h = object.has(\"k.json\") && i18n->has(\"k.has\");\n"
                         "i = i18n->tp(\"k.count\", n, i18n->integer(n), coins);\n"
                         "j = i18n->tpv(\"k.counted\", n, {droid::Obj(n)});\n"
                         "k = i18n->tg(\"k.said\", sex, name);\n";
  const std::vector<Call> calls = callsIn(file, "x.cpp");
  fs::remove(file);
  std::vector<std::string> seen;
  for (const Call& c : calls) seen.push_back(c.key + "/" + std::to_string(c.arguments));
  EXPECT_EQ(seen,
            (std::vector<std::string>{"k.none/0", "k.two/2", "k.list/2", "k.empty/0", "k.made/-1",
                                      "k.has/-1", "k.count/2", "k.counted/1", "k.said/1"}));
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_TRUE(calls[6].counted);
  EXPECT_FALSE(calls[1].counted);
  EXPECT_TRUE(calls[8].gendered);
  EXPECT_FALSE(calls[8].counted);
  EXPECT_EQ(calls[1].line, 2);
}

TEST(KeyCoverage, APrefixingFileNamesItsOwnKeys) {
  const fs::path file =
      fs::temp_directory_path() / ("i18n-prefix-" + std::to_string(::getpid()) + ".cpp");
  std::ofstream(file) << "a = t(\"own\");\nb = activity->t(\"main.x\");\nc = i18n.t(\"k.y\");\n";
  std::vector<std::string> seen;
  for (const Call& c : callsIn(file, "game/features/NativeHuntsList.cpp")) seen.push_back(c.key);
  for (const Call& c : callsIn(file, "game/windows/Other.cpp")) seen.push_back(c.key);
  fs::remove(file);
  EXPECT_EQ(seen, (std::vector<std::string>{"hunt.own", "main.x", "k.y", "own", "main.x", "k.y"}));
}

TEST(KeyCoverage, EveryLiteralKeyIsInTheBundles) {
  // Reading checks every bundle: all three languages of a key agree on its
  // arguments.
  const auto table = orvek::I18n::parse(
      orvek::I18n::read(droid::AssetManager(std::string(ORVEK_SOURCE_DIR) + "/assets")));
  const std::vector<Call> calls = sourceCalls();
  EXPECT_GT(calls.size(), 20u);
  for (const Call& c : calls) {
    const auto entry = table.find(c.key);
    if (entry == table.end()) {
      ADD_FAILURE() << c.file << ":" << c.line << ": no translation for \"" << c.key << "\"";
      continue;
    }
    if (c.arguments >= 0) {
      EXPECT_EQ(static_cast<int>(entry->second.arguments.size()), c.arguments)
          << c.file << ":" << c.line << ": \"" << c.key << "\" takes "
          << entry->second.arguments.size() << " arguments";
    }
    // A text chosen by a count has its singular form beside it, taking the
    // same arguments.
    if (c.counted) {
      const auto one = table.find(c.key + orvek::I18n::SINGULAR);
      if (one == table.end()) {
        ADD_FAILURE() << c.file << ":" << c.line << ": no singular form of \"" << c.key << "\"";
      } else {
        EXPECT_EQ(one->second.arguments, entry->second.arguments) << c.key;
      }
    }
    // A text with a form for a woman is chosen by the reader's sex: read
    // with t() it would say a woman's text in the masculine.
    // (A family's keys are built where they are read, whose call is not seen.)
    if (!c.gendered && c.line > 0 && table.count(c.key + orvek::I18n::FEMININE)) {
      ADD_FAILURE() << c.file << ":" << c.line << ": \"" << c.key
                    << "\" has a feminine form but is read without the sex";
    }
  }
}

// The refusals of a source: the texts that an exception of the network
// client is made with whole, or that a constant of it holds, which are a
// sentence (a capital first, a full stop last). The platform's own English
// failures carry no full stop: they are told by their class.
std::vector<std::pair<int, std::string>> refusalsIn(const fs::path& path) {
  // A sentence: a capital first (an accented one among them), a full stop
  // last, no quote or escape inside.
  const auto sentence = [](const std::string& text) {
    if (text.size() < 2 || text.back() != '.') return false;
    if (text.find('\\') != std::string::npos) return false;
    const auto first = static_cast<unsigned char>(text[0]);
    return (first >= 'A' && first <= 'Z') || first == 0xC3;
  };
  std::vector<std::pair<int, std::string>> out;
  std::ifstream in(path);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    // The literal that starts at `from`, when `end` follows its closing quote.
    const auto literal = [&](size_t from, const char* end) {
      const size_t close = text.find('"', from);
      if (close == std::string::npos || text.compare(close + 1, std::strlen(end), end) != 0) return;
      const std::string found = text.substr(from, close - from);
      if (sentence(found)) out.emplace_back(line, found);
    };
    for (const char* call : {"Exception(\"", "fail(\"", "refuse(\""}) {
      for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        literal(at + std::strlen(call), ")");
      }
    }
    const size_t constant = text.find("constexpr const char* ");
    if (constant != std::string::npos) {
      const size_t value = text.find("= \"", constant);
      if (value != std::string::npos) literal(value + 3, ";");
    }
  }
  return out;
}

TEST(KeyCoverage, TheScannerFindsRefusalsAndOnlyThem) {
  const fs::path file =
      fs::temp_directory_path() / ("i18n-refusals-" + std::to_string(::getpid()) + ".cpp");
  std::ofstream(file) << "throw droid::IOException(\"Mensagem truncada.\");\n"
                         "fail(\"Campo sem nome.\"); refuse(\"Ótimo.\");\n"
                         "throw SocketException(\"Socket closed\");\n"
                         "throw IOException(\"Caminho inválido: \" + path);\n"
                         "static constexpr const char* OVER = \"Acima do orçamento.\";\n";
  std::vector<std::string> seen;
  for (const auto& [line, text] : refusalsIn(file)) seen.push_back(std::to_string(line) + text);
  fs::remove(file);
  EXPECT_EQ(seen, (std::vector<std::string>{"1Mensagem truncada.", "2Campo sem nome.", "2Ótimo.",
                                            "5Acima do orçamento."}));
}

TEST(KeyCoverage, EveryRefusalOfTheNetworkClientIsWorded) {
  const auto table = orvek::I18n::parse(
      orvek::I18n::read(droid::AssetManager(std::string(ORVEK_SOURCE_DIR) + "/assets")));
  const fs::path root(ORVEK_SOURCE_DIR);
  int found = 0;
  std::vector<fs::path> files;
  for (const auto& file : fs::recursive_directory_iterator(root / "game" / "net")) {
    const std::string ext = file.path().extension().string();
    if (file.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(file.path());
  }
  // The map's terrain refuses a first state's map (its bounds, its key, its
  // files) before the world is entered: the start card tells it too.
  files.push_back(root / "game" / "world" / "Terrain.cpp");
  for (const fs::path& file : files) {
    for (const auto& [line, text] : refusalsIn(file)) {
      ++found;
      EXPECT_TRUE(table.count(orvek::Api::errorKey(text)))
          << fs::relative(file, root).string() << ":" << line << ": \"" << text << "\" has no key";
    }
  }
  EXPECT_GT(found, 20);
}

}  // namespace
