// The keys of the controls on the wired HUD of the real activity: badges,
// hotbar key labels and tooltips from the keybind table, redrawn after a
// HUD build and every keybind change, and the tooltip on the UI host.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/app/window.h"
#include "droid/graphics/geometry.h"
#include "droid/view/text_view.h"
#include "game/core/intake_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeMinimap.h"
#include "game/hud/native_hud_probe.h"
#include "game/input/command_fixture.h"

namespace orvek {
namespace {

using Chord = PlayerCommands::KeyChord;

// Checks three views of the same keybind table: the tooltip text on a control, the badge text
// recorded for it and the label drawn inside a hotbar slot. The helpers read them from the live
// HUD, so a test sees a change only once the HUD has been redrawn.
class KeyBadges : public test::InWorldTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    InWorldTest::configure(setup);
    // The spell controls take their names from these abilities in order, so spell2 is "Escudo".
    // The player has to be given the class as well, or the list wouldn't apply to it.
    setup.catalog = droid::JSONObject(R"({"classes": [{"id": "mago", "abilities": [
        {"id": "s1", "name": "Espada", "requiredLevel": 1},
        {"id": "s2", "name": "Escudo", "requiredLevel": 2},
        {"id": "s3", "name": "Pedra", "requiredLevel": 3},
        {"id": "s4", "name": "Poção", "requiredLevel": 4},
        {"id": "s5", "name": "Espada", "requiredLevel": 5}]}]})");
    setup.snapshot.getJSONObject("player").put("classId", "mago");
  }
  void SetUp() override {
    InWorldTest::SetUp();
    activity->account = "a1";
    activity->characterId = "c1";
    MainActivityProbe::buildHud(*activity, 1280, 720);
    frame();
    advance(0);
    // hud() dereferences this pointer, so a HUD that was not built must stop the test here.
    ASSERT_TRUE(activity->hud());
  }
  NativeHud& hud() { return *activity->hud(); }
  std::string tip(const std::string& control) {
    const auto view = hud().padControl(control);
    return view ? view->tooltipText : "<none>";
  }
  std::string slotTip(int index) {
    const auto view = hud().slotButton(index);
    return view ? view->tooltipText : "<none>";
  }
  // Labels are kept per activity. A control without an entry reads as an empty string, the same as
  // one without a key.
  std::string badge(const std::string& control) {
    const auto& labels = NativeHudProbe::keyBadges()[activity.get()];
    const auto found = labels.find(control);
    return found == labels.end() ? "" : found->second;
  }
  std::string slotKey(int index) {
    return NativeHudProbe::keyLabels(hud()).at(index)->text.toString();
  }
};

TEST_F(KeyBadges, TheDefaults) {
  // Slot indexes start at 0 and their names at 1. From index 7 on the slots are floating and
  // counted afresh, so 10 is "Atalho flutuante 4"; by default these have no key, and the brackets
  // go away with it.
  const std::map<int, std::string> slots = {{0, "Atalho 1 (1, Q)"},    {1, "Atalho 2 (2, R)"},
                                            {2, "Atalho 3 (3, F)"},    {3, "Atalho 4 (4)"},
                                            {7, "Atalho flutuante 1"}, {10, "Atalho flutuante 4"}};
  for (const auto& [index, text] : slots) EXPECT_EQ(slotTip(index), text) << index;
  // The label has room for the first key only; the tooltip of the same slot lists Q as well.
  EXPECT_EQ(slotKey(0), "1");
  EXPECT_EQ(slotKey(6), "7");
  EXPECT_EQ(tip("inventory"), "Mochila (I)");
  EXPECT_EQ(tip("target"), "Alvo / ataque (Espaço)");
  EXPECT_EQ(tip("loot"), "Coletar");
  EXPECT_EQ(tip("chat"), "Chat (Enter)");
  EXPECT_EQ(tip("spell2"), "Escudo");
  EXPECT_EQ(badge("inventory"), "I");
  EXPECT_EQ(badge("loot"), "");
  // The zoom control belongs to the minimap, so its badge means nothing unless the minimap was
  // built.
  ASSERT_TRUE(NativeHudProbe::minimap(hud()));
  EXPECT_EQ(badge("zoomIn"), "+") << "only the first chord is shown";
  EXPECT_EQ(badge("slot1"), "") << "a slot shows its key inside";
  ASSERT_TRUE(NativeHudProbe::keyBadgeViews(hud()).count("inventory"));
  EXPECT_EQ(NativeHudProbe::keyBadgeViews(hud()).at("inventory")->text.toString(), "I");
}

// The shortcut row's keys lie clear of its counts and of one another, at the
// largest size and the smallest, where the badges are large beside the
// buttons.
TEST_F(KeyBadges, TheShortcutRowsKeysLieClearOfItsCounts) {
  for (const auto& [width, height] : {std::pair{1280, 720}, {800, 600}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    // The HUD is rebuilt for each size, so everything read below must be fetched again after this
    // point.
    host->setSurfaceSize(width, height, 1.0f);
    MainActivityProbe::buildHud(*activity, width, height);
    frame();
    // The row may start folded at some sizes; its keys and counts can only be measured once it is
    // open.
    if (NativeHudProbe::shortcutsHidden(hud()))
      NativeHudProbe::shortcutsToggle(hud())->performClick();
    // The count marks have to be showing to be measured: three letters and two invites bring up
    // one each.
    hud().setUnreadLetters(3);
    NativeHudProbe::setPartyInvites(hud(), 2);
    frame();
    // The views may have different parents, so their bounds are compared in screen coordinates.
    auto onScreen = [](const droid::View& view) {
      int at[2];
      view.getLocationOnScreen(at);
      return droid::Rect(at[0], at[1], at[0] + view.getWidth(), at[1] + view.getHeight());
    };
    std::vector<std::pair<std::string, droid::Rect>> shown;
    for (const char* control : {"mail", "events", "party", "menu"}) {
      const auto found = NativeHudProbe::keyBadgeViews(hud()).find(control);
      ASSERT_NE(found, NativeHudProbe::keyBadgeViews(hud()).end()) << control;
      shown.emplace_back(std::string("key of ") + control, onScreen(*found->second));
    }
    for (const auto& mark : {NativeHudProbe::mailMark(hud()), NativeHudProbe::partyMark(hud())}) {
      ASSERT_EQ(mark->getVisibility(), droid::View::VISIBLE);
      shown.emplace_back("count " + mark->text.toString(), onScreen(*mark));
    }
    // Starting at i + 1 compares each pair once and never a view with itself: four keys and two
    // counts make 15 pairs.
    for (size_t i = 0; i < shown.size(); ++i) {
      for (size_t j = i + 1; j < shown.size(); ++j) {
        // A copy, because intersect() cuts the rectangle down to the shared part, which the
        // failure message then prints.
        droid::Rect overlap = shown[i].second;
        EXPECT_FALSE(overlap.intersect(shown[j].second))
            << shown[i].first << " over " << shown[j].first << " at " << overlap.left << ","
            << overlap.top << " " << overlap.width() << "x" << overlap.height();
      }
    }
  }
}

TEST_F(KeyBadges, RebindingRedraws) {
  PlayerCommands& commands = activity->commands();
  // Only the first chord of the slot is replaced; the second, Q, stays in the tooltip.
  commands.setKeybind("slot1", Chord{8, true, false, false});
  EXPECT_EQ(slotKey(0), "Ctrl+1");
  EXPECT_EQ(slotTip(0), "Atalho 1 (Ctrl+1, Q)");

  // Written straight into the table, which draws nothing; the setKeybind call on another control
  // brings the redraw.
  commands.keybinds.put("slot1", droid::JsonNull{});
  commands.setKeybind("target", Chord{62, false, false, false});  // a redraw
  // With the first chord cleared the label stays blank. Q still works the slot and appears in the
  // tooltip, but it isn't moved up into the label.
  EXPECT_EQ(slotKey(0), "");
  EXPECT_EQ(slotTip(0), "Atalho 1 (Q)");

  commands.resetKeybind("slot1");
  // Key 45 is Q, which slot 1 holds as its second chord. The spell takes it over, so the slot's
  // tooltip falls back to "1" alone.
  commands.setKeybind("spell2", Chord{45, false, false, false});
  EXPECT_EQ(slotTip(0), "Atalho 1 (1)");
  EXPECT_EQ(badge("spell2"), "Q");
  EXPECT_EQ(tip("spell2"), "Escudo (Q)");
  ASSERT_TRUE(NativeHudProbe::keyBadgeViews(hud()).count("spell2"));

  // A reset redraws too: the spell loses Q, slot 1 gets it back.
  commands.resetKeybind("spell2");
  EXPECT_EQ(badge("spell2"), "");
  // The badge view itself has to go, not just its text.
  EXPECT_FALSE(NativeHudProbe::keyBadgeViews(hud()).count("spell2"));
  EXPECT_EQ(tip("spell2"), "Escudo");
  EXPECT_EQ(slotTip(0), "Atalho 1 (1, Q)");
}

TEST_F(KeyBadges, TheTooltipOnTheHost) {
  auto restOn = [this](const std::string& control) -> std::string {
    const auto view = hud().keybindControl(control);
    int at[2] = {0, 0};
    view->getLocationOnScreen(at);
    const float x = static_cast<float>(at[0] + view->getWidth() / 2);
    const float y = static_cast<float>(at[1] + view->getHeight() / 2);
    // The pointer leaves first, so that arriving is a new hover. On the second call it would
    // otherwise still be resting on the same button from the first.
    droid::MotionEvent away = droid::test::mouse(droid::MotionEvent::ACTION_HOVER_MOVE, 1, 1);
    host->dispatchMotion(away);
    droid::MotionEvent over = droid::test::mouse(droid::MotionEvent::ACTION_HOVER_MOVE, x, y);
    host->dispatchMotion(over);
    // The tooltip appears only after the pointer has rested a while, so the clock is moved on
    // before looking for its window.
    advance(500);
    droid::UiHost::Window* shown = host->tooltipWindow();
    if (!shown) return "<none>";
    auto* text = dynamic_cast<droid::TextView*>(shown->decor.get());
    return text ? text->text.toString() : "<no text>";
  };
  EXPECT_EQ(restOn("inventory"), "Mochila (I)");
  // The rebinding happens after the tooltip has been shown once, so the second reading fails if
  // the host keeps the old text.
  activity->commands().setKeybind("inventory", Chord{30, true, false, false});
  frame();
  EXPECT_EQ(restOn("inventory"), "Mochila (Ctrl+B)");
}

}  // namespace
}  // namespace orvek
