#pragma once
// Packaged pictures of the HUD, decoded once per process: the diamond of the
// diamonds pill ("treasure/diamond.png") and the guild button's picture (a
// 48 x 48 crop at (24, 3960) of "gvg/sprites.webp"). A file that does not
// decode, or a crop outside the sheet, is IllegalStateException naming the
// asset; nothing is cached then. UI thread only.

#include <memory>

#include "droid/graphics/bitmap.h"

namespace droid {
class Context;
}  // namespace droid

namespace orvek {

struct HudArt {
  static std::shared_ptr<droid::Bitmap> diamond(droid::Context* activity);
  static std::shared_ptr<droid::Bitmap> guild(droid::Context* activity);
};

}  // namespace orvek
