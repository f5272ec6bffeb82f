#include "game/ui/Immersive.h"

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/view/popup.h"
#include "droid/view/view.h"
#include "game/session/GameContext.h"
#include "game/session/Notices.h"

namespace orvek {

void Immersive::keep(droid::Window* window) {
  if (window == nullptr) return;
  auto* activity = dynamic_cast<GameContext*>(window->getContext());
  if (activity == nullptr) return;
  droid::View* decor = window->getDecorView();
  if (decor == nullptr) return;
  // The decor view lives no longer than the activity's windows, and the
  // detach post goes through the activity's handler, which its end empties.
  decor->addOnLayoutChangeListener([activity](droid::View*, int, int, int, int, int, int, int,
                                              int) { activity->notices().reflowNotice(); });
  decor->addOnAttachStateChangeListener(std::make_shared<droid::View::LambdaAttachListener>(
      [activity](droid::View*) {
        activity->notices().raiseNotice();
        activity->notices().reflowNotice();
      },
      [activity](droid::View*) {
        activity->handler.post(droid::Runnable([activity] { activity->notices().reflowNotice(); }));
      }));
}

void Immersive::show(droid::Dialog* dialog) {
  if (dialog == nullptr) return;
  keep(dialog->getWindow());
  dialog->show();
}

void Immersive::show(const std::shared_ptr<droid::PopupWindow>& popup, droid::View* parent,
                     int gravity, int x, int y) {
  if (popup) popup->showAtLocation(parent, gravity, x, y);
}

}  // namespace orvek
