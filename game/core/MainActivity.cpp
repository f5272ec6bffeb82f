#include "game/core/MainActivity.h"

#include <cmath>
#include <exception>
#include <utility>

#include "droid/content/support.h"
#include "droid/lang/system.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "game/art/CharacterArt.h"
#include "game/common/Json.h"
#include "game/core/Immersive.h"
#include "game/diag/Diagnostics.h"
#include "game/diag/FailureLog.h"
#include "game/i18n/I18n.h"
#include "game/net/Api.h"
#include "game/net/BuildInfo.h"
#include "game/net/GameSocket.h"
#include "game/net/Http.h"
#include "game/net/Updater.h"
#include "game/ui/HudSkin.h"

namespace orvek {

namespace {

// The window flag that keeps the screen on while the activity is shown.
constexpr int FLAG_KEEP_SCREEN_ON = 128;
constexpr long long TICK_MS = 250;
constexpr long long INFO_DELAY_MS = 120;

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

int64_t uptime() { return droid::SystemClock::uptimeMillis(); }

}  // namespace

MainActivity::Setup::Setup() : apiBase(BuildInfo::BASE) {}

MainActivity::MainActivity() : MainActivity(Setup()) {}

MainActivity::MainActivity(Setup setup)
    : handler(droid::Looper::getMainLooper()),
      loader("loader", 0),
      feedback(std::make_shared<FeedbackQueue>()),
      setup_(std::move(setup)) {
  // The runnables hold the activity as a plain pointer: they are posted
  // only through `handler`, which onDestroy (and the destructor) empties.
  tick = droid::Runnable([this] { runTick(); });
  nextFeedbackRunnable = droid::Runnable([this] { showNextFeedback(); });
  feedbackRunnable = droid::Runnable([this] {
    feedbackPosted = false;
    showNextFeedback();
  });
}

MainActivity::~MainActivity() {
  // A pending post must never reach a freed activity, also when it was
  // released without onDestroy.
  handler.removeCallbacksAndMessages(nullptr);
}

void MainActivity::onCreate(droid::Bundle*) {
  diagnostics = Diagnostics::install(this);
  preferences = getSharedPreferences("preferences", 0);
  i18n = std::make_shared<I18n>(this, *preferences);
  if (!setup_.trustFile.empty()) HttpURLConnection::trustCertificatesForTesting(setup_.trustFile);
  api = std::make_shared<Api>(setup_.apiBase, i18n);
  updater = setup_.updater ? setup_.updater : std::make_shared<Updater>(this, setup_.apiBase, i18n);
  // The packaged HUD art until the content is verified; the start-up road
  // swaps in one over the updater.
  hudSkin = std::make_shared<HudSkin>(this, nullptr);
  if (setup_.catalog) {
    catalog = setup_.catalog;
    localizedCatalog = std::make_shared<I18nCatalog::Localized>(catalog, i18n);
  }
  if (setup_.snapshot) snapshot = setup_.snapshot;
  installFailureSink();

  window.frameListener = [this](droid::Window*, float frameMs, int) {
    if (diagnostics) diagnostics->frame(uptime(), frameMs);
  };
  getWindow()->addFlags(FLAG_KEEP_SCREEN_ON);
  Immersive::keep(getWindow());
  handler.post(tick);
}

std::shared_ptr<CharacterArt> MainActivity::characterArt() {
  if (!characterArt_) {
    characterArt_ = std::make_shared<CharacterArt>(updater, Json::object(catalog, "characters"));
  }
  return characterArt_;
}

void MainActivity::tap(int, int, const std::string&) {}

void MainActivity::failure(const std::exception& e) {
  FailureLog::record(droid::File(getFilesDir()), "game", e);
}

int MainActivity::walkStep(droid::JSONObject step) {
  if (!socket) return 0;
  step.put("language", i18n ? i18n->code() : std::string("pt-BR"));
  step.put("terrainKey", Json::object(snapshot, "map").optString("terrainKey"));
  return socket->send(step);
}

void MainActivity::installFailureSink() {
  // A failure that escapes a looper entry, a listener or a posted runnable
  // goes to the failure log under the stage of the phase it happened in.
  const droid::File files(getFilesDir());
  std::shared_ptr<const std::atomic<bool>> inWorld = inWorld_;
  droid::detail::setFailureSink(
      [files, inWorld](const std::string&, const std::string&, std::exception_ptr failure) {
        FailureLog::record(files, inWorld->load() ? "game" : "account", failure);
      });
}

void MainActivity::runTick() {
  // The world view's values (rendered frames, frame rate, area, animation
  // counters) are 0 while there is none; the screen then shows no world.
  const long long frames = 0;
  const int state = 0;
  if (diagnostics) diagnostics->beat(uptime(), frames, state);
  if (!destroyed) handler.postDelayed(tick, TICK_MS);
}

void MainActivity::onResume() { resumed = true; }

void MainActivity::onPause() {
  resumed = false;
  moving = false;
  heldDirection = {0, 0};
  heldDirectionKeys.clear();
}

void MainActivity::onDestroy() {
  destroyed = true;
  handler.removeCallbacksAndMessages(nullptr);
  if (socket) socket->close();
  loader.shutdownNow();
  if (api) api->close();
}

void MainActivity::onConfigurationChanged(droid::Configuration& configuration) {
  droid::Activity::onConfigurationChanged(configuration);
}

void MainActivity::onBackPressed() {
  if (covered()) closeDialog();
}

// --- Posting, translation and units ---------------------------------------------

void MainActivity::ui(droid::Runnable runnable) {
  if (destroyed) return;
  std::shared_ptr<MainActivity> self = shared_from_this();
  handler.post(droid::Runnable([self, runnable = std::move(runnable)] {
    if (self->destroyed) return;
    runnable.run();
  }));
}

std::string MainActivity::t(const std::string& key, const std::vector<droid::Obj>& args) {
  return i18n->tv(key, args);
}

int MainActivity::dp(float x) const {
  return static_cast<int>(std::floor(x * getResources().getDisplayMetrics().density + 0.5f));
}

int MainActivity::hu(float x) const {
  return static_cast<int>(
      std::floor(hudScale * x * getResources().getDisplayMetrics().density + 0.5f));
}

// --- State ----------------------------------------------------------------------

droid::JSONObject MainActivity::player() const { return Json::object(snapshot, "player"); }

std::string MainActivity::baseOf(const droid::JSONObject& item) {
  return item.has("baseId") ? item.optString("baseId") : item.optString("id");
}

bool MainActivity::npcWindow(const std::string& key) {
  return key == "shop" || key == "bank" || key == "depot" || key == "travel" ||
         key == "blessings" || key == "arena";
}

// --- Windows, notices and the feedback line ---------------------------------------

void MainActivity::closeDialog() {
  if (openDialog) {
    std::shared_ptr<droid::Dialog> dialog = std::move(openDialog);
    openDialog.reset();
    dialog->dismiss();
    // Whatever of the window is running now (a listener of its own) must
    // not lose its views under it: the last reference goes later.
    handler.post(droid::Runnable([dialog] {}));
  }
  windowKey.clear();
}

void MainActivity::npcDismissed(const std::string&) {
  // Only a service window closed while in the world concerns the server,
  // and its "close" goes out through the game connection's action road.
}

void MainActivity::stopMoving() {
  moving = false;
  heldDirection = {0, 0};
  heldDirectionKeys.clear();
}

void MainActivity::toast(const std::string& text, bool error) {
  ui(droid::Runnable([this, text, error] {
    if (gameBuilt) {
      queueFeedback(text, error, false, droid::JSONObject(nullptr));
    } else {
      showToast(text, error, droid::JSONObject(nullptr));
    }
  }));
}

void MainActivity::showToast(const std::string&, bool, droid::JSONObject) {
  // Drawn by the HUD notice: over the HUD in the world (with the payload),
  // else over the full screen for FeedbackQueue::duration(error) ms.
}

void MainActivity::showBroadcast(const std::string&) {
  // Shown by the broadcast banner over the HUD in the world; until the
  // banner exists, and outside the world, a broadcast is dropped.
}

void MainActivity::reflowNotice() {}

void MainActivity::raiseNotice() {}

void MainActivity::queueFeedback(const std::string& text, bool error) {
  queueFeedback(text, error, false, droid::JSONObject(nullptr));
}

void MainActivity::queueFeedback(const std::string& text, bool error, bool force,
                                 droid::JSONObject payload) {
  if (!feedback->offer(text, error, force, uptime(), std::move(payload))) return;
  if (error) {
    if (feedbackPosted) handler.removeCallbacks(feedbackRunnable);
    handler.postDelayed(feedbackRunnable, 0);
  } else if (!feedbackPosted) {
    handler.postDelayed(feedbackRunnable, INFO_DELAY_MS);
  }
  feedbackPosted = true;
}

void MainActivity::showNextFeedback() {
  const int64_t now = uptime();
  std::shared_ptr<FeedbackQueue::Entry> entry = feedback->current(now);
  if (!entry) {
    shownFeedback.reset();
    feedbackUntil = 0;
    return;
  }
  if (entry != shownFeedback) {
    showToast(entry->text, entry->error, entry->payload);
    shownFeedback = entry;
  }
  if (feedback->shownUntil != feedbackUntil) {
    handler.removeCallbacks(nextFeedbackRunnable);
    feedbackUntil = feedback->shownUntil;
    const int64_t wait = feedbackUntil - now;
    handler.postDelayed(nextFeedbackRunnable, wait > 0 ? wait : 1);
  }
}

void MainActivity::clearFeedback() {
  handler.removeCallbacks(feedbackRunnable);
  handler.removeCallbacks(nextFeedbackRunnable);
  feedback->clear();
  shownFeedback.reset();
  feedbackPosted = false;
  feedbackUntil = 0;
}

void MainActivity::changeLanguage(const std::string& code) {
  if (code == i18n->code()) return;
  i18n->setLanguage(code);
  if (localizedCatalog) localizedCatalog->language(i18n);
  if (rawInteraction) interaction = I18nCatalog::localizeInteraction(rawInteraction, i18n);
}

// --- View helpers -------------------------------------------------------------------

std::shared_ptr<droid::LinearLayout> MainActivity::row() {
  auto layout = std::make_shared<droid::LinearLayout>(this);
  layout->setOrientation(droid::LinearLayout::HORIZONTAL);
  layout->setGravity(16);
  return layout;
}

std::shared_ptr<droid::LinearLayout> MainActivity::col() {
  auto layout = std::make_shared<droid::LinearLayout>(this);
  layout->setOrientation(droid::LinearLayout::VERTICAL);
  return layout;
}

std::shared_ptr<droid::ScrollView> MainActivity::scroll(const std::shared_ptr<droid::View>& child) {
  auto view = std::make_shared<droid::ScrollView>(this);
  view->setFillViewport(false);
  if (child) view->addView(child);
  return view;
}

void MainActivity::space(droid::LinearLayout* layout, const std::shared_ptr<droid::View>& child,
                         int width, int height) {
  auto params = std::make_shared<droid::LinearLayout::LayoutParams>(
      width >= 0 ? hu(static_cast<float>(width)) : width,
      height >= 0 ? hu(static_cast<float>(height)) : height, 0.0f);
  params->gravity = -1;
  const int margin = hu(3);
  params->setMargins(margin, margin, margin, margin);
  layout->addView(child, params);
}

void MainActivity::rememberText(droid::EditText* field,
                                std::function<void(const std::string&)> remember) {
  field->watchers.push_back(std::make_shared<RememberWatcher>(std::move(remember)));
}

std::shared_ptr<droid::Activity> createMainActivity() { return std::make_shared<MainActivity>(); }

}  // namespace orvek
