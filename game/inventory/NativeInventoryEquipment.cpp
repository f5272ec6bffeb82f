// The equipment panel: the nine worn slots three by three (a fourth row with
// the pet and a placeholder for players with collection attributes), and
// beside them the player's name, level, account, combat values and the
// attributes button; and the heading's text with the prismatic set's
// progress.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "droid/lang/jstr.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/inventory/InventoryHost.h"
#include "game/inventory/NativeInventory.h"
#include "game/inventory/NativeUpgrade.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using droid::LayoutParams;

using Linear = droid::LinearLayout::LayoutParams;
using Framed = droid::FrameLayout::LayoutParams;

// Builds the equipment panel from the player's state and a fixed slot table, in units that u()
// scales to the screen. The free functions turn a column and row into margins, so the frame's
// width and the slots' places rest on one pitch. For each table entry equipment() looks up the
// worn item, builds a filled or empty cell and registers the view under its key, the same key a
// drag passes as its source. Portrait ends after the slots; otherwise the details column follows,
// whose level and combat values pass through whole() first.
std::shared_ptr<Linear> linear(int width, int height, float weight = 0) {
  return std::make_shared<Linear>(width, height, weight);
}

// The slots are 38 units square, rows 42 units apart. Columns stand apart
// by the room of two slots' captions, at least 4 units; side by side with
// the details the frame also keeps the outer captions' reach on either
// side, while above the bag its columns are the bag's.
constexpr float kSlot = 38;
// The distance from one column's left edge to the next. With a caption reach of 5 it is 38 + 10 =
// 48 units; with a reach of 1 the minimum gap applies and it is 42.
float columnPitch(const NativeInventory& inventory) {
  return kSlot + std::max(4.0f, 2 * inventory.captionReach());
}
float frameInset(const NativeInventory& inventory) {
  return inventory.portraitLayout ? 0.0f : inventory.captionReach();
}
// Three slots span two pitches and one slot, plus the inset on both sides. With a reach of 5 that
// is 96 + 38 + 10 = 144 units, or 134 in portrait, where the inset is 0. It has to agree with the
// margins at() sets, or the last column is cut or off centre.
float frameWidth(const NativeInventory& inventory) {
  return 2 * columnPitch(inventory) + kSlot + 2 * frameInset(inventory);
}

// A cell of the slot frame at column and row.
std::shared_ptr<Framed> at(NativeInventory& inventory, int column, int row) {
  auto params = std::make_shared<Framed>(inventory.u(kSlot), inventory.u(kSlot), 51);
  // The offset is summed in units and scaled once, so rounding does not add up from column to
  // column.
  params->leftMargin =
      inventory.u(frameInset(inventory) + columnPitch(inventory) * static_cast<float>(column));
  params->topMargin = inventory.u(42.0f * static_cast<float>(row));
  return params;
}

// A server number rounded half up and saturated; 0 when absent or not a
// number.
long long whole(const droid::JSONObject& player, const std::string& key) {
  // An integer is returned as it is, without a detour through double that would lose digits above
  // 2^53. A value of another type, such as a string, leaves x at 0.
  const droid::Obj value = player.opt(key);
  double x = 0;
  if (const auto* integer = std::get_if<long long>(&value)) return *integer;
  if (const auto* real = std::get_if<double>(&value)) x = *real;
  if (!std::isfinite(x)) return 0;
  // Adding a half before floor sends 2.5 to 3 and -2.5 to -2, so halves go up on both sides of
  // zero.
  const double rounded = std::floor(x + 0.5);
  // Casting a double outside the range of long long is undefined, so the limits are tested first.
  // The bound lies a little inside the true limit of about 9.22e18; values between the two
  // saturate as well.
  if (rounded >= 9.2e18) return std::numeric_limits<long long>::max();
  if (rounded <= -9.2e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(rounded);
}

// A stat as the details column shows it: nine digits either side of 0.
long long shownStat(const droid::JSONObject& player, const std::string& key) {
  return std::clamp(whole(player, key), -sane::kShownMax, sane::kShownMax);
}

}  // namespace

// Each entry holds the slot key, the caption's text key, the column and the row, the last two as
// text that equipment() parses. The key is also the name used for the worn item's lookup, the
// view's tag and the drop target, and "bag" is compared literally in several places, so renaming a
// key here alone breaks those.
const std::vector<std::array<std::string, 4>> NativeInventory::SLOTS = {{
    {"accessory", "inventory.slot.accessory", "0", "0"},
    {"head", "inventory.slot.head", "1", "0"},
    {"bag", "inventory.slot.bag", "2", "0"},
    {"weapon", "inventory.slot.weapon", "0", "1"},
    {"body", "inventory.slot.body", "1", "1"},
    {"offhand", "inventory.slot.offhand", "2", "1"},
    {"ring", "inventory.slot.ring", "0", "2"},
    {"legs", "inventory.slot.legs", "1", "2"},
    {"feet", "inventory.slot.feet", "2", "2"},
}};

// Makes new views on every call. The slot frame comes first and has a fixed width; the details
// column takes what is left. Click handlers hold the window weakly, so the views it owns do not
// keep it alive in turn.
std::shared_ptr<droid::View> NativeInventory::equipment() {
  const droid::JSONObject player = context->state().player();
  PlayerCommands& commands = context->commands();
  std::shared_ptr<droid::LinearLayout> panel = context->row();
  panel->setGravity(droid::Gravity::TOP);
  auto frame = std::make_shared<droid::FrameLayout>(context);
  // The slots' captions reach past their slots, into the room the columns
  // keep for them: the frame does not cut each slot's drawing at its edges.
  frame->setClipChildren(false);
  panel->addView(frame, linear(u(frameWidth(*this)), LayoutParams::MATCH_PARENT));

  const std::weak_ptr<NativeInventory> weak = weak_from_this();
  for (const auto& [key, nameKey, columnText, rowText] : SLOTS) {
    const std::string name = t(nameKey);
    const int c = droid::jstr::parseInt(columnText, 10);
    const int r = droid::jstr::parseInt(rowText, 10);
    const std::string id = commands.equippedItemId(key);
    const droid::JSONObject item = commands.item(id);
    std::shared_ptr<droid::View> view;
    if (!id.empty()) {
      const std::string slotKey = key;
      // The quantity is passed as 0 because slot() prints a count above 1 only. Passing the name
      // as the caption also keeps the new-loot badge off worn items.
      view = slot(item, 0, name, [weak, item, slotKey](droid::View* cell) {
        const auto self = weak.lock();
        // When select() returns true, upgrade mode has taken the tap, so neither the bag nor the
        // card opens.
        if (!self || self->upgrade->select(item, cell)) return;
        if (slotKey == "bag") {
          // With openBag cleared, openBag() falls back to the main bag. The tab has to be "all"
          // too, or the lower half would go on showing a category list.
          self->activity->openBag.clear();
          self->activity->inventoryTab = "all";
          self->render();
          return;
        }
        self->context->commands().inspect(item, true, slotKey, cell, refreshOf(self.get()));
      });
      // Replaces the padding of 5 that slot() sets. The caption margins in slot() count on 4.
      view->setPadding(u(4), u(4), u(4), u(4));
      // A tap on the worn bag leads back to the main bag, so its card is reached by holding.
      if (key == "bag") cardOnHold(view.get(), item, "bag");
      dragFrom(view.get(), item, key);
    } else {
      std::shared_ptr<Square> empty = emptySlot();
      empty->setPadding(u(4), u(4), u(4), u(4));
      // The caption reaches through the padding and half the gap to each
      // neighbour, where a long name at its readable size needs it.
      empty->setClipToPadding(false);
      empty->setClipChildren(false);
      auto params = std::make_shared<Framed>(LayoutParams::MATCH_PARENT, captionHeight(8), 80);
      // The negative margin undoes the padding of 4 and adds the reach. Inside a 38-unit slot the
      // caption gets 30 + 2 * (4 + 5) = 48 units at a reach of 5, which is just the column pitch,
      // so neighbouring captions meet without overlapping.
      params->leftMargin = -u(4 + captionReach());
      params->rightMargin = -u(4 + captionReach());
      params->bottomMargin = -u(3);
      empty->addView(caption(name, 6), params);
      empty->contentDescription = t("inventory.emptySlot", {droid::Obj(name)});
      view = empty;
    }
    // An empty slot is marked too, with an empty object in place of a null one.
    upgrade->mark(view.get(), item ? item : droid::JSONObject());
    view->setTag(droid::Obj("inventory.slot." + key));
    registerSlot(view, key);
    frame->addView(view, at(*this, c, r));
  }

  // The presence of the field decides, not its content. Without it the fourth row is not built and
  // the pet slot is not registered.
  if (player.has("collectionAttributes")) {
    std::shared_ptr<Square> soon = emptySlot();
    std::shared_ptr<droid::TextView> text =
        label(t("character.pc.soon"), 9, skin->palette.help, true);
    text->setGravity(droid::Gravity::CENTER);
    NativeGameplayWindows::fit(text.get(), 2);
    soon->addView(text,
                  std::make_shared<Framed>(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));
    // The placeholder has no click handler and is not registered as a slot, so it takes neither
    // taps nor drops.
    soon->setAlpha(0.7f);
    soon->setTag(droid::Obj(std::string("inventory.slot.soon")));
    frame->addView(soon, at(*this, 0, 3));

    const std::string petId = commands.equippedItemId("survival-pet");
    const droid::JSONObject pet = commands.item(petId);
    std::shared_ptr<Square> cell = emptySlot();
    // The icon is fetched just for a pet that exists and has an icon index; otherwise the cell
    // shows its caption alone.
    if (pet && pet.has("iconIndex")) {
      auto icon = std::make_shared<droid::ImageView>(context);
      icon->setScaleType(droid::ImageView::FIT_CENTER);
      icon->setImageBitmap(context->icon(pet));
      cell->addView(
          icon, std::make_shared<Framed>(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));
    }
    const std::string petName = t("inventory.slot.pet");
    auto params = std::make_shared<Framed>(LayoutParams::MATCH_PARENT, captionHeight(11), 80);
    cell->addView(caption(petName, 8), params);
    cell->contentDescription = petId.empty() ? petName : petName + ": " + pet.optString("name");
    cell->setClickable(true);
    // With no pet worn the tap sends the "profileSkins" action for the pet slot and ends there.
    // That test comes before select(), so an empty pet cell answers the same way in upgrade mode.
    cell->setOnClickListener([weak, pet, petId](droid::View* view) {
      const auto self = weak.lock();
      if (!self) return;
      if (petId.empty()) {
        self->context->commands().action("profileSkins", Json::obj("slot", "pet"));
        return;
      }
      // Upgrade mode takes the tap: the pet gets its refusal, not its card.
      if (self->upgrade->select(pet, view)) return;
      self->context->commands().inspect(pet, true, "survival-pet", view, refreshOf(self.get()));
    });
    cell->setTag(droid::Obj(std::string("inventory.slot.survival-pet")));
    registerSlot(cell, "survival-pet");
    if (!petId.empty()) dragFrom(cell.get(), pet, "survival-pet");
    frame->addView(cell, at(*this, 1, 3));
  }

  // Portrait has no details column; bag() places account() under the money there.
  if (portraitLayout) return panel;

  std::shared_ptr<droid::LinearLayout> details = context->col();
  {
    auto params = linear(0, LayoutParams::MATCH_PARENT, 1);
    params->leftMargin = u(10);
    panel->addView(details, params);
  }
  std::shared_ptr<droid::TextView> name = label(
      plaintext::cut(player.optString("name"), plaintext::kNameUnits), 13, skin->palette.ink, true);
  name->setSingleLine(true);
  name->setEllipsize(droid::TextUtils::END);
  name->setTag(droid::Obj(std::string("inventory.name")));
  details->addView(name, linear(LayoutParams::MATCH_PARENT, u(16)));
  std::shared_ptr<droid::TextView> level = label(
      t("inventory.level", sane::count(whole(player, "level"))), 11, skin->palette.help, false);
  level->setTag(droid::Obj(std::string("inventory.levelText")));
  details->addView(level, linear(LayoutParams::MATCH_PARENT, u(15)));
  details->addView(account(), linear(LayoutParams::WRAP_CONTENT, u(15)));
  {
    // At a small scale u(1.5) could round to 0, so the line is kept at least one pixel high.
    auto params = linear(LayoutParams::MATCH_PARENT, std::max(1, u(1.5f)));
    params->topMargin = u(3);
    params->bottomMargin = u(3);
    details->addView(rule(), params);
  }
  static const std::array<std::array<const char*, 2>, 3> kValues = {{
      {"attack", "item.stat.attack"},
      {"defense", "item.stat.defense"},
      {"maxHp", "inventory.health"},
  }};
  for (const auto& [key, labelKey] : kValues) {
    std::shared_ptr<droid::LinearLayout> row = context->row();
    // The label takes all the spare width, which pushes the value to the right edge whatever its
    // length.
    row->addView(label(t(labelKey), 11, skin->palette.label, false), linear(0, u(15), 1));
    std::shared_ptr<droid::TextView> value =
        label(context->i18n->integer(shownStat(player, key)), 11, skin->palette.ink, true);
    value->setGravity(droid::Gravity::RIGHT);
    value->setTag(droid::Obj(std::string("inventory.value.") + key));
    row->addView(value, linear(LayoutParams::WRAP_CONTENT, u(15)));
    details->addView(row, linear(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  }
  GameContext* const opener = context;
  std::shared_ptr<droid::TextView> attributes =
      button(t("inventory.attributes"),
             droid::Runnable([opener] { opener->windows().attributes(); }), false);
  // The size is given in pixels already scaled by u(), so the text follows the window's scale and
  // fits the fixed height of 22 units.
  attributes->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, static_cast<float>(u(11)));
  attributes->setSingleLine(true);
  attributes->setPadding(u(5), 0, u(5), u(3));
  attributes->setTag(droid::Obj(std::string("inventory.attributes")));
  {
    auto params = linear(LayoutParams::MATCH_PARENT, u(22));
    params->topMargin = u(3);
    details->addView(attributes, params);
  }
  return panel;
}

// Completion is tested first, so a full set shows its own text whatever the piece count says. With
// no pieces, or no such fields, the plain heading stands; with 2 of 5 pieces both numbers go into
// the progress text.
std::string NativeInventory::equipmentTitleText() {
  const droid::JSONObject set = Json::object(context->state().player(), "prismaticSet");
  if (set.optBoolean("complete", false)) return t("inventory.prismaticComplete");
  const long long pieces = set.optLong("threeStarPieces", 0);
  if (pieces <= 0) return t("inventory.equipment");
  return t("inventory.prismaticProgress",
           {droid::Obj(pieces), droid::Obj(set.optLong("requiredPieces", 0))});
}

}  // namespace orvek
