#pragma once
// The real game activity in the world for the command layer: notices go to
// the feedback queue, where a test reads them; elapsed time is frozen with
// the snapshot received at 100 s.

#include <string>

#include "droid/lang/system.h"
#include "game/core/MainActivity.h"
#include "game/core/activity_fixture.h"
#include "game/support/notices.h"

namespace orvek::test {

class CommandTest : public ActivityTest {
 protected:
  static constexpr long long kReceived = 100000;

  void SetUp() override {
    ActivityTest::SetUp();
    droid::SystemClock::setElapsedForTesting(kReceived);
    activity->snapshotReceivedAt = kReceived;
    enterWorld();
  }
  void TearDown() override {
    leaveWorld();
    droid::SystemClock::resetElapsedForTesting();
    ActivityTest::TearDown();
  }
  // The player record of a new snapshot; the rest of the snapshot as given.
  void state(const std::string& player, const std::string& rest = "") {
    activity->snapshot =
        droid::JSONObject(R"({"player": )" + player + (rest.empty() ? "" : ", ") + rest + "}");
  }
  // The notice offered since the last call: "error:" or "info:" and its text,
  // "" for none.
  std::string notice() { return takeNotice(*activity); }
  std::string error(const std::string& key) { return "error:" + activity->t(key); }
  std::string info(const std::string& key) { return "info:" + activity->t(key); }
};

}  // namespace orvek::test
