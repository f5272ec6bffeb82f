/*
 * Validates the character catalogue, turns appearance JSON into looks and serves recoloured
 * bitmaps from a least-recently-used cache. block() loads the sheet on the first miss and lets
 * CharacterPack cut and recolour the pixels; face() crops the result of block(), so it fills and
 * refreshes the same cache. The recent list and the blocks map must change together, because each
 * map entry holds an iterator to its look's list node.
 */
#include "game/art/CharacterArt.h"

#include <exception>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/net/Updater.h"

namespace orvek {

namespace {

const char* const kBadCatalogue = "Catálogo de personagens inválido.";
const char* const kBadSheetSize = "Folha de personagens com tamanho inesperado.";

}  // namespace

CharacterArt::CharacterArt(std::shared_ptr<Updater> updaterHandle,
                           const droid::JSONObject& characters) {
  count = intAt(characters, "count");
  sheet = characters.getString("sheet");
  // The layout numbers must equal the constants CharacterPack cuts with: 3 columns of 16 make its
  // 48-pixel block, 11 blocks make a row. Any other layout would be cut at the wrong places.
  // Refusing ".." keeps the path from climbing out of the sheet folder.
  const bool accepted =
      count > 0 && droid::jstr::length(sheet) >= 24 &&
      droid::jstr::startsWith(sheet, SHEET_FOLDER) && !droid::jstr::contains(sheet, "..") &&
      intAt(characters, "perRow") == 11 && intAt(characters, "columns") == 3 &&
      intAt(characters, "frameWidth") == 16 && intAt(characters, "frameHeight") == 20;
  if (!accepted) throw droid::IllegalStateException(kBadCatalogue);
  updater = std::move(updaterHandle);
}

CharacterLook CharacterArt::look(const droid::JSONObject& appearance) const {
  // Exactly four members are required, so an object with an extra key is refused before any value
  // is read.
  if (!appearance || appearance.length() != 4) {
    throw droid::IllegalStateException("Jogador sem aparência do pack.");
  }
  CharacterLook out;
  try {
    out.character = intAt(appearance, "character");
    out.hue = intAt(appearance, "hue");
    out.saturation = intAt(appearance, "saturation");
    out.brightness = intAt(appearance, "brightness");
  } catch (const droid::JSONException&) {
    throw droid::IllegalStateException("Aparência de personagem inválida: " + appearance.toString(),
                                       std::current_exception());
  }
  // Uses the catalogue's count, so a character index equal to count is already out of range.
  if (!CharacterPack::valid(out, count)) {
    throw droid::IllegalStateException("Aparência de personagem fora das faixas: " +
                                       appearance.toString());
  }
  return out;
}

droid::JSONObject CharacterArt::json(const CharacterLook& look) {
  return Json::obj("character", look.character, "hue", look.hue, "saturation", look.saturation,
                   "brightness", look.brightness);
}

std::string CharacterArt::key(const CharacterLook& look) {
  return "#character/" + std::to_string(look.character) + "/" + std::to_string(look.hue) + "/" +
         std::to_string(look.saturation) + "/" + std::to_string(look.brightness);
}

// Assigns pixels only as the last step, so a failed load leaves it empty and the next uncached
// block() tries again.
void CharacterArt::loadSheet() {
  if (!updater) throw droid::NullPointerException("updater");
  const std::vector<uint8_t> bytes = droid::Files::readAllBytes(updater->file(sheet));
  // The size comes from the header and is checked before any pixel buffer
  // is made, so a wrong file cannot ask for a huge one.
  int width = 0, height = 0;
  if (!CharacterPack::measure(bytes.data(), bytes.size(), width, height) || width <= 0 ||
      height <= 0) {
    throw std::runtime_error("Folha de personagens ilegível.");
  }
  // A catalogue of 12 bodies needs two rows, so the sheet must be 528 x 160.
  if (width != CharacterPack::SHEET_WIDTH || height != CharacterPack::sheetHeight(count)) {
    throw droid::IllegalStateException(kBadSheetSize);
  }
  std::vector<uint8_t> decoded = CharacterPack::decode(bytes.data(), bytes.size(), width, height);
  // decode() reads the size again and overwrites width and height, so the check is repeated for
  // the dimensions the buffer was really made with.
  if (width != CharacterPack::SHEET_WIDTH || height != CharacterPack::sheetHeight(count)) {
    throw droid::IllegalStateException(kBadSheetSize);
  }
  pixels = std::move(decoded);
}

std::shared_ptr<droid::Bitmap> CharacterArt::block(const CharacterLook& look) {
  auto hit = blocks.find(look);
  if (hit != blocks.end()) {
    // splice() relinks the node without invalidating iterators, so the one stored in the map stays
    // correct while the look moves to the front.
    recent.splice(recent.begin(), recent, hit->second.second);
    return hit->second.first;
  }
  if (pixels.empty()) loadSheet();
  const std::vector<uint8_t> rgba = CharacterPack::block(pixels, look, count);
  std::vector<int> colors(CharacterPack::BLOCK_PIXELS);
  for (size_t i = 0; i < colors.size(); ++i) {
    const uint8_t* p = rgba.data() + i * 4;
    // Packs R, G, B, A bytes into one ARGB integer: 255, 128, 0, 255 becomes 0xFFFF8000. The
    // unsigned casts keep the shift by 24 out of the sign bit of an int.
    colors[i] =
        static_cast<int>(static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                         static_cast<uint32_t>(p[1]) << 8 | p[2]);
  }
  auto bitmap = droid::Bitmap::createBitmap(colors.data(), CharacterPack::BLOCK_WIDTH,
                                            CharacterPack::BLOCK_HEIGHT, droid::Bitmap::ARGB_8888);
  bitmap->setDensity(0);
  // The node must exist before the map entry, which stores recent.begin() as its position.
  recent.push_front(look);
  blocks.emplace(look, std::make_pair(bitmap, recent.begin()));
  while (blocks.size() > CACHE_LIMIT) {
    // The map entry goes first, because its key is read from the list node that pop_back()
    // destroys. A caller still holding the evicted bitmap keeps it alive through its shared
    // pointer.
    blocks.erase(recent.back());
    recent.pop_back();
  }
  return bitmap;
}

std::shared_ptr<droid::Bitmap> CharacterArt::face(const CharacterLook& look) {
  auto whole = block(look);
  return droid::Bitmap::createBitmap(whole, CharacterPack::FRAME_WIDTH, 0,
                                     CharacterPack::FRAME_WIDTH, CharacterPack::FRAME_HEIGHT);
}

}  // namespace orvek
