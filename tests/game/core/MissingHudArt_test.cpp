// A picture of the HUD that the installed content lacks, on the real
// activity: the world is still entered with a HUD, the picture's place stays
// empty, and its absence is recorded once however often the HUD is built.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "activity_fixture.h"
#include "droid/data/io.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/FailureLog.h"
#include "game/hud/NativeHud.h"
#include "game/support/content_store.h"
#include "game/world/WorldView.h"

namespace orvek::test {
namespace {

constexpr const char* kCatalog = R"({"classes":[{"id":"guerreiro","abilities":[{"id":"a1"},
  {"id":"a2"},{"id":"a3"},{"id":"a4"},{"id":"a5"}]}],"characters":{"count":4,
  "sheet":"/game-assets/characters/sheet.webp","perRow":11,"columns":3,"frameWidth":16,
  "frameHeight":20}})";
constexpr const char* kWorld = R"({"width":16,"height":12,"tilesets":{}})";

class MissingHudArt : public ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    setup.updater = store.install();
    setup.catalog = droid::JSONObject(kCatalog);
  }
  void SetUp() override {
    ActivityTest::SetUp();
    activity->account = "a7";
    activity->characterId = "c1";
  }
  // The failures recorded since `since` (wall-clock ms) that name the path.
  int recordsOf(const std::string& path, long long since) {
    const droid::File folder(activity->getFilesDir());
    FailureLog::recordNow(folder, "log", droid::IllegalStateException("test mark"), 0);
    int n = 0;
    for (const droid::JSONObject& entry : FailureLog::read(droid::File(folder, FailureLog::FILE))) {
      // The record's JSON text writes "/" as "\/".
      std::string escaped;
      for (const char c : path) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
      if (entry.optLong("at", 0) >= since && entry.toString().find(escaped) != std::string::npos) {
        n += entry.optInt("count", 1);
      }
    }
    return n;
  }

  ContentStore store;
};

TEST_F(MissingHudArt, TheWorldIsEnteredWithAHudAndTheGapIsRecordedOnce) {
  const std::string root = ORVEK_SOURCE_DIR "/tests/server/world/generated/game-assets/";
  std::vector<std::string> paths;
  for (const char* folder :
       {"reference-ui-v3", "hud-cartoon", "hud-reference", "hud-actions", "hud-royal"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root + folder)) {
      paths.push_back("/game-assets/" + std::string(folder) + "/" +
                      entry.path().filename().string());
    }
  }
  ASSERT_GE(paths.size(), 20u);
  int told = 0;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    store.putWorldHudArt();
    store.drop(path);
    activity->updater = store.install();
    const long long since = droid::System::currentTimeMillis();
    activity->stopWorld();
    activity->snapshot =
        droid::JSONObject(R"({"time":100,"player":{"id":"p1","classId":"guerreiro"}})");
    activity->worldDocument = droid::JSONObject(kWorld);
    ASSERT_TRUE(MainActivityProbe::buildGame(*activity));
    EXPECT_TRUE(activity->gameBuilt);
    for (int size : {720, 600}) {
      MainActivityProbe::buildHud(*activity, 1280, size);
      EXPECT_TRUE(activity->hud());
      if (activity->hud()) {
        EXPECT_EQ(MainActivityProbe::hudView(*activity)->getParent(), activity->contentFrame.get());
      }
    }
    // Pictures the HUD shows at once are told; the others once they show.
    const int records = recordsOf(path, since);
    EXPECT_LE(records, 1);
    told += records;
  }
  EXPECT_GE(told, 12);
}

}  // namespace
}  // namespace orvek::test
