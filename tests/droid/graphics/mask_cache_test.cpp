// Blurred masks reused between draws give exactly the pixels of a mask made
// afresh: every draw of a sequence on one long-lived canvas (whose cache
// fills and serves) is compared with the same draw on a new canvas each
// time (whose cache is always empty). Near misses (a shift by a fraction of
// a pixel, another sigma, style, fill rule or clip) must make new masks, and
// a clip mask applied to a reused mask must not reach the stored one.

#include "droid/graphics/mask_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/canvas_impl.h"
#include "droid/graphics/shader.h"
#include "support/allocation_count.h"

namespace droid {
namespace {

using Draw = std::function<void(Canvas&)>;

constexpr int kWidth = 160, kHeight = 120;
constexpr int kBackground = static_cast<int>(0xFF303840u);

Paint shadowPaint(float radius, float dx, float dy) {
  Paint p(Paint::ANTI_ALIAS_FLAG);
  p.setColor(static_cast<int>(0xFF5A595Bu));
  p.setShadowLayer(radius, dx, dy, static_cast<int>(0xC0000000u));
  return p;
}

Paint blurPaint(float radius, int style, bool antiAlias = true) {
  Paint p(antiAlias ? Paint::ANTI_ALIAS_FLAG : 0);
  p.setColor(static_cast<int>(0xCC40A0FFu));
  p.setMaskFilter(std::make_shared<BlurMaskFilter>(radius, style));
  return p;
}

Path star(float cx, float cy, float r, Path::FillType type) {
  Path p;
  for (int i = 0; i < 5; i++) {
    float a = -1.5708f + i * 2 * 2.51327f;
    float x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (i == 0) {
      p.moveTo(x, y);
    } else {
      p.lineTo(x, y);
    }
  }
  p.close();
  p.setFillType(type);
  return p;
}

struct Step {
  std::string name;
  Draw draw;
};

std::vector<Step> steps() {
  std::vector<Step> out;
  auto roundRect = [](float x, float y, const Paint& p) {
    return [x, y, p](Canvas& c) { c.drawRoundRect(RectF(x, y, x + 50, y + 30), 4, 4, p); };
  };
  // The same shadow at whole-pixel offsets (one mask), then a quarter pixel
  // off (another mask).
  for (float x : {8.0f, 70.0f, 8.0f, 8.25f, 70.25f}) {
    out.push_back({"shadow at " + std::to_string(x), roundRect(x, 10, shadowPaint(3, 0, 2))});
  }
  // The same path under other matrices: moved by whole pixels (one mask),
  // by a fraction, and scaled.
  // (The shape lies off whole pixels so that a shift by 0.3 keeps the mask
  // box: only the matrix tells the two apart.)
  for (float dx : {0.0f, 30.0f, 0.3f}) {
    out.push_back({"shadow translated by " + std::to_string(dx), [dx](Canvas& c) {
                     c.save();
                     c.translate(dx, 0);
                     c.drawRoundRect(RectF(8.1f, 10.1f, 58.1f, 40.1f), 4, 4, shadowPaint(3, 0, 2));
                     c.restore();
                   }});
  }
  out.push_back({"shadow scaled in place", [](Canvas& c) {
                   c.save();
                   c.scale(1.25f, 1.25f);
                   c.drawRoundRect(RectF(8, 10, 58, 40), 4, 4, shadowPaint(3, 0, 2));
                   c.restore();
                 }});
  out.push_back({"shadow of another radius", roundRect(8, 10, shadowPaint(4, 0, 2))});
  out.push_back({"shadow of another offset", roundRect(8, 10, shadowPaint(3, 1, 2))});
  out.push_back({"shadow scaled", [](Canvas& c) {
                   c.save();
                   c.scale(1.5f, 1.5f);
                   c.drawRoundRect(RectF(10, 40, 60, 70), 4, 4, shadowPaint(3, 0, 2));
                   c.restore();
                 }});
  for (int style : {BlurMaskFilter::NORMAL, BlurMaskFilter::SOLID, BlurMaskFilter::OUTER,
                    BlurMaskFilter::INNER, BlurMaskFilter::NORMAL}) {
    out.push_back({"blur style " + std::to_string(style),
                   [style](Canvas& c) { c.drawCircle(40, 80, 18, blurPaint(6, style)); }});
  }
  out.push_back({"blur aliased", [](Canvas& c) {
                   c.drawCircle(40, 80, 18, blurPaint(6, BlurMaskFilter::NORMAL, false));
                 }});
  out.push_back({"blur stroked", [](Canvas& c) {
                   Paint p = blurPaint(5, BlurMaskFilter::NORMAL);
                   p.setStyle(Paint::STROKE);
                   p.setStrokeWidth(4);
                   c.drawCircle(40, 80, 18, p);
                 }});
  out.push_back({"blur stroked wider", [](Canvas& c) {
                   Paint p = blurPaint(5, BlurMaskFilter::NORMAL);
                   p.setStyle(Paint::STROKE);
                   p.setStrokeWidth(6);
                   c.drawCircle(40, 80, 18, p);
                 }});
  for (Path::FillType type :
       {Path::WINDING, Path::EVEN_ODD, Path::INVERSE_WINDING, Path::WINDING}) {
    out.push_back({"star fill type " + std::to_string(type), [type](Canvas& c) {
                     c.drawPath(star(110, 80, 30, type), blurPaint(4, BlurMaskFilter::NORMAL));
                   }});
  }
  // Under a clip mask the reused mask is multiplied by the clip: the stored
  // one must stay as it was for the unclipped draw that follows. The clip's
  // box is the whole bitmap, so the mask box (and the key) is the same.
  out.push_back({"shadow before a clip mask", roundRect(8, 10, shadowPaint(3, 0, 2))});
  out.push_back({"shadow under a clip mask", [](Canvas& c) {
                   c.save();
                   Path clip;
                   clip.addCircle(120, 80, 125, Path::CW);
                   c.clipPath(clip);
                   c.drawRoundRect(RectF(8, 10, 58, 40), 4, 4, shadowPaint(3, 0, 2));
                   c.restore();
                 }});
  out.push_back({"shadow after the clip mask", roundRect(8, 10, shadowPaint(3, 0, 2))});
  out.push_back({"shadow clipped to a box", [](Canvas& c) {
                   c.save();
                   c.clipRect(0, 0, 30, 30);
                   c.drawRoundRect(RectF(8, 10, 58, 40), 4, 4, shadowPaint(3, 0, 2));
                   c.restore();
                 }});
  out.push_back({"shadow once more", roundRect(8, 10, shadowPaint(3, 0, 2))});
  return out;
}

std::shared_ptr<Bitmap> blank() {
  auto b = Bitmap::createBitmap(kWidth, kHeight, Bitmap::ARGB_8888);
  b->eraseColor(kBackground);
  return b;
}

TEST(MaskCacheTest, ReusedMasksDrawLikeFreshOnes) {
  auto kept = blank();
  Canvas keeping(kept);
  for (const Step& step : steps()) {
    keeping.drawColor(kBackground, PorterDuff::SRC);
    step.draw(keeping);
    auto fresh = blank();
    {
      Canvas once(fresh);
      step.draw(once);
    }
    int differing = 0;
    for (int y = 0; y < kHeight; y++) {
      for (int x = 0; x < kWidth; x++) differing += kept->getPixel(x, y) != fresh->getPixel(x, y);
    }
    EXPECT_EQ(differing, 0) << step.name;
  }
  // The sequence repeats masks, so some draws were served from the cache.
  EXPECT_GE(keeping.impl().maskCache.hits(), 5u);
}

TEST(MaskCacheTest, KeysTellApartWhatChangesTheMask) {
  auto base = [] {
    MaskKey k;
    k.route = 1;
    k.fill = true;
    k.sigma = 1.366;
    k.matrix = gfx::Matrix2D::translation(7, 9);
    k.width = 40;
    k.height = 30;
    gfx::PathData p;
    p.addRoundRect(0, 0, 20, 10, 2, 2, true);
    k.setPath(p);
    return k;
  };
  const std::vector<std::pair<std::string, std::function<void(MaskKey&)>>> changes = {
      {"route", [](MaskKey& k) { k.route = 0; }},
      {"stroke", [](MaskKey& k) { k.stroke = true; }},
      {"aliased", [](MaskKey& k) { k.aliased = true; }},
      {"inverse", [](MaskKey& k) { k.inverse = true; }},
      {"fill rule", [](MaskKey& k) { k.fillRule = gfx::FillRule::kEvenOdd; }},
      {"blur style", [](MaskKey& k) { k.blurStyle = 2; }},
      {"sigma", [](MaskKey& k) { k.sigma = 1.3660001; }},
      {"fake bold", [](MaskKey& k) { k.fakeBold = 0.5; }},
      {"stroke width", [](MaskKey& k) { k.strokeOptions.width = 2; }},
      {"stroke join", [](MaskKey& k) { k.strokeOptions.join = gfx::StrokeJoin::kRound; }},
      {"matrix", [](MaskKey& k) { k.matrix.m20 += 0.125; }},
      {"negative zero", [](MaskKey& k) { k.matrix.m01 = -0.0; }},
      {"width", [](MaskKey& k) { k.width++; }},
      {"height", [](MaskKey& k) { k.height++; }},
      {"vertex", [](MaskKey& k) { k.pts[3].y += 1e-9; }},
      {"command", [](MaskKey& k) { k.cmds.back() = gfx::PathData::kOn; }},
  };
  MaskCache cache;
  gfx::Image mask;
  ASSERT_TRUE(mask.create(40, 30, gfx::Format::kA8));
  cache.insert(base(), mask);
  EXPECT_FALSE(cache.find(base()).empty());
  for (const auto& [name, change] : changes) {
    MaskKey k = base();
    change(k);
    EXPECT_FALSE(k == base()) << name;
    EXPECT_TRUE(cache.find(k).empty()) << name;
  }
}

TEST(MaskCacheTest, StaysWithinItsBounds) {
  MaskCache cache;
  auto key = [](int i) {
    MaskKey k;
    k.sigma = 1;
    k.width = i;
    return k;
  };
  gfx::Image small;
  ASSERT_TRUE(small.create(64, 64, gfx::Format::kA8));
  for (int i = 0; i < 200; i++) cache.insert(key(i), small);
  EXPECT_EQ(cache.size(), MaskCache::kMaxEntries);
  // The most recent entries stay; the oldest went first.
  EXPECT_FALSE(cache.find(key(199)).empty());
  EXPECT_TRUE(cache.find(key(0)).empty());
  // A found entry becomes the most recent and outlives newer ones.
  int oldest = 200 - static_cast<int>(MaskCache::kMaxEntries);
  ASSERT_FALSE(cache.find(key(oldest)).empty());
  cache.insert(key(1000), small);
  EXPECT_FALSE(cache.find(key(oldest)).empty());
  EXPECT_TRUE(cache.find(key(oldest + 1)).empty());

  gfx::Image big;
  ASSERT_TRUE(big.create(1200, 1000, gfx::Format::kA8));
  cache.insert(key(2000), big);
  EXPECT_TRUE(cache.find(key(2000)).empty());
  gfx::Image large;
  ASSERT_TRUE(large.create(1000, 1000, gfx::Format::kA8));
  for (int i = 0; i < 8; i++) cache.insert(key(3000 + i), large);
  EXPECT_LE(cache.bytes(), MaskCache::kMaxBytes);
  EXPECT_FALSE(cache.find(key(3007)).empty());
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

// The key of a zigzag path of `points` points starting at (i, 0).
MaskKey zigzagKey(int i, int points) {
  MaskKey k;
  k.sigma = 2;
  gfx::PathData path;
  path.moveTo(i, 0);
  for (int p = 1; p < points; p++) path.lineTo(i + p, p * 0.5);
  k.setPath(path);
  return k;
}

// A full store gives its oldest entry's node and key storage to the new
// entry: storing makes nothing when that room holds the new path, and the
// store finds what it holds and counts its bytes as before.
TEST(MaskCacheTest, AFullStoreGivesItsOldestRoomToTheNew) {
  MaskCache cache;
  const auto key = zigzagKey;
  std::vector<gfx::Image> masks(MaskCache::kMaxEntries + 2);
  for (size_t i = 0; i < masks.size(); i++)
    ASSERT_TRUE(masks[i].create(8 + i, 4, gfx::Format::kA8));
  const int n = static_cast<int>(MaskCache::kMaxEntries);
  for (int i = 0; i < n; i++) cache.insert(key(i, 6), masks[i]);
  const size_t full = cache.bytes();
  const MaskKey next = key(n, 6);
  const long long made = ::test::AllocationCount::ours([&] { cache.insert(next, masks[n]); });
  if (::test::AllocationCount::available()) {
    EXPECT_EQ(made, 0);
  }
  EXPECT_EQ(cache.size(), MaskCache::kMaxEntries);
  EXPECT_TRUE(cache.find(key(0, 6)).empty());
  EXPECT_TRUE(cache.find(next).sameAs(masks[n]));
  EXPECT_TRUE(cache.find(key(1, 6)).sameAs(masks[1]));
  // The oldest's mask went and the new one's came (rows of whole words).
  EXPECT_EQ(cache.bytes(), full - 8 * 4 + ((8 + n + 3) / 4 * 4) * 4);
  // A path longer than the room it takes is stored whole.
  const MaskKey longer = key(n + 1, 300);
  cache.insert(longer, masks[n + 1]);
  EXPECT_TRUE(cache.find(longer).sameAs(masks[n + 1]));
  EXPECT_TRUE(cache.find(key(n + 1, 6)).empty());

  // Reclaimed, the oldest entry leaves the store and hands over its mask;
  // the next store takes its room.
  masks.clear();
  const MaskKey oldest = key(3, 6);
  const size_t before = cache.bytes();
  gfx::Image mask = cache.reclaim();
  EXPECT_EQ(mask.width(), 11);
  EXPECT_TRUE(cache.find(oldest).empty());
  EXPECT_EQ(cache.size(), MaskCache::kMaxEntries - 1);
  EXPECT_EQ(cache.bytes(), before - 12 * 4 - 6 * (1 + sizeof(gfx::PointD)));
  EXPECT_TRUE(cache.reclaim().empty());  // one at a time
  const uint8_t* pixels = mask.data();
  const MaskKey drawn = key(n + 2, 6);
  const long long stored = ::test::AllocationCount::ours([&] {
    ASSERT_TRUE(mask.recreate(9, 4, gfx::Format::kA8));
    cache.insert(drawn, mask);
  });
  if (::test::AllocationCount::available()) {
    EXPECT_EQ(stored, 0);
  }
  EXPECT_EQ(mask.data(), pixels);
  EXPECT_TRUE(cache.find(drawn).sameAs(mask));
  EXPECT_EQ(cache.size(), MaskCache::kMaxEntries);
  // A store with room reclaims nothing.
  cache.clear();
  cache.insert(drawn, mask);
  EXPECT_TRUE(cache.reclaim().empty());
}

// A store whose room was made at once fills without allocating: each store
// draws in a made entry's mask (reclaimed) and takes its key's room, and each
// entry holds exactly what was drawn for its key; once full, the oldest
// entry's room goes on serving.
TEST(MaskCacheTest, AStoreWithItsRoomMadeFillsWithoutAllocating) {
  MaskCache cache;
  cache.makeRoom();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
  const int n = static_cast<int>(MaskCache::kMaxEntries);
  std::vector<MaskKey> keys;
  for (int i = 0; i <= n; i++) {
    MaskKey k;
    k.sigma = 2;
    gfx::PathData path;
    path.moveTo(i, 0);
    for (int p = 1; p < 300; p++) path.lineTo(i + p, p * 0.5);
    k.setPath(path);
    keys.push_back(std::move(k));
  }
  const auto store = [&](int i) {
    return ::test::AllocationCount::ours([&] {
      gfx::Image mask = cache.reclaim();
      ASSERT_TRUE(mask.recreate(20 + i % 7, 30, gfx::Format::kA8));
      mask.data()[0] = static_cast<uint8_t>(i);
      cache.insert(keys[static_cast<size_t>(i)], mask);
    });
  };
  long long made = 0;
  for (int i = 0; i < n; i++) made += store(i);
  ASSERT_EQ(cache.size(), MaskCache::kMaxEntries);
  for (int i = 0; i < n; i++) {
    SCOPED_TRACE(i);
    const gfx::Image found = cache.find(keys[static_cast<size_t>(i)]);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.width(), 20 + i % 7);
    EXPECT_EQ(found.height(), 30);
    EXPECT_EQ(found.data()[0], i);
    EXPECT_EQ(found.data()[1], 0);
  }
  made += store(n);
  EXPECT_EQ(cache.size(), MaskCache::kMaxEntries);
  EXPECT_TRUE(cache.find(keys[0]).empty());
  EXPECT_EQ(cache.find(keys[static_cast<size_t>(n)]).data()[0], n);
  if (::test::AllocationCount::available()) {
    EXPECT_EQ(made, 0);
  }
}

// An entry's key keeps its room when a small path takes the entry: storing
// long paths (a text's shadow) again, each in an entry a short one took
// meanwhile, allocates nothing once each entry has held one.
TEST(MaskCacheTest, AnEntryKeepsItsKeysRoomForTheNextLongPath) {
  MaskCache cache;
  cache.makeRoom();
  const int n = static_cast<int>(MaskCache::kMaxEntries);
  const auto key = zigzagKey;
  std::vector<MaskKey> longer, shorter, again;
  for (int i = 0; i < n; i++) {
    longer.push_back(key(i, 1000));
    shorter.push_back(key(n + i, 6));
    again.push_back(key(2 * n + i, 1000));
  }
  gfx::Image mask;
  ASSERT_TRUE(mask.create(8, 4, gfx::Format::kA8));
  for (const MaskKey& k : longer) cache.insert(k, mask);
  const long long made = ::test::AllocationCount::ours([&] {
    for (const MaskKey& k : shorter) cache.insert(k, mask);
    for (const MaskKey& k : again) cache.insert(k, mask);
  });
  if (::test::AllocationCount::available()) {
    EXPECT_EQ(made, 0);
  }
  EXPECT_EQ(cache.size(), MaskCache::kMaxEntries);
  EXPECT_TRUE(cache.find(shorter[0]).empty());
  for (const MaskKey& k : again) EXPECT_TRUE(cache.find(k).sameAs(mask));
}

// A mask is stored on its second sight among the last kRecent misses.
TEST(MaskCacheTest, AKeyIsSeenBeforeOnceAmongTheRecentMisses) {
  MaskCache cache;
  auto key = [](int i) {
    MaskKey k;
    k.sigma = 1;
    k.width = i;
    return k;
  };
  EXPECT_FALSE(cache.seenBefore(key(1)));
  EXPECT_TRUE(cache.seenBefore(key(1)));
  EXPECT_FALSE(cache.seenBefore(key(1)));  // a second sight is used up
  const int n = static_cast<int>(MaskCache::kRecent);
  for (int i = 2; i < n + 1; i++) EXPECT_FALSE(cache.seenBefore(key(i)));
  EXPECT_TRUE(cache.seenBefore(key(1)));  // still among the last kRecent
  EXPECT_FALSE(cache.seenBefore(key(0)));
  EXPECT_FALSE(cache.seenBefore(key(n + 1)));
  EXPECT_FALSE(cache.seenBefore(key(2)));  // the oldest miss was forgotten
  cache.clear();
  EXPECT_FALSE(cache.seenBefore(key(n)));
}

}  // namespace
}  // namespace droid
