// The kept bitmaps of the HUD's dear drawings against the same drawings made
// straight: a scaled picture and a text's stroked outline at fractions of a
// pixel and under scales, laid down again only while what they depend on
// stays the same.

#include "game/hud/Stamps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/typeface.h"

namespace orvek {
namespace {

// The backdrops are made at this size and worst() walks exactly this range, so a bitmap handed to
// worst() must be at least 160 by 120. Anything drawn outside it is clipped and never compared.
constexpr int kW = 160, kH = 120;

// A translucent picture with a different colour in every pixel.
std::shared_ptr<droid::Bitmap> art() {
  auto bitmap = droid::Bitmap::createBitmap(37, 23, droid::Bitmap::ARGB_8888);
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) {
      // Alpha runs from 128 to 255, and red and green are scaled by it while blue is half of it,
      // so no colour channel ever exceeds its alpha. At x = 1, y = 0: a is 133, r is 7 * 133 / 255
      // = 3, g is 0 and b is 66.
      const unsigned a = 128 + static_cast<unsigned>((x * 5 + y * 3) % 128);
      const unsigned r = (static_cast<unsigned>(x * 7) % 256) * a / 255;
      const unsigned g = (static_cast<unsigned>(y * 11) % 256) * a / 255;
      bitmap->setPixel(x, y, static_cast<int>(a << 24 | r << 16 | g << 8 | (a / 2)));
    }
  }
  return bitmap;
}

std::shared_ptr<droid::Bitmap> backdrop() {
  auto bitmap = droid::Bitmap::createBitmap(kW, kH, droid::Bitmap::ARGB_8888);
  // Opaque, so a translucent drawing blends with a known colour and a wrong alpha shows up as a
  // wrong colour.
  bitmap->eraseColor(static_cast<int>(0xFF3C6E47u));
  return bitmap;
}

// The largest difference of any channel of any pixel.
int worst(const droid::Bitmap& a, const droid::Bitmap& b) {
  int most = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const unsigned p = static_cast<unsigned>(a.getPixel(x, y));
      const unsigned q = static_cast<unsigned>(b.getPixel(x, y));
      // Shifts of 0, 8, 16 and 24 take in all four channels, alpha included. Each channel becomes
      // an int before the subtraction, since an unsigned difference such as 3 - 5 would wrap to a
      // huge number.
      for (int shift = 0; shift < 32; shift += 8) {
        most = std::max(most, std::abs(static_cast<int>((p >> shift) & 255) -
                                       static_cast<int>((q >> shift) & 255)));
      }
    }
  }
  return most;
}

// Draws onto a fresh backdrop under the canvas's transformation.
struct Place {
  // Applied as translate, then scale, then rotate, so without a turn a coordinate x lands on
  // device pixel dx + scale * x. With dx 0.375 and scale 1.5, x = 60.7 lands at 91.425.
  float dx, dy, scale, degrees;
};
std::shared_ptr<droid::Bitmap> drawn(const Place& at,
                                     const std::function<void(droid::Canvas&)>& draw) {
  auto bitmap = backdrop();
  droid::Canvas canvas(bitmap);
  canvas.translate(at.dx, at.dy);
  canvas.scale(at.scale, at.scale);
  if (at.degrees != 0) canvas.rotate(at.degrees);
  draw(canvas);
  return bitmap;
}

// No place here is turned, which the build counts rely on. The outline test also picks its
// whole-pixel step by these scales, so a new scale needs its own step there.
const Place kPlaces[] = {
    {0, 0, 1, 0}, {3.25f, 7.5f, 1, 0}, {0.375f, 1.625f, 1.5f, 0}, {5, 2, 0.75f, 0}};

TEST(ScaledArtTest, TheKeptScaleGivesTheStraightPixelsAndIsRebuiltForANewPlace) {
  const auto picture = art();
  const droid::Rect source(0, 0, 37, 23);
  // Fractional edges and an uneven enlargement, 37 by 23 into 82.6 by 52.6, make filtering and
  // edge coverage matter in the comparison.
  const droid::RectF into(10.3f, 8.6f, 92.9f, 61.2f);
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG | droid::Paint::FILTER_BITMAP_FLAG);
  for (const Place& at : kPlaces) {
    SCOPED_TRACE(testing::Message() << at.dx << ", " << at.dy << " at " << at.scale);
    const auto straight =
        drawn(at, [&](droid::Canvas& c) { c.drawBitmap(*picture, &source, into, &paint); });
    // A fresh keeper for each place, so its build count starts from zero.
    ScaledArt kept;
    // The first pass has to build the scaled copy and the second has to reuse it; both must match
    // the straight drawing exactly, and the count after the loop shows that only one build took
    // place.
    for (int i = 0; i < 2; ++i) {
      const auto stamped =
          drawn(at, [&](droid::Canvas& c) { kept.draw(c, picture, source, into, paint); });
      EXPECT_EQ(worst(*straight, *stamped), 0);
    }
    EXPECT_EQ(kept.builds, 1);

    // Moved, even by whole pixels, or with another alpha: scaled anew, the
    // same pixels as straight.
    const Place moved{at.dx + 4, at.dy - 3, at.scale, 0};
    const auto there =
        drawn(moved, [&](droid::Canvas& c) { c.drawBitmap(*picture, &source, into, &paint); });
    const auto keptThere =
        drawn(moved, [&](droid::Canvas& c) { kept.draw(c, picture, source, into, paint); });
    EXPECT_EQ(worst(*there, *keptThere), 0);
    EXPECT_EQ(kept.builds, 2);
    // A copy, so the shared paint keeps its full alpha for the next place in the loop.
    droid::Paint faint = paint;
    faint.setAlpha(100);
    const auto faintStraight =
        drawn(at, [&](droid::Canvas& c) { c.drawBitmap(*picture, &source, into, &faint); });
    const auto faintKept =
        drawn(at, [&](droid::Canvas& c) { kept.draw(c, picture, source, into, faint); });
    EXPECT_EQ(worst(*faintStraight, *faintKept), 0);
    EXPECT_EQ(kept.builds, 3);
  }
}

// Under a rotation the keeper must fall back to drawing the picture directly: the pixels match and
// nothing is built.
TEST(ScaledArtTest, ATurnedCanvasDrawsStraight) {
  const auto picture = art();
  const droid::Rect source(0, 0, 37, 23);
  const droid::RectF into(10.3f, 8.6f, 92.9f, 61.2f);
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG | droid::Paint::FILTER_BITMAP_FLAG);
  const Place turned{40, 10, 1, 20};
  ScaledArt kept;
  const auto straight =
      drawn(turned, [&](droid::Canvas& c) { c.drawBitmap(*picture, &source, into, &paint); });
  const auto stamped =
      drawn(turned, [&](droid::Canvas& c) { kept.draw(c, picture, source, into, paint); });
  EXPECT_EQ(worst(*straight, *stamped), 0);
  EXPECT_EQ(kept.builds, 0);
}

TEST(StampsTest, AnOutlineGivesTheStraightPixelsAndIsKeptPerTextAndPhase) {
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG);
  // The font comes from the source tree, so the glyphs don't depend on the fonts installed on the
  // machine.
  paint.setTypeface(
      droid::Typeface::createFromFile(ORVEK_SOURCE_DIR "/assets/fonts/Roboto-variable.ttf"));
  paint.setStyle(droid::Paint::STROKE);
  paint.setStrokeWidth(2);
  paint.setColor(static_cast<int>(0xF0100817u));
  paint.setTextAlign(droid::Paint::CENTER);
  for (const float size : {13.0f, 21.4f}) {
    for (const Place& at : kPlaces) {
      SCOPED_TRACE(testing::Message()
                   << size << " at " << at.dx << ", " << at.dy << " x " << at.scale);
      paint.setTextSize(size);
      // Fresh for each size and place, so the counts below start from zero.
      Stamps stamps;
      auto straight = [&](float x) {
        return drawn(at, [&](droid::Canvas& c) { c.drawText("Lobos 02:05", x, 40.3f, paint); });
      };
      auto kept = [&](float x) {
        return drawn(at,
                     [&](droid::Canvas& c) { stamps.stroke(c, "Lobos 02:05", x, 40.3f, paint); });
      };
      const auto expected = straight(60.7f);
      // The first call strokes the stamp and the next lays it down again, both without any
      // difference from the straight text.
      EXPECT_LE(worst(*expected, *kept(60.7f)), 0);
      EXPECT_LE(worst(*expected, *kept(60.7f)), 0);
      EXPECT_EQ(stamps.builds, 1);
      // A whole device pixel further (two canvas units at a scale of 1.5
      // are three pixels): the same stamp.
      const float whole = at.scale == 1.5f ? 2 : at.scale == 0.75f ? 4 : 1;
      // At scale 0.75, four units are three pixels. At 1.5, x = 62.7 lands at 94.425 where 60.7
      // landed at 91.425: the same fraction, so the same stamp. One level of difference per
      // channel is allowed here.
      EXPECT_LE(worst(*straight(60.7f + whole), *kept(60.7f + whole)), 1);
      EXPECT_EQ(stamps.builds, 1);
      // Another fraction, another text, another colour: stroked anew.
      kept(60.95f);
      drawn(at, [&](droid::Canvas& c) { stamps.stroke(c, "Corvos", 60.7f, 40.3f, paint); });
      droid::Paint red = paint;
      red.setColor(static_cast<int>(0xFFFF0000u));
      drawn(at, [&](droid::Canvas& c) { stamps.stroke(c, "Lobos 02:05", 60.7f, 40.3f, red); });
      // One build from before plus one for each of the three draws above; these are checked by
      // count alone, not by pixels.
      EXPECT_EQ(stamps.builds, 4);
    }
  }
}

}  // namespace
}  // namespace orvek
