// Picking, finding and keying targets over world-state JSON.
#include "game/world/TargetSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"

namespace orvek {
namespace {

std::vector<droid::JSONObject> ids(const std::vector<std::string>& list) {
  std::vector<droid::JSONObject> out;
  for (const std::string& id : list) out.push_back(Json::obj("id", id, "kind", "monster"));
  return out;
}

TEST(TargetSelection, NextCyclesInTheCallersOrder) {
  struct Case {
    std::vector<std::string> candidates;
    std::string current;
    bool cycle;
    std::string expected;
  } cases[] = {
      {{"a", "b", "c"}, "a", false, "a"},  // no cycling: the first
      {{"a", "b", "c"}, "a", true, "b"},   // the one after
      {{"a", "b", "c"}, "c", true, "a"},   // the last wraps to the first
      {{"a", "b", "c"}, "zz", true, "a"},  // unknown key: the first
      {{"only"}, "only", true, "only"},    // one candidate gives itself
      {{"a", "", "c"}, "", true, "c"},     // an empty id matches an empty key
  };
  for (const Case& c : cases)
    EXPECT_EQ(TargetSelection::next(ids(c.candidates), c.current, c.cycle), c.expected)
        << c.current << " cycle " << c.cycle;
  // A candidate without "id" reads as the empty text.
  EXPECT_EQ(TargetSelection::next({Json::obj("kind", "monster")}, "x", false), "");
}

TEST(TargetSelection, NextWithoutCandidatesThrows) {
  try {
    TargetSelection::next({}, "a", true);
    FAIL() << "no throw";
  } catch (const droid::IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "No monster to target");
  }
}

droid::JSONObject stateWith(const std::vector<droid::JSONObject>& entities,
                            const droid::JSONObject& player = Json::obj("id", "me")) {
  droid::JSONArray array;
  for (const droid::JSONObject& e : entities) array.put(e);
  return Json::obj("player", player, "entities", array);
}

TEST(TargetSelection, TargetFindsTheFirstLiveMonsterOrPlayer) {
  const droid::JSONObject dead = Json::obj("id", "m1", "kind", "monster", "hp", 0);
  const droid::JSONObject live = Json::obj("id", "m1", "kind", "monster", "hp", 5);
  const droid::JSONObject npc = Json::obj("id", "n1", "kind", "npc", "hp", 10);
  const droid::JSONObject other = Json::obj("id", "p2", "kind", "player", "hp", 0.5);
  const droid::JSONObject noHp = Json::obj("id", "m2", "kind", "monster");
  const droid::JSONObject state = stateWith({dead, npc, live, other, noHp});

  // The dead one is passed over for a later live one, and the record is shared.
  EXPECT_EQ(TargetSelection::target(state, "m1").identity(), live.identity());
  EXPECT_EQ(TargetSelection::target(state, "p2").identity(), other.identity());
  EXPECT_FALSE(TargetSelection::target(state, "n1"));  // an NPC is never a target
  EXPECT_FALSE(TargetSelection::target(state, "m2"));  // no health reads as 0
  EXPECT_FALSE(TargetSelection::target(state, ""));
  EXPECT_FALSE(TargetSelection::target(stateWith({dead}), "m1"));
  EXPECT_FALSE(TargetSelection::target(droid::JSONObject(), "m1"));
  // Mistyped containers read as missing.
  EXPECT_FALSE(TargetSelection::target(Json::obj("entities", "x", "player", 3), "m1"));
}

TEST(TargetSelection, SpectatorGetsNoTarget) {
  const droid::JSONObject live = Json::obj("id", "m1", "kind", "monster", "hp", 5);
  const droid::JSONObject watching = Json::obj("id", "me", "gvg", Json::obj("id", "w", "side", -1));
  const droid::JSONObject fighting = Json::obj("id", "me", "gvg", Json::obj("id", "w", "side", 0));
  const droid::JSONObject noWar = Json::obj("id", "me", "gvg", Json::obj("side", -1));
  EXPECT_FALSE(TargetSelection::target(stateWith({live}, watching), "m1"));
  EXPECT_TRUE(TargetSelection::target(stateWith({live}, fighting), "m1"));
  EXPECT_TRUE(TargetSelection::target(stateWith({live}, noWar), "m1"));
}

TEST(TargetSelection, GuildWarStructures) {
  auto structure = [](const std::string& target, int side, int hp, int build) {
    return Json::obj("target", target, "side", side, "hp", hp, "build", build, "kind", "tower", "x",
                     4);
  };
  droid::JSONArray structures;
  structures.put(structure("own", 0, 50, 0));
  structures.put(structure("building", 1, 50, 1));
  structures.put(structure("ruin", 1, 0, 0));
  structures.put(structure("enemy", 1, 50, 0));
  structures.put(structure("lost", 5, 50, 0));
  droid::JSONArray teams;
  teams.put(Json::obj("name", "Azul"));
  teams.put(Json::obj("name", "Rubro"));
  const droid::JSONObject player = Json::obj(
      "id", "me", "gvg", Json::obj("id", "w", "side", 0, "structures", structures, "teams", teams));
  const droid::JSONObject state = stateWith({}, player);

  for (const char* key : {"own", "building", "ruin"})
    EXPECT_FALSE(TargetSelection::target(state, key)) << key;

  const droid::JSONObject enemy = TargetSelection::target(state, "enemy");
  ASSERT_TRUE(enemy);
  EXPECT_EQ(enemy.optString("id"), "enemy");
  EXPECT_EQ(enemy.optString("kind"), "gvg");
  EXPECT_EQ(enemy.optString("name"), "Rubro");
  EXPECT_EQ(enemy.optInt("x", 0), 4);
  // A copy: the structure in the state keeps its own kind.
  EXPECT_EQ(structures.optJSONObject(3).optString("kind"), "tower");

  // A side with no team gets an empty name.
  const droid::JSONObject lost = TargetSelection::target(state, "lost");
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost.optString("name"), "");

  // A live entity with the key wins over a structure.
  const droid::JSONObject live = Json::obj("id", "enemy", "kind", "player", "hp", 1);
  EXPECT_EQ(TargetSelection::target(stateWith({live}, player), "enemy").identity(),
            live.identity());
}

TEST(TargetSelection, CharacterKey) {
  EXPECT_EQ(TargetSelection::characterKey(Json::obj("id", 7, "characterId", 12)), "7/12");
  EXPECT_EQ(TargetSelection::characterKey(Json::obj("id", "a")), "a/");
  EXPECT_EQ(TargetSelection::characterKey(Json::obj()), "/");
}

}  // namespace
}  // namespace orvek
