// The merchant shop's filter panel: the search field, the level, class and
// type choosers and the clear button, and the drop-down chooser itself.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/graphics/paint.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/features/RoyalShop.h"
#include "game/features/Shops.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/GameState.h"
#include "game/trade/ShopFilter.h"
#include "game/ui/CartoonBoard.h"
#include "game/ui/Immersive.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

// Draws the filter controls from the state kept in Shops and writes that state back when the
// player picks something. The search field is placed first, then three choosers whose captions
// show the present choice, and then the choosers are fitted to their row. A chooser opens a dialog
// and hands the picked index to its callback, which updates shopFilter before reset runs. Where
// captions are too wide for the single landscape row, borrow looks the search field up by tag and
// narrows it, so the field has to be on the board by then.
void RoyalShop::filters(Shops* shops, CartoonBoard* board,
                        const std::vector<droid::JSONObject>& rows) {
  CommandContext* activity = shops->activity;
  const bool portrait = board->portrait;
  // A lengthened board: the search field and the clear button share the
  // first row, the choosers the whole of the second.
  const bool rows2 = !portrait && board->added > CHOOSER_ROW;
  // RoyalShop::list moves its grid down by CHOOSER_ROW under this same condition, except for the
  // food kind. The two tests have to change together, or the grid stops matching the room the
  // choosers take.
  if (rows2) {
    search(shops, board, 295, 251, 701, 56);
  } else {
    search(shops, board, portrait ? 37 : 295, portrait ? 376 : 251, portrait ? 322 : 264, 49);
  }
  const std::shared_ptr<I18n>& i18n = activity->i18n;
  ShopFilter& filter = shops->shopFilter;
  const droid::JSONObject catalog = activity->state().catalog;

  // Levels come from the rows passed in, classes from the catalogue whatever the rows hold. Each
  // option list opens with its "all" entry, so option i stands for element i - 1 of the list
  // behind it.
  const std::vector<int> levels = ShopFilter::levels(rows);
  std::vector<std::string> levelOptions{activity->t("main.shop.filter.all_levels")};
  for (int level : levels) levelOptions.push_back(i18n->integer(level));
  const std::vector<droid::JSONObject> classes = ShopFilter::classes(catalog);
  std::vector<std::string> classOptions{activity->t("main.shop.filter.all_classes")};
  for (const droid::JSONObject& entry : classes) classOptions.push_back(entry.optString("name"));
  std::vector<std::string> typeOptions{activity->t("main.shop.filter.all_types")};
  for (const std::string& type : ShopFilter::TYPES) {
    typeOptions.push_back(activity->t("royal.shop.type." + type));
  }

  const std::string levelText = filter.level ? i18n->integer(*filter.level) : levelOptions[0];
  // A class the catalogue does not list stays chosen and names nothing.
  const std::string classText =
      filter.classId.empty()
          ? classOptions[0]
          : Json::find(Json::array(catalog, "classes"), filter.classId).optString("name");
  const std::string typeText =
      filter.type().empty() ? typeOptions[0] : activity->t("royal.shop.type." + filter.type());

  // In portrait the three choosers end short of the frame's border, a
  // chooser's padding inside it.
  const int y = rows2 ? 251 + CHOOSER_ROW : portrait ? 376 : 251;
  const int w = rows2 ? 276 : portrait ? 175 : 145;
  const int gap = rows2 ? 13 : portrait ? 24 : 13;
  // Left edge of chooser i. The fixed strides are width plus gap, 175 + 24 = 199 in portrait and
  // 145 + 13 = 158 in landscape, so a change to w or gap must reach them too. In landscape the
  // last chooser ends at 898 + 145 = 1043, 13 short of the clear button.
  const auto at = [&](int i) {
    if (rows2) return 295 + i * (w + gap);
    return portrait ? 386 + i * 199 : 582 + i * 158;
  };
  std::vector<std::shared_ptr<droid::View>> row;
  row.push_back(chooser(
      shops, board, activity->t("main.shop.filter.level", levelText), levelOptions,
      [shops, levels](int i) {
        // Option 3 reads levels[2]. The callback holds its own copy of the list because it runs
        // after this method has returned.
        if (i == 0) {
          shops->shopFilter.level.reset();
        } else {
          shops->shopFilter.level = levels.at(static_cast<size_t>(i - 1));
        }
      },
      at(0), y, w, "level"));
  row.push_back(chooser(
      shops, board, activity->t("main.shop.filter.class", classText), classOptions,
      [shops, classes](int i) {
        shops->shopFilter.classId =
            i == 0 ? "" : classes.at(static_cast<size_t>(i - 1)).optString("id");
      },
      at(1), y, w, "class"));
  row.push_back(chooser(
      shops, board, activity->t("main.shop.filter.type", typeText), typeOptions,
      [shops](int i) {
        shops->shopFilter.setType(i == 0 ? "" : ShopFilter::TYPES.at(static_cast<size_t>(i - 1)));
      },
      at(2), y, w, "type"));
  // The attempts run in order, each only if the one before failed: share the row's width, borrow
  // from the search field, then one common size at width w. With rows2 the field stands on another
  // row, so there is nothing beside the choosers to borrow.
  if (!CartoonBoard::shareRow(row, board->px(static_cast<float>(gap))) &&
      !(!rows2 && !portrait && borrow(board, row, at(0), w, gap))) {
    CartoonBoard::sameSize(row, board->px(static_cast<float>(w)));
  }

  // The clear button shows in every layout, whether or not a filter is set.
  board->button(activity->t("main.shop.filter.clear"), CartoonSkin::Kind::Base,
                droid::Runnable([shops] {
                  shops->shopFilter.clear();
                  shops->shopCategory.clear();
                  shops->shopPage = 0;
                  // list takes the page from a selected row when there is one, so a selection left
                  // here could override page 0.
                  shops->shopSelected.clear();
                  shops->renderShop();
                }),
                rows2      ? 1009
                : portrait ? 386
                           : 1056,
                portrait ? 428 : 251,
                rows2      ? 141
                : portrait ? 113
                           : 94,
                rows2      ? 56
                : portrait ? 40
                           : 48,
                "shop.filter.clear");
}

// True means the choosers were refitted and the search field gave up room. On false the choosers
// have the layout parameters they came with, and the caller sizes them itself.
bool RoyalShop::borrow(CartoonBoard* board, const std::vector<std::shared_ptr<droid::View>>& row,
                       int x, int w, int gap) {
  // A row whose captions do not fit it even sharing it takes the room it
  // lacks from the search field on its left, a step at a time, the field
  // keeping the most of its width it can.
  droid::View* field = board->root->findViewWithTag(droid::Obj(std::string("shop.query")));
  droid::View* clear = board->root->findViewWithTag(droid::Obj(std::string("shop.search.clear")));
  if (!field || !clear) return false;
  std::vector<droid::FrameLayout::LayoutParams> kept;
  for (const auto& view : row) {
    auto* params = dynamic_cast<droid::FrameLayout::LayoutParams*>(view->getLayoutParams().get());
    auto* text = dynamic_cast<droid::TextView*>(view.get());
    if (!params || !text) return false;
    kept.push_back(*params);
  }
  const auto place = [](droid::View* view, const droid::FrameLayout::LayoutParams& params) {
    view->setLayoutParams(std::make_shared<droid::FrameLayout::LayoutParams>(params));
  };
  const auto n = static_cast<float>(row.size());
  // The right edge stays put while the row grows leftwards. With x 582, w 145 and gap 13, taken 24
  // starts the row at 558 with shares of 153, and 558 + 3 * 153 + 2 * 13 is still 1043.
  for (int taken = 0; taken <= 64; taken += 8) {
    // The choosers in equal shares of the wider row.
    const float share = static_cast<float>(w) + static_cast<float>(taken) / n;
    int narrowest = INT_MAX;
    bool fit = true;
    for (size_t i = 0; i < row.size(); ++i) {
      const float left =
          static_cast<float>(x - taken) + static_cast<float>(i) * (share + static_cast<float>(gap));
      droid::FrameLayout::LayoutParams params = kept[i];
      params.leftMargin = board->px(left);
      // Taking the width between two converted edges keeps rounding from adding up along the row.
      params.width = board->px(left + share) - params.leftMargin;
      place(row[i].get(), params);
      narrowest = std::min(narrowest, params.width);
      auto* text = dynamic_cast<droid::TextView*>(row[i].get());
      // Measuring on a copy leaves the view's own paint at its size.
      droid::Paint paint(text->paint);
      paint.setTextSize(static_cast<float>(NativeGameplayWindows::SMALLEST));
      fit = fit && paint.measureText(text->text.toString()) <=
                       static_cast<float>(params.width - 1 - text->getPaddingLeft() -
                                          text->getPaddingRight());
    }
    // A row that fits as it stands takes nothing.
    if (fit && taken == 0) break;
    // The caller has already seen shareRow fail at this width, so it is not tried again.
    if (taken == 0) continue;
    if (fit) {
      CartoonBoard::sameSize(row, narrowest);
    } else if (!CartoonBoard::shareRow(row, board->px(static_cast<float>(gap)))) {
      continue;
    }
    // In pixels, like the margins below. The field narrows and its clear button moves left by the
    // same amount, which keeps the two together.
    const int lost = kept.front().leftMargin - board->px(static_cast<float>(x - taken));
    droid::FrameLayout::LayoutParams narrower =
        *dynamic_cast<droid::FrameLayout::LayoutParams*>(field->getLayoutParams().get());
    narrower.width -= lost;
    place(field, narrower);
    droid::FrameLayout::LayoutParams moved =
        *dynamic_cast<droid::FrameLayout::LayoutParams*>(clear->getLayoutParams().get());
    moved.leftMargin -= lost;
    place(clear, moved);
    return true;
  }
  // Reached when the captions fit without borrowing or when even 64 units were not enough; both
  // undo the trial placements.
  for (size_t i = 0; i < row.size(); ++i) place(row[i].get(), kept[i]);
  return false;
}

std::shared_ptr<droid::View> RoyalShop::chooser(Shops* shops, CartoonBoard* board,
                                                const std::string& caption,
                                                const std::vector<std::string>& options,
                                                std::function<void(int)> onChoice, int x, int y,
                                                int w, const std::string& name) {
  // The arrow is part of the button's text, so borrow measures it with the caption, while the
  // dialog's title goes without it.
  return board->button(caption + " \u25BE", CartoonSkin::Kind::Base,
                       droid::Runnable([shops, caption, options, onChoice = std::move(onChoice)] {
                         CommandContext* activity = shops->activity;
                         droid::AlertDialog::Builder builder(activity);
                         builder.setTitle(caption);
                         builder.setItems(options, [shops, onChoice](droid::Dialog*, int i) {
                           onChoice(i);
                           reset(shops);
                         });
                         const std::shared_ptr<droid::AlertDialog> dialog = builder.create();
                         Immersive::show(dialog.get());
                       }),
                       x, y, w, 48, "shop.filter." + name);
}

}  // namespace orvek
