/*
 * Checks how a character view scales, chooses and animates its sprite, on a simulated host whose
 * surface pixels can be read back. A test stores a sheet, builds the shared art from it, places
 * views, then steps frames and the clock by hand. On the flat sheet, frameColour gives the colour
 * expected for a look, column and row, so one pixel shows which frame was drawn. The message loop
 * is inspected too, because a view that stands, is hidden or has no area must leave no work
 * queued.
 */
#include "game/art/CharacterView.h"

#include <gtest/gtest.h>

#include <limits>

#include "art_test_support.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/view/ui_host_fixture.h"
#include "game/support/content_store.h"
#include "support/golden_image.h"

namespace orvek {
namespace {

constexpr const char* kSheet = "/game-assets/characters/bodies.webp";

class CharacterViewTest : public droid::test::UiHostTest {
 protected:
  // The art over a sheet of flat frames, or over the generated sheet.
  std::shared_ptr<CharacterArt> art(bool generated = false) {
    if (generated) {
      store.putFixture(kSheet);
    } else {
      store.put(kSheet, test::encodeWebp(test::flatSheet(12), 528, 160));
    }
    return std::make_shared<CharacterArt>(store.install(),
                                          test::catalog().getJSONObject("characters"));
  }
  std::shared_ptr<CharacterView> view(int left, int top, int width, int height,
                                      CharacterLook look = {}) {
    // The art is made on first use and shared by the views of one test. A test that wants the
    // generated sheet has to set shared before its first call here.
    if (!shared) shared = art();
    return place(std::make_shared<CharacterView>(nullptr, shared, look), left, top, width, height);
  }
  uint32_t at(int x, int y) { return static_cast<uint32_t>(host->layer()->getPixel(x, y)); }
  // The box of surface pixels in [x0, x1) x [y0, y1) of the colour.
  droid::Rect box(uint32_t colour, int x0, int y0, int x1, int y1) {
    // Starts inverted so that min and max can grow it. A colour that is never found returns (max,
    // max, -1, -1), which equals no expected frame. Right and bottom are exclusive: one hit at x =
    // 10 spans 10 to 11.
    droid::Rect r(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), -1, -1);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (at(x, y) != colour) continue;
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
    }
    return r;
  }
  // Runs what is already queued first, so only work that was posted again or is due later can
  // remain. The largest long long stands for an empty queue.
  bool nothingPending() {
    drain();
    return droid::Looper::getMainLooper()->nextDue() == std::numeric_limits<long long>::max();
  }

  test::ContentStore store;
  std::shared_ptr<CharacterArt> shared;
};

TEST_F(CharacterViewTest, FrameIsScaledWholeAndCentred) {
  struct Case {
    int width, height, padding;
    droid::Rect frame;  // relative to the view
  };
  // A frame is 16x20. The scale is the smaller of width/16 and height/20, cut to a whole number
  // from 1 upwards and left fractional below 1. For 100x41 that is min(6.25, 2.05), cut to 2: a
  // 32x40 frame at left (100 - 32) / 2 = 34, with the odd row left below it.
  const Case cases[] = {
      {48, 80, 0, {0, 10, 48, 70}},   // s = min(4, 3)
      {20, 30, 0, {2, 5, 18, 25}},    // s = 1
      {10, 10, 0, {1, 0, 9, 10}},     // s = 0.5, below one frame
      {58, 90, 5, {5, 15, 53, 75}},   // the content area of the first case, padded
      {100, 41, 0, {34, 0, 66, 40}},  // s = 2.05 cut to 2
  };
  const uint32_t standingSouth = test::frameColour(0, 1, 0);
  int left = 10;
  for (const auto& c : cases) {
    auto v = std::make_shared<CharacterView>(nullptr, shared ? shared : (shared = art()),
                                             CharacterLook{});
    v->setPadding(c.padding, c.padding, c.padding, c.padding);
    place(v, left, 20, c.width, c.height);
    const droid::Rect drawn = box(standingSouth, left, 20, left + c.width, 20 + c.height);
    EXPECT_EQ(drawn, droid::Rect(left + c.frame.left, 20 + c.frame.top, left + c.frame.right,
                                 20 + c.frame.bottom))
        << c.width << "x" << c.height;
    // All views draw the same colour, so each gets its own strip of the surface to be scanned.
    left += c.width + 10;
  }
}

TEST_F(CharacterViewTest, LooksAndRowsChooseTheFrame) {
  auto v = view(0, 0, 32, 40);
  EXPECT_EQ(at(16, 20), test::frameColour(0, 1, 0));
  // The direction picks the row; the column stays 1 while the view stands.
  v->direction(3);
  frame();
  EXPECT_EQ(at(16, 20), test::frameColour(0, 1, 3));
  v->look({7, 0, 100, 100});
  frame();
  EXPECT_EQ(at(16, 20), test::frameColour(7, 1, 3));
  // The same look again asks for no redraw.
  frame();
  v->look({7, 0, 100, 100});
  EXPECT_TRUE(host->dirtyRects().empty());
}

TEST_F(CharacterViewTest, WalkingCyclesTheColumns) {
  auto v = view(0, 0, 32, 40);
  v->direction(2);
  v->walking(true);
  // The cycle has four steps of 80 ms, 1, 0, 1, 2, so the fifth reading, at 320 ms, is back at
  // column 1.
  const int columns[] = {1, 0, 1, 2, 1};
  for (int step = 0; step < 5; ++step) {
    frame();
    EXPECT_EQ(at(16, 20), test::frameColour(0, columns[step], 2)) << step * 80 << " ms";
    // If this call restarted the cycle at 80 ms, the reading at 160 ms would show column 0 instead
    // of 1.
    if (step == 1) v->walking(true);  // the same state does not restart the cycle
    advance(80);
  }
  // Standing again shows column 1 and stops asking for frames.
  v->walking(false);
  frame();
  EXPECT_EQ(at(16, 20), test::frameColour(0, 1, 2));
  EXPECT_TRUE(nothingPending());
  frame();
  EXPECT_TRUE(host->dirtyRects().empty());
}

TEST_F(CharacterViewTest, HiddenOrEmptyViewsPostNothing) {
  auto v = view(0, 0, 32, 40);
  v->walking(true);
  frame();
  EXPECT_LE(droid::Looper::getMainLooper()->nextDue(), droid::SystemClock::uptimeMillis())
      << "the walking view asks for its next frame";
  v->setVisibility(droid::View::INVISIBLE);
  EXPECT_FALSE(v->isShown());
  frame();
  drain();
  // Drawn while hidden (as a parent might), it still schedules nothing.
  auto target = droid::Bitmap::createBitmap(32, 40, droid::Bitmap::ARGB_8888);
  droid::Canvas canvas(target);
  v->onDraw(canvas);
  EXPECT_EQ(static_cast<uint32_t>(target->getPixel(16, 20)), test::frameColour(0, 1, 0));
  EXPECT_TRUE(nothingPending());

  // With no width there is nothing to draw, so even a walking view must not keep the loop busy.
  auto empty = view(40, 0, 0, 40);
  empty->walking(true);
  frame();
  EXPECT_TRUE(nothingPending());
}

TEST_F(CharacterViewTest, GoldenFourLooksInFourFacings) {
  shared = art(true);
  const CharacterLook looks[] = {
      {0, 0, 100, 100}, {3, 120, 100, 100}, {8, 0, 40, 130}, {11, 200, 160, 80}};
  for (int i = 0; i < 4; ++i) {
    for (int row = 0; row < 4; ++row) {
      // At 48x60 the scale is exactly 3, so the sixteen views tile the 192x240 shot without gaps:
      // looks run downwards, facings across.
      auto v = view(row * 48, i * 60, 48, 60, looks[i]);
      v->direction(row);
    }
  }
  frame();
  auto shot = droid::Bitmap::createBitmap(host->layer(), 0, 0, 192, 240);
  EXPECT_TRUE(testing_support::matchesGolden(
      *shot, std::string(ORVEK_SOURCE_DIR) + "/tests/game/art/golden/character_views.png",
      "character_views"));
}

}  // namespace
}  // namespace orvek
