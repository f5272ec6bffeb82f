#pragma once
// The controller model: the names of every control, action and controller
// family, the glyphs a control is shown with, stick shaping, the debouncer,
// the router from controls to game actions, the binding capture, the
// profiles of a character's controller configuration and their stored
// document ("pad.v2").
//
// A control is one string: a button ("south" … "home"), a direction
// ("dpad.up", "ls.left" …), a whole stick ("ls", "rs", "dpad"), a raw input
// ("raw:" and the host's name of it: "raw:B3", "raw:A2-", "raw:D1↑") or a
// combination of a modifier, "+" and a control ("lb+south"). Names are
// compared byte for byte; unknown names are answered with false or empty
// results everywhere except `symbol`.
//
// Everything runs on the UI thread and takes no lock; the fixed lists are
// built once, on first use, and never change.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvek::PadModel {

// --- Controls, actions and families ---

struct Action {
  std::string id;
  std::string category;
};

// One token of a glyph sequence: a text (a button label is a text in the
// button's colour) or a face-button shape.
struct Token {
  enum Kind : int32_t { Text = 0, Cross = 1, Circle = 2, Square = 3, Triangle = 4 };
  Kind kind = Text;
  std::string text;
  uint32_t color = 0;  // ARGB

  bool operator==(const Token&) const = default;
};

// Maps a translation key to the display text of the current language.
using Translator = std::function<std::string(const std::string&)>;

// The controls that may be the modifier of a combination (raw buttons may
// be too).
inline constexpr std::array<std::string_view, 8> MODIFIERS = {"lb", "rb", "lt",     "rt",
                                                              "l3", "r3", "select", "start"};
// The presets a stored profile may name.
inline constexpr std::array<std::string_view, 5> PRESET_NAMES = {"default", "combat", "explore",
                                                                 "custom", ""};

// The 13 buttons by index, the 12 directions, the 3 whole sticks.
const std::vector<std::string>& buttons();
const std::vector<std::string>& directions();
const std::vector<std::string>& wholes();
// "move", "combat", "interaction".
const std::vector<std::string>& categories();
// The 42 bindable actions.
const std::vector<Action>& actions();

bool known(std::string_view action);
// The action's category, empty for an unknown action.
std::string category(std::string_view action);
// Whether the binding control -> action is allowed.
bool accepts(std::string_view action, std::string_view control);

// Starts with "raw:" (at least 4 characters).
bool raw(std::string_view control);
// The raw-control suffix of an older raw-input label: the minus sign U+2212
// as "-", spaces removed.
std::string rawName(std::string_view text);
bool rawButton(std::string_view control);
bool rawDirection(std::string_view control);
// A name of buttons() or a raw button.
bool button(std::string_view control);
// A name of directions() or a raw direction.
bool direction(std::string_view control);
bool whole(std::string_view control);
// "ls" of "ls.up"; empty for anything but a name of directions().
std::string_view wholeOf(std::string_view control);
// "up" of "ls.up"; empty for anything but a name of directions().
std::string_view directionOf(std::string_view control);
// A name of MODIFIERS or a raw button.
bool modifier(std::string_view control);
// A standard button, direction or whole, or a raw button or direction.
bool validControl(std::string_view control);
std::string combo(std::string_view modifier, std::string_view control);

// The family of a USB vendor id: "xbox", "playstation", "switch" or empty.
std::string family(int vendorId);
// The family when known, else "bluetooth" or "usb", else "generic".
std::string model(const std::string& family, const std::string& connection);
// ARGB colour of a control's badge: the face buttons have their own.
uint32_t color(std::string_view control, std::string_view family);
// The one token of a single control. IllegalArgumentException
// "Unknown controller input: <control>" for anything else (combinations too).
Token symbol(const std::string& control, const std::string& family, const Translator& translator);
// The tokens of a control or a combination ("L1", " + ", a cross).
std::vector<Token> glyph(const std::string& control, const std::string& family,
                         const Translator& translator);
// The tokens as plain text (shapes as "✕", "○", "□", "△").
std::string plain(const std::vector<Token>& tokens);

// --- Profiles ---

using Bindings = std::map<std::string, std::string, std::less<>>;  // control -> action

struct Stick {
  int32_t dead = 15;   // percent
  int32_t sens = 100;  // percent
  bool invertX = false;
  bool invertY = false;

  bool operator==(const Stick&) const = default;
};

struct Profile {
  std::string id;
  std::string name;
  std::string preset;
  std::string family;
  std::string device;
  Bindings bindings;
  Stick left;
  Stick right;
  int32_t trigger = 50;  // percent

  bool operator==(const Profile&) const = default;
};

// Resting position of a device's two sticks, in axis units.
struct Center {
  double lx = 0;
  double ly = 0;
  double rx = 0;
  double ry = 0;

  bool operator==(const Center&) const = default;
};

struct Config {
  std::string active;
  std::vector<Profile> profiles;
  std::map<std::string, Center, std::less<>> calibration;  // device id -> centre

  // The first profile with the id, or null.
  Profile* find(std::string_view id);
  const Profile* find(std::string_view id) const;
  // The active profile. IllegalStateException
  // "Controller profile in use not found: <id>".
  Profile& current();
  const Profile& current() const;

  bool operator==(const Config&) const = default;
};

// Four profiles "p1" to "p4" of the presets "default", "combat", "explore"
// and "custom"; "p1" active.
Config defaults();
// The preset's table ("combat", "explore", else the default table).
Bindings presetBindings(std::string_view preset);
// (modifier, control) split at the first "+" that is neither the first nor
// the last character; otherwise an empty modifier and the whole name.
std::pair<std::string, std::string> parse(std::string_view control);
// The same split as views into the name.
std::pair<std::string_view, std::string_view> split(std::string_view control);
// The sort key of bindings: buttons, directions, wholes, raw controls, then
// combinations grouped by modifier.
int rank(std::string_view control);
// The controls in binding order (rank, then byte-wise).
void sortBindingOrder(std::vector<std::string>& controls);

std::string actionOf(const Profile& profile, std::string_view control);
std::vector<std::string> triggersOf(const Profile& profile, std::string_view action);
// The controls whose bindings `assign` removes.
std::vector<std::string> conflicts(const Profile& profile, std::string_view control,
                                   std::string_view action);
// Binds the control, dropping its conflicts. IllegalArgumentException
// "Controller trigger <control> cannot run <action>" (nothing changed).
void assign(Profile& profile, const std::string& control, const std::string& action);
void unbind(Profile& profile, std::string_view control);
void removeAction(Profile& profile, std::string_view action);
void restoreMapping(Profile& profile);
void restoreSensitivity(Profile& profile);

// A new "pN" id that no profile of the configuration has.
std::string nextId(const Config& config);
// Appends a profile of the default table; the reference holds until the
// next change of `profiles`.
Profile& create(Config& config, const std::string& name);
// Appends a copy without device and family. IllegalArgumentException
// "Controller profile not found: <id>".
Profile& duplicate(Config& config, const std::string& id, const std::string& name);
// False when fewer than two profiles or no such profile.
bool remove(Config& config, std::string id);
// Links the profile to the device and the family, unlinking the others
// that held either. IllegalArgumentException "Controller profile not found".
void link(Config& config, const std::string& id, std::string device, std::string family);
void unlink(Config& config, const std::string& id);
// The profile for a controller: by device, else by family, else the active.
std::string profileFor(const Config& config, std::string_view device, std::string_view family);

// --- The stored document ---

std::string toJson(const Config& config);
// IllegalStateException "Invalid controller configuration JSON" (with the
// parser's failure as the cause) or "Invalid controller configuration: …".
Config fromJson(const std::string& text);
// Per-device bindings of older versions: device id -> (input name -> action).
using Legacy = std::map<std::string, std::map<std::string, std::string>>;
Config migrate(const Legacy& legacy);

// --- Shaping, debouncing and routing ---

// Stick magnitude through the dead zone and the sensitivity.
double shaped(double value, const Stick& stick);
// Down from threshold/100; once down, up again below 0.55 of it.
bool triggerDown(double value, int thresholdPercent, bool wasDown);
// Four-way direction with hysteresis against the current one (y grows
// downwards).
std::string dominant(double x, double y, std::string_view current);

// Drops a control's press that follows its last accepted press by 59 ms or
// less, and the release that belongs to it.
class Debounce {
 public:
  bool press(std::string_view control, int64_t timeMs);
  bool release(std::string_view control);
  void clear();

 private:
  std::map<std::string, int64_t, std::less<>> last;
  std::set<std::string, std::less<>> dropped;
};

// Turns presses, releases and whole-stick directions into the actions and
// the walking heading of one profile.
class Router {
 public:
  class Output {
   public:
    virtual ~Output() = default;
    // Any action but the four walking directions.
    virtual void run(const std::string& action) = 0;
    // "up", "down", "left", "right", or empty to stop.
    virtual void steer(const std::string& direction) = 0;
  };

  // The output is not owned and must outlive the router.
  explicit Router(Output* output) : output(output) {}

  // Each of these makes at most one output call, as its last step (apply
  // makes its stop before installing the bindings).
  void apply(const Profile& profile);
  void press(const std::string& control, int64_t timeMs);
  void release(const std::string& control, int64_t timeMs);
  void stick(const std::string& whole, const std::string& direction);
  void act(const std::string& control, const std::string& action);
  void steer();
  void releaseAll();
  // Forgets the moves and the heading without telling the output.
  void stopWalking();
  // Forgets the moves of one control without steering.
  void drop(std::string_view control);

  // The standard name unless only its raw alternative is bound.
  const std::string& resolve(const std::string& name, const std::string& alternative) const;
  // The action a press of the control would run now, or empty.
  std::string preview(std::string_view control) const;
  // The combination modifier held back now, or empty.
  const std::string& heldModifier() const { return held; }

 private:
  const std::string* bindingOf(std::string_view control) const;
  const std::string* wholeBinding(std::string_view control) const;
  void removeMove(std::string_view control);

  Output* output;
  Bindings bindings;
  std::set<std::string, std::less<>> bound;
  std::set<std::string, std::less<>> comboModifiers;
  std::string held;
  std::string heading;
  int64_t heldAt = 0;
  bool comboUsed = false;
  std::vector<std::pair<std::string, std::string>> moves;  // (source, direction)
  std::string scratch;                                     // the combination looked up by press
};

// Takes the next control (or combination, or whole stick for "move") from
// the live controller while the player binds an action.
class Capture {
 public:
  enum Result { Pending = 0, Done = 1, StickOnly = 2 };

  void start(const std::string& action, const std::set<std::string>& heldControls, int64_t timeMs);
  Result press(const std::string& control, int64_t timeMs);
  Result release(const std::string& control, int64_t timeMs);
  Result stick(const std::string& whole, const std::string& direction, int64_t timeMs);
  Result finish(const std::string& control);
  void cancel();

  bool active() const { return active_; }
  const std::string& action() const { return action_; }
  const std::string& result() const { return result_; }
  int64_t last() const { return last_; }

 private:
  bool active_ = false;
  std::string action_;
  std::string result_;
  std::string pending;
  std::set<std::string> ignored;
  int64_t last_ = 0;
};

}  // namespace orvek::PadModel
