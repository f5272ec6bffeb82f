/*
 * Turns controller snapshots into game commands. onController hands each snapshot to the
 * translator, whose callbacks go to the control centre while one is open and otherwise to the
 * router, which calls run for actions and steer for directions. load has to come first: it sets
 * ready, which the router path, open and the badges all check. Whenever the configuration or the
 * device changes, choose sets profileId and loads the router, and refreshHud then draws the badges
 * from that same profile, so the two are called in that order.
 */
#include "game/input/GameController.h"

#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "droid/data/json.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/view.h"
#include "game/diag/FailureLog.h"
#include "game/diag/StoredSetting.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/HudControls.h"
#include "game/input/PlayerCommands.h"
#include "game/pvp/GuildScene.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"

namespace orvek {

namespace {

// The decimal number after `prefix`; 0 when the rest is no whole number.
int numberAfter(const std::string& text, size_t prefix) {
  // One to four digits are accepted, so n stays at or below 9999 and cannot overflow. "slot.11"
  // with prefix 5 gives 1, then 1 * 10 + 1 = 11; "slot." and "slot.1a" give 0.
  if (text.size() <= prefix || text.size() > prefix + 4) return 0;
  int n = 0;
  for (size_t i = prefix; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

// The HUD control that shows an action's badge; "" for none.
std::string badgeControl(const std::string& action) {
  if (action == "attack") return "target";
  if (action == "bag") return "inventory";
  // "spell.3" becomes "spell3", the same control name that run passes to runControl.
  if (action.rfind("spell.", 0) == 0) return "spell" + action.substr(6);
  if (action == "up" || action == "down" || action == "left" || action == "right" ||
      action == "move" || action == "cancel" || action == "interact" || action == "skills") {
    return "";
  }
  return action;
}

}  // namespace

// input and router receive this from their member initialisers, and activity is bound after them
// because it is declared last. A callback made from their constructors would therefore reach
// activity too early.
GameController::GameController(CommandContext& owner) : activity(owner) {}

GameController::~GameController() = default;

void GameController::onController(const droid::GameControllerState& state) {
  const PadModel::Profile* profile = nullptr;
  const PadModel::Center* centre = nullptr;
  // While the centre is open, input is read with the draft being edited there, not with the saved
  // profile. Outside it, a device without stored calibration leaves centre null, and before load
  // or outside the world both pointers are null.
  if (center) {
    profile = &center->draftProfile();
    centre = center->draftCenter(state.id);
  } else if (ready && activity.state().gameBuilt) {
    profile = &this->profile();
    if (const auto found = config.calibration.find(state.id); found != config.calibration.end()) {
      centre = &found->second;
    }
  }
  input.update(state, droid::SystemClock::uptimeMillis(), profile, centre);
}

const PadModel::Profile& GameController::profile() const {
  const PadModel::Profile* found = config.find(profileId);
  if (!found) {
    throw droid::IllegalStateException("Controller profile in use not found: " + profileId);
  }
  return *found;
}

// A known device picks its profile by id and family; without one the configuration's active
// profile is used. profileId must be set before profile() reads it. If the configuration has no
// such profile, profile() throws before the router is touched.
void GameController::choose() {
  const PadInput::Device* device = input.device(input.current());
  profileId = device ? PadModel::profileFor(config, device->id, device->family) : config.active;
  router.apply(profile());
}

std::string GameController::family(const PadModel::Profile& profile) const {
  if (const PadInput::Device* device = input.device(input.current())) return device->family;
  return profile.family.empty() ? "xbox" : profile.family;
}

PadModel::Translator GameController::text() const {
  // The translator captures the context and not this, so it stays usable for as long as the
  // context lives.
  CommandContext* owner = &activity;
  return [owner](const std::string& key) { return owner->t(key); };
}

std::string GameController::modelName(const std::string& family) const {
  const std::string key = "pad.model." + family;
  if (activity.i18n && activity.i18n->has(key)) return activity.t(key);
  return activity.t("pad.model.generic");
}

std::vector<PadModel::Token> GameController::glyph(const std::string& control,
                                                   const std::string& family) const {
  return PadModel::glyph(control, family, text());
}

std::string GameController::actionText(const std::string& action) const {
  if (action.empty()) return activity.t("pad.pick.none");
  const size_t dot = action.find('.');
  if (dot == std::string::npos) return activity.t("pad." + action);
  const std::string head = action.substr(0, dot);
  // "slot.4" ends here as the text of "pad.slot" plus " 4". "spell.2" goes on to add the name of
  // class spell 1, because actions count from 1 and the HUD's buttons from 0; without a HUD or a
  // name the numbered text stands.
  std::string out = activity.t("pad." + head) + " " + action.substr(dot + 1);
  if (head != "spell") return out;
  HudControls* hud = activity.hudControls();
  if (!hud) return out;
  const std::string name = hud->classSpell(numberAfter(action, dot + 1) - 1).optString("name", "");
  if (!name.empty()) out += " · " + name;
  return out;
}

std::string GameController::shortText(const std::string& action) const {
  if (action.empty()) return activity.t("pad.none");
  const size_t dot = action.find('.');
  if (dot == std::string::npos) return activity.t("pad.short." + action);
  return activity.t("pad." + action.substr(0, dot)) + " " + action.substr(dot + 1);
}

bool GameController::playing() const {
  // windowKey counts only while a dialog is open. With any other window open, run drops its action
  // and steer sends a standstill.
  const WindowShell& windows = activity.windows();
  return activity.state().gameBuilt && activity.hudControls() &&
         (!windows.openDialog || windows.windowKey == "inventory" || windows.windowKey == "skills");
}

void GameController::refreshHud() {
  HudControls* hud = activity.hudControls();
  if (!hud) return;
  std::map<std::string, std::vector<PadModel::Token>> badges;
  // The map is passed on even when it is empty, which takes away badges left from an earlier
  // controller.
  const bool known = input.device(input.current()) != nullptr;
  if (ready && known) {
    const PadModel::Profile& used = profile();
    const std::string shown = family(used);
    const PadModel::Translator translator = text();
    for (const PadModel::Action& action : PadModel::actions()) {
      const std::string control = badgeControl(action.id);
      if (control.empty()) continue;
      const std::vector<std::string> triggers = PadModel::triggersOf(used, action.id);
      if (triggers.empty()) continue;
      // An action bound to several triggers shows just the first.
      badges[control] = PadModel::glyph(triggers.front(), shown, translator);
    }
  }
  hud->setPadBadges(badges, known);
}

void GameController::load() {
  if (!activity.preferences) return;
  droid::SharedPreferences& preferences = *activity.preferences;
  const std::string key = activity.state().key("pad.v2");
  // A value of another type is recorded once and removed like an unreadable
  // document, so that the next entry reads the defaults without a record.
  const std::string stored = StoredSetting::text(&activity, preferences, key, "");
  bool loaded = false;
  if (!stored.empty()) {
    try {
      // A parse that throws leaves config and loaded as they were, so the fallback below runs just
      // as it does when nothing is stored.
      config = PadModel::fromJson(stored);
      loaded = true;
    } catch (const droid::Exception& e) {
      // A document that cannot be read must not keep the character out of
      // the world: it is recorded and dropped, and the configuration is made
      // again from the older keys or the defaults.
      FailureLog::record(&activity, "game", e);
      preferences.edit().remove(key).apply();
    }
  }
  if (!loaded) {
    const std::string prefix = activity.state().key("gamepad.");
    PadModel::Legacy legacy;
    for (const auto& [name, value] : preferences.getAll()) {
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string rest = name.substr(prefix.size());
      // The split is at the last slash: a rest of "a/b/c" becomes legacy["a/b"]["c"]. A name with
      // no slash, or with nothing before or after it, is skipped.
      const size_t slash = rest.rfind('/');
      if (slash == std::string::npos || slash == 0 || slash + 1 == rest.size()) continue;
      legacy[rest.substr(0, slash)][rest.substr(slash + 1)] = value.toString();
    }
    if (!legacy.empty()) {
      config = PadModel::migrate(legacy);
      // Saved at once, so the next load reads the new document. The older keys stay in place and
      // are migrated again if that document ever has to be dropped; the defaults below are not
      // written.
      preferences.edit().putString(key, PadModel::toJson(config)).apply();
    } else {
      config = PadModel::defaults();
    }
  }
  // Must be set before refreshHud, which draws no badges while it is false.
  ready = true;
  choose();
  refreshHud();
}

void GameController::store(const PadModel::Config& given) {
  // A caller may have edited config in place and pass it back, in which case there is nothing to
  // copy.
  if (&given != &config) config = given;
  if (activity.preferences) {
    activity.preferences->edit()
        .putString(activity.state().key("pad.v2"), PadModel::toJson(config))
        .apply();
  }
  choose();
  refreshHud();
}

bool GameController::open() {
  if (!ready || !activity.state().gameBuilt || !makeCenter) return false;
  // From here on edges go to the centre, so the router would never see the release of a control
  // still held now.
  router.releaseAll();
  std::shared_ptr<ControlCentre> made = makeCenter(*this);
  center = made;
  try {
    made->show();
  } catch (const std::exception& e) {
    // Nothing may stay recorded of a centre that failed to open.
    WindowShell& windows = activity.windows();
    // Cleared only if the open dialog is this centre's; a different one keeps its entry.
    if (made->shownDialog() && windows.openDialog == made->shownDialog()) {
      windows.openDialog.reset();
      windows.windowKey.clear();
    }
    if (center == made) center.reset();
    // The empty task holds a reference until a later looper turn, so the centre is not destroyed
    // while its own calls may still be on the stack.
    activity.handler.post([made] {});
    FailureLog::record(&activity, "game", e);
    return false;
  }
  return true;
}

void GameController::closed() {
  // Emptied first, so that whatever the calls below set off finds no centre and takes the router
  // path again.
  std::shared_ptr<ControlCentre> gone = std::move(center);
  center.reset();
  // The centre may be closing from one of its own listeners.
  activity.handler.post([gone] {});
  router.releaseAll();
  if (ready) {
    choose();
    refreshHud();
  }
}

void GameController::releaseAll() {
  input.releaseAll(droid::SystemClock::uptimeMillis());
  router.releaseAll();
}

void GameController::stopWalking() { router.stopWalking(); }

void GameController::padConnection(const std::string&, const std::string& model, bool connected) {
  const std::string name = modelName(model);
  activity.notices().toast(
      activity.t(connected ? "pad.toast.connected" : "pad.toast.disconnected", name), false);
  // A controller that is gone sends no more releases, so its held inputs are dropped before choose
  // loads another profile.
  if (!connected) router.releaseAll();
  if (ready) {
    choose();
    refreshHud();
  }
  if (const std::shared_ptr<ControlCentre> open = center) {
    try {
      open->connection();
    } catch (const std::exception& e) {
      FailureLog::record(&activity, "game", e);
    }
  }
}

void GameController::padEdge(const std::string&, const std::string& control,
                             const std::string& alternative, bool down, int64_t timeMs) {
  // The local pointer keeps the centre alive if this edge makes it close, since closed() empties
  // the member. The edge ends here even when the centre fails, so it never also triggers a game
  // action.
  if (const std::shared_ptr<ControlCentre> open = center) {
    try {
      open->edge(control, alternative, down, timeMs);
    } catch (const std::exception& e) {
      FailureLog::record(&activity, "game", e);
    }
    return;
  }
  if (!ready) return;
  const std::string& name = router.resolve(control, alternative);
  if (down) {
    router.press(name, timeMs);
  } else {
    router.release(name, timeMs);
  }
}

void GameController::padStick(const std::string&, const std::string& whole,
                              const std::string& direction, int64_t timeMs) {
  if (const std::shared_ptr<ControlCentre> open = center) {
    try {
      open->stick(whole, direction, timeMs);
    } catch (const std::exception& e) {
      FailureLog::record(&activity, "game", e);
    }
    return;
  }
  if (ready) router.stick(whole, direction);
}

// Only the control centre reads the values themselves.
void GameController::padValues(const std::string&) {
  if (const std::shared_ptr<ControlCentre> open = center) {
    try {
      open->values();
    } catch (const std::exception& e) {
      FailureLog::record(&activity, "game", e);
    }
  }
}

void GameController::run(const std::string& action) {
  if (!playing() || GuildScene::spectator(activity.state().player())) return;
  PlayerCommands& commands = activity.commands();
  if (action.rfind("slot.", 0) == 0) {
    // A hand-edited profile may name a slot that does not exist.
    const int n = numberAfter(action, 5);
    // Actions count slots from 1 and activateSlot from 0, so "slot.11" activates 10. The 0 that
    // numberAfter gives for a malformed number is dropped here too.
    if (n >= 1 && n <= 11) commands.activateSlot(n - 1);
  } else if (action.rfind("spell.", 0) == 0) {
    commands.runControl("spell" + action.substr(6));
  } else if (action == "mapToggle" || action == "shortcutsToggle" || action == "chat") {
    // The chat opens from its HUD button.
    if (const std::shared_ptr<droid::View> view = activity.hudControls()->padControl(action)) {
      view->performClick();
    }
  } else if (action == "skills") {
    activity.windows().skills();
  } else if (action == "cancel") {
    commands.cancelTarget();
  } else if (action == "interact") {
    commands.interactNearest();
  } else if (action == "attack") {
    commands.runControl("target");
  } else if (action == "bag") {
    commands.runControl("inventory");
  } else {
    commands.runControl(action);
  }
}

void GameController::steer(const std::string& direction) {
  PlayerCommands& commands = activity.commands();
  // Starts as a standstill, so an unknown or empty direction, or a window opening during a walk,
  // still sends {0, 0} and stops the character. Each direction sets one axis, with up as -1.
  std::pair<int32_t, int32_t> intent{0, 0};
  if (playing()) {
    if (direction == "left") intent = {-1, 0};
    if (direction == "right") intent = {1, 0};
    if (direction == "up") intent = {0, -1};
    if (direction == "down") intent = {0, 1};
  }
  commands.heldDirection = intent;
  commands.moving = intent.first != 0 || intent.second != 0;
  commands.sendIntent();
}

}  // namespace orvek
