/*
 * Draws the combat pictures from shapes and a built-in pixel font, then saves them as WebP files
 * under the content folder, with one JSON file and one PNG for the packaged folder. The flow
 * starts in write: it calls a drawing function, gets a bitmap back and passes it on to be encoded.
 * Texts go through drawLabel to drawChar, which looks up the rows of a letter. Effect sheets come
 * from two static tables whose rows choose a look, a colour and a size for sheet. The classic
 * table also feeds the JSON, so pictures and their descriptions share one list of names.
 */
#include "tools/make-world-art/combat.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "tools/tool_output.h"

namespace combat {

namespace {

using Bitmap = std::shared_ptr<droid::Bitmap>;

// --- A 5 x 7 pixel font for the drawn texts ---------------------------------------

// Rows top-down, five bits each, most significant bit on the left.
const std::map<char, std::array<uint8_t, 7>>& glyphs() {
  // A row value is read as five bits: 14 is 01110 and lights columns 1 to 3, while 17 is 10001 and
  // lights the two outer columns. Values must stay below 32, since drawChar tests no higher bit.
  static const std::map<char, std::array<uint8_t, 7>> table = {
      {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {30, 1, 1, 14, 1, 1, 30}},
      {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
      {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
      {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
      {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
      {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
      {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
      {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
      {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
      {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
      {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
      {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
      {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
      {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
      {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
      {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
      {'+', {0, 4, 4, 31, 4, 4, 0}},       {'-', {0, 0, 0, 31, 0, 0, 0}},
      {';', {0, 12, 12, 0, 12, 4, 8}},     {':', {0, 12, 12, 0, 12, 12, 0}},
      {'!', {4, 4, 4, 4, 4, 0, 4}},        {'.', {0, 0, 0, 0, 0, 12, 12}},
  };
  return table;
}

// Lower-case letters share the capitals' shapes. The result is null for a character without a
// drawing, the space included, and callers must test for that. A non-null pointer leads into the
// static table and stays valid.
const std::array<uint8_t, 7>* glyph(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const auto it = glyphs().find(c);
  return it == glyphs().end() ? nullptr : &it->second;
}

// Paints one font pixel as a filled square. It leaves its colour in the paint, so each call sets
// its own.
void block(droid::Canvas& canvas, droid::Paint& paint, float x, float y, float size,
           uint32_t argb) {
  paint.setColor(static_cast<int>(argb));
  canvas.drawRect(x, y, x + size, y + size, paint);
}

// One character at (x, y) in pixels of `scale`, with a dark outline one
// scaled pixel wide around it.
void drawChar(droid::Canvas& canvas, char c, float x, float y, float scale, uint32_t fill) {
  // A character without a glyph draws nothing. drawLabel still advances past it, which is how a
  // space becomes a gap.
  const auto* rows = glyph(c);
  if (!rows) return;
  droid::Paint paint(0);
  // The whole outline goes down before any fill. In a single pass, the outline of a later pixel
  // would cover the fill of its lit neighbour.
  for (int pass = 0; pass < 2; ++pass) {
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 5; ++column) {
        // Column 0 is the highest of the five bits, hence the shift by 4 - column. For row value
        // 16 only column 0 passes.
        if (!((*rows)[row] >> (4 - column) & 1)) continue;
        const float px = x + static_cast<float>(column) * scale;
        const float py = y + static_cast<float>(row) * scale;
        if (pass == 0) {
          // The outline copies the pixel left, right, up and down, not diagonally. It reaches one
          // scaled pixel beyond the 5 x 7 shape, so an outlined character needs up to 7 x 9 scaled
          // pixels.
          for (int d = 0; d < 4; ++d) {
            const float ox = d == 0 ? -scale : d == 1 ? scale : 0;
            const float oy = d == 2 ? -scale : d == 3 ? scale : 0;
            block(canvas, paint, px + ox, py + oy, scale, 0xFF1A1420u);
          }
        } else {
          block(canvas, paint, px, py, scale, fill);
        }
      }
    }
  }
}

// A text centred in the box (x, y, w, h).
void drawLabel(droid::Canvas& canvas, const std::string& text, float x, float y, float w, float h,
               float scale, uint32_t fill) {
  // A character takes five columns plus one of spacing, and the spacing after the last one is
  // taken off again so that the text centres on its visible part. "HIT" at scale 3 is 3 * 18 - 3 =
  // 51 wide, so in a box 105 wide it starts 27 pixels in.
  const float advance = 6 * scale;
  const float width = advance * static_cast<float>(text.size()) - scale;
  float left = x + (w - width) / 2;
  const float top = y + (h - 7 * scale) / 2;
  for (const char c : text) {
    drawChar(canvas, c, left, top, scale, fill);
    left += advance;
  }
}

// Gives a fully transparent bitmap, so whatever a drawing function leaves unpainted stays
// see-through.
Bitmap blank(int width, int height) {
  Bitmap b = droid::Bitmap::createBitmap(width, height, droid::Bitmap::ARGB_8888);
  b->eraseColor(0);
  return b;
}

// Joins an alpha and a 24-bit colour. The alpha is clamped, so a fade that runs past 0 or 255
// cannot wrap round or spill into the colour bits, and the top byte of rgb is dropped.
uint32_t argb(int alpha, uint32_t rgb) {
  return (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24) | (rgb & 0xFFFFFFu);
}

// --- Digit font, readout and banners ---------------------------------------------

constexpr int kGlyphWidth = 13;

// Characters 32 to 255 in 16-px cells, 16 to a row; white, so that a tint
// colours them.
Bitmap digitFont() {
  // 16 columns and 14 rows of 16 pixels hold the 224 codes from 32 to 255.
  Bitmap b = blank(256, 224);
  droid::Canvas canvas(b);
  for (int code = 32; code < 256; ++code) {
    const int cell = code - 32;
    // 'A' is code 65, so cell 33, which is column 1 of row 2, and it is drawn from (18, 33). The 2
    // pixels on the left make room for the outline at scale 2. Codes without a glyph keep an empty
    // cell.
    drawChar(canvas, static_cast<char>(code), static_cast<float>(16 * (cell % 16) + 2),
             static_cast<float>(16 * (cell / 16) + 1), 2, 0xFFFFFFFFu);
  }
  return b;
}

// Builds a JSON object from character code to width over the same codes as digitFont, so a change
// to the range must be made in both.
std::string fontWidths() {
  std::string out = "{";
  for (int code = 32; code < 256; ++code) {
    // Three cases: the space is 6, a drawn character 13, and a code without a glyph 8. The text
    // therefore begins with "32": 6, "33": 13, because '!' has a glyph.
    const int width = code == 32 ? 6 : glyph(static_cast<char>(code)) ? kGlyphWidth : 8;
    if (code > 32) out += ", ";
    out += "\"" + std::to_string(code) + "\": " + std::to_string(width);
  }
  return out + "}";
}

// Digit cells (0-9, ':', ';') in the rows of readouts 0 to 3; the two labels
// per language from x 384 (long) and 445 (short).
Bitmap criticalReadout() {
  // Twelve cells of 32 pixels fill the width up to 384, where the labels begin. Three languages of
  // 64 rows need the height of 192, while the digits take only the upper 128.
  Bitmap b = blank(552, 192);
  droid::Canvas canvas(b);
  const uint32_t colours[4] = {0xFFFFFFFFu, 0xFFFFC94Au, 0xFFFF9A8Au, 0xFFFF5A4Au};
  for (int row = 0; row < 4; ++row) {
    for (int cell = 0; cell < 12; ++cell) {
      // In ASCII ':' and ';' follow '9', so cells 10 and 11 get them without a special case. At
      // scale 4 a digit is 20 wide, and the offset of 6 leaves room for its outline, from 2 to 30
      // within the cell.
      drawChar(canvas, static_cast<char>('0' + cell), static_cast<float>(32 * cell + 6),
               static_cast<float>(32 * row + 2), 4, colours[row]);
    }
  }
  const char* labels[3][2] = {{"DANO", "CRITICO!"}, {"HIT", "CRITICAL!"}, {"GOLPE", "CRITICO!"}};
  for (int language = 0; language < 3; ++language) {
    // A language owns 64 rows: the short label sits in the upper 32 and the long one in the lower
    // 32. "CRITICAL!" is the tightest fit, 9 * 18 - 3 = 159 pixels in a box of 166, which just
    // leaves room for the 3-pixel outline on both sides.
    const float top = static_cast<float>(64 * language);
    drawLabel(canvas, labels[language][0], 445, top, 105, 32, 3, 0xFFFFFFFFu);
    drawLabel(canvas, labels[language][1], 384, top + 32, 166, 32, 3, 0xFFFFC94Au);
  }
  return b;
}

// Eight frames of a banner text that rises into place and glows.
Bitmap banner(const std::string& text, int frameWidth, uint32_t colour) {
  Bitmap b = blank(frameWidth * 8, 32);
  droid::Canvas canvas(b);
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG);
  for (int i = 0; i < 8; ++i) {
    const float x = static_cast<float>(frameWidth * i);
    // The offset runs 8, 6, 4, 2 and then stays 0, so the text arrives in frame 4 and rests for
    // the second half.
    const float rise = static_cast<float>(std::max(0, 4 - i) * 2);
    // The panel behind the text pulses on its own cycle of four frames, with alpha 60, 80, 100,
    // 120 and then the same again.
    paint.setColor(static_cast<int>(argb(60 + 20 * (i % 4), 0xFFE9A0u)));
    canvas.drawRoundRect(
        droid::RectF{x + 4, 6 + rise, x + static_cast<float>(frameWidth) - 4, 28 + rise}, 8, 8,
        paint);
    drawLabel(canvas, text, x, rise, static_cast<float>(frameWidth), 32, 2, colour);
  }
  return b;
}

// The brighter oval is painted last so that it lies on the dark one. Both colours are partly
// transparent, which makes the places where shapes overlap denser.
Bitmap bloodPool() {
  Bitmap b = blank(32, 32);
  droid::Canvas canvas(b);
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG);
  paint.setColor(static_cast<int>(0xD0801010u));
  canvas.drawOval(droid::RectF{6, 12, 26, 24}, paint);
  canvas.drawCircle(10, 12, 4, paint);
  canvas.drawCircle(22, 21, 3.5f, paint);
  paint.setColor(static_cast<int>(0xE0A01818u));
  canvas.drawOval(droid::RectF{10, 14, 21, 21}, paint);
  return b;
}

// A stroke is centred on its rectangle, so the red line covers pixels 0 to 2 and the black one 1
// to 3. Red is drawn second and hides half of the black, leaving a dark line one pixel wide on the
// inner side. Without anti-aliasing the edges stay sharp.
Bitmap attackerSquare() {
  Bitmap b = blank(32, 32);
  droid::Canvas canvas(b);
  droid::Paint paint(0);
  paint.setStyle(droid::Paint::STROKE);
  paint.setStrokeWidth(2);
  paint.setColor(static_cast<int>(0xFF000000u));
  canvas.drawRect(2, 2, 30, 30, paint);
  paint.setColor(static_cast<int>(0xFFFF2A2Au));
  canvas.drawRect(1, 1, 31, 31, paint);
  return b;
}

// A left-pointing arrow on a disc that touches all four edges of the 12-pixel picture. write needs
// it only when there is a packaged folder.
Bitmap counterIcon() {
  Bitmap b = blank(12, 12);
  droid::Canvas canvas(b);
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG);
  paint.setColor(static_cast<int>(0xFF5A4A7Au));
  canvas.drawCircle(6, 6, 6, paint);
  paint.setColor(static_cast<int>(0xFFE8E0FFu));
  droid::Path arrow;
  arrow.moveTo(2, 6);
  arrow.lineTo(6, 2);
  arrow.lineTo(6, 4.5f);
  arrow.lineTo(10, 4.5f);
  arrow.lineTo(10, 7.5f);
  arrow.lineTo(6, 7.5f);
  arrow.lineTo(6, 10);
  arrow.close();
  canvas.drawPath(arrow, paint);
  return b;
}

// --- Effect sheets ----------------------------------------------------------------

enum class Look { Ring, Slash, Orb, Star, Swoosh, Bolt, Flame, Shield, Wall, Warning, Glow };

// `frames` frames of 32 x `height` pixels in one row.
Bitmap sheet(Look look, uint32_t rgb, int frames, int height = 32) {
  Bitmap b = blank(32 * frames, height);
  droid::Canvas canvas(b);
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG);
  for (int i = 0; i < frames; ++i) {
    // Progress from 0 in the first frame to 1 in the last: four frames give 0, 1/3, 2/3 and 1. A
    // single frame takes 0, which avoids a division by zero.
    const float t = frames > 1 ? static_cast<float>(i) / static_cast<float>(frames - 1) : 0;
    const float cx = 16 + 32.0f * static_cast<float>(i), cy = static_cast<float>(height) / 2;
    paint.setStyle(droid::Paint::FILL);
    switch (look) {
      case Look::Ring:
        paint.setStyle(droid::Paint::STROKE);
        // The ring thins from 4 to 1.5 while its radius grows from 4 to 13, so its outer edge ends
        // at 13.75 and stays inside the 16 pixels available on either side of the centre.
        paint.setStrokeWidth(4 - 2.5f * t);
        paint.setColor(static_cast<int>(argb(255 - static_cast<int>(150 * t), rgb)));
        canvas.drawCircle(cx, cy, 4 + 9 * t, paint);
        paint.setStyle(droid::Paint::FILL);
        paint.setColor(static_cast<int>(argb(220 - static_cast<int>(200 * t), 0xFFFFFFu)));
        canvas.drawCircle(cx, cy, 4 - 3 * t, paint);
        break;
      case Look::Slash:
        paint.setStyle(droid::Paint::STROKE);
        paint.setStrokeWidth(3);
        paint.setColor(static_cast<int>(argb(255 - static_cast<int>(120 * t), rgb)));
        canvas.drawArc(droid::RectF{cx - 12, cy - 12, cx + 12, cy + 12}, 200 + 40 * t, 100, false,
                       paint);
        break;
      case Look::Orb:
        paint.setColor(static_cast<int>(argb(120, rgb)));
        // The halo alternates between radius 8 and 9 by frame parity, so a sheet with an even
        // number of frames loops without a jump.
        canvas.drawCircle(cx, cy, 8 + (i % 2), paint);
        paint.setColor(static_cast<int>(argb(255, rgb)));
        canvas.drawCircle(cx, cy, 5, paint);
        paint.setColor(static_cast<int>(0xFFFFFFFFu));
        canvas.drawCircle(cx - 1, cy - 1, 2, paint);
        break;
      case Look::Star: {
        droid::Path star;
        const float r = 6 + 8 * t;
        for (int k = 0; k < 10; ++k) {
          // Ten corners stand 36 degrees apart, and the quarter turn subtracted puts the first one
          // straight up. Even corners lie on the full radius and odd ones at 0.45 of it, which
          // makes five points.
          const float a = static_cast<float>(k) * 0.6283185f - 1.5707963f;
          const float d = k % 2 ? r * 0.45f : r;
          if (k == 0)
            star.moveTo(cx + d * std::cos(a), cy + d * std::sin(a));
          else
            star.lineTo(cx + d * std::cos(a), cy + d * std::sin(a));
        }
        star.close();
        paint.setColor(static_cast<int>(argb(255 - static_cast<int>(100 * t), rgb)));
        canvas.drawPath(star, paint);
        break;
      }
      case Look::Swoosh:
        paint.setStyle(droid::Paint::STROKE);
        paint.setStrokeWidth(2);
        paint.setColor(static_cast<int>(argb(230 - static_cast<int>(150 * t), rgb)));
        for (int k = 0; k < 3; ++k)
          canvas.drawLine(cx - 10 + 6 * t, cy - 6 + 6.0f * static_cast<float>(k), cx + 6 + 6 * t,
                          cy - 6 + 6.0f * static_cast<float>(k), paint);
        break;
      case Look::Bolt: {
        // Points to +x: a bright head and a fading tail.
        paint.setColor(static_cast<int>(argb(110, rgb)));
        canvas.drawOval(droid::RectF{cx - 14, cy - 4, cx + 6, cy + 4}, paint);
        paint.setColor(static_cast<int>(argb(255, rgb)));
        canvas.drawCircle(cx + 6, cy, 5 + 0.5f * static_cast<float>(i % 2), paint);
        paint.setColor(static_cast<int>(0xFFFFFFFFu));
        canvas.drawCircle(cx + 7, cy, 2, paint);
        break;
      }
      case Look::Flame: {
        // One full sine wave over the sheet: with four frames the height is about 8, 10.6, 5.4 and
        // 8, so the first and last frames match.
        const float h = 8 + 3 * std::sin(t * 6.2831853f);
        paint.setColor(static_cast<int>(argb(230, rgb)));
        canvas.drawOval(droid::RectF{cx - 7, cy - h, cx + 7, cy + 8}, paint);
        paint.setColor(static_cast<int>(argb(255, 0xFFE27Au)));
        canvas.drawOval(droid::RectF{cx - 3.5f, cy - h / 2, cx + 3.5f, cy + 6}, paint);
        break;
      }
      case Look::Shield:
        paint.setStyle(droid::Paint::STROKE);
        paint.setStrokeWidth(3);
        paint.setColor(static_cast<int>(argb(255 - static_cast<int>(140 * t), rgb)));
        // The sweep of 240 degrees starts at the lower left and passes over the top, leaving a gap
        // of 120 degrees at the bottom.
        canvas.drawArc(droid::RectF{cx - 11, cy - 11, cx + 11, cy + 11}, 150, 240, false, paint);
        break;
      case Look::Wall: {
        // A crystal column that grows: frame i stands 24 + 8i rows above
        // the ground, drawn from the frame's top.
        const float base = 24.0f + 8.0f * static_cast<float>(i);
        // The column's length follows the frame number, not t: four frames give 24, 32, 40 and 48
        // rows. The sheet must be at least as high as the last one, which is why the table gives
        // this look 64 rows instead of the default 32.
        paint.setColor(static_cast<int>(argb(220, rgb)));
        canvas.drawRect(cx - 12, 0, cx + 12, base, paint);
        paint.setColor(static_cast<int>(argb(255, 0xE6F4FFu)));
        canvas.drawRect(cx - 8, 3, cx - 4, base - 3, paint);
        break;
      }
      case Look::Warning:
        paint.setStyle(droid::Paint::STROKE);
        paint.setStrokeWidth(2);
        paint.setColor(static_cast<int>(argb(160 + static_cast<int>(90 * t), rgb)));
        // The circle tightens from 13 to 10 as its alpha climbs from 160 to 250, while the cross
        // keeps its size.
        canvas.drawCircle(cx, cy, 13 - 3 * t, paint);
        canvas.drawLine(cx - 8, cy - 8, cx + 8, cy + 8, paint);
        canvas.drawLine(cx - 8, cy + 8, cx + 8, cy - 8, paint);
        break;
      case Look::Glow:
        paint.setColor(static_cast<int>(argb(90 + static_cast<int>(80 * t), rgb)));
        canvas.drawCircle(cx, cy, 13, paint);
        paint.setColor(static_cast<int>(argb(160, rgb)));
        canvas.drawCircle(cx, cy - 10 + 6 * t, 2, paint);
        canvas.drawCircle(cx - 7, cy + 4 - 6 * t, 1.5f, paint);
        canvas.drawCircle(cx + 8, cy - 2 - 5 * t, 1.5f, paint);
        break;
    }
  }
  return b;
}

// The name serves as both the file name and the JSON key. It is inserted as it stands, so it must
// hold no quotes, backslashes or slashes.
struct Classic {
  const char* name;
  Look look;
  uint32_t rgb;
};

// The classic sheets under the names the basic-attack tables give, plus the
// critical star and the dodge.
const std::vector<Classic>& classics() {
  // write draws a sheet for each row and classicJson describes each row, so a new effect needs
  // only one entry here.
  static const std::vector<Classic> list = {
      {"slash", Look::Slash, 0xF2F2F2},        {"dagger", Look::Slash, 0x9CFF6A},
      {"holy-slash", Look::Slash, 0xFFF07A},   {"death", Look::Orb, 0x9A5ACF},
      {"holy", Look::Orb, 0xFFF59A},           {"stone", Look::Orb, 0x9A8A78},
      {"holy-light", Look::Orb, 0xFFFFC0},     {"arcane-ray", Look::Orb, 0xC08AFF},
      {"physical", Look::Ring, 0xFFE5C4},      {"fire-impact", Look::Ring, 0xFF8033},
      {"ice-impact", Look::Ring, 0x73CCFF},    {"energy-impact", Look::Ring, 0xBF8CFF},
      {"holy-impact", Look::Ring, 0xFFFF59},   {"death-impact", Look::Ring, 0xBF66FF},
      {"poison", Look::Ring, 0x66FF33},        {"paladin", Look::Star, 0xFFE27A},
      {"arcane-impact", Look::Ring, 0xD9A6FF}, {"critical", Look::Star, 0xFFB85A},
      {"dodge", Look::Swoosh, 0xFFFFFF},       {"arrow", Look::Bolt, 0xD9C08A},
  };
  return list;
}

// Unlike a classic sheet, a row here carries its own frame count and height, which go straight to
// sheet.
struct TopDown {
  const char* file;
  Look look;
  uint32_t rgb;
  int frames;
  int height;
};

// The catalogue's top-down sheets (the world fixture and the local world).
const std::vector<TopDown>& topDown() {
  static const std::vector<TopDown> list = {
      {"bolt", Look::Bolt, 0xFF9A3A, 4, 32},
      {"flame-cell", Look::Flame, 0xFF6A2A, 4, 32},
      {"scorch", Look::Ring, 0xFF5A1A, 4, 32},
      {"magic-wall", Look::Wall, 0x6AB8FF, 4, 64},
      {"respawn-warning", Look::Warning, 0xFF4040, 4, 32},
      {"block", Look::Shield, 0xCFE0FF, 4, 32},
      {"heal-glow", Look::Glow, 0x82E59C, 4, 32},
      {"burning", Look::Flame, 0xFF8A3A, 4, 32},
      {"poisoned", Look::Glow, 0x66FF33, 4, 32},
      {"mana-shield", Look::Shield, 0x4D94FF, 4, 32},
  };
  return list;
}

// The frame size, the 4 columns and the 4 frames are fixed text here and must agree with the call
// to sheet in write. The duration is 4 frames of 100 ms, so 400.
std::string classicJson() {
  std::string out = "{";
  bool first = true;
  for (const Classic& c : classics()) {
    if (!first) out += ",\n    ";
    first = false;
    out += std::string("\"") + c.name + "\": {\"url\": \"/game-assets/classic/effects/" + c.name +
           ".webp\", \"frameWidth\": 32, \"frameHeight\": 32, \"columns\": 4, \"frames\": 4, " +
           "\"ms\": 100, \"durationMs\": 400}";
  }
  return out + "}";
}

}  // namespace

bool write(const char* tool, const std::filesystem::path& content,
           const std::filesystem::path& packaged) {
  const std::filesystem::path assets = content / "game-assets";
  // The chain stops at the first picture that fails, and the later ones are then neither drawn nor
  // written.
  bool ok =
      tools::writeWebp(tool, assets / "classic/font.webp", *digitFont()) &&
      tools::writeWebp(tool, assets / "plunder/combat/critical-readout.webp", *criticalReadout()) &&
      tools::writeWebp(tool, assets / "overhead/level-up.webp",
                       *banner("LEVEL UP", 128, 0xFFFFE27Au)) &&
      tools::writeWebp(tool, assets / "topdown-fx/blood-pool.webp", *bloodPool()) &&
      tools::writeWebp(tool, assets / "topdown-fx/attacker-square.webp", *attackerSquare());
  const std::pair<const char*, const char*> skills[] = {{"melee", "MELEE +"},
                                                        {"magic", "MAGIC +"},
                                                        {"distance", "DISTANCE +"},
                                                        {"shield", "SHIELD +"}};
  for (const auto& [skill, text] : skills) {
    ok =
        ok && tools::writeWebp(tool, assets / ("overhead/skill-up-" + std::string(skill) + ".webp"),
                               *banner(text, 166, 0xFFBFE8FFu));
  }
  for (const Classic& c : classics()) {
    // Testing ok first keeps the loop from drawing further sheets after a failure, and keeps a
    // later success from hiding it.
    ok = ok && tools::writeWebp(tool, assets / ("classic/effects/" + std::string(c.name) + ".webp"),
                                *sheet(c.look, c.rgb, 4));
  }
  for (const TopDown& t : topDown()) {
    ok = ok && tools::writeWebp(tool, assets / ("topdown-fx/" + std::string(t.file) + ".webp"),
                                *sheet(t.look, t.rgb, t.frames, t.height));
  }
  // With no packaged folder the work ends here, and that counts as success.
  if (!ok || packaged.empty()) return ok;
  const std::string json =
      "{\n  \"classic\": " + classicJson() + ",\n  \"fontWidths\": " + fontWidths() + "\n}\n";
  std::vector<uint8_t> png;
  // The icon is encoded in memory before either packaged file is written, so a failed encoding
  // leaves both unwritten.
  if (!counterIcon()->compressToBytes(droid::Bitmap::PNG, 100, png)) return false;
  return tools::writeBytes(tool, packaged / "native-effects.json", json.data(), json.size()) &&
         tools::writeBytes(tool, packaged / "plunder/stat-counterattack.png", png.data(),
                           png.size());
}

}  // namespace combat
