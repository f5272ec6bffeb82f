// The stored form of a controller configuration (the "pad.v2" document):
// the writer, the validating reader and the migration of older bindings.
#include <cmath>

#include "droid/data/json.h"
#include "droid/lang/exceptions.h"
#include "game/pad/PadModel.h"

namespace orvek::PadModel {

namespace {

// Positions of the alternatives within droid::Obj, compared with index(). They have to follow the
// variant's order: a shifted number would pass the check and then make std::get throw a different
// exception.
enum Kind { kBool = 2, kInteger = 3, kReal = 4, kText = 5, kObject = 6, kArray = 7 };

[[noreturn]] void refuse(const std::string& detail) {
  throw droid::IllegalStateException("Invalid controller configuration: " + detail);
}

// Strict by design of the test: a value of another kind is refused and not converted, so a number
// stored as text does not pass as an integer.
droid::Obj member(const droid::JSONObject& object, const std::string& key, Kind kind) {
  droid::Obj value = object.opt(key);
  if (value.index() != static_cast<std::size_t>(kind)) refuse(key);
  return value;
}

std::string text(const droid::JSONObject& object, const std::string& key) {
  return std::get<std::string>(member(object, key, kText));
}

droid::JSONObject object(const droid::JSONObject& parent, const std::string& key) {
  return std::get<droid::JSONObject>(member(parent, key, kObject));
}

// Both bounds are inclusive. The comparison is made on the long long, before narrowing, so a huge
// value cannot wrap into the range.
int integer(const droid::JSONObject& object, const std::string& key, int low, int high) {
  const long long value = std::get<long long>(member(object, key, kInteger));
  if (value < low || value > high) refuse(key + " out of range");
  return static_cast<int>(value);
}

bool boolean(const droid::JSONObject& object, const std::string& key) {
  return std::get<bool>(member(object, key, kBool));
}

// Accepts both numeric kinds, because a whole value such as 0 may be held as an integer. Infinity
// and NaN are refused. Since refuse() does not return, out is set on every path that goes on.
double number(const droid::JSONObject& object, const std::string& key) {
  const droid::Obj value = object.opt(key);
  double out;
  if (value.index() == kInteger) {
    out = static_cast<double>(std::get<long long>(value));
  } else if (value.index() == kReal) {
    out = std::get<double>(value);
  } else {
    refuse(key);
  }
  if (!std::isfinite(out)) refuse(key);
  return out;
}

Stick readStick(const droid::JSONObject& sticks, const std::string& key) {
  const droid::JSONObject o = object(sticks, key);
  Stick s;
  s.dead = integer(o, "dead", 0, 50);
  s.sens = integer(o, "sens", 50, 200);
  s.invertX = boolean(o, "invertX");
  s.invertY = boolean(o, "invertY");
  return s;
}

droid::JSONObject writeStick(const Stick& s) {
  droid::JSONObject o;
  o.put("dead", s.dead);
  o.put("sens", s.sens);
  o.put("invertX", s.invertX);
  o.put("invertY", s.invertY);
  return o;
}

// Reads one profile and throws at the first bad field. The argument before holds the profiles
// already accepted, against which the id is checked for repeats.
Profile readProfile(const droid::Obj& element, const std::vector<Profile>& before) {
  if (element.index() != kObject) refuse("profile");
  const droid::JSONObject o = std::get<droid::JSONObject>(element);
  Profile p;
  p.id = text(o, "id");
  bool repeated = false;
  for (const Profile& earlier : before) repeated = repeated || earlier.id == p.id;
  if (p.id.empty() || repeated) refuse("profile id " + p.id);
  p.name = text(o, "name");
  p.preset = text(o, "preset");
  bool listed = false;
  // The preset has to be one of the listed names, whereas family and device may be any text.
  for (std::string_view name : PRESET_NAMES) listed = listed || name == p.preset;
  if (!listed) refuse("preset " + p.preset);
  p.family = text(o, "family");
  p.device = text(o, "device");
  const droid::JSONObject bindings = object(o, "bindings");
  for (const std::string& control : bindings.keys()) {
    const droid::Obj value = bindings.opt(control);
    if (value.index() != kText) refuse(control);
    const std::string& action = std::get<std::string>(value);
    // Mounts were bindable once; they are no action any more.
    if (action == "mount") continue;
    // One binding that is not accepted rejects the whole document. Only the retired action above
    // is passed over, and it is gone from the next document written.
    if (!accepts(action, control)) refuse("binding " + control + " -> " + action);
    p.bindings[control] = action;
  }
  const droid::JSONObject sticks = object(o, "sticks");
  p.left = readStick(sticks, "left");
  p.right = readStick(sticks, "right");
  p.trigger = integer(o, "trigger", 10, 90);
  return p;
}

}  // namespace

// Writes the values without checking them. Anything outside the ranges in readProfile() is stored
// here and refused only when the document is read back.
std::string toJson(const Config& config) {
  droid::JSONObject root;
  root.put("version", 2);
  root.put("active", config.active);
  droid::JSONArray profiles;
  for (const Profile& p : config.profiles) {
    droid::JSONObject o;
    o.put("id", p.id);
    o.put("name", p.name);
    o.put("preset", p.preset);
    o.put("family", p.family);
    o.put("device", p.device);
    // Names are collected and sorted first, so bindings are put in the order of sortBindingOrder()
    // and not in that of the map.
    std::vector<std::string> controls;
    for (const auto& [control, action] : p.bindings) controls.push_back(control);
    sortBindingOrder(controls);
    droid::JSONObject bindings;
    for (const std::string& control : controls) bindings.put(control, p.bindings.at(control));
    o.put("bindings", bindings);
    droid::JSONObject sticks;
    sticks.put("left", writeStick(p.left));
    sticks.put("right", writeStick(p.right));
    o.put("sticks", sticks);
    o.put("trigger", p.trigger);
    profiles.put(o);
  }
  root.put("profiles", profiles);
  droid::JSONObject calibration;
  for (const auto& [device, c] : config.calibration) {
    droid::JSONObject o;
    o.put("lx", c.lx);
    o.put("ly", c.ly);
    o.put("rx", c.rx);
    o.put("ry", c.ry);
    calibration.put(device, o);
  }
  root.put("calibration", calibration);
  return root.toString();
}

Config fromJson(const std::string& document) {
  droid::JSONObject root;
  // Any parse failure is turned into the same exception type that refuse() throws, with the
  // original kept as its cause, so callers have one type to handle.
  try {
    root = droid::JSONObject(document);
  } catch (...) {
    throw droid::IllegalStateException("Invalid controller configuration JSON",
                                       std::current_exception());
  }
  Config config;
  // Called only for its check: low and high are both 2, so any other version is refused.
  integer(root, "version", 2, 2);
  config.active = text(root, "active");
  const droid::Obj list = root.opt("profiles");
  // The kind is tested first, which makes the std::get behind it valid. An empty list is refused
  // as well, since there must be an active profile.
  if (list.index() != kArray || std::get<droid::JSONArray>(list).length() == 0) refuse("profiles");
  const droid::JSONArray profiles = std::get<droid::JSONArray>(list);
  // Each call sees the profiles read so far, and push_back runs only once the call has returned,
  // so a repeated id is caught at its second use.
  for (int i = 0; i < profiles.length(); ++i)
    config.profiles.push_back(readProfile(profiles.opt(i), config.profiles));
  // Has to follow the loop, because the active id must belong to a profile that was loaded.
  if (!config.find(config.active)) refuse("active " + config.active);
  // The calibration object must be present but may be empty. Its devices are not compared with
  // those of the profiles.
  const droid::JSONObject calibration = object(root, "calibration");
  for (const std::string& device : calibration.keys()) {
    const droid::Obj value = calibration.opt(device);
    if (value.index() != kObject) refuse(device);
    const droid::JSONObject o = std::get<droid::JSONObject>(value);
    Center c;
    c.lx = number(o, "lx");
    c.ly = number(o, "ly");
    c.rx = number(o, "rx");
    c.ry = number(o, "ry");
    config.calibration[device] = c;
  }
  return config;
}

Config migrate(const Legacy& legacy) {
  Config config = defaults();
  if (legacy.empty()) return config;
  // Counts on defaults() giving exactly four profiles. Index 3 is removed, the first migrated one
  // takes its place, and the line that sets the active id relies on that. Changing the number of
  // defaults means changing both.
  config.profiles.erase(config.profiles.begin() + 3);
  for (const auto& [device, entries] : legacy) {
    Profile p;
    // Taken from the config as it stands, so each finished profile has to be appended before the
    // next id is asked for.
    p.id = nextId(config);
    p.preset = "custom";
    p.device = device;
    for (const auto& [input, action] : entries) {
      if (action == "move" || !known(action)) continue;
      // A name that makes no accepted raw control is dropped, so that the
      // stored document reads back.
      const std::string control = "raw:" + rawName(input);
      if (!accepts(action, control)) continue;
      // If two inputs come out with the same raw name, the later one replaces the earlier.
      p.bindings[control] = action;
    }
    config.profiles.push_back(std::move(p));
  }
  // Index 3 exists because legacy is not empty here and the loop adds one profile per device, even
  // if none of its bindings were kept.
  config.active = config.profiles[3].id;
  return config;
}

}  // namespace orvek::PadModel
