// The window helpers on the real game activity: text fitting, the page
// group, boxes, rows and the window font.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/support/content_store.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {
namespace {

using droid::MeasureSpec;
using droid::test::Probe;
using Windows = NativeGameplayWindows;

int exactly(int size) { return MeasureSpec::makeMeasureSpec(size, MeasureSpec::EXACTLY); }
// With no limit on the height, a child may ask for the height it wants, which is what the scaling
// tests need.
int unspecified() { return MeasureSpec::makeMeasureSpec(0, MeasureSpec::UNSPECIFIED); }

class WindowHelpersTest : public test::ActivityTest {
 protected:
  // Several tests change the scale, so it is put back before the base class takes the activity
  // down.
  void TearDown() override {
    activity->hudScale = 1.0f;
    ActivityTest::TearDown();
  }
};

// The lower limit is half the size, rounded, and at least 1; the upper is the size itself, but at
// least one more than the lower. So 3 gives 1.5, rounded to 2, and 3, while 0 gives 1 and 2. The
// gap matters because Android's auto-sizing rejects a maximum that is not above the minimum.
TEST_F(WindowHelpersTest, FitShrinksTextToHalfItsSizeAndNeverBelowOneAndTwoPixels) {
  struct Case {
    float size;
    int lines;
    float min, max;
  };
  for (const Case& c :
       {Case{1, 1, 1, 2}, Case{3, 2, 2, 3}, Case{30, 3, 15, 30}, Case{0, 1, 1, 2}}) {
    droid::TextView view(activity.get());
    // Unit 0 is raw pixels, so the display density does not enter into the expected limits.
    view.setTextSize(0, c.size);
    Windows::fit(&view, c.lines);
    EXPECT_EQ(view.maxLines, c.lines) << c.size;
    EXPECT_EQ(view.autoSizeTextType, 1) << c.size;
    EXPECT_FLOAT_EQ(view.autoSizeMinTextSize, c.min) << c.size;
    EXPECT_FLOAT_EQ(view.autoSizeMaxTextSize, c.max) << c.size;
    EXPECT_FLOAT_EQ(view.autoSizeStepGranularity, 1) << c.size;
  }
  // A caption of one word keeps to one line, where two lines would break it.
  for (const auto& [text, lines] : {std::pair<std::string, int>{"Pronto", 1}, {"Em breve", 2}}) {
    droid::TextView view(activity.get());
    view.setText(text);
    // The text has to be set before fit, which looks at it to choose the number of lines. In the
    // cases above the text is empty and the count asked for is kept.
    Windows::fit(&view, 2);
    EXPECT_EQ(view.maxLines, lines) << text;
  }
}

// The scale is the frame's height over the content's, but never more than 1. Content of 400 in a
// frame of 200 gives 0.5, and the content is laid out 300 / 0.5 = 600 wide so that it fills the
// width again once shrunk. Empty content keeps a scale of 1, so a height of 0 is never divided by.
TEST_F(WindowHelpersTest, PagesShrinkContentToTheFrameFromItsTopLeft) {
  struct Case {
    int content, frame;
    float scale;
    int contentWidth;
  };
  // Twice the frame's height: laid out twice as wide, drawn at half size.
  for (const Case& c : {Case{400, 200, 0.5f, 600}, Case{200, 200, 1.0f, 300},
                        Case{100, 200, 1.0f, 300}, Case{0, 50, 1.0f, 300}}) {
    auto content = std::make_shared<Probe>(10, c.content);
    auto frame = std::make_shared<Probe>(10, c.frame);
    Windows::Pages pages(activity.get(), content, frame);
    EXPECT_FALSE(pages.getClipChildren());
    // Children are drawn in order, so the frame has to come second to lie over the content.
    ASSERT_EQ(pages.getChildAt(0), content.get());
    ASSERT_EQ(pages.getChildAt(1), frame.get());
    pages.measure(exactly(300), unspecified());
    pages.layout(0, 0, 300, pages.getMeasuredHeight());
    EXPECT_EQ(pages.getMeasuredWidth(), 300);
    EXPECT_EQ(pages.getMeasuredHeight(), c.frame);
    EXPECT_FLOAT_EQ(pages.scale, c.scale) << c.content;
    EXPECT_EQ(content->getWidth(), c.contentWidth) << c.content;
    EXPECT_EQ(content->getHeight(), c.content);
    EXPECT_FLOAT_EQ(content->getScaleX(), c.scale);
    EXPECT_FLOAT_EQ(content->getScaleY(), c.scale);
    // A view scales about its centre by default. With the pivot at the top left, the 600 wide
    // content drawn at half size covers exactly 0 to 300.
    EXPECT_FLOAT_EQ(content->getPivotX(), 0.0f);
    EXPECT_FLOAT_EQ(content->getPivotY(), 0.0f);
    EXPECT_EQ(frame->getWidth(), 300);
  }
}

TEST_F(WindowHelpersTest, WindowFitStretchesOnlyWhenAskedAndShrinksAboutTheTopCentre) {
  auto content = std::make_shared<Probe>(10, 100);
  // The window has 300 pixels of height and is asked to stretch, so content that wants 100 is
  // measured at 300 and needs no scaling.
  Windows::WindowFit fitted(activity.get(), content, 300, true);
  fitted.measure(exactly(400), unspecified());
  EXPECT_EQ(fitted.getMeasuredHeight(), 300);
  EXPECT_EQ(content->getMeasuredHeight(), 300);
  EXPECT_FLOAT_EQ(fitted.scale, 1.0f);

  // The same window is measured again with content three times too tall. Unlike the page group, it
  // leaves the layout width at 400 and shrinks about x = 400 / 2 = 200, so the narrower picture
  // stays centred.
  content->wantH = 900;
  fitted.measure(exactly(400), unspecified());
  fitted.layout(0, 0, 400, fitted.getMeasuredHeight());
  EXPECT_FLOAT_EQ(fitted.scale, 300.0f / 900.0f);
  EXPECT_EQ(fitted.getMeasuredHeight(), 300);
  EXPECT_EQ(content->getWidth(), 400);
  EXPECT_EQ(content->getHeight(), 900);
  EXPECT_FLOAT_EQ(content->getPivotX(), 200.0f);
}

TEST_F(WindowHelpersTest, BoxesHaveABorderOfAtLeastOnePixelOnlyWithAStrokeColour) {
  activity->hudScale = 0.4f;  // hu(1) rounds to 0
  // A stroke colour of 0 is what means "no border". The radius follows the scale: 10 * 0.4 = 4.
  auto plain = Windows::box(activity.get(), static_cast<int>(0xFF102030), 0, 10);
  EXPECT_EQ(plain->strokeWidth, 0);
  EXPECT_FLOAT_EQ(plain->cornerRadius, 4.0f);
  auto edged =
      Windows::box(activity.get(), static_cast<int>(0xFF102030), static_cast<int>(0xFF000000), 10);
  // One unit at this scale would round to 0 and the border would vanish, so the width is held at
  // 1.
  EXPECT_EQ(edged->strokeWidth, 1);
  EXPECT_EQ(static_cast<uint32_t>(edged->strokeColor), 0xFF000000u);
  activity->hudScale = 3.0f;
  // A half-transparent stroke colour still counts as a stroke, and a fill of 0 does not prevent
  // it. From here the width grows with the scale, 1 * 3 = 3.
  EXPECT_EQ(Windows::box(activity.get(), 0, 0x7F000000, 2)->strokeWidth, 3);
}

// Margins and gaps are given in design units and scaled by 2 here: a margin of 5 becomes 10 pixels
// and a gap of 4 becomes 8.
TEST_F(WindowHelpersTest, RowsAreFullWidthWithTheMarginAboveAndGapsOnePixelWide) {
  activity->hudScale = 2.0f;
  droid::LinearLayout column(activity.get());
  auto view = std::make_shared<droid::View>(activity.get());
  Windows::full(activity.get(), &column, view, 5);
  // The parameters are created by the helper. The cast checks that they are the linear layout's
  // own kind, which carries the weight and margins read below.
  auto* params = dynamic_cast<droid::LinearLayout::LayoutParams*>(view->getLayoutParams().get());
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->width, droid::LayoutParams::MATCH_PARENT);
  EXPECT_EQ(params->height, droid::LayoutParams::WRAP_CONTENT);
  EXPECT_EQ(params->topMargin, 10);
  EXPECT_EQ(params->bottomMargin, 0);
  EXPECT_EQ(params->leftMargin, 0);
  EXPECT_FLOAT_EQ(params->weight, 0.0f);

  Windows::gap(activity.get(), &column, 4);
  ASSERT_EQ(column.getChildCount(), 2);
  // A gap is a child view of its own, so it counts in the column and shifts the index of rows
  // added after it.
  const auto& gap = column.getChildAt(1)->getLayoutParams();
  EXPECT_EQ(gap->width, 1);
  EXPECT_EQ(gap->height, 8);
}

// Pages are counted from 0 but shown from 1, with a dot between thousands: page 1234 reads as
// 1.235. An arrow is enabled when its target lies within 0 to pages - 1, so with no pages at all
// both are off.
TEST_F(WindowHelpersTest, PagerArrowsLeadOnlyToPagesThatExist) {
  struct Case {
    int page, pages;
    bool previous, next;
    const char* label;
  };
  for (const Case& c :
       {Case{0, 1, false, false, "Página 1 de 1"}, Case{2, 3, true, false, "Página 3 de 3"},
        Case{1, 3, true, true, "Página 2 de 3"}, Case{0, 0, false, false, "Página 1 de 0"},
        Case{1234, 2000, true, true, "Página 1.235 de 2.000"}}) {
    // The callback holds this list by reference, so it is declared before the row and outlives it.
    std::vector<int> asked;
    auto row = Windows::pager(
        activity.get(), c.page, c.pages, [&](int page) { asked.push_back(page); }, "rank");
    ASSERT_EQ(row->getChildCount(), 3);
    // Gravity 17 is centre in both directions.
    EXPECT_EQ(row->getGravity(), 17);
    droid::View* previous = row->getChildAt(0);
    auto* label = dynamic_cast<droid::TextView*>(row->getChildAt(1));
    droid::View* next = row->getChildAt(2);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(previous->isEnabled(), c.previous) << c.page << "/" << c.pages;
    EXPECT_EQ(next->isEnabled(), c.next) << c.page << "/" << c.pages;
    EXPECT_EQ(label->text.text, c.label);
    EXPECT_EQ(label->maxLines, 1);
    EXPECT_FLOAT_EQ(label->autoSizeMaxTextSize, 15.0f);
    // The smallest size follows the rule of fit: half of 15 is 7.5, rounded to 8.
    EXPECT_FLOAT_EQ(label->autoSizeMinTextSize, 8.0f);
    EXPECT_EQ(std::get<std::string>(previous->getTag()), "rank.previous");
    EXPECT_EQ(std::get<std::string>(next->getTag()), "rank.next");
    EXPECT_EQ(previous->contentDescription, "Página anterior");
    EXPECT_EQ(next->contentDescription, "Próxima página");
    EXPECT_EQ(previous->getLayoutParams()->width, 64);
    EXPECT_EQ(next->getLayoutParams()->height, 46);
    auto* weighted =
        dynamic_cast<droid::LinearLayout::LayoutParams*>(label->getLayoutParams().get());
    // No width of its own and a weight of 1 make the label take all the room the two arrows leave,
    // which keeps the arrows at the row's ends.
    EXPECT_EQ(weighted->width, 0);
    EXPECT_FLOAT_EQ(weighted->weight, 1.0f);
    // The arrows point their own way.
    auto* left = dynamic_cast<CartoonSkin::Chevron*>(previous->getForeground().get());
    auto* right = dynamic_cast<CartoonSkin::Chevron*>(next->getForeground().get());
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_FALSE(left->right);
    EXPECT_TRUE(right->right);
    // callOnClick runs the listener even on a disabled view, so the callback gets -1 on the first
    // page. Being disabled is what keeps a real tap from asking for such a page; the callback
    // itself is handed the number unchecked.
    previous->callOnClick();
    next->callOnClick();
    EXPECT_EQ(asked, (std::vector<int>{c.page - 1, c.page + 1}));
  }
}

TEST_F(WindowHelpersTest, SelectedButtonsAreGoldAndSayTheyAreSelected) {
  // A second skin on the same activity supplies the expected colours, so the test follows the
  // palette instead of repeating its values.
  const CartoonSkin skin(activity.get());
  int clicks = 0;
  for (bool selected : {true, false}) {
    auto button =
        Windows::button(activity.get(), "Loja", selected, droid::Runnable([&] { ++clicks; }));
    EXPECT_EQ(button->isSelected(), selected);
    auto* face = dynamic_cast<CartoonSkin::Chunky*>(button->getBackground().get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->colors,
              skin.colors(selected ? CartoonSkin::Kind::Gold : CartoonSkin::Kind::Base));
    EXPECT_EQ(button->text.text, "Loja");
    // A selected button still reacts to clicks, so the count reaches 2 over both rounds.
    button->callOnClick();
  }
  EXPECT_EQ(clicks, 2);
  auto label = Windows::text(activity.get(), "Nível", 20, static_cast<int>(0xFF112233), 700);
  EXPECT_EQ(label->text.text, "Nível");
  EXPECT_FLOAT_EQ(label->effectiveTextSize(), 20.0f);
}

// Asking again for the same weight must return the same object, while another weight must not be
// answered with it.
TEST_F(WindowHelpersTest, OneWindowTypefacePerWeight) {
  const auto regular = Windows::font(activity.get(), 400);
  ASSERT_NE(regular, nullptr);
  EXPECT_EQ(Windows::font(activity.get(), 400), regular);
  const auto black = Windows::font(activity.get(), 900);
  ASSERT_NE(black, nullptr);
  EXPECT_NE(black, regular);
}

// The swell is applied at once, before any frame. The scale then holds for a while, is on its way
// back at 350 ms and has settled at 650 ms; the middle check accepts a range, so the exact curve
// may change.
TEST_F(WindowHelpersTest, PulseSwellsAndSettlesBack) {
  auto view = std::make_shared<Probe>(40, 40);
  // The view is placed in the activity's window so that the frames run below reach it and its
  // animation.
  activity->setContentView(view);
  Windows::pulse(view.get());
  EXPECT_FLOAT_EQ(view->getScaleX(), 1.12f);
  EXPECT_FLOAT_EQ(view->getScaleY(), 1.12f);
  frame();
  advance(50);
  frame();
  EXPECT_FLOAT_EQ(view->getScaleX(), 1.12f);
  advance(300);
  frame();
  EXPECT_LT(view->getScaleX(), 1.12f);
  EXPECT_GT(view->getScaleX(), 1.0f);
  advance(300);
  frame();
  EXPECT_FLOAT_EQ(view->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(view->getScaleY(), 1.0f);
}

// The icon view over the activity's icons and the update store's pictures.
class WindowIconTest : public test::ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    auto bitmap = droid::Bitmap::createBitmap(6, 4, droid::Bitmap::ARGB_8888);
    bitmap->eraseColor(static_cast<int>(0xFF3366CCu));
    std::vector<uint8_t> png;
    // An ASSERT macro returns without a value, so it can be used here because configure returns
    // void.
    ASSERT_TRUE(bitmap->compressToBytes(droid::Bitmap::PNG, 100, png));
    store.put("/game-assets/items/gem.png", png);
    // The file is in the store but its bytes are no picture, so it fails at decoding and not at
    // the lookup.
    store.put("/game-assets/items/broken.png", {0, 1, 2});
    setup.updater = store.install();
  }
  test::ContentStore store;
};

TEST_F(WindowIconTest, IconsFitTheirViewAndAreScaledWithoutSmoothing) {
  const auto item = Json::obj("id", "gem", "icon", "/game-assets/items/gem.png");
  const auto view = Windows::icon(activity.get(), item);
  EXPECT_EQ(view->scaleType, droid::ImageView::FIT_CENTER);
  const auto drawable = std::dynamic_pointer_cast<droid::BitmapDrawable>(view->getDrawable());
  ASSERT_NE(drawable, nullptr);
  // Gravity 0x77 fills both directions: the bitmap covers the drawable's bounds, and the view's
  // scale type keeps its proportions.
  EXPECT_EQ(drawable->getGravity(), 0x77);
  // Without filtering, enlarged pixels keep their hard edges.
  EXPECT_FALSE(drawable->getPaint().isFilterBitmap());
  // The view shows the very bitmap the activity holds for this item, not a copy.
  EXPECT_EQ(drawable->getBitmap(), activity->icon(item));
}

// Both failures show the player the same translated message; the type of the cause is what tells
// them apart.
TEST_F(WindowIconTest, AnIconThatCannotBeHadIsAnArtErrorWithItsCause) {
  // The helper checks the outer message itself and returns the cause, so each caller has just the
  // type left to check.
  const auto cause = [&](const char* path) -> std::exception_ptr {
    try {
      Windows::icon(activity.get(), Json::obj("id", "x", "icon", path));
    } catch (const droid::IllegalStateException& e) {
      EXPECT_EQ(std::string(e.what()), activity->t("hud.art_error")) << path;
      return e.getCause();
    }
    ADD_FAILURE() << "no failure for " << path;
    // This lambda must return a value, so it records the failure without leaving. The result is a
    // real exception because rethrow_exception may not be given a null pointer, and its type
    // matches neither expected one.
    return std::make_exception_ptr(std::logic_error("no failure"));
  };
  // An undecodable picture, and a path the content does not list.
  EXPECT_THROW(std::rethrow_exception(cause("/game-assets/items/broken.png")), droid::IOException);
  EXPECT_THROW(std::rethrow_exception(cause("/game-assets/items/absent.png")),
               droid::JSONException);
}

}  // namespace
}  // namespace orvek
