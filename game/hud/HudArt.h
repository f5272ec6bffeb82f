#pragma once
// Packaged pictures of the HUD, decoded once per process: the diamond of the
// diamonds pill ("treasure/diamond.png") and the guild button's picture (a
// 48 x 48 crop at (24, 3960) of "gvg/sprites.webp"). A file that does not
// decode, or a crop outside the sheet, is IllegalStateException naming the
// asset; nothing is cached then. The guild-war sheet and the war map are
// decoded once too, and their crops are cut from that one decode. UI thread
// only.

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"

namespace droid {
class Context;
}  // namespace droid

namespace orvek {

struct HudArt {
  static std::shared_ptr<droid::Bitmap> diamond(droid::Context* activity);
  static std::shared_ptr<droid::Bitmap> guild(droid::Context* activity);

  static constexpr const char* kWarSheet = "gvg/sprites.webp";
  static constexpr const char* kWarMap = "gvg/minimapa.webp";
  // The decoded picture of `kWarSheet` or `kWarMap`; another name is
  // IllegalArgumentException.
  static std::shared_ptr<droid::Bitmap> sheet(droid::Context* activity, const std::string& name);
  // A width x height crop at (x, y) of that picture; a crop outside it is
  // IllegalStateException.
  static std::shared_ptr<droid::Bitmap> crop(droid::Context* activity, const std::string& name,
                                             int x, int y, int width, int height);
};

}  // namespace orvek
