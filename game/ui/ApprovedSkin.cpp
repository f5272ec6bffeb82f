/*
 * Loads interface images through the updater's local files and keeps each decoded bitmap for the
 * life of the process, so repeated requests for a file share one bitmap. image wraps that bitmap
 * in a HUD texture.
 */
#include "game/ui/ApprovedSkin.h"

#include <exception>
#include <unordered_map>

#include "droid/data/io.h"
#include "droid/lang/exceptions.h"
#include "game/net/Updater.h"
#include "game/ui/HudSkin.h"

namespace orvek {

std::shared_ptr<droid::Bitmap> ApprovedSkin::bitmap(const std::shared_ptr<Updater>& updater,
                                                    const std::string& path) {
  // Keyed by the local file, so that a new verified set makes new entries.
  static std::unordered_map<std::string, std::shared_ptr<droid::Bitmap>> decoded;
  // Any failure inside, even a null updater, leaves as one exception type that names the asset and
  // keeps the cause.
  try {
    if (!updater) throw droid::IllegalStateException("No content updater");
    const std::string local = updater->file(path).getPath();
    auto found = decoded.find(local);
    if (found != decoded.end()) return found->second;
    auto image = droid::BitmapFactory::decodeFile(local);
    if (!image) throw droid::IllegalStateException("Invalid UI asset: " + path);
    // Stored only after a successful decode, so a failed file is tried again on the next call.
    decoded.emplace(local, image);
    return image;
  } catch (const std::exception&) {
    throw droid::IllegalStateException("Unable to load approved UI asset: " + path,
                                       std::current_exception());
  }
}

std::shared_ptr<droid::Drawable> ApprovedSkin::image(const std::shared_ptr<Updater>& updater,
                                                     const std::string& path) {
  return std::make_shared<HudSkin::Texture>(bitmap(updater, path), 1.0f, 0, 0);
}

}  // namespace orvek
