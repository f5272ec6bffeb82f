/*
 * Paints a set of 48 x 48 icons in code and writes each as a .webp file under the content
 * directory. Control runs one way: the exported writer walks constant tables of name, plate
 * colour, glyph and glyph colour, a bitmap is made for each row with its plate first, and a switch
 * then picks the shape painter that draws on top. The painters share fixed coordinates on the
 * 48-unit square, centred on or near (24, 24), and keep no state between icons. Within a painter
 * the order of calls is the layering, since later opaque strokes cover earlier ones.
 */
#include "tools/make-skin/stats.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "tools/make-skin/paints.h"
#include "tools/tool_output.h"

namespace tools {

namespace {

// 48 x 48: a small glyph in ink-rimmed colour on a plate of its own tint.
constexpr int S = 48;
// Colours are packed with alpha in the top byte, so a new entry needs the leading FF to be opaque.
constexpr uint32_t kInk = 0xFF2B1A10u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

using Points = std::vector<std::pair<float, float>>;

// Needs at least one point, because points[0] is read without a check. The outline is closed here,
// so callers list each corner once. The rim is stroked after the fill and centred on the edge, so
// a shape reaches about one unit beyond its listed corners.
void polygon(droid::Canvas& canvas, const Points& points, uint32_t colour) {
  droid::Path path;
  path.moveTo(points[0].first, points[0].second);
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].first, points[i].second);
  path.close();
  canvas.drawPath(path, fill(colour));
  canvas.drawPath(path, roundStroke(kInk, 2));
}

// The radius runs to the middle of the 2-wide rim, so the painted disc reaches r + 1: a radius of
// 16 covers 17.
void disc(droid::Canvas& canvas, float cx, float cy, float r, uint32_t colour) {
  canvas.drawCircle(cx, cy, r, fill(colour));
  canvas.drawCircle(cx, cy, r, stroke(kInk, 2));
}

// A star of n points between radii outer and inner around (24, 24).
Points star(int n, float outer, float inner, float turn = 0) {
  Points points;
  // Even steps sit on the outer radius and odd ones on the inner, giving 2n corners spaced pi / n
  // apart. Subtracting pi / 2 puts the first one straight up, as y grows downwards. For star(5,
  // 17, 7), step 0 gives (24, 7) and step 1, at -54 degrees, gives about (28.1, 18.3). The turn is
  // in radians.
  for (int i = 0; i < 2 * n; ++i) {
    const double a = turn + M_PI * i / n - M_PI / 2;
    const float r = i % 2 ? inner : outer;
    points.emplace_back(24 + r * static_cast<float>(std::cos(a)),
                        24 + r * static_cast<float>(std::sin(a)));
  }
  return points;
}

void heart(droid::Canvas& c, uint32_t colour) {
  droid::Path path;
  // Starts at the bottom tip, climbs the left lobe to the notch at (24, 18) and returns down the
  // right. The control points mirror each other about x = 24 (6 with 42, 10 with 38), so change
  // them in pairs to keep the heart even.
  path.moveTo(24, 38);
  path.cubicTo(6, 26, 10, 10, 24, 18);
  path.cubicTo(38, 10, 42, 26, 24, 38);
  path.close();
  c.drawPath(path, fill(colour));
  c.drawPath(path, roundStroke(kInk, 2));
}

void drop(droid::Canvas& c, uint32_t colour) {
  droid::Path path;
  path.moveTo(24, 8);
  path.cubicTo(30, 18, 36, 24, 36, 30);
  path.cubicTo(36, 38, 30, 41, 24, 41);
  path.cubicTo(18, 41, 12, 38, 12, 30);
  path.cubicTo(12, 24, 18, 18, 24, 8);
  path.close();
  c.drawPath(path, fill(colour));
  c.drawPath(path, roundStroke(kInk, 2));
}

void shield(droid::Canvas& c, uint32_t colour) {
  droid::Path path;
  path.moveTo(24, 8);
  path.lineTo(38, 13);
  path.cubicTo(38, 28, 32, 36, 24, 41);
  path.cubicTo(16, 36, 10, 28, 10, 13);
  path.close();
  c.drawPath(path, fill(colour));
  c.drawPath(path, roundStroke(kInk, 2));
}

void sword(droid::Canvas& c, uint32_t colour) {
  polygon(c, {{36, 8}, {40, 12}, {20, 32}, {16, 28}}, colour);
  // The guard and grip are always ink; only the blade takes the colour. The guard comes after the
  // blade because it hides the blade's square lower end.
  c.drawLine(12, 26, 22, 36, roundStroke(kInk, 4));
  c.drawLine(15, 33, 10, 38, roundStroke(kInk, 4));
}

void flame(droid::Canvas& c, uint32_t colour) {
  droid::Path path;
  path.moveTo(24, 6);
  path.cubicTo(34, 16, 38, 24, 36, 32);
  path.cubicTo(34, 40, 14, 40, 12, 32);
  path.cubicTo(11, 26, 16, 22, 18, 16);
  path.cubicTo(21, 20, 22, 22, 24, 24);
  path.cubicTo(26, 18, 26, 12, 24, 6);
  path.close();
  c.drawPath(path, fill(colour));
  c.drawPath(path, roundStroke(kInk, 2));
}

void bolt(droid::Canvas& c, uint32_t colour) {
  polygon(c, {{28, 6}, {14, 27}, {23, 27}, {19, 42}, {34, 20}, {25, 20}}, colour);
}

void snowflake(droid::Canvas& c, uint32_t colour) {
  // Each line is a full diameter through the centre, so three of them at 60 degree steps make six
  // arms.
  for (float a : {0.0f, 60.0f, 120.0f}) {
    const double r = a * M_PI / 180;
    const float dx = 15 * static_cast<float>(std::cos(r)),
                dy = 15 * static_cast<float>(std::sin(r));
    // The same line is drawn twice, 6 wide in ink and then 3 wide in colour, which leaves a 1.5
    // rim on both sides. Swapping the two would bury the colour.
    c.drawLine(24 - dx, 24 - dy, 24 + dx, 24 + dy, roundStroke(kInk, 6));
    c.drawLine(24 - dx, 24 - dy, 24 + dx, 24 + dy, roundStroke(colour, 3));
  }
}

void skull(droid::Canvas& c, uint32_t colour) {
  disc(c, 24, 21, 12, colour);
  // The jaw overlaps the lower part of the head, which ends at y = 33, so its fill hides the
  // head's rim there and its own top edge shows across the face.
  c.drawRect(18, 28, 30, 37, fill(colour));
  c.drawRect(18, 28, 30, 37, stroke(kInk, 2));
  c.drawCircle(19.5f, 21, 3, fill(kInk));
  c.drawCircle(28.5f, 21, 3, fill(kInk));
  c.drawLine(24, 31, 24, 37, stroke(kInk, 1.5f));
}

void cross(droid::Canvas& c, uint32_t colour) {
  polygon(c,
          {{19, 8},
           {29, 8},
           {29, 19},
           {40, 19},
           {40, 29},
           {29, 29},
           {29, 40},
           {19, 40},
           {19, 29},
           {8, 29},
           {8, 19},
           {19, 19}},
          colour);
}

void bag(droid::Canvas& c, uint32_t colour) {
  disc(c, 24, 29, 12, colour);
  // The neck reaches down to y = 18 while the body's top is at 17, so drawing it second covers the
  // rim where they meet.
  polygon(c, {{18, 10}, {30, 10}, {27, 18}, {21, 18}}, colour);
}

void chevrons(droid::Canvas& c, uint32_t colour) {
  // The two marks span x = 12 to 26 and 24 to 38. They nest without touching: at any height the
  // second one's left edge is 6 units right of the first one's right edge.
  for (float x : {12.0f, 24.0f}) {
    polygon(c, {{x, 12}, {x + 6, 12}, {x + 14, 24}, {x + 6, 36}, {x, 36}, {x + 8, 24}}, colour);
  }
}

void bow(droid::Canvas& c, uint32_t colour) {
  droid::Path limb;
  limb.moveTo(16, 7);
  limb.cubicTo(40, 14, 40, 34, 16, 41);
  c.drawPath(limb, roundStroke(kInk, 7));
  c.drawPath(limb, roundStroke(colour, 4));
  // The string joins the two ends of the limb, so its x and y values must follow the limb's. The
  // arrow head is painted last, over the end of the shaft.
  c.drawLine(16, 7, 16, 41, stroke(kInk, 1.5f));
  c.drawLine(10, 24, 36, 24, roundStroke(kInk, 2));
  polygon(c, {{40, 24}, {34, 20}, {34, 28}}, kWhite);
}

void wand(droid::Canvas& c, uint32_t colour) {
  c.drawLine(11, 39, 29, 21, roundStroke(kInk, 7));
  c.drawLine(11, 39, 29, 21, roundStroke(0xFF8A5A32u, 4));
  droid::Path tip;
  // Builds a five-pointed star around (33, 16), as star() only works around (24, 24). Ten corners
  // alternate between radius 10 and 4, the first at (33, 6). It is painted after the stick and
  // covers the stick's upper end; the colour applies to the star alone.
  for (int i = 0; i < 10; ++i) {
    const double a = M_PI * i / 5 - M_PI / 2;
    const float r = i % 2 ? 4.0f : 10.0f;
    const float x = 33 + r * static_cast<float>(std::cos(a)),
                y = 16 + r * static_cast<float>(std::sin(a));
    if (i == 0) {
      tip.moveTo(x, y);
    } else {
      tip.lineTo(x, y);
    }
  }
  tip.close();
  c.drawPath(tip, fill(colour));
  c.drawPath(tip, roundStroke(kInk, 2));
}

void helmet(droid::Canvas& c, uint32_t colour) {
  droid::Path dome;
  dome.moveTo(10, 34);
  dome.cubicTo(10, 8, 38, 8, 38, 34);
  dome.close();
  c.drawPath(dome, fill(colour));
  c.drawPath(dome, roundStroke(kInk, 2));
  // The brim spans y = 32 to 38 and is painted after the dome to hide the dome's straight closing
  // edge at y = 34.
  c.drawRect(8, 32, 40, 38, fill(colour));
  c.drawRect(8, 32, 40, 38, stroke(kInk, 2));
  c.drawLine(24, 12, 24, 32, stroke(kInk, 2));
}

void hood(droid::Canvas& c, uint32_t colour) {
  droid::Path cloth;
  cloth.moveTo(24, 6);
  cloth.cubicTo(38, 12, 40, 30, 38, 42);
  cloth.lineTo(10, 42);
  cloth.cubicTo(8, 30, 10, 12, 24, 6);
  cloth.close();
  c.drawPath(cloth, fill(colour));
  c.drawPath(cloth, roundStroke(kInk, 2));
  c.drawOval(droid::RectF(16, 18, 32, 36), fill(kInk));
}

void ticket(droid::Canvas& c, uint32_t colour) {
  polygon(c,
          {{8, 14},
           {40, 14},
           {40, 20},
           {36, 24},
           {40, 28},
           {40, 34},
           {8, 34},
           {8, 28},
           {12, 24},
           {8, 20}},
          colour);
  // Three short dashes, at y = 17 to 19, 22 to 24 and 27 to 29, form the tear line.
  for (float y : {17.0f, 22.0f, 27.0f}) c.drawLine(30, y, 30, y + 2, stroke(kInk, 1.5f));
}

void target(droid::Canvas& c, uint32_t colour) {
  // Largest first, since each disc covers the middle of the one before. What stays visible is a
  // coloured ring from 16 in to 10, a white one from 10 to 4 and a coloured centre.
  disc(c, 24, 24, 16, colour);
  disc(c, 24, 24, 10, kWhite);
  disc(c, 24, 24, 4, colour);
}

void crosshair(droid::Canvas& c, uint32_t colour) {
  c.drawCircle(24, 24, 13, roundStroke(kInk, 6));
  c.drawCircle(24, 24, 13, roundStroke(colour, 3));
  // Each arm runs from 19 to 8 units off the centre, so it crosses the ring at 13 and leaves the
  // middle open. The arms go over the finished ring, and their ink cuts through its colour.
  for (const auto& [x0, y0, x1, y1] : std::vector<std::array<float, 4>>{
           {24, 5, 24, 16}, {24, 32, 24, 43}, {5, 24, 16, 24}, {32, 24, 43, 24}}) {
    c.drawLine(x0, y0, x1, y1, roundStroke(kInk, 5));
    c.drawLine(x0, y0, x1, y1, roundStroke(colour, 2));
  }
}

enum class Glyph {
  Bag,
  Star,
  Chevrons,
  Drop,
  Sword,
  Skull,
  Cross,
  Flame,
  Snowflake,
  Bolt,
  Heart,
  Shield,
  StarShield,
  Burst,
  Plus,
  Target,
  Crosshair,
  HeartDrop,
  Sparkle,
  Boot,
  Bow,
  Wand,
  Helmet,
  Hood,
  Ticket,
  Staff
};

// There is no default case, so a new Glyph value without its own case would draw nothing and leave
// a bare plate. The composite cases rely on order: the base shape first, then the white star,
// bars, small circle or knob on top.
void glyph(droid::Canvas& c, Glyph g, uint32_t colour) {
  switch (g) {
    case Glyph::Bag:
      return bag(c, colour);
    case Glyph::Star:
      return polygon(c, star(5, 17, 7), colour);
    case Glyph::Chevrons:
      return chevrons(c, colour);
    case Glyph::Drop:
      return drop(c, colour);
    case Glyph::Sword:
      return sword(c, colour);
    case Glyph::Skull:
      return skull(c, colour);
    case Glyph::Cross:
      return cross(c, colour);
    case Glyph::Flame:
      return flame(c, colour);
    case Glyph::Snowflake:
      return snowflake(c, colour);
    case Glyph::Bolt:
      return bolt(c, colour);
    case Glyph::Heart:
      return heart(c, colour);
    case Glyph::Shield:
      return shield(c, colour);
    case Glyph::StarShield:
      shield(c, colour);
      return polygon(c, star(5, 8, 3.5f), kWhite);
    case Glyph::Burst:
      return polygon(c, star(8, 18, 9), colour);
    case Glyph::Plus:
      disc(c, 24, 24, 16, colour);
      c.drawRect(21, 14, 27, 34, fill(kWhite));
      c.drawRect(14, 21, 34, 27, fill(kWhite));
      return;
    case Glyph::Target:
      return target(c, colour);
    case Glyph::Crosshair:
      return crosshair(c, colour);
    case Glyph::HeartDrop:
      heart(c, colour);
      c.drawCircle(33, 33, 5, fill(0xFF9A1020u));
      c.drawCircle(33, 33, 5, stroke(kInk, 1.5f));
      return;
    case Glyph::Sparkle:
      return polygon(c, star(4, 18, 5), colour);
    case Glyph::Boot:
      return polygon(c, {{16, 8}, {27, 8}, {27, 28}, {38, 32}, {38, 40}, {14, 40}}, colour);
    case Glyph::Bow:
      return bow(c, colour);
    case Glyph::Wand:
      return wand(c, colour);
    case Glyph::Helmet:
      return helmet(c, colour);
    case Glyph::Hood:
      return hood(c, colour);
    case Glyph::Ticket:
      return ticket(c, colour);
    case Glyph::Staff:
      c.drawLine(12, 40, 36, 10, roundStroke(kInk, 8));
      c.drawLine(12, 40, 36, 10, roundStroke(colour, 5));
      return disc(c, 36, 10, 4, 0xFFB8BEC8u);
  }
}

// The name is the output file's name without its extension, so it must be unique within its table;
// a repeat would be written to the same path. The same name in two tables is fine, as with
// "health", because the tables go to different directories.
struct StatIcon {
  const char* name;
  uint32_t plate;
  Glyph glyph;
  uint32_t colour;
};

// The item rows' icons, on rounded square plates.
const StatIcon kItemStats[] = {
    {"carrying-capacity", 0xFFE8D2A6u, Glyph::Bag, 0xFFA0682Eu},
    {"magic", 0xFFDCCBF5u, Glyph::Star, 0xFF8A4FD8u},
    {"dodge", 0xFFCDEFE2u, Glyph::Chevrons, 0xFF2E9E76u},
    {"mana", 0xFFCFE0FAu, Glyph::Drop, 0xFF3A72D8u},
    {"physical", 0xFFEDD9C8u, Glyph::Sword, 0xFFB8BEC8u},
    {"death", 0xFFD9D2E0u, Glyph::Skull, 0xFFEDE6D6u},
    {"holy", 0xFFFBF0C2u, Glyph::Cross, 0xFFF2C23Cu},
    {"poison", 0xFFD8F0C6u, Glyph::Drop, 0xFF5DAF2Eu},
    {"fire", 0xFFFADCC4u, Glyph::Flame, 0xFFEE6A24u},
    {"ice", 0xFFD6F1F8u, Glyph::Snowflake, 0xFF5EC2E6u},
    {"energy", 0xFFF6F0C0u, Glyph::Bolt, 0xFFF0D020u},
    {"health", 0xFFF8D4D4u, Glyph::Heart, 0xFFE0403Au},
    {"magic-defense", 0xFFD8D6F6u, Glyph::StarShield, 0xFF5A56C8u},
    {"magic-damage", 0xFFF2D0F0u, Glyph::Burst, 0xFFC846C0u},
    {"healing", 0xFFD6F2D6u, Glyph::Plus, 0xFF3CAA4Eu},
    {"shield", 0xFFE6DCCAu, Glyph::Shield, 0xFF9C7A4Au},
};

// The item card's own icons, on round plates.
const StatIcon kTooltip[] = {
    {"health", 0xFFF8D4D4u, Glyph::Heart, 0xFFD8302Au},
    {"agility", 0xFFD2F0E6u, Glyph::Boot, 0xFF3AA888u},
    {"critical-damage", 0xFFFAD8C8u, Glyph::Burst, 0xFFE8502Au},
    {"attack", 0xFFEEDCCCu, Glyph::Sword, 0xFFC8CED8u},
    {"defense", 0xFFE0E4EAu, Glyph::Shield, 0xFF7A8898u},
    {"range", 0xFFF4E6CCu, Glyph::Target, 0xFFD0543Au},
    {"critical-chance", 0xFFFBE6C6u, Glyph::Crosshair, 0xFFE88A1Eu},
    {"life-leech", 0xFFF2CCD6u, Glyph::HeartDrop, 0xFFB82848u},
    // The item card's own rows and headings.
    {"durability", 0xFFE0E4EAu, Glyph::StarShield, 0xFF7A8898u},
    {"weight", 0xFFF4E6CCu, Glyph::Bag, 0xFF9A6A3Au},
    {"special-effect", 0xFFFBE6C6u, Glyph::Sparkle, 0xFFE88A1Eu},
};

// The item card's type pictures: the neutral one, one per item type and
// group the world names (by the slug of its name) and the accessory's.
const StatIcon kTypeItem = {"item", 0xFFF4E6CCu, Glyph::Bag, 0xFF9A6A3Au};
// Rows may share a picture, as "arma" and "espada" do; each still gets a file of its own. Avoid
// the name "item" here, since the neutral picture is written to that path in the same directory
// afterwards.
const StatIcon kTypes[] = {
    {"arma", 0xFFEEDCCCu, Glyph::Sword, 0xFFC8CED8u},
    {"armadura", 0xFFE0E4EAu, Glyph::Shield, 0xFF7A8898u},
    {"pocao", 0xFFF2CCD6u, Glyph::Drop, 0xFFD8283Au},
    {"material", 0xFFDDF2EEu, Glyph::Sparkle, 0xFF2EA88Cu},
    {"runa", 0xFFEDE2FAu, Glyph::Chevrons, 0xFF8A5AE0u},
    {"recipiente", 0xFFF4E6CCu, Glyph::Bag, 0xFFB8742Eu},
    {"servico", 0xFFFBE6C6u, Glyph::Star, 0xFFE8B41Eu},
    {"consumivel", 0xFFF2CCD6u, Glyph::Drop, 0xFFD8283Au},
    {"espada", 0xFFEEDCCCu, Glyph::Sword, 0xFFC8CED8u},
    {"arco", 0xFFF4E6CCu, Glyph::Bow, 0xFFA0682Eu},
    {"varinha", 0xFFEDE2FAu, Glyph::Wand, 0xFFF2C23Cu},
    {"bastao", 0xFFE8D2A6u, Glyph::Staff, 0xFF8A5A32u},
    {"elmo", 0xFFE0E4EAu, Glyph::Helmet, 0xFF9AA6B4u},
    {"escudo", 0xFFE6DCCAu, Glyph::Shield, 0xFF9C7A4Au},
    {"botas", 0xFFD2F0E6u, Glyph::Boot, 0xFF8A5A32u},
    {"capuz", 0xFFD6F2D6u, Glyph::Hood, 0xFF4E8A4Eu},
    {"mochila", 0xFFF4E6CCu, Glyph::Bag, 0xFFB8742Eu},
    {"bilhete", 0xFFFBE6C6u, Glyph::Ticket, 0xFFE8B41Eu},
    {"caixa-de-visual", 0xFFEDE2FAu, Glyph::Star, 0xFFA070E8u},
};
const StatIcon kTypeAccessory = {"accessory-type", 0xFFFBE6C6u, Glyph::Star, 0xFFE88A1Eu};

std::shared_ptr<droid::Bitmap> icon(const StatIcon& s, bool round) {
  auto bitmap = droid::Bitmap::createBitmap(S, S, droid::Bitmap::ARGB_8888);
  // Clears to fully transparent, so the area outside the plate stays see-through in the written
  // image.
  bitmap->eraseColor(0);
  droid::Canvas canvas(bitmap);
  if (round) {
    // With its rim the round plate reaches 23 from the centre, and the square one spans 1 to 47,
    // so both keep a one-unit clear margin.
    canvas.drawCircle(24, 24, 22, fill(s.plate));
    canvas.drawCircle(24, 24, 22, stroke(kInk, 2));
  } else {
    const droid::RectF plate(2, 2, 46, 46);
    canvas.drawRoundRect(plate, 9, 9, fill(s.plate));
    canvas.drawRoundRect(plate, 9, 9, stroke(kInk, 2));
  }
  // Nothing clips the glyph to the plate, so a shape must fit by its own coordinates. The round
  // plate is the tighter one: the boot's corner at (38, 40) is already about 21.3 from the centre.
  glyph(canvas, s.glyph, s.colour);
  return bitmap;
}

}  // namespace

// Stops at the first write that fails and returns false, leaving the files written before it in
// place. True means that every table row and both single pictures were written.
bool writeItemStatArt(const char* tool, const std::filesystem::path& content) {
  const auto stats = content / "game-assets/item-stats";
  const auto tooltip = content / "game-assets/item-tooltip-v2/stats";
  for (const StatIcon& s : kItemStats) {
    if (!writeWebp(tool, stats / (std::string(s.name) + ".webp"), *icon(s, false))) return false;
  }
  for (const StatIcon& s : kTooltip) {
    if (!writeWebp(tool, tooltip / (std::string(s.name) + ".webp"), *icon(s, true))) return false;
  }
  for (const StatIcon& s : kTypes) {
    if (!writeWebp(tool,
                   content / "game-assets/item-tooltip-v2/types" / (std::string(s.name) + ".webp"),
                   *icon(s, false))) {
      return false;
    }
  }
  // The && keeps the same rule for the last two: the accessory picture, which goes to the
  // equipment directory, is not attempted if the neutral one fails.
  return writeWebp(tool, content / "game-assets/item-tooltip-v2/types/item.webp",
                   *icon(kTypeItem, false)) &&
         writeWebp(tool, content / "game-assets/equipment/accessory-type.webp",
                   *icon(kTypeAccessory, false));
}

}  // namespace tools
