#pragma once
// The eleven named colours of the cartoon skin, read from the "palette"
// object of the skin's layout asset, and the colour helpers windows share.

#include <array>
#include <string>

#include "droid/data/json.h"

namespace orvek {

struct CartoonPalette {
  // The member names, in declaration order.
  static const std::array<std::string, 11> NAMES;

  int ink = 0;
  int label = 0;
  int help = 0;
  int hint = 0;
  int bad = 0;
  int good = 0;
  int onColor = 0;
  int paper = 0;
  int cream = 0;
  int gold = 0;
  int red = 0;

  // Reads every colour with `named`; an empty handle fails.
  explicit CartoonPalette(const droid::JSONObject& palette);

  // The member's colour; a missing or empty member fails.
  static int named(const droid::JSONObject& palette, const std::string& name);
  // "#RRGGBB" (either letter case) as an opaque colour.
  static int color(const std::string& text);
  // The colour of one of the eleven names (exact match).
  int get(const std::string& name) const;
  // The colour with alpha floor(clamp(fraction, 0, 1) × 255 + 0.5).
  static int alpha(int color, float fraction);
  // "#RRGGBB" of the colour, alpha dropped.
  static std::string hex(int color);
};

}  // namespace orvek
