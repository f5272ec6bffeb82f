// The world view's frame road, state intake, touch and camera, through the
// real activity and the OpenGL presenter.
#include "game/world/WorldView.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "droid/content/context.h"
#include "droid/lang/exceptions.h"
#include "droid/view/view_misc.h"
#include "game/world/world_view_probe.h"
#include "support/data_home.h"
#include "support/error_of.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

using View = WorldView;

// What another area can name of a world view (V is WorldView): the camera,
// the settings and the read-outs, never the frames' caches, records and locks.
template <class V>
concept SettingsReached = requires(V& v) {
  v.cameraX;
  v.tileSize;
  v.paused;
  v.genesisIndicators;
  v.labelCover;
  v.updater();
};
template <class V>
concept LabelsReached = requires(V& v) {
  v.labels;
};
template <class V>
concept SceneActorsReached = requires(V& v) {
  v.sceneActors;
};
template <class V>
concept LooksReached = requires(V& v) {
  v.looks;
};
template <class V>
concept TexturesReached = requires(V& v) {
  v.textures;
};
template <class V>
concept CombatVisualsReached = requires(V& v) {
  v.combatVisuals;
};
template <class V>
concept CoverReached = requires(V& v) {
  v.covered_;
};
template <class V>
concept LabelRecordReached = requires {
  typename V::Label;
};
template <class V>
concept TrackRecordReached = requires {
  typename V::Track;
};
template <class V>
concept SceneActorRecordReached = requires {
  typename V::SceneActor;
};

TEST(WorldViewSides, AnotherAreaReachesTheSettingsButNotTheCachesOrRecords) {
  EXPECT_TRUE(SettingsReached<WorldView>);
  const struct {
    const char* name;
    bool reached;
  } privateSide[] = {
      {"labels", LabelsReached<WorldView>},
      {"sceneActors", SceneActorsReached<WorldView>},
      {"looks", LooksReached<WorldView>},
      {"textures", TexturesReached<WorldView>},
      {"combatVisuals", CombatVisualsReached<WorldView>},
      {"covered_", CoverReached<WorldView>},
      {"Label", LabelRecordReached<WorldView>},
      {"Track", TrackRecordReached<WorldView>},
      {"SceneActor", SceneActorRecordReached<WorldView>},
  };
  for (const auto& c : privateSide) EXPECT_FALSE(c.reached) << c.name;
  // Its tests name the records through the probe.
  EXPECT_TRUE(LabelRecordReached<WorldViewProbe>);
  EXPECT_TRUE(TrackRecordReached<WorldViewProbe>);
}

droid::JSONObject effectsState(int count, const std::string& fx) {
  auto s = state();
  droid::JSONArray list;
  for (int i = 0; i < count; ++i)
    list.put(Json::obj("id", "fx" + std::to_string(i), "fx", fx, "x", 10, "y", 8));
  s.put("effects", list);
  s.remove("player");
  s.put("player", state().getJSONObject("player"));
  s.getJSONObject("player").remove("genesisReadings");
  return s;
}

TEST_F(WorldTest, NothingBeforeTheFirstStateAndNoTap) {
  EXPECT_EQ(world->getWidth(), 1280);
  EXPECT_EQ(WorldViewProbe::current(), world.get());
  draw();
  EXPECT_EQ(records(), 0);
  auto up = droid::MotionEvent::obtain(now(), now(), droid::MotionEvent::ACTION_UP, 50, 50, 0);
  EXPECT_TRUE(world->onTouchEvent(*up));
  EXPECT_TRUE(recorder.taps.empty());
}

TEST_F(WorldTest, AViewWithoutSizeAddsNothing) {
  world->accept(state());
  world->layout(0, 0, 0, 720);
  draw();
  EXPECT_EQ(records(), 0);
  EXPECT_EQ(world->framesPublished.load(), 0u);
}

TEST_F(WorldTest, EffectSpritesAndReadingMarkersAreDrawn) {
  world->accept(unlit(state()), true, now());
  // Queues the decodes; the players' bodies need none. (A sheet asked for
  // twice in one frame may already be decoded by its second use.)
  draw();
  EXPECT_GE(records(), kPlayers + kLabelQuads);
  auto spark = settle(kSpark);
  auto marker = settle(WorldViewProbe::kReadingMarker);
  settleActors();
  ASSERT_TRUE(spark && marker);
  EXPECT_EQ(spark->width, 128);
  EXPECT_EQ(spark->height, 64);
  at(now() + 250);  // frame index 2 of the spark
  draw();
  // The actors, two effect sprites ("fx" spark, the skill's impact) and two markers.
  ASSERT_EQ(records(), kActors + 4 + kLabelQuads);
  const float tile = world->tileSize.load();
  EXPECT_FLOAT_EQ(tile, 720.0f / 11);
  const float* q = hostQuads.data() + kActors * WorldViewProbe::kFloats;
  EXPECT_EQ(q[0], static_cast<float>(spark->id));
  const float s = tile * 0.0625f * 0.5f;
  // Centre of cell (11, 8), less the sheet's anchor (16, 24).
  EXPECT_NEAR(q[1], (11 + 0.5f) * tile + world->cameraX.load() - 16 * s, 1e-3);
  EXPECT_NEAR(q[2], (8 + 0.5f) * tile + world->cameraY.load() - 24 * s, 1e-3);
  EXPECT_EQ(q[5], 64);  // column 2 of 4
  EXPECT_EQ(q[6], 0);
  EXPECT_EQ(q[7], 32);
  const float* m = q + 2 * WorldViewProbe::kFloats;
  EXPECT_EQ(m[0], static_cast<float>(marker->id));
  EXPECT_FLOAT_EQ(m[3], 24);  // 24 px at density 1
  // Both frames reached the host, the empty one too.
  EXPECT_EQ(world->framesPublished.load(), 2u);

  // Without reading markers only the actors and the sprites remain.
  world->genesisIndicators = false;
  draw();
  EXPECT_EQ(records(), kActors + 2 + kLabelQuads);
}

TEST_F(WorldTest, ZeroColumnsFailsTheFrameOnceUntilReattached) {
  // The frame index is below "frames": the division fails, texture or not.
  world->accept(effectsState(1, "broken"));
  draw();
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0], "/ by zero");
  EXPECT_EQ(records(), 0);
  EXPECT_EQ(WorldViewProbe::backend(*world), nullptr);
  draw();
  EXPECT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(records(), 0);
  // A new attachment draws again (and fails again, once).
  content->removeView(world.get());
  content->addView(world, std::make_shared<droid::FrameLayout::LayoutParams>(-1, -1));
  ActivityTest::frame();
  draw();
  draw();
  EXPECT_EQ(recorder.failures.size(), 2u);
  // Once the sprite's frames have run out it draws and fails nothing.
  content->removeView(world.get());
  content->addView(world, std::make_shared<droid::FrameLayout::LayoutParams>(-1, -1));
  ActivityTest::frame();
  at(now() + 400);
  draw();
  EXPECT_EQ(recorder.failures.size(), 2u);
}

TEST_F(WorldTest, AFullListDropsTheRestAndStillPublishes) {
  const testing_support::LogSince log;
  // More reading markers than the list holds (effects and the actors drawn
  // are bounded far below it), without the day cycle that would find the
  // list full too.
  auto full = unlit(effectsState(0, "spark"));
  droid::JSONArray readings;
  for (int i = 0; i <= WorldViewProbe::kQuadRecords; ++i) {
    droid::JSONArray cell;
    cell.put(droid::Obj(10));
    cell.put(droid::Obj(8));
    readings.put(droid::Obj(cell));
  }
  full.getJSONObject("player").put("genesisReadings", droid::Obj(readings));
  world->accept(full);
  draw();
  settle(WorldViewProbe::kReadingMarker);
  draw();
  EXPECT_EQ(records(), WorldViewProbe::kQuadRecords);
  EXPECT_TRUE(recorder.failures.empty());
  EXPECT_EQ(world->framesPublished.load(), 2u);
  // The presenter draws what the host keeps of it.
  const int kept =
      platform::keptWorldRecords(hostQuads.data(), records(), platform::kWorldQuadBudget);
  EXPECT_EQ(kept, platform::kWorldQuadBudget);
  EXPECT_TRUE(backend->draw(hostQuads.data(), kept, 1280, 720, false));
  // The next frame is full too; the log says so once for this attachment.
  draw();
  EXPECT_EQ(records(), WorldViewProbe::kQuadRecords);
  EXPECT_EQ(log.count("Cena excedeu limite de desenho."), 1);
}

TEST_F(WorldTest, QuadsOnTheEdgeAreWrittenAndOutsideAreNot) {
  world->accept(state());
  draw();
  auto white = WorldViewProbe::whiteTexture(*world);
  const float w = static_cast<float>(world->getWidth());
  WorldViewProbe::quadCount(*world) = 0;
  WorldViewProbe::quad(*world, white, -10, 5, 10, 10, 0, 0, 1, 1, 1, 0);     // x + w = 0
  WorldViewProbe::quad(*world, white, w, 5, 10, 10, 0, 0, 1, 1, 1, 0);       // x = width
  WorldViewProbe::quad(*world, white, -10.5f, 5, 10, 10, 0, 0, 1, 1, 1, 0);  // x + w = -0.5
  WorldViewProbe::quad(*world, white, 5, 721, 10, 10, 0, 0, 1, 1, 1, 0);     // below the view
  WorldViewProbe::quad(*world, nullptr, 5, 5, 10, 10, 0, 0, 1, 1, 1, 0);     // no texture
  EXPECT_EQ(WorldViewProbe::quadCount(*world), 2);
  EXPECT_EQ(WorldViewProbe::quads(*world)[12 + 1], w);
  // A paired record needs room for its partner; without it both go.
  WorldViewProbe::quadCount(*world) = WorldViewProbe::kQuadRecords - 1;
  WorldViewProbe::quad(*world, white, 5, 5, 10, 10, 0, 0, 1, 1, 1, WorldViewProbe::kPairFlag);
  WorldViewProbe::quad(*world, white, 7, 11, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(WorldViewProbe::quadCount(*world), WorldViewProbe::kQuadRecords - 1);
  WorldViewProbe::quad(*world, white, 5, 5, 10, 10, 0, 0, 1, 1, 1, 0);
  EXPECT_EQ(WorldViewProbe::quadCount(*world), WorldViewProbe::kQuadRecords);
}

TEST_F(WorldTest, APairIsWrittenWholeOrNotAtAll) {
  world->accept(state());
  draw();
  auto white = WorldViewProbe::whiteTexture(*world);
  const float w = static_cast<float>(world->getWidth());
  struct Case {
    const char* what;
    float x;         // of the paired record
    float partnerX;  // the partner's first offsets, read as a rectangle
    int written;
  } cases[] = {
      {"both in view", 5, 7, 2},
      {"the partner's numbers out of view", 5, -30, 2},
      {"the paired record out of view", w + 10, 7, 0},
      {"both out of view", -50, -30, 0},
  };
  for (const Case& c : cases) {
    WorldViewProbe::quadCount(*world) = 0;
    WorldViewProbe::quad(*world, white, c.x, 5, 10, 10, 0, 0, 1, 1, 1, WorldViewProbe::kPairFlag);
    WorldViewProbe::quad(*world, white, c.partnerX, 11, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(WorldViewProbe::quadCount(*world), c.written) << c.what;
    std::vector<float> out;
    EXPECT_NO_THROW(WorldViewProbe::publish(WorldViewProbe::quads(*world).data(),
                                            WorldViewProbe::quadCount(*world), 0, 0, out))
        << c.what;
    // The next record stands on its own again.
    WorldViewProbe::quad(*world, white, 20, 5, 10, 10, 0, 0, 1, 1, 1, 0);
    ASSERT_EQ(WorldViewProbe::quadCount(*world), c.written + 1) << c.what;
    EXPECT_EQ(
        WorldViewProbe::quads(*world)[static_cast<size_t>(c.written) * WorldViewProbe::kFloats + 1],
        20)
        << c.what;
  }
  // No texture yet for the paired record: its partner goes too.
  WorldViewProbe::quadCount(*world) = 0;
  WorldViewProbe::quad(*world, nullptr, 5, 5, 10, 10, 0, 0, 1, 1, 1, WorldViewProbe::kPairFlag);
  WorldViewProbe::quad(*world, white, 7, 11, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(WorldViewProbe::quadCount(*world), 0);
}

TEST_F(WorldTest, PairsArePublishedWholeWithThePartnerUnmoved) {
  std::vector<float> list(3 * 12, 0.0f);
  list[1] = 1;
  list[2] = 2;
  list[10] = WorldViewProbe::kPairFlag;
  list[12 + 0] = 7;  // the partner's corner offsets
  list[12 + 1] = 8;
  list[24 + 1] = 3;
  list[24 + 2] = 4;
  std::vector<float> out{99};
  WorldViewProbe::publish(list.data(), 3, 100, 200, out);
  ASSERT_EQ(out.size(), 1u + 36);
  EXPECT_EQ(out[1 + 1], 101);
  EXPECT_EQ(out[1 + 2], 202);
  EXPECT_EQ(out[1 + 12], 7);
  EXPECT_EQ(out[1 + 13], 8);
  EXPECT_EQ(out[1 + 24 + 1], 103);
  EXPECT_EQ(out[1 + 24 + 2], 204);
  // A list ending on a lone paired record is refused whole.
  std::vector<float> none;
  EXPECT_EQ(::test::errorOf([&] { WorldViewProbe::publish(list.data(), 1, 0, 0, none); }),
            "Geometria incompleta do personagem.");
  EXPECT_TRUE(none.empty());
}

TEST_F(WorldTest, PausedRepublishesTheLastFrame) {
  world->accept(unlit(state()));
  draw();
  settle(kSpark);
  settle(WorldViewProbe::kReadingMarker);
  settleActors();
  draw();
  const int drawn = records();
  ASSERT_GT(drawn, 0);
  world->paused = true;
  at(now() + 5000);  // the sprites would have ended
  draw();
  EXPECT_EQ(records(), drawn);
  world->paused = false;
  draw();
  EXPECT_EQ(records(), kActors + 2 + kLabelQuads);  // actors, markers, labels
}

TEST_F(WorldTest, IntakeBlocksCellsAndReadsTheNavigation) {
  world->accept(state());
  EXPECT_EQ(WorldViewProbe::navigationFloor(*world), 7);
  EXPECT_EQ(WorldViewProbe::navigationCells(*world).size(), 16u * 12);
  EXPECT_TRUE(world->canWalk(10, 9, 7));
  EXPECT_FALSE(world->canWalk(10, 9, 6));   // another floor
  EXPECT_FALSE(world->canWalk(11, 10, 7));  // closed
  EXPECT_FALSE(world->canWalk(30, 30, 7));  // not in the navigation
  EXPECT_FALSE(world->canWalk(12, 6, 7));   // an NPC, even with hp 0
  EXPECT_FALSE(world->canWalk(14, 9, 7));   // a live monster
  EXPECT_TRUE(world->canWalk(15, 9, 7));    // a dead monster
  EXPECT_TRUE(world->canWalk(9, 8, 7));     // a player in a protection zone
  // A new terrain key on the same floor reads the navigation again.
  auto next = state();
  next.getJSONObject("map").put("terrainKey", "ffffffffffffffffffffffffffffffff");
  next.getJSONObject("map").put("navigation", droid::JSONArray("[[1,1,true]]"));
  world->accept(next);
  EXPECT_EQ(WorldViewProbe::navigationCells(*world).size(), 1u);
  EXPECT_TRUE(world->canWalk(1, 1, 7));
  // Without a navigation the intake fails.
  auto bare = state();
  bare.getJSONObject("player").put("floor", 6);
  bare.getJSONObject("map").remove("navigation");
  EXPECT_EQ(::test::errorOf([&] { world->accept(bare); }), "Authoritative navigation is missing");
}

TEST_F(WorldTest, ARejectedNavigationIsReadAgain) {
  auto bad = state();
  bad.getJSONObject("map").put("navigation", droid::JSONArray("[[1,1,true],[2,2]]"));
  EXPECT_EQ(::test::errorOf([&] { world->accept(bad); }), "Invalid authoritative navigation cell");
  EXPECT_EQ(WorldViewProbe::navigationFloor(*world), -1);
  EXPECT_TRUE(WorldViewProbe::navigationCells(*world).empty());
  world->accept(state());
  EXPECT_EQ(WorldViewProbe::navigationCells(*world).size(), 16u * 12);
}

TEST_F(WorldTest, WelcomeAndOwnDashResetThePredictor) {
  world->accept(state());
  world->setIntent(1, 0);
  ASSERT_EQ(recorder.steps.size(), 1u);
  EXPECT_TRUE(WorldViewProbe::motion(*world).current);
  // A welcome starts the prediction again.
  world->accept(state(), true, now());
  EXPECT_FALSE(WorldViewProbe::motion(*world).current);
  world->setIntent(1, 0);
  ASSERT_TRUE(WorldViewProbe::motion(*world).current);
  // The player's own new dash resets once; the same id later does not.
  auto dashed = state();
  dashed.put("combatEvents",
             droid::JSONArray().put(Json::obj("id", "d1", "type", "dash", "sourceId", "p1")));
  world->accept(dashed, false, now());
  EXPECT_FALSE(WorldViewProbe::motion(*world).current);
  world->setIntent(0, 0);
  world->setIntent(0, 1);
  ASSERT_TRUE(WorldViewProbe::motion(*world).current);
  auto again = state();
  again.put("combatEvents", dashed.getJSONArray("combatEvents"));
  world->accept(again, false, now());
  EXPECT_TRUE(WorldViewProbe::motion(*world).current);
}

TEST_F(WorldTest, TouchMapsToCells) {
  world->accept(state());
  draw();
  world->tileSize = 32;
  world->cameraX = 100;
  world->cameraY = 50;
  auto up = [&](float x, float y) {
    auto e = droid::MotionEvent::obtain(now(), now(), droid::MotionEvent::ACTION_UP, x, y, 0);
    return world->onTouchEvent(*e);
  };
  EXPECT_TRUE(up(99.5f, 50));
  EXPECT_TRUE(up(164, 81.9f));
  auto down = droid::MotionEvent::obtain(now(), now(), droid::MotionEvent::ACTION_DOWN, 5, 5, 0);
  world->onTouchEvent(*down);
  ASSERT_EQ(recorder.taps.size(), 2u);
  EXPECT_EQ(recorder.taps[0].x, -1);
  EXPECT_EQ(recorder.taps[0].y, 0);
  EXPECT_EQ(recorder.taps[1].x, 2);
  EXPECT_EQ(recorder.taps[1].y, 0);
}

// A character's body rises from the middle of its cell over the lower half
// of the cell above: a press there is on that character (the guard at
// (12,6), the player at (10,8), another player at (9,8)); the upper half of
// a cell, and the lower half of one with nobody standing below, keep the
// cell under the press.
TEST_F(WorldTest, APressOnACharactersHeadIsOnThatCharacter) {
  world->accept(state());
  draw();
  world->tileSize = 32;
  world->cameraX = 0;
  world->cameraY = 0;
  const struct {
    float x, y;
    int cellX, cellY;
  } presses[] = {
      {12 * 32 + 16, 5 * 32 + 20, 12, 6},  // the guard's head
      {12 * 32 + 16, 5 * 32 + 10, 12, 5},  // above it
      {12 * 32 + 16, 6 * 32 + 24, 12, 6},  // the guard's feet, nobody below
      {10 * 32 + 16, 7 * 32 + 31, 10, 8},  // the player's own head
      {9 * 32 + 2, 7 * 32 + 16, 9, 8},     // the other player's
      {14 * 32 + 16, 7 * 32 + 20, 14, 7},  // nobody at (14,8)
      {14 * 32 + 16, 8 * 32 + 20, 14, 9},  // the rat's
  };
  for (const auto& p : presses) {
    auto up = droid::MotionEvent::obtain(now(), now(), droid::MotionEvent::ACTION_UP, p.x, p.y, 0);
    EXPECT_TRUE(world->onTouchEvent(*up));
  }
  ASSERT_EQ(recorder.taps.size(), std::size(presses));
  for (size_t i = 0; i < std::size(presses); ++i) {
    EXPECT_EQ(recorder.taps[i].x, presses[i].cellX) << i;
    EXPECT_EQ(recorder.taps[i].y, presses[i].cellY) << i;
  }
}

TEST_F(WorldTest, ABadCameraStepIsResetAndTheFrameGoesOn) {
  world->accept(state());
  world->cameraStep = 5;
  draw();
  EXPECT_EQ(world->cameraStep.load(), 2);
  EXPECT_TRUE(recorder.failures.empty());
  EXPECT_FLOAT_EQ(world->tileSize.load(), 720.0f / 11);
}

TEST_F(WorldTest, CameraLogLines) {
  // Named for the whole process (test_environment.cpp); this test's view
  // empties the file at its first line.
  const char* path = getenv("ORVEK_QA_CAMERA_LOG");
  ASSERT_NE(path, nullptr);
  world->accept(state());
  at(1000000);
  draw();
  at(1000016);
  draw();
  // Read while the view still writes it: each frame's line is there whole.
  std::ifstream in(path);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  char want[128];
  std::snprintf(want, sizeof want, "%lld %.4f %.4f", 1000000LL, 10.0, 8.0);
  EXPECT_EQ(first.substr(0, std::string(want).size()), want);
  EXPECT_EQ(second.substr(0, 7), "1000016");
  // The map (30 x 20 at 65.45 px) is larger than the view: the player's
  // cell (10, 8) is centred.
  const double tile = 720.0f / 11;
  std::snprintf(want, sizeof want, " %.2f %.2f", 640 - 10.5 * tile, 360 - 8.5 * tile);
  EXPECT_NE(first.find(want), std::string::npos) << first;
}

TEST(WorldViewCamera, OriginTable) {
  struct Case {
    int width;
    float x;
    int mapWidth;
    float want;
  };
  const Case cases[] = {
      {800, 3, 20, 80},  // a map narrower than the view is centred
      {800, 17, 20, 80},
      {800, 30, 100, -576},            // away from the edges: centred
      {800, 0, 100, 0},                // the left edge
      {800, 99, 100, -2400},           // the right edge
      {640, 5, 20, 0},                 // exactly as wide as the view
      {800, 50, 0, 400 - 50.5f * 32},  // no map size: no limit
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(WorldViewProbe::cameraOrigin(c.width, 600, 32, c.x, 0, c.mapWidth, 0).first,
                    c.want)
        << c.width << " " << c.x << " " << c.mapWidth;
  }
  // In a guild war the war area is the map.
  auto player = Json::obj("gvg", Json::obj("id", "w", "x", 100, "y", 0, "width", 20, "height", 0));
  EXPECT_FLOAT_EQ(View::playerCamera(800, 600, 32, 105, 0, Json::obj("width", 1000), player).first,
                  80 - 3200);
  // Without "id" it is no war.
  auto outside = Json::obj("gvg", Json::obj("x", 100, "width", 20));
  EXPECT_FLOAT_EQ(View::playerCamera(800, 600, 32, 30, 0, Json::obj("width", 100), outside).first,
                  -576);
}

TEST(WorldViewStatics, RatesAndTimings) {
  EXPECT_EQ(WorldViewProbe::frameNanos(0), 33333333);
  EXPECT_EQ(WorldViewProbe::frameNanos(120), 8333333);
  EXPECT_FLOAT_EQ(WorldViewProbe::sessionFps(70, 10, 500, 500), 60000);
  EXPECT_EQ(WorldViewProbe::cell(-1, -1), static_cast<long long>(0xFFFFFFFFFFFFFFFFull));
  EXPECT_EQ(WorldViewProbe::cell(1, 2), (1LL << 32) | 2);
}

}  // namespace
}  // namespace orvek::test
