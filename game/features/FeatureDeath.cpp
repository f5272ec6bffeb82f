// The death window: the hub opens it while the player is dead outside a
// guild war; its one button asks the server to bring the character back,
// and only the server's answer without an error closes it.
#include <memory>
#include <string>

#include "droid/data/json.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/features/FeatureWindows.h"
#include "game/input/CommandContext.h"
#include "game/session/ActionSender.h"
#include "game/session/ShownWindow.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

void FeatureWindows::deathWindow(CommandContext* activity) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto column = activity->col();
  column->addView(activity->words(activity->t("main.death.message"), 16, skin->palette.ink));
  // The activity outlives its windows; the press may come again before the
  // answer, and each press asks again.
  auto back = NativeGameplayWindows::button(
      activity, activity->t("main.death.return"), false, droid::Runnable([activity] {
        // The answer closes the death window it was asked from, and only that one.
        const std::weak_ptr<droid::Dialog> asked = activity->windows().openDialog;
        activity->actions().actionAfter("respawn", droid::JSONObject(),
                                        droid::Runnable([activity, asked] {
                                          closeIfShown(activity->windows(), asked, "death");
                                        }));
      }));
  activity->space(column.get(), back, -1, 48);
  NativeGameplayWindows::open(activity, activity->t("main.death.return"), column, "death");
}

}  // namespace orvek
