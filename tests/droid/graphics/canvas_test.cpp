/*
 * Exercises Canvas by drawing on small bitmaps and reading the resulting premultiplied words back.
 * The first tests compare a long-lived canvas, which reuses its storage between draws, with fresh
 * canvases, pixel for pixel and by counting allocations. Others look into the canvas state to see
 * whether a clip stayed a plain box or needed a coverage mask, and check blending, shaders,
 * layers, blurs and bitmap draws. Setting a bitmap on a canvas resets its matrix, clip and saves,
 * which many tests use to start over. The text tests swap in a simple box font and put the former
 * text services back afterwards.
 */
#include "droid/graphics/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "droid/graphics/canvas_impl.h"
#include "droid/graphics/text_hook.h"
#include "droid/lang/exceptions.h"
#include "support/allocation_count.h"

namespace droid {
namespace {

using Px = uint32_t;

// Gives a mutable, fully transparent bitmap, so whatever has alpha later was painted by the test.
std::shared_ptr<Bitmap> target(int w = 100, int h = 100) {
  return Bitmap::createBitmap(w, h, Bitmap::ARGB_8888);
}

// Reads the raw premultiplied word, unlike getPixel. The stride is in bytes and is divided by 4 to
// count words.
Px px(const std::shared_ptr<Bitmap>& b, int x, int y) {
  return b->pixelsBGRA()[y * (b->stride() / 4) + x];
}

// Within 1 per channel (rasteriser rounding).
void expectNear(Px got, Px want, const std::string& where = "") {
  // Compares byte by byte, so a difference of one in a low channel cannot carry into the next.
  for (int s = 0; s < 32; s += 8) {
    int g = (got >> s) & 0xFF, w = (want >> s) & 0xFF;
    EXPECT_LE(std::abs(g - w), 1) << where << std::hex << " got 0x" << got << " want 0x" << want;
  }
}

int alphaAt(const std::shared_ptr<Bitmap>& b, int x, int y) { return px(b, x, y) >> 24; }

// The box of pixels with any alpha.
gfx::BoxI painted(const std::shared_ptr<Bitmap>& b) {
  // The box starts inside out, so the first painted pixel sets its sides. If nothing is painted x1
  // stays -1, which tests below use to mean an empty result; x1 and y1 lie one past the last
  // pixel.
  gfx::BoxI r{1 << 30, 1 << 30, -1, -1};
  for (int y = 0; y < b->getHeight(); y++) {
    for (int x = 0; x < b->getWidth(); x++) {
      if (alphaAt(b, x, y)) {
        r.x0 = std::min(r.x0, x);
        r.y0 = std::min(r.y0, y);
        r.x1 = std::max(r.x1, x + 1);
        r.y1 = std::max(r.y1, y + 1);
      }
    }
  }
  return r;
}

// Takes an unpremultiplied ARGB colour and leaves anti-aliasing off unless asked, so that edges
// are hard and pixels can be compared exactly.
Paint solid(uint32_t color, bool aa = false) {
  Paint p;
  p.color = static_cast<int>(color);
  p.setAntiAlias(aa);
  return p;
}

// Plain shapes borrow the canvas's kept path storage: a run of them, with
// a shadow (whose mask keeps the shape) and a path drawn between, paints
// as each drawn on a canvas of its own, and a redraw of a round rectangle
// makes no path.
TEST(CanvasTest, KeptPathStoragePaintsAsAFreshCanvas) {
  Paint shadowed = solid(0xff20a040, true);
  shadowed.setShadowLayer(3, 2, 2, static_cast<int>(0x80000000u));
  Path triangle;
  triangle.moveTo(10, 90);
  triangle.lineTo(50, 60);
  triangle.lineTo(90, 90);
  triangle.close();
  const std::vector<std::function<void(Canvas&)>> draws = {
      [](Canvas& c) { c.drawRoundRect(RectF(5, 5, 60, 40), 8, 8, solid(0xff3060c0, true)); },
      [](Canvas& c) { c.drawRect(40, 20, 95, 50, solid(0x80c03020)); },
      [&](Canvas& c) { c.drawRoundRect(RectF(20, 45, 80, 70), 20, 6, shadowed); },
      [&](Canvas& c) { c.drawPath(triangle, solid(0xffe0e0e0, true)); },
      [](Canvas& c) { c.drawRoundRect(RectF(0, 0, 30, 95), 4, 12, solid(0x6000ff00, true)); },
      [](Canvas& c) { c.drawRect(70, 5, 72, 95, solid(0xff000000)); },
  };
  // Both bitmaps gather the whole run of draws, so a leftover from one draw would show up in the
  // comparison at the end.
  auto kept = target(), fresh = target();
  Canvas keptCanvas(kept);
  for (const auto& draw : draws) {
    draw(keptCanvas);
    // A new canvas per draw has no storage to reuse, which makes it the reference.
    Canvas own(fresh);
    draw(own);
  }
  const int words = kept->getHeight() * kept->stride() / 4;
  EXPECT_TRUE(std::equal(kept->pixelsBGRA(), kept->pixelsBGRA() + words, fresh->pixelsBGRA()));
  if (::test::AllocationCount::available()) {
    // The path's block and its two lists are no longer made (the
    // rasteriser's own work stays).
    const Paint plain = solid(0xff3060c0, true);
    const auto roundRect = [&](Canvas& c) { c.drawRoundRect(RectF(5, 5, 60, 40), 8, 8, plain); };
    // One uncounted draw comes first so that the count below sees a plain redraw with storage
    // already in place.
    roundRect(keptCanvas);
    const long long again = ::test::AllocationCount::of([&] { roundRect(keptCanvas); });
    Canvas own(fresh);
    const long long first = ::test::AllocationCount::of([&] { roundRect(own); });
    EXPECT_GE(first - again, 3);
  }
}

// A canvas keeps its fill style, the blurred mask's key, a mask it does not
// store and its contexts' coverage, source and pattern images from draw to
// draw: a run of draws of every kind, each on a cleared target, paints as
// each drawn on a canvas of its own, and drawing one again makes nothing.
TEST(CanvasTest, KeptDrawStoragePaintsAsAFreshCanvas) {
  const std::vector<int> warm = {static_cast<int>(0xff3a2414u), static_cast<int>(0xfff0c060u),
                                 static_cast<int>(0x80102030u)};
  auto tile = target(4, 3);
  // Twelve distinct greys: the largest is 11 * 0x15 = 0xE7, so no channel carries into its
  // neighbour.
  for (int i = 0; i < 12; i++)
    tile->setPixel(i % 4, i / 4, static_cast<int>(0xff000000u | (i * 0x151515u)));
  // The colour matters beside a shader through its alpha; the radial paint below passes 0x80 for a
  // half-strength gradient.
  const auto shaded = [](std::shared_ptr<Shader> shader, uint32_t color = 0xff000000u) {
    Paint p = solid(color, true);
    p.shader = std::move(shader);
    return p;
  };
  const Paint linear = shaded(std::make_shared<LinearGradient>(
      5, 5, 60, 40, warm, std::vector<float>{0, 0.3f, 1}, Shader::CLAMP));
  const Paint radial = shaded(
      std::make_shared<RadialGradient>(50, 50, 30, warm, std::vector<float>{}, Shader::MIRROR),
      0x80000000u);
  const Paint sweep = shaded(std::make_shared<SweepGradient>(50, 50, warm, std::vector<float>{}));
  const Paint pattern =
      shaded(std::make_shared<BitmapShader>(tile, Shader::REPEAT, Shader::MIRROR));
  Paint modulated = shaded(
      std::make_shared<LinearGradient>(0, 0, 100, 0, warm, std::vector<float>{}, Shader::REPEAT));
  modulated.xfermode = PorterDuff::DST_ATOP;
  Paint shadowed = solid(0xff20a040, true);
  shadowed.setShadowLayer(4, 2, 3, static_cast<int>(0x80000000u));
  Paint blurred = solid(0xffc03020, true);
  blurred.maskFilter = std::make_shared<BlurMaskFilter>(3, BlurMaskFilter::OUTER);
  const std::vector<std::function<void(Canvas&)>> draws = {
      [&](Canvas& c) { c.drawRoundRect(RectF(5, 5, 60, 40), 8, 8, linear); },
      [&](Canvas& c) { c.drawRect(10, 20, 90, 80, radial); },
      [&](Canvas& c) { c.drawOval(RectF(20, 15, 85, 90), sweep); },
      [&](Canvas& c) { c.drawRoundRect(RectF(12, 30, 70, 95), 6, 6, pattern); },
      [&](Canvas& c) {
        // DST_ATOP depends on what lies beneath, so this draw lays an opaque grey first instead of
        // blending with a cleared target.
        c.drawColor(static_cast<int>(0xff808080u));
        c.drawRoundRect(RectF(2, 2, 98, 60), 10, 10, modulated);
      },
      [&](Canvas& c) { c.drawRoundRect(RectF(20, 45, 80, 70), 20, 6, shadowed); },
      [&](Canvas& c) { c.drawRect(30, 30, 60, 70, blurred); },
      [&](Canvas& c) { c.drawRoundRect(RectF(0, 0, 30, 95), 4, 12, solid(0x6000ff00, true)); },
      [&](Canvas& c) { c.drawOval(RectF(8, 12, 92, 70), solid(0xff4080c0)); },
      [&](Canvas& c) { c.drawLine(3, 90, 97, 7, solid(0xa0ffffff, true)); },
      [&](Canvas& c) {
        // The same shape is drawn with a shadow and then with a gradient, so storage kept by the
        // first draw must not leak into the second.
        c.drawRoundRect(RectF(25, 25, 75, 75), 5, 5, shadowed);
        c.drawRoundRect(RectF(25, 25, 75, 75), 5, 5, linear);
      },
  };
  auto kept = target(), fresh = target();
  Canvas keptCanvas(kept);
  const int words = kept->getHeight() * kept->stride() / 4;
  for (size_t i = 0; i < draws.size(); i++) {
    SCOPED_TRACE(i);
    // Matches the clearing of the kept target below, so that each draw is compared alone.
    fresh->eraseColor(0);
    long long made = 0;
    {
      // The canvas is made outside the counted call; the count covers just the draw.
      Canvas own(fresh);
      made = ::test::AllocationCount::ours([&] { draws[i](own); });
    }
    // Seen once a blurred mask is drawn in scratch storage, seen twice it
    // is stored, then it comes from the store.
    for (int sight = 1; sight <= 3; sight++) {
      // Clearing goes through the kept canvas and so also passes through its stored state, but
      // stays outside the count.
      keptCanvas.drawColor(0, PorterDuff::CLEAR);
      const long long again = ::test::AllocationCount::ours([&] { draws[i](keptCanvas); });
      ASSERT_TRUE(std::equal(kept->pixelsBGRA(), kept->pixelsBGRA() + words, fresh->pixelsBGRA()))
          << "sight " << sight;
      // The earlier sights may still allocate while a mask is being stored. A nonzero count for
      // the fresh canvas shows that the counter sees this draw at all.
      if (::test::AllocationCount::available() && sight == 3) {
        EXPECT_GT(made, 0);
        EXPECT_EQ(again, 0);
      }
    }
  }
}

// A kept scratch image is made again in its own storage when nothing else
// shares it and the new size fits it (it keeps that storage's size and
// allocates nothing); otherwise it gets storage of just the new size. Either
// way it comes back zeroed at the new size, its storage its own, and a copy
// taken before keeps its pixels.
TEST(CanvasTest, ARecreatedImageIsZeroedAndKeepsOnlyItsOwnStorage) {
  using gfx::Format;
  struct Case {
    int w0, h0;
    Format f0;
    int w1, h1;
    Format f1;
    bool shared, sameStorage;
  };
  // A8 rows are padded to a multiple of 4 bytes, so 40 by 30 takes 1200 bytes. A 10 by 30 image of
  // 4-byte pixels needs exactly 1200 and fits; 41 by 30 needs 44 * 30 = 1320 and does not. The
  // shared case gets new storage despite equal sizes, and a width of 0 fails.
  const Case cases[] = {
      {40, 30, Format::kA8, 40, 30, Format::kA8, false, true},
      {40, 30, Format::kA8, 30, 20, Format::kA8, false, true},
      {40, 30, Format::kA8, 10, 30, Format::kPRGB32, false, true},
      {40, 30, Format::kA8, 41, 30, Format::kA8, false, false},
      {40, 40, Format::kPRGB32, 3, 2, Format::kA8, false, true},
      {40, 40, Format::kPRGB32, 40, 41, Format::kPRGB32, false, false},
      {40, 30, Format::kA8, 40, 30, Format::kA8, true, false},
      {40, 30, Format::kA8, 0, 30, Format::kA8, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w1) + "x" + std::to_string(c.h1));
    gfx::Image image;
    ASSERT_TRUE(image.create(c.w0, c.h0, c.f0));
    // Filling with a nonzero byte makes anything that recreate forgets to zero visible.
    std::memset(image.data(), 0x5a, static_cast<size_t>(image.stride()) * image.height());
    const std::size_t capacityBefore = image.capacity();
    gfx::Image copy;
    // The copy shares the storage, so recreate has to leave that block alone.
    if (c.shared) copy = image;
    bool made = false;
    const long long allocations =
        test::AllocationCount::of([&] { made = image.recreate(c.w1, c.h1, c.f1); });
    ASSERT_EQ(made, c.w1 > 0);
    if (c.shared) {
      EXPECT_FALSE(copy.sameAs(image));
      EXPECT_EQ(copy.width(), c.w0);
      const size_t copyBytes = static_cast<size_t>(copy.stride()) * copy.height();
      EXPECT_TRUE(
          std::all_of(copy.data(), copy.data() + copyBytes, [](uint8_t v) { return v == 0x5a; }));
    }
    // A failed recreate leaves the image empty, so there are no pixels to look at.
    if (!made) {
      EXPECT_TRUE(image.empty());
      continue;
    }
    EXPECT_EQ(image.width(), c.w1);
    EXPECT_EQ(image.height(), c.h1);
    EXPECT_EQ(image.format(), c.f1);
    EXPECT_EQ(image.stride(), c.f1 == Format::kA8 ? (c.w1 + 3) / 4 * 4 : c.w1 * 4);
    const size_t bytes = static_cast<size_t>(image.stride()) * image.height();
    // Reused storage keeps its old capacity even when the new image is smaller; new storage has
    // exactly the bytes needed.
    EXPECT_EQ(image.capacity(), c.sameStorage ? capacityBefore : bytes);
    if (test::AllocationCount::available()) {
      EXPECT_EQ(allocations == 0, c.sameStorage);
    }
    EXPECT_TRUE(std::all_of(image.data(), image.data() + bytes, [](uint8_t v) { return v == 0; }));
  }
}

TEST(CanvasTest, SaveRestore) {
  Canvas c(target());
  // The base state counts as one, and save returns the count from before it: 1, while the count
  // becomes 2.
  EXPECT_EQ(c.getSaveCount(), 1);
  EXPECT_EQ(c.save(), 1);
  EXPECT_EQ(c.getSaveCount(), 2);
  c.clipRect(10, 10, 20, 20);
  c.restore();
  EXPECT_EQ(c.impl().state().clip, (gfx::BoxI{0, 0, 100, 100}));
  try {
    c.restore();
    ADD_FAILURE();
  } catch (const IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Underflow in restore - more restores than saves");
  }
  // The base state cannot be popped, so a target count below 1 is an error, whereas a target above
  // the present count does nothing.
  EXPECT_THROW(c.restoreToCount(0), IllegalArgumentException);
  c.save();
  c.restoreToCount(5);
  EXPECT_EQ(c.getSaveCount(), 2);
  // Setting a new bitmap drops an open layer along with the saves, and the clip becomes the new
  // bitmap's bounds.
  c.saveLayer(nullptr, nullptr);
  c.setBitmap(target(50, 40));
  EXPECT_EQ(c.getSaveCount(), 1);
  EXPECT_EQ(c.impl().state().clip, (gfx::BoxI{0, 0, 50, 40}));
}

TEST(CanvasTest, TargetChecks) {
  int px0 = 0;
  auto imm = Bitmap::createBitmap(&px0, 1, 1, Bitmap::ARGB_8888);
  EXPECT_THROW(Canvas c(imm), IllegalStateException);
  auto rec = target(2, 2);
  rec->recycle();
  EXPECT_THROW(Canvas c(rec), RuntimeException);
  // Without a bitmap the canvas has size 0 and ignores shapes, yet a recycled source bitmap is
  // still refused.
  Canvas none;
  none.drawRect(0, 0, 10, 10, solid(0xFFFF0000));
  EXPECT_EQ(none.getWidth(), 0);
  EXPECT_THROW(none.drawBitmap(*rec, 0, 0, nullptr), RuntimeException);
}

TEST(CanvasTest, RectClips) {
  auto b = target();
  Canvas c(b);
  // An upright clip snaps to whole pixels and needs no mask: 0.4 goes to 0, 10.6 to 11 and 10.4 to
  // 10.
  EXPECT_TRUE(c.clipRect(0.4f, 0.4f, 10.6f, 10.4f));
  EXPECT_EQ(c.impl().state().clip, (gfx::BoxI{0, 0, 11, 10}));
  EXPECT_FALSE(c.impl().state().mask);
  c.setBitmap(b);
  // Corners given in reverse order are sorted first.
  c.clipRect(10, 10, 5, 5);
  EXPECT_EQ(c.impl().state().clip, (gfx::BoxI{5, 5, 10, 10}));
  c.setBitmap(b);
  // A quarter turn keeps the rectangle upright: x 0..50 and y -50..0 map to 0..50 on both axes, so
  // a box is still enough.
  c.rotate(90);
  c.clipRect(0, -50, 50, 0);
  EXPECT_FALSE(c.impl().state().mask);
  EXPECT_EQ(c.impl().state().clip, (gfx::BoxI{0, 0, 50, 50}));
  c.setBitmap(b);
  // At 45 degrees the edges cut across pixels, which a box cannot express, so a mask is made.
  c.rotate(45, 50, 50);
  c.clipRect(25, 25, 75, 75);
  ASSERT_TRUE(c.impl().state().mask);
}

TEST(CanvasTest, ClipOutRect) {
  auto b = target();
  Canvas c(b);
  // Cutting away the left half leaves a rectangle, so the box shrinks and no mask is needed.
  c.clipOutRect(0, 0, 50, 100);
  EXPECT_EQ(c.impl().state().clip, (gfx::BoxI{50, 0, 100, 100}));
  EXPECT_FALSE(c.impl().state().mask);
  c.setBitmap(b);
  // A hole in the middle leaves no rectangle. The box stays whole and the mask carries the hole.
  c.clipOutRect(25, 25, 75, 75);
  EXPECT_EQ(c.impl().state().clip, (gfx::BoxI{0, 0, 100, 100}));
  ASSERT_TRUE(c.impl().state().mask);
  c.drawColor(static_cast<int>(0xFFFF0000));
  EXPECT_EQ(alphaAt(b, 50, 50), 0);
  EXPECT_EQ(alphaAt(b, 10, 10), 255);
  EXPECT_TRUE(c.clipOutRect(-10, -10, 200, 200));  // with a mask: box kept, all zero
  c.setBitmap(b);
  // With no mask yet, removing everything empties the box itself, and the call reports that
  // nothing is left.
  EXPECT_FALSE(c.clipOutRect(-10, -10, 200, 200));
}

TEST(CanvasTest, PathClipsAndBounds) {
  auto b = target();
  Canvas c(b);
  Path empty;
  // An empty path lets nothing through; with the inverse fill type the same path lets everything
  // through.
  EXPECT_FALSE(c.clipPath(empty));
  c.setBitmap(b);
  empty.setFillType(Path::INVERSE_WINDING);
  EXPECT_TRUE(c.clipPath(empty));
  Path whole;
  whole.addRect(0, 0, 100, 100, Path::CW);
  // A path that is just a rectangle is treated as a box clip, without a mask.
  EXPECT_TRUE(c.clipPath(whole));
  EXPECT_FALSE(c.impl().state().mask);
  EXPECT_TRUE(c.isClipRect());
  Path circle;
  circle.addCircle(50, 50, 30, Path::CW);
  c.save();
  c.clipPath(circle);
  EXPECT_TRUE(c.impl().state().mask);
  EXPECT_FALSE(c.isClipRect());
  c.restore();
  EXPECT_TRUE(c.isClipRect());
  c.clipPath(circle);
  Path inner;
  inner.addRect(40, 40, 60, 60, Path::CW);
  // The corners of 40..60 are about 14 pixels from the centre, well within the radius of 30, so
  // the mask would be solid there and is dropped.
  c.clipPath(inner);
  EXPECT_FALSE(c.impl().state().mask);  // every pixel of the new box is inside the circle
  EXPECT_TRUE(c.isClipRect());

  c.setBitmap(b);
  // The bounds move to -10.5..89.5 in local units and round with halves upward, to -10 and 90.
  c.translate(10.5f, 0);
  Rect r;
  ASSERT_TRUE(c.getClipBounds(r));
  EXPECT_EQ(r, Rect(-10, 0, 90, 100));
  c.setBitmap(b);
  // Rejection leaves a margin: half a pixel beyond the right edge is kept, two pixels beyond is
  // rejected.
  EXPECT_FALSE(c.quickReject(100.5f, 0, 110, 10));
  EXPECT_TRUE(c.quickReject(102, 0, 110, 10));
  // A zero scale has no inverse, so local bounds cannot be found; the call returns false and
  // zeroes the rectangle.
  c.scale(0, 1);
  EXPECT_FALSE(c.getClipBounds(r));
  EXPECT_EQ(r, Rect(0, 0, 0, 0));
}

TEST(CanvasTest, TwoRotatedClipsMultiply) {
  auto b = target();
  Canvas c(b);
  c.rotate(45, 50, 50);
  c.clipRect(30, 30, 70, 70);
  // Copied by value, because the second clip below changes the canvas's mask.
  ClipMask first = *c.impl().state().mask;
  c.clipRect(30, 30, 70, 70);
  const ClipMask& second = *c.impl().state().mask;
  ASSERT_EQ(first.box, second.box);
  int partial = 0;
  for (int y = 0; y < first.image.height(); y++) {
    for (int x = 0; x < first.image.width(); x++) {
      uint32_t v = first.image.row(y)[x];
      // Clipping twice by the same shape multiplies coverage: a rim value of 128 becomes 128 * 128
      // / 255 = 64.
      EXPECT_EQ(second.image.row(y)[x], canvas_detail::div255(v * v));
      partial += v > 0 && v < 255;
    }
  }
  // Makes sure the loop met enough rim pixels; values of 0 and 255 alone would pass without
  // testing the product.
  EXPECT_GT(partial, 100);
}

TEST(CanvasTest, AliasedRectSnaps) {
  auto b = target(20, 20);
  Canvas c(b);
  // The edges fall on 0.5 and 10.5, where halves snap upward, so pixels 1 to 10 are filled in
  // full.
  c.translate(0.5f, 0.5f);
  c.drawRect(0, 0, 10, 10, solid(0xFFFF0000));
  EXPECT_EQ(painted(b), (gfx::BoxI{1, 1, 11, 11}));
  EXPECT_EQ(px(b, 1, 1), 0xFFFF0000u);
  auto b2 = target(20, 20);
  Canvas c2(b2);
  c2.translate(0.5f, 0.5f);
  // Reversed corners must paint the same pixels.
  c2.drawRect(10, 10, 0, 0, solid(0xFFFF0000));
  EXPECT_TRUE(b->sameAs(b2));
}

TEST(CanvasTest, AliasedRotatedEdgesAreHard) {
  auto b = target(40, 40);
  Canvas c(b);
  c.rotate(30, 20, 20);
  c.drawRect(10, 10, 30, 30, solid(0xFF00FF00));
  for (int y = 0; y < 40; y++) {
    for (int x = 0; x < 40; x++) {
      int a = alphaAt(b, x, y);
      // Without anti-aliasing a slanted edge either fills a pixel or leaves it, with no partial
      // alpha.
      EXPECT_TRUE(a == 0 || a == 255) << x << "," << y;
    }
  }
}

TEST(CanvasTest, FillAndStrokeBlendOnce) {
  auto b = target(40, 40);
  Canvas c(b);
  Paint p = solid(0x80FF0000, true);
  p.setStyle(Paint::FILL_AND_STROKE);
  // The stroke covers 3 units on both sides of the edge, so the pixel at x 10 lies in fill and
  // stroke alike. Drawn as two layers its alpha would reach about 0xC0 instead of 0x80.
  p.setStrokeWidth(6);
  c.drawRect(10, 10, 30, 30, p);
  expectNear(px(b, 10, 20), 0x80800000u, "edge");  // fill and stroke overlap
  expectNear(px(b, 20, 20), 0x80800000u, "inside");
}

TEST(CanvasTest, HairlineIsOneDevicePixel) {
  auto b = target(200, 200);
  Canvas c(b);
  c.scale(10, 10);
  Paint p = solid(0xFF000000, true);
  p.setStyle(Paint::STROKE);
  // No stroke width is set, so the line stays about one device pixel thick despite the scale of
  // 10. Anti-aliasing may spread it over two rows.
  c.drawLine(1, 5.05f, 15, 5.05f, p);
  int rows = 0;
  for (int y = 0; y < 200; y++) rows += alphaAt(b, 100, y) > 0;
  EXPECT_LE(rows, 2);
  auto b2 = target(200, 200);
  Canvas c2(b2);
  c2.scale(10, 10);
  // A real width does scale: 1 unit around y 5 covers the device rows 45 to 54 completely.
  p.setStrokeWidth(1);
  c2.drawLine(1, 5, 15, 5, p);
  rows = 0;
  for (int y = 0; y < 200; y++) rows += alphaAt(b2, 100, y) == 255;
  EXPECT_EQ(rows, 10);
}

TEST(CanvasTest, DegenerateShapesDrawNothing) {
  auto b = target(20, 20);
  Canvas c(b);
  Paint p = solid(0xFF0000FF, true);
  // A zero radius, a zero-width oval and a zero sweep enclose no area and must not leave stray
  // pixels.
  c.drawCircle(10, 10, 0, p);
  c.drawOval(RectF(5, 5, 5, 9), p);
  c.drawArc(RectF(0, 0, 20, 20), 0, 0, true, p);
  EXPECT_EQ(painted(b).x1, -1);
  // A sweep beyond a full turn paints the whole oval, so its centre is filled.
  c.drawArc(RectF(0, 0, 20, 20), 0, 720, false, p);
  EXPECT_EQ(alphaAt(b, 10, 10), 255);
  Paint fill = solid(0xFF0000FF);
  // Like a line, a point is drawn as a stroke even with a fill paint, and at hairline width it
  // fills the one pixel it lies in.
  c.drawPoint(3.5f, 3.5f, fill);
  EXPECT_EQ(alphaAt(b, 3, 3), 255);
}

TEST(CanvasTest, StyleOverridesAndMaskedFills) {
  auto b = target(20, 20);
  Canvas c(b);
  Paint fill = solid(0xFF000000, true);
  c.drawLine(0, 10.5f, 20, 10.5f, fill);  // a fill paint still strokes (hairline)
  EXPECT_GT(alphaAt(b, 10, 10), 0);
  Paint stroke = solid(0xFFFF0000);
  stroke.setStyle(Paint::STROKE);
  stroke.setStrokeWidth(8);
  c.drawPaint(stroke);  // the whole clip, whatever the style
  EXPECT_EQ(px(b, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(px(b, 10, 10), 0xFFFF0000u);
  Path circle;
  circle.addCircle(10, 10, 6, Path::CW);
  c.clipPath(circle);
  // Rim pixels are cleared in proportion to their coverage, which leaves partial alpha there; the
  // corners outside the mask keep their red.
  c.drawColor(0, PorterDuff::CLEAR);  // clears through the mask's coverage
  EXPECT_EQ(px(b, 10, 10), 0u);
  EXPECT_EQ(px(b, 1, 1), 0xFFFF0000u);
  int partial = 0;
  for (int y = 0; y < 20; y++) {
    for (int x = 0; x < 20; x++) partial += alphaAt(b, x, y) > 0 && alphaAt(b, x, y) < 255;
  }
  EXPECT_GT(partial, 8);  // the anti-aliased rim of the mask
}

TEST(CanvasTest, InversePathFillsOutside) {
  auto b = target(20, 20);
  Canvas c(b);
  Path p;
  p.addRect(5, 5, 15, 15, Path::CW);
  p.setFillType(Path::INVERSE_WINDING);
  c.drawPath(p, solid(0xFFFF0000, true));
  EXPECT_EQ(alphaAt(b, 1, 1), 255);
  EXPECT_EQ(alphaAt(b, 10, 10), 0);
  auto b2 = target(4, 4);
  Canvas c2(b2);
  Path e;
  e.setFillType(Path::INVERSE_WINDING);
  // An empty path with the inverse fill type has everything outside it, so the whole target is
  // painted.
  c2.drawPath(e, solid(0xFFFF0000));
  EXPECT_EQ(alphaAt(b2, 3, 3), 255);
}

TEST(CanvasTest, SourceInAndDestInStayInsideTheShape) {
  // These modes alter the destination even where the source is transparent. Applied to the whole
  // clip they would change the green outside the rectangle, so they must stay within the shape.
  for (int mode : {PorterDuff::SRC_IN, PorterDuff::DST_IN, PorterDuff::SRC_OUT,
                   PorterDuff::DST_ATOP, PorterDuff::MULTIPLY}) {
    auto b = target(20, 20);
    Canvas c(b);
    c.drawColor(static_cast<int>(0xFF00FF00));
    Paint p = solid(0x800000FF, true);
    p.xfermode = mode;
    c.drawRect(5, 5, 10, 10, p);
    EXPECT_EQ(px(b, 1, 1), 0xFF00FF00u) << mode;
    EXPECT_EQ(px(b, 15, 15), 0xFF00FF00u) << mode;
  }
  auto b = target(20, 20);
  Canvas c(b);
  c.drawColor(static_cast<int>(0xFF00FF00));
  Paint p = solid(0x800000FF, true);
  p.xfermode = PorterDuff::SRC_IN;
  c.drawRect(5, 5, 10, 10, p);
  // SRC_IN keeps the source scaled by the destination's alpha, here full, so half-transparent blue
  // replaces the green.
  expectNear(px(b, 7, 7), 0x80000080u, "src-in");
  p.xfermode = PorterDuff::DST_IN;
  c.drawRect(10, 10, 15, 15, p);
  // DST_IN keeps the destination scaled by the source's alpha, so green and alpha both fall to
  // 0x80.
  expectNear(px(b, 12, 12), 0x80008000u, "dst-in");
}

TEST(CanvasTest, MultiplyIsTheProduct) {
  auto b = target(4, 4);
  Canvas c(b);
  c.drawColor(static_cast<int>(0xFF808040));
  Paint p = solid(0xFF4080FF);
  p.xfermode = PorterDuff::MULTIPLY;
  c.drawRect(0, 0, 4, 4, p);
  // 0x80 * 0x40 / 255 = 0x20, 0x80 * 0x80 / 255 = 0x40, 0x40 * 0xFF / 255 = 0x40
  expectNear(px(b, 1, 1), 0xFF204040u);
  // Half-transparent white is premultiplied to 0x80 in each channel, and 0x80 * 0x80 / 255 gives
  // 0x40.
  Paint t = solid(0x80FFFFFF);
  t.xfermode = PorterDuff::MULTIPLY;
  auto b2 = target(2, 2);
  Canvas c2(b2);
  c2.drawColor(static_cast<int>(0xFF808080));
  c2.drawRect(0, 0, 2, 2, t);
  // Alpha too is a product: 0x80 * 0xFF / 255.
  expectNear(px(b2, 0, 0), 0x80404040u);
}

TEST(CanvasTest, ModesOutsideTheTableAreSourceOver) {
  auto b = target(4, 4);
  Canvas c(b);
  Paint p = solid(0xFFFF0000);
  // An unknown mode number must not throw or index past the table; it falls back to plain
  // source-over.
  p.xfermode = 42;
  c.drawRect(0, 0, 4, 4, p);
  EXPECT_EQ(px(b, 2, 2), 0xFFFF0000u);
  c.drawColor(0, PorterDuff::CLEAR);
  EXPECT_EQ(px(b, 2, 2), 0u);
}

TEST(CanvasTest, SweepGradientRunsClockwiseFromPlusX) {
  // An odd size with the centre at 50.5 puts the gradient's centre in the middle of pixel 50, so
  // the four samples lie symmetrically around it.
  auto b = target(101, 101);
  Canvas c(b);
  Paint p;
  p.setShader(std::make_shared<SweepGradient>(
      50.5f, 50.5f, std::vector<int>{static_cast<int>(0xFF000000), static_cast<int>(0xFFFFFFFF)},
      std::vector<float>{}));
  c.drawPaint(p);
  int east = Color::red(static_cast<int>(px(b, 90, 50)));   // just below +x: t near 0
  int south = Color::red(static_cast<int>(px(b, 50, 90)));  // a quarter turn clockwise
  int west = Color::red(static_cast<int>(px(b, 10, 50)));
  int north = Color::red(static_cast<int>(px(b, 50, 10)));
  EXPECT_LT(east, 10);
  // Black to white over a full turn gives 255 * 0.25 = 64 after a quarter, then 128 and 191.
  EXPECT_NEAR(south, 64, 4);
  EXPECT_NEAR(west, 128, 4);
  EXPECT_NEAR(north, 191, 4);
}

TEST(CanvasTest, LinearGradientAndFilteredColour) {
  auto b = target(100, 4);
  Canvas c(b);
  Paint p;
  p.setShader(std::make_shared<LinearGradient>(0, 0, 100, 0, static_cast<int>(0xFF000000),
                                               static_cast<int>(0xFFFF0000), Shader::CLAMP));
  c.drawRect(0, 0, 100, 4, p);
  // Pixel 50 is sampled at its centre, 50.5 of 100, which gives a red of about 129.
  EXPECT_NEAR(Color::red(static_cast<int>(px(b, 50, 1))), 128, 3);
  Paint f = solid(0xFFFFFFFF);
  // SRC_IN takes the filter's colour and scales it by the paint's alpha. The white is opaque, so
  // pure blue results.
  f.setColorFilter(
      std::make_shared<PorterDuffColorFilter>(static_cast<int>(0xFF0000FF), PorterDuff::SRC_IN));
  c.drawRect(0, 0, 10, 4, f);
  EXPECT_EQ(px(b, 5, 1), 0xFF0000FFu);
}

TEST(CanvasTest, MixedTileModes) {
  auto tile = Bitmap::createBitmap(2, 2, Bitmap::ARGB_8888);
  tile->setPixel(0, 0, static_cast<int>(0xFFFF0000));
  tile->setPixel(1, 0, static_cast<int>(0xFF00FF00));
  tile->setPixel(0, 1, static_cast<int>(0xFF0000FF));
  tile->setPixel(1, 1, static_cast<int>(0xFFFFFFFF));
  auto b = target(6, 6);
  Canvas c(b);
  Paint p;
  // Without filtering each pixel takes one tile pixel, so the colours stay exact.
  p.setFilterBitmap(false);
  p.setShader(std::make_shared<BitmapShader>(tile, Shader::REPEAT, Shader::CLAMP));
  c.drawPaint(p);
  // Across, x 4 and 5 wrap to tile columns 0 and 1; down, rows past the tile stay on its last row.
  EXPECT_EQ(px(b, 4, 0), 0xFFFF0000u);  // repeats across
  EXPECT_EQ(px(b, 5, 0), 0xFF00FF00u);
  EXPECT_EQ(px(b, 4, 5), 0xFF0000FFu);  // clamps down
}

TEST(CanvasTest, Layers) {
  auto b = target(20, 20);
  Canvas c(b);
  c.drawColor(static_cast<int>(0xFFFF0000));
  Paint erase;
  erase.xfermode = PorterDuff::DST_OUT;
  // The layer's paint takes effect on restore: wherever the layer is opaque, DST_OUT erases the
  // red beneath it.
  c.saveLayer(nullptr, &erase);
  c.drawRect(0, 0, 10, 20, solid(0xFF000000));
  c.restore();
  EXPECT_EQ(px(b, 5, 5), 0u);
  EXPECT_EQ(px(b, 15, 5), 0xFFFF0000u);

  Paint tint;
  tint.setColorFilter(
      std::make_shared<PorterDuffColorFilter>(static_cast<int>(0xFF0000FF), PorterDuff::SRC_IN));
  // The colour filter also runs on restore, over the finished layer, so the white square arrives
  // as blue.
  c.saveLayer(nullptr, &tint);
  c.drawRect(0, 0, 5, 5, solid(0xFFFFFFFF));
  c.restore();
  EXPECT_EQ(px(b, 2, 2), 0xFF0000FFu);

  RectF outside(200, 200, 300, 300);
  // A layer wholly outside the clip swallows its drawing but still counts as a save, so the
  // matching restore is needed.
  c.saveLayer(&outside, nullptr);
  c.drawColor(static_cast<int>(0xFF00FF00));
  c.restore();
  EXPECT_EQ(px(b, 15, 5), 0xFFFF0000u);
  // The alpha is clamped to 0..255: -5 hides the layer and 300 shows it in full. Keeping just the
  // low byte would give 251 and 44 instead.
  c.saveLayerAlpha(nullptr, -5);
  c.drawColor(static_cast<int>(0xFF00FF00));
  c.restore();
  EXPECT_EQ(px(b, 15, 5), 0xFFFF0000u);
  c.saveLayerAlpha(nullptr, 300);
  c.drawRect(15, 0, 20, 20, solid(0xFF00FF00));
  c.restore();
  EXPECT_EQ(px(b, 17, 5), 0xFF00FF00u);
}

TEST(CanvasTest, BlurAndShadow) {
  auto b = target(60, 60);
  Canvas c(b);
  Paint p = solid(0xFF000000, true);
  p.setMaskFilter(std::make_shared<BlurMaskFilter>(4, BlurMaskFilter::OUTER));
  c.drawCircle(30, 30, 15, p);
  // OUTER paints the halo alone, so the centre stays clear while a pixel about 17 from it, just
  // beyond the radius of 15, has some alpha.
  EXPECT_EQ(alphaAt(b, 30, 30), 0);
  EXPECT_GT(alphaAt(b, 30, 47), 0);
  auto b2 = target(60, 60);
  Canvas c2(b2);
  p.setMaskFilter(std::make_shared<BlurMaskFilter>(4, BlurMaskFilter::INNER));
  c2.drawCircle(30, 30, 15, p);
  // INNER is the opposite: nothing falls outside the circle and the inside stays nearly solid.
  EXPECT_EQ(alphaAt(b2, 30, 48), 0);
  EXPECT_GT(alphaAt(b2, 30, 30), 200);

  auto b3 = target(80, 80);
  Canvas c3(b3);
  c3.scale(2, 2);
  Paint s = solid(0x80FF0000, true);
  // The shadow colour is opaque and takes the paint's alpha of 0x80. Pixel 61 lies past the
  // rectangle's edge at 60 but well inside the shadow, away from its blurred border.
  s.setShadowLayer(1, 4, 4, static_cast<int>(0xFF000000));
  c3.drawRect(5, 5, 30, 30, s);
  // The shadow lands 8 device pixels right and down (x 18..68), at alpha 128.
  EXPECT_NEAR(alphaAt(b3, 61, 40), 128, 3);
  EXPECT_EQ(px(b3, 61, 40) & 0xFFFFFF, 0u);
  EXPECT_EQ(alphaAt(b3, 5, 5), 0);
}

TEST(CanvasTest, HugeAndBrokenCoordinates) {
  auto b = target(20, 20);
  Canvas c(b);
  Paint p = solid(0xFF00FF00, true);
  // These sizes do not fit an int, so they must be limited before they become pixel boxes or blur
  // kernels.
  p.setMaskFilter(std::make_shared<BlurMaskFilter>(1e12f, BlurMaskFilter::NORMAL));
  p.setShadowLayer(1e12f, 1e30f, -1e30f, static_cast<int>(0xFF000000));
  c.drawRect(-1e30f, -1e30f, 1e30f, 1e30f, p);
  Paint q = solid(0xFF0000FF);
  c.drawRect(-1e30f, -1e30f, 1e30f, 1e30f, q);
  // Shapes with NaN coordinates need just to return without upsetting later calls; the huge blue
  // rectangle before them accounts for the final pixel.
  c.drawRect(NAN, 0, 5, 5, q);
  c.drawCircle(NAN, NAN, 3, solid(0xFF0000FF, true));
  c.clipRect(-1e30f, -1e30f, 1e30f, 1e30f);
  EXPECT_EQ(px(b, 10, 10), 0xFF0000FFu);
}

TEST(CanvasTest, BitmapDrawSnapsWithoutPaint) {
  auto src = Bitmap::createBitmap(10, 10, Bitmap::ARGB_8888);
  src->eraseColor(static_cast<int>(0xFFFF0000));
  auto b = target(20, 20);
  Canvas c(b);
  // With no paint the bitmap moves to whole pixels, 0.4 to 0 and 0.6 to 1, and stays sharp.
  c.drawBitmap(*src, 0.4f, 0.6f, nullptr);
  EXPECT_EQ(painted(b), (gfx::BoxI{0, 1, 10, 11}));
  EXPECT_EQ(px(b, 0, 1), 0xFFFF0000u);
  EXPECT_EQ(px(b, 9, 10), 0xFFFF0000u);
  auto b2 = target(20, 20);
  Canvas c2(b2);
  Paint aa;
  aa.setAntiAlias(true);
  c2.drawBitmap(*src, 0.4f, 0.6f, &aa);
  // With anti-aliasing the bitmap spans x 0.4 to 10.4, so column 10 is partly covered.
  EXPECT_GT(alphaAt(b2, 10, 5), 0);
  EXPECT_LT(alphaAt(b2, 10, 5), 255);
}

TEST(CanvasTest, BitmapSourceClampingAndMirroring) {
  auto src = Bitmap::createBitmap(20, 20, Bitmap::ARGB_8888);
  src->eraseColor(static_cast<int>(0xFF0000FF));
  src->setPixel(0, 0, static_cast<int>(0xFFFF0000));
  auto b = target(20, 20);
  Canvas c(b);
  // Half of this source rectangle lies outside the bitmap. It is cut to 0..10 and the destination
  // shrinks in step to 10..20, so the scale is unchanged and the red corner lands at 10,10.
  Rect s(-10, -10, 10, 10);
  c.drawBitmap(*src, &s, RectF(0, 0, 20, 20), nullptr);
  EXPECT_EQ(painted(b), (gfx::BoxI{10, 10, 20, 20}));
  EXPECT_EQ(px(b, 10, 10), 0xFFFF0000u);
  // A source rectangle that misses the bitmap draws nothing.
  Rect away(30, 30, 40, 40);
  c.drawBitmap(*src, &away, RectF(0, 0, 20, 20), nullptr);
  EXPECT_EQ(alphaAt(b, 0, 0), 0);
  auto m = target(20, 20);
  Canvas cm(m);
  Rect whole(0, 0, 20, 20);
  cm.drawBitmap(*src, &whole, RectF(20, 0, 0, 20), nullptr);  // negative width mirrors
  EXPECT_EQ(px(m, 19, 0), 0xFFFF0000u);
}

TEST(CanvasTest, AlphaBitmapsAreMasks) {
  auto a8 = Bitmap::createBitmap(10, 10, Bitmap::ALPHA_8);
  a8->eraseColor(static_cast<int>(0xFFFFFFFF));
  auto b = target(20, 20);
  Canvas c(b);
  // An ALPHA_8 bitmap has no colour of its own: without a paint it is drawn in black, with one it
  // takes the paint's colour and alpha.
  c.drawBitmap(*a8, 0, 0, nullptr);
  EXPECT_EQ(px(b, 5, 5), 0xFF000000u);
  auto b2 = target(20, 20);
  Canvas c2(b2);
  Paint red = solid(0x80FF0000);
  c2.drawBitmap(*a8, 0, 0, &red);
  expectNear(px(b2, 5, 5), 0x80800000u);
}

TEST(CanvasTest, BitmapsThroughClipMasksAndMatrices) {
  auto src = Bitmap::createBitmap(10, 10, Bitmap::ARGB_8888);
  src->eraseColor(static_cast<int>(0xFF00FF00));
  auto b = target(40, 40);
  Canvas c(b);
  Path circle;
  circle.addCircle(20, 20, 8, Path::CW);
  c.clipPath(circle);
  Matrix m;
  // Scaled to 40 by 40 the bitmap would fill the target, so the empty corner shows that the circle
  // limits it.
  m.setScale(4, 4);
  c.drawBitmap(*src, m, nullptr);
  EXPECT_EQ(px(b, 20, 20), 0xFF00FF00u);
  EXPECT_EQ(alphaAt(b, 2, 2), 0);
}

// A coverage box multiplied by a clip mask that covers all of it, a part of
// it on any side, or none: a pixel outside the mask is cleared, one inside
// is scaled by the mask's value there.
TEST(CanvasTest, CoverageTimesTheClipMaskAtEveryOverlap) {
  ClipMask mask;
  ASSERT_TRUE(mask.image.recreate(4, 3, gfx::Format::kA8));
  mask.box = {10, 20, 14, 23};
  // Values run from 10 to 220, differ from pixel to pixel and are never 0, so a shifted row or
  // column or a wrongly cleared pixel shows up.
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++) mask.image.row(y)[x] = static_cast<uint8_t>(60 * x + 15 * y + 10);
  // The boxes are 5 by 4 and the mask spans 10..14 by 20..23. The first covers the mask whole,
  // 13,22 shares a single pixel with it, and the last three miss it to the right, below and above.
  const struct {
    int x0, y0;
  } boxes[] = {{10, 20}, {11, 21}, {8, 19}, {13, 22}, {6, 20}, {14, 20}, {10, 23}, {10, 14}};
  for (const auto& at : boxes) {
    gfx::Image image;
    ASSERT_TRUE(image.recreate(5, 4, gfx::Format::kA8));
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 5; x++) image.row(y)[x] = static_cast<uint8_t>(200 + 10 * y - 7 * x);
    const gfx::BoxI box{at.x0, at.y0, at.x0 + 5, at.y0 + 4};
    Canvas::Impl::multiplyMask(image, box, mask);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 5; x++) {
        // u and v are the pixel's place within the mask; outside it the factor is 0.
        const int u = at.x0 + x - 10, v = at.y0 + y - 20;
        const int k = u >= 0 && u < 4 && v >= 0 && v < 3 ? 60 * u + 15 * v + 10 : 0;
        // The added 127 rounds to nearest. In the first box, pixel 1,1 holds 203 and the mask 85,
        // giving (17255 + 127) / 255 = 68.
        const int expected = ((200 + 10 * y - 7 * x) * k + 127) / 255;
        EXPECT_NEAR(image.row(y)[x], expected, 1)
            << "box at " << at.x0 << "," << at.y0 << " pixel " << x << "," << y;
      }
  }
}

TEST(CanvasTest, RotatedBitmapAndGradientShapes) {
  auto src = Bitmap::createBitmap(2, 1, Bitmap::ARGB_8888);
  src->setPixel(0, 0, static_cast<int>(0xFFFF0000));
  src->setPixel(1, 0, static_cast<int>(0xFF0000FF));
  auto b = target(40, 40);
  Canvas c(b);
  Matrix m;
  m.setScale(10, 10);
  // Turning sends the bitmap to x -10..0 and y 0..20, and the translation after it brings it back
  // onto the target. In another order it would land elsewhere.
  m.postRotate(90);
  m.postTranslate(25, 5);
  Paint nearest;
  // Filtering would mix red and blue around their border.
  nearest.setFilterBitmap(false);
  c.drawBitmap(*src, m, &nearest);  // red on top (y 5..15), blue below (15..25), x 15..25
  EXPECT_EQ(px(b, 20, 8), 0xFFFF0000u);
  EXPECT_EQ(px(b, 20, 22), 0xFF0000FFu);
  EXPECT_EQ(alphaAt(b, 10, 8), 0);

  auto g = target(40, 40);
  Canvas cg(g);
  Paint p = solid(0xFFFFFFFF, true);
  p.setShader(std::make_shared<LinearGradient>(0, 0, 40, 0, static_cast<int>(0xFF000000),
                                               static_cast<int>(0xFFFFFFFF), Shader::CLAMP));
  cg.drawCircle(20, 20, 15, p);
  EXPECT_EQ(alphaAt(g, 20, 20), 255);
  EXPECT_NEAR(Color::red(static_cast<int>(px(g, 20, 20))), 130, 3);
  EXPECT_EQ(alphaAt(g, 2, 2), 0);
  // The paint's alpha also scales the shader's colours.
  p.setAlpha(128);
  // The opaque circle has to go first; drawing over it would leave the alpha at 255.
  cg.drawColor(0, PorterDuff::CLEAR);
  cg.drawCircle(20, 20, 15, p);
  EXPECT_NEAR(alphaAt(g, 20, 20), 128, 1);
}

TEST(CanvasTest, ColourFilteredBitmapIsCached) {
  auto src = Bitmap::createBitmap(4, 4, Bitmap::ARGB_8888);
  src->eraseColor(static_cast<int>(0xFFFFFFFF));
  auto b = target(8, 8);
  Canvas c(b);
  Paint p;
  p.setColorFilter(std::make_shared<LightingColorFilter>(0x808080, 0));
  c.drawBitmap(*src, 0, 0, &p);
  // Holds on to the filtered image of the first draw, to tell whether later draws reuse it.
  gfx::Image first = src->impl()->filteredImage;
  c.drawBitmap(*src, 4, 4, &p);
  EXPECT_TRUE(first.sameAs(src->impl()->filteredImage));
  // Changing the source's pixels must drop the filtered image, or the next draw would show the old
  // white.
  src->eraseColor(static_cast<int>(0xFF000000));
  c.drawBitmap(*src, 4, 0, &p);
  EXPECT_FALSE(first.sameAs(src->impl()->filteredImage));
  // The first draw's pixels are untouched by the later ones: white times 0x80 / 0xFF per channel
  // is 0x80.
  EXPECT_EQ(px(b, 1, 1), 0xFF808080u);
}

// A test font: every glyph is a box as wide as its advance (10 units).
class BoxFont : public gfx::GlyphSource {
 public:
  void appendGlyph(uint32_t, const gfx::Matrix2D& m, gfx::PathData& out) const override {
    gfx::PathData g;
    // The box is 8 wide and stands 10 high on the baseline. With glyphs 10 apart this leaves gaps
    // of 2 between neighbours.
    g.addRect(0, -10, 8, 10, true);
    g.transform(m);
    out.addPath(g);
  }
};

// Replaces the process-wide text services for the length of one test, so that text positions do
// not depend on real fonts.
class CanvasTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be read before the new services are installed, or the old ones could not be put back.
    previous = gfx::textServices();
    auto s = std::make_shared<gfx::TextServices>();
    auto font = std::make_shared<BoxFont>();
    // One glyph per UTF-16 unit, spaced 10 apart, so an emoji made of two units yields two boxes
    // and advances 20. The lambda holds the font by shared pointer and keeps it alive.
    s->shape = [font](std::u16string_view text, const Paint&) {
      gfx::Shaped out;
      gfx::GlyphRun run;
      run.font = font;
      for (size_t i = 0; i < text.size(); i++) {
        run.glyphs.push_back(text[i]);
        run.positions.push_back({10.0 * i, 0});
      }
      out.runs.push_back(run);
      out.advance = 10.0f * text.size();
      out.advances.assign(text.size(), 10.0f);
      return out;
    };
    // Adds the boxes to the path at x plus their own offset, with y as the baseline.
    s->textOutline = [](const gfx::Shaped& sh, const Paint&, double x, double y,
                        gfx::PathData& path) {
      for (const auto& run : sh.runs) {
        for (size_t i = 0; i < run.glyphs.size(); i++) {
          run.font->appendGlyph(run.glyphs[i],
                                gfx::Matrix2D::translation(x + run.positions[i].x, y), path);
        }
      }
    };
    gfx::setTextServices(s);
  }
  // The services a test before this one installed (the fonts' own) come back.
  void TearDown() override { gfx::setTextServices(previous); }
  std::shared_ptr<const gfx::TextServices> previous;
};

TEST_F(CanvasTextTest, AlignmentAndRanges) {
  auto b = target(100, 20);
  Canvas c(b);
  Paint p = solid(0xFF000000);
  p.textAlign = Paint::CENTER;
  c.drawText("abcd", 50, 15, p);  // advance 40: starts at 30
  // Four glyphs start at 30, 40, 50 and 60, and the last ends at 68; the baseline of 15 puts the
  // tops at 5.
  EXPECT_EQ(painted(b), (gfx::BoxI{30, 5, 68, 15}));
  std::string text = "a\xC3\xA9\xF0\x9F\x98\x80";  // a, é, one emoji (two units)
  EXPECT_NO_THROW(c.drawText(text, 0, 4, 0, 15, p));
  // Ranges count UTF-16 units, of which the text has 1 + 1 + 2 = 4, and not its 7 bytes. An end of
  // 4 is therefore allowed and 5 is refused.
  EXPECT_THROW(c.drawText(text, 0, 5, 0, 15, p), IndexOutOfBoundsException);
  EXPECT_THROW(c.drawText(text, -1, 2, 0, 15, p), IndexOutOfBoundsException);
  auto e = target(10, 10);
  Canvas ce(e);
  // An empty range and an empty string are both accepted and paint nothing.
  ce.drawText(text, 2, 2, 0, 10, p);
  ce.drawText("", 0, 10, p);
  EXPECT_EQ(painted(e).x1, -1);
}

TEST_F(CanvasTextTest, TextOnPath) {
  auto b = target(100, 20);
  Canvas c(b);
  Paint p = solid(0xFF000000);
  Path line;
  line.moveTo(0, 15);
  line.lineTo(100, 15);
  // Along a straight level path the glyphs need no turning, so the result must equal plain text on
  // the same baseline.
  c.drawTextOnPath("abc", line, 0, 0, p);
  auto ref = target(100, 20);
  Canvas cr(ref);
  cr.drawText("abc", 0, 15, p);
  EXPECT_TRUE(b->sameAs(ref));
  auto far = target(100, 20);
  Canvas cf(far);
  // The line is 100 long: the first glyph starts at 95, while the second would start at 105, past
  // the end, and is left out.
  cf.drawTextOnPath("abc", line, 95, 0, p);  // only the first glyph fits
  EXPECT_EQ(painted(far).x0, 95);
  Path dot;
  // A path with a single move has no length, so there is nowhere to place a glyph.
  dot.moveTo(5, 5);
  auto none = target(10, 10);
  Canvas cn(none);
  cn.drawTextOnPath("abc", dot, 0, 0, p);
  EXPECT_EQ(painted(none).x1, -1);
}

}  // namespace
}  // namespace droid
