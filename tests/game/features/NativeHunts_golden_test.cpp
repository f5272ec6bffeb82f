// The hunts window as drawn: the landscape window at 1280 x 720 with the
// list beside a tracked contract, and at 720 x 1280 the portrait list and
// the portrait contract, composed by the UI host and compared with golden
// images.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "game/features/NativeHunts.h"
#include "game/features/golden_on_grass.h"
#include "game/features/hunts_fixture.h"

namespace orvek {
namespace {

// Draws one fixed set of hunt data in two screen shapes and hands each picture to matches under
// the name of its golden image. SetUp runs the base class first, then fills the catalogue and the
// player's progress, while data builds the hunt state. Portrait shows the list and the contract
// one at a time, so that test compares the list and then presses an entry to reach the contract.
class HuntsGolden : public test::GoldenOnGrass<test::HuntsTest> {
 protected:
  void SetUp() override {
    GoldenOnGrass::SetUp();
    catalogue({creature("rato", "Rat", 2, kRat), creature("rei", "Rat King", 8, kRat),
               creature("lobo", "Grey Wolf", 14, kRat), creature("urso", "Cave Bear", 21, kRat),
               creature("aranha", "Spider", 5, kRat)});
    snapshot(R"({"huntProgress": {"rato": 3}})");
  }
  droid::JSONObject data() {
    // One text serves both as the species' second offer and as the offer in the active contract,
    // so the two cannot drift apart.
    const std::string offer = R"({"goal": 5, "xp": 60, "gold": 80, "points": 90,
        "titles": [{"pt-BR": "Caçador de Ratos", "en": "Rat Hunter", "es": "Cazador de Ratas"}],
        "items": [{"id": "pocao_vida", "quantity": 3}]})";
    // The values cover varied states: rato is tracked at 1 of 5 in stage 2, and lobo has both of
    // its stages claimed.
    return droid::JSONObject(R"({"species": {
        "rato": {"difficulty": 1, "regions": ["Orvek Meadow", "The cellar"],
                 "offers": [{"goal": 2}, )" +
                             offer + R"(, {"goal": 10}, {"goal": 20}]},
        "rei": {"difficulty": 3, "offers": [{"goal": 1}]},
        "lobo": {"difficulty": 2, "offers": [{"goal": 8}, {"goal": 16}]},
        "urso": {"difficulty": 4, "offers": [{"goal": 3}]},
        "aranha": {"difficulty": 2, "offers": [{"goal": 12}]}},
      "active": {"rato": {"stage": 2, "offer": )" +
                             offer + R"(, "count": 1, "token": 77}},
      "claimed": {"rato": 1, "lobo": 2},
      "enabled": true, "limit": 3, "points": 1840, "rank": "hunt.rank.tracker",
      "reputation": 160, "rankStart": 100, "nextRank": 250})");
  }
};

TEST_F(HuntsGolden, LandscapeListBesideTheContract) {
  hunts().receive(data());
  EXPECT_TRUE(matches("hunts_landscape"));
}

TEST_F(HuntsGolden, PortraitListAndContract) {
  // The shape is set before the data arrives, so the list is laid out for portrait.
  screen(720, 1280);
  hunts().receive(data());
  EXPECT_TRUE(matches("hunts_portrait_list"));
  button("hunt.creature.rato")->performClick();
  EXPECT_TRUE(matches("hunts_portrait_contract"));
}

}  // namespace
}  // namespace orvek
