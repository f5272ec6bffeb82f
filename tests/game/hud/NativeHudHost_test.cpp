// The HUD inside the activity's window on the UI host: its timers follow
// attach and detach, its refresh steps fail one at a time, and the whole
// overlay over a fixed snapshot matches its golden images.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/diag/FailureLog.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeMinimap.h"
#include "game/i18n/I18n.h"
#include "game/net/GameSocket.h"
#include "game/support/content_store.h"
#include "game/world/Terrain.h"
#include "game/world/WorldMapView.h"
#include "support/golden_image.h"

namespace orvek {
namespace {

const std::string kContent = ORVEK_SOURCE_DIR "/tests/server/world/generated";
constexpr int MATCH = droid::LayoutParams::MATCH_PARENT;

class HudHostTest : public test::ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    for (const auto& folder :
         {"reference-ui-v3", "hud-cartoon", "hud-reference", "hud-actions", "hud-royal",
          "status-icons", "hud-sky", "world/tilesets", "class-attack-weapons", "items"}) {
      const auto dir = std::filesystem::path(kContent) / "game-assets" / folder;
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        store.put("/game-assets/" + std::string(folder) + "/" + entry.path().filename().string(),
                  droid::Files::readAllBytes(droid::File(entry.path().string())));
      }
    }
    setup.updater = store.install();
    setup.snapshot = droid::JSONObject(
        droid::Files::readString(droid::File(ORVEK_SOURCE_DIR "/tests/game/hud/snapshot.json")));
    setup.catalog = droid::JSONObject(R"({"classes": [{"id": "guerreiro", "name": "Guerreiro"}],
        "monsters": [{"id": "dragao", "role": "boss", "xp": 4200}]})");
  }
  void SetUp() override {
    ActivityTest::SetUp();
    // The start-up check answers first and sets its own content; the HUD
    // then stands over a frame of its own.
    ASSERT_TRUE(waitFor([this] { return checkAnswered(); }));
  }
  // The host frame that holds the HUD, shown as the activity's content.
  std::shared_ptr<droid::FrameLayout> showHost() {
    auto frame = std::make_shared<droid::FrameLayout>(activity.get());
    frame->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
    activity->setContentView(frame);
    return frame;
  }
  std::vector<droid::JSONObject> failures() {
    const droid::File file(activity->getFilesDir(), FailureLog::FILE);
    return FailureLog::read(file);
  }

  test::ContentStore store;
};

TEST_F(HudHostTest, TimersFollowAttachAndDetach) {
  auto frame = showHost();
  auto hud = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  EXPECT_EQ(hud->fpsPill->text.toString(), "");
  std::atomic<bool> paused{false};
  std::atomic<unsigned long long> frames{0};
  int view = 0;
  hud->frameSource = [&] { return NativeHud::FrameSource{&view, &paused, &frames}; };

  frame->addView(hud, MATCH, MATCH);
  this->frame();
  advance(0);  // attach posts the frame-rate tick at once
  EXPECT_EQ(hud->fpsPill->text.toString(), "\u2014 FPS");
  frames = 30;
  advance(1000);
  EXPECT_EQ(hud->fpsPill->text.toString(), "30 FPS");

  frame->removeView(hud.get());
  frames = 90;
  advance(3000);  // detached: nothing runs
  EXPECT_EQ(hud->fpsPill->text.toString(), "30 FPS");

  frame->addView(hud, MATCH, MATCH);
  this->frame();
  advance(0);  // re-attached: at once, over the whole gap since the last sample
  EXPECT_EQ(hud->fpsPill->text.toString(), "20 FPS");

  // A HUD dropped while attached or never attached leaves nothing queued
  // that could reach it.
  frame->removeView(hud.get());
  hud.reset();
  auto unattached = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  unattached.reset();
  advance(5000);
}

TEST_F(HudHostTest, AFailingStepIsRecordedOnceAndTheRestRuns) {
  auto hud = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  hud->targetOf = [](const droid::JSONObject&, const std::string&) -> droid::JSONObject {
    throw droid::IllegalStateException("target lookup broke");
  };
  auto snapshot = droid::JSONObject(R"({"player": {"hp": 30, "maxHp": 60}})");
  hud->update(snapshot);
  hud->update(snapshot);
  EXPECT_DOUBLE_EQ(hud->hpMeter->value, 0.5);  // the later steps ran
  EXPECT_EQ(hud->pingPill->text.toString(), activity->t("main.connection.reconnecting"));
  // Only this HUD's entry counts (the start-up road may record its own).
  auto mine = [this] {
    std::vector<droid::JSONObject> out;
    for (const auto& entry : failures()) {
      if (entry.optString("message", "") == "target lookup broke") out.push_back(entry);
    }
    return out;
  };
  std::vector<droid::JSONObject> list;
  for (int i = 0; i < 300 && list.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    list = mine();
  }
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].optString("stage", ""), "game");
  EXPECT_EQ(list[0].optInt("count", 1), 1);
}

// The game port of the tests' scripted server: a welcome, then it waits.
class GamePort final : public GameSocket::Endpoint, public GameSocket::Listener {
 public:
  GamePort() {
    char dir[] = "/tmp/orvek-hud-XXXXXX";
    const std::string record = std::string(mkdtemp(dir)) + "/actions.jsonl";
    const std::string command =
        "/usr/bin/python3 " ORVEK_SOURCE_DIR "/tests/server/game_server.py sizes " + record;
    pipe_ = popen(command.c_str(), "r");
    char line[64] = {};
    if (pipe_ && fgets(line, sizeof line, pipe_)) std::sscanf(line, "%d", &port);
  }
  ~GamePort() override {
    if (pipe_) pclose(pipe_);
  }
  droid::JSONObject call(const std::string&, const droid::JSONObject&) override {
    return Json::obj("port", port, "ticket", "t-secret");
  }
  std::string baseUrl() const override { return "https://127.0.0.1:443"; }
  void message(droid::JSONObject, droid::JSONObject) override {}
  void status(bool) override {}
  void error(std::exception_ptr failure) override {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "game port: %s %s\n", typeid(e).name(), e.what());
    }
  }

  int port = 0;

 private:
  FILE* pipe_ = nullptr;
};

TEST_F(HudHostTest, PingPillFollowsTheConnection) {
  auto port = std::make_shared<GamePort>();
  ASSERT_GT(port->port, 0);
  auto hud = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  EXPECT_EQ(hud->pingPill->drawableLeft, nullptr);
  auto socket = std::make_shared<GameSocket>(std::static_pointer_cast<GameSocket::Endpoint>(port),
                                             port.get());
  activity->socket = socket;
  socket->start();
  for (int i = 0; i < 1500 && !socket->isReady(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(socket->isReady());
  hud->updateConnection();
  EXPECT_EQ(hud->pingPill->getCurrentTextColor(), static_cast<int>(0xFFFFF3D6u));
  EXPECT_NE(hud->wifiIcon, nullptr);
  EXPECT_EQ(hud->pingPill->drawableLeft, hud->wifiIcon);
  EXPECT_EQ(hud->pingPill->text.toString(), NativeHud::roundTrip(socket->latencyMillis()));

  socket->close();
  hud->updateConnection();
  EXPECT_EQ(hud->pingPill->getCurrentTextColor(), static_cast<int>(0xFFFFB39Cu));
  EXPECT_EQ(hud->pingPill->drawableLeft, nullptr);
  EXPECT_EQ(hud->pingPill->text.toString(), activity->t("main.connection.reconnecting"));
  activity->socket.reset();
}

class HudGolden : public HudHostTest {
 protected:
  void TearDown() override {
    droid::SystemClock::resetElapsedForTesting();
    Terrain::files = nullptr;
    Terrain::release();
    HudHostTest::TearDown();
  }
  // The HUD over the local world's meadow with another player selected, a
  // boss in sight, three status icons, the minimap with its tiles, two bound
  // hotkeys (one cooling down), a cooling and a locked spell, and key badges.
  void shoot(int w, int h, const std::string& name) {
    activity->catalog = droid::JSONObject(R"({
      "items": [{"id": "gema", "name": "Gema", "kind": "consumable", "use": "health",
                 "icon": "/game-assets/items/gem.webp"}],
      "classes": [{"id": "guerreiro", "name": "Guerreiro"}, {"id": "knight", "supportSkills": {"heal": "cura", "speed": "pressa"},
        "abilities": [{"id": "a1", "name": "Corte", "icon": "/game-assets/items/gem.webp"},
                      {"id": "a2", "name": "Golpe", "icon": "/game-assets/items/gem.webp"},
                      {"id": "a3", "name": "Giro", "icon": "/game-assets/items/gem.webp"},
                      {"id": "a4", "name": "Salto", "icon": "/game-assets/items/gem.webp"},
                      {"id": "a5", "name": "Fúria", "requiredLevel": 30,
                       "icon": "/game-assets/items/gem.webp"}]}],
      "skills": [{"id": "cura", "name": "Cura"}, {"id": "pressa", "name": "Pressa"}],
      "monsters": [{"id": "dragao", "role": "boss", "xp": 4200}]})");
    droid::JSONObject player = activity->snapshot.getJSONObject("player");
    player.put("inventory", droid::JSONObject(R"({"rows": [
        {"id": "g1", "baseId": "gema", "kind": "consumable", "use": "health", "quantity": 12}]})")
                                .getJSONArray("rows"));
    player.put("cooldowns", droid::JSONObject(R"({"gema": 2.5, "a2": 0.4, "cura": 7})"));
    activity->commands().slots = {"i:gema", "", "i:gema", "", "", "", "", "i:gema", "", "", ""};
    droid::SystemClock::setElapsedForTesting(100000);
    host->setSurfaceSize(w, h, 1.0f);
    activity->changeLanguage("pt-BR");
    activity->worldDocument =
        droid::JSONObject(droid::Files::readString(droid::File(kContent + "/world-document.json")));
    Terrain::files = [](const std::string& path) { return droid::File(kContent + path); };
    // The world entry holds the synced terrain before the HUD is built.
    Terrain::of(Json::text(Json::object(activity->snapshot, "map"), "terrain"));
    activity->targetId = "p-2";
    activity->snapshotReceivedAt = droid::SystemClock::elapsedRealtime();
    auto frame = showHost();
    auto hud = std::make_shared<NativeHud>(activity.get(), w, h);
    hud->setChatUnread(3);
    for (int i = 0; i < 7; ++i) hud->setSlotKey(i, std::to_string(i + 1));
    for (const char* control : {"spell1", "spell2", "spell3", "spell4", "spell5"}) {
      hud->setKeyBadge(control, std::string("F") + (control + 5));
    }
    hud->setKeyBadge("target", "Espaço");
    hud->setKeyBadge("heal", "Q");
    hud->setKeyBadge("speed", "E");
    hud->setKeyBadge("profile", "P");
    hud->setKeyBadge("loot", "L");
    frame->addView(hud, MATCH, MATCH);
    this->frame();
    advance(0);
    ASSERT_NE(hud->minimap->tiles, nullptr);
    // The tile chunks render on their worker; the map redraws as they come.
    ASSERT_TRUE(waitFor([&] {
      this->frame();
      const WorldMapProbe state = probe(*hud->minimap->tiles);
      return state.failed || (!state.keys.empty() && !state.loading && state.waiting == 0);
    }));
    ASSERT_FALSE(probe(*hud->minimap->tiles).failed);
    for (int i = 0; i < 6 && host->needsFrame(); ++i) this->frame();
    const std::shared_ptr<droid::Bitmap> layer = host->layer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getWidth(), w);
    ASSERT_EQ(layer->getHeight(), h);
    EXPECT_TRUE(testing_support::matchesGolden(
        *layer, ORVEK_SOURCE_DIR "/tests/game/hud/golden/" + name + ".png", name));
    frame->removeView(hud.get());
  }
};

TEST_F(HudGolden, Landscape) { shoot(1280, 720, "hud_landscape"); }
TEST_F(HudGolden, Portrait) { shoot(720, 1280, "hud_portrait"); }

}  // namespace
}  // namespace orvek
