// The game menu on the real road: the activity signs in to the local world
// (tests/server/local_world.py), enters it with the demo character and opens
// the menu with Back; every tile's picture comes from the world's catalogue
// and content.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "droid/view/view_group.h"
#include "game/core/activity_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/FailureLog.h"
#include "game/login/LoginUI.h"
#include "game/net/local_world.h"
#include "game/windows/NativeGameMenu.h"

namespace orvek {
namespace {

class GameMenuLocalWorld : public test::ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    world = std::make_unique<test::LocalWorld>();
    setup.apiBase = world->base();
    setup.trustFile = std::string(ORVEK_BINARY_DIR) + "/local-world/ca.pem";
  }
  void TearDown() override {
    NativeGameMenu::dismiss(activity.get());
    advance(0);
    ActivityTest::TearDown();
    world.reset();
  }
  std::shared_ptr<NativeGameMenu> open() {
    const auto found = NativeGameMenu::OPEN.find(activity.get());
    return found == NativeGameMenu::OPEN.end() ? nullptr : found->second;
  }

  std::unique_ptr<test::LocalWorld> world;
};

TEST_F(GameMenuLocalWorld, BackInTheWorldOpensTheMenuWithEveryTilesPicture) {
  std::shared_ptr<LoginUI> ui = MainActivityProbe::accountUI(*activity);
  ASSERT_TRUE(waitFor([&] { return ui->accountField != nullptr; }));
  ui->accountField->setText("orvek");
  ui->passwordField->setText("orvek123");
  ui->primaryButton->performClick();
  ASSERT_TRUE(waitFor([&] { return ui->mode == "characters" && !ui->busy; })) << ui->statusText;
  ui->primaryButton->performClick();
  ASSERT_TRUE(waitFor([&] { return activity->gameBuilt && activity->snapshot; }));
  // Nothing opens over the world at entry: the first Back is the menu's.
  frame();
  ASSERT_TRUE(activity->windowKey.empty());
  activity->onBackPressed();
  const std::shared_ptr<NativeGameMenu> menu = open();
  ASSERT_NE(menu, nullptr);
  // Eight tiles (the demo character has no diamonds), the community button
  // and, as the world offers genesis sources, the journal's.
  ASSERT_EQ(menu->panel->getChildCount(), 10);
  for (int i = 0; i < 8; ++i) {
    auto* tile = dynamic_cast<droid::ViewGroup*>(menu->panel->getChildAt(i));
    ASSERT_NE(tile, nullptr) << i;
    auto* image = dynamic_cast<droid::ImageView*>(tile->getChildAt(0));
    ASSERT_NE(image, nullptr) << i;
    EXPECT_NE(image->getDrawable(), nullptr) << tile->contentDescription;
  }
  EXPECT_EQ(FailureLog::read(droid::File(activity->getFilesDir(), FailureLog::FILE)).size(), 0u);

  // Back again closes it.
  activity->onBackPressed();
  advance(0);
  EXPECT_EQ(open(), nullptr);
}

}  // namespace
}  // namespace orvek
