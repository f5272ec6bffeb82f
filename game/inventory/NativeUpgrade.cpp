// The upgrade mode of the inventory: its start and end, the marks on the
// cells, the quote of one item and its panel, and the "upgrade" action.
#include "game/inventory/NativeUpgrade.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/inventory/InventoryHost.h"
#include "game/inventory/NativeInventory.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/ui/CartoonPalette.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {

namespace {

using droid::LayoutParams;
constexpr int CROSSHAIR = 1007;
// The sign before the title and the start bar's text.
const char* const kSign = "\u2316  ";

using Linear = droid::LinearLayout::LayoutParams;
using Framed = droid::FrameLayout::LayoutParams;

std::shared_ptr<Linear> linear(int width, int height, float weight = 0) {
  return std::make_shared<Linear>(width, height, weight);
}

}  // namespace

// The inventory is held as a plain pointer and must outlive this object, as nearly all methods
// here reach the window's state through it.
NativeUpgrade::NativeUpgrade(NativeInventory* inventory)
    : inventory(inventory), activity(inventory->context) {}

void NativeUpgrade::start(const std::string& runeId) {
  // A new start is refused until the reply to an earlier upgrade has cleared pending, so two
  // attempts never overlap.
  if (pending || active() || runeId.empty()) return;
  rune = runeId;
  InventoryHost* host = inventory->activity;
  // The tab and page are saved before the switch below changes them; cancel needs the old values
  // to go back.
  tab = host->inventoryTab;
  scroll = host->inventoryPage;
  if (tab != "all" && tab != "equipment") {
    host->inventoryTab = "equipment";
    host->inventoryPage = 0;
  }
  inventory->render();
}

void NativeUpgrade::cancel() {
  if (!active()) return;
  // The rune is cleared before the render at the end, so that the window is drawn again without
  // the mode.
  rune.clear();
  if (panel) {
    if (droid::ViewGroup* parent = panel->getParent()) parent->removeView(panel.get());
    // Cancel may run from the panel's own button: the panel goes on a later
    // looper turn.
    activity->handler.post(droid::Runnable([old = std::move(panel)] { (void)old; }));
    panel.reset();
  }
  InventoryHost* host = inventory->activity;
  // The saved page is restored only together with the saved tab. A player who started on "all" and
  // paged on within it stays on the present page, while one who ended on another tab returns to
  // "all" at the page saved by start.
  if (host->inventoryTab != tab) {
    host->inventoryTab = tab;
    host->inventoryPage = scroll;
  }
  inventory->render();
}

// Lets go of the panel without removing it from a parent or touching the rune. The mode goes on,
// and select can open a new panel because the member is empty again.
void NativeUpgrade::rebuilt() { panel.reset(); }

// Checks whether the rune fits the item and works out level, chance and cost. Every refusal
// returns before valid is set, so callers need to test only that field.
NativeUpgrade::Quote NativeUpgrade::quote(const droid::JSONObject& item) {
  Quote q;
  if (!item) return q;
  const std::string slot = item.optString("slot");
  if (slot.empty() || slot == "bag") return q;
  const droid::JSONObject catalog = activity->state().catalog;
  // The rune is an owned item's id; the catalog lists upgrade runes by base id, so the item is
  // looked up first.
  const std::string base = activity->commands().item(rune).optString("baseId");
  const droid::JSONObject definition = Json::find(Json::array(catalog, "upgradeRunes"), base);
  // Clamping keeps the later cast to 32 bits in range. Any negative level becomes -1, which finds
  // no chance below and is refused.
  const long long level = std::clamp<long long>(item.optLong("enhancement", 0), -1, 1 << 30);
  const droid::JSONArray chances = Json::array(Json::object(catalog, "upgrade"), "chances");
  // The table is indexed by the item's present level. With 10 entries, levels 0 to 9 have a
  // chance; level 10 gets -1 and fails the range check further down.
  const long long chance =
      level >= 0 && level < chances.length() ? chances.optLong(static_cast<int>(level), -1) : -1;
  const long long application = definition ? definition.optLong("application", 0) : 0;
  if (!definition || !definition.has("minimum")) return q;
  // Both bounds are inclusive, and a missing maximum reads as 0.
  if (level < definition.optLong("minimum", 0) || level > definition.optLong("maximum", 0)) {
    return q;
  }
  // The rune's own price must be positive even for a player with free upgrades, because this test
  // runs before the cost is set to 0.
  if (chance < 1 || chance > 100 || application <= 0) return q;
  q.level = static_cast<int32_t>(level);
  q.chance = static_cast<int32_t>(chance);
  q.cost = activity->state().player().optBoolean("freeUpgrade", false)
               ? 0
               : static_cast<int32_t>(std::min<long long>(application, 1 << 30));
  q.valid = true;
  return q;
}

std::shared_ptr<droid::GradientDrawable> NativeUpgrade::frame(int32_t fill, int32_t stroke,
                                                              int32_t radius) {
  auto drawable = std::make_shared<droid::GradientDrawable>();
  drawable->setColor(fill);
  drawable->setCornerRadius(static_cast<float>(inventory->u(static_cast<float>(radius))));
  // The outline is at least one pixel wide, even where the scaled unit rounds down to 0.
  drawable->setStroke(std::max(1, inventory->u(1)), stroke);
  return drawable;
}

void NativeUpgrade::mark(droid::View* cell, const droid::JSONObject& item) {
  if (!active() || !cell) return;
  // In the mode each marked cell gets the pointer, empty cells too; the outline is only for items
  // that the rune can be used on.
  cell->pointerIcon = std::make_shared<int>(CROSSHAIR);
  // A fill of 0 is fully transparent, so the item stays visible inside the gold outline.
  if (item && quote(item).valid) cell->setForeground(frame(0, inventory->skin->palette.gold, 5));
}

// Returns false only outside the mode. Inside it a tap returns true even when the item is refused
// or a panel is already open.
bool NativeUpgrade::select(const droid::JSONObject& item, droid::View* cell) {
  if (!active()) return false;
  // One panel at a time: further taps change nothing until this one is cancelled, confirmed or
  // dropped by a rebuild.
  if (panel) return true;
  const Quote q = quote(item);
  if (!q.valid) {
    activity->notices().toast(inventory->t("upgrade.incompatible"), true);
    return true;
  }
  const CartoonPalette& palette = inventory->skin->palette;
  if (cell) cell->setForeground(frame(CartoonPalette::alpha(palette.gold, 0.25f), palette.ink, 5));
  // The member has to be set before panelPlace is called, since that method measures it.
  panel = quotePanel(item, q);
  // The width is 240 units, or less in a narrow window: at one pixel per unit and a window width
  // of 200 it is 200 - 16 = 184.
  inventory->holder->addView(
      panel, panelPlace(std::min(inventory->u(240), inventory->width - inventory->u(16))));
  return true;
}

// Places the panel in the middle of the holder, pushed down as far as needed to clear the start
// bar. Falls back to plain centring when the bar's position can't be worked out.
std::shared_ptr<droid::FrameLayout::LayoutParams> NativeUpgrade::panelPlace(int width) {
  auto params = std::make_shared<Framed>(width, LayoutParams::WRAP_CONTENT, droid::Gravity::CENTER);
  const std::shared_ptr<droid::View> shown = bar.lock();
  droid::View* holder = inventory->holder.get();
  // Before the window's first layout there is no bar to keep clear of.
  if (!shown || shown->getHeight() <= 0 || holder->getHeight() <= 0) return params;
  int below = shown->getHeight();
  // Adds up the tops from the bar to the holder, which turns the bar's height into its bottom edge
  // in the holder's coordinates. A bar 40 high at top 10, in a parent at top 30, ends at 80.
  // Running out of parents first means the bar is not inside this holder.
  for (droid::View* view = shown.get(); view != holder; view = view->getParent()) {
    if (!view) return params;
    below += view->getTop();
  }
  const int room = holder->getHeight() - holder->getPaddingTop() - holder->getPaddingBottom();
  // The top margin counts from inside the holder's padding, so the padding is taken off here.
  below -= holder->getPaddingTop();
  // The panel has not been laid out yet, so it is measured here to learn its height.
  panel->measure(droid::MeasureSpec::makeMeasureSpec(width, droid::MeasureSpec::EXACTLY),
                 droid::MeasureSpec::makeMeasureSpec(room, droid::MeasureSpec::AT_MOST));
  const int height = panel->getMeasuredHeight();
  // With top gravity the margin below sets the position. For a room of 600, a panel of 200 and a
  // bar ending at 250, with 4 pixels of gap, the centred 200 gives way to 254. In a room of 300
  // the limit is 300 - 200 = 100, and the panel covers part of the bar.
  params->gravity = droid::Gravity::TOP | droid::Gravity::CENTER_HORIZONTAL;
  // Where the window is too short for both, the panel stays whole.
  params->topMargin =
      std::max(0, std::min(std::max((room - height) / 2, below + inventory->u(4)), room - height));
  return params;
}

std::shared_ptr<droid::View> NativeUpgrade::quotePanel(const droid::JSONObject& item,
                                                       const Quote& q) {
  NativeInventory& inv = *inventory;
  const CartoonPalette& palette = inv.skin->palette;
  std::shared_ptr<droid::LinearLayout> box = activity->col();
  box->setPadding(inv.u(11), inv.u(9), inv.u(11), inv.u(9));
  box->setBackground(inv.skin->group());
  box->setElevation(static_cast<float>(inv.u(9)));
  // A clickable box takes the taps that miss its buttons, so they don't reach the cells
  // underneath.
  box->setClickable(true);
  box->setTag(droid::Obj(std::string("upgrade.panel")));

  box->addView(inv.label(kSign + plaintext::cut(item.optString("name"), plaintext::kNameUnits), 13,
                         palette.ink, true),
               linear(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  const I18n& i18n = *activity->i18n;
  std::shared_ptr<droid::TextView> cost =
      inv.label(inv.t("upgrade.cost", {droid::Obj(static_cast<long long>(q.level)),
                                       droid::Obj(static_cast<long long>(q.level) + 1),
                                       droid::Obj(i18n.integer(q.cost))}),
                12, palette.label, false);
  cost->setTag(droid::Obj(std::string("upgrade.cost")));
  box->addView(cost, linear(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  // The three figures are the chance, its remainder to 100, and the level below the present one
  // but not below 0. A chance of 70 at level 3 gives 70, 30 and 2; at level 0 the last figure
  // stays 0.
  std::shared_ptr<droid::TextView> odds =
      inv.label(inv.t("upgrade.odds",
                      {droid::Obj(static_cast<long long>(q.chance)), droid::Obj(100LL - q.chance),
                       droid::Obj(static_cast<long long>(std::max(q.level - 1, 0)))}),
                12, palette.ink, false);
  odds->setTag(droid::Obj(std::string("upgrade.odds")));
  box->addView(odds, linear(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  // A free upgrade has a cost of 0 and leaves this line out.
  if (q.cost > 0) {
    std::shared_ptr<droid::TextView> consumed =
        inv.label(inv.t("upgrade.consumed"), 11, palette.help, false);
    consumed->setTag(droid::Obj(std::string("upgrade.consumed")));
    box->addView(consumed, linear(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  }

  const bool tall = inv.portraitLayout;
  std::shared_ptr<droid::LinearLayout> buttons = tall ? activity->col() : activity->row();
  if (!tall) buttons->setGravity(droid::Gravity::RIGHT);
  {
    auto params = linear(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
    params->topMargin = inv.u(6);
    box->addView(buttons, params);
  }
  NativeUpgrade* self = this;
  // The buttons' callbacks reach this object through a plain pointer and use it only after locking
  // the inventory. The lock also keeps the inventory alive while the callback runs.
  const std::weak_ptr<NativeInventory> weak = inv.weak_from_this();
  const std::string id = item.optString("id");
  std::shared_ptr<droid::TextView> cancelButton =
      inv.button(inv.t("upgrade.cancel"), droid::Runnable([weak, self] {
                   if (const auto alive = weak.lock()) self->cancel();
                 }),
                 false);
  cancelButton->setTag(droid::Obj(std::string("upgrade.panel.cancel")));
  // The callback holds copies of the item id and the quote, so confirming sends the level the
  // panel showed, even if the state has changed since.
  std::shared_ptr<droid::TextView> confirm =
      inv.button(inv.t("upgrade.confirm"), droid::Runnable([weak, self, id, q] {
                   if (const auto alive = weak.lock()) self->apply(id, q);
                 }),
                 true);
  confirm->setTag(droid::Obj(std::string("upgrade.confirm")));
  for (const auto& view : {cancelButton, confirm}) {
    view->setPadding(inv.u(8), 0, inv.u(8), 0);
    auto params = linear(tall ? LayoutParams::MATCH_PARENT : LayoutParams::WRAP_CONTENT, inv.u(33));
    if (tall) {
      params->topMargin = inv.u(5);
    } else {
      params->leftMargin = inv.u(5);
    }
    buttons->addView(view, params);
  }
  return box;
}

std::shared_ptr<droid::View> NativeUpgrade::startBar() {
  NativeInventory& inv = *inventory;
  const bool tall = inv.portraitLayout;
  std::shared_ptr<droid::LinearLayout> bar = tall ? activity->col() : activity->row();
  if (!tall) bar->setGravity(droid::Gravity::CENTER_VERTICAL);
  bar->setTag(droid::Obj(std::string("upgrade.bar")));
  // The member is a weak reference that panelPlace uses to find the bar; the local variable has
  // the same name, hence the explicit this.
  this->bar = bar;
  std::shared_ptr<droid::TextView> text =
      inv.label(kSign + inv.t("upgrade.select"), 12, inv.skin->palette.ink, true);
  // In the row layout the text has width 0 and weight 1, so it takes the space left by the cancel
  // button.
  bar->addView(text, tall ? linear(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT)
                          : linear(0, LayoutParams::WRAP_CONTENT, 1));
  NativeUpgrade* self = this;
  const std::weak_ptr<NativeInventory> weak = inv.weak_from_this();
  std::shared_ptr<droid::TextView> cancelButton =
      inv.button(inv.t("upgrade.cancel"), droid::Runnable([weak, self] {
                   if (const auto alive = weak.lock()) self->cancel();
                 }),
                 false);
  cancelButton->setTag(droid::Obj(std::string("upgrade.cancel")));
  auto params = linear(tall ? LayoutParams::MATCH_PARENT : LayoutParams::WRAP_CONTENT, inv.u(30));
  if (tall) params->topMargin = inv.u(4);
  bar->addView(cancelButton, params);
  return bar;
}

void NativeUpgrade::apply(const std::string& itemId, const Quote& q) {
  if (rune.empty() || pending) return;
  // cancel clears the rune, so its id is copied first for the command.
  const std::string kept = rune;
  // Set before the mode ends, so that start stays blocked until the reply.
  pending = true;
  // The item id and quote may belong to the confirm button's callback. They stay valid past this
  // call because cancel releases the panel only on a later looper turn.
  cancel();
  // The reply callbacks own a share of the inventory, so it and the plain self pointer are still
  // usable if the window closes in the meantime.
  const std::shared_ptr<NativeInventory> held = inventory->shared_from_this();
  NativeUpgrade* self = this;
  const droid::Runnable done([held, self] { self->pending = false; });
  CommandContext* context = activity;
  const int32_t before = q.level;
  // Pending is cleared before the refresh, so the window is drawn with the attempt already over.
  const droid::Runnable ok([held, done, context, itemId, before] {
    done.run();
    held->refresh();
    // The state this reply came with holds the item's new level: the
    // player is told how the attempt went.
    const droid::JSONObject upgraded = context->commands().item(itemId);
    const long long level = std::max(0LL, upgraded.optLong("enhancement", 0));
    // Only a level above the quoted one counts as success: from 3, a result of 4 is a success,
    // while 3 or 2 is a failure.
    const bool raised = level > before;
    context->notices().toast(
        context->t(raised ? "upgrade.succeeded" : "upgrade.failed",
                   plaintext::cut(upgraded.optString("name"), plaintext::kNameUnits),
                   context->i18n->integer(level)),
        !raised);
  });
  const int sent = activity->commands().actionAfter(
      "upgrade",
      Json::obj("runeId", kept, "itemId", itemId, "level", static_cast<long long>(q.level)), ok,
      done);
  // With a result of 0 the flag is cleared here, so that it can't stay set and block later
  // upgrades. Running done more than once does no harm, as it only sets the flag to false.
  if (sent == 0) done.run();
}

}  // namespace orvek
