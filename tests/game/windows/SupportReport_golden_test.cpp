// The settings window's "controls" page with the support report sent, at
// 1280 x 720 on the real activity, composed by the UI host and compared
// with its golden image.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/glyph_cache.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/NativeSettingsWindow.h"
#include "game/windows/SupportReport.h"
#include "game/windows/skills_fixture.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

class ReportGolden : public test::SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    setenv("TZ", "UTC", 1);
    testing_support::grassBackdrop(*activity);
  }
  void TearDown() override {
    unsetenv("TZ");
    SkillsTest::TearDown();
  }
  ::testing::AssertionResult matches(const std::string& name) {
    return testing_support::windowMatchesGolden(*host, "tests/game/windows/golden", name);
  }
};

TEST_F(ReportGolden, TheControlsPageWithTheReportSent) {
  const std::shared_ptr<SupportReport::State> state = SupportReport::state(activity.get());
  state->phase = 2;
  state->reference = "7K3M9Q";
  state->receivedAt = 1718000000.5;
  NativeSettingsWindow::settings(activity.get(), "controls");
  // The report ends the tab's panel, which scrolls under the tab strip:
  // scrolled to its end, its receipt reads at full size.
  testing_support::settleFrames(*host);
  droid::View* panel = activity->openDialog->getWindow()->getDecorView()->findViewWithTag(
      droid::Obj(std::string(NativeGameplayWindows::SCROLLS_TAG)));
  ASSERT_NE(panel, nullptr);
  panel->scrollTo(0, 100000);
  EXPECT_TRUE(matches("settings_diagnostic_sent"));
}

}  // namespace
}  // namespace orvek
