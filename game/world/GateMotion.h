#pragma once
// Gates of the terrain sink into the ground when they open and rise out of it
// when they close: 700 ms, shaking sideways, cut away below their ground row.
// One record per gate tile keeps when its current motion started.

#include <map>
#include <string>
#include <tuple>

namespace orvek {

class GateMotion {
 public:
  static constexpr long long kMotionMs = 700;
  // A gate not asked about for longer than this is shown settled.
  static constexpr long long kSettleMs = 1000;

  struct Seen {
    bool open = false;
    long long start = 0;
    long long lastSeen = 0;
  };

  // The drawn rectangle of a moving gate tile, in view pixels and texels.
  struct Cut {
    float x = 0, y = 0, height = 0;
    float sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  };

  // The standing part (1 up, 0 sunk) at progress t.
  static float raised(bool open, float t);
  // The sideways offset in pixels at progress t.
  static float shake(float t, float tile);
  static Cut cut(bool open, float t, int ground, int height, float x, float y, float originY,
                 float tile, float u, float v, float size, int flags);

  // The motion progress (0 to 1) of the gate tile heading for `open`.
  float progress(int x, int y, const std::string& layer, bool open, long long now);

  std::map<std::tuple<int, int, std::string>, Seen> seen;
};

}  // namespace orvek
