/*
 * Serves two pictures from packaged files, each read when it is first asked for and then kept in a
 * file-wide record. Both accessors share one loader, which remembers the attempt as well as the
 * bitmap, so a failure lasts as long as a success, until the test reset clears both.
 */
#include "game/input/PackagedPictures.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/system.h"

namespace orvek {

namespace {

struct Picture {
  const char* name;
  bool tried = false;
  std::shared_ptr<droid::Bitmap> bitmap;
};

Picture diamondPicture{"treasure/diamond.png"};
Picture atlasPicture{"survival-icons.png"};

std::shared_ptr<droid::Bitmap> load(Picture& picture, const droid::AssetManager& assets) {
  if (picture.tried) return picture.bitmap;
  // Set before the read, so an exception or an undecodable file also uses up the one attempt;
  // otherwise every later call would read and log again.
  picture.tried = true;
  try {
    const std::vector<uint8_t> bytes = assets.readAll(picture.name);
    if (!bytes.empty()) {
      picture.bitmap =
          droid::BitmapFactory::decodeByteArray(bytes.data(), 0, static_cast<int>(bytes.size()));
    }
  } catch (const std::exception&) {
    picture.bitmap = nullptr;
  }
  // Catches an exception, an empty file and a failed decode alike.
  if (!picture.bitmap) {
    droid::Log::e("ItemIcons", std::string("Packaged picture missing or unreadable: ") +
                                   picture.name + "; its items show no icon");
  }
  return picture.bitmap;
}

}  // namespace

std::shared_ptr<droid::Bitmap> PackagedPictures::diamond(const droid::AssetManager& assets) {
  return load(diamondPicture, assets);
}

std::shared_ptr<droid::Bitmap> PackagedPictures::atlas(const droid::AssetManager& assets) {
  return load(atlasPicture, assets);
}

void PackagedPictures::forgetForTesting() {
  for (Picture* picture : {&diamondPicture, &atlasPicture}) {
    picture->tried = false;
    picture->bitmap.reset();
  }
}

}  // namespace orvek
