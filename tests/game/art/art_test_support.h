#pragma once
// Sheets made in the tests: RGBA pixels encoded as lossless WebP, and a sheet
// whose every frame is one flat colour that names its body, column and row.

#include <webp/encode.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "game/art/CharacterPack.h"

namespace orvek::test {

inline std::vector<uint8_t> encodeWebp(const std::vector<uint8_t>& rgba, int width, int height) {
  uint8_t* out = nullptr;
  const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
  if (size == 0) throw std::runtime_error("WebPEncodeLosslessRGBA");
  std::vector<uint8_t> bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

// The flat colour of one frame: red from the body, green from the column,
// blue from the row; opaque.
inline uint32_t frameColour(int character, int column, int row) {
  return 0xFF000000u | static_cast<uint32_t>(10 + character * 20) << 16 |
         static_cast<uint32_t>(40 + column * 70) << 8 | static_cast<uint32_t>(30 + row * 60);
}

// RGBA bytes of a sheet of `count` bodies made of flat frames.
inline std::vector<uint8_t> flatSheet(int count) {
  const int w = CharacterPack::SHEET_WIDTH;
  const int h = static_cast<int>(CharacterPack::sheetHeight(count));
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
  for (int i = 0; i < count; ++i) {
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 48; ++x) {
        const uint32_t c = frameColour(i, x / 16, y / 20);
        uint8_t* p = rgba.data() + (static_cast<size_t>(i / 11 * 80 + y) * w + i % 11 * 48 + x) * 4;
        p[0] = static_cast<uint8_t>(c >> 16);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c);
        p[3] = 255;
      }
    }
  }
  return rgba;
}

}  // namespace orvek::test
