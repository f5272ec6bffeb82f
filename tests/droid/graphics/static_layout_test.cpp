/*
 * Builds text layouts through StaticLayout::Builder and checks their line breaks, heights,
 * ellipses, hit testing, errors and drawn pixels. The fixture installs the project fonts before
 * each test and owns the paint that both the builders and the measuring helper use, so expected
 * widths follow the font instead of being fixed numbers. A test that changes the paint must do so
 * before it measures or builds. The later tests build repeatedly into one kept layout and compare
 * its internal record with that of a freshly built one, then check what storage the kept one holds
 * on to and whether rebuilding allocates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/text.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/exceptions.h"
#include "support/allocation_count.h"
#include "support/project_fonts.h"

namespace droid {
namespace {

class StaticLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::useProjectFonts(); }
  // Covers the whole text with the builder's defaults, which include the font padding. Offsets
  // count UTF-16 units, so an emoji outside the basic plane takes two.
  std::shared_ptr<StaticLayout> layout(const CharSequence& text, int width) {
    return StaticLayout::Builder::obtain(text, 0, text.length(), paint, width).build();
  }
  // Adds up the advances of the units of the string, trailing spaces included. Tests cast the sum
  // to int for a layout width, which rounds down; where the string itself has to fit, they add 1.
  float w(const std::string& s) {
    std::vector<float> a;
    paint.getTextWidths(s, a);
    float sum = 0;
    for (float v : a) sum += v;
    return sum;
  }
  TextPaint paint;
};

TEST_F(StaticLayoutTest, EmptyTextAndFinalLineFeed) {
  Paint::FontMetricsInt m;
  paint.getFontMetricsInt(&m);
  auto l = layout("", 100);
  EXPECT_EQ(l->getLineCount(), 1);
  EXPECT_EQ(l->getHeight(), m.bottom - m.top);
  EXPECT_EQ(l->getLineStart(1), 0);
  EXPECT_EQ(l->getLineTop(1), l->getHeight());
  auto np = StaticLayout::Builder::obtain("", 0, 0, paint, 100).setIncludePad(false).build();
  EXPECT_EQ(np->getHeight(), m.descent - m.ascent);

  auto f = layout("a\n", 100);
  ASSERT_EQ(f->getLineCount(), 2);
  EXPECT_EQ(f->getLineEnd(0), 2);
  EXPECT_EQ(f->getLineStart(1), 2);
  EXPECT_EQ(f->getLineEnd(1), 2);
  EXPECT_EQ(f->getLineBottom(1) - f->getLineBaseline(1), m.bottom);
  EXPECT_EQ(f->getLineBaseline(0) - f->getLineTop(0), -m.top);
}

TEST_F(StaticLayoutTest, BreaksAfterSpacesHyphensAndIdeographs) {
  int width = static_cast<int>(w("abc de"));  // fits five units, not six
  while (w("abc d") > width) width++;
  // Units: abc is 0 .. 2, the space is 3, def is 4 .. 6. The seven units do not fit, so the break
  // goes back to just after the space, at 4.
  auto l = layout("abc def", width);
  ASSERT_EQ(l->getLineCount(), 2);
  EXPECT_EQ(l->getLineEnd(0), 4);
  EXPECT_EQ(l->getLineStart(1), 4);
  EXPECT_EQ(l->getLineEnd(1), 7);
  // The space at the break counts in fullWidth but not in width, so a trailing space cannot make a
  // line too wide.
  EXPECT_NEAR(l->impl().lines[0].width, w("abc"), 1e-3);
  EXPECT_NEAR(l->impl().lines[0].fullWidth, w("abc "), 1e-3);

  // There is no space here, so the hyphen at unit 4 is the place to break and stays on the first
  // line, which ends at 5.
  auto h = layout("well-known", static_cast<int>(w("well-kn")));
  ASSERT_EQ(h->getLineCount(), 2);
  EXPECT_EQ(h->getLineEnd(0), 5);

  auto hs = layout("ab- cd", static_cast<int>(w("ab- c")));
  EXPECT_EQ(hs->getLineEnd(0), 4);  // after the space, not the hyphen

  // " · " goes with what follows it: the break falls before the dot.
  auto dot = layout("Guerreira · Nível 1", static_cast<int>(w("Guerreira · Nív")));
  // The nine letters are units 0 .. 8, the space is 9 and the dot is 10, so a line end of 10
  // leaves the dot to the second line.
  ASSERT_EQ(dot->getLineCount(), 2);
  EXPECT_EQ(dot->getLineEnd(0), 10);

  // Ideographs may be parted without any space. The extra pixel makes up for the cast, so two of
  // them fit and a third does not.
  auto cjk = layout("漢字かな", static_cast<int>(w("漢字") + 1));
  ASSERT_EQ(cjk->getLineCount(), 2);
  EXPECT_EQ(cjk->getLineEnd(0), 2);
}

TEST_F(StaticLayoutTest, LongWordsKeepPairsAndMarks) {
  // A word with no place to break is cut where the width runs out, here after three letters. The
  // line count is only a lower bound because the other letters have widths of their own.
  auto l = layout("abcdefgh", static_cast<int>(w("abc") + 1));
  ASSERT_GE(l->getLineCount(), 3);
  EXPECT_EQ(l->getLineEnd(0), 3);
  // A width smaller than any unit still keeps one unit per line.
  auto tiny = layout("ab", 1);
  EXPECT_EQ(tiny->getLineCount(), 2);
  // A combining mark stays with its base: "ae" + U+0301 at the width of "ae".
  auto mark = layout("xae\u0301", static_cast<int>(w("xa") + 1));
  // The units are x, a, e and the mark, at 0 .. 3. Only two fit, so e and its mark move on
  // together and the first line ends at 2.
  EXPECT_EQ(mark->getLineEnd(0), 2);
  // The emoji is the surrogate pair at units 2 and 3. An end of 3 would leave half of it on each
  // line.
  auto pair = layout("ab\U0001F600", static_cast<int>(w("ab") + 1));
  EXPECT_EQ(pair->getLineEnd(0), 2);
}

TEST_F(StaticLayoutTest, SpacingAddsRoundedExtra) {
  // Size 13 gives descent - ascent = 15 (ascent -12, descent 3).
  paint.textSize = 13;
  Paint::FontMetricsInt m;
  paint.getFontMetricsInt(&m);
  ASSERT_EQ(m.descent - m.ascent, 15);
  // The multiplier adds 15 * 0.5 = 7.5, rounded to 8, below the first line, so the second starts
  // at 15 + 8 = 23. The last line gets no extra, which makes the height 23 + 15 = 38.
  auto l = StaticLayout::Builder::obtain("a\nb", 0, 3, paint, 100)
               .setIncludePad(false)
               .setLineSpacing(0, 1.5f)
               .build();
  ASSERT_EQ(l->getLineCount(), 2);
  EXPECT_EQ(l->impl().lines[0].extra, 8);
  EXPECT_EQ(l->getLineTop(1), 23);
  EXPECT_EQ(l->impl().lines[1].extra, 0);
  EXPECT_EQ(l->getHeight(), 23 + 15);
}

TEST_F(StaticLayoutTest, MaxLinesWithEndEllipsis) {
  std::string para = "um dois tres quatro cinco seis sete oito nove dez";
  int width = static_cast<int>(w("um dois tres"));
  auto l = StaticLayout::Builder::obtain(para + "\nmais", 0, static_cast<int>(para.size()) + 5,
                                         paint, width)
               .setMaxLines(2)
               .setEllipsize(TextUtils::END)
               .build();
  ASSERT_EQ(l->getLineCount(), 2);
  // The ellipsized line takes in the rest of its paragraph with the line feed, hidden units
  // included, but not the paragraph after it. The text is plain ASCII, so its byte size equals its
  // length in units.
  EXPECT_EQ(l->getLineEnd(1), static_cast<int>(para.size()) + 1);
  EXPECT_GT(l->getEllipsisCount(1), 0);
  EXPECT_LE(l->getLineMax(1), width);
  float head = 0;
  const auto& line = l->impl().lines[1];
  // ellipsisStart counts from the start of the line, while advances is indexed by offsets in the
  // whole text, hence the sum of both. Units from the ellipsis on add nothing; the single ellipsis
  // character takes their place.
  for (int i = line.start; i < line.start + line.ellipsisStart; i++) head += l->impl().advances[i];
  EXPECT_NEAR(l->getLineMax(1), head + paint.measureText("…"), 1e-3);

  // Two lines exactly, then more text: the second still shows the ellipsis.
  auto two = StaticLayout::Builder::obtain("ab cd\nx", 0, 7, paint, static_cast<int>(w("ab ")))
                 .setMaxLines(2)
                 .setEllipsize(TextUtils::END)
                 .build();
  // The lines are "ab " and "cd" with its feed. The second would fit as it is, but x is left over
  // and the ellipsis has to show that. The same text without x, below, keeps its second line
  // whole.
  ASSERT_EQ(two->getLineCount(), 2);
  EXPECT_GE(two->getEllipsisCount(1), 1);
  auto alone = StaticLayout::Builder::obtain("ab cd", 0, 5, paint, static_cast<int>(w("ab ")))
                   .setMaxLines(2)
                   .setEllipsize(TextUtils::END)
                   .build();
  EXPECT_EQ(alone->getEllipsisCount(1), 0);

  auto none = StaticLayout::Builder::obtain(para, 0, static_cast<int>(para.size()), paint, width)
                  .setMaxLines(2)
                  .build();
  ASSERT_GT(none->getLineCount(), 2);
  Paint::FontMetricsInt m;
  paint.getFontMetricsInt(&m);
  EXPECT_EQ(none->getHeight(true), none->getLineTop(1) + m.bottom - none->impl().lines[1].ascent);
  EXPECT_GT(none->getHeight(), none->getHeight(true));

  auto marquee = StaticLayout::Builder::obtain(para, 0, static_cast<int>(para.size()), paint, width)
                     .setMaxLines(1)
                     .setEllipsize(TextUtils::MARQUEE)
                     .build();
  // A marquee is not cut: the limit of one line neither removes the further lines nor hides any
  // units.
  EXPECT_GT(marquee->getLineCount(), 1);
  EXPECT_EQ(marquee->getEllipsisCount(0), 0);

  // With no room even for the ellipsis, the three units are hidden from offset 0 on, and the build
  // still succeeds.
  auto zero = StaticLayout::Builder::obtain("abc", 0, 3, paint, 100)
                  .setEllipsize(TextUtils::END)
                  .setEllipsizedWidth(0)
                  .build();
  EXPECT_EQ(zero->getEllipsisCount(0), 3);
  EXPECT_EQ(zero->getEllipsisStart(0), 0);
}

TEST_F(StaticLayoutTest, EllipsisInALargerRunNeverPassesTheWidth) {
  // The text is small, the run where the ellipsis begins is large.
  SpannableStringBuilder s("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
  s.setSpan(RelativeSizeSpan{3}, 10, s.length(), 0);
  // An ellipsis measured at the small size but shown in the run three times as large would
  // overflow. Several widths move the cut to different places, and getLineMax, which counts the
  // ellipsis, has to stay within each.
  for (int width : {60, 90, 120, 150}) {
    auto l = StaticLayout::Builder::obtain(s, 0, s.length(), paint, width)
                 .setMaxLines(1)
                 .setEllipsize(TextUtils::END)
                 .build();
    ASSERT_EQ(l->getLineCount(), 1);
    EXPECT_GE(l->getEllipsisCount(0), 1);
    EXPECT_LE(l->getLineMax(0), width) << width;
  }
}

TEST_F(StaticLayoutTest, StartAndMiddleOnSingleLines) {
  std::string t = "comeco meio final";
  int width = static_cast<int>(w("comeco mei"));
  auto start = StaticLayout::Builder::obtain(t, 0, 17, paint, width)
                   .setMaxLines(1)
                   .setEllipsize(TextUtils::START)
                   .build();
  EXPECT_EQ(start->getEllipsisStart(0), 0);
  EXPECT_GT(start->getEllipsisCount(0), 0);
  EXPECT_LE(start->getLineMax(0), width);
  auto mid = StaticLayout::Builder::obtain(t, 0, 17, paint, width)
                 .setMaxLines(1)
                 .setEllipsize(TextUtils::MIDDLE)
                 .build();
  EXPECT_GT(mid->getEllipsisStart(0), 0);
  EXPECT_GT(mid->getEllipsisCount(0), 0);
  EXPECT_LE(mid->getLineMax(0), width);
  // An ellipsis at the start applies to a limit of one line only; with two lines allowed, the same
  // text wraps and its first line stays whole.
  auto multi = StaticLayout::Builder::obtain(t, 0, 17, paint, width)
                   .setMaxLines(2)
                   .setEllipsize(TextUtils::START)
                   .build();
  EXPECT_EQ(multi->getEllipsisCount(0), 0);
}

TEST_F(StaticLayoutTest, AlignmentAndHitTesting) {
  // A line 41 px wide, centred in 100: drawn at 30, reported 29 .. 71.
  std::string text = "a";
  paint.textSize = 12;
  while (std::trunc(w(text)) < 41) text += "a";
  paint.letterSpacing = 0;
  float lw = w(text);
  if (std::trunc(lw) != 41) {
    // Trim the size so that the line is exactly 41 pixels wide.
    paint.textSize *= 41.0f / lw;
    lw = w(text);
  }
  ASSERT_NEAR(lw, 41, 0.01);
  auto c = StaticLayout::Builder::obtain(text, 0, static_cast<int>(text.size()), paint, 100)
               .setAlignment(Layout::ALIGN_CENTER)
               .build();
  ASSERT_EQ(c->getLineCount(), 1);
  // The free space is 100 - 41 = 59, so the exact start is 29.5 and the exact end 70.5. The
  // drawing position rounds to 30, while the reported edges are the whole pixels outside, 29 and
  // 71.
  EXPECT_FLOAT_EQ(c->getPrimaryHorizontal(0), 30);
  EXPECT_EQ(c->getLineLeft(0), 29);
  EXPECT_EQ(c->getLineRight(0), 71);
  EXPECT_EQ(c->getOffsetForHorizontal(0, 30), 0);

  auto o = StaticLayout::Builder::obtain("ab  ", 0, 4, paint, 100)
               .setAlignment(Layout::ALIGN_OPPOSITE)
               .build();
  // Trailing spaces hang past the right edge: only "ab" is aligned to 100, yet getLineWidth still
  // counts the two spaces.
  EXPECT_EQ(o->getLineRight(0), 100);
  EXPECT_NEAR(o->getLineLeft(0), 100 - w("ab"), 1e-3);
  EXPECT_NEAR(o->getLineWidth(0), w("ab  "), 1e-3);

  auto l = layout("ab\ncd\U0001F600", 100);
  // Positions above the first line or below the last are clamped to the nearest line, and a line's
  // top pixel belongs to that line.
  EXPECT_EQ(l->getLineForVertical(-5), 0);
  EXPECT_EQ(l->getLineForVertical(l->getLineTop(1)), 1);
  EXPECT_EQ(l->getLineForVertical(l->getHeight() + 10), 1);
  EXPECT_EQ(l->getOffsetForHorizontal(0, 1000), 2);  // before the line feed
  EXPECT_EQ(l->getOffsetForHorizontal(1, 1000), 7);
  // The second line is c at 3, d at 4 and the emoji at 5 and 6, ending at 7. Offset 6 lies inside
  // the surrogate pair, so no touch may land there; half-pixel steps sweep across the line.
  for (float x = 0; x < 60; x += 0.5f) EXPECT_NE(l->getOffsetForHorizontal(1, x), 6);
  float ab = w("a");
  EXPECT_EQ(l->getOffsetForHorizontal(0, ab / 2), 0);  // a tie keeps the earlier offset
  EXPECT_EQ(l->getPrimaryHorizontal(3), 0);            // start of the second line
  EXPECT_NEAR(l->getPrimaryHorizontal(2), w("ab"), 1e-3);
  EXPECT_THROW(l->getLineLeft(2), std::out_of_range);
  EXPECT_THROW(l->getOffsetForHorizontal(-1, 0), std::out_of_range);
}

TEST_F(StaticLayoutTest, BuildErrors) {
  EXPECT_THROW(StaticLayout::Builder::obtain("abc", 2, 1, paint, 10).build(),
               IndexOutOfBoundsException);
  auto b = StaticLayout::Builder::obtain("abc", 0, 3, paint, 10);
  // The builder holds a pointer to the paint and open fields that are checked when it builds, so a
  // builder can be broken after it was obtained.
  b.paint = nullptr;
  try {
    b.build();
    FAIL();
  } catch (const NullPointerException& e) {
    EXPECT_STREQ(e.what(), "StaticLayout: paint");
  }
  // The paint is still null here, so the message also fixes the order of the checks: the range
  // comes before the paint.
  b.end = 4;
  try {
    b.build();
    FAIL();
  } catch (const IndexOutOfBoundsException& e) {
    EXPECT_STREQ(e.what(), "StaticLayout: start/end");
  }
}

// Counts exact matches only; a blended edge pixel is not counted. Callers therefore turn
// anti-aliasing off before they draw.
int countColour(const Bitmap& bmp, uint32_t argb) {
  int n = 0;
  for (int y = 0; y < bmp.getHeight(); y++) {
    for (int x = 0; x < bmp.getWidth(); x++) n += static_cast<uint32_t>(bmp.getPixel(x, y)) == argb;
  }
  return n;
}

TEST_F(StaticLayoutTest, DrawsBackgroundsAndFollowsThePaint) {
  SpannableStringBuilder s("fundo colorido");
  s.setSpan(BackgroundColorSpan{static_cast<int>(0xFF00FF00)}, 0, 5, 0);
  s.setSpan(ForegroundColorSpan{static_cast<int>(0xFFFF0000)}, 6, 14, 0);
  paint.color = static_cast<int>(0xFF0000FF);
  paint.setAntiAlias(false);
  auto l = layout(s, 200);
  auto bmp = Bitmap::createBitmap(200, l->getHeight(), Bitmap::ARGB_8888);
  Canvas canvas(bmp);
  l->draw(canvas);
  EXPECT_GT(countColour(*bmp, 0xFF00FF00), 50);
  EXPECT_GT(countColour(*bmp, 0xFFFF0000), 10);
  // Changing the paint after building recolours runs without a colour span.
  paint.color = static_cast<int>(0xFF123456);
  // Clearing the bitmap removes the first drawing, so a blue pixel found below could only come
  // from a colour kept since the build.
  bmp->eraseColor(0);
  l->draw(canvas);
  EXPECT_GT(countColour(*bmp, 0xFF123456), 5);
  EXPECT_EQ(countColour(*bmp, 0xFF0000FF), 0);
}

// Every line, run and advance of two layouts, and what they answer.
void expectSameLayout(const StaticLayout& kept, const StaticLayout& fresh,
                      const std::string& name) {
  SCOPED_TRACE(name);
  const StaticLayout::Impl& a = kept.impl();
  const StaticLayout::Impl& b = fresh.impl();
  EXPECT_EQ(a.text.text, b.text.text);
  EXPECT_EQ(a.text.spans.size(), b.text.spans.size());
  EXPECT_EQ(a.utf16, b.utf16);
  // Floats are compared without a tolerance, since both ways of building should do the same
  // arithmetic on the same input.
  EXPECT_EQ(a.advances, b.advances);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.ellipsizedWidth, b.ellipsizedWidth);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.maxLinesHeight, b.maxLinesHeight);
  EXPECT_EQ(kept.getHeight(true), fresh.getHeight(true));
  // The sizes are asserted before the loops index both sides. A failed assertion leaves this
  // helper only; the calling test goes on.
  ASSERT_EQ(a.runs.size(), b.runs.size());
  for (size_t i = 0; i < a.runs.size(); i++) {
    EXPECT_EQ(a.runs[i].start, b.runs[i].start);
    EXPECT_EQ(a.runs[i].end, b.runs[i].end);
    EXPECT_EQ(a.runs[i].spans.size(), b.runs[i].spans.size());
    EXPECT_EQ(a.runs[i].paint.textSize, b.runs[i].paint.textSize);
    EXPECT_EQ(a.runs[i].paint.color, b.runs[i].paint.color);
    EXPECT_EQ(a.runs[i].paint.flags, b.runs[i].paint.flags);
    EXPECT_EQ(a.runs[i].paint.typeface, b.runs[i].paint.typeface);
  }
  ASSERT_EQ(a.lines.size(), b.lines.size());
  for (int i = 0; i < fresh.getLineCount(); i++) {
    const auto &x = a.lines[static_cast<size_t>(i)], &y = b.lines[static_cast<size_t>(i)];
    EXPECT_EQ(x.start, y.start) << i;
    EXPECT_EQ(x.end, y.end) << i;
    EXPECT_EQ(x.top, y.top) << i;
    EXPECT_EQ(x.descent, y.descent) << i;
    EXPECT_EQ(x.ascent, y.ascent) << i;
    EXPECT_EQ(x.extra, y.extra) << i;
    EXPECT_EQ(x.ellipsisStart, y.ellipsisStart) << i;
    EXPECT_EQ(x.ellipsisCount, y.ellipsisCount) << i;
    EXPECT_EQ(x.width, y.width) << i;
    EXPECT_EQ(x.fullWidth, y.fullWidth) << i;
    EXPECT_EQ(x.visibleEnd, y.visibleEnd) << i;
    EXPECT_EQ(kept.getLineLeft(i), fresh.getLineLeft(i)) << i;
    EXPECT_EQ(kept.getLineRight(i), fresh.getLineRight(i)) << i;
  }
}

TEST_F(StaticLayoutTest, ALayoutBuiltAgainInPlaceEqualsAFreshOne) {
  struct Case {
    std::string name;
    CharSequence text;
    int width;
    int maxLines;
    int ellipsize;
    int alignment;
    float spacingAdd;
  };
  SpannableStringBuilder styled("plain big bold red plain");
  // The spans cover one word each: "big" is 6 .. 9, "bold" 10 .. 14 and "red" 15 .. 18, with the
  // ends exclusive.
  styled.setSpan(RelativeSizeSpan{1.6f}, 6, 9, 0);
  styled.setSpan(StyleSpan{Typeface::BOLD}, 10, 14, 0);
  styled.setSpan(ForegroundColorSpan{static_cast<int>(0xFFFF0000)}, 15, 18, 0);
  std::string huge;
  while (huge.size() < 20000) huge += "palavra comprida ";
  const int none = TextUtils::NONE, end = TextUtils::END;
  // The order matters: the code after the loops picks cases by index, 0 and 2 for the shared
  // record, 10 for the very long text and 11 for the short one that follows it.
  const std::vector<Case> cases = {
      {"wrap", "abc def ghi jkl mno", 60, 100, none, Layout::ALIGN_NORMAL, 0},
      {"paragraphs", "um\n\ndois três\n", 80, 100, none, Layout::ALIGN_CENTER, 3},
      {"end ellipsis", "uma linha longa demais para caber", 90, 1, end, Layout::ALIGN_NORMAL, 0},
      {"two lines then ellipsis", "uma linha longa demais para caber", 90, 2, end,
       Layout::ALIGN_OPPOSITE, 0},
      {"start ellipsis", "começo cortado do texto", 70, 1, TextUtils::START, Layout::ALIGN_NORMAL,
       0},
      {"middle ellipsis", "meio cortado do texto", 70, 1, TextUtils::MIDDLE, Layout::ALIGN_NORMAL,
       0},
      {"spans", styled, 90, 100, none, Layout::ALIGN_NORMAL, 0},
      {"spans ellipsized", styled, 90, 1, end, Layout::ALIGN_CENTER, 0},
      {"right to left", "שלום עולם مرحبا بالعالم", 80, 100, none, Layout::ALIGN_OPPOSITE, 0},
      {"empty", "", 50, 100, none, Layout::ALIGN_NORMAL, 0},
      {"very long", CharSequence(huge), 300, 100000, none, Layout::ALIGN_NORMAL, 0},
      {"60 FPS", "60 FPS", 40, 1, end, Layout::ALIGN_CENTER, 0},
  };
  auto builderOf = [&](const Case& c) {
    auto b = StaticLayout::Builder::obtain(c.text, 0, c.text.length(), paint, c.width);
    b.setMaxLines(c.maxLines).setEllipsize(c.ellipsize).setAlignment(c.alignment);
    b.setLineSpacing(c.spacingAdd, 1.0f);
    return b;
  };
  // Each case is built over the one before it, longer and shorter texts
  // alike: forwards, then backwards.
  StaticLayout kept(nullptr);
  // The second pass gives each case the opposite neighbour, so whatever a longer, styled or
  // ellipsized layout leaves behind would show up in the next comparison.
  for (int pass = 0; pass < 2; pass++) {
    for (size_t k = 0; k < cases.size(); k++) {
      const Case& c = cases[pass == 0 ? k : cases.size() - 1 - k];
      builderOf(c).buildInto(kept);
      expectSameLayout(kept, *builderOf(c).build(), c.name);
    }
  }
  // The huge text's storage is let go when a short one follows it.
  builderOf(cases[10]).buildInto(kept);
  builderOf(cases[11]).buildInto(kept);
  // The long text has 1177 * 17 = 20009 units. Emptying a vector keeps its capacity, so a small
  // one here means the storage was really given up.
  EXPECT_LT(kept.impl().advances.capacity(), 5000u);
  EXPECT_LT(kept.impl().utf16.capacity(), 5000u);

  // A layout whose record someone else shares is built into a record of its
  // own, leaving the other one as it was.
  StaticLayout shared(nullptr);
  builderOf(cases[0]).buildInto(shared);
  // Copying a StaticLayout shares its record, so the next build must not write into what this copy
  // still reads.
  StaticLayout other = shared;
  builderOf(cases[2]).buildInto(shared);
  expectSameLayout(other, *builderOf(cases[0]).build(), "the other holder");
  expectSameLayout(shared, *builderOf(cases[2]).build(), "the layout built again");

  // A build that fails leaves an empty layout, not a mix of two texts.
  auto bad = builderOf(cases[0]);
  // The text has 19 units, so the range check fails, while kept still holds the layout of the
  // previous build.
  bad.end = 1000;
  EXPECT_THROW(bad.buildInto(kept), IndexOutOfBoundsException);
  EXPECT_EQ(kept.getLineCount(), 0);
  EXPECT_TRUE(kept.impl().advances.empty());
}

// Both texts have 19 units, with the digits and their span at 13 .. 16, so storage grown for one
// also fits the other.
TEST_F(StaticLayoutTest, LayingTheSameLengthOutAgainAllocatesNothing) {
  SpannableStringBuilder a("ida e volta: 123 ms"), b("ida e volta: 456 ms");
  a.setSpan(ForegroundColorSpan{static_cast<int>(0xFF00FF00)}, 13, 16, 0);
  b.setSpan(ForegroundColorSpan{static_cast<int>(0xFF00FF00)}, 13, 16, 0);
  auto builder = StaticLayout::Builder::obtain(a, 0, a.length(), paint, 70);
  builder.setMaxLines(2).setEllipsize(TextUtils::END);
  StaticLayout kept(nullptr);
  // Warm up: both texts shaped and the kept storage grown to fit them.
  for (const CharSequence* t : {&a, &b, &a}) {
    builder.text = *t;
    builder.buildInto(kept);
  }
  ASSERT_GE(kept.getLineCount(), 2);
  auto again = [&] {
    for (const CharSequence* t : {&b, &a, &b}) {
      // Changing the text in the same builder is part of the counted work, so this assignment must
      // not allocate either.
      builder.text = *t;
      builder.buildInto(kept);
    }
  };
  if (test::AllocationCount::available()) {
    EXPECT_EQ(test::AllocationCount::of(again), 0);
  } else {
    // Without a counter the builds still run, so the comparison below sees the same last text, b,
    // either way.
    again();
  }
  expectSameLayout(kept, *builder.build(), "the last text");
}

}  // namespace
}  // namespace droid
