// The window shell through the real game activity on the real UI host:
// sizes and placement, the docked skills window, the one window record and
// its dismissal, windows that close or rebuild from their own listeners.
#include "game/ui/NativeGameplayWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/lang/exceptions.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/core/MainActivity.h"
#include "game/core/activity_fixture.h"
#include "game/session/NativeHudGeometry.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/TextGround.h"

namespace orvek {
namespace {

using droid::test::Probe;

// The real activity, also keeping the keys of the windows it was told had
// closed.
class RecordingActivity : public MainActivity {
 public:
  explicit RecordingActivity(Setup setup) : MainActivity(std::move(setup)) {}
  void npcDismissed(const std::string& key) override {
    dismissed.push_back(key);
    MainActivity::npcDismissed(key);
  }
  // The notice cannot be raised over a window that shows, when set.
  void raiseNotice() override {
    if (raiseFailsOnceShown && openDialog && openDialog->isShowing())
      throw droid::IllegalStateException("no notice");
    MainActivity::raiseNotice();
  }
  std::vector<std::string> dismissed;
  bool raiseFailsOnceShown = false;
};

class WindowShellTest : public test::ActivityTest {
 protected:
  std::shared_ptr<MainActivity> make(MainActivity::Setup setup) override {
    auto made = std::make_shared<RecordingActivity>(std::move(setup));
    recording = made.get();
    return made;
  }
  void TearDown() override {
    activity->closeDialog();
    advance(0);
    ActivityTest::TearDown();
  }
  // A new screen size; the activity's content frame follows it.
  void screen(int width, int height) { host->setSurfaceSize(width, height, 1.0f); }
  // Opens the content under the key and lets the host lay it out.
  droid::Dialog* show(const std::shared_ptr<droid::View>& content, const std::string& key) {
    // Through the activity, as windows open.
    activity->show("Janela", content, key);
    for (int i = 0; i < 4 && host->needsFrame(); ++i) frame();
    return activity->openDialog.get();
  }
  static droid::Rect frameOf(droid::Dialog* dialog) {
    return dialog->getWindow()->hostWindow->frame;
  }
  // The shell's root frame: column, ribbon and close button.
  static droid::FrameLayout* rootOf(droid::Dialog* dialog) {
    auto* fit = dynamic_cast<droid::ViewGroup*>(
        dynamic_cast<droid::ViewGroup*>(
            dynamic_cast<droid::ViewGroup*>(dialog->getWindow()->getDecorView())->getChildAt(0))
            ->getChildAt(0));
    return dynamic_cast<droid::FrameLayout*>(fit->getChildAt(0));
  }
  static NativeGameplayWindows::WindowFit* fitOf(droid::Dialog* dialog) {
    auto* content = dynamic_cast<droid::ViewGroup*>(
        dynamic_cast<droid::ViewGroup*>(dialog->getWindow()->getDecorView())->getChildAt(0));
    return dynamic_cast<NativeGameplayWindows::WindowFit*>(content->getChildAt(0));
  }
  // A press and release on the view; its click runs on the next turn.
  void click(droid::View* view) {
    int at[2];
    view->getLocationOnScreen(at);
    const float x = static_cast<float>(at[0] + view->getWidth() / 2);
    const float y = static_cast<float>(at[1] + view->getHeight() / 2);
    touch(x, y);
    advance(0);
  }
  void touch(float x, float y) {
    auto down = droid::test::mouse(droid::MotionEvent::ACTION_DOWN, x, y, 1);
    host->dispatchMotion(down);
    auto up = droid::test::mouse(droid::MotionEvent::ACTION_UP, x, y, 0);
    host->dispatchMotion(up);
  }

  RecordingActivity* recording = nullptr;
};

TEST_F(WindowShellTest, PlainWindowsTakeTheirWidthFromTheScreen) {
  struct Case {
    int width, height, expected;
  };
  // nearest(0.64 × 1280) = 819 lies between 680 and 1120; 600 − 32 = 568
  // is below 680.
  for (const Case& c : {Case{1280, 720, 819}, Case{600, 720, 568}, Case{2400, 1200, 1120}}) {
    screen(c.width, c.height);
    droid::Dialog* dialog = show(std::make_shared<Probe>(300, 200), "inventory");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(frameOf(dialog).width(), c.expected) << c.width;
    EXPECT_EQ(dialog->getWindow()->getAttributes().width, c.expected);
    EXPECT_FLOAT_EQ(fitOf(dialog)->scale, 1.0f);
  }
}

TEST_F(WindowShellTest, TheGameContentFrameDecidesOnceItIsLaidOut) {
  screen(1280, 720);
  // Made, not laid out yet: the screen's room.
  activity->contentFrame = std::make_shared<droid::FrameLayout>(activity.get());
  EXPECT_EQ(frameOf(show(std::make_shared<Probe>(300, 200), "inventory")).width(), 819);
  activity->contentFrame->measure(
      droid::MeasureSpec::makeMeasureSpec(600, droid::MeasureSpec::EXACTLY),
      droid::MeasureSpec::makeMeasureSpec(720, droid::MeasureSpec::EXACTLY));
  activity->contentFrame->layout(0, 0, 600, 720);
  EXPECT_EQ(frameOf(show(std::make_shared<Probe>(300, 200), "inventory")).width(), 568);
  activity->contentFrame->layout(0, 0, 600, 900);
  EXPECT_TRUE(NativeGameplayWindows::portrait(activity.get()));
  activity->contentFrame.reset();
}

TEST_F(WindowShellTest, TheFrameHoldsTheContentBelowItsRibbonAndCloseButton) {
  struct Case {
    int width, height, ribbon;
  };
  // 1280 x 720: the ribbon's 350 HUD units are the narrowest bound; 400 x
  // 800 (portrait): the window's width less two close buttons, 368 − 96.
  for (const Case& c : {Case{1280, 720, 350}, Case{400, 800, 272}}) {
    screen(c.width, c.height);
    droid::Dialog* dialog = show(std::make_shared<Probe>(300, 200), "inventory");
    droid::FrameLayout* root = rootOf(dialog);
    ASSERT_EQ(root->getChildCount(), 3);
    EXPECT_FALSE(root->getClipChildren());
    EXPECT_FALSE(root->clipToPadding);

    droid::View* column = root->getChildAt(0);
    auto* columnParams =
        dynamic_cast<droid::FrameLayout::LayoutParams*>(column->getLayoutParams().get());
    EXPECT_EQ(columnParams->topMargin, 15);
    EXPECT_EQ(columnParams->height, droid::LayoutParams::WRAP_CONTENT);
    // Side padding 30 (21 in portrait), the top band clear of the close button.
    const bool portrait = c.width < c.height;
    EXPECT_EQ(column->getPaddingLeft(), portrait ? 21 : 30);
    EXPECT_EQ(column->getPaddingTop(), portrait ? 46 : 47);
    EXPECT_EQ(column->getPaddingBottom(), portrait ? 25 : 29);

    auto* ribbon = dynamic_cast<CartoonSkin::Outlined*>(root->getChildAt(1));
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->text.text, "JANELA");
    EXPECT_EQ(ribbon->getWidth(), c.ribbon) << c.width;
    EXPECT_EQ(ribbon->getHeight(), 52);
    EXPECT_EQ(ribbon->getLeft(), (root->getWidth() - c.ribbon) / 2);
    EXPECT_EQ(ribbon->getTop(), 0);

    droid::View* close = root->getChildAt(2);
    EXPECT_NE(dynamic_cast<CartoonSkin::Close*>(close->getBackground().get()), nullptr);
    EXPECT_EQ(close->getWidth(), 44);
    EXPECT_EQ(close->getHeight(), 44);
    EXPECT_EQ(close->getTop(), 7);
    EXPECT_EQ(close->getRight(), root->getWidth() - 4);
  }
}

// Content taller than the room is shrunk to fit it only where its smallest
// text stays readable at that size (11 pixels at 1280 x 720); otherwise it
// keeps its size and scrolls inside the frame, since a shrink that still
// leaves it scrolling would only make it smaller. The caller's own scroll
// views are taken away.
TEST_F(WindowShellTest, TallContentShrinksToFitOnlyAtAReadableSizeElseScrolls) {
  screen(1280, 720);
  struct Case {
    float text;
    int height;
    bool shrinks;
  };
  for (const Case& c : {Case{11, 700, false}, Case{22, 700, true}, Case{22, 2000, false},
                        Case{16.5f, 2000, false}}) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.height);
    auto column = std::make_shared<droid::LinearLayout>(activity.get());
    column->setOrientation(droid::LinearLayout::VERTICAL);
    auto words = std::make_shared<droid::TextView>(activity.get());
    words->setText("Texto");
    words->setTextSize(0, c.text);
    column->addView(words);
    auto tall = std::make_shared<Probe>(300, c.height);
    column->addView(tall);
    auto outer = std::make_shared<droid::ScrollView>(activity.get());
    auto inner = std::make_shared<droid::ScrollView>(activity.get());
    inner->addView(column);
    outer->addView(inner);
    droid::Dialog* dialog = show(outer, "events");
    ASSERT_NE(dialog, nullptr);
    auto* area = dynamic_cast<droid::ScrollView*>(column->getParent());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(dialog->getWindow()->getDecorView()->findViewWithTag(
                  droid::Obj(std::string(NativeGameplayWindows::CONTENT_TAG))),
              area);
    EXPECT_EQ(area->getParent()->getParent(), rootOf(dialog));

    // The window takes at most the room from the top line
    // (nearest(0.12 × 720)) to 14 pixels above the bottom
    // (nearest(0.02 × 720)).
    auto* fit = fitOf(dialog);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->maxHeight, 720 - 86 - 14);
    EXPECT_EQ(tall->getHeight(), c.height);
    EXPECT_EQ(frameOf(dialog).top, 86);
    EXPECT_LE(frameOf(dialog).height(), 720 - 86 - 14);
    EXPECT_GE(frameOf(dialog).height(), 720 - 86 - 14 - 1);
    if (c.shrinks) {
      // All of it in view, its text still readable.
      EXPECT_LT(fit->scale, 1.0f);
      EXPECT_GE(words->effectiveTextSize() * fit->scale, 11.0f - 0.01f);
      EXPECT_FALSE(area->canScrollVertically(1));
    } else {
      EXPECT_FLOAT_EQ(fit->scale, 1.0f);
      EXPECT_TRUE(area->canScrollVertically(1));
    }
    activity->closeDialog();
    advance(0);
  }
  // Content without text may shrink to fit, as before.
  droid::Dialog* dialog = show(std::make_shared<Probe>(300, 1240), "events");
  EXPECT_NEAR(fitOf(dialog)->scale, 0.5f, 0.05f);
}

// Tabs, pages and rebuilds open a window again under its key: it stays
// where it stood at its height, growing downwards only for a taller content
// and scrolling past the bottom. Windows of any height start on one line.
TEST_F(WindowShellTest, AWindowOpenedAgainUnderItsKeyKeepsItsPlaceAndSize) {
  screen(1280, 720);
  const droid::Rect first = frameOf(show(std::make_shared<Probe>(300, 300), "settings"));
  EXPECT_EQ(first.top, NativeGameplayWindows::topLine(activity.get()));
  EXPECT_EQ(frameOf(show(std::make_shared<Probe>(300, 120), "settings")), first);
  const droid::Rect taller = frameOf(show(std::make_shared<Probe>(300, 420), "settings"));
  EXPECT_EQ(taller.top, first.top);
  EXPECT_EQ(taller.height(), first.height() + 120);
  const droid::Rect tallest = frameOf(show(std::make_shared<Probe>(300, 3000), "settings"));
  EXPECT_EQ(tallest.top, first.top);
  EXPECT_EQ(tallest.bottom, 720 - 14);
  EXPECT_EQ(frameOf(show(std::make_shared<Probe>(300, 120), "settings")), tallest);

  // Another key (or the same key after closing) starts from its own
  // content's height, on the same top line.
  const droid::Rect other = frameOf(show(std::make_shared<Probe>(300, 120), "events"));
  EXPECT_EQ(other.top, first.top);
  EXPECT_EQ(other.height(), first.height() - 180);
  activity->closeDialog();
  advance(0);
  EXPECT_EQ(frameOf(show(std::make_shared<Probe>(300, 300), "events")), first);
}

// The docked window is the one that reaches the top right corner: neither
// its close button nor a rebuild with more content puts it over the
// minimap's fold toggle, and a rebuild keeps its size.
TEST_F(WindowShellTest, TheDockedWindowKeepsClearOfTheMapToggleAndItsSize) {
  for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
    screen(width, height);
    droid::Dialog* dialog = show(std::make_shared<Probe>(300, 2000), "skills");
    ASSERT_NE(dialog, nullptr);
    const droid::Rect before = frameOf(dialog);
    droid::View* close = rootOf(dialog)->getChildAt(2);
    int at[2];
    close->getLocationOnScreen(at);
    const NativeHudGeometry hud(width, height, 1.0f);
    const NativeHudGeometry::Bounds toggle = hud.mapToggleBounds();
    const droid::Rect button{at[0], at[1], at[0] + close->getWidth(), at[1] + close->getHeight()};
    const droid::Rect fold{static_cast<int>(toggle.x * hud.unit),
                           static_cast<int>(toggle.y * hud.unit),
                           static_cast<int>((toggle.x + toggle.width) * hud.unit) + 1,
                           static_cast<int>((toggle.y + toggle.height) * hud.unit) + 1};
    droid::Rect overlap = button;
    EXPECT_FALSE(overlap.intersect(fold)) << width;

    EXPECT_EQ(frameOf(show(std::make_shared<Probe>(300, 2400), "skills")), before) << width;
    EXPECT_EQ(frameOf(show(std::make_shared<Probe>(300, 100), "skills")), before) << width;
  }
}

// The player may close the death window as any other: with its close
// button or Back (the hub opens it again while the player is still dead).
TEST_F(WindowShellTest, TheDeathWindowClosesLikeAnyOther) {
  screen(1280, 720);
  for (const char* key : {"death", "events"}) {
    SCOPED_TRACE(key);
    droid::Dialog* dialog = show(std::make_shared<Probe>(300, 200), key);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(rootOf(dialog)->getChildCount(), 3);
    for (int action : {droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::ACTION_UP}) {
      droid::KeyEvent back(action, droid::KeyEvent::KEYCODE_BACK);
      host->dispatchKey(back);
    }
    advance(0);
    EXPECT_EQ(activity->windowKey, "");
  }
}

TEST_F(WindowShellTest, KeysWithTheirOwnFrameVeilAndWidth) {
  screen(1280, 720);
  droid::Dialog* pass = show(std::make_shared<Probe>(300, 200), "pass");
  EXPECT_FLOAT_EQ(pass->getWindow()->getAttributes().dimAmount, 0.14f);
  // The lighter frame lays its texts on its ground whole.
  auto frameOfColumn = [](droid::Dialog* dialog) {
    droid::Drawable* ground = rootOf(dialog)->getChildAt(0)->getBackground().get();
    if (auto* texts = dynamic_cast<TextGround*>(ground)) ground = texts->shown().get();
    return dynamic_cast<CartoonSkin::Frame*>(ground);
  };
  ASSERT_NE(frameOfColumn(pass), nullptr);
  EXPECT_EQ(frameOfColumn(pass)->paint.getAlpha(), 165);
  // On the top line, like every plain window.
  EXPECT_EQ(pass->getWindow()->getAttributes().y, 86);

  droid::Dialog* plain = show(std::make_shared<Probe>(300, 200), "depot");
  EXPECT_FLOAT_EQ(plain->getWindow()->getAttributes().dimAmount, 0.42f);
  EXPECT_EQ(frameOfColumn(plain)->paint.getAlpha(), 255);

  // The geometry's width: min(1280 − 28, 850); placed like a plain window.
  droid::Dialog* attributes = show(std::make_shared<Probe>(300, 200), "attributes");
  EXPECT_EQ(frameOf(attributes).width(), 850);
  EXPECT_FLOAT_EQ(attributes->getWindow()->getAttributes().dimAmount, 0.42f);
  EXPECT_NE(fitOf(attributes), nullptr);
  EXPECT_TRUE(attributes->canceledOnTouchOutside);
}

TEST_F(WindowShellTest, SkillsDocksAndLetsTouchesReachTheGame) {
  auto game = std::make_shared<droid::test::TouchLog>();
  activity->setContentView(game);
  struct Case {
    int width, height, gravity, x, y, windowWidth, windowHeight;
  };
  // The geometry's width; the content, the frame's paddings and the
  // overhang high. In portrait the window stands low enough that its close
  // button leaves the minimap's fold toggle free (its bottom at 49, 4 more,
  // less the button's offset of 7).
  for (const Case& c :
       {Case{1280, 720, 0x15, 8, 0, 850, 291}, Case{720, 1280, 0x31, 0, 46, 696, 286}}) {
    screen(c.width, c.height);
    droid::Dialog* dialog = show(std::make_shared<Probe>(300, 200), "skills");
    ASSERT_NE(dialog, nullptr);
    const auto& attributes = dialog->getWindow()->getAttributes();
    EXPECT_FLOAT_EQ(attributes.dimAmount, 0.0f);
    EXPECT_TRUE(attributes.flags & 0x20);
    EXPECT_EQ(attributes.gravity, c.gravity);
    EXPECT_EQ(attributes.x, c.x);
    EXPECT_EQ(attributes.y, c.y);
    EXPECT_EQ(attributes.width, c.windowWidth);
    EXPECT_EQ(attributes.height, c.windowHeight);
    EXPECT_FALSE(dialog->canceledOnTouchOutside);
    EXPECT_EQ(fitOf(dialog), nullptr);

    // A touch beside the docked window goes to the game and leaves the
    // window open.
    const droid::Rect docked = frameOf(dialog);
    const float x = c.width < c.height ? 4.0f : static_cast<float>(docked.left - 20);
    const float y = c.width < c.height ? static_cast<float>(docked.bottom + 20) : 4.0f;
    game->events.clear();
    touch(x, y);
    advance(0);
    EXPECT_EQ(game->events.size(), 2u);
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_EQ(activity->windowKey, "skills");
  }
  // Elsewhere, a touch outside a plain window closes it.
  screen(1280, 720);
  droid::Dialog* plain = show(std::make_shared<Probe>(300, 200), "hunts");
  touch(4, 4);
  advance(0);
  EXPECT_FALSE(plain->isShowing());
  EXPECT_EQ(activity->openDialog, nullptr);
}

TEST_F(WindowShellTest, AReplacedWindowsListenerLeavesTheNewRecordAlone) {
  screen(1280, 720);
  activity->commands().moving = true;
  activity->commands().heldDirection = {1, 0};
  show(std::make_shared<Probe>(300, 200), "shop");
  EXPECT_FALSE(activity->commands().moving);
  EXPECT_EQ(activity->commands().heldDirection, (std::pair<int32_t, int32_t>{0, 0}));
  droid::Dialog* mail = show(std::make_shared<Probe>(300, 200), "mail");
  advance(0);
  EXPECT_EQ(activity->openDialog.get(), mail);
  EXPECT_EQ(activity->windowKey, "mail");
  EXPECT_EQ(recording->dismissed, std::vector<std::string>{"shop"});
}

TEST_F(WindowShellTest, TheCloseButtonClearsTheRecordAndReportsTheKey) {
  screen(1280, 720);
  droid::Dialog* dialog = show(std::make_shared<Probe>(300, 200), "bank");
  std::weak_ptr<droid::Dialog> alive = activity->openDialog;
  droid::View* close = rootOf(dialog)->getChildAt(2);
  click(close);
  EXPECT_EQ(activity->openDialog, nullptr);
  EXPECT_FALSE(alive.expired());
  EXPECT_TRUE(recording->dismissed.empty());
  advance(0);
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_EQ(recording->dismissed, std::vector<std::string>{"bank"});
  advance(0);
  // The host lets go of removed windows with its next frame.
  frame();
  EXPECT_TRUE(alive.expired());
  EXPECT_FALSE(NativeGameplayWindows::portrait(activity.get()));
}

TEST_F(WindowShellTest, TheBackKeyClosesEveryWindowAlsoTheDockedOne) {
  screen(1280, 720);
  for (const char* key : {"travel", "skills"}) {
    droid::Dialog* dialog = show(std::make_shared<Probe>(300, 200), key);
    for (int action : {droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::ACTION_UP}) {
      droid::KeyEvent back(action, droid::KeyEvent::KEYCODE_BACK);
      host->dispatchKey(back);
    }
    EXPECT_FALSE(dialog->isShowing()) << key;
    advance(0);
    EXPECT_EQ(activity->openDialog, nullptr) << key;
    EXPECT_EQ(activity->windowKey, "") << key;
  }
  EXPECT_EQ(recording->dismissed, (std::vector<std::string>{"travel", "skills"}));
}

// Runs under ASan: the old window's views are still in use while their own
// click listener opens the window again.
TEST_F(WindowShellTest, AWindowRebuildsFromItsOwnListener) {
  screen(1280, 720);
  std::weak_ptr<droid::Dialog> first;
  int rebuilt = 0;
  std::function<std::shared_ptr<droid::View>()> build;
  build = [&] {
    auto button = std::make_shared<droid::Button>(activity.get());
    button->setText("Again");
    button->setOnClickListener([&](droid::View* self) {
      NativeGameplayWindows::open(activity.get(), "Janela", build(), "journal");
      ++rebuilt;
      // The clicked view and its window outlive this call.
      EXPECT_FALSE(first.expired());
      EXPECT_TRUE(self->getParent() != nullptr);
      self->setPressed(false);
    });
    return button;
  };
  show(build(), "journal");
  first = activity->openDialog;
  auto* column = dynamic_cast<droid::ViewGroup*>(rootOf(first.lock().get())->getChildAt(0));
  click(column->getChildAt(0));
  EXPECT_EQ(rebuilt, 1);
  for (int i = 0; i < 4 && host->needsFrame(); ++i) frame();
  advance(0);
  advance(0);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(activity->windowKey, "journal");
  ASSERT_NE(activity->openDialog, nullptr);
  EXPECT_TRUE(activity->openDialog->isShowing());
  EXPECT_TRUE(recording->dismissed == std::vector<std::string>{"journal"});
}

TEST_F(WindowShellTest, AFailedBuildLeavesNoRecord) {
  screen(1280, 720);
  droid::Dialog* before = show(std::make_shared<Probe>(300, 200), "settings");
  // A view that already has a parent cannot be framed.
  auto owned = std::make_shared<Probe>(300, 200);
  auto holder = std::make_shared<droid::FrameLayout>(activity.get());
  holder->addView(owned);
  EXPECT_THROW(NativeGameplayWindows::open(activity.get(), "Janela", owned, "party"),
               droid::IllegalStateException);
  EXPECT_EQ(activity->openDialog, nullptr);
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_FALSE(before->isShowing());
  advance(0);
  EXPECT_EQ(recording->dismissed, std::vector<std::string>{"settings"});
  // The next window opens as usual.
  EXPECT_NE(show(std::make_shared<Probe>(300, 200), "party"), nullptr);
  EXPECT_EQ(activity->windowKey, "party");
}

TEST_F(WindowShellTest, AWindowWhoseBuildFailsAfterItShowedReportsNoDismissal) {
  screen(1280, 720);
  // The notice is raised over the window once it shows.
  recording->raiseFailsOnceShown = true;
  EXPECT_THROW(NativeGameplayWindows::open(activity.get(), "Janela",
                                           std::make_shared<Probe>(300, 200), "skills"),
               droid::IllegalStateException);
  recording->raiseFailsOnceShown = false;
  EXPECT_EQ(activity->openDialog, nullptr);
  EXPECT_EQ(activity->windowKey, "");
  advance(0);
  EXPECT_TRUE(recording->dismissed.empty());
  // A window that opened reports its closing as before.
  show(std::make_shared<Probe>(300, 200), "skills");
  activity->closeDialog();
  advance(0);
  EXPECT_EQ(recording->dismissed, std::vector<std::string>{"skills"});
}

TEST_F(WindowShellTest, PortraitIsStrictlyNarrowerThanTall) {
  struct Case {
    int width, height;
    bool portrait;
  };
  for (const Case& c : {Case{800, 800, false}, Case{799, 800, true}, Case{1280, 720, false}}) {
    screen(c.width, c.height);
    EXPECT_EQ(NativeGameplayWindows::portrait(activity.get()), c.portrait) << c.width;
  }
}

}  // namespace
}  // namespace orvek
