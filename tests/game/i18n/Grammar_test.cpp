// The packaged bundles follow each language's grammar: counts take the
// singular for one thing, texts said of a woman take their feminine form,
// a template fits any name, and one thing has one name in each language.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "droid/content/assets.h"
#include "droid/content/preferences.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"

namespace orvek {
namespace {

std::shared_ptr<I18n> packaged() {
  static std::atomic<int> next{0};
  return std::make_shared<I18n>(
      droid::detail::preferences("grammar-test-" + std::to_string(next++)),
      I18n::read(droid::AssetManager(std::string(ORVEK_SOURCE_DIR) + "/assets")));
}

TEST(Grammar, CountsTakeTheSingularForOneThing) {
  const auto i18n = packaged();
  const struct {
    const char* code;
    const char* footer1;
    const char* footer2;
    const char* sale1;
  } cases[] = {
      {"pt-BR", "1 item", "2 itens", "Vender 1 item por 9"},
      {"en", "1 item", "2 items", "Sell 1 item for 9"},
      {"es", "1 objeto", "2 objetos", "Vender 1 objeto por 9"},
  };
  for (const auto& c : cases) {
    i18n->setLanguage(c.code);
    EXPECT_EQ(i18n->tp("inventory.count", 1, 1), c.footer1) << c.code;
    EXPECT_EQ(i18n->tp("inventory.count", 2, 2), c.footer2) << c.code;
    EXPECT_EQ(i18n->tp("main.shop.sell_marked", 1, "1", "9"), c.sale1) << c.code;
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
  }
}

}  // namespace
}  // namespace orvek
