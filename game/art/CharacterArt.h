#pragma once
// The character catalogue of the game: the shared sheet of every selectable
// body (read through the updater's verified content files and decoded on
// first use), the looks of the server's appearance JSON, and the recoloured
// blocks of recent looks. One thread per instance; no locks.

#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/data/json.h"
#include "game/art/CharacterPack.h"

namespace droid {
class Bitmap;
}

namespace orvek {

class Updater;

class CharacterArt {
 public:
  static constexpr size_t CACHE_LIMIT = 512;
  static constexpr const char* SHEET_FOLDER = "/game-assets/characters/";

  // The "characters" object of the game catalogue: "count", "sheet",
  // "perRow", "columns", "frameWidth", "frameHeight". IllegalStateException
  // "Catálogo de personagens inválido." when it does not describe the sheet.
  CharacterArt(std::shared_ptr<Updater> updater, const droid::JSONObject& characters);

  // The look of an appearance object {"character", "hue", "saturation",
  // "brightness"}, checked against the ranges and the catalogue.
  CharacterLook look(const droid::JSONObject& appearance) const;
  static droid::JSONObject json(const CharacterLook& look);
  // "#character/<character>/<hue>/<saturation>/<brightness>".
  static std::string key(const CharacterLook& look);

  // The recoloured 48 x 80 block; the same bitmap for the same look while it
  // is cached, so callers treat it as read-only.
  std::shared_ptr<droid::Bitmap> block(const CharacterLook& look);
  // A new 16 x 20 portrait: the standing frame facing south.
  std::shared_ptr<droid::Bitmap> face(const CharacterLook& look);

  int characterCount() const { return count; }
  const std::string& sheetPath() const { return sheet; }
  // The cached looks from most to least recently used.
  const std::list<CharacterLook>& cachedLooks() const { return recent; }

 private:
  void loadSheet();

  int count = 0;
  std::shared_ptr<Updater> updater;
  std::string sheet;
  std::vector<uint8_t> pixels;
  std::list<CharacterLook> recent;
  std::map<CharacterLook,
           std::pair<std::shared_ptr<droid::Bitmap>, std::list<CharacterLook>::iterator>>
      blocks;
};

}  // namespace orvek
