// Lookups, the current language and numbers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "droid/content/context.h"
#include "droid/content/preferences.h"
#include "droid/lang/exceptions.h"
#include "game/i18n/I18n.h"
#include "i18n_support.h"
#include "support/error_of.h"

namespace {

using i18n_test::entry;
using orvek::I18n;

// "count" has a "count.one" beside it and "sell" has none, which gives the plural test both
// situations. "percent" has a %d without a position and therefore takes no arguments.
const std::string kBundle =
    "{" + entry("plain", "Olá", "Hello", "Hola") + "," +
    entry("percent", "50% %d", "50% %d", "50% %d") + "," +
    entry("greet", "Olá, %1$s (%2$s)", "Hello, %1$s (%2$s)", "Hola, %1$s (%2$s)") + "," +
    entry("count", "%1$d itens", "%1$d items", "%1$d objetos") + "," +
    entry("count.one", "%1$d item", "%1$d item", "%1$d objeto") + "," +
    entry("sell", "Vender %1$s itens por %2$s", "Sell %1$s items for %2$s",
          "Vender %1$s objetos por %2$s") +
    "," + entry("ratio", "%1$.1f", "%1$.1f", "%1$.1f") + "," +
    entry("flag", "%1$b", "%1$b", "%1$b") + "," +
    entry("price", "%1$.1f reais", "%1$.1f dollars", "%1$.1f pesos") + "," +
    entry("letter", "%1$c", "%1$c", "%1$c") + "}";

std::shared_ptr<I18n> service() { return i18n_test::service(kBundle); }

TEST(I18nLookup, FormatsTheCurrentLanguage) {
  const auto i18n = service();
  EXPECT_EQ(i18n->code(), "pt-BR");
  EXPECT_EQ(i18n->t("plain"), "Olá");
  // With no numbered argument the text is returned as written, so "% %d" is not read as a
  // conversion.
  EXPECT_EQ(i18n->t("percent"), "50% %d");
  EXPECT_EQ(i18n->t("greet", std::string("Ana"), "Rio"), "Olá, Ana (Rio)");
  EXPECT_EQ(i18n->t("count", 3), "3 itens");
  // 2.25 lies exactly between 2.2 and 2.3 and is rounded up, where printf would commonly round to
  // the even digit and give 2.2. The comma is the decimal sign of pt-BR.
  EXPECT_EQ(i18n->tv("ratio", {droid::Obj(2.25)}), "2,3");
  EXPECT_EQ(i18n->t("flag", true), "true");
  // An integer given to %c is taken as a character code, and 65 is "A".
  EXPECT_EQ(i18n->t("letter", 65), "A");
  EXPECT_TRUE(i18n->has("plain"));
  EXPECT_FALSE(i18n->has("x"));
  // The network client's view of the same service.
  const orvek::Translator& translator = *i18n;
  EXPECT_EQ(translator.t("greet", {droid::Obj("a"), droid::Obj(1)}), "Olá, a (1)");
}

// A count chooses the singular form only for exactly one thing; none,
// several and fractions take the general form, as does a key without one.
TEST(I18nLookup, ACountChoosesTheGrammaticalNumber) {
  const auto i18n = service();
  // The count is a double so that a fraction can be tried. It only chooses the form; the number
  // that appears in the text is passed separately.
  const struct {
    const char* code;
    double count;
    const char* text;
  } cases[] = {
      {"pt-BR", 1, "1 item"},    {"pt-BR", 0, "0 itens"}, {"pt-BR", 2, "2 itens"},
      {"en", 1, "1 item"},       {"en", 0, "0 items"},    {"en", 21, "21 items"},
      {"es", 1, "1 objeto"},     {"es", 0, "0 objetos"},  {"es", 1000001, "1000001 objetos"},
      {"pt-BR", 1.5, "1 itens"},
  };
  for (const auto& c : cases) {
    i18n->setLanguage(c.code);
    // For 1.5 the cast makes the printed argument 1, yet the expected text is "1 itens": the form
    // follows the count of 1.5, not the 1 on show. 21 is plural too, so the last digit plays no
    // part.
    EXPECT_EQ(i18n->tp("count", c.count, static_cast<long long>(c.count)), c.text)
        << c.code << " " << c.count;
  }
  i18n->setLanguage("es");
  // "sell.one" does not exist, so a count of 1 falls back to "sell" instead of failing as an
  // unknown key.
  EXPECT_EQ(i18n->tp("sell", 1, "1", "9 cobre"), "Vender 1 objetos por 9 cobre");
  // The network client's view chooses the same way.
  const orvek::Translator& translator = *i18n;
  EXPECT_EQ(translator.tpv("count", 1, {droid::Obj(1)}), "1 objeto");
  // The pass-through translator has no texts to choose from: it writes the key and its arguments,
  // and does not add ".one".
  EXPECT_EQ(orvek::PassThroughTranslator().tpv("count", 1, {droid::Obj(1)}), "count(1)");
}

TEST(I18nLookup, ChecksArguments) {
  const auto i18n = service();
  EXPECT_EQ(test::failure<droid::IllegalStateException>([&] { i18n->t("x"); }),
            "Unknown translation key: x");
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>([&] { i18n->t("plain", 1); }),
            "Wrong translation argument count: plain");
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>([&] { i18n->t("greet", "a"); }),
            "Wrong translation argument count: greet");
  // Numbers are not converted between kinds: 1.5 is refused for %d, and the whole number 2 is
  // refused for %.1f below. The index after the slash counts from 0, so "greet/1" is the second
  // argument.
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>([&] { i18n->t("count", 1.5); }),
            "Wrong translation argument type: count/0");
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>([&] { i18n->t("ratio", 2); }),
            "Wrong translation argument type: ratio/0");
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>([&] { i18n->t("flag", 1); }),
            "Wrong translation argument type: flag/0");
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>([&] {
              i18n->tv("greet", {droid::Obj("a"), droid::Obj()});
            }),
            "Wrong translation argument type: greet/1");
  // A text argument takes any value but nothing.
  EXPECT_EQ(i18n->tv("greet", {droid::Obj(7), droid::Obj(false)}), "Olá, 7 (false)");
  // A JSON null is a value and prints as "null", unlike the empty Obj refused above.
  EXPECT_EQ(i18n->tv("greet", {droid::Obj(droid::JsonNull{}), droid::Obj(1.5)}), "Olá, null (1.5)");
}

struct StoredCase {
  const char* name;
  // Runs on the store before the service is built, because the stored language is read when the
  // service starts.
  std::function<void(droid::SharedPreferences&)> store;
  std::string code;
};

TEST(I18nLookup, StartsInTheStoredLanguage) {
  const std::vector<StoredCase> cases = {
      {"nothing stored", [](droid::SharedPreferences&) {}, "pt-BR"},
      {"en", [](droid::SharedPreferences& p) { p.edit().putString("language", "en").apply(); },
       "en"},
      {"unsupported",
       [](droid::SharedPreferences& p) { p.edit().putString("language", "fr").apply(); }, "pt-BR"},
      {"other letter case",
       [](droid::SharedPreferences& p) { p.edit().putString("language", "EN").apply(); }, "pt-BR"},
      {"not a text", [](droid::SharedPreferences& p) { p.edit().putInt("language", 3).apply(); },
       "pt-BR"},
  };
  for (const StoredCase& c : cases) {
    droid::SharedPreferences prefs = i18n_test::freshPreferences();
    c.store(prefs);
    // Must be noted before the service is built: its constructor may write to the store, and
    // afterwards a replaced value could not be told from one that was missing.
    const bool wasStored = prefs.contains("language");
    const auto i18n = i18n_test::serviceOver(prefs, kBundle);
    EXPECT_EQ(i18n->code(), c.code) << c.name;
    EXPECT_EQ(i18n->locale().tag, c.code) << c.name;
    // A bad stored value is replaced; nothing stored stays unstored.
    if (wasStored) {
      // The replacement is a text even where an int was stored, so the next start finds a value it
      // can use.
      EXPECT_EQ(prefs.getString("language", "?"), c.code) << c.name;
    } else {
      EXPECT_FALSE(prefs.contains("language")) << c.name;
    }
  }
}

TEST(I18nLookup, SetLanguageStoresAndSwitches) {
  droid::SharedPreferences prefs = i18n_test::freshPreferences();
  const auto i18n = i18n_test::serviceOver(prefs, kBundle);
  i18n->setLanguage("es");
  EXPECT_EQ(i18n->code(), "es");
  EXPECT_EQ(prefs.getString("language", ""), "es");
  EXPECT_EQ(i18n->t("count", 2), "2 objetos");
  for (const char* bad : {"fr", "EN", ""}) {
    // The code must match exactly, so "EN" is refused like "fr". A refused code changes neither
    // the current language nor the stored one, which the two checks below confirm.
    EXPECT_EQ(test::failure<droid::IllegalArgumentException>([&] { i18n->setLanguage(bad); }),
              std::string("Unsupported language: ") + bad);
    EXPECT_EQ(i18n->code(), "es");
    EXPECT_EQ(prefs.getString("language", ""), "es");
  }
  i18n->setLanguage("en");
  EXPECT_EQ(i18n->t("plain"), "Hello");
  // A new service over the same store starts where the last one ended.
  EXPECT_EQ(i18n_test::serviceOver(prefs, kBundle)->code(), "en");
}

TEST(I18nLookup, NumbersFollowTheLanguage) {
  const auto i18n = service();
  struct Case {
    const char* code;
    std::string number;
    std::string integer;
  };
  // Grouping is the number format's: Spanish groups from five digits on.
  for (const Case& c : {Case{"pt-BR", "1.234,57", "1.234.567"}, Case{"en", "1,234.57", "1,234,567"},
                        Case{"es", "1234,57", "1.234.567"}}) {
    i18n->setLanguage(c.code);
    // Numbers are rounded to two decimals, so 1234.5678 ends in 57. In Spanish its four whole
    // digits stay ungrouped, while the seven digits of the integer are grouped.
    EXPECT_EQ(i18n->number(1234.5678), c.number) << c.code;
    EXPECT_EQ(i18n->integer(1234567), c.integer) << c.code;
  }
  // The loop ended with Spanish, hence the comma. Two decimals are the most, not a fixed width:
  // 0.5 shows one and -2 shows none.
  EXPECT_EQ(i18n->number(0.5), "0,5");
  EXPECT_EQ(i18n->number(-2), "-2");
  for (double bad : {std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_EQ(test::failure<droid::IllegalArgumentException>([&] { i18n->number(bad); }),
              "Nonfinite localized number");
  }
}

TEST(I18nLookup, ReadersSeeOneLanguageDuringSwitches) {
  const auto i18n = service();
  std::atomic<bool> stop{false};
  // The readers only count what they find wrong; the checks are made on the main thread once they
  // have ended.
  std::atomic<int> mixed{0};
  std::atomic<long> lookups{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        // The text and the number format of one lookup come from one language.
        const std::string text = i18n->t("price", 1.5);
        const std::string number = i18n->number(1.5);
        const std::string code = i18n->code();
        // A mixed lookup would show as something like "1,5 dollars", with the number of one
        // language in the text of another. The three calls are not compared with each other,
        // because a switch may fall between them.
        if (text != "1,5 reais" && text != "1.5 dollars" && text != "1,5 pesos") ++mixed;
        if (number != "1,5" && number != "1.5") ++mixed;
        if (code != "pt-BR" && code != "en" && code != "es") ++mixed;
        ++lookups;
      }
    });
  }
  // The switches go on until the readers have read through a good share of
  // them: on a loaded machine the readers may start only after a fixed
  // number of switches is over, which would test nothing.
  for (long i = 0; i < 3000 || lookups.load() < 2000; ++i)
    i18n->setLanguage(I18n::CODES[static_cast<std::size_t>(i % 3)]);
  // Set only after the switching loop, so the readers are looking things up for as long as the
  // language changes.
  stop = true;
  // The threads use this function's variables by reference and must end before those go away.
  // After the joins the counters no longer change.
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(mixed.load(), 0);
  EXPECT_GE(lookups.load(), 2000);
}

// The activity's road: the bundles of the context's assets.
TEST(I18nLookup, BuildsFromTheContextsAssets) {
  // The bundles of the process's install folder (test_environment.cpp), one
  // key from each of two of them.
  droid::Context context;
  const I18n i18n(&context, i18n_test::freshPreferences());
  EXPECT_EQ(i18n.t("lang.english"), "Inglês");
  EXPECT_EQ(i18n.t("auth.account_deleted"), "Conta excluída.");
  // A missing context is reported by an exception from the constructor, so no service without
  // bundles comes into being.
  EXPECT_THROW(I18n(nullptr, i18n_test::freshPreferences()), droid::NullPointerException);
}

}  // namespace
