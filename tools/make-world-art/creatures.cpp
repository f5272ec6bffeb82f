/*
 * Draws the creature sheets, the teleport ring, the loot pouch and the item icons as bitmaps,
 * using only fixed coordinates, so repeated calls give the same picture. Each public function
 * creates its own Sheet, paints on it from back to front and returns the bitmap, and nothing
 * changeable is shared between calls. Animated pictures are grids of cells, with frames running to
 * the right and facings or states running down. Solid shapes mostly get their outline by painting
 * a larger dark form first and a smaller coloured one over it, so the order of the drawing calls
 * matters throughout.
 */
#include "tools/make-world-art/creatures.h"

#include <array>
#include <cmath>
#include <utility>

#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"

namespace creatures {

namespace {

// Bundles a transparent bitmap with a canvas and one paint for it. The paint keeps its state: a
// style or colour holds for every later shape until colour or stroke is called again. The bitmap
// must be declared before the canvas, because members are built in that order and the canvas is
// made from it.
struct Sheet {
  std::shared_ptr<droid::Bitmap> bitmap;
  droid::Canvas canvas;
  droid::Paint paint;

  Sheet(int w, int h)
      : bitmap(droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888)),
        canvas(bitmap),
        paint(droid::Paint::ANTI_ALIAS_FLAG) {
    bitmap->eraseColor(0);
  }
  // Also switches back to filling, so it ends the effect of an earlier stroke. The order of the
  // values is alpha, red, green, blue.
  void colour(int a, int r, int g, int b) {
    paint.setStyle(droid::Paint::FILL);
    paint.setARGB(a, r, g, b);
  }
  // After this call oval, rect and circle draw outlines instead of filled shapes, until colour is
  // called.
  void stroke(float width, int a, int r, int g, int b) {
    paint.setStyle(droid::Paint::STROKE);
    paint.setStrokeWidth(width);
    paint.setARGB(a, r, g, b);
  }
  // Takes the four edges, not a centre and radii.
  void oval(float l, float t, float r, float b) {
    canvas.drawOval(droid::RectF(l, t, r, b), paint);
  }
  void rect(float l, float t, float r, float b) { canvas.drawRect(l, t, r, b, paint); }
  void circle(float x, float y, float r) { canvas.drawCircle(x, y, r, paint); }
};

// Unit steps of the eight compass directions, "N" first, clockwise.
constexpr std::array<std::array<float, 2>, 8> kCompass = {{
    {0, -1},
    {0.7f, -0.7f},
    {1, 0},
    {0.7f, 0.7f},
    {0, 1},
    {-0.7f, 0.7f},
    {-1, 0},
    {-0.7f, -0.7f},
}};

// A grey rat facing (dx, dy), standing on (cx, 29); `bob` lifts it.
void rat(Sheet& s, float cx, float top, float dx, float dy, float bob) {
  // The body, head and tail hang on this height, so bob lifts them together. The shadow is placed
  // from top alone and stays on the ground.
  const float by = top + 22 - bob;
  s.colour(90, 10, 10, 10);
  s.oval(cx - 10, top + 26, cx + 10, top + 30);  // shadow
  // Tail on the far side of the head.
  s.stroke(1.5f, 255, 200, 130, 140);
  // Drawn before the body, which then covers the root of the tail. It runs against dx: for a rat
  // facing left, dx is -1 and the tail goes from cx + 7 to cx + 13.
  s.canvas.drawLine(cx - dx * 7, by + 2, cx - dx * 13, by + 4 - dy * 3, s.paint);
  s.colour(255, 40, 36, 44);
  // This dark oval is 1.5 pixels larger on every side than the grey one that follows, and the part
  // left showing is the outline.
  s.oval(cx - 9.5f, by - 7.5f, cx + 9.5f, by + 6.5f);
  s.colour(255, 130, 126, 136);
  s.oval(cx - 8, by - 6, cx + 8, by + 5);
  // Head toward the facing, with ears and eyes (none seen from behind).
  const float hx = cx + dx * 7, hy = by - 2 + dy * 3;
  // The head moves up to 7 pixels sideways but only 3 up or down, which suits a view from above at
  // a slant. It comes after the body and so overlaps it.
  s.colour(255, 150, 146, 156);
  s.circle(hx, hy, 5);
  s.colour(255, 220, 150, 160);
  s.circle(hx - 3.5f, hy - 4, 2.2f);
  s.circle(hx + 3.5f, hy - 4, 2.2f);
  // Directions with dy below 0 look away from the viewer and get neither eyes nor nose. Sideways
  // facings have dy 0 and keep both.
  if (dy >= 0) {
    s.colour(255, 20, 16, 24);
    s.circle(hx - 2 + dx, hy, 1.1f);
    s.circle(hx + 2 + dx, hy, 1.1f);
    s.colour(255, 240, 120, 140);
    s.circle(hx + dx * 4, hy + 2, 1.2f);
  }
}

}  // namespace

// Four facings down by four walking frames across, in cells of 32 pixels.
std::shared_ptr<droid::Bitmap> ratSheet() {
  Sheet s(128, 128);
  // Rows "S", "O", "N", "L": compass 4, 6, 0, 2.
  const int compass[4] = {4, 6, 0, 2};
  for (int row = 0; row < 4; ++row) {
    // The row order differs from the compass order, so the table translates it: row 1 takes entry
    // 6, which is (-1, 0), a rat looking left.
    const auto d = kCompass[static_cast<size_t>(compass[row])];
    for (int f = 0; f < 4; ++f) {
      // The lift runs 0, 1, 2, 1, so the step from the last frame back to the first is no larger
      // than the others.
      const float bob = f == 1 || f == 3 ? 1.0f : f == 2 ? 2.0f : 0.0f;
      rat(s, 16.0f + 32.0f * static_cast<float>(f), 32.0f * static_cast<float>(row), d[0], d[1],
          bob);
    }
  }
  return s.bitmap;
}

// One row of four frames in which the body sinks, with t going from 0 to 1.
std::shared_ptr<droid::Bitmap> ratDeath() {
  Sheet s(128, 32);
  for (int f = 0; f < 4; ++f) {
    const float cx = 16.0f + 32.0f * static_cast<float>(f);
    const float t = static_cast<float>(f) / 3.0f;
    s.colour(90, 10, 10, 10);
    s.oval(cx - 11, 25, cx + 11, 30);
    s.colour(255, 40, 36, 44);
    // The bottom edge stays at 29 while the top drops from 16 to 22 and the half width grows from
    // 10 to 12, so the body flattens on the ground instead of shrinking in the air.
    s.oval(cx - 10 - 2 * t, 16 + 6 * t, cx + 10 + 2 * t, 29);
    s.colour(255, static_cast<int>(130 - 30 * t), 120, 130);
    s.oval(cx - 8.5f - 2 * t, 17.5f + 6 * t, cx + 8.5f + 2 * t, 27.5f);
    // Crossed eyes once it lies still.
    s.stroke(1.2f, 255, 20, 16, 24);
    // The eyes sink by 3 while the top of the body sinks by 6, which keeps them inside the
    // flattened shape.
    const float ey = 21 + 3 * t;
    s.canvas.drawLine(cx + 3, ey - 1.5f, cx + 6, ey + 1.5f, s.paint);
    s.canvas.drawLine(cx + 6, ey - 1.5f, cx + 3, ey + 1.5f, s.paint);
    // A pool that spreads.
    s.colour(static_cast<int>(60 + 120 * t), 150, 20, 30);
    // The half width grows from 4 to 11 and the alpha from 60 to 180, so the pool becomes wider
    // and denser together.
    s.oval(cx - 4 - 7 * t, 28, cx + 4 + 7 * t, 31);
  }
  return s.bitmap;
}

// Eight facings of 48 rows make the height of 384, and two frames of 32 the width of 64. The rows
// follow kCompass directly, so reordering that table would reorder this sheet.
std::shared_ptr<droid::Bitmap> guardSheet() {
  Sheet s(64, 384);
  for (int row = 0; row < 8; ++row) {
    const auto d = kCompass[static_cast<size_t>(row)];
    for (int f = 0; f < 2; ++f) {
      const float cx = 16.0f + 32.0f * static_cast<float>(f);
      const float top = 48.0f * static_cast<float>(row);
      // The second frame sits one pixel lower at the head, face and top of the tabard. Legs, spear
      // and the tabard's lower edge ignore it, so only the upper body seems to breathe.
      const float breathe = static_cast<float>(f);
      s.colour(90, 10, 10, 10);
      s.oval(cx - 9, top + 41, cx + 9, top + 46);
      // Legs, tabard, arms and head.
      s.colour(255, 50, 44, 60);
      s.rect(cx - 5, top + 32, cx - 1, top + 44);
      s.rect(cx + 1, top + 32, cx + 5, top + 44);
      s.colour(255, 30, 70, 150);
      // The tabard ends at 34, two pixels below the top of the legs, so no gap can open between
      // them.
      s.rect(cx - 8, top + 17 + breathe, cx + 8, top + 34);
      s.colour(255, 230, 190, 60);
      s.rect(cx - 2, top + 19 + breathe, cx + 2, top + 32);
      s.colour(255, 150, 150, 160);
      s.circle(cx, top + 11 + breathe, 7);
      // The five facings with d[1] of 0 or more show a face, shifted up to 2 pixels toward the
      // side the guard looks to. The other three show only the back of the helmet.
      if (d[1] >= 0) {
        s.colour(255, 230, 175, 135);
        s.rect(cx - 4 + 2 * d[0], top + 10 + breathe, cx + 4 + 2 * d[0], top + 15 + breathe);
        s.colour(255, 20, 16, 24);
        s.circle(cx - 1.5f + 2 * d[0], top + 12 + breathe, 0.9f);
        s.circle(cx + 1.5f + 2 * d[0], top + 12 + breathe, 0.9f);
      }
      // The spear on the side the guard faces.
      const float sx = cx + (d[0] >= 0 ? 10.0f : -10.0f);
      s.stroke(1.5f, 255, 110, 70, 30);
      s.canvas.drawLine(sx, top + 4, sx, top + 42, s.paint);
      s.colour(255, 210, 210, 220);
      s.oval(sx - 2, top + 1, sx + 2, top + 8);
    }
  }
  return s.bitmap;
}

// Seven frames of a ring with three sparks circling on it.
std::shared_ptr<droid::Bitmap> teleportRing() {
  Sheet s(224, 32);
  for (int f = 0; f < 7; ++f) {
    const float cx = 16.0f + 32.0f * static_cast<float>(f);
    // Seven steps of 0.9 radians make 6.3, almost a full turn of 6.283, so the jump from the last
    // frame to the first is nearly the same as the other steps.
    const float phase = static_cast<float>(f) * 0.9f;
    s.colour(70, 80, 200, 255);
    s.circle(cx, 16, 13);
    s.stroke(2.0f, 230, 120, 230, 255);
    s.circle(cx, 16, 12);
    s.stroke(1.0f, 200, 220, 250, 255);
    // The inner circle is still drawn with the thin stroke set just before, and its radius cycles
    // through 7, 8 and 9.
    s.circle(cx, 16, 7.0f + static_cast<float>(f % 3));
    s.colour(255, 250, 255, 255);
    for (int k = 0; k < 3; ++k) {
      // 2.094 radians is a third of a turn, which spaces the three sparks evenly.
      const float a = phase + static_cast<float>(k) * 2.094f;
      s.circle(cx + 10 * std::cos(a), 16 + 10 * std::sin(a), 1.6f);
    }
  }
  return s.bitmap;
}

// The pouch itself is the same in all four frames, and only the glint changes.
std::shared_ptr<droid::Bitmap> lootPouch() {
  Sheet s(128, 32);
  for (int f = 0; f < 4; ++f) {
    const float cx = 16.0f + 32.0f * static_cast<float>(f);
    s.colour(90, 10, 10, 10);
    s.oval(cx - 10, 25, cx + 10, 30);
    s.colour(255, 60, 36, 20);
    s.oval(cx - 10, 9, cx + 10, 29);
    s.colour(255, 150, 95, 45);
    s.oval(cx - 8.5f, 10.5f, cx + 8.5f, 27.5f);
    s.colour(255, 110, 70, 35);
    s.rect(cx - 4, 5, cx + 4, 11);
    s.colour(255, 220, 180, 60);
    s.rect(cx - 6, 10, cx + 6, 12);
    // A glint that travels across the pouch.
    s.colour(255 - 50 * f, 255, 250, 210);
    // The glint moves 3 pixels per frame, from cx - 5 to cx + 4, while its alpha falls from 255 to
    // 105.
    s.circle(cx - 5 + 3.0f * static_cast<float>(f), 17, 1.8f);
  }
  return s.bitmap;
}

// The upper row is the fox at rest and the lower row the fox in motion, with four frames each.
std::shared_ptr<droid::Bitmap> petCard() {
  Sheet s(128, 64);
  for (int row = 0; row < 2; ++row) {
    for (int f = 0; f < 4; ++f) {
      const float cx = 16.0f + 32.0f * static_cast<float>(f);
      const float top = 32.0f * static_cast<float>(row);
      // In motion the body jumps 3 pixels in every odd frame. At rest it rises by a single pixel
      // in frame 2 only.
      const float lift = row == 1 ? (f % 2 ? 3.0f : 0.0f) : (f == 2 ? 1.0f : 0.0f);
      // The sign flips from frame to frame, and the two legs use it in opposite directions: at -4
      // they spread apart, at 4 they come together under the body.
      const float stride = row == 1 ? (f % 2 ? 4.0f : -4.0f) : 0.0f;
      s.colour(90, 10, 10, 10);
      s.oval(cx - 9, top + 26, cx + 9, top + 30);
      // Legs, body, tail and head of a fox looking left.
      s.colour(255, 60, 30, 20);
      // Only the top of the leg follows the lift. Its foot stays at top + 28, so the leg stretches
      // and remains joined to the raised body.
      s.rect(cx - 6 + stride, top + 22 - lift, cx - 3 + stride, top + 28);
      s.rect(cx + 3 - stride, top + 22 - lift, cx + 6 - stride, top + 28);
      s.colour(255, 230, 120, 40);
      s.oval(cx - 8, top + 14 - lift, cx + 8, top + 24 - lift);
      // The tail uses the body's colour and overlaps its right end, so the two read as one shape.
      s.oval(cx + 5, top + 10 - lift, cx + 14, top + 18 - lift);
      s.colour(255, 250, 245, 235);
      s.circle(cx + 12, top + 12 - lift, 2);
      s.colour(255, 230, 120, 40);
      s.circle(cx - 7, top + 12 - lift, 5);
      s.colour(255, 250, 245, 235);
      s.oval(cx - 11, top + 13 - lift, cx - 5, top + 17 - lift);
      s.colour(255, 200, 100, 30);
      s.circle(cx - 9.5f, top + 7 - lift, 2);
      s.circle(cx - 4.5f, top + 7 - lift, 2);
      s.colour(255, 20, 16, 24);
      s.circle(cx - 8, top + 11 - lift, 1);
    }
  }
  return s.bitmap;
}

// The dark diamond is painted first, and the smaller one inside it leaves a rim of it visible.
std::shared_ptr<droid::Bitmap> gem() {
  Sheet s(64, 64);
  droid::Path outline;
  outline.moveTo(32, 6);
  outline.lineTo(54, 26);
  outline.lineTo(32, 58);
  outline.lineTo(10, 26);
  outline.close();
  s.colour(255, 20, 40, 60);
  s.canvas.drawPath(outline, s.paint);
  droid::Path face;
  face.moveTo(32, 10);
  face.lineTo(50, 26);
  face.lineTo(32, 53);
  face.lineTo(14, 26);
  face.close();
  s.colour(255, 40, 190, 170);
  s.canvas.drawPath(face, s.paint);
  s.colour(255, 150, 240, 220);
  s.rect(24, 20, 40, 26);
  s.colour(255, 250, 255, 255);
  s.circle(26, 18, 3);
  return s.bitmap;
}

std::shared_ptr<droid::Bitmap> backpack() {
  Sheet s(64, 64);
  s.colour(255, 60, 34, 18);
  s.oval(10, 12, 54, 60);
  s.colour(255, 150, 92, 46);
  s.oval(13, 15, 51, 57);
  s.colour(255, 118, 70, 34);
  s.rect(18, 34, 46, 48);
  // The handle is an outline only, so the space inside its loop is not filled. Its lower part
  // crosses the top of the bag.
  s.stroke(3, 255, 60, 34, 18);
  s.oval(22, 4, 42, 22);
  s.colour(255, 232, 190, 90);
  s.rect(29, 38, 35, 44);
  return s.bitmap;
}

// Painted from the blade down to the pommel, so that each part covers the end of the one before
// it.
std::shared_ptr<droid::Bitmap> shortSword() {
  Sheet s(64, 64);
  droid::Path blade;
  blade.moveTo(50, 6);
  blade.lineTo(58, 6);
  blade.lineTo(58, 14);
  blade.lineTo(26, 46);
  blade.lineTo(18, 38);
  blade.close();
  s.colour(255, 40, 44, 56);
  s.canvas.drawPath(blade, s.paint);
  droid::Path edge;
  edge.moveTo(52, 9);
  edge.lineTo(55, 9);
  edge.lineTo(55, 12);
  edge.lineTo(25, 42);
  edge.lineTo(22, 39);
  edge.close();
  s.colour(255, 214, 224, 236);
  s.canvas.drawPath(edge, s.paint);
  s.stroke(6, 255, 150, 100, 30);
  // The guard crosses the blade at a right angle. Its middle, (22, 42), is also the middle of the
  // blade's lower end, which it hides.
  s.canvas.drawLine(14, 34, 30, 50, s.paint);
  s.stroke(5, 255, 96, 52, 24);
  s.canvas.drawLine(20, 44, 8, 56, s.paint);
  s.colour(255, 232, 190, 90);
  s.circle(8, 56, 4);
  return s.bitmap;
}

std::shared_ptr<droid::Bitmap> healthPotion() {
  Sheet s(64, 64);
  s.colour(255, 40, 30, 40);
  s.circle(32, 40, 19);
  s.rect(26, 8, 38, 26);
  s.colour(255, 220, 232, 240);
  s.circle(32, 40, 16);
  s.rect(28, 10, 36, 26);
  s.colour(255, 214, 40, 52);
  // The liquid is smaller than the glass and sits 3 pixels lower, so both reach the same bottom at
  // 56 while 6 pixels of empty glass remain above the liquid.
  s.circle(32, 43, 13);
  s.colour(255, 140, 90, 50);
  s.rect(26, 4, 38, 11);
  s.colour(255, 255, 255, 255);
  s.circle(26, 36, 3);
  return s.bitmap;
}

std::shared_ptr<droid::Bitmap> upgradeRune() {
  Sheet s(64, 64);
  droid::Path stone;
  stone.moveTo(20, 8);
  stone.lineTo(46, 10);
  stone.lineTo(56, 34);
  stone.lineTo(44, 58);
  stone.lineTo(16, 54);
  stone.lineTo(8, 28);
  stone.close();
  s.colour(255, 40, 36, 44);
  s.canvas.drawPath(stone, s.paint);
  droid::Path face;
  face.moveTo(22, 12);
  face.lineTo(44, 14);
  face.lineTo(52, 34);
  face.lineTo(42, 54);
  face.lineTo(18, 50);
  face.lineTo(12, 29);
  face.close();
  s.colour(255, 132, 140, 150);
  s.canvas.drawPath(face, s.paint);
  // The carved sign, glowing: an arrow up over a bar, the rune of rising.
  s.stroke(5, 255, 64, 200, 255);
  s.canvas.drawLine(32, 44, 32, 20, s.paint);
  s.canvas.drawLine(32, 20, 23, 29, s.paint);
  s.canvas.drawLine(32, 20, 41, 29, s.paint);
  s.canvas.drawLine(23, 46, 41, 46, s.paint);
  s.stroke(2, 255, 220, 250, 255);
  // A thin pale line inside the thick blue one makes the shaft of the arrow look lit from within.
  s.canvas.drawLine(32, 42, 32, 22, s.paint);
  return s.bitmap;
}

std::shared_ptr<droid::Bitmap> odCrystals() {
  Sheet s(64, 64);
  // Three crystals, the tallest in the middle, on a little heap.
  const auto crystal = [&s](float cx, float base, float w, float h) {
    // The base is the y of the foot, and the shoulders sit at 70 percent of the height. For (32,
    // 56, 20, 44) the tip is at y 12, the shoulders are near 25, and the sides stand at x 22 and
    // 42.
    droid::Path outer;
    outer.moveTo(cx, base - h);
    outer.lineTo(cx + w / 2, base - h * 0.7f);
    outer.lineTo(cx + w / 2, base);
    outer.lineTo(cx - w / 2, base);
    outer.lineTo(cx - w / 2, base - h * 0.7f);
    outer.close();
    s.colour(255, 20, 60, 50);
    s.canvas.drawPath(outer, s.paint);
    droid::Path inner;
    inner.moveTo(cx, base - h + 3);
    inner.lineTo(cx + w / 2 - 3, base - h * 0.7f + 1);
    inner.lineTo(cx + w / 2 - 3, base - 2);
    inner.lineTo(cx - w / 2 + 3, base - 2);
    inner.lineTo(cx - w / 2 + 3, base - h * 0.7f + 1);
    inner.close();
    s.colour(255, 60, 214, 150);
    s.canvas.drawPath(inner, s.paint);
    s.colour(255, 200, 255, 230);
    s.rect(cx - w / 2 + 5, base - h * 0.65f, cx - w / 2 + 8, base - 6);
  };
  s.colour(255, 96, 70, 44);
  s.oval(6, 46, 58, 62);
  crystal(18, 54, 16, 26);
  crystal(46, 54, 16, 30);
  // Drawn last because it overlaps both neighbours by 4 pixels and has to stand in front of them.
  crystal(32, 56, 20, 44);
  return s.bitmap;
}

std::shared_ptr<droid::Bitmap> huntTicket() {
  Sheet s(64, 64);
  // A stub turned a little, with its notched ends and a paw print.
  s.canvas.save();
  // Turns everything drawn until restore by 18 degrees about the centre of the icon, so the
  // coordinates below describe a level ticket.
  s.canvas.rotate(-18, 32, 32);
  droid::Path stub;
  stub.moveTo(6, 18);
  stub.lineTo(58, 18);
  stub.lineTo(58, 27);
  // The control points lie inside the right edge, so the curve bites a notch into it. The left
  // edge mirrors this further down.
  stub.cubicTo(53, 28, 53, 36, 58, 37);
  stub.lineTo(58, 46);
  stub.lineTo(6, 46);
  stub.lineTo(6, 37);
  stub.cubicTo(11, 36, 11, 28, 6, 27);
  stub.close();
  s.colour(255, 90, 50, 24);
  s.canvas.drawPath(stub, s.paint);
  s.stroke(3, 255, 90, 50, 24);
  // Stroking the path just filled widens the dark shape by 1.5 pixels all round and rounds off
  // nothing of the notches' position.
  s.canvas.drawPath(stub, s.paint);
  droid::Path paper;
  paper.moveTo(9, 21);
  paper.lineTo(55, 21);
  paper.lineTo(55, 25);
  paper.cubicTo(50, 27, 50, 37, 55, 39);
  paper.lineTo(55, 43);
  paper.lineTo(9, 43);
  paper.lineTo(9, 39);
  paper.cubicTo(14, 37, 14, 27, 9, 25);
  paper.close();
  s.colour(255, 244, 214, 130);
  s.canvas.drawPath(paper, s.paint);
  s.stroke(1.5f, 255, 160, 110, 60);
  // Dashes of 2 pixels with gaps of 2 make the perforation, starting at y 22, 26 and so on to 42.
  for (float y = 22; y < 43; y += 4) s.canvas.drawLine(42, y, 42, y + 2, s.paint);
  s.colour(255, 120, 60, 30);
  s.circle(27, 35, 4.5f);
  s.circle(21, 28, 2.2f);
  s.circle(26, 26, 2.2f);
  s.circle(31, 26, 2.2f);
  s.circle(35, 29, 2.2f);
  s.canvas.restore();
  return s.bitmap;
}

std::shared_ptr<droid::Bitmap> wand() {
  Sheet s(64, 64);
  s.stroke(7, 255, 60, 34, 18);
  s.canvas.drawLine(14, 54, 44, 22, s.paint);
  s.stroke(4, 255, 150, 100, 54);
  // The same line again but 3 pixels thinner, which leaves 1.5 pixels of the dark one on each side
  // as an outline.
  s.canvas.drawLine(14, 54, 44, 22, s.paint);
  s.colour(255, 40, 30, 70);
  s.circle(47, 17, 10);
  s.colour(255, 120, 90, 230);
  s.circle(47, 17, 7);
  s.colour(255, 230, 220, 255);
  s.circle(44, 14, 2.5f);
  return s.bitmap;
}

std::shared_ptr<droid::Bitmap> staff() {
  Sheet s(64, 64);
  // An oak shaft from bottom left to top right with iron caps at both ends.
  s.stroke(8, 255, 52, 30, 14);
  s.canvas.drawLine(10, 56, 52, 10, s.paint);
  s.stroke(5, 255, 150, 96, 48);
  s.canvas.drawLine(10, 56, 52, 10, s.paint);
  // The caps sit one pixel inside the ends of the shaft and are wide enough to cover them.
  for (const auto& [x, y] : {std::pair<float, float>{51, 11}, {11, 55}}) {
    s.colour(255, 40, 40, 48);
    s.circle(x, y, 6);
    s.colour(255, 176, 184, 196);
    s.circle(x, y, 4);
  }
  return s.bitmap;
}

std::shared_ptr<droid::Bitmap> bow() {
  Sheet s(64, 64);
  // The limbs: a dark outline under the wood, bent from top right to bottom
  // left, with the string across.
  droid::Path limb;
  limb.moveTo(52, 6);
  // The middle of this curve lies at (21.5, 21.5), which is where the grip goes. Anyone bending
  // the limb differently has to move the grip too.
  limb.cubicTo(30, 8, 8, 30, 6, 52);
  s.stroke(8, 255, 52, 30, 14);
  s.canvas.drawPath(limb, s.paint);
  s.stroke(4, 255, 176, 112, 52);
  s.canvas.drawPath(limb, s.paint);
  s.stroke(1.5f, 255, 236, 230, 214);
  // The string joins the two end points of the limb, so these numbers must match the path above.
  s.canvas.drawLine(52, 6, 6, 52, s.paint);
  // The grip in the middle of the bend.
  s.stroke(7, 255, 90, 50, 26);
  s.canvas.drawLine(20, 24, 26, 18, s.paint);
  // An arrow nocked on the string, its head past the grip.
  s.stroke(2.5f, 255, 200, 170, 120);
  s.canvas.drawLine(40, 40, 12, 12, s.paint);
  s.colour(255, 236, 236, 240);
  s.rect(38, 40, 44, 43);
  s.rect(40, 38, 43, 44);
  s.colour(255, 190, 196, 206);
  droid::Path head;
  head.moveTo(6, 6);
  head.lineTo(15, 9);
  head.lineTo(9, 15);
  head.close();
  s.canvas.drawPath(head, s.paint);
  return s.bitmap;
}

std::shared_ptr<droid::Bitmap> helmet() {
  Sheet s(64, 64);
  droid::Path dome;
  dome.moveTo(10, 48);
  // The curve does not reach its control points: the top of the dome is at y 16.5, not 6. The face
  // below peaks at 19.5, which leaves a dark rim of 3 pixels there.
  dome.cubicTo(10, 6, 54, 6, 54, 48);
  dome.close();
  s.colour(255, 40, 44, 56);
  s.canvas.drawPath(dome, s.paint);
  droid::Path face;
  face.moveTo(14, 45);
  face.cubicTo(14, 11, 50, 11, 50, 45);
  face.close();
  s.colour(255, 176, 188, 204);
  s.canvas.drawPath(face, s.paint);
  s.colour(255, 40, 44, 56);
  s.rect(29, 16, 35, 46);
  // The brim comes last and covers the flat lower edge of the dome.
  s.rect(8, 46, 56, 54);
  return s.bitmap;
}

std::shared_ptr<droid::Bitmap> shield() {
  Sheet s(64, 64);
  droid::Path outer;
  outer.moveTo(32, 4);
  outer.lineTo(56, 12);
  outer.cubicTo(56, 38, 46, 52, 32, 60);
  outer.cubicTo(18, 52, 8, 38, 8, 12);
  outer.close();
  s.colour(255, 40, 30, 24);
  s.canvas.drawPath(outer, s.paint);
  droid::Path inner;
  inner.moveTo(32, 9);
  inner.lineTo(51, 15);
  inner.cubicTo(51, 37, 43, 48, 32, 55);
  inner.cubicTo(21, 48, 13, 37, 13, 15);
  inner.close();
  s.colour(255, 46, 82, 150);
  s.canvas.drawPath(inner, s.paint);
  s.colour(255, 232, 190, 90);
  s.rect(29, 12, 35, 52);
  // The two gold bars cross on top of the blue field and stay within it, so the dark rim is
  // unbroken.
  s.rect(16, 24, 48, 30);
  return s.bitmap;
}

std::shared_ptr<droid::Bitmap> boots() {
  Sheet s(64, 64);
  droid::Path boot;
  boot.moveTo(16, 6);
  boot.lineTo(36, 6);
  boot.lineTo(36, 36);
  boot.lineTo(56, 42);
  boot.lineTo(56, 58);
  boot.lineTo(16, 58);
  boot.close();
  s.colour(255, 60, 34, 18);
  s.canvas.drawPath(boot, s.paint);
  droid::Path leather;
  // These corners lie 4 pixels inside the boot's outer edges, for example 20 against 16 and 54
  // against 58, which gives the outline an even width along the straight sides.
  leather.moveTo(20, 10);
  leather.lineTo(32, 10);
  leather.lineTo(32, 39);
  leather.lineTo(52, 45);
  leather.lineTo(52, 54);
  leather.lineTo(20, 54);
  leather.close();
  s.colour(255, 168, 104, 58);
  s.canvas.drawPath(leather, s.paint);
  s.colour(255, 96, 52, 24);
  // The strap spans exactly the width of the leather shaft, from 20 to 32, and so leaves the
  // outline on both sides untouched.
  s.rect(20, 18, 32, 23);
  return s.bitmap;
}

}  // namespace creatures
