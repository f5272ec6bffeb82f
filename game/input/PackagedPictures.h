#pragma once
// The two item pictures that come with the client rather than with the
// content: the diamond of "survival-diamond" and the atlas of the collection
// icons (48 × 48 cells, 32 a row). Each is decoded once per process; a
// missing or broken file is logged once and then stays null. UI thread.

#include <memory>

namespace droid {
class AssetManager;
class Bitmap;
}  // namespace droid

namespace orvek {

class PackagedPictures {
 public:
  PackagedPictures() = delete;

  static std::shared_ptr<droid::Bitmap> diamond(const droid::AssetManager& assets);
  static std::shared_ptr<droid::Bitmap> atlas(const droid::AssetManager& assets);

  // Forgets both, so that the next call reads the files again.
  static void forgetForTesting();
};

}  // namespace orvek
