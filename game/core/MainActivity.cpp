#include "game/core/MainActivity.h"

#include <cmath>
#include <exception>
#include <utility>

#include "droid/content/support.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/draw_guard.h"
#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/progress.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/art/CharacterArt.h"
#include "game/audio/NativeAudio.h"
#include "game/centre/PadCenter.h"
#include "game/chat/NativeChatPopover.h"
#include "game/common/Json.h"
#include "game/core/ChatUnread.h"
#include "game/core/FeedbackText.h"
#include "game/diag/Diagnostics.h"
#include "game/diag/FailureLog.h"
#include "game/diag/StoredSetting.h"
#include "game/features/Community.h"
#include "game/features/NativeGenesis.h"
#include "game/features/NativeHunts.h"
#include "game/features/NativeTutorial.h"
#include "game/features/Portrait.h"
#include "game/features/Shops.h"
#include "game/hud/NativeHud.h"
#include "game/i18n/I18n.h"
#include "game/input/GameController.h"
#include "game/input/HudControls.h"
#include "game/input/NativeBindingPicker.h"
#include "game/inventory/NativeDepot.h"
#include "game/inventory/NativeInventory.h"
#include "game/inventory/NativeLoot.h"
#include "game/inventory/ReferenceLoot.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/login/LoginUI.h"
#include "game/login/SavedLogin.h"
#include "game/net/Api.h"
#include "game/net/BuildInfo.h"
#include "game/net/GameSocket.h"
#include "game/net/Http.h"
#include "game/net/Updater.h"
#include "game/screens/NativeGodSlots.h"
#include "game/trade/NativeTrade.h"
#include "game/trade/RealmShop.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/HudSkin.h"
#include "game/ui/Immersive.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/NativeGameMenu.h"
#include "game/windows/NativeSettingsWindow.h"
#include "game/windows/NativeSkillsBook.h"
#include "game/windows/NativeTeam.h"
#include "game/windows/SupportReport.h"

namespace orvek {

namespace {

// The window flag that keeps the screen on while the activity is shown.
constexpr int FLAG_KEEP_SCREEN_ON = 128;
constexpr long long TICK_MS = 250;
constexpr long long INFO_DELAY_MS = 120;

int64_t uptime() { return droid::SystemClock::uptimeMillis(); }

// The update screen: the panel centred, at most maxWidth wide, filling
// narrower screens up to the inset.
class UpdateScreen : public droid::FrameLayout {
 public:
  UpdateScreen(droid::Context* context, std::shared_ptr<droid::View> panel, int maxWidth, int inset)
      : droid::FrameLayout(context), content(std::move(panel)), maxWidth(maxWidth), inset(inset) {}
  ~UpdateScreen() override = default;

  void onMeasure(int widthSpec, int heightSpec) override {
    const int available = droid::MeasureSpec::getSize(widthSpec) - 2 * inset;
    int width = maxWidth;
    if (available < width) width = available;
    if (width <= 0) width = 1;
    if (content && content->getLayoutParams()) content->getLayoutParams()->width = width;
    droid::FrameLayout::onMeasure(widthSpec, heightSpec);
  }

  std::shared_ptr<droid::View> content;
  int maxWidth;
  int inset;
};

void addUpdateRow(droid::LinearLayout* panel, const std::shared_ptr<droid::View>& view, int height,
                  int topMargin) {
  auto params = std::make_shared<droid::LinearLayout::LayoutParams>(
      droid::LayoutParams::MATCH_PARENT, height, 0.0f);
  params->setMargins(0, topMargin, 0, 0);
  params->gravity = -1;
  panel->addView(view, params);
}

}  // namespace

MainActivity::Setup::Setup() : apiBase(BuildInfo::BASE) {}

MainActivity::MainActivity() : MainActivity(Setup()) {}

MainActivity::MainActivity(Setup setup)
    : chatUnread_(std::make_shared<ChatUnread>()),
      community_(std::make_shared<Community>(this)),
      feedback_(std::make_shared<FeedbackQueue>()),
      hunts_(std::make_shared<NativeHunts>(this)),
      genesis_(std::make_shared<NativeGenesis>(this)),
      shops_(std::make_shared<Shops>(this)),
      realmShop_(std::make_shared<Merchants>(this)),
      notifier_(this),
      setup_(std::move(setup)),
      commands_(std::make_unique<PlayerCommands>(*this)) {
  // The runnables hold the activity as a plain pointer: they are posted
  // only through `handler`, which onDestroy (and the destructor) empties.
  tick_ = droid::Runnable([this] { runTick(); });
  stateTaker_ = droid::Runnable([this] {
    if (!destroyed) deliverState();
  });
  commands_->controller->makeCenter = [](GameController& bridge) -> std::shared_ptr<ControlCentre> {
    return PadCenter::make(&bridge);
  };
  commands_->openLoot = [this](const std::string& bag) { NativeLoot::open(this, bag); };
  shops_->depotWindow = [this](const droid::JSONObject& interaction) {
    NativeDepot::render(this, interaction);
  };
  nextFeedbackRunnable_ = droid::Runnable([this] { showNextFeedback(); });
  feedbackRunnable_ = droid::Runnable([this] {
    feedbackPosted_ = false;
    showNextFeedback();
  });
}

MainActivity::~MainActivity() {
  // A pending post must never reach a freed activity, also when it was
  // released without onDestroy.
  handler.removeCallbacksAndMessages(nullptr);
  notifier_.release();
}

void MainActivity::onCreate(droid::Bundle*) {
  diagnostics = Diagnostics::install(this);
  // A view that fails to draw is left out of its frame; its first failure
  // is recorded in this activity's log.
  droid::setDrawFailureHandler(
      [files = droid::File(getFilesDir())](const droid::View&, const std::exception& failure) {
        droid::Log::w("OrvekGame", std::string("A view left out of the frame: ") + failure.what());
        FailureLog::record(files, "game", failure);
      });
  preferences = getSharedPreferences("preferences", 0);
  // Older builds kept the web session, sealed, in the resume record; nothing
  // reads it, so it goes.
  {
    droid::SharedPreferences resume = resumeStore();
    if (resume.contains(SavedLogin::SEALED) || resume.contains(SavedLogin::ACCOUNT)) {
      resume.edit().remove(SavedLogin::SEALED).remove(SavedLogin::ACCOUNT).apply();
    }
  }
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
  // The crash text of an older client becomes a record in the background.
  diagnostics->prepare(loader);

  window.frameListener = [this](droid::Window*, float frameMs, int) {
    if (diagnostics) diagnostics->frame(uptime(), frameMs);
  };
  getWindow()->addFlags(FLAG_KEEP_SCREEN_ON);
  Immersive::keep(getWindow());
  handler.post(tick_);
  launchUpdate();
}

// --- Start-up road ------------------------------------------------------------------

void MainActivity::launchUpdate() {
  const std::shared_ptr<CartoonSkin> skin =
      cartoon()->at(getResources().getDisplayMetrics().density);
  const CartoonPalette& palette = skin->palette;

  std::shared_ptr<droid::LinearLayout> panel = col();
  panel->setBackground(skin->frame());
  panel->setPadding(skin->u(26), skin->u(14), skin->u(26), skin->u(26));

  addUpdateRow(panel.get(), skin->ribbon("Orvek Devizu", 26), skin->u(52), 0);

  updateStatus_ = skin->label(t("main.update.checking"), 16, palette.ink, 800);
  updateStatus_->setGravity(droid::Gravity::CENTER);
  addUpdateRow(panel.get(), updateStatus_, droid::LayoutParams::WRAP_CONTENT, skin->u(16));

  updateProgress_ = skin->bar(palette.gold);
  updateProgress_->setProgressTintList(droid::ColorStateList::valueOf(palette.label));
  updateProgress_->invalidate();
  updateProgress_->setMax(1000);
  updateProgress_->setIndeterminate(true);
  addUpdateRow(panel.get(), updateProgress_, skin->u(16), skin->u(12));

  auto screen = std::make_shared<UpdateScreen>(this, panel, skin->u(440), skin->u(12));
  screen->setBackground(CartoonSkin::backdrop());
  screen->setPadding(screen->inset, screen->inset, screen->inset, screen->inset);
  screen->addView(panel, std::make_shared<droid::FrameLayout::LayoutParams>(
                             0, droid::LayoutParams::WRAP_CONTENT, droid::Gravity::CENTER));
  screenRoot = screen;
  setContentView(screen);

  std::weak_ptr<MainActivity> weak = sharedActivity();
  loader.execute(droid::Runnable([weak, panel, skin] {
    std::shared_ptr<MainActivity> self = weak.lock();
    if (!self || self->destroyed) return;
    MainActivity* activity = self.get();
    // A refused manifest (older than the installed one, or not signed with
    // the update key) while verified content is installed: the game starts
    // on that content and the sign-in card says once that the update was
    // refused.
    std::string refusal;
    try {
      const bool installer = activity->updater->sync(
          [activity](const std::string& name, long long done, long long total) {
            activity->updateDownloadProgress(name, done, total);
          },
          true);
      if (installer) {
        activity->ui(droid::Runnable([activity] { activity->droid::Activity::onBackPressed(); }));
        return;
      }
    } catch (const std::exception&) {
      const std::exception_ptr failure = std::current_exception();
      FailureLog::record(activity, "update", failure);
      // Without the network, content that was installed and verified before
      // still starts the game.
      bool installed = false;
      try {
        installed = static_cast<bool>(activity->updater->resumeInstalled());
      } catch (const std::exception&) {
        installed = false;
      }
      try {
        std::rethrow_exception(failure);
      } catch (const droid::SecurityException& e) {
        refusal = e.what();
      } catch (const droid::GeneralSecurityException& e) {
        refusal = e.what();
      } catch (...) {
      }
      if (!installed) {
        activity->ui(droid::Runnable([activity, panel, skin, failure] {
          if (activity->updateProgress_) activity->updateProgress_->setIndeterminate(false);
          if (activity->updateStatus_) {
            activity->updateStatus_->setTextColor(skin->palette.bad);
            activity->updateStatus_->setText(activity->updateError(failure));
          }
          std::shared_ptr<droid::Button> retry =
              skin->button(activity->t("main.retry"), CartoonSkin::Kind::Gold,
                           droid::Runnable([activity] { activity->launchUpdate(); }));
          addUpdateRow(panel.get(), retry, droid::LayoutParams::WRAP_CONTENT, skin->u(16));
        }));
        return;
      }
    }
    activity->ui(droid::Runnable([activity, refusal] {
      activity->updateStatus_.reset();
      activity->updateProgress_.reset();
      activity->hudSkin = std::make_shared<HudSkin>(activity, activity->updater);
      activity->characterArt_.reset();
      activity->accountUI()->showLogin();
      if (!refusal.empty()) activity->toast(refusal, true);
    }));
  }));
}

void MainActivity::updateDownloadProgress(const std::string& name, long long done,
                                          long long total) {
  ui(droid::Runnable([this, name, done, total] {
    if (updateStatus_) {
      if (total <= 0) {
        updateStatus_->setText(name);
      } else {
        updateStatus_->setText(t("main.update.progress", name, i18n->integer(done / 1024),
                                 i18n->integer((total + 1023) >> 10)));
      }
    }
    if (updateProgress_) {
      updateProgress_->setIndeterminate(false);
      updateProgress_->setProgress(total <= 0 ? 1000 : static_cast<int>(done * 1000 / total));
    }
  }));
}

std::string MainActivity::updateError(std::exception_ptr failure) {
  const std::string text = api->localizedError(failure);
  if (text == t("transport.request_failed")) return t("transport.update_failed");
  return text;
}

std::shared_ptr<LoginUI> MainActivity::accountUI() {
  if (!loginUi_) loginUi_ = std::make_shared<LoginUI>(this, this);
  return loginUi_;
}

// --- Session resume record ----------------------------------------------------------

droid::SharedPreferences MainActivity::resumeStore() {
  return getSharedPreferences("gameResume", 0);
}

void MainActivity::rememberAuthenticatedSession() {
  resumeStore().edit().putInt("version", BuildInfo::CODE).putString("account", account).apply();
}

void MainActivity::onSaveInstanceState(droid::Bundle& outState) {
  if (!account.empty()) outState.put("resumeAccount", account);
}

std::shared_ptr<CharacterArt> MainActivity::characterArt() {
  if (!characterArt_) {
    characterArt_ = std::make_shared<CharacterArt>(updater, Json::object(catalog, "characters"));
  }
  return characterArt_;
}

void MainActivity::installFailureSink() {
  // A failure that escapes a looper entry, a listener or a posted runnable
  // goes to the failure log under the stage of the phase it happened in.
  const droid::File files(getFilesDir());
  std::shared_ptr<const std::atomic<bool>> inWorld = inWorldFlag();
  droid::detail::setFailureSink(
      [files, inWorld](const std::string&, const std::string&, std::exception_ptr failure) {
        FailureLog::record(files, inWorld->load() ? "game" : "account", failure);
      });
}

MainActivity::TickFigures MainActivity::tickFigures() const {
  // The world view outlives a return to the roster until the next entry:
  // its rate and counters are still reported then, only its area is not.
  TickFigures f;
  const WorldView* view = worldView_.get();
  if (!view) return f;
  f.fps = view->measuredRate;
  if (gameBuilt) {
    f.width = view->getWidth();
    f.height = view->getHeight();
  }
  f.definitions = static_cast<long long>(view->animationDefinitions());
  f.animatedTiles = static_cast<long long>(view->visibleAnimatedTiles());
  f.uvTransitions = static_cast<long long>(view->animatedUvTransitions());
  f.clockSteps = static_cast<long long>(view->animationClockSteps());
  return f;
}

void MainActivity::runTick() {
  // The world view's presented frames (0 without one) and what the screen
  // shows: no world or a paused one (0), the world under a window (1), the
  // world alone (2).
  const long long frames =
      worldView_ ? static_cast<long long>(worldView_->framesPublished.load()) : 0;
  const int state = !gameBuilt || !worldView_ || worldView_->paused ? 0 : covered() ? 1 : 2;
  if (diagnostics) diagnostics->beat(uptime(), frames, state);
  // Records leave the machine on their own only while the player allows it.
  static const std::string kUploadSetting = SupportReport::UPLOAD_SETTING;
  if (diagnostics && api && preferences && tickFolder_.path.empty())
    tickFolder_ = droid::File(getFilesDir());
  if (diagnostics && api && preferences &&
      StoredSetting::flag(tickFolder_, *preferences, kUploadSetting, false)) {
    const TickFigures f = tickFigures();
    diagnostics->tick(api, loader, frames, f.fps, f.width, f.height, cameraStep, f.definitions,
                      f.animatedTiles, f.uvTransitions, f.clockSteps);
  }
  // A held direction is handed to the world view again four times a second.
  if (commands().moving && socket) commands().sendIntent();
  if (!destroyed) handler.postDelayed(tick_, TICK_MS);
}

void MainActivity::onResume() {
  resumed_ = true;
  if (audio) audio->resume();
  if (gameBuilt && worldView_) worldView_->paused = false;
}

void MainActivity::openGamepad() { commands().controller->open(); }

void MainActivity::onController(const droid::GameControllerState& state) {
  try {
    commands().controller->onController(state);
  } catch (const std::exception& e) {
    FailureLog::record(this, "game", e);
  }
}

void MainActivity::onPause() {
  resumed_ = false;
  if (audio) audio->pause();
  commands().controller->releaseAll();
  commands().controller->stopWalking();
  commands().moving = false;
  commands().heldDirection = {0, 0};
  commands().heldDirectionKeys.clear();
  if (hud_) hud_->resetJoystick();
  // The world view walks on no held direction while the game is away.
  commands().sendIntent();
  if (worldView_) worldView_->paused = true;
}

void MainActivity::onDestroy() {
  NativeChatPopover::forget(this);
  SupportReport::forget(this);
  if (audio) {
    audio->close();
    audio.reset();
  }
  destroyed = true;
  // A later activity at this address starts without this one's key labels.
  NativeHud::forgetKeyBadges(this);
  // Nor does it inherit this one's item card or loot pages.
  NativeItemCard::forget(this);
  ReferenceLoot::forget(this);
  // Nor its trade window and pending offer.
  NativeTrade::clear(this);
  handler.removeCallbacksAndMessages(nullptr);
  notifier_.release();
  if (socket) socket->close();
  loader.shutdownNow();
  if (api) api->close();
}

void MainActivity::onConfigurationChanged(droid::Configuration& configuration) {
  droid::Activity::onConfigurationChanged(configuration);
  if (loginUi_ && loginUi_->isShowing()) {
    loginUi_->relayout();
  } else if (covered()) {
    if (gameBuilt) {
      requestWindowReflow(windowKey);
    } else {
      reflowWindow(windowKey);
    }
  }
}

void MainActivity::onBackPressed() {
  if (dismissChat()) return;
  if (covered()) {
    // The inventory takes its own back step (its cancel plays its sound).
    if (inventoryWindow && inventoryWindow->dialog && openDialog == inventoryWindow->dialog) {
      inventoryWindow->dialog->cancel();
      return;
    }
    closeDialog();
    return;
  }
  // In the world, Back with nothing open brings up the game menu.
  if (gameBuilt) {
    NativeGameMenu::toggle(this);
    return;
  }
  if (loginUi_) loginUi_->handleBack();
}

// --- Posting, translation and units ---------------------------------------------

std::pair<int, int> MainActivity::contentSize() const {
  if (contentFrame && contentFrame->getWidth() > 0 && contentFrame->getHeight() > 0) {
    return {contentFrame->getWidth(), contentFrame->getHeight()};
  }
  const auto& metrics = getResources().getDisplayMetrics();
  return {metrics.widthPixels, metrics.heightPixels};
}

// --- Windows, notices and the feedback line ---------------------------------------

void MainActivity::closeDialog() {
  if (windowKey == "shop") shops_->closed();
  if (windowKey == "depot") shops_->depotClosed();
  if (openDialog) {
    std::shared_ptr<droid::Dialog> dialog = std::move(openDialog);
    openDialog.reset();
    dialog->dismiss();
    // Whatever of the window is running now (a listener of its own) must
    // not lose its views under it: the last reference goes later.
    handler.post(droid::Runnable([dialog] {}));
  }
  trainingSkills.reset();
  windowKey.clear();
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

void MainActivity::tell(const std::string& text) {
  ui(droid::Runnable([this, text] {
    if (gameBuilt) {
      offerFeedback(text, false, false, droid::JSONObject(nullptr), true);
    } else {
      showNotice(text, false, droid::JSONObject(nullptr), true);
    }
  }));
}

std::optional<Notifier::Hud> MainActivity::overHud() const {
  if (!gameBuilt || !contentFrame || !hud_) return std::nullopt;
  return Notifier::Hud{contentFrame.get(), &hud_->geometry, hud_->targetShown(),
                       hud_->bossBarBounds(), hud_->partyListBounds()};
}

void MainActivity::showToast(const std::string& text, bool error, droid::JSONObject payload) {
  showNotice(text, error, std::move(payload), false);
}

void MainActivity::showNotice(const std::string& text, bool error, droid::JSONObject payload,
                              bool news) {
  auto* content = dynamic_cast<droid::FrameLayout*>(findViewById(droid::Window::ID_CONTENT));
  notifier_.show(text, error || FeedbackText::refusal(text, *i18n), std::move(payload), overHud(),
                 content, news);
}

// The banner stands in the game's frame, under any window: a broadcast that
// comes while a window is open waits until it closes, and one on screen when
// a window opens shows again after it.
void MainActivity::showBroadcast(const std::string& text) {
  ui(droid::Runnable([this, text] {
    if (const std::optional<Notifier::Hud> over = overHud()) {
      notifier_.broadcast(text, *over, covered());
    }
  }));
}

void MainActivity::reflowNotice() {
  if (contentFrame && hud_)
    notifier_.reflowNotice({contentFrame.get(), &hud_->geometry, hud_->targetShown(),
                            hud_->bossBarBounds(), hud_->partyListBounds()});
  // A window's layout, attach and removal all come here: the last one gone,
  // what waited shows.
  if (!covered()) {
    if (const std::optional<Notifier::Hud> over = overHud()) notifier_.uncover(*over);
  }
}

void MainActivity::raiseNotice() {
  notifier_.raise();
  if (covered()) notifier_.cover();
}

void MainActivity::reflowOverHud(const NativeHudGeometry& geometry, bool targetShown,
                                 const std::optional<NativeHudGeometry::Bounds>& bossBar) {
  if (contentFrame) {
    notifier_.reflow({contentFrame.get(), &geometry, targetShown, bossBar,
                      hud_ ? hud_->partyListBounds() : std::nullopt});
  }
}

void MainActivity::queueFeedback(const std::string& text, bool error, bool force,
                                 droid::JSONObject payload) {
  offerFeedback(text, error, force, std::move(payload), false);
}

void MainActivity::offerFeedback(const std::string& text, bool error, bool force,
                                 droid::JSONObject payload, bool news) {
  // A refusal is one, whatever its sender called it: it takes its turn, its
  // time and its look as one.
  error = error || FeedbackText::refusal(text, *i18n);
  if (!feedback_->offer(text, error, force, uptime(), std::move(payload), news)) return;
  if (error) {
    if (feedbackPosted_) handler.removeCallbacks(feedbackRunnable_);
    handler.postDelayed(feedbackRunnable_, 0);
  } else if (!feedbackPosted_) {
    handler.postDelayed(feedbackRunnable_, INFO_DELAY_MS);
  }
  feedbackPosted_ = true;
}

void MainActivity::showNextFeedback() {
  const int64_t now = uptime();
  std::shared_ptr<FeedbackQueue::Entry> entry = feedback_->current(now);
  if (!entry) {
    shownFeedback_.reset();
    feedbackUntil_ = 0;
    notifier_.clear();
    return;
  }
  if (entry != shownFeedback_) {
    showNotice(entry->text, entry->error, entry->payload, entry->news);
    shownFeedback_ = entry;
  }
  if (feedback_->shownUntil != feedbackUntil_) {
    handler.removeCallbacks(nextFeedbackRunnable_);
    feedbackUntil_ = feedback_->shownUntil;
    const int64_t wait = feedbackUntil_ - now;
    handler.postDelayed(nextFeedbackRunnable_, wait > 0 ? wait : 1);
  }
}

void MainActivity::clearFeedback() {
  handler.removeCallbacks(feedbackRunnable_);
  handler.removeCallbacks(nextFeedbackRunnable_);
  feedback_->clear();
  shownFeedback_.reset();
  feedbackPosted_ = false;
  feedbackUntil_ = 0;
  notifier_.clear();
}

void MainActivity::changeLanguage(const std::string& code) {
  if (code == i18n->code()) return;
  const std::string key = windowKey;
  i18n->setLanguage(code);
  // The next menu is built in the new language.
  NativeGameMenu::dismiss(this);
  if (localizedCatalog) {
    localizedCatalog->language(i18n);
    noteUntranslated();
    // The names over the actors, "Lv." and the guild master's title.
    if (worldView_) worldView_->setDisplayCatalog(catalog);
  }
  if (rawInteraction) interaction = I18nCatalog::localizeInteraction(rawInteraction, i18n);
  if (loginUi_ && loginUi_->isShowing()) {
    loginUi_->relayout();
  } else if (gameBuilt && contentFrame) {
    // The HUD and the open window are made again in the new language. The
    // feedback line and what waits behind it were worded in the old one:
    // they go.
    stopMoving();
    clearFeedback();
    requestWindowReflow(key);
    // The server words its own texts (the war's team names, its lines) in
    // the language of the player's last action: the viewport sent again
    // tells it the new one at once.
    commands_->lastViewport = {0, 0};
    commands_->sendViewport();
  }
}

// --- The command layer and the window shell ---------------------------------------

ActionSender& MainActivity::actions() { return *commands_; }

HudControls* MainActivity::hudControls() { return hud_.get(); }

InventoryTargets* MainActivity::openInventory() { return inventoryWindow.get(); }
TutorialSteps* MainActivity::tutorial() { return tutorialGuide_.get(); }

bool MainActivity::onKeyDown(int keyCode, droid::KeyEvent& event) {
  return commands_->onKeyDown(keyCode, event);
}

bool MainActivity::onKeyUp(int keyCode, droid::KeyEvent& event) {
  return commands_->onKeyUp(keyCode, event);
}

void MainActivity::onWindowFocusChanged(bool hasFocus) {
  commands_->onWindowFocusChanged(hasFocus);
}

void MainActivity::stopMoving() { commands_->stopMoving(); }

std::shared_ptr<droid::Bitmap> MainActivity::icon(const droid::JSONObject& item) {
  return commands_->icon(item);
}

std::shared_ptr<droid::Drawable> MainActivity::itemDrawable(const droid::JSONObject& item,
                                                            bool filter) {
  return commands_->itemDrawable(item, filter);
}

void MainActivity::tap(int x, int y, const std::string& speaker) { commands_->tap(x, y, speaker); }

int MainActivity::walkStep(droid::JSONObject step) { return commands_->walkStep(std::move(step)); }

void MainActivity::npcDismissed(const std::string& key) { commands_->npcDismissed(key); }

void MainActivity::setCatalog(const droid::JSONObject& serverCatalog) {
  localizedCatalog = std::make_shared<I18nCatalog::Localized>(serverCatalog, i18n);
  catalog = localizedCatalog->catalog;
  characterArt_.reset();
  noteUntranslated();
  // The world view takes its creature names from here once it exists.
}

void MainActivity::noteUntranslated() {
  if (!localizedCatalog || localizedCatalog->untranslated() == 0) return;
  if (!loggedOnce_.first("catalog untranslated")) return;
  FailureLog::record(
      this, "catalog",
      droid::IllegalStateException(
          "Unknown translation key: " + localizedCatalog->firstUntranslated() + " (" +
          std::to_string(localizedCatalog->untranslated()) + " catalogue texts shown as sent)"));
}

void MainActivity::show(const std::string& title, const std::shared_ptr<droid::View>& content,
                        const std::string& key) {
  NativeGameplayWindows::open(this, title, content, key);
}

std::shared_ptr<droid::ImageView> MainActivity::portrait(const droid::JSONObject& definition, int) {
  return Portrait::draw(this, definition);
}

std::shared_ptr<droid::Bitmap> MainActivity::actorPortrait(const droid::JSONObject& entity) {
  if (!worldView_) return nullptr;
  const std::shared_ptr<droid::ImageView> view = portrait(worldView_->actorDefinition(entity), 0);
  const auto drawable = std::dynamic_pointer_cast<droid::BitmapDrawable>(view->getDrawable());
  if (!drawable) {
    throw droid::RuntimeException(
        "java.lang.ClassCastException: android.graphics.drawable.BitmapDrawable");
  }
  return drawable->getBitmap();
}

std::shared_ptr<CartoonSkin> MainActivity::cartoon() {
  if (!cartoon_) cartoon_ = std::make_shared<CartoonSkin>(this);
  return cartoon_;
}

std::shared_ptr<droid::TextView> MainActivity::words(const std::string& text, float size,
                                                     int color) {
  std::shared_ptr<droid::TextView> view = cartoon()->label(text, size, color, 700);
  view->setLineSpacing(0.0f, 1.2f);
  view->setPadding(dp(4), dp(3), dp(4), dp(3));
  view->setFontFeatureSettings("tnum");
  return view;
}

std::shared_ptr<droid::EditText> MainActivity::input(const std::string& hint, bool password) {
  // Text, and for a password its password variation.
  std::shared_ptr<droid::EditText> field = cartoon()->field(hint);
  field->setInputType(password ? 129 : 1);
  return field;
}

void MainActivity::skills() {
  skillsTab = "training";
  NativeSkillsBook::skills(this);
}

void MainActivity::settings() { NativeSettingsWindow::settings(this); }

void MainActivity::configureSlot(int index) { NativeBindingPicker::open(this, index); }

void MainActivity::inventory() { NativeInventory::inventory(this); }

void MainActivity::team() { NativeTeam::team(this); }

void MainActivity::merchants() { realmShop_->merchants(); }

void MainActivity::backToInventory() { NativeInventory::open(this); }

void MainActivity::sound(const std::string& name) {
  if (audio) audio->sound(name);
}

void MainActivity::godSlots(int slot) { NativeGodSlots::pick(this, slot); }

std::shared_ptr<droid::Activity> createMainActivity() { return std::make_shared<MainActivity>(); }

}  // namespace orvek
