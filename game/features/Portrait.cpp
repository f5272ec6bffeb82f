// A definition's still portrait: the south-facing first frame of its idle
// sprite, from the shared picture cache of the installed content.
#include "game/features/Portrait.h"

#include <exception>
#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "droid/view/image_view.h"
#include "game/art/OutfitMaterial.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/session/GameContext.h"

namespace orvek {

namespace {

// The row of the south facing among the sheet's rows, 0 without one.
int southRow(const droid::JSONArray& directions) {
  for (int i = 0; i < directions.length(); ++i) {
    // The index is the sheet row: with N, E, S, W the result is 2, and frames 32 high then start
    // at 2 * 32 = 64.
    if (directions.optString(i) == "S") return i;
  }
  return 0;
}

}  // namespace

std::shared_ptr<droid::ImageView> Portrait::draw(GameContext* activity,
                                                 const droid::JSONObject& definition) {
  std::shared_ptr<droid::Bitmap> frame;
  try {
    const droid::JSONObject idle = Json::object(Json::object(definition, "sprites"), "idle");
    const std::string url = idle.optString("url");
    // Thrown inside the try on purpose of the handler below: the player gets the translated text,
    // and this message stays as its cause.
    if (url.empty()) throw droid::IllegalStateException("No idle sprite");
    const int width = intOf(idle, "frameWidth", 32);
    const int height = intOf(idle, "frameHeight", 32);
    const std::shared_ptr<droid::Bitmap> sheet = OutfitMaterial::shared(activity->updater, url);
    // Computed in 64 bits, so a large row or frame height cannot overflow before the bounds are
    // checked. Once top + height is known to fit the sheet's height, the cast back to int loses
    // nothing.
    const long long top =
        static_cast<long long>(southRow(Json::array(idle, "directions"))) * height;
    // The null test must stay first, as the later ones read the sheet. Zero or negative sizes are
    // refused here too.
    if (!sheet || width <= 0 || height <= 0 || width > sheet->getWidth() ||
        top + height > sheet->getHeight()) {
      throw droid::IllegalStateException("No such frame in " + url);
    }
    frame = droid::Bitmap::createBitmap(sheet, 0, static_cast<int>(top), width, height);
  } catch (const std::exception&) {
    throw droid::IllegalStateException(activity->t("main.error.character_art"),
                                       std::current_exception());
  }
  auto view = std::make_shared<droid::ImageView>(activity);
  view->setImageBitmap(std::move(frame));
  return view;
}

}  // namespace orvek
