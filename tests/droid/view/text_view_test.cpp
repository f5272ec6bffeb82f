// Text views: display transformations, colours, measuring and layouts,
// automatic text sizes and the lifetime of a layout's paint.

#include "droid/view/text_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/exceptions.h"
#include "droid/view/fake_host.h"
#include "support/error_of.h"
#include "support/project_fonts.h"

namespace droid {
namespace {

using test::FakeHost;

using ::test::errorOf;

int spec(int size, int mode) { return MeasureSpec::makeMeasureSpec(size, mode); }

class TextViewTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::useProjectFonts(); }
  FakeHost host;
};

TEST_F(TextViewTest, DisplayTransformations) {
  auto view = std::make_shared<TextView>(nullptr);
  CharSequence text("a\r\nb");
  text.spans.push_back({Span(ForegroundColorSpan{1}), 1, 3, 0});
  view->setText(text);
  view->setSingleLine(true);
  CharSequence shown = t2::transformedText(view.get());
  EXPECT_EQ(shown.text, "a\xEF\xBB\xBF b");
  ASSERT_EQ(shown.spans.size(), 1u);
  EXPECT_EQ(shown.spans[0].start, 1);
  EXPECT_EQ(shown.spans[0].end, 3);

  // Password: one bullet per UTF-16 unit, no spans; width independent of letters.
  view->setInputType(0x81);
  view->setText("abc\xC3\xA9z");
  EXPECT_EQ(t2::transformedText(view.get()).text,
            "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  EXPECT_EQ(view->paint.getTypeface(), Typeface::MONOSPACE);
  view->measure(spec(0, MeasureSpec::UNSPECIFIED), spec(0, MeasureSpec::UNSPECIFIED));
  int width = view->getMeasuredWidth();
  view->setText("WWWWW");
  view->measure(spec(0, MeasureSpec::UNSPECIFIED), spec(0, MeasureSpec::UNSPECIFIED));
  EXPECT_EQ(view->getMeasuredWidth(), width);
  // Back to plain text: default face, no bullets.
  view->setInputType(1);
  EXPECT_EQ(view->paint.getTypeface(), Typeface::DEFAULT);
  EXPECT_EQ(t2::transformedText(view.get()).text, "WWWWW");
  // Multi-line text turns horizontal scrolling off and clears the line limit.
  view->setInputType(0x20001);
  EXPECT_FALSE(view->horizontallyScrolling);
  EXPECT_EQ(view->maxLines, 2147483647);

  // All caps: same UTF-16 length keeps spans, another length drops them.
  CharSequence sharp(
      "stra\xC3\x9F"
      "e");
  sharp.spans.push_back({Span(ForegroundColorSpan{1}), 0, 2, 0});
  view->setText(sharp);
  view->setAllCaps(true);
  EXPECT_EQ(t2::transformedText(view.get()).text, "STRASSE");
  EXPECT_TRUE(t2::transformedText(view.get()).spans.empty());
  CharSequence plain("ab");
  plain.spans.push_back({Span(ForegroundColorSpan{1}), 0, 1, 0});
  view->setText(plain);
  EXPECT_EQ(t2::transformedText(view.get()).spans.size(), 1u);
}

TEST_F(TextViewTest, ColoursAndErrors) {
  auto view = std::make_shared<TextView>(nullptr);
  EXPECT_EQ(errorOf([&] { view->setTextColor(std::shared_ptr<ColorStateList>()); }), "text color");
  ASSERT_NE(view->textColors, nullptr);
  view->setEnabled(true);
  view->setTextColor(0xFF123456);
  EXPECT_EQ(view->getCurrentTextColor(), static_cast<int>(0xFF123456));
  EXPECT_EQ(errorOf([&] { view->setLineHeight(-1); }), "lineHeight < 0");
  view->setText(static_cast<const char*>(nullptr));
  EXPECT_EQ(view->text.text, "");
}

TEST_F(TextViewTest, MeasuresTextHintAndLineLimits) {
  auto view = std::make_shared<TextView>(nullptr);
  EXPECT_EQ(view->getBaseline(), -1);
  view->setHint(CharSequence("a long hint text"));
  view->measure(spec(0, MeasureSpec::UNSPECIFIED), spec(0, MeasureSpec::UNSPECIFIED));
  int hintWidth = static_cast<int>(
      std::ceil(Layout::getDesiredWidth(CharSequence("a long hint text"), view->paint)));
  EXPECT_EQ(view->getMeasuredWidth(), hintWidth);
  int oneLine = view->getMeasuredHeight();
  EXPECT_GT(oneLine, 0);
  EXPECT_GT(view->getBaseline(), 0);

  view->setMinLines(3);
  view->measure(spec(0, MeasureSpec::UNSPECIFIED), spec(0, MeasureSpec::UNSPECIFIED));
  EXPECT_EQ(view->getMeasuredHeight(), oneLine + 2 * view->getLineHeight());
  view->measure(spec(0, MeasureSpec::UNSPECIFIED), spec(30, MeasureSpec::AT_MOST));
  EXPECT_EQ(view->getMeasuredHeight(), 30);

  // The same plain text while a layout exists requests nothing.
  view->setText("abc");
  view->measure(spec(100, MeasureSpec::EXACTLY), spec(0, MeasureSpec::UNSPECIFIED));
  view->View::layout(0, 0, 100, view->getMeasuredHeight());
  ASSERT_NE(view->layout, nullptr);
  auto before = view->layout;
  view->setText("abc");
  EXPECT_EQ(view->layout, before);
  EXPECT_FALSE(view->isLayoutRequested());
}

// A text measured again after one of the things its width depends on
// changed is as wide as a fresh view with that change: the remembered width
// is not taken for the old one.
TEST_F(TextViewTest, MeasuredWidthFollowsEveryInputOfTheText) {
  const std::function<void(TextView&)> cases[] = {
      [](TextView& v) { v.setTextSize(0, 21.5f); },
      [](TextView& v) { v.setLetterSpacing(0.1f); },
      [](TextView& v) { v.paint.setTextScaleX(1.5f); },
      [](TextView& v) { v.setTypeface(Typeface::DEFAULT_BOLD); },
      [](TextView& v) { v.setText("Hellm wide"); },
      [](TextView& v) { v.setText("Hello wide!"); },
  };
  auto base = [] {
    auto view = std::make_shared<TextView>(nullptr);
    view->setTextSize(0, 20.0f);
    view->setText("Hello wide");
    return view;
  };
  auto measured = [](TextView& view) {
    view.requestLayout();
    view.measure(spec(0, MeasureSpec::UNSPECIFIED), spec(0, MeasureSpec::UNSPECIFIED));
    return view.getMeasuredWidth();
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    auto view = base();
    const int before = measured(*view);
    cases[i](*view);
    auto fresh = base();
    cases[i](*fresh);
    const int wanted = measured(*fresh);
    EXPECT_NE(wanted, before);
    EXPECT_EQ(measured(*view), wanted);
    EXPECT_EQ(measured(*view), wanted);
  }
}

TEST_F(TextViewTest, AutoSizeCandidatesAndErrors) {
  auto view = std::make_shared<TextView>(nullptr);
  view->setAutoSizeTextTypeUniformWithConfiguration(10, 20, 3, 0);
  EXPECT_EQ(view->autoSizeTextSizes, (std::vector<float>{10, 13, 16, 19}));
  EXPECT_EQ(errorOf([&] { view->setAutoSizeTextTypeUniformWithConfiguration(10, 10, 1, 0); }),
            "Maximum auto-size text size (10.000000px) is less or equal to minimum auto-size "
            "text size (10.000000px)");
  EXPECT_EQ(errorOf([&] { view->setAutoSizeTextTypeUniformWithConfiguration(0, 10, 1, 0); }),
            "Minimum auto-size text size (0.000000px) is less or equal to (0px)");
  EXPECT_EQ(errorOf([&] { view->setAutoSizeTextTypeUniformWithConfiguration(1, 10, 0, 0); }),
            "The auto-size step granularity (0.000000px) is less or equal to (0px)");
  EXPECT_EQ(errorOf([&] { view->setAutoSizeTextTypeWithDefaults(2); }),
            "Unknown auto-size text type: 2");
  // The failed calls stored nothing.
  EXPECT_EQ(view->autoSizeTextSizes, (std::vector<float>{10, 13, 16, 19}));
  view->setAutoSizeTextTypeUniformWithPresetSizes({12, 8, 8}, 0);
  EXPECT_EQ(view->autoSizeTextSizes, (std::vector<float>{8, 12}));
  EXPECT_EQ(view->autoSizeStepGranularity, -1);
}

TEST_F(TextViewTest, AutoSizeChoosesTheLargestFittingSize) {
  auto view = std::make_shared<TextView>(nullptr);
  view->setText("Fit me");
  view->setAutoSizeTextTypeUniformWithConfiguration(8, 200, 1, 0);
  view->measure(spec(300, MeasureSpec::EXACTLY), spec(40, MeasureSpec::EXACTLY));
  view->View::layout(0, 0, 300, 40);
  float chosen = view->effectiveTextSize();
  EXPECT_GT(chosen, 8);
  EXPECT_LT(chosen, 40);
  ASSERT_NE(view->layout, nullptr);
  EXPECT_LE(view->layout->getHeight(), 40);
  EXPECT_EQ(view->layout->getLineCount(), 1);
  // One size up does not fit in one 40 px box.
  TextPaint bigger(view->paint);
  bigger.setTextSize(chosen + 1);
  auto trial = StaticLayout::Builder::obtain(view->text, 0, 6, bigger, 300).build();
  EXPECT_GT(trial->getHeight(), 40);

  view->setTextSize(0, 12);
  EXPECT_EQ(view->effectiveTextSize(), chosen);
  view->setAutoSizeTextTypeWithDefaults(0);
  view->setTextSize(0, 12);
  EXPECT_EQ(view->effectiveTextSize(), 12);
}

TEST_F(TextViewTest, LayoutKeepsItsPaintAfterTheViewIsGone) {
  std::shared_ptr<StaticLayout> kept;
  {
    auto view = std::make_shared<TextView>(nullptr);
    view->setText("still drawable");
    view->measure(spec(200, MeasureSpec::EXACTLY), spec(0, MeasureSpec::UNSPECIFIED));
    kept = view->layout;
  }
  ASSERT_NE(kept, nullptr);
  auto bitmap = Bitmap::createBitmap(200, 40, Bitmap::ARGB_8888);
  Canvas canvas(bitmap);
  kept->draw(canvas);  // would read a freed paint without shared ownership
  EXPECT_GT(kept->getLineCount(), 0);
}

}  // namespace
}  // namespace droid
