// The image lookups of the resources: they decode the files of R::FILES, so
// they live with the decoders.

#include <memory>
#include <string>

#include "droid/content/resources.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"

namespace droid {

namespace {

// The result refers to the entry found, not to a copy. throwNotFound must not return, because the
// next statement dereferences the pointer. A path containing '#' is refused as if the id were
// unknown.
const R::Entry& imageEntry(int id) {
  const R::Entry* entry = Resources::findEntry(id);
  if (!entry || std::string(entry->path).find('#') != std::string::npos)
    Resources::throwNotFound(id);
  return *entry;
}

bool endsWith(const std::string& text, const std::string& tail) {
  // The length test comes first because the unsigned subtraction after it would wrap for a short
  // text.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::shared_ptr<Bitmap> Resources::getBitmap(int id) const {
  const R::Entry& entry = imageEntry(id);
  std::shared_ptr<Bitmap> bitmap = BitmapFactory::decodeFile(filePath(entry.path));
  if (!bitmap) throwNotFound(id);
  return bitmap;
}

std::shared_ptr<Drawable> Resources::getDrawable(int id) const {
  // These three ids are answered with a plain colour before any file is looked up.
  if (id == COLOR_WHITE || id == COLOR_BLACK || id == COLOR_TRANSPARENT)
    return std::make_shared<ColorDrawable>(getColor(id));
  const R::Entry& entry = imageEntry(id);
  const std::string path = entry.path;
  std::shared_ptr<Bitmap> bitmap = BitmapFactory::decodeFile(filePath(path));
  if (!bitmap)
    throw RuntimeException("android.content.res.Resources$NotFoundException: File res/" + path +
                           " from drawable resource ID");
  // A file under drawable-nodpi/ gets density 0 and every other one 160. It is set before the
  // drawable is built from the bitmap.
  bitmap->setDensity(path.starts_with("drawable-nodpi/") ? 0 : 160);
  if (path.size() >= 7 && endsWith(path, ".9.png"))
    return NinePatchDrawable::fromNinePatchPng(bitmap);
  return std::make_shared<BitmapDrawable>(bitmap);
}

std::shared_ptr<Bitmap> BitmapFactory::decodeResource(Resources& resources, int id,
                                                      Options* options) {
  // The image is decoded in full even when only its bounds are wanted; the caller then gets the
  // sizes and a null bitmap.
  std::shared_ptr<Bitmap> bitmap = resources.getBitmap(id);
  if (!options) return bitmap;
  options->outWidth = bitmap->getWidth();
  options->outHeight = bitmap->getHeight();
  if (options->inJustDecodeBounds) return nullptr;
  return bitmap;
}

}  // namespace droid
