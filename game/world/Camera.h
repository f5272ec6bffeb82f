#pragma once
// Camera zoom steps: the player's zoom step (1 closest to 4 widest) as the
// number of map tiles along the shorter side of the world area, and as the
// edge of one tile in pixels.

namespace orvek {

class Camera {
 public:
  Camera() = delete;

  // 2 x step + 7 tiles: 9, 11, 13 or 15. A step outside 1 to 4 throws
  // IllegalArgumentException "Câmera de 1× a 4×.".
  static float shortSide(int step);
  // min(width, height) / shortSide(step), not rounded.
  static float tileSize(int width, int height, int step);
};

}  // namespace orvek
