#pragma once
// The arithmetic of an overhead label: health percentage and colour, the
// whole-number scale of the pixel font for a tile size, and every rectangle
// of one label (name line, health bar and fill, the icon place right of the
// name, the title lines above it). Integer screen pixels; nothing draws or
// allocates.

#include <array>
#include <cstdint>

namespace orvek {

class NativeNameLayout {
 public:
  static constexpr std::array<int32_t, 6> HEALTH_COLORS = {0x00bc00, 0x50a150, 0xa1a100,
                                                           0xbf0a0a, 0x910f0f, 0x850c0c};

  // `nameWidth` and `textHeight` in font pixels; (x, y) the label's anchor.
  struct NameLine {
    NameLine(float x, float y, int nameWidth, int textHeight, int percent, int scale);

    // Left edge of a centred title line of that width in font pixels.
    int titleX(int width) const { return centerX - scale * ((width + 1) / 2); }
    int titleY() const { return titleY(1); }
    // Top of title line n (0: the name line itself).
    int titleY(int n) const { return nameTop - n * lineHeight; }

    int32_t scale;
    int32_t centerX;
    int32_t nameLeft;
    int32_t nameTop;
    int32_t nameWidth;
    int32_t lineHeight;
    int32_t barLeft;
    int32_t barTop;
    int32_t barWidth;
    int32_t barHeight;
    int32_t fillLeft;
    int32_t fillTop;
    int32_t fillWidth;
    int32_t fillHeight;
    int32_t iconLeft;
    int32_t iconTop;
    int32_t iconSize;
  };

  NativeNameLayout() = delete;

  static int healthPercent(float current, float maximum);
  static int healthTone(int percent);
  static int32_t healthColor(int percent);
  static int scale(float tile);
  static NameLine nameLine(float x, float y, int nameWidth, int textHeight, int percent,
                           int scale) {
    return NameLine(x, y, nameWidth, textHeight, percent, scale);
  }
};

}  // namespace orvek
