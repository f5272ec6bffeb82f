/*
 * Checks how a Portuguese refusal from the server becomes the words shown for a failed action. A
 * translation stored under the key from Api::errorKey is preferred, and patterns for runes, loot
 * and trades come after it. When nothing fits, actionError gives the general FAILED while
 * lootError hands the text back. Each entry of the service is a marker that tells which way was
 * taken.
 */
#include "game/core/FeedbackText.h"

#include <gtest/gtest.h>

#include <string>

#include "game/net/Api.h"
#include "tests/game/i18n/i18n_support.h"

namespace orvek {
namespace {

using i18n_test::entry;

const std::string kDigested = "Você não pode fazer isso agora.";
const std::string kRune = "Esta runa exige nível 12.";
// A loot refusal with a translation of its own.
const std::string kDigestedLoot =
    "Não foi possível coletar 3 × Ouro por falta de espaço na mochila.";

std::shared_ptr<I18n> service() {
  const auto e = [](const std::string& key, const std::string& text) {
    return entry(key, text, text, text);
  };
  // The entry for kRune with a space behind it must never be chosen: the rune case expects LEVEL
  // 12, so a near match of the digest is not enough.
  return i18n_test::service(
      "{" + e("transport.request_failed", "FAILED") + "," + e("transport.trade_failed", "TRADE") +
      "," + e("hotkey.requires_level", "LEVEL %1$s") + "," +
      e("hotkey.requires_training", "TRAINING %1$s %2$s") + "," +
      e("feedback.loot_capacity", "CAPACITY %1$s %2$s") + "," +
      e("feedback.loot_space", "SPACE %1$s %2$s") + "," +
      e("feedback.loot_stack", "STACK %1$s %2$s") + "," + e("item.stat.magic", "Mag") + "," +
      e("item.stat.shieldSkill", "Shd") + "," + e("item.stat.melee", "Mel") + "," +
      e(Api::errorKey(kDigested), "DIGEST") + "," + e(Api::errorKey(kDigestedLoot), "LOOT DIGEST") +
      "," + e(Api::errorKey("GvG · x"), "GVG") + "," + e(Api::errorKey(kRune + " "), "unused") +
      "}");
}

TEST(FeedbackText, ActionErrors) {
  const auto i18n = service();
  // One letter over the longest item name accepted; the accented name below has 100 letters in 200
  // bytes and still fits.
  const std::string longName(101, 'a');
  std::string accented;
  for (int i = 0; i < 100; ++i) accented += "é";
  struct Case {
    std::string server;
    std::string shown;
  };
  // The patterns are strict. A level of 1200 passes but 12345 does not, and the final full stop is
  // required. "Magic" is known while "magic" is not, and a trade text counts only from its very
  // beginning. The largest signed 64-bit quantity is still shown, grouped by dots, and a longer
  // one falls back to FAILED.
  const Case cases[] = {
      {"GvG · x", "GvG · x"},  // unchanged even with a digest translation
      {kDigested, "DIGEST"},
      {kDigestedLoot, "LOOT DIGEST"},  // the digest wins over the patterns
      {kRune, "LEVEL 12"},
      {"Esta runa exige nível 12345.", "FAILED"},
      {"Esta runa exige nível 12", "FAILED"},
      {"Esta runa exige Magic nível 3.", "TRAINING Mag 3"},
      {"Esta runa exige shield nível 1200.", "TRAINING Shd 1.200"},
      {"Esta runa exige melee nível 7.", "TRAINING Mel 7"},
      {"Esta runa exige magic nível 3.", "FAILED"},
      {"Esta runa exige sword nível 3.", "FAILED"},
      {"Não foi possível coletar 1234 × Poção de Vida por falta de capacidade.",
       "CAPACITY 1.234 Poção de Vida"},
      {"Não foi possível coletar 2 × Arco d’Élfico (raro) – 2 por falta de espaço na mochila.",
       "SPACE 2 Arco d’Élfico (raro) – 2"},
      {"Não foi possível coletar 5 × Flecha porque a pilha atingiu o limite.", "STACK 5 Flecha"},
      {"Não foi possível coletar 5 × " + longName + " por falta de capacidade.", "FAILED"},
      {"Não foi possível coletar 5 × Flecha! por falta de capacidade.", "FAILED"},
      // A quantity beyond 64 bits.
      {"Não foi possível coletar 12345678901234567890 × Flecha por falta de capacidade.", "FAILED"},
      {"Não foi possível coletar 9223372036854775807 × Flecha por falta de capacidade.",
       "CAPACITY 9.223.372.036.854.775.807 Flecha"},
      // The name's length counts UTF-16 units, not bytes: 100 two-byte letters fit.
      {"Não foi possível coletar 1 × " + accented + " por falta de capacidade.",
       "CAPACITY 1 " + accented},
      {"Troca não concluída: o outro saiu.", "TRADE"},
      {"Erro. Troca não concluída: o outro saiu.", "FAILED"},
      {"", "FAILED"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FeedbackText::actionError(c.server, i18n), c.shown) << c.server;
}

TEST(FeedbackText, LootErrorLeavesOtherTextsAlone) {
  const auto i18n = service();
  // No pattern fits, and lootError returns the server's words where actionError would give FAILED.
  EXPECT_EQ(FeedbackText::lootError("Algo deu errado.", i18n), "Algo deu errado.");
  EXPECT_EQ(
      FeedbackText::lootError("Não foi possível coletar 3 × Ouro por falta de capacidade.", i18n),
      "CAPACITY 3 Ouro");
}

TEST(FeedbackText, AnEmptyTextWithADigestTranslationUsesIt) {
  // The general failure text is in the table as well, so the result shows that the digest is
  // looked up before falling back to it.
  const auto i18n =
      i18n_test::service("{" + entry("transport.request_failed", "F", "F", "F") + "," +
                         entry(Api::errorKey(""), "EMPTY", "EMPTY", "EMPTY") + "}");
  EXPECT_EQ(FeedbackText::actionError("", i18n), "EMPTY");
}

}  // namespace
}  // namespace orvek
