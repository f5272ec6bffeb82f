#pragma once
// The dye of an outfit or material picture: a recipe "hue,saturation,
// brightness" (the text after "#dye=" in a texture path) turned into a dye
// colour at full value and a shade multiplier. A dyed pixel takes the dye
// colour shaded by the source's red channel; its alpha stays.

#include <string>

namespace orvek {

class MaterialColor {
 public:
  // IllegalArgumentException "Invalid material recipe" unless there are
  // exactly three parts, "Invalid material colour" for a value out of range
  // (0 <= hue < 360, 0 <= saturation <= 1, 0 < brightness <= 2) or not
  // finite; a part that is not a number raises NumberFormatException.
  explicit MaterialColor(const std::string& recipe);

  // A straight (not premultiplied) ARGB colour, dyed.
  int pixel(int argb) const;

  double red = 0;
  double green = 0;
  double blue = 0;
  double brightness = 1;
};

}  // namespace orvek
