#include "tools/make-skin/reference.h"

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

constexpr uint32_t kInk = 0xFF2B1A10u;
constexpr uint32_t kCream = 0xFFFBF3DAu;
constexpr uint32_t kGold = 0xFFF6B73Cu;
constexpr uint32_t kRed = 0xFFE0483Au;

std::shared_ptr<droid::Bitmap> blank(int w, int h) {
  auto bitmap = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(0);
  return bitmap;
}

void rounded(droid::Canvas& canvas, float l, float t, float r, float b, float radius,
             uint32_t colour) {
  canvas.drawRoundRect(droid::RectF(l, t, r, b), radius, radius, fill(colour));
}

// A window plate: a wooden rim around a cream page with a red header band
// where the title sits. It is drawn stretched over the whole window.
std::shared_ptr<droid::Bitmap> plate(int w, int h, float header) {
  auto bitmap = blank(w, h);
  droid::Canvas canvas(bitmap);
  const float W = static_cast<float>(w), H = static_cast<float>(h);
  rounded(canvas, 0, 0, W, H, 30, kInk);
  rounded(canvas, 4, 4, W - 4, H - 4, 26, 0xFF9A602Eu);
  rounded(canvas, 9, 9, W - 9, H - 9, 21, 0xFFB9793Bu);
  rounded(canvas, 15, 15, W - 15, H - 15, 16, kInk);
  rounded(canvas, 18, 18, W - 18, H - 18, 13, kCream);
  // The header band and its shade.
  canvas.drawRect(18, 18 + header - 6, W - 18, 18 + header, fill(0xFFC23A2Cu));
  rounded(canvas, 18, 18, W - 18, 18 + header - 6, 13, kRed);
  canvas.drawRect(18, 18 + header, W - 18, 18 + header + 3, fill(kInk));
  // A soft inner page.
  rounded(canvas, 30, 30 + header, W - 30, H - 30, 10, 0xFFF4E6C2u);
  // The close button painted where every variant's "close" box lies.
  const float cx = W - 37, cy = 34;
  canvas.drawCircle(cx, cy, 15, fill(kInk));
  canvas.drawCircle(cx, cy, 12, fill(0xFFFF7A62u));
  canvas.drawCircle(cx, cy + 1.5f, 10.5f, fill(0xFFA92B1Cu));
  canvas.drawCircle(cx, cy - 0.5f, 10, fill(kRed));
  canvas.drawLine(cx - 5, cy - 5, cx + 5, cy + 5, roundStroke(kCream, 3.5f));
  canvas.drawLine(cx + 5, cy - 5, cx - 5, cy + 5, roundStroke(kCream, 3.5f));
  return bitmap;
}

// The frame of an item's picture: the plate's wooden rim around a cream
// well, with no header band and no close button (it is no window).
std::shared_ptr<droid::Bitmap> itemFrame(int w, int h) {
  auto bitmap = blank(w, h);
  droid::Canvas canvas(bitmap);
  const float W = static_cast<float>(w), H = static_cast<float>(h);
  rounded(canvas, 0, 0, W, H, 30, kInk);
  rounded(canvas, 4, 4, W - 4, H - 4, 26, 0xFF9A602Eu);
  rounded(canvas, 9, 9, W - 9, H - 9, 21, 0xFFB9793Bu);
  rounded(canvas, 15, 15, W - 15, H - 15, 16, kInk);
  rounded(canvas, 18, 18, W - 18, H - 18, 13, kCream);
  rounded(canvas, 26, 26, W - 26, H - 26, 10, 0xFFF4E6C2u);
  return bitmap;
}

// A pill-shaped tab whose two 30-px caps keep their shape when the middle
// stretches.
std::shared_ptr<droid::Bitmap> tab(uint32_t face, uint32_t light, uint32_t shade) {
  constexpr int kW = 120, kH = 60;
  auto bitmap = blank(kW, kH);
  droid::Canvas canvas(bitmap);
  rounded(canvas, 0, 0, kW, kH, 28, kInk);
  rounded(canvas, 4, 4, kW - 4, kH - 4, 24, shade);
  rounded(canvas, 4, 4, kW - 4, kH - 10, 24, face);
  canvas.drawRect(30, 10, kW - 30, 18, fill(light));
  return bitmap;
}

std::shared_ptr<droid::Bitmap> checkboxOff() {
  auto bitmap = blank(40, 40);
  droid::Canvas canvas(bitmap);
  rounded(canvas, 0, 0, 40, 40, 9, kInk);
  rounded(canvas, 4, 4, 36, 36, 6, 0xFFFFFBEFu);
  return bitmap;
}

// The ticked box is larger: the tick overflows the box up and to the right.
std::shared_ptr<droid::Bitmap> checkboxOn() {
  auto bitmap = blank(50, 46);
  droid::Canvas canvas(bitmap);
  rounded(canvas, 0, 6, 40, 46, 9, kInk);
  rounded(canvas, 4, 10, 36, 42, 6, 0xFFFFFBEFu);
  droid::Path tick;
  tick.moveTo(9, 26);
  tick.lineTo(19, 36);
  tick.lineTo(44, 6);
  canvas.drawPath(tick, roundStroke(kInk, 10));
  canvas.drawPath(tick, roundStroke(0xFF46A83Cu, 5));
  return bitmap;
}

std::shared_ptr<droid::Bitmap> coin(uint32_t face, uint32_t rim) {
  auto bitmap = blank(32, 32);
  droid::Canvas canvas(bitmap);
  canvas.drawCircle(16, 16, 15.5f, fill(kInk));
  canvas.drawCircle(16, 16, 13, fill(rim));
  canvas.drawCircle(16, 16, 10, fill(face));
  canvas.drawCircle(12, 12, 3, fill(0x80FFFFFFu));
  return bitmap;
}

// A list row: a light cream bar with an ink rim and a soft lower shade;
// its 30-px caps keep their shape when the middle stretches.
std::shared_ptr<droid::Bitmap> row() {
  constexpr int kW = 240, kH = 112;
  auto bitmap = blank(kW, kH);
  droid::Canvas canvas(bitmap);
  rounded(canvas, 0, 0, kW, kH, 22, kInk);
  rounded(canvas, 3, 3, kW - 3, kH - 3, 19, 0xFFD9B98Au);
  rounded(canvas, 3, 3, kW - 3, kH - 9, 19, 0xFFFFF7E2u);
  canvas.drawRect(30, 10, kW - 30, 14, fill(0xFFFFFFFFu));
  return bitmap;
}

// The loot window's plate at half its design size: the common plate with
// the buttons painted where the layout puts the collect and details boxes
// ({x1, y1, x2, y2, gold} in design pixels).
std::shared_ptr<droid::Bitmap> lootPlate(int w, int h,
                                         const std::vector<std::vector<int>>& buttons) {
  auto bitmap = plate(w / 2, h / 2, 36);
  droid::Canvas canvas(bitmap);
  for (const std::vector<int>& b : buttons) {
    const float l = b[0] / 2.0f, t = b[1] / 2.0f, r = b[2] / 2.0f, bottom = b[3] / 2.0f;
    const uint32_t face = b[4] ? kGold : 0xFF8E5BD0u;
    const uint32_t shade = b[4] ? 0xFFC98A22u : 0xFF5E3596u;
    rounded(canvas, l, t, r, bottom, 10, kInk);
    rounded(canvas, l + 2, t + 2, r - 2, bottom - 2, 8, shade);
    rounded(canvas, l + 2, t + 2, r - 2, bottom - 5, 8, face);
  }
  return bitmap;
}

// The depot's detail plate at half its design size: the common plate with
// the faces of the panel's controls painted where the layout puts them: the
// minus and plus keys around the amount's white well, and the gold face of
// the take or store button. (px, py) is the panel's top-left corner in
// design pixels (see depotDetail); without a panel, the list's plate of the
// same size, so that the window keeps its size and rim when the panel opens.
std::shared_ptr<droid::Bitmap> depotPlate(int w, int h, int px = -1, int py = -1) {
  auto bitmap = plate(w / 2, h / 2, 36);
  if (px < 0) return bitmap;
  droid::Canvas canvas(bitmap);
  const auto at = [&](int l, int t, int r, int b) {
    return droid::RectF((px + l) / 2.0f, (py + t) / 2.0f, (px + r) / 2.0f, (py + b) / 2.0f);
  };
  const auto face = [&](const droid::RectF& r, uint32_t colour, uint32_t shade) {
    rounded(canvas, r.left, r.top, r.right, r.bottom, 7, kInk);
    rounded(canvas, r.left + 1.5f, r.top + 1.5f, r.right - 1.5f, r.bottom - 1.5f, 5.5f, shade);
    rounded(canvas, r.left + 1.5f, r.top + 1.5f, r.right - 1.5f, r.bottom - 3.5f, 5.5f, colour);
  };
  // The amount's well, then the two keys with their signs.
  const droid::RectF well = at(46, 248, 126, 288);
  rounded(canvas, well.left, well.top, well.right, well.bottom, 7, kInk);
  rounded(canvas, well.left + 1.5f, well.top + 1.5f, well.right - 1.5f, well.bottom - 1.5f, 5.5f,
          0xFFFFFBEFu);
  for (const droid::RectF& key : {at(0, 248, 40, 288), at(132, 248, 172, 288)}) {
    face(key, kGold, 0xFFC98A22u);
  }
  const float cy = (py + 268) / 2.0f;
  canvas.drawLine((px + 12) / 2.0f, cy, (px + 28) / 2.0f, cy, roundStroke(kInk, 2.5f));
  canvas.drawLine((px + 144) / 2.0f, cy, (px + 160) / 2.0f, cy, roundStroke(kInk, 2.5f));
  canvas.drawLine((px + 152) / 2.0f, cy - 4, (px + 152) / 2.0f, cy + 4, roundStroke(kInk, 2.5f));
  // The take or store button.
  face(at(100, 294, 300, 334), kGold, 0xFFC98A22u);
  return bitmap;
}

// A rarity pill: a rounded face with an ink rim and a light band; its 11-px
// caps keep their shape when the middle stretches.
std::shared_ptr<droid::Bitmap> pill(uint32_t face, uint32_t light) {
  constexpr int kW = 60, kH = 24;
  auto bitmap = blank(kW, kH);
  droid::Canvas canvas(bitmap);
  rounded(canvas, 0, 0, kW, kH, 11, kInk);
  rounded(canvas, 2, 2, kW - 2, kH - 2, 9, face);
  canvas.drawRect(11, 5, kW - 11, 8, fill(light));
  return bitmap;
}

// An outlined pill: an ink rim around a pale face, for a state that is not
// reached yet; its 11-px caps keep their shape.
std::shared_ptr<droid::Bitmap> pillOutline() {
  constexpr int kW = 60, kH = 24;
  auto bitmap = blank(kW, kH);
  droid::Canvas canvas(bitmap);
  rounded(canvas, 0, 0, kW, kH, 11, kInk);
  rounded(canvas, 2, 2, kW - 2, kH - 2, 9, 0xFFFFF7E2u);
  return bitmap;
}

// An empty item cell: a square well with an ink rim and a shaded floor.
std::shared_ptr<droid::Bitmap> slot() {
  constexpr int kS = 96;
  auto bitmap = blank(kS, kS);
  droid::Canvas canvas(bitmap);
  rounded(canvas, 0, 0, kS, kS, 16, kInk);
  rounded(canvas, 3, 3, kS - 3, kS - 3, 13, 0xFFC9A877u);
  rounded(canvas, 6, 6, kS - 6, kS - 6, 11, 0xFFEBD7AEu);
  return bitmap;
}

// A loot list row: a long cream bar with an ink rim, drawn at its natural
// size.
std::shared_ptr<droid::Bitmap> lootSlot() {
  constexpr int kW = 480, kH = 72;
  auto bitmap = blank(kW, kH);
  droid::Canvas canvas(bitmap);
  rounded(canvas, 0, 0, kW, kH, 16, kInk);
  rounded(canvas, 3, 3, kW - 3, kH - 3, 13, 0xFFD9B98Au);
  rounded(canvas, 3, 3, kW - 3, kH - 7, 13, 0xFFFFF7E2u);
  return bitmap;
}

// A depot cell of 133 x 133 units: a cream well in an ink rim; the
// selected one sits in a gold ring 6 units wider on every side.
std::shared_ptr<droid::Bitmap> depotSlot(bool selected) {
  const int m = selected ? 6 : 0;
  const int k = 133 + 2 * m;
  auto bitmap = blank(k, k);
  droid::Canvas canvas(bitmap);
  const float K = static_cast<float>(k);
  if (selected) rounded(canvas, 0, 0, K, K, 26, kGold);
  const float M = static_cast<float>(m);
  rounded(canvas, M, M, K - M, K - M, 22, kInk);
  rounded(canvas, M + 5, M + 5, K - M - 5, K - M - 5, 18, 0xFFD9B98Au);
  rounded(canvas, M + 5, M + 5, K - M - 5, K - M - 11, 18, 0xFFFFF7E2u);
  return bitmap;
}

// The depot tab's chest: a wooden box with a gold lock under a round lid.
std::shared_ptr<droid::Bitmap> chest() {
  constexpr int kW = 64, kH = 64;
  auto bitmap = blank(kW, kH);
  droid::Canvas canvas(bitmap);
  rounded(canvas, 4, 10, 60, 58, 10, kInk);
  rounded(canvas, 8, 14, 56, 30, 8, 0xFFB9793Bu);
  rounded(canvas, 8, 32, 56, 54, 6, 0xFF9A602Eu);
  canvas.drawRect(8, 29, 56, 33, fill(kInk));
  rounded(canvas, 26, 24, 38, 40, 3, kInk);
  rounded(canvas, 28, 26, 36, 38, 2, kGold);
  return bitmap;
}

// The quantity field of a stack: a white well between a minus and a plus
// cap, stretched over the spinner's rectangle.
std::shared_ptr<droid::Bitmap> spinner() {
  constexpr int kW = 116, kH = 44;
  auto bitmap = blank(kW, kH);
  droid::Canvas canvas(bitmap);
  rounded(canvas, 0, 0, kW, kH, 12, kInk);
  rounded(canvas, 3, 3, kW - 3, kH - 3, 9, kGold);
  canvas.drawRect(36, 3, kW - 36, kH - 3, fill(0xFFFFFBEFu));
  canvas.drawLine(10, 22, 26, 22, roundStroke(kInk, 4));
  canvas.drawLine(kW - 26, 22, kW - 10, 22, roundStroke(kInk, 4));
  canvas.drawLine(kW - 18, 14, kW - 18, 30, roundStroke(kInk, 4));
  return bitmap;
}

// A round page button with an arrow pointing left (or right).
std::shared_ptr<droid::Bitmap> pagerArrow(bool next) {
  constexpr int kSide = 48;
  auto bitmap = blank(kSide, kSide);
  droid::Canvas canvas(bitmap);
  canvas.drawCircle(24, 24, 23, fill(kInk));
  canvas.drawCircle(24, 24, 19, fill(0xFF8E5BD0u));
  droid::Path arrow;
  const float d = next ? 1.0f : -1.0f;
  arrow.moveTo(24 - 6 * d, 14);
  arrow.lineTo(24 + 6 * d, 24);
  arrow.lineTo(24 - 6 * d, 34);
  canvas.drawPath(arrow, roundStroke(kCream, 5));
  return bitmap;
}

// A strip of square cells for the boards' art tests: each cell a different
// colour with a ring, so a wrongly cut cell shows.
std::shared_ptr<droid::Bitmap> cells() {
  constexpr int kSide = 48;
  const std::vector<uint32_t> colours = {0xFFE0483Au, 0xFF46A83Cu, 0xFF2E5296u, 0xFFF6B73Cu};
  auto bitmap = blank(kSide * static_cast<int>(colours.size()), kSide);
  droid::Canvas canvas(bitmap);
  for (size_t i = 0; i < colours.size(); ++i) {
    const float x = static_cast<float>(i * kSide);
    rounded(canvas, x + 2, 2, x + kSide - 2, kSide - 2, 10, kInk);
    rounded(canvas, x + 5, 5, x + kSide - 5, kSide - 5, 7, colours[i]);
    canvas.drawCircle(x + kSide / 2.0f, kSide / 2.0f, 8 + 2.0f * static_cast<float>(i),
                      roundStroke(kCream, 3));
  }
  return bitmap;
}

// The merchant shop's category pictures, one 64-px square each by the
// position of the category: all, weapons, armour, helmets, boots, gloves,
// rings, amulets, (unused), consumables, other.
// Six round badges of 64 x 64, each with its own face colour and a simple
// mark: the ranking's categories (general, level, experience, player
// kills, guilds, weekly) or the six classes.
std::shared_ptr<droid::Bitmap> badges(const std::vector<uint32_t>& faces, bool classes) {
  constexpr int kSide = 64;
  auto bitmap = blank(kSide * 6, kSide);
  droid::Canvas canvas(bitmap);
  for (int i = 0; i < 6; ++i) {
    const float cx = static_cast<float>(i * kSide) + kSide / 2.0f;
    const float cy = kSide / 2.0f;
    canvas.drawCircle(cx, cy, 27, fill(kInk));
    canvas.drawCircle(cx, cy, 23, fill(faces[static_cast<size_t>(i)]));
    // The mark: i + 1 bars for the categories, a ring and i dots for the
    // classes, so that every cell reads apart at a glance.
    if (!classes) {
      for (int k = 0; k <= i; ++k) {
        const float x = cx - 3.0f * static_cast<float>(i) + 6.0f * static_cast<float>(k);
        canvas.drawLine(x, cy - 10, x, cy + 10, roundStroke(kInk, 3));
      }
    } else {
      canvas.drawCircle(cx, cy, 11, fill(kCream));
      canvas.drawCircle(cx, cy, 11, roundStroke(kInk, 3));
      for (int k = 0; k < i; ++k) {
        const float x = cx - 2.5f * static_cast<float>(i - 1) + 5.0f * static_cast<float>(k);
        canvas.drawCircle(x, cy, 2, fill(kInk));
      }
    }
  }
  return bitmap;
}

std::shared_ptr<droid::Bitmap> shopCategories() {
  constexpr int kSide = 64;
  constexpr int kCount = 11;
  auto bitmap = blank(kSide * kCount, kSide);
  droid::Canvas canvas(bitmap);
  const uint32_t steel = 0xFFB8C2D0u;
  const uint32_t leather = 0xFFA8683Au;
  const uint32_t green = 0xFF46A83Cu;
  const uint32_t blue = 0xFF2E5296u;
  for (int i = 0; i < kCount; ++i) {
    if (i == 8) continue;
    const float x = static_cast<float>(i * kSide);
    const float cx = x + kSide / 2.0f;
    const float cy = kSide / 2.0f;
    auto shape = [&](const droid::Path& path, uint32_t colour) {
      canvas.drawPath(path, fill(colour));
      canvas.drawPath(path, roundStroke(kInk, 3));
    };
    droid::Path p;
    switch (i) {
      case 0:  // four small squares
        for (int k = 0; k < 4; ++k) {
          const float l = cx - 17 + static_cast<float>(k % 2) * 19;
          const float t = cy - 17 + static_cast<float>(k / 2) * 19;
          rounded(canvas, l, t, l + 15, t + 15, 4, kInk);
          rounded(canvas, l + 2.5f, t + 2.5f, l + 12.5f, t + 12.5f, 2.5f, k % 3 ? kGold : kRed);
        }
        break;
      case 1:  // a sword
        canvas.drawLine(cx - 16, cy + 16, cx + 16, cy - 16, roundStroke(kInk, 10));
        canvas.drawLine(cx - 14, cy + 14, cx + 15, cy - 15, roundStroke(steel, 5));
        canvas.drawLine(cx - 14, cy + 2, cx - 2, cy + 14, roundStroke(kInk, 6));
        canvas.drawLine(cx - 13, cy + 3, cx - 3, cy + 13, roundStroke(kGold, 3));
        break;
      case 2:  // a breastplate
        p.moveTo(cx - 18, cy - 16);
        p.lineTo(cx - 6, cy - 20);
        p.lineTo(cx, cy - 14);
        p.lineTo(cx + 6, cy - 20);
        p.lineTo(cx + 18, cy - 16);
        p.lineTo(cx + 14, cy + 18);
        p.lineTo(cx - 14, cy + 18);
        p.close();
        shape(p, steel);
        break;
      case 3:  // a helmet
        p.moveTo(cx - 18, cy + 12);
        p.cubicTo(cx - 18, cy - 22, cx + 18, cy - 22, cx + 18, cy + 12);
        p.close();
        shape(p, steel);
        canvas.drawLine(cx, cy - 14, cx, cy + 10, roundStroke(kInk, 3));
        break;
      case 4:  // a boot
        p.moveTo(cx - 10, cy - 20);
        p.lineTo(cx + 4, cy - 20);
        p.lineTo(cx + 4, cy + 4);
        p.lineTo(cx + 18, cy + 8);
        p.lineTo(cx + 18, cy + 18);
        p.lineTo(cx - 10, cy + 18);
        p.close();
        shape(p, leather);
        break;
      case 5:  // a glove
        rounded(canvas, cx - 13, cy - 8, cx + 13, cy + 20, 8, kInk);
        rounded(canvas, cx - 10, cy - 5, cx + 10, cy + 17, 6, leather);
        for (int k = 0; k < 3; ++k) {
          const float fx = cx - 8 + static_cast<float>(k) * 8;
          canvas.drawLine(fx, cy - 18, fx, cy - 4, roundStroke(kInk, 8));
          canvas.drawLine(fx, cy - 17, fx, cy - 4, roundStroke(leather, 4));
        }
        break;
      case 6:  // a ring
        canvas.drawCircle(cx, cy + 4, 14, roundStroke(kInk, 9));
        canvas.drawCircle(cx, cy + 4, 14, roundStroke(kGold, 5));
        canvas.drawCircle(cx, cy - 12, 7, fill(kInk));
        canvas.drawCircle(cx, cy - 12, 4.5f, fill(blue));
        break;
      case 7:  // an amulet
        canvas.drawLine(cx - 16, cy - 20, cx, cy + 2, roundStroke(kInk, 3));
        canvas.drawLine(cx + 16, cy - 20, cx, cy + 2, roundStroke(kInk, 3));
        p.moveTo(cx, cy - 2);
        p.lineTo(cx + 11, cy + 10);
        p.lineTo(cx, cy + 22);
        p.lineTo(cx - 11, cy + 10);
        p.close();
        shape(p, green);
        break;
      case 9:  // a potion
        canvas.drawCircle(cx, cy + 7, 15, fill(kInk));
        canvas.drawCircle(cx, cy + 7, 12, fill(kRed));
        rounded(canvas, cx - 6, cy - 20, cx + 6, cy - 4, 2, kInk);
        rounded(canvas, cx - 3, cy - 17, cx + 3, cy - 5, 1, kCream);
        break;
      default:  // a crate
        rounded(canvas, cx - 18, cy - 16, cx + 18, cy + 18, 4, kInk);
        rounded(canvas, cx - 15, cy - 13, cx + 15, cy + 15, 2, leather);
        canvas.drawLine(cx - 15, cy - 13, cx + 15, cy + 15, roundStroke(kInk, 3));
        canvas.drawLine(cx + 15, cy - 13, cx - 15, cy + 15, roundStroke(kInk, 3));
        break;
    }
  }
  return bitmap;
}

// One window kind: a landscape and a portrait variant.
std::string variant(int w, int h, const std::string& plateName) {
  const int titleW = w * 2 / 5;
  const int tx = (w - titleW) / 2;
  return "{\"size\": [" + std::to_string(w) + ", " + std::to_string(h) + "], \"plate\": \"" +
         plateName + "\", \"title\": {\"rect\": [" + std::to_string(tx) + ", 34, " +
         std::to_string(tx + titleW) +
         ", 100], \"size\": 40, \"color\": \"#FFFFFF\", \"align\": \"center\", \"upper\": "
         "true}, \"close\": [" +
         std::to_string(w - 104) + ", 38, " + std::to_string(w - 44) + ", 98]}";
}

std::string kind(const std::string& name, int lw, int lh, int pw, int ph,
                 const std::string& wide = "plate", const std::string& tall = "plate-tall") {
  return "  \"" + name + "\": {\n    \"landscape\": " + variant(lw, lh, wide) +
         ",\n    \"portrait\": " + variant(pw, ph, tall) + "\n  }";
}

// The loot window's members beside its size, plate, title and close box:
// the list of rows on the left; landscape adds a right column with the gold
// block, the details button and the expiry, portrait puts the buttons under
// the list.
std::string lootText(const std::string& rect, int size, int weight, const std::string& align,
                     const std::string& colour = "#2B1A10") {
  return "{\"rect\": " + rect + ", \"size\": " + std::to_string(size) +
         ", \"weight\": " + std::to_string(weight) + ", \"color\": \"" + colour +
         "\", \"align\": \"" + align + "\"}";
}

std::string lootRows(int x, int y, int step) {
  return "\"rows\": {\"perPage\": 5, \"origin\": [" + std::to_string(x) + ", " + std::to_string(y) +
         "], \"step\": " + std::to_string(step) +
         ", \"art\": \"loot-slot\", "
         "\"frame\": {\"rect\": [6, 6, 60, 60], \"art\": \"item-frame\"}, "
         "\"icon\": [12, 12, 48, 48], "
         "\"name\": {\"rect\": [76, 8, 220, 30], \"size\": 18, \"weight\": 700, "
         "\"color\": \"#2B1A10\"}, "
         "\"checkbox\": {\"on\": [428, 10], \"off\": [428, 16]}, "
         "\"pill\": {\"x\": 76, \"y\": 42, \"h\": 22, \"pad\": 10, \"text\": "
         "{\"size\": 13, \"weight\": 700, \"color\": \"#2B1A10\", "
         "\"rareColor\": \"#FFF6D8\"}}, "
         "\"spinner\": {\"rect\": [300, 14, 116, 44], \"art\": \"loot-spinner\", "
         "\"value\": {\"rect\": [336, 14, 44, 44], \"size\": 18, \"weight\": 700, "
         "\"color\": \"#2B1A10\", \"align\": \"center\"}, "
         "\"up\": [380, 14, 36, 44], \"down\": [300, 14, 36, 44]}, "
         "\"money\": {\"rect\": [236, 18, 180, 36], \"size\": 18, \"weight\": 700, "
         "\"color\": \"#2B1A10\"}}";
}

std::string lootVariants() {
  const std::string landscape =
      variant(900, 640, "loot-plate").substr(0, variant(900, 640, "loot-plate").size() - 1) +
      ", \"subtitle\": " + lootText("[40, 112, 560, 142]", 20, 700, "left") +
      ", \"quick\": {\"checkbox\": {\"on\": [600, 104], \"off\": [600, 110], "
      "\"scale\": 0.8}, \"label\": " +
      lootText("[642, 108, 860, 146]", 17, 600, "left") +
      "}, \"collect\": {\"rect\": [600, 486, 860, 532], \"text\": " +
      lootText("[600, 486, 860, 532]", 18, 700, "center") +
      "}, \"all\": {\"rect\": [600, 544, 860, 590], \"text\": " +
      lootText("[600, 544, 860, 590]", 18, 700, "center") + "}, " + lootRows(40, 156, 78) +
      ", \"gold\": {\"checkbox\": {\"on\": [600, 160], \"off\": [600, 166]}, "
      "\"label\": " +
      lootText("[648, 164, 860, 204]", 18, 700, "left") +
      ", \"coins\": ["
      "{\"rect\": [604, 220, 28, 28], \"text\": " +
      lootText("[638, 218, 90, 32]", 18, 700, "left") +
      "}, {\"rect\": [734, 220, 28, 28], \"text\": " +
      lootText("[768, 218, 90, 32]", 18, 700, "left") +
      "}, {\"rect\": [604, 262, 28, 28], \"text\": " +
      lootText("[638, 260, 90, 32]", 18, 700, "left") +
      "}, {\"rect\": [734, 262, 28, 28], \"text\": " +
      lootText("[768, 260, 90, 32]", 18, 700, "left") +
      "}]}, \"details\": {\"rect\": [600, 320, 860, 366], \"text\": " +
      lootText("[600, 320, 860, 366]", 18, 700, "center") +
      "}, \"expiry\": " + lootText("[600, 400, 860, 440]", 16, 600, "center") +
      ", \"pager\": {\"prev\": [40, 560, 88, 608], \"next\": [472, 560, 520, 608]}}";
  const std::string portrait =
      variant(560, 840, "loot-plate-tall")
          .substr(0, variant(560, 840, "loot-plate-tall").size() - 1) +
      ", \"subtitle\": " + lootText("[40, 112, 520, 142]", 20, 700, "left") +
      ", \"quick\": {\"checkbox\": {\"on\": [40, 144], \"off\": [40, 150], "
      "\"scale\": 0.8}, \"label\": " +
      lootText("[82, 148, 520, 186]", 17, 600, "left") + "}, " + lootRows(40, 196, 84) +
      ", \"expiry\": " + lootText("[40, 620, 520, 652]", 16, 600, "center") +
      ", \"pager\": {\"prev\": [40, 664, 88, 712], \"next\": [472, 664, 520, 712]}" +
      ", \"collect\": {\"rect\": [40, 732, 270, 782], \"text\": " +
      lootText("[40, 732, 270, 782]", 18, 700, "center") +
      "}, \"all\": {\"rect\": [290, 732, 520, 782], \"text\": " +
      lootText("[290, 732, 520, 782]", 18, 700, "center") + "}}";
  return "  \"loot\": {\n    \"landscape\": " + landscape + ",\n    \"portrait\": " + portrait +
         "\n  }";
}

// The members of the depot's two kinds ("shop-list": the grid alone;
// "shop": a smaller grid and the detail panel) beside the variant's size,
// plate, title and close box: the tab row, the used space, the search, the
// pager row, the item grid, the pills' art and, in "shop", the panel.
std::string ink(const std::string& rect, int size, int weight, const std::string& align) {
  return lootText(rect, size, weight, align);
}

std::string depotTop(int w) {
  const std::string W = std::to_string(w - 40);
  const std::string half = std::to_string(40 + (w - 80) / 2);
  return ", \"tabs\": {\"buy\": [40, 112, " + std::to_string(40 + (w - 100) / 2) +
         ", 160], \"sell\": [" + std::to_string(60 + (w - 100) / 2) + ", 112, " + W +
         ", 160], \"text\": {\"size\": 18, \"weight\": 800, \"color\": \"#2B1A10\", "
         "\"inactiveColor\": \"#FFF6D8\"}, \"icon\": [30, 30], \"gap\": 8}"
         ", \"balance\": {\"label\": " +
         ink("[40, 170, " + half + ", 200]", 16, 700, "left") +
         ", \"amount\": " + ink("[" + half + ", 170, " + W + ", 200]", 16, 700, "right") +
         "}, \"search\": {\"input\": {\"rect\": [40, 208, " + std::to_string(w - 170) +
         ", 248], \"size\": 17, \"weight\": 600, \"color\": \"#2B1A10\", \"hint\": "
         "\"#8A7458\"}, \"button\": " +
         ink("[" + std::to_string(w - 160) + ", 208, " + W + ", 248]", 17, 800, "center") +
         "}, \"pill\": {\"type\": \"pill-type\", \"tier\": \"pill-tier\"}";
}

std::string depotPager(int w, int top) {
  const std::string T = std::to_string(top), B = std::to_string(top + 48);
  return ", \"pager\": {\"prev\": [40, " + T + ", 88, " + B + "], \"next\": [" +
         std::to_string(w - 88) + ", " + T + ", " + std::to_string(w - 40) + ", " + B +
         "], \"label\": " +
         ink("[" + std::to_string(w / 2 - 60) + ", " + T + ", " + std::to_string(w / 2 + 60) +
                 ", " + B + "]",
             18, 800, "center") +
         ", \"art\": true}";
}

std::string depotCells() {
  return "\"iconInset\": 8, \"price\": {\"rect\": [0, 50, 66, 18], \"size\": 14, "
         "\"weight\": 800, \"color\": \"#2B1A10\"}, \"slot\": {\"art\": \"depot-slot\", "
         "\"margin\": [0, 0, 0, 0]}, \"selected\": {\"art\": \"depot-slot-selected\", "
         "\"margin\": [6, 6, 6, 6]}";
}

std::string depotList(int w, int h, bool portrait) {
  const int columns = (w - 80 + 10) / 76;
  const int rows = (h - 100 - 260 + 10) / 86;
  // The depot's own plates, at the window's size in both layouts.
  const std::string v = variant(w, h, portrait ? "depot-plate-tall" : "depot-plate");
  return v.substr(0, v.size() - 1) + depotTop(w) + ", \"grid\": {\"cell\": 66, " + depotCells() +
         ", \"origin\": [40, 262], \"columns\": " + std::to_string(columns) +
         ", \"rows\": " + std::to_string(rows) + ", \"stepX\": 76, \"stepY\": 86}" +
         depotPager(w, h - 92) + "}";
}

// The detail panel in the box [x, y, x + 400, y + 330] of the panel.
std::string depotDetail(int x, int y) {
  const auto at = [&](int l, int t, int r, int b) {
    return "[" + std::to_string(x + l) + ", " + std::to_string(y + t) + ", " +
           std::to_string(x + r) + ", " + std::to_string(y + b) + "]";
  };
  const auto n = [&](int v, bool horizontal) { return std::to_string((horizontal ? x : y) + v); };
  return ", \"detail\": {\"rect\": " + at(0, 0, 400, 330) + ", \"icon\": " + at(0, 0, 84, 84) +
         ", \"name\": " + ink(at(96, 0, 400, 30), 22, 800, "left") +
         ", \"pills\": {\"x\": " + n(96, true) + ", \"y\": " + n(36, false) +
         ", \"h\": 24, \"pad\": 10, \"gap\": 8, \"text\": {\"size\": 13, \"weight\": 800, "
         "\"color\": \"#2B1A10\"}, \"slice\": [11, 0, 11, 0]}, \"description\": " +
         "{\"rect\": " + at(96, 64, 400, 104) +
         ", \"size\": 14, \"weight\": 600, \"color\": \"#5A4630\", \"lines\": 2}"
         ", \"requirements\": {\"rect\": " +
         at(0, 108, 400, 130) +
         ", \"size\": 13, \"weight\": 700, \"color\": \"#3C7A2A\", \"unmet\": \"#C0392B\", "
         "\"gap\": 8}, \"stats\": {\"columns\": [{\"icon\": [" +
         n(0, true) + ", 18], \"label\": " + n(24, true) + ", \"value\": " + n(192, true) +
         "}, {\"icon\": [" + n(208, true) + ", 18], \"label\": " + n(232, true) +
         ", \"value\": " + n(400, true) +
         "}], \"maxRows\": 3, \"step\": 24, \"top\": " + n(136, false) +
         ", \"valueWeight\": 800, \"text\": {\"size\": 14, \"weight\": 600, \"color\": "
         "\"#2B1A10\"}}, \"unit\": {\"label\": " +
         ink(at(0, 214, 400, 240), 15, 700, "left") + "}, \"minus\": " + at(0, 248, 40, 288) +
         ", \"quantity\": {\"rect\": " + at(46, 248, 126, 288) +
         ", \"size\": 18, \"weight\": 800, \"color\": \"#2B1A10\", \"align\": \"center\"}"
         ", \"plus\": " +
         at(132, 248, 172, 288) +
         ", \"total\": {\"label\": " + ink(at(190, 248, 290, 288), 16, 700, "left") +
         ", \"amount\": " + ink(at(290, 248, 400, 288), 18, 800, "right") +
         "}, \"trade\": {\"rect\": " + at(100, 294, 300, 334) +
         ", \"iconSize\": [28, 28], \"gap\": 8, \"text\": {\"size\": 18, \"weight\": 800, "
         "\"color\": \"#2B1A10\"}}}";
}

// Where the detail panel lies in each orientation, and the depot's one
// window size, the same with and without the panel.
constexpr int kDepotWide[] = {1000, 760, 530, 262};
constexpr int kDepotTall[] = {640, 1120, 120, 372};

std::string depotShop(int w, int h, bool portrait) {
  const std::string v = variant(w, h, portrait ? "depot-detail-plate-tall" : "depot-detail-plate");
  if (portrait) {
    // The row of cells under the search, the panel under the row.
    return v.substr(0, v.size() - 1) + depotTop(w) + ", \"grid\": {\"cell\": 66, " + depotCells() +
           ", \"centerX\": " + std::to_string(w / 2) +
           ", \"y\": 262, \"step\": 76, \"perPage\": 6}" +
           depotDetail(kDepotTall[2], kDepotTall[3]) + depotPager(w, h - 92) + "}";
  }
  // Two columns of cells on the left, the panel on the right.
  std::string cells;
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) {
      if (!cells.empty()) cells += ", ";
      cells += "[" + std::to_string(40 + k * 76) + ", " + std::to_string(262 + r * 86) + "]";
    }
  }
  return v.substr(0, v.size() - 1) + depotTop(w) + ", \"grid\": {\"cell\": 66, " + depotCells() +
         ", \"cells\": [" + cells + "]}" + depotDetail(kDepotWide[2], kDepotWide[3]) +
         depotPager(w, h - 92) + "}";
}

std::string layoutJson() {
  return "{\n"
         "  \"art\": {\n"
         "    \"tab\": {\"slice\": [30, 0, 30, 0], \"active\": \"tab-gold\", \"inactive\": "
         "\"tab-purple\"},\n"
         "    \"currency\": {\"ruby\": \"coin-ruby\", \"gold\": \"coin-gold\", "
         "\"silver\": \"coin-silver\", \"copper\": \"coin-copper\"},\n"
         "    \"pill\": {\"common\": \"pill-common\", \"rare\": \"pill-rare\", \"type\": "
         "\"pill-type\", \"tier\": \"pill-tier\", \"slice\": [11, 0, 11, 0]}\n"
         "  },\n"
         "  \"font\": \"Nunito\",\n"
         "  \"titleFont\": {\"family\": \"Luckiest Guy\", \"stroke\": \"#2B1A10\", "
         "\"strokeWidth\": 0.12},\n" +
         kind("window", 1672, 941, 1101, 1428, "window-plate", "window-plate-tall") + ",\n" +
         lootVariants() + ",\n" +
         "  \"shop\": {\n    \"landscape\": " + depotShop(kDepotWide[0], kDepotWide[1], false) +
         ",\n    \"portrait\": " + depotShop(kDepotTall[0], kDepotTall[1], true) +
         "\n  },\n  \"shop-list\": {\n    \"landscape\": " +
         depotList(kDepotWide[0], kDepotWide[1], false) +
         ",\n    \"portrait\": " + depotList(kDepotTall[0], kDepotTall[1], true) + "\n  }\n}\n";
}

}  // namespace

// The header band of the "window" plates, in plate pixels (half design
// pixels): it ends, with its shade, at design y 96, where a window's first
// line (the friends' counts) begins.
constexpr float kWindowHeader = 27;

bool writeReferenceKit(const char* tool, const std::filesystem::path& content) {
  const std::filesystem::path kit = content / "game-assets/reference-ui-cartoon";
  const std::filesystem::path boards = content / "game-assets/royal-windows";
  // The item card's coins, which the money view shows.
  const std::filesystem::path currency = content / "game-assets/item-tooltip-v2/currency";
  const std::string layout = layoutJson();
  return writeBytes(tool, kit / "layout.json", layout.data(), layout.size()) &&
         writeWebp(tool, kit / "plate.webp", *plate(500, 310, 36)) &&
         writeWebp(tool, kit / "plate-tall.webp", *plate(320, 490, 36)) &&
         writeWebp(tool, kit / "tab-gold.webp", *tab(kGold, 0xFFFFE39Au, 0xFFC98A22u)) &&
         writeWebp(tool, kit / "window-plate.webp", *plate(836, 470, kWindowHeader)) &&
         writeWebp(tool, kit / "window-plate-tall.webp", *plate(550, 714, kWindowHeader)) &&
         writeWebp(tool, kit / "tab-purple.webp", *tab(0xFF8E5BD0u, 0xFFB893EAu, 0xFF5E3596u)) &&
         writeWebp(tool, kit / "purple-button.webp", *tab(0xFF8E5BD0u, 0xFFB893EAu, 0xFF5E3596u)) &&
         writeWebp(tool, kit / "loot-row.webp", *row()) &&
         writeWebp(
             tool, kit / "loot-plate.webp",
             *lootPlate(
                 900, 640,
                 {{600, 486, 860, 532, 0}, {600, 544, 860, 590, 1}, {600, 320, 860, 366, 0}})) &&
         writeWebp(tool, kit / "loot-plate-tall.webp",
                   *lootPlate(560, 840, {{40, 732, 270, 782, 0}, {290, 732, 520, 782, 1}})) &&
         writeWebp(tool, kit / "loot-slot.webp", *lootSlot()) &&
         writeWebp(tool, kit / "depot-plate.webp", *depotPlate(kDepotWide[0], kDepotWide[1])) &&
         writeWebp(tool, kit / "depot-plate-tall.webp",
                   *depotPlate(kDepotTall[0], kDepotTall[1])) &&
         writeWebp(tool, kit / "depot-detail-plate.webp",
                   *depotPlate(kDepotWide[0], kDepotWide[1], kDepotWide[2], kDepotWide[3])) &&
         writeWebp(tool, kit / "depot-detail-plate-tall.webp",
                   *depotPlate(kDepotTall[0], kDepotTall[1], kDepotTall[2], kDepotTall[3])) &&
         writeWebp(tool, kit / "slot.webp", *slot()) &&
         writeWebp(tool, kit / "pill-outline.webp", *pillOutline()) &&
         writeWebp(tool, kit / "depot-slot.webp", *depotSlot(false)) &&
         writeWebp(tool, kit / "depot-slot-selected.webp", *depotSlot(true)) &&
         writeWebp(tool, content / "game-assets/loot-ui-v1/chest.webp", *chest()) &&
         writeWebp(tool, kit / "loot-spinner.webp", *spinner()) &&
         writeWebp(tool, kit / "pager-prev.webp", *pagerArrow(false)) &&
         writeWebp(tool, kit / "pager-next.webp", *pagerArrow(true)) &&
         writeWebp(tool, kit / "pill-common.webp", *pill(0xFFE6DCC4u, 0xFFF6F0E2u)) &&
         writeWebp(tool, kit / "pill-rare.webp", *pill(0xFF2E6FD0u, 0xFF7FA8EAu)) &&
         writeWebp(tool, kit / "pill-type.webp", *pill(0xFFB07BE0u, 0xFFD6B8F2u)) &&
         writeWebp(tool, kit / "pill-tier.webp", *pill(0xFFF6B73Cu, 0xFFFFE39Au)) &&
         writeWebp(tool, kit / "checkbox-on.webp", *checkboxOn()) &&
         writeWebp(tool, kit / "checkbox-off.webp", *checkboxOff()) &&
         writeWebp(tool, kit / "coin-ruby.webp", *coin(0xFFE0304Au, 0xFF9E1A2Cu)) &&
         writeWebp(tool, kit / "coin-gold.webp", *coin(0xFFFFD25Au, 0xFFD49A22u)) &&
         writeWebp(tool, kit / "coin-silver.webp", *coin(0xFFE6E8EEu, 0xFF9AA0AEu)) &&
         writeWebp(tool, kit / "coin-copper.webp", *coin(0xFFE08A4Au, 0xFFA25A26u)) &&
         writeWebp(tool, kit / "item-frame.webp", *itemFrame(302, 292)) &&
         writeWebp(tool, currency / "ruby.webp", *coin(0xFFE0304Au, 0xFF9E1A2Cu)) &&
         writeWebp(tool, currency / "gold.webp", *coin(0xFFFFD25Au, 0xFFD49A22u)) &&
         writeWebp(tool, currency / "silver.webp", *coin(0xFFE6E8EEu, 0xFF9AA0AEu)) &&
         writeWebp(tool, currency / "copper.webp", *coin(0xFFE08A4Au, 0xFFA25A26u)) &&
         writeWebp(tool, boards / "cells.webp", *cells()) &&
         writeWebp(tool, boards / "shop-categories.webp", *shopCategories()) &&
         writeWebp(
             tool, boards / "ranking-categories.webp",
             *badges({kGold, 0xFF46A83Cu, 0xFF2E96D6u, kRed, 0xFF8E5BD0u, 0xFFE08A4Au}, false)) &&
         writeWebp(
             tool, boards / "ranking-classes.webp",
             *badges({0xFF2E5296u, 0xFFE6E8EEu, 0xFFB03A2Eu, 0xFF46A83Cu, kCream, 0xFF5A5A6Au},
                     true));
}

}  // namespace tools
