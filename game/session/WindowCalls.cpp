#include "game/session/WindowCalls.h"

#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/content/looper.h"
#include "droid/view/view.h"
#include "game/session/GameContext.h"
#include "game/session/WindowShell.h"

namespace orvek {

struct WindowCalls::State {
  // A call and the key of the window it was asked from ("" for none).
  struct Held {
    std::weak_ptr<Api::Call> call;
    std::string key;
  };
  std::vector<Held> held;
  // The window whose closing is watched: one listener on its views.
  std::weak_ptr<droid::Dialog> watched;
};

namespace {

using State = WindowCalls::State;

// The open window, while it is showing.
std::shared_ptr<droid::Dialog> shownDialog(GameContext* activity) {
  const std::shared_ptr<droid::Dialog>& open = activity->windows().openDialog;
  return open && open->isShowing() ? open : nullptr;
}

void settle(const std::shared_ptr<State>& state, GameContext* activity);

// Watches the open window (once): when its views leave the screen, its
// calls are settled on the next turn, once whatever replaced it is open.
void watchOpen(const std::shared_ptr<State>& state, GameContext* activity) {
  const std::shared_ptr<droid::Dialog> dialog = shownDialog(activity);
  if (!dialog || state->watched.lock() == dialog) return;
  droid::View* views = dialog->getWindow()->getDecorView();
  if (!views) return;
  state->watched = dialog;
  const std::weak_ptr<State> weakState = state;
  const std::weak_ptr<GameContext> owner = activity->weak_from_this();
  views->addOnAttachStateChangeListener(std::make_shared<droid::View::LambdaAttachListener>(
      nullptr, [weakState, owner](droid::View*) {
        const std::shared_ptr<GameContext> self = owner.lock();
        if (!self || !weakState.lock()) return;
        GameContext* context = self.get();
        self->ui(droid::Runnable([weakState, context] {
          if (const std::shared_ptr<State> held = weakState.lock()) settle(held, context);
        }));
      }));
}

// Ends the calls whose window no longer shows; those of a window opened
// again under its key stay, watched on its new views.
void settle(const std::shared_ptr<State>& state, GameContext* activity) {
  WindowShell& windows = activity->windows();
  std::erase_if(state->held, [&](const State::Held& held) {
    const std::shared_ptr<Api::Call> call = held.call.lock();
    if (!call || call->cancelled()) return true;
    if (held.key.empty() || windows.shows(held.key)) return false;
    call->cancel();
    return true;
  });
  if (!state->held.empty()) watchOpen(state, activity);
}

}  // namespace

WindowCalls::WindowCalls(GameContext* activity)
    : activity_(activity), state_(std::make_shared<State>()) {}

WindowCalls::~WindowCalls() = default;

std::shared_ptr<Api::Call> WindowCalls::request(
    const std::string& path, const droid::JSONObject& body,
    std::function<void(droid::JSONObject, std::exception_ptr)> then) {
  // Ended and answered calls are let go of here: the list holds only what
  // is on its way.
  std::erase_if(state_->held, [](const State::Held& held) {
    const std::shared_ptr<Api::Call> call = held.call.lock();
    return !call || call->cancelled();
  });
  const std::shared_ptr<Api::Call> call = activity_->windowRequest(path, body, std::move(then));
  const bool open = shownDialog(activity_) != nullptr;
  state_->held.push_back(State::Held{call, open ? activity_->windows().windowKey : std::string()});
  if (open) watchOpen(state_, activity_);
  return call;
}

}  // namespace orvek
