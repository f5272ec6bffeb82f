// The amount dialog over the HUD, as the player sees it, at a landscape and
// a portrait screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/i18n/I18n.h"
#include "game/input/NativeDrag.h"
#include "game/input/drag_fixture.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

constexpr int MATCH = droid::LayoutParams::MATCH_PARENT;

// Both tests differ only in screen size and golden name; shoot does the rest. It builds the HUD
// first, because the drop point is computed from the laid-out hotbar, then opens the dialog,
// compares the frame and closes everything again.
class AmountGolden : public test::DragFixture {
 protected:
  // Each file is stored under the path the game asks for, so "x.png" in hud-royal becomes
  // "/game-assets/hud-royal/x.png". A missing folder makes directory_iterator throw, so the test
  // cannot go on with a HUD that lacks its art.
  void extraContent(test::ContentStore& content) override {
    const std::string root = ORVEK_SOURCE_DIR "/tests/server/world/generated/game-assets/";
    for (const char* folder : {"reference-ui-v3", "hud-cartoon", "hud-reference", "hud-actions",
                               "hud-royal", "status-icons", "hud-sky"}) {
      for (const auto& entry : std::filesystem::directory_iterator(root + folder)) {
        content.put("/game-assets/" + std::string(folder) + "/" + entry.path().filename().string(),
                    droid::Files::readAllBytes(droid::File(entry.path().string())));
      }
    }
  }
  // The HUD of a player with a name and meters, and the dialog for a stack
  // of 25 dropped over the hotbar's middle.
  void shoot(int w, int h, const std::string& name) {
    host->setSurfaceSize(w, h, 1.0f);
    activity->changeLanguage("pt-BR");
    testing_support::paintGrass(*screen);
    activity->snapshot = droid::JSONObject(
        R"({"player": {"name": "Ana", "level": 12, "hp": 70, "maxHp": 100, "mp": 30,
            "maxMp": 60}})");
    auto hud = std::make_shared<NativeHud>(activity.get(), w, h);
    MainActivityProbe::hud(*activity) = hud;
    screen->addView(hud, MATCH, MATCH);
    frame();
    const auto& bar = hud->geometry.hotbar;
    // The hotbar's bounds are in HUD units and the drop point is in pixels, hence the factor. With
    // x 100, width 400 and unit 2 the middle is (100 + 200) * 2 = 600.
    const float x = (bar.x + bar.width / 2) * hud->unit;
    const float y = bar.y * hud->unit;
    int answered = 0;
    // The callback holds a reference to the local answered, so the dialog has to be closed before
    // shoot returns.
    NativeDrag::amount(activity.get(), cell.get(), x, y, withArt(), activity->t("item.drop"),
                       [&answered](int64_t) { ++answered; });
    testing_support::settleFrames(*host);
    ASSERT_NE(host->layer(), nullptr);
    ASSERT_EQ(host->layer()->getWidth(), w);
    // EXPECT and not ASSERT, so a differing image still lets the dialog be closed below.
    EXPECT_TRUE(testing_support::layerMatchesGolden(*host, "tests/game/input/golden", name));
    // Closed again, so that nothing outlives the test.
    droid::View* close =
        host->windows().back()->decor->findViewWithTag(droid::Obj(std::string("drag.cancel")));
    ASSERT_NE(close, nullptr);
    close->performClick();
    advance(0);
    EXPECT_EQ(answered, 0);
    screen->removeView(hud.get());
    MainActivityProbe::hud(*activity).reset();
  }
};

TEST_F(AmountGolden, Landscape) { shoot(1280, 720, "amount_landscape"); }
TEST_F(AmountGolden, Portrait) { shoot(720, 1280, "amount_portrait"); }

}  // namespace
}  // namespace orvek
