/*
 * Loads a packaged picture by its bare name and decodes it, turning a failed read or decode into
 * an exception that names the path.
 */
#include "game/features/PlunderWindow.h"

#include <exception>

#include "droid/content/assets.h"
#include "droid/lang/exceptions.h"
#include "game/input/CommandContext.h"

namespace orvek {

std::shared_ptr<droid::Bitmap> PlunderWindow::art(CommandContext* activity,
                                                  const std::string& name) {
  const std::string path = "plunder/" + name + ".png";
  std::shared_ptr<droid::Bitmap> bitmap;
  try {
    const std::shared_ptr<droid::InputStream> stream = activity->getAssets().open(path);
    if (stream) bitmap = droid::BitmapFactory::decodeStream(*stream);
  } catch (const std::exception&) {
    std::throw_with_nested(droid::IllegalStateException("Não foi possível ler o recurso: " + path));
  }
  // A null stream and a failed decode both end here, outside the try, so this exception is not
  // nested in a second one.
  if (!bitmap) throw droid::IllegalStateException("Não foi possível ler o recurso: " + path);
  return bitmap;
}

}  // namespace orvek
