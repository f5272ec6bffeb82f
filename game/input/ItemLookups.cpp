// The item lookups of the game activity: item references into records, the
// backpack index, the card's source record and the item pictures. Windows
// call them for every cell they draw, so nothing here decodes or copies twice.
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/art/CharacterArt.h"
#include "game/art/IconFrame.h"
#include "game/art/ItemAnimation.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/input/CommandContext.h"
#include "game/input/PackagedPictures.h"
#include "game/input/PlayerCommands.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/items/Backpack.h"
#include "game/net/Updater.h"
#include "game/session/GameState.h"

namespace orvek {

namespace {

// The catalogue sections that hold item kinds, in lookup order; the card's
// source looks only at the first four.
const std::vector<std::string> kItemSections = {"equipment", "items",        "consumables",
                                                "runes",     "upgradeRunes", "materials"};
constexpr size_t kSourceSections = 4;

// Sections are searched in list order and the first match wins; an empty object counts as no
// match. The result is a null handle when nothing is found, and `sections` must not exceed the
// list's length.
droid::JSONObject findIn(const droid::JSONObject& catalog, const std::string& id, size_t sections) {
  for (size_t i = 0; i < sections; ++i) {
    droid::JSONObject hit = Json::find(Json::array(catalog, kItemSections[i]), id);
    if (hit && hit.length() > 0) return hit;
  }
  return droid::JSONObject(nullptr);
}

// "<class>: <message>" of a failure, the class alone for an empty message,
// the plain message outside the droid family.
std::string describe(const std::exception& e) {
  if (dynamic_cast<const droid::Throwable*>(&e) == nullptr) return e.what();
  const std::string name = FailureLog::className(e);
  const std::string message = e.what();
  return message.empty() ? name : name + ": " + message;
}

// Goes through the text form, so the copy shares no nested object with the original and can be
// changed freely.
droid::JSONObject deepCopy(const droid::JSONObject& object) {
  return droid::JSONObject(object.toString());
}

// A missing field reads as "0", so it gives the same cache key as a field that is explicitly 0.
std::string frameSize(const droid::JSONObject& item, const std::string& key) {
  return std::to_string(item.optLong(key, 0));
}

// The picture path: the sprite's "url", else the item's "icon", else its "url".
std::string picturePath(const droid::JSONObject& item) {
  const droid::JSONObject sprite = item.optJSONObject("iconSprite");
  // Having the field is enough: an empty "url" is returned as it is, without trying "icon", and
  // icon then draws nothing.
  if (sprite && sprite.has("url")) return sprite.optString("url");
  if (item.has("icon")) return item.optString("icon");
  return item.optString("url", "");
}

}  // namespace

// --- Records ---------------------------------------------------------------------

std::shared_ptr<Backpack> PlayerCommands::backpackIndex() {
  const droid::JSONObject owner = state.player();
  // The index is kept until it no longer holds the current player object. Callers share ownership,
  // so one still working with the old index keeps it valid after a replacement.
  if (!backpack_ || !backpack_->holds(owner)) backpack_ = std::make_shared<Backpack>(owner);
  return backpack_;
}

std::vector<droid::JSONObject> PlayerCommands::backpack() { return backpackIndex()->items; }

droid::JSONObject PlayerCommands::pile(const std::string& baseId) {
  return backpackIndex()->pile(baseId);
}

// Looks for an owned row first, then in all catalogue sections. A row with a single field says too
// little to show, so the catalogue is preferred over it, and it is returned only when the
// catalogue has nothing. With neither, the result is an empty object, not a null handle.
droid::JSONObject PlayerCommands::item(const std::string& id) {
  droid::JSONObject row = backpackIndex()->owned(id);
  if (row && row.length() > 1) {
    // A row the language cannot be put on is the player's item as sent: it
    // costs no window its other rows.
    try {
      return activity.ownedItem(row);
    } catch (const std::exception&) {
      return row;
    }
  }
  droid::JSONObject hit = findIn(state.catalog, id, kItemSections.size());
  if (hit) return hit;
  return row ? row : droid::JSONObject();
}

// Without a localized catalogue the value is returned unchanged. A JSON failure is rethrown as an
// illegal state that carries the first failure as its cause.
droid::Obj PlayerCommands::catalogSource(const droid::Obj& value) {
  try {
    if (!state.localizedCatalog) return value;
    return state.localizedCatalog->original(value);
  } catch (const droid::JSONException& e) {
    throw droid::IllegalStateException(describe(e), std::current_exception());
  }
}

// Writes into the object behind the target handle, so the caller sees the change. Only the three
// display texts are taken over, at each level where both sides hold an object. From a source
// {"name":"A","stats":{"name":"B","power":5}}, a target
// {"name":"X","stats":{"name":"Y","power":9}} gets the names "A" and "B" and keeps power 9.
void PlayerCommands::restoreItemDisplaySource(droid::JSONObject target,
                                              const droid::JSONObject& source) {
  if (!target || !source) return;
  for (const std::string& key : source.keys()) {
    const droid::Obj value = source.opt(key);
    if ((key == "name" || key == "description" || key == "displayName") &&
        std::holds_alternative<std::string>(value)) {
      target.put(key, value);
      continue;
    }
    const droid::JSONObject child = value.asObject();
    if (!child) continue;
    const droid::JSONObject into = target.optJSONObject(key);
    if (into) restoreItemDisplaySource(into, child);
  }
}

// Asks the open shop's rows, then the player's inventory, then the catalogue, and throws when none
// of them knows the item. What it returns is a deep copy, so a caller may change it without
// touching the game state.
droid::JSONObject PlayerCommands::itemSource(const droid::JSONObject& item, bool shop) {
  const std::string id = Json::text(item, "id");
  try {
    // A listing of the open merchant shop answers from the rows of the side
    // it shows: the sale rows carry the merchant's price.
    if (shop && state.rawInteraction) {
      const droid::JSONObject listed = Json::find(
          Json::array(state.rawInteraction, activity.shopSelling() ? "sellItems" : "shop"), id);
      if (listed && listed.length() > 1) return deepCopy(listed);
    }
    const droid::JSONObject owned = Json::find(Json::array(state.player(), "inventory"), id);
    if (owned && owned.length() > 1) return deepCopy(owned);
    const std::string base = item.has("baseId") ? item.optString("baseId") : id;
    // An id that only "upgradeRunes" or "materials" holds is not found here, although item would
    // find it.
    const droid::JSONObject hit = findIn(state.catalog, base, kSourceSections);
    if (hit) {
      const droid::JSONObject untranslated = catalogSource(hit).asObject();
      if (untranslated) {
        // The copy is made from the given item, not from the catalogue row, so its own values
        // survive and only the display texts are replaced.
        droid::JSONObject copy = deepCopy(item);
        restoreItemDisplaySource(copy, untranslated);
        return copy;
      }
    }
  } catch (const droid::JSONException& e) {
    throw droid::IllegalStateException(describe(e), std::current_exception());
  }
  throw droid::IllegalStateException(activity.t("main.error.item_source", id));
}

void PlayerCommands::inspect(const droid::JSONObject& item, bool equipped, const std::string& slot,
                             bool shop, droid::View* anchor, droid::Runnable onClose) {
  // Both steps stay outside the try: an item without a source is an error for the caller, while a
  // card that fails to open is only recorded.
  const droid::JSONObject source = itemSource(item, shop);
  const droid::JSONObject translated = activity.ownedItem(source);
  // A card that cannot be built or placed (a picture of it missing, no room
  // for it) is recorded and nothing opens; the player stays in the world.
  try {
    NativeItemCard::open(&activity, translated, equipped, slot, shop, anchor, std::move(onClose));
  } catch (const std::exception& e) {
    FailureLog::record(&activity, "game", e);
  }
}

void PlayerCommands::inspect(const droid::JSONObject& item, bool equipped, const std::string& slot,
                             droid::View* anchor, droid::Runnable onClose) {
  inspect(item, equipped, slot, false, anchor, std::move(onClose));
}

// --- Pictures --------------------------------------------------------------------

std::optional<IconFrame> PlayerCommands::cut(const droid::JSONObject& item, int ratio,
                                             const droid::Bitmap& image) {
  // A frame that IconFrame refuses costs only this picture: it is reported and the caller gets
  // nothing to draw.
  try {
    return IconFrame(item, ratio, image.getWidth(), image.getHeight());
  } catch (const droid::IllegalArgumentException& e) {
    pictures_.skipped(&activity, "game", "item picture", e);
    return std::nullopt;
  }
}

// Tries the packaged diamond, then the packaged atlas for items with an "iconIndex", then a
// picture file of the installed resources. Null means there is nothing to draw; a picture file
// that cannot be decoded throws instead.
std::shared_ptr<droid::Bitmap> PlayerCommands::icon(const droid::JSONObject& item) {
  if (!item) return nullptr;
  if (state.baseOf(item) == "survival-diamond")
    return PackagedPictures::diamond(activity.getAssets());

  if (item.has("iconIndex")) {
    const long long index = item.optLong("iconIndex", -1);
    if (index < 0) return nullptr;
    // The index alone is the cache key, so one index has to stand for one cell of the atlas.
    const auto cached = atlasIcons_.find(static_cast<int>(index));
    if (cached != atlasIcons_.end()) return cached->second;
    const std::shared_ptr<droid::Bitmap> atlas = PackagedPictures::atlas(activity.getAssets());
    // Nothing is cached on this path or for a refused frame, so the next call tries again.
    if (!atlas) return nullptr;
    const std::optional<IconFrame> frame = cut(item, 1, *atlas);
    if (!frame) return nullptr;
    auto cell = droid::Bitmap::createBitmap(atlas, frame->x, frame->y, frame->width, frame->height);
    atlasIcons_.emplace(static_cast<int>(index), cell);
    return cell;
  }

  const std::string path = picturePath(item);
  if (path.empty()) return nullptr;

  // These checks and the manifest lookup come before the cache, so even a picture already cached
  // needs the updater and its manifest.
  if (!activity.updater) throw droid::NullPointerException("updater");
  const droid::JSONObject manifest = activity.updater->installedManifest();
  if (!manifest) throw droid::NullPointerException("manifest");
  const droid::JSONObject entry =
      manifest.getJSONObject("files").getJSONObject(Updater::resourcePath(path));
  const int ratio = intOf(entry, "pixelRatio", 1);

  const droid::JSONObject sprite = item.optJSONObject("iconSprite");
  const droid::JSONObject animation = item.optJSONObject("animation");
  // The key joins everything in the item that selects the cut, so two items sharing one file but
  // not one frame get separate bitmaps. A plain picture "a.png" gives "a.png#{}#{}#0,0,0,0".
  std::string key = path;
  key += '#';
  key += sprite ? sprite.toString() : "{}";
  key += '#';
  key += animation ? animation.toString() : "{}";
  key += '#';
  key += frameSize(item, "sx");
  key += ',';
  key += frameSize(item, "sy");
  key += ',';
  key += frameSize(item, "frameWidth");
  key += ',';
  key += frameSize(item, "frameHeight");
  const auto cached = icons_.find(key);
  if (cached != icons_.end() && cached->second) return cached->second;

  const std::shared_ptr<droid::Bitmap> image =
      droid::BitmapFactory::decodeFile(activity.updater->file(path).getPath());
  if (!image) throw droid::IOException(activity.t("main.error.icon", path));

  const std::optional<IconFrame> cutOut = cut(item, ratio, *image);
  if (!cutOut) {
    // The decoded picture is not cached itself, so it is released on each way out that does not
    // return it.
    image->recycle();
    return nullptr;
  }
  const IconFrame& frame = *cutOut;
  std::shared_ptr<droid::Bitmap> result;
  try {
    if (frame.frameWidth == frame.width && frame.frameHeight == frame.height) {
      result = droid::Bitmap::createBitmap(image, frame.x, frame.y, frame.width, frame.height);
    } else {
      // A logical frame larger than the picture: the picture sits in its
      // top-left corner, pixel for pixel, the rest transparent.
      result = droid::Bitmap::createBitmap(frame.frameWidth, frame.frameHeight,
                                           droid::Bitmap::ARGB_8888);
      const uint32_t* from = image->pixelsBGRA();
      uint32_t* to = result->mutablePixelsBGRA();
      // Strides are in bytes and the pointers step by 4-byte pixels. With a stride of 256 a row is
      // 64 pixels, so for frame.x 5, frame.y 3 and row 2 the copy starts at pixel (3 + 2) * 64 + 5
      // = 325.
      const int fromStride = image->stride() / 4;
      const int toStride = result->stride() / 4;
      for (int row = 0; row < frame.height; ++row) {
        // Copied row by row because the two strides may differ. This relies on the cut lying
        // inside the picture and being no larger than the logical frame.
        std::memcpy(to + static_cast<ptrdiff_t>(row) * toStride,
                    from + static_cast<ptrdiff_t>(frame.y + row) * fromStride + frame.x,
                    static_cast<size_t>(frame.width) * sizeof(uint32_t));
      }
      result->touched();
    }
  } catch (...) {
    image->recycle();
    throw;
  }
  // createBitmap may hand back the source itself when the cut covers all of it; recycling it then
  // would destroy the result.
  if (result != image) image->recycle();
  icons_[key] = result;
  return result;
}

// Gives an animation only to an item without "iconSprite" that has at least two frames; any other
// item becomes a still picture, or null when icon has none.
std::shared_ptr<droid::Drawable> PlayerCommands::itemDrawable(const droid::JSONObject& item,
                                                              bool filter) {
  if (!item) return nullptr;
  const droid::JSONObject animation = item.optJSONObject("animation");
  const droid::JSONArray frames = animation ? animation.optJSONArray("frames") : nullptr;
  if (!item.has("iconSprite") && frames && frames.length() > 1) {
    const droid::JSONArray durations = animation.optJSONArray("durationsMs");
    // Frames and durations are paired by index, so a missing or unequal list is an error.
    if (!durations || durations.length() != frames.length()) {
      throw droid::IllegalStateException(activity.t("main.error.icon", Json::text(item, "id")));
    }
    std::vector<std::shared_ptr<droid::Bitmap>> bitmaps;
    std::vector<int64_t> times;
    const int n = frames.length();
    bitmaps.reserve(static_cast<size_t>(n));
    times.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      // Each frame is drawn by asking icon for a copy whose animation holds that frame alone. The
      // animation text is part of the key for picture files, so their frames are cached separately
      // and later calls reuse them.
      droid::JSONObject copy = deepCopy(item);
      droid::JSONArray one;
      one.put(frames.opt(i));
      copy.getJSONObject("animation").put("frames", one);
      // Pushed even when null, so that bitmaps[i] and times[i] stay a pair.
      bitmaps.push_back(icon(copy));
      times.push_back(durations.optLong(i, 0));
    }
    return std::make_shared<ItemAnimation>(std::move(bitmaps), std::move(times),
                                           animation.optBoolean("loop", true), filter);
  }
  const std::shared_ptr<droid::Bitmap> bitmap = icon(item);
  if (!bitmap) return nullptr;
  // The bitmap may be shared through the cache, but the drawable is new on each call, so the
  // filter setting does not reach other users of the same picture.
  auto drawable = std::make_shared<droid::BitmapDrawable>(bitmap);
  drawable->getPaint().setFilterBitmap(filter);
  return drawable;
}

}  // namespace orvek
