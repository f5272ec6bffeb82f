/*
 * Loads the HUD's pictures from the packaged assets and keeps them for the life of the process. A
 * picture is decoded on its first request and the same bitmap is handed out afterwards, so callers
 * share it and must not alter it. Cut-outs go through the kept sheet, so the large picture is
 * decoded once. Failures are thrown, never returned as null.
 */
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
    // A stream that is missing, fails or is empty ends in the same exception below as data that
    // cannot be decoded.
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
  // If decoding throws, the slot stays empty and the next call tries again.
  if (!cached) cached = decode(activity, "treasure/diamond.png");
  return cached;
}

std::shared_ptr<droid::Bitmap> HudArt::guild(droid::Context* activity) {
  static std::shared_ptr<droid::Bitmap> cached;
  // Needs a sheet of at least 72 by 4008 pixels; a smaller one makes crop throw.
  if (!cached) cached = crop(activity, kWarSheet, 24, 3960, 48, 48);
  return cached;
}

std::shared_ptr<droid::Bitmap> HudArt::sheet(droid::Context* activity, const std::string& name) {
  static std::shared_ptr<droid::Bitmap> warSheet, warMap;
  std::shared_ptr<droid::Bitmap>* slot = name == kWarSheet ? &warSheet
                                         : name == kWarMap ? &warMap
                                                           : nullptr;
  if (!slot) throw droid::IllegalArgumentException("Not a shared HUD picture: " + name);
  if (!*slot) *slot = decode(activity, name);
  return *slot;
}

std::shared_ptr<droid::Bitmap> HudArt::crop(droid::Context* activity, const std::string& name,
                                            int x, int y, int width, int height) {
  auto picture = sheet(activity, name);
  // Subtracting the size from the picture avoids the overflow that x + width could have.
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || picture->getWidth() - width < x ||
      picture->getHeight() - height < y) {
    throw droid::IllegalStateException("HUD asset too small for its crop: " + name);
  }
  return droid::Bitmap::createBitmap(picture, x, y, width, height);
}

}  // namespace orvek
