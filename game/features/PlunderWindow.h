#pragma once
// The art set of the server-described windows: the packaged pictures under
// "plunder/", which the game menu's market and wallet tiles show too.

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"

namespace orvek {

class CommandContext;

class PlunderWindow {
 public:
  // The packaged picture "plunder/<name>.png"; a missing or undecodable
  // picture throws droid::IllegalStateException naming it.
  static std::shared_ptr<droid::Bitmap> art(CommandContext* activity, const std::string& name);
};

}  // namespace orvek
