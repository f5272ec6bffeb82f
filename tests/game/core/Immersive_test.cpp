// The window hooks on the real UI host: which windows get them, and how
// many.
#include "game/ui/Immersive.h"

#include <gtest/gtest.h>

#include <memory>

#include "activity_fixture.h"
#include "droid/view/popup.h"

namespace orvek::test {
namespace {

struct Hooks {
  size_t layout = 0;
  size_t attach = 0;
};

Hooks hooksOf(droid::Window* window) {
  droid::View* decor = window->getDecorView();
  return {decor->layoutChangeListeners.size(), decor->attachStateListeners.size()};
}

class ImmersiveTest : public ActivityTest {};

TEST_F(ImmersiveTest, TheActivityWindowHasItsHooksFromCreate) {
  // onCreate attached one pair to the activity's own window.
  EXPECT_GE(hooksOf(activity->getWindow()).layout, 1u);
  EXPECT_GE(hooksOf(activity->getWindow()).attach, 1u);
}

TEST_F(ImmersiveTest, ADialogOfTheActivityGetsThemOncePerCall) {
  auto dialog = std::make_shared<droid::Dialog>(activity.get(), 0);
  const Hooks before = hooksOf(dialog->getWindow());
  Immersive::show(dialog.get());
  EXPECT_TRUE(dialog->isShowing());
  Hooks after = hooksOf(dialog->getWindow());
  EXPECT_EQ(after.layout, before.layout + 1);
  EXPECT_EQ(after.attach, before.attach + 1);
  Immersive::keep(dialog->getWindow());
  after = hooksOf(dialog->getWindow());
  EXPECT_EQ(after.layout, before.layout + 2);
  EXPECT_EQ(after.attach, before.attach + 2);
  // Layout passes, showing and dismissing run the hooks without harm while
  // there is no notice.
  frame();
  dialog->dismiss();
  advance(0);
}

// A dialog the activity left open, taken away after the activity is gone:
// its hooks find no activity and do nothing (under the sanitizer, a hook
// that reached the freed activity fails the test).
TEST_F(ImmersiveTest, AWindowTakenAwayAfterItsActivityIsGoneRunsItsHooksHarmlessly) {
  auto dialog = std::make_shared<droid::Dialog>(activity.get(), 0);
  Immersive::show(dialog.get());
  ASSERT_TRUE(dialog->isShowing());
  frame();
  const std::weak_ptr<MainActivity> gone = activity;
  release();
  ASSERT_TRUE(gone.expired());
  droid::View* decor = dialog->getWindow()->getDecorView();
  ASSERT_TRUE(decor->attached);
  host->removeWindow(static_cast<droid::UiHost::Window*>(decor->hostWindow));
  EXPECT_FALSE(decor->attached);
  advance(0);
  frame();
}

TEST_F(ImmersiveTest, AWindowOfAnotherContextGetsNone) {
  droid::Activity other;
  auto dialog = std::make_shared<droid::Dialog>(&other, 0);
  const Hooks before = hooksOf(dialog->getWindow());
  Immersive::show(dialog.get());
  EXPECT_TRUE(dialog->isShowing());
  const Hooks after = hooksOf(dialog->getWindow());
  EXPECT_EQ(after.layout, before.layout);
  EXPECT_EQ(after.attach, before.attach);
  dialog->dismiss();
  auto orphan = std::make_shared<droid::Dialog>(nullptr, 0);
  Immersive::keep(orphan->getWindow());
  EXPECT_EQ(hooksOf(orphan->getWindow()).layout, before.layout);
  Immersive::keep(nullptr);
}

}  // namespace
}  // namespace orvek::test
