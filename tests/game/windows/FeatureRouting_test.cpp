// The routing of the state messages' "feature" member through the real
// activity: which window each message reaches, what becomes the stored last
// message, the ranking section, a malformed layout inside the hand-out, and
// the rebuild of a feature window from the stored message.
#include <gtest/gtest.h>

#include <string>

#include "droid/data/json.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NativeHunts.h"
#include "game/features/hunts_fixture.h"
#include "game/windows/NativeMail.h"

namespace orvek {
namespace {

using droid::JSONObject;

class FeatureRoutingTest : public test::HuntsTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    // The ranking board's art strips.
    for (const char* name : {"ranking-categories", "ranking-classes"}) {
      const std::string path = "/game-assets/royal-windows/" + std::string(name) + ".webp";
      store.put(path, test::generated(path));
    }
    HuntsTest::configure(setup);
  }
  void route(const std::string& message) {
    MainActivityProbe::feature(*activity, JSONObject(message));
    settle();
  }
};

TEST_F(FeatureRoutingTest, EachViewReachesItsWindow) {
  // A layout wins over the view: never the skin boxes.
  route(R"({"view": "vaza", "layout": {"width": 10, "height": 10, "nodes": []}, "data": {}})");
  EXPECT_EQ(activity->windowKey, "plunder");
  EXPECT_EQ(activity->lastFeature.optString("view"), "vaza");

  route(R"({"view": "skinBoxes", "data": {"offers": [{"id": 1}]}})");
  EXPECT_EQ(activity->windowKey, "survival");
  const std::string stored = activity->lastFeature.toString();

  // The hunts model takes "data"; the stored message stays the boxes'.
  route(R"({"view": "hunts", "data": )" + full(species({"c0"})).toString() + "}");
  EXPECT_EQ(activity->windowKey, "hunts");
  EXPECT_EQ(activity->lastFeature.toString(), stored);

  // An unrouted view opens nothing but is stored; views match exactly.
  activity->closeDialog();
  for (const char* view : {"gvg", "Vaza", "mail "}) {
    route(std::string(R"({"view": ")") + view + R"(", "data": {}})");
    EXPECT_EQ(activity->windowKey, "") << view;
    EXPECT_EQ(activity->lastFeature.optString("view"), view);
  }

  // The mail window receives the whole message, its contacts too.
  route(R"({"view": "mail", "data": {"inbox": [], "sent": []},
            "contacts": [{"id": "c2", "name": "Ana"}]})");
  EXPECT_EQ(activity->windowKey, "mail");
  EXPECT_EQ(NativeMail::contacts.length(), 1);
}

TEST_F(FeatureRoutingTest, RankingKeepsItsSectionOnlyWhileItsWindowIsOpen) {
  // A second page of 28 rows.
  std::string rows;
  for (int i = 0; i < 28; ++i) {
    rows += (i ? "," : "") + std::string(R"({"rank": )") + std::to_string(21 + i) + "}";
  }
  const std::string page =
      R"({"view": "ranking", "data": {"page": 2, "pages": 3, "rows": [)" + rows + "]}}";
  MainActivityProbe::rankingSection(*activity) = 3;
  activity->windowKey = "ranking";
  route(page);
  EXPECT_EQ(activity->windowKey, "ranking");
  EXPECT_EQ(MainActivityProbe::rankingSection(*activity), 3);
  activity->closeDialog();
  activity->windowKey = "survival";
  MainActivityProbe::rankingSection(*activity) = 3;
  route(page);
  // Opened afresh on the screen where the page that came starts: rank 21
  // is on the third (ranks 18 to 24).
  EXPECT_EQ(MainActivityProbe::rankingSection(*activity), 2);
  activity->closeDialog();
}

TEST_F(FeatureRoutingTest, AMalformedLayoutIsRecordedAndTheHandOutGoesOn) {
  enterWorld(JSONObject(R"({"player": {"hp": 10}})"));
  bool replied = false;
  activity->commands().replySuccess[7] = droid::Runnable([&replied] { replied = true; });
  MainActivityProbe::handOut(
      *activity, JSONObject(R"({"player": {"hp": 10}})"),
      JSONObject(R"({"reply": 7, "feature": {"view": "vaza", "layout": 3}})"), 0, 0);
  settle();
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_TRUE(replied);
  EXPECT_EQ(recorded("JSONException"), 1);
  leaveWorld();
}

TEST_F(FeatureRoutingTest, AFloorChangeClosesTheGuildWarsLayoutWindow) {
  enterWorld();
  struct Case {
    const char* view;
    int floor;
    bool closes;
  };
  for (const Case& c : {Case{"gvg", 8, true}, Case{"gvg", 7, false}, Case{"vaza", 8, false}}) {
    activity->snapshot = JSONObject(R"({"player": {"floor": 7}})");
    activity->lastFeature = JSONObject(std::string(R"({"view": ")") + c.view + "\"}");
    activity->windowKey = "plunder";
    MainActivityProbe::handOut(
        *activity, JSONObject(R"({"player": {"floor": )" + std::to_string(c.floor) + "}}"),
        JSONObject(), 0, 0);
    EXPECT_EQ(activity->windowKey.empty(), c.closes) << c.view << " " << c.floor;
  }
  activity->windowKey.clear();
  leaveWorld();
}

TEST_F(FeatureRoutingTest, AReflowRoutesTheStoredMessageAgain) {
  route(R"({"view": "skinBoxes", "data": {"balance": 2000000}})");
  activity->closeDialog();
  settle();
  // A window of another key does not rebuild from it.
  activity->reflowWindow("team-less");
  EXPECT_EQ(activity->windowKey, "");
  activity->reflowWindow("plunder");
  settle();
  EXPECT_EQ(activity->windowKey, "survival");
  EXPECT_TRUE(hasText(root(), activity->t("plunder.box_balance", "2 OD")));
}

}  // namespace
}  // namespace orvek
