// The stored controller document: writing, reading back, refusals and the
// migration of older per-device bindings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/data/json.h"
#include "droid/lang/exceptions.h"
#include "game/pad/PadModel.h"

namespace orvek {
namespace {

namespace pm = PadModel;
using Names = std::vector<std::string>;

// The key order matters: the defaults test compares this text character by character with the
// sticks that the writer produces.
const std::string kStick = R"({"dead":15,"sens":100,"invertX":false,"invertY":false})";
// A small profile that the reader accepts. Both sticks hold the same text, so a replaced "dead",
// "sens" or "invertY" lands in the left stick, the first match.
const std::string kProfile =
    R"({"id":"p1","name":"","preset":"default","family":"","device":"","bindings":{"south":"attack"},"sticks":{"left":)" +
    kStick + R"(,"right":)" + kStick + R"(},"trigger":50})";
const std::string kHead = R"({"version":2,"active":"p1","profiles":[)";
const std::string kTail = R"(],"calibration":{}})";

// The document with the first `from` replaced by `to`.
std::string edited(const std::string& from, const std::string& to) {
  // `from` has to be spelled exactly as in the constants above. If it isn't found, the expectation
  // fails and the unchanged document comes back, which reads without a refusal.
  std::string text = kHead + kProfile + kTail;
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Gives the refusal's message, or "read" for a document that is accepted. Any other exception type
// passes through and fails the test that called it.
std::string refusal(const std::string& text) {
  try {
    pm::fromJson(text);
  } catch (const droid::IllegalStateException& e) {
    return e.what();
  }
  return "read";
}

TEST(PadDocument, DefaultsWriteInBindingOrderAndReadBack) {
  const pm::Config config = pm::defaults();
  const std::string text = pm::toJson(config);
  const droid::JSONObject root(text);
  EXPECT_EQ(root.keys(), (Names{"version", "active", "profiles", "calibration"}));
  EXPECT_EQ(root.getInt("version"), 2);
  const droid::JSONObject p1 = root.getJSONArray("profiles").getJSONObject(0);
  EXPECT_EQ(p1.keys(),
            (Names{"id", "name", "preset", "family", "device", "bindings", "sticks", "trigger"}));
  EXPECT_EQ(
      p1.getJSONObject("bindings").keys(),
      (Names{"south", "east",    "west",   "north",    "rb",        "lt",        "rt",
             "r3",    "start",   "select", "dpad.up",  "dpad.down", "dpad.left", "dpad.right",
             "rs.up", "rs.down", "ls",     "lb+south", "lb+east",   "lb+west",   "lb+north"}));
  EXPECT_EQ(p1.getJSONObject("sticks").toString(),
            R"({"left":)" + kStick + R"(,"right":)" + kStick + "}");
  // The reader refuses 50.0 as a trigger, so the writer has to put out a whole number for its own
  // text to read back.
  EXPECT_EQ(p1.opt("trigger").index(), 3u);  // an integer
  EXPECT_EQ(p1.getInt("trigger"), 50);
  EXPECT_EQ(root.getJSONObject("calibration").length(), 0);
  EXPECT_EQ(pm::fromJson(text), config);
}

TEST(PadDocument, EveryValueReadsBack) {
  pm::Config config = pm::defaults();
  // The active id has to name one of the profiles; an unknown one such as "p9" is refused on
  // reading.
  config.active = "p3";
  config.profiles[1].name = "Duelo \"rápido\"";
  config.profiles[1].family = "playstation";
  config.profiles[1].device = "usb/0003";
  // The two sticks and the two triggers below sit on the limits: dead 0 and 50, sens 200 and 50,
  // trigger 10 and 90.
  config.profiles[1].left = {0, 200, true, false};
  config.profiles[1].right = {50, 50, false, true};
  config.profiles[1].trigger = 10;
  config.profiles[2].trigger = 90;
  config.profiles[2].bindings = {{"raw:B3+raw:D1\u2191", "pvp"}, {"raw:A2-", "up"}};
  // A profile without bindings is still written with an empty object, since the reader insists on
  // an object under that key.
  config.profiles[3].bindings.clear();
  config.calibration["usb/0003"] = {0.125, -0.03, 1, 0};
  config.calibration["a"] = {};
  const std::string text = pm::toJson(config);
  // "a" comes first although it was added last, so the devices are written in key order. The slash
  // in the device id is escaped, and zeros are written without a fraction.
  EXPECT_NE(text.find(R"("calibration":{"a":{"lx":0,"ly":0,"rx":0,"ry":0},"usb\/0003")"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("bindings":{},)"), std::string::npos);
  EXPECT_EQ(pm::fromJson(text), config);
}

// Text that doesn't parse gets the plain JSON message. A missing key and a value of the wrong type
// both name just the key, while a number outside its limits adds "out of range".
TEST(PadDocument, RefusesFaultyDocuments) {
  const std::string json = "Invalid controller configuration JSON";
  const std::string bad = "Invalid controller configuration: ";
  // The trigger 4294967346 is 2^32 + 50: cut to 32 bits it would become a valid 50, so the range
  // has to be checked on the wide value. The "profiles" row with a brace leaves the brackets
  // unbalanced, which makes it a parse failure and not a wrong type.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", json},
      {"[]", json},
      {"{\"version\":2", json},
      {edited(R"("version":2,)", R"("version":2.0,)"), bad + "version"},
      {edited(R"("version":2,)", ""), bad + "version"},
      {edited(R"("version":2,)", R"("version":"2",)"), bad + "version"},
      {edited(R"("version":2,)", R"("version":3,)"), bad + "version out of range"},
      {edited(R"("active":"p1")", R"("active":1)"), bad + "active"},
      {edited(R"("active":"p1")", R"("active":"p9")"), bad + "active p9"},
      {kHead + kTail, bad + "profiles"},
      {edited(R"("profiles":[)", R"("profiles":{"a":)"), json},
      {kHead + "1" + kTail, bad + "profile"},
      {kHead + kProfile + "," + kProfile + kTail, bad + "profile id p1"},
      {edited(R"("id":"p1")", R"("id":"")"), bad + "profile id "},
      {edited(R"("id":"p1",)", ""), bad + "id"},
      {edited(R"("name":"")", R"("name":5)"), bad + "name"},
      {edited(R"("preset":"default")", R"("preset":"fancy")"), bad + "preset fancy"},
      {edited(R"("device":"")", R"("device":null)"), bad + "device"},
      {edited(R"("south":"attack")", R"("ls":"attack")"), bad + "binding ls -> attack"},
      {edited(R"("south":"attack")", R"("south":7)"), bad + "south"},
      {edited(R"("south":"attack")", R"("lb+lb":"attack")"), bad + "binding lb+lb -> attack"},
      {edited(R"("bindings":{"south":"attack"})", R"("bindings":[])"), bad + "bindings"},
      {edited(R"("sticks":{"left":)", R"("sticks":{"lefty":)"), bad + "left"},
      {edited(R"("dead":15)", R"("dead":51)"), bad + "dead out of range"},
      {edited(R"("dead":15)", R"("dead":-1)"), bad + "dead out of range"},
      {edited(R"("sens":100)", R"("sens":49)"), bad + "sens out of range"},
      {edited(R"("sens":100)", R"("sens":201)"), bad + "sens out of range"},
      {edited(R"("invertY":false)", R"("invertY":0)"), bad + "invertY"},
      {edited(R"("trigger":50)", R"("trigger":9)"), bad + "trigger out of range"},
      {edited(R"("trigger":50)", R"("trigger":91)"), bad + "trigger out of range"},
      {edited(R"("trigger":50)", R"("trigger":4294967346)"), bad + "trigger out of range"},
      {edited(R"("trigger":50)", R"("trigger":50.0)"), bad + "trigger"},
      {edited(R"(,"calibration":{})", ""), bad + "calibration"},
      {edited(R"("calibration":{})", R"("calibration":{"D":[]})"), bad + "D"},
      {edited(R"("calibration":{})", R"("calibration":{"D":{"lx":0,"ly":"1","rx":0,"ry":0}})"),
       bad + "ly"},
      {edited(R"("calibration":{})", R"("calibration":{"D":{"lx":0,"ly":1,"rx":0}})"), bad + "ry"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.message) << c.text;

  // refusal() keeps just the message, so the cause needs a catch of its own.
  try {
    pm::fromJson("[]");
    ADD_FAILURE();
  } catch (const droid::IllegalStateException& e) {
    EXPECT_TRUE(e.getCause());  // the parser's failure
  }
}

TEST(PadDocument, ReadsTheEdgesOfEveryRangeAndDropsMounts) {
  // These are the accepted neighbours of the values refused above, such as trigger 10 against 9
  // and dead 50 against 51. An unknown key is ignored, and calibration numbers may be whole,
  // negative or in exponent form.
  const struct {
    const char* from;
    const char* to;
  } cases[] = {
      {R"("trigger":50)", R"("trigger":10)"},
      {R"("trigger":50)", R"("trigger":90)"},
      {R"("dead":15)", R"("dead":50)"},
      {R"("dead":15)", R"("dead":0)"},
      {R"("sens":100)", R"("sens":200)"},
      {R"("sens":100)", R"("sens":50)"},
      {R"("version":2,)", R"("version":2,"extra":[1],)"},
      {R"("calibration":{})", R"("calibration":{"D":{"lx":1,"ly":-0.5,"rx":0,"ry":2e-3}})"}};
  for (const auto& c : cases) EXPECT_EQ(refusal(edited(c.from, c.to)), "read") << c.to;

  // A "mount" binding isn't an error: it is dropped while reading, on a single button and on a
  // combination alike, and "heal" survives.
  const pm::Config config = pm::fromJson(
      edited(R"("south":"attack")", R"("south":"mount","east":"heal","lb+south":"mount")"));
  EXPECT_EQ(config.profiles[0].bindings, (pm::Bindings{{"east", "heal"}}));
  const pm::Config centred = pm::fromJson(
      edited(R"("calibration":{})", R"("calibration":{"D":{"lx":1,"ly":-0.5,"rx":0,"ry":2e-3}})"));
  EXPECT_EQ(centred.calibration.at("D"), (pm::Center{1, -0.5, 0, 0.002}));
}

TEST(PadDocument, MigratesDevicesIntoCustomProfiles) {
  const pm::Config same = pm::migrate({});
  EXPECT_EQ(same, pm::defaults());

  // devB is given before devA but comes out after it, because the profiles follow the device
  // names. Control names gain the "raw:" prefix, lose their spaces and get a plain minus sign for
  // U+2212; "move" and "mount" are left out.
  const pm::Config config = pm::migrate({
      {"devB",
       {{"B1", "attack"},
        {"D1\u2191", "up"},
        {"A2", "heal"},  // no raw control
        {"B+", "heal"},  // no raw control
        {"B3", "move"},
        {"B4", "mount"},
        {"A1 \u2212", "loot"},
        {"A1\u2212", "bag"}}},  // the same control, later in byte order
      {"devA", {{"B2", "heal"}}},
      {"devC", {{"B5", "move"}}},
  });
  // The defaults already have a fourth profile. The first device takes that place and the other
  // two are appended, which makes six.
  EXPECT_EQ(config.profiles.size(), 6u);
  const char* ids[] = {"p1", "p2", "p3", "p4", "p5", "p6"};
  const char* presets[] = {"default", "combat", "explore", "custom", "custom", "custom"};
  const char* devices[] = {"", "", "", "devA", "devB", "devC"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(config.profiles[i].id, ids[i]);
    EXPECT_EQ(config.profiles[i].preset, presets[i]);
    EXPECT_EQ(config.profiles[i].device, devices[i]);
  }
  // The first device's profile becomes the active one, where the first migration above, given no
  // devices, leaves the defaults untouched.
  EXPECT_EQ(config.active, "p4");
  EXPECT_EQ(config.profiles[3].bindings, (pm::Bindings{{"raw:B2", "heal"}}));
  EXPECT_EQ(config.profiles[4].bindings,
            (pm::Bindings{{"raw:A1-", "bag"}, {"raw:B1", "attack"}, {"raw:D1\u2191", "up"}}));
  // devC had nothing but a "move" binding, yet it still gets its profile, with no bindings in it.
  EXPECT_TRUE(config.profiles[5].bindings.empty());
  EXPECT_EQ(config.profiles[4].left, pm::Stick());
  EXPECT_TRUE(config.calibration.empty());
  // A migrated configuration has to pass every check of the reader, or it could not be loaded
  // again once stored.
  EXPECT_EQ(pm::fromJson(pm::toJson(config)), config);
}

}  // namespace
}  // namespace orvek
