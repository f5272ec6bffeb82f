// The packaged bundles follow each language's grammar: counts take the
// singular for one thing, texts said of a woman take their feminine form,
// a template fits any name, one thing has one name in each language, and no
// language's words are left in another's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "droid/content/assets.h"
#include "droid/content/preferences.h"
#include "droid/lang/casemap.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"
#include "game/net/Api.h"

namespace orvek {
namespace {

std::shared_ptr<I18n> packaged() {
  static std::atomic<int> next{0};
  return std::make_shared<I18n>(
      droid::detail::preferences("grammar-test-" + std::to_string(next++)),
      I18n::read(droid::AssetManager(std::string(ORVEK_SOURCE_DIR) + "/assets")));
}

// Each line found is a fault, reported one a line.
void expectNoneFound(const std::vector<std::string>& found) {
  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

TEST(Grammar, CountsTakeTheSingularForOneThing) {
  const auto i18n = packaged();
  const struct {
    const char* code;
    const char* footer1;
    const char* footer2;
    const char* sale1;
    const char* stored1;
    const char* stored3;
    const char* sold6;
    const char* unread1;
    const char* unread2;
  } cases[] = {
      {"pt-BR", "1 item", "2 itens", "Vender 1 item por 9", "Depósito: 1 item guardado.",
       "Depósito: 3 itens guardados.", "Venda confirmada: +6 moedas.", "Você tem 1 carta não lida.",
       "Você tem 2 cartas não lidas."},
      {"en", "1 item", "2 items", "Sell 1 item for 9", "Depot: 1 item stored.",
       "Depot: 3 items stored.", "Sale confirmed: +6 coins.", "You have 1 unread letter.",
       "You have 2 unread letters."},
      {"es", "1 objeto", "2 objetos", "Vender 1 objeto por 9", "Depósito: 1 objeto guardado.",
       "Depósito: 3 objetos guardados.", "Venta confirmada: +6 monedas.",
       "Tienes 1 carta sin leer.", "Tienes 2 cartas sin leer."},
  };
  for (const auto& c : cases) {
    i18n->setLanguage(c.code);
    EXPECT_EQ(i18n->tp("inventory.count", 1, 1), c.footer1) << c.code;
    EXPECT_EQ(i18n->tp("inventory.count", 2, 2), c.footer2) << c.code;
    EXPECT_EQ(i18n->tp("main.shop.sell_marked", 1, "1", "9"), c.sale1) << c.code;
    EXPECT_EQ(i18n->tp("main.event.depot_stored", 1, "1"), c.stored1) << c.code;
    EXPECT_EQ(i18n->tp("main.event.depot_stored", 3, "3"), c.stored3) << c.code;
    EXPECT_EQ(i18n->tp("main.event.sold", 6, "6"), c.sold6) << c.code;
    EXPECT_EQ(i18n->tp("main.event.mail_unread", 1, "1"), c.unread1) << c.code;
    EXPECT_EQ(i18n->tp("main.event.mail_unread", 2, "2"), c.unread2) << c.code;
  }
}

TEST(Grammar, TextsSaidOfAWomanTakeTheirFeminineForm) {
  const auto i18n = packaged();
  droid::JSONObject catalog(R"({"classes": [{"id": "guerreiro", "name": "Guerreiro"},
      {"id": "sacerdote", "name": "Sacerdote"}]})");
  I18nCatalog::Localized localized(catalog, i18n);
  const droid::JSONObject warrior = localized.catalog.getJSONArray("classes").getJSONObject(0);
  const droid::JSONObject priest = localized.catalog.getJSONArray("classes").getJSONObject(1);
  const struct {
    const char* code;
    const char* welcomeHer;
    const char* welcomeHim;
    const char* warriorHer;
    const char* warriorHim;
    const char* priestHer;
  } cases[] = {
      {"pt-BR", "Bem-vinda ao Orvek", "Bem-vindo ao Orvek", "Guerreira", "Guerreiro",
       "Sacerdotisa"},
      {"en", "Welcome to Orvek", "Welcome to Orvek", "Warrior", "Warrior", "Priestess"},
      {"es", "Bienvenida a Orvek", "Bienvenido a Orvek", "Guerrera", "Guerrero", "Sacerdotisa"},
  };
  for (const auto& c : cases) {
    i18n->setLanguage(c.code);
    localized.language(i18n);
    EXPECT_EQ(i18n->tg("tutorial.title1", "female"), c.welcomeHer) << c.code;
    EXPECT_EQ(i18n->tg("tutorial.title1", "male"), c.welcomeHim) << c.code;
    EXPECT_EQ(i18n->tg("tutorial.title1", ""), c.welcomeHim) << c.code;
    EXPECT_EQ(localized.forSex(warrior, "name", "female", *i18n), c.warriorHer) << c.code;
    EXPECT_EQ(localized.forSex(warrior, "name", "male", *i18n), c.warriorHim) << c.code;
    EXPECT_EQ(localized.forSex(priest, "name", "female", *i18n), c.priestHer) << c.code;
  }
  // A record the catalogue does not know keeps its own text.
  EXPECT_EQ(localized.forSex(droid::JSONObject(R"({"name": "Ninguém"})"), "name", "female", *i18n),
            "Ninguém");
}

// The words of a text in lower case, a hyphen kept inside a word
// ("bem-vindo", "ressuscitá-lo").
std::set<std::string> hyphenedWordsOf(const std::string& text) {
  std::set<std::string> out;
  std::string word;
  for (const char c : droid::jstr::toLowerCase(text) + " ") {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u) || u >= 0x80 || (c == '-' && !word.empty())) {
      word += c;
    } else {
      while (!word.empty() && word.back() == '-') word.pop_back();
      if (!word.empty()) out.insert(word);
      word.clear();
    }
  }
  return out;
}

// A text that speaks to the player, or of the player's character, in a word
// that takes the speaker's sex has a form for a woman beside it, which says
// none of those words. The words are the masculine ones the bundles use of
// the player; the world's own catalogue texts are said by the world in the
// reader's form.
TEST(Grammar, EveryTextSaidToThePlayerHasAFormForAWoman) {
  const std::set<std::string> masculine[] = {
      // Portuguese.
      {"pronto", "derrotado", "bem-vindo", "morto", "atordoado", "silenciado", "ressuscitá-lo",
       "atacá-lo", "aventureiro", "caçador", "novato", "veterano", "mestre", "rastreador"},
      // Spanish ("muerto" is left out: "Has muerto" takes no sex).
      {"listo", "derrotado", "bienvenido", "aturdido", "silenciado", "aventurero", "cazador",
       "novato", "veterano", "maestro", "rastreador"},
  };
  const char* codes[] = {"pt-BR", "es"};
  // Texts said of someone else: the war's guild master, and the veteran's
  // title after any player's name in the war, whose sex the world does not
  // tell.
  const std::set<std::string> ofOthers = {"gvg.master", "gvg.veteran"};
  const I18n::Bundles bundles =
      I18n::read(droid::AssetManager(std::string(ORVEK_SOURCE_DIR) + "/assets"));
  std::set<std::string> keys;
  for (const auto& [file, bundle] : bundles) {
    for (const std::string& key : bundle.keys()) keys.insert(key);
  }
  std::vector<std::string> found;
  int spoken = 0;
  for (const auto& [file, bundle] : bundles) {
    if (file == "catalog.json") continue;
    for (const std::string& key : bundle.keys()) {
      if (key.ends_with(I18n::FEMININE) || ofOthers.count(key)) continue;
      const std::string feminine = key + I18n::FEMININE;
      for (int i = 0; i < 2; ++i) {
        for (const std::string& word :
             hyphenedWordsOf(bundle.getJSONObject(key).getString(codes[i]))) {
          if (!masculine[i].count(word)) continue;
          ++spoken;
          if (!keys.count(feminine)) {
            found.push_back(file + " " + key + " (" + codes[i] + "): " + word +
                            ", no form for a woman");
            continue;
          }
          for (const auto& [other, holder] : bundles) {
            if (!holder.has(feminine)) continue;
            const auto said = hyphenedWordsOf(holder.getJSONObject(feminine).getString(codes[i]));
            for (const std::string& left : masculine[i]) {
              if (said.count(left))
                found.push_back(other + " " + feminine + " (" + codes[i] + "): " + left);
            }
          }
        }
      }
    }
  }
  EXPECT_GT(spoken, 10);
  expectNoneFound(found);
  // The card that ends the tutorial and the roster's chosen character.
  const auto i18n = packaged();
  const struct {
    const char* code;
    const char* ready;
    const char* adventure;
  } cases[] = {
      {"pt-BR", "Pronta para jogar", "PRONTA PARA A AVENTURA"},
      {"en", "Ready to play", "READY FOR ADVENTURE"},
      {"es", "Lista para jugar", "LISTA PARA LA AVENTURA"},
  };
  for (const auto& c : cases) {
    i18n->setLanguage(c.code);
    EXPECT_EQ(i18n->tg("tutorial.title5", "female"), c.ready) << c.code;
    EXPECT_EQ(i18n->tg("auth.ready", "female"), c.adventure) << c.code;
  }
}

TEST(Grammar, TheDefeatLineHoldsForAnyName) {
  const auto i18n = packaged();
  const struct {
    const char* code;
    const char* name;
    const char* line;
  } cases[] = {
      {"pt-BR", "Rata", "Vitória sobre Rata: +5 EXP."},
      {"pt-BR", "Rato", "Vitória sobre Rato: +5 EXP."},
      {"es", "Rata", "Victoria sobre Rata: +5 EXP."},
      {"en", "Rat", "Rat defeated: +5 XP."},
  };
  for (const auto& c : cases) {
    i18n->setLanguage(c.code);
    EXPECT_EQ(i18n->t("main.event.defeat", std::string(c.name), "5"), c.line);
  }
}

// Where two texts name the same thing, they name it alike.
TEST(Grammar, OneThingHasOneName) {
  const auto i18n = packaged();
  for (const char* code : I18n::CODES) {
    i18n->setLanguage(code);
    // The target card's trade button opens the window titled after it.
    const std::string trade = i18n->t("hud.target.trade");
    EXPECT_EQ(i18n->t("trade.title", std::string("Ana")).rfind(trade, 0), 0u)
        << code << ": " << trade;
    // The battle list's chip says "NPCs" in every language.
    EXPECT_NE(i18n->t("window.control.interact").find("NPC"), std::string::npos) << code;
    // The badge of new loot is one mark in every language.
    EXPECT_EQ(i18n->t("inventory.new"), "NEW") << code;
    // The game menu's "Battle Pass" tile opens the window of that name, and
    // its reward's notice names it so.
    const std::string pass = i18n->t("main.pass.title");
    EXPECT_NE(i18n->t("main.event.reward", std::string("3")).find(pass), std::string::npos)
        << code << ": " << pass;
    // The party is named by its button's word in its notices, its window
    // and its key (never "equipe" beside "Grupo").
    const std::string party = droid::jstr::toLowerCase(i18n->t("menu.team"));
    const std::string ana = "Ana";
    for (const std::string& text :
         {i18n->t("main.party.title"), i18n->t("keybind.control.party"),
          i18n->t("main.party.leave"), i18n->t("main.party.invitation", ana),
          i18n->t("main.party.invited_notice", ana), i18n->t("main.event.party_join", ana),
          i18n->t("main.event.party_left"), i18n->t("main.event.party_declined"),
          i18n->t("main.money.share", std::string("1"), ana)}) {
      EXPECT_NE(droid::jstr::toLowerCase(text).find(party), std::string::npos)
          << code << ": " << text;
    }
    // VIP is the paid level; a friend is a friend.
    EXPECT_NE(i18n->t("realmShop.level", "1", "2", "3").find("VIP"), std::string::npos) << code;
    for (const char* key : {"hud.target.vip_add", "hud.target.vip_remove"}) {
      EXPECT_EQ(i18n->t(key).find("VIP"), std::string::npos) << code << " " << key;
    }
    // The community's events are told apart from the events log beside them.
    const std::string community = droid::jstr::toLowerCase(i18n->t("community.title"));
    EXPECT_NE(community, droid::jstr::toLowerCase(i18n->t("menu.events"))) << code;
    EXPECT_NE(community.find(droid::jstr::toLowerCase(i18n->t("menu.community"))),
              std::string::npos)
        << code << ": " << community;
  }
  i18n->setLanguage("en");
  EXPECT_EQ(i18n->t("main.pass.title"), "Battle Pass");
}

// Each language has one word for a thing wherever it shows, and one form for
// the entries of one list.
TEST(Grammar, OneWordAndOneFormEach) {
  const auto i18n = packaged();
  const auto firstWord = [](const std::string& text) { return text.substr(0, text.find(' ')); };
  for (const char* code : I18n::CODES) {
    SCOPED_TRACE(code);
    i18n->setLanguage(code);
    const std::string language = code;
    // Player combat is "PvP" on the ranking's tab, the keys, the HUD's
    // toggle, the party window and the notices alike.
    for (const char* key :
         {"royal.ranking.pvp", "keybind.control.pvp", "pad.pvp", "pad.short.pvp", "hud.pvp.on",
          "hud.pvp.off", "hud.status.pk", "main.party.pvp_on", "main.event.pvp_off"}) {
      EXPECT_NE(i18n->t(key).find("PvP"), std::string::npos) << key << ": " << i18n->t(key);
    }
    // A spell's rank is a level, as a character's is.
    if (language != "en") {
      EXPECT_EQ(firstWord(i18n->t("window.spell_rank", "1", "5")),
                firstWord(i18n->t("training.characterLevel", "1")));
    }
    // The hunts window's headings ask alike; its rewards, each read after
    // its amount, as the points are in the tracker's line, begin alike.
    EXPECT_EQ(firstWord(i18n->t("hunt.choose")), firstWord(i18n->t("hunt.chooseTier")));
    for (const char* key : {"hunt.xp", "hunt.gold", "hunt.points"}) {
      const std::string text = i18n->t(key);
      EXPECT_TRUE(!text.empty() && std::islower(static_cast<unsigned char>(text[0]))) << key;
    }
    // The character window's derived values: every word of four letters or
    // more begins with a capital, as the item stats among them do.
    for (const char* key :
         {"item.stat.health", "item.stat.manaCapacity", "item.stat.attack",
          "main.attribute.magic_attack", "item.stat.defense", "item.stat.magicDefense",
          "main.attribute.accuracy", "main.attribute.evasion", "item.stat.crit",
          "item.stat.critDamage", "main.attribute.attack_speed", "main.attribute.move_speed"}) {
      const std::string text = i18n->t(key);
      std::size_t at = 0;
      while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end - at >= 4) {
          EXPECT_FALSE(std::islower(static_cast<unsigned char>(text[at]))) << key << ": " << text;
        }
        at = end + 1;
      }
    }
  }
  // The trade names the bag as the bag does, in its title and in its coins'
  // caption.
  i18n->setLanguage("pt-BR");
  const std::string bag = droid::jstr::toLowerCase(i18n->t("inventory.title"));
  for (const char* key : {"trade.backpack", "trade.carried"}) {
    EXPECT_NE(droid::jstr::toLowerCase(i18n->t(key)).find(bag), std::string::npos) << key;
  }
}

// The words of a text in lower case: runs of three letters or more (ASCII
// and the accented Latin letters), with the placeholders left out.
std::set<std::string> wordsOf(const std::string& text) {
  std::set<std::string> out;
  std::string word;
  int letters = 0;
  const auto flush = [&] {
    if (letters >= 3) out.insert(word);
    word.clear();
    letters = 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      // "%1$s" and "%d" are placeholders; any other "%" ends a word.
      flush();
      std::size_t j = i + 1;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      if (j < text.size() && text[j] == '$') ++j;
      if (j < text.size() && (text[j] == 's' || text[j] == 'd')) i = j;
    } else if (std::isalpha(c)) {
      word += static_cast<char>(std::tolower(c));
      ++letters;
    } else if ((c == 0xC3 || c == 0xC4 || c == 0xC5) && i + 1 < text.size()) {
      // U+00C0 to U+017F, but for the signs of multiplication and division.
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (c == 0xC3 && (next == 0x97 || next == 0xB7)) {
        flush();
      } else {
        word += text.substr(i, 2);
        ++letters;
      }
      ++i;
    } else {
      flush();
    }
  }
  flush();
  return out;
}

// The money has one word in each language, the one the shop's balance names
// it by ("Your coins"): a refusal, a notice, a receipt or a greeting, the
// local world's included, never calls it gold or copper. Only the coins'
// own names, which count the coins of each kind, and the war treasury's
// gold, a resource beside wood and stone, use those words.
TEST(Grammar, TheMoneyHasOneWord) {
  const struct {
    const char* code;
    const char* money;
    std::set<std::string> others;
  } languages[] = {
      {"pt-BR", "moedas", {"ouro", "ouros", "cobre", "cobres", "prata", "pratas", "dinheiro"}},
      {"en", "coins", {"gold", "copper", "silver", "money"}},
      {"es", "monedas", {"oro", "oros", "cobre", "cobres", "plata", "platas", "dinero"}},
  };
  const auto i18n = packaged();
  const I18n::Bundles bundles =
      I18n::read(droid::AssetManager(std::string(ORVEK_SOURCE_DIR) + "/assets"));
  std::vector<std::string> found;
  for (const auto& language : languages) {
    i18n->setLanguage(language.code);
    EXPECT_NE(droid::jstr::toLowerCase(i18n->t("shop.balance")).find(language.money),
              std::string::npos)
        << language.code;
    for (const auto& [file, bundle] : bundles) {
      for (const std::string& key : bundle.keys()) {
        if (key.starts_with("money.") || key == "gvg.gold") continue;
        for (const std::string& word :
             wordsOf(bundle.getJSONObject(key).getString(language.code))) {
          if (language.others.count(word)) {
            found.push_back(file + " " + key + " (" + language.code + "): " + word);
          }
        }
      }
    }
  }
  expectNoneFound(found);
  // The world's own words for the sale, the loot and the refusal to buy.
  const struct {
    const char* code;
    const char* sold;
    const char* refused;
  } said[] = {
      {"pt-BR", "Venda confirmada: +9 moedas.", "Moedas insuficientes."},
      {"en", "Sale confirmed: +9 coins.", "Not enough coins."},
      {"es", "Venta confirmada: +9 monedas.", "Monedas insuficientes."},
  };
  for (const auto& c : said) {
    i18n->setLanguage(c.code);
    EXPECT_EQ(i18n->tp("main.event.sold", 9, "9"), c.sold) << c.code;
    EXPECT_EQ(i18n->t(Api::errorKey("Moedas insuficientes.")), c.refused) << c.code;
  }
}

// A word that a key's English text and its Portuguese or Spanish text both
// hold is a word of one language left in the other, unless the two
// languages spell it alike (names, loan words of the language, marks).
TEST(Grammar, NoTextCarriesAnotherLanguagesWords) {
  const std::set<std::string> alike[] = {
      // Portuguese.
      {"arena",    "base",  "bluetooth", "chance",      "chat",   "classes", "devizu",
       "download", "emoji", "explore",   "fps",         "global", "http",    "info",
       "internet", "item",  "local",     "mail",        "mails",  "mana",    "material",
       "menu",     "min",   "mouse",     "nintendo",    "normal", "npc",     "origin",
       "orvek",    "pet",   "ping",      "playstation", "pvp",    "ranking", "switch",
       "token",    "total", "tutorial",  "usb",         "vigor",  "vip",     "volume",
       "wasd",     "xbox",  "zoom"},
      // Spanish.
      {"arena",    "audio",  "base",   "bluetooth", "chat",     "control",  "devizu",      "emoji",
       "fps",      "global", "http",   "info",      "internet", "local",    "material",    "min",
       "nintendo", "normal", "npc",    "orvek",     "origin",   "ping",     "playstation", "pvp",
       "stick",    "sticks", "switch", "token",     "total",    "tutorial", "usb",         "vigor",
       "vip",      "wasd",   "xbox",   "zoom"},
  };
  // Texts a specification of the game gives in Portuguese as they are, and
  // the one mark of new loot.
  const std::set<std::string> given = {
      "keybind.set_key",          "keybind.dialog.reset",          "item.stat.dodge",
      "item.stat.attack",         "item.stat.magicAttack",         "inventory.error.mainBag",
      "inventory.error.capacity", "inventory.error.containerSize", "inventory.new"};
  const I18n::Bundles bundles =
      I18n::read(droid::AssetManager(std::string(ORVEK_SOURCE_DIR) + "/assets"));
  std::vector<std::string> found;
  for (const auto& [file, bundle] : bundles) {
    for (const std::string& key : bundle.keys()) {
      if (given.count(key)) continue;
      const droid::JSONObject texts = bundle.getJSONObject(key);
      const std::set<std::string> english = wordsOf(texts.getString("en"));
      const char* others[] = {"pt-BR", "es"};
      for (int i = 0; i < 2; ++i) {
        // The server's own Portuguese, as it sends it.
        if (i == 0 && key.starts_with("transport.")) continue;
        for (const std::string& word : wordsOf(texts.getString(others[i]))) {
          if (english.count(word) && !alike[i].count(word)) {
            found.push_back(file + " " + key + " (" + others[i] + "): " + word);
          }
        }
      }
    }
  }
  expectNoneFound(found);
}

}  // namespace
}  // namespace orvek
