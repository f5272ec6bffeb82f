/*
 * Builds the loot window for one bag, showing a page of its entries with check boxes, the gold,
 * the collect buttons and the time left. ReferenceLoot::open runs build, which filters the
 * entries, settles the page, draws the fixed parts, then the rows, and shows the window last; a
 * page turn goes through open again. The choices live on the InventoryHost and the page number,
 * refused quantities and expiry label in maps keyed by context, so they outlast a rebuild.
 * Handlers run long after build has returned, so they copy plain values and hold views, checks and
 * the inventory weakly. The refresh function made with the collect buttons links the rows to them,
 * and must exist before a row is drawn.
 */
#include "game/inventory/ReferenceLoot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "droid/lang/exceptions.h"
#include "droid/lang/numbers.h"
#include "droid/lang/system.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/NativeDrag.h"
#include "game/input/PlayerCommands.h"
#include "game/inventory/InventoryHost.h"
#include "game/inventory/ItemRows.h"
#include "game/inventory/NativeInventory.h"
#include "game/inventory/NativeLoot.h"
#include "game/session/WindowShell.h"
#include "game/trade/NativeShop.h"
#include "game/trade/TradePresentation.h"
#include "game/ui/ReferenceWindow.h"

namespace orvek {

// The page in view per context, counted from 0. The key is a bare address, so forget must run
// before a context goes away, or a later one at the same address would inherit its page.
std::unordered_map<const GameContext*, int> ReferenceLoot::pages;
// The ids whose typed quantity was refused. The set is shared, not held by value, because the
// handlers of a window keep using it after the map entry has been replaced.
std::unordered_map<const GameContext*, std::shared_ptr<ReferenceLoot::Texts>>
    ReferenceLoot::invalid;
// The label with the time left and the minutes it reads, kept so that expiry can update the text
// without building the window again.
std::unordered_map<const GameContext*, ReferenceLoot::Expiry> ReferenceLoot::expiries;

// Puts a new set in place instead of emptying the old one, so handlers still holding the old set
// cannot mark ids in the new one.
void ReferenceLoot::reset(const GameContext* activity) {
  pages[activity] = 0;
  invalid[activity] = std::make_shared<Texts>();
}

// Drops all three entries of the context; handlers that share its set of refused ids keep that set
// alive themselves.
void ReferenceLoot::forget(const GameContext* activity) {
  pages.erase(activity);
  invalid.erase(activity);
  expiries.erase(activity);
}

namespace {

using droid::JSONArray;
using droid::JSONObject;

// The index of a name here is also the index of its count in TradePresentation::coins, so both
// must keep the same order and length. The last one is the coin that stands for an amount of zero.
const std::vector<std::string> kCoins = {"ruby", "gold", "silver", "copper"};
const std::string kMinus = "\u2212";

// The exception leaves build and is caught in open, so a layout without a required number closes
// the window instead of drawing it in a wrong place.
[[noreturn]] void missing(const std::string& key) {
  throw droid::IllegalStateException("Reference UI layout is missing: " + key);
}

// A layout number the window cannot do without.
float number(const JSONObject& object, const std::string& key) {
  const double value = object.optDouble(key);
  // NaN and infinity are refused here, before they can spread into the coordinates worked out from
  // this number.
  if (!std::isfinite(value)) missing(key);
  return static_cast<float>(value);
}

// A box, a rectangle and a point, each required.
std::vector<float> boxOf(const JSONObject& object, const std::string& key) {
  return ReferenceWindow::box(ReferenceWindow::list(object, key));
}
// The result is x, y, width and height, in the order that moved and the drawing calls index it.
std::vector<float> rectOf(const JSONObject& object, const std::string& key) {
  return ReferenceWindow::xywh(ReferenceWindow::list(object, key));
}
std::vector<float> pointOf(const JSONObject& object, const std::string& key) {
  return ReferenceLoot::pair(ReferenceWindow::list(object, key));
}

// A label element: its "rect" box, its own style.
std::shared_ptr<droid::TextView> labelAt(ReferenceWindow& w, const std::string& text,
                                         const JSONObject& element) {
  return w.label(text, element);
}

// The style's "rect" rectangle moved by the origin.
std::vector<float> moved(const std::vector<float>& r, float x, float y) {
  // Only the position shifts and the size stays: {10, 4, 30, 30} moved by 100 and 200 gives {110,
  // 204, 30, 30}.
  return {r[0] + x, r[1] + y, r[2], r[3]};
}

// A key that is not in the map leaves it unchanged, so callers need not check first.
void remove(droid::LinkedHashMap<std::string, int>& map, const std::string& key) {
  std::erase_if(map.entries, [&](const auto& e) { return e.first == key; });
}

bool holds(const droid::LinkedHashMap<std::string, int>& map, const std::string& key) {
  return std::any_of(map.entries.begin(), map.entries.end(),
                     [&](const auto& e) { return e.first == key; });
}

// The fallback tells an entry that was not chosen from one chosen with a quantity: a missing key
// gives the fallback, a present one its own number.
int quantityOf(const droid::LinkedHashMap<std::string, int>& map, const std::string& key,
               int fallback) {
  for (const auto& e : map.entries) {
    if (e.first == key) return e.second;
  }
  return fallback;
}

// A handler of the window is a boundary of its own: a failure is recorded
// and the window closes.
droid::Runnable guarded(CommandContext* context, std::function<void()> body) {
  // The raw context pointer in the handler does not keep the context alive. This weak pointer
  // tells the handler whether it is still there, and it must be tested before the body or the
  // context is touched.
  const std::weak_ptr<GameContext> owner = context->weak_from_this();
  return droid::Runnable([owner, context, body = std::move(body)] {
    if (owner.expired()) return;
    try {
      body();
    } catch (const std::exception& e) {
      FailureLog::record(context, "game", e);
      context->windows().closeDialog();
    }
  });
}

// The rarities without a text, each logged once.
std::unordered_set<std::string>& untold() {
  // One set for the whole process, shared by the windows of every context, so opening a bag again
  // does not log the same rarity again.
  static std::unordered_set<std::string> told;
  return told;
}

// Declared ahead because open, a member outside the unnamed namespace, calls it before its
// definition.
void build(InventoryHost* activity, const std::string& bagId, const JSONObject& bag);

}  // namespace

std::vector<float> ReferenceLoot::pair(const droid::JSONArray& array) {
  return {static_cast<float>(array.optDouble(0)), static_cast<float>(array.optDouble(1))};
}

// Compares the rarity text exactly, accents and capitals included. A text that matches none of
// these falls back to the common art, so a new rarity still gets a pill.
std::string ReferenceLoot::rarityArt(ReferenceWindow* window, const std::string& rarity) {
  std::string variant = "common";
  if (rarity == "Raro") {
    variant = "rare";
  } else if (rarity == "\u00c9pico") {
    variant = "type";
  } else if (rarity == "Lend\u00e1rio" || rarity == "M\u00edtico" || rarity == "Divino") {
    variant = "tier";
  }
  return ReferenceWindow::o(window->arts, "pill").optString(variant);
}

// Lays the coins out from the right edge leftwards, so the amount stays right-aligned whatever its
// length. With a right edge of 200, a height of 20 and a text 10 wide, the number starts at 186,
// its icon of 16.4 at 163.6, and the next coin ends at 145.6.
void ReferenceLoot::coins(GameContext* activity, ReferenceWindow* window, int64_t amount,
                          const droid::JSONObject& style, float x, float y, float width,
                          float height) {
  const std::vector<long long> counts = TradePresentation::coins(amount);
  const droid::JSONObject currency = ReferenceWindow::o(window->arts, "currency");
  const float icon = 0.82f * height;
  float cursor = x + width;
  const std::string left = "left";
  // Runs from the last coin to the first because the cursor moves left; on screen the first coin
  // of the list then stands leftmost.
  for (int k = static_cast<int>(kCoins.size()) - 1; k >= 0; --k) {
    const bool copper = k == static_cast<int>(kCoins.size()) - 1;
    // Coins with a count of zero are skipped, except that an amount of 0 still shows one copper 0
    // instead of an empty space.
    if (counts[k] == 0 && !(copper && amount == 0)) continue;
    const std::string text = activity->i18n->integer(counts[k]);
    const float w = window->measure(text, style) + 4;
    window->label(text, style, cursor - w, y, w, height, nullptr, &left);
    cursor -= w + 6;
    // The icon is smaller than the line, so half of the height left over goes above it to centre
    // it on the text.
    window->art(currency.optString(kCoins[k]), cursor - icon, y + (height - icon) / 2, icon, icon);
    cursor -= icon + 18;
  }
}

// Rounds up, so 61 seconds read as 2 minutes, and a bag with 0 seconds or fewer left still reads
// as 1.
int64_t ReferenceLoot::minutes(const droid::JSONObject& bag) {
  const double seconds = bag.optDouble("expiresIn");
  const double up = std::ceil(seconds / 60);
  // A plain cast of a double beyond the range of int64_t is undefined in C++, so the value goes
  // through saturated before it is clamped.
  const int64_t whole = saturated<int64_t>(up);
  // Shown in whole minutes from one to a day's: a bag that lasts longer
  // reads as lasting a day.
  return std::clamp<int64_t>(whole, 1, sane::kDaySeconds / 60);
}

// Changes the text of the label already on screen, and build must have stored that label first. It
// does nothing when no window was built for the context or its label is gone.
void ReferenceLoot::expiry(InventoryHost* activity, const droid::JSONObject& bag) {
  CommandContext& context = activity->inventoryContext();
  const auto found = expiries.find(&context);
  if (found == expiries.end()) return;
  const std::shared_ptr<droid::TextView> label = found->second.label.lock();
  const int64_t now = minutes(bag);
  // Many updates fall within one minute: 125 and then 121 seconds left both read as 3, so the text
  // is set only when the number changes.
  if (!label || now == found->second.minutes) return;
  found->second.minutes = now;
  label->setText(context.t("loot.expiry", context.i18n->integer(now)));
}

// Serves the first opening and each page turn alike, building the whole window anew. A failure on
// the way is recorded and closes the dialog, and does not reach the caller.
void ReferenceLoot::open(InventoryHost* activity, const std::string& bagId,
                         const droid::JSONObject& bag) {
  CommandContext& context = activity->inventoryContext();
  try {
    build(activity, bagId, bag);
  } catch (const std::exception& e) {
    FailureLog::record(&context, "game", e);
    context.windows().closeDialog();
  }
}

namespace {

// What the rows of a page share.
struct LootRows {
  // Most members refer to locals of build, so a LootRows is valid only while the rows are being
  // drawn. A handler must copy what it needs out of it and never keep the struct or a reference to
  // it.
  InventoryHost* activity;
  CommandContext* context;
  const std::string& bagId;
  ReferenceWindow& w;
  const JSONObject& rows;
  const JSONObject& name;
  const std::vector<float>& checkOn;
  const std::vector<float>& checkOff;
  const std::shared_ptr<ReferenceLoot::Texts>& invalid;
  const std::function<void()>& refresh;
  const std::shared_ptr<NativeInventory>& inventory;
};

// The steps of build.
void shownEntries(InventoryHost* activity, CommandContext* context, const JSONObject& bag,
                  std::vector<JSONObject>& items, std::vector<JSONObject>& localized);
void keepInspected(InventoryHost* activity, const std::vector<JSONObject>& items);
void quickLoot(ReferenceWindow& w, CommandContext* context, const JSONObject& layout);
std::function<void()> collectButtons(InventoryHost* activity, CommandContext* context,
                                     const std::string& bagId,
                                     const std::shared_ptr<ReferenceWindow>& window,
                                     const JSONObject& layout,
                                     const std::shared_ptr<ReferenceLoot::Texts>& invalid);
void itemRow(const LootRows& page, const JSONObject& entry, const JSONObject& item, float ox,
             float oy, const std::shared_ptr<droid::View>& frameView, const std::vector<float>& ir);
void goldRow(const LootRows& page, int64_t gold, float ox, float oy, const std::vector<float>& ir);
void goldBlock(InventoryHost* activity, CommandContext* context, ReferenceWindow& w,
               const JSONObject& layout, int64_t gold, const std::function<void()>& refresh);
void detailsButton(InventoryHost* activity, CommandContext* context, ReferenceWindow& w,
                   const JSONObject& layout, const std::string& bagId,
                   const std::vector<JSONObject>& items);
void pagerButtons(InventoryHost* activity, CommandContext* context, ReferenceWindow& w,
                  const JSONObject& layout, const std::string& bagId, const JSONObject& bag,
                  const GameContext* key, int64_t page, int64_t last);

void build(InventoryHost* activity, const std::string& bagId, const JSONObject& bag) {
  CommandContext* context = &activity->inventoryContext();
  const std::shared_ptr<NativeInventory> inventory = NativeInventory::besideWindow(activity);
  const auto window = std::make_shared<ReferenceWindow>(context, "loot", inventory);
  ReferenceWindow& w = *window;
  const JSONObject L = w.spec;
  const bool portrait = w.portrait;
  const GameContext* key = context;
  // The set is made only when the context has none, so turning a page keeps the ids refused on the
  // page before.
  std::shared_ptr<ReferenceLoot::Texts>& slot = ReferenceLoot::invalid[key];
  if (!slot) slot = std::make_shared<ReferenceLoot::Texts>();
  // Copied out of the map, so this window and its handlers stay on one set even if reset replaces
  // the entry later.
  const std::shared_ptr<ReferenceLoot::Texts> invalid = slot;

  // Each entry as it came and as it is shown; an entry a row cannot show is
  // left out.
  std::vector<JSONObject> items;
  std::vector<JSONObject> localized;
  // Fills both lists in step: the same index is the same entry in each. The raw entry goes to the
  // details, the localized one to the row and the drag.
  shownEntries(activity, context, bag, items, localized);
  const int64_t gold = goldOf(bag);
  // Has to come before detailsButton, which picks the first entry when this leaves nothing
  // inspected.
  keepInspected(activity, items);

  // The page.
  const JSONObject rows = ReferenceWindow::o(L, "rows");
  const int perPage = intOf(rows, "perPage", 0);
  // A missing perPage reads as 0 and is refused here, since the page count below divides by it.
  if (perPage < 1) missing("perPage");
  // In portrait the gold takes a row of its own after the items and counts towards the pages; in
  // landscape it has a fixed block and does not.
  const int64_t count = static_cast<int64_t>(items.size()) + (gold > 0 && portrait ? 1 : 0);
  // Division rounded up: 9 rows at 4 a page give (9 + 3) / 4 = 3 pages, so last is 2. An empty bag
  // gives 0 pages, and last is then held at 0.
  const int64_t pageCount = (count + perPage - 1) / perPage;
  const int64_t last = pageCount < 1 ? 0 : pageCount - 1;
  const auto stored = ReferenceLoot::pages.find(key);
  int64_t page = stored == ReferenceLoot::pages.end() ? 0 : stored->second;
  // The bag may have shrunk since the page was stored: with page 2 stored and 4 rows left at 4 a
  // page, last is 0 and the first page shows. The result is written back so that the map agrees
  // with what is on screen.
  page = std::max<int64_t>(std::min(page, last), 0);
  ReferenceLoot::pages[key] = static_cast<int>(page);

  labelAt(w, context->t("loot.select"), ReferenceWindow::o(L, "subtitle"));

  quickLoot(w, context, L);

  // Made before the rows because each row's handlers take a copy of it.
  const std::function<void()> refresh =
      collectButtons(activity, context, bagId, window, L, invalid);

  // The rows.
  const std::vector<float> origin = pointOf(rows, "origin");
  const float step = number(rows, "step");
  const std::string rowArt = rows.optString("art");
  const JSONObject frame = ReferenceWindow::o(rows, "frame");
  const std::vector<float> frameRect = rectOf(frame, "rect");
  const std::vector<float> iconRect = rectOf(rows, "icon");
  const JSONObject name = ReferenceWindow::o(rows, "name");
  const JSONObject checkbox = ReferenceWindow::o(rows, "checkbox");
  const std::vector<float> checkOn = pointOf(checkbox, "on");
  const std::vector<float> checkOff = pointOf(checkbox, "off");
  // With 9 rows at 4 a page, page 1 covers indexes 4 to 7 and page 2 only index 8, where count
  // cuts the range short.
  const int64_t end = std::min(count, (page + 1) * perPage);
  const LootRows rowsOf{activity, context,  bagId,   w,       rows,     name,
                        checkOn,  checkOff, invalid, refresh, inventory};
  for (int64_t index = page * perPage, i = 0; index < end; ++index, ++i) {
    const float ox = origin[0];
    // Here i starts at 0 on every page while index runs on through the bag, so the first row of
    // any page sits at the origin: with y 100 and a step of 50, the third row is at 200.
    const float oy = origin[1] + static_cast<float>(i) * step;
    w.art(rowArt, ox, oy);
    const std::vector<float> fr = moved(frameRect, ox, oy);
    const auto frameView = w.art(frame.optString("art"), fr[0], fr[1], fr[2], fr[3]);
    const std::vector<float> ir = moved(iconRect, ox, oy);
    // The only index past the items is the gold's, and count allows it only in portrait with gold
    // in the bag.
    if (index < static_cast<int64_t>(items.size())) {
      itemRow(rowsOf, items[static_cast<size_t>(index)], localized[static_cast<size_t>(index)], ox,
              oy, frameView, ir);
    } else {
      goldRow(rowsOf, gold, ox, oy, ir);
    }
  }

  // Landscape draws the gold block even for a bag without gold, and only this layout has a details
  // button; in portrait a long press on an icon opens the details.
  if (!portrait) {
    goldBlock(activity, context, w, L, gold, refresh);
    detailsButton(activity, context, w, L, bagId, items);
  }

  // The time left.
  const JSONObject expiry = ReferenceWindow::o(L, "expiry");
  const int64_t minutes = ReferenceLoot::minutes(bag);
  const std::string left = context->t("loot.expiry", context->i18n->integer(minutes));
  // Both branches give the text view that holds the words, which is what expiry needs to replace
  // them later.
  const std::shared_ptr<droid::TextView> leftLabel =
      expiry.has("icon")
          ? w.group(expiry.optString("icon"), pointOf(expiry, "iconSize"), number(expiry, "gap"),
                    left, expiry, ReferenceWindow::rect(expiry))
          : labelAt(w, left, expiry);
  // The minutes stored are those just drawn, so the next expiry call leaves the label alone until
  // the number differs.
  ReferenceLoot::expiries[key] = {leftLabel, minutes};

  if (pageCount > 1) pagerButtons(activity, context, w, L, bagId, bag, key, page, last);

  // Choices carried over from another page or an earlier build must set the collect button before
  // the window shows; otherwise it would keep its initial state until the first tick.
  refresh();
  w.show("loot", context->t("loot.title"));
}

// Each entry as it came and as it is shown; an entry a row cannot show is
// left out.
void shownEntries(InventoryHost* activity, CommandContext* context, const JSONObject& bag,
                  std::vector<JSONObject>& items, std::vector<JSONObject>& localized) {
  const auto localize = [context](const JSONObject& row) { return context->ownedItem(row); };
  for (const JSONObject& entry : Json::list(Json::array(bag, "items"))) {
    // An entry refused by ItemRows::shown is added to neither list, which keeps their indexes
    // matched.
    if (const JSONObject item = ItemRows::shown(activity, entry, "Loot", localize)) {
      items.push_back(entry);
      localized.push_back(item);
    }
  }
}

// The entry the details show is the bag's as it is now: what was taken of
// it is no longer counted, and an entry taken whole is no longer shown.
void keepInspected(InventoryHost* activity, const std::vector<JSONObject>& items) {
  if (activity->lootInspected) {
    const std::string inspected = activity->lootInspected.optString("id");
    // Stays null when no entry has the inspected id, which marks that nothing is inspected any
    // more.
    JSONObject now(nullptr);
    for (const JSONObject& entry : items) {
      if (entry.optString("id") == inspected) {
        // Taken over even though the id is the same, because the quantity in the new entry may be
        // lower.
        now = entry;
        break;
      }
    }
    activity->lootInspected = now;
  }
}

// Quick loot.
void quickLoot(ReferenceWindow& w, CommandContext* context, const JSONObject& layout) {
  const JSONObject quick = ReferenceWindow::o(layout, "quick");
  const JSONObject quickBox = ReferenceWindow::o(quick, "checkbox");
  const auto quickCheck =
      w.newCheck(context->commands().quickLoot(), 0, 0, pointOf(quickBox, "on"),
                 pointOf(quickBox, "off"), "loot.quick", number(quickBox, "scale"));
  // The check owns its changed handler, so a strong pointer captured there would form a cycle and
  // the check would never be freed.
  const std::weak_ptr<ReferenceWindow::Check> quickWeak = quickCheck;
  quickCheck->changed = guarded(context, [context, quickWeak] {
    if (const auto check = quickWeak.lock()) context->commands().quickLoot(check->ticked);
  });
  const auto quickLabel = labelAt(w, context->t("loot.quick"), ReferenceWindow::o(quick, "label"));
  // Makes the words a target for the tap as well, not only the small box.
  quickLabel->setOnClickListener([quickWeak](droid::View*) {
    if (const auto check = quickWeak.lock()) check->toggle();
  });
}

// The collect buttons; answers the refresh of the collect-selected button.
std::function<void()> collectButtons(InventoryHost* activity, CommandContext* context,
                                     const std::string& bagId,
                                     const std::shared_ptr<ReferenceWindow>& window,
                                     const JSONObject& layout,
                                     const std::shared_ptr<ReferenceLoot::Texts>& invalid) {
  ReferenceWindow& w = *window;
  const JSONObject collect = ReferenceWindow::o(layout, "collect");
  const JSONObject all = ReferenceWindow::o(layout, "all");
  labelAt(w, context->t("loot.collectSelected"), ReferenceWindow::o(collect, "text"));
  labelAt(w, context->t("loot.collectAll"), ReferenceWindow::o(all, "text"));
  const std::vector<float> collectBox = boxOf(collect, "rect");
  // Both buttons call the same submit; the last argument tells the chosen entries (false) from the
  // whole bag (true).
  const auto collectHit =
      w.hit(collectBox, context->t("loot.collectSelected"),
            guarded(context, [activity, bagId] { NativeLoot::submit(activity, bagId, false); }));
  collectHit->setTag(droid::Obj(std::string("loot.collectSelected")));
  const auto allHit =
      w.hit(boxOf(all, "rect"), context->t("loot.collectAll"),
            guarded(context, [activity, bagId] { NativeLoot::submit(activity, bagId, true); }));
  allHit->setTag(droid::Obj(std::string("loot.collectAll")));

  // The refresh of the collect-selected button; its cover is made once.
  const std::weak_ptr<ReferenceWindow> weakWindow = window;
  const std::weak_ptr<droid::View> collectWeak = collectHit;
  // A shared slot around a weak pointer: every copy of refresh sees the cover that another copy
  // made, so they don't each lay a new one over the button.
  auto cover = std::make_shared<std::weak_ptr<droid::View>>();
  const std::function<void()> refresh = [activity, invalid, weakWindow, collectWeak, collectBox,
                                         cover] {
    const auto self = weakWindow.lock();
    const auto control = collectWeak.lock();
    if (!self || !control) return;
    // One refused quantity blocks the button even when other entries are chosen well; without any,
    // either the gold or one entry is enough.
    const bool enabled =
        invalid->empty() && (activity->lootGold || activity->lootSelected.size() > 0);
    if (enabled) {
      control->setEnabled(true);
      if (const auto shown = cover->lock()) shown->setVisibility(droid::View::GONE);
    } else {
      control->setEnabled(false);
      if (const auto shown = cover->lock()) {
        shown->setVisibility(droid::View::VISIBLE);
      } else {
        *cover = self->disabled(collectBox, control);
      }
    }
  };
  return refresh;
}

// The rarity pill; a rarity without a text shows as it is.
void rarityPill(ReferenceWindow& w, CommandContext* context, const JSONObject& rows,
                const JSONObject& item, float ox, float oy) {
  const JSONObject pill = ReferenceWindow::o(rows, "pill");
  // An entry without a rarity counts as Comum, the same name a common item carries.
  const std::string rarity = item.optString("rarity", "Comum");
  std::string pillText = rarity;
  if (context->i18n->has("item.rarity." + rarity)) {
    // The size is tested before the insert, so the set stops at 64 names however many odd ones
    // arrive; further ones are shown but not logged. The insert answers true only for a new name,
    // which limits each to one line.
    pillText = context->t("item.rarity." + rarity);
  } else if (untold().size() < 64 && untold().insert(rarity).second) {
    droid::Log::w("ReferenceLoot", "Unknown rarity: " + rarity);
  }
  // Left empty for every rarity but Raro, so the others pass no colour of their own to the pill.
  std::optional<int> colour;
  if (rarity == "Raro") {
    colour = ReferenceWindow::color(ReferenceWindow::o(pill, "text").optString("rareColor"));
  }
  NativeShop::pill(&w, ReferenceLoot::rarityArt(&w, rarity), pillText, pill, number(pill, "x") + ox,
                   number(pill, "y") + oy, number(pill, "h"), number(pill, "pad"), colour);
}

// The quantity field of a stack; none for an entry that does not stack.
std::shared_ptr<droid::EditText> quantityField(const LootRows& page, const JSONObject& item,
                                               const std::string& id, int quantity, float ox,
                                               float oy) {
  InventoryHost* activity = page.activity;
  CommandContext* context = page.context;
  ReferenceWindow& w = page.w;
  const JSONObject& rows = page.rows;
  // Stays null for an entry that does not stack, and choiceRules and dragFrom read that null as
  // "not stackable".
  std::shared_ptr<droid::EditText> field;
  if (item.optBoolean("stackable", false)) {
    const JSONObject spinner = ReferenceWindow::o(rows, "spinner");
    const std::vector<float> sr = moved(rectOf(spinner, "rect"), ox, oy);
    w.art(spinner.optString("art"), sr[0], sr[1], sr[2], sr[3]);
    const JSONObject value = ReferenceWindow::o(spinner, "value");
    const std::vector<float> vr = moved(rectOf(value, "rect"), ox, oy);
    // An entry chosen before shows its chosen quantity, any other the whole stack: of 20, a choice
    // of 5 shows 5 and no choice shows 20.
    const int shown = quantityOf(activity->lootSelected, id, quantity);
    field = w.input(std::to_string(shown), value, vr[0], vr[1], vr[2], vr[3], "");
    field->setInputType(2);
    field->setGravity(droid::Gravity::CENTER);
    field->setTag(droid::Obj("loot.quantity." + id));
    field->contentDescription = context->t("main.shop.quantity");
    const std::weak_ptr<droid::EditText> fieldWeak = field;
    // One pass per arrow; delta and direction decide the place, the sign and the tag, and each
    // handler keeps its own copy of delta.
    for (const int delta : {1, -1}) {
      const std::string direction = delta > 0 ? "up" : "down";
      const std::vector<float> hr = moved(rectOf(spinner, direction), ox, oy);
      const auto stepHit = w.hit(hr, delta > 0 ? std::string("+") : kMinus,
                                 guarded(context, [fieldWeak, delta, quantity] {
                                   const auto f = fieldWeak.lock();
                                   if (!f) return;
                                   // Text that is not a number counts as the full stack before the
                                   // step is applied: in a stack of 20, "abc" stepped down gives
                                   // 19.
                                   int64_t v = quantity;
                                   try {
                                     v = droid::jstr::parseInt(f->text.toString(), 10);
                                   } catch (const droid::NumberFormatException&) {
                                     v = quantity;
                                   }
                                   // Keeps the result between 1 and the stack: of 20, stepping up
                                   // from 20 stays at 20 and stepping down from 1 stays at 1. The
                                   // 64-bit sum cannot overflow even at the largest int.
                                   v = std::max<int64_t>(std::min<int64_t>(v + delta, quantity), 1);
                                   f->setText(std::to_string(v));
                                 }));
      stepHit->setTag(droid::Obj("loot." + direction + "." + id));
    }
  }
  return field;
}

// The choice rules.
void choiceRules(const LootRows& page, const std::shared_ptr<ReferenceWindow::Check>& check,
                 const std::shared_ptr<droid::EditText>& field, const JSONObject& entry,
                 const std::string& id, int quantity) {
  InventoryHost* activity = page.activity;
  CommandContext* context = page.context;
  const std::shared_ptr<ReferenceLoot::Texts>& invalid = page.invalid;
  const std::function<void()>& refresh = page.refresh;
  const std::weak_ptr<ReferenceWindow::Check> checkWeak = check;
  const std::weak_ptr<droid::EditText> fieldWeak = field;
  // Noted now because later an empty weak pointer could mean either that the entry never had a
  // field or that the field is gone.
  const bool stackable = static_cast<bool>(field);
  // Records the choice, or on a refused text marks the id invalid, drops any earlier choice and
  // shows the range on the field. It does not clear an old mark, so its callers erase the id
  // first.
  const auto choose = [context, activity, invalid, fieldWeak, id, quantity, refresh, stackable] {
    const auto f = fieldWeak.lock();
    try {
      // An entry that does not stack has no text to read and counts as one.
      const int chosen =
          stackable && f ? TradePresentation::quantity(f->text.toString(), quantity) : 1;
      activity->lootSelected.put(id, chosen);
    } catch (const droid::IllegalArgumentException&) {
      invalid->insert(id);
      remove(activity->lootSelected, id);
      if (f) {
        f->setError(context->t("main.shop.quantity_range", context->i18n->integer(1),
                               context->i18n->integer(quantity)));
      }
    }
  };
  check->changed = guarded(context, [activity, invalid, checkWeak, entry, id, choose, refresh] {
    activity->lootInspected = entry;
    // Erased in both cases: ticking judges the text afresh, and unticking takes a refused entry
    // out of the way so that it no longer blocks the collect button.
    invalid->erase(id);
    const auto c = checkWeak.lock();
    if (c && c->ticked) {
      choose();
    } else {
      remove(activity->lootSelected, id);
    }
    // Runs last because it reads both the refused ids and the choices changed above.
    refresh();
  });
  if (field) {
    const droid::Runnable typed = guarded(context, [invalid, checkWeak, id, choose, refresh] {
      const auto c = checkWeak.lock();
      // Typing in a row that is not ticked chooses nothing; its text is read when the box is
      // ticked.
      if (!c || !c->ticked) return;
      invalid->erase(id);
      choose();
      refresh();
    });
    context->rememberText(field.get(), [typed](const std::string&) { typed.run(); });
  }
}

// The icon's drag onto the inventory beside.
void dragFrom(const LootRows& page, const std::shared_ptr<droid::View>& iconHit,
              const std::shared_ptr<droid::EditText>& field, const JSONObject& entry,
              const JSONObject& item) {
  InventoryHost* activity = page.activity;
  CommandContext* context = page.context;
  const std::string& bagId = page.bagId;
  const std::shared_ptr<NativeInventory>& inventory = page.inventory;
  const std::weak_ptr<droid::EditText> fieldWeak = field;
  const bool stackable = static_cast<bool>(field);
  // Has its own catch instead of guarded: a failure to show the details is recorded, but the loot
  // window stays open.
  iconHit->setOnLongClickListener([activity, bagId, entry, context](droid::View* view) {
    try {
      NativeLoot::inspect(activity, bagId, entry, view);
    } catch (const std::exception& e) {
      FailureLog::record(context, "game", e);
    }
    // The long press is reported as handled, so letting go does not also count as a tap, which
    // would toggle the box.
    return true;
  });
  const std::weak_ptr<NativeInventory> inventoryWeak = inventory;
  NativeDrag::source(
      context, iconHit.get(), item, [] { return true; },
      [activity, bagId, item, fieldWeak, stackable, inventoryWeak, context](float x, float y) {
        const auto beside = inventoryWeak.lock();
        // The inventory may have closed while the item was being dragged; the drop then does
        // nothing.
        if (!beside) return;
        const auto f = fieldWeak.lock();
        // For a stack the field holds the amount to take, so once it is gone the drop is ignored.
        // An entry that does not stack goes on with a null field.
        if (stackable && !f) return;
        try {
          NativeLoot::collect(activity, bagId, item, f.get(), *beside, x, y);
        } catch (const std::exception& e) {
          FailureLog::record(context, "game", e);
        }
      });
}

// The row of an entry.
void itemRow(const LootRows& page, const JSONObject& entry, const JSONObject& item, float ox,
             float oy, const std::shared_ptr<droid::View>& frameView,
             const std::vector<float>& ir) {
  InventoryHost* activity = page.activity;
  CommandContext* context = page.context;
  ReferenceWindow& w = page.w;
  const JSONObject& name = page.name;
  const std::vector<float>& checkOn = page.checkOn;
  const std::vector<float>& checkOff = page.checkOff;
  // This id ties together the row's choice, its refused mark and its tags.
  const std::string id = item.optString("id");
  // A stack holds one or more; its stepper stays between one and that.
  const int quantity = std::max(intOf(item, "quantity", 1), 1);
  // The tick comes from the host's choices, so an entry chosen before a page turn is ticked again
  // on return.
  const auto check = w.newCheck(holds(activity->lootSelected, id), ox, oy, checkOn, checkOff,
                                "loot.item." + id, 1);
  const std::weak_ptr<ReferenceWindow::Check> checkWeak = check;
  w.markRarity(*frameView, item);
  w.icon(item, ir[0], ir[1], ir[2], ir[3]);
  // The same action as on the name below: a tap makes the entry the inspected one and then toggles
  // its box.
  const auto iconHit = w.hit(ir, plaintext::cut(item.optString("name"), plaintext::kNameUnits),
                             guarded(context, [activity, entry, checkWeak] {
                               activity->lootInspected = entry;
                               if (const auto c = checkWeak.lock()) c->toggle();
                             }));
  const std::vector<float> nr = moved(rectOf(name, "rect"), ox, oy);
  const auto nameLabel = w.label(plaintext::cut(item.optString("name"), plaintext::kNameUnits),
                                 name, nr[0], nr[1], nr[2], nr[3]);
  nameLabel->setOnClickListener([activity, entry, checkWeak](droid::View*) {
    activity->lootInspected = entry;
    if (const auto c = checkWeak.lock()) c->toggle();
  });
  rarityPill(w, context, page.rows, item, ox, oy);
  // The field must come before the two calls after it, which both take it and treat a null one as
  // a single item.
  const std::shared_ptr<droid::EditText> field = quantityField(page, item, id, quantity, ox, oy);
  choiceRules(page, check, field, entry, id, quantity);
  dragFrom(page, iconHit, field, entry, item);
}

// The gold row.
void goldRow(const LootRows& page, int64_t gold, float ox, float oy, const std::vector<float>& ir) {
  InventoryHost* activity = page.activity;
  CommandContext* context = page.context;
  ReferenceWindow& w = page.w;
  const JSONObject& rows = page.rows;
  const JSONObject& name = page.name;
  const std::vector<float>& checkOn = page.checkOn;
  const std::vector<float>& checkOff = page.checkOff;
  const std::function<void()>& refresh = page.refresh;
  // Reads and writes the same lootGold flag as the landscape block, so the choice survives a
  // change of layout.
  const auto goldCheck = w.newCheck(activity->lootGold, ox, oy, checkOn, checkOff, "loot.gold", 1);
  const std::weak_ptr<ReferenceWindow::Check> goldWeak = goldCheck;
  goldCheck->changed = guarded(context, [activity, goldWeak, refresh] {
    if (const auto c = goldWeak.lock()) activity->lootGold = c->ticked;
    refresh();
  });
  const std::vector<long long> counts = TradePresentation::coins(gold);
  const JSONObject currency = ReferenceWindow::o(w.arts, "currency");
  // The icon is the first coin in the list with a count above zero: counts of 0, 3, 0 and 7 show
  // the gold coin. The row is drawn only for a positive amount.
  for (size_t k = 0; k < counts.size(); ++k) {
    if (counts[k] <= 0) continue;
    w.art(currency.optString(kCoins[k]), ir[0], ir[1], ir[2], ir[3])
        ->setTag(droid::Obj("loot.coin." + kCoins[k]));
    break;
  }
  const std::vector<float> nr = moved(rectOf(name, "rect"), ox, oy);
  w.label(context->t("loot.gold"), name, nr[0], nr[1], nr[2], nr[3]);
  const JSONObject money = ReferenceWindow::o(rows, "money");
  const std::vector<float> mr = moved(rectOf(money, "rect"), ox, oy);
  ReferenceLoot::coins(context, &w, gold, money, mr[0], mr[1], mr[2], mr[3]);
  w.hit(ir, context->t("loot.gold"), droid::Runnable([goldWeak] {
          if (const auto c = goldWeak.lock()) c->toggle();
        }));
}

// The gold block.
void goldBlock(InventoryHost* activity, CommandContext* context, ReferenceWindow& w,
               const JSONObject& layout, int64_t gold, const std::function<void()>& refresh) {
  const JSONObject goldBlock = ReferenceWindow::o(layout, "gold");
  const JSONObject goldBox = ReferenceWindow::o(goldBlock, "checkbox");
  const auto goldCheck = w.newCheck(activity->lootGold, 0, 0, pointOf(goldBox, "on"),
                                    pointOf(goldBox, "off"), "loot.gold", 1);
  const std::weak_ptr<ReferenceWindow::Check> goldWeak = goldCheck;
  goldCheck->changed = guarded(context, [activity, goldWeak, refresh] {
    if (const auto c = goldWeak.lock()) activity->lootGold = c->ticked;
    refresh();
  });
  const auto goldLabel =
      labelAt(w, context->t("loot.gold"), ReferenceWindow::o(goldBlock, "label"));
  goldLabel->setOnClickListener([goldWeak](droid::View*) {
    if (const auto c = goldWeak.lock()) c->toggle();
  });
  const std::vector<long long> counts = TradePresentation::coins(gold);
  const JSONObject currency = ReferenceWindow::o(w.arts, "currency");
  const JSONArray slots = ReferenceWindow::list(goldBlock, "coins");
  // Counts the slots used, not the coins passed, so the coins shown fill the slots from the first
  // without gaps: counts of 0, 3, 0 and 7 put gold in slot 0 and copper in slot 1.
  int s = 0;
  for (size_t k = 0; k < counts.size(); ++k) {
    const bool copper = k + 1 == counts.size();
    if (counts[k] == 0 && !(copper && gold == 0)) continue;
    const JSONObject coinSlot = slots.optJSONObject(s++);
    // A layout with fewer slots than coins to show ends the build instead of leaving out part of
    // the amount.
    if (!coinSlot) missing("coins");
    const std::vector<float> cr = rectOf(coinSlot, "rect");
    w.art(currency.optString(kCoins[k]), cr[0], cr[1], cr[2], cr[3])
        ->setTag(droid::Obj("loot.coin." + kCoins[k]));
    const JSONObject text = ReferenceWindow::o(coinSlot, "text");
    const std::vector<float> tr = rectOf(text, "rect");
    w.label(context->i18n->integer(counts[k]), text, tr[0], tr[1], tr[2], tr[3]);
  }
}

// The details button.
void detailsButton(InventoryHost* activity, CommandContext* context, ReferenceWindow& w,
                   const JSONObject& layout, const std::string& bagId,
                   const std::vector<JSONObject>& items) {
  const JSONObject details = ReferenceWindow::o(layout, "details");
  labelAt(w, context->t("main.shop.details"), ReferenceWindow::o(details, "text"));
  // Gives the button something to open before any row was tapped; an entry already inspected is
  // kept.
  if (!activity->lootInspected && !items.empty()) activity->lootInspected = items.front();
  const std::vector<float> detailsBox = boxOf(details, "rect");
  // Made with an empty action because the real one needs the view itself, which exists only after
  // this call.
  const auto detailsHit = w.hit(detailsBox, context->t("main.shop.details"), droid::Runnable());
  const std::weak_ptr<droid::View> detailsWeak = detailsHit;
  detailsHit->setOnClickListener([activity, bagId, detailsWeak, context](droid::View*) {
    const auto view = detailsWeak.lock();
    // The inspected entry is read at the tap, not at build time, so the button opens whichever row
    // was touched last.
    if (!view || !activity->lootInspected) return;
    try {
      NativeLoot::inspect(activity, bagId, activity->lootInspected, view.get());
    } catch (const std::exception& e) {
      FailureLog::record(context, "game", e);
    }
  });
  detailsHit->setTag(droid::Obj(std::string("loot.details")));
  // An empty bag keeps the button in its place but covered as disabled.
  if (items.empty()) w.disabled(detailsBox, detailsHit);
}

// The pager.
void pagerButtons(InventoryHost* activity, CommandContext* context, ReferenceWindow& w,
                  const JSONObject& layout, const std::string& bagId, const JSONObject& bag,
                  const GameContext* key, int64_t page, int64_t last) {
  const JSONObject pager = ReferenceWindow::o(layout, "pager");
  const std::vector<float> prev = boxOf(pager, "prev");
  const std::vector<float> next = boxOf(pager, "next");
  const GameContext* owner = key;
  w.art("pager-prev", prev[0], prev[1], prev[2], prev[3]);
  // The handler keeps its own copies of the bag and page, stores the new page and opens the window
  // again; build brings the number back into range.
  const auto prevHit = w.hit(prev, context->t("main.shop.previous"),
                             droid::Runnable([activity, bagId, bag, page, owner] {
                               ReferenceLoot::pages[owner] = static_cast<int>(page - 1);
                               ReferenceLoot::open(activity, bagId, bag);
                             }));
  // Both arrows are drawn on every page and covered at the ends: with last at 2, page 0 disables
  // this one and page 2 the next.
  if (page <= 0) w.disabled(prev, prevHit);
  w.art("pager-next", next[0], next[1], next[2], next[3]);
  const auto nextHit = w.hit(next, context->t("main.shop.next"),
                             droid::Runnable([activity, bagId, bag, page, owner] {
                               ReferenceLoot::pages[owner] = static_cast<int>(page + 1);
                               ReferenceLoot::open(activity, bagId, bag);
                             }));
  if (page >= last) w.disabled(next, nextHit);
}

}  // namespace

}  // namespace orvek
