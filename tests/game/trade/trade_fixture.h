#pragma once
// The real activity in the world with the reference window kit, the item and
// coin art as the local world serves them, and helpers that hand trade states
// in and find the trade window's views.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/data/io.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/i18n/I18n.h"
#include "game/support/content_store.h"
#include "game/trade/NativeTrade.h"
#include "support/view_tree.h"
#include "support/window_golden.h"

namespace orvek::test {

class TradeTest : public ActivityTest, public testing_support::ViewTree {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    store.putWorldArt({"reference-ui-cartoon", "items", "item-tooltip-v2/currency"});
    setup.updater = store.install();
  }
  void SetUp() override {
    ActivityTest::SetUp();
    NativeTrade::clear(nullptr);
    screen(1280, 720);
    frameView = std::make_shared<droid::FrameLayout>(activity.get());
    activity->contentFrame = frameView;
    activity->setContentView(frameView);
    enterWorld(snapshot(""));
  }
  void TearDown() override {
    if (activity) activity->closeDialog();
    advance(0);
    ActivityTest::TearDown();
    NativeTrade::clear(nullptr);
  }
  void screen(int width, int height) { host->setSurfaceSize(width, height, 1.0f); }
  void settle() {
    advance(0);
    testing_support::settleFrames(*host);
  }

  // A snapshot whose player carries potions (stackable) and a sword, with
  // the trade section when one is given.
  static droid::JSONObject snapshot(const std::string& trade, long long gold = 500) {
    droid::JSONObject s(R"({"player": {"id": "c1", "gold": )" + std::to_string(gold) +
                        R"(, "inventory": [
        {"id": "bag", "baseId": "mochila", "quantity": 1, "equipped": true},
        {"id": "p1", "baseId": "pocao_vida", "name": "Poção de Vida", "quantity": 4, "stackable": true,
         "icon": "/game-assets/items/pocao_vida.webp"},
        {"id": "s1", "baseId": "espada_curta", "name": "Espada Curta", "quantity": 1,
         "icon": "/game-assets/items/espada_curta.webp"}]}})");
    if (!trade.empty()) s.put("trade", droid::JSONObject(trade));
    return s;
  }
  static std::string open(const std::string& id = "t1", const std::string& mine = "[]",
                          long long gold = 0, const std::string& theirs = "[]") {
    return R"({"id": ")" + id + R"(", "state": "open", "partner": {"name": "Bruna"},
               "mine": {"items": )" +
           mine + R"(, "gold": )" + std::to_string(gold) + R"(},
               "theirs": {"items": )" +
           theirs + R"(, "gold": 250}})";
  }
  // Stores the snapshot and runs the hand-out on the message.
  void handOut(const droid::JSONObject& snapshot, const std::string& message = "{}") {
    MainActivityProbe::handOut(*activity, snapshot, droid::JSONObject(message), 0, 0);
    settle();
  }

  droid::View* root() {
    return activity->openDialog ? activity->openDialog->getWindow()->getDecorView() : nullptr;
  }
  // The last view under the window whose accessible name is `name`.
  droid::View* named(const std::string& name) {
    droid::View* found = nullptr;
    walk(root(), [&](droid::View* v) {
      if (v->contentDescription == name) found = v;
    });
    return found;
  }
  // How many shown views carry the text.
  int shownTexts(const std::string& text) {
    int n = 0;
    walk(root(), [&](droid::View* v) {
      auto* t = dynamic_cast<droid::TextView*>(v);
      if (t && !dynamic_cast<droid::EditText*>(v) && t->getVisibility() == droid::View::VISIBLE &&
          t->text.toString() == text) {
        ++n;
      }
    });
    return n;
  }
  std::string t(const std::string& key) { return activity->t(key); }

  ContentStore store;
  std::shared_ptr<droid::FrameLayout> frameView;
};

}  // namespace orvek::test
