/*
 * Loads the palette and artwork when a skin is built, then answers requests for sizes, colours and
 * fonts. Sizes go through unitFunction, which follows the owner's HUD scale or, in a copy made by
 * at(), returns a fixed number. Copies hold the same bitmaps and typeface map, so a font loaded
 * through one is found by the others. An image that cannot be decoded or an unknown font family
 * throws.
 */
#include "game/ui/CartoonSkin.h"

#include <cmath>

#include "droid/content/assets.h"
#include "droid/data/json.h"
#include "droid/data/streams.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/numbers.h"
#include "droid/lang/unicode.h"
#include "game/session/GameContext.h"

namespace orvek {

const std::string CartoonSkin::ART = "hud-cartoon/";
const std::string CartoonSkin::NUNITO = "Nunito";
const std::string CartoonSkin::LUCKIEST = "Luckiest Guy";

namespace {

droid::JSONObject paletteOf(GameContext* activity) {
  auto stream = activity->getAssets().open(CartoonSkin::ART + "layout.json");
  const std::vector<uint8_t> bytes = stream->readAllBytes();
  const droid::JSONObject layout(droid::jstr::fromUtf8Bytes(bytes.data(), bytes.size()));
  return layout.getJSONObject("palette");
}

std::shared_ptr<droid::Bitmap> artwork(GameContext* activity, const std::string& name) {
  auto stream = activity->getAssets().open(CartoonSkin::ART + name);
  auto bitmap = droid::BitmapFactory::decodeStream(*stream);
  if (!bitmap) throw droid::IllegalStateException("Imagem ilegível: " + name);
  return bitmap;
}

}  // namespace

CartoonSkin::CartoonSkin(GameContext* owner)
    : activity(owner),
      palette(paletteOf(owner)),
      frameArt(artwork(owner, "frame.webp")),
      ribbonArt(artwork(owner, "ribbon.webp")),
      typefaces(std::make_shared<Typefaces>()) {
  typefaces->max_load_factor(1.0f);
  // Worked out anew at each call, so a changed hudScale shows in the next size asked for. At scale
  // 1.5 and density 2 a unit is 3 pixels. The lambda keeps a bare pointer, so the owner must
  // outlive the skin.
  unitFunction = [owner] {
    return owner->hudScale * owner->getResources().getDisplayMetrics().density;
  };
}

CartoonSkin::CartoonSkin(const CartoonSkin& other, float fixed)
    : activity(other.activity),
      palette(other.palette),
      frameArt(other.frameArt),
      ribbonArt(other.ribbonArt),
      typefaces(other.typefaces),
      unitFunction([fixed] { return fixed; }) {}

std::shared_ptr<CartoonSkin> CartoonSkin::at(float fixed) const {
  return std::make_shared<CartoonSkin>(*this, fixed);
}

float CartoonSkin::unit() const { return unitFunction(); }

// Halves go up, also below zero: at unit 1.5 a length of 3 is 4.5 pixels and gives 5, while -3
// gives -4.
int CartoonSkin::u(float length) const {
  return static_cast<int>(std::floor(length * unit() + 0.5f));
}

std::vector<int> CartoonSkin::colors(Kind kind) const {
  switch (kind) {
    case Kind::Gold:
      return {static_cast<int>(0xFFFFDC72u), palette.gold, static_cast<int>(0xFFE2A432u)};
    case Kind::Red:
      return {static_cast<int>(0xFFFF7A62u), palette.red, static_cast<int>(0xFFA92B1Cu)};
    case Kind::Base:
      break;
  }
  return {palette.cream, static_cast<int>(0xFFF1E3BDu)};
}

// The positions pair one to one with the three colours that colors() returns for Gold and Red, so
// both lists must change together.
std::vector<float> CartoonSkin::stops(Kind kind) {
  if (kind == Kind::Base) return {};
  return {0.0f, 0.55f, 1.0f};
}

std::shared_ptr<droid::ColorStateList> CartoonSkin::enabledColors(int color) {
  // The first matching state wins, so the empty one, which matches anything, has to stand last.
  return std::make_shared<droid::ColorStateList>(
      std::vector<std::vector<int>>{{-droid::StateSet::ENABLED}, {}},
      std::vector<int>{CartoonPalette::alpha(color, 0.55f), color});
}

std::string CartoonSkin::fontFile(const std::string& family) {
  if (family == NUNITO) return "fonts/Nunito-variable.ttf";
  if (family == LUCKIEST) return "fonts/LuckiestGuy-Regular.ttf";
  throw droid::IllegalStateException("Fonte sem arquivo no pacote: " + family);
}

std::shared_ptr<droid::Typeface> CartoonSkin::typeface(const std::string& family, int weight) {
  // The weight is part of the key, as in "Nunito/800". fontFile runs before the insert, so an
  // unknown family throws and leaves the map as it was.
  const std::string key = family + "/" + droid::jstr::valueOf(weight);
  auto found = typefaces->find(key);
  if (found != typefaces->end()) return found->second;
  const std::string file = fontFile(family);
  auto face = droid::Typeface::createFromAsset(
      const_cast<droid::AssetManager&>(activity->getAssets()), file);
  // The body font is a variable font: one instance per weight. The title
  // font has a single weight.
  if (family == NUNITO) face = droid::Typeface::create(face, weight, false);
  (*typefaces)[key] = face;
  return face;
}

std::shared_ptr<droid::Typeface> CartoonSkin::text(int weight) { return typeface(NUNITO, weight); }

std::shared_ptr<droid::Typeface> CartoonSkin::title() { return typeface(LUCKIEST, 400); }

}  // namespace orvek
