// The merchant shop's list: which rows show, their categories, the page on
// screen, and selecting or marking rows.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

#include "droid/graphics/paint.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/features/RoyalShop.h"
#include "game/features/Shops.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/Cooldowns.h"
#include "game/session/GameState.h"
#include "game/trade/MoneyView.h"
#include "game/trade/NativeShop.h"
#include "game/trade/ShopFilter.h"
#include "game/trade/TradePresentation.h"
#include "game/ui/CartoonBoard.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

const std::vector<std::string> RoyalShop::CATEGORIES{"",      "weapons",     "armor", "helmets",
                                                     "boots", "gloves",      "rings", "amulets",
                                                     "soon",  "consumables", "misc"};
const std::string RoyalShop::SOON = "soon";

namespace {

// What a category card keeps beside its name's room: the picture's margin
// and a gap after it (11), and on the right a quarter of the name's size
// clear of the card's border (12).
constexpr int kCaptionRoom = 23;

int pick(const CartoonBoard* board, int portrait, int landscape) {
  return board->portrait ? portrait : landscape;
}

// The potion merchant's two lists and their pictures.
struct Entry {
  std::string key;
  int picture;
};

}  // namespace

std::string RoyalShop::category(const droid::JSONObject& row) {
  const std::string slot = row.optString("slot");
  if (slot == "weapon") return "weapons";
  if (slot == "body") return "armor";
  if (slot == "head") return "helmets";
  if (slot == "feet") return "boots";
  if (slot == "hands") return "gloves";
  if (slot == "ring") return "rings";
  if (slot == "accessory") return "amulets";
  return row.has("use") || row.has("consume") ? "consumables" : "misc";
}

bool RoyalShop::inCategory(const droid::JSONObject& row, const std::string& key) {
  return key.empty() || category(row) == key;
}

std::string RoyalShop::categoryName(Shops* shops, const std::string& key) {
  return key.empty() ? shops->activity->t("main.shop.filter.all_types")
                     : shops->activity->t("royal.shop." + key);
}

void RoyalShop::icon(CartoonBoard* board, const droid::JSONObject& row, int x, int y, int size) {
  board->placeView(NativeGameplayWindows::icon(board->activity, row), x, y, size, size);
}

void RoyalShop::move(Shops* shops, int step, const std::vector<droid::JSONObject>& rows,
                     int pageSize) {
  shops->shopPage = std::max(0, shops->shopPage + step);
  if (!shops->shopSelected.empty()) {
    // The rows this page's arrows were made with: past their end nothing
    // is selected.
    const long long first = static_cast<long long>(shops->shopPage) * pageSize;
    shops->shopSelected =
        first < static_cast<long long>(rows.size()) ? rows[first].optString("id") : "";
  }
  shops->renderShop();
}

RoyalShop::List RoyalShop::list(Shops* shops, const droid::JSONObject& interaction, Kind kind,
                                bool portrait, int added) {
  List out;
  out.kind = kind;
  out.selling = shops->shopSelling;
  out.rows = Json::list(Json::array(interaction, out.selling ? "sellItems" : "shop"));
  out.consumables =
      out.selling || std::any_of(out.rows.begin(), out.rows.end(), [](const droid::JSONObject& r) {
        return category(r) == "consumables";
      });
  if (!out.consumables && kind != Kind::Potions && shops->shopCategory == "consumables") {
    shops->shopCategory.clear();
  }
  if (kind == Kind::Dealer || kind == Kind::General) {
    for (const droid::JSONObject& row : shops->shopFilter.apply(out.rows, shops->shopQuery)) {
      if (inCategory(row, shops->shopCategory)) out.filtered.push_back(row);
    }
  } else if (kind == Kind::Potions) {
    const std::string material =
        Json::object(shops->activity->state().catalog, "runeCrafting").optString("materialId");
    for (const droid::JSONObject& row : out.rows) {
      const bool rune =
          Cooldowns::rune(row) || (!material.empty() && GameState::baseOf(row) == material);
      if (rune == shops->shopRuneCategory && ShopFilter::nameMatches(row, shops->shopQuery)) {
        out.filtered.push_back(row);
      }
    }
  } else {
    for (const droid::JSONObject& row : out.rows) {
      if (ShopFilter::nameMatches(row, shops->shopQuery)) out.filtered.push_back(row);
    }
  }
  for (int i = static_cast<int>(out.filtered.size()) - 1; i >= 0 && !shops->shopSelected.empty();
       --i) {
    if (out.filtered[i].optString("id") == shops->shopSelected) {
      out.selected = i;
      break;
    }
  }
  if (out.selected < 0) shops->shopSelected.clear();
  const bool chosen = out.selected >= 0;
  struct Layout {
    int x, y, w, h, columns, rows;
  };
  // The grid keeps the detail panel's room whether a row is picked or not:
  // a pick then opens the panel beside the cards and moves none of them, so
  // the next click lands on the card it aims at and the page stays the same.
  Layout grid;
  if (kind == Kind::Food) {
    grid = portrait ? Layout{34, 395, 517, 874, 3, 4} : Layout{52, 258, 1103, 496, 6, 2};
  } else {
    grid = portrait ? Layout{231, 487, 320, 782, 2, 4} : Layout{297, 344, 858, 410, 5, 2};
    // A lengthened board's cells are fewer and wider, their names drawn
    // at the smallest size needing the room.
    if (!portrait && added > CHOOSER_ROW) {
      grid.y += CHOOSER_ROW;
      grid.h += added - CHOOSER_ROW;
      grid.columns = 4;
    }
  }
  out.gridX = grid.x;
  out.gridY = grid.y;
  out.gridW = grid.w;
  out.gridH = grid.h;
  out.columns = grid.columns;
  out.rowsPerPage = grid.rows;
  out.pageSize = grid.columns * grid.rows;
  const int count = static_cast<int>(out.filtered.size());
  out.pages = std::max(1, (count + out.pageSize - 1) / out.pageSize);
  out.page = chosen ? out.selected / out.pageSize : shops->shopPage;
  out.page = std::clamp(out.page, 0, out.pages - 1);
  shops->shopPage = out.page;
  return out;
}

void RoyalShop::placeList(Shops* shops, CartoonBoard* board, const List& list) {
  CommandContext* activity = shops->activity;
  // A lengthened board gives each category card a share of what it added.
  const int taller = board->added / static_cast<int>(CATEGORIES.size() * 2);
  const int step = pick(board, 74, 55) + taller;
  const int cardX = pick(board, 33, 53);
  const int cardW = pick(board, 168, 202);
  const int top = pick(board, 476, 245);
  const int pictureSize = pick(board, 49, 36);
  const int labelH = pick(board, 61, 42) + taller;

  // The category column.
  if (list.kind != Kind::Food) {
    std::vector<Entry> entries;
    if (list.kind == Kind::Potions) {
      entries = {{"potions", 9}, {"runes", 10}};
    } else {
      for (size_t i = 0; i < CATEGORIES.size(); ++i) {
        if (CATEGORIES[i] == "consumables" && !list.consumables) continue;
        entries.push_back({CATEGORIES[i], static_cast<int>(i)});
      }
    }
    std::vector<std::shared_ptr<droid::View>> captions;
    for (size_t k = 0; k < entries.size(); ++k) {
      const Entry& entry = entries[k];
      const int y = top + static_cast<int>(k) * step;
      // The category still to come: greyed, its name where and as the
      // others show theirs, with no picture and nothing to press.
      if (entry.key == SOON) {
        board->card(cardX, y, cardW, step - 7, false);
        captions.push_back(board->label(activity->t("character.pc.soon"), 27, board->palette.help,
                                        droid::Gravity::START, true, 1, cardX + 11 + pictureSize, y,
                                        cardW - kCaptionRoom - pictureSize, labelH));
        continue;
      }
      const bool potions = list.kind == Kind::Potions;
      const bool selected = potions ? shops->shopRuneCategory == (entry.key == "runes")
                                    : shops->shopCategory == entry.key;
      const std::string text =
          potions ? activity->t("main.shop." + entry.key) : categoryName(shops, entry.key);
      board->card(cardX, y, cardW, step - 7, selected);
      board->icon("shop-categories", entry.picture, cardX + 9, y + (labelH - pictureSize) / 2,
                  pictureSize);
      // The name keeps a quarter of its size clear of the card's border.
      captions.push_back(board->label(text, 27, board->palette.ink, droid::Gravity::START, true, 1,
                                      cardX + 11 + pictureSize, y,
                                      cardW - kCaptionRoom - pictureSize, labelH));
      const std::string key = entry.key;
      std::shared_ptr<droid::Button> hit = board->hit(text, droid::Runnable([shops, potions, key] {
                                                        if (potions) {
                                                          shops->shopRuneCategory = key == "runes";
                                                        } else {
                                                          shops->shopCategory = key;
                                                        }
                                                        clearMarks(shops);
                                                      }),
                                                      cardX, y, cardW, step - 7);
      hit->setTag(droid::Obj("shop.category." + key));
      hit->setSelected(selected);
    }
    // The column's names read in one size, never below a readable one: a
    // name too long for its line at that size takes a second line.
    CartoonBoard::sameSize(captions,
                           board->px(static_cast<float>(cardW - kCaptionRoom - pictureSize)));
    const int readable = NativeGameplayWindows::readable(activity);
    for (const std::shared_ptr<droid::View>& caption : captions) {
      auto* text = dynamic_cast<droid::TextView*>(caption.get());
      if (!text || text->autoSizeMaxTextSize >= static_cast<float>(readable)) continue;
      text->setMaxLines(2);
      text->setAutoSizeTextTypeUniformWithConfiguration(readable, readable + 1, 1, 0);
    }
  }

  // Marks of rows no longer listed go for good.
  const std::unordered_set<std::string> listed = NativeShop::ids(list.filtered);
  std::erase_if(shops->shopMarks, [&](const std::string& id) { return !listed.count(id); });

  // The cells of the page.
  const int count = static_cast<int>(list.filtered.size());
  const int first = list.page * list.pageSize;
  const int end = std::min(first + list.pageSize, count);
  const int cw = list.gridW / list.columns;
  const int ch = list.gridH / list.rowsPerPage;
  std::vector<std::shared_ptr<droid::TextView>> names;
  // A name's two lines at its full size; on a board drawn small, the two
  // lines the smallest size needs where the cell has that room.
  int nameRoom = 57;
  {
    droid::Paint paint;
    paint.setTypeface(board->skin->text(900));
    paint.setTextSize(static_cast<float>(NativeGameplayWindows::SMALLEST));
    droid::Paint::FontMetrics metrics;
    paint.getFontMetrics(&metrics);
    const float tall = 2 * (metrics.descent - metrics.ascent) + 2;
    nameRoom = std::max(nameRoom, static_cast<int>(std::ceil(tall / board->scale)));
  }
  for (int index = first; index < end; ++index) {
    const droid::JSONObject& row = list.filtered[index];
    const int k = index - first;
    const int x = list.gridX + (k % list.columns) * cw;
    const int y = list.gridY + (k / list.columns) * ch;
    const std::string id = row.optString("id");
    const bool highlighted =
        index == list.selected ||
        std::find(shops->shopMarks.begin(), shops->shopMarks.end(), id) != shops->shopMarks.end();
    board->card(x, y, cw - 11, ch - 10, highlighted);
    const int s = std::min(cw - 28, ch / 2 - 16);
    icon(board, row, x + (cw - 11 - s) / 2, y + 13, s);
    // A sale row is a stack the player holds: how many, at the icon's foot.
    const long long held = row.optLong("quantity", 0);
    if (list.selling && held > 1) {
      board
          ->label("\u00D7" + activity->i18n->integer(held), 22, board->palette.ink,
                  droid::Gravity::RIGHT | droid::Gravity::BOTTOM, true, 1, x + (cw - 11 - s) / 2,
                  y + 13 + s - 30, s + 4, 30)
          ->setTag(droid::Obj("shop.count." + id));
    }
    const std::string name = plaintext::cut(row.optString("name"), plaintext::kNameUnits);
    // The name's two lines end where the price row starts: in a short cell
    // they shrink into the room left between the icon and the price.
    const int nameY = y + ch / 2 - 4;
    const int priceY = y + ch - 56;
    // Its lines keep a quarter of their size clear of the cell's border.
    names.push_back(board->label(name, 26, board->palette.ink, droid::Gravity::CENTER_HORIZONTAL,
                                 true, 2, x + 12, nameY, cw - 35,
                                 std::min(nameRoom, priceY - nameY)));
    MoneyView::board(*board, TradePresentation::unit(row, list.selling), 22, x + 10, priceY,
                     cw - 31, 34, "shop.price." + id);
    std::shared_ptr<droid::Button> hit = board->hit(
        name, droid::Runnable([shops, id] {
          if (shops->shopBulk) {
            auto& marks = shops->shopMarks;
            if (const auto at = std::find(marks.begin(), marks.end(), id); at != marks.end()) {
              marks.erase(at);
            } else {
              marks.push_back(id);
            }
          } else {
            shops->shopSelected = shops->shopSelected == id ? "" : id;
          }
          shops->renderShop();
        }),
        x, y, cw - 11, ch - 10);
    hit->setTag(droid::Obj("shop.item." + id));
    hit->setSelected(highlighted);
  }
  // The page's names read in one size, that of the one that had to shrink most.
  NativeGameplayWindows::oneSize(board->root.get(), names);

  // The empty text and the paging bar.
  if (list.filtered.empty()) {
    board->label(activity->t("main.shop.filter.empty"), 28, board->palette.help,
                 droid::Gravity::CENTER_HORIZONTAL, false, 1, list.gridX, list.gridY, list.gridW,
                 list.gridH);
  }
  const int barY = pick(board, 1291, 788) + board->added;
  const std::vector<droid::JSONObject> rows = list.filtered;
  const int pageSize = list.pageSize;
  if (list.page > 0) {
    board->arrow(false, activity->t("main.shop.previous"),
                 droid::Runnable([shops, rows, pageSize] { move(shops, -1, rows, pageSize); }),
                 list.gridX, barY, 65, 48, "shop.previous");
  }
  if (list.page < list.pages - 1) {
    board->arrow(true, activity->t("main.shop.next"),
                 droid::Runnable([shops, rows, pageSize] { move(shops, +1, rows, pageSize); }),
                 list.gridX + list.gridW - 72, barY, 65, 48, "shop.next");
  }
  const std::shared_ptr<I18n>& i18n = activity->i18n;
  board->centered(
      activity->t("main.shop.page", i18n->integer(list.page + 1), i18n->integer(list.pages)), 28,
      board->palette.label, true, list.gridX + 70, barY, list.gridW - 140, 48);
}

}  // namespace orvek
