/*
 * Shows a dialog with two buttons and runs the caller's action when the positive one is pressed,
 * provided the activity still exists at that moment.
 */
#include "game/windows/AskFirst.h"

#include <memory>
#include <utility>

#include "droid/app/dialog.h"
#include "game/input/CommandContext.h"
#include "game/ui/Immersive.h"

namespace orvek {

void askFirst(CommandContext* activity, const std::string& question, const std::string& act,
              std::function<void(CommandContext*)> then) {
  droid::AlertDialog::Builder builder(activity);
  builder.setTitle(question);
  // The dialog holds its listener: it reaches the activity weakly.
  const std::weak_ptr<CommandContext> owner = activity->sharedCommandContext();
  builder.setPositiveButton(act, [owner, then = std::move(then)](droid::Dialog*, int) {
    if (const std::shared_ptr<CommandContext> self = owner.lock()) then(self.get());
  });
  // With a null listener this button runs no code of ours, so `then` stays uncalled.
  builder.setNegativeButton(activity->t("social.cancel"), nullptr);
  Immersive::show(builder.create().get());
}

}  // namespace orvek
