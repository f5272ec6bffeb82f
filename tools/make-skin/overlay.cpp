/*
 * Draws the boss bar, status icon and sky badge pictures in code and writes them out as PNG and
 * WebP files. Each drawing function starts from a cleared bitmap, paints it through a canvas from
 * back to front and returns it by shared pointer. The order of draw calls is therefore what makes
 * the outlines: a dark shape goes down first and a smaller or thinner coloured one covers its
 * middle. writeOverlayArt is the sole entry point; it pairs the pictures with their target paths
 * and stops at the first failure.
 */
#include "tools/make-skin/overlay.h"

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
#include "droid/graphics/shader.h"
#include "tools/make-skin/paints.h"
#include "tools/tool_output.h"

namespace tools {

namespace {

// Colours are 0xAARRGGBB. The kit pictures in reference.cpp hold their own copies of these two
// values, so a change here does not reach them.
constexpr uint32_t kInk = 0xFF2B1A10u;
constexpr uint32_t kGold = 0xFFF6B73Cu;

// Erasing to 0 makes every pixel fully transparent, so whatever a picture leaves unpainted shows
// the screen behind it.
std::shared_ptr<droid::Bitmap> blank(int w, int h) {
  auto bitmap = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(0);
  return bitmap;
}

// Needs at least one point, as points[0] is read unchecked. The rim is centred on the edge: a rim
// of 3 reaches 1.5 px outside the shape and covers 1.5 px of its fill, so points need that margin
// from the bitmap's border. A rim of 0 draws no outline.
void polygon(droid::Canvas& canvas, const std::vector<std::pair<float, float>>& points,
             uint32_t colour, float rim) {
  droid::Path path;
  path.moveTo(points[0].first, points[0].second);
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].first, points[i].second);
  path.close();
  canvas.drawPath(path, fill(colour));
  if (rim > 0) canvas.drawPath(path, roundStroke(kInk, rim));
}

// --- Boss bar -------------------------------------------------------------------------

// The 400 x 66 frame around the track (45, 26)-(355, 46); the track itself
// stays clear so that the fill below shows through.
std::shared_ptr<droid::Bitmap> bossFrame() {
  auto bitmap = blank(400, 66);
  droid::Canvas canvas(bitmap);
  // The ring lies 4 px outside the track. Its 7 px ink stroke reaches 3.5 px inward, to x 44.5 and
  // y 25.5, and so ends half a pixel before the track at (45, 26). A wider stroke would cover the
  // fill.
  const droid::RectF ring(41, 22, 359, 50);
  canvas.drawRoundRect(ring, 8, 8, roundStroke(kInk, 7));
  canvas.drawRoundRect(ring, 8, 8, roundStroke(kGold, 3.5f));
  // A soft gloss over the upper half of the track.
  canvas.drawRect(47, 28, 353, 32, fill(0x38FFFFFFu));
  // With radius 19 the medallions span x 7 to 45 and 355 to 393, just touching the track's two
  // ends. They come after the ring so that they hide its rounded corners.
  for (float cx : {26.0f, 374.0f}) {
    canvas.drawCircle(cx, 36, 19, fill(kInk));
    canvas.drawCircle(cx, 36, 16, fill(kGold));
    canvas.drawCircle(cx, 36, 12, fill(0xFF5A1010u));
    // A small skull in each medallion.
    canvas.drawCircle(cx, 34, 6.5f, fill(0xFFF3E6CBu));
    canvas.drawRect(cx - 3.5f, 37, cx + 3.5f, 43, fill(0xFFF3E6CBu));
    canvas.drawCircle(cx - 2.5f, 34, 1.8f, fill(kInk));
    canvas.drawCircle(cx + 2.5f, 34, 1.8f, fill(kInk));
  }
  // Studs along the top edge of the ring.
  for (float x = 80; x <= 320; x += 60) canvas.drawCircle(x, 22, 3, fill(kGold));
  return bitmap;
}

// The fill's texture, stretched over the track: light stripes over a clear
// ground, brighter along the top.
std::shared_ptr<droid::Bitmap> bossFill() {
  // The same size as the track: 355 - 45 = 310 by 46 - 26 = 20.
  auto bitmap = blank(310, 20);
  droid::Canvas canvas(bitmap);
  canvas.drawRect(0, 0, 310, 6, fill(0x40FFD27Au));
  canvas.drawRect(0, 16, 310, 20, fill(0x50400A00u));
  // Each stripe leans 10 px to the right over the height and is 6 px wide, repeating every 16 px.
  // Starting left of the bitmap lets a cut stripe fill the left edge: the one at x = -4 runs from
  // -4..2 at the bottom to 6..12 at the top.
  for (float x = -20; x < 320; x += 16) {
    polygon(canvas, {{x, 20}, {x + 6, 20}, {x + 16, 0}, {x + 10, 0}}, 0x26FFE0A0u, 0);
  }
  return bitmap;
}

// --- Status icons ---------------------------------------------------------------------

constexpr int S = 48;

std::shared_ptr<droid::Bitmap> protectionZone() {
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  polygon(canvas, {{24, 3}, {43, 10}, {40, 30}, {24, 45}, {8, 30}, {5, 10}}, 0xFF3FAE4Au, 3);
  polygon(canvas, {{24, 12}, {34, 16}, {32, 28}, {24, 36}, {16, 28}, {14, 16}}, 0xFFB8F0A8u, 0);
  return bitmap;
}

std::shared_ptr<droid::Bitmap> battle() {
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  // The second pass mirrors the first sword about x = 24: 8 becomes 40 and 38 becomes 10. It is
  // painted whole over the first, so its ink edge separates the blades where they cross.
  for (int side = 0; side < 2; ++side) {
    const float m = side == 0 ? 1.0f : -1.0f;
    auto x = [m](float v) { return 24 + m * (v - 24); };
    canvas.drawLine(x(8), 8, x(38), 38, roundStroke(kInk, 8));
    canvas.drawLine(x(8), 8, x(38), 38, roundStroke(0xFFE8E4DCu, 4));
    canvas.drawLine(x(30), 40, x(40), 30, roundStroke(kInk, 6));
    canvas.drawLine(x(30), 40, x(40), 30, roundStroke(0xFFD0942Au, 3));
  }
  return bitmap;
}

std::shared_ptr<droid::Bitmap> pk() {
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  canvas.drawCircle(24, 24, 20, fill(kInk));
  canvas.drawCircle(24, 24, 17, fill(0xFFD8263Au));
  canvas.drawLine(15, 15, 33, 33, roundStroke(0xFFFFF1D0u, 5));
  canvas.drawLine(33, 15, 15, 33, roundStroke(0xFFFFF1D0u, 5));
  return bitmap;
}

std::shared_ptr<droid::Bitmap> skull(uint32_t bone) {
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  // Both ink shapes go down before either bone shape; otherwise the jaw's ink would cut a dark
  // line across the face.
  canvas.drawCircle(24, 20, 17, fill(kInk));
  canvas.drawRoundRect(droid::RectF(12, 26, 36, 45), 5, 5, fill(kInk));
  canvas.drawCircle(24, 20, 14, fill(bone));
  canvas.drawRoundRect(droid::RectF(15, 27, 33, 42), 4, 4, fill(bone));
  canvas.drawCircle(18, 21, 4.5f, fill(kInk));
  canvas.drawCircle(30, 21, 4.5f, fill(kInk));
  for (float x : {19.0f, 24.0f, 29.0f}) canvas.drawLine(x, 35, x, 42, roundStroke(kInk, 2));
  return bitmap;
}

std::shared_ptr<droid::Bitmap> hungry() {
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  // An empty bowl with a spoon.
  canvas.drawLine(30, 6, 22, 26, roundStroke(kInk, 6));
  canvas.drawLine(30, 6, 22, 26, roundStroke(0xFFD9D4CCu, 3));
  // Painted after the spoon, so the bowl's rim and side hide the spoon's lower end.
  polygon(canvas, {{4, 24}, {44, 24}, {38, 38}, {30, 43}, {18, 43}, {10, 38}}, 0xFFB06A2Eu, 3);
  canvas.drawRect(8, 24, 40, 28, fill(0xFF6B3A16u));
  return bitmap;
}

std::shared_ptr<droid::Bitmap> haste() {
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  // The first chevron's tip is at 6 + 24 = 30 and the second's notch at 20 + 14 = 34, which leaves
  // a narrow gap once both rims are drawn.
  for (float x : {6.0f, 20.0f}) {
    polygon(canvas, {{x, 8}, {x + 10, 8}, {x + 24, 24}, {x + 10, 40}, {x, 40}, {x + 14, 24}},
            0xFF56D36Eu, 2.5f);
  }
  return bitmap;
}

std::shared_ptr<droid::Bitmap> magicShield() {
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  canvas.drawCircle(24, 24, 21, fill(kInk));
  canvas.drawCircle(24, 24, 18, fill(0xFF2B63D9u));
  canvas.drawCircle(24, 24, 12, roundStroke(0xFF9FD4FFu, 3));
  // A four-pointed star, with tips and inner corners alternating. Its side tips reach 11 px from
  // the centre, slightly over the ring's inner edge at 10.5, so it is drawn last.
  polygon(canvas, {{24, 14}, {27, 22}, {35, 24}, {27, 26}, {24, 34}, {21, 26}, {13, 24}, {21, 22}},
          0xFFE8F6FFu, 0);
  return bitmap;
}

// --- Sky badges -----------------------------------------------------------------------

std::shared_ptr<droid::Bitmap> sun(uint32_t sky, uint32_t disc, bool hills) {
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  canvas.drawCircle(24, 24, 23, fill(kInk));
  canvas.drawCircle(24, 24, 21, fill(sky));
  // Eight rays, 45 degrees apart, around the disc's centre (24, 22). They start at radius 11, and
  // their round ends reach back to 9.5, leaving 1.5 px of sky around the disc of radius 8.
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f / 4;
    canvas.drawLine(24 + 11 * std::cos(a), 22 + 11 * std::sin(a), 24 + 16 * std::cos(a),
                    22 + 16 * std::sin(a), roundStroke(disc, 3));
  }
  canvas.drawCircle(24, 22, 8, fill(disc));
  if (hills) {
    // The hills are larger than the badge, so they are clipped to the sky circle to keep the ink
    // rim whole. Drawn after the rays, they cover the low ones; restore then lifts the clip.
    canvas.save();
    droid::Path clip;
    clip.addCircle(24, 24, 21, droid::Path::CW);
    canvas.clipPath(clip);
    canvas.drawCircle(12, 48, 16, fill(0xFF3F8F3Au));
    canvas.drawCircle(38, 50, 17, fill(0xFF2F7A30u));
    canvas.restore();
  }
  return bitmap;
}

std::shared_ptr<droid::Bitmap> moon() {
  auto bitmap = blank(S, S);
  droid::Canvas canvas(bitmap);
  canvas.drawCircle(24, 24, 23, fill(kInk));
  canvas.drawCircle(24, 24, 21, fill(0xFF1B2556u));
  canvas.drawCircle(22, 24, 12, fill(0xFFE9ECFFu));
  // This disc cuts the crescent by painting over the moon, so its colour must equal the sky's
  // above. The stars follow it so that it cannot cover them.
  canvas.drawCircle(28, 20, 10, fill(0xFF1B2556u));
  for (const auto& [x, y] : std::vector<std::pair<float, float>>{{34, 32}, {12, 14}, {30, 10}}) {
    canvas.drawCircle(x, y, 1.5f, fill(0xFFFFF6C8u));
  }
  return bitmap;
}

}  // namespace

// Returns true only if every picture was encoded and written. After a failure the remaining
// pictures are neither drawn nor written, but files already written stay, so a false result can
// leave a mixed set.
bool writeOverlayArt(const char* tool, const std::filesystem::path& assets,
                     const std::filesystem::path& content) {
  const auto icons = content / "game-assets/status-icons";
  const auto sky = content / "game-assets/hud-sky";
  const auto kit = content / "game-assets/reference-ui-v3";
  auto png = [tool](const std::filesystem::path& target, const droid::Bitmap& bitmap) {
    std::vector<uint8_t> bytes;
    return bitmap.compressToBytes(droid::Bitmap::PNG, 100, bytes) &&
           writeBytes(tool, target, bytes.data(), bytes.size());
  };
  // The whole chain is one expression, so the temporary bitmaps all stay alive until it ends.
  return png(assets / "orvek-cues/bossbar_progress.png", *bossFrame()) &&
         png(assets / "orvek-cues/bossbar_bar_background.png", *bossFill()) &&
         writeWebp(tool, icons / "protection-zone.webp", *protectionZone()) &&
         writeWebp(tool, icons / "battle.webp", *battle()) &&
         writeWebp(tool, icons / "pk.webp", *pk()) &&
         writeWebp(tool, icons / "skull-white.webp", *skull(0xFFF4F1EAu)) &&
         writeWebp(tool, icons / "skull-red.webp", *skull(0xFFE0483Au)) &&
         writeWebp(tool, icons / "skull-black.webp", *skull(0xFF4A4550u)) &&
         writeWebp(tool, icons / "skull-yellow.webp", *skull(0xFFF2D03Cu)) &&
         writeWebp(tool, icons / "hungry.webp", *hungry()) &&
         writeWebp(tool, icons / "haste.webp", *haste()) &&
         writeWebp(tool, icons / "magic-shield.webp", *magicShield()) &&
         writeWebp(tool, sky / "moon-night.webp", *moon()) &&
         writeWebp(tool, sky / "sun-afternoon.webp", *sun(0xFFE98B4Au, 0xFFFFD24Au, false)) &&
         writeWebp(tool, kit / "hud-map-sun.webp", *sun(0xFF6FB8F0u, 0xFFFFE066u, false)) &&
         writeWebp(tool, kit / "hud-map-sun-landscape.webp", *sun(0xFF6FB8F0u, 0xFFFFE066u, true));
}

}  // namespace tools
