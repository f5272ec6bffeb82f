// A hostile server's numbers through the real world view, one table per
// reader: each gets the extremes (±1e300, past 2^31, text; no JSON value
// holds a NaN) and the frame is drawn, under UBSan in the asan build.
#include <algorithm>
#include <string>
#include <vector>

#include "game/world/world_view_probe.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

using droid::JSONObject;
using droid::Obj;

const Obj kExtremes[] = {Obj(1e300),         Obj(-1e300),       Obj(2147483648LL),
                         Obj(-2147483649LL), Obj(-100000000LL), Obj(std::string("far"))};

std::string shown(const Obj& value) { return droid::JSONArray().put(value).toString(); }

class WorldExtremes : public WorldTest {};

TEST_F(WorldExtremes, ActorsFarAwayArePassedOverAndTheNearOnesDraw) {
  for (const Obj& value : kExtremes) {
    SCOPED_TRACE(shown(value));
    JSONObject s = unlit(state());
    for (JSONObject entity : Json::list(Json::array(s, "entities"))) {
      if (entity.optString("id") != "p2") entity.put("x", value).put("y", value);
    }
    world->accept(s, false, now());
    draw();
    std::vector<std::string> labelled;
    for (const WorldViewProbe::Label& label : WorldViewProbe::labels(*world))
      labelled.push_back(label.id);
    // A text is no place at all (read as 0).
    if (value.index() != 5) {
      EXPECT_EQ(std::count(labelled.begin(), labelled.end(), "m1"), 0);
    }
    EXPECT_EQ(std::count(labelled.begin(), labelled.end(), "p2"), 1);
  }
}

TEST_F(WorldExtremes, RowsOfAKindWithoutADrawingAreToldOnceAndFollowedByNoTrack) {
  // 2,000 rows of a kind the view has no drawing for, beside the player,
  // sent anew in each of three states: none gets a track or a label, the
  // kind is told once, and the rows of known kinds draw as before.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    JSONObject s = unlit(state());
    droid::JSONArray entities = Json::array(s, "entities");
    for (int i = 0; i < 2000; ++i) {
      entities.put(Json::obj("id", "t" + std::to_string(i), "kind", "totem", "x", 10 + i % 4, "y",
                             8, "floor", 7, "hp", 5, "maxHp", 5, "name", "Totem"));
    }
    world->accept(s, false, now());
    draw();
    EXPECT_EQ(WorldViewProbe::tracks(*world).count("t0"), 0u);
    EXPECT_EQ(WorldViewProbe::tracks(*world).count("t1999"), 0u);
    std::vector<std::string> labelled;
    for (const WorldViewProbe::Label& label : WorldViewProbe::labels(*world))
      labelled.push_back(label.id);
    EXPECT_EQ(std::count(labelled.begin(), labelled.end(), "t0"), 0);
    EXPECT_EQ(std::count(labelled.begin(), labelled.end(), "p2"), 1);
    EXPECT_EQ(WorldViewProbe::drawlessKinds(*world).size(), 1u);
    EXPECT_EQ(WorldViewProbe::unknownLogged(*world).count("Actor kind without a drawing: totem"),
              1u);
  }
}

TEST_F(WorldExtremes, AHugeNameIsCutBeforeItIsLaidOut) {
  // 4 MB of name: laid out whole it took seconds and hundreds of megabytes.
  JSONObject s = unlit(state());
  for (JSONObject entity : Json::list(Json::array(s, "entities"))) {
    if (entity.optString("id") == "p2") entity.put("name", std::string(4 << 20, 'W'));
  }
  world->accept(s, false, now());
  draw();
  const auto found =
      std::find_if(WorldViewProbe::labels(*world).begin(), WorldViewProbe::labels(*world).end(),
                   [](const WorldViewProbe::Label& l) { return l.id == "p2"; });
  ASSERT_NE(found, WorldViewProbe::labels(*world).end());
  EXPECT_EQ(found->name, std::string(32, 'W') + "\u2026");
}

}  // namespace
}  // namespace orvek::test
