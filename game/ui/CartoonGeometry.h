#pragma once
// The arithmetic the skin's drawables share: frame corners and tiled edges,
// ribbon caps, raised-face positions, switch knobs and slider fills.

#include <vector>

namespace orvek {

struct CartoonGeometry {
  // min(round(size), min(width, height) / 2), never below 0.
  static int corner(float size, int width, int height);
  // How many tiles of `tile` cover `length` (0 for no length, else at least 1).
  static int repeats(float length, float tile);
  // count + 1 positions from start to start + length, evenly spaced.
  static std::vector<int> cuts(int start, int length, int count);
  // The ribbon's cap width for its height, at most half its width.
  static float ribbonCap(float height, float width);
  static float press(float depth, float pressedDepth);
  // Face top, face bottom and base bottom of a raised face.
  static std::vector<float> face(float top, float bottom, float depth, float pressedDepth,
                                 bool pressed);
  static float knob(float left, float right, float inset, bool on);
  // The filled end of a bar for a drawable level (0..10000).
  static float fill(float from, float to, int level);
};

}  // namespace orvek
