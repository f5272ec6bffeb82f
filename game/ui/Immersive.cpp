/*
 * Ties each window of the game activity to the notice through listeners on its decor view. A
 * dialog gets its listeners just before it is shown, and from then on layout and attachment events
 * drive the notice without further calls.
 */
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
  // The window's context must itself be the game activity; one wrapped in another context is
  // passed over.
  auto* activity = dynamic_cast<GameContext*>(window->getContext());
  if (activity == nullptr) return;
  droid::View* decor = window->getDecorView();
  if (decor == nullptr) return;
  // The decor's listeners may outlive the activity (a window it left open
  // is taken away later): they point back at it weakly.
  const std::weak_ptr<GameContext> owner = activity->weak_from_this();
  decor->addOnLayoutChangeListener([owner](droid::View*, int, int, int, int, int, int, int, int) {
    if (auto self = owner.lock()) self->notices().reflowNotice();
  });
  decor->addOnAttachStateChangeListener(std::make_shared<droid::View::LambdaAttachListener>(
      [owner](droid::View*) {
        if (auto self = owner.lock()) {
          self->notices().raiseNotice();
          self->notices().reflowNotice();
        }
      },
      [owner](droid::View*) {
        auto self = owner.lock();
        if (!self) return;
        // Posted so that the notice is placed after the detach has finished. The runnable holds
        // the activity weakly too, since it may be gone by then.
        self->handler.post(droid::Runnable([owner] {
          if (auto again = owner.lock()) again->notices().reflowNotice();
        }));
      }));
}

void Immersive::show(droid::Dialog* dialog) {
  if (dialog == nullptr) return;
  // Hooked before show(), so that the attachment this causes is already heard.
  keep(dialog->getWindow());
  dialog->show();
}

void Immersive::show(const std::shared_ptr<droid::PopupWindow>& popup, droid::View* parent,
                     int gravity, int x, int y) {
  if (popup) popup->showAtLocation(parent, gravity, x, y);
}

}  // namespace orvek
