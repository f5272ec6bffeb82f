// Design boards on the real activity: design choice and scale, placement,
// labels, the title ribbon, hit areas, board art, inputs through the real UI
// host; and the window and whole-screen forms.

#include "game/ui/CartoonBoard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/lang/exceptions.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/diag/FailureLog.h"
#include "kit_fixture.h"
#include "support/error_of.h"

namespace orvek::test {
namespace {

using ::test::errorOf;

// Android's attribute for the pressed state, handed to a drawable to select its pressed look
// without a touch.
constexpr int STATE_PRESSED = 0x010100A7;

// The cast is unchecked, so the view must already have FrameLayout params. The reference points
// into those params and must not be used after they are replaced.
const droid::FrameLayout::LayoutParams& paramsOf(const droid::View& view) {
  return *static_cast<droid::FrameLayout::LayoutParams*>(view.getLayoutParams().get());
}

class CartoonBoardTest : public KitTest {
 protected:
  // Two designs to choose from: 1024 × 1390 for portrait and 1536 × 980 for landscape. The board
  // is not in a window until show is called.
  std::shared_ptr<CartoonBoard> board(int screenWidth, int screenHeight) {
    return std::make_shared<CartoonBoard>(activity.get(), 1024, 1390, 1536, 980, screenWidth,
                                          screenHeight);
  }
  // Sends the key through the host and not straight to the dialog's listener, so the dialog's own
  // handling also runs when the listener declines.
  bool back(int action) {
    droid::KeyEvent event(action, droid::KeyEvent::KEYCODE_BACK);
    return host->dispatchKey(event);
  }
};

TEST_F(CartoonBoardTest, ChoosesTheDesignAndScalesToTheScreen) {
  const auto wide = board(1920, 1080);
  EXPECT_FALSE(wide->portrait);
  EXPECT_EQ(wide->designWidth, 1536);
  EXPECT_EQ(wide->designHeight, 980);
  // The tighter side sets the scale: 1920 / 1536 = 1.25 but 1080 / 980 = 1.102. The width is then
  // 1536 × 1.102 = 1692.7, rounded to 1693.
  EXPECT_NEAR(wide->scale, 1080.0f / 980.0f, 1e-6);
  EXPECT_EQ(wide->width, 1693);
  EXPECT_EQ(wide->height, 1080);
  // The skin's unit is 1.6 design pixels, so it grows and shrinks with the board.
  EXPECT_NEAR(wide->skin->unit(), 1.6f * 1080.0f / 980.0f, 1e-5);
  EXPECT_NEAR(wide->skin->unit(), 1.763f, 1e-3);
  EXPECT_EQ(wide->palette.ink, activity->cartoon()->palette.ink);
  EXPECT_TRUE(wide->root->getBackground());

  EXPECT_FALSE(board(1000, 1000)->portrait) << "a square screen is landscape";
  EXPECT_EQ(board(1000, 1000)->designWidth, 1536);
  const auto tall = board(1080, 1920);
  EXPECT_TRUE(tall->portrait);
  EXPECT_EQ(tall->designWidth, 1024);
  EXPECT_NEAR(tall->scale, 1080.0f / 1024.0f, 1e-6);
  // Boards scale up without a limit.
  EXPECT_NEAR(board(3840, 2160)->scale, 2160.0f / 980.0f, 1e-6);
}

TEST_F(CartoonBoardTest, EdgesAreRoundedSoNeighboursTouch) {
  const auto b = board(1920, 1080);
  auto thin = std::make_shared<droid::View>(activity.get());
  // Left and right both round to pixel 110, and top and bottom both to 55. Without a minimum of
  // one pixel the view would vanish.
  b->placeView(thin, 100.1f, 50.2f, 0.1f, 0.1f);
  EXPECT_EQ(paramsOf(*thin).width, 1);
  EXPECT_EQ(paramsOf(*thin).height, 1);
  EXPECT_EQ(paramsOf(*thin).gravity, -1);
  // Each edge is rounded by itself and the width is their difference. At x = 11.4 the edges 12.56
  // and 14.16 become 13 and 14, a width of 1; rounding the scaled width 1.598 to 2 would overlap
  // the neighbour by a pixel.
  for (float x = 0.3f; x < 40; x += 3.7f) {
    auto a = b->surface(nullptr, x, 10, 1.45f, 20);
    auto c = b->surface(nullptr, x + 1.45f, 10, 2.2f, 20);
    EXPECT_EQ(paramsOf(*a).leftMargin + paramsOf(*a).width, paramsOf(*c).leftMargin) << x;
  }
  EXPECT_EQ(b->px(10), 11);
}

TEST_F(CartoonBoardTest, TheTitleRibbonIsAtLeast416AndAtMost88Percent) {
  const auto b = board(1920, 1080);
  b->title("Ranking");
  const droid::View* ribbon = b->root->findViewWithTag(droid::Obj(std::string("board.title")));
  ASSERT_NE(ribbon, nullptr);
  EXPECT_EQ(paramsOf(*ribbon).leftMargin, b->px(static_cast<float>((1536 - 416) / 2)));
  EXPECT_EQ(paramsOf(*ribbon).topMargin, b->px(4));
  // The width is again the difference of two rounded edges: 1076 − 617 = 459, where 416 scaled
  // alone would round to 458.
  EXPECT_EQ(paramsOf(*ribbon).width, b->px(560 + 416) - b->px(560));
  EXPECT_EQ(paramsOf(*ribbon).height, b->px(4 + 83) - b->px(4));

  // Measured and shown in capitals.
  const auto lower = board(1920, 1080);
  // The ribbon must be sized from the capitals it shows, since a width taken from the small
  // letters could be too narrow for them.
  lower->title(std::string(10, 'w'));
  const auto upper = board(1920, 1080);
  upper->title(std::string(10, 'W'));
  const auto* lowerRibbon = dynamic_cast<const droid::TextView*>(
      lower->root->findViewWithTag(droid::Obj(std::string("board.title"))));
  ASSERT_NE(lowerRibbon, nullptr);
  EXPECT_EQ(lowerRibbon->text.toString(), std::string(10, 'W'));
  EXPECT_EQ(paramsOf(*lowerRibbon).width,
            paramsOf(*upper->root->findViewWithTag(droid::Obj(std::string("board.title")))).width);

  const auto l = board(1920, 1080);
  l->title(std::string(200, 'W'));
  const droid::View* wide = l->root->findViewWithTag(droid::Obj(std::string("board.title")));
  // The cap in design pixels: 0.88 × 1536 = 1351.68, rounded to 1352. Centred, that leaves 92 on
  // either side.
  const int r = static_cast<int>(std::floor(0.88f * 1536 + 0.5f));
  EXPECT_EQ(paramsOf(*wide).width, l->px(static_cast<float>((1536 - r) / 2 + r)) -
                                       l->px(static_cast<float>((1536 - r) / 2)));
}

// However small the board is drawn, the ribbon stands wholly inside it,
// its top clear of the window's edge by its outline and a pixel more.
TEST_F(CartoonBoardTest, TheTitleRibbonStaysInsideTheBoardAtEverySize) {
  for (const auto& [width, height] : {std::pair{1920, 1080},
                                      {1280, 720},
                                      {1024, 640},
                                      {800, 600},
                                      {640, 480},
                                      {720, 1280},
                                      {600, 800}}) {
    const std::string where = std::to_string(width) + "x" + std::to_string(height);
    const auto b = board(width, height);
    b->title("Loja");
    const droid::View* ribbon = b->root->findViewWithTag(droid::Obj(std::string("board.title")));
    ASSERT_NE(ribbon, nullptr) << where;
    const auto& at = paramsOf(*ribbon);
    // Plain scaling is not enough here: at 640x480 the scale is 640 / 1536 = 0.417, and a top of 4
    // would come to 2 pixels. The ribbon has to move down on small boards.
    EXPECT_GE(at.topMargin, 3) << where;
    EXPECT_GE(at.leftMargin, 0) << where;
    EXPECT_LE(at.leftMargin + at.width, b->width) << where;
    EXPECT_LE(at.topMargin + at.height, b->height) << where;
  }
}

TEST_F(CartoonBoardTest, LabelsShrinkToHalfTheirSize) {
  const auto b = board(1920, 1080);
  const auto label = b->centered("Hello", 30, b->palette.ink, true, 0, 0, 200, 40);
  EXPECT_EQ(label->effectiveTextSize(), static_cast<float>(b->px(30)));
  EXPECT_EQ(label->autoSizeMaxTextSize, static_cast<float>(b->px(30)));
  // The smallest size is half the design size, scaled and then rounded: 15 × 1.102 = 16.5, so 17
  // pixels against a full size of 33.
  EXPECT_EQ(label->autoSizeMinTextSize, std::floor(30 * 0.5f * b->scale + 0.5f));
  EXPECT_EQ(label->gravity, 1 | 16);
  EXPECT_EQ(label->maxLines, 1);
  // However small the board, no text is drawn under 11 pixels.
  const auto tiny = board(10, 10)->label("x", 0.1f, 0, 3, false, 2, 0, 0, 5, 5);
  EXPECT_EQ(tiny->effectiveTextSize(), 11.0f);
  // Type 0 means no auto-sizing: the text already stands at its floor and has nothing smaller to
  // shrink to.
  EXPECT_EQ(tiny->autoSizeTextType, 0);
}

TEST_F(CartoonBoardTest, APressedHitShowsTheInkHighlight) {
  const auto b = board(1920, 1080);
  int clicks = 0;
  const auto area = b->hit("Open", droid::Runnable([&clicks] { ++clicks; }), 10, 10, 100, 50);
  EXPECT_EQ(area->contentDescription, "Open");
  auto* states = dynamic_cast<droid::StateListDrawable*>(area->getBackground().get());
  ASSERT_NE(states, nullptr);
  states->setState({STATE_PRESSED});
  auto* pressed = dynamic_cast<droid::GradientDrawable*>(states->getCurrent().get());
  ASSERT_NE(pressed, nullptr);
  // The highlight is the palette's ink at alpha 31 of 255, about an eighth, so what lies under the
  // area still shows through.
  EXPECT_EQ(static_cast<uint32_t>(pressed->solidColor) >> 24, 31u);
  EXPECT_EQ(pressed->solidColor & 0xFFFFFF, b->palette.ink & 0xFFFFFF);
  EXPECT_NEAR(pressed->cornerRadius, 28.8f * b->scale, 1e-4);
  states->setState({});
  auto* released = dynamic_cast<droid::ColorDrawable*>(states->getCurrent().get());
  ASSERT_NE(released, nullptr);
  EXPECT_EQ(released->getAlpha(), 0);
  EXPECT_TRUE(area->performClick());
  EXPECT_EQ(clicks, 1);
  // An empty action is allowed: the click is still taken, and nothing is called.
  EXPECT_TRUE(b->hit("Nothing", droid::Runnable(), 0, 0, 1, 1)->performClick());
}

TEST_F(CartoonBoardTest, ArtCellsAreCutOnceAndShared) {
  // One call leaves two entries in the static cache: the whole strip under "cells" and the third
  // cell, counted from 0, under "cells/2".
  board(1920, 1080)->icon("cells", 2, 10, 10, 64);
  ASSERT_EQ(CartoonBoard::icons.count("cells"), 1u);
  const auto cell = CartoonBoard::icons.at("cells/2");
  ASSERT_TRUE(cell);
  // Cells are squares as tall as the strip, so cell n starts at n times the strip's height.
  EXPECT_EQ(cell->getWidth(), CartoonBoard::icons.at("cells")->getHeight());
  // The third cell of the strip: its centre colour is the strip's there.
  const auto strip = CartoonBoard::icons.at("cells");
  const int side = strip->getHeight();
  EXPECT_EQ(cell->getPixel(side / 2, 8), strip->getPixel(2 * side + side / 2, 8));
  const auto other = board(1280, 720);
  other->icon("cells", 2, 0, 0, 32);
  // A board of another scale gets the very same bitmap, so a cached cell must not depend on the
  // board's scale or the size it is drawn at.
  EXPECT_EQ(CartoonBoard::icons.at("cells/2"), cell);
  EXPECT_EQ(CartoonBoard::icons.size(), 2u);
  other->icon("cells", -0, 0, 0, 32);
  EXPECT_EQ(CartoonBoard::icons.count("cells/0"), 1u);

  EXPECT_EQ(errorOf([&] { other->icon("x", 0, 0, 0, 10); }),
            "Unable to load approved UI asset: /game-assets/royal-windows/x.webp");
  // A failed load leaves no entry behind, neither for the strip nor for the cell, so later calls
  // don't find an empty one.
  EXPECT_EQ(CartoonBoard::icons.count("x"), 0u);
  EXPECT_EQ(CartoonBoard::icons.count("x/0"), 0u);
  // The strip loads but has no tenth cell. The call throws before anything is stored for that
  // index.
  EXPECT_ANY_THROW(other->icon("cells", 9, 0, 0, 10));
  EXPECT_EQ(CartoonBoard::icons.count("cells/9"), 0u);
}

TEST_F(CartoonBoardTest, ANumericInputRefusesLettersTypedThroughTheHost) {
  const auto b = board(1280, 720);
  const auto number = b->input("", "0", 100, 100, 300, 60, true, 10);
  const auto words = b->input("a", "name", 100, 200, 300, 60, false, 40);
  EXPECT_EQ(number->gravity, 17);
  // Android's gravity for start and centred vertically, where the numeric field's 17 centres both
  // ways.
  EXPECT_EQ(words->gravity, 0x800013);
  EXPECT_EQ(number->effectiveTextSize(), std::max(2.0f, std::floor(26 * b->scale + 0.5f)));
  EXPECT_EQ(words->getPaddingRight(), static_cast<int>(std::floor(40 * b->scale + 0.5f)));
  b->show("numbers");
  frame();
  // Typed characters go to the focused view, so the field needs the window shown and focus before
  // the host sends any.
  ASSERT_TRUE(number->requestFocus());
  frame();
  for (char32_t c : {U'a', U'1', U'x', U'2'}) host->dispatchChar(c);
  frame();
  EXPECT_EQ(number->text.toString(), "12");
  ASSERT_TRUE(words->requestFocus());
  frame();
  host->dispatchChar(U'b');
  // Looks only for the letter, since where the caret stands in the starting "a" doesn't matter
  // here.
  EXPECT_NE(words->text.toString().find('b'), std::string::npos) << "a text field takes letters";
}

// --- The window form ---------------------------------------------------------------------

TEST_F(CartoonBoardTest, PresentUnderTheSameKeyRefillsTheWindow) {
  auto first = std::make_shared<droid::View>(activity.get());
  auto second = std::make_shared<droid::View>(activity.get());
  int firstBacks = 0, secondBacks = 0;
  // The last argument is a function that returns the back action, not the action itself.
  CartoonBoard::present(activity.get(), first, 300, 200, "shop",
                        [&] { return droid::Runnable([&firstBacks] { ++firstBacks; }); });
  frame();
  const auto dialog = activity->openDialog;
  ASSERT_TRUE(dialog);
  const size_t windows = host->windows().size();
  CartoonBoard::present(activity.get(), second, 300, 200, "shop",
                        [&] { return droid::Runnable([&secondBacks] { ++secondBacks; }); });
  frame();
  // The same dialog and the same number of host windows mean that only the content was swapped.
  EXPECT_EQ(activity->openDialog, dialog);
  EXPECT_EQ(host->windows().size(), windows) << "no second show";
  EXPECT_FALSE(first->isAttachedToWindow());
  EXPECT_TRUE(second->isAttachedToWindow());
  EXPECT_TRUE(back(droid::KeyEvent::ACTION_DOWN));
  EXPECT_TRUE(back(droid::KeyEvent::ACTION_UP));
  // The kept window must drop the first content's back action along with its view, or Back would
  // act for a screen no longer shown.
  EXPECT_EQ(firstBacks, 0);
  EXPECT_EQ(secondBacks, 1);
}

TEST_F(CartoonBoardTest, PresentUnderAnotherKeyClosesTheOldWindow) {
  auto first = std::make_shared<droid::View>(activity.get());
  CartoonBoard::present(activity.get(), first, 300, 200, "ranking",
                        [] { return droid::Runnable(); });
  frame();
  const auto old = activity->openDialog;
  // Set by hand, so that the check below can see the new window clear it.
  activity->commands().moving = true;
  CartoonBoard::present(activity.get(), std::make_shared<droid::View>(activity.get()), 300, 200,
                        "shop", [] { return droid::Runnable(); });
  EXPECT_FALSE(activity->commands().moving) << "movement stops";
  // The old dialog stops showing within the call, but its dismissal is reported only once posted
  // work runs.
  EXPECT_FALSE(old->isShowing());
  ASSERT_TRUE(activity->openDialog);
  EXPECT_NE(activity->openDialog, old);
  EXPECT_EQ(activity->windowKey, "shop");
  // The old window's dismissal comes later and leaves the new record alone.
  advance(0);
  EXPECT_EQ(activity->windowKey, "shop");
  EXPECT_TRUE(activity->openDialog->isShowing());
  EXPECT_EQ(dismissed(), std::vector<std::string>{"ranking"});
}

TEST_F(CartoonBoardTest, BackIsReadAtEveryKeyAndRunsOnRelease) {
  const auto b = board(1280, 720);
  b->show("ranking");
  frame();
  const auto dialog = activity->openDialog;
  droid::KeyEvent down(droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::KEYCODE_BACK);
  EXPECT_FALSE(dialog->keyListener(dialog.get(), droid::KeyEvent::KEYCODE_BACK, down))
      << "no back action: left to the dialog";
  int backs = 0;
  // Set after the board is shown: the window's key listener must look at the field at each key and
  // not keep a copy from show.
  b->back = droid::Runnable([&backs] { ++backs; });
  EXPECT_TRUE(back(droid::KeyEvent::ACTION_DOWN));
  // The press is consumed without acting; only the release runs the action, so one tap of Back
  // counts once.
  EXPECT_EQ(backs, 0);
  EXPECT_TRUE(back(droid::KeyEvent::ACTION_UP));
  EXPECT_EQ(backs, 1);
  EXPECT_TRUE(activity->openDialog);
  // Key 66 is Enter. Keys other than Back are left alone even while a back action is set.
  droid::KeyEvent enter(droid::KeyEvent::ACTION_UP, 66);
  EXPECT_FALSE(dialog->keyListener(dialog.get(), 66, enter));

  // Without an action the dialog's own handling cancels it.
  b->back = droid::Runnable();
  back(droid::KeyEvent::ACTION_DOWN);
  back(droid::KeyEvent::ACTION_UP);
  advance(0);
  EXPECT_FALSE(activity->openDialog);
  EXPECT_EQ(backs, 1);
}

TEST_F(CartoonBoardTest, AShownBoardLivesUntilItsWindowCloses) {
  std::weak_ptr<CartoonBoard> weak;
  {
    auto b = board(1280, 720);
    weak = b;
    // The action captures the activity, not the board. Capturing the shared pointer would make the
    // board own itself through its close button and never be freed.
    b->close(droid::Runnable([a = activity.get()] { a->closeDialog(); }), 10, 10);
    b->show("ranking");
  }
  frame();
  advance(0);
  ASSERT_FALSE(weak.expired());
  // The close button was the only thing added to this board, so it is the root's first child.
  droid::View* closer = weak.lock()->root->getChildAt(0);
  EXPECT_TRUE(closer->performClick());
  // Freeing the board during the click would destroy the view and the action still running, so the
  // release waits for posted work.
  EXPECT_FALSE(weak.expired()) << "not inside its own click";
  advance(0);
  frame();
  advance(0);
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(activity->openDialog);
}

// --- The whole-screen form ------------------------------------------------------------------

class BoardScreenTest : public CartoonBoardTest {
 protected:
  void SetUp() override {
    CartoonBoardTest::SetUp();
    // Each call is recorded before it can fail, so sizes counts attempts while boards holds only
    // the ones that were built.
    CartoonBoard::screen(activity.get(), [this](int w, int h) -> std::shared_ptr<CartoonBoard> {
      sizes.push_back({w, h});
      if (fail) throw droid::IllegalStateException("no board");
      auto b = std::make_shared<CartoonBoard>(activity.get(), 600, 800, 800, 600, w, h);
      boards.push_back(b);
      return b;
    });
    container = std::static_pointer_cast<droid::FrameLayout>(activity->screenRoot);
  }
  // Lays the container out at a size and runs the posted rebuilds.
  void layOut(int w, int h) {
    // Only measures and lays out. The rebuild stays posted until the test calls advance(0), which
    // lets it queue two sizes before either is handled.
    container->measure(droid::MeasureSpec::makeMeasureSpec(w, droid::MeasureSpec::EXACTLY),
                       droid::MeasureSpec::makeMeasureSpec(h, droid::MeasureSpec::EXACTLY));
    container->layout(0, 0, w, h);
  }
  std::shared_ptr<droid::FrameLayout> container;
  std::vector<std::pair<int, int>> sizes;
  // Weak, so that the test itself doesn't keep an old board alive and can see when it is freed.
  std::vector<std::weak_ptr<CartoonBoard>> boards;
  bool fail = false;
};

TEST_F(BoardScreenTest, TheFirstLayoutBuildsTheBoardCentred) {
  ASSERT_TRUE(container);
  EXPECT_TRUE(container->getBackground());
  frame();
  advance(0);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0], std::make_pair(1280, 720));
  ASSERT_EQ(container->getChildCount(), 1);
  const auto& params = paramsOf(*container->getChildAt(0));
  EXPECT_EQ(params.gravity, 17);
  // The 800 × 600 design on 1280 × 720 scales by the smaller of 1.6 and 1.2, giving 960 × 720 with
  // bars left and right.
  EXPECT_EQ(params.width, 960);
  EXPECT_EQ(params.height, 720);
  // The same size again keeps the board.
  container->requestLayout();
  frame();
  advance(0);
  EXPECT_EQ(sizes.size(), 1u);
}

TEST_F(BoardScreenTest, AZeroHeightBuildsNothing) {
  // Set before the first frame, so that no layout with a usable size has built a board yet.
  host->setSurfaceSize(1280, 0, 1.0f);
  frame();
  advance(0);
  layOut(1280, 0);
  advance(0);
  EXPECT_TRUE(sizes.empty());
  EXPECT_EQ(container->getChildCount(), 0);
}

TEST_F(BoardScreenTest, AResizeBuildsOnceTheLayoutSettles) {
  frame();
  advance(0);
  ASSERT_EQ(sizes.size(), 1u);
  // Two sizes in a row: only the rebuild for the size that stays runs.
  layOut(1000, 700);
  layOut(900, 700);
  advance(0);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[1], std::make_pair(900, 700));
  EXPECT_EQ(container->getChildCount(), 1);
  EXPECT_TRUE(boards[0].expired()) << "the old board is gone with its root";

  // A rebuild that runs after the container left the window does nothing.
  layOut(800, 700);
  // Takes the container out of the window while the rebuild for 800 × 700 is still posted.
  activity->setContentView(std::make_shared<droid::FrameLayout>(activity.get()));
  frame();
  advance(0);
  EXPECT_EQ(sizes.size(), 2u);
}

TEST_F(BoardScreenTest, AFailingFactoryKeepsTheOldBoardAndIsRecordedOnce) {
  frame();
  advance(0);
  ASSERT_EQ(container->getChildCount(), 1);
  const droid::View* shown = container->getChildAt(0);
  fail = true;
  layOut(1000, 700);
  advance(0);
  // The second entry shows that the factory was called and threw. The old child must therefore
  // stay in place until a new board exists.
  EXPECT_EQ(sizes.size(), 2u);
  ASSERT_EQ(container->getChildCount(), 1);
  EXPECT_EQ(container->getChildAt(0), shown);
  // Written by the failure log's writer thread.
  const droid::File log(droid::File(activity->getFilesDir()), FailureLog::FILE);
  std::vector<droid::JSONObject> records;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The writer runs on a real thread that the test's clock doesn't drive, so this waits in real
  // time, for at most 30 seconds.
  while (records.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The file may be missing or half written while it is polled; a failed read just leads to
    // another try.
    try {
      for (const auto& entry : FailureLog::read(log)) {
        if (entry.optString("message") == "no board") records.push_back(entry);
      }
    } catch (const std::exception&) {
    }
  }
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].optString("stage"), "account");
  // A record without a count stands for a single occurrence, hence the default of 1.
  EXPECT_EQ(records[0].optInt("count", 1), 1);
}

}  // namespace
}  // namespace orvek::test
