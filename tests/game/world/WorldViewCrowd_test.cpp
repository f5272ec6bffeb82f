// A crowd in the world frame: the actors drawn and the other players' lights
// are those a pass over every row in view gives, while the frame looks at
// about what it draws.
#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "game/world/world_view_probe.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

using Impl = const droid::JSONObject::Impl*;

class WorldCrowd : public WorldTest {
 protected:
  // The canonical state (lit) with the player at (x, y) and these entities.
  static droid::JSONObject scene(const std::vector<droid::JSONObject>& entities, double x,
                                 double y) {
    auto s = state();
    s.put("effects", droid::JSONArray());
    droid::JSONObject player = Json::object(s, "player");
    player.remove("genesisReadings");
    for (const char* key : {"x", "prevX", "nextX"}) player.put(key, x);
    for (const char* key : {"y", "prevY", "nextY"}) player.put(key, y);
    droid::JSONArray list;
    for (const auto& e : entities) list.put(e);
    s.put("entities", list);
    return s;
  }
  static droid::JSONObject walker(int n, double x, double y, int floor = 7) {
    return Json::obj("id", "c" + std::to_string(n), "kind", "player", "name",
                     "Andarilho " + std::to_string(n), "x", x, "y", y, "floor", floor, "hp", 50,
                     "maxHp", 100, "wardrobe",
                     Json::obj("character", n % 2, "hue", 0, "saturation", 100, "brightness", 100));
  }

  droid::JSONObject player() const {
    return Json::object(WorldViewProbe::lastState(*world), "player");
  }

  // The rows the pass over every span keeps for the frame drawn at `now`:
  // those of the floor in the view's cells, the kDrawnActors nearest the
  // player when there are more.
  std::vector<Impl> nearestOfEverySpan(long long now) {
    const WorldViewProbe::PointF at = WorldViewProbe::position(*world, player(), now);
    const int floor = player().optInt("floor", 0);
    std::vector<WorldViewProbe::Nearness> all;
    for (size_t i = 0; i < WorldViewProbe::sceneSpans(*world).size(); ++i) {
      const WorldViewProbe::SceneSpan& span = WorldViewProbe::sceneSpans(*world)[i];
      if (span.refused || span.floor != floor) continue;
      if (!span.kept && !WorldViewProbe::frameCells(*world).holds(span)) continue;
      float distance = 0;
      if (!span.kept && span.tracked) {
        const float dx = span.toX - at.x, dy = span.toY - at.y;
        distance = dx * dx + dy * dy;
      }
      all.push_back({distance, static_cast<std::uint32_t>(i)});
    }
    if (all.size() > WorldViewProbe::kDrawnActors) {
      const auto last = all.begin() + static_cast<std::ptrdiff_t>(WorldViewProbe::kDrawnActors);
      std::nth_element(all.begin(), last, all.end(), WorldViewProbe::nearer);
      all.erase(last, all.end());
    }
    std::vector<Impl> rows;
    for (const auto& n : all)
      rows.push_back(WorldViewProbe::sceneActors(*world)[n.index]->actor.identity());
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  std::vector<Impl> drawn() const {
    std::vector<Impl> rows;
    for (const droid::JSONObject& a : WorldViewProbe::frameActors(*world))
      rows.push_back(a.identity());
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // The players' lights (every light of the player kind) of the pass over
  // every lit span in view at `now`, and of the frame.
  using Light = std::array<double, 2>;
  std::set<Light> lightsOfEverySpan(long long now) {
    const int floor = player().optInt("floor", 0);
    const WorldViewProbe::PointF self = WorldViewProbe::position(*world, player(), now);
    std::set<Light> out{{self.x + 0.5, self.y + 0.5}};
    for (size_t i = 0; i < WorldViewProbe::sceneSpans(*world).size(); ++i) {
      const WorldViewProbe::SceneSpan& span = WorldViewProbe::sceneSpans(*world)[i];
      if (!span.lit || span.floor != floor) continue;
      if (span.tracked && !WorldViewProbe::frameCells(*world).holds(span)) continue;
      const WorldViewProbe::PointF p =
          WorldViewProbe::position(*world, WorldViewProbe::sceneActors(*world)[i]->actor, now);
      out.insert({p.x + 0.5, p.y + 0.5});
    }
    return out;
  }
  std::set<Light> framesLights(size_t& count) const {
    std::set<Light> out;
    count = 0;
    const Daylight& day = WorldViewProbe::dayCycle(*world);
    for (int k = 0; k < day.lightCount; ++k) {
      const double* light = day.lights.data() + static_cast<size_t>(k) * 4;
      if (light[2] != Daylight::LIGHTS[0].radius || light[3] != Daylight::LIGHTS[0].intensity)
        continue;
      out.insert({light[0], light[1]});
      ++count;
    }
    return out;
  }

  // Draws at `now` and compares the frame with the pass over every span.
  void expectEverySpansFrame(long long now) {
    at(now);
    draw();
    ASSERT_TRUE(recorder.failures.empty()) << recorder.failures.front();
    EXPECT_EQ(drawn(), nearestOfEverySpan(now));
    size_t lights = 0;
    EXPECT_EQ(framesLights(lights), lightsOfEverySpan(now));
  }
};

TEST_F(WorldCrowd, TheActorsAndLightsOfACrowdAreThoseOfEveryRowInView) {
  const long long start = now();
  // 5,000 players 25 deep on the 200 cells around the player at (10, 8); on
  // other floors, out of the view, past the grid's window, at a place past
  // a float, and rows kept wherever they stand (a kind without a track).
  std::vector<droid::JSONObject> rows;
  for (int n = 0; n < 5000; ++n) {
    const int cell = n % 200;
    rows.push_back(walker(n, cell % 20, 3 + cell / 20));
  }
  for (int n = 0; n < 300; ++n) rows.push_back(walker(5000 + n, 10 + n % 5, 8, 8));
  for (int n = 0; n < 50; ++n) rows.push_back(walker(5300 + n, 90 + n, 8));
  for (int n = 0; n < 50; ++n) rows.push_back(walker(5350 + n, 900 + n, 8));
  for (int n = 0; n < 5; ++n) rows.push_back(walker(5400 + n, 1e39, 8));
  for (int n = 0; n < 5; ++n)
    rows.push_back(Json::obj("id", "b" + std::to_string(n), "kind", "boulder", "x", 30 + n, "y", 8,
                             "floor", 7));
  world->accept(scene(rows, 10, 8), true, start);
  expectEverySpansFrame(start);
  // The frame looked at about the rows it draws, and lit the view by the
  // crowd's places, not its rows.
  EXPECT_EQ(WorldViewProbe::frameActors(*world).size(), WorldViewProbe::kDrawnActors);
  EXPECT_LT(WorldViewProbe::crowdLooked(*world), 3 * WorldViewProbe::kDrawnActors);
  size_t lights = 0;
  framesLights(lights);
  EXPECT_LT(lights, 300u);
  EXPECT_LT(WorldViewProbe::lightsLooked(*world), 400u);

  // A state later: a tenth of the crowd walks off far to the right (their
  // tracks cross the view's edge), a tenth steps one cell, a row comes from
  // far to the left, the player steps to (14, 8). Frames along the way,
  // at rest, and one at an earlier time than the frame before.
  for (int n = 0; n < 5000; n += 10) rows[static_cast<size_t>(n)].put("x", 70 + n % 7);
  for (int n = 5; n < 5000; n += 10)
    rows[static_cast<size_t>(n)].put("y", rows[static_cast<size_t>(n)].optInt("y", 0) + 1);
  rows.push_back(walker(6000, -400, 9));
  world->accept(scene(rows, 14, 8), false, start + 1000);
  for (const long long t : {1000, 1040, 1100, 1200, 3000, 1050, 4000})
    expectEverySpansFrame(start + t);

  // Fewer in view than the frame draws: most of the crowd has gone.
  std::vector<droid::JSONObject> fewer;
  for (size_t n = 0; n < rows.size(); ++n)
    if (n >= 5000 || n % 5 == 0) fewer.push_back(rows[n]);
  world->accept(scene(fewer, 14, 8), false, start + 5000);
  for (const long long t : {5000, 5060, 9000}) expectEverySpansFrame(start + t);
  EXPECT_LT(WorldViewProbe::frameActors(*world).size(), WorldViewProbe::kDrawnActors);

  // The player far off the map, and at a place past a float.
  world->accept(scene(rows, 1e9, 8), false, start + 10000);
  expectEverySpansFrame(start + 10000);
  world->accept(scene(rows, 1e39, 8), false, start + 11000);
  expectEverySpansFrame(start + 11000);
}

}  // namespace
}  // namespace orvek::test
