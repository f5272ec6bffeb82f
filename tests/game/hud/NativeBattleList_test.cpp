// The battle list's shared state on the real activity: the listing rule,
// the stored settings as read (with their bad values), and the helpers.
#include "game/hud/NativeBattleList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/core/MainActivity.h"
#include "game/diag/FailureLog.h"
#include "game/hud/hud_fixture.h"
#include "game/support/failures.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Each test runs on the activity's own preferences and failure log, under a fixed account and
// character. The panel builds its per-character setting keys from those two values, and "c1" is
// also the player's own id in the listing cases.
class BattleListState : public test::HudFixture {
 protected:
  // The base set-up has to run first, because the lines after it dereference the activity. Both
  // ids must be in place before list() is called, since the constructed panel's key already holds
  // them.
  void SetUp() override {
    HudFixture::SetUp();
    activity->account = "orvek";
    activity->characterId = "c1";
  }
  // Each call constructs a new panel, which is how a test gets changed settings read again. The
  // size picks the orientation part of the key: 1280 x 720 gives landscape, 720 x 1280 portrait.
  std::shared_ptr<NativeBattleList> list(int w = 1280, int h = 720) {
    const NativeHudGeometry geometry(w, h, 1.0f);
    return std::make_shared<NativeBattleList>(activity.get(), geometry);
  }
  droid::SharedPreferences& stored() { return *activity->preferences; }
  int recorded(const std::string& text) { return test::recordedFailures(*activity, text); }
};

TEST_F(BattleListState, ListingRule) {
  auto panel = list();
  // A 640 x 480 view whose camera shows tile (0, 0) at its top-left corner,
  // 32 pixels a tile: tile x is on screen for -0.5 <= x < 19.5.
  NativeBattleList::Camera camera{0, 0, 32, 640, 480};
  // The lambda holds the local camera by reference, so the later assignments to it reach the panel
  // without setting the callback again.
  panel->camera = [&camera] { return std::optional<NativeBattleList::Camera>(camera); };
  const JSONObject player(R"({"id": "c1", "x": 5, "y": 5, "floor": 7})");
  struct Case {
    const char* entity;
    bool listed;
  } cases[] = {
      {R"({"id": "m1", "kind": "monster", "hp": 5, "x": 3, "y": 4, "floor": 7})", true},
      {R"({"id": "c1", "kind": "player", "hp": 5, "x": 3, "y": 4, "floor": 7})", false},
      {R"({"id": "n1", "kind": "npc", "hp": 0, "x": 3, "y": 4, "floor": 7})", true},
      {R"({"id": "n1", "kind": "npc", "x": 3, "y": 4, "floor": 7})", true},
      {R"({"id": "m1", "kind": "monster", "hp": 0, "x": 3, "y": 4, "floor": 7})", false},
      {R"({"id": "p1", "kind": "player", "x": 3, "y": 4, "floor": 7})", false},
      {R"({"id": "m1", "kind": "monster", "hp": 5, "x": 3, "y": 4, "floor": 8})", false},
      {R"({"id": "m1", "kind": "monster", "hp": 5, "x": 3, "y": 4})", false},
      {R"({"id": "l1", "kind": "loot", "hp": 5, "x": 3, "y": 4, "floor": 7})", false},
      {R"({"id": "m1", "kind": "monster", "hp": 5, "y": 4, "floor": 7})", false},
      {R"({"id": "m1", "kind": "monster", "hp": 5, "x": "east", "y": 4, "floor": 7})", false},
      // The tile's centre at sx 0 is in, at sx equal to the width out.
      {R"({"id": "m1", "kind": "monster", "hp": 5, "x": -0.5, "y": 4, "floor": 7})", true},
      {R"({"id": "m1", "kind": "monster", "hp": 5, "x": 19.5, "y": 4, "floor": 7})", false},
      {R"({"id": "m1", "kind": "monster", "hp": 5, "x": 3, "y": 14.5, "floor": 7})", false},
      {R"({"id": "m1", "kind": "monster", "hp": 5, "x": 3, "y": -0.5, "floor": 7})", true},
  };
  // The second and third npc rows show that hit points don't matter for an npc, while a monster at
  // 0 is left out. On the y axis, 14.5 puts the tile's centre at (14.5 + 0.5) x 32 = 480, the
  // view's height, and so out.
  for (const Case& c : cases) {
    EXPECT_EQ(panel->visible(JSONObject(c.entity), player), c.listed) << c.entity;
  }
  // A missing floor is 0 on both sides.
  EXPECT_TRUE(panel->visible(JSONObject(R"({"id": "m1", "kind": "monster", "hp": 5, "x": 3,
                                           "y": 4})"),
                             JSONObject(R"({"id": "c1"})")));
  // The camera moved: what it left behind is out.
  const JSONObject near(R"({"id": "m1", "kind": "monster", "hp": 5, "x": 3, "y": 4, "floor": 7})");
  // The camera's x is an offset added to the tile's position: the centre of tile 3 is at 3.5 x 32
  // = 112, and 112 - 160 = -48 is left of the view.
  camera.x = -160;
  EXPECT_FALSE(panel->visible(near, player));
  // Before the view's first frame, and without a view, nothing is listed.
  camera = {0, 0, 0, 640, 480};
  // With 0 pixels a tile every centre would land on (0, 0), which is inside the view, so the
  // bounds alone can't reject it; the tile size needs its own check.
  EXPECT_FALSE(panel->visible(near, player));
  panel->camera = nullptr;
  EXPECT_FALSE(panel->visible(near, player));
}

TEST_F(BattleListState, Helpers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in, clamped, stored;
  } cases[] = {{-0.5f, 0, -0.5f}, {0.25f, 0.25f, 0.25f}, {1, 1, 1},
               {3, 1, 1},         {-1, 0, -1},           {inf, 1, -1}};
  // The two helpers differ below 0 and at infinity: clamp forces the value into 0 to 1, while
  // storedFraction only caps it at 1, lets -0.5 and -1 through, and turns infinity into -1, the
  // value a panel has when no position is stored.
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(NativeBattleList::clamp(c.in), c.clamped) << c.in;
    EXPECT_FLOAT_EQ(NativeBattleList::storedFraction(c.in), c.stored) << c.in;
  }
  EXPECT_FLOAT_EQ(NativeBattleList::storedFraction(nan), -1);
  EXPECT_FLOAT_EQ(NativeBattleList::storedFraction(-inf), -1);

  auto panel = list();
  // Rounds halves up: a product of 12.5 becomes floor(13.0) = 13, where a plain cast would give
  // 12.
  EXPECT_EQ(panel->px(10), static_cast<int>(std::floor(10 * panel->geometry.unit + 0.5f)));
  EXPECT_EQ(panel->t("title"), activity->t("battle.title"));
  // An entry of ORDERS is both the name of a sort order and, behind the "battle." prefix that t()
  // adds, the key of its label.
  for (const char* order : NativeBattleList::ORDERS) {
    EXPECT_EQ(panel->t(order), activity->t(std::string("battle.") + order));
  }
  EXPECT_EQ(panel->getTag().toString(), "hud.battle.list");
  EXPECT_EQ(panel->getVisibility(), droid::View::GONE);
}

TEST_F(BattleListState, StoredSettings) {
  auto fresh = list();
  EXPECT_EQ(fresh->layoutKey, "character.orvek.c1.battle.landscape.");
  EXPECT_EQ(list(720, 1280)->layoutKey, "character.orvek.c1.battle.portrait.");
  EXPECT_EQ(fresh->filters, 7);
  EXPECT_EQ(fresh->order, 0);
  EXPECT_EQ(fresh->widthChoice, 1);
  EXPECT_TRUE(fresh->collapsed);
  EXPECT_FALSE(fresh->compact);
  EXPECT_FALSE(fresh->partyOnly);
  EXPECT_FLOAT_EQ(fresh->xFraction, -1);
  EXPECT_FLOAT_EQ(fresh->yFraction, -1);
  EXPECT_EQ(fresh->collator.strength, 0);

  // The order is taken modulo the table, from below as well.
  struct Order {
    int stored;
    std::string name;
  } orders[] = {{-1, "threat"}, {7, "low"}, {5, "distance"}, {-6, "threat"}};
  // The table has five entries, so 7 gives index 2 and 5 wraps to 0. In C++ -6 % 5 is -1, so the
  // remainder must be lifted by 5 to reach 4, "threat"; left negative, it would become a huge
  // index in the cast below.
  for (const Order& o : orders) {
    stored().edit().putInt("battle.order", o.stored).commit();
    EXPECT_EQ(NativeBattleList::ORDERS[static_cast<std::size_t>(list()->order)], o.name)
        << o.stored;
  }

  const std::string key = "character.orvek.c1.battle.landscape.";
  // Three values have the wrong type: text for the filters and for x, an int for collapsed. The y
  // value has the right type but lies out of range, which is handled differently: it is capped and
  // its key stays.
  stored()
      .edit()
      .putString("battle.filters", "7")
      .putInt("battle.collapsed", 0)
      .putString(key + "x", "0.5")
      .putFloat(key + "y", 3.5f)
      .putInt(key + "size", 2)
      .putBoolean("battle.compact", true)
      .commit();
  auto panel = list();
  EXPECT_EQ(panel->filters, 7);
  // The default wins over the stored 0, which would have meant false had the int been converted.
  EXPECT_TRUE(panel->collapsed);
  EXPECT_FLOAT_EQ(panel->xFraction, -1);
  EXPECT_FLOAT_EQ(panel->yFraction, 1);
  EXPECT_EQ(panel->widthChoice, 2);
  EXPECT_TRUE(panel->compact);
  for (const std::string& gone :
       {std::string("battle.filters"), std::string("battle.collapsed"), key + "x"}) {
    // With the key removed, the next panel finds nothing there and takes the default, instead of
    // failing on the same value again.
    EXPECT_FALSE(stored().contains(gone)) << gone;
  }
  EXPECT_TRUE(stored().contains(key + "y"));
  for (const std::string& bad : {std::string("battle.filters"), key + "x"}) {
    const std::string text = "unreadable stored setting " + bad;
    // The record may arrive after the constructor has returned, hence the wait; the exact count
    // then rules out a second report of the same setting.
    waitFor([&] { return recorded(text) >= 1; }, 5000);
    EXPECT_EQ(recorded(text), 1) << bad;
  }
}

TEST_F(BattleListState, TheTwoLooksAndTheLitChips) {
  auto panel = list();
  ASSERT_TRUE(panel->collapsed);
  const auto shownAs = [&panel] {
    return std::vector<int>{panel->divider->getVisibility(), panel->filterStrip->getVisibility(),
                            panel->sortButton->getVisibility(), panel->scroll->getVisibility()};
  };
  // The cast gives null for any other kind of background, so the result is asserted once before
  // its mode is read. The background is fetched anew on each call, so a replaced icon is seen too.
  const auto fold = [](const std::shared_ptr<NativeBattleList>& p) {
    return std::dynamic_pointer_cast<NativeBattleList::BattleIcon>(p->foldButton->getBackground());
  };
  const int gone = droid::View::GONE, shown = droid::View::VISIBLE;
  EXPECT_EQ(shownAs(), (std::vector<int>{gone, gone, gone, gone}));
  EXPECT_EQ(panel->title->text.toString(), "");
  EXPECT_EQ(panel->title->tooltipText, activity->t("battle.expand"));
  ASSERT_TRUE(fold(panel));
  EXPECT_EQ(fold(panel)->mode, 3);
  EXPECT_EQ(panel->header->getLayoutParams()->height, panel->px(14));
  EXPECT_EQ(panel->getPaddingLeft(), panel->px(6));

  // Setting the fields changes nothing on screen by itself; styles() carries them over to the
  // views.
  panel->collapsed = false;
  // Any count other than -1 would do here: it makes the reset by styles() visible further down. No
  // real number of rows equals -1.
  panel->shownCount = 4;
  panel->styles();
  EXPECT_EQ(shownAs(), (std::vector<int>{shown, shown, shown, shown}));
  EXPECT_EQ(panel->title->text.toString(), activity->t("battle.title"));
  EXPECT_EQ(panel->foldButton->tooltipText, activity->t("battle.minimize"));
  EXPECT_EQ(fold(panel)->mode, 2);
  EXPECT_EQ(panel->header->getLayoutParams()->height, panel->px(21));
  EXPECT_EQ(panel->getPaddingLeft(), panel->px(3));
  EXPECT_EQ(panel->shownCount, -1);
  EXPECT_EQ(panel->chips[3]->text.toString(), "NPCs");

  struct Case {
    int filters;
    bool partyOnly;
    std::vector<bool> lit;
  } cases[] = {
      {7, false, {true, false, false, false}}, {6, false, {false, true, true, false}},
      {1, false, {false, false, false, true}}, {7, true, {false, false, false, false}},
      {4, true, {false, false, false, false}}, {0, false, {false, false, false, false}},
  };
  // The first chip stands for the full mask and is lit alone at 7. Otherwise the bits light their
  // own chips: 6 = 2 + 4 lights the second and third, 1 the fourth. With partyOnly set none is
  // lit, whatever the mask.
  for (const Case& c : cases) {
    panel->filters = c.filters;
    panel->partyOnly = c.partyOnly;
    panel->styles();
    std::vector<bool> lit;
    for (const auto& chip : panel->chips) lit.push_back(chip->isSelected());
    EXPECT_EQ(lit, c.lit) << c.filters << " " << c.partyOnly;
  }
}

TEST_F(BattleListState, TheGearAt24PixelsHasARingOf468) {
  auto bitmap = droid::Bitmap::createBitmap(24, 24, droid::Bitmap::ARGB_8888);
  droid::Canvas canvas(bitmap);
  // The colour is opaque and the bitmap starts out transparent, so the alpha read back measures
  // how far the icon covers a pixel.
  NativeBattleList::BattleIcon gear(1, static_cast<int>(0xFFE5BB72u));
  gear.setBounds(0, 0, 24, 24);
  gear.draw(canvas);
  // The offsets are truncated to a pixel: -4.68 gives 12 - 4.68 = 7.32, row 7. The cast to
  // unsigned comes before the shift because an opaque colour is negative as an int, and its sign
  // would be shifted in.
  const auto alphaAt = [&](float dx, float dy) {
    return static_cast<uint32_t>(
               bitmap->getPixel(static_cast<int>(12 + dx), static_cast<int>(12 + dy))) >>
           24;
  };
  // The ring of radius 6.5 x 0.72 and width 3 x 0.72 about the centre
  // (12, 12); the rays run from 5.04 to 7.56 pixels out, the first one up.
  EXPECT_EQ(alphaAt(0, 0), 0u);
  // The ring covers 4.68 ± 1.08, so 3.6 to 5.76 pixels from the centre. The probe at -2.5 falls in
  // the hole, the one at -6.8 on the upward ray. The limits of 200 and 60 leave room for smoothed
  // edges.
  EXPECT_GT(alphaAt(0.5f, -4.68f), 200u);
  EXPECT_GT(alphaAt(4.68f, 0.5f), 200u);
  EXPECT_LT(alphaAt(0.5f, -2.5f), 60u);
  EXPECT_GT(alphaAt(0.5f, -6.8f), 200u);
  // Between two rays, past the ring: nothing.
  EXPECT_LT(alphaAt(2.6f, -6.5f), 60u);
  // Bounds that are not square: scaled by the smaller side and centred.
  auto wide = droid::Bitmap::createBitmap(48, 24, droid::Bitmap::ARGB_8888);
  droid::Canvas wideCanvas(wide);
  // The same icon is drawn again, so its shape has to follow the current bounds and not those of
  // the first draw.
  gear.setBounds(0, 0, 48, 24);
  gear.draw(wideCanvas);
  // The centre is now (24, 12), which puts the top of the ring at (24, 7). An icon left at the
  // left edge would paint (12, 7) instead.
  EXPECT_GT(static_cast<uint32_t>(wide->getPixel(24, 7)) >> 24, 200u);
  EXPECT_EQ(static_cast<uint32_t>(wide->getPixel(12, 7)) >> 24, 0u);
}

}  // namespace
}  // namespace orvek
