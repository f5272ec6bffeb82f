#pragma once
// Interface images of the update store by their asset path ("/game-assets/…"),
// read only from the updater's verified files and decoded once per local
// file for the life of the process. UI thread only.

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"

namespace orvek {

class Updater;

struct ApprovedSkin {
  // The decoded image, never empty. Any failure (a file the updater cannot
  // hand out, one that does not decode) is IllegalStateException "Unable to
  // load approved UI asset: <path>" with the failure as its cause; nothing
  // is cached, so a later call tries again.
  static std::shared_ptr<droid::Bitmap> bitmap(const std::shared_ptr<Updater>& updater,
                                               const std::string& path);
  // A new stretched texture over the shared bitmap.
  static std::shared_ptr<droid::Drawable> image(const std::shared_ptr<Updater>& updater,
                                                const std::string& path);
};

}  // namespace orvek
