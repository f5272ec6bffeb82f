/*
 * Brings replies from the web API's worker back to the UI thread and supplies the translation,
 * unit and layout helpers that windows share. Both request methods hold the context weakly and
 * deliver through ui(), whose tasks do nothing once `destroyed` is set. Calls made for windows
 * also stay in windowCalls_, so that leaving the world can cancel them together.
 */
#include "game/session/GameContext.h"

#include <cmath>

#include "droid/lang/exceptions.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "game/diag/FailureLog.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"
#include "game/net/Api.h"

namespace orvek {

namespace {

// Hands every change of a text field's text to a function. A watcher
// without a function does nothing (it never throws out of the field).
class RememberWatcher : public droid::TextWatcher {
 public:
  explicit RememberWatcher(std::function<void(const std::string&)> remember)
      : remember_(std::move(remember)) {}
  void onTextChanged(const droid::CharSequence& text, int, int, int) override {
    if (remember_) remember_(text.toString());
  }

 private:
  std::function<void(const std::string&)> remember_;
};

}  // namespace

GameContext::GameContext() : handler(droid::Looper::getMainLooper()), loader("loader", 0) {}

GameContext::~GameContext() = default;

void GameContext::ui(droid::Runnable runnable) {
  if (destroyed) return;
  // The context must already be owned by a shared_ptr, or shared_from_this throws. The strong
  // reference keeps it alive while the task waits in the queue.
  std::shared_ptr<GameContext> self = shared_from_this();
  handler.post(droid::Runnable([self, runnable = std::move(runnable)] {
    // Tested again because onDestroy may run between the post and this turn.
    if (self->destroyed) return;
    runnable.run();
  }));
}

void GameContext::request(const std::string& path, const droid::JSONObject& body,
                          std::function<void(droid::JSONObject, std::exception_ptr)> then) {
  // The reply comes on the web API's worker.
  const std::weak_ptr<GameContext> owner = weak_from_this();
  api->request(
      path, body,
      [owner, then = std::move(then)](droid::JSONObject reply, std::exception_ptr failure) {
        const std::shared_ptr<GameContext> self = owner.lock();
        if (!self) return;
        // The reply and the failure are captured by value, since the worker's callback returns
        // before the posted task runs.
        self->ui(droid::Runnable([then, reply, failure] { then(reply, failure); }));
      });
}

std::shared_ptr<Api::Call> GameContext::windowRequest(
    const std::string& path, const droid::JSONObject& body,
    std::function<void(droid::JSONObject, std::exception_ptr)> then) {
  const std::weak_ptr<GameContext> owner = weak_from_this();
  // The callback needs the handle of its own call, which exists only after api->windowRequest
  // returns. This shared slot is captured empty and filled afterwards. It is filled and read on
  // the UI thread, so a posted reply finds it set even when the answer comes at once.
  auto call = std::make_shared<std::shared_ptr<Api::Call>>();
  const std::shared_ptr<Api::Call> handle = api->windowRequest(
      path, body,
      [owner, call, then = std::move(then)](droid::JSONObject reply, std::exception_ptr failure) {
        const std::shared_ptr<GameContext> self = owner.lock();
        if (!self) return;
        self->ui(droid::Runnable([then, reply, failure, call] {
          // Ended after the reply came and before its turn: dropped.
          if (*call && (*call)->cancelled()) return;
          then(reply, failure);
        }));
      });
  *call = handle;
  // A use count of 1 means that only this list still holds the call. While its callback lives, the
  // slot counts as a second owner, so a call still on its way is kept even if the window dropped
  // its handle.
  std::erase_if(windowCalls_, [](const auto& c) { return c.use_count() == 1 || c->cancelled(); });
  windowCalls_.push_back(handle);
  return handle;
}

void GameContext::endWindowCalls() {
  // Clearing the list alone would stop nothing: a reply already posted is dropped only because its
  // task finds the call cancelled.
  for (const auto& call : windowCalls_) call->cancel();
  windowCalls_.clear();
}

std::string GameContext::t(const std::string& key, const std::vector<droid::Obj>& args) {
  return i18n->tv(key, args);
}

droid::JSONObject GameContext::ownedItem(const droid::JSONObject& row) {
  std::string missed;
  droid::JSONObject shown = I18nCatalog::localizeOwnedItem(row, i18n, &missed);
  // The log is asked only after a text was missed, so a fully translated row does not use up the
  // single record.
  if (!missed.empty() && untranslated_.first("owned item text")) {
    FailureLog::record(this, "catalog",
                       droid::IllegalStateException("Unknown translation key: " + missed));
  }
  return shown;
}

int GameContext::dp(float x) const {
  // Halves round up, for negative values too: at density 1.5, dp(3) is 4.5 and gives 5, while
  // dp(-3) gives -4.
  return static_cast<int>(std::floor(x * getResources().getDisplayMetrics().density + 0.5f));
}

int GameContext::hu(float x) const {
  return static_cast<int>(
      std::floor(hudScale * x * getResources().getDisplayMetrics().density + 0.5f));
}

std::shared_ptr<droid::LinearLayout> GameContext::row() {
  auto layout = std::make_shared<droid::LinearLayout>(this);
  layout->setOrientation(droid::LinearLayout::HORIZONTAL);
  layout->setGravity(droid::Gravity::CENTER_VERTICAL);
  return layout;
}

std::shared_ptr<droid::LinearLayout> GameContext::col() {
  auto layout = std::make_shared<droid::LinearLayout>(this);
  layout->setOrientation(droid::LinearLayout::VERTICAL);
  return layout;
}

std::shared_ptr<droid::ScrollView> GameContext::scroll(const std::shared_ptr<droid::View>& child) {
  auto view = std::make_shared<droid::ScrollView>(this);
  // A child shorter than the view keeps its own height instead of being stretched.
  view->setFillViewport(false);
  if (child) view->addView(child);
  return view;
}

void GameContext::space(droid::LinearLayout* layout, const std::shared_ptr<droid::View>& child,
                        int width, int height) {
  // Negative sizes are layout constants and must skip the scaling: at two pixels per HUD unit,
  // hu(-2) would turn wrap-content into -4. The weight of 0 gives the child no share of leftover
  // space.
  auto params = std::make_shared<droid::LinearLayout::LayoutParams>(
      width >= 0 ? hu(static_cast<float>(width)) : width,
      height >= 0 ? hu(static_cast<float>(height)) : height, 0.0f);
  // -1 leaves the gravity unset, so the layout's own gravity places the child.
  params->gravity = -1;
  const int margin = hu(3);
  params->setMargins(margin, margin, margin, margin);
  layout->addView(child, params);
}

void GameContext::rememberText(droid::EditText* field,
                               std::function<void(const std::string&)> remember) {
  // The watcher is added beside those already there, so a second call for the same field makes
  // both functions run.
  field->watchers.push_back(std::make_shared<RememberWatcher>(std::move(remember)));
}

}  // namespace orvek
