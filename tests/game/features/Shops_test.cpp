// Taking a merchant's interaction into the real activity: both forms, the
// shop state kept for the same character and reset for another, and the
// window of its role.
#include "game/features/Shops.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NpcWindow.h"
#include "game/features/shop_fixture.h"
#include "game/support/failures.h"

namespace orvek {
namespace {

using droid::JSONObject;

class ShopsTest : public test::ShopTest {
 protected:
  // The shop state set away from its start, consistent with the dealer's
  // sell tab (so that its render keeps it).
  void dirty() {
    shops().shopQuery = "o";
    shops().shopSelected = "inv-2";
    shops().shopSelling = true;
    shops().shopRuneCategory = true;
    shops().shopMarks = {"inv-1"};
    shops().shopBulk = true;
  }
};

TEST_F(ShopsTest, TheSameCharacterKeepsTheStateAnotherResetsAllButCategoryAndFilter) {
  shops().shop(dealer());
  dirty();
  shops().shop(dealer());
  EXPECT_EQ(shops().shopQuery, "o");
  EXPECT_EQ(shops().shopSelected, "inv-2");
  EXPECT_TRUE(shops().shopSelling);
  EXPECT_TRUE(shops().shopRuneCategory);
  EXPECT_EQ(shops().shopMarks, std::vector<std::string>{"inv-1"});
  EXPECT_TRUE(shops().shopBulk);

  dirty();
  shops().shopPage = 3;
  shops().shopCategory = "weapons";
  shops().shopFilter.level = 5;
  shops().shop(dealer("npc-other"));
  EXPECT_EQ(shops().shopQuery, "");
  EXPECT_EQ(shops().shopPage, 0);
  EXPECT_EQ(shops().shopSelected, "");
  EXPECT_FALSE(shops().shopSelling);
  EXPECT_FALSE(shops().shopRuneCategory);
  EXPECT_TRUE(shops().shopMarks.empty());
  EXPECT_FALSE(shops().shopBulk);
  EXPECT_EQ(shops().shopCategory, "weapons");
  EXPECT_EQ(shops().shopFilter.level, 5);
  // Two interactions without "entityId" are the same character.
  shops().shop(merchant("", "seller", {"espada"}));
  shops().shopQuery = "sw";
  shops().shop(JSONObject(R"({"role": "seller", "shop": [{"id": "espada", "price": 1}]})"));
  EXPECT_EQ(shops().shopQuery, "sw");
}

TEST_F(ShopsTest, BothFormsAreKeptTheSourceUntranslated) {
  shops().shop(dealer());
  ASSERT_TRUE(activity->rawInteraction);
  ASSERT_TRUE(activity->interaction);
  EXPECT_EQ(Json::array(activity->rawInteraction, "shop").length(), 5);
  EXPECT_EQ(Json::array(activity->interaction, "sellItems").length(), 2);
  EXPECT_FALSE(Json::array(activity->interaction, "sellItems").optJSONObject(0).has("equipped"));
  EXPECT_EQ(activity->windowKey, "shop");
  // The catalogue source: the four sections of the offers only.
  const JSONObject source =
      shops().shopCatalogSource(merchant("n", "", {"pocao_vida", "runa_fogo"}));
  EXPECT_EQ(source.keys(),
            (std::vector<std::string>{"items", "equipment", "consumables", "runes"}));
  EXPECT_EQ(Json::array(source, "items").length(), 1);
  EXPECT_EQ(Json::array(source, "equipment").length(), 0);
  EXPECT_EQ(Json::array(source, "runes").length(), 1);
  // A malformed offer adds nothing to the source.
  EXPECT_EQ(shops().shopCatalogSource(JSONObject(R"({"shop": [{"price": 1}, 3]})")).toString(),
            R"({"items":[],"equipment":[],"consumables":[],"runes":[]})");
}

TEST_F(ShopsTest, OneBadOfferCostsOnlyItselfAndIsRecordedOnce) {
  // An unknown id, a bad price, a sale row not in the backpack, among real rows.
  const JSONObject dealer(R"({"entityId": "npc-bad", "role": "seller",
    "shop": [{"id": "espada", "price": 10}, {"id": "nao_existe", "price": 1},
             {"id": "elmo", "price": 10}, {"id": "botas"}, {"id": "pocao_vida", "price": 5},
             {"id": "outra", "price": 1}, {"id": "runa_fogo", "price": 3}],
    "sellItems": [{"id": "inv-2", "sellPrice": 1}, {"id": "fora", "sellPrice": 1}]})");
  for (int round = 0; round < 3; ++round) {
    shops().shop(dealer);
    EXPECT_EQ(activity->windowKey, "shop");
    EXPECT_EQ(Json::array(activity->interaction, "shop").length(), 4);
    EXPECT_EQ(Json::array(activity->rawInteraction, "shop").length(), 4);
    EXPECT_EQ(Json::array(activity->interaction, "sellItems").length(), 1);
  }
  for (const std::string text :
       {"Shop item outside the catalog", "Sale item outside the backpack"}) {
    waitFor([&] { return test::recordedFailures(*activity, text) >= 1; }, 5000);
  }
  // One record per kind of row, whatever the rows and rounds.
  advance(50);
  EXPECT_EQ(test::recordedFailures(*activity, "Shop item outside the catalog") +
                test::recordedFailures(*activity, "Invalid NPC window"),
            1);
  EXPECT_EQ(test::recordedFailures(*activity, "Sale item outside the backpack"), 1);
}

TEST_F(ShopsTest, AFailedTranslatedResolveChangesNeitherFormNorState) {
  shops().shop(dealer());
  const JSONObject raw = activity->rawInteraction;
  const JSONObject shown = activity->interaction;
  shops().shopQuery = "kept";
  // The translated form needs the translation service; the untranslated does not.
  const auto i18n = activity->i18n;
  activity->i18n.reset();
  EXPECT_THROW(shops().shop(dealer("npc-other")), droid::IllegalArgumentException);
  activity->i18n = i18n;
  EXPECT_EQ(activity->rawInteraction.identity(), raw.identity());
  EXPECT_EQ(activity->interaction.identity(), shown.identity());
  EXPECT_EQ(shops().shopQuery, "kept");
}

TEST_F(ShopsTest, ClosingClearsOnlySelectionMarksPageAndBulk) {
  shops().shop(dealer());
  settle();
  dirty();
  shops().shopPage = 1;
  shops().shopCategory = "weapons";
  activity->closeDialog();
  EXPECT_EQ(shops().shopSelected, "");
  EXPECT_TRUE(shops().shopMarks.empty());
  EXPECT_EQ(shops().shopPage, 0);
  EXPECT_FALSE(shops().shopBulk);
  EXPECT_TRUE(shops().shopSelling);
  EXPECT_TRUE(shops().shopRuneCategory);
  EXPECT_EQ(shops().shopQuery, "o");
  EXPECT_EQ(shops().shopCategory, "weapons");
  EXPECT_EQ(activity->windowKey, "");
}

TEST_F(ShopsTest, MerchantRolesOpenTheShopServicesTheirOwnWindow) {
  for (const std::string role : {"", "seller", "potions", "food", "x"}) {
    SCOPED_TRACE(role);
    activity->closeDialog();
    open(merchant("npc-" + role, role, {"espada"}));
    EXPECT_EQ(activity->windowKey, "shop");
  }
  for (const std::string role : {"bank", "travel", "arena", "blessings"}) {
    SCOPED_TRACE(role);
    activity->closeDialog();
    // A service opens its own window under its role's key. Blessings are
    // never resolved: an offer outside the catalogue fails nothing.
    const std::string offer = role == "blessings" ? "zzz" : "espada";
    open(JSONObject(R"({"entityId": "npc-s", "role": ")" + role + R"(", "shop": [{"id": ")" +
                    offer + R"(", "price": 1}], "reductionPercent": 0, "arena": {}})"));
    EXPECT_EQ(activity->windowKey, role);
    EXPECT_EQ(activity->interaction.optString("role"), role);
  }
}

TEST_F(ShopsTest, TheIntakeStepHandsTheAnswerToAnInteractIn) {
  enterWorld();
  activity->commands().pendingInteraction = 7;
  const JSONObject state = activity->snapshot;
  JSONObject message;
  message.put("reply", 7);
  message.put("interaction", dealer());
  MainActivityProbe::handOut(*activity, state, message, 0, 0);
  settle();
  EXPECT_EQ(activity->windowKey, "shop");
  EXPECT_EQ(activity->commands().pendingInteraction, 0);
  // A later state while the shop shows refreshes it; an offer outside the
  // catalogue is left out of it.
  JSONObject bad;
  bad.put("interaction", merchant("npc-mercador", "seller", {"nothing", "espada"}));
  MainActivityProbe::handOut(*activity, state, bad, 0, 0);
  settle();
  EXPECT_EQ(Json::array(activity->rawInteraction, "shop").length(), 1);
  EXPECT_EQ(activity->windowKey, "shop");
  leaveWorld();
}

TEST_F(ShopsTest, PersonAndGreeting) {
  activity->catalog = (JSONObject(R"({"items": [], "npcs": [
      {"id": "a", "role": "food", "name": "A"}, {"id": "b", "role": "seller", "name": "B"},
      {"id": "c", "role": "seller", "name": "C"}]})"));
  const struct {
    std::string interaction;
    std::string name;
  } cases[] = {
      {R"({"entityId": "c", "role": "food"})", "C"},
      {R"({"entityId": "zz", "role": "seller"})", "B"},
      {R"({"entityId": "zz", "role": "travel"})", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NpcWindow::person(activity.get(), JSONObject(c.interaction)).optString("name"),
              c.name)
        << c.interaction;
  }
  EXPECT_EQ(NpcWindow::greeting(activity.get(), JSONObject(R"({"text": "Hi"})")), "Hi");
  EXPECT_EQ(NpcWindow::greeting(activity.get(), JSONObject(R"({"text": ""})")),
            activity->t("npc.greeting"));
}

}  // namespace
}  // namespace orvek
