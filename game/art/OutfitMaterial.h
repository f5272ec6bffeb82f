#pragma once
// Content pictures by artwork path: a content resource path, optionally
// followed by "#dye=" and a recipe that recolours the picture as it is
// decoded (MaterialColor). `decode` keeps no state and runs on any thread;
// `shared` goes through one process-wide cache of decoded pictures bounded
// by their pixel memory (least recently used out first).

#include <cstdint>
#include <memory>
#include <string>

namespace droid {
class Bitmap;
struct Rect;
}  // namespace droid

namespace orvek {

class Updater;

class OutfitMaterial {
 public:
  OutfitMaterial() = delete;

  static constexpr const char* DYE = "#dye=";
  static constexpr int64_t BUDGET = 0x10000000;  // bytes of pixels in the shared cache

  // An artwork path cut at its first "#dye=": the content path, the recipe
  // after the marker, and the suffix from the marker on (empty without one).
  struct Parts {
    std::string base;
    std::string recipe;
    std::string suffix;
  };
  static Parts split(const std::string& path);

  // The picture of the path's verified content file (a rectangle of it, when
  // one is given), dyed by the path's recipe.
  static std::shared_ptr<droid::Bitmap> decode(const std::shared_ptr<Updater>& updater,
                                               const std::string& path,
                                               const droid::Rect* rectangle);
  static std::shared_ptr<droid::Bitmap> decode(const std::shared_ptr<Updater>& updater,
                                               const std::string& path) {
    return decode(updater, path, nullptr);
  }
  // The same through the shared cache, keyed by the local file and the dye
  // suffix. The bitmap is shared by every caller: read-only.
  static std::shared_ptr<droid::Bitmap> shared(const std::shared_ptr<Updater>& updater,
                                               const std::string& path);

  // Test seams of the shared cache: its budget (0 restores BUDGET), its
  // entries and pixel bytes, whether a key is cached, and emptying it.
  static void setBudgetForTesting(int64_t bytes);
  static size_t sharedCount();
  static int64_t sharedBytes();
  static bool sharedHolds(const std::string& key);
  static void clearSharedForTesting();
};

}  // namespace orvek
