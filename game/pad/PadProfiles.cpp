// Profiles, their preset tables, the binding order and the editing
// operations of a controller configuration.
#include <algorithm>

#include "droid/lang/exceptions.h"
#include "game/pad/PadModel.h"

namespace orvek::PadModel {

namespace {

// Ranks controls for sorted lists, builds the preset bindings and edits the profiles of a
// configuration. A profile's bindings map a control, or a modifier and a control joined by a plus,
// to one action; assign asks conflicts what the new trigger displaces, erases it and then writes.
// New profiles take their id from nextId before they are added, and the active profile is named by
// id, so remove has to repair that name. References and pointers to profiles point into the
// configuration's own list, so adding or removing a profile may invalidate them.
template <class List>
int indexOf(const List& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == name) return static_cast<int>(i);
  return -1;
}

// Each kind of control gets its own band: buttons from 0, directions from 20, wholes from 40, and
// 100 for unknown names. The bands stay apart only while the first two lists hold at most 20 names
// each.
int singleRank(std::string_view control) {
  if (const int i = indexOf(buttons(), control); i >= 0) return i;
  if (const int i = indexOf(directions(), control); i >= 0) return 20 + i;
  if (const int i = indexOf(wholes(), control); i >= 0) return 40 + i;
  return 100;
}

// The editing operations call this before they change anything, so an unknown id leaves the
// configuration as it was.
Profile& require(Config& config, const std::string& id) {
  Profile* p = config.find(id);
  if (!p) throw droid::IllegalArgumentException("Controller profile not found: " + id);
  return *p;
}

// The id "p" with 1 to 7 decimal digits, as its number; -1 for any other.
long long idNumber(const std::string& id) {
  // The length limit also keeps the sum far from overflow. Leading zeros are accepted, so "p007"
  // reads as 7.
  if (id.size() < 2 || id.size() > 8 || id[0] != 'p') return -1;
  long long n = 0;
  for (std::size_t i = 1; i < id.size(); ++i) {
    if (id[i] < '0' || id[i] > '9') return -1;
    n = n * 10 + (id[i] - '0');
  }
  return n;
}

}  // namespace

Profile* Config::find(std::string_view id) {
  for (Profile& p : profiles)
    if (p.id == id) return &p;
  return nullptr;
}

const Profile* Config::find(std::string_view id) const {
  for (const Profile& p : profiles)
    if (p.id == id) return &p;
  return nullptr;
}

Profile& Config::current() {
  if (Profile* p = find(active)) return *p;
  throw droid::IllegalStateException("Controller profile in use not found: " + active);
}

const Profile& Config::current() const {
  if (const Profile* p = find(active)) return *p;
  throw droid::IllegalStateException("Controller profile in use not found: " + active);
}

// Cuts at the first plus: "lb+south" gives "lb" and "south". A plus at either end does not
// separate, so "+south" comes back whole with an empty modifier. The results are views into the
// argument and must not outlive its text.
std::pair<std::string_view, std::string_view> split(std::string_view control) {
  const std::size_t plus = control.find('+');
  if (plus == std::string_view::npos || plus == 0 || plus == control.size() - 1)
    return {std::string_view(), control};
  return {control.substr(0, plus), control.substr(plus + 1)};
}

std::pair<std::string, std::string> parse(std::string_view control) {
  const auto [mod, base] = split(control);
  return {std::string(mod), std::string(base)};
}

// Combinations sort after single controls, grouped by modifier and then by base. Each modifier has
// 200 ranks, more than singleRank uses: the button at index 4 with the button at index 0 gives
// 10000 + 800 + 0 = 10800. The step from 10000 to 14000 holds 20 buttons, the same limit as in
// singleRank. Unknown modifiers come last, from 30000.
int rank(std::string_view control) {
  const auto [mod, base] = split(control);
  if (mod.empty()) return singleRank(control);
  int from = 30000;
  if (const int i = indexOf(buttons(), mod); i >= 0) {
    from = 10000 + 200 * i;
  } else if (const int j = indexOf(directions(), mod); j >= 0) {
    from = 14000 + 200 * j;
  } else if (const int k = indexOf(wholes(), mod); k >= 0) {
    from = 18000 + 200 * k;
  }
  return from + singleRank(base);
}

void sortBindingOrder(std::vector<std::string>& controls) {
  std::sort(controls.begin(), controls.end(), [](const std::string& a, const std::string& b) {
    const int ra = rank(a), rb = rank(b);
    // Unknown controls share a rank, so the text decides and the order does not depend on the
    // input order.
    return ra != rb ? ra < rb : a < b;
  });
}

Bindings presetBindings(std::string_view preset) {
  // Shared by all presets. The inserts below do not replace an existing key, so a preset cannot
  // override one of these five just by listing it again.
  Bindings out = {{"ls", "move"},
                  {"dpad.up", "up"},
                  {"dpad.down", "down"},
                  {"dpad.left", "left"},
                  {"dpad.right", "right"}};
  if (preset == "combat") {
    out.insert({{"south", "attack"},
                {"east", "heal"},
                {"west", "spell.1"},
                {"north", "spell.2"},
                {"rb", "spell.3"},
                {"rt", "spell.4"},
                {"lt", "speed"},
                {"lb+south", "spell.5"},
                {"lb+east", "slot.1"},
                {"lb+west", "slot.2"},
                {"lb+north", "slot.3"},
                {"select", "cancel"},
                {"start", "menu"},
                {"r3", "follow"},
                {"l3", "loot"}});
  } else if (preset == "explore") {
    out.insert({{"south", "interact"},
                {"east", "loot"},
                {"west", "bag"},
                {"north", "mapToggle"},
                {"rb", "attack"},
                {"rt", "heal"},
                {"lt", "speed"},
                {"select", "chat"},
                {"start", "menu"},
                {"r3", "shortcutsToggle"},
                {"l3", "follow"},
                {"rs.up", "zoomIn"},
                {"rs.down", "zoomOut"}});
  } else {
    // Any other name ends here, including "default" and "custom", which thus start with equal
    // bindings.
    out.insert({{"south", "attack"},
                {"east", "heal"},
                {"west", "spell.1"},
                {"north", "spell.2"},
                {"rb", "loot"},
                {"rt", "interact"},
                {"lt", "cancel"},
                {"lb+south", "spell.3"},
                {"lb+east", "spell.4"},
                {"lb+west", "spell.5"},
                {"lb+north", "speed"},
                {"select", "bag"},
                {"start", "menu"},
                {"r3", "follow"},
                {"rs.up", "zoomIn"},
                {"rs.down", "zoomOut"}});
  }
  return out;
}

Config defaults() {
  Config config;
  const char* presets[] = {"default", "combat", "explore", "custom"};
  for (int i = 0; i < 4; ++i) {
    Profile p;
    p.id = "p" + std::to_string(i + 1);
    p.preset = presets[i];
    p.bindings = presetBindings(p.preset);
    config.profiles.push_back(std::move(p));
  }
  config.active = "p1";
  return config;
}

// An empty result means either no entry or an entry with an empty action.
std::string actionOf(const Profile& profile, std::string_view control) {
  const auto it = profile.bindings.find(control);
  return it == profile.bindings.end() ? std::string() : it->second;
}

std::vector<std::string> triggersOf(const Profile& profile, std::string_view action) {
  std::vector<std::string> out;
  for (const auto& [control, bound] : profile.bindings)
    if (bound == action) out.push_back(control);
  sortBindingOrder(out);
  return out;
}

// Lists the bound controls that must go before the control can run the action. The control itself
// counts only if it holds a different, non-empty action. A whole also excludes its directions and
// a direction its whole: if wholeOf gives "rs" for "rs.up" and "rs.down", binding "rs" lists both.
std::vector<std::string> conflicts(const Profile& profile, std::string_view control,
                                   std::string_view action) {
  std::vector<std::string> out;
  if (const auto it = profile.bindings.find(control);
      it != profile.bindings.end() && !it->second.empty() && it->second != action)
    out.push_back(it->first);
  // A combination conflicts only with itself; the rule on wholes and directions concerns single
  // controls.
  if (!split(control).first.empty()) return out;
  if (whole(control)) {
    // The action is not compared here: a direction conflicts even when it already runs the same
    // action.
    for (const auto& [bound, ignored] : profile.bindings)
      if (wholeOf(bound) == control) out.push_back(bound);
  } else if (const std::string_view w = wholeOf(control); !w.empty()) {
    if (profile.bindings.count(w)) out.emplace_back(w);
  }
  return out;
}

void assign(Profile& profile, const std::string& control, const std::string& action) {
  // Checked before any erasing, so a refused trigger leaves the bindings unchanged.
  if (!accepts(action, control))
    throw droid::IllegalArgumentException("Controller trigger " + control + " cannot run " +
                                          action);
  const std::string key = control, value = action;  // either may live in the map
  // The list holds copies of the keys, so erasing entries does not disturb the loop.
  for (const std::string& c : conflicts(profile, key, value)) profile.bindings.erase(c);
  profile.bindings[key] = value;
}

// Does nothing when the control is unbound. The view may refer to the key being erased, since it
// is not read after the erase.
void unbind(Profile& profile, std::string_view control) {
  if (const auto it = profile.bindings.find(control); it != profile.bindings.end())
    profile.bindings.erase(it);
}

void removeAction(Profile& profile, std::string_view action) {
  const std::string gone(action);  // the argument may be a value of the map
  std::erase_if(profile.bindings, [&](const auto& entry) { return entry.second == gone; });
}

// Drops all edits to the bindings, added combinations included. A duplicated profile returns to
// the preset it was copied with, not to the bindings it had when copied.
void restoreMapping(Profile& profile) { profile.bindings = presetBindings(profile.preset); }

void restoreSensitivity(Profile& profile) {
  profile.left = Stick();
  profile.right = Stick();
  profile.trigger = 50;
}

// Goes one past the largest number, so gaps are not refilled: p1, p2 and p4 give p5. Ids of
// another form count as -1, and a list with only such ids gives p1.
std::string nextId(const Config& config) {
  long long largest = 0;
  for (const Profile& p : config.profiles) largest = std::max(largest, idNumber(p.id));
  std::string id = "p" + std::to_string(largest + 1);
  // Past "p9999999" the computed id is no longer read back as a number, so
  // it may be in use already: then the smallest free one.
  for (long long n = 1; config.find(id); ++n) id = "p" + std::to_string(n);
  return id;
}

Profile& create(Config& config, const std::string& name) {
  Profile p;
  p.id = nextId(config);
  p.name = name;
  p.bindings = presetBindings("default");
  config.profiles.push_back(std::move(p));
  return config.profiles.back();
}

Profile& duplicate(Config& config, const std::string& id, const std::string& name) {
  // A full copy, not a reference, because its id, name and links change while the source stays as
  // it is.
  Profile copy = require(config, id);
  copy.id = nextId(config);
  copy.name = name;
  // The links stay with the source: link keeps a device or family on one profile, and profileFor
  // would return only the first match.
  copy.device.clear();
  copy.family.clear();
  config.profiles.push_back(std::move(copy));
  return config.profiles.back();
}

// The id is taken by value because callers may pass the erased profile's own id or config.active,
// and it is still compared after the erase. The last profile is not removed, so front() below has
// an element.
bool remove(Config& config, std::string id) {
  if (config.profiles.size() < 2) return false;
  const auto it = std::find_if(config.profiles.begin(), config.profiles.end(),
                               [&](const Profile& p) { return p.id == id; });
  if (it == config.profiles.end()) return false;
  config.profiles.erase(it);
  // Without this, current() would throw. With p1, p2 and p3 and p2 active, removing p2 makes p1
  // active.
  if (config.active == id) config.active = config.profiles.front().id;
  return true;
}

// Device and family are taken from other profiles independently, so one that loses its device may
// keep its family. An empty argument takes nothing from the others but clears that link on the
// target.
void link(Config& config, const std::string& id, std::string device, std::string family) {
  Profile& target = require(config, id);
  for (Profile& p : config.profiles) {
    if (&p == &target) continue;
    if (!device.empty() && p.device == device) p.device.clear();
    if (!family.empty() && p.family == family) p.family.clear();
  }
  target.device = std::move(device);
  target.family = std::move(family);
}

void unlink(Config& config, const std::string& id) {
  Profile& target = require(config, id);
  target.device.clear();
  target.family.clear();
}

// The device is tried on all profiles before the family, so list order cannot let a family win: if
// p1 has the family and p2 the device, the result is p2. Empty arguments are skipped, as they
// would match any profile without a link.
std::string profileFor(const Config& config, std::string_view device, std::string_view family) {
  if (!device.empty())
    for (const Profile& p : config.profiles)
      if (p.device == device) return p.id;
  if (!family.empty())
    for (const Profile& p : config.profiles)
      if (p.family == family) return p.id;
  return config.active;
}

}  // namespace orvek::PadModel
