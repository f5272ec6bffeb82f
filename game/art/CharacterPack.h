#pragma once
// The numeric rules of the character sheet that every drawer of a character
// shares: decoding the sheet, cutting and recolouring one body's block,
// facing rows, walk frames and pixel scales. Stateless.
//
// A block is the 48 x 80 art of one body: 3 columns by 4 rows of 16 x 20
// frames, rows south, west, east, north; column 1 stands, a walk shows the
// columns 1, 0, 1, 2. Pixels are 8-bit R, G, B, A with straight alpha.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvek {

// One body of the sheet and how it is recoloured. Ordered member by member.
struct CharacterLook {
  int32_t character = 0;
  int32_t hue = 0;           // degrees added to every recoloured pixel, 0..359
  int32_t saturation = 100;  // percent, 0..200
  int32_t brightness = 100;  // percent, 50..150

  friend auto operator<=>(const CharacterLook&, const CharacterLook&) = default;
};

class CharacterPack {
 public:
  CharacterPack() = delete;

  static constexpr int PER_ROW = 11;
  static constexpr int BLOCK_WIDTH = 48;
  static constexpr int BLOCK_HEIGHT = 80;
  static constexpr int FRAME_WIDTH = 16;
  static constexpr int FRAME_HEIGHT = 20;
  static constexpr int SHEET_WIDTH = PER_ROW * BLOCK_WIDTH;  // 528
  static constexpr int BLOCK_PIXELS = BLOCK_WIDTH * BLOCK_HEIGHT;
  static constexpr int BLOCK_BYTES = BLOCK_PIXELS * 4;  // 15360
  static constexpr std::array<int, 4> WALK_COLUMNS = {1, 0, 1, 2};
  // Block row by compass index (0 north, counted clockwise).
  static constexpr std::array<int, 8> ROWS = {3, 2, 2, 2, 0, 1, 1, 1};

  // The sheet height that `count` bodies need: whole rows of 80 pixels.
  static long long sheetHeight(int count);

  // floor(scale) from 1 up; smaller scales (and non-numbers) pass unchanged.
  static float pixelScale(float scale);
  // The drawing scale of a frame in the world for a tile size in pixels.
  static float worldScale(float tileSize);
  static bool valid(const CharacterLook& look, int count);
  // The block column after `elapsed` ms of walking, a step lasting `span` ms.
  static int walkColumn(double elapsed, double span);

  // The size in a WebP header; false when the bytes are not WebP.
  static bool measure(const uint8_t* data, size_t size, int& width, int& height);
  // WebP bytes to RGBA bytes; std::runtime_error "Folha de personagens
  // ilegível." when they do not decode or have no pixels.
  static std::vector<uint8_t> decode(const uint8_t* data, size_t size, int& width, int& height);
  // Recolours RGBA pixels in place (hue shift, saturation and lightness
  // factors in HSL space; outlines, shadows and skin tones keep theirs).
  static void recolor(uint8_t* rgba, size_t pixels, int hue, int saturation, int brightness);
  // The recoloured block of a look from a decoded sheet of `count` bodies.
  static std::vector<uint8_t> block(const std::vector<uint8_t>& sheet, const CharacterLook& look,
                                    int count);
  // The block row of a facing name ("N", "NE", "L", ... or "0" to "7");
  // std::invalid_argument for any other name.
  static int row(const std::string& facing);
};

}  // namespace orvek
