#pragma once
// Where an item's icon lies in the image that holds it: a cell of the
// collection-icon atlas ("iconIndex"), or a rectangle of the item's sprite
// sheet from its JSON ("iconSprite", "animation" frames or the item's own
// "sx", "sy", "frameWidth", "frameHeight"), scaled by the sheet's pixel
// ratio. Every value is in image pixels; a rectangle outside the image or
// its logical frame is refused (droid::IllegalArgumentException).

#include <cstdint>

#include "droid/data/json.h"

namespace orvek {

class IconFrame {
 public:
  static constexpr int ATLAS_CELL = 48;
  static constexpr int ATLAS_COLUMNS = 32;

  IconFrame(const droid::JSONObject& item, int pixelRatio, int imageWidth, int imageHeight,
            int frameIndex);
  IconFrame(const droid::JSONObject& item, int pixelRatio, int imageWidth, int imageHeight)
      : IconFrame(item, pixelRatio, imageWidth, imageHeight, 0) {}

  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
};

}  // namespace orvek
