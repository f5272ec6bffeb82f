// The service windows as drawn: the bank in landscape, the travel master in
// portrait, the arena with a running duel, and the first ranking page in
// both orientations, composed by the UI host and compared with golden
// images.
#include <gtest/gtest.h>

#include <string>

#include "droid/lang/system.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NativeArena.h"
#include "game/features/golden_on_grass.h"
#include "game/features/npc_fixture.h"

namespace orvek {
namespace {

using droid::JSONObject;

// The pictures compare byte for byte only if nothing drawn depends on the run, so the fixture pins
// the clock and the player. The base SetUp runs first because the snapshot is put on the activity
// it prepares.
class NpcGolden : public test::GoldenOnGrass<test::NpcTest> {
 protected:
  void SetUp() override {
    GoldenOnGrass::SetUp();
    // Held at a fixed elapsed time, so that a countdown drawn from this clock shows the same
    // digits on every run.
    droid::SystemClock::setElapsedForTesting(5000000);
    activity->snapshot = JSONObject(R"({"player": {"id": "p1", "gold": 1234567}})");
  }
  void TearDown() override {
    droid::SystemClock::resetElapsedForTesting();
    // These two are static and outlive the test; left set, the duel of one test would still be
    // there for the next.
    NativeArena::received = JSONObject(nullptr);
    NativeArena::receivedAt = 0;
    GoldenOnGrass::TearDown();
  }
  void ranking() {
    std::string rows;
    for (int rank = 1; rank <= 20; ++rank) {
      // The score is 120 less the rank and the character is the rank modulo 12: rank 1 is a
      // guerreiro with 119 points and character 1, rank 12 a mago with 108 and character 0. The
      // self entry, at rank 25, lies outside these twenty rows.
      rows += std::string(rank > 1 ? "," : "") + R"({"rank": )" + std::to_string(rank) +
              R"(, "name": "Player )" + std::to_string(rank) + R"(", "score": )" +
              std::to_string(120 - rank) + R"(, "classId": ")" + (rank % 2 ? "guerreiro" : "mago") +
              R"(", "wardrobe": {"character": )" + std::to_string(rank % 12) +
              R"(, "hue": 0, "saturation": 100, "brightness": 100}})";
    }
    MainActivityProbe::feature(
        *activity,
        JSONObject(
            R"({"view": "ranking", "data": {"page": 1, "pages": 1, "mode": "level", "perPage": 20,
            "rows": [)" +
            rows + R"(], "self": {"rank": 25, "name": "Ayla", "score": 90, "classId": "mago",
            "wardrobe": {"character": 3, "hue": 0, "saturation": 100, "brightness": 100}}}})"));
  }
};

TEST_F(NpcGolden, Bank) {
  activity->worldDocument = JSONObject(R"({"genesisSources": {"npc-banco": {}}})");
  // Typed before the window opens, so the picture has two filled fields and two empty ones.
  shops().bankCoins = {"", "12", "", "50"};
  open(JSONObject(R"({"entityId": "npc-banco", "role": "bank", "name": "Banker",
      "text": "Your gold is safe with me.", "balance": 98765, "depot": [], "depotUsed": 12,
      "depotLimit": 1500})"));
  EXPECT_TRUE(matches("npc_bank"));
}

TEST_F(NpcGolden, TravelInPortrait) {
  // The screen turns before the window opens, so that it is built for portrait.
  screen(720, 1280);
  open(JSONObject(R"({"entityId": "npc-viagem", "role": "travel", "name": "Ferrywoman",
      "destinations": [{"id": "vila", "name": "Village", "price": 0},
                       {"id": "cripta", "name": "Crypt", "price": 50},
                       {"id": "campos", "name": "Eastern Fields", "price": 12000}]})"));
  EXPECT_TRUE(matches("npc_travel_portrait"));
}

TEST_F(NpcGolden, ArenaWithARunningDuel) {
  // The duel ends one millisecond past 61 seconds: rounded down that is 61, rounded up 62, so the
  // image also pins which way the remaining time is rounded.
  open(JSONObject(R"({"entityId": "npc-arena", "role": "arena", "name": "Arena Master",
      "arena": {"registered": true, "position": 2, "queue": 5, "limitSeconds": 90,
                "countdownSeconds": 5,
                "duel": {"a": "Ayla", "b": "Rival", "startsInMs": 0, "endsInMs": 61001}}})"));
  EXPECT_TRUE(matches("npc_arena_duel"));
}

TEST_F(NpcGolden, RankingLandscape) {
  ranking();
  EXPECT_TRUE(matches("ranking_landscape"));
}

TEST_F(NpcGolden, RankingPortrait) {
  screen(720, 1280);
  ranking();
  EXPECT_TRUE(matches("ranking_portrait"));
}

}  // namespace
}  // namespace orvek
