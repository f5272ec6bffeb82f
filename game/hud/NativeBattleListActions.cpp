// What the player does with the battle list: fold it, pick a chip or a menu
// item, drag it, tap a row or open a row's target actions. Every listener
// sees the panel weakly: one that outlives it (a HUD rebuilt under an open
// popup) does nothing.
#include <cmath>
#include <memory>
#include <utility>

#include "droid/view/menus.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/hud/NativeBattleList.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/social/NativePartyList.h"
#include "game/world/TargetSelection.h"

namespace orvek {

namespace {

// The panel a listener was made for, while it lives.
NativeBattleList* alive(const std::weak_ptr<NativeBattleList*>& weak) {
  // The weak pointer watches the shared cell that holds the panel's address, not the panel itself.
  // Once that cell is gone the lock is empty and the caller gets null.
  const auto self = weak.lock();
  return self ? *self : nullptr;
}

}  // namespace

// The look changes even without preferences; then the new state is simply not stored.
void NativeBattleList::fold() {
  collapsed = !collapsed;
  if (activity->preferences) {
    activity->preferences->edit().putBoolean("battle.collapsed", collapsed).apply();
  }
  changed();
}

// The order matters: the refresh comes last because its update uses what is set before it. A zero
// lastSortAt lifts the wait between two sorts, so the new order or filter need not sit in the
// queue.
void NativeBattleList::changed() {
  styles();
  for (const auto& pair : rows) pair.second->invalidate();
  resortNeeded = true;
  lastSortAt = 0;
  refresh();
}

void NativeBattleList::refresh() {
  if (activity->hudControls() && activity->state().snapshot) {
    update(activity->state().snapshot, partyList ? partyList() : nullptr);
  }
}

// Callers get an empty object instead of a null one, so they can read fields with defaults and
// need no check of their own.
droid::JSONObject NativeBattleList::actor(const std::string& id) const {
  droid::JSONObject found = Json::find(Json::array(activity->state().snapshot, "entities"), id);
  return found ? found : droid::JSONObject();
}

// Looks the entity up again by id, because it may have left the view or died since the row was
// drawn. An id that is no longer in the state gives an object without a kind, which the listing
// rule turns away.
void NativeBattleList::choose(const std::string& id) {
  const droid::JSONObject entity = actor(id);
  if (!visible(entity, activity->state().player())) return;
  if (entity.optString("kind") == "npc") {
    activity->commands().action("interact", Json::obj("entityId", id));
  } else {
    activity->commands().chooseCombatant(entity);
  }
}

// Builds the menu from the row's kind and the present state, then acts through the entity's id
// alone. Id and kind are copied first: rows are reused, so this one may show another entity before
// an item is picked.
void NativeBattleList::actions(const Row& row) {
  const std::string id = row.id;
  const std::string kind = row.kind;
  if (popup) popup->dismiss();
  popup = std::make_shared<droid::PopupMenu>(activity, const_cast<Row*>(&row));
  droid::Menu& items = popup->getMenu();
  items.add(0, 1, 0, t(kind == "npc" ? "talk" : "select"));
  if (kind != "npc" && !actor(id).optBoolean("allied", false)) items.add(0, 2, 1, t("attack"));
  if (kind == "player") {
    items.add(0, 3, 2, activity->t("hud.target.message"));
    items.add(0, 4, 3, activity->t("hud.target.party"));
    items.add(0, 5, 4, activity->t("hud.target.trade"));
  }
  // Cancelling is offered just for the monster that is the player's current target.
  if (kind == "monster" && activity->state().player().optString("target") == id) {
    items.add(0, 6, 5, t("cancel"));
  }
  const std::weak_ptr<NativeBattleList*> weak = self_;
  popup->setOnMenuItemClickListener([weak, id](droid::MenuItem* item) {
    NativeBattleList* panel = alive(weak);
    if (!panel) return false;
    // The state moves on while the menu is open, so the entity is read and checked again at the
    // pick. One that is no longer listed makes the pick do nothing.
    const droid::JSONObject entity = panel->actor(id);
    if (!panel->visible(entity, panel->activity->state().player())) return false;
    PlayerCommands& commands = panel->activity->commands();
    // The cases are the item ids, the second argument of each add above; the third is just the
    // place in the menu.
    switch (item->getItemId()) {
      case 1:
        panel->choose(id);
        break;
      case 2:
        commands.action("attack", Json::obj("targetId", id));
        break;
      case 3:
        panel->activity->privateChat(TargetSelection::characterKey(entity));
        break;
      case 4:
        // As on the target card: a member of the player's party is told
        // of, not invited.
        if (NativePartyList::member(panel->activity->state().snapshot, id)) {
          panel->activity->notices().toast(
              panel->activity->t("hud.target.party_member",
                                 plaintext::cut(entity.optString("name"), plaintext::kNameUnits)),
              true);
        } else {
          commands.action("partyInvite", Json::obj("targetId", id));
        }
        break;
      case 5:
        commands.action("tradeRequest", Json::obj("targetId", id));
        break;
      case 6:
        commands.cancelTarget();
        break;
      default:
        return false;
    }
    return true;
  });
  popup->show();
}

// Items are told apart by id ranges that the listener turns back into values: 1 to 5 are the
// orders, 10 and 11 the two switches, 20 to 22 the widths, 30 the reset and 41 to 43 the kinds.
// Picking id 21, for example, sets widthChoice to 21 - 20 = 1, "normal". A new item needs an id
// outside these ranges and a branch below.
void NativeBattleList::menu() {
  if (popup) popup->dismiss();
  popup = std::make_shared<droid::PopupMenu>(activity, sortButton.get());
  droid::Menu& items = popup->getMenu();
  for (int i = 0; i < static_cast<int>(ORDERS.size()); ++i) {
    items.add(1, i + 1, i, t(ORDERS[static_cast<std::size_t>(i)]))->setChecked(i == order);
  }
  // Makes the orders an exclusive group, of which one item is checked at a time. It acts on items
  // already in the group, so it follows the loop.
  items.setGroupCheckable(1, true, true);
  items.add(0, 10, 10, t("party"))->setCheckable(true)->setChecked(partyOnly);
  items.add(0, 11, 11, t("compact"))->setCheckable(true)->setChecked(compact);
  droid::Menu* kinds = items.addSubMenu(0, 0, 0, t("filters"));
  // Starts at 41 to pass over chip 0, "all". Id 41 reads chip 1 and mask 4, so the menu shows the
  // same words as the chips, which must have been built by then.
  for (int id = 41; id <= 43; ++id) {
    kinds->add(3, id, id - 40, chips[static_cast<std::size_t>(id - 40)]->text.toString())
        ->setCheckable(true)
        ->setChecked((filters & MASKS[static_cast<std::size_t>(id - 40)]) != 0);
  }
  droid::Menu* widths = items.addSubMenu(0, 0, 0, t("width"));
  const char* names[3] = {"small", "normal", "large"};
  for (int id = 20; id <= 22; ++id) {
    widths->add(2, id, id - 20, t(names[id - 20]))->setChecked(id - 20 == widthChoice);
  }
  widths->setGroupCheckable(2, true, true);
  items.add(0, 30, 30, t("reset"));

  const std::weak_ptr<NativeBattleList*> weak = self_;
  popup->setOnMenuItemClickListener([weak](droid::MenuItem* item) {
    NativeBattleList* panel = alive(weak);
    // Without preferences a pick changes nothing, not even for this session.
    if (!panel || !panel->activity->preferences) return false;
    droid::SharedPreferences::Editor edit = panel->activity->preferences->edit();
    const int id = item->getItemId();
    if (id >= 1 && id <= 5) {
      panel->order = id - 1;
      edit.putInt("battle.order", panel->order);
    } else if (id == 10) {
      panel->partyOnly = !panel->partyOnly;
      edit.putBoolean("battle.partyOnly", panel->partyOnly);
    } else if (id == 11) {
      panel->compact = !panel->compact;
      edit.putBoolean("battle.compact", panel->compact);
    } else if (id >= 20 && id <= 22) {
      panel->widthChoice = id - 20;
      edit.putInt(panel->layoutKey + "size", panel->widthChoice);
    } else if (id == 30) {
      // -1 means no place was chosen, so the next placement uses the default one. The stored keys
      // go too, or the old place would return with the next panel.
      panel->xFraction = panel->yFraction = -1;
      edit.remove(panel->layoutKey + "x").remove(panel->layoutKey + "y");
    } else if (id >= 41 && id <= 43) {
      // Toggles one kind and leaves the others: from 7, id 41 gives 7 ^ 4 = 3, players and NPCs.
      // Party only is switched off so that the kinds decide the listing again.
      panel->filters ^= MASKS[static_cast<std::size_t>(id - 40)];
      panel->partyOnly = false;
      edit.putInt("battle.filters", panel->filters).putBoolean("battle.partyOnly", false);
    } else {
      // Leaves before apply, so an id outside the ranges, such as the 0 of the submenus, stores
      // nothing.
      return false;
    }
    edit.apply();
    panel->changed();
    return true;
  });
  popup->show();
}

// --- Drag ----------------------------------------------------------------------------

bool NativeBattleList::Drag::onTouch(droid::View*, droid::MotionEvent& event) {
  // Screen coordinates are needed because the panel moves under the finger; coordinates relative
  // to the view would shift with every step of the drag.
  const float x = event.getRawX();
  const float y = event.getRawY();
  switch (event.getActionMasked()) {
    case droid::MotionEvent::ACTION_DOWN:
      downX = x;
      downY = y;
      startLeft = static_cast<float>(panel->getLeft());
      startTop = static_cast<float>(panel->getTop());
      moved = false;
      return true;
    case droid::MotionEvent::ACTION_MOVE: {
      const float dx = x - downX, dy = y - downY;
      if (!moved) {
        const int slop = droid::ViewConfiguration::get(panel->activity).getScaledTouchSlop();
        // Below the touch slop the gesture can still be a tap, so it is kept but moves nothing.
        // Once moved is set it stays set until the next press, even if the finger comes back to
        // where it started.
        if (std::hypot(dx, dy) < static_cast<float>(slop)) return true;
        moved = true;
      }
      // The place is a fraction of the space the panel leaves free, so it can be carried over to
      // another size. With 800 pixels of width and a panel of 200, 600 are free; a left edge of
      // 150 dragged by 90 gives 240 / 600 = 0.4. The minimum of 1 prevents a division by zero when
      // the panel fills the screen.
      const float freeX = std::max(1, panel->px(panel->geometry.width) - panel->getWidth());
      const float freeY = std::max(1, panel->px(panel->geometry.height) - panel->getHeight());
      // Clamping to 0 and 1 stops the panel at the edges however far the finger goes.
      panel->xFraction = clamp((startLeft + dx) / freeX);
      panel->yFraction = clamp((startTop + dy) / freeY);
      panel->position(panel->partyList ? panel->partyList() : nullptr);
      return true;
    }
    case droid::MotionEvent::ACTION_UP:
      // The fractions are written once, at the lift, and not on each move. A tap on an unfolded
      // panel ends here without effect.
      if (moved) {
        if (panel->activity->preferences) {
          panel->activity->preferences->edit()
              .putFloat(panel->layoutKey + "x", panel->xFraction)
              .putFloat(panel->layoutKey + "y", panel->yFraction)
              .apply();
        }
      } else if (panel->collapsed) {
        panel->fold();
      }
      return true;
    // A cancelled gesture is neither stored nor taken as a tap.
    case droid::MotionEvent::ACTION_CANCEL:
      return true;
    default:
      return false;
  }
}

}  // namespace orvek
