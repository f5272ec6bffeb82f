// Server texts translated through digest keys.
#include "game/i18n/I18nCatalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "droid/content/assets.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/unicode.h"
#include "game/net/Sha256.h"
#include "i18n_support.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace {

using i18n_test::entry;
using orvek::I18nCatalog;

// A catalogue entry: the server's text with its en and es texts.
std::string server(const std::string& text, const std::string& en, const std::string& es) {
  // The key is computed from the server's text, and the same text serves as the pt-BR translation.
  // In pt-BR a known text therefore comes back unchanged.
  return entry(I18nCatalog::key(text), text, en, es);
}

std::shared_ptr<orvek::I18n> service() {
  // Texts such as "Nova", "Outra" and "Desconhecido" have no entry here; the tests below use them
  // as texts that stay as sent. "plain" is an ordinary key that is not made from a digest.
  return i18n_test::service("{" + server("Espada", "Sword", "Espada ES") + "," +
                            server("Uma lâmina.", "A blade.", "Una hoja.") + "," +
                            server("Mago", "Mage", "Mago ES") + "," +
                            server("Bilhete", "Ticket", "Billete") + "," +
                            server("Bênção", "Blessing", "Bendición") + "," +
                            server("Olá, viajante", "Hello, traveller", "Hola, viajero") + "," +
                            entry("plain", "a", "b", "c") + "}");
}

TEST(I18nCatalogKey, IsTheDigestOfTheText) {
  // The key is "catalog." followed by the SHA-256 of the text in lowercase hex. The empty text has
  // a digest too and is not a special case for key().
  EXPECT_EQ(I18nCatalog::key("abc"),
            "catalog.ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(I18nCatalog::key(""),
            "catalog.e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // 8 characters of prefix and 64 hex digits make 72, whatever the length of the text or the
  // number of bytes its accented letters take.
  EXPECT_EQ(I18nCatalog::key("Bênção").size(), 72u);
  EXPECT_EQ(I18nCatalog::key("Bênção"), I18nCatalog::key("Bênção"));
}

TEST(I18nCatalogKey, ADigestFailureIsReportedAndTheNextCallSucceeds) {
  using Step = orvek::DigestException::Step;
  struct Case {
    Step step;
    std::string message;
  };
  // Each step of the digest has its own message, and -7 is the status handed in below, which must
  // appear in it. In all three cases the caller sees an IllegalStateException, not the
  // DigestException.
  for (const Case& c :
       {Case{Step::Algorithm, "java.security.NoSuchAlgorithmException: SHA-256 (-7)"},
        Case{Step::Create, "SHA-256: BCryptCreateHash -7"}, Case{Step::Hash, "SHA-256: -7"}}) {
    // The failure is armed for one digest only: the first key() below uses it up, and the second
    // must give the right digest again without any reset.
    orvek::MessageDigest::failNextForTesting(c.step, -7);
    EXPECT_EQ(test::failure<droid::IllegalStateException>([] { I18nCatalog::key("abc"); }),
              c.message);
    EXPECT_EQ(I18nCatalog::key("abc"),
              "catalog.ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  }
}

TEST(I18nCatalogText, TranslatesKnownTextsOnly) {
  const auto i18n = service();
  i18n->setLanguage("en");
  EXPECT_EQ(I18nCatalog::text("Espada", i18n), "Sword");
  // The service has no entry for the empty text, and it comes back empty. An unknown text is
  // returned too, where I18n::t() would throw for an unknown key.
  EXPECT_EQ(I18nCatalog::text("", i18n), "");
  EXPECT_EQ(I18nCatalog::text("Sem tradução", i18n), "Sem tradução");
}

TEST(I18nCatalogRecords, OwnedItemTranslatesItsNamesAndCopies) {
  const auto i18n = service();
  i18n->setLanguage("en");
  // What is translated depends on the field, not on the value. "Espada" is a known text in all
  // three top-level fields, but only "name" changes; "text" and "title" keep it. Nested objects
  // and arrays are followed.
  const droid::JSONObject item(
      R"({"name":"Espada","text":"Espada","title":"Espada",)"
      R"("gem":{"name":"Mago","description":"Uma lâmina."},"list":[{"name":"Bilhete"}],"count":2})");
  // Taken before the call so that the last check can show that the caller's object was not written
  // to.
  const std::string before = item.toString();
  const droid::JSONObject copy = I18nCatalog::localizeOwnedItem(item, i18n);
  EXPECT_EQ(
      copy.toString(),
      R"({"name":"Sword","text":"Espada","title":"Espada",)"
      R"("gem":{"name":"Mage","description":"A blade."},"list":[{"name":"Ticket"}],"count":2})");
  EXPECT_EQ(item.toString(), before);

  // A text the bundles do not know stays as sent; the first is told.
  const droid::JSONObject unknown(
      R"({"name":"Espada","inner":{"description":"Nova"},"list":[{"name":"Outra"}]})");
  std::string missed;
  EXPECT_EQ(I18nCatalog::localizeOwnedItem(unknown, i18n, &missed).toString(),
            R"({"name":"Sword","inner":{"description":"Nova"},"list":[{"name":"Outra"}]})");
  // Both "Nova" and "Outra" are unknown, and only the first one met is reported, as its digest key
  // and not as its text.
  EXPECT_EQ(missed, I18nCatalog::key("Nova"));
  EXPECT_EQ(unknown.toString(),
            R"({"name":"Espada","inner":{"description":"Nova"},"list":[{"name":"Outra"}]})");
  // The third argument may be left out; unknown texts are then passed over without a report, and
  // the known ones are still translated.
  EXPECT_EQ(I18nCatalog::localizeOwnedItem(unknown, i18n).optString("name"), "Sword");
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>(
                [&] { I18nCatalog::localizeOwnedItem(nullptr, i18n); }),
            "Owned item and language are required");
}

TEST(I18nCatalogRecords, InteractionIsLenient) {
  const auto i18n = service();
  i18n->setLanguage("es");
  // "id" holds the known text "Espada" and must stay, because an id is not a text to show.
  // "Desconhecido" and "Nova" stay for another reason: they have no entry. The empty message stays
  // empty.
  const droid::JSONObject interaction(
      R"({"greeting":"Olá, viajante","npc":{"displayName":"Mago","title":"Desconhecido"},)"
      R"("offers":[{"label":"Bênção","name":"Nova","id":"Espada"}],"message":""})");
  const droid::JSONObject copy = I18nCatalog::localizeInteraction(interaction, i18n);
  EXPECT_EQ(copy.toString(),
            R"({"greeting":"Hola, viajero","npc":{"displayName":"Mago ES","title":"Desconhecido"},)"
            R"("offers":[{"label":"Bendición","name":"Nova","id":"Espada"}],"message":""})");
  // As with owned items, the result is a copy and the object passed in keeps the server's texts.
  EXPECT_EQ(interaction.optString("greeting"), "Olá, viajante");
  const droid::JSONObject unknown(R"({"greeting":"Bom dia"})");
  EXPECT_EQ(I18nCatalog::localizeInteraction(unknown, i18n).optString("greeting"), "Bom dia");
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>(
                [&] { I18nCatalog::localizeInteraction(unknown, nullptr); }),
            "Interaction and language are required");
}

// A small catalogue: a class, an item, a proper-named monster, a ticket and
// a realm-shop service.
droid::JSONObject catalogue() {
  // The monster's name is a known text, but its properName is the one to be shown. "runes" is null
  // to show that a missing list is accepted. Of the two offers, only the one of kind "service"
  // will join the items.
  return droid::JSONObject(
      R"({"classes":[{"id":"mage","name":"Mago"}],)"
      R"("items":[{"id":"sword","name":"Espada","description":"Uma lâmina."}],)"
      R"("monsters":[{"id":"boss","name":"Espada","properName":"Gorath"}],)"
      R"("runes":null,)"
      R"("huntTickets":[{"id":"t1","name":"Bilhete"}],)"
      R"("realmShop":[{"id":"s1","kind":"service","name":"Bênção"},{"id":"o1","kind":"gold","name":"Nova"}]})");
}

TEST(I18nCatalogLocalized, TranslatesInPlaceAndSwitchesLanguage) {
  const auto i18n = service();
  droid::JSONObject catalog = catalogue();
  // The constructor rebuilds the catalogue as well as translating it: the hunt tickets are moved
  // to the end of "items" and their own list is removed, then the services are added. One item,
  // one ticket and one service make the three items checked below.
  I18nCatalog::Localized localized(catalog, i18n);
  // The caller's handle sees the translation.
  EXPECT_FALSE(catalog.has("huntTickets"));
  const droid::JSONArray items = catalog.getJSONArray("items");
  ASSERT_EQ(items.length(), 3);
  EXPECT_EQ(items.getJSONObject(1).optString("id"), "t1");
  EXPECT_EQ(items.getJSONObject(2).optString("id"), "s1");
  // The service in "items" is the very object in "realmShop", not a copy, so one translation shows
  // in both lists.
  EXPECT_EQ(items.getJSONObject(2).identity(),
            catalog.getJSONArray("realmShop").getJSONObject(0).identity());

  i18n->setLanguage("en");
  // Setting the language on the service does not touch the catalogue; language() has to be called
  // afterwards to write the new texts. The handles taken above stay valid because the records are
  // changed in place.
  localized.language(i18n);
  EXPECT_EQ(catalog.getJSONArray("classes").getJSONObject(0).optString("name"), "Mage");
  EXPECT_EQ(items.getJSONObject(0).optString("description"), "A blade.");
  EXPECT_EQ(items.getJSONObject(1).optString("name"), "Ticket");
  EXPECT_EQ(catalog.getJSONArray("realmShop").getJSONObject(0).optString("name"), "Blessing");
  // Only services join the items; other offers stay untranslated.
  EXPECT_EQ(catalog.getJSONArray("realmShop").getJSONObject(1).optString("name"), "Nova");
  for (const char* code : {"pt-BR", "en", "es"}) {
    i18n->setLanguage(code);
    localized.language(i18n);
    // The proper name holds in each language, although the record's own name, "Espada", has a
    // translation in all three.
    EXPECT_EQ(catalog.getJSONArray("monsters").getJSONObject(0).optString("name"), "Gorath")
        << code;
  }

  i18n->setLanguage("en");
  localized.language(i18n);
  // original() gives the server's texts back while the catalogue itself stays in English. The
  // monster keeps "Gorath" here too, not the name it was sent with.
  const droid::JSONObject server = localized.original(catalog).asObject();
  EXPECT_EQ(server.getJSONArray("classes").getJSONObject(0).optString("name"), "Mago");
  EXPECT_EQ(server.getJSONArray("items").getJSONObject(0).optString("description"), "Uma lâmina.");
  EXPECT_EQ(server.getJSONArray("monsters").getJSONObject(0).optString("name"), "Gorath");
  // The copy shares nothing with the catalogue.
  server.getJSONArray("items").getJSONObject(0).put("name", "changed");
  // Still "Sword" after the write to the copy above, so changing the result of original() cannot
  // reach what is on show.
  EXPECT_EQ(items.getJSONObject(0).optString("name"), "Sword");
}

TEST(I18nCatalogLocalized, ASecondTranslationAddsNoServiceTwice) {
  const auto i18n = service();
  droid::JSONObject catalog = catalogue();
  I18nCatalog::Localized first(catalog, i18n);
  // The catalogue has already been rebuilt by the first pass. If the service in "realmShop" were
  // added again, there would be four items instead of three.
  I18nCatalog::Localized second(catalog, i18n);
  EXPECT_EQ(catalog.getJSONArray("items").length(), 3);
}

TEST(I18nCatalogLocalized, FailuresLeaveTheCatalogueAsItWas) {
  const auto i18n = service();
  struct Case {
    const char* name;
    std::string json;
    std::string message;
  };
  // In each case the faulty part comes after parts that are fine, so work may have begun before
  // the fault is met. In the second case, the good ticket must not be left behind in "items" when
  // the 3 after it is refused.
  const std::vector<Case> cases = {
      {"tickets without items",
       R"({"classes":[{"name":"Mago"}],"huntTickets":[{"name":"Bilhete"}]})",
       "Invalid localized catalog"},
      {"ticket that is not an object",
       R"({"items":[{"name":"Espada"}],"huntTickets":[{"name":"Bilhete"},3]})",
       "Invalid localized catalog"},
      {"offer that is not an object",
       R"({"items":[],"huntTickets":[{"name":"Bilhete"}],"realmShop":[{"kind":"service","name":"Bênção"},"x"]})",
       "Invalid localized catalog"},
  };
  for (const Case& c : cases) {
    droid::JSONObject catalog(c.json);
    EXPECT_EQ(test::errorOf([&] { I18nCatalog::Localized(catalog, i18n); }), c.message) << c.name;
    // Compared with a fresh parse of the same JSON, which also covers the structure: "huntTickets"
    // must still be there and "items" must not have grown.
    EXPECT_EQ(catalog.toString(), droid::JSONObject(c.json).toString()) << c.name;
  }
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>(
                [&] { I18nCatalog::Localized(nullptr, i18n); }),
            "Catalog and language are required");
}

TEST(I18nCatalogLocalized, ATextWithoutEntryShowsAsSentAndIsCounted) {
  // A new text of the server costs only itself: the rest is translated.
  const auto i18n = service();
  i18n->setLanguage("en");
  droid::JSONObject fresh(
      R"({"classes":[{"name":"Mago"}],"items":[{"name":"Espada","description":"Uma descrição nova."}]})");
  // The constructor translates at once into the service's current language, so no call to
  // language() is needed before the check.
  const I18nCatalog::Localized taken(fresh, i18n);
  EXPECT_EQ(
      fresh.toString(),
      R"({"classes":[{"name":"Mage"}],"items":[{"name":"Sword","description":"Uma descrição nova."}]})");
  EXPECT_EQ(taken.untranslated(), 1u);
  EXPECT_EQ(taken.firstUntranslated(), I18nCatalog::key("Uma descrição nova."));
  // The unknown text also survives the way back: original() gives the whole object as it was sent.
  EXPECT_EQ(
      taken.original(fresh).toString(),
      R"({"classes":[{"name":"Mago"}],"items":[{"name":"Espada","description":"Uma descrição nova."}]})");

  // A switch to a language whose bundles lack "Mago", "Bilhete" and
  // "Bênção" keeps their server texts.
  droid::JSONObject catalog = catalogue();
  I18nCatalog::Localized localized(catalog, service());
  // The gold offer's name, "Nova", has no entry either but is not counted, since that offer is not
  // among the records to translate.
  EXPECT_EQ(localized.untranslated(), 0u);
  const auto partial = i18n_test::service("{" + server("Espada", "Sword", "Espada ES") + "," +
                                          server("Uma lâmina.", "A blade.", "Una hoja.") + "}");
  partial->setLanguage("en");
  // language() takes its texts from the service passed in, which need not be the one given to the
  // constructor.
  localized.language(partial);
  // Three texts have no entry in the smaller bundle: the class, the ticket and the service. The
  // service stands in two lists but counts once.
  EXPECT_EQ(localized.untranslated(), 3u);
  EXPECT_EQ(catalog.getJSONArray("items").getJSONObject(0).optString("name"), "Sword");
  EXPECT_EQ(catalog.getJSONArray("items").getJSONObject(0).optString("description"), "A blade.");
  // The text falls back to what the server sent, not to the last translation shown.
  EXPECT_EQ(catalog.getJSONArray("classes").getJSONObject(0).optString("name"), "Mago");
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>([&] { localized.language(nullptr); }),
            "Language is required");
}

TEST(I18nCatalogLocalized, RecordsEachRecordOnceWithItsFirstText) {
  const auto i18n = service();
  droid::JSONObject shared(R"({"name":"Espada"})");
  droid::JSONObject catalog;
  droid::JSONArray items;
  // The same object is placed twice in "items" and once more in "skills", so the walk meets it
  // three times.
  items.put(shared).put(shared);
  catalog.put("items", items).put("skills", droid::JSONArray().put(shared));
  I18nCatalog::Localized localized(catalog, i18n);
  EXPECT_EQ(localized.records.size(), 1u);
  i18n->setLanguage("en");
  localized.language(i18n);
  EXPECT_EQ(shared.optString("name"), "Sword");
  // The recorded source is still the server's text after the switch to English. Later switches
  // start from it; if "Sword" had replaced it, no digest key would match any more.
  EXPECT_EQ(localized.records.begin()->second.sources.at("name"), "Espada");
}

// The generator's bundle is read by the client and keyed as the client keys.
TEST(I18nDigestGenerator, MakesABundleTheClientReads) {
  testing_support::TempDir root;
  const std::string folder = root.mkdirs("i18n");
  std::ofstream(root / "table.json")
      << R"([{"prefix":"catalog.","text":"abc","en":"ABC","es":"ABC es"},)"
         R"({"prefix":"transport.server.","text":"Sessão expirada.","en":"Session expired.","es":"Sesión caducada."}])";
  const std::string tool = std::string(ORVEK_SOURCE_DIR) + "/tools/make-i18n-digests";
  // The last quote is left open on purpose: each call below adds a file name and the closing quote
  // to the folder.
  const std::string run = "python3 '" + tool + "' '" + (root / "table.json") + "' '" + folder;
  ASSERT_EQ(std::system((run + "/a.json'").c_str()), 0);
  ASSERT_EQ(std::system((run + "/b.json'").c_str()), 0);
  const droid::AssetManager assets(root.path());
  // Two runs over the same table must give the same bytes, so the output may not depend on
  // anything that changes between runs.
  EXPECT_EQ(assets.readText("i18n/a.json"), assets.readText("i18n/b.json"));
  // Both files hold the same keys, and a key found in two bundles is refused, so one has to be
  // removed before the service is built.
  std::filesystem::remove(folder + "/b.json");
  const auto i18n =
      std::make_shared<orvek::I18n>(i18n_test::freshPreferences(), orvek::I18n::read(assets));
  EXPECT_EQ(I18nCatalog::text("abc", i18n), "abc");
  i18n->setLanguage("en");
  EXPECT_EQ(I18nCatalog::text("abc", i18n), "ABC");
  // Built by hand because I18nCatalog::key() uses the "catalog." prefix. The digest is taken over
  // the UTF-8 bytes of the text, and the generator must do the same for the lookup to succeed.
  const std::string serverKey =
      "transport.server." + orvek::MessageDigest::hex(orvek::MessageDigest::sha256(
                                droid::jstr::utf8Bytes("Sessão expirada.")));
  EXPECT_EQ(i18n->t(serverKey), "Session expired.");

  // Texts the client could not look up without arguments are refused, and
  // nothing is written.
  for (const std::string table :
       {R"([{"prefix":"catalog.","text":"%1$s caiu","en":"x","es":"y"}])",
        R"([{"prefix":"catalog.","text":"a","en":" ","es":"y"}])",
        R"([{"prefix":"other.","text":"a","en":"x","es":"y"}])", R"([])"}) {
    // The four tables stand for a text with a numbered argument, a blank translation, a prefix the
    // tool does not accept and an empty table. The file is replaced on each round.
    std::ofstream(root / "bad.json") << table;
    const std::string bad = "python3 '" + tool + "' '" + (root / "bad.json") + "' '" +
                            (root / "out.json") + "' 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0) << table;
    // The exit code is not enough: a refused table must not leave an output file behind, not even
    // an empty one.
    EXPECT_FALSE(std::filesystem::exists(root / "out.json")) << table;
  }
}

}  // namespace
