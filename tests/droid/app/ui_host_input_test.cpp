// The UI host's input dispatch, window focus, pointer shapes, caret and
// hover tooltip.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/app/activity.h"
#include "droid/app/ui_host.h"
#include "droid/content/assets.h"
#include "droid/graphics/typeface.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"
#include "support/project_fonts.h"
#include "ui_host_test_util.h"

namespace droid::test {
namespace {

// A touch log that also writes "<name>:<action>" into a shared journal.
class Named : public TouchLog {
 public:
  // The journal is borrowed, not owned, so it must outlive each view that writes to it. Several
  // views share one journal, which is what lets a test compare the order of events across windows.
  Named(std::string name, std::vector<std::string>* journal)
      : name(std::move(name)), journal(journal) {}
  // The entry is written before the event is passed on, so the journal keeps arrival order, while
  // the inherited log keeps the event itself with its coordinates. The number is the masked
  // action: 0 is down, 1 up, 2 move and 4 outside, so "popup:4" is a popup told of a press outside
  // it.
  bool dispatchTouchEvent(MotionEvent& e) override {
    journal->push_back(name + ":" + std::to_string(e.getActionMasked()));
    return TouchLog::dispatchTouchEvent(e);
  }
  std::string name;
  std::vector<std::string>* journal;
};

// The windows are added by the tests and not in a set-up step, because the order and mix of
// windows is what decides who receives an event. Adding places a window in the stack; its frame is
// known after the next frame(), so tests lay out before they send positions.
class InputTest : public UiHostTest {
 protected:
  // The activity window (full surface) and a centred 200 x 100 dialog.
  UiHost::Window* addActivity() {
    // The fixture keeps its own reference to the decor, so a test can still read the recorded
    // events after the window has been removed.
    activity = std::make_shared<Named>("activity", &journal);
    return add(activity, LP(), 0);
  }
  // With flags at 0 the dialog is touch modal: presses outside its frame go to it and do not reach
  // the activity. A test that wants them to pass must hand in FLAG_NOT_TOUCH_MODAL.
  UiHost::Window* addDialog(int flags = 0) {
    dialog = std::make_shared<Named>("dialog", &journal);
    // The empty decor wraps its content, so the minimum size is what gives it a size. Centred on
    // the 1280 x 720 surface, its left is (1280 - 200) / 2 = 540 and its top (720 - 100) / 2 =
    // 310.
    dialog->setMinimumWidth(200);
    dialog->setMinimumHeight(100);
    return add(dialog, params(LP::WRAP_CONTENT, LP::WRAP_CONTENT, Gravity::CENTER, 0, 0, flags), 1);
  }
  // Declared before the two views that point at it, so it is destroyed after these members.
  std::vector<std::string> journal;
  std::shared_ptr<Named> activity;
  std::shared_ptr<Named> dialog;
};

// ---------------------------------------------------------------------------
// Pointer events.

TEST_F(InputTest, PressOutsideAModalDialogGoesToTheDialog) {
  addActivity();
  auto* dw = addDialog();
  frame();
  ASSERT_EQ(dw->frame, Rect(540, 310, 740, 410));
  auto down = mouse(MotionEvent::ACTION_DOWN, 10, 20, MotionEvent::BUTTON_PRIMARY);
  EXPECT_TRUE(host->dispatchMotion(down));
  EXPECT_EQ(journal, (std::vector<std::string>{"dialog:0"}));
  ASSERT_EQ(dialog->events.size(), 1u);
  // The window receives positions relative to its own frame, which may be negative: 10 - 540 =
  // -530 and 20 - 310 = -290. The raw position stays in surface coordinates.
  EXPECT_FLOAT_EQ(dialog->events[0].getX(), -530);
  EXPECT_FLOAT_EQ(dialog->events[0].getY(), -290);
  EXPECT_FLOAT_EQ(dialog->events[0].getRawX(), 10);
  EXPECT_FLOAT_EQ(dialog->events[0].getRawY(), 20);
  // The caller's event is not changed.
  EXPECT_FLOAT_EQ(down.getX(), 10);
}

TEST_F(InputTest, OutsideWatcherHearsOfThePressFirst) {
  addActivity();
  auto popup = std::make_shared<Named>("popup", &journal);
  // Both flags are needed. The first lets a press outside the popup go on to the window below, the
  // second asks for a notice of that press.
  add(popup, params(100, 100, 51, 0, 0, LP::FLAG_NOT_TOUCH_MODAL | LP::FLAG_WATCH_OUTSIDE_TOUCH),
      2);
  frame();
  auto down = mouse(MotionEvent::ACTION_DOWN, 500, 400);
  EXPECT_TRUE(host->dispatchMotion(down));
  // The notice does not use the press up: the popup hears action 4, then the activity below still
  // gets the ordinary down, in that order.
  EXPECT_EQ(journal, (std::vector<std::string>{"popup:4", "activity:0"}));
  EXPECT_FLOAT_EQ(popup->events[0].getX(), 500);
}

TEST_F(InputTest, APressKeepsItsWindowUntilRelease) {
  addActivity();
  auto popup = std::make_shared<Named>("popup", &journal);
  // Without the not-modal flag, the position of the press would not matter, since a modal window
  // takes presses outside its frame too.
  add(popup, params(100, 100, 51, 50, 50, LP::FLAG_NOT_TOUCH_MODAL), 2);
  frame();
  auto down = mouse(MotionEvent::ACTION_DOWN, 60, 60);
  auto move = mouse(MotionEvent::ACTION_MOVE, 900, 600);
  auto up = mouse(MotionEvent::ACTION_UP, 900, 600);
  EXPECT_TRUE(host->dispatchMotion(down));
  popup->consume = false;  // consumed or not, the press stays
  // The move lies far outside the popup's 100 x 100 frame. It goes there because the down chose
  // the window, not because of where the pointer is now.
  EXPECT_TRUE(host->dispatchMotion(move));
  EXPECT_TRUE(host->dispatchMotion(up));
  EXPECT_EQ(journal, (std::vector<std::string>{"popup:0", "popup:2", "popup:1"}));
  // Still relative to the window that holds the press: 900 - 50 = 850, although the popup is just
  // 100 wide.
  EXPECT_FLOAT_EQ(popup->events[1].getX(), 850);
  // The release ended the hold, so the same move now has no window to go to: it is reported as not
  // consumed and adds no journal entry.
  EXPECT_FALSE(host->dispatchMotion(move));
  EXPECT_EQ(journal.size(), 3u);
}

TEST_F(InputTest, APressOnNothingIsNotConsumed) {
  // No activity is added here. A full-surface window below the popup would take the press at 500,
  // 500.
  auto popup = std::make_shared<Named>("popup", &journal);
  auto* w = add(popup, params(100, 100, 51, 0, 0, LP::FLAG_NOT_TOUCH_MODAL), 2);
  frame();
  auto down = mouse(MotionEvent::ACTION_DOWN, 500, 500);
  EXPECT_FALSE(host->dispatchMotion(down));
  // A window removed while it holds the press takes nothing more.
  auto inside = mouse(MotionEvent::ACTION_DOWN, 10, 10);
  EXPECT_TRUE(host->dispatchMotion(inside));
  // Removal must also drop the hold on the press. The move at 20, 20 would lie inside the old
  // frame, so a stale target would show up as a second journal entry.
  host->removeWindow(w);
  auto move = mouse(MotionEvent::ACTION_MOVE, 20, 20);
  EXPECT_FALSE(host->dispatchMotion(move));
  EXPECT_EQ(journal, (std::vector<std::string>{"popup:0"}));
}

TEST_F(InputTest, TouchHandlerTakesTheEventsInsteadOfTheDecor) {
  addActivity();
  auto* dw = addDialog();
  frame();
  std::vector<float> seen;
  // The handler refuses the event, yet the dispatch below reports it as consumed: a press that
  // found its window counts as taken. It gets window coordinates as a decor would, so 600 arrives
  // as 600 - 540 = 60.
  dw->touchHandler = [&](MotionEvent& e) {
    seen.push_back(e.getX());
    return false;
  };
  auto down = mouse(MotionEvent::ACTION_DOWN, 600, 320);
  EXPECT_TRUE(host->dispatchMotion(down));
  EXPECT_EQ(seen, (std::vector<float>{60}));
  EXPECT_TRUE(journal.empty());
}

TEST_F(InputTest, PressSurvivesASixteenDpSlideButNotSeventeen) {
  // At density 2 one dp is two pixels, so a slop kept in pixels by mistake would give other
  // results here than one kept in dp.
  host->setSurfaceSize(1280, 720, 2.0f);
  // Each round builds its own window, button and click count, so a press state left from the first
  // slide cannot affect the second.
  for (int dp : {16, 17}) {
    auto decor = std::make_shared<FrameLayout>(nullptr);
    auto button = std::make_shared<View>(nullptr);
    int clicks = 0;
    button->setOnClickListener([&](View*) { ++clicks; });
    decor->addView(button, std::make_shared<FrameLayout::LayoutParams>(400, 100));
    auto* w = add(decor, params(400, 100, 51, 100, 100), 0);
    frame();
    // Down 8 dp inside the left edge, slide left by dp, release: the press
    // holds within the 8 dp slop around the button.
    auto down = mouse(MotionEvent::ACTION_DOWN, 116, 150, MotionEvent::BUTTON_PRIMARY);
    // The button's left edge is at 100. For 16 dp the pointer ends at 116 - 32 = 84, which is 16
    // px or exactly 8 dp outside, and the press holds. For 17 dp it ends at 82, 18 px outside, and
    // the press is lost.
    auto move = mouse(MotionEvent::ACTION_MOVE, 116.0f - 2.0f * static_cast<float>(dp), 150,
                      MotionEvent::BUTTON_PRIMARY);
    auto up = mouse(MotionEvent::ACTION_UP, move.getX(), 150);
    host->dispatchMotion(down);
    host->dispatchMotion(move);
    // Checked before the release, since the release ends the pressed state in both rounds.
    EXPECT_EQ(button->isPressed(), dp == 16) << dp;
    host->dispatchMotion(up);
    // Lets the clock run past the release before counting, so that work posted by it has had its
    // turn.
    advance(200);
    EXPECT_EQ(clicks, dp == 16 ? 1 : 0) << dp;
    // The next round puts a window in the same place and layer, so this one has to leave the stack
    // first.
    host->removeWindow(w);
    frame();
  }
}

// ---------------------------------------------------------------------------
// Right-clicks.

TEST_F(InputTest, RightClickFallsBackToTheLongClickOfAnAncestor) {
  auto decor = std::make_shared<Named>("decor", &journal);
  auto child = std::make_shared<View>(nullptr);
  decor->addView(child, std::make_shared<FrameLayout::LayoutParams>(50, 50));
  int contextCalls = 0, longClicks = 0;
  // Returning false means the click was not handled, which sends the search on to the parent. The
  // counter shows that the child was asked before the decor's long click ran.
  child->onContextClickListener = [&](View*) {
    ++contextCalls;
    return false;
  };
  decor->setOnLongClickListener([&](View*) {
    ++longClicks;
    return true;
  });
  decor->setLongClickable(true);
  add(decor, LP(), 0);
  frame();
  auto down = mouse(MotionEvent::ACTION_DOWN, 10, 10, MotionEvent::BUTTON_SECONDARY);
  // One down with the secondary button runs the whole walk at once: the child's context listener
  // refuses, then the decor's long-click listener accepts. No long-press time has to pass.
  EXPECT_TRUE(host->dispatchMotion(down));
  EXPECT_EQ(contextCalls, 1);
  EXPECT_EQ(longClicks, 1);
  auto move = mouse(MotionEvent::ACTION_MOVE, 20, 20, MotionEvent::BUTTON_SECONDARY);
  auto up = mouse(MotionEvent::ACTION_UP, 20, 20);
  auto hover = mouse(MotionEvent::ACTION_HOVER_MOVE, 20, 20);
  // The rest of the gesture belongs to the right-click. Move and release are reported as consumed,
  // but the decor's touch dispatch is not called, which is why the journal stays empty.
  EXPECT_TRUE(host->dispatchMotion(move));
  EXPECT_TRUE(host->dispatchMotion(hover));  // hovering reports consumed during the gesture
  EXPECT_TRUE(host->dispatchMotion(up));
  EXPECT_TRUE(journal.empty());
  // With the button released the same hover event is ordinary again and nobody consumes it.
  EXPECT_FALSE(host->dispatchMotion(hover));

  // A consuming listener stops the walk.
  child->onContextClickListener = [&](View*) {
    ++contextCalls;
    return true;
  };
  // The separate button-press action starts the same walk as a down with the secondary button. The
  // child now accepts, so the context count goes from 1 to 2 and the long-click count stays at 1.
  auto press = mouse(MotionEvent::ACTION_BUTTON_PRESS, 10, 10, MotionEvent::BUTTON_SECONDARY);
  EXPECT_TRUE(host->dispatchMotion(press));
  EXPECT_EQ(contextCalls, 2);
  EXPECT_EQ(longClicks, 1);
  // A disabled view's listener is skipped.
  child->setEnabled(false);
  // The walk passes over the disabled child and still reaches its parent, so the long-click count
  // rises to 2.
  EXPECT_TRUE(host->dispatchMotion(press));
  EXPECT_EQ(longClicks, 2);
}

TEST_F(InputTest, SecondaryPressOutsideAModalDialogDoesNothing) {
  addActivity();
  auto* dw = addDialog();
  frame();
  int calls = 0;
  // The expression counts the call and is true from the first one on, so either listener would
  // also consume the click if it were asked.
  dialog->onContextClickListener = [&](View*) { return ++calls > 0; };
  activity->onContextClickListener = [&](View*) { return ++calls > 0; };
  auto press = mouse(MotionEvent::ACTION_BUTTON_PRESS, 10, 10, MotionEvent::BUTTON_SECONDARY);
  // The press is reported as consumed although no listener ran. The modal dialog keeps it from the
  // activity, and the point is not on any view of the dialog.
  EXPECT_TRUE(host->dispatchMotion(press));
  EXPECT_EQ(calls, 0);
  auto release = mouse(MotionEvent::ACTION_BUTTON_RELEASE, 10, 10);
  EXPECT_TRUE(host->dispatchMotion(release));
  EXPECT_TRUE(journal.empty());
  (void)dw;
}

// ---------------------------------------------------------------------------
// Keys, characters and the wheel.

TEST_F(InputTest, KeysGoToTheTopFocusableWindow) {
  auto* aw = addActivity();
  auto* dw = addDialog();
  auto overlay = std::make_shared<TouchLog>();
  // This overlay lies on a higher layer than the dialog but cannot take focus, so the choice of
  // the key window has to pass over it.
  add(overlay, params(10, 10, 51, 0, 0, LP::FLAG_NOT_FOCUSABLE), 3);
  frame();
  std::vector<int> activityKeys;
  // The handler would accept any key. An empty list therefore proves that the activity window was
  // not asked while the dialog was above it.
  aw->keyHandler = [&](KeyEvent& e) {
    activityKeys.push_back(e.keyCode);
    return true;
  };
  KeyEvent key(KeyEvent::ACTION_DOWN, 62);
  EXPECT_EQ(host->keyWindow(), dw);
  // The dialog does not consume it; without a registered activity nothing else is asked.
  EXPECT_FALSE(host->dispatchKey(key));
  EXPECT_EQ(dialog->keys, (std::vector<int>{62}));
  EXPECT_TRUE(overlay->keys.empty());
  EXPECT_TRUE(activityKeys.empty());
  dialog->consumeKeys = true;
  EXPECT_TRUE(host->dispatchKey(key));
  dialog->consumeKeys = false;
  // A refused key stays refused when the window is key modal. The handler set next accepts the key
  // although the decor still does not.
  dw->keyModal = true;
  EXPECT_FALSE(host->dispatchKey(key));
  dw->keyHandler = [](KeyEvent&) { return true; };
  EXPECT_TRUE(host->dispatchKey(key));
  host->removeWindow(dw);
  // No frame is rendered after the removal: the key window is worked out from the stack as it
  // stands, so the activity's handler gets this key, its first.
  EXPECT_TRUE(host->dispatchKey(key));
  EXPECT_EQ(activityKeys, (std::vector<int>{62}));
}

TEST_F(InputTest, KeysADialogLeavesReachTheRegisteredActivity) {
  class Keys : public Activity {
   public:
    bool onKeyDown(int code, KeyEvent&) override {
      downs.push_back(code);
      return true;
    }
    std::vector<int> downs;
  };
  Keys a;
  a.performResume();  // adds the activity window and registers the activity
  ASSERT_EQ(t2::activity(), &a);
  auto* dw = addDialog();
  frame();
  KeyEvent key(KeyEvent::ACTION_DOWN, 66);
  // The dialog sees the key first and leaves it, then the registered activity gets it through
  // onKeyDown. Both lists hold 66 because one dispatch asked both in turn.
  EXPECT_TRUE(host->dispatchKey(key));
  EXPECT_EQ(dialog->keys, (std::vector<int>{66}));
  EXPECT_EQ(a.downs, (std::vector<int>{66}));
  // A key-modal window ends the dispatch with its own answer, so the activity's list stays at one
  // entry.
  dw->keyModal = true;
  EXPECT_FALSE(host->dispatchKey(key));
  EXPECT_EQ(a.downs.size(), 1u);
  host->removeWindow(dw);
  a.performPause();
  // The activity lives on this test's stack, so it has to be unregistered before the scope ends;
  // otherwise the host would keep a pointer to a dead object.
  a.performDestroy();
  EXPECT_EQ(t2::activity(), nullptr);
}

// A view that keeps the characters typed into it; focusable when asked.
class Typing : public View {
 public:
  // Both kinds of focusability are set together, because a focus request made in touch mode needs
  // the second as well. With the default, a test has to place the focus itself.
  explicit Typing(bool focusable = false) : View(nullptr) {
    setFocusable(focusable);
    setFocusableInTouchMode(focusable);
  }
  bool onCharTyped(char32_t c) override {
    typed.push_back(c);
    return true;
  }
  std::u32string typed;
};

TEST_F(InputTest, CharactersGoToTheEnabledFocusedView) {
  auto decor = std::make_shared<FrameLayout>(nullptr);
  auto field = std::make_shared<Typing>();
  decor->addView(field);
  auto* w = add(decor, LP(), 0);
  EXPECT_FALSE(host->dispatchChar(U'a'));  // nothing focused
  frame();
  EXPECT_FALSE(host->dispatchChar(U'a'));
  // Focus is set on the window directly, since this field is not focusable and could not ask for
  // it.
  t2::setFocused(w, field.get());
  EXPECT_TRUE(host->dispatchChar(U'b'));
  // Disabling is enough to stop input even though the focus was not moved. Of the three letters
  // sent after the window was added, just the "b" is kept.
  field->setEnabled(false);
  EXPECT_FALSE(host->dispatchChar(U'c'));
  EXPECT_EQ(field->typed, U"b");
}

// A window shown after the last frame (a list's reply rebuilding it, say)
// is the one a key or a character typed before the next frame is for: it is
// attached at once, its asked focus adopted, and nothing falls through to
// the activity below.
TEST_F(InputTest, AWindowShownSinceTheLastFrameTakesTheNextKeyAndCharacter) {
  auto* aw = addActivity();
  frame();
  std::vector<int> activityKeys;
  // Accepts every key, so one that fell through to the activity would be both consumed and
  // recorded here.
  aw->keyHandler = [&](KeyEvent& e) {
    activityKeys.push_back(e.keyCode);
    return true;
  };
  auto decor = std::make_shared<FrameLayout>(nullptr);
  auto field = std::make_shared<Typing>(true);
  decor->addView(field);
  EXPECT_TRUE(field->requestFocus());
  auto* w = add(decor, params(LP::WRAP_CONTENT, LP::WRAP_CONTENT, Gravity::CENTER, 0, 0, 0), 1);
  std::vector<int> windowKeys;
  w->keyHandler = [&](KeyEvent& e) {
    windowKeys.push_back(e.keyCode);
    return true;
  };
  ASSERT_FALSE(w->attached);
  KeyEvent escape(KeyEvent::ACTION_DOWN, KeyEvent::KEYCODE_ESCAPE);
  // No frame() comes between adding the window and this key, so the dispatch itself has to attach
  // the window and adopt the focus its field asked for. The checks below look at both effects.
  EXPECT_TRUE(host->dispatchKey(escape));
  EXPECT_EQ(windowKeys, (std::vector<int>{KeyEvent::KEYCODE_ESCAPE}));
  EXPECT_TRUE(activityKeys.empty());
  EXPECT_TRUE(w->attached);
  EXPECT_EQ(w->focused, field.get());
  EXPECT_TRUE(host->dispatchChar(U'o'));
  EXPECT_EQ(field->typed, U"o");

  // A window removed before its first frame is not asked.
  auto other = std::make_shared<TouchLog>();
  // Placed on layer 2, above the other window, so it would be the key window if the removal did
  // not count at once. The second escape goes to the window below instead.
  auto* ow = add(other, params(LP::WRAP_CONTENT, LP::WRAP_CONTENT, Gravity::CENTER, 0, 0, 0), 2);
  host->removeWindow(ow);
  EXPECT_TRUE(host->dispatchKey(escape));
  EXPECT_EQ(windowKeys.size(), 2u);
  EXPECT_TRUE(other->keys.empty());
  EXPECT_TRUE(activityKeys.empty());
}

TEST_F(InputTest, WheelSkipsNotTouchableWindows) {
  addActivity();
  auto glass = std::make_shared<TouchLog>();
  // Covers 100 to 300 on both axes, so the wheel position 150, 160 lies inside it. Being not
  // touchable, it is passed over and the activity behind gets the event.
  add(glass, params(200, 200, 51, 100, 100, LP::FLAG_NOT_TOUCHABLE), 2);
  auto side = std::make_shared<TouchLog>();
  // Not touch modal, because a modal window would also swallow a wheel turn outside its frame,
  // including the first one here.
  add(side, params(100, 100, 51, 1000, 500, LP::FLAG_NOT_TOUCH_MODAL), 2);
  frame();
  EXPECT_TRUE(host->dispatchWheel(150, 160, 1.0f));
  EXPECT_TRUE(glass->generic.empty());
  ASSERT_EQ(activity->generic.size(), 1u);
  const MotionEvent& e = activity->generic[0];
  EXPECT_EQ(e.getAction(), MotionEvent::ACTION_SCROLL);
  EXPECT_FLOAT_EQ(e.getX(), 150);
  EXPECT_FLOAT_EQ(e.getAxisValue(MotionEvent::AXIS_VSCROLL), 1.0f);
  EXPECT_EQ(e.getToolType(0), MotionEvent::TOOL_TYPE_MOUSE);
  EXPECT_EQ(e.getEventTime(), SystemClock::uptimeMillis());
  EXPECT_TRUE(host->dispatchWheel(1050, 550, -2.0f));
  ASSERT_EQ(side->generic.size(), 1u);
  // Wheel positions are made relative to the window like touches: 1050 - 1000 = 50, with the raw
  // value left at 1050.
  EXPECT_FLOAT_EQ(side->generic[0].getX(), 50);
  EXPECT_FLOAT_EQ(side->generic[0].getRawX(), 1050);
}

TEST_F(InputTest, WheelOverAModalDialogsSurroundingsIsSwallowed) {
  addActivity();
  addDialog();
  frame();
  // Consumed here means that the event stops at the modal dialog: neither decor is told of it.
  EXPECT_TRUE(host->dispatchWheel(10, 10, 1.0f));
  EXPECT_TRUE(activity->generic.empty());
  EXPECT_TRUE(dialog->generic.empty());
  // The reset empties the stack, so there is no modal window left to swallow the same wheel turn.
  host->resetForTesting();
  EXPECT_FALSE(host->dispatchWheel(10, 10, 1.0f));
}

// ---------------------------------------------------------------------------
// Window focus.

TEST_F(InputTest, DialogTakesWindowFocusAndGivesItBack) {
  auto decor = std::make_shared<Probe>();
  auto child = std::make_shared<Probe>();
  decor->addView(child);
  auto* aw = add(decor, LP(), 0);
  std::vector<bool> callbacks;
  aw->onFocusChanged = [&](bool f) { callbacks.push_back(f); };
  frame();
  EXPECT_TRUE(aw->windowFocused);
  EXPECT_TRUE(decor->hasWindowFocus());
  // Sets up the check that losing window focus also clears a pressed view, which could otherwise
  // stay pressed with no release to come.
  child->setPressed(true);
  auto dialogDecor = std::make_shared<Probe>(100, 100);
  auto* dw = add(dialogDecor, params(LP::WRAP_CONTENT, LP::WRAP_CONTENT), 1);
  frame();
  EXPECT_FALSE(aw->windowFocused);
  EXPECT_TRUE(dw->windowFocused);
  // The change travels down the whole tree: decor and child each hear of the gain once and of the
  // loss once.
  EXPECT_EQ(decor->windowFocus, (std::vector<bool>{true, false}));
  EXPECT_EQ(child->windowFocus, (std::vector<bool>{true, false}));
  EXPECT_FALSE(child->isPressed());
  host->removeWindow(dw);
  frame();
  EXPECT_TRUE(aw->windowFocused);
  EXPECT_EQ(callbacks, (std::vector<bool>{true, false, true}));

  // A not-focusable popup on top takes nothing.
  add(std::make_shared<Probe>(), params(10, 10, 51, 0, 0, LP::FLAG_NOT_FOCUSABLE), 2);
  frame();
  EXPECT_TRUE(aw->windowFocused);
}

TEST_F(InputTest, FocusAskedBeforeShowingIsAdoptedOnAttach) {
  auto decor = std::make_shared<FrameLayout>(nullptr);
  auto field = std::make_shared<View>(nullptr);
  field->setFocusable(true);
  field->setFocusableInTouchMode(true);
  decor->addView(field);
  // The request succeeds before any window exists. The tree remembers it, the new window's focus
  // stays null, and attaching at the first frame copies it over.
  EXPECT_TRUE(field->requestFocus());
  auto* w = add(decor, LP(), 1);
  EXPECT_EQ(w->focused, nullptr);
  frame();
  EXPECT_EQ(w->focused, field.get());
  EXPECT_TRUE(field->isFocused());
}

// ---------------------------------------------------------------------------
// Pointer shapes and the caret.

TEST_F(InputTest, PointerShapeFollowsTheViewUnderThePointer) {
  class Editor : public View {
   public:
    Editor() : View(nullptr) {}
    bool onCheckIsTextEditor() const override { return true; }
  };
  auto decor = std::make_shared<FrameLayout>(nullptr);
  auto editor = std::make_shared<Editor>();
  auto hand = std::make_shared<FrameLayout>(nullptr);
  auto inner = std::make_shared<View>(nullptr);
  // Set on the parent and not on the inner view, so the lookup has to climb from the view under
  // the pointer until it finds an icon.
  hand->pointerIcon = std::make_shared<int>(1002);
  hand->addView(inner, std::make_shared<FrameLayout::LayoutParams>(20, 20));
  decor->addView(editor, std::make_shared<FrameLayout::LayoutParams>(100, 40));
  auto handParams = std::make_shared<FrameLayout::LayoutParams>(100, 40);
  handParams->topMargin = 100;
  decor->addView(hand, handParams);
  // The window starts at 100, 100, so the editor covers 100 to 200 by 100 to 140 on the surface.
  // The hand's top margin of 100 puts it at y 200 to 240, with the inner view in its top left
  // corner.
  add(decor, params(400, 300, 51, 100, 100, LP::FLAG_NOT_TOUCH_MODAL), 0);
  frame();
  EXPECT_EQ(host->pointerIconAt(150, 120), UiHost::POINTER_TEXT);
  EXPECT_EQ(host->pointerIconAt(105, 205), 1002);  // inherited from the parent
  EXPECT_EQ(host->pointerIconAt(300, 300), UiHost::POINTER_ARROW);
  EXPECT_EQ(host->pointerIconAt(900, 600), UiHost::POINTER_ARROW);
  editor->setEnabled(false);
  EXPECT_EQ(host->pointerIconAt(150, 120), UiHost::POINTER_ARROW);
}

TEST_F(InputTest, NoCaretWithoutAFocusedTextField) {
  auto decor = std::make_shared<FrameLayout>(nullptr);
  auto plain = std::make_shared<View>(nullptr);
  decor->addView(plain);
  auto* w = add(decor, LP(), 0);
  Rect caret;
  EXPECT_FALSE(host->caretRect(caret));
  frame();
  t2::setFocused(w, plain.get());
  EXPECT_FALSE(host->caretRect(caret));
}

TEST_F(InputTest, CaretOfTheFocusedFieldIsOnTheSurface) {
  // A caret position comes from measured text, so the field needs a usable font before it is laid
  // out.
  testing_support::useProjectFonts();
  auto decor = std::make_shared<FrameLayout>(nullptr);
  auto field = std::make_shared<EditText>(nullptr);
  field->setText("abc");
  auto lp = std::make_shared<FrameLayout::LayoutParams>(200, 40);
  lp->leftMargin = 30;
  lp->topMargin = 20;
  decor->addView(field, lp);
  auto* w = add(decor, params(400, 300, 51, 100, 50), 0);
  frame();
  t2::setFocused(w, field.get());
  frame();
  Rect local;
  ASSERT_TRUE(t2::editCaretRect(field.get(), local));
  Rect caret;
  ASSERT_TRUE(host->caretRect(caret));
  // The field reports its caret in its own coordinates. The surface position adds the window's
  // origin and the field's margins: 100 + 30 = 130 across and 50 + 20 = 70 down.
  EXPECT_EQ(caret, Rect(local.left + 130, local.top + 70, local.right + 130, local.bottom + 70));
  // Only the key window's caret: a focusable dialog on top has none.
  add(std::make_shared<Probe>(), params(10, 10), 1);
  frame();
  EXPECT_FALSE(host->caretRect(caret));
}

// ---------------------------------------------------------------------------
// Hover tooltip.

class TooltipTest : public InputTest {
 protected:
  // The base set-up has to come first, since it makes the host that the window is added to. The
  // text sits on the button and not on its child, so a pointer over the child tests the climb to
  // the parent.
  void SetUp() override {
    InputTest::SetUp();
    testing_support::useProjectFonts();
    decor = std::make_shared<FrameLayout>(nullptr);
    button = std::make_shared<FrameLayout>(nullptr);
    button->tooltipText = "Abrir o mapa";
    child = std::make_shared<View>(nullptr);
    button->addView(child, std::make_shared<FrameLayout::LayoutParams>(20, 20));
    decor->addView(button);  // the whole surface
    add(decor, LP(), 0);
    frame();
  }
  bool hover(float x, float y) {
    auto e = mouse(MotionEvent::ACTION_HOVER_MOVE, x, y);
    return host->dispatchMotion(e);
  }
  std::shared_ptr<FrameLayout> decor;
  std::shared_ptr<FrameLayout> button;
  std::shared_ptr<View> child;
};

TEST_F(TooltipTest, ShowsHalfASecondAfterTheLastRealMove) {
  EXPECT_FALSE(hover(10, 10));  // over the child without text: the parent's text
  advance(300);
  // A small move neither restarts the delay nor shifts the anchor. The delay counts from the first
  // hover: 300 + 199 = 499 ms is too early and one more makes 500.
  hover(12, 12);  // within 4 dp: the timer keeps running
  advance(199);
  EXPECT_EQ(host->tooltipWindow(), nullptr);
  advance(1);
  UiHost::Window* tip = host->tooltipWindow();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->layer, UiHost::LAYER_TOAST);
  // A tooltip must not disturb what it describes: with these flags it takes neither keys nor
  // pointer events.
  EXPECT_EQ(tip->params.flags, LP::FLAG_NOT_FOCUSABLE | LP::FLAG_NOT_TOUCHABLE);
  EXPECT_EQ(tip->params.type, LP::TYPE_TOAST);
  auto* text = dynamic_cast<TextView*>(tip->decor.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text.toString(), "Abrir o mapa");
  // The anchor is the first hover at 10, 10 and not the later 12, 12, so y is 10 + 20 = 30.
  EXPECT_EQ(tip->params.x, 10);
  EXPECT_EQ(tip->params.y, 30);  // 20 dp below the pointer
  frame();
  EXPECT_EQ(tip->frame.left, 10);
  EXPECT_EQ(tip->frame.top, 30);

  // A move beyond the slop takes it away and arms the timer again.
  hover(40, 40);
  EXPECT_EQ(host->tooltipWindow(), nullptr);
  advance(500);
  EXPECT_NE(host->tooltipWindow(), nullptr);
}

TEST_F(TooltipTest, PlacedAboveNearTheBottomAndInsideNearTheRight) {
  host->setSurfaceSize(1280, 720, 2.0f);
  frame();
  // Below the pointer there is no room: 20 dp is 40 px here, and 700 + 40 is already past the
  // surface's 720.
  hover(1270, 700);
  advance(500);
  UiHost::Window* tip = host->tooltipWindow();
  ASSERT_NE(tip, nullptr);
  // The text's size depends on the font, so the expected place is computed from the measured size.
  // No frame was rendered since the tooltip appeared, so it must have been measured when it was
  // placed.
  const int w = tip->decor->getMeasuredWidth(), h = tip->decor->getMeasuredHeight();
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  EXPECT_EQ(tip->params.x, 1280 - w - 8);  // 4 dp inside
  EXPECT_EQ(tip->params.y, 700 - h - 12);  // 6 dp above the pointer
}

TEST_F(TooltipTest, AClickRemovesItUntilThePointerMovesAway) {
  hover(100, 100);
  advance(500);
  ASSERT_NE(host->tooltipWindow(), nullptr);
  auto down = mouse(MotionEvent::ACTION_DOWN, 100, 100, MotionEvent::BUTTON_PRIMARY);
  auto up = mouse(MotionEvent::ACTION_UP, 100, 100);
  host->dispatchMotion(down);
  EXPECT_EQ(host->tooltipWindow(), nullptr);
  host->dispatchMotion(up);
  // Just 3 px from the click, within the 4 dp slop, so the tooltip stays away however long the
  // pointer rests. The hover at 110 is 10 px off and starts a new delay.
  hover(103, 100);
  advance(1000);
  EXPECT_EQ(host->tooltipWindow(), nullptr);
  hover(110, 100);
  advance(500);
  EXPECT_NE(host->tooltipWindow(), nullptr);
  KeyEvent key(KeyEvent::ACTION_DOWN, 62);
  host->dispatchKey(key);
  EXPECT_EQ(host->tooltipWindow(), nullptr);
  // A pending timer is cancelled by a new surface as well.
  hover(300, 300);
  // The hover has just armed the timer. Had the new size not cancelled it, the 1000 ms that follow
  // would bring up a tooltip.
  host->setSurfaceSize(1000, 600, 1.0f);
  advance(1000);
  EXPECT_EQ(host->tooltipWindow(), nullptr);
  EXPECT_EQ(host->windows().size(), 1u);
}

TEST_F(TooltipTest, NothingWithoutText) {
  // With no text on the child or on its parents the hover has nothing to show, so no window is
  // added even after the 500 ms delay has passed.
  button->tooltipText.clear();
  hover(10, 10);
  advance(600);
  EXPECT_EQ(host->tooltipWindow(), nullptr);
  EXPECT_EQ(host->windows().size(), 1u);
}

}  // namespace
}  // namespace droid::test
