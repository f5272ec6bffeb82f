#include "game/hud/HudArt.h"

#include <exception>
#include <string>
#include <vector>

#include "droid/content/assets.h"
#include "droid/content/context.h"
#include "droid/data/streams.h"
#include "droid/lang/exceptions.h"

namespace orvek {

namespace {

// The packaged picture, or IllegalStateException naming it.
std::shared_ptr<droid::Bitmap> decode(droid::Context* activity, const std::string& name) {
  std::shared_ptr<droid::Bitmap> bitmap;
  try {
    auto stream = activity->getAssets().open(name);
    const std::vector<uint8_t> bytes = stream ? stream->readAllBytes() : std::vector<uint8_t>{};
    if (!bytes.empty()) {
      bitmap =
          droid::BitmapFactory::decodeByteArray(bytes.data(), 0, static_cast<int>(bytes.size()));
    }
  } catch (const std::exception&) {
    bitmap = nullptr;
  }
  if (!bitmap) throw droid::IllegalStateException("Unable to decode HUD asset: " + name);
  return bitmap;
}

}  // namespace

std::shared_ptr<droid::Bitmap> HudArt::diamond(droid::Context* activity) {
  static std::shared_ptr<droid::Bitmap> cached;
  if (!cached) cached = decode(activity, "treasure/diamond.png");
  return cached;
}

std::shared_ptr<droid::Bitmap> HudArt::guild(droid::Context* activity) {
  static std::shared_ptr<droid::Bitmap> cached;
  if (!cached) {
    const std::string name = "gvg/sprites.webp";
    auto sheet = decode(activity, name);
    constexpr int X = 24, Y = 3960, SIDE = 48;
    if (sheet->getWidth() < X + SIDE || sheet->getHeight() < Y + SIDE) {
      throw droid::IllegalStateException("HUD asset too small for its crop: " + name);
    }
    cached = droid::Bitmap::createBitmap(sheet, X, Y, SIDE, SIDE);
  }
  return cached;
}

}  // namespace orvek
