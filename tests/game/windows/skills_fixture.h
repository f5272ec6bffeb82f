#pragma once
// The real activity with a catalogue whose class holds the test's skills and
// a snapshot with the test's player, and the lookups the skills book and
// settings tests share: the open window's views by tag, type and text.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/view/buttons.h"
#include "droid/view/grid_layout.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/support/content_store.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/ui/NativeWindowGeometry.h"
#include "game/windows/NativeSettingsWindow.h"
#include "game/windows/NativeSkillsBook.h"
#include "support/view_tree.h"

namespace orvek::test {

class SkillsTest : public ActivityTest, public testing_support::ViewTree {
 protected:
  // The training page's portrait and skill icons.
  void configure(MainActivity::Setup& setup) override {
    store.putFixture("/game-assets/characters/bodies.webp");
    store.putItemStatArt();
    setup.updater = store.install();
  }
  void SetUp() override {
    ActivityTest::SetUp();
    activity->i18n->setLanguage("en");
    NativeSkillsBook::upgradedSkill.clear();
    classSkills(skills(3));
    player(R"({"classId": "mago", "level": 5, "skillPoints": 1})");
  }
  void TearDown() override {
    activity->closeDialog();
    NativeSkillsBook::upgradedSkill.clear();
    advance(0);
    ActivityTest::TearDown();
  }

  // `count` plain skills "k0", "k1", ... named "Skill 0", ...
  static std::string skills(int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
      if (i) out += ",";
      out += R"({"id": "k)" + std::to_string(i) + R"(", "name": "Skill )" + std::to_string(i) +
             R"(", "iconIndex": )" + std::to_string(i % 8) + "}";
    }
    return out + "]";
  }
  void classSkills(const std::string& abilities, const std::string& classId = "mago") {
    activity->catalog =
        droid::JSONObject(R"({"classes": [{"id": ")" + classId + R"(", "abilities": )" + abilities +
                          R"(}], "skills": []})");
    activity->catalog.put("characters", catalog().getJSONObject("characters"));
  }
  // The player of the JSON, with a look and four trained skills unless it
  // brings its own.
  void player(const std::string& player) {
    droid::JSONObject self(
        R"({"wardrobe": {"character": 1, "hue": 0, "saturation": 100, "brightness": 100},)"
        R"( "trainedSkills": {"melee": {"level": 1, "experience": 0, "required": 10},)"
        R"( "magic": {"level": 1, "experience": 0, "required": 10},)"
        R"( "distance": {"level": 1, "experience": 0, "required": 10},)"
        R"( "shield": {"level": 1, "experience": 0, "required": 10}}})");
    const droid::JSONObject given(player);
    for (const std::string& key : given.keys()) self.put(key, given.opt(key));
    activity->snapshot = Json::obj("player", self);
  }
  void screen(int width, int height) { host->setSurfaceSize(width, height, 1.0f); }
  // Runs the queued turns and lays the window out.
  void settle() {
    advance(0);
    for (int i = 0; i < 4 && host->needsFrame(); ++i) frame();
  }
  void open() {
    activity->skills();
    settle();
  }
  void select(const std::string& id) {
    activity->selectedSkill = id;
    activity->skills();
  }

  ContentStore store;

  droid::View* root() {
    EXPECT_TRUE(activity->openDialog);
    return activity->openDialog ? activity->openDialog->getWindow()->getDecorView() : nullptr;
  }
  droid::View* view(const std::string& tag) {
    droid::View* top = root();
    return top ? top->findViewWithTag(droid::Obj(tag)) : nullptr;
  }
  droid::Button* button(const std::string& tag) { return dynamic_cast<droid::Button*>(view(tag)); }
  droid::GridLayout* grid() {
    auto* found = firstOf<droid::GridLayout>(root());
    EXPECT_NE(found, nullptr);
    return found;
  }
  static const droid::GridLayout::LayoutParams& params(droid::GridLayout* grid, int i) {
    return *std::static_pointer_cast<droid::GridLayout::LayoutParams>(
        grid->getChildAt(i)->getLayoutParams());
  }
  // The tile's bottom badge: its text view other than "+"; "" for none.
  static std::string badge(droid::GridLayout* grid, int i) {
    auto* tile = dynamic_cast<droid::ViewGroup*>(grid->getChildAt(i));
    for (int c = 0; c < tile->getChildCount(); ++c) {
      auto* text = dynamic_cast<droid::TextView*>(tile->getChildAt(c));
      if (text && text->text.toString() != "+") return text->text.toString();
    }
    return "";
  }
  static droid::ImageView* picture(droid::GridLayout* grid, int i) {
    return dynamic_cast<droid::ImageView*>(
        dynamic_cast<droid::ViewGroup*>(grid->getChildAt(i))->getChildAt(0));
  }
};

}  // namespace orvek::test
