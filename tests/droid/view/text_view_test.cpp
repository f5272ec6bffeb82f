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
#include "support/allocation_count.h"
#include "support/error_of.h"
#include "support/project_fonts.h"

namespace droid {
namespace {

using test::FakeHost;

using ::test::errorOf;

int spec(int size, int mode) { return MeasureSpec::makeMeasureSpec(size, mode); }

class TextViewTest : public ::testing::Test {
 protected:
  // The fonts are chosen before a test builds its view, because the results depend on measured
  // text.
  void SetUp() override { testing_support::useProjectFonts(); }
  FakeHost host;
};

TEST_F(TextViewTest, DisplayTransformations) {
  auto view = std::make_shared<TextView>(nullptr);
  CharSequence text("a\r\nb");
  // In single-line mode the carriage return becomes U+FEFF and the line feed a space. Each is one
  // UTF-16 unit for one, so the span from 1 to 3 still covers the same two characters.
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
  // Six bytes but five UTF-16 units, as the accented letter takes two bytes, so five bullets are
  // expected.
  view->setText("abc\xC3\xA9z");
  EXPECT_EQ(t2::transformedText(view.get()).text,
            "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  EXPECT_EQ(view->paint.getTypeface(), Typeface::MONOSPACE);
  view->measure(spec(0, MeasureSpec::UNSPECIFIED), spec(0, MeasureSpec::UNSPECIFIED));
  int width = view->getMeasuredWidth();
  // Also five units, so the same five bullets. A different width would mean that the letters
  // themselves were measured.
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
  // The word has six units and its upper case form seven, since the sharp s becomes "SS"; offsets
  // into the old text would no longer fit. The literal is split in two because the "e" would
  // otherwise be read as part of the hex escape.
  sharp.spans.push_back({Span(ForegroundColorSpan{1}), 0, 2, 0});
  view->setText(sharp);
  view->setAllCaps(true);
  EXPECT_EQ(t2::transformedText(view.get()).text, "STRASSE");
  EXPECT_TRUE(t2::transformedText(view.get()).spans.empty());
  // "ab" becomes "AB", still two units, so the span is kept.
  CharSequence plain("ab");
  plain.spans.push_back({Span(ForegroundColorSpan{1}), 0, 1, 0});
  view->setText(plain);
  EXPECT_EQ(t2::transformedText(view.get()).spans.size(), 1u);
}

TEST_F(TextViewTest, ColoursAndErrors) {
  auto view = std::make_shared<TextView>(nullptr);
  // A null colour list is refused with an exception, and the view keeps the colours it had.
  EXPECT_EQ(errorOf([&] { view->setTextColor(std::shared_ptr<ColorStateList>()); }), "text color");
  ASSERT_NE(view->textColors, nullptr);
  view->setEnabled(true);
  view->setTextColor(0xFF123456);
  EXPECT_EQ(view->getCurrentTextColor(), static_cast<int>(0xFF123456));
  EXPECT_EQ(errorOf([&] { view->setLineHeight(-1); }), "lineHeight < 0");
  // The cast picks the C string overload; a null pointer there counts as empty text.
  view->setText(static_cast<const char*>(nullptr));
  EXPECT_EQ(view->text.text, "");
}

TEST_F(TextViewTest, MeasuresTextHintAndLineLimits) {
  auto view = std::make_shared<TextView>(nullptr);
  // There is no layout yet, and so no baseline.
  EXPECT_EQ(view->getBaseline(), -1);
  view->setHint(CharSequence("a long hint text"));
  view->measure(spec(0, MeasureSpec::UNSPECIFIED), spec(0, MeasureSpec::UNSPECIFIED));
  // The text is empty, so the hint sets the width. It is rounded up to whole pixels, as rounding
  // down would leave too little room for it.
  int hintWidth = static_cast<int>(
      std::ceil(Layout::getDesiredWidth(CharSequence("a long hint text"), view->paint)));
  EXPECT_EQ(view->getMeasuredWidth(), hintWidth);
  int oneLine = view->getMeasuredHeight();
  EXPECT_GT(oneLine, 0);
  EXPECT_GT(view->getBaseline(), 0);

  view->setMinLines(3);
  view->measure(spec(0, MeasureSpec::UNSPECIFIED), spec(0, MeasureSpec::UNSPECIFIED));
  // The height measured before already holds one line, so a minimum of three adds two line
  // heights.
  EXPECT_EQ(view->getMeasuredHeight(), oneLine + 2 * view->getLineHeight());
  view->measure(spec(0, MeasureSpec::UNSPECIFIED), spec(30, MeasureSpec::AT_MOST));
  EXPECT_EQ(view->getMeasuredHeight(), 30);

  // The same plain text while a layout exists requests nothing.
  view->setText("abc");
  view->measure(spec(100, MeasureSpec::EXACTLY), spec(0, MeasureSpec::UNSPECIFIED));
  // The call is qualified because the view's own layout field hides the inherited method of that
  // name.
  view->View::layout(0, 0, 100, view->getMeasuredHeight());
  ASSERT_NE(view->layout, nullptr);
  // A shared copy keeps the old layout alive, so a new one cannot land at the same address and
  // pass for it.
  auto before = view->layout;
  view->setText("abc");
  EXPECT_EQ(view->layout, before);
  EXPECT_FALSE(view->isLayoutRequested());
}

// A text measured again after one of the things its width depends on
// changed is as wide as a fresh view with that change: the remembered width
// is not taken for the old one.
TEST_F(TextViewTest, MeasuredWidthFollowsEveryInputOfTheText) {
  // Each case changes one input. "Hellm wide" has the same length as the base text, so a
  // comparison of lengths alone would miss it; "Hello wide!" differs in length too.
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
    // The specs are the same every time, and one case changes the paint directly, past the view.
    // The request makes sure that the measuring really runs again.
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
    // Guards the test itself: a case that left the width alone would prove nothing.
    EXPECT_NE(wanted, before);
    EXPECT_EQ(measured(*view), wanted);
    // Measured a second time with nothing changed, so a remembered width has to give the same
    // answer.
    EXPECT_EQ(measured(*view), wanted);
  }
}

TEST_F(TextViewTest, AutoSizeCandidatesAndErrors) {
  auto view = std::make_shared<TextView>(nullptr);
  // From 10 in steps of 3 come 10, 13, 16 and 19. The next would be 22, past the maximum of 20,
  // and the maximum itself is not added.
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
  // Preset sizes are sorted and duplicates dropped, so 12, 8, 8 becomes 8, 12. There is no step
  // between presets, which the -1 below marks.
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
  // The candidates are one pixel apart, so this is the next size the view could have taken. It is
  // laid out at the same width of 300, over all 6 characters.
  bigger.setTextSize(chosen + 1);
  auto trial = StaticLayout::Builder::obtain(view->text, 0, 6, bigger, 300).build();
  EXPECT_GT(trial->getHeight(), 40);

  // While automatic sizing is on, a size set by hand does not change the effective one. Type 0
  // turns it off, and then 12 applies.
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
    // Measuring alone has already made the layout. The view dies at the end of this block, leaving
    // this reference as the one the test draws with.
    kept = view->layout;
  }
  ASSERT_NE(kept, nullptr);
  auto bitmap = Bitmap::createBitmap(200, 40, Bitmap::ARGB_8888);
  Canvas canvas(bitmap);
  kept->draw(canvas);  // would read a freed paint without shared ownership
  EXPECT_GT(kept->getLineCount(), 0);
}

// A fixed-size view with automatic text sizes, as the HUD's pills are.
std::shared_ptr<TextView> fittedView(bool singleLine) {
  auto view = std::make_shared<TextView>(nullptr);
  // Both sizes are fixed, which lets a later setText lay the text out again without a new measure;
  // the tests below rely on that.
  view->setLayoutParams(std::make_shared<LayoutParams>(120, 40));
  if (singleLine) {
    view->setSingleLine(true);
    view->setEllipsize(TextUtils::END);
  }
  view->setGravity(17);
  view->setAutoSizeTextTypeUniformWithConfiguration(6, 30, 1, 0);
  return view;
}

void layOut(TextView& view) {
  // The specs repeat the 120 by 40 of the layout parameters, so the measured size agrees with the
  // fixed one.
  view.measure(spec(120, MeasureSpec::EXACTLY), spec(40, MeasureSpec::EXACTLY));
  view.View::layout(0, 0, 120, 40);
}

// Compares the font size, the box, the advances and then each line. A failed ASSERT leaves only
// this helper, so the caller goes on to its next text. Line counts must match before the loop,
// which asks both layouts for the same line numbers.
void expectSameText(TextView& kept, TextView& fresh, const std::string& name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(kept.effectiveTextSize(), fresh.effectiveTextSize());
  ASSERT_NE(kept.layout, nullptr);
  ASSERT_NE(fresh.layout, nullptr);
  const StaticLayout &a = *kept.layout, &b = *fresh.layout;
  EXPECT_EQ(a.getWidth(), b.getWidth());
  EXPECT_EQ(a.getHeight(), b.getHeight());
  EXPECT_EQ(a.impl().advances, b.impl().advances);
  ASSERT_EQ(a.getLineCount(), b.getLineCount());
  for (int i = 0; i < a.getLineCount(); i++) {
    EXPECT_EQ(a.getLineStart(i), b.getLineStart(i)) << i;
    EXPECT_EQ(a.getLineEnd(i), b.getLineEnd(i)) << i;
    EXPECT_EQ(a.getLineTop(i), b.getLineTop(i)) << i;
    EXPECT_EQ(a.getEllipsisStart(i), b.getEllipsisStart(i)) << i;
    EXPECT_EQ(a.getEllipsisCount(i), b.getEllipsisCount(i)) << i;
    EXPECT_EQ(a.getLineLeft(i), b.getLineLeft(i)) << i;
    EXPECT_EQ(a.getLineWidth(i), b.getLineWidth(i)) << i;
  }
}

TEST_F(TextViewTest, TextSetAgainLaysOutAndFitsAsAFreshView) {
  SpannableStringBuilder styled("normal grande normal");
  // Characters 7 up to 13 are the word "grande", drawn 1.8 times as large, so sizes are mixed
  // within one text.
  styled.setSpan(RelativeSizeSpan{1.8f}, 7, 13, 0);
  std::string longText;
  while (longText.size() < 6000) longText += "texto muito longo ";
  const std::vector<std::pair<std::string, CharSequence>> texts = {
      {"figure", CharSequence("60 FPS")},
      {"wrapping", CharSequence("um texto que quebra em várias linhas estreitas")},
      {"spans", styled},
      {"right to left", CharSequence("שלום עולם مرحبا")},
      {"empty", CharSequence("")},
      {"very long", CharSequence(longText)},
      {"figure again", CharSequence("61 FPS")},
  };
  for (bool single : {false, true}) {
    SCOPED_TRACE(single ? "single line, ellipsized" : "wrapping");
    auto kept = fittedView(single);
    // Gives the kept view its first layout. It is never measured again after this, so each later
    // result must come from setText itself.
    kept->setText("x");
    layOut(*kept);
    for (int pass = 0; pass < 2; pass++) {
      for (size_t k = 0; k < texts.size(); k++) {
        // The second pass runs backwards, so the texts get different predecessors: "spans" follows
        // "wrapping" first and "right to left" later. Anything left over from the previous text
        // would show as a difference from the fresh view.
        const auto& [name, text] = texts[pass == 0 ? k : texts.size() - 1 - k];
        kept->setText(text);
        auto fresh = fittedView(single);
        fresh->setText(text);
        layOut(*fresh);
        expectSameText(*kept, *fresh, name);
      }
    }
  }
}

TEST_F(TextViewTest, AFigureChangingInAFixedViewAllocatesNothing) {
  auto view = fittedView(true);
  view->setText("59 FPS");
  layOut(*view);
  // Goes through both texts before counting, so that buffers and remembered values which are made
  // once already exist.
  for (const char* warm : {"60 FPS", "59 FPS", "60 FPS"}) view->setText(std::string(warm));
  // Deliberately a raw pointer: another shared owner would make the view build a new layout
  // instead of reusing this one, as the end of the test shows.
  const StaticLayout* layout = view->layout.get();
  auto change = [&] {
    view->setText(std::string("59 FPS"));
    view->setText(std::string("60 FPS"));
  };
  // Where allocations cannot be counted the changes still run, so the checks below find the same
  // final text, "60 FPS".
  if (::test::AllocationCount::available()) {
    EXPECT_EQ(::test::AllocationCount::of(change), 0);
  } else {
    change();
  }
  EXPECT_EQ(view->layout.get(), layout);  // laid out again in place
  // A layout someone else holds is left as it was: the next one is new.
  std::shared_ptr<StaticLayout> held = view->layout;
  view->setText(std::string("59 FPS"));
  EXPECT_NE(view->layout, held);
  // The held layout still has the old text, so its owner can go on using it while the view moves
  // on to the new one.
  EXPECT_EQ(held->impl().text.text, "60 FPS");
  auto fresh = fittedView(true);
  fresh->setText("59 FPS");
  layOut(*fresh);
  expectSameText(*view, *fresh, "after the changes");
}

}  // namespace
}  // namespace droid
