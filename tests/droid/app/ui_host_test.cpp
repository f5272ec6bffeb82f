// The UI host's window stack, damage, compositing, layout passes and frame
// callbacks.

#include "droid/app/ui_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "support/allocation_count.h"
#include "ui_host_test_util.h"

namespace droid::test {
namespace {

// Lists the layers from the bottom window to the top one, the order in which the host keeps its
// stack.
std::vector<int> layers(UiHost* host) {
  std::vector<int> out;
  for (auto& w : host->windows()) out.push_back(w->layer);
  return out;
}

// ---------------------------------------------------------------------------
// Window stack.

TEST_F(UiHostTest, WindowsStackByLayerInAddingOrder) {
  auto a = std::make_shared<Probe>(), b = std::make_shared<Probe>(), c = std::make_shared<Probe>(),
       d = std::make_shared<Probe>();
  // The layers arrive as 2, 0, 1, 0 so that neither adding order nor reverse order gives the
  // expected stack. Windows of equal layer keep their adding order: b lies below d.
  auto* wa = add(a, LP(), 2);
  auto* wb = add(b, LP(), 0);
  auto* wc = add(c, LP(), 1);
  auto* wd = add(d, LP(), 0);
  ASSERT_EQ(layers(host), (std::vector<int>{0, 0, 1, 2}));
  EXPECT_EQ(host->windows()[0].get(), wb);
  EXPECT_EQ(host->windows()[1].get(), wd);
  EXPECT_EQ(host->windows()[2].get(), wc);
  EXPECT_EQ(host->windows()[3].get(), wa);
  // Serial numbers follow the adding order and ignore the layer: b was added second, d fourth, so
  // they are 1 and 3 after a's.
  EXPECT_EQ(wb->serial, wa->serial + 1);
  EXPECT_EQ(wd->serial, wa->serial + 3);
  EXPECT_TRUE(wa->layoutPending);
  EXPECT_FALSE(wa->attached);
  EXPECT_FALSE(a->attached);  // attached at the next render
  frame();
  EXPECT_TRUE(a->attached);
  EXPECT_EQ(t2::windowOf(a.get()), wa);
  EXPECT_EQ(t2::uiWindowOf(a.get()), wa);
  EXPECT_EQ(t2::findWindowOfRoot(c.get()), wc);
}

TEST_F(UiHostTest, AddingChecksTheDecor) {
  try {
    add(nullptr, LP(), 0);
    FAIL();
  } catch (const IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "decor null");
  }
  auto group = std::make_shared<FrameLayout>(nullptr);
  auto child = std::make_shared<Probe>();
  group->addView(child);
  try {
    add(child, LP(), 0);
    FAIL();
  } catch (const IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "The specified child already has a parent.");
  }
  auto decor = std::make_shared<Probe>();
  auto* w = add(decor, LP(), 0);
  try {
    add(decor, LP(), 1);
    FAIL();
  } catch (const IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "View has already been added to the window manager.");
  }
  // The three refused calls left nothing behind; the one entry is the window that was added
  // properly.
  EXPECT_EQ(host->windows().size(), 1u);
  host->removeWindow(w);
  EXPECT_EQ(host->decorOf(w), nullptr);  // before the next render
  EXPECT_TRUE(w->removed);
  // The decor is free again as soon as its window is removed, even though the old record is freed
  // at a later render.
  EXPECT_NO_THROW(add(decor, LP(), 0));
  // The handle names the old record and not the decor. Removing it a second time must not take
  // away the new window that now shows the same decor.
  host->removeWindow(w);  // already removed: ignored
  EXPECT_EQ(host->windows().size(), 1u);
}

TEST_F(UiHostTest, SubWindowsLieAboveTheirParent) {
  auto* activity = add(std::make_shared<Probe>(), LP(), 0);
  auto* dialog = add(std::make_shared<Probe>(), LP(), 1);
  // A sub-window goes above its parent's whole group, not directly above the parent. So the
  // activity's second one lands above the first and the first's own child, yet still below the
  // dialog on layer 1.
  auto* first = t2::addSubWindow(activity, std::make_shared<Probe>(), LP());
  auto* firstChild = t2::addSubWindow(first, std::make_shared<Probe>(), LP());
  auto* second = t2::addSubWindow(activity, std::make_shared<Probe>(), LP());
  const auto& s = host->windows();
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].get(), activity);
  EXPECT_EQ(s[1].get(), first);
  EXPECT_EQ(s[2].get(), firstChild);
  EXPECT_EQ(s[3].get(), second);
  EXPECT_EQ(s[4].get(), dialog);
  // The sub-window takes its parent's layer, which keeps the group together when other windows are
  // added.
  EXPECT_EQ(second->layer, 0);
  EXPECT_EQ(second->parent, activity);

  host->removeWindow(dialog);
  try {
    // A removed window is refused as a parent although its record still exists until the next
    // render. A null parent is refused with the same type of exception.
    t2::addSubWindow(dialog, std::make_shared<Probe>(), LP());
    FAIL();
  } catch (const IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Unable to add window -- token is not valid; is your activity running?");
  }
  EXPECT_THROW(t2::addSubWindow(nullptr, std::make_shared<Probe>(), LP()), IllegalStateException);
  // A handle kept past the render that freed its record is refused the same
  // way, without being read.
  frame();
  EXPECT_THROW(t2::addSubWindow(dialog, std::make_shared<Probe>(), LP()), IllegalStateException);
  EXPECT_EQ(host->windows().size(), 4u);
}

TEST_F(UiHostTest, RemovingAWindowRemovesItsSubWindows) {
  auto* parent = add(std::make_shared<Probe>(), LP(), 0);
  auto* selfRemoving = t2::addSubWindow(parent, std::make_shared<Probe>(), LP());
  auto* plain = t2::addSubWindow(parent, std::make_shared<Probe>(), LP());
  auto* grandChild = t2::addSubWindow(plain, std::make_shared<Probe>(), LP());
  int calls = 0;
  // This callback removes its own window while the host is still removing the parent, so the
  // removal must cope with a stack that changes under it. The count checks that the callback is
  // not run a second time.
  selfRemoving->onParentRemoved = [&] {
    ++calls;
    host->removeWindow(selfRemoving);
  };
  int grandCalls = 0;
  // This window hangs two levels down, under one without a callback, so the removal has to go
  // through the whole subtree.
  grandChild->onParentRemoved = [&] { ++grandCalls; };
  frame();
  host->removeWindow(parent);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(grandCalls, 1);
  EXPECT_TRUE(host->windows().empty());
  // The records can still be read here because removal just marks them; they are freed by the next
  // render.
  EXPECT_TRUE(plain->removed && grandChild->removed && selfRemoving->removed);
  frame();  // frees the records
}

TEST_F(UiHostTest, FreeingRemovedWindowsMayRemoveOthers) {
  // A decor whose last owner is its removed record, and whose destruction
  // closes another window (as a popup or dialog held by one of its views does).
  class Closer : public Probe {
   public:
    ~Closer() override {
      if (onDestroyed) onDestroyed();
    }
    std::function<void()> onDestroyed;
  };
  auto* other = add(std::make_shared<Probe>(), LP(), 1);
  auto closer = std::make_shared<Closer>();
  // Runs from the decor's destructor, that is, while the host is in the middle of freeing records.
  // The host must not be walking a list that this call changes.
  closer->onDestroyed = [this, other] { host->removeWindow(other); };
  auto* w = add(closer, LP(), 0);
  frame();
  // Drops the test's own reference, so the window's record is the last owner and the decor dies
  // when the record is freed.
  closer.reset();
  host->removeWindow(w);
  frame();  // frees w; its decor removes `other`
  // The second window was removed during the freeing itself. Its record must last until another
  // render, or this read would touch freed memory.
  EXPECT_TRUE(other->removed);
  EXPECT_TRUE(host->windows().empty());
  frame();  // frees `other`
}

TEST_F(UiHostTest, EmptySurfaceKeepsTheLayerAndHidesTheWindows) {
  auto decor = std::make_shared<Probe>();
  add(decor, LP(), 0);
  frame();
  auto layer = host->layer();
  ASSERT_TRUE(layer);
  // An empty surface, as for a minimised window, has nothing to draw on. The old layer is kept,
  // pending damage is dropped and the decors are told that they are invisible.
  host->setSurfaceSize(0, 0, 1.0f);
  EXPECT_EQ(host->layer(), layer);
  EXPECT_TRUE(host->dirtyRects().empty());
  EXPECT_FALSE(t2::windowVisible());
  EXPECT_EQ(decor->windowVisibility, View::INVISIBLE);
  std::vector<Rect> out;
  EXPECT_FALSE(host->render(out));

  // Coming back replaces the layer with one of the new size. Its content has yet to be drawn, so
  // the whole surface is damaged at once.
  host->setSurfaceSize(800, 600, 2.0f);
  EXPECT_TRUE(t2::windowVisible());
  EXPECT_EQ(decor->windowVisibility, View::VISIBLE);
  EXPECT_EQ(host->dirtyRects(), (std::vector<Rect>{Rect(0, 0, 800, 600)}));
  EXPECT_FLOAT_EQ(t2::density(), 2.0f);
  EXPECT_EQ(t2::surfaceW(), 800);
  EXPECT_EQ(host->layer()->getWidth(), 800);
  EXPECT_EQ(frame(), (std::vector<Rect>{Rect(0, 0, 800, 600)}));

  // Unchanged values do nothing; a density of 0 is 1.
  host->setSurfaceSize(800, 600, 2.0f);
  EXPECT_TRUE(host->dirtyRects().empty());
  EXPECT_FALSE(host->needsFrame());
  // A density of 0 would turn every dp size into 0, so it is replaced by 1.
  host->setSurfaceSize(800, 600, 0.0f);
  EXPECT_FLOAT_EQ(host->density(), 1.0f);
}

TEST_F(UiHostTest, HiddenHostWindowHidesEveryWindow) {
  auto decor = std::make_shared<Probe>();
  add(decor, LP(), 0);
  frame();
  t2::setWindowVisible(false);
  EXPECT_FALSE(t2::windowVisible());
  EXPECT_EQ(decor->windowVisibility, View::INVISIBLE);
  // What was on the surface is not relied on after it was hidden, so showing it again damages all
  // of it.
  t2::setWindowVisible(true);
  EXPECT_EQ(decor->windowVisibility, View::VISIBLE);
  EXPECT_EQ(host->dirtyRects(), (std::vector<Rect>{Rect(0, 0, 1280, 720)}));
}

// ---------------------------------------------------------------------------
// Damage.

TEST_F(UiHostTest, DirtyRectanglesMergeAsTheyArrive) {
  struct Case {
    const char* name;
    std::vector<Rect> added;
    std::vector<Rect> expected;
  };
  const std::vector<Case> cases = {
      {"outside is dropped", {Rect(1300, 0, 1400, 10), Rect(-50, -50, -1, -1)}, {}},
      {"partly outside is clipped", {Rect(1200, 700, 1400, 800)}, {Rect(1200, 700, 1280, 720)}},
      // Touching, union 100x10 = 1000 > 1.25 x (100 + 100): separate.
      {"touching stays apart",
       {Rect(0, 0, 10, 10), Rect(90, 0, 100, 10)},
       {Rect(0, 0, 10, 10), Rect(90, 0, 100, 10)}},
      // A 1 px gap: union 21 x 10 = 210 <= 250.
      {"small gap merges", {Rect(0, 0, 10, 10), Rect(11, 0, 21, 10)}, {Rect(0, 0, 21, 10)}},
      {"overlap merges", {Rect(0, 0, 100, 100), Rect(50, 50, 300, 300)}, {Rect(0, 0, 300, 300)}},
      {"empty is dropped", {Rect(5, 5, 5, 50)}, {}},
  };
  // Each case starts from a reset host, and the frame before it uses up the full-surface damage of
  // the new size, which would otherwise swallow every rectangle added.
  for (const auto& c : cases) {
    host->resetForTesting();
    host->setSurfaceSize(1280, 720, 1.0f);
    frame();
    // Two rectangles become one when their union is at most 1.25 times the sum of their areas. In
    // the overlap case the union is 300 x 300 = 90000 and the limit 1.25 x (10000 + 62500) =
    // 90625, so they just merge.
    for (const Rect& r : c.added) host->addDirty(r);
    EXPECT_EQ(host->dirtyRects(), c.expected) << c.name;
  }
}

TEST_F(UiHostTest, SevenRectanglesEndAsSixWithTheClosestPairMerged) {
  frame();
  // Neighbours are 190 px apart. Their union of 210 x 10 = 2100 is far over the limit of 250, so
  // all six stay separate and fill the list.
  for (int i = 0; i < 6; ++i) host->addDirty(Rect(i * 200, 0, i * 200 + 10, 10));
  ASSERT_EQ(host->dirtyRects().size(), 6u);
  // Far from the others, but closest to the second: 10 px apart, 30 px down.
  host->addDirty(Rect(200, 40, 210, 50));
  auto rects = host->dirtyRects();
  ASSERT_EQ(rects.size(), 6u);
  // The pair would not merge by area, since the union of 10 x 50 = 500 exceeds 250. It merges
  // because the list holds at most six. The result takes the second entry's place and the others
  // keep theirs.
  EXPECT_EQ(rects[1], Rect(200, 0, 210, 50));
  EXPECT_EQ(rects[0], Rect(0, 0, 10, 10));
  EXPECT_EQ(rects[5], Rect(1000, 0, 1010, 10));
}

TEST_F(UiHostTest, ViewDamageIsMovedByTheFrameAndClippedToIt) {
  auto decor = std::make_shared<Probe>(200, 100);
  auto* w = add(decor, params(LP::WRAP_CONTENT, LP::WRAP_CONTENT, 51, 300, 200), 0);
  frame();
  ASSERT_EQ(w->frame, Rect(300, 200, 500, 300));
  // View damage is in window coordinates, so the frame's origin of 300, 200 is added. The second
  // one would reach 700, 600 and is cut at the frame's corner 500, 300.
  t2::damage(w, Rect(10, 10, 20, 20));
  t2::damage(w, Rect(190, 90, 400, 400));
  EXPECT_EQ(host->dirtyRects(),
            (std::vector<Rect>{Rect(310, 210, 320, 220), Rect(490, 290, 500, 300)}));
  frame();
  // The area the window covered has to be redrawn without it, so removal damages exactly its
  // frame.
  host->removeWindow(w);
  EXPECT_EQ(host->dirtyRects(), (std::vector<Rect>{Rect(300, 200, 500, 300)}));
  t2::damage(w, Rect(0, 0, 5, 5));  // removed: nothing
  EXPECT_EQ(host->dirtyRects().size(), 1u);
}

// ---------------------------------------------------------------------------
// Compositing.

TEST_F(UiHostTest, SmallDamageRepaintsOnlyItsRectangle) {
  class Solid : public View {
   public:
    Solid() : View(nullptr) {}
    // Fills the view's full size whatever the damage is, so it is the host's clipping that limits
    // which pixels change.
    void onDraw(Canvas& canvas) override {
      Paint paint;
      paint.setColor(color);
      canvas.drawRect(0, 0, static_cast<float>(getWidth()), static_cast<float>(getHeight()), paint);
    }
    int color = static_cast<int>(0xff0000ffu);
  };
  auto decor = std::make_shared<Solid>();
  add(decor, LP(), 0);
  std::vector<Rect> first;
  ASSERT_TRUE(host->render(first));
  EXPECT_EQ(first, (std::vector<Rect>{Rect(0, 0, 1280, 720)}));
  const int64_t generation = host->layer()->generation();
  // The view is now out of step with the layer on purpose: pixels still blue below prove that they
  // were not painted again, and red ones that they were.
  decor->color = static_cast<int>(0xffff0000u);  // no invalidation
  host->addDirty(Rect(100, 100, 140, 120));
  std::vector<Rect> out;
  ASSERT_TRUE(host->render(out));
  EXPECT_EQ(out, (std::vector<Rect>{Rect(100, 100, 140, 120)}));
  EXPECT_GT(host->layer()->generation(), generation);
  // Right and bottom edges are exclusive. For the rectangle 100, 100 to 140, 120 the pixel 139,
  // 119 is the last one inside, while 140, 119 and 99, 100 keep the old blue.
  EXPECT_TRUE(sameColor(host->layer()->getPixel(100, 100), 0xffff0000));
  EXPECT_TRUE(sameColor(host->layer()->getPixel(139, 119), 0xffff0000));
  EXPECT_TRUE(sameColor(host->layer()->getPixel(140, 119), 0xff0000ff));
  EXPECT_TRUE(sameColor(host->layer()->getPixel(99, 100), 0xff0000ff));
  EXPECT_TRUE(host->dirtyRects().empty());
  EXPECT_FALSE(host->render(out));
}

// The damage lists are kept from frame to frame: damage made while a frame
// draws waits for the next one, each frame hands out exactly what it drew,
// and a steady frame (a decor with a tree observer, a group of children)
// makes no list.
TEST_F(UiHostTest, TheKeptDamageListsHoldEachFramesOwnRectangles) {
  class Marker : public View {
   public:
    Marker(UiHost* host) : View(nullptr), host(host) {}
    void onDraw(Canvas&) override {
      // Adds damage while the host is going through the very damage it is drawing. The mark is
      // cleared at once, so this happens for one draw and the frames do not go on without end.
      if (mark) host->addDirty(Rect(5, 5, 6, 6));
      mark = false;
    }
    UiHost* host;
    bool mark = false;
  };
  auto decor = std::make_shared<Probe>();
  auto marker = std::make_shared<Marker>(host);
  decor->addView(marker, std::make_shared<FrameLayout::LayoutParams>(50, 50));
  decor->addView(std::make_shared<View>(nullptr));
  add(decor, LP(), 0);
  frame();
  // A decor with a tree observer is asked before each frame draws.
  decor->getViewTreeObserver();
  // Filled with rectangles that no frame drew, to show that render replaces the list it is given
  // and does not append to it.
  std::vector<Rect> out{Rect(1, 1, 2, 2), Rect(3, 3, 4, 4)};
  marker->mark = true;
  host->addDirty(Rect(0, 0, 10, 10));
  host->addDirty(Rect(200, 200, 210, 210));
  ASSERT_TRUE(host->render(out));
  EXPECT_EQ(out, (std::vector<Rect>{Rect(0, 0, 10, 10), Rect(200, 200, 210, 210)}));
  // The new rectangle lies inside the area being drawn, yet it was made after drawing began. It
  // must neither be merged into this frame's list nor be cleared with it.
  EXPECT_EQ(host->dirtyRects(), (std::vector<Rect>{Rect(5, 5, 6, 6)}));
  ASSERT_TRUE(host->render(out));
  EXPECT_EQ(out, (std::vector<Rect>{Rect(5, 5, 6, 6)}));
  EXPECT_TRUE(host->dirtyRects().empty());
  if (::test::AllocationCount::available()) {
    // The caller's list and the host's own keep their storage between frames, so once they have
    // grown to two entries the same work needs no new memory.
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const long long made = ::test::AllocationCount::of([&] {
        host->addDirty(Rect(0, 0, 10, 10));
        host->addDirty(Rect(200, 200, 210, 210));
        EXPECT_TRUE(host->render(out));
      });
      // The first frame's lists may still grow; the second makes none.
      if (i == 1) {
        EXPECT_EQ(made, 0);
      }
    }
    EXPECT_EQ(out, (std::vector<Rect>{Rect(0, 0, 10, 10), Rect(200, 200, 210, 210)}));
  }
}

// A notice window shown and taken away again and again, as the game's
// feedback line does: hiding its views, taking the window away and the next
// frame (its record freed, the window focus handed back) reach every view of
// the nested tree each time and, once a first notice went the same way,
// allocate nothing.
TEST_F(UiHostTest, TakingANoticeWindowAwayAllocatesNothingOnceWarm) {
  class Told : public View {
   public:
    Told() : View(nullptr) {}
    void onVisibilityChanged(View*, int) override { ++hidden; }
    void onDetachedFromWindow() override { ++detached; }
    int hidden = 0, detached = 0;
  };
  auto base = std::make_shared<Probe>();
  add(base, LP(), 0);
  frame();
  // Declared outside the loop so that its storage is reused; a fresh list in each round would
  // itself allocate inside the counted part.
  std::vector<Rect> drawn;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto layer = std::make_shared<Probe>();
    auto notice = std::make_shared<FrameLayout>(nullptr);
    auto inner = std::make_shared<FrameLayout>(nullptr);
    std::vector<std::shared_ptr<Told>> leaves;
    for (int i = 0; i < 4; ++i) leaves.push_back(std::make_shared<Told>());
    // One leaf hangs directly under the notice and three a level deeper, so a walk that stops at
    // the first level would miss three of the four.
    notice->addView(leaves[0]);
    notice->addView(inner);
    for (int i = 1; i < 4; ++i) inner->addView(leaves[i]);
    layer->addView(notice);
    auto* w = add(layer, LP(), 2);
    frame();
    // The notice took the window focus from the base window. That gives the counted part a focus
    // change to hand back.
    ASSERT_EQ(base->windowFocus, (std::vector<bool>{true, false}));
    // Building the views is left out of the count. What is counted is hiding them, removing the
    // window and the frame that frees its record.
    const long long made = ::test::AllocationCount::of([&] {
      notice->setVisibility(View::GONE);
      host->removeWindow(w);
      host->render(drawn);
    });
    for (const auto& leaf : leaves) {
      EXPECT_EQ(leaf->hidden, 1);
      EXPECT_EQ(leaf->detached, 1);
      EXPECT_FALSE(leaf->attached);
    }
    EXPECT_EQ(base->windowFocus, (std::vector<bool>{true, false, true}));
    // Brings the record back to the state the next round expects: focus held, with no earlier loss
    // in the list.
    base->windowFocus = {true};
    EXPECT_EQ(host->windows().size(), 1u);
    if (round > 0 && ::test::AllocationCount::available()) {
      EXPECT_EQ(made, 0);
    }
  }
}

TEST_F(UiHostTest, ClearedAreasBecomeTransparentWhenAWindowGoes) {
  auto decor = std::make_shared<Probe>(100, 100);
  decor->setBackgroundColor(static_cast<int>(0xff00ff00u));
  auto* w = add(decor, params(LP::WRAP_CONTENT, LP::WRAP_CONTENT, 51, 10, 10), 0);
  frame();
  EXPECT_TRUE(sameColor(host->layer()->getPixel(50, 50), 0xff00ff00));
  host->removeWindow(w);
  frame();
  // No other window lies behind, so the damaged area must be cleared before drawing. Without that
  // the old green would stay, as nothing paints over it.
  EXPECT_EQ(host->layer()->getPixel(50, 50), 0);
}

TEST_F(UiHostTest, DimmingDialogRedrawsAllWithAVeilBehindIt) {
  auto activity = std::make_shared<Probe>();
  activity->setBackgroundColor(static_cast<int>(0xffffffffu));
  add(activity, LP(), 0);
  frame();
  auto dialog = std::make_shared<Probe>(200, 100);
  dialog->setBackgroundColor(static_cast<int>(0xff0000ffu));
  LP lp = params(LP::WRAP_CONTENT, LP::WRAP_CONTENT, Gravity::CENTER);
  lp.flags = LP::FLAG_DIM_BEHIND;
  lp.dimAmount = 0.6f;
  auto* dw = add(dialog, lp, 1);
  // The dialog covers 200 x 100, but the veil darkens everything behind it, so the whole surface
  // has to be drawn again.
  EXPECT_EQ(frame(), (std::vector<Rect>{Rect(0, 0, 1280, 720)}));
  EXPECT_EQ(dw->frame, Rect(540, 310, 740, 410));
  // White under black of alpha 153: 255 x (1 - 153 / 255) = 102.
  EXPECT_TRUE(sameColor(host->layer()->getPixel(10, 10), 0xff666666));
  // The veil lies between the activity and the dialog, so the dialog's own colour comes out
  // unchanged.
  EXPECT_TRUE(sameColor(host->layer()->getPixel(640, 360), 0xff0000ff));

  // A change of the amount redraws everything again; removing the dialog too.
  lp.dimAmount = 0.2f;
  host->updateWindow(dw, lp);
  frame();
  // An amount of 0.2 is an alpha of 51, and white under it becomes 255 - 51 = 204, or 0xcc in each
  // channel.
  EXPECT_TRUE(sameColor(host->layer()->getPixel(10, 10), 0xffcccccc));
  host->removeWindow(dw);
  EXPECT_EQ(host->dirtyRects(), (std::vector<Rect>{Rect(0, 0, 1280, 720)}));
  frame();
  EXPECT_TRUE(sameColor(host->layer()->getPixel(10, 10), 0xffffffff));
}

TEST_F(UiHostTest, TranslucentWindowIsComposedThroughALayer) {
  auto decor = std::make_shared<Probe>(100, 100);
  decor->setBackgroundColor(static_cast<int>(0xffff0000u));
  LP lp = params(LP::WRAP_CONTENT, LP::WRAP_CONTENT);
  // The alpha applies to the finished picture of the window and not to each view drawn, so
  // overlapping views do not show through one another.
  lp.alpha = 0.5f;
  auto* w = add(decor, lp, 0);
  frame();
  // Alpha 128 of 255 over transparent.
  const uint32_t pixel = static_cast<uint32_t>(host->layer()->getPixel(50, 50));
  EXPECT_EQ(pixel >> 24, 128u);
  // The pixel is read back with its colour not scaled by alpha: half-transparent red is still a
  // red of about 255, not 128.
  EXPECT_TRUE(near(static_cast<int>((pixel >> 16) & 0xff), 255));

  lp.alpha = 1.0f;
  host->updateWindow(w, lp);
  // Unlike a change of the dim amount, a change of alpha touches just the window's own frame.
  EXPECT_EQ(host->dirtyRects(), (std::vector<Rect>{Rect(0, 0, 100, 100)}));
  frame();
  EXPECT_TRUE(sameColor(host->layer()->getPixel(50, 50), 0xffff0000));
}

TEST_F(UiHostTest, CancelledPreDrawKeepsTheDamage) {
  auto decor = std::make_shared<Probe>();
  add(decor, LP(), 0);
  frame();
  bool proceed = false;
  // The test keeps its own reference to the listener for as long as it is registered, and steers
  // it from outside through the captured flag.
  auto listener = std::make_shared<std::function<bool()>>([&] { return proceed; });
  decor->getViewTreeObserver().addOnPreDrawListener(listener);
  host->addDirty(Rect(0, 0, 10, 10));
  const int draws = decor->draws;
  std::vector<Rect> out;
  // A listener that returns false stops the frame before drawing. The damage has to survive, or
  // the area would stay out of date once drawing is allowed again.
  EXPECT_FALSE(host->render(out));
  EXPECT_EQ(decor->draws, draws);
  EXPECT_EQ(host->dirtyRects(), (std::vector<Rect>{Rect(0, 0, 10, 10)}));
  proceed = true;
  EXPECT_TRUE(host->render(out));
  EXPECT_EQ(out, (std::vector<Rect>{Rect(0, 0, 10, 10)}));
  EXPECT_EQ(decor->draws, draws + 1);
}

// A view that takes a while to draw while `slow` holds, as on a loaded machine.
class SlowView : public View {
 public:
  SlowView() : View(nullptr) {}
  // The draw is counted before the pause, so a view that was started counts even if the time ran
  // out while it drew.
  void onDraw(Canvas&) override {
    ++draws;
    if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Shared by all these views and kept from test to test, so a test has to set it before it relies
  // on it.
  static inline bool slow = true;
  int draws = 0;
};

TEST_F(UiHostTest, WhatAFrameCutShortLeftOutIsDrawnByTheNext) {
  auto decor = std::make_shared<Probe>(200, 100);
  std::vector<std::shared_ptr<SlowView>> cells;
  for (int i = 0; i < 20; ++i) {
    cells.push_back(std::make_shared<SlowView>());
    decor->addView(cells.back(), std::make_shared<FrameLayout::LayoutParams>(10, 10));
  }
  add(decor, params(LP::WRAP_CONTENT, LP::WRAP_CONTENT), 0);
  SlowView::slow = true;
  // 20 views of 20 ms each: a budget of 100 ms leaves some out.
  host->setFrameDrawBudgetForTesting(100);
  const std::vector<Rect> first = frame();
  // Drawing all 20 views would take about 400 ms against a budget of 100. Children are drawn in
  // adding order, so the last one is certain to be among those left out.
  EXPECT_EQ(cells.back()->draws, 0);
  EXPECT_TRUE(host->needsFrame());
  // The frame still reports its area as drawn, but the same area goes back into the damage, since
  // what it shows is incomplete.
  EXPECT_EQ(host->dirtyRects(), first);
  // Once drawing is quick again the next frame draws that area whole.
  SlowView::slow = false;
  host->setFrameDrawBudgetForTesting(UiHost::kTestFrameDrawBudgetMs);
  EXPECT_EQ(frame(), first);
  // At least one and not exactly one: the views that the short frame did reach are drawn again,
  // because the area is redrawn whole.
  for (const auto& cell : cells) EXPECT_GE(cell->draws, 1);
  EXPECT_FALSE(host->needsFrame());
}

TEST_F(UiHostTest, RenderWithoutDamageStillRunsTheFrame) {
  auto decor = std::make_shared<Probe>();
  auto* w = add(decor, LP(), 0);
  frame();
  EXPECT_FALSE(host->needsFrame());
  int runs = 0;
  // A waiting callback is reason enough for a frame. The render returns false because no pixel
  // changed, so callers must not read false as a frame that did nothing.
  t2::postAnimation(nullptr, Runnable([&] { ++runs; }));
  EXPECT_TRUE(host->needsFrame());
  std::vector<Rect> out;
  EXPECT_FALSE(host->render(out));
  EXPECT_EQ(runs, 1);
  // A layout that moves nothing draws nothing.
  int globalLayouts = 0;
  decor->getViewTreeObserver().addOnGlobalLayoutListener(Runnable([&] { ++globalLayouts; }));
  // The same parameters still ask for a layout pass. It runs the global layout listener once, but
  // as the frame does not move there is no damage.
  host->updateWindow(w, LP());
  EXPECT_TRUE(host->needsFrame());
  EXPECT_FALSE(host->render(out));
  EXPECT_EQ(globalLayouts, 1);
  EXPECT_FALSE(host->needsFrame());
}

// ---------------------------------------------------------------------------
// Layout.

TEST_F(UiHostTest, WrapDialogIsMeasuredWiderWhileTooSmall) {
  auto decor = std::make_shared<Probe>(2000, 100);
  add(decor, params(LP::WRAP_CONTENT, LP::WRAP_CONTENT, Gravity::CENTER), 1);
  frame();
  // The content wants 2000 px, so every try is too small. The second width is halfway between the
  // first and the surface, (580 + 1280) / 2 = 930, and the last is the full 1280.
  ASSERT_EQ(decor->widthSpecs.size(), 3u);
  EXPECT_EQ(decor->widthSpecs[0], MeasureSpec::makeMeasureSpec(580, MeasureSpec::AT_MOST));
  EXPECT_EQ(decor->widthSpecs[1], MeasureSpec::makeMeasureSpec(930, MeasureSpec::AT_MOST));
  EXPECT_EQ(decor->widthSpecs[2], MeasureSpec::makeMeasureSpec(1280, MeasureSpec::AT_MOST));

  // Content that fits is measured once; at density 2 (360 dp) at most 640.
  host->setSurfaceSize(1280, 720, 2.0f);
  // A width of 300 fits within the first offer, so a single measure pass must do. The recorded
  // specs are cleared first, since the list grows over the whole test.
  decor->wantW = 300;
  decor->widthSpecs.clear();
  frame();
  EXPECT_EQ(decor->widthSpecs,
            (std::vector<int>{MeasureSpec::makeMeasureSpec(640, MeasureSpec::AT_MOST)}));

  // Not a dialog (a view-manager window): at most the surface.
  auto other = std::make_shared<Probe>(300, 100);
  add(other, params(LP::WRAP_CONTENT, LP::WRAP_CONTENT), 2);
  frame();
  EXPECT_EQ(other->widthSpecs,
            (std::vector<int>{MeasureSpec::makeMeasureSpec(1280, MeasureSpec::AT_MOST)}));
}

TEST_F(UiHostTest, FramesArePushedBackInsideTheSurface) {
  struct Case {
    int x, y, flags;
    Rect expected;
  };
  // A frame that sticks out is moved, not shrunk: 1100 + 300 = 1400 is 120 too far, so the left
  // becomes 980. In the last case -40 becomes 0, and 650 + 100 = 750 moves the top up to 620.
  const std::vector<Case> cases = {
      {1100, 0, 0, Rect(980, 0, 1280, 100)},
      {1100, 0, LP::FLAG_LAYOUT_NO_LIMITS, Rect(1100, 0, 1400, 100)},
      {-40, 650, 0, Rect(0, 620, 300, 720)},
  };
  for (const auto& c : cases) {
    auto decor = std::make_shared<Probe>(300, 100);
    auto* w = add(decor, params(300, 100, 51, c.x, c.y, c.flags), 0);
    frame();
    EXPECT_EQ(w->frame, c.expected) << c.x << "," << c.y;
    host->removeWindow(w);
  }
  // Wider than the surface: at 0, sticking out on the right.
  auto wide = std::make_shared<Probe>();
  auto* w = add(wide, params(1500, 100, 51, 50, 0), 0);
  frame();
  // Pushing the right edge inside would give a negative left, so the left edge wins: it stays at 0
  // and the width remains 1500.
  EXPECT_EQ(w->frame, Rect(0, 0, 1500, 100));
}

TEST_F(UiHostTest, RelayoutDamagesOnlyWhenTheFrameMoves) {
  auto decor = std::make_shared<Probe>(100, 100);
  LP lp = params(100, 100, 51, 10, 10);
  auto* w = add(decor, lp, 0);
  frame();
  host->updateWindow(w, lp);
  frame();
  // The layout was asked for and ran, but the frame came out the same, so no area was marked.
  EXPECT_TRUE(host->dirtyRects().empty());
  lp.x = 500;
  host->updateWindow(w, lp);
  std::vector<Rect> out;
  host->render(out);
  // A move has to redraw the place left as well as the new one. They stay two rectangles, because
  // the union of 590 x 100 = 59000 is well over 1.25 x 20000 = 25000.
  EXPECT_EQ(out, (std::vector<Rect>{Rect(10, 10, 110, 110), Rect(500, 10, 600, 110)}));
}

TEST_F(UiHostTest, LayoutRequestedDuringLayoutIsServedInTheSameFrame) {
  auto decor = std::make_shared<Probe>();
  add(decor, LP(), 0);
  // The decor asks for one more layout from inside its own. Serving that in the same frame gives
  // two passes and leaves no request open.
  decor->relayoutsWanted = 1;
  frame();
  EXPECT_EQ(decor->layouts, 2);
  EXPECT_FALSE(host->needsFrame());
  // At most three rounds; what remains waits for the next frame.
  decor->relayoutsWanted = 10;
  decor->requestLayout();
  const int before = decor->layouts;
  frame();
  // The limit keeps a view that asks again in each pass from holding up the frame for ever. The
  // request still open keeps needsFrame true, so the work goes on in the next frame.
  EXPECT_EQ(decor->layouts, before + 3);
  EXPECT_TRUE(host->needsFrame());
}

TEST_F(UiHostTest, InLayoutBelongsToTheWindowBeingLaidOut) {
  auto a = std::make_shared<Probe>();
  auto b = std::make_shared<Probe>();
  add(a, LP(), 0);
  frame();
  // The state has to be recorded from inside the measure pass, since it is over by the time
  // frame() returns.
  EXPECT_TRUE(a->inLayoutDuringMeasure);
  EXPECT_FALSE(t2::inLayout(a.get()));
  add(b, LP(), 0);
  a->inLayoutDuringMeasure = false;
  // This frame is caused by the new window b. The state is kept per window, so b's pass must not
  // leave the first window marked as being in layout.
  frame();
  EXPECT_TRUE(b->inLayoutDuringMeasure);
  EXPECT_FALSE(t2::inLayout(a.get()));
}

TEST_F(UiHostTest, GlobalLayoutListenersRunAfterTheWindowIsPlaced) {
  auto decor = std::make_shared<Probe>(100, 100);
  auto* w = add(decor, params(100, 100, 51, 40, 30), 0);
  Rect seen;
  // Registered before the window is attached, so the listener has to be carried over to the
  // attached tree. It copies the frame at the moment it runs: 40, 30 plus 100 x 100 proves that
  // the placing came first.
  decor->getViewTreeObserver().addOnGlobalLayoutListener(Runnable([&] { seen = w->frame; }));
  frame();
  EXPECT_EQ(seen, Rect(40, 30, 140, 130));
}

// ---------------------------------------------------------------------------
// Frame callbacks.

TEST_F(UiHostTest, FrameCallbacksRunOnceAtTheNextFrame) {
  auto view = std::make_shared<Probe>();
  std::vector<std::string> log;
  Runnable twice([&] { log.push_back("twice"); });
  // Posting is not made unique: the same callback posted twice is run twice.
  t2::postAnimation(view.get(), twice);
  t2::postAnimation(view.get(), twice);
  auto gone = std::make_shared<Probe>();
  t2::postAnimation(gone.get(), Runnable([&] { log.push_back("gone"); }));
  // The view dies before the frame, and its callback goes with it: "gone" does not appear in the
  // log.
  gone.reset();
  Runnable later([&] { log.push_back("later"); });
  t2::postAnimation(nullptr, Runnable([&] {
                      log.push_back("removes");
                      // The frame takes the whole list of callbacks before it runs the first, so
                      // one that is about to run can no longer be withdrawn, and "later" still
                      // follows.
                      EXPECT_FALSE(t2::removeAnimation(later));  // taken already
                    }));
  t2::postAnimation(nullptr, later);
  Runnable again;
  again = Runnable([&] {
    log.push_back("again");
    // A callback posted during a frame waits for the next one. If it joined the current list, a
    // callback that posts itself again would keep the frame from ending.
    t2::postAnimation(nullptr, again);
  });
  t2::postAnimation(nullptr, again);
  // An empty callback is accepted and leaves no trace; running it unchecked would be a call to
  // nothing.
  t2::postAnimation(nullptr, Runnable());
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"twice", "twice", "removes", "later", "again"}));
  log.clear();
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"again"}));
  // Now the callback is waiting and not yet taken, so it can be withdrawn, and the next frame adds
  // nothing to the log.
  EXPECT_TRUE(t2::removeAnimation(again));
  frame();
  EXPECT_EQ(log.size(), 1u);
  again.reset();
}

}  // namespace
}  // namespace droid::test
