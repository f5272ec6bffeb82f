/*
 * Loads the skin's colours from JSON into packed ARGB ints and serves them by name. The
 * constructor sends each member through named, which hands the text to color; the first missing or
 * malformed entry throws, so no partly filled palette comes into being. Afterwards get looks up
 * loaded members, while alpha and hex work on any packed colour without a palette.
 */
#include "game/ui/CartoonPalette.h"

#include <cmath>
#include <cstdint>

#include "droid/data/format.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/numbers.h"

namespace orvek {

// The order must match the pointer array in get, which pairs names and members by index.
const std::array<std::string, 11> CartoonPalette::NAMES{
    "ink", "label", "help", "hint", "bad", "good", "onColor", "paper", "cream", "gold", "red"};

namespace {

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

CartoonPalette::CartoonPalette(const droid::JSONObject& palette) {
  if (!palette) throw droid::IllegalStateException("Layout das janelas sem palette");
  ink = named(palette, "ink");
  label = named(palette, "label");
  help = named(palette, "help");
  hint = named(palette, "hint");
  bad = named(palette, "bad");
  good = named(palette, "good");
  onColor = named(palette, "onColor");
  paper = named(palette, "paper");
  cream = named(palette, "cream");
  gold = named(palette, "gold");
  red = named(palette, "red");
}

int CartoonPalette::named(const droid::JSONObject& palette, const std::string& name) {
  // The empty default makes a missing member and an empty one fail the same way, with the colour's
  // name in the message.
  std::string text = palette.optString(name, "");
  if (text.empty()) throw droid::IllegalStateException("Paleta sem a cor " + name);
  return color(text);
}

int CartoonPalette::color(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') {
    throw droid::IllegalArgumentException("Cor inválida: " + text);
  }
  // The number parser would take a sign ("#-00001" as a negative number,
  // which OR-ed with the alpha gives a colour nobody wrote): only hex digits.
  for (size_t i = 1; i < text.size(); ++i) {
    if (!isHexDigit(text[i])) throw droid::IllegalArgumentException("Cor inválida: " + text);
  }
  int value = droid::jstr::parseInt(text.substr(1), 16);
  // Six hex digits fit in an int, but the alpha bits make the result negative, so the OR is done
  // unsigned: "#102030" becomes 0xFF102030.
  return static_cast<int>(static_cast<uint32_t>(value) | 0xFF000000u);
}

int CartoonPalette::get(const std::string& name) const {
  // Built on each call so the pointers refer to this object, even after a palette is copied.
  const int* members[] = {&ink,     &label, &help,  &hint, &bad, &good,
                          &onColor, &paper, &cream, &gold, &red};
  for (size_t i = 0; i < NAMES.size(); ++i) {
    if (NAMES[i] == name) return *members[i];
  }
  throw droid::IllegalArgumentException("Cor fora da paleta: " + name);
}

int CartoonPalette::alpha(int color, float fraction) {
  float f;
  // NaN fails every comparison and would otherwise reach the integer conversion below; it counts
  // as opaque.
  if (std::isnan(fraction) || fraction >= 1.0f) {
    f = 1.0f;
  } else if (fraction <= 0.0f) {
    f = 0.0f;
  } else {
    f = fraction;
  }
  // The clamp keeps this within 0 to 255, so the shift loses no bits: 0.5 gives 128.
  auto a = static_cast<uint32_t>(std::floor(f * 255.0f + 0.5f));
  return static_cast<int>((static_cast<uint32_t>(color) & 0x00FFFFFFu) | (a << 24));
}

std::string CartoonPalette::hex(int color) {
  // Masking off alpha keeps the output at six digits, and the padding keeps leading zeros:
  // 0xFF000A0B gives "#000A0B".
  return droid::jstr::formatv(
      droid::Locale::ROOT, "#%06X",
      {droid::Obj(static_cast<int>(static_cast<uint32_t>(color) & 0xFFFFFFu))});
}

}  // namespace orvek
