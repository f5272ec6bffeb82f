#pragma once
// The real activity with the canonical catalogue's twelve character sheets
// and a player wearing a look, on the real UI host; the lookups the
// appearance editor's tests share.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/view/buttons.h"
#include "droid/view/progress.h"
#include "droid/view/view_misc.h"
#include "game/core/activity_fixture.h"
#include "game/i18n/I18n.h"
#include "game/screens/CharacterEditor.h"
#include "game/support/content_store.h"

namespace orvek::test {

class EditorTest : public ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putFixture("/game-assets/characters/bodies.webp");
    setup.updater = store.install();
    setup.catalog = Json::obj("characters", catalog().getJSONObject("characters"));
  }
  void SetUp() override {
    ActivityTest::SetUp();
    activity->i18n->setLanguage("en");
    wearing(R"({"character": 1, "hue": 30, "saturation": 120, "brightness": 90})");
  }
  void TearDown() override {
    activity->closeDialog();
    advance(0);
    ActivityTest::TearDown();
  }

  void wearing(const std::string& wardrobe) {
    activity->snapshot =
        droid::JSONObject(R"({"player": {"id": "c1", "wardrobe": )" + wardrobe + "}}");
  }
  void screen(int width, int height) { host->setSurfaceSize(width, height, 1.0f); }
  // Runs the queued turns and lays the window out.
  void settle() {
    advance(0);
    for (int i = 0; i < 4 && host->needsFrame(); ++i) frame();
  }
  void open() {
    CharacterEditor::open(activity.get());
    settle();
  }
  droid::View* view(const std::string& tag) {
    if (!activity->openDialog) return nullptr;
    return activity->openDialog->getWindow()->getDecorView()->findViewWithTag(droid::Obj(tag));
  }
  CharacterEditor* editor() { return dynamic_cast<CharacterEditor*>(view("character.editor")); }
  void press(const std::string& tag) {
    droid::View* found = view(tag);
    ASSERT_NE(found, nullptr) << tag;
    ASSERT_TRUE(found->performClick()) << tag;
  }
  // A drag of the bar's knob to its left or right end.
  void drag(const std::string& tag, bool right) {
    auto* bar = dynamic_cast<droid::SeekBar*>(view(tag));
    ASSERT_NE(bar, nullptr) << tag;
    const float y = static_cast<float>(bar->getHeight()) / 2;
    const float middle = static_cast<float>(bar->getWidth()) / 2;
    const float end = right ? static_cast<float>(bar->getWidth()) : 0.0f;
    for (int action : {0, 2, 1}) {
      auto event = droid::MotionEvent::obtain(0, 0, action, action == 0 ? middle : end, y, 0);
      bar->onTouchEvent(*event);
    }
  }
  std::string plaque(int row) {
    return editor()->sliders.at(static_cast<size_t>(row)).plaque->text.toString();
  }

  ContentStore store;
};

}  // namespace orvek::test
