#pragma once
// The world view of the real headless game activity on the real UI host,
// drawing through the OpenGL presenter in a hidden SDL window (under Xvfb),
// over the canonical fixture: its catalogue, world document and state, and
// content files from a signed test store.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/system.h"
#include "droid/view/view_group.h"
#include "game/art/art_test_support.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/support/content_store.h"
#include "game/world/WorldView.h"
#include "game/world/world_view_probe.h"
#include "render/opengl.h"
#include "render/vulkan.h"
#include "support/golden_image.h"

namespace orvek::test {

inline droid::JSONObject fixtureJson(const std::string& name) {
  return droid::JSONObject(droid::Files::readString(droid::File(fixturePath(name))));
}

// RGBA pixels of one colour.
inline std::vector<uint8_t> solidRgba(int width, int height, uint32_t rgba) {
  std::vector<uint8_t> p(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < p.size(); i += 4) {
    p[i] = rgba >> 24;
    p[i + 1] = (rgba >> 16) & 255;
    p[i + 2] = (rgba >> 8) & 255;
    p[i + 3] = rgba & 255;
  }
  return p;
}

// What the world view asks of the activity, recorded.
struct RecordingHost : WorldView::Host {
  struct Tap {
    int x, y;
    std::string speaker;
  };
  void tap(int x, int y, const std::string& speaker) override { taps.push_back({x, y, speaker}); }
  void failure(const std::exception& e) override { failures.push_back(e.what()); }
  int walkStep(droid::JSONObject step) override {
    steps.push_back(step);
    return send ? send(step) : static_cast<int>(steps.size());
  }
  std::string selectedTarget() override { return target; }

  std::vector<Tap> taps;
  std::vector<std::string> failures;
  std::vector<droid::JSONObject> steps;
  std::function<int(droid::JSONObject)> send;
  std::string target;
};

// The canonical state: the player with every motion field, an NPC, monsters,
// another player, the navigation and two effects.
inline droid::JSONObject state() { return fixtureJson("state.json"); }
// The same state without the day-cycle overlay (a lighting zone the client
// does not know draws none), for tests that count the scene's own records.
inline droid::JSONObject unlit(droid::JSONObject s) {
  Json::object(s, "daylight").put("zone", droid::Obj("unlit"));
  return s;
}

class WorldTest : public ActivityTest {
 protected:
  // The players of the canonical state: their bodies need no decode, so
  // they are drawn from the first frame on, before the effects.
  static constexpr int kPlayers = 2;
  // The overhead labels of the living actors (both players, the guard and
  // the rat, "Rato · Nv. 1"), drawn last, from the first frame on: names in
  // the name font over bar frames and fills.
  static constexpr int kLabelQuads = 25;
  // Its actors once their sheets are decoded: the players, a guard, a rat
  // and a dead rat.
  static constexpr int kActors = 5;
  static constexpr const char* kRat = "/game-assets/monsters/rat.webp";
  static constexpr const char* kRatDeath = "/game-assets/monsters/rat-death.webp";
  static constexpr const char* kGuard = "/game-assets/npcs/guard.webp";
  static constexpr const char* kTeleport = "/game-assets/topdown-fx/teleport-ring.webp";
  static constexpr const char* kLoot = "/game-assets/progression/loot-pouch.webp";
  static constexpr const char* kFox = "/game-assets/plunder/pets/fox.webp";
  static constexpr const char* kGem = "/game-assets/items/gem.webp";
  static constexpr const char* kSpark = "/game-assets/topdown-fx/spark.webp";

  void configure(MainActivity::Setup& setup) override {
    store.putFixture("/game-assets/characters/bodies.webp");
    // The effect sheet (4 columns of 32-px frames in two rows) and the
    // reading marker strip.
    store.putFixture(kSpark);
    store.putFixture(WorldViewProbe::kReadingMarker);
    for (const char* path : {kRat, kRatDeath, kGuard, kTeleport, kLoot, kFox})
      store.putFixture(path);
    store.put(kGem, fixtureBytes(std::string(kGem).substr(1)), 2);
    setup.updater = store.install();
  }

  // Whether the presenter is Vulkan (lavapipe) instead of OpenGL.
  virtual bool vulkan() const { return false; }

  void SetUp() override {
    ActivityTest::SetUp();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    if (vulkan()) {
      window =
          SDL_CreateWindow("Orvek Devizu", 0, 0, 1280, 720, SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN);
      ASSERT_NE(window, nullptr) << SDL_GetError();
      backend = render::createVulkan(window);
    } else {
      render::prepareOpenGLWindow();
      window =
          SDL_CreateWindow("Orvek Devizu", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
      ASSERT_NE(window, nullptr) << SDL_GetError();
      backend = render::createOpenGL(window);
    }
    ASSERT_TRUE(backend);
    // Over the same store, with the activity's translations: the overhead
    // texts read as the player reads them.
    world = std::make_shared<WorldView>(activity.get(), store.install(activity->i18n), catalog(),
                                        fixtureJson("world.json"), &recorder);
    content = std::make_shared<droid::FrameLayout>(activity.get());
    content->addView(world, std::make_shared<droid::FrameLayout::LayoutParams>(-1, -1));
    activity->setContentView(content);
    ActivityTest::frame();
  }

  void TearDown() override {
    ActivityTest::TearDown();
    content.reset();
    world.reset();
    backend.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // One frame of the world view: the records it added to the host's list.
  std::vector<float>& draw() {
    hostQuads.clear();
    world->frame(*backend, hostQuads, 1280, 720, droid::SystemClock::uptimeMillis());
    return hostQuads;
  }
  int records() const { return static_cast<int>(hostQuads.size() / WorldViewProbe::kFloats); }
  // Waits for the decode of a path queued by an earlier frame and uploads it.
  std::shared_ptr<WorldViewProbe::Texture> settle(const std::string& path) {
    return WorldViewProbe::textureNow(*world, path);
  }
  // Settles the sheets of the canonical state's creatures.
  void settleActors() {
    for (const char* path : {kRat, kRatDeath, kGuard}) settle(path);
  }
  // Presents the records of the last frame once more, captured, and compares
  // the picture with the golden image "tests/game/world/golden/<name>.png".
  void expectGolden(const std::string& name) {
    auto* presenter = dynamic_cast<render::Extended*>(backend.get());
    ASSERT_NE(presenter, nullptr);
    presenter->requestCapture();
    ASSERT_TRUE(presenter->draw(hostQuads.data(), records(), 1280, 720, false));
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(presenter->takeCapture(pixels, w, h));
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h * 4);
    // The capture is B, G, R, A per pixel: one 0xAARRGGBB word each.
    auto image = droid::Bitmap::createBitmap(reinterpret_cast<const int*>(pixels.data()), w, h,
                                             droid::Bitmap::ARGB_8888);
    EXPECT_TRUE(testing_support::matchesGolden(
        *image, std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/golden/" + name + ".png", name));
  }
  void at(long long ms) { droid::SystemClock::setUptimeForTesting(ms); }
  long long now() const { return droid::SystemClock::uptimeMillis(); }

  ContentStore store;
  RecordingHost recorder;
  SDL_Window* window = nullptr;
  std::unique_ptr<render::Backend> backend;
  std::shared_ptr<WorldView> world;
  std::shared_ptr<droid::FrameLayout> content;
  std::vector<float> hostQuads;
};

}  // namespace orvek::test
