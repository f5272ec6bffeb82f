// Reference windows on the real activity and the real UI host: the layout
// file and its cache, scaling and placement, art and the three-slice
// drawable, and the open-and-close cycle of the window.

#include "game/ui/ReferenceWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/app/dialog.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/lang/exceptions.h"
#include "droid/view/view_misc.h"
#include "game/ui/HudSkin.h"
#include "kit_fixture.h"
#include "support/error_of.h"

namespace orvek::test {
namespace {

using ::test::errorOf;

// A layout of one "window" kind with the given sizes; the art of the kit.
std::string layoutWith(const std::string& window, const std::string& extra = "") {
  return R"({"art": {"tab": {"slice": [30, 0, 30, 0]}}, "font": "Nunito",
             "titleFont": {"family": "Luckiest Guy", "stroke": "#2B1A10", "strokeWidth": 0.12},
             "window": )" +
         window + extra + "}";
}

// The entry for one orientation, with a design size of 400 by 300. Most tests nest it under
// "landscape" or "portrait".
const std::string kVariant =
    R"({"size": [400, 300], "plate": "plate", "close": [350, 10, 390, 50],
        "title": {"rect": [100, 10, 300, 50], "size": 30, "color": "#FFFFFF", "align": "center"}})";

class ReferenceWindowTest : public KitTest {
 protected:
  // The activity's content frame at a size (the window's room).
  void room(int width, int height) {
    activity->contentFrame = std::make_shared<droid::FrameLayout>(activity.get());
    // The mode 0x40000000 asks for exactly this size, so the empty frame does not collapse to its
    // content. The layout call then fixes the size that is read back.
    activity->contentFrame->measure(droid::MeasureSpec::makeMeasureSpec(width, 0x40000000),
                                    droid::MeasureSpec::makeMeasureSpec(height, 0x40000000));
    activity->contentFrame->layout(0, 0, width, height);
  }
  // Installs a new layout file and hands out the new set.
  void install(const std::string& layout) {
    // Replaces just the layout among the stored files, so the kit's art is still there for the new
    // set.
    store.put(ReferenceWindow::KIT + "layout.json",
              std::vector<uint8_t>(layout.begin(), layout.end()));
    activity->updater = store.install();
  }
  std::shared_ptr<ReferenceWindow> window(const std::string& kind = "window") {
    return std::make_shared<ReferenceWindow>(activity.get(), kind);
  }
  // Calls the dialog's listener directly and returns whether the key was consumed. A dialog must
  // be open, otherwise there is no listener to call.
  bool key(int action) {
    droid::KeyEvent event(action, droid::KeyEvent::KEYCODE_BACK);
    return activity->openDialog->keyListener(activity->openDialog.get(),
                                             droid::KeyEvent::KEYCODE_BACK, event);
  }
};

TEST_F(ReferenceWindowTest, TheLayoutIsParsedOncePerFileName) {
  const droid::JSONObject first = ReferenceWindow::layout(activity.get());
  EXPECT_TRUE(first.has("window"));
  // Copied, since the static field changes once the new layout is read below.
  const std::string name = ReferenceWindow::layoutObject;
  EXPECT_FALSE(name.empty());
  // Equal identity means the very same parsed object, not merely equal content.
  EXPECT_EQ(ReferenceWindow::layout(activity.get()).identity(), first.identity());

  // Puts one image into the shared cache, so that the emptiness checked at the end proves a
  // clearing.
  const auto plate = window()->bitmap(window()->spec.optString("plate"));
  ASSERT_EQ(ReferenceWindow::bitmaps.size(), 1u);
  // A new layout comes under a new file name: read again, art reloaded.
  install(layoutWith(kVariant));
  const droid::JSONObject second = ReferenceWindow::layout(activity.get());
  EXPECT_NE(second.identity(), first.identity());
  EXPECT_NE(ReferenceWindow::layoutObject, name);
  // The images go together with the old layout, because a new set of files may hold other art
  // under the same names.
  EXPECT_TRUE(ReferenceWindow::bitmaps.empty());
}

TEST_F(ReferenceWindowTest, AMissingOrBrokenLayoutIsUnavailableWithItsCause) {
  // The first text is cut off and does not parse. The second is valid JSON but not an object.
  // Callers see one message for both, with the reason kept as the cause.
  for (const std::string& text : {std::string("{\"window\": "), std::string("[1, 2]")}) {
    install(text);
    try {
      ReferenceWindow::layout(activity.get());
      ADD_FAILURE() << text;
    } catch (const droid::IllegalStateException& e) {
      EXPECT_STREQ(e.what(), "Reference UI layout unavailable");
      EXPECT_TRUE(e.getCause()) << text;
    }
  }
  // A failed read leaves no half-made layout behind for the next call to return.
  EXPECT_FALSE(ReferenceWindow::layoutCache);
  // A set without a layout file gives the same message as a broken one.
  ContentStore empty;
  activity->updater = empty.install();
  EXPECT_EQ(errorOf([&] { ReferenceWindow::layout(activity.get()); }),
            "Reference UI layout unavailable");
}

TEST_F(ReferenceWindowTest, BoxesMembersAndAlignment) {
  // box() turns edges into position and size: 110 - 10 = 100 wide and 70 - 20 = 50 high. xywh()
  // below hands the four numbers on unchanged.
  EXPECT_EQ(ReferenceWindow::box(droid::JSONArray("[10, 20, 110, 70]")),
            (std::vector<float>{10, 20, 100, 50}));
  EXPECT_EQ(ReferenceWindow::xywh(droid::JSONArray("[10, 20, 110, 70]")),
            (std::vector<float>{10, 20, 110, 70}));
  // Absent numbers count as zero, so the width becomes 0 - 5 = -5. Short lists are not refused
  // here.
  EXPECT_EQ(ReferenceWindow::box(droid::JSONArray("[5]")), (std::vector<float>{5, 0, -5, 0}));
  // The match is exact, including case: "Center" and an empty word both fall back to the start
  // side.
  const struct {
    const char* align;
    int gravity;
  } aligns[] = {
      {"center", 1}, {"right", 0x800005}, {"left", 0x800003}, {"", 0x800003}, {"Center", 0x800003}};
  for (const auto& a : aligns) EXPECT_EQ(ReferenceWindow::gravity(a.align), a.gravity) << a.align;
  // Both keys exist but hold the wrong type, an object for a list and a list for an object. That
  // is reported just like an absent key.
  const droid::JSONObject spec(R"({"close": {"x": 1}, "title": [1]})");
  EXPECT_EQ(errorOf([&] { ReferenceWindow::list(spec, "close"); }),
            "Reference UI layout is missing: close");
  EXPECT_EQ(errorOf([&] { ReferenceWindow::o(spec, "title"); }),
            "Reference UI layout is missing: title");
  EXPECT_EQ(errorOf([&] { ReferenceWindow::rect(spec); }), "Reference UI layout is missing: rect");
  EXPECT_EQ(errorOf([&] { ReferenceWindow::color("#12"); }), "Unknown color");
}

TEST(ReferenceHSlice, CapsKeepTheirShapeAndNeverPassHalfTheWidth) {
  // A cap is as wide as its bitmap part times height over bitmap height: 30 * 50 / 100 = 15, so
  // the cuts for 0..40 are 15 and 25. For 0..21 each cap is held to 10.5; the right cut is rounded
  // as the position 21 - 10.5, giving 11 like the left one, so the parts neither overlap nor leave
  // a gap. Zero height gives caps of no width.
  const struct {
    int l, r, h, bitmapHeight, left, right, x1, x2;
  } cases[] = {
      {0, 40, 50, 100, 30, 30, 15, 25},  // caps 15, middle 10
      {0, 20, 50, 100, 30, 30, 10, 10},  // caps take half each, no middle
      {100, 300, 100, 100, 30, 20, 130, 280},
      {0, 21, 100, 100, 30, 30, 11, 11},  // half of 21 rounds up on both sides
      {0, 100, 0, 100, 30, 30, 0, 100},
  };
  for (const auto& c : cases) {
    const auto cut = ReferenceWindow::HSlice::cuts(c.l, c.r, c.h, c.bitmapHeight, c.left, c.right);
    EXPECT_EQ(cut.x1, c.x1) << c.l << ".." << c.r;
    EXPECT_EQ(cut.x2, c.x2) << c.l << ".." << c.r;
  }
}

TEST(ReferenceHSlice, DrawsTheCapsAndStretchesTheMiddle) {
  // A 100 x 100 bitmap: red left cap, green middle, blue right cap.
  auto art = droid::Bitmap::createBitmap(100, 100, droid::Bitmap::ARGB_8888);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      // The alpha byte is set in every colour, so the pixels read back below compare as full
      // 32-bit values.
      art->setPixel(x, y,
                    static_cast<int>(x < 30   ? 0xFFFF0000u
                                     : x < 70 ? 0xFF00FF00u
                                              : 0xFF0000FFu));
    }
  }
  auto slice = std::make_shared<ReferenceWindow::HSlice>(art, 30, 30);
  EXPECT_EQ(slice->getOpacity(), droid::Drawable::TRANSLUCENT);
  // The value -1 is the platform's way of saying that a drawable has no size of its own, so it
  // takes whatever bounds it is given.
  EXPECT_EQ(slice->getIntrinsicWidth(), -1);
  // Half the bitmap's height halves the caps to 15 pixels, leaving 10 for the middle. The probes
  // at 7, 20 and 32 lie well inside the three parts, away from the seams where filtering could
  // blend colours.
  auto target = droid::Bitmap::createBitmap(40, 50, droid::Bitmap::ARGB_8888);
  target->eraseColor(0);
  droid::Canvas canvas(target);
  slice->setBounds(0, 0, 40, 50);
  slice->draw(canvas);
  EXPECT_EQ(static_cast<uint32_t>(target->getPixel(7, 25)), 0xFFFF0000u);
  EXPECT_EQ(static_cast<uint32_t>(target->getPixel(20, 25)), 0xFF00FF00u);
  EXPECT_EQ(static_cast<uint32_t>(target->getPixel(32, 25)), 0xFF0000FFu);
}

TEST_F(ReferenceWindowTest, ScalesTheDesignToTheRoomLessTheMargin) {
  // Both orientations hold the same entry, so the design size is 400 by 300 whichever one is
  // picked.
  install(layoutWith(R"({"landscape": )" + kVariant + R"(, "portrait": )" + kVariant + "}"));
  room(1000, 600);
  // The numbers below count on a margin of exactly 8 pixels, so a fixture with another density
  // stops here.
  ASSERT_EQ(activity->dp(8), 8);
  const auto w = window();
  EXPECT_FALSE(w->portrait);
  EXPECT_EQ(w->designWidth, 400);
  EXPECT_EQ(w->designHeight, 300);
  // The tighter side wins: (1000 - 8) / 400 = 2.48 against (600 - 8) / 300 = 1.973. The width then
  // is 400 * 1.973 = 789.3, rounded to 789.
  EXPECT_NEAR(w->scale, 592.0f / 300.0f, 1e-5);
  EXPECT_EQ(w->width, 789);
  EXPECT_EQ(w->height, 592);
  // A box whose edges round together is still one pixel.
  auto thin = std::make_shared<droid::View>(activity.get());
  // At this scale the edges 10.1 and 10.2 lie at 19.93 and 20.13, and both round to 20. The
  // difference of zero is raised to one so that the view still exists.
  w->atView(thin, 10.1f, 10, 0.1f, 0.1f);
  const auto* params =
      static_cast<droid::FrameLayout::LayoutParams*>(thin->getLayoutParams().get());
  EXPECT_EQ(params->width, 1);
  EXPECT_EQ(params->height, 1);
  EXPECT_EQ(params->leftMargin, w->p(10.1f));

  // A room smaller than the margin scales to nothing, never below.
  room(6, 6);
  // 6 - 8 is negative, and an unclamped scale would turn the sizes negative too.
  EXPECT_EQ(window()->scale, 0.0f);
}

TEST_F(ReferenceWindowTest, OrientationAndKindPickTheVariant) {
  // %L and %P stand for the two sizes and are filled in by the helper below, which works on a
  // fresh copy for each kind.
  const std::string sized = R"({"landscape": {"size": [%L], "plate": "plate"},
                                "portrait": {"size": [%P], "plate": "plate"}})";
  auto variant = [&](const std::string& l, const std::string& p) {
    std::string text = sized;
    text.replace(text.find("%L"), 2, l);
    text.replace(text.find("%P"), 2, p);
    return text;
  };
  install(layoutWith(variant("400, 300", "300, 400"),
                     R"(, "loot": )" + variant("200, 100", "100, 200")));
  room(800, 800);
  EXPECT_EQ(window()->designWidth, 400) << "a square screen is landscape";
  // The kinds "trade" and "vip" have no entry in this layout and take the one of "window". "loot"
  // has its own, and "shop" at the end gets no such fallback.
  EXPECT_EQ(window("trade")->designWidth, 400);
  EXPECT_EQ(window("vip")->designWidth, 400);
  EXPECT_EQ(window("loot")->designWidth, 200);
  // Taller than wide, so the second size of each kind applies.
  room(600, 800);
  EXPECT_TRUE(window()->portrait);
  EXPECT_EQ(window()->designWidth, 300);
  EXPECT_EQ(window("loot")->designWidth, 100);
  EXPECT_EQ(errorOf([&] { window("shop"); }), "Reference UI layout is missing: shop");
}

TEST_F(ReferenceWindowTest, AMissingOrEmptySizeFailsBeforeScaling) {
  // Absent, empty, zero and negative sizes all count as missing. The scale divides by these
  // numbers, so a zero must be stopped before that step.
  for (const std::string& size :
       {std::string(R"({"plate": "plate"})"), std::string(R"({"size": [], "plate": "plate"})"),
        std::string(R"({"size": [0, 300], "plate": "plate"})"),
        std::string(R"({"size": [400, -1], "plate": "plate"})")}) {
    install(layoutWith(R"({"landscape": )" + size + "}"));
    EXPECT_EQ(errorOf([&] { window(); }), "Reference UI layout is missing: size") << size;
  }
}

TEST_F(ReferenceWindowTest, ArtNamesShareOneCachedImage) {
  const auto w = window();
  const auto plate = w->bitmap("plate");
  ASSERT_TRUE(plate);
  // The suffix is optional in a name. Both spellings end in the same cache key, the kit path with
  // ".webp", so the image is loaded once.
  EXPECT_EQ(w->bitmap("plate.webp"), plate);
  EXPECT_EQ(ReferenceWindow::bitmaps.count(ReferenceWindow::KIT + "plate.webp"), 1u);
  const auto view = w->art("checkbox-off", 10, 10);
  const auto* params =
      static_cast<droid::FrameLayout::LayoutParams*>(view->getLayoutParams().get());
  const auto box = w->bitmap("checkbox-off");
  // Without a size the art takes that of its bitmap. The width is the distance between two rounded
  // edges, not a rounded width, which can differ by a pixel.
  EXPECT_EQ(params->width, w->p(10 + static_cast<float>(box->getWidth())) - w->p(10));
  EXPECT_EQ(errorOf([&] { w->bitmap("nothing"); }),
            "Unable to load approved UI asset: /game-assets/reference-ui-cartoon/nothing.webp");
  // A failed load leaves no entry, so a later call cannot take an empty image from the cache.
  EXPECT_EQ(ReferenceWindow::bitmaps.count(ReferenceWindow::KIT + "nothing.webp"), 0u);
}

TEST_F(ReferenceWindowTest, ShowNeedsACloseBox) {
  // The title is complete, so the close box is the one thing left to fail on.
  install(layoutWith(R"({"landscape": {"size": [400, 300], "plate": "plate",
                          "title": {"rect": [0, 0, 100, 40], "size": 20, "color": "#2B1A10"}}})"));
  EXPECT_EQ(errorOf([&] { window()->show("trade", "Trade"); }),
            "Reference UI layout is missing: close");
  // The failure comes before the activity has a dialog, so no half-built window stays open.
  EXPECT_FALSE(activity->openDialog);
}

TEST_F(ReferenceWindowTest, TheSameKeyKeepsTheDialogAndReplacesTheContent) {
  room(1280, 720);
  std::weak_ptr<ReferenceWindow> firstWindow;
  {
    // The inner scope drops the test's own reference. From then on the weak pointer tells whether
    // the shown views still hold the window.
    auto first = window();
    firstWindow = first;
    // Set before show(), which takes the action over at that moment.
    first->back = droid::Runnable([] {});
    first->show("trade", "Trade");
  }
  frame();
  const auto dialog = activity->openDialog;
  ASSERT_TRUE(dialog);
  EXPECT_EQ(activity->windowKey, "trade");
  EXPECT_TRUE(dialog->isShowing());
  EXPECT_FALSE(firstWindow.expired()) << "the root keeps the shown window";

  int backs = 0;
  {
    auto second = window();
    second->back = droid::Runnable([&backs] { ++backs; });
    second->show("trade", "Trade");
  }
  // An equal key reuses the dialog object and swaps its content, so the dialog is not dismissed
  // and no dismissal is reported.
  EXPECT_EQ(activity->openDialog, dialog);
  frame();
  EXPECT_FALSE(firstWindow.expired()) << "released on a later looper turn, never at once";
  EXPECT_TRUE(dismissed().empty());
  // Drawing a frame did not release the old window; running the looper's waiting work does. Code
  // still on the stack of the old window can therefore finish first.
  advance(0);
  EXPECT_TRUE(firstWindow.expired());
  EXPECT_TRUE(key(droid::KeyEvent::ACTION_DOWN));
  EXPECT_TRUE(key(droid::KeyEvent::ACTION_UP));
  EXPECT_EQ(backs, 1) << "the second window's listener, once, on release";
}

TEST_F(ReferenceWindowTest, BackRunsOnReleaseAndTheOverrideWins) {
  room(1280, 720);
  auto w = window();
  w->show("vip", "Friends");
  // Without an action the press is left unconsumed, so it can go on to the default handling.
  EXPECT_FALSE(key(droid::KeyEvent::ACTION_DOWN)) << "no action: not consumed";
  EXPECT_FALSE(key(droid::KeyEvent::ACTION_UP));

  int backs = 0, overrides = 0;
  w->back = droid::Runnable([&backs] { ++backs; });
  EXPECT_FALSE(key(droid::KeyEvent::ACTION_UP)) << "back is taken when the window is shown";
  // Showing the same window again hands the new action over. The press is then consumed as well,
  // although the action waits for the release.
  w->show("vip", "Friends");
  EXPECT_TRUE(key(droid::KeyEvent::ACTION_DOWN));
  EXPECT_EQ(backs, 0);
  EXPECT_TRUE(key(droid::KeyEvent::ACTION_UP));
  EXPECT_EQ(backs, 1);
  // Unlike back, the override is looked up when the key arrives, so it works without another
  // show(). It replaces the back action rather than running beside it.
  w->backOverride = droid::Runnable([&overrides] { ++overrides; });
  EXPECT_TRUE(key(droid::KeyEvent::ACTION_UP));
  EXPECT_EQ(overrides, 1);
  EXPECT_EQ(backs, 1);
  // Other keys are left alone even while an override is set.
  droid::KeyEvent other(droid::KeyEvent::ACTION_UP, 66);
  EXPECT_FALSE(activity->openDialog->keyListener(activity->openDialog.get(), 66, other));
}

TEST_F(ReferenceWindowTest, AHitThatClosesTheWindowOutlivesItsAction) {
  room(1280, 720);
  std::weak_ptr<ReferenceWindow> weak;
  std::shared_ptr<droid::View> closer;
  {
    auto w = window();
    weak = w;
    w->show("trade", "Trade");
    // The close area is the last child of the root, above the other views. The test keeps its own
    // reference, so the view outlives the closing that its click starts.
    closer = w->root->getChildAt(w->root->getChildCount() - 1)->shared_from_this();
  }
  frame();
  ASSERT_TRUE(closer);
  EXPECT_EQ(closer->contentDescription, activity->t("main.window.close"));
  // The close area's click runs closeDialog inside the window's own views.
  EXPECT_TRUE(closer->performClick());
  EXPECT_FALSE(activity->openDialog);
  EXPECT_EQ(activity->windowKey, "");
  // The dialog is already gone from the activity, but the window must live until the click has
  // returned through its code.
  EXPECT_FALSE(weak.expired());
  advance(0);
  frame();
  advance(0);
  // The close view is still held here, so this also shows that its click listener does not keep
  // the window alive.
  EXPECT_TRUE(weak.expired());
}

TEST_F(ReferenceWindowTest, ADismissalAfterAReplacementLeavesTheNewWindowAlone) {
  room(1280, 720);
  window()->show("trade", "Trade");
  const auto old = activity->openDialog;
  window()->show("vip", "Friends");
  const auto newer = activity->openDialog;
  // A different key makes a new dialog and closes the old one, in contrast to showing the same key
  // twice.
  ASSERT_NE(old, newer);
  EXPECT_FALSE(old->isShowing());
  // The old dialog's dismissal arrives only on this turn, when the new window is already in place.
  // It must not clear the dialog and key that now belong to "vip".
  advance(0);
  EXPECT_EQ(activity->openDialog, newer);
  EXPECT_EQ(activity->windowKey, "vip");
  EXPECT_EQ(dismissed(), std::vector<std::string>{"trade"}) << "the old key, reported all the same";
  // Closing the current window does clear the dialog, and its key is reported after the earlier
  // one.
  activity->closeDialog();
  advance(0);
  EXPECT_FALSE(activity->openDialog);
  EXPECT_EQ(dismissed(), (std::vector<std::string>{"trade", "vip"}));
}

}  // namespace
}  // namespace orvek::test
