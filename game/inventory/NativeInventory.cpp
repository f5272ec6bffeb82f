// The inventory window: its modes, fitting, the header widgets, opening
// and closing the stand-alone window, the beside modes, sync and the
// frame-time trace. The bag grid and the equipment panel are in their own
// files.
#include "game/inventory/NativeInventory.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

#include "droid/content/context.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/paint.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/diag/Diagnostics.h"
#include "game/diag/FailureLog.h"
#include "game/hud/NativeHud.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/inventory/InventoryHost.h"
#include "game/inventory/NativeUpgrade.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/items/Backpack.h"
#include "game/items/InventoryLayout.h"
#include "game/login/AccountStatus.h"
#include "game/session/GameState.h"
#include "game/session/NativeHudGeometry.h"
#include "game/session/WindowShell.h"
#include "game/trade/MoneyView.h"
#include "game/ui/CartoonPalette.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/Immersive.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/ui/TextGround.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

using droid::KeyEvent;

using droid::LayoutParams;
// Resource id for the window background that open() sets in place of the dialog's own.
constexpr int TRANSPARENT_BACKGROUND = 0x0106000D;

using Linear = droid::LinearLayout::LayoutParams;
using Framed = droid::FrameLayout::LayoutParams;

// Weight defaults to 0, so the given size holds; a size of 0 with weight 1 makes the child take
// the room its siblings leave, as the titles in heading() and bagTitle() do.
std::shared_ptr<Linear> linear(int width, int height, float weight = 0) {
  return std::make_shared<Linear>(width, height, weight);
}

}  // namespace

// --- Views of the window ------------------------------------------------------------

NativeInventory::Holder::Holder(droid::Context* context, NativeInventory* inventory)
    : droid::FrameLayout(context), inventory(inventory) {}

// Runs the action first and tests the attachment afterwards, so an action that closes the window
// or takes the holder out of it does not set off a rebuild of views nobody sees. An empty action
// is allowed and leaves just the rebuild.
void NativeInventory::Holder::refit(droid::Runnable action) {
  if (action) action.run();
  if (isAttachedToWindow()) inventory->render();
}

NativeInventory::Square::Square(droid::Context* context, NativeInventory* inventory)
    : droid::FrameLayout(context), inventory(inventory) {}

// The cell takes its full offered width; its height follows the width unless the parent demands an
// exact one, which is what makes it square in a parent that leaves the height open.
void NativeInventory::Square::onMeasure(int widthSpec, int heightSpec) {
  const int w = droid::MeasureSpec::getSize(widthSpec);
  const int h = droid::MeasureSpec::getMode(heightSpec) == droid::MeasureSpec::EXACTLY
                    ? droid::MeasureSpec::getSize(heightSpec)
                    : w;
  if (icon && icon->getLayoutParams()) {
    // The icon fills the room inside the padding but never exceeds 36 units, and stays at least 1
    // pixel when the padding eats the cell. In a 60 by 60 cell with 4 pixels of padding on each
    // side and u(36) = 72, the side is min(52, 52, 72) = 52. The parameters are written before the
    // base class measures, because that call sizes the children from them.
    const int side =
        std::max(1, std::min({w - getPaddingLeft() - getPaddingRight(),
                              h - getPaddingTop() - getPaddingBottom(), inventory->u(36)}));
    icon->getLayoutParams()->width = side;
    icon->getLayoutParams()->height = side;
  }
  droid::FrameLayout::onMeasure(
      droid::MeasureSpec::makeMeasureSpec(w, droid::MeasureSpec::EXACTLY),
      droid::MeasureSpec::makeMeasureSpec(h, droid::MeasureSpec::EXACTLY));
}

// --- Construction and opening -------------------------------------------------------

NativeInventory::NativeInventory(InventoryHost* host, bool besideWindow)
    : activity(host), context(&host->inventoryContext()), beside(besideWindow) {
  const auto [W, H] = context->contentSize();
  // The band stays 0 in landscape and beside another window; it is worked out just for a
  // stand-alone window on an upright screen, which open() anchors to the bottom edge.
  int band = 0;
  if (W < H && !beside) {
    // The hotbar's band: from the HUD that is built, else from the geometry
    // a HUD of this screen would have.
    const float density = context->getResources().getDisplayMetrics().density;
    if (NativeHud* hud = activity->inventoryHud()) {
      const NativeHudGeometry& g = hud->geometry;
      band = InventoryLayout::hotbarBand(g.height, g.hotbar.y, g.unit);
    } else if (W > 0 && H > 0) {
      const NativeHudGeometry g(W, H, density);
      band = InventoryLayout::hotbarBand(g.height, g.hotbar.y, g.unit);
    }
  }
  const InventoryLayout::Frame frame = InventoryLayout::frame(
      W, H, beside, [this](float x) { return context->hu(x); }, band);
  portrait = frame.portrait;
  portraitLayout = frame.portraitLayout;
  baseWidth = frame.baseWidth;
  maxHeight = frame.maxHeight;
  hotbarBand = frame.hotbarBand;
  // Beside another window there is no dialog and the pointer stays null, so code shared by both
  // modes has to test beside or dialog before using it.
  if (!beside) dialog = std::make_shared<droid::Dialog>(context, 0);
  upgrade = std::make_shared<NativeUpgrade>(this);
  holder = std::make_shared<Holder>(context, this);
  holder->setClipChildren(false);
  holder->setClipToPadding(false);
}

NativeInventory::~NativeInventory() = default;

// Resets the view state kept on the activity before opening: first page of the "all" tab, with an
// empty openBag. The static open() below leaves that state alone, so a window opened through it
// shows the tab, page and bag that were last chosen.
void NativeInventory::inventory(InventoryHost* activity) {
  activity->sound("open_backpack");
  activity->inventoryTab = "all";
  activity->inventoryPage = 0;
  activity->openBag.clear();
  open(activity);
}

// The temporary pointer is enough: the member open() stores shared_from_this() in the activity,
// and that reference keeps the window alive after this call. If opening fails, that reference is
// dropped again and the object dies here.
void NativeInventory::open(InventoryHost* activity) {
  std::make_shared<NativeInventory>(activity, false)->open();
}

// Fitted before it is returned, since room() and host() calculate with width and height, which
// fit() sets. A failed fit throws out of here; nothing has been registered with the window shell
// by then, so there is nothing to undo.
std::shared_ptr<NativeInventory> NativeInventory::besideWindow(InventoryHost* activity) {
  auto inventory = std::make_shared<NativeInventory>(activity, true);
  inventory->fit();
  return inventory;
}

std::shared_ptr<NativeInventory> NativeInventory::besideDepot(InventoryHost* activity) {
  auto inventory = std::make_shared<NativeInventory>(activity, true);
  if (!inventory->portrait && inventory->baseWidth > 0) {
    const float W = static_cast<float>(inventory->context->contentSize().first);
    // Limits the bag to three tenths of the screen width and never enlarges it. On a 2000 pixel
    // wide screen with a baseWidth of 800, the scale is 600 / 800 = 0.75 and widest becomes 600.
    // The guard on baseWidth above keeps this from dividing by zero.
    inventory->baseScale = std::min(0.3f * W / static_cast<float>(inventory->baseWidth), 1.0f);
    // Its share of the width holds: a lifted bag takes fewer columns.
    inventory->widest = static_cast<int32_t>(
        std::floor(static_cast<float>(inventory->baseWidth) * inventory->baseScale + 0.5f));
  }
  inventory->fit();
  return inventory;
}

// Opens the stand-alone window and needs the dialog, so it must not be called on an instance made
// for the beside modes. The instance must already be owned by a shared pointer, because
// shared_from_this() and weak_from_this() are used here and in the build.
void NativeInventory::open() {
  WindowShell& windows = context->windows();
  context->stopMoving();
  // The earlier dialog is closed before this one is entered in the shell; the other way round,
  // closeDialog() would meet the new dialog in openDialog.
  windows.closeDialog();
  windows.openDialog = dialog;
  windows.windowKey = "inventory";
  activity->inventoryWindow = shared_from_this();
  try {
    fit();
  } catch (...) {
    // Nothing was shown: the activity lets go of the window at once.
    activity->inventoryWindow.reset();
    // The shell is cleared only while it still names this dialog, so that an entry belonging to
    // another window is left alone.
    if (windows.openDialog == dialog) {
      windows.openDialog.reset();
      windows.windowKey.clear();
    }
    throw;
  }
  dialog->setContentView(holder);
  Immersive::show(dialog.get());

  droid::Window* window = dialog->getWindow();
  // The panel draws its own frame, so the window behind it must be transparent; otherwise the
  // dialog's default background would show around it.
  window->setBackgroundDrawableResource(TRANSPARENT_BACKGROUND);
  dialog->setCanceledOnTouchOutside(false);
  // Touches outside the window's bounds reach what lies behind it, so the game stays playable
  // beside the open inventory. The missing dimming serves the same purpose, and for that reason a
  // touch outside does not cancel the dialog either.
  window->addFlags(droid::WindowManager::LayoutParams::FLAG_NOT_TOUCH_MODAL);
  window->setDimAmount(0);
  // width and height are the results of fit(), which therefore has to have run before the window
  // is laid out.
  window->setLayout(width, height);
  window->setGravity(portrait ? droid::Gravity::BOTTOM | droid::Gravity::RIGHT
                              : droid::Gravity::TOP | droid::Gravity::RIGHT);
  droid::WindowManager::LayoutParams attributes = window->getAttributes();
  attributes.x = context->hu(8);
  // With bottom gravity, y is the distance from the lower edge, so adding the band lifts the
  // window above the hotbar.
  attributes.y = context->hu(8) + hotbarBand;
  window->setAttributes(attributes);

  // The inventory owns the dialog and the dialog owns these listeners. A strong pointer in them
  // would close a cycle and neither object would ever be released.
  const std::weak_ptr<NativeInventory> weak = weak_from_this();
  window->frameListener = [weak](droid::Window*, float ms, int) {
    if (const auto self = weak.lock()) self->sample(ms);
  };
  // Back ends upgrade mode on its release and keeps the window; otherwise
  // the dialog's own handling closes the window.
  dialog->setOnKeyListener([weak](droid::Dialog*, int code, droid::KeyEvent& event) {
    const auto self = weak.lock();
    // In upgrade mode the press is consumed as well as the release. If the press were passed on,
    // the dialog would begin its own back handling for a key that is meant to end just the mode.
    if (code != KeyEvent::KEYCODE_BACK || !self || !self->upgrade->active()) return false;
    if (event.getAction() == droid::KeyEvent::ACTION_UP) self->upgrade->cancel();
    return true;
  });
  // The sound hangs on cancelling, which covers the close button and the back key. A plain
  // dismissal, such as the one in closeAfterFailure(), does not come through here.
  dialog->setOnCancelListener([weak](droid::Dialog*) {
    if (const auto self = weak.lock()) self->activity->sound("close_chest");
  });
  dialog->setOnDismissListener([weak](droid::Dialog* dismissed) {
    const auto self = weak.lock();
    if (!self) return;
    // Another inventory may have been registered by the time this dismissal arrives, so both the
    // activity's pointer and the shell's entry are compared before they are cleared.
    if (self->activity->inventoryWindow == self) self->activity->inventoryWindow.reset();
    dismissed->getWindow()->frameListener = nullptr;
    self->report();
    WindowShell& shell = self->context->windows();
    if (shell.openDialog == self->dialog) {
      shell.openDialog.reset();
      shell.windowKey.clear();
    }
    // Both are released after the dismissal has finished.
    self->context->handler.post(droid::Runnable([self, kept = self->dialog] { (void)kept; }));
  });
}

// --- Beside another window ----------------------------------------------------------

std::vector<std::array<int, 4>> NativeInventory::room() const {
  const auto [W, H] = context->contentSize();
  const int m = context->hu(8);
  if (portrait) return {{0, 0, W, H - height - 2 * m}};
  return {{0, 0, W - width - 2 * m, H}};
}

// Puts the other window's view and the bag into one full-size frame. It depends on the width and
// height of the last fit().
std::shared_ptr<droid::FrameLayout> NativeInventory::host(const std::shared_ptr<droid::View>& view,
                                                          int w, int h) {
  const auto [W, H] = context->contentSize();
  const int m = context->hu(8);
  const std::array<int, 4> r = room()[0];
  auto frame = std::make_shared<droid::FrameLayout>(context);
  frame->setClipChildren(false);
  const std::weak_ptr<GameContext> owner = context->weak_from_this();
  frame->setOnClickListener([owner](droid::View*) {
    if (const auto self = owner.lock()) self->windows().closeDialog();
  });
  // Both panels take their own touches. Unclaimed ones would fall through to the frame, whose
  // click listener closes the window.
  view->setClickable(true);
  holder->setClickable(true);
  // A view can have just one parent, so the holder leaves an earlier frame before it is added to
  // the new one.
  if (holder->getParent()) holder->getParent()->removeView(holder.get());

  auto viewParams = std::make_shared<Framed>(w, h);
  // Centres the view in the room. In a room 684 pixels wide, a view of 400 gets a left margin of
  // 142.
  viewParams->leftMargin = (r[2] - w) / 2 + r[0];
  viewParams->topMargin = (r[3] - h) / 2 + r[1];
  auto holderParams = std::make_shared<Framed>(width, height);
  if (portrait) {
    holderParams->leftMargin = (W - width) / 2;
    holderParams->topMargin = H - m - height;
  } else {
    holderParams->topMargin = m;
    holderParams->leftMargin = W - m - width;
    if (view.get() == depotView) {
      // The depot and the bag are centred as one pair with a margin between them. With W = 1000, w
      // = 500, width = 300 and m = 8, d is 96: the depot spans 96 to 596 and the bag 604 to 904,
      // which leaves 96 on the right too.
      const int d = (W - w - width - m) / 2;
      viewParams->leftMargin = d;
      holderParams->gravity = droid::Gravity::CENTER_VERTICAL | droid::Gravity::LEFT;
      // Vertical centring comes from the gravity here; a remaining top margin would push the bag
      // off the centre.
      holderParams->topMargin = 0;
      holderParams->leftMargin = w + d + m;
    }
  }
  frame->addView(view, viewParams);
  frame->addView(holder, holderParams);
  return frame;
}

// --- Fitting and building -----------------------------------------------------------

void NativeInventory::fit() {
  // Each fit starts again from the base scale. Otherwise the shrinking of earlier fits would add
  // up, and the window could not grow back once its content became shorter.
  scale = baseScale;
  columns = 0;
  // Grown on a small screen so that its 11-unit texts keep the smallest
  // size, as long as it stays within the screen; else it shrinks as before.
  const auto [W, H] = context->contentSize();
  const float density = context->getResources().getDisplayMetrics().density;
  const float unit = density * context->hudScale * scale;
  // Lift is the factor from the plain unit to the legible one: a plain unit of 2 and a legible
  // unit of 2.5 give 1.25. The lower bound on the divisor guards against a unit of zero.
  lift = NativeGameplayWindows::legibleUnit(unit, 11) / std::max(unit, 0.0001f);
  // Beside another window it grows only where its 11-unit texts would be
  // drawn under the smallest size.
  if (beside && context->hu(11 * scale) >= NativeGameplayWindows::SMALLEST) lift = 1.0f;
  for (int attempt = 1;; ++attempt) {
    width = static_cast<int>(std::floor(static_cast<float>(baseWidth) * scale * lift + 0.5f));
    if (widest > 0) width = std::min(width, widest);
    // The lift is given up before anything is built when the widened window plus 8 units of margin
    // on each side would not fit the screen. The width is then worked out again without it.
    if (lift > 1 && width > W - context->hu(16)) {
      lift = 1;
      continue;
    }
    build();
    // An unspecified height makes the column report the height its content wants, which can then
    // be compared with maxHeight. An exact height would merely be returned.
    column->measure(droid::MeasureSpec::makeMeasureSpec(width, droid::MeasureSpec::EXACTLY),
                    droid::MeasureSpec::makeMeasureSpec(0, droid::MeasureSpec::UNSPECIFIED));
    height = column->getMeasuredHeight();
    if (height <= maxHeight) return;
    if (lift > 1) {
      lift = 1;
      // Cancels the loop's increment, so a lifted build that came out too high does not use up one
      // of the nine counted attempts. The same scale is then tried without the lift.
      --attempt;
      continue;
    }
    // Below one pixel of room no scale fits, and the next one would be 0 or
    // negative.
    if (attempt == 9 || maxHeight < 1) break;
    // Reached only with lift no longer above 1, so from here on the scale alone brings the height
    // down.
    scale = InventoryLayout::shrink(scale, height, maxHeight);
  }
  throw droid::IllegalStateException(
      t("inventory.error.fit",
        {droid::Obj(std::to_string(height)), droid::Obj(std::to_string(maxHeight))}));
}

// Replaces the holder's whole content using the current scale and lift. fit() may call it several
// times in a row, so nothing outside may hold on to a view from an earlier build; callers reach
// the content through cells, slots and the other fields refilled here.
void NativeInventory::build() {
  ++builds;
  // The index, the player and the capacity object are remembered as the state this build shows.
  // sync() compares them with the current state to decide whether a rebuild is needed.
  backpack = context->commands().backpackIndex();
  const droid::JSONObject player = context->state().player();
  shownPlayer = player;
  capacityState = player ? player.optJSONObject("capacity") : droid::JSONObject(nullptr);
  animated = 0;
  cells.clear();
  slots.clear();
  upButton.reset();
  upTarget.clear();
  // A build may run from a listener of the content it replaces (a tab, a
  // cell, the up button): the old views go on a later looper turn.
  if (holder->getChildCount() > 0) {
    std::vector<std::shared_ptr<droid::View>> old;
    for (int i = 0; i < holder->getChildCount(); ++i) {
      old.push_back(holder->getChildAt(i)->shared_from_this());
    }
    context->handler.post(droid::Runnable([old = std::move(old)] { (void)old; }));
  }
  holder->removeAllViews();
  // A quote panel went with the old content: the mode is back to choosing.
  upgrade->rebuilt();

  const float density = context->getResources().getDisplayMetrics().density;
  const float unit = density * context->hudScale * scale * lift;
  // The skin must be set before the first label, button or rule is made, since those take their
  // typeface and colours from it. It uses the same scale and lift as u(), so drawn borders and
  // laid-out sizes stay in proportion.
  skin = context->windows().cartoon()->at(unit);

  column = context->col();
  std::shared_ptr<droid::Drawable> frame = skin->at(unit * 12.0f / 40.0f)->frame();
  // 199 of 255 makes the frame about 78 percent opaque.
  frame->setAlpha(199);
  // The world shows through the panel, but not through its texts.
  TextGround::under(*column, frame, skin->at(unit * 12.0f / 40.0f)->frame());
  column->setPadding(u(14), u(14), u(14), u(14));
  holder->addView(column,
                  std::make_shared<Framed>(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));

  if (!beside) {
    std::shared_ptr<droid::View> title = heading(equipmentTitleText(), !portraitLayout);
    // Relies on the shape heading() returns: the outer column's first child is the row, and the
    // row's first child is the title text. A change to heading() or underline() has to keep that
    // order or these casts and lookups break.
    auto* underlined = static_cast<droid::ViewGroup*>(title.get());
    auto* row = static_cast<droid::ViewGroup*>(underlined->getChildAt(0));
    if (portraitLayout) row->setPadding(0, 0, u(20), 0);
    equipmentTitle =
        std::static_pointer_cast<droid::TextView>(row->getChildAt(0)->shared_from_this());
    column->addView(title, linear(LayoutParams::MATCH_PARENT, u(22)));
    equipmentPanel = equipment();
    // The panel is higher when the player has collectionAttributes. sync() therefore rebuilds as
    // soon as that key appears or disappears.
    column->addView(equipmentPanel,
                    linear(LayoutParams::MATCH_PARENT,
                           u(player.has("collectionAttributes") ? 164.0f : 122.0f)));
  }
  {
    auto params = linear(LayoutParams::MATCH_PARENT, u(22));
    if (!beside) params->topMargin = u(6);
    column->addView(bagTitle(), params);
  }
  if (upgrade->active())
    column->addView(upgrade->startBar(),
                    linear(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  bag(column.get());

  if (!beside) {
    const std::weak_ptr<droid::Dialog> weakDialog = dialog;
    // Cancels instead of dismissing, so that the cancel listener set in open() plays the closing
    // sound. The pointer is weak because the dialog holds this button through its content view.
    std::shared_ptr<droid::Button> close = skin->close(droid::Runnable([weakDialog] {
      if (const auto shown = weakDialog.lock()) shown->cancel();
    }));
    close->contentDescription = t("inventory.close");
    auto params = std::make_shared<Framed>(u(26), u(26), 53);
    params->topMargin = u(8);
    params->rightMargin = u(9);
    // Added after the column, so it is drawn over the title row and gets touches there first.
    holder->addView(close, params);
  }
}

namespace {

// Where the shown item card stands in the inventory: the cell of an item
// ("cell", its id) or a worn slot ("slot", its key); empty elsewhere.
std::pair<std::string, std::string> cardPlace(const NativeInventory& inventory,
                                              const NativeItemCard& card) {
  // Cells are searched before worn slots. A cell that shows no item gives no place, so a card
  // anchored to it is not carried over.
  for (const auto& cell : inventory.cells) {
    if (cell->view == card.anchor && cell->item) return {"cell", cell->item.optString("id")};
  }
  for (const auto& [view, key] : inventory.slots) {
    if (view == card.anchor) return {"slot", key};
  }
  return {};
}

// Finds the view in the new build that stands for the remembered place. A cell is matched by the
// item's id, wherever in the grid it now stands. A slot must have the same key and still hold the
// same item; if something else is worn there, the result is null and render() dismisses the card.
droid::View* placeOf(const NativeInventory& inventory,
                     const std::pair<std::string, std::string>& place, const std::string& id) {
  if (place.first == "cell") {
    for (const auto& cell : inventory.cells) {
      if (cell->item && cell->item.optString("id") == id) return cell->view.get();
    }
  } else {
    for (const auto& [view, key] : inventory.slots) {
      if (key == place.second && inventory.context->commands().equippedItemId(key) == id) {
        return view.get();
      }
    }
  }
  return nullptr;
}

}  // namespace

void NativeInventory::render() {
  // The card open on one of the cells whose lock the world just confirmed
  // follows its item into the new build instead of closing with the old
  // cell; any other card closes with its cell.
  const std::shared_ptr<NativeItemCard> card = NativeItemCard::shown;
  // The place is read before fit(), because each build clears the cells and slots it is looked up
  // in.
  const auto place = card && card->anchor && card->keepThroughBuild
                         ? cardPlace(*this, *card)
                         : std::pair<std::string, std::string>();
  // The card is detached from its anchor before the build removes that view, as it would otherwise
  // close together with the cell.
  if (!place.first.empty()) card->unhook();
  try {
    fit();
  } catch (...) {
    // Once unhooked, the card no longer closes with its cell, so it has to be dismissed here. The
    // window is closed as well, since its content may be half built or too high, and the failure
    // is passed on.
    if (!place.first.empty()) card->dismiss();
    closeAfterFailure();
    throw;
  }
  if (!place.first.empty()) {
    droid::View* next = placeOf(*this, place, card->item.optString("id"));
    if (next) {
      card->follow(next);
    } else {
      card->dismiss();
    }
  }
  if (!beside) {
    // A rebuild can change the size, so the window takes over the new result of fit(). Beside
    // another window the holder's layout parameters are updated instead.
    dialog->getWindow()->setLayout(width, height);
  } else if (const auto& params = holder->getLayoutParams()) {
    params->width = width;
    params->height = height;
    holder->setLayoutParams(params);
  }
}

// A stand-alone window still entered in the shell is closed through the shell; one that is showing
// without being entered there is dismissed directly. A bag beside another window takes that window
// down with it, because the two share one frame. If nothing is on screen, nothing happens.
void NativeInventory::closeAfterFailure() {
  WindowShell& windows = context->windows();
  if (!beside) {
    if (dialog && windows.openDialog == dialog) {
      windows.closeDialog();
    } else if (dialog && dialog->isShowing()) {
      dialog->dismiss();
    }
  } else if (holder->isAttachedToWindow()) {
    windows.closeDialog();
  }
}

void NativeInventory::refresh() {
  if (onScreen()) render();
}

bool NativeInventory::onScreen() const {
  if (!beside) {
    return dialog && context->windows().openDialog == dialog && dialog->isShowing();
  }
  return holder->isAttachedToWindow();
}

// Brings the window up to date with the player state at the lowest cost: nothing when nothing
// shown has changed, just the footer for a change of gold, and a full render otherwise.
void NativeInventory::sync() {
  if (!onScreen()) return;
  const droid::JSONObject player = context->state().player();
  // Capacity is compared by object identity, not by content, which is cheap but means that a new
  // object with equal values still causes a rebuild. A missing index, capacity or player from the
  // last build also counts as changed.
  bool same = backpack && backpack->holds(player) && capacityState &&
              player.optJSONObject("capacity").identity() == capacityState.identity() &&
              shownPlayer;
  if (same) {
    // What the header, the details and the cells read of the player besides
    // the items: a new level dims other cells, the rest are shown as texts.
    for (const char* key : {"level", "name", "attack", "defense", "maxHp", "vipUntil"}) {
      if (!player.opt(key).equals(shownPlayer.opt(key))) {
        same = false;
        break;
      }
    }
    static const std::string kSet = "prismaticSet";
    static const std::string kCollection = "collectionAttributes";
    same = same &&
           player.optJSONObject(kSet).identity() == shownPlayer.optJSONObject(kSet).identity() &&
           player.has(kCollection) == shownPlayer.has(kCollection);
  }
  if (!same) {
    render();
    return;
  }
  if (goldOf(player) != shownGold) footer();
}

// Updates the money and the item count in place, without a rebuild. Both views can be absent, so
// each is tested first.
void NativeInventory::footer() {
  const droid::JSONObject player = context->state().player();
  const long long gold = goldOf(player);
  if (gold != shownGold && money) {
    shownGold = gold;
    money->setAmount(gold);
  }
  if (!portraitLayout && countText) {
    // What the grid shows: the whole bag, or on a category's tab its items.
    const std::vector<droid::JSONObject> rows = context->commands().backpack();
    long long n = static_cast<long long>(rows.size());
    if (!arranged()) {
      n = 0;
      // Each row whose category equals the tab adds 1: with 20 rows of which 3 match, the count is
      // 3.
      for (const droid::JSONObject& row : rows) {
        n += InventoryLayout::category(context->commands().item(row.optString("id"))) ==
             activity->inventoryTab;
      }
    }
    countText->setText(context->i18n->tp("inventory.count", static_cast<double>(n), n));
  }
}

// --- Frame-time trace ---------------------------------------------------------------

void NativeInventory::sample(float ms) {
  // Frame times are recorded until sampleUntil has passed or the buffer is full. The count test
  // also keeps the index within samples; later frames are dropped and do not overwrite earlier
  // ones.
  if (droid::SystemClock::uptimeMillis() <= sampleUntil && sampleCount < SAMPLES) {
    samples[static_cast<size_t>(sampleCount)] = ms;
    ++sampleCount;
  }
}

void NativeInventory::report() {
  const std::shared_ptr<Diagnostics> diagnostics = Diagnostics::instance();
  // Nine samples or fewer give no trace.
  if (sampleCount <= 9 || !diagnostics) return;
  const float refresh = context->getSystemService<droid::WindowManagerService>()->getRefreshRate();
  const InventoryLayout::Trace figures =
      InventoryLayout::trace(samples.data(), sampleCount, refresh);
  WorldView* world = context->scene();
  const float worldFps = world ? world->measuredRate : 0.0f;
  const droid::JSONObject record =
      diagnostics->trace(figures.frames, figures.slow, figures.janky, figures.worst, figures.p90,
                         refresh, worldFps, tracedItems, tracedColumns, animated);
  diagnostics->saveTrace(context->loader, record);
  // With the counter back at 0, a further report() without new samples does nothing.
  sampleCount = 0;
}

// --- Helpers ------------------------------------------------------------------------

int NativeInventory::u(float x) const { return context->hu(x * scale * lift); }

std::string NativeInventory::t(const std::string& key,
                               const std::vector<droid::Obj>& values) const {
  return context->i18n->tv(key, values);
}

std::string NativeInventory::t(const std::string& key, long long n) const {
  return context->i18n->tv(key, {droid::Obj(n)});
}

std::shared_ptr<droid::TextView> NativeInventory::label(const std::string& text, float size,
                                                        int colour, bool heavy) {
  auto view = std::make_shared<droid::TextView>(context);
  view->setText(text);
  view->setTextColor(colour);
  // u() already returns pixels, so the size is set in pixels; the default text unit would scale it
  // a second time.
  view->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, static_cast<float>(u(size)));
  view->setTypeface(skin->text(heavy ? 900 : 700));
  view->setIncludeFontPadding(false);
  return view;
}

std::shared_ptr<droid::TextView> NativeInventory::caption(const std::string& text, float size) {
  std::shared_ptr<droid::TextView> view = label(text, size, skin->palette.paper, true);
  view->setGravity(droid::Gravity::CENTER);
  view->setBackgroundColor(CartoonPalette::alpha(skin->palette.ink, 0.78f));
  // A cell's name is never drawn smaller than a readable size.
  const int readable = NativeGameplayWindows::readable(context);
  // The shrinking done by fit() can push the text below the readable size, so the floor is applied
  // after the scaled size has been set. Names that then become too long are cut with an ellipsis.
  if (view->effectiveTextSize() < static_cast<float>(readable)) {
    view->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, static_cast<float>(readable));
  }
  view->setSingleLine(true);
  view->setEllipsize(droid::TextUtils::END);
  return view;
}

// Works out how far a slot's name strip must reach past the slot on each side for the longest name
// to fit, in units and at least 3.5. It measures with the same heavy typeface and minimum size
// that caption() uses; if the two differ, names get cut.
float NativeInventory::captionReach() const {
  if (portraitLayout) return 1.0f;
  droid::Paint paint;
  paint.setTypeface(skin->text(900));
  const float size = static_cast<float>(std::max(u(7), NativeGameplayWindows::readable(context)));
  paint.setTextSize(size);
  float widest = 0;
  for (const auto& slot : SLOTS) widest = std::max(widest, paint.measureText(t(slot[1])));
  // The name keeps a fifth of its size clear of each end of its strip.
  const float one = static_cast<float>(u(100)) / 100;
  // With a widest name of 90 pixels, size 20 and 2 pixels per unit, the strip is (90 + 8 + 2) / 2
  // = 50 units, and the reach is (50 - 38) / 2 = 6.
  const float strip = (widest + 2 * std::max(3.0f, 0.2f * size) + 2) / one;
  // Whole units, so that the rounding of the margins to pixels never takes
  // that room back.
  return std::max(3.5f, std::ceil((strip - 38) / 2));
}

int NativeInventory::captionHeight(float units) const {
  // Has to grow along with the minimum text size in caption(), or a strongly shrunk window would
  // clip the names.
  return std::max(u(units), NativeGameplayWindows::readable(context) + u(2));
}

std::shared_ptr<droid::TextView> NativeInventory::button(const std::string& text,
                                                         droid::Runnable action, bool primary) {
  std::shared_ptr<droid::Button> view = skin->button(
      text, primary ? CartoonSkin::Kind::Gold : CartoonSkin::Kind::Base, std::move(action));
  view->setSelected(primary);
  view->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, static_cast<float>(u(12)));
  // A text view and its base view each keep their own minimum size, and the larger one counts.
  // Both are cleared, so that the small sizes given by the layout are not overruled.
  view->setMinWidth(0);
  view->setMinHeight(0);
  view->setMinimumWidth(0);
  view->setMinimumHeight(0);
  view->setPadding(u(3), u(2), u(3), u(6));
  return view;
}

std::shared_ptr<droid::View> NativeInventory::heading(const std::string& text, bool withCapacity) {
  std::shared_ptr<droid::LinearLayout> row = context->row();
  std::shared_ptr<droid::TextView> title = label(text, 14, skin->palette.ink, true);
  title->setGravity(droid::Gravity::CENTER_VERTICAL | droid::Gravity::LEFT);
  title->setSingleLine(true);
  title->setEllipsize(droid::TextUtils::END);
  // The title takes the remaining width and is shortened first, while the capacity text keeps its
  // full width.
  row->addView(title, linear(0, LayoutParams::MATCH_PARENT, 1));
  if (withCapacity) capacity(row.get());
  return underline(row);
}

std::shared_ptr<droid::View> NativeInventory::underline(const std::shared_ptr<droid::View>& view) {
  std::shared_ptr<droid::LinearLayout> out = context->col();
  out->addView(view, linear(LayoutParams::MATCH_PARENT, 0, 1));
  // The line is at least one pixel thick, so it does not vanish at small scales.
  out->addView(rule(), linear(LayoutParams::MATCH_PARENT, std::max(1, u(1.5f)), 0));
  return out;
}

std::shared_ptr<droid::View> NativeInventory::rule() {
  auto view = std::make_shared<droid::View>(context);
  view->setBackgroundColor(CartoonPalette::alpha(skin->palette.ink, 0.3f));
  return view;
}

std::shared_ptr<droid::TextView> NativeInventory::account() {
  // A player without vipUntil gets 0 here and is judged by the same test as one with a date.
  const double until = context->state().player().optDouble("vipUntil", 0);
  const bool vip = AccountStatus::vip(until);
  std::string text;
  if (vip) {
    const std::vector<droid::Obj> day = AccountStatus::date(until);
    text = t("inventory.account.vip", {day.at(0), day.at(1), day.at(2)});
  } else {
    text = t("inventory.account.free");
  }
  std::shared_ptr<droid::TextView> view =
      label(AccountStatus::label(vip, text), 11, AccountStatus::textColor(vip), true);
  view->setGravity(droid::Gravity::CENTER);
  view->setSingleLine(true);
  view->setEllipsize(droid::TextUtils::END);
  view->setPadding(u(6), 0, u(6), 0);
  view->setBackground(AccountStatus::badge(vip, static_cast<float>(u(8)), std::max(1, u(1))));
  view->setTag(droid::Obj(std::string("inventory.account")));
  return view;
}

void NativeInventory::capacity(droid::LinearLayout* row) {
  const droid::JSONObject c = Json::object(context->state().player(), "capacity");
  // A capacity without this key is treated as a failure, not as a limit of zero. The exception
  // leaves build() and fit(), so open() lets go of the window and render() closes it.
  if (!c.has("unlimited")) throw droid::IllegalStateException(t("inventory.error.capacity"));
  std::string text;
  if (c.optBoolean("unlimited", false)) {
    text = t("inventory.capacityUnlimited");
  } else {
    const I18n& i18n = *context->i18n;
    // Both figures are kept in hundredths: a used value of 1250 is shown as 12.5.
    text =
        t("inventory.capacity",
          {droid::Obj(i18n.number(static_cast<double>(sane::count(c.optLong("used", 0))) / 100.0)),
           droid::Obj(i18n.number(static_cast<double>(sane::count(c.optLong("max", 0))) / 100.0))});
  }
  std::shared_ptr<droid::TextView> view = label(text, 11, skin->palette.help, false);
  view->setGravity(droid::Gravity::CENTER_VERTICAL | droid::Gravity::RIGHT);
  view->setSingleLine(true);
  view->setTag(droid::Obj(std::string("inventory.capacity")));
  auto params = linear(LayoutParams::WRAP_CONTENT, LayoutParams::MATCH_PARENT);
  params->leftMargin = u(6);
  // Leaves room for the close button. That button is 26 units wide with a right margin of 9, so it
  // reaches 35 units in; the column's padding covers 14 of them and 21 overlap the row, which 24
  // clears.
  params->rightMargin = !beside && !portraitLayout ? u(24) : 0;
  row->addView(view, params);
}

std::shared_ptr<droid::View> NativeInventory::bagTitle() {
  // On a category's tab in the wide stand-alone layout the title names no single bag, so there is
  // no up button and no used count either.
  if (!(portraitLayout || beside || activity->inventoryTab == "all")) {
    return heading(t("inventory.title"), false);
  }
  std::shared_ptr<droid::LinearLayout> row = context->row();
  const std::string open = openBag();
  const std::string main = backpack->mainBag;
  if (open != main) {
    // The bag that contains the open one is where the button leads. build() has cleared upTarget
    // and upButton beforehand, so both stay empty while the main bag is shown.
    upTarget = backpack->holder(open);
    const std::weak_ptr<NativeInventory> weak = weak_from_this();
    const std::string target = upTarget;
    std::shared_ptr<droid::TextView> up = button("\u2191", droid::Runnable([weak, target, main] {
                                                   const auto self = weak.lock();
                                                   // Changing bags is blocked during upgrade mode.
                                                   if (!self || self->upgrade->active()) return;
                                                   self->activity->sound("close_chest");
                                                   // The main bag is stored as an empty openBag, the
                                                   // same state inventory() starts with.
                                                   if (target == main) {
                                                     self->activity->openBag.clear();
                                                   } else {
                                                     self->activity->openBag = target;
                                                   }
                                                   self->render();
                                                 }),
                                                 false);
    up->contentDescription = t("inventory.up");
    up->setTag(droid::Obj(std::string("inventory.up")));
    up->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, static_cast<float>(u(13)));
    up->setPadding(0, 0, 0, 0);
    auto params = linear(u(18), u(22));
    params->rightMargin = u(5);
    row->addView(up, params);
    upButton = up;
  }
  const I18n& i18n = *context->i18n;
  const std::string title =
      t("inventory.bagTitle", {droid::Obj(plaintext::name(context->commands().item(open), "name")),
                               droid::Obj(i18n.integer(backpack->used(open))),
                               droid::Obj(i18n.integer(capacityOf(open)))});
  std::shared_ptr<droid::TextView> view = label(title, 14, skin->palette.label, true);
  view->setGravity(droid::Gravity::CENTER_VERTICAL | droid::Gravity::LEFT);
  view->setSingleLine(true);
  view->setEllipsize(droid::TextUtils::END);
  view->setTag(droid::Obj(std::string("inventory.bagTitle")));
  row->addView(view, linear(0, LayoutParams::MATCH_PARENT, 1));
  if (beside) capacity(row.get());
  return underline(row);
}

// Keeps one entry per view: registering a view again replaces its key. Two entries would let
// cardPlace() find an outdated key first.
void NativeInventory::registerSlot(const std::shared_ptr<droid::View>& view,
                                   const std::string& key) {
  for (auto& entry : slots) {
    if (entry.first == view) {
      entry.second = key;
      return;
    }
  }
  slots.emplace_back(view, key);
}

// Gives out a refresh that may run late: it does not keep the inventory alive, does nothing once
// it is gone, and refresh() itself skips a window that is no longer on screen.
droid::Runnable refreshOf(NativeInventory* inventory) {
  const std::weak_ptr<NativeInventory> weak = inventory->weak_from_this();
  return droid::Runnable([weak] {
    if (const auto self = weak.lock()) self->refresh();
  });
}

}  // namespace orvek
