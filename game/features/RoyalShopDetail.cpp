// The merchant shop's detail panel of the selected row and the bulk sale of
// marked rows. Both are rebuilt at every render; their handlers capture by
// value what they need and reach the views weakly, since the views belong
// to the board.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "droid/graphics/paint.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/features/RoyalShop.h"
#include "game/features/Shops.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/items/ItemPresentation.h"
#include "game/session/ActionSender.h"
#include "game/session/GameState.h"
#include "game/trade/MoneyView.h"
#include "game/trade/TradePresentation.h"
#include "game/ui/CartoonBoard.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

constexpr long long kBuyLimit = INT_MAX;
constexpr long long kMaximumCap = 10000;

// The quantity the text stands for, or 0 when it is none.
long long parsed(const std::string& text, long long limit) {
  try {
    return TradePresentation::quantity(text, limit);
  } catch (const droid::IllegalArgumentException&) {
    return 0;
  }
}

// The design width of the maximum's button: its caption at the size of the
// steps beside it, as clear of the border as theirs, half its size on each
// side; the field gives what the button takes beyond its 80.
int maximumWidth(CartoonBoard* board, const std::string& caption) {
  const std::shared_ptr<droid::TextView> probe =
      board->skin->button(caption, CartoonSkin::Kind::Base, droid::Runnable());
  const float size = probe->effectiveTextSize();
  const float room = probe->paint.measureText(caption) +
                     2.0f * (static_cast<float>(board->skin->u(4)) + std::ceil(size / 2));
  const float design = board->scale > 0 ? room / board->scale : 80.0f;
  return std::clamp(static_cast<int>(std::ceil(design)) + 1, 80, 130);
}

// The row's weight in ounces; what is no weight weighs nothing.
double weightOf(const droid::JSONObject& row) {
  const double weight = row.optDouble("weight", 0);
  return std::isfinite(weight) && weight >= 0 ? weight : 0;
}

ItemPresentation::Localizer localizer(CommandContext* activity) {
  ItemPresentation::Localizer out;
  out.translate = [activity](const std::string& key, const std::vector<droid::Obj>& values) {
    return activity->t(key, values);
  };
  const std::shared_ptr<I18n> i18n = activity->i18n;
  out.number = [i18n](double value) { return i18n->number(value); };
  out.plural = [i18n](const std::string& key, double count, const std::vector<droid::Obj>& values) {
    return i18n->tpv(key, count, values);
  };
  // The classes an item asks for are named in the reader's own gender.
  out.className = [activity](const droid::JSONObject& type) {
    return activity->state().className(
        type.optString("id"), Json::text(activity->state().player(), "sex"), *activity->i18n);
  };
  return out;
}

// "12,34 oz" of a load in hundredths.
std::string ounces(CommandContext* activity, long long hundredths) {
  return activity->i18n->number(static_cast<double>(hundredths) / 100.0) + " oz";
}

// Whether the load and the room left, side by side in the panel `w` design
// pixels wide, would not read whole at the smallest size: the load measured
// at the room's figure, the most it reads within the room.
bool crampedLoad(CommandContext* activity, const CartoonBoard* board, double weight, int w) {
  const TradePresentation::Load one = TradePresentation::purchaseLoad(
      weight, 1, Json::object(activity->state().player(), "capacity"));
  const std::string room = one.unlimited ? std::string("\u221E") : ounces(activity, one.room);
  droid::Paint paint;
  paint.setTypeface(board->skin->text(700));
  paint.setTextSize(static_cast<float>(NativeGameplayWindows::SMALLEST));
  const auto half = static_cast<float>(board->px(static_cast<float>((w - 40) / 2)));
  for (const std::string& text : {activity->t("shop.total_weight") + " " + room,
                                  activity->t("shop.free_capacity") + " " + room}) {
    if (paint.measureText(text) + 2 > half) return true;
  }
  return false;
}

// The price box's lines on a lengthened board, in design pixels: the inset
// of the first line from the box's top (and of the last from its bottom)
// and the height of each line. At the design's own sizes 5 and 29; where the
// board is drawn small the captions keep the smallest text size and the
// coins their own, and the lines and the inset grow to hold them clear of
// the border.
struct PriceLines {
  int inset = 5;
  int line = 29;
  // What the box takes beyond its design height of 68.
  int rise() const { return 2 * (inset - 5) + 2 * (line - 29); }
};

PriceLines priceLines(const CartoonBoard* board) {
  PriceLines out;
  if (board->added <= 0 || board->scale <= 0) return out;
  droid::Paint paint;
  paint.setTypeface(board->skin->text(800));
  paint.setTextSize(std::max(static_cast<float>(NativeGameplayWindows::SMALLEST),
                             static_cast<float>(board->px(20))));
  droid::Paint::FontMetrics metrics;
  paint.getFontMetrics(&metrics);
  const float coin = static_cast<float>(board->px(26));
  const float tall = std::max(metrics.descent - metrics.ascent, coin) + 2;
  out.line = std::max(out.line, static_cast<int>(std::ceil(tall / board->scale)));
  // The border and a quarter of the text size clear of it.
  const float clear = static_cast<float>(board->skin->u(4)) + paint.getTextSize() / 4;
  out.inset = std::max(out.inset, static_cast<int>(std::ceil(clear / board->scale)));
  return out;
}

// The unit price and the total in their field above `end`; gives the total.
std::shared_ptr<MoneyView> prices(CommandContext* activity, CartoonBoard* board, bool selling,
                                  long long unitPrice, int x, int w, int end) {
  const CartoonPalette& palette = board->palette;
  const PriceLines lines = priceLines(board);
  const int top = end - 221 - lines.rise();
  board->field(x + 18, top, w - 36, 68 + lines.rise())
      ->setTag(droid::Obj(std::string("shop.prices")));
  const std::string unitCaption = activity->t(selling ? "shop.sellUnit" : "shop.buyUnit");
  const std::string totalCaption = activity->t(selling ? "shop.sellTotal" : "shop.buyTotal");
  if (board->added > 0) {
    // On a lengthened board each price takes a line, its caption before it.
    const int captionW = (w - 56) * 11 / 20;
    const int first = top + lines.inset;
    const int second = first + lines.line;
    board->label(unitCaption, 20, palette.label, droid::Gravity::START, true, 1, x + 30, first,
                 captionW, lines.line);
    board->label(totalCaption, 20, palette.label, droid::Gravity::START, true, 1, x + 30, second,
                 captionW, lines.line);
    MoneyView::board(*board, unitPrice, 23, x + 30 + captionW, first + 1, w - 66 - captionW,
                     lines.line - 2, "shop.unitPrice");
    return MoneyView::board(*board, unitPrice, 23, x + 30 + captionW, second + 1, w - 66 - captionW,
                            lines.line - 2, "shop.total");
  }
  // Each half keeps 12 units from the border and 6 from the middle.
  board->centered(unitCaption, 20, palette.label, true, x + 30, end - 216, w / 2 - 36, 25);
  board->centered(totalCaption, 20, palette.label, true, x + w / 2 + 6, end - 216, w / 2 - 36, 25);
  MoneyView::board(*board, unitPrice, 23, x + 30, end - 191, w / 2 - 36, 29, "shop.unitPrice");
  return MoneyView::board(*board, unitPrice, 23, x + w / 2 + 6, end - 191, w / 2 - 36, 29,
                          "shop.total");
}

// The stat rows from `top`, `rows` to a column `cw` wide from x, each `rh`
// high: its picture, its name and its value.
void statRows(CartoonBoard* board, const std::vector<ItemPresentation::Fact>& facts, int x, int top,
              int rows, int rh, int cw) {
  const int ts = std::max(std::min(rh - 3, 25), 2);
  for (size_t i = 0; i < facts.size(); ++i) {
    const int k = static_cast<int>(i);
    const int cx = x + (k / rows) * cw;
    const int cy = top + (k % rows) * rh;
    const std::string art = facts[i].key == "weight"
                                ? "/game-assets/item-tooltip-v2/stats/weight.webp"
                                : ItemPresentation::statArt(facts[i].key);
    // A stat without its picture still shows its text, as on the item card.
    try {
      RoyalShop::icon(board, Json::obj("icon", art), cx, cy, std::max(rh - 4, 1));
    } catch (const std::exception& e) {
      static std::unordered_set<std::string> told;
      if (told.size() < 64 && told.insert(art).second) {
        droid::Log::w("RoyalShop", "No stat picture " + art + ": " + e.what());
      }
    }
    board
        ->label(facts[i].label + "  " + facts[i].value, ts, board->palette.ink,
                droid::Gravity::START, false, 1, cx + rh + 1, cy, cw - rh - 5, rh)
        ->setTag(droid::Obj("shop.stat." + std::to_string(i)));
  }
}

}  // namespace

int RoyalShop::detail(Shops* shops, CartoonBoard* board, const droid::JSONObject& interaction,
                      const droid::JSONObject& row, int x, int y, int w, int h) {
  CommandContext* activity = shops->activity;
  const bool selling = shops->shopSelling;
  const long long limit = selling ? std::max(0LL, row.optLong("quantity", 0)) : kBuyLimit;
  const long long unitPrice = TradePresentation::unit(row, selling);
  const double weight = weightOf(row);
  const CartoonPalette& palette = board->palette;
  const bool portrait = board->portrait;

  // The item: icon, name, type and rarity, requirements and description.
  const int S = portrait ? 135 : 102;
  const int ix = portrait ? x + (w - 125) / 2 : x + 18;
  const int tx = portrait ? x + 18 : x + 123;
  const int ty = portrait ? y + 159 : y + 14;
  const int tw = x + w - 18 - tx;
  int dy = portrait ? y + 286 : y + 124;
  board->field(ix - 5, y + 19, S, S);
  icon(board, row, ix, y + 24, S - 10);
  std::shared_ptr<droid::Button> inspect =
      board->hit(plaintext::name(row, "name"), droid::Runnable(), ix, y + 24, S - 10, S - 10);
  inspect->setTag(droid::Obj(std::string("shop.inspect")));
  // The card opens beside the icon, the item looked up among the shop's rows.
  inspect->setOnClickListener([activity, row](droid::View* view) {
    activity->commands().inspect(row, false, "", true, view, droid::Runnable());
  });
  const ItemPresentation presentation(row, activity->state().player(), activity->state().catalog,
                                      localizer(activity));
  board->centered(plaintext::name(row, "name"), 36, palette.ink, true, tx, ty, tw, 49)
      ->setTag(droid::Obj(std::string("shop.name")));
  // A rarity the bundles do not know shows as the server wrote it.
  const std::string rarityKey = "item.rarity." + presentation.rarity;
  const std::string rarity =
      activity->i18n->has(rarityKey) ? activity->t(rarityKey) : presentation.rarity;
  board->centered(presentation.type + " \u00B7 " + rarity, 23, palette.label, false, tx, ty + 45,
                  tw, 34);
  std::vector<std::string> requirements;
  for (const ItemPresentation::Fact& fact : presentation.requirements) {
    requirements.push_back(fact.label);
  }
  const std::shared_ptr<droid::TextView> needs =
      board->label(droid::jstr::join(" \u00B7 ", requirements), 24, palette.help,
                   droid::Gravity::CENTER_HORIZONTAL, false, 2, tx, ty + 77, tw, 43);
  // On a board drawn small the requirements keep the smallest size on two
  // lines: where those are taller than their box, the box grows and the
  // description moves down below it.
  {
    droid::Paint paint(needs->paint);
    paint.setTextSize(static_cast<float>(NativeGameplayWindows::SMALLEST));
    droid::Paint::FontMetrics metrics;
    paint.getFontMetrics(&metrics);
    const float tall = 2 * (metrics.descent - metrics.ascent);
    const bool wraps = paint.measureText(needs->text.toString()) >
                       static_cast<float>(board->px(static_cast<float>(tw)));
    const int grown = static_cast<int>(std::ceil((tall + 2) / board->scale)) - 43;
    if (wraps && grown > 0) {
      needs->getLayoutParams()->height = board->px(static_cast<float>(ty + 77 + 43 + grown)) -
                                         board->px(static_cast<float>(ty + 77));
      dy = std::max(dy, ty + 77 + 43 + grown);
    }
  }
  const std::string description = plaintext::paragraph(row, "description");
  board->label(description, 24, palette.ink, droid::Gravity::CENTER_HORIZONTAL, false, 3, x + 19,
               dy, w - 38, 65);
  const bool lines = board->added > 0 || (!selling && crampedLoad(activity, board, weight, w));
  // The price box's growth on a board drawn small lifts the load above it.
  const int block = (lines ? 296 : 260) + priceLines(board).rise();
  // In portrait and on a lengthened board what follows sits under the
  // item's texts instead of at the panel's foot.
  const bool gathered = portrait || board->added > 0;

  // The stat grid, the weight last; past six rows two columns, filled
  // column by column.
  std::vector<ItemPresentation::Fact> facts = presentation.facts;
  if (row.has("weight")) {
    facts.push_back(
        {"weight", activity->t("item.weight"), activity->i18n->number(weight) + " oz", true});
  }
  const int n = static_cast<int>(facts.size());
  int end = y + h;
  if (gathered) {
    end = std::min(end, (description.empty() ? dy : dy + 65) + 20 + block);
  }
  if (n > 0) {
    const int c = n <= 6 ? 1 : 2;
    const int r = std::max(1, (n + c - 1) / c);
    const int top = dy + 70;
    const int available = (y + h - block) - top;
    const int rh = std::clamp(available / r, 1, 37);
    if (gathered) end = std::min(y + h, top + r * rh + 20 + block);
    const int cw = (w - 38) / c;
    statRows(board, facts, x + 19, top, r, rh, cw);
  }

  // The load it adds and the room left (buying only).
  std::shared_ptr<droid::TextView> load =
      lines ? board->centered("", 20, palette.ink, false, x + 19, end - block, w - 38, 32)
            : board->centered("", 20, palette.ink, false, x + 19, end - block, (w - 40) / 2, 32);
  load->setTag(droid::Obj(std::string("shop.load")));
  std::shared_ptr<droid::TextView> freeCap =
      lines ? board->centered("", 20, palette.ink, false, x + 19, end - block + 34, w - 38, 32)
            : board->centered("", 20, palette.ink, false, x + w / 2, end - block, (w - 40) / 2, 32);
  freeCap->setTag(droid::Obj(std::string("shop.freeCap")));

  // Prices.
  const std::shared_ptr<MoneyView> total = prices(activity, board, selling, unitPrice, x, w, end);

  // The quantity: typed text outlives the panel for the same row and tab.
  const std::string key = (selling ? "sell:" : "buy:") + row.optString("id");
  if (key != shops->shopQuantityKey) {
    shops->shopQuantityKey = key;
    shops->shopQuantity = "1";
  }
  const std::string maxCaption = activity->t("royal.shop.max");
  const int maxW = maximumWidth(board, maxCaption);
  const int wider = maxW - 80;
  std::shared_ptr<droid::EditText> field =
      board->input(shops->shopQuantity, activity->t("main.shop.quantity"), x + 104, end - 146,
                   w - 298 - wider, 48, true, 15);
  field->setTag(droid::Obj(std::string("shop.quantity")));
  const std::weak_ptr<droid::EditText> weakField = field;
  board->button("\u2212", CartoonSkin::Kind::Base, droid::Runnable([weakField, limit] {
                  if (const auto f = weakField.lock()) adjust(f.get(), -1, limit);
                }),
                x + 20, end - 146, 69, 48, "shop.minus");
  board->button("+", CartoonSkin::Kind::Base, droid::Runnable([weakField, limit] {
                  if (const auto f = weakField.lock()) adjust(f.get(), +1, limit);
                }),
                x + w - 179 - wider, end - 146, 69, 48, "shop.plus");
  board->button(maxCaption, CartoonSkin::Kind::Base,
                droid::Runnable([shops, weakField, row, unitPrice, selling, limit] {
                  const long long m = selling ? limit : buyMaximum(shops, row, unitPrice);
                  if (m <= 0) return;
                  if (const auto f = weakField.lock()) f->setText(std::to_string(m));
                }),
                x + w - 99 - wider, end - 146, maxW, 48, "shop.max");
  const std::string entityId = interaction.optString("entityId");
  const std::string itemId = row.optString("id");
  std::shared_ptr<droid::View> trade = board->button(
      activity->t(selling ? "main.shop.sell" : "main.shop.buy"), CartoonSkin::Kind::Gold,
      droid::Runnable([activity, weakField, selling, limit, entityId, itemId] {
        const auto f = weakField.lock();
        if (!f) return;
        const long long quantity = parsed(f->text.toString(), limit);
        if (quantity <= 0) return;
        activity->actions().action(selling ? "sell" : "buy",
                                   Json::obj("entityId", entityId, "itemId", itemId, "quantity",
                                             static_cast<long long>(quantity)));
      }),
      x + 18, end - 82, w - 36, 66, "shop.trade");
  NativeGameplayWindows::pressOnEnter(*field, trade);

  // Every change of the text: remembered, then the total, the load and the
  // button follow it.
  const std::weak_ptr<MoneyView> weakTotal = total;
  const std::weak_ptr<droid::TextView> weakLoad = load;
  const std::weak_ptr<droid::TextView> weakFree = freeCap;
  const std::weak_ptr<droid::View> weakTrade = trade;
  const int ink = palette.ink;
  const int bad = palette.bad;
  const float smallest = load->autoSizeMinTextSize;
  const float largest = load->autoSizeMaxTextSize;
  activity->rememberText(field.get(), [shops, activity, limit, unitPrice, weight, selling, ink, bad,
                                       weakTotal, weakLoad, weakFree, weakTrade, smallest,
                                       largest](const std::string& text) {
    shops->shopQuantity = text;
    const auto totalView = weakTotal.lock();
    const auto loadView = weakLoad.lock();
    const auto freeView = weakFree.lock();
    const auto tradeView = weakTrade.lock();
    if (!totalView || !loadView || !freeView || !tradeView) return;
    const long long quantity = parsed(text, limit);
    if (quantity <= 0) {
      tradeView->setEnabled(false);
      totalView->setAmount(0);
      loadView->setText("");
      freeView->setText("");
      return;
    }
    totalView->setAmount(TradePresentation::total(unitPrice, quantity));
    tradeView->setEnabled(true);
    if (selling) return;
    const TradePresentation::Load l = TradePresentation::purchaseLoad(
        weight, static_cast<int>(quantity), Json::object(activity->state().player(), "capacity"));
    loadView->setText(activity->t("shop.total_weight") + " " + ounces(activity, l.load));
    freeView->setText(activity->t("shop.free_capacity") + " " +
                      (l.unlimited ? std::string("\u221E") : ounces(activity, l.room)));
    loadView->setTextColor(l.load > l.room && !l.unlimited ? bad : ink);
    // The load and the room read in one size, the size at which the longer
    // of the two fits, from their whole size again for every new quantity.
    // A board drawn small gives them one fixed size: they keep it.
    const int from = static_cast<int>(smallest), to = static_cast<int>(largest);
    for (droid::TextView* view : {loadView.get(), freeView.get()}) {
      if (from > 0 && to > from) view->setAutoSizeTextTypeUniformWithConfiguration(from, to, 1, 0);
    }
    CartoonBoard::sameSize({loadView, freeView}, std::min(loadView->getLayoutParams()->width,
                                                          freeView->getLayoutParams()->width));
  });
  field->setText(shops->shopQuantity);
  return end - y;
}

void RoyalShop::adjust(droid::EditText* field, int step, long long limit) {
  long long current = parsed(field->text.toString(), limit);
  if (current <= 0) current = 1;
  long long next = current + step;
  if (next > limit) next = limit;
  if (next <= 1) next = 1;
  field->setText(std::to_string(next));
}

long long RoyalShop::buyMaximum(Shops* shops, const droid::JSONObject& row, long long unitPrice) {
  const droid::JSONObject player = shops->activity->state().player();
  long long m = kMaximumCap;
  if (unitPrice > 0) m = goldOf(player) / unitPrice;
  const TradePresentation::Load l =
      TradePresentation::purchaseLoad(weightOf(row), 1, Json::object(player, "capacity"));
  if (!l.unlimited && l.load > 0) m = std::min(m, l.room / l.load);
  return std::min(m, kMaximumCap);
}

RoyalShop::Sale RoyalShop::sale(const std::vector<droid::JSONObject>& rows,
                                const std::vector<std::string>& marks) {
  Sale out;
  for (const droid::JSONObject& row : rows) {
    const std::string id = row.optString("id");
    if (std::find(marks.begin(), marks.end(), id) == marks.end()) continue;
    const long long quantity = row.optLong("quantity", 0);
    long long amount = 0;
    try {
      // A row the server sent without a positive quantity or a usable price
      // is neither sold nor counted.
      if (quantity <= 0) continue;
      amount = TradePresentation::total(TradePresentation::unit(row, true), quantity);
    } catch (const droid::RuntimeException&) {
      continue;
    }
    out.lines.put(Json::obj("itemId", id, "quantity", quantity));
    if (__builtin_add_overflow(out.pieces, quantity, &out.pieces)) out.pieces = LLONG_MAX;
    if (__builtin_add_overflow(out.total, amount, &out.total)) out.overflow = true;
  }
  return out;
}

void RoyalShop::bulk(Shops* shops, CartoonBoard* board, const droid::JSONObject& interaction,
                     const std::vector<droid::JSONObject>& rows, int x, int y, int w) {
  CommandContext* activity = shops->activity;
  if (!shops->shopBulk) {
    board->button(activity->t("main.shop.sell_many"), CartoonSkin::Kind::Base,
                  droid::Runnable([shops] {
                    shops->shopBulk = true;
                    shops->renderShop();
                  }),
                  x + w / 4, y, w / 2, 44, "shop.pick");
    return;
  }
  const Sale sale = RoyalShop::sale(rows, shops->shopMarks);
  const droid::Runnable cancel([shops] { clearMarks(shops); });
  board->button(activity->t("royal.shop.cancel"), CartoonSkin::Kind::Base, cancel, x, y, w / 3, 44,
                "shop.pick.cancel");
  const int count = sale.lines.length();
  // The caption counts the pieces sold, not the stacks they come in.
  const std::string coins =
      TradePresentation::coinText(sale.overflow ? 0 : sale.total, activity->i18n, true);
  const std::string entityId = interaction.optString("entityId");
  const droid::JSONArray lines = sale.lines;
  std::shared_ptr<droid::View> confirm = board->button(
      activity->i18n->tp("main.shop.sell_marked", sale.pieces, activity->i18n->integer(sale.pieces),
                         coins),
      CartoonSkin::Kind::Gold, droid::Runnable([shops, activity, entityId, lines] {
        activity->actions().action("sell", Json::obj("entityId", entityId, "items", lines));
        clearMarks(shops);
      }),
      x + w / 3 + 10, y, (2 * w) / 3 - 10, 44, "shop.pick.confirm");
  // A sum past the largest amount is no sale anybody can be paid for.
  confirm->setEnabled(count > 0 && !sale.overflow);
  board->back = cancel;
}

}  // namespace orvek
