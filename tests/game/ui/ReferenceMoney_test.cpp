// The reference windows' money row through the real activity and the kit
// that the skin generator made: which coins show, in what order, with which
// counts and description, how the row shrinks, and what a failure leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/ui/ReferenceWindow.h"
#include "game/ui/kit_fixture.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Sizes are in design pixels. The tests below repeat the coin width 24, the gap 10 and the text
// size 20 as plain numbers, so a change here has to be carried into them.
const char* const kStyle =
    R"({"size": 20, "weight": 800, "color": "#3A2A1A", "coinSize": [24, 20], "gap": 10,
        "rect": [10, 10, 410, 50]})";

class ReferenceMoneyTest : public test::KitTest {
 protected:
  // The rules for splitting an amount are set after construction, so take windows from here before
  // calling money(). The tests use the fixture's real activity for them.
  std::shared_ptr<ReferenceWindow> window() {
    auto made = std::make_shared<ReferenceWindow>(activity.get(), "window");
    made->moneyRules = activity.get();
    return made;
  }
  // The counts the row shows, in order.
  static std::vector<std::string> counts(const ReferenceWindow::Money& row) {
    std::vector<std::string> out;
    for (int i = 0; i < row.getChildCount(); ++i) {
      // The cast gives null for the coin pictures, so what is left is the text of each count in
      // child order.
      if (auto* text = dynamic_cast<droid::TextView*>(row.getChildAt(i))) {
        out.push_back(text->text.toString());
      }
    }
    return out;
  }
  // The cast is unchecked: the view must already sit in a money row. The reference stays good
  // while the view keeps these params.
  static const droid::LinearLayout::LayoutParams& params(const droid::View* view) {
    return *std::static_pointer_cast<droid::LinearLayout::LayoutParams>(view->getLayoutParams());
  }
};

TEST_F(ReferenceMoneyTest, CoinsCountsAndDescription) {
  const auto w = window();
  struct Case {
    long long amount;
    std::vector<std::string> counts;
  };
  // Each coin is worth a hundred of the next, so 1234567 splits into 1, 23, 45 and 67. Empty coins
  // drop out, as 1000000 shows, but copper stays even at zero, which also gives the amount 0
  // something to show.
  for (const Case& c : {Case{0, {"0"}}, Case{100, {"1", "0"}},
                        Case{1234567, {"1", "23", "45", "67"}}, Case{1000000, {"1", "0"}}}) {
    const auto row = w->money(c.amount, JSONObject(kStyle));
    EXPECT_EQ(counts(*row), c.counts) << c.amount;
    // Each coin adds two children, a picture and then its count. The later index arithmetic rests
    // on this.
    EXPECT_EQ(row->getChildCount(), static_cast<int>(2 * c.counts.size())) << c.amount;
    EXPECT_EQ(row->amount, c.amount);
  }
  const auto row = w->money(100, JSONObject(kStyle));
  // The description names the copper coin although its count is zero, matching what the row draws.
  // Each name is picked by its own count, so 1 and 0 may take different plural forms.
  EXPECT_EQ(row->contentDescription, "1 " + activity->i18n->tp("money.silver", 1) + ", 0 " +
                                         activity->i18n->tp("money.copper", 0));
  // The pictures are the currency art, most valuable first.
  const auto rich = w->money(1234567, JSONObject(kStyle));
  const std::vector<std::string> names = {"coin-ruby", "coin-gold", "coin-silver", "coin-copper"};
  for (int i = 0; i < 4; ++i) {
    // Pictures sit at the even indexes, so coin i is child 2 * i.
    auto* picture = dynamic_cast<droid::ImageView*>(rich->getChildAt(2 * i));
    ASSERT_NE(picture, nullptr) << i;
    auto drawn = std::dynamic_pointer_cast<droid::BitmapDrawable>(picture->getDrawable());
    ASSERT_NE(drawn, nullptr) << i;
    EXPECT_EQ(drawn->getBitmap(),
              activity->icon(Json::obj("icon", ReferenceWindow::KIT + names[i] + ".webp")))
        << i;
  }
}

TEST_F(ReferenceMoneyTest, TheSameAmountBuildsOnceAndHalfTheRoomHalvesTheRow) {
  const auto w = window();
  // A room of 5000 is far wider than four coins need, so this row is not shrunk and serves as the
  // full-size measure.
  const auto wide = w->money(1234567, JSONObject(kStyle), 0, 0, 5000, 40);
  EXPECT_EQ(wide->builds, 1);
  wide->set(1234567);
  EXPECT_EQ(wide->builds, 1);
  wide->set(5);
  EXPECT_EQ(wide->builds, 2);
  // Back from one coin to four, so that the children compare one to one with those of the halved
  // row below.
  wide->set(1234567);

  // The natural width of the row, in design pixels.
  float natural = 0;
  const JSONObject style(kStyle);
  // One coin takes its picture of 24, a space of 3.5 and the measured text. The three gaps between
  // four coins are added after the loop.
  for (const char* count : {"1", "23", "45", "67"}) natural += 24 + 3.5f + w->measure(count, style);
  natural += 3 * 10;
  // The expected factor is exactly one half, so the 2 added here is room that the row does not
  // spend on its contents.
  const auto half = w->money(1234567, style, 0, 0, natural / 2 + 2, 40);
  const float s = w->scale;
  for (int i = 0; i < 8; ++i) {
    const auto& full = params(wide->getChildAt(i));
    const auto& small = params(half->getChildAt(i));
    if (i % 2 == 0) {
      // Widths round half up and are kept at one pixel or more, so a coin cannot vanish at a tiny
      // scale.
      EXPECT_EQ(full.width, std::max(1, static_cast<int>(std::floor(24 * s + 0.5f)))) << i;
      EXPECT_EQ(small.width, std::max(1, static_cast<int>(std::floor(24 * 0.5f * s + 0.5f)))) << i;
      // The gap is the left margin of a picture, so the first coin has none. It shrinks with the
      // row: 10 becomes 5 before scaling.
      EXPECT_EQ(small.leftMargin, i == 0 ? 0 : static_cast<int>(std::floor(10 * 0.5f * s + 0.5f)));
    } else {
      auto* big = static_cast<droid::TextView*>(wide->getChildAt(i));
      auto* little = static_cast<droid::TextView*>(half->getChildAt(i));
      // Text sizes are compared with a tolerance because they are not rounded to whole pixels as
      // the widths are.
      EXPECT_NEAR(little->effectiveTextSize(), big->effectiveTextSize() / 2, 0.01f) << i;
    }
  }
}

// A window drawn so small that its counts of 20 would be 8 pixels: the row
// grows as one to draw them at the smallest size, and half of that room
// halves it again.
TEST_F(ReferenceMoneyTest, OnASmallWindowTheCountsKeepTheSmallestSizeWhereTheRoomAllows) {
  const auto w = window();
  w->scale = 0.4f;
  const JSONObject style(kStyle);
  // Counts of 20 at scale 0.4 come to 8 pixels and the smallest size is 11, so the whole row grows
  // by 11 / 8 = 1.375.
  const float grown = 11.0f / 8.0f;
  float natural = 3 * 10;
  for (const char* count : {"1", "23", "45", "67"}) natural += 24 + 3.5f + w->measure(count, style);
  struct Case {
    float room;
    float factor;
  };
  // With ample room the coins are 24 * 1.375 * 0.4 = 13.2, so 13 pixels, and the counts 11. In
  // half of that room the factor is 0.6875, giving 7 pixels and counts of 5.5: fitting the room
  // goes before the smallest size.
  for (const Case& c : {Case{5000, grown}, Case{natural * grown / 2 + 2, grown / 2}}) {
    const auto row = w->money(1234567, style, 0, 0, c.room, 40);
    // Stops the test here on a wrong count, since the loop below reads children up to index 7.
    ASSERT_EQ(row->getChildCount(), 8) << c.room;
    for (int i = 0; i < 8; i += 2) {
      EXPECT_EQ(params(row->getChildAt(i)).width,
                static_cast<int>(std::floor(24 * c.factor * 0.4f + 0.5f)))
          << c.room << " " << i;
      EXPECT_NEAR(static_cast<droid::TextView*>(row->getChildAt(i + 1))->effectiveTextSize(),
                  8 * c.factor, 0.01f)
          << c.room << " " << i;
    }
  }
}

TEST_F(ReferenceMoneyTest, FailuresKeepTheRowAndALaterSetShowsTheAmount) {
  const auto w = window();
  const auto row = w->money(100, JSONObject(kStyle));
  try {
    // The refusal must come before anything changes: both the children and the stored amount are
    // checked afterwards.
    row->set(-1);
    ADD_FAILURE() << "a negative amount was shown";
  } catch (const droid::IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "Negative money");
  }
  EXPECT_EQ(counts(*row), (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(row->amount, 100);
  row->set(7);
  EXPECT_EQ(counts(*row), (std::vector<std::string>{"7"}));

  // A coin whose art is missing; the same amount again once it is back.
  const JSONObject arts = w->arts;
  // The amount 3 needs just the copper coin, so one bad entry is enough to make the build fail.
  w->arts = JSONObject(R"({"currency": {"copper": "no-such-coin"}})");
  try {
    row->set(3);
    ADD_FAILURE() << "a coin without art was shown";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Currency art unavailable");
  }
  EXPECT_EQ(counts(*row), (std::vector<std::string>{"7"}));
  w->arts = arts;
  // This has to build again. Had the failed call recorded 3 as the shown amount, the shortcut for
  // an equal amount would skip the work and the row would still read 7.
  row->set(3);
  EXPECT_EQ(counts(*row), (std::vector<std::string>{"3"}));

  try {
    // The error names the absent key, so a bad layout can be traced from the message alone.
    w->money(1, JSONObject(R"({"size": 20, "color": "#000000", "rect": [0, 0, 10, 10]})"));
    ADD_FAILURE() << "a style without coinSize was used";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Reference UI layout is missing: coinSize");
  }
}

TEST_F(ReferenceMoneyTest, AlignmentGivesTheRowsGravity) {
  const auto w = window();
  struct Case {
    const char* align;
    int gravity;
  };
  // The values join vertical centring, 0x10, with a horizontal part: 0x1 for centre, 0x800005 for
  // end, 0x800003 for start. An unknown word falls back to start.
  for (const Case& c : {Case{"center", 0x11}, Case{"right", 0x800015}, Case{"left", 0x800013},
                        Case{"other", 0x800013}}) {
    // A named string, because money() takes the alignment by pointer.
    const std::string align = c.align;
    EXPECT_EQ(w->money(1, JSONObject(kStyle), 0, 0, 100, 20, &align)->getGravity(), c.gravity)
        << c.align;
  }
  // Without an alignment argument the style's own "align" decides, and without a position the
  // style's "rect" gives the place.
  EXPECT_EQ(
      w->money(
           1, JSONObject(R"({"size": 20, "color": "#000000", "coinSize": [24, 20], "align": "right",
                                       "rect": [0, 0, 100, 20]})"))
          ->getGravity(),
      0x800015);
}

}  // namespace
}  // namespace orvek
