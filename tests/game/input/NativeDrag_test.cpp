// The item drag gesture on a cell of the game screen: when a press lifts the
// item, where the icon floats and where it drops, and the ends of a drag.

#include "game/input/NativeDrag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "droid/view/popup.h"
#include "game/i18n/I18n.h"
#include "game/input/drag_fixture.h"

namespace orvek {
namespace {

using droid::MotionEvent;
using State = NativeDrag::Gesture::State;

// All state comes from DragFixture. Its cell covers the pixels from 100 up to 180 on both axes, so
// the presses at (140, 140) hit its centre.
class DragTest : public test::DragFixture {};

TEST_F(DragTest, ATouchLiftsOnlyAfterTheHold) {
  struct Case {
    const char* name;
    bool longClickable;
    bool canStart;
    long long moveAt;  // ms after the press
    float distance;    // pixels to the right
    State after;
  };
  // The touch slop is 8 pixels and must be exceeded: 8 stays Armed, 8.5 lifts. On a long-clickable
  // cell the lift also has a time window, from 250 ms up to and including 399 ms; at 400 ms the
  // press no longer belongs to the drag.
  const Case cases[] = {
      {"held 300 ms, moved 20", false, true, 300, 20, State::Lifted},
      {"moved at 100 ms", false, true, 100, 20, State::Cancelled},
      {"exactly the slop", false, true, 300, 8, State::Armed},
      {"just beyond the slop", false, true, 300, 8.5f, State::Lifted},
      {"long-clickable at 250 ms", true, true, 250, 20, State::Lifted},
      {"long-clickable at 399 ms", true, true, 399, 20, State::Lifted},
      {"long-clickable at 400 ms", true, true, 400, 20, State::Cancelled},
      {"long-clickable at 249 ms", true, true, 249, 20, State::Cancelled},
      {"may not start", false, false, 300, 20, State::Cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cell is shared by all rows, and a long-click listener makes it long-clickable. The flag
    // is therefore cleared explicitly, or the last row would inherit it from the four rows before
    // it.
    if (c.longClickable) {
      cell->setOnLongClickListener([](droid::View*) { return true; });
    } else {
      cell->setLongClickable(false);
    }
    makeSource(withArt(), c.canStart);
    const size_t before = popups();
    // The press arms the gesture even in the row that may not start; the refusal shows only at the
    // move.
    EXPECT_TRUE(send(MotionEvent::ACTION_DOWN, 140, 140));
    EXPECT_EQ(gesture->state(), State::Armed);
    advance(c.moveAt);
    send(MotionEvent::ACTION_MOVE, 140 + c.distance, 140);
    EXPECT_EQ(gesture->state(), c.after);
    EXPECT_EQ(popups(), before + (c.after == State::Lifted ? 1 : 0));
    // Cancelled is final for the press. In the row moved at 100 ms, the second move comes at 300
    // ms and 60 pixels away, which would lift from Armed, yet nothing may happen.
    if (c.after == State::Cancelled) {
      // The rest of the press stays with the view.
      advance(200);
      send(MotionEvent::ACTION_MOVE, 200, 150);
      EXPECT_EQ(gesture->state(), State::Cancelled);
      EXPECT_EQ(popups(), before);
    }
    // A cancel leads back to Idle from Armed, Lifted and Cancelled alike, and takes a floating
    // icon with it.
    send(MotionEvent::ACTION_CANCEL, 200, 150);
    EXPECT_EQ(gesture->state(), State::Idle);
    EXPECT_EQ(popups(), before);
    EXPECT_TRUE(drops.empty());
    advance(0);
  }
}

// The last argument of send marks the event as a mouse event. No time passes between press and
// move: 3 pixels keep the gesture Armed, 4 pixels lift. Since the first press never lifted, its
// release counts as a click.
TEST_F(DragTest, AMouseLiftsBeyondThreePixelsAtOnceAndAReleaseWithoutALiftClicks) {
  makeSource(withArt());
  send(MotionEvent::ACTION_DOWN, 140, 140, true);
  send(MotionEvent::ACTION_MOVE, 143, 140, true);
  EXPECT_EQ(gesture->state(), State::Armed);
  send(MotionEvent::ACTION_UP, 143, 140, true);
  advance(0);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(drops.empty());

  send(MotionEvent::ACTION_DOWN, 140, 140, true);
  send(MotionEvent::ACTION_MOVE, 144, 140, true);
  EXPECT_EQ(gesture->state(), State::Lifted);
  EXPECT_EQ(popups(), 1u);
  send(MotionEvent::ACTION_MOVE, 600, 300, true);
  send(MotionEvent::ACTION_UP, 600, 300, true);
  advance(0);
  ASSERT_EQ(drops.size(), 1u);
  // A mouse drop has no upward offset, unlike the touch drop, which lands 37.5 pixels above the
  // finger.
  EXPECT_EQ(drops[0].x, 600);
  EXPECT_EQ(drops[0].y, 300) << "under the mouse pointer";
  EXPECT_EQ(clicks, 1) << "a drag is no click";
  EXPECT_EQ(popups(), 0u);
}

TEST_F(DragTest, TheIconFloatsAboveTheFingerAndDropsUnderItsCentre) {
  makeSource(withArt());
  send(MotionEvent::ACTION_DOWN, 140, 140);
  // The hold is over before the finger moves, so the move of 30 pixels right and 10 down lifts at
  // once.
  advance(300);
  ASSERT_TRUE(send(MotionEvent::ACTION_MOVE, 170, 150));
  ASSERT_NE(gesture->popup, nullptr);
  // Kept in a variable of its own because the gesture gives up its popup when the drag ends, and
  // the test still asks it afterwards whether it is showing.
  const auto popup = gesture->popup;
  const droid::View* icon = popup->getContentView().get();
  EXPECT_EQ(icon->getAlpha(), 0.0f) << "hidden until its first layout";
  frame();
  EXPECT_EQ(icon->getAlpha(), 1.0f);
  // Centred 25 px left of the finger, 37.5 px above it (0.75 x 50).
  EXPECT_EQ(popup->x, gesture->left(170));
  // The icon is 50 pixels wide, so its left edge is 170 - 25 = 145.
  EXPECT_EQ(popup->x, 145);
  // Adding 0.5 before the floor rounds halves up: 150 - 37.5 - 25 is 87.5, which becomes 88.
  EXPECT_EQ(popup->y, static_cast<int>(std::floor(150 - 37.5 - 25 + 0.5)));
  EXPECT_EQ(popup->getWidth(), 50);

  // A lifted move only moves the popup.
  cell->forceLayout();
  frame();
  // forceLayout marks the cell alone, so the screen asks for a layout too and the next frame
  // clears the marks. Without this clean start the checks after the move could not tell who
  // requested a layout.
  screen->requestLayout();
  frame();
  EXPECT_FALSE(cell->isLayoutRequested());
  send(MotionEvent::ACTION_MOVE, 400, 300);
  EXPECT_EQ(popup->x, 375);
  EXPECT_FALSE(cell->isLayoutRequested());
  EXPECT_FALSE(screen->isLayoutRequested());
  EXPECT_EQ(popups(), 1u);

  send(MotionEvent::ACTION_UP, 400, 300);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].x, 400);
  // The drop point is the icon's centre and not the finger: 300 - 37.5 = 262.5. The x coordinate
  // is the finger's own.
  EXPECT_EQ(drops[0].y, 300 - 37.5f);
  EXPECT_FALSE(popup->isShowing());
  // Half a second more, so that a click arriving late after the drag would be counted.
  advance(500);
  EXPECT_EQ(clicks, 0);
}

// Each row ends a lifted drag in another way, and all of them must leave the same state: no popup,
// no listener on the cell and no drop. In the second row the new press has to end the old drag
// first.
TEST_F(DragTest, EndsWithoutADrop) {
  struct Case {
    const char* name;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"cancel", [this] { send(MotionEvent::ACTION_CANCEL, 300, 300); }},
      {"a lost release, then a new press", [this] { send(MotionEvent::ACTION_DOWN, 140, 140); }},
      {"the cell leaves its window", [this] { screen->removeView(cell.get()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row that removes the cell leaves it without a parent. Adding it back here keeps the rows
    // independent of their order.
    if (!cell->getParent()) screen->addView(cell);
    frame();
    makeSource(withArt());
    send(MotionEvent::ACTION_DOWN, 140, 140);
    advance(300);
    send(MotionEvent::ACTION_MOVE, 300, 300);
    ASSERT_EQ(gesture->state(), State::Lifted);
    const auto popup = gesture->popup;
    // Copied while the drag runs, so that the same listener can be looked for on the cell after
    // the end. It must be there exactly once during the drag and not at all afterwards; one left
    // behind per drag would pile up on the cell.
    const auto listener = gesture->detachListener;
    ASSERT_EQ(
        std::count(cell->attachStateListeners.begin(), cell->attachStateListeners.end(), listener),
        1);
    c.end();
    EXPECT_FALSE(gesture->lifted);
    EXPECT_FALSE(popup->isShowing());
    EXPECT_EQ(gesture->popup, nullptr);
    EXPECT_EQ(
        std::count(cell->attachStateListeners.begin(), cell->attachStateListeners.end(), listener),
        0);
    EXPECT_EQ(popups(), 0u);
    // The release still arrives after the drag has ended, at a point outside the cell, and must
    // not turn into a drop.
    send(MotionEvent::ACTION_UP, 300, 300);
    EXPECT_TRUE(drops.empty());
    advance(0);
  }
}

TEST_F(DragTest, AnItemWithoutArtLiftsNothing) {
  // The failure message is compared in Portuguese below, so the language is set before the failure
  // can occur.
  activity->changeLanguage("pt-BR");
  makeSource(withoutArt());
  send(MotionEvent::ACTION_DOWN, 140, 140);
  advance(300);
  // Either return value of send is accepted; the check fails only if the move was taken and also
  // lifted the item.
  EXPECT_FALSE(send(MotionEvent::ACTION_MOVE, 170, 140) && gesture->lifted);
  EXPECT_EQ(gesture->state(), State::Cancelled);
  EXPECT_FALSE(gesture->lifted);
  EXPECT_EQ(gesture->popup, nullptr);
  EXPECT_EQ(gesture->detachListener, nullptr);
  EXPECT_EQ(popups(), 0u);
  // A further move beyond the slop, which would report the missing art a second time if the
  // gesture tried again.
  send(MotionEvent::ACTION_MOVE, 250, 140);
  send(MotionEvent::ACTION_UP, 250, 140);
  EXPECT_TRUE(drops.empty());
  // The failure log is written on its own thread.
  const auto recorded = [this] {
    int count = 0;
    for (const droid::JSONObject& entry : failures()) {
      if (entry.optString("message") != "Arte do item arrastado indisponível: ghost-1") continue;
      count += entry.optInt("count", 0);
      EXPECT_EQ(entry.optString("stage"), "game");
    }
    return count;
  };
  ASSERT_TRUE(waitFor([&] { return recorded() >= 1; }));
  // The wait above ends at the first record. This pause gives a second one time to be written, or
  // the exact check could pass too early.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(recorded(), 1) << "one failure, also with the later moves";
}

}  // namespace
}  // namespace orvek
