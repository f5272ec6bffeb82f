// The party list on the HUD of the real activity at 1280 x 720: where it
// stands, what it announces, when it is laid out and drawn again, its touch,
// its failures, what it draws, and a tap against the local world.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/core/intake_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/hud/native_hud_probe.h"
#include "game/i18n/I18n.h"
#include "game/input/local_world_session.h"
#include "game/social/NativePartyList.h"
#include "support/golden_image.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

using droid::JSONObject;
using droid::MotionEvent;
using Overlay = NativePartyList::Overlay;

// Read from disk again at each call, so a test may change the tree it gets without touching what
// another call returns.
JSONObject partyData() {
  return JSONObject(
      droid::Files::readString(droid::File(ORVEK_SOURCE_DIR "/tests/game/social/party.json")));
}

// Puts the HUD built by the activity under test and swaps its outgoing action call for a recorder,
// so a tap can be judged by what it would have sent. Tests feed states in through refresh() and
// look at the overlay's fields, or draw a frame and look at the result.
class PartyOverlay : public test::InWorldTest {
 protected:
  void SetUp() override {
    InWorldTest::SetUp();
    // Account, character and snapshot are in place before buildHud, so the HUD is built on the
    // party state and not on an empty one.
    activity->account = "orvek";
    activity->characterId = "c1";
    activity->snapshot = party();
    MainActivityProbe::buildHud(*activity, 1280, 720);
    ASSERT_NE(activity->hud(), nullptr);
    // Set after buildHud, because the callable belongs to the HUD. A test that builds the HUD
    // again gets one without this recorder, and `sent` then stays as it was.
    NativeHudProbe::sendAction(*activity->hud()) = [this](const std::string& name,
                                                          const JSONObject& payload) {
      // The name, a space and the payload as JSON text, so one string comparison checks both.
      sent.push_back(name + " " + payload.toString());
    };
    frame();
  }
  // The base state with the fixture's party and entities.
  static JSONObject party() {
    // Built anew at each call. The nested getters hand out parts of this same tree, so a put on a
    // nested object changes the state that the test then passes to refresh().
    JSONObject s = state();
    const JSONObject data = partyData();
    s.put("partyStatus", data.getJSONObject("partyStatus"));
    s.put("entities", data.getJSONArray("entities"));
    return s;
  }
  // Hands the state to the HUD as the activity would.
  void refresh(const JSONObject& snapshot) {
    // The activity's own snapshot is replaced along with the HUD's, so code reading either one
    // sees the same state.
    activity->snapshot = snapshot;
    activity->hud()->update(snapshot);
  }
  // The party state with these players in sight.
  static JSONObject seeing(const std::vector<std::string>& ids) {
    JSONObject s = party();
    droid::JSONArray entities;
    for (const std::string& id : ids) {
      // All stand on the same spot: only ids and kind matter to the tests that use this.
      entities.put(Json::obj("id", id, "kind", "player", "x", 11, "y", 12, "floor", 7));
    }
    s.put("entities", entities);
    return s;
  }
  // Asked of the HUD each time, since a test may build the HUD again. A reference taken before
  // that belongs to the earlier list.
  Overlay& overlay() { return *NativeHudProbe::partyList(*activity->hud()); }
  float unit() const { return activity->hud()->geometry.unit; }
  // Calls the overlay directly, without the parent's dispatch, so x and y count from the overlay's
  // own corner, as its row rectangles do. The result tells whether the overlay took the event.
  bool touch(int action, float x, float y) {
    const auto event = MotionEvent::obtain(0, 0, action, x, y, 0);
    return overlay().onTouchEvent(*event);
  }
  // A point inside row `index`'s hit rectangle.
  std::pair<float, float> inRow(int index) {
    // For a member in sight only: a row out of sight has an empty rectangle, and there is nothing
    // to dereference.
    const droid::RectF& r = *overlay().rows.at(static_cast<std::size_t>(index));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Whether a drawn rectangle of the frame touches the overlay.
  bool drawsOverlay() {
    // Frame rectangles are in screen coordinates, so the overlay's bounds are moved there before
    // the comparison.
    int at[2] = {0, 0};
    overlay().getLocationOnScreen(at);
    const droid::Rect own(at[0], at[1], at[0] + overlay().getWidth(),
                          at[1] + overlay().getHeight());
    bool touched = false;
    // Runs one frame and looks at what that frame redrew. The frame is used up by this, so a
    // second call reports only what has changed since the first.
    for (droid::Rect r : frame()) touched = touched || r.intersect(own);
    return touched;
  }
  // Draws until the host is quiet. Without it, redraws still pending from SetUp would be counted
  // as the effect of a later refresh.
  void settle() { testing_support::settleFrames(*host); }

  // The actions sent since SetUp, oldest first.
  std::vector<std::string> sent;
};

TEST_F(PartyOverlay, StandsAtTheLeftEdgeAndAnnouncesItsMembers) {
  refresh(seeing({"c1", "p-bruna", "p-caio"}));
  Overlay& o = overlay();
  ASSERT_EQ(o.getVisibility(), droid::View::VISIBLE);
  ASSERT_TRUE(o.placement);
  // The band below the pills, in which three rows and the header fit whole.
  EXPECT_FLOAT_EQ(o.placement->y, 90);
  // At full scale the sizes below are plain list units: 112 wide, and 4 + 3 * 23.5 + 12 = 86.5
  // high for three rows and the header.
  EXPECT_FLOAT_EQ(o.placement->scale, 1);
  const auto params =
      std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(o.getLayoutParams());
  ASSERT_TRUE(params);
  EXPECT_EQ(params->width, o.px(112));
  EXPECT_EQ(params->height, o.px(86.5f));
  EXPECT_EQ(params->leftMargin, o.px(10));
  EXPECT_EQ(params->topMargin, o.px(90));
  // -1 is the unspecified gravity of a FrameLayout, with which the left and top margins place the
  // view from the upper left corner.
  EXPECT_EQ(params->gravity, -1);
  // New layout parameters reach the view's real position only in a layout pass, which this frame
  // runs.
  frame();
  EXPECT_EQ(o.getLeft(), o.px(10));
  EXPECT_EQ(o.getWidth(), o.px(112));

  // The first row starts below 4 units of padding and 12 of header, and the next ones follow 23.5
  // apart: 16, 39.5, 63. A hit rectangle covers the upper 11 units of its row, from 5 to 112 - 5 =
  // 107 across.
  const float rowTops[] = {16, 39.5f, 63};
  ASSERT_EQ(o.rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(o.rows[i]) << i;
    EXPECT_FLOAT_EQ(o.rows[i]->top, rowTops[i] * unit()) << i;
    EXPECT_FLOAT_EQ(o.rows[i]->bottom, (rowTops[i] + 11) * unit()) << i;
    EXPECT_FLOAT_EQ(o.rows[i]->left, 5 * unit()) << i;
    EXPECT_FLOAT_EQ(o.rows[i]->right, 107 * unit()) << i;
  }

  const I18n& i18n = *activity->i18n;
  const std::string labels = NativePartyList::label(o.party->members[0], i18n) + "; " +
                             NativePartyList::label(o.party->members[1], i18n) + "; " +
                             NativePartyList::label(o.party->members[2], i18n);
  EXPECT_EQ(o.contentDescription, activity->t("party.list.title") + ": " + labels);
  EXPECT_EQ(o.headerText, activity->t("party.list.bonus", "10") + " \u00B7 " +
                              activity->t("party.list.range", "18", "28"));

  // Out of sight: no row to tap.
  refresh(party());
  // The fixture's entities hold Bruna but neither the player nor Caio. The rows keep their places
  // in the vector and lose only their rectangles, so an index still means the same member.
  EXPECT_FALSE(o.rows[0]);
  EXPECT_TRUE(o.rows[1]);
  EXPECT_FALSE(o.rows[2]);
  // No party: hidden and forgotten.
  JSONObject none = party();
  // The key is emptied too. If it were kept, the same party coming back could look unchanged and
  // stay hidden.
  none.remove("partyStatus");
  refresh(none);
  EXPECT_EQ(o.getVisibility(), droid::View::GONE);
  EXPECT_FALSE(o.party);
  EXPECT_FALSE(o.placement);
  EXPECT_TRUE(o.rows.empty());
  EXPECT_EQ(o.key, "");
}

// At every window size the list's texts are drawn at 11 pixels or more:
// the header's capitals and figures stand at least 8 pixels high, and the
// names and the offline mark are as large.
TEST_F(PartyOverlay, ItsTextsReadAtEveryWindowSize) {
  // A fourth member makes the list taller, which leaves less room for full scale on the small
  // windows.
  JSONObject s = party();
  s.getJSONObject("partyStatus")
      .getJSONArray("members")
      .put(JSONObject(R"({"id": "p-dora", "name": "Dora", "online": false, "hp": 1, "maxHp": 1,
                          "mp": 1, "maxMp": 1})"));
  for (const auto& [width, height] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{720, 1280}, std::pair{1024, 640},
        std::pair{800, 600}}) {
    const std::string at = std::to_string(width) + "x" + std::to_string(height);
    // The surface takes its new size before the HUD is built for it, so the frame below lays out
    // and draws at one and the same size.
    host->setSurfaceSize(width, height, 1.0f);
    activity->snapshot = s;
    MainActivityProbe::buildHud(*activity, width, height);
    ASSERT_NE(activity->hud(), nullptr) << at;
    frame();
    Overlay& list = overlay();
    ASSERT_TRUE(list.placement) << at;
    // textSize takes list units and gives the pixels drawn, so the lower limit has to hold after
    // both the HUD unit and the placement's scale.
    EXPECT_GE(list.textSize(8), 11.0f) << at;
    EXPECT_GE(list.textSize(9.5f), 11.0f) << at;
    const int w = list.getWidth();
    const int h = list.getHeight();
    ASSERT_GT(w * h, 0) << at;
    auto bitmap = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
    // An opaque black ground keeps the pixels independent of whatever the activity shows behind
    // the translucent panel.
    bitmap->eraseColor(static_cast<int>(0xFF000000u));
    droid::Canvas canvas(bitmap);
    // Drawn straight into the bitmap at the overlay's own origin, so y = 0 is the panel's top edge
    // and not the screen's.
    list.onDraw(canvas);
    // The header's band: above the first row, 16 list units down.
    const int band = static_cast<int>(16 * list.geometry.unit * list.placement->scale);
    // The header's ink: bright on the dark panel, which no other text
    // shares in its band.
    const auto header = [](int pixel) { return ((pixel >> 8) & 0xFF) > 96; };
    int top = -1;
    int bottom = -1;
    // Finds the first and last pixel row with ink. One bright pixel settles a row, hence the
    // break: ink in rows 9 to 17 gives 17 - 9 + 1 = 9 pixels of height.
    for (int y = 0; y < std::min(band, h); ++y) {
      for (int x = 0; x < w; ++x) {
        if (header(bitmap->getPixel(x, y))) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
      }
    }
    // Checked before the height, since without ink both ends stay at -1 and the formula below
    // would still give 1.
    ASSERT_GE(top, 0) << at << ": no header drawn";
    EXPECT_GE(bottom - top + 1, 8) << at;
  }
}

TEST_F(PartyOverlay, OnlyWhatItShowsLaysItOutAndDrawsItAgain) {
  // Every later check asks what a single refresh redraws, so nothing may be pending at this point.
  settle();
  Overlay& o = overlay();
  ASSERT_EQ(o.getVisibility(), droid::View::VISIBLE);
  // The parameters are kept as a pointer: the comparisons below ask whether it is still the same
  // object, which shows that the list was not laid out again, even to the same place.
  const auto params = o.getLayoutParams();
  const std::string description = o.contentDescription;

  // Bruna walks and an NPC comes: nothing the list shows.
  JSONObject moved = party();
  moved.getJSONArray("entities").getJSONObject(0).put("x", 14).put("y", 3);
  moved.getJSONArray("entities").put(Json::obj("id", "npc-2", "kind", "npc", "x", 1, "y", 1));
  refresh(moved);
  EXPECT_EQ(o.getLayoutParams(), params);
  EXPECT_FALSE(drawsOverlay());

  // A wound is drawn, in the same place.
  JSONObject hurt = party();
  // Only the hp of the second member changes. The number is part of the spoken label as well as of
  // the meter, so the description has to change with it.
  hurt.getJSONObject("partyStatus").getJSONArray("members").getJSONObject(1).put("hp", 20);
  refresh(hurt);
  EXPECT_EQ(o.getLayoutParams(), params);
  EXPECT_TRUE(drawsOverlay());
  EXPECT_NE(o.contentDescription, description);

  // The language alone makes the texts again.
  const std::string before = o.contentDescription;
  const std::string header = o.headerText;
  activity->i18n->setLanguage("en");
  // The same state goes in again, so the language is the only difference. A key made from the
  // party data alone would miss it and leave the old texts standing.
  refresh(hurt);
  const I18n& i18n = *activity->i18n;
  std::string labels;
  for (const auto& m : o.party->members) {
    labels += (labels.empty() ? "" : "; ") + NativePartyList::label(m, i18n);
  }
  // The expected text is put together from the translation service after the switch, which ties
  // the check to the new language rather than to mere change.
  EXPECT_EQ(o.contentDescription, i18n.tv("party.list.title", {}) + ": " + labels);
  EXPECT_NE(o.contentDescription, before);
  EXPECT_EQ(o.headerText, NativePartyList::header(*o.party, i18n));
  EXPECT_NE(o.headerText, header);
  EXPECT_TRUE(drawsOverlay());
}

TEST_F(PartyOverlay, TouchSelectsOnlyAMemberInSightTappedOnItsOwnRow) {
  refresh(seeing({"c1", "p-bruna"}));
  // Outside every row the press goes on to the views below.
  EXPECT_FALSE(touch(MotionEvent::ACTION_DOWN, 1, 1));
  EXPECT_FALSE(touch(MotionEvent::ACTION_UP, 1, 1));
  // Caio is out of sight: his row takes no press either.
  EXPECT_FALSE(touch(MotionEvent::ACTION_DOWN, 50 * unit(), 68 * unit()));

  // Pressed on one row, released on another.
  auto [x0, y0] = inRow(0);
  // Both points are taken while Bruna is in sight. They are used again after her row has lost its
  // rectangle, when inRow(1) could not give them.
  auto [x1, y1] = inRow(1);
  EXPECT_TRUE(touch(MotionEvent::ACTION_DOWN, x0, y0));
  EXPECT_TRUE(touch(MotionEvent::ACTION_MOVE, x1, y1));
  // The overlay took the press, so it also takes the release, even though the tap counts for
  // nothing. The pressed row is then back to -1, meaning none.
  EXPECT_TRUE(touch(MotionEvent::ACTION_UP, x1, y1));
  EXPECT_EQ(overlay().pressed, -1);
  // A cancelled press.
  EXPECT_TRUE(touch(MotionEvent::ACTION_DOWN, x1, y1));
  EXPECT_TRUE(touch(MotionEvent::ACTION_CANCEL, x1, y1));
  // The cancel has already dropped the press, so this release belongs to nobody and is not taken.
  EXPECT_FALSE(touch(MotionEvent::ACTION_UP, x1, y1));
  // Bruna leaves sight while pressed.
  EXPECT_TRUE(touch(MotionEvent::ACTION_DOWN, x1, y1));
  refresh(seeing({"c1"}));
  // The refresh leaves the press alone; sight is judged at the release. Dropping it in the refresh
  // would let the matching release fall through to the views below.
  EXPECT_EQ(overlay().pressed, 1);
  EXPECT_TRUE(touch(MotionEvent::ACTION_UP, x1, y1));
  // Covers all gestures so far: a slide to another row, a cancel and a member gone from sight send
  // nothing and leave the target as it was.
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(activity->targetId, "");

  refresh(seeing({"c1", "p-bruna"}));
  int clicks = 0;
  // Set just before the good tap, so the count is for that tap alone. A selecting tap has to count
  // as one click of the view too.
  overlay().setOnClickListener([&clicks](droid::View*) { ++clicks; });
  EXPECT_TRUE(touch(MotionEvent::ACTION_DOWN, x1, y1));
  EXPECT_TRUE(touch(MotionEvent::ACTION_UP, x1, y1));
  EXPECT_EQ(clicks, 1);
  // Comparing the whole vector shows both the payload and that nothing else was sent during the
  // test.
  EXPECT_EQ(sent, std::vector<std::string>{R"(selectTarget {"targetId":"p-bruna"})"});
  // The activity has the target at once: sendAction merely records here, so no answer from a world
  // could have set it.
  EXPECT_EQ(activity->targetId, "p-bruna");
}

// Two kinds of failure with different results. A party that can't be read leaves the last good
// list on screen, while a list without room is hidden and its state cleared. In both cases the
// error stays inside the list's own refresh, and repeats of it are recorded once.
TEST_F(PartyOverlay, FailuresAreRecordedOnceAndTheRestOfTheHudStillRefreshes) {
  Overlay& o = overlay();
  ASSERT_EQ(o.getVisibility(), droid::View::VISIBLE);
  const std::string shown = o.key;
  JSONObject bad = party();
  bad.getJSONObject("partyStatus").put("members", droid::JSONArray("[1]"));
  for (const char* name : {"Outra", "Mais Outra"}) {
    // A new player name each round gives another part of the HUD something to show. If the list's
    // error got out of the update, the label could keep the old name.
    bad.getJSONObject("player").put("name", name);
    refresh(bad);
    EXPECT_EQ(NativeHudProbe::nameLabel(*activity->hud())->text.toString(), name);
  }
  EXPECT_EQ(failuresWith("game", "Invalid party member"), 1);
  // What it showed stays.
  EXPECT_EQ(o.getVisibility(), droid::View::VISIBLE);
  // The key still describes the list on screen, so the bad state has not passed for one that was
  // shown.
  EXPECT_EQ(o.key, shown);

  // No band at all: hidden, with nothing stale kept, until one comes back.
  const float height = o.geometry.height;
  // Margins of 8 at the top and the bottom use up a height of 16, so no band is left. The geometry
  // is changed in place, without building the HUD again.
  o.geometry.height = 16;
  for (int i = 0; i < 2; ++i) {
    JSONObject next = party();
    next.getJSONObject("player").put("name", "Nome " + std::to_string(i));
    // The hp differs from round to round (30, then 31), so the second round is a new party to
    // place and not a mere repeat of the first.
    next.getJSONObject("partyStatus").getJSONArray("members").getJSONObject(1).put("hp", 30 + i);
    refresh(next);
    EXPECT_EQ(NativeHudProbe::nameLabel(*activity->hud())->text.toString(),
              "Nome " + std::to_string(i));
    EXPECT_EQ(o.getVisibility(), droid::View::GONE);
    EXPECT_FALSE(o.party);
    EXPECT_TRUE(o.rows.empty());
    EXPECT_EQ(o.key, "");
  }
  EXPECT_EQ(failuresWith("game", "HUD has no free band for the party list"), 1);
  // With the height back, the next refresh has to place the list afresh. Since the key was
  // cleared, the party counts as new.
  o.geometry.height = height;
  refresh(party());
  EXPECT_EQ(o.getVisibility(), droid::View::VISIBLE);
  EXPECT_TRUE(o.placement);
}

// Pixels of the overlay at a HUD unit of 10 over opaque black.
class PartyOverlayDrawing : public test::InWorldTest {
 protected:
  // Source-over blending on a destination taken as opaque; its alpha byte is ignored. The panel
  // colour 0x4D0E0812 over black has alpha 77 / 255, which gives 14, 8, 18 -> 4, 2, 5, so
  // 0xFF040205.
  static uint32_t over(uint32_t src, uint32_t dst) {
    const double a = static_cast<double>(src >> 24) / 255;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const double s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
      out |= static_cast<uint32_t>(std::lround(s * a + d * (1 - a))) << shift;
    }
    return out;
  }
  // Colour of a vertical gradient at t, from 0 at the top to 1 at the bottom, with the alpha given
  // apart. At t = 0.5 / 30 the top colour FF6B70 goes to FE696F. A t outside 0 to 1 could push a
  // channel out of its byte.
  static uint32_t mix(uint32_t from, uint32_t to, double t, int alpha) {
    uint32_t out = static_cast<uint32_t>(alpha) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
      out |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
    }
    return out;
  }
};

TEST_F(PartyOverlayDrawing, MetersTracksAndHalfOpacity) {
  const NativeHudGeometry geometry(9230, 4260, 1.0f);
  // Ten pixels to a unit make the half units of the layout whole pixels, so each probe can sit
  // well inside one shape.
  ASSERT_FLOAT_EQ(geometry.unit, 10);
  auto overlay = std::make_shared<Overlay>(activity.get(), activity->i18n, geometry, nullptr,
                                           nullptr, [](const std::string&) {});
  // No shared block, so no header: the rows start at 4 units instead of 16. The names are empty so
  // that no glyph covers a probed pixel.
  overlay->update(JSONObject(R"({"partyStatus": {"members": [
      {"id": "a", "name": "", "hp": 100, "maxHp": 100, "mp": 0, "maxMp": 0},
      {"id": "b", "name": "", "eligible": false, "hp": 100, "maxHp": 100, "mp": 0, "maxMp": 50}
    ]}})"));
  ASSERT_TRUE(overlay->placement);
  ASSERT_FLOAT_EQ(overlay->placement->scale, 1);
  const int w = overlay->px(overlay->placement->width);
  const int h = overlay->px(overlay->placement->height);
  // This overlay has no parent to lay it out, so the test gives it its exact size itself: 112 by
  // 51 units, or 1120 by 510 pixels.
  overlay->measure(droid::MeasureSpec::makeMeasureSpec(w, droid::MeasureSpec::EXACTLY),
                   droid::MeasureSpec::makeMeasureSpec(h, droid::MeasureSpec::EXACTLY));
  overlay->layout(0, 0, w, h);
  auto bitmap = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(static_cast<int>(0xFF000000u));
  droid::Canvas canvas(bitmap);
  overlay->onDraw(canvas);

  // The expected colour of bare panel, and the ground on which the tracks and meters are blended
  // below.
  const uint32_t panel = over(0x4D0E0812u, 0xFF000000u);
  const auto pixel = [&](int x, int y) { return bitmap->getPixel(x, y); };
  // Rows start at 4 and 27.5 units; the health meter 12.5 units lower, the
  // mana meter 16.5, each 3 tall.
  struct Probe {
    const char* what;
    int y;
    uint32_t expected;
  } probes[] = {
      {"health, top row", 165, mix(0xFFFF6B70u, 0xFFDC0B17u, 0.5 / 30, 255)},
      {"health, bottom row", 194, mix(0xFFFF6B70u, 0xFFDC0B17u, 29.5 / 30, 255)},
      {"health, middle", 180, mix(0xFFFF6B70u, 0xFFDC0B17u, 15.5 / 30, 255)},
      {"no maximum: the track only", 220, over(0x9E0A060Eu, panel)},
      {"half opacity health", 415,
       over(mix(0xFFFF6B70u, 0xFFDC0B17u, 15.5 / 30, 128), over(0x4F0A060Eu, panel))},
      {"half opacity track", 455, over(0x4F0A060Eu, panel)},
  };
  for (const Probe& p : probes) {
    EXPECT_TRUE(droid::test::sameColor(pixel(500, p.y), p.expected)) << p.what;
  }
  // The panel between the meters and past them.
  EXPECT_TRUE(droid::test::sameColor(pixel(500, 200), panel));
  // Column 1090 is past the meters' right end but still inside the panel, which is 1120 wide.
  EXPECT_TRUE(droid::test::sameColor(pixel(1090, 180), panel));
}

TEST_F(PartyOverlayDrawing, AnOfflineMemberShowsItsMarkAndNoMeters) {
  const NativeHudGeometry geometry(9230, 4260, 1.0f);
  auto overlay = std::make_shared<Overlay>(activity.get(), activity->i18n, geometry, nullptr,
                                           nullptr, [](const std::string&) {});
  // The online flag is pasted in as a bare word, so it arrives as a JSON boolean and not as text.
  const auto members = [](const char* online) {
    return JSONObject(std::string(R"({"partyStatus": {"members": [
      {"id": "a", "name": "", "hp": 100, "maxHp": 100, "mp": 0, "maxMp": 0},
      {"id": "b", "name": "Bia", "online": )") +
                      online + R"(, "hp": 100, "maxHp": 100, "mp": 50, "maxMp": 50}]}})");
  };
  // Bia is shown online with full meters first. Going offline then changes nothing but the flag,
  // so the key has to contain it, and meters left over from this state would show in the pixels
  // below.
  overlay->update(members("true"));
  const std::string before = overlay->key;
  overlay->update(members("false"));
  EXPECT_NE(overlay->key, before);
  const std::string offline = activity->t("party.list.offline");
  EXPECT_NE(overlay->contentDescription.find("Bia"), std::string::npos);
  // Bia is the last member and the offline mark ends her label, so the description ends with it.
  // The 2 is the length of the comma and space before it.
  EXPECT_EQ(
      overlay->contentDescription.substr(overlay->contentDescription.size() - offline.size() - 2),
      ", " + offline);
  const int w = overlay->px(overlay->placement->width);
  const int h = overlay->px(overlay->placement->height);
  overlay->measure(droid::MeasureSpec::makeMeasureSpec(w, droid::MeasureSpec::EXACTLY),
                   droid::MeasureSpec::makeMeasureSpec(h, droid::MeasureSpec::EXACTLY));
  overlay->layout(0, 0, w, h);
  auto bitmap = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(static_cast<int>(0xFF000000u));
  droid::Canvas canvas(bitmap);
  overlay->onDraw(canvas);
  const uint32_t panel = over(0x4D0E0812u, 0xFF000000u);
  // The second row's meters (27.5 units down, then 12.5 and 16.5 more):
  // their tracks at half opacity, with nothing of the last numbers.
  for (const int y : {415, 455}) {
    // Both values are at their maximum in the data, so a bare track shows that the offline flag,
    // not a low number, keeps the fill away.
    EXPECT_TRUE(droid::test::sameColor(bitmap->getPixel(500, y), over(0x4F0A060Eu, panel))) << y;
  }
  // The first row's health meter is full.
  EXPECT_TRUE(droid::test::sameColor(bitmap->getPixel(500, 180),
                                     mix(0xFFFF6B70u, 0xFFDC0B17u, 15.5 / 30, 255)));
}

TEST_F(PartyOverlayDrawing, TheHudWithAnOfflineMember) {
  // An opaque ground behind the HUD gives the translucent panel a fixed colour to blend with, on
  // which the stored picture depends.
  content->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
  JSONObject s = state();
  const JSONObject data = partyData();
  JSONObject status = data.getJSONObject("partyStatus");
  status.getJSONArray("members").put(JSONObject(
      R"({"id": "p-dora", "name": "Dora", "online": false, "hp": 80, "maxHp": 80, "mp": 20,
          "maxMp": 20})"));
  s.put("partyStatus", status);
  s.put("entities", data.getJSONArray("entities"));
  activity->snapshot = s;
  MainActivityProbe::buildHud(*activity, 1280, 720);
  ASSERT_NE(activity->hud(), nullptr);
  // At least one frame, then more while the host asks for them, up to six. The picture is compared
  // once the layout has settled, and the limit keeps an endless animation from hanging the test.
  for (int i = 0; i < 6 && (i == 0 || host->needsFrame()); ++i) frame();
  // Checked before the picture, so a hidden list fails with a plain reason and not as a mere
  // difference in pixels.
  ASSERT_EQ(NativeHudProbe::partyList(*activity->hud())->getVisibility(), droid::View::VISIBLE);
  const std::shared_ptr<droid::Bitmap> layer = host->layer();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(testing_support::matchesGolden(
      *layer, ORVEK_SOURCE_DIR "/tests/game/social/golden/hud_party_offline.png",
      "hud_party_offline"));
}

// The same scene as with the offline member, but with the fixture's three members unchanged, so
// the two pictures differ by that added row and what its room costs.
TEST_F(PartyOverlayDrawing, TheHudWithThePartyOfThree) {
  content->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
  JSONObject s = state();
  const JSONObject data = partyData();
  s.put("partyStatus", data.getJSONObject("partyStatus"));
  s.put("entities", data.getJSONArray("entities"));
  activity->snapshot = s;
  MainActivityProbe::buildHud(*activity, 1280, 720);
  ASSERT_NE(activity->hud(), nullptr);
  for (int i = 0; i < 6 && (i == 0 || host->needsFrame()); ++i) frame();
  ASSERT_EQ(NativeHudProbe::partyList(*activity->hud())->getVisibility(), droid::View::VISIBLE);
  const std::shared_ptr<droid::Bitmap> layer = host->layer();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(testing_support::matchesGolden(
      *layer, ORVEK_SOURCE_DIR "/tests/game/social/golden/hud_party.png", "hud_party"));
}

// A tap on Bruna's row, with the world's party.
class PartyOverlayWorld : public test::InWorldTest {
 protected:
  void SetUp() override {
    InWorldTest::SetUp();
    world = std::make_unique<test::WorldSession>(std::vector<std::string>{"--party"});
    // The socket and the world's first state are set before the HUD is built, so the list starts
    // with the world's own party.
    activity->socket = world->socket;
    activity->snapshot = world->first;
    activity->account = "orvek";
    activity->characterId = "c1";
    MainActivityProbe::buildHud(*activity, 1280, 720);
    ASSERT_NE(activity->hud(), nullptr);
    frame();
  }
  void TearDown() override {
    // The activity gives up its share of the socket before the session that made it ends, and the
    // base class takes the activity down last.
    activity->socket.reset();
    world.reset();
    InWorldTest::TearDown();
  }
  std::unique_ptr<test::WorldSession> world;
};

TEST_F(PartyOverlayWorld, ATapSelectsBruna) {
  Overlay& o = *NativeHudProbe::partyList(*activity->hud());
  ASSERT_EQ(o.getVisibility(), droid::View::VISIBLE);
  ASSERT_EQ(o.rows.size(), 2u);
  ASSERT_FALSE(o.rows[0]);  // the player itself is no entity
  ASSERT_TRUE(o.rows[1]);
  const float x = (o.rows[1]->left + o.rows[1]->right) / 2;
  const float y = (o.rows[1]->top + o.rows[1]->bottom) / 2;
  // Press and release at the same point are needed for a tap; the press alone selects nothing.
  for (int action : {MotionEvent::ACTION_DOWN, MotionEvent::ACTION_UP}) {
    EXPECT_TRUE(o.onTouchEvent(*MotionEvent::obtain(0, 0, action, x, y, 0)));
  }
  EXPECT_EQ(activity->targetId, "p-bruna");
  // A null object counts as false, which serves below as the sign that the action has not been
  // logged yet.
  JSONObject logged(nullptr);
  // The action reaches the world on its own time, so its log is read every 20 ms for up to 10
  // seconds. The steady clock keeps the limit true if the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!logged && std::chrono::steady_clock::now() < deadline) {
    for (const JSONObject& entry : world->world.log()) {
      if (entry.optString("kind") == "action" && entry.optString("type") == "selectTarget") {
        logged = entry;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(logged);
  EXPECT_EQ(Json::text(Json::object(logged, "action"), "targetId"), "p-bruna");
  EXPECT_EQ(logged.optString("result"), "ok");
  // An entry in the log shows that the action was accepted. This waits for a state in which the
  // world itself names Bruna as the player's target.
  const JSONObject selected = world->until([](const JSONObject& s) {
    return Json::text(Json::object(s, "player"), "target") == "p-bruna";
  });
  EXPECT_TRUE(selected);
}

}  // namespace
}  // namespace orvek
