// Draws the project's own window skin and writes it, as lossless WebP and
// JSON, at the paths the game reads:
//   <assets>/hud-cartoon/layout.json   the palette of the cartoon windows
//   <assets>/hud-cartoon/frame.webp    the window frame (90-px border band)
//   <assets>/hud-cartoon/ribbon.webp   the title ribbon (120-px caps)
//   <assets>/ui/window.webp            the HUD window texture (48-px border)
//   <assets>/ui/circle.webp            the round HUD badge
//   <content>/game-assets/hud-royal/window.webp and circle.webp, the same two
//   for the local world's content
//   <content>/game-assets/reference-ui-cartoon/ and royal-windows/, the art
//   windows' layout and art and the boards' art strips, and
//   item-tooltip-v2/currency/*.webp, the coins of the money view (reference.cpp)
//   <assets>/treasure/diamond.png, box-1.png to box-4.png (the skin boxes'
//   pictures, also <content>/game-assets/items/skin-box-1.webp to -4.webp, the
//   bought boxes' item icons), <assets>/gvg/sprites.webp (768 x 4032) and
//   <content>/game-assets/reference-ui-v3/hud-btn-*.webp, hud-reference/wifi.webp,
//   hud-cartoon/pvp-cancel.webp, hud-actions/loot-collect.webp,
//   class-attack-weapons/deus.webp: the HUD's art
//   <content>/game-assets/reference-ui-v3/icon-coins-light.webp and
//   items/prismatic-core.webp: the money and hunting-point rewards' icons
//   the boss bar, status icons, sky badges and minimap suns (overlay.cpp)
//   <content>/game-assets/item-stats/ and item-tooltip-v2/stats/, the stat
//   icons of item rows, item-tooltip-v2/types/item.webp, one picture per
//   item type (arma.webp, armadura.webp, pocao.webp, ...) and
//   equipment/accessory-type.webp, the item card's type pictures (stats.cpp);
//   reference-ui-cartoon/item-frame.webp, the card's art frame (reference.cpp)
//   the game menu's tile pictures and <assets>/plunder/market.png and
//   wallet.png (menu.cpp)
// Deterministic: the same build writes the same bytes. Usage:
//   make-skin <assets folder> <world content folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "tools/make-skin/menu.h"
#include "tools/make-skin/overlay.h"
#include "tools/make-skin/paints.h"
#include "tools/make-skin/reference.h"
#include "tools/make-skin/stats.h"
#include "tools/tool_output.h"

namespace {

// The palette, in the order the skin reads it.
const std::vector<std::pair<std::string, uint32_t>> kPalette = {
    {"ink", 0xFF2B1A10u},     {"label", 0xFF7A3F14u}, {"help", 0xFF6E5E4Au},
    {"hint", 0xFFA4927Au},    {"bad", 0xFFD23A2Au},   {"good", 0xFF46A83Cu},
    {"onColor", 0xFFFFFFFFu}, {"paper", 0xFFFFF6E0u}, {"cream", 0xFFFBF3DAu},
    {"gold", 0xFFF6B73Cu},    {"red", 0xFFE0483Au}};

constexpr uint32_t kInk = 0xFF2B1A10u;
constexpr uint32_t kCream = 0xFFFBF3DAu;
constexpr uint32_t kGold = 0xFFF6B73Cu;
constexpr uint32_t kRed = 0xFFE0483Au;

constexpr const char* kTool = "make-skin";

using tools::fill;
using tools::stroke;

void roundRect(droid::Canvas& canvas, float inset, float w, float h, float radius,
               uint32_t colour) {
  canvas.drawRoundRect(droid::RectF(inset, inset, w - inset, h - inset), radius, radius,
                       fill(colour));
}

void polygon(droid::Canvas& canvas, const std::vector<std::pair<float, float>>& points,
             uint32_t colour, float rim) {
  droid::Path path;
  path.moveTo(points[0].first, points[0].second);
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].first, points[i].second);
  path.close();
  canvas.drawPath(path, fill(colour));
  canvas.drawPath(path, stroke(kInk, rim));
}

std::shared_ptr<droid::Bitmap> blank(int w, int h) {
  auto bitmap = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(0);
  return bitmap;
}

// A wooden frame around a cream page, with gold studs in the corners. Every
// ring is concentric and its corner arcs end inside the 90-px band, so the
// edges' middle bands are the same all along and tile cleanly.
std::shared_ptr<droid::Bitmap> frame() {
  constexpr int kSize = 256;
  constexpr float S = kSize;
  auto bitmap = blank(kSize, kSize);
  droid::Canvas canvas(bitmap);
  roundRect(canvas, 0, S, S, 64, kInk);
  roundRect(canvas, 6, S, S, 58, 0xFF8A5428u);
  roundRect(canvas, 12, S, S, 52, 0xFFB9793Bu);
  roundRect(canvas, 20, S, S, 44, 0xFF9A602Eu);
  roundRect(canvas, 34, S, S, 32, kInk);
  roundRect(canvas, 39, S, S, 27, kGold);
  roundRect(canvas, 45, S, S, 21, kInk);
  roundRect(canvas, 49, S, S, 17, kCream);
  canvas.drawRect(90, 49, S - 90, S - 49, fill(kCream));
  canvas.drawRect(49, 90, S - 49, S - 90, fill(kCream));
  for (float x : {22.0f, S - 22}) {
    for (float y : {22.0f, S - 22}) {
      canvas.drawCircle(x, y, 9, fill(kInk));
      canvas.drawCircle(x, y, 6, fill(kGold));
      canvas.drawCircle(x - 2, y - 2, 2, fill(0xFFFFF2C0u));
    }
  }
  return bitmap;
}

// A red banner with folded swallow-tail ends; the middle between the two
// 120-px caps is the same in every column.
std::shared_ptr<droid::Bitmap> ribbon() {
  constexpr int kW = 360, kH = 145;
  constexpr float W = kW;
  auto bitmap = blank(kW, kH);
  droid::Canvas canvas(bitmap);
  const uint32_t dark = 0xFFA52A1Eu, shade = 0xFF6E1A12u;
  // Tails behind the band.
  polygon(canvas, {{4, 46}, {78, 46}, {78, 140}, {4, 140}, {30, 93}}, dark, 6);
  polygon(canvas, {{W - 4, 46}, {W - 78, 46}, {W - 78, 140}, {W - 4, 140}, {W - 30, 93}}, dark, 6);
  // The folds under the band's ends.
  polygon(canvas, {{46, 112}, {78, 112}, {78, 140}}, shade, 6);
  polygon(canvas, {{W - 46, 112}, {W - 78, 112}, {W - 78, 140}}, shade, 6);
  // The band, its highlight and its lower shade.
  canvas.drawRect(46, 10, W - 46, 112, fill(kRed));
  canvas.drawRect(46, 20, W - 46, 36, fill(0xFFF2715Fu));
  canvas.drawRect(46, 94, W - 46, 104, fill(0xFFC23A2Cu));
  canvas.drawRect(46, 10, W - 46, 112, stroke(kInk, 6));
  // Stitching along both edges.
  droid::Paint stitch = stroke(0xFFFFD9A0u, 2);
  for (float x = 58; x < W - 58; x += 12) {
    canvas.drawLine(x, 17, x + 6, 17, stitch);
    canvas.drawLine(x, 105, x + 6, 105, stitch);
  }
  return bitmap;
}

// The HUD window: a deep blue panel with a gold rim and a lighter inner page.
std::shared_ptr<droid::Bitmap> window() {
  constexpr int kSize = 160;
  constexpr float S = kSize;
  auto bitmap = blank(kSize, kSize);
  droid::Canvas canvas(bitmap);
  roundRect(canvas, 0, S, S, 36, kInk);
  roundRect(canvas, 5, S, S, 31, 0xFFE9A93Au);
  roundRect(canvas, 10, S, S, 26, 0xFFFFD77Au);
  roundRect(canvas, 14, S, S, 22, kInk);
  roundRect(canvas, 18, S, S, 18, 0xFF23407Au);
  roundRect(canvas, 24, S, S, 12, 0xFF2E5296u);
  canvas.drawRect(48, 24, S - 48, S - 24, fill(0xFF2E5296u));
  canvas.drawRect(24, 48, S - 24, S - 48, fill(0xFF2E5296u));
  return bitmap;
}

// The round badge: a gold ring around a blue disc with a soft highlight.
std::shared_ptr<droid::Bitmap> circle() {
  constexpr int kSize = 96;
  auto bitmap = blank(kSize, kSize);
  droid::Canvas canvas(bitmap);
  const float c = kSize / 2.0f;
  canvas.drawCircle(c, c, 47, fill(kInk));
  canvas.drawCircle(c, c, 43, fill(0xFFE9A93Au));
  canvas.drawCircle(c, c, 38, fill(kInk));
  canvas.drawCircle(c, c, 35, fill(0xFF2E5296u));
  canvas.drawCircle(c - 10, c - 12, 12, fill(0x40FFFFFFu));
  return bitmap;
}

std::string layoutJson() {
  std::string text = "{\n  \"palette\": {\n";
  for (size_t i = 0; i < kPalette.size(); ++i) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06X", kPalette[i].second & 0xFFFFFFu);
    text += "    \"" + kPalette[i].first + "\": \"" + colour + "\"";
    text += i + 1 < kPalette.size() ? ",\n" : "\n";
  }
  return text + "  }\n}\n";
}

// --- HUD art -------------------------------------------------------------------

// A round HUD button: a dark disc in a gold ring with a light emblem made of
// the polygon given in unit coordinates (-1 to 1 about the centre).
std::shared_ptr<droid::Bitmap> hudButton(uint32_t disc, uint32_t emblem,
                                         const std::vector<std::pair<float, float>>& shape) {
  constexpr int S = 96;
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  canvas.drawCircle(S / 2.0f, S / 2.0f, S / 2.0f - 1, fill(kGold));
  canvas.drawCircle(S / 2.0f, S / 2.0f, S / 2.0f - 7, fill(disc));
  std::vector<std::pair<float, float>> points;
  for (const auto& [x, y] : shape) points.emplace_back(S / 2.0f + x * 26, S / 2.0f + y * 26);
  polygon(canvas, points, emblem, 3);
  return bitmap;
}

// The HUD's bag button: the backpack the game menu's inventory tile shows,
// in the round button's gold ring: a body with its flap, a front pocket
// with a buckle, and the carrying loop on top.
std::shared_ptr<droid::Bitmap> hudBackpack(uint32_t disc, uint32_t emblem) {
  constexpr int S = 96;
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  canvas.drawCircle(S / 2.0f, S / 2.0f, S / 2.0f - 1, fill(kGold));
  canvas.drawCircle(S / 2.0f, S / 2.0f, S / 2.0f - 7, fill(disc));
  droid::Path loop;
  loop.moveTo(38, 30);
  loop.cubicTo(38, 14, 58, 14, 58, 30);
  canvas.drawPath(loop, tools::roundStroke(kInk, 7));
  canvas.drawPath(loop, tools::roundStroke(emblem, 3));
  const droid::RectF body(24, 28, 72, 78);
  canvas.drawRoundRect(body, 12, 12, fill(emblem));
  canvas.drawRoundRect(body, 12, 12, stroke(kInk, 3));
  droid::Path flap;
  flap.moveTo(24, 46);
  flap.cubicTo(30, 30, 66, 30, 72, 46);
  canvas.drawPath(flap, tools::roundStroke(kInk, 3));
  const droid::RectF pocket(34, 54, 62, 72);
  canvas.drawRoundRect(pocket, 5, 5, fill(0xFFE9D6A8u));
  canvas.drawRoundRect(pocket, 5, 5, stroke(kInk, 3));
  const droid::RectF buckle(44, 42, 52, 54);
  canvas.drawRoundRect(buckle, 2, 2, fill(kGold));
  canvas.drawRoundRect(buckle, 2, 2, stroke(kInk, 2));
  return bitmap;
}

const std::vector<std::pair<float, float>> kDiamond = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
const std::vector<std::pair<float, float>> kArrow = {{-1, -0.4f}, {0.2f, -0.4f}, {0.2f, -1}, {1, 0},
                                                     {0.2f, 1},   {0.2f, 0.4f},  {-1, 0.4f}};
const std::vector<std::pair<float, float>> kBlade = {
    {-0.2f, 1}, {-0.2f, -0.6f}, {0, -1}, {0.2f, -0.6f}, {0.2f, 1}};
const std::vector<std::pair<float, float>> kEnvelope = {
    {-1, -0.6f}, {0, 0.1f}, {1, -0.6f}, {1, 0.7f}, {-1, 0.7f}};
const std::vector<std::pair<float, float>> kBell = {{-0.2f, -1}, {0.2f, -1}, {0.7f, 0.5f},
                                                    {1, 0.8f},   {-1, 0.8f}, {-0.7f, 0.5f}};
const std::vector<std::pair<float, float>> kBubble = {
    {-1, -0.8f}, {1, -0.8f}, {1, 0.4f}, {-0.2f, 0.4f}, {-0.7f, 1}, {-0.6f, 0.4f}, {-1, 0.4f}};
const std::vector<std::pair<float, float>> kPeople = {{-1, 1},       {-0.6f, -0.2f}, {-0.2f, 0.2f},
                                                      {0.2f, -0.6f}, {0.6f, -0.2f},  {1, 1}};
const std::vector<std::pair<float, float>> kBars = {{-1, -0.8f},    {1, -0.8f},   {1, -0.4f},
                                                    {0.4f, -0.4f},  {0.4f, 0.8f}, {-0.4f, 0.8f},
                                                    {-0.4f, -0.4f}, {-1, -0.4f}};
const std::vector<std::pair<float, float>> kPlus = {
    {-0.3f, -1}, {0.3f, -1}, {0.3f, -0.3f}, {1, -0.3f}, {1, 0.3f},   {0.3f, 0.3f},
    {0.3f, 1},   {-0.3f, 1}, {-0.3f, 0.3f}, {-1, 0.3f}, {-1, -0.3f}, {-0.3f, -0.3f}};
const std::vector<std::pair<float, float>> kBolt = {{0.2f, -1}, {-0.6f, 0.1f}, {-0.05f, 0.1f},
                                                    {-0.3f, 1}, {0.6f, -0.2f}, {0.05f, -0.2f}};
const std::vector<std::pair<float, float>> kCross = {
    {-1, -0.6f}, {-0.6f, -1}, {0, -0.4f}, {0.6f, -1}, {1, -0.6f}, {0.4f, 0},
    {1, 0.6f},   {0.6f, 1},   {0, 0.4f},  {-0.6f, 1}, {-1, 0.6f}, {-0.4f, 0}};

struct HudButtonArt {
  const char* name;
  uint32_t disc;
  uint32_t emblem;
  const std::vector<std::pair<float, float>>* shape;
};
const HudButtonArt kHudButtons[] = {
    {"mail", 0xFF3E1F32u, kCream, &kEnvelope},   {"events", 0xFF3E1F32u, kCream, &kBell},
    {"chat", 0xFF3E1F32u, kCream, &kBubble},     {"party", 0xFF3E1F32u, kCream, &kPeople},
    {"menu", 0xFF3E1F32u, kCream, &kBars},       {"attack", 0xFF5A1A1Au, kCream, &kBlade},
    {"follow-on", 0xFF2E6B2Eu, kCream, &kArrow}, {"follow-off", 0xFF3E1F32u, 0xFF9A8A7Au, &kArrow},
    {"pvp-on", 0xFF8A1A1Au, kCream, &kBlade},    {"pvp-off", 0xFF3E1F32u, 0xFF9A8A7Au, &kBlade},
    {"heal", 0xFF2E6B2Eu, kCream, &kPlus},       {"speed", 0xFF1F3E6Bu, kGold, &kBolt}};

// The god class's weapon on the basic-attack button: a gold staff with a
// red gem, taller than wide, on a clear ground.
std::shared_ptr<droid::Bitmap> godWeapon() {
  auto bitmap = blank(48, 96);
  droid::Canvas canvas(bitmap);
  polygon(canvas, {{21, 30}, {27, 30}, {27, 92}, {21, 92}}, kGold, 1);
  polygon(canvas, {{24, 4}, {38, 18}, {24, 34}, {10, 18}}, kRed, 2);
  canvas.drawCircle(24, 18, 5, fill(kCream));
  return bitmap;
}

// The connection's wifi mark: three arcs and a dot on a clear ground.
std::shared_ptr<droid::Bitmap> wifi() {
  constexpr int S = 40;
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  for (int i = 0; i < 3; ++i) {
    const float r = 8.0f + 9.0f * static_cast<float>(i);
    canvas.drawArc(droid::RectF(S / 2.0f - r, 34 - r, S / 2.0f + r, 34 + r), 225, 90, false,
                   stroke(0xFFFFF3D6u, 4));
  }
  canvas.drawCircle(S / 2.0f, 32, 3.5f, fill(0xFFFFF3D6u));
  return bitmap;
}

// The gem of the diamonds pill.
std::shared_ptr<droid::Bitmap> diamond() {
  constexpr int S = 32;
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  polygon(canvas, {{8, 4}, {24, 4}, {30, 12}, {16, 29}, {2, 12}}, 0xFF6FD8FFu, 1.5f);
  polygon(canvas, {{8, 4}, {24, 4}, {20, 12}, {12, 12}}, 0xFFC8F2FFu, 1);
  return bitmap;
}

// The picture of skin box `n` (1 to 4): a chest of its own colour with a
// lid, a band and a lock, 64 x 64.
std::shared_ptr<droid::Bitmap> box(int n) {
  constexpr int S = 64;
  static constexpr uint32_t kBodies[4] = {0xFFB5763Au, 0xFF3F8FD0u, 0xFF8E55C8u, 0xFFD8A431u};
  const uint32_t body = kBodies[(n - 1) % 4];
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  polygon(canvas, {{8, 28}, {56, 28}, {56, 58}, {8, 58}}, body, 2.5f);
  polygon(canvas, {{8, 28}, {12, 14}, {52, 14}, {56, 28}}, body, 2.5f);
  polygon(canvas, {{28, 14}, {36, 14}, {36, 58}, {28, 58}}, 0xFFFFE08Au, 1.5f);
  polygon(canvas, {{27, 30}, {37, 30}, {37, 41}, {27, 41}}, 0xFF5A3A1Eu, 1.5f);
  for (int i = 0; i < n; ++i) {
    canvas.drawCircle(14.0f + 6.0f * static_cast<float>(i), 52, 2.2f, fill(0xFFFFF3D6u));
  }
  return bitmap;
}

// The seven segments of a digit (a, b, c, d, e, f, g), as bits.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// A number in seven-segment digits, each 6 x 10 px, from (x, y).
void digits(droid::Canvas& canvas, int number, float x, float y, uint32_t colour) {
  const std::string text = std::to_string(number);
  const droid::Paint pen = stroke(colour, 1.6f);
  for (char c : text) {
    const uint8_t on = kSegments[c - '0'];
    const float l = x, r = x + 6, t = y, m = y + 5, b = y + 10;
    const float lines[7][4] = {{l, t, r, t}, {r, t, r, m}, {r, m, r, b}, {l, b, r, b},
                               {l, m, l, b}, {l, t, l, m}, {l, m, r, m}};
    for (int i = 0; i < 7; ++i)
      if (on & (1 << i)) canvas.drawLine(lines[i][0], lines[i][1], lines[i][2], lines[i][3], pen);
    x += 9;
  }
}

// One picture of the war sheet in the 96-px cell at (x, y): its foot half a
// tile (8 px) above the cell's bottom, a tile being 16 px; `frame` moves a
// small flag so that the animation shows.
void warPicture(droid::Canvas& canvas, int row, int column, float x, float y) {
  const int frame = column % 6;
  const float cx = x + 48, foot = y + 88;
  const bool enemy = (row >= 15 && row <= 29);
  const uint32_t side = enemy ? 0xFFD8453Au : 0xFF3C7BD8u;
  const int kind = row < 30 ? (row % 15) / 5 : -1;  // 0 tower, 1 cannon, 2 castle
  if (column >= 6) {
    // The war decorations: a mount, or an ornament over the rider.
    const uint32_t tone = column == 7 ? 0xFF8A5A2Eu : 0xFFB58CE0u;
    if (column == 7 || row < 6) {
      canvas.drawOval(droid::RectF(cx - 20, foot - 18, cx + 20, foot - 2), fill(tone));
      canvas.drawOval(droid::RectF(cx - 20, foot - 18, cx + 20, foot - 2), stroke(kInk, 2));
    } else {
      canvas.drawCircle(cx, foot - 40 - static_cast<float>(frame), 9, fill(tone));
      canvas.drawCircle(cx, foot - 40 - static_cast<float>(frame), 9, stroke(kInk, 2));
    }
  } else if (kind == 0) {
    polygon(canvas, {{cx - 10, foot}, {cx + 10, foot}, {cx + 7, foot - 40}, {cx - 7, foot - 40}},
            side, 2);
    polygon(canvas, {{cx - 12, foot - 40}, {cx + 12, foot - 40}, {cx, foot - 56}}, kCream, 2);
  } else if (kind == 1) {
    canvas.drawCircle(cx, foot - 10, 12, fill(side));
    canvas.drawCircle(cx, foot - 10, 12, stroke(kInk, 2));
    polygon(canvas,
            {{cx - 4, foot - 14}, {cx + 20, foot - 30}, {cx + 24, foot - 24}, {cx, foot - 8}},
            0xFF4A4A4Au, 2);
  } else if (kind == 2) {
    polygon(canvas,
            {{cx - 30, foot},
             {cx + 30, foot},
             {cx + 30, foot - 56},
             {cx + 20, foot - 56},
             {cx + 20, foot - 64},
             {cx + 10, foot - 64},
             {cx + 10, foot - 56},
             {cx - 10, foot - 56},
             {cx - 10, foot - 64},
             {cx - 20, foot - 64},
             {cx - 20, foot - 56},
             {cx - 30, foot - 56}},
            side, 2);
  } else if (row == 35) {
    // The one-shot burst (a structure's collapse, a cannon ball's blast):
    // a fireball that swells over the first frames and thins into dust, with
    // chunks flying out; each frame wider and fainter than the one before.
    const float f = static_cast<float>(frame);
    // Its middle well above the foot, so that the widest frame still fits
    // the cell.
    const float cy = foot - 36;
    const auto tone = [](uint32_t rgb, float alpha) {
      return (static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f) << 24) | rgb;
    };
    const float fade = 1.0f - f / 6.0f;
    canvas.drawCircle(cx, cy, 10 + 4.5f * f, fill(tone(0x8A8078u, 0.85f * fade)));
    if (frame < 4) {
      canvas.drawCircle(cx, cy, 8 + 3.5f * f, fill(tone(0xF2702Au, fade)));
      canvas.drawCircle(cx, cy, 5 + 2 * f, fill(tone(0xFFE08Au, fade)));
    }
    for (int i = 0; i < 6; ++i) {
      const float a = 1.0472f * static_cast<float>(i) + 0.4f;
      const float d = 10 + 7 * f;
      const float px = cx + d * std::cos(a), py = cy - 4 + d * std::sin(a) * 0.7f;
      canvas.drawRect(droid::RectF(px - 2.5f, py - 2.5f, px + 2.5f, py + 2.5f),
                      fill(tone(0x4A3A2Eu, fade)));
    }
    return;
  } else if (row == 37) {
    // The respawn marker over a fallen player: a headstone on the player's
    // cell, and the spirit rising above it and fading as it goes, one step
    // a frame.
    const float f = static_cast<float>(frame);
    droid::Path stone;
    stone.moveTo(cx - 11, foot);
    stone.lineTo(cx - 11, foot - 18);
    stone.arcTo(droid::RectF(cx - 11, foot - 29, cx + 11, foot - 7), 180, 180, false);
    stone.lineTo(cx + 11, foot);
    stone.close();
    canvas.drawPath(stone, fill(0xFF9AA0ABu));
    canvas.drawPath(stone, stroke(kInk, 2));
    canvas.drawLine(cx, foot - 22, cx, foot - 8, stroke(0xFF5C6270u, 2.5f));
    canvas.drawLine(cx - 5, foot - 17, cx + 5, foot - 17, stroke(0xFF5C6270u, 2.5f));
    canvas.drawRect(droid::RectF(cx - 15, foot - 3, cx + 15, foot), fill(0xFF6E5638u));
    const float rise = foot - 40 - 4 * f;
    const uint32_t glow = (static_cast<uint32_t>(200 - 24 * frame) << 24) | 0xBFE8FFu;
    canvas.drawCircle(cx, rise, 7, fill(glow));
    canvas.drawCircle(cx - 4, rise + 7, 4, fill(glow));
    canvas.drawCircle(cx + 3, rise + 12, 3, fill(glow));
    return;
  } else {
    // Free place, ruin, construction, portal, master, depot and damage
    // marks: one colour each.
    static const uint32_t tones[] = {0xFF9C8A6Au, 0xFF6A5E52u, 0xFFE0B050u, 0xFF8A4AE0u,
                                     0xFFF6B73Cu, 0xFFFF7A2Au, 0xFF8A6A3Au, 0xFFEFEFEFu,
                                     0xFF3A3A3Au, 0xFF1A1A1Au, 0xFF7A7A7Au};
    const uint32_t tone = tones[(row - 30) % 11];
    if (row >= 38) {
      canvas.drawLine(cx - 8, foot - 30, cx + 8, foot - 14, stroke(tone, 3));
    } else {
      canvas.drawRoundRect(droid::RectF(cx - 18, foot - 30, cx + 18, foot), 6, 6, fill(tone));
      canvas.drawRoundRect(droid::RectF(cx - 18, foot - 30, cx + 18, foot), 6, 6, stroke(kInk, 2));
    }
  }
  // A pennant beside the picture's foot that waves with the frame: the
  // cell is drawn six tiles wide, so anything more would read as a sign.
  const float wave = static_cast<float>(frame % 3);
  canvas.drawLine(cx + 26, foot, cx + 26, foot - 16, stroke(kInk, 2));
  polygon(canvas, {{cx + 26, foot - 16}, {cx + 34, foot - 14 + wave}, {cx + 26, foot - 11}}, kGold,
          1);
}

// The guild-war sprite sheet: 8 columns and 42 rows of 96-px cells. The war
// scene's pictures fill rows 0 to 40 (columns 0 to 5 the animation frames,
// columns 6 and 7 the riders' decorations); column 7 from
// row 18 holds the war kinds' and ranks' icons, and the guild banner sits in
// the 48 x 48 cell at (24, 3960).
std::shared_ptr<droid::Bitmap> gvgSprites() {
  auto bitmap = blank(768, 4032);
  droid::Canvas canvas(bitmap);
  for (int row = 0; row <= 40; ++row) {
    for (int column = 0; column < 8; ++column) {
      const bool used = column < 6 || (column == 6 && row <= 35) || (column == 7 && row <= 17);
      if (used) warPicture(canvas, row, column, 96.0f * column, 96.0f * row);
    }
  }
  for (int row = 18; row <= 40; ++row) {
    const float x = 672 + 48, y = 96.0f * row + 48;
    canvas.drawCircle(x, y, 30, fill(row % 2 == 0 ? kGold : kRed));
    canvas.drawCircle(x, y, 30, stroke(kInk, 3));
    digits(canvas, row, x - 8, y - 5, kInk);
  }
  polygon(canvas, {{30, 3964}, {66, 3964}, {66, 3992}, {48, 4004}, {30, 3992}}, kRed, 3);
  polygon(canvas, {{40, 3972}, {56, 3972}, {48, 3990}}, kGold, 2);
  // The war overlay's icon strip, cells 1 to 7 of the last row (their
  // centre 48 x 48 drawn): the other side's emblem, the five resources
  // (gold, wood, stone, iron, crystal) and the boss.
  const float top = 3936;
  auto at = [&](int cell, std::vector<std::pair<float, float>> points, uint32_t colour) {
    for (auto& p : points) {
      p.first += 96.0f * cell;
      p.second += top;
    }
    polygon(canvas, points, colour, 3);
  };
  at(1, {{30, 28}, {66, 28}, {66, 56}, {48, 68}, {30, 56}}, 0xFF1476ECu);
  at(1, {{40, 36}, {56, 36}, {48, 54}}, kCream);
  canvas.drawCircle(96 * 2 + 48, top + 48, 20, fill(kGold));
  canvas.drawCircle(96 * 2 + 48, top + 48, 20, stroke(kInk, 3));
  at(3, {{28, 40}, {64, 32}, {68, 52}, {32, 60}}, 0xFF8A5A2Eu);
  at(4, {{30, 60}, {36, 36}, {54, 28}, {68, 44}, {64, 62}}, 0xFF9A9AA6u);
  at(5, {{28, 58}, {38, 38}, {68, 38}, {58, 58}}, 0xFFB8C4D0u);
  at(6, {{48, 26}, {66, 44}, {48, 70}, {30, 44}}, 0xFF6FD6F2u);
  canvas.drawCircle(96 * 7 + 48, top + 46, 20, fill(0xFF7A2A3Au));
  canvas.drawCircle(96 * 7 + 48, top + 46, 20, stroke(kInk, 3));
  canvas.drawCircle(96 * 7 + 40, top + 44, 5, fill(kGold));
  canvas.drawCircle(96 * 7 + 56, top + 44, 5, fill(kGold));
  return bitmap;
}

// The war overlay's map: the meadow seen from above, grass with a river, a
// road between the two castles' corners and darker woods, 512 x 384.
std::shared_ptr<droid::Bitmap> warMap() {
  auto bitmap = blank(512, 384);
  droid::Canvas canvas(bitmap);
  canvas.drawRect(0, 0, 512, 384, fill(0xFF4E7A3Eu));
  for (int i = 0; i < 9; ++i) {
    const float x = 40.0f + 53.0f * static_cast<float>(i),
                y = 60.0f + 37.0f * static_cast<float>((i * 5) % 8);
    canvas.drawCircle(x, y, 22, fill(0xFF3B6230u));
  }
  polygon(
      canvas,
      {{0, 230}, {180, 200}, {330, 240}, {512, 210}, {512, 240}, {330, 270}, {180, 230}, {0, 260}},
      0xFF3C7FB8u, 0);
  canvas.drawLine(60, 330, 450, 60, stroke(0xFFC9B27Au, 10));
  return bitmap;
}

// The money of a reward: three gold coins, stacked, each with a lighter rim
// and a dark edge, on a clear ground.
std::shared_ptr<droid::Bitmap> coins() {
  constexpr int S = 64;
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  const float centres[][2] = {{22, 40}, {42, 42}, {32, 24}};
  for (const auto& c : centres) {
    canvas.drawCircle(c[0], c[1] + 3, 15, fill(0xFF9A6418u));
    canvas.drawCircle(c[0], c[1], 15, fill(kGold));
    canvas.drawCircle(c[0], c[1], 15, stroke(kInk, 2));
    canvas.drawCircle(c[0], c[1], 10, stroke(0xFFFFE08Au, 2.5f));
  }
  return bitmap;
}

// The prismatic core of the hunting points: a faceted violet gem with a
// cyan heart and a white glint, on a clear ground.
std::shared_ptr<droid::Bitmap> prismaticCore() {
  constexpr int S = 64;
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  polygon(canvas, {{32, 4}, {56, 22}, {48, 54}, {16, 54}, {8, 22}}, 0xFF7A3FC8u, 2.5f);
  polygon(canvas, {{32, 14}, {46, 25}, {41, 45}, {23, 45}, {18, 25}}, 0xFF55D6F0u, 1.5f);
  polygon(canvas, {{32, 14}, {46, 25}, {32, 30}, {18, 25}}, 0xFFB8F4FFu, 1);
  canvas.drawCircle(24, 20, 3, fill(0xFFFFFFFFu));
  return bitmap;
}

bool writePng(const std::filesystem::path& target, const droid::Bitmap& bitmap) {
  std::vector<uint8_t> bytes;
  if (!bitmap.compressToBytes(droid::Bitmap::PNG, 100, bytes)) return false;
  return tools::writeBytes(kTool, target, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-skin <assets folder> <world content folder>\n");
    return 2;
  }
  const std::filesystem::path assets(argv[1]);
  const std::filesystem::path content = std::filesystem::path(argv[2]) / "game-assets/hud-royal";
  const std::string layout = layoutJson();
  const auto windowArt = window();
  const auto circleArt = circle();
  const bool ok =
      tools::writeBytes(kTool, assets / "hud-cartoon/layout.json", layout.data(), layout.size()) &&
      tools::writeWebp(kTool, assets / "hud-cartoon/frame.webp", *frame()) &&
      tools::writeWebp(kTool, assets / "hud-cartoon/ribbon.webp", *ribbon()) &&
      tools::writeWebp(kTool, assets / "ui/window.webp", *windowArt) &&
      tools::writeWebp(kTool, assets / "ui/circle.webp", *circleArt) &&
      tools::writeWebp(kTool, content / "window.webp", *windowArt) &&
      tools::writeWebp(kTool, content / "circle.webp", *circleArt) &&
      tools::writeReferenceKit(kTool, argv[2]);
  const std::filesystem::path world(argv[2]);
  bool art =
      ok && writePng(assets / "treasure/diamond.png", *diamond()) &&
      writePng(assets / "treasure/box-1.png", *box(1)) &&
      writePng(assets / "treasure/box-2.png", *box(2)) &&
      writePng(assets / "treasure/box-3.png", *box(3)) &&
      writePng(assets / "treasure/box-4.png", *box(4)) &&
      tools::writeWebp(kTool, world / "game-assets/items/skin-box-1.webp", *box(1)) &&
      tools::writeWebp(kTool, world / "game-assets/items/skin-box-2.webp", *box(2)) &&
      tools::writeWebp(kTool, world / "game-assets/items/skin-box-3.webp", *box(3)) &&
      tools::writeWebp(kTool, world / "game-assets/items/skin-box-4.webp", *box(4)) &&
      tools::writeWebp(kTool, assets / "gvg/sprites.webp", *gvgSprites()) &&
      tools::writeWebp(kTool, assets / "gvg/minimapa.webp", *warMap()) &&
      tools::writeWebp(kTool, world / "game-assets/hud-reference/wifi.webp", *wifi()) &&
      tools::writeWebp(kTool, world / "game-assets/hud-cartoon/pvp-cancel.webp",
                       *hudButton(0xFF8A1A1Au, kCream, kCross)) &&
      tools::writeWebp(kTool, world / "game-assets/hud-actions/loot-collect.webp",
                       *hudButton(0xFF3E1F32u, kGold, kDiamond)) &&
      tools::writeWebp(kTool, world / "game-assets/class-attack-weapons/deus.webp", *godWeapon()) &&
      tools::writeWebp(kTool, world / "game-assets/reference-ui-v3/icon-coins-light.webp",
                       *coins()) &&
      tools::writeWebp(kTool, world / "game-assets/items/prismatic-core.webp", *prismaticCore());
  art = art && tools::writeWebp(kTool, world / "game-assets/reference-ui-v3/hud-btn-bag.webp",
                                *hudBackpack(0xFF3E1F32u, kCream));
  for (const HudButtonArt& b : kHudButtons) {
    art = art && tools::writeWebp(kTool,
                                  world / "game-assets/reference-ui-v3" /
                                      (std::string("hud-btn-") + b.name + ".webp"),
                                  *hudButton(b.disc, b.emblem, *b.shape));
  }
  art = art && tools::writeOverlayArt(kTool, assets, world) &&
        tools::writeItemStatArt(kTool, world) && tools::writeMenuArt(kTool, assets, world);
  return art ? 0 : 1;
}
