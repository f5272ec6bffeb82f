#pragma once
// The still portrait of a creature or character definition: the first frame
// of its "idle" sprite, facing south, cut from the sprite's sheet in the
// installed content. The activity's portrait drawing forwards here; the
// hunting windows crop it into their thumbnails. UI thread.

#include <memory>

#include "droid/data/json.h"

namespace droid {
class ImageView;
}  // namespace droid

namespace orvek {

class GameContext;

class Portrait {
 public:
  Portrait() = delete;

  // An image view of the frame: "frameWidth" by "frameHeight" pixels (32
  // when missing), on the row that "directions" gives the south facing
  // (the first row without one). A sheet that cannot be read or does not
  // hold the frame is IllegalStateException with the "main.error.character_art"
  // text and the cause.
  static std::shared_ptr<droid::ImageView> draw(GameContext* activity,
                                                const droid::JSONObject& definition);
};

}  // namespace orvek
