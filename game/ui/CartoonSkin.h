#pragma once
// The game's cartoon look for windows: the palette, the frame and ribbon
// artwork, skin units (one HUD unit each) and the two packaged font families
// with one shared typeface cache.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/typeface.h"
#include "game/ui/CartoonPalette.h"

namespace orvek {

class MainActivity;

class CartoonSkin {
 public:
  using Typefaces = std::unordered_map<std::string, std::shared_ptr<droid::Typeface>>;

  // The colour kind of a raised button face.
  enum class Kind { Base = 0, Gold = 1, Red = 2 };

  static const std::string ART;
  static const std::string NUNITO;
  static const std::string LUCKIEST;

  // Loads the palette and the artwork from the activity's assets; the unit
  // follows the activity's HUD scale.
  explicit CartoonSkin(MainActivity* activity);
  // A copy at a fixed unit, sharing the artwork and the typeface cache.
  CartoonSkin(const CartoonSkin& other, float unit);

  std::shared_ptr<CartoonSkin> at(float unit) const;
  // Pixels per skin unit, not rounded.
  float unit() const;
  // floor(length × unit() + 0.5).
  int u(float length) const;

  std::vector<int> colors(Kind kind) const;
  static std::vector<float> stops(Kind kind);
  // The colour, at 0.55 alpha when disabled.
  static std::shared_ptr<droid::ColorStateList> enabledColors(int color);

  static std::string fontFile(const std::string& family);
  std::shared_ptr<droid::Typeface> typeface(const std::string& family, int weight);
  std::shared_ptr<droid::Typeface> text(int weight);
  std::shared_ptr<droid::Typeface> title();

  MainActivity* activity;
  CartoonPalette palette;
  std::shared_ptr<droid::Bitmap> frame;
  std::shared_ptr<droid::Bitmap> ribbon;
  std::shared_ptr<Typefaces> typefaces;
  std::function<float()> unitFunction;
};

}  // namespace orvek
