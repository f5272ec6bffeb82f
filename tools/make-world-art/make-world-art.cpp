// Draws the project's own world art and writes it as lossless WebP under an
// output folder, at the content paths the game reads:
//   game-assets/characters/bodies.webp      the character sheet (12 bodies)
//   game-assets/hud-cartoon/npc-hints.webp  the reading marker strip (32-px frames)
//   game-assets/topdown-fx/spark.webp       an effect sheet (8 frames of 32 px, 4 columns)
//   game-assets/branding/orvek-devizu.webp  the lobby's branding picture
//   assets/tilesets/fixture.webp            the world tests' tileset
//   game-assets/classic/, overhead/, plunder/combat/, topdown-fx/  the combat art
// and the creature and ground art, in both folders:
//   game-assets/monsters/rat.webp           a monster (4 facing rows)
//   game-assets/monsters/rat-death.webp     its fall
//   game-assets/npcs/guard.webp             a guard (8 facing rows)
//   game-assets/topdown-fx/teleport-ring.webp  the teleport strip
//   game-assets/progression/loot-pouch.webp    the loot pouch frames
//   game-assets/plunder/pets/fox.webp       a pet card (idle and running rows)
//   game-assets/items/gem.webp              an item picture at pixel ratio 2
// and, when a second folder is given, the local world's content there:
//   game-assets/world/tilesets/campo.webp   the local world's tileset
//   game-assets/characters/bodies.webp      the character sheet, a body per class first
//   game-assets/items/mochila.webp, espada_curta.webp, pocao_vida.webp, varinha.webp,
//   arco_curto.webp, bastao_guardiao.webp, elmo.webp, escudo.webp, botas.webp, runa_aprimorar.webp,
//   od.webp, hunt-ticket.webp  the items' icons
//   game-assets/skills/<class id>-<n>.webp  the skill icons, five per class
//   the combat art as above
// and, when a third is given, the packaged combat files there:
//   native-effects.json, plunder/stat-counterattack.png
// Deterministic: the same build writes the same bytes. Usage:
//   make-world-art <output folder> [<local world folder> [<packaged assets folder>]]

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "tools/make-world-art/combat.h"
#include "tools/make-world-art/creatures.h"
#include "tools/make-world-art/skills.h"
#include "tools/make-world-art/tilesets.h"
#include "tools/tool_output.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// --- Character sheet ----------------------------------------------------------------

constexpr int kCount = 12;
constexpr int kPerRow = 11;
constexpr int kFrameW = 16, kFrameH = 20;
constexpr int kBlockW = 48, kBlockH = 80;

// Dark enough (lightness below 0.16) that recolouring never touches it.
constexpr Rgb kOutline{20, 16, 24};
constexpr Rgb kBoots{84, 84, 84};
constexpr Rgb kBelt{160, 160, 160};
// Skin tones inside the band that recolouring leaves alone.
constexpr std::array<Rgb, 3> kSkins{{{230, 170, 130}, {240, 190, 150}, {214, 160, 115}}};

// The one piece of gear that tells a class's body from the others.
enum class Gear { NONE, SHIELD, POINTED_HAT, BOW, MASK, HALO, HELMET };

struct Body {
  Rgb hair, shirt, trousers;
  int skin;
  bool longHair;
  bool hat;
  Rgb hatColour;
  Gear gear = Gear::NONE;
};

// Twelve bodies: saturated hair and clothes, grey and coloured trousers.
const std::array<Body, kCount> kBodies{{
    {{200, 40, 40}, {40, 90, 200}, {128, 128, 128}, 0, false, false, {}},
    {{230, 200, 40}, {40, 160, 70}, {70, 50, 130}, 1, true, false, {}},
    {{30, 25, 30}, {200, 60, 150}, {128, 128, 128}, 2, false, false, {}},
    {{120, 70, 30}, {220, 120, 30}, {60, 60, 70}, 0, false, true, {130, 40, 160}},
    {{140, 50, 180}, {30, 150, 160}, {110, 110, 110}, 1, true, false, {}},
    {{40, 80, 200}, {180, 30, 40}, {50, 70, 120}, 2, false, false, {}},
    {{240, 240, 240}, {90, 40, 140}, {128, 128, 128}, 0, true, false, {}},
    {{200, 90, 20}, {50, 120, 50}, {100, 70, 40}, 1, false, true, {40, 60, 160}},
    {{30, 25, 30}, {230, 210, 60}, {60, 60, 60}, 0, true, false, {}},
    {{170, 30, 90}, {100, 100, 110}, {150, 40, 40}, 2, false, false, {}},
    {{230, 200, 40}, {200, 40, 40}, {40, 40, 100}, 1, false, true, {30, 130, 60}},
    {{80, 160, 60}, {60, 60, 200}, {128, 128, 128}, 0, true, false, {}},
}};

// The local world's sheet begins with one body per class, in the catalogue's
// order (warrior, mage, archer, rogue, priest, paladin): its own colours and
// gear; the other six are the bodies above from the seventh on.
constexpr Rgb kSteel{150, 156, 170};
constexpr Rgb kGold{236, 190, 40};
const std::array<Body, 6> kClassBodies{{
    {{120, 70, 30}, {180, 40, 40}, {110, 110, 110}, 0, false, false, {}, Gear::SHIELD},
    {{240, 240, 240},
     {50, 70, 200},
     {50, 70, 200},
     1,
     true,
     false,
     {40, 50, 170},
     Gear::POINTED_HAT},
    {{200, 90, 20}, {50, 130, 60}, {100, 70, 40}, 2, false, false, {}, Gear::BOW},
    {{30, 25, 30}, {70, 40, 90}, {60, 60, 60}, 0, false, false, {60, 40, 80}, Gear::MASK},
    {{30, 25, 30}, {235, 235, 225}, {235, 235, 225}, 1, true, false, {}, Gear::HALO},
    {{40, 80, 200}, {220, 170, 40}, {128, 128, 128}, 2, false, false, {}, Gear::HELMET},
}};

// One frame as a grid of colours; alpha 0 where nothing is drawn.
struct Frame {
  std::array<std::array<Rgb, kFrameW>, kFrameH> px{};
  std::array<std::array<bool, kFrameW>, kFrameH> set{};

  void fill(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        if (x < 0 || y < 0 || x >= kFrameW || y >= kFrameH) continue;
        px[y][x] = c;
        set[y][x] = true;
      }
    }
  }
  // Every empty pixel beside a drawn one (4-neighbourhood) becomes outline.
  void outline() {
    auto drawn = set;
    for (int y = 0; y < kFrameH; ++y) {
      for (int x = 0; x < kFrameW; ++x) {
        if (drawn[y][x]) continue;
        const bool edge = (x > 0 && drawn[y][x - 1]) || (x + 1 < kFrameW && drawn[y][x + 1]) ||
                          (y > 0 && drawn[y - 1][x]) || (y + 1 < kFrameH && drawn[y + 1][x]);
        if (edge) fill(x, y, x, y, kOutline);
      }
    }
  }
};

// The class's piece of gear over a drawn figure. The shield and the bow are
// carried on the figure's right hand (the viewer's left from the south).
void gear(Frame& f, const Body& b, int row, int ahead) {
  const bool side = row == 1 || row == 2;
  const int carry = row == 0 ? 1 : row == 3 ? 13 : ahead > 0 ? 12 : 2;
  switch (b.gear) {
    case Gear::NONE:
      break;
    case Gear::SHIELD:
      if (row == 3) break;  // behind the figure
      f.fill(carry - 1, 9, carry + 1, 14, kSteel);
      f.fill(carry, 10, carry, 13, Rgb{200, 40, 40});
      break;
    case Gear::POINTED_HAT:
      f.fill(3, 2, 12, 2, b.hatColour);
      f.fill(5, 1, 10, 1, b.hatColour);
      f.fill(7, 0, side ? 9 - (ahead > 0) : 8, 0, b.hatColour);
      break;
    case Gear::BOW: {
      const Rgb wood{120, 70, 30};
      const int x = row == 3 ? 13 : row == 0 ? 1 : carry;
      f.fill(x, 7, x, 7, wood);
      f.fill(x + (x < 8 ? -1 : 1), 8, x + (x < 8 ? -1 : 1), 15, wood);
      f.fill(x, 16, x, 16, wood);
      f.fill(x, 8, x, 15, Rgb{220, 220, 220});
      break;
    }
    case Gear::MASK:
      if (row == 3) {
        f.fill(4, 2, 11, 8, b.hatColour);
      } else {
        f.fill(4, 2, 11, 3, b.hatColour);
        f.fill(side ? (ahead > 0 ? 7 : 4) : 5, 7, side ? (ahead > 0 ? 11 : 8) : 10, 8, b.hatColour);
      }
      break;
    case Gear::HALO:
      f.fill(5, 0, 10, 0, kGold);
      break;
    case Gear::HELMET:
      f.fill(4, 1, 11, 4, kSteel);
      if (row == 0) f.fill(7, 5, 8, 6, kSteel);
      if (side) f.fill(ahead > 0 ? 4 : 9, 5, ahead > 0 ? 6 : 11, 7, kSteel);
      if (row == 3) f.fill(4, 5, 11, 7, kSteel);
      break;
  }
}

// row: 0 south, 1 west, 2 east, 3 north; column: 0 and 2 are the walk's
// strides, 1 stands.
Frame drawBody(const Body& b, int row, int column) {
  Frame f;
  const Rgb skin = kSkins[static_cast<size_t>(b.skin)];
  const int stride = column == 0 ? -1 : column == 2 ? 1 : 0;
  const bool side = row == 1 || row == 2;
  const int ahead = row == 2 ? 1 : -1;  // x direction the figure faces in side views

  // Legs and boots.
  if (!side) {
    const int leftLift = stride > 0 ? 1 : 0, rightLift = stride < 0 ? 1 : 0;
    f.fill(5, 15, 6, 18 - leftLift, b.trousers);
    f.fill(5, 19 - leftLift, 6, 19 - leftLift, kBoots);
    f.fill(9, 15, 10, 18 - rightLift, b.trousers);
    f.fill(9, 19 - rightLift, 10, 19 - rightLift, kBoots);
  } else {
    const int front = 7 + stride * ahead, back = 7 - stride * ahead;
    f.fill(back, 15, back + 1, 18, b.trousers);
    f.fill(back, 19, back + 1, 19, kBoots);
    f.fill(front, 15, front + 1, 18, b.trousers);
    f.fill(front, 19, front + 1, 19, kBoots);
  }
  // Body, belt and arms.
  f.fill(4, 9, 11, 14, b.shirt);
  f.fill(4, 13, 11, 13, kBelt);
  if (!side) {
    const int swing = stride;
    f.fill(3, 9 + (swing < 0), 3, 11 + (swing < 0), b.shirt);
    f.fill(3, 12 + (swing < 0), 3, 13 + (swing < 0), skin);
    f.fill(12, 9 + (swing > 0), 12, 11 + (swing > 0), b.shirt);
    f.fill(12, 12 + (swing > 0), 12, 13 + (swing > 0), skin);
  } else {
    const int armX = 7 + stride * ahead;
    f.fill(armX, 10, armX + 1, 11, b.shirt);
    f.fill(armX, 12, armX + 1, 13, skin);
  }
  // Head.
  f.fill(4, 2, 11, 8, skin);
  switch (row) {
    case 0:  // south: fringe, sides, eyes and mouth
      f.fill(4, 2, 11, 3, b.hair);
      f.fill(4, 4, 4, b.longHair ? 10 : 5, b.hair);
      f.fill(11, 4, 11, b.longHair ? 10 : 5, b.hair);
      f.fill(6, 6, 6, 6, kOutline);
      f.fill(9, 6, 9, 6, kOutline);
      f.fill(7, 8, 8, 8, Rgb{190, 90, 80});
      break;
    case 3:  // north: the back of the head
      f.fill(4, 2, 11, 8, b.hair);
      if (b.longHair) f.fill(5, 9, 10, 11, b.hair);
      break;
    default: {  // side: hair behind, one eye ahead
      f.fill(4, 2, 11, 3, b.hair);
      const int backX0 = ahead > 0 ? 4 : 9;
      f.fill(backX0, 4, backX0 + 2, b.longHair ? 10 : 7, b.hair);
      f.fill(ahead > 0 ? 10 : 5, 6, ahead > 0 ? 10 : 5, 6, kOutline);
      break;
    }
  }
  if (b.hat) {
    f.fill(3, 2, 12, 2, b.hatColour);
    f.fill(5, 0, 10, 1, b.hatColour);
  }
  gear(f, b, row, ahead);
  f.outline();
  return f;
}

// The character sheet: the twelve bodies above, or, for the local world,
// the six class bodies first.
std::shared_ptr<droid::Bitmap> characterSheet(bool classBodies = false) {
  const int height = (kCount - 1) / kPerRow * kBlockH + kBlockH;
  auto sheet = droid::Bitmap::createBitmap(kPerRow * kBlockW, height, droid::Bitmap::ARGB_8888);
  sheet->eraseColor(0);
  droid::Canvas canvas(sheet);
  droid::Paint paint(0);  // no anti-aliasing: whole pixels only
  for (int i = 0; i < kCount; ++i) {
    const int bx = i % kPerRow * kBlockW, by = i / kPerRow * kBlockH;
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 3; ++column) {
        const Body& body = classBodies && i < static_cast<int>(kClassBodies.size())
                               ? kClassBodies[static_cast<size_t>(i)]
                               : kBodies[static_cast<size_t>(i)];
        const Frame f = drawBody(body, row, column);
        const int fx = bx + column * kFrameW, fy = by + row * kFrameH;
        for (int y = 0; y < kFrameH; ++y) {
          for (int x = 0; x < kFrameW; ++x) {
            if (!f.set[y][x]) continue;
            const Rgb c = f.px[y][x];
            paint.setARGB(255, c.r, c.g, c.b);
            canvas.drawRect(static_cast<float>(fx + x), static_cast<float>(fy + y),
                            static_cast<float>(fx + x + 1), static_cast<float>(fy + y + 1), paint);
          }
        }
      }
    }
  }
  return sheet;
}

// The creature and ground art under one content root.
bool creatureArt(const char* tool, const std::filesystem::path& root) {
  const std::filesystem::path assets = root / "game-assets";
  return tools::writeWebp(tool, assets / "monsters/rat.webp", *creatures::ratSheet()) &&
         tools::writeWebp(tool, assets / "monsters/rat-death.webp", *creatures::ratDeath()) &&
         tools::writeWebp(tool, assets / "npcs/guard.webp", *creatures::guardSheet()) &&
         tools::writeWebp(tool, assets / "topdown-fx/teleport-ring.webp",
                          *creatures::teleportRing()) &&
         tools::writeWebp(tool, assets / "progression/loot-pouch.webp", *creatures::lootPouch()) &&
         tools::writeWebp(tool, assets / "plunder/pets/fox.webp", *creatures::petCard()) &&
         tools::writeWebp(tool, assets / "items/gem.webp", *creatures::gem());
}

// The local world's skill icons, "skills/<class id>-<slot from 1>.webp".
bool skillIcons(const char* tool, const std::filesystem::path& root) {
  for (size_t k = 0; k < skills::kClasses.size(); ++k) {
    for (int slot = 0; slot < skills::kSlots[k]; ++slot) {
      const std::string name =
          std::string(skills::kClasses[k]) + "-" + std::to_string(slot + 1) + ".webp";
      if (!tools::writeWebp(tool, root / "game-assets/skills" / name,
                            *skills::icon(static_cast<int>(k), slot)))
        return false;
    }
  }
  return true;
}

// --- Reading markers and effects ------------------------------------------------------

// The three 32-px hint icons, side by side: 0 information (a blue badge with
// an "i", also the marker over a cell that holds a reading), 1 quest (a gold
// badge with an "!") and 2 turn-in (a green badge with a "?").
std::shared_ptr<droid::Bitmap> readingMarkers() {
  auto strip = droid::Bitmap::createBitmap(96, 32, droid::Bitmap::ARGB_8888);
  strip->eraseColor(0);
  droid::Canvas canvas(strip);
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG);
  const uint32_t badges[] = {0xFF3CAAF0u, 0xFFF0B428u, 0xFF50C05Au};
  for (int i = 0; i < 3; ++i) {
    const float cx = 16.0f + 32.0f * static_cast<float>(i);
    paint.setStyle(droid::Paint::FILL);
    paint.setARGB(200, 20, 16, 24);
    canvas.drawCircle(cx, 16, 14, paint);
    paint.setColor(static_cast<int>(badges[i]));
    canvas.drawCircle(cx, 16, 11, paint);
    paint.setARGB(255, 250, 250, 210);
    if (i == 0) {  // "i": the point above the stem
      canvas.drawCircle(cx, 9.5f, 2.2f, paint);
      canvas.drawRect(cx - 2, 13, cx + 2, 24, paint);
    } else if (i == 1) {  // "!": the stem above the point
      canvas.drawRect(cx - 2, 7, cx + 2, 19, paint);
      canvas.drawCircle(cx, 23.5f, 2.2f, paint);
    } else {  // "?": a hook, its stem and the point
      paint.setStyle(droid::Paint::STROKE);
      paint.setStrokeWidth(3.5f);
      canvas.drawArc(droid::RectF(cx - 5, 6, cx + 5, 15), 180, 250, false, paint);
      canvas.drawLine(cx + 1.5f, 14.5f, cx, 17, paint);
      canvas.drawLine(cx, 17, cx, 19.5f, paint);
      paint.setStyle(droid::Paint::FILL);
      canvas.drawCircle(cx, 24, 2.2f, paint);
    }
  }
  return strip;
}

// An impact: a ring that widens and fades over eight frames, with four
// sparks flying out.
std::shared_ptr<droid::Bitmap> sparkSheet() {
  auto sheet = droid::Bitmap::createBitmap(128, 64, droid::Bitmap::ARGB_8888);
  sheet->eraseColor(0);
  droid::Canvas canvas(sheet);
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG);
  for (int i = 0; i < 8; ++i) {
    const float cx = 16.0f + 32.0f * static_cast<float>(i % 4);
    const float cy = 16.0f + 32.0f * static_cast<float>(i / 4);
    const float t = static_cast<float>(i) / 7.0f;
    const int alpha = 255 - i * 24;
    paint.setStyle(droid::Paint::STROKE);
    paint.setStrokeWidth(3.0f - 2.0f * t);
    paint.setARGB(alpha, 255, 200, 60);
    canvas.drawCircle(cx, cy, 3.0f + 10.0f * t, paint);
    paint.setStyle(droid::Paint::FILL);
    paint.setARGB(alpha, 255, 250, 220);
    const float d = 2.0f + 11.0f * t;
    const float r = 2.0f - t;
    canvas.drawCircle(cx - d, cy, r, paint);
    canvas.drawCircle(cx + d, cy, r, paint);
    canvas.drawCircle(cx, cy - d, r, paint);
    canvas.drawCircle(cx, cy + d, r, paint);
  }
  return sheet;
}

// --- Branding picture ---------------------------------------------------------------

// A landscape at dusk: sky, sun, two rows of hills and a keep with a banner,
// under a night sky with stars. Square, so that the card's plate (between one
// and two times as wide as high) is filled: a wide plate shows the landscape
// at the bottom, a square one the whole picture.
std::shared_ptr<droid::Bitmap> branding() {
  constexpr int W = 960, H = 540, NIGHT = 420;
  auto picture = droid::Bitmap::createBitmap(W, NIGHT + H, droid::Bitmap::ARGB_8888);
  droid::Canvas canvas(picture);
  droid::Paint paint;
  paint.setAntiAlias(true);
  const uint32_t night[] = {0xFF141A33u, 0xFF171E3Au, 0xFF1A2241u,
                            0xFF1E2749u, 0xFF222C52u, 0xFF26335Cu};
  for (int i = 0; i < 6; ++i) {
    paint.setColor(static_cast<int>(night[i]));
    canvas.drawRect(0, i * 70.0f, W, i * 70.0f + 70, paint);
  }
  // Stars from a fixed sequence, brighter ones higher up.
  uint32_t seed = 7;
  for (int i = 0; i < 60; ++i) {
    seed = seed * 1103515245u + 12345u;
    const float x = static_cast<float>((seed >> 8) % W);
    seed = seed * 1103515245u + 12345u;
    const float y = static_cast<float>((seed >> 8) % (NIGHT - 20));
    paint.setColor(static_cast<int>(y < NIGHT / 2 ? 0xFFFFF4D6u : 0xFFC9C6E0u));
    canvas.drawCircle(x, y, i % 7 == 0 ? 2.5f : 1.5f, paint);
  }
  canvas.translate(0, NIGHT);
  const auto band = [&](int top, int bottom, uint32_t colour) {
    paint.setColor(static_cast<int>(colour));
    canvas.drawRect(0, static_cast<float>(top), W, static_cast<float>(bottom), paint);
  };
  // Sky in bands, light at the horizon.
  const uint32_t sky[] = {0xFF2B3A67u, 0xFF3E4F82u, 0xFF5A6A9Cu, 0xFF8C7FA8u,
                          0xFFC78FA0u, 0xFFEBA98Au, 0xFFF6C98Au};
  for (int i = 0; i < 7; ++i) band(i * 50, i * 50 + 50, sky[i]);
  band(350, H, 0xFFF6C98Au);
  paint.setColor(static_cast<int>(0xFFFFE7A6u));
  canvas.drawCircle(700, 330, 70, paint);
  const auto hills = [&](float base, float amplitude, float phase, uint32_t colour) {
    droid::Path path;
    path.moveTo(0, H);
    for (int x = 0; x <= W; x += 8) {
      const float y = base - amplitude * (0.6f * std::sin(x / 140.0f + phase) +
                                          0.4f * std::sin(x / 57.0f + 2 * phase));
      path.lineTo(static_cast<float>(x), y);
    }
    path.lineTo(W, H);
    path.close();
    paint.setColor(static_cast<int>(colour));
    canvas.drawPath(path, paint);
  };
  hills(380, 40, 0.3f, 0xFF6B4E7Au);
  // The keep on the far hills.
  paint.setColor(static_cast<int>(0xFF3B2C4Au));
  canvas.drawRect(250, 250, 330, 390, paint);
  canvas.drawRect(225, 220, 265, 390, paint);
  canvas.drawRect(315, 220, 355, 390, paint);
  for (int i = 0; i < 3; ++i) {
    canvas.drawRect(225 + i * 15.0f, 205, 233 + i * 15.0f, 220, paint);
    canvas.drawRect(315 + i * 15.0f, 205, 323 + i * 15.0f, 220, paint);
  }
  paint.setColor(static_cast<int>(0xFFF2B33Du));
  canvas.drawRect(284, 300, 296, 322, paint);
  paint.setColor(static_cast<int>(0xFF3B2C4Au));
  canvas.drawRect(288, 170, 292, 250, paint);
  droid::Path banner;
  banner.moveTo(292, 172);
  banner.lineTo(330, 182);
  banner.lineTo(292, 194);
  banner.close();
  paint.setColor(static_cast<int>(0xFFD9483Bu));
  canvas.drawPath(banner, paint);
  hills(450, 30, 1.7f, 0xFF4E7A4Au);
  hills(505, 22, 2.9f, 0xFF35603Cu);
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr,
                 "usage: make-world-art <output folder> [<local world folder> [<packaged assets "
                 "folder>]]\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  const char* tool = "make-world-art";
  bool ok =
      tools::writeWebp(tool, root / "game-assets/characters/bodies.webp", *characterSheet()) &&
      tools::writeWebp(tool, root / "game-assets/hud-cartoon/npc-hints.webp", *readingMarkers()) &&
      tools::writeWebp(tool, root / "game-assets/topdown-fx/spark.webp", *sparkSheet()) &&
      tools::writeWebp(tool, root / "game-assets/branding/orvek-devizu.webp", *branding()) &&
      tools::writeWebp(tool, root / "assets/tilesets/fixture.webp", *tilesets::fixture()) &&
      creatureArt(tool, root) && combat::write(tool, root, {});
  if (ok && argc >= 3) {
    const std::filesystem::path local(argv[2]);
    ok = tools::writeWebp(tool, local / "game-assets/world/tilesets/campo.webp",
                          *tilesets::campo()) &&
         tools::writeWebp(tool, local / "game-assets/characters/bodies.webp",
                          *characterSheet(true)) &&
         tools::writeWebp(tool, local / "game-assets/hud-cartoon/npc-hints.webp",
                          *readingMarkers()) &&
         tools::writeWebp(tool, local / "game-assets/items/mochila.webp", *creatures::backpack()) &&
         tools::writeWebp(tool, local / "game-assets/items/espada_curta.webp",
                          *creatures::shortSword()) &&
         tools::writeWebp(tool, local / "game-assets/items/pocao_vida.webp",
                          *creatures::healthPotion()) &&
         tools::writeWebp(tool, local / "game-assets/items/varinha.webp", *creatures::wand()) &&
         tools::writeWebp(tool, local / "game-assets/items/bastao_guardiao.webp",
                          *creatures::staff()) &&
         tools::writeWebp(tool, local / "game-assets/items/arco_curto.webp", *creatures::bow()) &&
         tools::writeWebp(tool, local / "game-assets/items/elmo.webp", *creatures::helmet()) &&
         tools::writeWebp(tool, local / "game-assets/items/escudo.webp", *creatures::shield()) &&
         tools::writeWebp(tool, local / "game-assets/items/botas.webp", *creatures::boots()) &&
         tools::writeWebp(tool, local / "game-assets/items/runa_aprimorar.webp",
                          *creatures::upgradeRune()) &&
         tools::writeWebp(tool, local / "game-assets/items/od.webp", *creatures::odCrystals()) &&
         tools::writeWebp(tool, local / "game-assets/items/hunt-ticket.webp",
                          *creatures::huntTicket()) &&
         skillIcons(tool, local) && creatureArt(tool, local) &&
         combat::write(tool, local, argc == 4 ? std::filesystem::path(argv[3]) : "");
  }
  return ok ? 0 : 1;
}
