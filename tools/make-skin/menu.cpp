/*
 * Draws eight pictures in code and saves them: six as WebP under the content folder's game-assets
 * and two as PNG under the assets folder. Each picture function starts from its own clear bitmap
 * and paints back to front with the shape helpers, so a later shape covers an earlier one and the
 * order of the calls is part of the drawing. The pictures share only constants and helpers, so one
 * can change without touching the others. The public function at the end draws and writes them one
 * after another and reports whether all succeeded.
 */
#include "tools/make-skin/menu.h"

#include <cmath>
#include <cstdint>
#include <memory>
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

// 96 x 96, a bold ink-rimmed glyph on a clear ground: the tiles show them
// at 35 HUD units, about 48 px on a 1280 x 720 screen.
constexpr int S = 96;
// Colours are ARGB with the alpha in the top byte, so a value without the leading FF would not
// paint solid. Ink, cream, gold and red repeat the values in make-skin.cpp; a change of palette
// has to be made in both places.
constexpr uint32_t kInk = 0xFF2B1A10u;
constexpr uint32_t kCream = 0xFFFBF3DAu;
constexpr uint32_t kGold = 0xFFF6B73Cu;
constexpr uint32_t kRed = 0xFFE0483Au;
constexpr uint32_t kGreen = 0xFF46A83Cu;
constexpr uint32_t kBlue = 0xFF3C7FD0u;
constexpr uint32_t kLeather = 0xFF9A6132u;
constexpr uint32_t kSteel = 0xFF9AA6B2u;
constexpr uint32_t kViolet = 0xFF7A3FC8u;

using Points = std::vector<std::pair<float, float>>;

std::shared_ptr<droid::Bitmap> blank() {
  auto bitmap = droid::Bitmap::createBitmap(S, S, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(0);
  return bitmap;
}

// The points must not be empty, as the first is read unchecked. The rim is stroked after the fill
// and centred on the outline, so half of it lies outside: a 4-px rim needs 2 px of room before the
// bitmap's edge.
void polygon(droid::Canvas& canvas, const Points& points, uint32_t colour, float rim = 4) {
  droid::Path path;
  path.moveTo(points[0].first, points[0].second);
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].first, points[i].second);
  path.close();
  canvas.drawPath(path, fill(colour));
  canvas.drawPath(path, stroke(kInk, rim));
}

// Takes the four edges, not a width and height: 16, 40, 80, 86 gives a box 64 wide and 46 high.
void box(droid::Canvas& canvas, float l, float t, float r, float b, float radius, uint32_t colour,
         float rim = 4) {
  const droid::RectF rect(l, t, r, b);
  canvas.drawRoundRect(rect, radius, radius, fill(colour));
  canvas.drawRoundRect(rect, radius, radius, stroke(kInk, rim));
}

void disc(droid::Canvas& canvas, float cx, float cy, float r, uint32_t colour, float rim = 4) {
  canvas.drawCircle(cx, cy, r, fill(colour));
  canvas.drawCircle(cx, cy, r, stroke(kInk, rim));
}

// Ten corners 36 degrees apart, alternating outer and inner radius. The quarter turn taken off
// puts the first at the top, since y grows downwards: star(48, 22, 17, 7) starts at (48, 5).
Points star(float cx, float cy, float outer, float inner) {
  Points points;
  for (int i = 0; i < 10; ++i) {
    const double a = M_PI * i / 5 - M_PI / 2;
    const float r = i % 2 ? inner : outer;
    points.emplace_back(cx + r * static_cast<float>(std::cos(a)),
                        cy + r * static_cast<float>(std::sin(a)));
  }
  return points;
}

// The real-money shop: a red-and-cream awning over a gold coin.
std::shared_ptr<droid::Bitmap> shop() {
  auto bitmap = blank();
  droid::Canvas c(bitmap);
  box(c, 16, 40, 80, 86, 6, kCream);
  polygon(c, {{8, 40}, {16, 14}, {80, 14}, {88, 40}}, kRed);
  // The stripes fan out with the awning's slanted sides: the one from x = 32 ends at 28, the
  // middle one stays at 48 and the one from 64 ends at 68.
  for (float x : {32.0f, 48.0f, 64.0f})
    c.drawLine(x, 16, x + (x - 48) * 0.25f, 39, stroke(kInk, 3));
  disc(c, 48, 64, 15, kGold, 3.5f);
  c.drawCircle(48, 64, 9, stroke(0xFFFFE08Au, 3));
  return bitmap;
}

// The ranking: a podium of three steps with a star over the first.
std::shared_ptr<droid::Bitmap> ranking() {
  auto bitmap = blank();
  droid::Canvas c(bitmap);
  box(c, 8, 56, 34, 88, 3, kSteel);
  box(c, 62, 64, 88, 88, 3, kLeather);
  // The middle step comes last so that its rim lies whole over the edges it shares with its
  // neighbours at x = 34 and 62.
  box(c, 34, 42, 62, 88, 3, kGold);
  polygon(c, star(48, 22, 17, 7), kGold, 3.5f);
  return bitmap;
}

// The hunting contracts: a paper scroll with a green tick.
std::shared_ptr<droid::Bitmap> tasks() {
  auto bitmap = blank();
  droid::Canvas c(bitmap);
  box(c, 20, 10, 76, 86, 6, kCream);
  box(c, 14, 6, 82, 18, 6, kLeather, 3.5f);
  box(c, 14, 78, 82, 90, 6, kLeather, 3.5f);
  for (float y : {30.0f, 42.0f}) c.drawLine(30, y, 66, y, roundStroke(0xFFA4927Au, 4));
  droid::Path tick;
  tick.moveTo(32, 60);
  tick.lineTo(44, 70);
  tick.lineTo(66, 50);
  // The same path twice: 12 px of ink under 6 px of green leaves a 3-px outline on each side.
  c.drawPath(tick, roundStroke(kInk, 12));
  c.drawPath(tick, roundStroke(kGreen, 6));
  return bitmap;
}

// The season pass: a violet ticket with a gold star.
std::shared_ptr<droid::Bitmap> pass() {
  auto bitmap = blank();
  droid::Canvas c(bitmap);
  polygon(c,
          {{8, 24},
           {88, 24},
           {88, 40},
           {80, 48},
           {88, 56},
           {88, 72},
           {8, 72},
           {8, 56},
           {16, 48},
           {8, 40}},
          kViolet);
  // The tear line: five 4-px dashes, starting at y = 30, 38, 46, 54 and 62.
  for (float y = 30; y < 70; y += 8) c.drawLine(66, y, 66, y + 4, stroke(kCream, 3));
  polygon(c, star(38, 48, 17, 7), kGold, 3.5f);
  return bitmap;
}

// The inventory: a leather backpack with a flap and a buckle.
std::shared_ptr<droid::Bitmap> backpack() {
  auto bitmap = blank();
  droid::Canvas c(bitmap);
  c.drawArc(droid::RectF(34, 6, 62, 34), 180, 180, false, stroke(kInk, 9));
  c.drawArc(droid::RectF(34, 6, 62, 34), 180, 180, false, stroke(kLeather, 4));
  box(c, 16, 22, 80, 90, 14, kLeather);
  // The flap repeats the body's left, top and right edges and its radius, so their rims coincide
  // and only the flap's lower edge adds a line.
  box(c, 16, 22, 80, 52, 14, 0xFFB8773Eu);
  box(c, 26, 62, 70, 84, 5, 0xFF7E4C24u, 3);
  box(c, 42, 44, 54, 58, 2, kGold, 3);
  return bitmap;
}

// The settings: a steel cog with eight teeth.
std::shared_ptr<droid::Bitmap> settings() {
  auto bitmap = blank();
  droid::Canvas c(bitmap);
  Points teeth;
  for (int i = 0; i < 32; ++i) {
    const double a = M_PI * 2 * (i + 0.5) / 32;
    // Corners go in pairs, two at 42 then two at 30, so four make a tooth and a gap, and 32 make
    // eight teeth. The count must stay a multiple of four, or the pattern breaks where the outline
    // closes.
    const float r = (i / 2) % 2 ? 30.0f : 42.0f;
    teeth.emplace_back(48 + r * static_cast<float>(std::cos(a)),
                       48 + r * static_cast<float>(std::sin(a)));
  }
  polygon(c, teeth, kSteel);
  disc(c, 48, 48, 13, kCream);
  return bitmap;
}

// The market: a blue stall with crossed scales' pans.
std::shared_ptr<droid::Bitmap> market() {
  auto bitmap = blank();
  droid::Canvas c(bitmap);
  c.drawLine(48, 14, 48, 82, roundStroke(kInk, 6));
  c.drawLine(16, 30, 80, 30, roundStroke(kInk, 6));
  // Each pan hangs from its apex, which sits exactly on an end of the beam at (16, 30) or (80,
  // 30); move them together.
  polygon(c, {{6, 54}, {26, 54}, {16, 30}}, kGold, 3);
  polygon(c, {{70, 54}, {90, 54}, {80, 30}}, kGold, 3);
  box(c, 28, 80, 68, 90, 3, kBlue, 3);
  disc(c, 48, 14, 6, kGold, 3);
  return bitmap;
}

// The wallet: a green purse with a gold clasp.
std::shared_ptr<droid::Bitmap> wallet() {
  auto bitmap = blank();
  droid::Canvas c(bitmap);
  box(c, 8, 26, 88, 84, 12, kGreen);
  box(c, 56, 42, 92, 68, 8, 0xFF2F7A28u, 3.5f);
  disc(c, 70, 55, 6, kGold, 3);
  c.drawLine(18, 36, 50, 36, roundStroke(0xFF7FD472u, 4));
  return bitmap;
}

bool writePng(const char* tool, const std::filesystem::path& target, const droid::Bitmap& bitmap) {
  std::vector<uint8_t> bytes;
  if (!bitmap.compressToBytes(droid::Bitmap::PNG, 100, bytes)) return false;
  return writeBytes(tool, target, bytes.data(), bytes.size());
}

}  // namespace

// The chain stops at the first failure: later pictures are neither drawn nor written, while files
// already written stay.
bool writeMenuArt(const char* tool, const std::filesystem::path& assets,
                  const std::filesystem::path& content) {
  const auto art = content / "game-assets";
  return writeWebp(tool, art / "menu/shop.webp", *shop()) &&
         writeWebp(tool, art / "menu/ranking.webp", *ranking()) &&
         writeWebp(tool, art / "menu/tasks.webp", *tasks()) &&
         writeWebp(tool, art / "menu/pass.webp", *pass()) &&
         writeWebp(tool, art / "progression/backpack-v1.webp", *backpack()) &&
         writeWebp(tool, art / "hud-reference/board-nav-settings.webp", *settings()) &&
         writePng(tool, assets / "plunder/market.png", *market()) &&
         writePng(tool, assets / "plunder/wallet.png", *wallet());
}

}  // namespace tools
