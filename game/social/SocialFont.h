#pragma once
// The typeface of the notice and the broadcast banner: the packaged
// variable Roboto, one instance per weight, made on first use and kept for
// the process. UI thread only.

#include <memory>

namespace droid {
class Typeface;
}

namespace orvek {

class GameContext;

class SocialFont {
 public:
  SocialFont() = delete;

  static constexpr const char* ASSET = "fonts/Roboto-variable.ttf";

  // The file's own default instance.
  static std::shared_ptr<droid::Typeface> regular(GameContext* activity);
  // The instance at that weight.
  static std::shared_ptr<droid::Typeface> weight(GameContext* activity, int weight);
};

}  // namespace orvek
