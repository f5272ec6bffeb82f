/*
 * Loads the packaged font once and derives the weights from it, keeping both in function-local
 * statics that outlive the activity passed in.
 */
#include "game/social/SocialFont.h"

#include <unordered_map>

#include "droid/content/assets.h"
#include "droid/graphics/typeface.h"
#include "game/session/GameContext.h"

namespace orvek {

std::shared_ptr<droid::Typeface> SocialFont::regular(GameContext* activity) {
  static std::shared_ptr<droid::Typeface> family;
  // While the pointer is empty, the next call tries to load again.
  if (!family) {
    family = droid::Typeface::createFromAsset(
        const_cast<droid::AssetManager&>(activity->getAssets()), ASSET);
  }
  return family;
}

std::shared_ptr<droid::Typeface> SocialFont::weight(GameContext* activity, int weight) {
  static std::unordered_map<int, std::shared_ptr<droid::Typeface>> weights;
  const auto found = weights.find(weight);
  if (found != weights.end()) return found->second;
  std::shared_ptr<droid::Typeface> face = droid::Typeface::create(regular(activity), weight, false);
  // Stored whatever create returned, so a weight is asked for once.
  weights.emplace(weight, face);
  return face;
}

}  // namespace orvek
