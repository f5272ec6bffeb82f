#pragma once
// The paints the skin's pictures are drawn with.

#include <cstdint>

#include "droid/graphics/paint.h"

namespace tools {

// An anti-aliased fill of one colour.
inline droid::Paint fill(uint32_t colour) {
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG);
  paint.setColor(static_cast<int>(colour));
  paint.setStyle(droid::Paint::FILL);
  return paint;
}

// An anti-aliased stroke with round joins and flat ends.
inline droid::Paint stroke(uint32_t colour, float width) {
  droid::Paint paint = fill(colour);
  paint.setStyle(droid::Paint::STROKE);
  paint.setStrokeWidth(width);
  paint.setStrokeJoin(droid::Paint::ROUND_JOIN);
  return paint;
}

// The same with round ends.
inline droid::Paint roundStroke(uint32_t colour, float width) {
  droid::Paint paint = stroke(colour, width);
  paint.setStrokeCap(droid::Paint::ROUND);
  return paint;
}

}  // namespace tools
