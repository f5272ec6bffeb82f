// Draws the name font of the overhead labels: code page 1252 codes 32 to 255
// at 11 pixels in 16 x 16 cells, 16 to a row (a 256 x 224 atlas), white with
// coverage alpha on transparent, ringed by a dark outline one pixel wide, the
// pen one pixel in from each cell's left edge and the baseline at row 11. The
// labels tint the glyphs and leave the outline dark, so a name reads on any
// ground (a green name on grass too); the outlines of neighbouring glyphs
// share a column (spacing -1). Writes the lossless WebP atlas and its
// descriptor.
// Ink that passes a cell is cut, and those codes are listed. Deterministic.
// Usage: make-namefont <font file (.ttf)> <output folder>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/paint.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/unicode.h"
#include "game/art/NameFont.h"
#include "tools/tool_output.h"

namespace {

constexpr int kCell = 16, kColumns = 16, kFirst = 32, kBaseline = 11;
constexpr float kSize = 11.0f;
// The scratch picture of one glyph: the cell with a margin on every side.
constexpr int kMargin = 16;
// The outline's colour; its alpha is the strongest coverage beside a pixel.
constexpr int kOutline = 0x1A1008;

const char* const kDescriptor =
    "Font\n"
    "name: orvekname sans 11px\n"
    "texture: sans-11px-rounded_cp1252.webp\n"
    "height: 15\n"
    "y-offset: 0\n"
    "spacing: -1 0\n"
    "space-width: 6\n"
    "first-glyph: 32\n"
    "glyph-size: 16 16\n";

int codePoint(int code) {
  if (code < 0x80 || code >= 0xA0) return code;
  return orvek::NameFont::CP1252_80_9F[static_cast<size_t>(code - 0x80)];
}

// Puts the dark outline under the glyph: each pixel takes, beneath its own
// coverage, the outline at the strongest coverage of its eight neighbours.
void outline(std::vector<int>& glyph, int side) {
  const std::vector<int> ink = glyph;
  const auto alphaAt = [&](int x, int y) -> int {
    if (x < 0 || y < 0 || x >= side || y >= side) return 0;
    return static_cast<int>(static_cast<uint32_t>(ink[static_cast<size_t>(y * side + x)]) >> 24);
  };
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      int ring = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (dx != 0 || dy != 0) ring = std::max(ring, alphaAt(x + dx, y + dy));
      const int own = alphaAt(x, y);
      if (ring == 0) continue;
      // The glyph's white over the outline, as straight (not premultiplied) colour.
      const double g = own / 255.0, o = ring / 255.0 * (1 - g);
      const double a = g + o;
      const auto channel = [&](int shift) {
        const double dark = (kOutline >> shift) & 0xFF;
        return static_cast<int>(std::lround((255.0 * g + dark * o) / a));
      };
      const int alpha = static_cast<int>(std::lround(a * 255));
      glyph[static_cast<size_t>(y * side + x)] = static_cast<int>(
          (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(channel(16)) << 16) |
          (static_cast<uint32_t>(channel(8)) << 8) | static_cast<uint32_t>(channel(0)));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-namefont <font file> <output folder>\n");
    return 2;
  }
  auto typeface = droid::Typeface::createFromFile(argv[1]);
  if (!typeface) {
    std::fprintf(stderr, "make-namefont: cannot read %s\n", argv[1]);
    return 1;
  }
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG);
  paint.setTypeface(typeface);
  paint.setTextSize(kSize);
  paint.setColor(static_cast<int>(0xFFFFFFFFu));

  const int rows = (256 - kFirst + kColumns - 1) / kColumns;
  auto atlas =
      droid::Bitmap::createBitmap(kColumns * kCell, rows * kCell, droid::Bitmap::ARGB_8888);
  atlas->eraseColor(0);
  const int side = kCell + 2 * kMargin;
  std::vector<int> cut;
  std::vector<int> glyph(static_cast<size_t>(side) * side);
  for (int code = kFirst; code < 256; ++code) {
    const int cp = codePoint(code);
    if (cp < 0) continue;  // unassigned in the code page
    // The soft hyphen is drawn as the hyphen it shows where a line breaks.
    const std::string text =
        droid::jstr::fromCodePoint(cp == 0xAD ? U'-' : static_cast<char32_t>(cp));
    auto scratch = droid::Bitmap::createBitmap(side, side, droid::Bitmap::ARGB_8888);
    scratch->eraseColor(0);
    {
      droid::Canvas canvas(scratch);
      canvas.drawText(text, kMargin + 1, kMargin + kBaseline, paint);
    }
    scratch->getPixels(glyph.data(), 0, side, 0, 0, side, side);
    outline(glyph, side);
    const int i = code - kFirst;
    const int x0 = i % kColumns * kCell, y0 = i / kColumns * kCell;
    bool ink = false, outside = false;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const int px = glyph[static_cast<size_t>(y * side + x)];
        if ((static_cast<uint32_t>(px) >> 24) == 0) continue;
        const int cx = x - kMargin, cy = y - kMargin;
        if (cx < 0 || cy < 0 || cx >= kCell || cy >= kCell) {
          outside = true;
          continue;
        }
        ink = true;
        atlas->setPixel(x0 + cx, y0 + cy, px);
      }
    }
    if (outside) cut.push_back(code);
    // A blank glyph that advances (the no-break space) marks its advance, with
    // room for the outlines a glyph has, by one faint pixel, so that the
    // measured width keeps it.
    const int advance = static_cast<int>(std::lround(paint.measureText(text)));
    if (!ink && advance > 0) {
      atlas->setPixel(x0 + std::min(advance + 2, kCell) - 1, y0, 0x01FFFFFF);
    }
  }

  const std::filesystem::path root(argv[2]);
  if (!tools::writeWebp("make-namefont", root / "sans-11px-rounded_cp1252.webp", *atlas) ||
      !tools::writeBytes("make-namefont", root / "sans-11px-rounded.namefont", kDescriptor,
                         std::strlen(kDescriptor))) {
    return 1;
  }
  if (!cut.empty()) {
    std::printf("ink past its cell, cut:");
    for (int code : cut) std::printf(" %d", code);
    std::printf("\n");
  }
  return 0;
}
