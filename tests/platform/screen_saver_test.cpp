// The screen saver follows the activity's keep-screen-on window flag.
#include <SDL2/SDL_video.h>
#include <gtest/gtest.h>

#include <memory>

#include "droid/app/activity.h"
#include "droid/view/view_group.h"
#include "platform/ui_client.h"

namespace {

class ScreenActivity : public droid::Activity {
 public:
  explicit ScreenActivity(bool keep) : keep(keep) {}
  void onCreate(droid::Bundle*) override {
    if (keep) getWindow()->addFlags(128);
    setContentView(std::make_shared<droid::FrameLayout>(this));
  }
  // At shut-down the host pauses the activity before it stops it.
  void onPause() override { saverEnabled = SDL_IsScreenSaverEnabled(); }
  bool keep;
  // Stays -1 if the activity was never paused, so neither test can pass by default.
  int saverEnabled = -1;
};

// Runs the whole host for one second. The factory keeps its own reference to the activity, so the
// value stored by onPause can be read after run has returned; SDL reports 1 for an enabled saver
// and 0 for a disabled one.
int saverWhileShown(bool keep) {
  std::shared_ptr<ScreenActivity> activity;
  const int code = platform::run({"--opengl", "--window=320x200", "--qa-exit-after=1"}, [&] {
    activity = std::make_shared<ScreenActivity>(keep);
    return activity;
  });
  EXPECT_EQ(code, 0);
  return activity ? activity->saverEnabled : -1;
}

TEST(ScreenSaver, OffWhileTheActivityKeepsTheScreenOn) { EXPECT_EQ(saverWhileShown(true), 0); }

TEST(ScreenSaver, OnForAnActivityWithoutTheFlag) { EXPECT_EQ(saverWhileShown(false), 1); }

}  // namespace
