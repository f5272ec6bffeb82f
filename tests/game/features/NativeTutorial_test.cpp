// The HUD tutorial on the real activity and its HUD: the stored flag, the
// show condition, the steps and their keys, the commands it takes over, the
// card's places in landscape and portrait, and its goldens.

#include "game/features/NativeTutorial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/geometry.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "game/chat/NativeChatPopover.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/FailureLog.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/native_hud_probe.h"
#include "game/i18n/I18n.h"
#include "game/input/local_world_session.h"
#include "game/support/notices.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

using droid::JSONObject;

constexpr const char* kAlive = R"({"id": "p1", "hp": 50, "maxHp": 100, "x": 5, "y": 6})";

class TutorialTest : public test::HudFixture {
 protected:
  // The HUD's art as the local world serves it, the hint sheet with it
  // unless `withHints` is off.
  void configure(MainActivity::Setup& setup) override {
    const std::filesystem::path content =
        ORVEK_SOURCE_DIR "/tests/server/world/generated/game-assets";
    for (const char* folder : {"reference-ui-v3", "hud-cartoon", "hud-reference", "hud-actions",
                               "hud-royal", "status-icons", "hud-sky", "class-attack-weapons"}) {
      for (const auto& entry : std::filesystem::directory_iterator(content / folder)) {
        const std::string path =
            "/game-assets/" + std::string(folder) + "/" + entry.path().filename().string();
        if (!withHints && path == "/game-assets/hud-cartoon/npc-hints.webp") continue;
        store.put(path, droid::Files::readAllBytes(droid::File(entry.path().string())));
      }
    }
    setup.updater = store.install();
  }
  void TearDown() override {
    MainActivityProbe::tutorialGuide(*activity).reset();
    if (activity->hud() && activity->contentFrame)
      activity->contentFrame->removeView(activity->hud().get());
    MainActivityProbe::hud(*activity).reset();
    MainActivityProbe::hudView(*activity).reset();
    leaveWorld();
    HudFixture::TearDown();
  }
  // In the world as the game build leaves it: the content frame, a new
  // tutorial from the stored flag, the HUD built for the size.
  void enter(int w = 1280, int h = 720, const std::string& player = kAlive) {
    host->setSurfaceSize(w, h, 1.0f);
    activity->state().account = "a1";
    activity->state().characterId = "c1";
    enterWorld(JSONObject(R"({"player": )" + player + "}"));
    activity->contentFrame = std::make_shared<droid::FrameLayout>(activity.get());
    activity->setContentView(activity->contentFrame);
    MainActivityProbe::tutorialGuide(*activity) = std::make_shared<NativeTutorial>(activity.get());
    MainActivityProbe::buildHud(*activity, w, h);
    frame();
  }
  NativeTutorial& tutorial() { return *MainActivityProbe::tutorialGuide(*activity); }
  NativeHud& hud() { return *activity->hud(); }
  droid::View* find(const char* tag) {
    return tutorial().layer ? tutorial().layer->findViewWithTag(droid::Obj(std::string(tag)))
                            : nullptr;
  }
  // A view's rectangle in HUD units from its frame parameters.
  struct Box {
    float x, y, w, h;
  };
  Box box(const droid::View* view) {
    const auto& p = params(*view);
    const float u = hud().unit;
    return {p.leftMargin / u, p.topMargin / u, p.width / u, p.height / u};
  }
  std::string text(const char* tag) {
    auto* view = dynamic_cast<droid::TextView*>(find(tag));
    return view ? view->text.toString() : "(none)";
  }
  bool stored() { return activity->preferences->getBoolean("character.a1.c1.tutorialDone", false); }
  void refresh(const std::string& player) {
    activity->snapshot = JSONObject(R"({"player": )" + player + "}");
    activity->updateHud();
  }
  bool withHints = true;
};

TEST_F(TutorialTest, AStoredFlagTurnsItOff) {
  host->setSurfaceSize(1280, 720, 1.0f);
  activity->state().account = "a1";
  activity->state().characterId = "c1";
  activity->preferences->edit().putBoolean("character.a1.c1.tutorialDone", true).commit();
  enter();
  tutorial().connected(true);
  EXPECT_EQ(tutorial().step, 0);
  EXPECT_EQ(tutorial().layer, nullptr);
  EXPECT_FALSE(tutorial().practice("target"));
  EXPECT_FALSE(tutorial().shortcut(111, false));
  // The loot command acts at once: no bag in reach says so.
  activity->commands().collectLoot();
  EXPECT_EQ(test::takeNotice(*activity), "error:" + activity->t("main.loot.none"));
}

TEST_F(TutorialTest, StepOneShowsCentredAfterWelcome) {
  enter();
  ASSERT_EQ(tutorial().step, 1);
  EXPECT_EQ(tutorial().layer, nullptr) << "nothing before the welcome";
  tutorial().connected(true);
  ASSERT_NE(tutorial().layer, nullptr);
  EXPECT_EQ(tutorial().layer->getParent(), activity->hud().get());
  const droid::View* card = find("tutorial.card");
  ASSERT_NE(card, nullptr);
  const auto& b = params(*card);
  EXPECT_EQ(b.width, hud().px(316));
  EXPECT_EQ(b.height, hud().px(136));
  EXPECT_EQ(b.leftMargin, hud().px(hud().geometry.width / 2 - 158));
  EXPECT_EQ(b.topMargin, hud().px(hud().geometry.height / 2 - 68));
  EXPECT_EQ(find("tutorial.arrow"), nullptr);
  EXPECT_EQ(find("tutorial.frame"), nullptr);
  EXPECT_NE(find("tutorial.skip"), nullptr);
  EXPECT_EQ(text("tutorial.next"), activity->t("tutorial.start"));
  EXPECT_EQ(text("tutorial.title"), activity->t("tutorial.title1"));
  EXPECT_EQ(text("tutorial.text"), activity->t("tutorial.text1pc"));
  // The counter.
  bool counted = false;
  auto* c = dynamic_cast<droid::ViewGroup*>(const_cast<droid::View*>(card));
  for (int i = 0; i < c->getChildCount(); ++i) {
    if (auto* t = dynamic_cast<droid::TextView*>(c->getChildAt(i));
        t && t->text.toString() == "1/5")
      counted = true;
  }
  EXPECT_TRUE(counted);
  // The card covers the world's labels like the HUD under it.
  frame();
  std::vector<droid::Rect> covers;
  hud().labelCover(covers);
  int at[2] = {0, 0};
  card->getLocationOnScreen(at);
  const droid::Rect cardRect(at[0], at[1], at[0] + card->getWidth(), at[1] + card->getHeight());
  EXPECT_NE(std::find(covers.begin(), covers.end(), cardRect), covers.end());

  // A refresh with the layer in place builds nothing; a forced one does.
  const int builds = tutorial().builds;
  tutorial().sync(false);
  activity->updateHud();
  EXPECT_EQ(tutorial().builds, builds);
  tutorial().sync(true);
  EXPECT_EQ(tutorial().builds, builds + 1);
}

TEST_F(TutorialTest, KeysThroughTheActivity) {
  enter();
  tutorial().connected(true);
  auto key = [&](int code, int repeat = 0) {
    droid::KeyEvent event(droid::KeyEvent::ACTION_DOWN, code);
    event.repeatCount = repeat;
    return activity->onKeyDown(code, event);
  };
  EXPECT_TRUE(key(66));
  EXPECT_EQ(tutorial().step, 2);
  ASSERT_NE(find("tutorial.arrow"), nullptr);
  ASSERT_NE(find("tutorial.frame"), nullptr);
  EXPECT_FALSE(tutorial().shortcut(66, false)) << "Enter at step 2 is not the tutorial's";
  EXPECT_FALSE(tutorial().shortcut(160, false));
  EXPECT_TRUE(tutorial().shortcut(111, true)) << "a repeated Escape";
  EXPECT_EQ(tutorial().step, 2);
  EXPECT_FALSE(stored());
  // Escape arrives as Back.
  EXPECT_TRUE(key(4));
  EXPECT_EQ(tutorial().step, 0);
  EXPECT_EQ(tutorial().layer, nullptr);
  EXPECT_TRUE(stored());
  EXPECT_FALSE(tutorial().shortcut(111, false));
}

TEST_F(TutorialTest, AnOpenChatOrAWaitingAreaSelectionKeepsItsKeys) {
  enter();
  tutorial().connected(true);
  auto key = [&](int code) {
    droid::KeyEvent event(droid::KeyEvent::ACTION_DOWN, code);
    return activity->onKeyDown(code, event);
  };
  // Enter at step 1 with the chat open goes to the chat's composer: it has
  // the caret from the press that opened the chat, and has it again after a
  // press elsewhere let it go.
  activity->chat();
  ASSERT_TRUE(NativeChatPopover::isOpen(activity.get()));
  const auto popover = NativeChatPopover::open(activity.get());
  EXPECT_TRUE(popover->input->isFocused());
  popover->input->clearFocus();
  EXPECT_TRUE(key(66));
  EXPECT_TRUE(popover->input->isFocused());
  EXPECT_EQ(tutorial().step, 1);
  // Escape closes the chat and leaves the tutorial running.
  popover->input->clearFocus();
  EXPECT_TRUE(key(111));
  EXPECT_FALSE(NativeChatPopover::isOpen(activity.get()));
  EXPECT_EQ(tutorial().step, 1);
  EXPECT_FALSE(stored());
  // Escape cancels a waiting area selection first.
  activity->commands().areaSelection = "rune-1";
  EXPECT_TRUE(key(111));
  EXPECT_EQ(activity->commands().areaSelection, "");
  EXPECT_EQ(tutorial().step, 1);
  EXPECT_EQ(test::takeNotice(*activity), "info:" + activity->t("main.area.cancelled"));
  // With neither, the tutorial takes Escape.
  EXPECT_TRUE(key(111));
  EXPECT_EQ(tutorial().step, 0);
  EXPECT_TRUE(stored());
}

TEST_F(TutorialTest, TheStepsTakeTheirCommands) {
  enter();
  tutorial().connected(true);
  tutorial().advance();
  ASSERT_EQ(tutorial().step, 2);
  // Not the step's practice: the loot command runs as usual.
  EXPECT_FALSE(tutorial().practice("loot"));
  activity->commands().collectLoot();
  EXPECT_EQ(test::takeNotice(*activity), "error:" + activity->t("main.loot.none"));
  EXPECT_EQ(tutorial().step, 2);
  // The attack command is the practice: no attack, no "no monster" notice.
  activity->commands().attackSelected();
  EXPECT_EQ(test::takeNotice(*activity), "");
  EXPECT_EQ(tutorial().step, 3);
  // The arrow at step 3 advances like the loot button.
  find("tutorial.arrow")->performClick();
  EXPECT_EQ(tutorial().step, 4);
  // The bag opens nothing the first time and shows step 5.
  NativeHudProbe::bagButton(hud())->performClick();
  advance(0);
  EXPECT_EQ(activity->windows().windowKey, "");
  ASSERT_EQ(tutorial().step, 5);
  const droid::View* card = find("tutorial.card");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(params(*card).height, hud().px(174));
  for (const char* item : {"tutorial.quest", "tutorial.info", "tutorial.turnin"})
    EXPECT_EQ(text(item), activity->t(item)) << item;
  EXPECT_EQ(text("tutorial.next"), activity->t("tutorial.play"));
  // Step 5's next button finishes.
  find("tutorial.next")->performClick();
  advance(0);
  EXPECT_EQ(tutorial().step, 0);
  EXPECT_TRUE(stored());
  // A replay shows step 1 again and leaves the flag set.
  tutorial().replay();
  EXPECT_EQ(tutorial().step, 1);
  EXPECT_NE(find("tutorial.card"), nullptr);
  EXPECT_TRUE(stored());
}

// A press on the screen over the highlighted control goes through the layer
// and its glow frame to the control, which hands its command to the
// tutorial: no attack or loot is sent, the bag stays shut, the step moves on.
TEST_F(TutorialTest, APressOnTheHighlightedControlReachesItAndMovesOn) {
  test::WorldSession world;
  activity->socket = world.socket;
  enter(1280, 720, Json::object(world.first, "player").toString());
  activity->snapshot = world.first;
  tutorial().connected(true);
  tutorial().advance();
  auto next = [&] {
    return activity->commands().actionAfter("close", Json::obj(), droid::Runnable()) + 1;
  };
  for (const auto& [step, control] : {std::pair{2, "target"}, {3, "loot"}, {4, "inventory"}}) {
    SCOPED_TRACE(control);
    ASSERT_EQ(tutorial().step, step);
    frame();
    droid::View* view = hud().keybindControl(control).get();
    ASSERT_NE(view, nullptr);
    int at[2];
    view->getLocationOnScreen(at);
    const float x = static_cast<float>(at[0] + view->getWidth() / 2);
    const float y = static_cast<float>(at[1] + view->getHeight() / 2);
    const int id = next();
    auto down = droid::test::mouse(droid::MotionEvent::ACTION_DOWN, x, y, 1);
    host->dispatchMotion(down);
    auto up = droid::test::mouse(droid::MotionEvent::ACTION_UP, x, y, 0);
    host->dispatchMotion(up);
    advance(0);
    EXPECT_EQ(tutorial().step, step + 1);
    EXPECT_EQ(next(), id + 1) << "nothing sent";
    EXPECT_EQ(test::takeNotice(*activity), "");
    EXPECT_EQ(activity->windows().windowKey, "");
  }
  activity->socket.reset();
}

TEST_F(TutorialTest, HiddenWhileTheConditionFailsAtTheSameStep) {
  enter();
  tutorial().connected(true);
  tutorial().advance();
  ASSERT_EQ(tutorial().step, 2);
  struct Case {
    const char* what;
    std::string player;
    bool online;
  } cases[] = {
      {"dead", R"({"id": "p1", "hp": 0, "x": 5, "y": 6})", true},
      {"no hp", R"({"id": "p1", "x": 5, "y": 6})", true},
      {"offline", kAlive, false},
  };
  for (const Case& c : cases) {
    tutorial().isConnected = c.online;
    refresh(c.player);
    EXPECT_EQ(tutorial().layer, nullptr) << c.what;
    EXPECT_FALSE(tutorial().practice("target")) << c.what;
    EXPECT_EQ(tutorial().step, 2) << c.what;
    tutorial().isConnected = true;
    refresh(kAlive);
    EXPECT_NE(find("tutorial.card"), nullptr) << c.what << ": back";
  }
  // The connection road: lost, then the next welcome.
  MainActivityProbe::connectionChanged(*activity, false);
  EXPECT_EQ(tutorial().layer, nullptr);
  tutorial().connected(true);
  EXPECT_NE(tutorial().layer, nullptr);
  EXPECT_EQ(tutorial().step, 2);
}

TEST_F(TutorialTest, ArrowAndCardBesideTheControl) {
  struct Case {
    int w, h;
    int step;
    const char* control;
  } cases[] = {{1280, 720, 2, "target"},
               {720, 1280, 2, "target"},
               {720, 1280, 4, "inventory"},
               {1280, 720, 4, "inventory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " step " << c.step);
    if (MainActivityProbe::tutorialGuide(*activity))
      MainActivityProbe::tutorialGuide(*activity).reset();
    enter(c.w, c.h);
    tutorial().connected(true);
    tutorial().step = c.step;
    tutorial().sync(true);
    const Box control = box(hud().keybindControl(c.control).get());
    const Box arrow = box(find("tutorial.arrow"));
    const Box card = box(find("tutorial.card"));
    const Box glow = box(find("tutorial.frame"));
    // Each value is rounded to whole pixels on its own.
    const float tol = 1.0f / hud().unit;
    EXPECT_NEAR(glow.x, control.x - 4, tol);
    EXPECT_NEAR(glow.w, control.w + 8, tol);
    const bool portrait = c.w < c.h;
    const bool bag = std::string(c.control) == "inventory";
    if (!portrait) {
      EXPECT_NEAR(arrow.x + 13, control.x - 22, tol);
      EXPECT_LE(card.x, control.x - 360 + tol);
      EXPECT_FLOAT_EQ(find("tutorial.arrow")->getRotation(), 0);
      // The card lies over no control the HUD shows: the ring beside the
      // attack button and the floating hotkeys stay in sight.
      frame();
      const droid::View* shown = find("tutorial.card");
      int at[2];
      shown->getLocationOnScreen(at);
      const droid::Rect cardOnScreen(at[0], at[1], at[0] + shown->getWidth(),
                                     at[1] + shown->getHeight());
      const droid::FrameLayout& content = *hud().content;
      for (int i = 0; i < content.getChildCount(); ++i) {
        const droid::View* other = content.getChildAt(i);
        if (other->getVisibility() != droid::View::VISIBLE || other->getWidth() == 0) continue;
        other->getLocationOnScreen(at);
        const droid::Rect onScreen(at[0], at[1], at[0] + other->getWidth(),
                                   at[1] + other->getHeight());
        droid::Rect overlap = cardOnScreen;
        EXPECT_FALSE(overlap.intersect(onScreen))
            << "over the control at " << at[0] << ", " << at[1];
      }
    } else if (bag) {
      EXPECT_GT(arrow.y, control.y + control.h - 1) << "below the bag";
      EXPECT_NEAR(card.y, control.y + control.h + 44, tol);
      EXPECT_FLOAT_EQ(find("tutorial.arrow")->getRotation(), -90);
    } else {
      EXPECT_LT(arrow.y + arrow.h, control.y + 1) << "above the attack button";
      EXPECT_NEAR(card.y, control.y - 44 - 136, tol);
      EXPECT_FLOAT_EQ(find("tutorial.arrow")->getRotation(), 90);
    }
  }
}

// A HUD without the taught control: the card centred, no frame or arrow.
TEST_F(TutorialTest, AMissingControlCentresTheCard) {
  enter();
  tutorial().connected(true);
  const std::shared_ptr<droid::View> bag = NativeHudProbe::bagButton(hud());
  NativeHudProbe::bagButton(hud()).reset();
  tutorial().step = 4;
  tutorial().sync(true);
  const droid::View* card = find("tutorial.card");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(params(*card).leftMargin, hud().px(hud().geometry.width / 2 - 158));
  EXPECT_EQ(find("tutorial.arrow"), nullptr);
  EXPECT_EQ(find("tutorial.frame"), nullptr);
  NativeHudProbe::bagButton(hud()) = bag;
}

TEST_F(TutorialTest, LeavingAtStepThreeStartsAgainAtOne) {
  enter();
  tutorial().connected(true);
  tutorial().step = 3;
  tutorial().sync(true);
  activity->stopWorld();
  EXPECT_EQ(tutorial().layer, nullptr);
  enter();
  EXPECT_EQ(tutorial().step, 1);
}

// Against the local world: its welcome shows step 1 with the served hint
// sheet, Enter moves on, and the attack of step 2 is the practice and sends
// nothing.
TEST_F(TutorialTest, TheLocalWorldsWelcome) {
  test::WorldSession world;
  activity->socket = world.socket;
  enter(1280, 720, Json::object(world.first, "player").toString());
  activity->snapshot = world.first;
  ASSERT_EQ(tutorial().layer, nullptr);
  MainActivityProbe::handOut(*activity, world.first, Json::obj("welcome", true), 0, 0);
  ASSERT_NE(find("tutorial.card"), nullptr);
  EXPECT_EQ(tutorial().step, 1);
  for (const JSONObject& entry :
       FailureLog::read(droid::File(activity->getFilesDir(), FailureLog::FILE))) {
    EXPECT_EQ(entry.toString().find("npc-hints"), std::string::npos) << entry.toString();
  }
  EXPECT_TRUE(tutorial().shortcut(66, false));
  ASSERT_EQ(tutorial().step, 2);
  auto next = [&] {
    return activity->commands().actionAfter("close", Json::obj(), droid::Runnable()) + 1;
  };
  const int id = next();
  activity->commands().attackSelected();
  EXPECT_EQ(next(), id + 1) << "no attack sent";
  EXPECT_EQ(tutorial().step, 3);
  activity->socket.reset();
}

class TutorialWithoutHints : public TutorialTest {
 protected:
  void SetUp() override {
    withHints = false;
    TutorialTest::SetUp();
  }
};

TEST_F(TutorialWithoutHints, TheCardIsBuiltWithoutIconsAndLoggedOnce) {
  enter();
  tutorial().connected(true);
  ASSERT_NE(find("tutorial.card"), nullptr);
  tutorial().advance();
  ASSERT_NE(find("tutorial.card"), nullptr);
  // No icon on the card: the title, counter, text, skip and click hint.
  EXPECT_EQ(dynamic_cast<droid::ViewGroup*>(find("tutorial.card"))->getChildCount(), 5);
  // The log is written on its own thread.
  int logged = 0;
  auto count = [&] {
    logged = 0;
    for (const JSONObject& entry :
         FailureLog::read(droid::File(activity->getFilesDir(), FailureLog::FILE))) {
      const std::string text = entry.toString();
      if (text.find("npc-hints") != std::string::npos) logged += entry.optInt("count", 1);
    }
    return logged >= 1;
  };
  ASSERT_TRUE(waitFor(count, 3000));
  waitFor([] { return false; }, 200);
  count();
  EXPECT_EQ(logged, 1) << "logged once for two builds";
}

// The glow frame and the arrow leave every key caption as the HUD draws it:
// they run under the captions, never through their texts.
TEST_F(TutorialTest, TheKeyCaptionsStayWholeOverTheHighlight) {
  struct Case {
    int w, h;
    int step;
  } cases[] = {{1280, 720, 2}, {720, 1280, 2}, {800, 600, 2},  {600, 800, 2},
               {1280, 720, 3}, {800, 600, 3},  {1280, 720, 4}, {720, 1280, 4}};
  for (const char* code : I18n::CODES) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << code << " " << c.w << " x " << c.h << " step " << c.step);
      MainActivityProbe::tutorialGuide(*activity).reset();
      if (activity->hud() && activity->contentFrame)
        activity->contentFrame->removeView(activity->hud().get());
      activity->changeLanguage(code);
      enter(c.w, c.h);
      tutorial().connected(true);
      tutorial().step = c.step;
      tutorial().sync(true);
      // Drawn twice: a glyph is drawn from its outline the first time and
      // from its mask after, so both pictures below draw them from masks.
      testing_support::settleFrames(*host);
      hud().invalidate();
      testing_support::settleFrames(*host);
      droid::View* glow = find("tutorial.frame");
      ASSERT_NE(glow, nullptr);
      auto onScreen = [](const droid::View& view) {
        int at[2];
        view.getLocationOnScreen(at);
        return droid::Rect(at[0], at[1], at[0] + view.getWidth(), at[1] + view.getHeight());
      };
      // Every caption shown, one of them under the frame or the arrow.
      std::vector<droid::Rect> captions;
      bool met = false;
      const droid::FrameLayout& content = *hud().content;
      for (int i = 0; i < content.getChildCount(); ++i) {
        const droid::View& view = *content.getChildAt(i);
        if (view.getVisibility() != droid::View::VISIBLE ||
            view.getTag().toString().rfind("hud.keybind.", 0) != 0)
          continue;
        captions.push_back(onScreen(view));
        met = met || droid::Rect(captions.back()).intersect(onScreen(*glow)) ||
              droid::Rect(captions.back()).intersect(onScreen(*find("tutorial.arrow")));
      }
      ASSERT_TRUE(met);
      auto pixels = [&] {
        std::vector<int> out;
        const std::shared_ptr<droid::Bitmap> layer = host->layer();
        for (const droid::Rect& box : captions)
          for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) out.push_back(layer->getPixel(x, y));
        return out;
      };
      const std::vector<int> highlighted = pixels();
      glow->setVisibility(droid::View::GONE);
      find("tutorial.arrow")->setVisibility(droid::View::GONE);
      testing_support::settleFrames(*host);
      const std::vector<int> plain = pixels();
      // A text's edge may come out a level apart when drawn again; the
      // glow's faintest fill is many levels.
      int crossed = 0;
      for (size_t i = 0; i < plain.size(); ++i)
        for (int shift : {0, 8, 16, 24})
          if (std::abs(((plain[i] >> shift) & 0xFF) - ((highlighted[i] >> shift) & 0xFF)) > 1)
            ++crossed;
      EXPECT_EQ(crossed, 0) << "channels the highlight changes";
    }
  }
  activity->changeLanguage("pt-BR");
}

// Steps 2 and 4 over a dark backdrop, landscape and portrait.
TEST_F(TutorialTest, Goldens) {
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
    for (int step : {2, 4}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h << " step " << step);
      MainActivityProbe::tutorialGuide(*activity).reset();
      if (activity->hud() && activity->contentFrame)
        activity->contentFrame->removeView(activity->hud().get());
      enter(w, h);
      activity->contentFrame->setBackgroundColor(static_cast<int>(0xFF2A3A2Au));
      tutorial().connected(true);
      tutorial().step = step;
      tutorial().sync(true);
      testing_support::settleFrames(*host);
      const std::string name =
          "tutorial_step" + std::to_string(step) + "_" + (w > h ? "landscape" : "portrait");
      EXPECT_TRUE(testing_support::layerMatchesGolden(*host, "tests/game/features/golden", name));
    }
  }
}

}  // namespace
}  // namespace orvek
