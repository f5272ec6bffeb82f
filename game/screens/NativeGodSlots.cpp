/*
 * Lays out the player's class skills as a grid of tappable cells and turns a tap into one action
 * for the server. The work is done in a single pass, and what lives on afterwards are the cells'
 * click listeners, each holding the context weakly along with the slot and its skill's id. A tap
 * sends the action together with a callback, and that callback closes the dialog that was open
 * when the tap came. The list of skills is read anew at each opening.
 */
#include "game/screens/NativeGodSlots.h"

#include <memory>
#include <string>
#include <vector>

#include "droid/view/grid_layout.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/session/ActionSender.h"
#include "game/session/ShownWindow.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

void NativeGodSlots::pick(CommandContext* activity, int slot) {
  const std::vector<droid::JSONObject> skills = activity->commands().classSkills();
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  const int edge = activity->hu(54);
  const int inset = activity->hu(6);

  auto grid = std::make_shared<droid::GridLayout>(activity);
  grid->setColumnCount(6);
  grid->setOrientation(droid::GridLayout::HORIZONTAL);
  // Weak, because the window holds the cells and the cells hold their listeners: a strong pointer
  // here would keep the context alive for as long as the cells exist.
  const std::weak_ptr<CommandContext> owner = activity->sharedCommandContext();
  for (const droid::JSONObject& skill : skills) {
    auto cell = activity->col();
    cell->setGravity(droid::Gravity::CENTER_HORIZONTAL);
    CartoonSkin::pressOn(cell.get(), skin->card());
    cell->setPadding(inset, inset, inset, inset + skin->u(4));
    auto icon = NativeGameplayWindows::icon(activity, skill);
    cell->addView(icon, std::make_shared<droid::LinearLayout::LayoutParams>(edge, edge));
    auto name = NativeGameplayWindows::text(activity, skill.optString("name", ""), 9,
                                            skin->palette.ink, 800);
    name->setGravity(droid::Gravity::CENTER);
    name->setMaxLines(2);
    // A fixed width for the name keeps the cells equally wide whatever its length: with an edge of
    // 54 and an inset of 6 it is 66, and longer names wrap to a second line.
    cell->addView(name, std::make_shared<droid::LinearLayout::LayoutParams>(
                            edge + 2 * inset, droid::LayoutParams::WRAP_CONTENT));
    const std::string id = skill.optString("id", "");
    cell->setOnClickListener([owner, slot, id](droid::View*) {
      const std::shared_ptr<CommandContext> self = owner.lock();
      if (!self) return;
      // Weak once more, since the callback may wait for the reply longer than the context lives.
      const std::weak_ptr<CommandContext> back = self;
      // The reply closes the picker it was chosen in, and only that one.
      const std::weak_ptr<droid::Dialog> picker = self->windows().openDialog;
      self->actions().actionAfter("godSlot", Json::obj("slot", slot, "skillId", id),
                                  droid::Runnable([back, picker] {
                                    if (auto again = back.lock())
                                      closeIfShown(again->windows(), picker, "godSlots");
                                  }));
    });
    auto params = std::make_shared<droid::GridLayout::LayoutParams>(
        droid::LayoutParams::WRAP_CONTENT, droid::LayoutParams::WRAP_CONTENT);
    // Half the inset on each side: an inset of 6 gives margins of 3, so neighbouring cells stand 6
    // apart.
    const int margin = inset / 2;
    params->leftMargin = params->topMargin = params->rightMargin = params->bottomMargin = margin;
    grid->addView(cell, params);
  }
  activity->windows().show(activity->t("hud.god_slot_title"), activity->scroll(grid), "godSlots");
}

}  // namespace orvek
