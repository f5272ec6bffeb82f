/*
 * Draws a class's skill as a 64 x 64 icon. The entry point, icon, clears a bitmap, lays down an
 * ink plate and a darkened class-coloured panel, asks emblem for the picture, then strokes the
 * frame over the edges. The emblem function turns class and slot into calls to small drawing
 * routines. These work through a shared Pen, whose fill and stroke change a single paint that
 * stays in force until the next change, so the colour must be set before the shape. Later shapes
 * cover earlier ones, which makes the drawing order part of the picture.
 */
#include "tools/make-world-art/skills.h"

#include <cmath>
#include <initializer_list>

#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"

namespace skills {

namespace {

// Channels run 0 to 255. Opacity is not stored here but passed to fill or stroke beside the
// colour.
struct Colour {
  int r, g, b;
};

// Frame and backdrop colours per class.
constexpr std::array<Colour, 8> kFrames{{{196, 60, 48},
                                         {70, 96, 220},
                                         {64, 150, 70},
                                         {120, 70, 150},
                                         {230, 200, 110},
                                         {220, 160, 40},
                                         {120, 220, 230},
                                         {150, 156, 170}}};

constexpr Colour kInk{24, 18, 30};
constexpr Colour kLight{250, 246, 230};
constexpr Colour kSteel{200, 208, 220};
constexpr Colour kWood{150, 100, 40};
constexpr Colour kGold{236, 190, 40};
constexpr Colour kFire{255, 150, 40};
constexpr Colour kFlame{255, 236, 120};
constexpr Colour kIce{170, 225, 255};
constexpr Colour kPoison{120, 220, 80};
constexpr Colour kShadow{60, 40, 80};
constexpr Colour kRed{230, 60, 70};

// Holds the canvas by reference, so the canvas must outlive the pen. The paint is the pen's own,
// and it is handed directly to canvas calls that have no wrapper here, such as drawRoundRect.
struct Pen {
  droid::Canvas& canvas;
  droid::Paint paint{droid::Paint::ANTI_ALIAS_FLAG};

  // Returns the pen so that a shape can be chained on; shapes drawn afterwards without a new fill
  // or stroke reuse this setting.
  Pen& fill(Colour c, int a = 255) {
    paint.setStyle(droid::Paint::FILL);
    paint.setARGB(a, c.r, c.g, c.b);
    return *this;
  }
  // Round caps reach half the width past each end of a line: a line of width 4 extends 2 beyond
  // its end points.
  Pen& stroke(float width, Colour c, int a = 255) {
    paint.setStyle(droid::Paint::STROKE);
    paint.setStrokeWidth(width);
    paint.setStrokeCap(droid::Paint::ROUND);
    paint.setARGB(a, c.r, c.g, c.b);
    return *this;
  }
  // Takes x, y pairs in one flat list and closes the outline itself, so the first point need not
  // be repeated. At least one pair is required, because the first two values are read without a
  // check. The current paint decides between a filled shape and an outline.
  void polygon(std::initializer_list<float> xy) {
    droid::Path path;
    const float* p = xy.begin();
    path.moveTo(p[0], p[1]);
    // Testing i + 1 keeps the read of the y value inside the list; an unpaired last number is
    // ignored.
    for (size_t i = 2; i + 1 < xy.size(); i += 2) path.lineTo(p[i], p[i + 1]);
    path.close();
    canvas.drawPath(path, paint);
  }
  void line(float x0, float y0, float x1, float y1) { canvas.drawLine(x0, y0, x1, y1, paint); }
  void rect(float l, float t, float r, float b) { canvas.drawRect(l, t, r, b, paint); }
  void circle(float x, float y, float radius) { canvas.drawCircle(x, y, radius, paint); }
  // Angles are in degrees, starting at the right-hand side and growing clockwise on screen. The
  // false leaves the arc open instead of joining it to the centre.
  void arc(float l, float t, float r, float b, float start, float sweep) {
    canvas.drawArc(droid::RectF(l, t, r, b), start, sweep, false, paint);
  }
};

// --- Emblems, each centred on (32, 32) ------------------------------------------

void sword(Pen& p, float angle = 0) {
  // Save and restore confine the rotation to this emblem; without them the icon's later shapes,
  // the frame included, would turn as well.
  p.canvas.save();
  p.canvas.rotate(angle, 32, 32);
  p.fill(kSteel).polygon({29, 40, 29, 14, 32, 9, 35, 14, 35, 40});
  p.fill(kWood).rect(22, 40, 42, 44);
  p.rect(30, 44, 34, 53);
  p.canvas.restore();
}

void chevrons(Pen& p) {  // a charge: arrows of motion to the right
  for (int i = 0; i < 3; ++i) {
    // Gives x = 14, 26 and 38, so the tips stand at 24, 36 and 48, and the leading arrow is the
    // light one.
    const float x = 14.0f + 12.0f * static_cast<float>(i);
    p.stroke(5, i == 2 ? kLight : kSteel).line(x, 20, x + 10, 32);
    p.line(x + 10, 32, x, 44);
  }
}

void shout(Pen& p) {  // a war cry: a mouth and its waves
  p.fill(kRed).circle(22, 32, 8);
  p.fill(kInk).circle(22, 32, 4);
  for (int i = 0; i < 3; ++i) {
    // Radii 10, 17 and 24 share the mouth's centre. Sweeping 80 degrees from -40 keeps the waves
    // symmetric about the line pointing right.
    const float r = 10.0f + 7.0f * static_cast<float>(i);
    p.stroke(3, kLight).arc(22 - r, 32 - r, 22 + r, 32 + r, -40, 80);
  }
}

void whirl(Pen& p) {  // a whirling blow: a spiral of blades
  for (int i = 0; i < 3; ++i) {
    // Radii 8, 15 and 22 start at 0, 120 and 240 degrees. With a sweep of 220, each ring's gap
    // falls at a different angle, which gives the turning look.
    const float r = 8.0f + 7.0f * static_cast<float>(i);
    p.stroke(4, i == 2 ? kLight : kSteel)
        .arc(32 - r, 32 - r, 32 + r, 32 + r, 120.0f * static_cast<float>(i), 220);
  }
}

// The two point lists must stay equal, and the outline comes second so that the fill does not
// cover its inner half.
void shieldShape(Pen& p, Colour face) {
  p.fill(face).polygon({18, 14, 46, 14, 46, 32, 32, 52, 18, 32});
  p.stroke(3, kInk).polygon({18, 14, 46, 14, 46, 32, 32, 52, 18, 32});
}

void brokenShield(Pen& p) {
  shieldShape(p, kSteel);
  // The three segments share their end points, (28, 28) and (36, 36), so the crack reads as one
  // jagged line.
  p.stroke(4, kRed).line(36, 12, 28, 28);
  p.line(28, 28, 36, 36);
  p.line(36, 36, 30, 52);
}

void flame(Pen& p) {
  p.fill(kFire).polygon({32, 10, 43, 30, 40, 48, 24, 48, 21, 30, 28, 24});
  p.fill(kFlame).polygon({32, 26, 37, 38, 35, 47, 29, 47, 27, 38});
}

void snowflake(Pen& p) {
  p.stroke(4, kIce);
  for (int i = 0; i < 3; ++i) {
    // Angles of 0, 60 and 120 degrees are enough for six arms, since each line runs through the
    // centre to both sides. For i = 1 the offsets are about 9 and 15.6.
    const float a = static_cast<float>(M_PI) * static_cast<float>(i) / 3.0f;
    const float c = std::cos(a) * 18, s = std::sin(a) * 18;
    p.line(32 - c, 32 - s, 32 + c, 32 + s);
  }
  p.fill(kLight).circle(32, 32, 4);
}

void bolt(Pen& p) { p.fill(kFlame).polygon({36, 8, 20, 34, 31, 34, 26, 56, 44, 26, 33, 26}); }

void rain(Pen& p, Colour c) {  // three falling drops under a cloud
  p.fill(kLight).circle(24, 20, 8);
  p.circle(36, 18, 10);
  p.rect(20, 20, 44, 28);
  // The cloud is always light; the colour passed in affects only the drops, at x = 22, 32 and 42.
  p.fill(c);
  for (int i = 0; i < 3; ++i) {
    const float x = 22.0f + 10.0f * static_cast<float>(i);
    p.polygon({x, 34, x + 3, 42, x, 46, x - 3, 42});
  }
}

void meteor(Pen& p) {
  // The trail goes first so that the rock, drawn next, hides the thick streak's end at (34, 34).
  p.stroke(6, kFire, 200).line(14, 14, 34, 34);
  p.stroke(3, kFlame).line(20, 12, 36, 28);
  p.fill(kWood).circle(38, 38, 10);
  p.fill(kFire).circle(36, 36, 5);
}

// The two points must differ, because the direction is divided by their distance. The head reaches
// 6 units beyond the second point, so leave room for it.
void arrow(Pen& p, float x0, float y0, float x1, float y1) {
  p.stroke(4, kWood).line(x0, y0, x1, y1);
  const float dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
  const float ux = dx / length, uy = dy / length;
  // (ux, uy) points along the shaft and (-uy, ux) across it. For an arrow from (x, 10) to (x, 44)
  // the direction is (0, 1): the tip lands at (x, 50) and the head's back corners at (x - 5, 39)
  // and (x + 5, 39).
  p.fill(kSteel).polygon({x1 + 6 * ux, y1 + 6 * uy, x1 - 5 * ux - 5 * uy, y1 - 5 * uy + 5 * ux,
                          x1 - 5 * ux + 5 * uy, y1 - 5 * uy - 5 * ux});
  p.fill(kLight).polygon(
      {x0, y0, x0 - 4 * ux + 4 * uy, y0 - 4 * uy - 4 * ux, x0 + 3 * ux, y0 + 3 * uy});
}

void bullseye(Pen& p) {
  // The discs go from largest to smallest; in another order the big ones would hide the rings.
  p.fill(kLight).circle(32, 32, 18);
  p.fill(kRed).circle(32, 32, 13);
  p.fill(kLight).circle(32, 32, 8);
  p.fill(kRed).circle(32, 32, 3);
}

// Points down at angle 0. An angle of -90 swings the tip from (32, 54) to (54, 32), so the blade
// points right.
void dagger(Pen& p, float angle = 0) {
  p.canvas.save();
  p.canvas.rotate(angle, 32, 32);
  p.fill(kSteel).polygon({26, 26, 38, 26, 32, 54});
  p.fill(kGold).rect(22, 22, 42, 26);
  p.fill(Colour{200, 150, 220}).rect(30, 11, 34, 22);
  p.canvas.restore();
}

void slashes(Pen& p) {
  p.stroke(4, kLight);
  for (int i = 0; i < 3; ++i) {
    const float o = 10.0f * static_cast<float>(i - 1);
    p.line(18 + o, 48, 42 + o, 16);
  }
}

void crescent(Pen& p) {
  p.fill(kLight).circle(30, 32, 18);
  // The moon's shape comes from covering part of the light disc with a shifted darker one. That
  // disc has a fixed colour, not the panel's, so it shows as a shape of its own.
  p.fill(kShadow).circle(38, 28, 16);
  p.fill(kInk).circle(44, 40, 3);
}

void drop(Pen& p, Colour c) {
  p.fill(c).polygon({32, 10, 44, 34, 40, 46, 32, 50, 24, 46, 20, 34});
  p.fill(kLight, 180).circle(27, 38, 3);
}

void heart(Pen& p) {
  p.fill(kRed).circle(25, 26, 9);
  p.circle(39, 26, 9);
  p.polygon({16, 29, 48, 29, 32, 50});
  p.fill(kLight).rect(30, 20, 34, 36);
  p.rect(24, 26, 40, 30);
}

// Rays are placed every 30 degrees from the start angle up to, but not including, the end. The
// defaults give twelve, at 0 to 330.
void sun(Pen& p, float cy = 32, float from = 0, float to = 360) {
  p.stroke(3, kGold);
  for (float a = from; a < to; a += 30) {
    const float r = a * static_cast<float>(M_PI) / 180.0f;
    // Rays run from radius 14 to 22 while the disc has radius 10, which leaves a gap between them.
    p.line(32 + 14 * std::cos(r), cy + 14 * std::sin(r), 32 + 22 * std::cos(r),
           cy + 22 * std::sin(r));
  }
  p.fill(kFlame).circle(32, cy, 10);
}

void dawn(Pen& p) {  // the sun half over the horizon
  // The end is 361 because the upper limit is excluded: 360 would drop the ray at the right. The
  // ink block then hides what lies below y = 40, and the horizon line covers the two level rays.
  sun(p, 40, 180, 361);
  p.fill(kInk).rect(8, 40, 56, 52);
  p.stroke(3, kLight).line(10, 40, 54, 40);
}

void eye(Pen& p) {  // a judgement: an eye within a triangle
  p.stroke(3, kGold).polygon({32, 10, 54, 50, 10, 50});
  p.fill(kLight).polygon({20, 38, 32, 30, 44, 38, 32, 46});
  p.fill(kInk).circle(32, 38, 4);
}

void storm(Pen& p) {  // a cloud that strikes
  p.fill(kSteel).circle(24, 20, 8);
  p.circle(37, 18, 10);
  p.rect(18, 20, 46, 28);
  p.fill(kFlame).polygon({34, 28, 24, 42, 31, 42, 27, 56, 40, 38, 33, 38});
}

void cross(Pen& p) {
  p.fill(kLight).rect(28, 12, 36, 52);
  p.rect(18, 22, 46, 30);
}

void holyShield(Pen& p) {
  shieldShape(p, kGold);
  p.fill(kLight).rect(30, 18, 34, 42);
  p.rect(24, 24, 40, 28);
}

void hammer(Pen& p) {
  p.fill(kWood).rect(30, 24, 34, 52);
  p.fill(kSteel);
  // The pen has no round-rectangle helper, so the canvas is called with the pen's paint, already
  // set to steel.
  p.canvas.drawRoundRect(droid::RectF(19, 13, 45, 25), 3, 3, p.paint);
}

void haloSword(Pen& p) {
  // The halo is drawn before the sword so that the blade passes in front of it.
  p.stroke(3, kFlame).arc(20, 4, 44, 16, 0, 360);
  sword(p);
}

void quake(Pen& p) {  // the ground that breaks
  p.fill(kWood).polygon({8, 36, 56, 36, 56, 52, 8, 52});
  p.stroke(3, kInk).line(30, 36, 26, 44);
  p.line(26, 44, 34, 52);
  p.fill(kSteel).polygon({16, 36, 24, 20, 32, 36});
  p.polygon({34, 36, 42, 16, 50, 36});
}

void wind(Pen& p) {
  p.stroke(4, kLight);
  for (int i = 0; i < 3; ++i) {
    const float y = 20.0f + 12.0f * static_cast<float>(i);
    const float w = i == 1 ? 30.0f : 22.0f;
    p.line(12, y, 12 + w, y);
    // The curl starts at the bottom of its oval, at x = 16 + w, and runs counter-clockwise because
    // the sweep is negative. The straight part stops at 12 + w; the round caps, 2 units each,
    // close the gap of 4.
    p.arc(8 + w, y - 8, 24 + w, y + 0, 90, -240);
  }
}

void smite(Pen& p) {  // a beam from above that strikes the ground
  p.fill(kLight, 220).polygon({28, 6, 36, 6, 34, 42, 30, 42});
  p.stroke(3, kFlame);
  for (int i = -2; i <= 2; ++i) {
    // The rays end at x = 18, 25, 32, 39 and 46, with the middle one reaching lower.
    const float x = 32.0f + 7.0f * static_cast<float>(i);
    p.line(32, 46, x, i == 0 ? 56.0f : 52.0f);
  }
  p.stroke(3, kLight).line(12, 46, 52, 46);
}

void orbBolt(Pen& p) {  // a bolt held in a ring of light
  p.stroke(4, kLight).arc(10, 10, 54, 54, 0, 360);
  p.fill(kIce).polygon({35, 14, 23, 34, 31, 34, 28, 50, 41, 28, 33, 28});
}

void star(Pen& p) {  // an eight-pointed star
  // The path is built here because polygon takes a list written out in the code, while these
  // points are computed.
  droid::Path path;
  for (int i = 0; i < 16; ++i) {
    const float a = static_cast<float>(M_PI) * static_cast<float>(i) / 8.0f;
    // Sixteen corners 22.5 degrees apart alternate between radius 22 and 8, so the even ones form
    // the eight points.
    const float r = i % 2 ? 8.0f : 22.0f;
    const float x = 32 + r * std::cos(a), y = 32 + r * std::sin(a);
    if (i == 0) {
      path.moveTo(x, y);
    } else {
      path.lineTo(x, y);
    }
  }
  path.close();
  p.fill(kFlame);
  p.canvas.drawPath(path, p.paint);
  p.fill(kLight).circle(32, 32, 4);
}

void twinBolts(Pen& p) {
  p.fill(kFlame).polygon({24, 8, 12, 30, 20, 30, 16, 50, 30, 24, 22, 24});
  p.fill(kLight).polygon({46, 14, 34, 36, 42, 36, 38, 56, 52, 30, 44, 30});
}

void brazier(Pen& p) {  // a flame that burns in its bowl
  p.fill(kRed).polygon({32, 8, 42, 26, 39, 38, 25, 38, 22, 26, 28, 20});
  p.fill(kFire).polygon({32, 22, 36, 32, 34, 38, 30, 38, 28, 32});
  p.fill(kSteel).polygon({14, 38, 50, 38, 44, 48, 20, 48});
  p.rect(29, 48, 35, 54);
  p.rect(22, 54, 42, 57);
}

void iceRay(Pen& p) {  // a ray with its crystals
  // A wide translucent stroke under a thin opaque one along the same line gives the ray a bright
  // core.
  p.stroke(6, kIce, 200).line(10, 54, 50, 14);
  p.stroke(2, kLight).line(10, 54, 50, 14);
  p.fill(kIce);
  p.polygon({46, 10, 54, 18, 46, 26, 38, 18});
  p.polygon({20, 30, 26, 36, 20, 42, 14, 36});
  p.polygon({36, 40, 42, 46, 36, 52, 30, 46});
}

void seaDawn(Pen& p) {  // the sun rising over the sea
  p.fill(kGold);
  // Half a disc, flat side down at y = 32; here the true joins the arc to its centre.
  p.canvas.drawArc(droid::RectF(18, 18, 46, 46), 180, 180, true, p.paint);
  p.stroke(3, kIce);
  for (int i = 0; i < 3; ++i) {
    const float y = 38.0f + 6.0f * static_cast<float>(i);
    // Lower and upper half-ovals alternate and meet at x = 22, 34 and 46, making one continuous
    // wave per row.
    p.arc(10, y - 3, 22, y + 3, 0, 180);
    p.arc(22, y - 3, 34, y + 3, 180, 180);
    p.arc(34, y - 3, 46, y + 3, 0, 180);
    p.arc(46, y - 3, 58, y + 3, 180, 180);
  }
}

void staffBlow(Pen& p) {  // a staff that strikes, with the blow's marks
  // The same line in wider ink first leaves a dark edge of 1.5 units on each side of the wood.
  p.stroke(7, kInk).line(14, 52, 44, 14);
  p.stroke(4, kWood).line(14, 52, 44, 14);
  p.fill(kSteel).circle(44, 14, 5);
  p.stroke(3, kLight);
  p.line(50, 26, 56, 30);
  p.line(46, 32, 50, 38);
}

void halt(Pen& p) {  // an open hand raised: stop
  p.fill(kLight);
  p.canvas.drawRoundRect(droid::RectF(20, 28, 44, 54), 6, 6, p.paint);
  for (int i = 0; i < 4; ++i) {
    const float x = 21.0f + 6.0f * static_cast<float>(i);
    // Fingers 5 wide at a spacing of 6 leave a gap of 1. They end at y = 32, inside the palm that
    // starts at 28, so no seam shows; the outer two are shorter.
    p.canvas.drawRoundRect(droid::RectF(x, i == 0 || i == 3 ? 16.0f : 10.0f, x + 5, 32), 2.5f, 2.5f,
                           p.paint);
  }
  p.polygon({20, 40, 12, 30, 16, 26, 24, 34});
}

// Each class's skills in the catalogue's order.
void emblem(Pen& p, int klass, int slot) {
  // Class 6, slot 3 becomes 63. The keys stay distinct only while a class has at most ten slots.
  switch (klass * 10 + slot) {
    case 0:
      sword(p);
      break;  // Firm Strike
    case 1:
      chevrons(p);
      break;  // Charge
    case 2:
      shout(p);
      break;  // War Cry
    case 3:
      whirl(p);
      break;  // Whirling Blow
    case 4:
      brokenShield(p);
      break;  // Shield Breaker
    case 10:
      flame(p);
      break;  // Fireball
    case 11:
      iceRay(p);
      break;  // Frost Ray
    case 12:
      bolt(p);
      break;  // Spark
    case 13:
      rain(p, kIce);
      break;  // Arcane Rain
    case 14:
      meteor(p);
      break;  // Meteor
    case 20:
      arrow(p, 18, 46, 42, 22);
      break;  // True Arrow
    case 21:  // Double Shot
      arrow(p, 12, 40, 36, 16);
      arrow(p, 24, 52, 48, 28);
      break;
    case 22:  // Piercing Arrow
      // The ring goes first so that the arrow appears to pass through it.
      p.stroke(4, kLight).arc(22, 22, 42, 42, 0, 360);
      arrow(p, 12, 52, 48, 16);
      break;
    case 23:  // Arrow Rain
      for (int i = 0; i < 3; ++i) {
        const float x = 18.0f + 14.0f * static_cast<float>(i);
        arrow(p, x, 10, x, 44);
      }
      break;
    case 24:
      bullseye(p);
      break;  // Sure Shot
    case 30:
      dagger(p);
      break;  // Backstab
    case 31:
      slashes(p);
      break;  // Quick Cut
    case 32:  // Thrown Dagger
      // These speed lines sit behind the grip, which the quarter turn puts at the left.
      p.stroke(3, kLight, 160).line(8, 26, 20, 26);
      p.line(8, 38, 20, 38);
      dagger(p, -90);
      break;
    case 33:
      crescent(p);
      break;  // Shadow Strike
    case 34:
      drop(p, kPoison);
      break;  // Venom Blade
    case 40:
      heart(p);
      break;  // Heal
    case 41:
      sun(p);
      break;  // Divine Light
    case 42:
      smite(p);
      break;  // Smite
    case 43:
      eye(p);
      break;  // Judgement
    case 44:
      storm(p);
      break;  // Heavenly Wrath
    case 50:
      cross(p);
      break;  // Holy Light
    case 51:
      holyShield(p);
      break;  // Holy Shield
    case 52:
      hammer(p);
      break;  // Just Hammer
    case 53:
      haloSword(p);
      break;  // Hallowed Strike
    case 54:
      dawn(p);
      break;  // Dawn
    case 60:
      orbBolt(p);
      break;  // Divine Bolt
    case 61:
      star(p);
      break;  // Light
    case 62:
      twinBolts(p);
      break;  // Thunder
    case 63:
      brazier(p);
      break;  // Eternal Flame
    case 64:
      snowflake(p);
      break;  // Sky Frost
    case 65:
      quake(p);
      break;  // Earthquake
    case 66:
      wind(p);
      break;  // Wind
    case 70:
      staffBlow(p);
      break;  // Staff Blow
    case 71:
      halt(p);
      break;  // Halt
    // Among the valid pairs only class 6, slot 7 lands here, but any unknown pair would draw this
    // emblem too.
    default:
      seaDawn(p);
      break;  // Dawn
  }
}

}  // namespace

// The class must be 0 to 7, since it indexes the frame table unchecked. Each call makes a new
// bitmap.
std::shared_ptr<droid::Bitmap> icon(int klass, int slot) {
  auto picture = droid::Bitmap::createBitmap(64, 64, droid::Bitmap::ARGB_8888);
  // The area outside the plate's rounded corners keeps this transparent value.
  picture->eraseColor(0);
  droid::Canvas canvas(picture);
  Pen pen{canvas};
  const Colour frame = kFrames[static_cast<size_t>(klass)];
  // Multiplying before the integer division matters, as 2 / 5 alone would be 0. The frame {196,
  // 60, 48} gives the panel {78, 24, 19}.
  const Colour back{frame.r * 2 / 5, frame.g * 2 / 5, frame.b * 2 / 5};
  pen.fill(kInk);
  canvas.drawRoundRect(droid::RectF(0, 0, 64, 64), 10, 10, pen.paint);
  pen.fill(back);
  canvas.drawRoundRect(droid::RectF(4, 4, 60, 60), 8, 8, pen.paint);
  emblem(pen, klass, slot);
  // Stroked last, this band of width 4 covers from 1 to 5 units inside the edge. It hides the
  // panel's rim and leaves a thin line of ink outside.
  pen.stroke(4, frame);
  canvas.drawRoundRect(droid::RectF(3, 3, 61, 61), 8, 8, pen.paint);
  return picture;
}

}  // namespace skills
