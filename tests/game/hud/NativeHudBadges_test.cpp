// The control names of the HUD, the keyboard badges beside their views at
// display densities 1 and 2, and the controller badges that replace them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/paint.h"
#include "droid/view/buttons.h"
#include "droid/view/text_view.h"
#include "game/hud/NativeMinimap.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/native_hud_probe.h"
#include "game/pad/PadGlyph.h"

namespace orvek {
namespace {

int roundPx(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

class HudBadges : public test::HudFixture {
 protected:
  std::shared_ptr<droid::TextView> badge(NativeHud& hud, const std::string& control) {
    const auto found = NativeHudProbe::keyBadgeViews(hud).find(control);
    return found == NativeHudProbe::keyBadgeViews(hud).end() ? nullptr : found->second;
  }
  const std::map<std::string, std::string>& labels() {
    return NativeHudProbe::keyBadges()[activity.get()];
  }
};

TEST_F(HudBadges, ControlNamesGiveTheirViews) {
  auto hud = build("{}");
  EXPECT_EQ(hud->keybindControl("slot7").get(), NativeHudProbe::slots(*hud)[6]->frame.get());
  EXPECT_EQ(hud->keybindControl("slot1").get(), NativeHudProbe::slots(*hud)[0]->frame.get());
  for (const char* none : {"slot0", "slot8", "slotx", "slot", "slot.1", "ranking", "spell6"}) {
    EXPECT_EQ(hud->keybindControl(none).get(), nullptr) << none;
  }
  EXPECT_EQ(hud->keybindControl("spell3").get(), NativeHudProbe::spells(*hud)[2]->frame.get());
  EXPECT_EQ(hud->keybindControl("heal").get(), NativeHudProbe::supports(*hud)[0].get());
  EXPECT_EQ(hud->keybindControl("target").get(), NativeHudProbe::attackButton(*hud).get());
  EXPECT_EQ(hud->keybindControl("zoomOut").get(),
            NativeHudProbe::minimap(*hud)->zoomOutButton.get());
  // The controller also reaches the floating hotkeys and three more controls.
  EXPECT_EQ(hud->padControl("slot.8").get(), NativeHudProbe::slots(*hud)[7]->frame.get());
  EXPECT_EQ(hud->padControl("slot.11").get(), NativeHudProbe::slots(*hud)[10]->frame.get());
  EXPECT_EQ(hud->padControl("slot.12").get(), nullptr);
  EXPECT_EQ(hud->padControl("slot.0").get(), nullptr);
  EXPECT_EQ(hud->padControl("chat").get(), NativeHudProbe::chatButton(*hud).get());
  EXPECT_EQ(hud->padControl("menu").get(), NativeHudProbe::menuButton(*hud).get());
}

TEST_F(HudBadges, KeyBadgesAtBothDensities) {
  for (const float density : {1.0f, 2.0f}) {
    SCOPED_TRACE(density);
    host->setSurfaceSize(1280, 720, density);
    NativeHud::forgetKeyBadges(activity.get());
    auto hud = build("{}");
    const int m = roundPx(4 * density);

    // A control without a view stores nothing.
    hud->setKeyBadge("ranking", "R");
    EXPECT_EQ(labels().count("ranking"), 0u);

    hud->setKeyBadge("spell1", "1");
    auto one = badge(*hud, "spell1");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getParent(), hud->content.get());
    EXPECT_EQ(one->text.toString(), "1");
    EXPECT_EQ(one->getVisibility(), droid::View::VISIBLE);
    const auto& spot = params(*one);
    const auto& spell = params(*NativeHudProbe::spells(*hud)[0]->frame);
    // At density 1 the badge grows by a tenth, so that its text is 11 px.
    const float b = std::max(density, 1.1f);
    EXPECT_EQ(one->effectiveTextSize(), 10 * b);
    EXPECT_EQ(spot.height, roundPx(17 * b));
    EXPECT_GE(spot.width, roundPx(16 * b));
    EXPECT_EQ(spot.leftMargin, spell.leftMargin - m);
    EXPECT_EQ(spot.topMargin, spell.topMargin - m);

    // An empty label removes the badge; the same label again makes a new one.
    hud->setKeyBadge("spell1", "");
    EXPECT_EQ(badge(*hud, "spell1"), nullptr);
    EXPECT_EQ(one->getParent(), nullptr);
    hud->setKeyBadge("spell1", "1");
    ASSERT_NE(badge(*hud, "spell1"), nullptr);
    EXPECT_NE(badge(*hud, "spell1"), one);

    // A hotbar slot's badge sits by the slot inside the hotbar frame.
    hud->setKeyBadge("slot2", "2");
    const auto& bar = params(*NativeHudProbe::hotbarFrame(*hud));
    const auto& second = params(*NativeHudProbe::slots(*hud)[1]->frame);
    EXPECT_EQ(params(*badge(*hud, "slot2")).leftMargin, bar.leftMargin + second.leftMargin - m);

    // The profile sits too near the left edge for a badge at density 2: it
    // goes beyond the profile's right edge.
    hud->setKeyBadge("profile", "P");
    const auto& profile = params(*NativeHudProbe::profileFrame(*hud));
    const auto& p = params(*badge(*hud, "profile"));
    if (profile.leftMargin >= p.width + m) {
      EXPECT_EQ(p.leftMargin, profile.leftMargin - p.width - m);
    } else {
      EXPECT_EQ(p.leftMargin, profile.leftMargin + profile.width + hud->px(52));
    }
    EXPECT_EQ(density == 2.0f, p.leftMargin > profile.leftMargin);

    // The attack badge hangs under the attack button.
    hud->setKeyBadge("target", "T");
    const auto& attack = params(*NativeHudProbe::attackButton(*hud));
    const auto& t = params(*badge(*hud, "target"));
    EXPECT_EQ(t.topMargin, attack.topMargin + attack.height + roundPx(8 * density) - t.height);
    EXPECT_EQ(t.leftMargin, attack.leftMargin + attack.width / 2 - t.width / 2);

    // The shortcut row starts hidden, and its badges with it.
    hud->setKeyBadge("mail", "M");
    auto mail = badge(*hud, "mail");
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->getVisibility(), droid::View::GONE);
    NativeHudProbe::shortcutsToggle(*hud)->performClick();
    EXPECT_EQ(mail->getVisibility(), droid::View::VISIBLE);
    NativeHudProbe::shortcutsToggle(*hud)->performClick();
    EXPECT_EQ(mail->getVisibility(), droid::View::GONE);

    // The labels outlive the HUD: a new one shows them again.
    auto next = build("{}");
    ASSERT_NE(badge(*next, "spell1"), nullptr);
    EXPECT_EQ(badge(*next, "spell1")->text.toString(), "1");
    EXPECT_EQ(badge(*next, "slot2")->getParent(), next->content.get());
  }
}

TEST_F(HudBadges, AnActivityThatGoesTakesItsLabels) {
  auto hud = build("{}");
  hud->setKeyBadge("menu", "Esc");
  ASSERT_EQ(NativeHudProbe::keyBadges().count(activity.get()), 1u);
  activity->performPause();
  activity->performDestroy();
  EXPECT_EQ(NativeHudProbe::keyBadges().count(activity.get()), 0u);
}

TEST_F(HudBadges, ControllerBadgesReplaceTheKeyBadges) {
  host->setSurfaceSize(1280, 720, 2.0f);
  NativeHud::forgetKeyBadges(activity.get());
  auto hud = build("{}");
  hud->setKeyBadge("inventory", "I");
  using Tokens = std::vector<PadModel::Token>;
  const Tokens south = PadGlyph::text("A", static_cast<int>(0xFF6BBF59u));
  hud->setPadBadges({{"inventory", south}, {"slot.8", south}, {"chat", {}}, {"ranking", south}},
                    true);

  // The keyboard badge keeps its view, hidden; each control with a view
  // gets a controller badge, an empty glyph list too.
  ASSERT_NE(badge(*hud, "inventory"), nullptr);
  EXPECT_EQ(badge(*hud, "inventory")->getVisibility(), droid::View::GONE);
  EXPECT_EQ(NativeHudProbe::padBadgeViews(*hud).size(), 3u) << "none for a control without a view";
  const std::shared_ptr<NativeHudProbe::PadBadge> bag =
      NativeHudProbe::padBadgeViews(*hud).at("inventory");
  EXPECT_EQ(bag->getTag().toString(), "hud.padbadge.inventory");
  EXPECT_EQ(bag->tokens, south);
  EXPECT_EQ(bag->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(bag->getParent(), hud->content.get());
  droid::Paint paint;
  paint.setTypeface(bag->typeface);
  paint.setTextSize(20);
  EXPECT_EQ(params(*bag).width,
            std::max(roundPx(PadGlyph::measure(south, paint) + 20), roundPx(32)));
  EXPECT_EQ(params(*bag).height, 34);
  EXPECT_EQ(params(*NativeHudProbe::padBadgeViews(*hud).at("chat")).width, 32);
  // Drawn: the plate's fill and border, the glyph in its own colour.
  {
    const int w = params(*bag).width, h = params(*bag).height;
    bag->layout(0, 0, w, h);
    auto drawn = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
    droid::Canvas canvas(drawn);
    bag->onDraw(canvas);
    EXPECT_EQ(static_cast<uint32_t>(drawn->getPixel(1, h / 2)), 0xFFC49B5Du) << "border";
    const uint32_t fill = static_cast<uint32_t>(drawn->getPixel(4, h / 2));
    EXPECT_EQ(fill >> 24, 0xE6u) << "fill";
    EXPECT_NEAR(static_cast<int>((fill >> 16) & 0xFF), 0x16, 1) << "fill";
    int glyph = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        glyph += static_cast<uint32_t>(drawn->getPixel(x, y)) == 0xFF6BBF59u;
      }
    }
    EXPECT_GT(glyph, 0);
  }
  // A floating hotkey carries its badge at its own top-left corner.
  const std::shared_ptr<NativeHudProbe::PadBadge> floating =
      NativeHudProbe::padBadgeViews(*hud).at("slot.8");
  EXPECT_EQ(floating->getParent(), NativeHudProbe::slots(*hud)[7]->frame->getParent());
  EXPECT_EQ(params(*floating).leftMargin, 0);
  EXPECT_EQ(params(*floating).topMargin, 0);

  // The same map again reuses the views; a placement keeps them.
  hud->setPadBadges(NativeHudProbe::padBadgeTokens(*hud), true);
  NativeHudProbe::placeKeyBadges(*hud);
  EXPECT_EQ(NativeHudProbe::padBadgeViews(*hud).at("inventory"), bag);

  // The controller goes: its badges go, the keyboard's show again.
  hud->setPadBadges({}, false);
  EXPECT_TRUE(NativeHudProbe::padBadgeViews(*hud).empty());
  EXPECT_EQ(bag->getParent(), nullptr);
  EXPECT_EQ(badge(*hud, "inventory")->getVisibility(), droid::View::VISIBLE);
  // Known but not present: the badges exist, hidden.
  hud->setPadBadges({{"menu", south}}, false);
  EXPECT_EQ(NativeHudProbe::padBadgeViews(*hud).at("menu")->getVisibility(), droid::View::GONE);
}

}  // namespace
}  // namespace orvek
