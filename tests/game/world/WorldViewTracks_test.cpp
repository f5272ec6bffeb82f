// Actor tracks, step durations, effect sprites and the frame-rate choices.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "droid/content/context.h"
#include "droid/lang/exceptions.h"
#include "game/world/world_view_probe.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

droid::JSONObject monster(const std::string& type, double x = 1) {
  return Json::obj("id", "m", "kind", "monster", "typeId", type, "x", x, "y", 0, "hp", 10);
}

TEST_F(WorldTest, MonsterStepDurations) {
  struct Case {
    double speed;
    float want;
  };
  const Case cases[] = {{100, 300}, {250, 300}, {251, 300}, {301, 400}, {1999, 2000}, {5000, 2000}};
  for (const Case& c : cases) {
    WorldViewProbe::definitions(*world)["monsters/t"] = Json::obj("id", "t", "speed", c.speed);
    EXPECT_FLOAT_EQ(WorldViewProbe::actorMoveDuration(*world, monster("t")), c.want) << c.speed;
  }
  WorldViewProbe::definitions(*world)["monsters/t"] = Json::obj("id", "t");
  try {
    WorldViewProbe::actorMoveDuration(*world, monster("t"));
    ADD_FAILURE() << "no failure";
  } catch (const droid::IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "Monster movement definition is missing: t");
  }
  EXPECT_FLOAT_EQ(WorldViewProbe::actorMoveDuration(*world, Json::obj("kind", "npc")), 140);
  // The catalogue's definitions are there under their sections.
  EXPECT_EQ(WorldViewProbe::definitions(*world).count("npcs/guard"), 1u);
  EXPECT_EQ(WorldViewProbe::definitions(*world).count("monsters/rat"), 1u);
}

TEST_F(WorldTest, TracksFollowSteps) {
  auto actor = Json::obj("id", "a", "kind", "npc", "x", 1, "y", 1);
  WorldViewProbe::receiveActor(*world, actor, 1000);
  auto& track = *WorldViewProbe::tracks(*world).at("a");
  EXPECT_FALSE(track.moving);
  EXPECT_EQ(track.walkSince, 1000);
  // A step 100 ms later keeps the walk going.
  WorldViewProbe::receiveActor(*world, Json::obj("id", "a", "kind", "npc", "x", 2, "y", 1), 1100);
  EXPECT_TRUE(track.moving);
  EXPECT_EQ(track.walkSince, 1000);
  EXPECT_FLOAT_EQ(track.duration, 140);
  // Mid-segment, the next step starts from the drawn point.
  WorldViewProbe::receiveActor(*world, Json::obj("id", "a", "kind", "npc", "x", 3, "y", 1), 1170);
  EXPECT_FLOAT_EQ(track.from.x, 1.5f);
  EXPECT_FLOAT_EQ(track.sample(1240).x, 2.25f);
  EXPECT_FLOAT_EQ(track.sample(1310).x, 3);
  // 300 ms after: a new walk.
  WorldViewProbe::receiveActor(*world, Json::obj("id", "a", "kind", "npc", "x", 4, "y", 1), 1470);
  EXPECT_EQ(track.walkSince, 1470);
  // The same point and floor again: nothing changes.
  WorldViewProbe::receiveActor(*world, Json::obj("id", "a", "kind", "npc", "x", 4, "y", 1), 1500);
  EXPECT_EQ(track.start, 1470);
  // A floor change in place: a zero-length segment with a new duration.
  WorldViewProbe::receiveActor(
      *world, Json::obj("id", "a", "kind", "npc", "x", 4, "y", 1, "floor", 6), 1700);
  EXPECT_EQ(track.start, 1700);
  EXPECT_TRUE(track.moving);
  EXPECT_FLOAT_EQ(track.sample(1750).x, 4);
  // Dead, it still slides to its last points; back alive, it jumps.
  WorldViewProbe::receiveActor(
      *world, Json::obj("id", "a", "kind", "npc", "x", 5, "y", 1, "floor", 6, "hp", 0), 1800);
  EXPECT_TRUE(track.dead);
  EXPECT_TRUE(track.moving);
  WorldViewProbe::receiveActor(
      *world, Json::obj("id", "a", "kind", "npc", "x", 9, "y", 9, "floor", 6, "hp", 5), 1810);
  EXPECT_FALSE(track.moving);
  EXPECT_FLOAT_EQ(track.sample(1810).x, 9);
  EXPECT_EQ(track.walkSince, 1810);
  // State text changes are timed.
  WorldViewProbe::receiveActor(
      *world,
      Json::obj("id", "a", "kind", "npc", "x", 9, "y", 9, "floor", 6, "hp", 5, "state", "attack"),
      1900);
  EXPECT_EQ(track.stateSince, 1900);
}

TEST_F(WorldTest, AMonsterWithoutDefinitionFailsWhenItMoves) {
  WorldViewProbe::receiveActor(*world, monster("ghost", 1),
                               1000);  // a new track asks for no duration
  EXPECT_THROW(WorldViewProbe::receiveActor(*world, monster("ghost", 2), 1100),
               droid::IllegalArgumentException);
}

TEST_F(WorldTest, UpdateTracksStartsAndExpiresSprites) {
  auto s = state();
  s.put("effects", droid::JSONArray()
                       .put(Json::obj("id", "a", "fx", "flash", "x", 1, "y", 1))
                       .put(Json::obj("effectId", "b", "fx", "spark", "x", 1, "y", 1))
                       .put(Json::obj("fx", "spark", "x", 1, "y", 1))              // no key
                       .put(Json::obj("id", "c", "fx", "silent", "x", 1, "y", 1))  // no url
                       .put(Json::obj("id", "d", "skillId", "fire", "type", "cast")));
  world->accept(s, false, 5000);
  ASSERT_TRUE(WorldViewProbe::updateTracks(*world, 5000));
  ASSERT_EQ(WorldViewProbe::effects(*world).size(), 3u);
  EXPECT_EQ(WorldViewProbe::tracks(*world).size(), 5u);  // four entities and the player
  // "durationMs" 50 still lives 100 ms; 8 frames of 100 ms live 800 ms.
  WorldViewProbe::updateTracks(*world, 5100);
  EXPECT_EQ(WorldViewProbe::effects(*world).size(), 3u);
  WorldViewProbe::updateTracks(*world, 5101);
  EXPECT_EQ(WorldViewProbe::effects(*world).size(), 2u);
  WorldViewProbe::updateTracks(*world, 5801);
  EXPECT_TRUE(WorldViewProbe::effects(*world).empty());
  // The same ids in a new state start nothing again.
  world->accept(Json::copy(s), false, 6000);
  WorldViewProbe::updateTracks(*world, 6000);
  EXPECT_TRUE(WorldViewProbe::effects(*world).empty());
  // Tracks of actors that left are dropped.
  auto alone = Json::copy(s);
  alone.put("entities", droid::JSONArray());
  world->accept(alone, false, 6100);
  WorldViewProbe::updateTracks(*world, 6100);
  EXPECT_EQ(WorldViewProbe::tracks(*world).size(), 1u);
  EXPECT_TRUE(WorldViewProbe::playerFrame(*world).has_value());
}

TEST_F(WorldTest, PastTheirBoundSeenEffectsForgetOnlyWhatIsNoLongerListed) {
  const auto withEffects = [](int fillers) {
    auto s = state();
    droid::JSONArray effects;
    effects.put(Json::obj("id", "kept", "fx", "spark", "x", 1, "y", 1));
    // Keys without a sheet: remembered, but they start no sprite.
    for (int i = 0; i < fillers; ++i) effects.put(Json::obj("id", "f" + std::to_string(i)));
    s.put("effects", effects);
    return s;
  };
  world->accept(withEffects(0), false, 5000);
  WorldViewProbe::updateTracks(*world, 5000);
  ASSERT_EQ(WorldViewProbe::effects(*world).size(), 1u);
  // More keys than the bound, every one still listed: none is forgotten.
  world->accept(withEffects(static_cast<int>(WorldViewProbe::kSeenEffects)), false, 5100);
  WorldViewProbe::updateTracks(*world, 5100);
  EXPECT_EQ(WorldViewProbe::seenEffects(*world).size(), WorldViewProbe::kSeenEffects + 1);
  // The next state lists only the running effect: it goes on without a
  // restart, and the keys no longer listed go.
  world->accept(withEffects(0), false, 5200);
  WorldViewProbe::updateTracks(*world, 5200);
  ASSERT_EQ(WorldViewProbe::effects(*world).size(), 1u);
  EXPECT_EQ(WorldViewProbe::effects(*world)[0].start, 5000);
  EXPECT_EQ(WorldViewProbe::seenEffects(*world), std::unordered_set<std::string>{"kept"});
}

TEST_F(WorldTest, ActorsWithPets) {
  auto s = Json::obj(
      "entities", droid::JSONArray().put(Json::obj("id", "a", "pet", Json::obj("id", "ap"))).put(3),
      "player", Json::obj("id", "p", "pet", Json::obj("id", "pp")));
  std::string ids;
  for (const auto& a : WorldViewProbe::actorsWithPets(s)) ids += a.optString("id") + ",";
  EXPECT_EQ(ids, "a,p,ap,pp,");
  EXPECT_EQ(WorldViewProbe::actorsWithPets(droid::JSONObject()).size(), 1u);
}

TEST_F(WorldTest, ARowBroughtAgainKeepsWhatWasReadOfItAndANewRowIsReadAnew) {
  auto s = unlit(state());
  const droid::JSONArray entities = Json::array(s, "entities");
  droid::JSONObject owner = entities.optJSONObject(3);
  const auto fox =
      Json::obj("id", "pet1", "kind", "pet", "card", "fox", "x", 9, "y", 9, "floor", 7);
  owner.put("pet", fox);
  world->accept(s, false, 1000);
  draw();
  const auto sceneOf = [&](const std::string& id) -> const WorldViewProbe::SceneActor* {
    for (const auto& scene : WorldViewProbe::sceneActors(*world))
      if (scene->actor.optString("id") == id) return scene.get();
    return nullptr;
  };
  const WorldViewProbe::SceneActor* first = sceneOf("p2");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pet.identity(), fox.identity());
  ASSERT_NE(sceneOf("pet1"), nullptr);
  // The frame read the drawn rows once, as their named reads give them.
  ASSERT_TRUE(first->readDone);
  EXPECT_EQ(first->read.direction, owner.optString("direction", "S"));
  EXPECT_EQ(first->read.kind, WorldViewProbe::ActorRead::Kind::Player);

  // The next state shares the owner's row: it keeps its reads and the pet
  // read then, even where the row itself says otherwise now; the rat comes
  // as a new row, facing elsewhere, and is read anew.
  owner.put("pet", Json::obj("id", "pet2", "kind", "pet", "card", "fox", "x", 8, "y", 9));
  owner.put("direction", "N");
  droid::JSONArray next;
  for (int i = 0; i < entities.length(); ++i) next.put(entities.optJSONObject(i));
  auto rat = Json::copy(entities.optJSONObject(1));
  rat.put("direction", "O");
  next.put(1, rat);
  auto later = unlit(state());
  later.put("entities", next);
  world->accept(later, false, 1100);
  WorldViewProbe::updateTracks(*world, 1100);
  const WorldViewProbe::SceneActor* kept = sceneOf("p2");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->pet.identity(), fox.identity());
  EXPECT_NE(sceneOf("pet1"), nullptr);
  EXPECT_EQ(sceneOf("pet2"), nullptr);
  EXPECT_TRUE(kept->readDone);
  EXPECT_EQ(kept->reads().direction, "S");
  const WorldViewProbe::SceneActor* changed = sceneOf("m1");
  ASSERT_NE(changed, nullptr);
  EXPECT_FALSE(changed->readDone);
  EXPECT_EQ(changed->reads().direction, "O");

  // A new row of the owner reads its pet again.
  droid::JSONArray third;
  for (int i = 0; i < next.length(); ++i) third.put(next.optJSONObject(i));
  third.put(3, Json::copy(owner));
  auto last = unlit(state());
  last.put("entities", third);
  world->accept(last, false, 1200);
  WorldViewProbe::updateTracks(*world, 1200);
  EXPECT_EQ(sceneOf("pet1"), nullptr);
  ASSERT_NE(sceneOf("pet2"), nullptr);
  EXPECT_EQ(sceneOf("p2")->reads().direction, "N");
  // The tracks of the rows that left go, those still listed stay.
  EXPECT_EQ(WorldViewProbe::tracks(*world).count("pet1"), 0u);
  EXPECT_EQ(WorldViewProbe::tracks(*world).count("pet2"), 1u);
  EXPECT_EQ(WorldViewProbe::tracks(*world).count("m1"), 1u);
}

TEST_F(WorldTest, RowsBroughtAgainInAnotherOrderAreFoundWhereverTheyStand) {
  // Rows of the state before in their order, moved a little, moved far,
  // among new ones, and all new: each kept row keeps its reads, each new
  // one has none yet.
  std::vector<droid::JSONObject> rows;
  for (int i = 0; i < 40; ++i)
    rows.push_back(Json::obj("id", "m" + std::to_string(i), "kind", "monster", "typeId", "rat", "x",
                             i % 8, "y", i / 8, "floor", 7, "hp", 5));
  const auto take = [&](const std::vector<droid::JSONObject>& list, long long time) {
    auto s = unlit(state());
    droid::JSONArray entities;
    for (const auto& row : list) entities.put(row);
    s.put("entities", entities);
    world->accept(s, false, time);
    WorldViewProbe::updateTracks(*world, time);
    ASSERT_EQ(WorldViewProbe::sceneActors(*world).size(), list.size() + 1);
  };
  take(rows, 1000);
  for (const auto& scene : WorldViewProbe::sceneActors(*world)) scene->reads();
  std::vector<droid::JSONObject> fresh;
  for (int i = 0; i < 12; ++i) fresh.push_back(Json::copy(rows[static_cast<size_t>(i)]));
  struct Case {
    const char* name;
    std::vector<droid::JSONObject> list;
    size_t kept;
  };
  std::vector<droid::JSONObject> swapped = rows, reversed(rows.rbegin(), rows.rend()), mixed;
  std::swap(swapped[3], swapped[5]);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i < fresh.size()) mixed.push_back(fresh[i]);
    mixed.push_back(rows[rows.size() - 1 - i]);
  }
  const Case cases[] = {
      {"same", rows, 40},         {"swapped", swapped, 40},
      {"reversed", reversed, 40}, {"among new rows", mixed, 40},
      {"all new", fresh, 0},
  };
  long long time = 1100;
  for (const Case& c : cases) {
    take(rows, time++);
    for (const auto& scene : WorldViewProbe::sceneActors(*world)) scene->reads();
    take(c.list, time++);
    size_t kept = 0;
    for (const auto& scene : WorldViewProbe::sceneActors(*world)) {
      if (scene->actor.identity() ==
          WorldViewProbe::latestState(*world).optJSONObject("player").identity())
        continue;
      EXPECT_NE(scene->track, nullptr) << c.name;
      if (scene->readDone) ++kept;
    }
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

TEST_F(WorldTest, TheSpansOfAStateAreWhatItsSceneActorsAndTracksSay) {
  // The frames cull by what each state leaves beside its scene actors; it
  // must be what the scene actors and their tracks say at every step: rows
  // kept, moved, gone and new, two rows of one id (one track, moved by the
  // later), places past a float and not a number, a row refused by a
  // frame, and a state of another player.
  const auto expectFresh = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(WorldViewProbe::sceneSpans(*world).size(),
              WorldViewProbe::sceneActors(*world).size());
    for (size_t k = 0; k < WorldViewProbe::sceneActors(*world).size(); ++k) {
      const WorldViewProbe::SceneActor& scene = *WorldViewProbe::sceneActors(*world)[k];
      const WorldViewProbe::SceneSpan& span = WorldViewProbe::sceneSpans(*world)[k];
      SCOPED_TRACE(scene.actor.optString("id"));
      EXPECT_EQ(span.row, scene.actor.identity());
      EXPECT_EQ(span.track, scene.track.get());
      EXPECT_EQ(span.pet, static_cast<bool>(scene.pet));
      EXPECT_EQ(span.floor, scene.floor);
      EXPECT_EQ(span.kept, scene.kept);
      EXPECT_EQ(span.lit, scene.lit);
      EXPECT_EQ(span.refused, scene.refused);
      ASSERT_EQ(span.tracked, scene.track != nullptr);
      if (!scene.track) continue;
      const WorldViewProbe::PointF& to = scene.track->to;
      EXPECT_EQ(std::memcmp(&span.toX, &to.x, sizeof(float)), 0);
      EXPECT_EQ(std::memcmp(&span.toY, &to.y, sizeof(float)), 0);
      // The same verdict as the track's own, about the track's ends and
      // between them.
      const float nan = std::nanf("");
      for (const WorldViewProbe::CellBounds& bounds :
           {WorldViewProbe::CellBounds{0, 30, 0, 30}, WorldViewProbe::CellBounds{9, 9, 8, 8},
            WorldViewProbe::CellBounds{14.5f, 14.5f, 0, 30},
            WorldViewProbe::CellBounds{-5, 3, -5, 3}, WorldViewProbe::CellBounds{nan, 30, 0, 30}}) {
        EXPECT_EQ(bounds.holds(span), bounds.holds(*scene.track))
            << bounds.left << " " << bounds.right << " " << bounds.top << " " << bounds.bottom;
      }
    }
  };
  const auto row = [](const std::string& id, const char* kind, const char* type, double x,
                      double y) {
    auto r = Json::obj("id", id, "kind", kind, "x", x, "y", y, "floor", 7, "hp", 10);
    if (type) r.put("typeId", type);
    return r;
  };
  const auto take = [&](const std::vector<droid::JSONObject>& rows, long long time) {
    auto s = unlit(state());
    droid::JSONArray entities;
    for (const auto& r : rows) entities.put(r);
    s.put("entities", entities);
    at(time);
    world->accept(s, false, time);
    draw();
    return s;
  };
  std::vector<droid::JSONObject> rows = {
      row("m1", "monster", "rat", 14, 9),         row("m2", "monster", "rat", 3, 4),
      row("twin", "monster", "rat", 5, 5),        row("twin", "monster", "rat", 6, 5),
      row("p2", "player", nullptr, 9, 8),         row("odd", "monster", "rat", 1e39, 2),
      row("shrine", "teleport", nullptr, 12, 12), row("gone", "npc", "guard", 11, 6),
  };
  // A place that is not a number (read from a text).
  rows.push_back(row("nan", "monster", "rat", 0, 3));
  rows.back().put("x", "NaN");
  take(rows, 1000);
  expectFresh("first");
  // m1 steps (a new row), the later twin steps, one row goes, a new one
  // comes, the rest are the same rows.
  rows[0] = row("m1", "monster", "rat", 15, 9);
  rows[3] = row("twin", "monster", "rat", 7, 5);
  rows.erase(rows.begin() + 7);  // "gone"
  rows.push_back(row("new", "monster", "rat", 20, 20));
  take(rows, 1100);
  expectFresh("second");
  // Now the earlier twin steps and the later one is the same row: the
  // track it was spanned with moved before it in the list.
  rows[2] = row("twin", "monster", "rat", 8, 5);
  take(rows, 1150);
  expectFresh("twin before");
  // A creature the catalogue cannot draw: refused by the frame, marked by
  // the next one.
  rows.push_back(row("stranger", "monster", "nothing-like-it", 10, 9));
  take(rows, 1200);
  draw();
  expectFresh("refused");
  const auto refused = std::find_if(
      WorldViewProbe::sceneActors(*world).begin(), WorldViewProbe::sceneActors(*world).end(),
      [](const auto& scene) { return scene->actor.optString("id") == "stranger"; });
  ASSERT_NE(refused, WorldViewProbe::sceneActors(*world).end());
  EXPECT_TRUE((*refused)->refused);
  // The same rows again, then for another player (every row read anew).
  take(rows, 1300);
  expectFresh("same rows");
  auto other = unlit(state());
  Json::object(other, "player").put("id", "p9");
  droid::JSONArray entities;
  for (const auto& r : rows) entities.put(r);
  other.put("entities", entities);
  world->accept(other, false, 1400);
  draw();
  expectFresh("another player");
}

TEST_F(WorldTest, PositionsAndFeet) {
  world->accept(state());
  // No track yet: the record's own point.
  EXPECT_FLOAT_EQ(WorldViewProbe::position(*world, Json::obj("id", "zz", "x", 4, "y", 2), 0).x, 4);
  draw();
  const auto player = WorldViewProbe::frameState(*world).getJSONObject("player");
  EXPECT_FLOAT_EQ(WorldViewProbe::position(*world, player, now()).x, 10);
  // An equal copy of the player is an ordinary record.
  EXPECT_FLOAT_EQ(WorldViewProbe::actorFoot(*world, Json::copy(player), now()).x, 10.5f);
  EXPECT_FLOAT_EQ(
      WorldViewProbe::actorFoot(*world, Json::obj("kind", "magicWall", "x", 3, "y", 4), 0).y, 5);
}

class FixedModes : public droid::DisplayModeProvider {
 public:
  explicit FixedModes(int hz) : hz_(hz) {}
  bool currentMode(Mode& out) override {
    out = {1280, 720, hz_};
    return true;
  }
  std::vector<Mode> modes() override { return {{1280, 720, 60}, {1280, 720, hz_}}; }

 private:
  int hz_;
};

TEST_F(WorldTest, FrameRateChoices) {
  struct Case {
    int hz;
    std::vector<int> want;
  };
  const Case cases[] = {
      {144, {30, 60, 90, 120}}, {119, {30, 60, 90, 120}}, {90, {30, 60, 90}}, {60, {30, 60}}};
  for (const Case& c : cases) {
    droid::detail::setDisplayModeProvider(std::make_shared<FixedModes>(c.hz));
    EXPECT_EQ(WorldView::rates(activity.get()), c.want) << c.hz;
  }
  droid::detail::setDisplayModeProvider(nullptr);
}

}  // namespace
}  // namespace orvek::test
