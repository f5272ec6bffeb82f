/*
 * Loads artwork from the updater's files, recolours it if its path carries a dye recipe, and
 * shares the results through a process-wide cache. decode() always makes a new picture, while
 * shared() looks in the cache first and calls decode() on a miss. The cache drops its least
 * recently used pictures once their total size passes the budget. One mutex guards all of its
 * state.
 */
#include "game/art/OutfitMaterial.h"

#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "game/art/MaterialColor.h"
#include "game/net/Updater.h"

namespace orvek {

namespace {

// The shared pictures. Sizes are counted in 64 bits: a picture's side may
// reach 32767 pixels, whose square times 4 does not fit 32.
struct SharedArt {
  std::mutex lock;
  std::list<std::string> recency;  // most recently used first
  // Each entry keeps the position of its key in the recency list, so a hit can be moved without a
  // search. List iterators survive both splicing and the removal of other elements. The map and
  // the list must always hold the same keys.
  std::unordered_map<std::string,
                     std::pair<std::shared_ptr<droid::Bitmap>, std::list<std::string>::iterator>>
      entries;
  int64_t bytes = 0;
  int64_t budget = OutfitMaterial::BUDGET;
};

SharedArt& sharedArt() {
  static SharedArt art;
  return art;
}

int64_t sizeOf(const droid::Bitmap& b) {
  return static_cast<int64_t>(b.getWidth()) * b.getHeight() * 4;
}

}  // namespace

// For "a.webp#dye=30,0.5,1" the base is "a.webp", the recipe "30,0.5,1" and the suffix the marker
// with the recipe.
OutfitMaterial::Parts OutfitMaterial::split(const std::string& path) {
  const size_t at = path.find(DYE);
  if (at == std::string::npos) return {path, "", ""};
  return {path.substr(0, at), path.substr(at + std::char_traits<char>::length(DYE)),
          path.substr(at)};
}

std::shared_ptr<droid::Bitmap> OutfitMaterial::decode(const std::shared_ptr<Updater>& updater,
                                                      const std::string& path,
                                                      const droid::Rect* rectangle) {
  const Parts parts = split(path);
  if (!updater) throw droid::NullPointerException("updater");
  const droid::File file = updater->file(parts.base);
  const std::string unreadable = "Unreadable artwork: " + parts.base;
  std::shared_ptr<droid::Bitmap> decoded;
  if (rectangle) {
    std::shared_ptr<droid::BitmapRegionDecoder> region;
    try {
      // A missing file keeps its own exception type; its handler has to stand before the broader
      // one, which would replace it with the unreadable message.
      region = droid::BitmapRegionDecoder::newInstance(file.getPath(), false);
    } catch (const droid::FileNotFoundException&) {
      throw;
    } catch (const droid::IOException&) {
      throw droid::IOException(unreadable);
    }
    if (!region) throw droid::IOException(unreadable);
    droid::BitmapFactory::Options options;
    decoded = region->decodeRegion(*rectangle, &options);
    region->recycle();
  } else {
    decoded = droid::BitmapFactory::decodeFile(file.getPath());
  }
  if (!decoded) throw droid::IllegalStateException(unreadable);
  // The suffix decides, not the recipe: a marker with nothing after it still goes on to
  // MaterialColor, which refuses it.
  if (parts.suffix.empty()) return decoded;

  std::shared_ptr<droid::Bitmap> dyed;
  try {
    const MaterialColor dye(parts.recipe);
    const int w = decoded->getWidth(), h = decoded->getHeight();
    dyed = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
    // One row at a time keeps the extra memory to a single line of pixels.
    std::vector<int> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
      decoded->getPixels(row.data(), 0, w, 0, y, w, 1);
      for (int& px : row) px = dye.pixel(px);
      dyed->setPixels(row.data(), 0, w, 0, y, w, 1);
    }
  } catch (...) {
    // A bad recipe or a failed allocation must not leave the source's pixels held, so it is
    // recycled before the exception goes on.
    decoded->recycle();
    throw;
  }
  decoded->recycle();
  return dyed;
}

std::shared_ptr<droid::Bitmap> OutfitMaterial::shared(const std::shared_ptr<Updater>& updater,
                                                      const std::string& path) {
  const Parts parts = split(path);
  if (!updater) throw droid::NullPointerException("updater");
  // The suffix is part of the key, so each dye of one file is a separate entry.
  const std::string key = updater->file(parts.base).getPath() + parts.suffix;
  SharedArt& art = sharedArt();
  {
    std::lock_guard<std::mutex> lock(art.lock);
    auto hit = art.entries.find(key);
    if (hit != art.entries.end()) {
      art.recency.splice(art.recency.begin(), art.recency, hit->second.second);
      return hit->second.first;
    }
  }
  // Decoding runs without the lock, so a slow picture doesn't hold up other threads' lookups.
  std::shared_ptr<droid::Bitmap> bitmap = decode(updater, path);
  std::lock_guard<std::mutex> lock(art.lock);
  auto raced = art.entries.find(key);
  // Another thread may have stored the same key meanwhile. Its picture is returned and this one
  // dropped, so bytes counts the key once.
  if (raced != art.entries.end()) return raced->second.first;
  art.recency.push_front(key);
  art.entries.emplace(key, std::make_pair(bitmap, art.recency.begin()));
  art.bytes += sizeOf(*bitmap);
  // With a budget of 1000, a third 10 x 10 picture of 400 bytes raises the total to 1200 and
  // pushes out the oldest, leaving 800. The newest always stays, even if it alone exceeds the
  // budget. Evicted pictures are not recycled, since callers may still hold them.
  while (art.bytes > art.budget && art.entries.size() > 1) {
    auto oldest = art.entries.find(art.recency.back());
    art.bytes -= sizeOf(*oldest->second.first);
    art.entries.erase(oldest);
    art.recency.pop_back();
  }
  return bitmap;
}

// Zero or less restores the default. Nothing is evicted here; a smaller budget takes effect when
// the next picture is stored.
void OutfitMaterial::setBudgetForTesting(int64_t bytes) {
  std::lock_guard<std::mutex> lock(sharedArt().lock);
  sharedArt().budget = bytes > 0 ? bytes : BUDGET;
}

size_t OutfitMaterial::sharedCount() {
  std::lock_guard<std::mutex> lock(sharedArt().lock);
  return sharedArt().entries.size();
}

int64_t OutfitMaterial::sharedBytes() {
  std::lock_guard<std::mutex> lock(sharedArt().lock);
  return sharedArt().bytes;
}

// Expects the key as shared() builds it, file path plus dye suffix, and leaves the recency order
// alone.
bool OutfitMaterial::sharedHolds(const std::string& key) {
  std::lock_guard<std::mutex> lock(sharedArt().lock);
  return sharedArt().entries.count(key) > 0;
}

// The budget keeps its value; only the pictures and their count of bytes go.
void OutfitMaterial::clearSharedForTesting() {
  SharedArt& art = sharedArt();
  std::lock_guard<std::mutex> lock(art.lock);
  art.entries.clear();
  art.recency.clear();
  art.bytes = 0;
}

}  // namespace orvek
