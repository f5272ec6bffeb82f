/*
 * Checks which words an event row is shown with, whether it carries a Portuguese server text, a
 * message key with arguments or a feedback object. The translation service is a small table of
 * capital-letter markers, so an expected string such as "DEFEAT Rato 1.234" tells which key was
 * chosen and how its arguments were placed. Rows are written as JSON and go straight to
 * EventText::eventText. Arguments of the wrong shape must throw, which is different from an
 * unknown key or text, where the event's own words are shown.
 */
#include "game/core/EventText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/trade/TradePresentation.h"
#include "tests/game/i18n/i18n_support.h"

namespace orvek {
namespace {

using i18n_test::entry;

std::shared_ptr<I18n> service() {
  // One text fills all three places of the entry, so a result does not depend on which of them the
  // service picks.
  const auto e = [](const std::string& key, const std::string& text) {
    return entry(key, text, text, text);
  };
  // The table is part of the cases: main.nothing has to stay absent for the missing-key case, and
  // the server's word "shield" is found under item.stat.shieldSkill. Only depot_stored has a
  // ".one" form here.
  return i18n_test::service(
      "{" + e("main.event.respawn", "RESPAWN") + "," + e("main.event.welcome", "WELCOME") + "," +
      e("main.event.training", "TRAINING %1$s %2$s") + "," +
      e("main.event.defeat", "DEFEAT %1$s %2$s") + "," + e("main.event.used", "USED %1$s") + "," +
      e("item.stat.shieldSkill", "Shd") + "," + e("main.money.x", "MONEY %1$s %2$s") + "," +
      e("main.money.share", "SHARE %1$s %2$s") + "," +
      e("feedback.collection_sale_gold", "SALE %1$s %2$s") + "," + e("feedback.n", "N %1$s") + "," +
      e("money.ruby", "r") + "," + e("money.gold", "g") + "," + e("money.silver", "s") + "," +
      e("money.copper", "c") + "," + e("transport.request_failed", "FAILED") + "," +
      e("main.event.depot_stored", "STORED %1$s") + "," +
      e("main.event.depot_stored.one", "STORED ONE %1$s") + "}");
}

droid::Obj row(const std::string& json) { return droid::Obj(droid::JSONObject(json)); }

TEST(EventText, ServerTextsAndKeys) {
  const auto i18n = service();
  // Computed with the trade code's own formatter, so the money cases follow its format. The amount
  // is the first argument of main.money.x and main.money.share but the second of
  // feedback.collection_sale_gold.
  const std::string coins = TradePresentation::coinText(12345, i18n, false);
  const std::string respawn = "Você renasceu no templo. Penalidade: 10% das moedas carregadas.";
  struct Case {
    droid::Obj event;
    std::string shown;
  };
  // Numbers are shown whole and grouped: 1234 gives 1.234, 7.9 loses its fraction and gives 7, and
  // 1e300 stops at the largest signed 64-bit value. A text starting with "GvG ·" or a row of type
  // gvg keeps its own words even when a key is given. The number 1 picks the ".one" form, while
  // the string "1" does not. An event may also be a bare string, which is read as a text without a
  // type.
  const std::vector<Case> cases = {
      // A fixed text counts only for its type.
      {row(R"({"type": "info", "text": ")" + respawn + R"("})"), respawn},
      {row(R"({"type": "death", "text": ")" + respawn + R"("})"), "RESPAWN"},
      {row(R"({"message": "Bem-vindo a Orvek Devizu. Explore as caçadas fora da zona protegida."})"),
       "WELCOME"},
      {row(R"({"type": "level", "text": "Sua skill shield avançou para 12."})"), "TRAINING Shd 12"},
      {row(R"({"type": "level", "text": "Sua skill sword avançou para 12."})"),
       "Sua skill sword avançou para 12."},
      {row(R"({"type": "loot", "text": "Rato derrotado: +1234 EXP."})"), "DEFEAT Rato 1.234"},
      // The pattern is tried only for its own type.
      {row(R"({"type": "trade", "text": "Rato derrotado: +5 EXP."})"), "Rato derrotado: +5 EXP."},
      {row(R"({"messageKey": "main.money.x", "messageArgs": [12345, "Poção"]})"),
       "MONEY " + coins + " Poção"},
      {row(R"({"messageKey": "main.money.share", "messageArgs": [12345, "Ana"]})"),
       "SHARE " + coins + " Ana"},
      {row(R"({"feedback": {"key": "feedback.collection_sale_gold", "args": ["Elmo", 12345]}})"),
       "SALE Elmo " + coins},
      {row(R"({"messageKey": "feedback.n", "messageArgs": [7.9]})"), "N 7"},
      {row(R"({"messageKey": "feedback.n", "messageArgs": [1e300]})"),
       "N 9.223.372.036.854.775.807"},
      {row(R"({"text": "GvG · Torre caiu", "messageKey": "feedback.n", "messageArgs": [1]})"),
       "GvG · Torre caiu"},
      {row(R"({"type": "gvg", "text": "x", "messageKey": "feedback.n"})"), "x"},
      // A key the bundles lack shows the event's own text.
      {row(R"({"text": "própria", "messageKey": "main.nothing", "messageArgs": []})"), "própria"},
      {row(R"({"type": "chat", "text": "Porta aberta."})"), "Porta aberta."},
      {row(R"({"text": "Algo", "feedback": {"error": true}})"), "FAILED"},
      {droid::Obj(std::string("Poção usado.")), "USED Poção"},
      // The count of a text chooses its grammatical number.
      {row(R"({"type": "trade", "text": "Depot: 1 item(ns) guardado(s)."})"), "STORED ONE 1"},
      {row(R"({"type": "trade", "text": "Depot: 1200 item(ns) guardado(s)."})"), "STORED 1.200"},
      // So does the count a key's first argument gives.
      {row(R"({"messageKey": "main.event.depot_stored", "messageArgs": [1]})"), "STORED ONE 1"},
      {row(R"({"messageKey": "main.event.depot_stored", "messageArgs": [3]})"), "STORED 3"},
      {row(R"({"messageKey": "main.event.depot_stored", "messageArgs": ["1"]})"), "STORED 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EventText::eventText(c.event, i18n), c.shown) << c.event.toString();
  }
}

// A text said to the player takes the reader's sex, whether the server
// wrote it or named its key.
TEST(EventText, TextsToThePlayerTakeTheReadersSex) {
  const auto e = [](const std::string& key, const std::string& text) {
    return entry(key, text, text, text);
  };
  // Every key but main.event.passage has a ".female" partner, so passage shows what happens when
  // there is no second form.
  const auto i18n = i18n_test::service(
      "{" + e("main.event.death", "DEFEATED HIM") + "," +
      e("main.event.death.female", "DEFEATED HER") + "," + e("main.event.pvp_on", "ATTACK HIM") +
      "," + e("main.event.pvp_on.female", "ATTACK HER") + "," +
      e("main.event.welcome", "WELCOME HIM") + "," + e("main.event.welcome.female", "WELCOME HER") +
      "," + e("main.event.passage", "PASSAGE") + "}");
  const droid::Obj death =
      row(R"({"type": "death", "text": "Você foi derrotado. Retorne ao templo para continuar."})");
  const droid::Obj pvp = row(
      R"({"type": "info", "text": "PvP ativado. Outros jogadores com PvP ativo podem atacá-lo fora das áreas seguras."})");
  const droid::Obj keyed = row(R"({"messageKey": "main.event.welcome", "messageArgs": []})");
  // This key already ends in ".female". A second suffix would name an entry that does not exist,
  // so the key must be used as it is.
  const droid::Obj keyedHers =
      row(R"({"messageKey": "main.event.welcome.female", "messageArgs": []})");
  const droid::Obj passage = row(R"({"type": "info", "text": "Você atravessou a passagem."})");
  const struct {
    // A reference to the rows declared above, which therefore have to outlive this table.
    const droid::Obj& event;
    const char* sex;
    const char* shown;
  } cases[] = {
      {death, "female", "DEFEATED HER"},
      {death, "male", "DEFEATED HIM"},
      {death, "", "DEFEATED HIM"},
      {pvp, "female", "ATTACK HER"},
      {keyed, "female", "WELCOME HER"},
      {keyed, "male", "WELCOME HIM"},
      {keyedHers, "female", "WELCOME HER"},
      // A text with one form says it to anyone.
      {passage, "female", "PASSAGE"},
  };
  for (const auto& c : cases) {
    // The reader's sex is the fourth argument; an empty one gives the base form, as "male" does.
    EXPECT_EQ(EventText::eventText(c.event, i18n, nullptr, c.sex), c.shown)
        << c.event.toString() << " " << c.sex;
  }
}

TEST(EventText, MalformedArgumentsThrow) {
  const auto i18n = service();
  // Caught by hand because the message matters too: the event intake tests look for the same
  // phrase in the recorded failures, so rewording it breaks both. FAIL covers the case where
  // nothing is thrown.
  try {
    EventText::eventText(row(R"({"messageKey": "feedback.n", "messageArgs": 5})"), i18n);
    FAIL();
  } catch (const droid::NullPointerException& e) {
    EXPECT_NE(std::string(e.what()).find("event format arguments"), std::string::npos);
  }
  // A feedback key with no args at all counts as malformed, just like args that are not a list.
  EXPECT_THROW(EventText::eventText(row(R"({"feedback": {"key": "feedback.n"}})"), i18n),
               droid::NullPointerException);
  // The list itself is well formed here, but its first value is a string where main.money.x needs
  // an amount, hence the other exception type.
  EXPECT_THROW(
      EventText::eventText(row(R"({"messageKey": "main.money.x", "messageArgs": ["1", 2]})"), i18n),
      droid::IllegalArgumentException);
}

TEST(EventText, ALongTextMatchesNoPattern) {
  const auto i18n = service();
  std::string creature(100000, 'a');
  droid::JSONObject event;
  event.put("type", "loot");
  // The words fit the defeat pattern and only the length stops the match, so the text comes back
  // whole and uncut.
  event.put("text", creature + " derrotado: +5 EXP.");
  EXPECT_EQ(EventText::eventText(droid::Obj(event), i18n), creature + " derrotado: +5 EXP.");
  // Just under the bound it still matches.
  event.put("text", std::string(EventText::kLongestMatched - 19, 'a') + " derrotado: +5 EXP.");
  // The ending is 19 bytes long, so the whole text measures exactly kLongestMatched. A result of 0
  // from rfind means that the shown text begins with DEFEAT.
  EXPECT_EQ(EventText::eventText(droid::Obj(event), i18n).rfind("DEFEAT ", 0), 0u);
}

}  // namespace
}  // namespace orvek
