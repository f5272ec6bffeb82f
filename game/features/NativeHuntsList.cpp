// The species list of the hunts window: the catalogue's creatures that take
// part in the feature and pass the filters, a page at a time, each a button
// with its cropped portrait; and the portraits' cache.
#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/looper.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/diag/FailureLog.h"
#include "game/features/NativeHunts.h"
#include "game/features/Portrait.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using Windows = NativeGameplayWindows;
using Linear = droid::LinearLayout::LayoutParams;

using droid::Gravity;
using droid::LayoutParams;
// The most creatures whose portrait failure is recorded.
constexpr size_t kFailedLimit = 256;

// Empties the layout; what it held lives on until a later looper turn, for
// the view whose own click empties it (a page arrow).
void empty(CommandContext* activity, droid::LinearLayout* layout) {
  // The pointers are copied before removeAllViews() drops the layout's own. The posted runnable
  // does nothing; its capture alone keeps the views alive, so a click handler that led here can
  // finish inside a view that still exists.
  std::vector<std::shared_ptr<droid::View>> held = layout->children;
  layout->removeAllViews();
  if (!held.empty()) activity->handler.post(droid::Runnable([held] {}));
}

}  // namespace

// Refills the list and its pager in place. The filters call this instead of show(), so the search
// and level fields are not rebuilt while the player types.
void NativeHunts::render() {
  // Both are null while a portrait window shows only the contract.
  if (!list || !pager) return;
  CommandContext* a = activity;
  empty(a, list.get());
  empty(a, pager.get());

  const droid::JSONObject species = Json::object(data, "species");
  const droid::JSONObject active = Json::object(latest, "active");
  const droid::JSONObject claimed = Json::object(latest, "claimed");
  // Both sides of the search are lowercased under the ROOT locale, so a match does not depend on
  // the device's language.
  const std::string wanted = droid::jstr::toLowerCase(query, droid::Locale::ROOT);

  std::vector<droid::JSONObject> passed;
  for (const droid::JSONObject& creature :
       Json::list(Json::array(a->state().catalog, "monsters"))) {
    const std::string id = creature.optString("id");
    const droid::JSONObject entry = species.optJSONObject(id);
    // A creature without a species entry takes no part in the hunts.
    if (!entry) continue;
    const bool holds = static_cast<bool>(active.optJSONObject(id));
    // 0 keeps all, 1 drops species with an active contract, 2 keeps only those, and 3 keeps
    // species with at least one claimed stage. An unknown category passes nothing.
    switch (category) {
      case 0:
        break;
      case 1:
        if (holds) continue;
        break;
      case 2:
        if (!holds) continue;
        break;
      case 3:
        if (whole(claimed, id) < 1) continue;
        break;
      default:
        continue;
    }
    // Strength must match exactly, while level is an upper bound: 20 keeps a level 20 creature and
    // drops a level 21 one. 0 switches either filter off.
    if (strength != 0 && entry.optLong("difficulty", 0) != strength) continue;
    if (level != 0 && creature.optLong("level", 0) > level) continue;
    if (!droid::jstr::contains(
            droid::jstr::toLowerCase(creature.optString("name"), droid::Locale::ROOT), wanted)) {
      continue;
    }
    passed.push_back(creature);
  }

  if (passed.empty()) {
    label(list.get(), t("none"));
    // The pager was emptied above and so stays empty.
    return;
  }
  const int count = static_cast<int>(passed.size());
  const int size = landscape() ? LANDSCAPE_PAGE : PORTRAIT_PAGE;
  const int pages = std::max(1, (count + size - 1) / size);
  // A narrower filter can leave `page` past the end. With 11 creatures at 5 to a page there are 3
  // pages, 0 to 2; if only 4 remain, the page falls back to 0.
  page = std::clamp(page, 0, pages - 1);
  if (pages > 1) {
    pager->addView(Windows::pager(
        a, page, pages,
        [this](int chosen) {
          page = chosen;
          render();
        },
        "hunt"));
  }

  const std::shared_ptr<CartoonSkin> skin = a->windows().cartoon();
  const int side = a->hu(45);
  for (int i = page * size; i < std::min(count, (page + 1) * size); ++i) {
    const droid::JSONObject& creature = passed[static_cast<size_t>(i)];
    const std::string id = creature.optString("id");
    const droid::JSONObject entry = species.optJSONObject(id);
    const std::string text = plaintext::cut(creature.optString("name"), plaintext::kNameUnits) +
                             " \u00B7 \u25C6 " + std::to_string(entry.optLong("difficulty", 0)) +
                             "\n" + t("stage") + " " + std::to_string(currentStage(id)) +
                             "   \u00B7   " + a->i18n->integer(currentOffer(id).optLong("goal", 0));
    auto button = Windows::button(a, text, id == selected, droid::Runnable([this, id] {
                                    selected = id;
                                    // 0 asks showContract() to pick the stage for the new species,
                                    // so the previous creature's stage does not carry over.
                                    stage = 0;
                                    listing = false;
                                    show();
                                  }));
    if (const std::shared_ptr<droid::Bitmap> picture = safeThumbnail(creature)) {
      auto drawable = std::make_shared<droid::BitmapDrawable>(picture);
      drawable->getPaint().setFilterBitmap(false);
      const float w = static_cast<float>(picture->getWidth());
      const float h = static_cast<float>(picture->getHeight());
      const float m = std::max(w, h);
      // The insets centre the picture in a square without stretching it. For a side of 45 and a 30
      // by 60 picture, `across` is 45 * (1 - 0.5) / 2, cut to 11, and `down` is 0, which leaves 23
      // by 45.
      const int across = static_cast<int>(static_cast<float>(side) * (1 - w / m) / 2);
      const int down = static_cast<int>(static_cast<float>(side) * (1 - h / m) / 2);
      auto icon = std::make_shared<droid::InsetDrawable>(drawable, across, down, across, down);
      // setCompoundDrawables() uses the bounds the drawable already has, so they must be set
      // first. The same square for every picture keeps the captions aligned.
      icon->setBounds(0, 0, side, side);
      button->setCompoundDrawables(icon, nullptr, nullptr, nullptr);
      button->setCompoundDrawablePadding(a->hu(7));
    }
    button->setGravity((Gravity::START | Gravity::CENTER_VERTICAL));
    button->setPadding(skin->u(10), skin->u(3), skin->u(10), skin->u(7));
    Windows::fit(button.get(), 3);
    button->setTag(droid::Obj("hunt.creature." + id));
    auto lp = std::make_shared<Linear>(LayoutParams::MATCH_PARENT, a->hu(64));
    if (list->getChildCount() > 0) lp->topMargin = a->hu(4);
    list->addView(button, lp);
  }
}

// Returns the portrait cropped to its visible pixels, from the cache when it is there. It throws
// when there is nothing to show; safeThumbnail() turns that into null.
std::shared_ptr<droid::Bitmap> NativeHunts::thumbnail(const droid::JSONObject& creature) {
  const std::string id = creature.optString("id");
  const auto cached = thumbnails.find(id);
  if (cached != thumbnails.end()) return cached->second;

  const std::shared_ptr<droid::ImageView> view = Portrait::draw(activity, creature);
  const auto drawable = std::dynamic_pointer_cast<droid::BitmapDrawable>(view->getDrawable());
  if (!drawable || !drawable->getBitmap()) {
    throw droid::IllegalStateException("Hunt portrait without BitmapDrawable: " + id);
  }
  const std::shared_ptr<droid::Bitmap>& portrait = drawable->getBitmap();
  const int width = portrait->getWidth();
  const int height = portrait->getHeight();
  std::vector<int> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (!pixels.empty()) portrait->getPixels(pixels.data(), 0, width, 0, 0, width, height);
  // The box starts inside out, so the first visible pixel sets all four edges, and `right` still
  // at -1 afterwards means that none was found.
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The top byte is the alpha, and 0 is fully transparent. The unsigned cast keeps the shift
      // from copying the sign bit down.
      if ((static_cast<unsigned>(pixels[static_cast<size_t>(y) * width + x]) >> 24) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) throw droid::IllegalStateException("Empty hunt portrait: " + id);
  // Both edges are inclusive, hence the plus one: left 4 and right 9 make a width of 6.
  std::shared_ptr<droid::Bitmap> cropped =
      droid::Bitmap::createBitmap(portrait, left, top, right - left + 1, bottom - top + 1);
  // Once the cache is full nothing is evicted; further portraits are still returned but cropped
  // again at each call.
  if (thumbnails.size() < THUMBNAIL_LIMIT) thumbnails.emplace(id, cropped);
  return cropped;
}

std::shared_ptr<droid::Bitmap> NativeHunts::safeThumbnail(const droid::JSONObject& creature) {
  try {
    return thumbnail(creature);
  } catch (const std::exception& e) {
    // The entry goes on without its picture; each creature is told once.
    const std::string id = creature.optString("id");
    // insert() reports true only for an id not seen before. The size is tested first, so the set
    // stops growing at the limit and later new failures go unrecorded. The failure itself is not
    // cached: the portrait is tried again at the next draw.
    if (failedPortraits_.size() < kFailedLimit && failedPortraits_.insert(id).second) {
      FailureLog::record(activity, "game", e);
    }
    return nullptr;
  }
}

}  // namespace orvek
