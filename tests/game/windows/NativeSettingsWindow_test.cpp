// The settings window and the binding list through the real activity on the
// real UI host: the remembered tab, the volume slider and mute, the frame
// rates the monitor allows, camera and frame-rate choices, the controls tab's
// toggles and languages, and the seven slot buttons.
#include "game/windows/NativeSettingsWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/assets.h"
#include "droid/content/context.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/progress.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/audio/NativeAudio.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NativeTutorial.h"
#include "game/i18n/I18n.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/skills_fixture.h"

namespace orvek {
namespace {

using Windows = NativeGameplayWindows;

// The real activity, also keeping the slots whose picker it was asked for.
class SlotLog : public MainActivity {
 public:
  using MainActivity::MainActivity;
  void configureSlot(int index) override {
    slots.push_back(index);
    MainActivity::configureSlot(index);
  }
  std::vector<int> slots;
};

// A monitor offering one refresh rate at 1280 x 720.
class Monitor : public droid::DisplayModeProvider {
 public:
  explicit Monitor(int hz) : hz(hz) {}
  bool currentMode(Mode& out) override {
    out = {1280, 720, hz};
    return true;
  }
  std::vector<Mode> modes() override { return {{1280, 720, hz}, {800, 600, 200}}; }
  int hz;
};

class Settings : public test::SkillsTest {
 protected:
  std::shared_ptr<MainActivity> make(MainActivity::Setup setup) override {
    return std::make_shared<SlotLog>(std::move(setup));
  }
  void TearDown() override {
    droid::detail::setDisplayModeProvider(nullptr);
    leaveWorld();
    if (activity->audio) activity->audio->close();
    activity->audio.reset();
    SkillsTest::TearDown();
  }
  void withAudio() {
    droid::AssetManager assets = activity->getAssets();
    activity->audio = std::make_shared<NativeAudio>(assets, *activity->preferences,
                                                    droid::File(activity->getFilesDir()));
  }
  void show(const std::string& tab) {
    NativeSettingsWindow::settings(activity.get(), tab);
    settle();
  }
  bool selected(const std::string& tag) {
    droid::View* found = view(tag);
    EXPECT_NE(found, nullptr) << tag;
    return found && found->isSelected();
  }
  void press(const std::string& tag) {
    droid::View* found = view(tag);
    ASSERT_NE(found, nullptr) << tag;
    ASSERT_TRUE(found->performClick()) << tag;
    settle();
  }
};

TEST_F(Settings, TheLastTabIsRemembered) {
  activity->settings();
  settle();
  EXPECT_EQ(activity->windowKey, "settings");
  EXPECT_TRUE(selected("settings.tab.audio"));
  EXPECT_FALSE(selected("settings.tab.video"));
  press("settings.tab.video");
  EXPECT_TRUE(selected("settings.tab.video"));
  activity->closeDialog();
  activity->settings();
  settle();
  EXPECT_TRUE(selected("settings.tab.video"));
  EXPECT_NE(view("settings.camera.1"), nullptr);

  // A tab kept for an activity that is gone (one that lived at the same
  // address before) is not this activity's.
  activity->closeDialog();
  NativeSettingsWindow::SETTINGS[activity.get()] = {std::weak_ptr<MainActivity>(), "video"};
  activity->settings();
  settle();
  EXPECT_TRUE(selected("settings.tab.audio"));
}

// The tab strip stands still under the player's clicks: every tab, and
// every fresh opening, keeps the window's top edge, and a tab never shrinks
// the window under it. A tab taller than the window scrolls inside it, its
// text at full size.
TEST_F(Settings, EveryTabKeepsTheWindowsPlaceSizeAndReadableText) {
  const auto strip = [this] {
    int at[2] = {0, 0};
    view("settings.tab.audio")->getLocationOnScreen(at);
    return at[1];
  };
  const auto height = [this] {
    return activity->openDialog->getWindow()->getDecorView()->getHeight();
  };
  show("audio");
  const int tabs = strip();
  int tallest = height();
  for (const char* tab : {"settings.tab.video", "settings.tab.controls", "settings.tab.audio",
                          "settings.tab.video"}) {
    SCOPED_TRACE(tab);
    press(tab);
    EXPECT_EQ(strip(), tabs);
    EXPECT_GE(height(), tallest);
    tallest = height();
  }
  activity->closeDialog();
  show("controls");
  EXPECT_EQ(strip(), tabs);

  // Nothing of the controls tab is drawn shrunk or small, at 1280 x 720.
  std::vector<droid::TextView*> texts;
  const std::function<void(droid::View*, float)> walk = [&](droid::View* v, float scale) {
    scale *= v->getScaleY();
    if (auto* text = dynamic_cast<droid::TextView*>(v);
        text && v->getVisibility() == droid::View::VISIBLE && !text->text.toString().empty()) {
      EXPECT_GE(text->effectiveTextSize() * scale, 11.0f) << text->text.toString();
    }
    if (auto* group = dynamic_cast<droid::ViewGroup*>(v)) {
      for (int i = 0; i < group->getChildCount(); ++i) walk(group->getChildAt(i), scale);
    }
  };
  walk(activity->openDialog->getWindow()->getDecorView(), 1.0f);
  // The panel scrolls; the tab strip above it stays.
  droid::View* panel = activity->openDialog->getWindow()->getDecorView()->findViewWithTag(
      droid::Obj(std::string(Windows::SCROLLS_TAG)));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->canScrollVertically(1)) << "the tab is taller than the window";
  panel->scrollTo(0, 200);
  EXPECT_EQ(strip(), tabs);
}

TEST_F(Settings, TheSliderMovesTheVolumeOnlyWhenDragged) {
  withAudio();
  show("audio");
  auto* slider = dynamic_cast<droid::SeekBar*>(view("settings.volume"));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->getProgress(), 100);
  EXPECT_TRUE(hasText(root(), activity->t("window.volume", "100")));
  droid::Dialog* dialog = activity->openDialog.get();

  // A drag to the track's left end.
  const float y = static_cast<float>(slider->getHeight()) / 2;
  for (int action : {0, 2, 1}) {
    auto event = droid::MotionEvent::obtain(0, 0, action, action == 0 ? 40.0f : 0.0f, y, 0);
    slider->onTouchEvent(*event);
  }
  EXPECT_EQ(slider->getProgress(), 0);
  EXPECT_DOUBLE_EQ(activity->audio->volume, 0.0);
  EXPECT_FLOAT_EQ(activity->preferences->getFloat("effectsVolume", -1), 0.0f);
  EXPECT_TRUE(hasText(root(), activity->t("window.volume", "0")));
  EXPECT_EQ(activity->openDialog.get(), dialog);

  slider->setProgress(30);
  EXPECT_TRUE(hasText(root(), activity->t("window.volume", "30")));
  EXPECT_DOUBLE_EQ(activity->audio->volume, 0.0);
}

TEST_F(Settings, MuteRebuildsTheAudioTab) {
  withAudio();
  activity->audio->toggle();
  show("audio");
  ASSERT_EQ(button("settings.mute")->text.toString(), activity->t("window.unmute"));
  const std::weak_ptr<droid::Dialog> before = activity->openDialog;
  press("settings.mute");
  EXPECT_FALSE(activity->audio->muted);
  EXPECT_FALSE(activity->preferences->getBoolean("effectsMuted", true));
  EXPECT_NE(activity->openDialog, before.lock());
  EXPECT_EQ(button("settings.mute")->text.toString(), activity->t("window.mute"));
}

TEST_F(Settings, FrameRatesFollowTheMonitor) {
  const struct {
    int hz;
    std::vector<int> offered;
  } cases[] = {{60, {30, 60}}, {100, {30, 60, 90}}, {144, {30, 60, 90, 120}}};
  for (const auto& c : cases) {
    droid::detail::setDisplayModeProvider(std::make_shared<Monitor>(c.hz));
    show("video");
    for (int rate : {30, 60, 90, 120}) {
      const bool offered = std::find(c.offered.begin(), c.offered.end(), rate) != c.offered.end();
      EXPECT_EQ(view("settings.fps." + std::to_string(rate)) != nullptr, offered)
          << c.hz << " Hz, " << rate;
    }
    EXPECT_TRUE(selected("settings.fps.60")) << c.hz;
  }
  // A stored rate that is not offered selects nothing.
  activity->preferences->edit().putInt("fps", 75).commit();
  show("video");
  for (int rate : cases[2].offered) EXPECT_FALSE(selected("settings.fps." + std::to_string(rate)));
  // One stored as another type reads as 60 and is forgotten.
  activity->preferences->edit().putString("fps", "90").commit();
  show("video");
  EXPECT_TRUE(selected("settings.fps.60"));
  EXPECT_FALSE(activity->preferences->contains("fps"));
}

TEST_F(Settings, CameraAndFrameRateChoicesAreSaved) {
  droid::detail::setDisplayModeProvider(std::make_shared<Monitor>(100));
  activity->account = "ana";
  activity->characterId = "42";
  show("video");
  EXPECT_TRUE(selected("settings.camera.2"));
  press("settings.fps.90");
  EXPECT_EQ(activity->preferences->getInt("fps", 0), 90);
  EXPECT_TRUE(selected("settings.fps.90"));
  press("settings.camera.3");
  EXPECT_EQ(activity->cameraStep, 3);
  EXPECT_EQ(activity->preferences->getInt("character.ana.42.camera", 0), 3);
  EXPECT_TRUE(selected("settings.camera.3"));
  EXPECT_FALSE(selected("settings.camera.2"));
  EXPECT_EQ(activity->windowKey, "settings");
}

TEST_F(Settings, TheControlsTabOffersTogglesAndLanguages) {
  activity->account = "ana";
  activity->characterId = "42";
  show("controls");
  EXPECT_EQ(view("settings.genesisIndicators"), nullptr);
  ASSERT_NE(view("settings.quickLoot"), nullptr);
  EXPECT_NE(view("settings.language.es"), nullptr);
  EXPECT_TRUE(selected("settings.language.en"));
  // A toggle's click turns it and reports nothing of its own.
  auto* loot = dynamic_cast<droid::CompoundButton*>(view("settings.quickLoot"));
  loot->performClick();
  EXPECT_TRUE(loot->checked);
  EXPECT_TRUE(activity->commands().quickLoot());

  activity->worldDocument = droid::JSONObject(R"({"genesisSources": []})");
  show("controls");
  auto* indicators = dynamic_cast<droid::CompoundButton*>(view("settings.genesisIndicators"));
  ASSERT_NE(indicators, nullptr);
  const bool was = indicators->checked;
  indicators->performClick();
  ASSERT_NE(indicators->checked, was);
  EXPECT_EQ(
      activity->preferences->getBoolean("character.ana.42.genesisIndicators", !indicators->checked),
      indicators->checked);

  // Only the exact tab name shows the languages; any other text the controls.
  show("keys");
  EXPECT_NE(view("settings.quickLoot"), nullptr);
  EXPECT_EQ(view("settings.language.es"), nullptr);
  show("audio");
  EXPECT_EQ(view("settings.language.es"), nullptr);

  // In the world a language choice builds the window again in that language.
  auto frame = std::make_shared<droid::FrameLayout>(activity.get());
  activity->contentFrame = frame;
  activity->setContentView(frame);
  enterWorld();
  show("controls");
  press("settings.language.es");
  for (int i = 0; i < 5; ++i) settle();
  EXPECT_EQ(activity->i18n->code(), "es");
  EXPECT_EQ(activity->windowKey, "settings");
  EXPECT_TRUE(hasText(root(), activity->i18n->t("window.settings.controls")));
  EXPECT_TRUE(selected("settings.language.es"));
}

// The tab's panel stays where the player scrolled it when the window is made
// again in another language or after a toggle; another tab starts at its top.
TEST_F(Settings, TheSameTabMadeAgainKeepsItsScrollPlace) {
  auto frame = std::make_shared<droid::FrameLayout>(activity.get());
  activity->contentFrame = frame;
  activity->setContentView(frame);
  enterWorld();
  activity->worldDocument = droid::JSONObject(R"({"genesisSources": []})");
  const auto panel = [&] { return dynamic_cast<droid::ScrollView*>(view(Windows::SCROLLS_TAG)); };
  show("controls");
  ASSERT_NE(panel(), nullptr);
  panel()->scrollTo(0, 100000);
  const int bottom = panel()->getScrollY();
  ASSERT_GT(bottom, 0) << "the panel has nothing to scroll";
  press("settings.language.es");
  for (int i = 0; i < 5; ++i) settle();
  ASSERT_EQ(activity->i18n->code(), "es");
  ASSERT_NE(panel(), nullptr);
  EXPECT_NE(view("settings.language.es"), nullptr);
  EXPECT_EQ(panel()->getScrollY(), bottom);
  dynamic_cast<droid::CompoundButton*>(view("settings.quickLoot"))->performClick();
  for (int i = 0; i < 3; ++i) settle();
  EXPECT_EQ(panel()->getScrollY(), bottom);
  show("audio");
  EXPECT_EQ(panel()->getScrollY(), 0);
}

TEST_F(Settings, TheControlsTabLaysItsItemsInOrderWithTheirMargins) {
  activity->worldDocument = droid::JSONObject(R"({"genesisSources": []})");
  show("controls");
  droid::View* first = view("settings.tutorial");
  ASSERT_NE(first, nullptr);
  auto* panel = dynamic_cast<droid::LinearLayout*>(first->getParent());
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->getChildAt(0), first);
  // Tag (empty for rows and texts) and top margin in HUD units.
  const std::vector<std::pair<std::string, float>> expected = {
      {"settings.tutorial", 0},
      {"settings.gamepad", 10},
      {"", 9},
      {"", 9},
      {"", 9},
      {"", 9},
      {"settings.genesisIndicators", 14},
      {"settings.quickLoot", 14},
      {"", 6},
      {"settings.bindings", 14},
      {"settings.characters", 10},
      {"", 12},
  };
  ASSERT_GE(panel->getChildCount(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    droid::View* child = panel->getChildAt(static_cast<int>(i));
    const droid::Obj tag = child->getTag();
    EXPECT_EQ(tag.index() == 0 ? std::string() : tag.toString(), expected[i].first);
    auto params =
        std::static_pointer_cast<droid::LinearLayout::LayoutParams>(child->getLayoutParams());
    EXPECT_EQ(params->topMargin, activity->hu(expected[i].second));
  }
}

TEST_F(Settings, TheTabRowIsInsetInLandscape) {
  const auto inset = [this] {
    auto* tab = view("settings.tab.audio");
    auto params = std::static_pointer_cast<droid::LinearLayout::LayoutParams>(
        static_cast<droid::View*>(tab->getParent())->getLayoutParams());
    return std::make_pair(params->leftMargin, params->rightMargin);
  };
  show("audio");
  EXPECT_EQ(inset(), std::make_pair(activity->hu(12), activity->hu(12)));
  screen(720, 1280);
  show("audio");
  EXPECT_EQ(inset(), std::make_pair(0, 0));
}

// The tutorial row closes the window and starts the tutorial over, the
// stored flag left set.
TEST_F(Settings, TheTutorialRowShowsItAgain) {
  MainActivityProbe::tutorialGuide(*activity) = std::make_shared<NativeTutorial>(activity.get());
  MainActivityProbe::tutorialGuide(*activity)->finish();
  ASSERT_EQ(MainActivityProbe::tutorialGuide(*activity)->step, 0);
  show("controls");
  press("settings.tutorial");
  settle();
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_EQ(MainActivityProbe::tutorialGuide(*activity)->step, 1);
  EXPECT_TRUE(activity->preferences->getBoolean(activity->state().key("tutorialDone"), false));
  MainActivityProbe::tutorialGuide(*activity).reset();
}

TEST_F(Settings, TheBindingListOpensEachSlotsPicker) {
  show("controls");
  press("settings.bindings");
  EXPECT_EQ(activity->windowKey, "binding-list");
  for (int n = 1; n <= 7; ++n) {
    auto* slot = button("bindings.slot." + std::to_string(n));
    ASSERT_NE(slot, nullptr) << n;
    EXPECT_EQ(slot->text.toString(), activity->t("window.binding", activity->i18n->integer(n)));
  }
  EXPECT_EQ(view("bindings.slot.8"), nullptr);
  press("bindings.slot.5");
  EXPECT_EQ(static_cast<SlotLog&>(*activity).slots, std::vector<int>{4});
  // The picker replaces the list.
  EXPECT_EQ(activity->windowKey, "binding");
  // The window reflow renders the list again under its key.
  NativeSettingsWindow::bindingEditor(activity.get());
  activity->reflowWindow("binding-list");
  EXPECT_EQ(activity->windowKey, "binding-list");
}

}  // namespace
}  // namespace orvek
