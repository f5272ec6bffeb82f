// The local world's translation bundle (assets/i18n/catalog.json, made by
// tools/make-world) read by the client's own strict reader: every catalogue
// text and every error text of the world has its key in all three languages,
// and so has every kind of item the world's catalogue names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "droid/data/io.h"
#include "droid/data/json.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"
#include "game/net/Api.h"

namespace orvek {
namespace {

std::string source(const std::string& path) {
  return droid::Files::readString(droid::File(std::string(ORVEK_SOURCE_DIR) + "/" + path));
}

// Every text under "name", "description" and "greeting", at any depth.
void catalogueTexts(const droid::Obj& value, std::vector<std::string>& out) {
  if (const auto* object = std::get_if<droid::JSONObject>(&value)) {
    for (const std::string& key : object->keys()) {
      const droid::Obj member = object->opt(key);
      const auto* text = std::get_if<std::string>(&member);
      if ((key == "name" || key == "description" || key == "greeting") && text) {
        out.push_back(*text);
      } else {
        catalogueTexts(member, out);
      }
    }
  } else if (const auto* array = std::get_if<droid::JSONArray>(&value)) {
    for (int i = 0; i < array->length(); ++i) catalogueTexts(array->opt(i), out);
  }
}

TEST(LocalWorldTexts, EveryTextHasItsKeyInAllThreeLanguages) {
  I18n::Bundles bundles;
  bundles.put("catalog.json", I18n::decode(source("assets/i18n/catalog.json")));
  const auto table = I18n::parse(bundles);

  std::vector<std::string> texts;
  catalogueTexts(droid::Obj(droid::JSONObject(source("tests/server/world/generated/catalog.json"))),
                 texts);
  ASSERT_GT(texts.size(), 30u);
  std::vector<std::string> keys;
  for (const std::string& text : texts) keys.push_back(I18nCatalog::key(text));
  const droid::JSONObject errors(source("tests/server/world/texts.json"));
  for (const std::string& name : errors.keys()) {
    keys.push_back(Api::errorKey(errors.getJSONObject(name).getString("pt-BR")));
  }
  // The hunting ranks of the world and the history actions it writes,
  // which the client shows as "hunt." keys.
  const droid::JSONArray ranks = droid::JSONObject(source("tests/server/world/world.json"))
                                     .getJSONObject("hunts")
                                     .getJSONArray("ranks");
  for (int i = 0; i < ranks.length(); ++i) keys.push_back(ranks.getJSONObject(i).getString("key"));
  ASSERT_GT(ranks.length(), 1);
  for (const char* action : {"accepted", "abandoned", "claimed"}) {
    keys.push_back(std::string("hunt.") + action);
  }
  // The journal categories of the world, which the client shows as
  // "genesis." keys.
  const droid::JSONArray entries = droid::JSONObject(source("tests/server/world/world.json"))
                                       .getJSONObject("genesis")
                                       .getJSONArray("entries");
  ASSERT_GT(entries.length(), 1);
  for (int i = 0; i < entries.length(); ++i) {
    keys.push_back("genesis." + entries.getJSONObject(i).getString("category"));
  }
  // The kinds of the world's items, which the item card's type line shows
  // as "item.type." keys (the specific "itemType", else the "group").
  const droid::JSONObject served(source("tests/server/world/generated/catalog.json"));
  size_t kinds = 0;
  for (const char* section : {"items", "equipment"}) {
    const droid::JSONArray items = served.getJSONArray(section);
    for (int i = 0; i < items.length(); ++i) {
      const droid::JSONObject item = items.getJSONObject(i);
      keys.push_back("item.type." + item.optString("itemType", item.optString("group", "")));
      ++kinds;
    }
  }
  ASSERT_GT(kinds, 10u);
  bundles.put("item.json", I18n::decode(source("assets/i18n/item.json")));
  bundles.put("hunt.json", I18n::decode(source("assets/i18n/hunt.json")));
  bundles.put("genesis.json", I18n::decode(source("assets/i18n/genesis.json")));
  const auto all = I18n::parse(bundles);
  for (const std::string& key : keys) {
    const auto entry = all.find(key);
    ASSERT_NE(entry, all.end()) << key;
    EXPECT_EQ(entry->second.texts.size(), 3u) << key;
    EXPECT_TRUE(entry->second.arguments.empty()) << key;
  }
  // The oracle of the road: the refused sign-in text.
  const auto refused = table.find(Api::errorKey("Usuário ou senha inválidos."));
  ASSERT_NE(refused, table.end());
  EXPECT_EQ(refused->second.texts.at("en"), "Invalid username or password.");
}

}  // namespace
}  // namespace orvek
