// The HUD inside the activity's window on the UI host: its timers follow
// attach and detach, its refresh steps fail one at a time, and the whole
// overlay over a fixed snapshot matches its golden images.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/app/window.h"
#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/FailureLog.h"
#include "game/hud/GuildHud.h"
#include "game/hud/HudFrame.h"
#include "game/hud/NativeBattleList.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeMinimap.h"
#include "game/hud/native_hud_probe.h"
#include "game/i18n/I18n.h"
#include "game/net/GameSocket.h"
#include "game/support/content_store.h"
#include "game/world/Terrain.h"
#include "game/world/WorldMapView.h"
#include "game/world/WorldView.h"
#include "support/view_tree.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

const std::string kContent = ORVEK_SOURCE_DIR "/tests/server/world/generated";
constexpr int MATCH = droid::LayoutParams::MATCH_PARENT;

class HudHostTest : public test::ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    for (const auto& folder : {"reference-ui-v3", "hud-cartoon", "hud-reference", "hud-actions",
                               "hud-royal", "status-icons", "hud-sky", "world/tilesets",
                               "class-attack-weapons", "items", "monsters", "npcs"}) {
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
  // Before any tick the pill reads that no rate is measured yet.
  EXPECT_EQ(NativeHudProbe::fpsPill(*hud)->text.toString(), "\u2014 FPS");
  std::atomic<bool> paused{false};
  std::atomic<unsigned long long> frames{0};
  int view = 0;
  hud->frameSource = [&] { return NativeHud::FrameSource{&view, &paused, &frames}; };

  frame->addView(hud, MATCH, MATCH);
  this->frame();
  advance(0);  // attach posts the frame-rate tick at once
  EXPECT_EQ(NativeHudProbe::fpsPill(*hud)->text.toString(), "\u2014 FPS");
  frames = 30;
  advance(1000);
  EXPECT_EQ(NativeHudProbe::fpsPill(*hud)->text.toString(), "30 FPS");

  frame->removeView(hud.get());
  frames = 90;
  advance(3000);  // detached: nothing runs
  EXPECT_EQ(NativeHudProbe::fpsPill(*hud)->text.toString(), "30 FPS");

  frame->addView(hud, MATCH, MATCH);
  this->frame();
  advance(0);  // re-attached: at once, over the whole gap since the last sample
  EXPECT_EQ(NativeHudProbe::fpsPill(*hud)->text.toString(), "20 FPS");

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
  NativeHudProbe::targetOf(*hud) = [](const droid::JSONObject&,
                                      const std::string&) -> droid::JSONObject {
    throw droid::IllegalStateException("target lookup broke");
  };
  auto snapshot = droid::JSONObject(R"({"player": {"hp": 30, "maxHp": 60}})");
  hud->update(snapshot);
  hud->update(snapshot);
  EXPECT_DOUBLE_EQ(NativeHudProbe::hpMeter(*hud)->value, 0.5);  // the later steps ran
  EXPECT_EQ(NativeHudProbe::pingPill(*hud)->text.toString(),
            activity->t("main.connection.reconnecting"));
  // Only this HUD's entry counts (the start-up road may record its own).
  auto mine = [this] {
    std::vector<droid::JSONObject> out;
    for (const auto& entry : failures()) {
      if (entry.optString("message", "") == "target lookup broke") out.push_back(entry);
    }
    return out;
  };
  // Written by the failure log's writer thread.
  std::vector<droid::JSONObject> list;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (list.empty() && std::chrono::steady_clock::now() < deadline) {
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
  EXPECT_EQ(NativeHudProbe::pingPill(*hud)->drawableLeft, nullptr);
  auto socket = std::make_shared<GameSocket>(std::static_pointer_cast<GameSocket::Endpoint>(port),
                                             port.get());
  activity->socket = socket;
  socket->start();
  for (int i = 0; i < 1500 && !socket->isReady(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(socket->isReady());
  hud->updateConnection();
  EXPECT_EQ(NativeHudProbe::pingPill(*hud)->getCurrentTextColor(), static_cast<int>(0xFFFFF3D6u));
  EXPECT_NE(NativeHudProbe::wifiIcon(*hud), nullptr);
  EXPECT_EQ(NativeHudProbe::pingPill(*hud)->drawableLeft, NativeHudProbe::wifiIcon(*hud));
  EXPECT_EQ(NativeHudProbe::pingPill(*hud)->text.toString(),
            NativeHudProbe::roundTrip(socket->latencyMillis()));

  socket->close();
  hud->updateConnection();
  EXPECT_EQ(NativeHudProbe::pingPill(*hud)->getCurrentTextColor(), static_cast<int>(0xFFFFB39Cu));
  EXPECT_EQ(NativeHudProbe::pingPill(*hud)->drawableLeft, nullptr);
  EXPECT_EQ(NativeHudProbe::pingPill(*hud)->text.toString(),
            activity->t("main.connection.reconnecting"));
  activity->socket.reset();
}

class HudGolden : public HudHostTest {
 protected:
  void TearDown() override {
    if (hud && shown) shown->removeView(hud.get());
    hud.reset();
    shown.reset();
    MainActivityProbe::worldView(*activity).reset();
    droid::SystemClock::resetElapsedForTesting();
    Terrain::files = nullptr;
    Terrain::release();
    HudHostTest::TearDown();
  }
  // The HUD over the local world's meadow with another player selected, a
  // boss in sight, three status icons, the minimap with its tiles, two bound
  // hotkeys (one cooling down), a cooling and a locked spell, and key badges,
  // attached and drawn until nothing is left to draw.
  void stage(int w, int h) {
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
    shown = showHost();
    hud = std::make_shared<NativeHud>(activity.get(), w, h);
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
    shown->addView(hud, MATCH, MATCH);
    this->frame();
    advance(0);
    ASSERT_NE(NativeHudProbe::minimap(*hud)->tiles, nullptr);
    // The tile chunks render on their worker; the map redraws as they come.
    ASSERT_TRUE(waitFor([&] {
      this->frame();
      const WorldMapProbe state = probe(*NativeHudProbe::minimap(*hud)->tiles);
      return state.failed || (!state.keys.empty() && !state.loading && state.waiting == 0);
    }));
    ASSERT_FALSE(probe(*NativeHudProbe::minimap(*hud)->tiles).failed);
    settle();
    const std::shared_ptr<droid::Bitmap> layer = host->layer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getWidth(), w);
    ASSERT_EQ(layer->getHeight(), h);
  }
  void settle() {
    for (int i = 0; i < 6 && host->needsFrame(); ++i) this->frame();
  }
  void shoot(int w, int h, const std::string& name) {
    stage(w, h);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(testing_support::layerMatchesGolden(*host, "tests/game/hud/golden", name));
  }

  std::shared_ptr<droid::FrameLayout> shown;
  std::shared_ptr<NativeHud> hud;
};

// The view and every group above it are visible.
bool shownOnScreen(const droid::View* view) {
  for (; view; view = view->getParent()) {
    if (view->getVisibility() != droid::View::VISIBLE) return false;
  }
  return true;
}

// The view's bounds on the surface (the activity's window fills it).
droid::RectF onSurface(const droid::View* view) {
  return droid::t2::mapRectToAncestor(view,
                                      droid::RectF(0, 0, static_cast<float>(view->getWidth()),
                                                   static_cast<float>(view->getHeight())),
                                      nullptr);
}

// Counts the draws of the view whose foreground it is; paints nothing.
class DrawCount : public droid::Drawable {
 public:
  void draw(droid::Canvas&) override { ++count; }
  int count = 0;
};

// One small view damaged: the frame redraws the views that meet the damage
// and none beyond their reach of it, not the whole HUD.
TEST_F(HudGolden, ADamageRedrawsOnlyTheViewsNearIt) {
  stage(1280, 720);
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::pair<droid::View*, std::shared_ptr<DrawCount>>> views;
  testing_support::ViewTree::walk(hud.get(), [&](droid::View* view) {
    auto count = std::make_shared<DrawCount>();
    view->setForeground(count);
    views.emplace_back(view, count);
  });
  // Setting the foregrounds damaged every view once.
  settle();
  const float reach = HudFrame::reachAt(hud->unit);
  ASSERT_EQ(NativeHudProbe::slots(*hud)[0]->cooldownLabel->getVisibility(), droid::View::VISIBLE);
  const std::shared_ptr<droid::View> damaged[] = {NativeHudProbe::fpsPill(*hud),
                                                  NativeHudProbe::slots(*hud)[0]->cooldownLabel,
                                                  NativeHudProbe::hpText(*hud),
                                                  NativeHudProbe::minimap(*hud)->clockView,
                                                  NativeHudProbe::minimap(*hud)->mapSurface,
                                                  NativeHudProbe::spells(*hud)[1]->cooldownLabel};
  for (const auto& view : damaged) {
    const droid::RectF at = onSurface(view.get());
    SCOPED_TRACE(testing::Message() << "damage at " << at.left << "," << at.top);
    for (auto& entry : views) entry.second->count = 0;
    view->invalidate();
    const std::vector<droid::Rect> rects = this->frame();
    ASSERT_EQ(rects.size(), 1u);
    const droid::RectF damage(rects[0]);
    size_t drawn = 0;
    for (const auto& [v, count] : views) {
      droid::RectF box = onSurface(v);
      const bool meets = droid::RectF(box).intersect(damage);
      // The canvas keeps what comes within a pixel of its clip, rounded out.
      const float e = reach + droid::t2::shadowExtent(v) + 2;
      box.inset(-e, -e);
      const bool near = box.intersect(damage);
      if (count->count > 0) ++drawn;
      EXPECT_LE(count->count, 1);
      // What meets the damage is drawn again; nothing beyond its reach is.
      if (meets && shownOnScreen(v) && v->getAlpha() > 0) {
        EXPECT_EQ(count->count, 1);
      }
      if (!near) {
        EXPECT_EQ(count->count, 0);
      }
    }
    EXPECT_EQ(views.front().second->count, 1);
    EXPECT_LT(drawn, views.size() / 4);
  }
}

// What the culling skips paints nothing: in both orientations, a damage
// just beyond the reach of any view of the HUD redraws what the full drawing
// shows there. (Anti-aliased edges redrawn under a narrower clip may differ
// by 2 in a channel, with or without culling; a view left out differs by
// far more.)
TEST_F(HudGolden, ADamageBesideAnyViewRedrawsTheFullDrawing) {
  const auto close = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
          3) {
        return false;
      }
    }
    return true;
  };
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    if (hud) shown->removeView(hud.get());
    stage(w, h);
    ASSERT_FALSE(HasFatalFailure());
    const auto full = host->layer()->copy(droid::Bitmap::ARGB_8888, false);
    const float reach = HudFrame::reachAt(hud->unit);
    std::vector<droid::View*> views;
    testing_support::ViewTree::walk(hud.get(), [&](droid::View* view) {
      if (shownOnScreen(view) && view != hud.get()) views.push_back(view);
    });
    ASSERT_GT(views.size(), 100u);
    int strips = 0;
    for (droid::View* view : views) {
      droid::RectF box = onSurface(view);
      const float e = reach + droid::t2::shadowExtent(view);
      box.inset(-e, -e);
      droid::Rect g;
      box.roundOut(g);
      // The canvas rejects only what lies more than a pixel from its clip.
      g.inset(-1, -1);
      const droid::Rect around[] = {{g.left, g.top - 1, g.right, g.top},
                                    {g.left, g.bottom, g.right, g.bottom + 1},
                                    {g.left - 1, g.top, g.left, g.bottom},
                                    {g.right, g.top, g.right + 1, g.bottom}};
      for (droid::Rect strip : around) {
        if (!strip.intersect(droid::Rect(0, 0, w, h))) continue;
        ++strips;
        host->addDirty(strip);
        this->frame();
        const std::shared_ptr<droid::Bitmap> layer = host->layer();
        int off = 0;
        for (int y = strip.top; y < strip.bottom; ++y) {
          for (int x = strip.left; x < strip.right; ++x) {
            const auto expected = static_cast<uint32_t>(full->getPixel(x, y));
            if (!close(static_cast<uint32_t>(layer->getPixel(x, y)), expected)) ++off;
          }
        }
        EXPECT_EQ(off, 0) << "strip " << strip.left << "," << strip.top << " to " << strip.right
                          << "," << strip.bottom;
      }
    }
    EXPECT_GT(strips, 400);
  }
}

// The battle list unfolded over the world view's last frame: the selected
// player with its target mark, the boss the world view has no definition of
// (a row without a portrait), a rat and the guide with their idle frames; a
// pointer resting on the rat's row shows its tooltip after half a second.
TEST_F(HudGolden, TheBattleListUnfolded) {
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    if (hud) shown->removeView(hud.get());
    droid::JSONArray entities = activity->snapshot.getJSONArray("entities");
    if (entities.length() == 2) {
      entities.put(droid::JSONObject(R"({"id": "m-rat", "kind": "monster", "typeId": "rato",
          "name": "Rato", "level": 2, "hp": 12, "maxHp": 20, "x": 8, "y": 12, "floor": 7})"));
      entities.put(droid::JSONObject(R"({"id": "n-guia", "kind": "npc", "typeId": "npc-guia",
          "name": "Guia", "x": 11, "y": 7, "floor": 7})"));
    }
    stage(w, h);
    ASSERT_FALSE(HasFatalFailure());
    // The world view as of a frame that centres the player's tile (10, 10).
    const droid::JSONObject catalog(
        droid::Files::readString(droid::File(ORVEK_SOURCE_DIR "/tests/server/world/catalog.json")));
    MainActivityProbe::worldView(*activity) = std::make_shared<WorldView>(
        activity.get(), activity->updater, catalog, droid::JSONObject(), nullptr);
    activity->worldView()->layout(0, 0, w, h);
    activity->worldView()->tileSize.store(32);
    activity->worldView()->cameraX.store(static_cast<float>(w) / 2 - 10.5f * 32);
    activity->worldView()->cameraY.store(static_cast<float>(h) / 2 - 10.5f * 32);
    NativeBattleList& list = *hud->battleList;
    list.portraitOf = [this](const droid::JSONObject& entity) {
      return MainActivityProbe::actorPortrait(*activity, entity);
    };
    // Unfolded once, stored: the HUD of the second size opens unfolded.
    EXPECT_EQ(list.collapsed, w > h);
    if (list.collapsed) list.fold();
    hud->update(activity->snapshot);
    // A HUD built unfolded sorted its empty list at once; the rows that came
    // after are sorted by the queued task.
    advance(180);
    settle();
    ASSERT_EQ(list.rows.size(), 4u);
    std::map<std::string, NativeBattleList::Row*> rows;
    for (const auto& [id, row] : list.rows) rows[id] = row.get();
    std::vector<std::string> order;
    for (const auto& child : list.rowsList->children) {
      order.push_back(static_cast<NativeBattleList::Row*>(child.get())->id);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"p-2", "m-rat", "b-1", "n-guia"}));
    EXPECT_NE(rows["m-rat"]->drawableLeft, nullptr);
    EXPECT_NE(rows["n-guia"]->drawableLeft, nullptr);
    EXPECT_EQ(rows["b-1"]->drawableLeft, nullptr);
    EXPECT_TRUE(rows["p-2"]->isSelected());
    const std::string name = w > h ? "hud_battle_landscape" : "hud_battle_portrait";
    EXPECT_TRUE(testing_support::layerMatchesGolden(*host, "tests/game/hud/golden", name));

    int at[2] = {0, 0};
    rows["m-rat"]->getLocationOnScreen(at);
    const float x = static_cast<float>(at[0] + rows["m-rat"]->getWidth() / 2);
    const float y = static_cast<float>(at[1] + rows["m-rat"]->getHeight() / 2);
    droid::MotionEvent over = droid::test::mouse(droid::MotionEvent::ACTION_HOVER_MOVE, x, y);
    host->dispatchMotion(over);
    advance(499);
    EXPECT_EQ(host->tooltipWindow(), nullptr);
    advance(1);
    droid::UiHost::Window* tip = host->tooltipWindow();
    ASSERT_NE(tip, nullptr);
    auto* text = dynamic_cast<droid::TextView*>(tip->decor.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text.toString(), "Rato \u00B7 2 quadrados \u00B7 60%");
    droid::MotionEvent away = droid::test::mouse(droid::MotionEvent::ACTION_HOVER_MOVE, 1, 1);
    host->dispatchMotion(away);
    MainActivityProbe::worldView(*activity).reset();
  }
}

// The guild-war overlay over the HUD in its four looks: a participant with
// the panels and the treasury open, the big map with its markers and pings,
// the result screen, and a spectator.
TEST_F(HudGolden, TheGuildWarOverlay) {
  const char* record = R"({"id": "w1", "side": 0, "phase": "battle", "x": 0, "y": 0,
      "width": 24, "height": 24, "left": 125, "shield": 4, "inCave": false,
      "teams": [{"name": "Lobos do Prado", "score": 1250, "towers": 3, "kills": 12, "alive": 8,
                 "huntPoints": 40, "level": 2},
                {"name": "Corvos", "score": 980, "towers": 2, "kills": 9, "alive": 6}],
      "resources": [120, 45, 30, 12, 3],
      "structures": [{"kind": "castle", "side": 0, "x": 3, "y": 17},
                     {"kind": "cannon", "side": 0, "x": 7, "y": 17},
                     {"kind": "castle", "side": 1, "x": 20, "y": 6},
                     {"kind": "arrow", "side": 1, "x": 14, "y": 9},
                     {"kind": "ruin", "side": 1, "x": 16, "y": 6}],
      "camps": [{"x": 12, "y": 12}], "boss": {"x": 12, "y": 4, "hp": 600, "maxHp": 800},
      "players": [{"side": 0, "x": 9, "y": 11}, {"side": 1, "x": 15, "y": 8}],
      "pings": [{"x": 14, "y": 9, "kind": 0}, {"x": 23, "y": 20, "kind": 2}],
      "winner": 0, "medals": 12,
      "highlights": ["Bruna", "Caio", "Dora", "Enzo"]})";
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    if (hud) shown->removeView(hud.get());
    stage(w, h);
    ASSERT_FALSE(HasFatalFailure());
    GuildHud& g = *NativeHudProbe::guildHud(*hud);
    const std::string size = w > h ? "landscape" : "portrait";
    auto look = [&](const std::string& changes, const std::function<void()>& then,
                    const std::string& name) {
      droid::JSONObject war(record);
      Json::merge(war, droid::JSONObject(changes));
      droid::JSONObject player = Json::copy(activity->snapshot.getJSONObject("player"));
      player.put("gvg", war);
      player.put("warStyle", Json::obj("rank", 3));
      g.accept(player);
      then();
      g.invalidate();
      settle();
      const std::string file = "hud_gvg_" + name + "_" + size;
      EXPECT_TRUE(testing_support::layerMatchesGolden(*host, "tests/game/hud/golden", file));
    };
    look(
        "{}", [&] { g.setPanels(true, true); }, "panels");
    look(R"({"shield": 0})", [&] { g.bigMap = true; }, "map");
    look(R"({"phase": "result", "left": 30})", [] {}, "result");
    look(R"({"side": -1, "id": "w2"})", [&] { g.setPanels(true, false); }, "watching");
    g.accept(droid::JSONObject());
    settle();
  }
}

TEST_F(HudGolden, Landscape) { shoot(1280, 720, "hud_landscape"); }
TEST_F(HudGolden, Portrait) { shoot(720, 1280, "hud_portrait"); }

}  // namespace
}  // namespace orvek
