#pragma once
// The real activity in the world over the local world's own content (its
// generated art, catalogue and world document) and the state of the world
// state fuzzer's seeds, handed out as the connection hands it over; no
// connection. A test hands out a seed's message and opens a window on it.

#include <filesystem>
#include <string>

#include "droid/data/io.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/support/content_store.h"
#include "game/world/Terrain.h"
#include "game/world/WorldView.h"

namespace orvek::test {

class ContentWorldTest : public ActivityTest {
 protected:
  static droid::JSONObject read(const std::string& path) {
    return droid::JSONObject(
        droid::Files::readString(droid::File(std::string(ORVEK_SOURCE_DIR) + path)));
  }
  // A seed of the world state fuzzer, as stored.
  static droid::JSONObject seed(const std::string& name) {
    return read("/fuzz/corpus/world_state_fuzz/" + name + ".json");
  }
  // The state with its map's tiles, as the connection hands it over.
  static droid::JSONObject resolved(const droid::JSONObject& state) {
    droid::JSONObject copy = Json::copy(state);
    droid::JSONObject tiles = Json::copy(state.getJSONObject("map"));
    Terrain::resolve(tiles);
    copy.put("map", droid::Obj(tiles));
    return copy;
  }

  void configure(MainActivity::Setup& setup) override {
    const std::string art = ORVEK_SOURCE_DIR "/tests/server/world/generated";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(art + "/game-assets")) {
      if (!entry.is_regular_file()) continue;
      store.put(entry.path().string().substr(art.size()),
                droid::Files::readAllBytes(droid::File(entry.path().string())));
    }
    setup.updater = store.install();
    setup.catalog = read("/tests/server/world/generated/catalog.json");
  }
  void SetUp() override {
    ActivityTest::SetUp();
    activity->worldDocument = read("/tests/server/world/generated/world-document.json");
    Terrain::install(activity->updater);
    // The game as the world's entry builds it, over the local world's state.
    activity->snapshot = resolved(seed("state"));
    ASSERT_TRUE(MainActivityProbe::buildGame(*activity));
    activity->worldView()->accept(activity->snapshot);
    for (int i = 0; i < 4; ++i) {
      frame();
      advance(0);
    }
    ASSERT_TRUE(activity->hud());
  }

  ContentStore store;
};

}  // namespace orvek::test
