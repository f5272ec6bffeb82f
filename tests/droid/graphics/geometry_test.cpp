/*
 * Pins down the arithmetic of rectangles, matrices, colours, text encoding and paths with small
 * inputs whose results can be worked out by hand, many of them edge cases such as empty or NaN
 * rectangles, singular matrices and broken text. The path tests build a Path or PathData and look
 * at its commands and vertices, or turn it into polylines with flatten() and compare points. Many
 * comparisons are exact, so a change in rounding shows up as a failure.
 */
#include "droid/graphics/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "support/allocation_count.h"

namespace droid {
namespace {

TEST(GeometryTest, RectIntersectAndUnion) {
  Rect a(0, 0, 10, 10);
  EXPECT_FALSE(a.intersect(Rect(10, 0, 20, 10)));
  EXPECT_EQ(a, Rect(0, 0, 10, 10));
  Rect b(5, 0, 5, 10);
  // Only crossing edges are compared, not emptiness: 0 < 5 and 5 < 10 hold, so a zero-width
  // rectangle inside another one still intersects.
  EXPECT_TRUE(b.intersect(Rect(0, 0, 10, 10)));
  EXPECT_EQ(b, Rect(5, 0, 5, 10));
  Rect c(1, 1, 2, 2);
  c.unionWith(Rect(5, 5, 5, 9));  // empty: nothing changes
  EXPECT_EQ(c, Rect(1, 1, 2, 2));
  Rect e;
  e.unionWith(Rect(3, 4, 5, 6));
  EXPECT_EQ(e, Rect(3, 4, 5, 6));
}

TEST(GeometryTest, RectFRounding) {
  Rect r;
  // Halves round up, as in floor(x + 0.5): -0.5 gives 0 and 2.5 gives 3. roundOut instead takes
  // the floor of left and top and the ceiling of right and bottom.
  RectF(-0.5f, 0.5f, 2.5f, 3.49f).round(r);
  EXPECT_EQ(r, Rect(0, 1, 3, 3));
  RectF(0.1f, -0.1f, 1.1f, 1.0f).roundOut(r);
  EXPECT_EQ(r, Rect(0, -1, 2, 1));
  RectF n(0, 0, NAN, 1);
  EXPECT_FALSE(n.intersect(RectF(0, 0, 1, 1)));
}

TEST(GeometryTest, RotationIsExact) {
  Matrix m;
  // Computing the sine and cosine of 90 degrees in floating point leaves tiny remainders instead
  // of 0; the exact comparison below requires true zeros.
  m.setRotate(90);
  float v[9];
  m.getValues(v);
  const float want[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 9; i++) EXPECT_EQ(v[i], want[i]) << i;
  m.setRotate(180);
  m.getValues(v);
  EXPECT_EQ(v[0], -1);
  EXPECT_EQ(v[4], -1);
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[3], 0);
}

TEST(GeometryTest, PreAndPostConcat) {
  Matrix m;
  m.setScale(2, 2);
  // The pre form acts on a point before the scale, (0 + 10) * 2 = 20; the post form acts after it,
  // 0 * 2 + 10 = 10.
  m.preTranslate(10, 0);
  float p[2] = {0, 0};
  m.mapPoints(p, 1);
  EXPECT_EQ(p[0], 20);
  m.setScale(2, 2);
  m.postTranslate(10, 0);
  p[0] = p[1] = 0;
  m.mapPoints(p, 1);
  EXPECT_EQ(p[0], 10);
}

TEST(GeometryTest, RectToRect) {
  Matrix m;
  RectF src(0, 0, 100, 50), dst(0, 0, 300, 300);
  // CENTER uses the smaller scale, min(300 / 100, 300 / 50) = 3. The height becomes 150, which
  // leaves 150 free: half of it, 75, goes above, and END puts all of it there.
  ASSERT_TRUE(m.setRectToRect(src, dst, Matrix::CENTER));
  EXPECT_EQ(m.get(Matrix::MSCALE_X), 3);
  EXPECT_EQ(m.get(Matrix::MSCALE_Y), 3);
  EXPECT_EQ(m.get(Matrix::MTRANS_Y), 75);
  m.setRectToRect(src, dst, Matrix::END);
  EXPECT_EQ(m.get(Matrix::MTRANS_Y), 150);
  m.setRectToRect(src, dst, Matrix::FILL);
  EXPECT_EQ(m.get(Matrix::MSCALE_X), 3);
  EXPECT_EQ(m.get(Matrix::MSCALE_Y), 6);
  EXPECT_TRUE(m.setRectToRect(src, RectF(0, 0, 0, 10), Matrix::FILL));
  EXPECT_EQ(m.get(0), 0);
  EXPECT_EQ(m.get(8), 1);
  // An empty source gives no usable scale, so the call fails and resets the matrix to identity;
  // the empty destination above succeeds with zero scale.
  EXPECT_FALSE(m.setRectToRect(RectF(0, 0, 0, 5), dst, Matrix::FILL));
  EXPECT_TRUE(m.isIdentity());
}

TEST(GeometryTest, InvertAndMapRect) {
  Matrix m, inv;
  m.setScale(0, 1);
  EXPECT_FALSE(m.invert(inv));
  m.setTranslate(3, -4);
  ASSERT_TRUE(m.invert(inv));
  EXPECT_EQ(inv.get(Matrix::MTRANS_X), -3);
  EXPECT_EQ(inv.get(Matrix::MTRANS_Y), 4);
  RectF r(0, 0, 10, 20);
  m.setRotate(90);
  EXPECT_TRUE(m.mapRect(r));
  // A quarter turn sends (x, y) to (-y, x), so corner (10, 20) lands on (-20, 10). mapRect returns
  // whether the result is still a rectangle, hence false for 45 degrees and for perspective.
  EXPECT_EQ(r, RectF(-20, 0, 0, 10));
  m.setRotate(45);
  EXPECT_FALSE(m.mapRect(r));
  float persp[9] = {1, 0, 0, 0, 1, 0, 0.001f, 0, 1};
  m.setValues(persp);
  EXPECT_FALSE(m.mapRect(r));
}

TEST(GeometryTest, Colors) {
  EXPECT_EQ(Color::parseColor("#FF0000"), static_cast<int>(0xFFFF0000));
  EXPECT_EQ(Color::parseColor("#80ff0000"), static_cast<int>(0x80FF0000));
  EXPECT_EQ(Color::parseColor("DarkGrey"), static_cast<int>(0xFF444444));
  for (const char* bad : {"#F00", "#GG0000", "", "orange"}) {
    try {
      Color::parseColor(bad);
      ADD_FAILURE() << bad;
    } catch (const IllegalArgumentException& e) {
      EXPECT_STREQ(e.what(), "Unknown color");
    }
  }
  float hsv[3] = {0, 0, 1};
  EXPECT_EQ(Color::HSVToColor(hsv), static_cast<int>(0xFFFFFFFF));
  float red[3] = {360, 1, 1};
  EXPECT_EQ(Color::HSVToColor(red), static_cast<int>(0xFFFF0000));
  Color::colorToHSV(static_cast<int>(0xFF00FF00), hsv);
  EXPECT_FLOAT_EQ(hsv[0], 120);
  EXPECT_FLOAT_EQ(hsv[1], 1);
  EXPECT_FLOAT_EQ(hsv[2], 1);
}

TEST(GeometryTest, TextConversions) {
  // A lone surrogate is encoded as three bytes like an ordinary code point, while each byte of a
  // cut-off UTF-8 sequence becomes its own U+FFFD.
  EXPECT_EQ(gfx::toU8(std::u16string(1, char16_t(0xD800))), "\xED\xA0\x80");
  EXPECT_EQ(gfx::toU16("\xE2\x82"), std::u16string(2, char16_t(0xFFFD)));
  EXPECT_EQ(gfx::toU16("\xF0\x9F\x98\x80"), (std::u16string{char16_t(0xD83D), char16_t(0xDE00)}));
  int units = 0;
  std::u16string s = {char16_t(0xD83D), char16_t(0xDE00), u'a'};
  EXPECT_EQ(gfx::codePointAt(s, 0, &units), 0x1F600u);
  EXPECT_EQ(units, 2);
  EXPECT_EQ(gfx::codePointAt(s, 2, &units), uint32_t('a'));
  EXPECT_EQ(units, 1);
  std::vector<uint8_t> bytes{1, 2};
  EXPECT_FALSE(gfx::readFile("/nonexistent/file", bytes));
  EXPECT_EQ(bytes.size(), 2u);
}

// The callback gets each polyline by reference, so it is copied here; the flag tells whether the
// contour was closed.
std::vector<std::pair<std::vector<gfx::PointD>, bool>> flatten(const gfx::PathData& p, double t) {
  std::vector<std::pair<std::vector<gfx::PointD>, bool>> out;
  gfx::flattenPath(p, t, [&](const std::vector<gfx::PointD>& v, bool c) { out.push_back({v, c}); });
  return out;
}

TEST(PathTest, ContourState) {
  Path p;
  p.lineTo(10, 10);
  auto polys = flatten(p.data(), 1);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].first[0].x, 0);
  EXPECT_EQ(polys[0].first[1].x, 10);

  Path q;
  q.moveTo(5, 5);
  q.lineTo(10, 5);
  q.close();
  // After close the current point is back at the contour's start, so this line opens a second
  // contour at (5, 5).
  q.lineTo(10, 10);
  polys = flatten(q.data(), 1);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(polys[1].first[0].x, 5);
  EXPECT_EQ(polys[1].first[0].y, 5);

  Path r;
  r.rMoveTo(3, 4);
  EXPECT_EQ(r.impl().startX, 3);
  r.moveTo(1, 1);
  r.rMoveTo(3, 4);
  EXPECT_EQ(r.impl().lastX, 4);
  EXPECT_EQ(r.impl().lastY, 5);

  Path s;
  s.addRect(0, 0, 10, 10, Path::CW);
  s.lineTo(20, 20);
  polys = flatten(s.data(), 1);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(polys[1].first[0].x, 0);
  EXPECT_EQ(polys[1].first[0].y, 0);

  Path f;
  f.setFillType(Path::EVEN_ODD);
  f.reset();
  EXPECT_EQ(f.getFillType(), Path::EVEN_ODD);
  f.rewind();
  EXPECT_EQ(f.getFillType(), Path::WINDING);
}

// A path that is never drawn into (a view's outline, every frame) holds
// no storage; a copy shares its commands until one of the two is written.
TEST(PathTest, AnEmptyPathHoldsNothingAndACopyIsItsOwn) {
  if (::test::AllocationCount::available()) {
    EXPECT_EQ(::test::AllocationCount::of([] {
                Outline outline;
                Path p;
                Path q = p;
                q = outline.path;
                p.close();
                p.reset();
                p.offset(1, 2);
                RectF bounds;
                p.computeBounds(bounds, true);
                EXPECT_TRUE(p.isEmpty() && q.isEmpty());
              }),
              0);
  }
  Path empty;
  gfx::PointD at;
  gfx::Box box;
  RectF bounds(1, 1, 2, 2);
  empty.computeBounds(bounds, true);
  EXPECT_EQ(bounds, RectF(0, 0, 0, 0));
  EXPECT_FALSE(empty.data().currentPoint(at));
  EXPECT_FALSE(empty.data().controlBox(box));
  EXPECT_TRUE(flatten(empty.data(), 1).empty());

  Path a;
  a.addRect(0, 0, 10, 10, Path::CW);
  Path b = a;
  b.lineTo(20, 20);
  a.offset(5, 0);
  EXPECT_EQ(a.data().size(), 5u);
  EXPECT_EQ(b.data().size(), 7u);  // a new figure: a move and a line
  EXPECT_EQ(a.data().vertices()[0].x, 5);
  EXPECT_EQ(b.data().vertices()[0].x, 0);
  // Into an empty path, and into itself.
  Path c;
  c.addPath(a);
  // Here the path is both source and destination: exactly its five existing commands must be
  // appended, giving 5 + 5, without disturbing a, whose commands it took over.
  c.addPath(c);
  EXPECT_EQ(c.data().size(), 10u);
  EXPECT_EQ(a.data().size(), 5u);
  c.reset();
  EXPECT_TRUE(c.isEmpty());
  EXPECT_EQ(a.data().size(), 5u);
  c.lineTo(1, 1);
  EXPECT_EQ(c.data().size(), 2u);
}

TEST(PathTest, RoundRectRadii) {
  double rx = 30, ry = 10;
  // Radii 30 + 30 exceed the width 40, so both are scaled by 40 / 60, which keeps their ratio.
  gfx::clampRoundRect(40, 100, rx, ry);
  EXPECT_DOUBLE_EQ(rx, 20);
  EXPECT_DOUBLE_EQ(ry, 20.0 / 3);
  Path p;
  p.addRoundRect(RectF(0, 0, 40, 100), -1, 5, Path::CW);
  EXPECT_EQ(p.data().size(), 5u);  // a plain rectangle: move, three lines, close

  float radii[8] = {50, 50, 50, 50, 50, 50, 50, 50};
  gfx::PathData d;
  gfx::addRoundRectRadii(d, 0, 0, 60, 200, radii, true);
  EXPECT_DOUBLE_EQ(d.vertices()[0].x, 30);  // top-left rx 50 * 0.6
}

TEST(PathTest, ArcsAndFlattening) {
  Path p;
  // A zero sweep still reaches the point at angle 0, the right end (10, 5), while addArc with a
  // zero sweep adds nothing.
  p.arcTo(RectF(0, 0, 10, 10), 0, 0, true);
  EXPECT_EQ(p.impl().lastX, 10);
  EXPECT_EQ(p.impl().lastY, 5);
  Path o;
  o.addArc(RectF(0, 0, 10, 10), 33, 360);
  EXPECT_EQ(o.impl().startX, 10);  // the whole oval
  Path z;
  z.addArc(RectF(0, 0, 10, 10), 0, 0);
  EXPECT_TRUE(z.isEmpty());

  gfx::PathData m;
  m.moveTo(1, 1);
  EXPECT_TRUE(flatten(m, 1).empty());
  gfx::PathData tri;
  tri.moveTo(0, 0);
  tri.lineTo(10, 0);
  tri.lineTo(0, 10);
  tri.close();
  auto polys = flatten(tri, 1);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].first.size(), 3u);
  EXPECT_TRUE(polys[0].second);
  gfx::PathData quad;
  quad.moveTo(0, 0);
  quad.quadTo(50, 0, 100, 0);
  EXPECT_EQ(flatten(quad, 1)[0].first.size(), 11u);
  EXPECT_EQ(flatten(quad, 0.0001)[0].first.size(), 101u);
}

TEST(PathTest, Dashing) {
  gfx::PathData line;
  line.moveTo(0, 0);
  line.lineTo(30, 0);
  auto dashes = flatten(gfx::dashPath(line, 10, 5, 0), 1);
  ASSERT_EQ(dashes.size(), 2u);
  EXPECT_DOUBLE_EQ(dashes[0].first.front().x, 0);
  EXPECT_DOUBLE_EQ(dashes[0].first.back().x, 10);
  EXPECT_DOUBLE_EQ(dashes[1].first.front().x, 15);
  EXPECT_DOUBLE_EQ(dashes[1].first.back().x, 25);
  // The pattern is 15 long; starting 12 into it leaves 3 of the gap, so the first dash runs from 3
  // to 13.
  dashes = flatten(gfx::dashPath(line, 10, 5, 12), 1);
  EXPECT_DOUBLE_EQ(dashes[0].first.front().x, 3);
  EXPECT_DOUBLE_EQ(dashes[0].first.back().x, 13);

  gfx::PathData sq;
  sq.addRect(0, 0, 12, 12, true);
  dashes = flatten(gfx::dashPath(sq, 15, 2, 0), 1);
  ASSERT_FALSE(dashes.empty());
  const auto& first = dashes[0].first;
  // The dash of 15 covers the 12 of the top edge and turns the corner for 3 more, staying one
  // polyline with points (0, 0), (12, 0) and (12, 3).
  ASSERT_EQ(first.size(), 3u);
  EXPECT_DOUBLE_EQ(first[1].x, 12);
  EXPECT_DOUBLE_EQ(first[2].y, 3);
}

}  // namespace
}  // namespace droid
