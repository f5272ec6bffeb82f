/*
 * Does the arithmetic on WebP bytes, RGBA buffers and frame positions. measure() reads a size,
 * decode() builds on it to produce the sheet, and block() copies one body out of that sheet and
 * recolours the copy, leaving the sheet unchanged for the next look. The remaining functions turn
 * a facing, an elapsed time or a size into the row, column or scale used for drawing a frame.
 */
#include "game/art/CharacterPack.h"

#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace orvek {

long long CharacterPack::sheetHeight(int count) {
  // Subtracting one keeps a full row from opening another: 11 bodies give 80, 12 give 160. The
  // cast comes before the multiplication so a large count does not overflow an int.
  return static_cast<long long>((count - 1) / PER_ROW) * BLOCK_HEIGHT + BLOCK_HEIGHT;
}

float CharacterPack::pixelScale(float scale) { return scale >= 1.0f ? std::floor(scale) : scale; }

// Rounds the height of the 20-pixel frame to whole pixels: a tile of 64 gives 70.4, then 70, so
// the scale is 3.5.
float CharacterPack::worldScale(float tileSize) { return std::round(tileSize * 1.1f) / 20.0f; }

bool CharacterPack::valid(const CharacterLook& look, int count) {
  return look.character >= 0 && look.character < count && look.hue >= 0 && look.hue <= 359 &&
         look.saturation >= 0 && look.saturation <= 200 && look.brightness >= 50 &&
         look.brightness <= 150;
}

int CharacterPack::walkColumn(double elapsed, double span) {
  // A step covers two frames. A span of 120 gives 60 ms a frame, while 200 gives 100 and is cut to
  // 80. NaN is handled apart because clamp() would let it through.
  double period = span / 2.0;
  if (std::isnan(period)) {
    period = 80.0;
  } else {
    period = std::clamp(period, 30.0, 80.0);
  }
  // A clock that is not a number, or runs past what a double counts in
  // whole frames, stands on the first entry.
  const double e = std::isfinite(elapsed) ? std::max(elapsed, 0.0) : 0.0;
  const double frames = std::floor(e / period);
  // The remainder is taken as a double, before narrowing, so a very long walk cannot overflow the
  // int. At 250 ms with a period of 80, three frames have passed and the column is 2.
  const int index = static_cast<int>(std::fmod(frames, 4.0));
  return WALK_COLUMNS[static_cast<size_t>(index)];
}

// Writes width and height only on success; after false they keep the caller's values.
bool CharacterPack::measure(const uint8_t* data, size_t size, int& width, int& height) {
  int w = 0, h = 0;
  if (!data || size == 0 || !WebPGetInfo(data, size, &w, &h)) return false;
  width = w;
  height = h;
  return true;
}

std::vector<uint8_t> CharacterPack::decode(const uint8_t* data, size_t size, int& width,
                                           int& height) {
  int w = 0, h = 0;
  if (!measure(data, size, w, h) || w <= 0 || h <= 0) {
    throw std::runtime_error("Folha de personagens ilegível.");
  }
  const size_t stride = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> out(stride * static_cast<size_t>(h), 0);
  if (!WebPDecodeRGBAInto(data, size, out.data(), out.size(), static_cast<int>(stride))) {
    throw std::runtime_error("Folha de personagens ilegível.");
  }
  width = w;
  height = h;
  return out;
}

void CharacterPack::recolor(uint8_t* rgba, size_t pixels, int hue, int saturation, int brightness) {
  // Neutral settings leave the pixels byte for byte as they were, with no rounding from a trip
  // through HSL.
  if (hue == 0 && saturation == 100 && brightness == 100) return;
  for (size_t i = 0; i < pixels; ++i) {
    uint8_t* p = rgba + i * 4;
    if (p[3] == 0) continue;
    const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2.0;
    double h = 0, s = 0;
    const bool grey = mx == mn;
    if (!grey) {
      const double d = mx - mn;
      s = l > 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
      if (r == mx) {
        // Adding 6 when green is below blue keeps the hue from going negative: R 1, G 0, B 0.5
        // gives 5.5, which is 330 degrees.
        h = (g - b) / d + (g < b ? 6.0 : 0.0);
      } else if (g == mx) {
        h = (b - r) / d + 2.0;
      } else {
        h = (r - g) / d + 4.0;
      }
      h *= 60.0;
    }
    if (l < 0.16) continue;                                             // outlines, shadows
    // For example, RGB 240, 190, 150 has a hue near 27, lightness 0.76 and saturation 0.75, so it
    // stays as it is.
    if (!grey && h >= 10 && h <= 45 && l > 0.55 && s > 0.25) continue;  // skin
    const double h2 = std::fmod(h + hue, 360.0);
    // A grey pixel has saturation 0, so hue and saturation settings leave it grey and only
    // brightness changes it.
    const double s2 = std::min(s * saturation / 100.0, 1.0);
    const double l2 = std::min(l * brightness / 100.0, 1.0);
    // Converts back from HSL: c is the colour's strength, x the second-strongest channel and m the
    // amount added to all three. Pure red shifted by 120 has c 1, x 0 and m 0, and comes out pure
    // green.
    const double c = s2 * (1.0 - std::fabs(2.0 * l2 - 1.0));
    const double x = c * (1.0 - std::fabs(std::fmod(h2 / 60.0, 2.0) - 1.0));
    const double m = l2 - c / 2.0;
    double rr, gg, bb;
    if (h2 < 60) {
      rr = c, gg = x, bb = 0;
    } else if (h2 < 120) {
      rr = x, gg = c, bb = 0;
    } else if (h2 < 180) {
      rr = 0, gg = c, bb = x;
    } else if (h2 < 240) {
      rr = 0, gg = x, bb = c;
    } else if (h2 < 300) {
      rr = x, gg = 0, bb = c;
    } else {
      rr = c, gg = 0, bb = x;
    }
    auto channel = [m](double v) {
      return static_cast<uint8_t>(std::clamp(std::floor((v + m) * 255.0 + 0.5), 0.0, 255.0));
    };
    p[0] = channel(rr);
    p[1] = channel(gg);
    p[2] = channel(bb);
  }
}

std::vector<uint8_t> CharacterPack::block(const std::vector<uint8_t>& sheet,
                                          const CharacterLook& look, int count) {
  if (!valid(look, count)) throw std::invalid_argument("Aparência de personagem inválida.");
  constexpr size_t sheetStride = static_cast<size_t>(SHEET_WIDTH) * 4;  // 2112
  constexpr size_t blockStride = static_cast<size_t>(BLOCK_WIDTH) * 4;  // 192
  // With the exact size confirmed and the character below count, each row copied below lies inside
  // the sheet.
  if (sheet.size() != static_cast<size_t>(sheetHeight(count)) * sheetStride) {
    throw std::invalid_argument("Folha de personagens com tamanho inesperado.");
  }
  std::vector<uint8_t> out(BLOCK_BYTES, 0);
  // Character 13 sits in row 1, column 2, so its block starts 80 rows down and 384 bytes in.
  const size_t top = static_cast<size_t>(look.character / PER_ROW) * BLOCK_HEIGHT;
  const size_t left = static_cast<size_t>(look.character % PER_ROW) * blockStride;
  for (size_t y = 0; y < BLOCK_HEIGHT; ++y) {
    std::memcpy(out.data() + y * blockStride, sheet.data() + (top + y) * sheetStride + left,
                blockStride);
  }
  recolor(out.data(), BLOCK_PIXELS, look.hue, look.saturation, look.brightness);
  return out;
}

int CharacterPack::row(const std::string& facing) {
  static const char* const kNames[8][2] = {{"N", "0"}, {"NE", "1"}, {"L", "2"}, {"SE", "3"},
                                           {"S", "4"}, {"SO", "5"}, {"O", "6"}, {"NO", "7"}};
  for (size_t i = 0; i < 8; ++i) {
    // The position in kNames is the compass index into ROWS, so both spellings agree and diagonals
    // use the side rows: "SE" and "3" give row 2, east.
    if (facing == kNames[i][0] || facing == kNames[i][1]) return ROWS[i];
  }
  throw std::invalid_argument("Direção de personagem desconhecida: " + facing);
}

}  // namespace orvek
