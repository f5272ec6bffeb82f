// The keybind table of the character: the 27 named controls with their
// default chords, the stored table under "keybinds." + account + "." +
// character id, its repair on load, rebinding, resetting and chord texts.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/view.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/input/CommandContext.h"
#include "game/input/GameController.h"
#include "game/input/HudControls.h"
#include "game/input/PlayerCommands.h"
#include "game/session/GameState.h"

namespace orvek {

namespace {

using droid::KeyEvent;

using Chord = PlayerCommands::KeyChord;

bool movementKey(int code) {
  return code == KeyEvent::KEYCODE_DPAD_UP || code == KeyEvent::KEYCODE_DPAD_DOWN ||
         code == KeyEvent::KEYCODE_DPAD_LEFT || code == KeyEvent::KEYCODE_DPAD_RIGHT ||
         code == KeyEvent::KEYCODE_A || code == KeyEvent::KEYCODE_D ||
         code == KeyEvent::KEYCODE_S || code == KeyEvent::KEYCODE_W;
}

// The order here is the order in which boundControl searches. An empty default list means that the
// control has no key until the player gives it one.
std::vector<PlayerCommands::KeyControl> makeControls() {
  auto key = [](int code) { return Chord{code, false, false, false}; };
  std::vector<PlayerCommands::KeyControl> controls;
  auto add = [&controls](const std::string& name, std::vector<Chord> defaults) {
    controls.push_back({name, "keybind.control." + name, std::move(defaults)});
  };
  for (int i = 1; i <= 5; ++i) add("spell" + std::to_string(i), {});
  add("target", {key(KeyEvent::KEYCODE_SPACE)});
  add("loot", {});
  // The digit key codes are consecutive, so KEYCODE_0 + 3 is the 3 key for "slot3".
  for (int i = 1; i <= 7; ++i) add("slot" + std::to_string(i), {key(KeyEvent::KEYCODE_0 + i)});
  add("heal", {});
  add("speed", {});
  add("inventory", {key(KeyEvent::KEYCODE_I)});
  add("party", {key(KeyEvent::KEYCODE_P)});
  add("mail", {key(KeyEvent::KEYCODE_L)});
  add("ranking", {key(KeyEvent::KEYCODE_T)});
  add("events", {key(KeyEvent::KEYCODE_V)});
  add("menu", {key(KeyEvent::KEYCODE_O)});
  add("follow", {key(KeyEvent::KEYCODE_G)});
  add("pvp", {key(KeyEvent::KEYCODE_X)});
  add("profile", {key(KeyEvent::KEYCODE_H)});
  // A chord carries its modifiers, so plain Equals and Shift+Equals are separate entries; the plus
  // sign needs Shift on many keyboards.
  add("zoomIn", {key(KeyEvent::KEYCODE_EQUALS), Chord{KeyEvent::KEYCODE_EQUALS, false, false, true},
                 key(KeyEvent::KEYCODE_NUMPAD_ADD)});
  add("zoomOut", {key(KeyEvent::KEYCODE_MINUS), key(KeyEvent::KEYCODE_NUMPAD_SUBTRACT)});
  return controls;
}

// The pointer leads into the static table and stays valid while the program runs; null for an
// unknown name.
const PlayerCommands::KeyControl* control(const std::string& name) {
  for (const auto& c : PlayerCommands::keyControls()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

bool holds(const std::vector<Chord>& chords, const Chord& chord) {
  for (const Chord& c : chords) {
    if (c == chord) return true;
  }
  return false;
}

// Returns "" for a key without a name here, which keyLabel turns into a text with the code. Space
// is left out because keyLabel translates it itself.
std::string keyName(int code) {
  if (code >= KeyEvent::KEYCODE_0 && code <= KeyEvent::KEYCODE_9)
    return std::to_string(code - KeyEvent::KEYCODE_0);
  switch (code) {
    case KeyEvent::KEYCODE_DPAD_UP:
      return "Up";
    case KeyEvent::KEYCODE_DPAD_DOWN:
      return "Down";
    case KeyEvent::KEYCODE_DPAD_LEFT:
      return "Left";
    case KeyEvent::KEYCODE_DPAD_RIGHT:
      return "Right";
    case KeyEvent::KEYCODE_COMMA:
      return "Comma";
    case KeyEvent::KEYCODE_PERIOD:
      return "Period";
    case KeyEvent::KEYCODE_ENTER:
      return "Enter";
    case KeyEvent::KEYCODE_DEL:
      return "Backspace";
    case KeyEvent::KEYCODE_MINUS:
      return "-";
    // Named by the shifted sign, to fit its default use for zooming in.
    case KeyEvent::KEYCODE_EQUALS:
      return "+";
    case KeyEvent::KEYCODE_PAGE_UP:
      return "PageUp";
    case KeyEvent::KEYCODE_PAGE_DOWN:
      return "PageDown";
    case KeyEvent::KEYCODE_ESCAPE:
      return "Escape";
    case KeyEvent::KEYCODE_FORWARD_DEL:
      return "Delete";
    case KeyEvent::KEYCODE_MOVE_HOME:
      return "Home";
    case KeyEvent::KEYCODE_MOVE_END:
      return "End";
    case KeyEvent::KEYCODE_INSERT:
      return "Insert";
    case KeyEvent::KEYCODE_NUMPAD_SUBTRACT:
      return "Num -";
    case KeyEvent::KEYCODE_NUMPAD_ADD:
      return "Num +";
    case KeyEvent::KEYCODE_NUMPAD_ENTER:
      return "Num Enter";
    default:
      break;
  }
  // Letters, function keys and numpad digits have consecutive codes, so the distance from the
  // first gives the name: KEYCODE_A + 2 becomes "C", KEYCODE_F1 + 4 becomes "F5".
  if (code >= KeyEvent::KEYCODE_A && code <= KeyEvent::KEYCODE_Z)
    return std::string(1, static_cast<char>('A' + (code - KeyEvent::KEYCODE_A)));
  if (code >= KeyEvent::KEYCODE_F1 && code <= KeyEvent::KEYCODE_F12)
    return "F" + std::to_string(1 + (code - KeyEvent::KEYCODE_F1));
  if (code >= KeyEvent::KEYCODE_NUMPAD_0 && code <= KeyEvent::KEYCODE_NUMPAD_9)
    return "Num " + std::to_string(code - KeyEvent::KEYCODE_NUMPAD_0);
  return "";
}

}  // namespace

const std::vector<PlayerCommands::KeyControl>& PlayerCommands::keyControls() {
  // Built on the first call and never changed afterwards, so references and pointers to its
  // entries may be kept.
  static const std::vector<KeyControl> controls = makeControls();
  return controls;
}

bool PlayerCommands::reservedKey(const KeyChord& chord) {
  // Ctrl or Alt frees any key, Shift does not: Ctrl+W can be bound, while W and Shift+W stay with
  // movement.
  if (chord.ctrl || chord.alt) return false;
  const int code = chord.keyCode;
  return movementKey(code) || code == KeyEvent::KEYCODE_ENTER || code == KeyEvent::KEYCODE_ESCAPE ||
         code == KeyEvent::KEYCODE_F11 || code == KeyEvent::KEYCODE_F12 ||
         code == KeyEvent::KEYCODE_NUMPAD_ENTER;
}

// Modifiers come in a fixed order whatever order they were pressed in, for example "Ctrl+Shift+5".
// No chord gives "".
std::string PlayerCommands::keyLabel(const std::optional<KeyChord>& chord) {
  if (!chord) return "";
  std::string text;
  if (chord->ctrl) text += "Ctrl+";
  if (chord->alt) text += "Alt+";
  if (chord->shift) text += "Shift+";
  if (chord->keyCode == KeyEvent::KEYCODE_SPACE) return text + activity.t("keybind.key.space");
  const std::string name = keyName(chord->keyCode);
  return text +
         (name.empty() ? activity.t("keybind.key.other", std::to_string(chord->keyCode)) : name);
}

// An entry in keybinds has three states. Missing means the defaults apply, null means the control
// is deliberately without a key, and an object is a single chord that replaces all the defaults.
// The methods that change the table rely on this difference.
std::vector<PlayerCommands::KeyChord> PlayerCommands::keybindChords(const std::string& name) const {
  if (keybinds && keybinds.has(name)) {
    const droid::JSONObject entry = keybinds.optJSONObject(name);
    if (!entry) return {};
    return {KeyChord{intOf(entry, "keyCode", 0), entry.optBoolean("ctrl", false),
                     entry.optBoolean("alt", false), entry.optBoolean("shift", false)}};
  }
  const KeyControl* found = control(name);
  return found ? found->defaults : std::vector<KeyChord>{};
}

// Returns the first holder in table order, with defaults counted as well as stored chords.
std::string PlayerCommands::boundControl(const KeyChord& chord) const {
  for (const auto& c : keyControls()) {
    if (holds(keybindChords(c.name), chord)) return c.name;
  }
  return "";
}

std::optional<PlayerCommands::KeyChord> PlayerCommands::keybind(const std::string& name) const {
  const std::vector<KeyChord> chords = keybindChords(name);
  if (chords.empty()) return std::nullopt;
  return chords.front();
}

// Loads the table of the current account and character in two passes: first the usable stored
// entries, then a check of the remaining defaults against them. A call for the character already
// loaded returns at once and keeps the table in memory.
void PlayerCommands::useKeybinds() {
  const std::string name = "keybinds." + state.account + "." + state.characterId;
  if (name == keybindsKey && keybinds) return;
  // The key and an empty table are set before anything can fail, so a table of the previous
  // character is never left in use, and a save below goes to the new name.
  keybindsKey = name;
  keybinds = droid::JSONObject();
  if (!activity.preferences) return;
  droid::JSONObject stored(nullptr);
  try {
    stored = droid::JSONObject(activity.preferences->getString(name, "{}"));
  } catch (const droid::Exception&) {
    // One unreadable value (no JSON object, or stored as another type) must
    // not keep the character out of the world: it is recorded and replaced
    // by the defaults.
    FailureLog::record(
        &activity, "game",
        droid::IllegalStateException("unreadable keybinds", std::current_exception()));
    // keybinds is still empty here, so "{}" takes the place of the unreadable value.
    saveKeybinds();
    return;
  }
  for (const auto& c : keyControls()) {
    // Going through the known controls leaves unknown names behind; they disappear from the
    // preferences with the next save.
    if (!stored.has(c.name)) continue;
    if (stored.isNull(c.name)) {
      // Null must be carried over. Skipping it would give the control its default keys back.
      keybinds.put(c.name, droid::JsonNull{});
      continue;
    }
    const droid::JSONObject entry = stored.optJSONObject(c.name);
    // An entry that is no object or has no key code is dropped, so the control falls back to its
    // defaults.
    if (entry && entry.has("keyCode")) keybinds.put(c.name, entry);
  }
  // A default chord never takes back a chord the player gave another control.
  std::vector<std::string> conflicts;
  for (const auto& c : keyControls()) {
    if (keybinds.has(c.name)) continue;
    bool conflict = false;
    for (const auto& d : keyControls()) {
      if (!keybinds.has(d.name)) continue;
      const std::vector<KeyChord> taken = keybindChords(d.name);
      // One shared chord is enough. If "loot" is stored with I, "inventory" loses its default; if
      // "heal" is stored with the numpad plus, "zoomIn" loses all three of its defaults.
      for (const KeyChord& chord : c.defaults) conflict = conflict || holds(taken, chord);
    }
    if (conflict) conflicts.push_back(c.name);
  }
  if (conflicts.empty()) return;
  // The losers get an explicit null, and saving it keeps them without a key on the next load.
  for (const std::string& c : conflicts) keybinds.put(c, droid::JsonNull{});
  saveKeybinds();
}

// Gives the control this one chord and takes it from every other control that holds it, then saves
// and refreshes the badges. It does not ask reservedKey; the capture dialog does that before a
// chord can be saved.
void PlayerCommands::setKeybind(const std::string& name, const KeyChord& chord) {
  if (!keybinds) keybinds = droid::JSONObject();
  for (const auto& c : keyControls()) {
    if (c.name != name && holds(keybindChords(c.name), chord)) {
      // Null instead of removal: with its entry removed, "inventory" would fall back to I, the
      // very chord just given away. A control with several chords loses them all.
      keybinds.put(c.name, droid::JsonNull{});
    }
  }
  droid::JSONObject entry;
  entry.put("keyCode", chord.keyCode);
  entry.put("ctrl", chord.ctrl);
  entry.put("alt", chord.alt);
  entry.put("shift", chord.shift);
  keybinds.put(name, entry);
  saveKeybinds();
  keyBadges();
}

void PlayerCommands::resetKeybind(const std::string& name) {
  if (!keybinds) keybinds = droid::JSONObject();
  // Must come before the loop, since only without an entry does keybindChords return the defaults.
  keybinds.remove(name);
  for (const KeyChord& chord : keybindChords(name)) {
    for (const auto& c : keyControls()) {
      if (c.name != name && holds(keybindChords(c.name), chord)) {
        keybinds.put(c.name, droid::JsonNull{});
        break;
      }
    }
  }
  saveKeybinds();
  keyBadges();
}

void PlayerCommands::attachKeybinds() {
  HudControls* hud = activity.hudControls();
  if (!hud) return;
  useKeybinds();
  for (const auto& c : keyControls()) {
    // "ranking" has no HUD view: its key alone reaches it.
    if (c.name == "ranking") continue;
    const std::shared_ptr<droid::View> view = hud->keybindControl(c.name);
    if (!view) {
      // A HUD without this control (no minimap, a slot not built) still
      // works; the control is reached by its key only.
      if (loggedOnce_.insert("keybind view " + c.name).second) {
        droid::Log::w("OrvekGame", "HUD control without view: " + c.name);
      }
      continue;
    }
    // A right click on the control opens its keybind menu. The view lives
    // in the activity's HUD, so it holds the activity weakly. The menu is
    // its own failure boundary: a spell lookup that fails on inconsistent
    // class data is recorded and opens nothing.
    std::weak_ptr<CommandContext> weak = activity.sharedCommandContext();
    const std::string name = c.name;
    view->onContextClickListener = [weak, name](droid::View* clicked) {
      // The shared pointer keeps the context alive until the menu has been built.
      std::shared_ptr<CommandContext> self = weak.lock();
      if (!self) return true;
      try {
        self->commands().keybindMenu(name, clicked);
      } catch (const std::exception& e) {
        FailureLog::record(self.get(), "game", e);
      }
      return true;
    };
  }
  // Comes after useKeybinds, so the character's table is in place by the time the controller loads
  // and the badges are drawn.
  controller->load();
  keyBadges();
}

void PlayerCommands::saveKeybinds() {
  // Without preferences or a loaded character nothing is written, and changes last only in memory.
  if (!activity.preferences || keybindsKey.empty()) return;
  activity.preferences->edit()
      .putString(keybindsKey, keybinds ? keybinds.toString() : "{}")
      .apply();
}

}  // namespace orvek
