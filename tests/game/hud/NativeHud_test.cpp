// The HUD on the real activity and UI host: its placement, refresh steps,
// read-outs, toggles and timers.

#include "game/hud/NativeHud.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/jstr.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/hud/NativeBattleList.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/native_hud_probe.h"
#include "game/i18n/I18n.h"
#include "game/support/content_store.h"
#include "game/support/text_fit.h"

namespace orvek {
namespace {

droid::JSONObject parse(const std::string& text) { return droid::JSONObject(text); }

// Tests start from build(player JSON, optional window size), feed later players through refresh or
// whole states through update, and read outgoing messages from sent as "name payload" strings.
// Private parts of the HUD are reached through NativeHudProbe.
class HudTest : public test::HudFixture {};

TEST_F(HudTest, LandscapePlacesTheProfileThePinAndThreePills) {
  auto hud = build(R"({"name": "Ana", "level": 7, "diamonds": 9})");
  // The scale is pixels per design unit, about 1.387 here. The sizes below are in pixels, so the
  // 172 wide profile is about 124 units.
  EXPECT_FLOAT_EQ(hud->unit, 1280.0f / 923.0f);
  const auto& profile = params(*NativeHudProbe::profileFrame(*hud));
  EXPECT_EQ(profile.leftMargin, 36);
  EXPECT_EQ(profile.topMargin, 14);
  EXPECT_EQ(profile.width, 172);
  EXPECT_EQ(profile.height, 75);
  // The 20 units come off before the conversion, so the pin keeps its distance above the hotbar at
  // each scale and the result is rounded once.
  EXPECT_EQ(params(*NativeHudProbe::pinLabel(*hud)).topMargin,
            hud->px(hud->geometry.hotbar.y - 20));
  EXPECT_EQ(NativeHudProbe::pillRow(*hud)->getChildCount(), 3);
  EXPECT_EQ(NativeHudProbe::pingPill(*hud)->getTag().toString(), "hud.ping");
  // The player does have 9 diamonds, but the world document has no campfires, and it is the world
  // that decides whether this pill exists. The pointer stays null, so code that uses the pill has
  // to check it.
  EXPECT_EQ(NativeHudProbe::diamondsPill(*hud), nullptr);
  EXPECT_EQ(NativeHudProbe::nameLabel(*hud)->text.toString(), "Ana");
  // The name has its own label, so the level text is formatted with an empty name. The trim drops
  // blanks this may leave at the ends of the translated pattern.
  EXPECT_EQ(NativeHudProbe::levelLabel(*hud)->text.toString(),
            droid::jstr::trim(activity->t("hud.profile_name", "7", "")));
}

TEST_F(HudTest, CampfiresAddTheDiamondsPill) {
  // An empty list is enough: the pill depends on the key being there, not on any campfire. It is
  // set before build because the pill is checked with no update in between.
  activity->worldDocument = parse(R"({"campfires": []})");
  auto hud = build(R"({"diamonds": 1234})");
  ASSERT_NE(NativeHudProbe::diamondsPill(*hud), nullptr);
  EXPECT_EQ(NativeHudProbe::pillRow(*hud)->getChildCount(), 4);
  // The expected text goes through the same number formatter, since digit grouping differs by
  // language.
  EXPECT_EQ(NativeHudProbe::diamondsPill(*hud)->text.toString(), activity->i18n->integer(1234));
  EXPECT_NE(NativeHudProbe::diamondsPill(*hud)->drawableLeft, nullptr);
}

TEST_F(HudTest, PinnedNoticeFollowsTheLanguage) {
  activity->changeLanguage("pt-BR");
  auto hud = build(R"({"genesisPin": {"pt": "Olá"}})");
  // Visibility is compared by number throughout: 0 is visible, 8 is gone and takes no room. The
  // notice has only a "pt" text, and pt-BR finds it.
  EXPECT_EQ(NativeHudProbe::pinLabel(*hud)->getVisibility(), 0);
  EXPECT_EQ(NativeHudProbe::pinLabel(*hud)->text.toString(), "Olá");
  activity->changeLanguage("en");
  // The snapshot is the same one as before. Only the language changed, so the update must choose
  // the notice text afresh, and with no English text the pin goes away.
  hud->update(activity->snapshot);
  EXPECT_EQ(NativeHudProbe::pinLabel(*hud)->getVisibility(), 8);
}

TEST_F(HudTest, MetersAndTheirTexts) {
  auto hud = build("{}");
  // A missing number reads as 0 in the texts and fills its bar.
  struct Case {
    const char* player;
    // The start of the health text. Health above zero but below one reads 1, so 0.4 does not look
    // like death, while 0.6 mana reads 0.
    const char* hp;
    // The bar uses the raw ratio, not the rounded text: 0.4 of 120 fills 0.4 / 120, not 1 / 120.
    // Without a maximum, 0.5 fills half, as if the maximum were 1.
    double hpFill;
    const char* mp;
    // Experience is held to a full bar, so 250 of 200 gives 1. Without nextLevelExp, 50 fills
    // half, as if the level took 100.
    double xpFill;
  } cases[] = {
      {R"({"hp": 0.4, "maxHp": 120, "mp": 0.6, "maxMp": 50})", "1", 0.4 / 120, "0", 1},
      {R"({"hp": 0.5})", "1", 0.5, "0", 1},
      {R"({"mp": 3})", "0", 1, "3", 1},
      {R"({"exp": 250, "nextLevelExp": 200})", "0", 1, "0", 1},
      {R"({"exp": 50})", "0", 1, "0", 0.5},
      // Past the meters' range: no negative health, nine digits at most.
      {R"({"hp": -1e30, "maxHp": 1e300})", "0", 0, "0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    // One HUD serves all the cases, so a field missing from this player must fall back to its
    // default and not keep the previous case's value.
    refresh(*hud, c.player);
    // rfind with position 0 is a starts-with test, as the maximum follows in the same text. It
    // would also accept 12 for 1, so whole texts are compared after the loop.
    EXPECT_EQ(NativeHudProbe::hpText(*hud)->text.toString().rfind(
                  activity->i18n->integer(std::stoll(c.hp)), 0),
              0u);
    EXPECT_DOUBLE_EQ(NativeHudProbe::hpMeter(*hud)->value, c.hpFill);
    EXPECT_EQ(NativeHudProbe::mpText(*hud)->text.toString().rfind(c.mp, 0), 0u);
    EXPECT_DOUBLE_EQ(NativeHudProbe::xpMeter(*hud)->value, c.xpFill);
  }
  refresh(*hud, R"({"hp": -1e30, "maxHp": 1e300})");
  // Both ends are limited here: health of -1e30 reads 0 and a maximum of 1e300 reads 999999999.
  EXPECT_EQ(NativeHudProbe::hpText(*hud)->text.toString(),
            activity->t("hud.meter", "0", activity->i18n->integer(999999999)));
  refresh(*hud, R"({"hp": 0.4, "maxHp": 120})");
  EXPECT_EQ(NativeHudProbe::hpText(*hud)->text.toString(), activity->t("hud.meter", "1", "120"));
  refresh(*hud, R"({"exp": 250, "nextLevelExp": 200})");
  // The spoken percentage is not limited as the bar is: 250 / 200 is said as 125 percent while the
  // bar stands at 1.
  EXPECT_EQ(NativeHudProbe::xpMeter(*hud)->contentDescription, activity->t("hud.percent", 125.0));
  EXPECT_EQ(NativeHudProbe::profileFrame(*hud)->contentDescription,
            activity->t("hud.open_profile") + " · XP " + activity->t("hud.percent", 125.0));
  // No experience: the text says 0, the bar is full by the fraction rule.
  refresh(*hud, "{}");
  EXPECT_EQ(NativeHudProbe::xpMeter(*hud)->contentDescription, activity->t("hud.percent", 0.0));
  EXPECT_DOUBLE_EQ(NativeHudProbe::xpMeter(*hud)->value, 1);
}

TEST_F(HudTest, FrameRateRule) {
  // 119 frames in 2000 ms are 59.5 a second, rounded to 60.
  EXPECT_EQ(NativeHudProbe::framesPerSecond(119, 2000), 60);
  EXPECT_EQ(NativeHudProbe::framesPerSecond(0, 1000), 0);
  // -1 means no rate can be given: no time has passed, or the frame count went backwards. Zero
  // frames over a real interval is a true rate of 0.
  EXPECT_EQ(NativeHudProbe::framesPerSecond(10, 0), -1);
  EXPECT_EQ(NativeHudProbe::framesPerSecond(-1, 1000), -1);
}

TEST_F(HudTest, FrameRatePillSamplesTheWorldView) {
  auto hud = build("{}");
  const std::string dash = "\u2014 FPS";
  // No frame source is set yet, so there is nothing to sample and the pill shows the dash.
  NativeHudProbe::updateFps(*hud, 1000);
  EXPECT_EQ(NativeHudProbe::fpsPill(*hud)->text.toString(), dash);
  std::atomic<bool> paused{false};
  std::atomic<unsigned long long> frames{100};
  int view = 0;
  // The lambda captures by reference, so later writes to paused and frames reach the next
  // updateFps without setting the source again.
  hud->frameSource = [&] { return NativeHud::FrameSource{&view, &paused, &frames}; };
  NativeHudProbe::updateFps(*hud, 2000);
  EXPECT_EQ(NativeHudProbe::fpsPill(*hud)->text.toString(), dash);  // the first sample
  frames = 160;
  // 60 more frames than the sample taken at 2000, over 1000 ms, give 60 FPS. Times are passed in,
  // so the test does not wait on a clock.
  NativeHudProbe::updateFps(*hud, 3000);
  EXPECT_EQ(NativeHudProbe::fpsPill(*hud)->text.toString(), "60 FPS");
  EXPECT_EQ(NativeHudProbe::fpsPill(*hud)->contentDescription, "60 FPS");
  paused = true;
  NativeHudProbe::updateFps(*hud, 4000);
  EXPECT_EQ(NativeHudProbe::fpsPill(*hud)->text.toString(), dash);
  paused = false;
  frames = 200;
  // The count is 40 above the last one rated. A dash instead of a rate shows that the pause
  // dropped the old sample and that this call only takes a new first one.
  NativeHudProbe::updateFps(*hud, 5000);
  EXPECT_EQ(NativeHudProbe::fpsPill(*hud)->text.toString(), dash);  // measuring again
}

TEST_F(HudTest, PingPillWithoutAConnectionReconnects) {
  auto hud = build("{}");
  EXPECT_EQ(NativeHudProbe::pingPill(*hud)->text.toString(),
            activity->t("main.connection.reconnecting"));
  // The literal is unsigned and too large for an int, while the view returns its colour as a
  // signed int, hence the cast.
  EXPECT_EQ(NativeHudProbe::pingPill(*hud)->getCurrentTextColor(), static_cast<int>(0xFFFFB39Cu));
  EXPECT_EQ(NativeHudProbe::pingPill(*hud)->drawableLeft, nullptr);
  EXPECT_EQ(NativeHudProbe::pingPill(*hud)->contentDescription,
            NativeHudProbe::pingPill(*hud)->text.toString());
}

// The pills read whole, at the smallest size or larger, at every window size
// and in every language, with their widest read-outs: a round trip of three
// figures or the reconnecting notice, a frame rate of two or three and a
// count of diamonds; the row keeps clear of the status icons beside it.
TEST_F(HudTest, ThePillsReadWholeAtEverySize) {
  // Campfires bring in the fourth pill, so the row is tested at its fullest.
  activity->worldDocument = parse(R"({"campfires": []})");
  // Misfits are gathered over all sizes, languages and readings and reported together, so one run
  // shows every combination that fails.
  std::vector<std::string> found;
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{
           {1280, 720}, {1920, 1080}, {720, 1280}, {1024, 640}, {800, 600}}) {
    for (const char* code : I18n::CODES) {
      // The language is switched before the HUD is built, so each HUD is made with that language's
      // texts from the start.
      activity->changeLanguage(code);
      auto hud = build(R"({"diamonds": 99999})", w, h);
      for (const std::string& ping :
           {std::string("999 ms"), activity->t("main.connection.reconnecting")}) {
        for (const char* fps : {"60 FPS", "144 FPS"}) {
          // The readings are put straight into the pills, so the widest texts can be tried without
          // a connection or a running world view.
          NativeHudProbe::showReading(*NativeHudProbe::pingPill(*hud), ping);
          NativeHudProbe::showReading(*NativeHudProbe::fpsPill(*hud), fps);
          // The test runs the layout pass by hand. Without it the views would have no sizes and
          // there would be nothing to check.
          hud->measure(droid::MeasureSpec::makeMeasureSpec(w, droid::MeasureSpec::EXACTLY),
                       droid::MeasureSpec::makeMeasureSpec(h, droid::MeasureSpec::EXACTLY));
          hud->layout(0, 0, w, h);
          const std::string where = std::string(code) + " " + std::to_string(w) + "x" +
                                    std::to_string(h) + " " + ping + " | " + fps + ": ";
          droid::View* row = NativeHudProbe::pillRow(*hud).get();
          for (const test::Misfit& m : test::misfits(row, 9.0f, 2.0f, nullptr, {w, h, 11.0f})) {
            found.push_back(where + "\"" + m.text + "\" " + m.what);
          }
          // The row's right edge may touch the left margin of the status icons but not pass it.
          if (row->getRight() > params(*NativeHudProbe::statusRow(*hud)).leftMargin) {
            found.push_back(where + "the row reaches the status icons");
          }
        }
      }
    }
  }
  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

// A new reading that fits its pill lays out the pill alone: the HUD is not
// measured again once a second for the frame rate. One wider than the pill
// widens it, and it reads whole.
TEST_F(HudTest, ANewReadingLaysOutOnlyItsPill) {
  auto hud = build("{}");
  const auto layOut = [&] {
    hud->measure(droid::MeasureSpec::makeMeasureSpec(1280, droid::MeasureSpec::EXACTLY),
                 droid::MeasureSpec::makeMeasureSpec(720, droid::MeasureSpec::EXACTLY));
    hud->layout(0, 0, 1280, 720);
  };
  droid::TextView& fps = *NativeHudProbe::fpsPill(*hud);
  droid::TextView& ping = *NativeHudProbe::pingPill(*hud);
  // The widest usual readings go in before the first layout, so the pills take their width from
  // them and the shorter ones below have room.
  NativeHudProbe::showReading(fps, "144 FPS");
  NativeHudProbe::showReading(ping, "120 ms");
  layOut();
  const int fpsWidth = fps.getWidth(), pingWidth = ping.getWidth();
  for (const char* reading : {"60 FPS", "59 FPS", "1 FPS", "144 FPS", "\u2014 FPS"}) {
    NativeHudProbe::showReading(fps, reading);
    // A layout request climbs from a view to its parents, so a HUD with no request shows that the
    // change stayed inside the pill.
    EXPECT_FALSE(hud->isLayoutRequested()) << reading;
    EXPECT_EQ(fps.text.toString(), reading);
  }
  for (const char* reading : {"8 ms", "97 ms", "120 ms"}) {
    NativeHudProbe::showReading(ping, reading);
    EXPECT_FALSE(hud->isLayoutRequested()) << reading;
  }
  layOut();
  // The pill now holds the dash, yet a full layout keeps the width it got for "144 FPS". The row
  // therefore does not shift as readings change length.
  EXPECT_EQ(fps.getWidth(), fpsWidth);
  EXPECT_EQ(ping.getWidth(), pingWidth);

  // Wider than the pill: the HUD lays out again and the pill holds it whole.
  NativeHudProbe::showReading(ping, "123456789 ms");
  EXPECT_TRUE(hud->isLayoutRequested());
  layOut();
  const int wide = ping.getWidth();
  EXPECT_GT(wide, pingWidth);
  // The next line reads through this pointer, so the test stops here if the pill has no text
  // layout. An ellipsis count of 0 means that no character was cut.
  ASSERT_TRUE(ping.layout);
  EXPECT_EQ(ping.layout->getEllipsisCount(0), 0);
  // A reading of another kind (the connection lost or back) sizes the pill
  // to it again.
  NativeHudProbe::showReading(ping, "9 ms", true);
  EXPECT_TRUE(hud->isLayoutRequested());
  layOut();
  EXPECT_LT(ping.getWidth(), wide);
}

TEST(NativeHudRules, RoundTripText) {
  // Halves round up: 12.5 gives 13, while 12.49 gives 12.
  EXPECT_EQ(NativeHudProbe::roundTrip(12.5), "13 ms");
  EXPECT_EQ(NativeHudProbe::roundTrip(12.49), "12 ms");
  EXPECT_EQ(NativeHudProbe::roundTrip(0), "0 ms");
  EXPECT_EQ(NativeHudProbe::roundTrip(std::nan("")), "\u2014");
  EXPECT_EQ(NativeHudProbe::roundTrip(INFINITY), "\u2014");
  // A finite value too large for a 64-bit integer stops at the largest one, whereas NaN and
  // infinity have no number to show and give the dash.
  EXPECT_EQ(NativeHudProbe::roundTrip(1e300), "9223372036854775807 ms");
}

TEST_F(HudTest, ChatBadge) {
  auto hud = build("{}");
  struct Case {
    int count;
    int visibility;
    const char* text;
  } cases[] = {{0, 8, "0"}, {-2, 8, "-2"}, {9, 0, "9"}, {10, 0, "9+"}, {250, 0, "9+"}};
  for (const Case& c : cases) {
    hud->setChatUnread(c.count);
    EXPECT_EQ(NativeHudProbe::chatBadge(*hud)->getVisibility(), c.visibility) << c.count;
    // At zero or below the badge is gone, so its text is left unchecked. The description is
    // checked for every count.
    if (c.count > 0) {
      // 9 is the last count shown as it is; from 10 on the badge reads "9+". The description still
      // gives the full number, such as 250.
      EXPECT_EQ(NativeHudProbe::chatBadge(*hud)->text.toString(), c.text);
    }
    EXPECT_EQ(NativeHudProbe::chatBadge(*hud)->contentDescription,
              activity->t("hud.chat_unread", activity->i18n->integer(c.count)));
  }
  // The same count again in another language is said in that one.
  const std::string before = NativeHudProbe::chatBadge(*hud)->contentDescription;
  // This picks a language other than the current one, whichever that is. The loop ended on 250, so
  // the call below repeats the count and only the language differs.
  activity->i18n->setLanguage(activity->i18n->code() == "en" ? "es" : "en");
  hud->setChatUnread(250);
  EXPECT_NE(NativeHudProbe::chatBadge(*hud)->contentDescription, before);
  EXPECT_EQ(NativeHudProbe::chatBadge(*hud)->contentDescription,
            activity->t("hud.chat_unread", activity->i18n->integer(250)));
}

TEST_F(HudTest, AttackFaceFollowsTheTargetKindAndLoadsOncePerChange) {
  auto hud = build("{}");
  droid::JSONObject target{nullptr};
  // The target lookup is replaced by one that returns the local variable, so each step assigns
  // target and then calls update to make the HUD look again.
  NativeHudProbe::targetOf(*hud) = [&](const droid::JSONObject&, const std::string&) {
    return target;
  };
  const auto plain = NativeHudProbe::attackButton(*hud)->getBackground();
  target = parse(R"({"kind": "player"})");
  hud->update(activity->snapshot);
  EXPECT_TRUE(NativeHudProbe::cancelMode(*hud));
  EXPECT_EQ(NativeHudProbe::attackButton(*hud)->contentDescription,
            activity->t("hud.cancel_attack"));
  const auto cancel = NativeHudProbe::attackButton(*hud)->getBackground();
  EXPECT_NE(cancel, plain);
  target = parse(R"({"kind": "gvg"})");
  hud->update(activity->snapshot);
  // A gvg target calls for the same cancel face as a player target. The very same drawable must
  // still be there, which shows that it was not loaded again.
  EXPECT_EQ(NativeHudProbe::attackButton(*hud)->getBackground(), cancel);
  target = droid::JSONObject(nullptr);
  hud->update(activity->snapshot);
  EXPECT_FALSE(NativeHudProbe::cancelMode(*hud));
  EXPECT_EQ(NativeHudProbe::attackButton(*hud)->contentDescription,
            activity->t("hud.basic_attack"));
}

TEST_F(HudTest, ProfileClickSendsSkinsOnlyWithCollections) {
  auto hud = build("{}");
  NativeHudProbe::profileFrame(*hud)->performClick();
  EXPECT_TRUE(sent.empty());
  // An empty object is enough; the presence of the key makes the click send its message.
  refresh(*hud, R"({"collectionAttributes": {}})");
  NativeHudProbe::profileFrame(*hud)->performClick();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], "profileSkins {}");
  // True means that the long press was handled, so it does not go on to count as a click.
  EXPECT_TRUE(NativeHudProbe::profileFrame(*hud)->performLongClick());
}

TEST_F(HudTest, TogglesAndShortcutRow) {
  auto hud = build("{}");
  EXPECT_EQ(NativeHudProbe::followToggle(*hud)->contentDescription, activity->t("hud.follow.off"));
  const int builds = NativeHudProbe::faceBuilds(*hud);
  refresh(*hud, R"({"pvp": false})");
  // A missing pvp already counted as false, so this refresh changes nothing.
  EXPECT_EQ(NativeHudProbe::faceBuilds(*hud), builds);  // the same values build nothing
  refresh(*hud, R"({"pvp": true})");
  // Exactly one more build: the PvP toggle gets a new face and the follow toggle keeps its own.
  EXPECT_EQ(NativeHudProbe::faceBuilds(*hud), builds + 1);
  EXPECT_EQ(NativeHudProbe::pvpToggle(*hud)->contentDescription, activity->t("hud.pvp.on"));
  NativeHudProbe::followToggle(*hud)->performClick();
  ASSERT_FALSE(sent.empty());
  // The message carries the state asked for, not the current one: following was off, so the click
  // sends true.
  EXPECT_EQ(sent.back(), R"(chaseMode {"enabled":true})");

  // A first visit hides the shortcut row.
  EXPECT_TRUE(NativeHudProbe::shortcutsHidden(*hud));
  EXPECT_EQ(NativeHudProbe::mailButton(*hud)->getVisibility(), 8);
  EXPECT_EQ(NativeHudProbe::shortcutsToggle(*hud)->contentDescription,
            activity->t("hud.shortcuts.show"));
  NativeHudProbe::shortcutsToggle(*hud)->performClick();
  for (const auto& view : NativeHudProbe::shortcutButtons(*hud))
    EXPECT_EQ(view->getVisibility(), 0);
  EXPECT_TRUE(NativeHudProbe::shortcutsToggle(*hud)->isActivated());
  const std::string key =
      "character." + activity->account + "." + activity->characterId + ".minimap.shortcutsHidden";
  // The fallback passed here is true, so false can only come from a value that the click stored.
  // The key holds account and character, so each character keeps its own choice.
  EXPECT_FALSE(activity->preferences->getBoolean(key, true));
  // A new HUD reads the stored flag.
  auto next = build("{}");
  EXPECT_FALSE(NativeHudProbe::shortcutsHidden(*next));
}

TEST_F(HudTest, TogglesShowTheRoundActionFace) {
  auto hud = build(R"({"pvp": true})");
  for (const auto& toggle : {NativeHudProbe::followToggle(*hud), NativeHudProbe::pvpToggle(*hud)}) {
    // No layout pass has run, so the size comes from the layout parameters and not from the view.
    // The face must be wider than high for the field to show beside the disc.
    const int w = params(*toggle).width, h = params(*toggle).height;
    ASSERT_GT(w, h);
    auto drawn = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
    droid::Canvas canvas(drawn);
    // A drawable paints within its bounds, so they are set to the whole bitmap before drawing.
    toggle->getBackground()->setBounds(0, 0, w, h);
    toggle->getBackground()->draw(canvas);
    // A gold rim around a dark field; the art is a disc of 0.92 x the
    // height in the middle, so the field shows beside it.
    EXPECT_EQ(static_cast<uint32_t>(drawn->getPixel(0, h / 2)), 0xFFDC9141u);
    // Four pixels in from either side is past the rim and still short of the disc. The centre
    // pixel must differ from the field, which shows that the art was drawn.
    EXPECT_EQ(static_cast<uint32_t>(drawn->getPixel(4, h / 2)), 0xFF301A2Bu);
    EXPECT_EQ(static_cast<uint32_t>(drawn->getPixel(w - 5, h / 2)), 0xFF301A2Bu);
    EXPECT_NE(static_cast<uint32_t>(drawn->getPixel(w / 2, h / 2)), 0xFF301A2Bu);
    // The view itself does not cut the face to an oval.
    EXPECT_FALSE(toggle->clipToOutline);
  }
}

TEST_F(HudTest, PortraitMovesTheHotbarUp) {
  auto hud = build("{}", 720, 1280);
  EXPECT_TRUE(hud->geometry.portrait);
  // The distance is in design units, not pixels: the hotbar's top lies 61 units above the bottom
  // edge.
  EXPECT_FLOAT_EQ(hud->geometry.height - hud->geometry.hotbar.y, 61);
}

// The battle list is placed after the party list took the same state, so it
// stands right of a party that this state forms; a spectator's state leaves
// it where it was.
TEST_F(HudTest, TheBattleListFollowsThePartyListOfTheSameState) {
  auto hud = build(R"({"id": "c1", "name": "Ana"})");
  const NativeBattleList& list = *hud->battleList;
  EXPECT_EQ(list.getParent(), hud->content.get());
  EXPECT_EQ(list.getVisibility(), droid::View::VISIBLE);
  // Without a party the list stands 25 units from the left.
  EXPECT_EQ(params(list).leftMargin, hud->px(25));
  EXPECT_EQ(params(list).topMargin, hud->px(87));
  droid::JSONObject party(R"({"player": {"id": "c1", "name": "Ana"}, "partyStatus": {
      "members": [{"id": "c1", "name": "Ana", "leader": true, "eligible": true},
                  {"id": "p-bruna", "name": "Bruna", "leader": false, "eligible": true}],
      "shared": {"active": false}}})");
  hud->update(party);
  // The party list must be showing, or the shift checked next would prove nothing. Two members
  // move the battle list from 25 to 127 units.
  ASSERT_EQ(NativeHudProbe::partyList(*hud)->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(params(list).leftMargin, hud->px(127));
  // This state has no party either, yet the list stays at 127. The player's gvg entry with side -1
  // marks the spectator, and the list is not placed anew for one.
  hud->update(droid::JSONObject(R"({"player": {"id": "c1", "gvg": {"id": "w1", "side": -1}}})"));
  EXPECT_EQ(params(list).leftMargin, hud->px(127));
  // An ordinary player without a party does move the list back to 25, so it was the spectator's
  // state that held it in place.
  refresh(*hud, R"({"id": "c1", "name": "Ana"})");
  EXPECT_EQ(params(list).leftMargin, hud->px(25));
}

}  // namespace
}  // namespace orvek
