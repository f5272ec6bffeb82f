// The guild-war overlay on the real activity's HUD: what a war record does
// to it (redraws, fresh changes, the control layer, the cave fade, the rank
// badge), its text helpers, the panels' offsets and its touches.

#include "game/hud/GuildHud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/diag/FailureLog.h"
#include "game/hud/HudArt.h"
#include "game/hud/NativeBattleList.h"
#include "game/hud/NativeBossBar.h"
#include "game/hud/NativeHudTargetCard.h"
#include "game/hud/NativeMinimap.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/native_hud_probe.h"
#include "game/support/hostile.h"

namespace orvek {
namespace {

const char* kWar = R"({"id": "w1", "side": 0, "phase": "battle", "x": 0, "y": 0, "width": 24,
    "height": 24, "left": 125, "teams": [{"name": "Lobos", "score": 3}, {"name": "Corvos"}]})";

class GuildHudTest : public test::HudFixture {
 protected:
  // A player object on (x, y) holding the record.
  static droid::JSONObject player(const droid::JSONObject& war, int x = 5, int y = 6) {
    droid::JSONObject p = Json::obj("x", x, "y", y);
    if (war) p.put("gvg", war);
    return p;
  }
  static droid::JSONObject war(const std::string& changes = "{}") {
    droid::JSONObject record(kWar);
    Json::merge(record, droid::JSONObject(changes));
    return record;
  }
  // The HUD shown on the host.
  std::shared_ptr<NativeHud> shown(int w = 1280, int h = 720) {
    host->setSurfaceSize(w, h, 1.0f);
    auto hud = build("{}", w, h);
    host_ = std::make_shared<droid::FrameLayout>(activity.get());
    activity->setContentView(host_);
    host_->addView(hud, droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT);
    frame();
    return hud;
  }
  std::shared_ptr<droid::FrameLayout> host_;
  // A down and an up at (x, y) in HUD units; what the up returned.
  static bool tap(GuildHud& g, float x, float y) {
    g.touch(x, y, false);
    return g.touch(x, y, true);
  }
};

TEST_F(GuildHudTest, ALongTextKeepsToItsLine) {
  droid::Paint paint;
  const std::string ellipsis = "\u2026";
  const struct {
    const char* what;
    std::string text;
    float size;
    bool cut;
  } cases[] = {
      {"fits", "Lobos", 14, false},
      {"shrinks", "Lobos da Serra Alta", 14, false},
      {"a team name of 2,000 units", std::string(2000, 'W'), 14, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shown = GuildHud::fitted(paint, c.text, c.size, 120);
    EXPECT_LE(paint.measureText(shown), 120.0f);
    EXPECT_GE(paint.getTextSize(), c.size / 2);
    EXPECT_EQ(shown != c.text, c.cut);
    if (c.cut) {
      EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
    }
  }
}

// A team's score, towers and kills as the panels draw them: never past nine
// digits nor below 0, whatever the record holds.
TEST_F(GuildHudTest, TheWarsCountsAreDrawnInRange) {
  const struct {
    const char* value;
    const char* shown;
  } cases[] = {{"3", "3"},
               {"999999999", "999999999"},
               {"1000000000", "999999999"},
               {"9223372036854775807", "999999999"},
               {"-1", "0"},
               {"-9223372036854775808", "0"},
               {"1e300", "999999999"},
               {"\"x\"", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const droid::JSONObject team(std::string(R"({"score": )") + c.value + "}");
    EXPECT_EQ(GuildHud::count(team, "score"), c.shown);
  }
  EXPECT_EQ(GuildHud::count(droid::JSONObject(nullptr), "score"), "0");
}

TEST_F(GuildHudTest, RecordsRedrawOnlyWhenTheyChangeAndFreshChangesReset) {
  auto hud = shown();
  GuildHud& g = *NativeHudProbe::guildHud(*hud);
  EXPECT_EQ(g.getVisibility(), droid::View::GONE);
  const droid::JSONObject record = war();
  g.accept(player(record));
  EXPECT_EQ(g.getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(NativeHudProbe::minimap(*hud)->getVisibility(), droid::View::GONE);
  EXPECT_EQ(NativeHudProbe::mapToggle(*hud)->getVisibility(), droid::View::GONE);
  EXPECT_NE(g.strip, nullptr);
  EXPECT_EQ(g.artDecodes, 1);
  const int redraws = g.redraws;

  // The same record object on the same cell: nothing to draw.
  g.accept(player(record));
  EXPECT_EQ(g.redraws, redraws);
  // One cell further: a redraw, but no reset.
  g.bigMap = true;
  g.pingKind = 3;
  g.accept(player(record, 6, 6));
  EXPECT_EQ(g.redraws, redraws + 1);
  EXPECT_TRUE(g.bigMap);
  EXPECT_EQ(g.pingKind, 3);

  // A new war without a record-less snapshot between: fresh, no new decode.
  g.setPanels(true, true);
  g.accept(player(war(R"({"id": "w2"})"), 6, 6));
  EXPECT_FALSE(g.bigMap);
  EXPECT_EQ(g.pingKind, 0);
  EXPECT_FALSE(g.panelsOpen);
  EXPECT_FALSE(g.treasuryOpen);
  EXPECT_EQ(g.artDecodes, 1);

  // Watching hides the control layer (kept in layout); playing shows it.
  g.accept(player(war(R"({"id": "w2", "side": -1})")));
  EXPECT_EQ(hud->content->getVisibility(), droid::View::INVISIBLE);
  g.bigMap = true;
  g.accept(player(war(R"({"id": "w2", "side": 0})")));
  EXPECT_EQ(hud->content->getVisibility(), droid::View::VISIBLE);
  EXPECT_FALSE(g.bigMap);

  // The war ends: everything comes back.
  g.accept(player(droid::JSONObject(nullptr)));
  EXPECT_EQ(g.getVisibility(), droid::View::GONE);
  EXPECT_EQ(NativeHudProbe::minimap(*hud)->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(NativeHudProbe::mapToggle(*hud)->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(g.strip, nullptr);
  EXPECT_FALSE(g.war);
}

TEST_F(GuildHudTest, TheCaveFade) {
  auto hud = shown();
  GuildHud& g = *NativeHudProbe::guildHud(*hud);
  g.accept(player(war(R"({"side": -1, "inCave": false})")));

  // The cave flips while the screen is black: it clears.
  g.beginFade(GuildHud::Fade::Hold);
  g.accept(player(war(R"({"side": -1, "inCave": true})")));
  EXPECT_EQ(g.fade, GuildHud::Fade::In);
  advance(220);
  EXPECT_EQ(g.fade, GuildHud::Fade::None);
  // Flipping outside Hold changes no fade.
  g.accept(player(war(R"({"side": -1, "inCave": false})")));
  EXPECT_EQ(g.fade, GuildHud::Fade::None);

  // No connection when the cave is due: 180 ms out, then in at once.
  g.beginFade(GuildHud::Fade::Out);
  for (int i = 0; i < 11; ++i) advance(16);
  EXPECT_EQ(g.fade, GuildHud::Fade::Out);
  advance(16);
  EXPECT_EQ(g.fade, GuildHud::Fade::In);
  for (int i = 0; i < 14; ++i) advance(16);
  EXPECT_EQ(g.fade, GuildHud::Fade::None);

  // A Hold that no answer ends clears after 3 s.
  g.beginFade(GuildHud::Fade::Hold);
  advance(2999);
  EXPECT_EQ(g.fade, GuildHud::Fade::Hold);
  advance(1);
  EXPECT_EQ(g.fade, GuildHud::Fade::In);

  // A fade step queued for an overlay that is gone runs nothing.
  g.beginFade(GuildHud::Fade::Out);
  host_->removeView(hud.get());
  EXPECT_EQ(NativeHudProbe::guildHud(*hud)->fade, GuildHud::Fade::None);
  hud.reset();
  advance(500);
}

TEST_F(GuildHudTest, TheRankBadgeShowsRanksOneToFifteen) {
  auto hud = build("{}");
  GuildHud& g = *NativeHudProbe::guildHud(*hud);
  auto ranked = [](long long rank) { return Json::obj("warStyle", Json::obj("rank", rank)); };
  g.accept(ranked(3));
  ASSERT_EQ(g.rankBadge->getVisibility(), droid::View::VISIBLE);
  const auto expected = HudArt::crop(activity.get(), HudArt::kWarSheet, 672, 2688, 96, 96);
  auto* drawable = dynamic_cast<droid::BitmapDrawable*>(g.rankBadge->getDrawable().get());
  ASSERT_NE(drawable, nullptr);
  const auto shown = drawable->getBitmap();
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->getWidth(), 96);
  for (int y = 0; y < 96; y += 7) {
    for (int x = 0; x < 96; x += 7) ASSERT_EQ(shown->getPixel(x, y), expected->getPixel(x, y));
  }
  // Rank 0, and ranks the sheet has no badge for, hide it without a failure
  // of the update.
  for (const long long rank : {0LL, 16LL, 17LL, -2LL}) {
    g.accept(ranked(15));
    g.accept(ranked(rank));
    EXPECT_EQ(g.rankBadge->getVisibility(), droid::View::GONE) << rank;
    EXPECT_EQ(g.rank, 0) << rank;
  }
}

// Values outside what the overlay knows draw neutral: an unknown phase as
// its own text (logged once), a ping kind past the five without a label, a
// castle of a third side without an emblem, a boss of no "maxHp", a war area
// of no size and a short "teams" list; nothing fails.
TEST_F(GuildHudTest, OddRecordsDrawNeutralAndLogOnce) {
  auto hud = build("{}");
  GuildHud& g = *NativeHudProbe::guildHud(*hud);
  g.accept(player(war(R"({"phase": "overtime", "teams": [], "side": 1, "left": -5, "bossIn": -3,
      "boss": {"x": 1, "y": 1, "hp": 5, "maxHp": 0},
      "structures": [{"kind": "castle", "side": 5, "x": 2, "y": 2}],
      "pings": [{"x": 3, "y": 3, "kind": 7}]})")));
  g.setPanels(true, true);
  auto canvas = std::make_shared<droid::Canvas>(
      droid::Bitmap::createBitmap(1280, 720, droid::Bitmap::ARGB_8888));
  for (const bool big : {false, true, true}) {
    g.bigMap = big;
    g.onDraw(*canvas);
  }
  g.accept(player(war(R"({"width": 0, "height": 0, "id": "w3"})")));
  g.bigMap = true;
  g.onDraw(*canvas);
  g.accept(player(war(R"({"phase": "result", "teams": [], "side": 3, "winner": 1,
      "highlights": ["a", "b", "c", "d", "e", "f", "g", "h", "i"]})")));
  g.onDraw(*canvas);

  std::vector<std::string> logged;
  waitFor(
      [&] {
        logged.clear();
        for (const auto& entry :
             FailureLog::read(droid::File(activity->getFilesDir(), FailureLog::FILE))) {
          const std::string text = entry.toString();
          if (text.find("Unknown war value") != std::string::npos) logged.push_back(text);
        }
        return logged.size() >= 2;
      },
      3000);
  ASSERT_EQ(logged.size(), 2u) << ::testing::PrintToString(logged);
  EXPECT_NE(logged[0].find("phase overtime"), std::string::npos) << logged[0];
  EXPECT_NE(logged[1].find("ping kind 7"), std::string::npos) << logged[1];
}

TEST_F(GuildHudTest, TheBigMapAndTheOutlinesAreDrawnOnceWhileTheyStayTheSame) {
  auto hud = build("{}");
  GuildHud& g = *NativeHudProbe::guildHud(*hud);
  g.accept(player(war(R"({"players": [{"side": 0, "x": 3, "y": 4}, {"side": 1, "x": 9, "y": 2}],
      "pings": [{"x": 5, "y": 5, "kind": 1}]})")));
  ASSERT_NE(g.mapArt, nullptr);
  g.setPanels(true, true);
  g.bigMap = true;
  auto canvas = std::make_shared<droid::Canvas>(
      droid::Bitmap::createBitmap(1280, 720, droid::Bitmap::ARGB_8888));
  g.onDraw(*canvas);
  EXPECT_EQ(g.bigMapArt.builds, 1);
  const int stamps = g.stamps.builds;
  EXPECT_GT(stamps, 0);
  g.onDraw(*canvas);
  EXPECT_EQ(g.bigMapArt.builds, 1);
  EXPECT_EQ(g.stamps.builds, stamps);
  // A new clock text is stroked anew; the map is not scaled again.
  g.accept(player(war(R"({"left": 124, "players": [{"side": 0, "x": 3, "y": 4},
      {"side": 1, "x": 9, "y": 2}], "pings": [{"x": 5, "y": 5, "kind": 1}]})")));
  g.onDraw(*canvas);
  EXPECT_EQ(g.bigMapArt.builds, 1);
  EXPECT_EQ(g.stamps.builds, stamps + 1);
  // Closed and opened again, the map is scaled anew.
  g.bigMap = false;
  g.onDraw(*canvas);
  g.bigMap = true;
  g.onDraw(*canvas);
  EXPECT_EQ(g.bigMapArt.builds, 2);
}

// The big map's veil, box and art come from a kept board, laid down in one
// copy: over any world below and at any fraction of a pixel it leaves the
// pixels of the plain order (the veil, the box, the title and the art drawn
// one after the other), is made again only for another place, and is not
// used under a clip that is no box.
TEST_F(GuildHudTest, TheBigMapsBoardLeavesThePixelsOfThePlainOrder) {
  auto hud = build("{}");
  GuildHud& g = *NativeHudProbe::guildHud(*hud);
  g.accept(player(war(R"({"players": [{"side": 0, "x": 3, "y": 4}, {"side": 1, "x": 9, "y": 2}],
      "pings": [{"x": 5, "y": 23, "kind": 1}, {"x": 0, "y": 0, "kind": 3}]})")));
  ASSERT_NE(g.mapArt, nullptr);
  g.setPanels(true, true);
  g.bigMap = true;
  const int W = 1280, H = 720;
  // A world of changing colours, some of them translucent.
  auto world = [&](int seed) {
    std::vector<int> pixels(static_cast<size_t>(W) * H);
    unsigned v = 2166136261u ^ static_cast<unsigned>(seed);
    for (int& p : pixels) {
      v = v * 1664525u + 1013904223u;
      const unsigned a = (v >> 24) < 64 ? 0x80u : 0xFFu;
      p = static_cast<int>((a << 24) | ((v >> 8) & 0xFFFFFFu));
    }
    auto bitmap = droid::Bitmap::createBitmap(W, H, droid::Bitmap::ARGB_8888);
    bitmap->setPixels(pixels.data(), 0, W, 0, 0, W, H);
    return bitmap;
  };
  auto draw = [&](int seed, float dx, float dy, bool kept, bool boxed = true) {
    NativeHudProbe::boardKept(g) = kept;
    auto bitmap = world(seed);
    droid::Canvas canvas(bitmap);
    if (!boxed) {
      // Whole pixels but the last row's.
      droid::Path clip;
      clip.addRect(droid::RectF(0, 0, W, H - 0.5f), droid::Path::CW);
      canvas.clipPath(clip);
      EXPECT_FALSE(canvas.isClipRect());
    }
    canvas.translate(dx, dy);
    g.onDraw(canvas);
    NativeHudProbe::boardKept(g) = true;
    return bitmap;
  };
  const auto differing = [&](const std::shared_ptr<droid::Bitmap>& a,
                             const std::shared_ptr<droid::Bitmap>& b) {
    int count = 0;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) count += a->getPixel(x, y) != b->getPixel(x, y);
    }
    return count;
  };
  const int boards = g.boards;
  const struct {
    int seed;
    float dx, dy;
    int made;
  } cases[] = {{1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0.5f, 0.25f, 2}, {4, -3.75f, 2.5f, 3}, {5, 0, 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "world " << c.seed << " at " << c.dx << ", " << c.dy);
    // The markers' discs and the outlines are kept from their first frame
    // at a place on: that frame is drawn first.
    draw(c.seed, c.dx, c.dy, false);
    const auto plain = draw(c.seed, c.dx, c.dy, false);
    const auto kept = draw(c.seed, c.dx, c.dy, true);
    EXPECT_EQ(differing(kept, plain), 0);
    EXPECT_EQ(g.boards - boards, c.made);
  }
  // Under a clip of a path the plain order draws.
  const auto plain = draw(6, 0, 0, false, false);
  const auto kept = draw(6, 0, 0, true, false);
  EXPECT_EQ(differing(kept, plain), 0);
  EXPECT_EQ(g.boards - boards, 4);
}

TEST_F(GuildHudTest, TimesAndPanelOffsets) {
  for (const auto& [seconds, text] : std::vector<std::pair<long long, std::string>>{
           {59, "00:59"}, {60, "01:00"}, {125, "02:05"}, {6000, "100:00"}, {-5, "00:00"}}) {
    EXPECT_EQ(GuildHud::time(seconds), text);
  }
  EXPECT_EQ(GuildHud::two(10), "10");
  EXPECT_EQ(GuildHud::two(7), "07");

  for (const auto& [w, h, closed, panels, treasury] :
       {std::tuple{720, 1280, 46.0f, 126.0f, 245.0f},
        std::tuple{1280, 720, 51.0f, 131.0f, 250.0f}}) {
    auto hud = build("{}", w, h);
    GuildHud& g = *NativeHudProbe::guildHud(*hud);
    g.setPanels(true, true);
    EXPECT_EQ(NativeHudProbe::targetCard(*hud)->getTranslationY(), 0.0f) << "no war, no offset";
    g.accept(player(war()));
    g.setPanels(false, true);
    EXPECT_FALSE(g.treasuryOpen);
    EXPECT_EQ(NativeHudProbe::targetCard(*hud)->getTranslationY(),
              static_cast<float>(hud->px(closed)));
    // The open panels hold the card and the bar where they stand.
    g.setPanels(true, false);
    EXPECT_EQ(NativeHudProbe::bossBar(*hud)->getTranslationY(),
              static_cast<float>(hud->px(closed)));
    EXPECT_TRUE(NativeHudProbe::targetHeld(*hud));
    if (w < h) {
      EXPECT_EQ(NativeHudProbe::partyList(*hud)->getTranslationY(),
                static_cast<float>(hud->px(panels)));
    }
    g.setPanels(true, true);
    EXPECT_EQ(NativeHudProbe::targetCard(*hud)->getTranslationY(),
              static_cast<float>(hud->px(closed)));
    if (w < h) {
      EXPECT_EQ(NativeHudProbe::partyList(*hud)->getTranslationY(),
                static_cast<float>(hud->px(treasury)));
    }
  }
}

// The battle list and the boss bar never stand under the war's panel
// column: opened panels and the treasury push the list below and keep the
// bar out of sight in its place (never pushed over the world), and the
// list's fold button then takes its press (the overlay lets it through);
// without a war the list goes back.
TEST_F(GuildHudTest, TheBattleListAndTheBossBarKeepClearOfThePanels) {
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
    SCOPED_TRACE(w);
    auto hud = shown(w, h);
    GuildHud& g = *NativeHudProbe::guildHud(*hud);
    NativeBattleList& list = *hud->battleList;
    list.collapsed = false;
    list.widthChoice = 2;
    list.styles();
    list.xFraction = 0.5f;  // across the middle, under the panel column
    list.position(NativeHudProbe::partyList(*hud).get());
    frame();
    const int before = list.getTop();
    g.accept(player(war()));
    NativeHudProbe::bossBar(*hud)->setVisibility(droid::View::VISIBLE);
    for (const auto& [panels, treasury] :
         {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
      g.setPanels(panels, treasury);
      frame();
      const droid::RectF column = g.column();
      EXPECT_GE(list.getTop(), hud->px(column.bottom)) << panels << treasury;
      frame();
      int bar[2] = {0, 0}, top[2] = {0, 0};
      NativeHudProbe::bossBar(*hud)->getLocationOnScreen(bar);
      hud->getLocationOnScreen(top);
      if (panels) {
        EXPECT_FALSE(NativeHudProbe::bossBar(*hud)->isShown()) << treasury;
      } else {
        EXPECT_TRUE(NativeHudProbe::bossBar(*hud)->isShown());
        EXPECT_GE(bar[1] - top[1], hud->px(column.bottom));
      }
      EXPECT_EQ(bar[1] - top[1], hud->px(hud->geometry.target.y + (w < h ? 46 : 51)))
          << panels << treasury;
      int at[2] = {0, 0}, origin[2] = {0, 0};
      list.foldButton->getLocationOnScreen(at);
      hud->getLocationOnScreen(origin);
      const float x = (static_cast<float>(at[0] - origin[0]) +
                       static_cast<float>(list.foldButton->getWidth()) / 2) /
                      hud->unit;
      const float y = (static_cast<float>(at[1] - origin[1]) +
                       static_cast<float>(list.foldButton->getHeight()) / 2) /
                      hud->unit;
      EXPECT_FALSE(g.touch(x, y, false)) << "the overlay keeps the fold button's press";
      EXPECT_FALSE(g.touch(x, y, true));
    }
    NativeHudProbe::bossBar(*hud)->setVisibility(droid::View::GONE);
    g.accept(player(droid::JSONObject(nullptr)));
    frame();
    EXPECT_EQ(list.getTop(), before);
    EXPECT_FALSE(NativeHudProbe::targetHeld(*hud)) << "back in sight once the war is over";
  }
}

// What the HUD shows covers the world's labels: its controls and bars on
// screen (the boss bar whole, from its title to its bar, and not the empty
// rest of its box below), not what is hidden, and the war's panels as they
// stand.
TEST_F(GuildHudTest, TheHudCoversTheWorldsLabelsUnderWhatItShows) {
  auto hud = shown();
  const auto covered = [&](float x, float y) {
    std::vector<droid::Rect> out;
    hud->labelCover(out);
    int origin[2] = {0, 0};
    hud->getLocationOnScreen(origin);
    const int px = origin[0] + hud->px(x), py = origin[1] + hud->px(y);
    for (const droid::Rect& r : out)
      if (r.contains(px, py)) return true;
    return false;
  };
  const auto& g = hud->geometry;
  const auto middle = [](const NativeHudGeometry::Bounds& b) {
    return std::pair{b.x + b.width / 2, b.y + b.height / 2};
  };
  const auto [profileX, profileY] = middle(g.profile);
  EXPECT_TRUE(covered(profileX, profileY));
  const auto [minimapX, minimapY] = middle(g.minimap);
  EXPECT_TRUE(covered(minimapX, minimapY));
  // Nothing at the target's place while no target and no boss show.
  const float barX = g.target.x + g.target.width / 2;
  EXPECT_FALSE(covered(barX, g.target.y + 17));
  // The boss bar: between its title (17 units) and its track, and the
  // track; below the track only while the target's line shows there.
  NativeHudProbe::bossBar(*hud)->setVisibility(droid::View::VISIBLE);
  NativeHudProbe::bossBar(*hud)->infoLabel->setVisibility(droid::View::GONE);
  // From the moment it shows, before it is laid out.
  EXPECT_TRUE(covered(barX, g.target.y + 17));
  EXPECT_TRUE(covered(barX, g.target.y + 40));
  frame();
  EXPECT_TRUE(covered(barX, g.target.y + 17));
  EXPECT_TRUE(covered(barX, g.target.y + 40));
  const float under = g.target.y + 16 + 66 * NativeHudProbe::bossBar(*hud)->barWidth / 400 + 4;
  ASSERT_LT(under, g.target.y + g.target.height) << "inside the bar's box";
  EXPECT_FALSE(covered(barX, under));
  NativeHudProbe::bossBar(*hud)->infoLabel->setVisibility(droid::View::VISIBLE);
  frame();
  EXPECT_TRUE(covered(barX, under));
  NativeHudProbe::bossBar(*hud)->setVisibility(droid::View::GONE);
  frame();
  // The war's score panel, and its rows once open.
  GuildHud& war = *NativeHudProbe::guildHud(*hud);
  war.accept(player(GuildHudTest::war()));
  frame();
  const float CX = war.panelX + war.panelWidth / 2;
  EXPECT_TRUE(covered(CX, war.panelY + 20));
  EXPECT_FALSE(covered(CX, war.panelY + 70));
  war.setPanels(true, false);
  EXPECT_TRUE(covered(CX, war.panelY + 70));
  EXPECT_TRUE(covered(CX - 50, war.panelY + 100)) << "the plate row";
  // The shield's countdown under the middle of the screen, while it runs.
  const float shieldY = war.hudHeight / 2 + 35;
  EXPECT_FALSE(covered(war.hudWidth / 2, shieldY));
  war.accept(player(GuildHudTest::war(R"({"shield": 3})")));
  frame();
  EXPECT_TRUE(covered(war.hudWidth / 2, shieldY));
  EXPECT_TRUE(covered(war.hudWidth / 2 - 40, shieldY - 6));
}

TEST_F(GuildHudTest, TouchesOfAParticipant) {
  auto hud = build("{}");
  GuildHud& g = *NativeHudProbe::guildHud(*hud);
  g.accept(player(war(R"({"x": 100, "y": 200})")));
  const float X = g.panelX, Y = g.panelY, W = g.panelWidth, CX = X + W / 2;

  // A down on the score bar and a release elsewhere change nothing.
  EXPECT_TRUE(g.touch(CX, Y + 20, false));
  EXPECT_FALSE(g.touch(5, g.hudHeight - 5, true));
  EXPECT_FALSE(g.panelsOpen);
  // The score bar opens the panels; the plate row's right half the treasury;
  // its left half sends "menu"; the treasury panel closes the treasury.
  EXPECT_TRUE(tap(g, CX, Y + 20));
  EXPECT_TRUE(g.panelsOpen);
  EXPECT_TRUE(tap(g, CX + 40, Y + 100));
  EXPECT_TRUE(g.treasuryOpen);
  EXPECT_TRUE(tap(g, CX - 60, Y + 100));
  EXPECT_TRUE(tap(g, CX, Y + 200));
  EXPECT_FALSE(g.treasuryOpen);
  EXPECT_EQ(sent, (std::vector<std::string>{R"(gvg {"op":"menu"})"}));
  sent.clear();

  // The minimap area opens the big map and closes the panels.
  const auto& M = hud->geometry.minimap;
  EXPECT_TRUE(tap(g, M.x + 1, M.y + 1));
  EXPECT_TRUE(g.bigMap);
  EXPECT_FALSE(g.panelsOpen);
  droid::Canvas canvas(droid::Bitmap::createBitmap(1280, 720, droid::Bitmap::ARGB_8888));
  g.onDraw(canvas);
  const droid::RectF m = g.mapRect;
  ASSERT_GT(m.width(), 0);
  const float bar = m.bottom + 20;
  // The bar's ends select the first and the last kind.
  EXPECT_TRUE(tap(g, m.left, bar));
  EXPECT_EQ(g.pingKind, 0);
  EXPECT_TRUE(tap(g, m.right - 0.01f, bar));
  EXPECT_EQ(g.pingKind, 4);
  EXPECT_TRUE(g.bigMap);
  // The right edge is outside the map: it closes without a ping.
  EXPECT_TRUE(tap(g, m.right, m.top + 10));
  EXPECT_FALSE(g.bigMap);
  EXPECT_TRUE(sent.empty());
  // The top-left corner pings the war area's first cell, and closes.
  g.bigMap = true;
  EXPECT_TRUE(tap(g, m.left, m.top));
  EXPECT_FALSE(g.bigMap);
  EXPECT_EQ(sent, (std::vector<std::string>{R"(gvg {"op":"ping","kind":4,"x":100,"y":200})"}));
  sent.clear();

  // During a fade nothing acts, and every touch is taken.
  g.bigMap = true;
  g.beginFade(GuildHud::Fade::In);
  EXPECT_TRUE(tap(g, m.left + 5, m.top + 5));
  EXPECT_TRUE(g.bigMap);
  g.beginFade(GuildHud::Fade::None);

  // In the result phase every touch is taken; the stats box sends "stats".
  g.accept(player(war(R"({"phase": "result"})")));
  EXPECT_TRUE(tap(g, 2, 2));
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(tap(g, g.hudWidth / 2, g.hudHeight / 2 + 80));
  EXPECT_EQ(sent, (std::vector<std::string>{R"(gvg {"op":"stats"})"}));
}

TEST_F(GuildHudTest, HostileAreaNumbersProjectAndPingWithinTheirRange) {
  auto hud = build("{}");
  GuildHud& g = *NativeHudProbe::guildHud(*hud);
  droid::Canvas canvas(droid::Bitmap::createBitmap(1280, 720, droid::Bitmap::ARGB_8888));
  for (const test::HostileValue& hostile : test::hostileNumbers()) {
    for (const char* key : {"x", "y", "width", "height", "player"}) {
      SCOPED_TRACE(std::string(hostile.name) + " as " + key);
      droid::JSONObject record = war(R"({"x": 100, "y": 200,
          "players": [{"side": 0, "x": 3, "y": 4}], "pings": [{"x": 5, "y": 5, "kind": 1}],
          "camps": [{"x": 1, "y": 1}]})");
      if (std::string(key) == "player") {
        for (const char* axis : {"x", "y"}) {
          test::put(Json::array(record, "players").optJSONObject(0), axis, hostile.value);
          test::put(Json::array(record, "pings").optJSONObject(0), axis, hostile.value);
        }
      } else if (!test::put(record, key, hostile.value)) {
        continue;
      }
      record.put("id", std::string("w-") + hostile.name + key);
      g.accept(player(record));
      g.bigMap = true;
      g.onDraw(canvas);
      for (const long long cell :
           {std::numeric_limits<long long>::min(), 0LL, std::numeric_limits<long long>::max()}) {
        EXPECT_TRUE(std::isfinite(g.mapX(cell)) && std::isfinite(g.mapY(cell))) << cell;
        EXPECT_LE(std::fabs(g.mapX(cell) - g.mapRect.centerX()), 2 * g.mapRect.width() + 1);
      }
      if (g.mapRect.width() <= 0) continue;
      // A press on the map's far corner pings a cell inside the 64-bit range.
      sent.clear();
      g.bigMap = true;
      EXPECT_TRUE(tap(g, g.mapRect.right - 0.5f, g.mapRect.bottom - 0.5f));
      if (sent.empty()) continue;
      const droid::JSONObject ping(sent.back().substr(sent.back().find('{')));
      EXPECT_TRUE(ping.has("x") && ping.has("y")) << sent.back();
    }
  }
}

TEST_F(GuildHudTest, TouchesOfASpectator) {
  auto hud = build("{}");
  GuildHud& g = *NativeHudProbe::guildHud(*hud);
  g.accept(player(war(R"({"side": -1})")));
  g.bigMap = true;
  droid::Canvas canvas(droid::Bitmap::createBitmap(1280, 720, droid::Bitmap::ARGB_8888));
  g.onDraw(canvas);
  const droid::RectF m = g.mapRect;
  // A tap on the bar sends "exit" and leaves the map open; one inside the
  // map only closes it.
  EXPECT_TRUE(tap(g, m.centerX(), m.bottom + 20));
  EXPECT_TRUE(g.bigMap);
  EXPECT_TRUE(tap(g, m.centerX(), m.centerY()));
  EXPECT_FALSE(g.bigMap);
  EXPECT_EQ(sent, (std::vector<std::string>{R"(gvg {"op":"exit"})"}));
  sent.clear();
  const droid::RectF exit = g.exitButton();
  EXPECT_TRUE(tap(g, exit.left, exit.top));
  EXPECT_EQ(sent, (std::vector<std::string>{R"(gvg {"op":"exit"})"}));
  // The cave button starts the fade.
  const auto& P = hud->geometry.pvp;
  EXPECT_TRUE(tap(g, P.x + 1, P.y + 1));
  EXPECT_EQ(g.fade, GuildHud::Fade::Out);
}

}  // namespace
}  // namespace orvek
