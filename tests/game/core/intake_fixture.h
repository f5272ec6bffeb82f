#pragma once
// The real activity in the world by hand: its content frame shown on the UI
// host, the HUD art installed, and the hand-written states of
// tests/game/core/data. (Entering the world itself is tested elsewhere.)

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/data/io.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/diag/FailureLog.h"
#include "game/support/content_store.h"

namespace orvek::test {

inline droid::JSONObject coreData(const std::string& name) {
  return droid::JSONObject(droid::Files::readString(
      droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/game/core/data/" + name)));
}

class InWorldTest : public ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    setup.updater = store.install();
    setup.snapshot = state();
  }
  void SetUp() override {
    ActivityTest::SetUp();
    content = std::make_shared<droid::FrameLayout>(activity.get());
    activity->contentFrame = content;
    activity->setContentView(content);
    enterWorld();
  }

  // The base state (30 chat messages), its player patched by an entry of
  // players.json when named.
  static droid::JSONObject state(const std::string& patch = "") {
    droid::JSONObject s = coreData("state.json");
    if (!patch.empty()) {
      Json::merge(s.getJSONObject("player"), coreData("players.json").getJSONObject(patch));
    }
    return s;
  }
  // A message of messages.json, as a fresh object.
  static droid::JSONObject message(const std::string& name) {
    return coreData("messages.json").getJSONObject(name);
  }
  // Hands a state in as the connection would and runs what it posted, and
  // what that posted in turn (the feedback line).
  void deliver(const droid::JSONObject& snapshot, const droid::JSONObject& msg) {
    activity->message(snapshot, msg);
    advance(0);
    advance(0);
  }
  std::vector<droid::JSONObject> failures() {
    return FailureLog::read(droid::File(activity->getFilesDir(), FailureLog::FILE));
  }
  // The recorded failures of a stage whose entry contains the text.
  int recorded(const std::string& stage, const std::string& text) {
    int n = 0;
    for (const droid::JSONObject& f : failures()) {
      if (f.optString("stage") == stage && f.toString().find(text) != std::string::npos) {
        n += f.optInt("count", 1);
      }
    }
    return n;
  }
  // The same once there are `wanted`: the log is written on its own thread,
  // in order; this waits up to 5 s.
  int failuresWith(const std::string& stage, const std::string& text, int wanted = 1) {
    waitFor([&] { return recorded(stage, text) >= wanted; }, 5000);
    return recorded(stage, text);
  }

  ContentStore store;
  std::shared_ptr<droid::FrameLayout> content;
};

}  // namespace orvek::test
