#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/typeface.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {
namespace {

constexpr int INK = static_cast<int>(0xFF2B1A10u);
constexpr int GOOD = static_cast<int>(0xFF3FA34Du);
constexpr int ENABLED = 0x0101009E;
constexpr int PRESSED = 0x010100A7;
constexpr int CHECKED = 0x010100A0;

// A transparent surface to draw one drawable on.
struct Surface {
  Surface(int w, int h) : bitmap(droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888)) {
    bitmap->eraseColor(0);
    canvas = std::make_unique<droid::Canvas>(bitmap);
  }
  void draw(droid::Drawable& d) { d.draw(*canvas); }
  uint32_t at(int x, int y) const { return static_cast<uint32_t>(bitmap->getPixel(x, y)); }
  uint32_t alpha(int x, int y) const { return at(x, y) >> 24; }
  bool empty() const {
    for (int y = 0; y < bitmap->getHeight(); ++y)
      for (int x = 0; x < bitmap->getWidth(); ++x)
        if (at(x, y) != 0) return false;
    return true;
  }
  std::shared_ptr<droid::Bitmap> bitmap;
  std::unique_ptr<droid::Canvas> canvas;
};

bool near(uint32_t a, uint32_t b) {
  for (int s = 0; s < 32; s += 8) {
    const int d = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
    if (d > 2 || d < -2) return false;
  }
  return true;
}

// A flat artwork whose border band and centre differ.
std::shared_ptr<droid::Bitmap> art(int w, int h, int border) {
  auto b = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
  b->eraseColor(static_cast<int>(0xFF0000FFu));
  droid::Canvas c(b);
  droid::Paint p;
  p.setColor(static_cast<int>(0xFF00FF00u));
  c.drawRect(static_cast<float>(border), static_cast<float>(border), static_cast<float>(w - border),
             static_cast<float>(h - border), p);
  return b;
}

TEST(CartoonDrawables, FrameCutsItsEdgesIntoWholeTiles) {
  CartoonSkin::Frame frame(art(200, 200, 50), 50, 40);
  frame.setBounds(10, 20, 410, 220);
  EXPECT_EQ(frame.corner, 40);
  // Tiles of (200 − 100) × 40/50 = 80 pixels: 320 / 80 = 4 columns, 120 / 80 → 2 rows.
  EXPECT_EQ(frame.columns, (std::vector<int>{50, 130, 210, 290, 370}));
  EXPECT_EQ(frame.rows, (std::vector<int>{60, 120, 180}));
  Surface s(420, 230);
  s.draw(frame);
  EXPECT_TRUE(near(s.at(30, 40), 0xFF0000FFu));    // the top-left corner: border band
  EXPECT_TRUE(near(s.at(210, 120), 0xFF00FF00u));  // the centre
  EXPECT_EQ(s.at(5, 5), 0u);                       // outside the bounds

  // Bounds smaller than twice the size give a corner of half the smaller side.
  frame.setBounds(0, 0, 60, 300);
  EXPECT_EQ(frame.corner, 30);
  for (const droid::Rect& tiny : {droid::Rect(0, 0, 1, 100), droid::Rect(0, 0, 100, 1)}) {
    frame.setBounds(tiny);
    EXPECT_EQ(frame.corner, 0);
    EXPECT_TRUE(frame.columns.empty());
    Surface t(100, 100);
    t.draw(frame);
    EXPECT_TRUE(t.empty());
  }
}

TEST(CartoonDrawables, FrameAndRibbonDrawAtTheirAlpha) {
  CartoonSkin::Frame frame(art(200, 200, 50), 50, 40);
  frame.setBounds(0, 0, 200, 200);
  frame.setAlpha(165);
  Surface s(200, 200);
  s.draw(frame);
  EXPECT_NEAR(static_cast<int>(s.alpha(100, 100)), 165, 1);

  // Blue caps of 120 art pixels round a green middle.
  auto band = droid::Bitmap::createBitmap(300, 140, droid::Bitmap::ARGB_8888);
  band->eraseColor(static_cast<int>(0xFF0000FFu));
  {
    droid::Canvas c(band);
    droid::Paint p;
    p.setColor(static_cast<int>(0xFF00FF00u));
    c.drawRect(120, 0, 180, 140, p);
  }
  CartoonSkin::Ribbon ribbon(band, 120);
  ribbon.setBounds(0, 0, 300, 52);
  Surface r(300, 52);
  r.draw(ribbon);
  // Caps of min(150, 52 × 43 / 52) = 43 pixels; the middle stretches.
  EXPECT_TRUE(near(r.at(10, 26), 0xFF0000FFu));
  EXPECT_TRUE(near(r.at(150, 26), 0xFF00FF00u));
  EXPECT_TRUE(near(r.at(290, 26), 0xFF0000FFu));
}

TEST(CartoonDrawables, ChunkySinksWhilePressedAndFadesWhenDisabled) {
  const int face = static_cast<int>(0xFFFFFFFFu);
  auto chunky = std::make_shared<CartoonSkin::Chunky>(INK, std::vector<int>{face, face},
                                                      std::vector<float>{}, 3, 6, 10, 2);
  EXPECT_FLOAT_EQ(chunky->pressDistance(), 8);
  EXPECT_TRUE(chunky->isStateful());
  chunky->setBounds(0, 0, 100, 60);
  EXPECT_FALSE(chunky->setState({ENABLED}));  // enabled and at rest already
  {
    Surface s(100, 60);
    s.draw(*chunky);
    EXPECT_EQ(s.at(50, 25), 0xFFFFFFFFu);                 // the face
    EXPECT_EQ(s.at(50, 55), static_cast<uint32_t>(INK));  // the base band below it
  }
  EXPECT_TRUE(chunky->setState({ENABLED, PRESSED}));
  EXPECT_TRUE(chunky->pressed);
  {
    Surface s(100, 60);
    s.draw(*chunky);
    // Face bottom 50, base bottom 52: the band shrinks to the pressed depth.
    EXPECT_EQ(s.at(50, 51), static_cast<uint32_t>(INK));
    EXPECT_EQ(s.at(50, 56), 0u);
  }
  // Pressed without enabled is not pressed; the face is drawn at alpha 140.
  EXPECT_TRUE(chunky->setState({PRESSED}));
  EXPECT_FALSE(chunky->pressed);
  EXPECT_FALSE(chunky->enabled);
  EXPECT_FALSE(chunky->setState({PRESSED}));
  {
    Surface s(100, 60);
    s.draw(*chunky);
    EXPECT_EQ(s.alpha(50, 25), 140u);
  }
  chunky->setState({ENABLED});
  chunky->setAlpha(100);
  Surface s(100, 60);
  s.draw(*chunky);
  EXPECT_EQ(s.alpha(50, 25), 100u);
}

// Whether two surfaces of one size differ by at most one per channel.
bool samePixels(const Surface& a, const Surface& b) {
  for (int y = 0; y < a.bitmap->getHeight(); ++y)
    for (int x = 0; x < a.bitmap->getWidth(); ++x)
      for (int s = 0; s < 32; s += 8) {
        const int d =
            static_cast<int>((a.at(x, y) >> s) & 0xFF) - static_cast<int>((b.at(x, y) >> s) & 0xFF);
        if (d > 1 || d < -1) return false;
      }
  return true;
}

// The raised face is drawn once into a bitmap of its size and laid down
// from it while the canvas moves by whole pixels: the same pixels as the
// face drawn straight onto a canvas that scales by a hair (which the bitmap
// must not serve), and drawn anew only when the size, the shader or the
// pressed state changes.
TEST(CartoonDrawables, FaceIsDrawnFromABitmapOfItsSize) {
  auto drawBoth = [](droid::Drawable& d, int w, int h) {
    Surface cached(w, h), direct(w, h);
    cached.draw(d);
    direct.canvas->scale(1.0000001f, 1.0f);
    direct.draw(d);
    EXPECT_FALSE(cached.empty());
    return samePixels(cached, direct);
  };
  const int gold = static_cast<int>(0xFFFFDC72u), red = static_cast<int>(0xFFA92B1Cu);
  CartoonSkin::Chunky chunky(INK, {gold, red}, {}, 3, 12, 6, 2);
  chunky.setBounds(7, 5, 177, 57);
  EXPECT_TRUE(drawBoth(chunky, 190, 70));
  EXPECT_TRUE(drawBoth(chunky, 190, 70));
  EXPECT_EQ(chunky.cacheBuilds, 1u);
  chunky.setState({ENABLED, PRESSED});
  EXPECT_TRUE(drawBoth(chunky, 190, 70));
  EXPECT_EQ(chunky.cacheBuilds, 2u);
  chunky.setState({});  // disabled: the same face through a layer
  EXPECT_TRUE(drawBoth(chunky, 190, 70));
  EXPECT_EQ(chunky.cacheBuilds, 3u);
  chunky.setBounds(7, 5, 177, 45);
  EXPECT_TRUE(drawBoth(chunky, 190, 70));
  EXPECT_EQ(chunky.cacheBuilds, 4u);
}

// A frame drawn twice at the same place is laid down whole from a bitmap:
// the very pixels of its filtered pieces drawn straight, over an opaque
// backdrop, at two places on the canvas; a move draws straight first, a
// fade always.
TEST(CartoonDrawables, FrameIsLaidDownWholeAtAPlaceItKeeps) {
  // Every pixel another colour, the corners' outer half translucent.
  auto artwork = droid::Bitmap::createBitmap(120, 90, droid::Bitmap::ARGB_8888);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 120; ++x) {
      const unsigned a = (x < 15 || x >= 105) && (y < 15 || y >= 75) ? 96 + (x + y) % 100 : 255;
      artwork->setPixel(x, y,
                        static_cast<int>(a << 24 | static_cast<unsigned>(x * 2) << 16 |
                                         static_cast<unsigned>(y * 2) << 8 |
                                         static_cast<unsigned>((x * y) % 256)));
    }
  }
  auto drawn = [](CartoonSkin::Frame& frame, float dx, float dy) {
    auto s = std::make_unique<Surface>(700, 420);
    s->bitmap->eraseColor(static_cast<int>(0xFF3C6E47u));
    s->canvas->translate(dx, dy);
    s->draw(frame);
    return s;
  };
  auto worst = [](const Surface& a, const Surface& b) {
    int most = 0;
    for (int y = 0; y < a.bitmap->getHeight(); ++y)
      for (int x = 0; x < a.bitmap->getWidth(); ++x)
        for (int s = 0; s < 32; s += 8) {
          const int d = static_cast<int>((a.at(x, y) >> s) & 0xFF) -
                        static_cast<int>((b.at(x, y) >> s) & 0xFF);
          most = std::max(most, d < 0 ? -d : d);
        }
    return most;
  };
  CartoonSkin::Frame kept(artwork, 30, 37);
  kept.setBounds(13, 9, 613, 389);
  for (const auto& [dx, dy] : {std::pair{0.0f, 0.0f}, std::pair{41.0f, 17.0f}}) {
    SCOPED_TRACE(testing::Message() << dx << ", " << dy);
    CartoonSkin::Frame straight(artwork, 30, 37);
    straight.setBounds(13, 9, 613, 389);
    const auto expected = drawn(straight, dx, dy);
    const auto builds = kept.cacheBuilds;
    EXPECT_EQ(worst(*expected, *drawn(kept, dx, dy)), 0);  // the first draw here: straight
    EXPECT_EQ(kept.cacheBuilds, builds);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(worst(*expected, *drawn(kept, dx, dy)), 0);
    EXPECT_EQ(kept.cacheBuilds, builds + 1);
    EXPECT_NE(kept.cached, nullptr);
  }
  // Faded, the pieces are drawn every time.
  kept.setAlpha(165);
  const auto builds = kept.cacheBuilds;
  for (int i = 0; i < 2; ++i) drawn(kept, 41, 17);
  EXPECT_EQ(kept.cacheBuilds, builds);
}

TEST(CartoonDrawables, SwitchKeepsItsHeightInsideTheBoundsAndSitsLeft) {
  CartoonSkin::Switch sw(INK, GOOD, 1);
  EXPECT_EQ(sw.getIntrinsicWidth(), 62);
  EXPECT_EQ(sw.getIntrinsicHeight(), 34);
  sw.setBounds(0, 0, 200, 20);
  sw.setState({ENABLED, CHECKED});
  Surface s(200, 60);
  s.draw(sw);
  EXPECT_EQ(s.at(31, 0), static_cast<uint32_t>(INK));  // 20 tall: from the top
  EXPECT_EQ(s.at(31, 19), static_cast<uint32_t>(INK));
  EXPECT_EQ(s.at(31, 21), 0u);
  EXPECT_EQ(s.at(80, 10), 0u);  // 62 wide from the left edge, not centred

  CartoonSkin::Switch tall(INK, GOOD, 1);
  tall.setBounds(0, 0, 62, 60);
  tall.setState({ENABLED});
  Surface t(62, 60);
  t.draw(tall);
  EXPECT_EQ(t.at(31, 12), 0u);  // 34 tall, centred: rows 13 to 46
  EXPECT_EQ(t.at(31, 14), static_cast<uint32_t>(INK));
  EXPECT_EQ(t.at(31, 45), static_cast<uint32_t>(INK));
  EXPECT_EQ(t.at(31, 48), 0u);
  // Off: the inner track is grey and the knob sits at the left.
  EXPECT_EQ(t.at(45, 30), 0xFFCDBF9Bu);
  EXPECT_EQ(t.at(18, 30), 0xFFFFFFFFu);
  // Disabled: through a layer of alpha 140.
  EXPECT_TRUE(tall.setState({}));
  EXPECT_FALSE(tall.setState({}));
  Surface d(62, 60);
  d.draw(tall);
  EXPECT_EQ(d.alpha(31, 14), 140u);
}

TEST(CartoonDrawables, TrackFillsToItsLevelAndKnobHasAShadow) {
  const int fill = static_cast<int>(0xFFFFC83Du), track = static_cast<int>(0xFFFBF3DAu);
  CartoonSkin::Track bar(INK, fill, track, 1);
  bar.setBounds(0, 0, 206, 40);
  EXPECT_TRUE(bar.setLevel(3000));
  Surface s(206, 40);
  s.draw(bar);
  // The inner track runs from 3 to 203: filled to 3 + 200 × 0.3 = 63.
  EXPECT_EQ(s.at(60, 20), static_cast<uint32_t>(fill));
  EXPECT_EQ(s.at(66, 20), static_cast<uint32_t>(track));
  EXPECT_EQ(s.at(100, 11), static_cast<uint32_t>(INK));  // the rim: cy − 10u to cy − 7u
  EXPECT_EQ(s.at(100, 5), 0u);

  CartoonSkin::Knob knob(INK, 1);
  EXPECT_EQ(knob.getIntrinsicWidth(), 30);
  knob.setBounds(0, 0, 30, 30);
  Surface k(30, 34);
  k.draw(knob);
  EXPECT_EQ(k.at(15, 30), static_cast<uint32_t>(INK));  // the shadow, 2u lower
  EXPECT_EQ(k.at(15, 1), static_cast<uint32_t>(INK));   // the rim
  EXPECT_EQ(k.at(12, 10), 0xFFFFFFFFu);                 // the highlight
}

TEST(CartoonDrawables, CheckTickAndChevron) {
  CartoonSkin::Check check(INK, 40);
  EXPECT_EQ(check.getIntrinsicWidth(), 22);
  EXPECT_EQ(check.getIntrinsicHeight(), 24);
  EXPECT_FLOAT_EQ(check.paint.getStrokeWidth(), 6);

  CartoonSkin::Tick tick(INK, GOOD, 1, 30);
  EXPECT_EQ(tick.getIntrinsicWidth(), 30);
  tick.setBounds(0, 0, 30, 30);
  // Mark of size 24: 13 × 14, lifted by 1, centred on (15, 15).
  EXPECT_EQ(tick.mark.getBounds(), droid::Rect(9, 7, 22, 21));
  {
    Surface s(30, 30);
    s.draw(tick);
    EXPECT_EQ(s.at(15, 1), static_cast<uint32_t>(INK));
    EXPECT_EQ(s.at(5, 25), 0xFFFFFBEEu);
  }
  EXPECT_TRUE(tick.setState({CHECKED}));
  EXPECT_FALSE(tick.setState({CHECKED, ENABLED}));
  Surface s(30, 30);
  s.draw(tick);
  EXPECT_EQ(s.at(5, 25), static_cast<uint32_t>(GOOD));

  // A chevron points where it is told; a disabled one dims only the stroke.
  for (bool right : {true, false}) {
    CartoonSkin::Chevron chevron(INK, 4, right);
    chevron.setBounds(0, 0, 100, 100);
    chevron.setState({ENABLED});
    Surface c(100, 100);
    c.draw(chevron);
    // e = 14: the tip at 50 ± 7, the open ends at 50 ∓ 7.
    EXPECT_EQ(c.alpha(right ? 57 : 43, 50), 255u) << right;
    EXPECT_EQ(c.alpha(right ? 43 : 57, 50), 0u) << right;
    EXPECT_TRUE(chevron.setState({}));
    Surface d(100, 100);
    d.draw(chevron);
    EXPECT_EQ(d.alpha(right ? 57 : 43, 50), 140u);
    EXPECT_EQ(chevron.paint.getAlpha(), 255);
  }
}

TEST(CartoonDrawables, CloseButtonGeometry) {
  droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
  droid::Typeface::initialize(assets);
  CartoonSkin::Close close(INK, static_cast<int>(0xFFE2412Bu), nullptr, 1);
  close.setBounds(10, 0, 70, 63);
  // R = min(63 − 3, 60) / 2 = 30, centred on (40, 30).
  EXPECT_FLOAT_EQ(close.radius, 30);
  EXPECT_FLOAT_EQ(close.centerX, 40);
  EXPECT_FLOAT_EQ(close.centerY, 30);
  EXPECT_FLOAT_EQ(close.textPaint.getTextSize(), 30);
  Surface s(80, 70);
  s.draw(close);
  EXPECT_EQ(s.at(40, 61), static_cast<uint32_t>(INK));  // the rim's shadow, 3u lower
  EXPECT_EQ(s.at(40, 1), static_cast<uint32_t>(INK));
  EXPECT_EQ(s.at(40, 66), 0u);
  // The white "×" sits on the face, near its centre.
  int white = 0;
  for (int y = 18; y < 42; ++y)
    for (int x = 28; x < 52; ++x) white += s.at(x, y) == 0xFFFFFFFFu;
  EXPECT_GT(white, 20);
  // A sliver of bounds still gets a radius of at least one pixel.
  close.setBounds(0, 0, 1, 2);
  EXPECT_FLOAT_EQ(close.radius, 1);
}

}  // namespace
}  // namespace orvek
