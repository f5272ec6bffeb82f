// The player's stored settings, each stored as another type than the game
// reads, on the real activity: the player still signs in and enters the
// world with a HUD, a key press still works, the value reads as its default
// with its own type afterwards, and the bad value is recorded once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "activity_fixture.h"
#include "droid/data/io.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/FailureLog.h"
#include "game/hud/NativeHud.h"
#include "game/login/LoginUI.h"
#include "game/login/SavedLogin.h"
#include "game/support/content_store.h"
#include "game/world/WorldView.h"

namespace orvek::test {
namespace {

using Editor = droid::SharedPreferences::Editor;
using Preferences = droid::SharedPreferences;

// A class the HUD can show, so that the only failures are the settings'.
constexpr const char* kCatalog = R"({"classes":[{"id":"guerreiro","abilities":[{"id":"a1"},
  {"id":"a2"},{"id":"a3"},{"id":"a4"},{"id":"a5"}]}],"characters":{"count":4,
  "sheet":"/game-assets/characters/sheet.webp","perRow":11,"columns":3,"frameWidth":16,
  "frameHeight":20}})";
constexpr const char* kWorld = R"({"width":16,"height":12,"tilesets":{}})";
constexpr int kRight = 32;  // D

struct Case {
  std::string key;
  std::function<void(Editor&, const std::string&)> store;
  // The stored value read with its own type and the game's default.
  std::function<std::string(Preferences&, const std::string&)> read;
  std::string after;
};

std::string flag(Preferences& p, const std::string& key, bool fallback) {
  return p.getBoolean(key, fallback) ? "true" : "false";
}

class StoredSettings : public ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    setup.updater = store.install();
    setup.catalog = droid::JSONObject(kCatalog);
  }
  void SetUp() override {
    ActivityTest::SetUp();
    activity->account = "a7";
    activity->characterId = "c1";
  }
  // Stores only the case's value; the keybinds are read again as at a start.
  void storeOnly(const Case& c) {
    activity->commands().keybinds = droid::JSONObject(nullptr);
    activity->commands().keybindsKey.clear();
    activity->preferences->edit().clear().commit();
    Editor editor = activity->preferences->edit();
    c.store(editor, c.key);
    editor.commit();
  }
  // The failures recorded since `since` (wall-clock ms) whose trace names the
  // key. A mark written at once writes every earlier record along with it.
  int recordsOf(const std::string& key, long long since) {
    const droid::File folder(activity->getFilesDir());
    FailureLog::recordNow(folder, "log", droid::IllegalStateException("test mark"), 0);
    int n = 0;
    for (const droid::JSONObject& entry : FailureLog::read(droid::File(folder, FailureLog::FILE))) {
      if (entry.optLong("at", 0) < since) continue;
      const droid::JSONArray trace = entry.optJSONArray("trace");
      for (int i = 0; trace && i < trace.length(); ++i) {
        if (trace.optString(i).find('"' + key + '"') != std::string::npos) {
          n += entry.optInt("count", 1);
          break;
        }
      }
    }
    return n;
  }
  // The value afterwards, or what reading it threw.
  static std::string readBack(const Case& c, Preferences& preferences) {
    try {
      return c.read(preferences, c.key);
    } catch (const std::exception& e) {
      return std::string("threw: ") + e.what();
    }
  }
  bool press(int code) {
    droid::KeyEvent down(droid::KeyEvent::ACTION_DOWN, code);
    const bool handled = activity->onKeyDown(code, down);
    droid::KeyEvent up(droid::KeyEvent::ACTION_UP, code);
    activity->onKeyUp(code, up);
    return handled;
  }

  ContentStore store;
};

TEST_F(StoredSettings, AWrongTypeInTheWorldIsResetAndRecordedOnce) {
  const std::string own = "character.a7.c1.";
  const auto putInt = [](Editor& e, const std::string& key) { e.putInt(key, 3); };
  const auto putText = [](Editor& e, const std::string& key) { e.putString(key, "yes"); };
  const auto text = [](Preferences& p, const std::string& key) { return p.getString(key, "-"); };
  const auto number = [](int fallback) {
    return [fallback](Preferences& p, const std::string& key) {
      return std::to_string(p.getInt(key, fallback));
    };
  };
  const auto onOff = [](bool fallback) {
    return [fallback](Preferences& p, const std::string& key) { return flag(p, key, fallback); };
  };
  const Case cases[] = {
      {own + "slots", putInt, text, R"(["","","","","","","","","","",""])"},
      {"keybinds.a7.c1", putInt, text, "{}"},
      {own + "camera", putText, number(2), "2"},
      {"fps", putText, number(60), "60"},
      {own + "genesisIndicators", putInt, onOff(true), "true"},
      {own + "minimap.hidden", putText, onOff(false), "false"},
      {own + "minimap.shortcutsHidden", putInt, onOff(true), "true"},
      {own + "quickLoot", putText, onOff(false), "false"},
      {own + "tutorialDone", putInt, onOff(false), "false"},
      {own + "pad.v2", putInt, text, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    storeOnly(c);
    const long long since = droid::System::currentTimeMillis();
    activity->stopWorld();
    activity->snapshot =
        droid::JSONObject(R"({"time":100,"player":{"id":"p1","classId":"guerreiro"}})");
    activity->worldDocument = droid::JSONObject(kWorld);
    ASSERT_TRUE(MainActivityProbe::buildGame(*activity));
    MainActivityProbe::buildHud(*activity, 1280, 720);
    ASSERT_TRUE(activity->hud());
    // The entry went on to the key badges.
    EXPECT_EQ(activity->hud()->keybindControl("inventory")->tooltipText, "Mochila (I)");
    EXPECT_TRUE(press(kRight));
    activity->commands().quickLoot();
    EXPECT_EQ(readBack(c, *activity->preferences), c.after);
    EXPECT_EQ(recordsOf(c.key, since), 1);
  }
}

TEST_F(StoredSettings, AWrongTypeAtSignInIsResetAndRecordedOnce) {
  const Case cases[] = {
      {"username", [](Editor& e, const std::string& key) { e.putInt(key, 7); },
       [](Preferences& p, const std::string& key) { return p.getString(key, ""); }, ""},
      {SavedLogin::SEALED, [](Editor& e, const std::string& key) { e.putLong(key, 5); },
       [](Preferences& p, const std::string&) {
         return std::to_string(p.contains(SavedLogin::SEALED) + p.contains(SavedLogin::ACCOUNT));
       },
       "0"},
      {SavedLogin::ACCOUNT,
       [](Editor& e, const std::string& key) {
         e.putString("username", "Ana").putString(SavedLogin::SEALED, "x:y").putBoolean(key, true);
       },
       [](Preferences& p, const std::string&) {
         return std::to_string(p.contains(SavedLogin::SEALED) + p.contains(SavedLogin::ACCOUNT));
       },
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    storeOnly(c);
    const long long since = droid::System::currentTimeMillis();
    MainActivityProbe::loginUi(*activity).reset();
    MainActivityProbe::accountUI(*activity)->showLogin();
    EXPECT_EQ(MainActivityProbe::accountUI(*activity)->mode, "login");
    EXPECT_EQ(MainActivityProbe::accountUI(*activity)->password, "");
    EXPECT_EQ(readBack(c, *activity->preferences), c.after);
    EXPECT_EQ(recordsOf(c.key, since), 1);
  }
}

}  // namespace
}  // namespace orvek::test
