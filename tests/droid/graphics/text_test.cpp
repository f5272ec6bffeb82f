/*
 * Checks text from shaping up to styled text: glyph runs and per-unit advances, the paint
 * measurements built on them, then spans, runs and ellipsizing. Expected values mostly come from
 * the same code at a lower level, such as a rounded-up shaping advance for a measured width, so
 * few glyph widths are written down. Offsets count UTF-16 units, though the strings passed to the
 * paint and the builders are UTF-8. The shaping cache and its counters outlive a single test, so
 * tests that count shapings compare against counters read just before.
 */
#include "droid/graphics/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "droid/content/assets.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/graphics/text_shape.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/exceptions.h"
#include "support/allocation_count.h"
#include "support/error_of.h"
#include "support/project_fonts.h"

namespace droid {
namespace {

using ::test::errorOf;

const char* kSymbola = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf";

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The emoji tests find their second face only if loading gets past a path that does not exist
    // and a file that is no font.
    testing_support::useProjectFonts({"/nonexistent/font.ttf", "/etc/passwd", kSymbola});
  }
};

TEST(TextBeforeInit, MeasuringNeedsTheDefaultFamily) {
  // Before any font is loaded: in a process of its own, whatever the tests
  // before this one loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failed checks in the child process do not reach the parent's results, so the exit code carries
  // them: HasFailure gives 1, which ExitedWithCode(0) rejects. Empty text measures 0 without a
  // family; one letter is enough to raise the error.
  EXPECT_EXIT(
      {
        Paint p;
        EXPECT_EQ(p.measureText(""), 0);
        EXPECT_EQ(errorOf([&] { p.measureText("a"); }),
                  "Typeface::initialize não foi chamado (fontes Roboto não carregadas)");
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(TextTest, PlainTextIsOneRunWithAdvancesPerUnit) {
  Paint p;
  gfx::Shaped s = gfx::shape(u"A B", p);
  ASSERT_EQ(s.runs.size(), 1u);
  EXPECT_EQ(s.runs[0].glyphs.size(), 3u);
  ASSERT_EQ(s.advances.size(), 3u);
  for (float a : s.advances) EXPECT_GT(a, 0);
  // The total is compared with a tolerance since it may be summed in another order or precision
  // than the three floats here.
  EXPECT_NEAR(s.advance, s.advances[0] + s.advances[1] + s.advances[2], 1e-4);
  EXPECT_TRUE(gfx::shape(u"", p).runs.empty());
}

TEST_F(TextTest, LetterSpacingLeadAndTrail) {
  Paint p;
  p.textSize = 12;
  float base = gfx::shape(u"l", p).advance;
  struct Case {
    // At 12 px, 0.1 em is 1.2 px. Without the linear flag the expected spacing is the whole pixel
    // 1, its half rounded down: 0 before the glyph and 1 after. With the flag it stays 0.6 on each
    // side. At -0.25 em it is -3, split as -2 and -1, since half of it, -1.5, also rounds down.
    float em;
    int flags;
    float lead, trail;
  } cases[] = {{0.1f, 0, 0, 1}, {0.1f, Paint::LINEAR_TEXT_FLAG, 0.6f, 0.6f}, {-0.25f, 0, -2, -1}};
  for (const auto& c : cases) {
    p.letterSpacing = c.em;
    p.flags = c.flags;
    gfx::Shaped s = gfx::shape(u"l", p);
    EXPECT_NEAR(s.advance, base + c.lead + c.trail, 1e-4) << c.em;
    ASSERT_EQ(s.runs.size(), 1u);
    EXPECT_NEAR(s.runs[0].positions[0].x, c.lead, 1e-4) << c.em;
  }
  // Spaced text is never ligated, even when asked to.
  p.letterSpacing = 0;
  p.fontFeatureSettings = "'liga' on";
  // Whether the font joins "fi" at all is left open: one glyph or two both pass the last check.
  // The fixed demand is two glyphs once spacing is set.
  size_t ligated = gfx::shape(u"fi", p).runs[0].glyphs.size();
  p.letterSpacing = 0.1f;
  EXPECT_EQ(gfx::shape(u"fi", p).runs[0].glyphs.size(), 2u);
  EXPECT_LE(ligated, 2u);
}

TEST_F(TextTest, EmojiFallsBackAndJoinersVanish) {
  Paint p;
  gfx::Shaped s = gfx::shape(u"a\U0001F600b", p);
  // The text has four units: a, the two halves of the emoji's surrogate pair, and b. The pair's
  // whole advance sits on its first half, so the second reads 0 and offsets into the text still
  // index the advances directly.
  ASSERT_EQ(s.runs.size(), 3u);
  EXPECT_GT(s.advances[1], 0);
  EXPECT_EQ(s.advances[2], 0);
  EXPECT_NE(s.runs[1].font, s.runs[0].font);
  // A space between fallback characters stays in their run; a leading one in
  // the primary run.
  gfx::Shaped t = gfx::shape(u" \U0001F600 \U0001F600", p);
  // The leading space is the primary run's one glyph; emoji, space, emoji are the three of the
  // fallback run. Were the inner space given to the primary face, there would be four runs.
  ASSERT_EQ(t.runs.size(), 2u);
  EXPECT_EQ(t.runs[0].glyphs.size(), 1u);
  EXPECT_EQ(t.runs[1].glyphs.size(), 3u);
  // Zero-width joiner, variation selector and soft hyphen: no glyph, no advance.
  for (std::u16string text : {u"a\u200Db", u"a\uFE0Fb", u"a\u00ADb"}) {
    // Spacing is on here so that a dropped character which still received its share of it would
    // show as an advance above 0.
    p.letterSpacing = 0.1f;
    gfx::Shaped z = gfx::shape(text, p);
    size_t glyphs = 0;
    for (const auto& r : z.runs) glyphs += r.glyphs.size();
    EXPECT_EQ(glyphs, 2u);
    EXPECT_EQ(z.advances[1], 0);
  }
  // Fake bold marks every run, fallback runs included.
  p.letterSpacing = 0;
  p.flags |= Paint::FAKE_BOLD_TEXT_FLAG;
  for (const auto& r : gfx::shape(u"a\U0001F600", p).runs) EXPECT_TRUE(r.fakeBold);
}

TEST_F(TextTest, NegativeSizeShapesAsZero) {
  Paint p;
  // The result keeps its run even with no width, so code that reads the first run of a non-empty
  // text still finds one.
  p.textSize = -5;
  gfx::Shaped s = gfx::shape(u"abc", p);
  EXPECT_EQ(s.advance, 0);
  EXPECT_EQ(s.runs.size(), 1u);
}

TEST_F(TextTest, RobotoMetricsAtTwelvePixels) {
  Paint p;
  p.textSize = 12;
  Paint::FontMetricsInt m;
  // The face has 2048 units to the em, 1900 above the baseline and 500 below. At 12 px that is
  // 11.13 and 2.93, rounded to -11 and 3, negative being upwards. The returned height is 3 + 11 +
  // 0 = 14, while the unrounded spacing is 14.06.
  EXPECT_EQ(p.getFontMetricsInt(&m), 14);
  EXPECT_EQ(m.ascent, -11);
  EXPECT_EQ(m.descent, 3);
  EXPECT_EQ(m.leading, 0);
  EXPECT_LT(m.top, m.ascent);
  EXPECT_GT(m.bottom, m.descent);
  Paint::FontMetrics f;
  float spacing = p.getFontMetrics(&f);
  EXPECT_NEAR(spacing, f.descent - f.ascent + f.leading, 1e-5);
  EXPECT_NEAR(p.ascent(), -1900.0 * 12 / 2048, 1e-4);
  EXPECT_NEAR(p.descent(), 500.0 * 12 / 2048, 1e-4);
  EXPECT_NEAR(p.getFontSpacing(), 2400.0 * 12 / 2048, 1e-4);
}

TEST_F(TextTest, MeasuringRoundsUpAndChecksRanges) {
  Paint p;
  p.textSize = 17;
  std::string text = "Ação rápida";
  float exact = gfx::shape(gfx::toU16(text), p).advance;
  EXPECT_EQ(p.measureText(text), std::ceil(exact));
  EXPECT_EQ(p.measureText(text, 2, 2), 0);
  EXPECT_EQ(p.measureText(text, 0, 4), std::ceil(gfx::shape(u"Ação", p).advance));
  // The text is 11 units long but 14 bytes in UTF-8, as three of its letters take two bytes. An
  // end of 12 must therefore fail, which it would not if the limit were taken in bytes. The other
  // pairs are a reversed range and a negative start.
  for (auto [s, e] : {std::pair{3, 2}, {0, 12}, {-1, 2}}) {
    EXPECT_EQ(errorOf([&, s = s, e = e] { p.measureText(text, s, e); }), "start/end fora do texto");
  }
  std::vector<float> w;
  // The pair counts as two units, so three widths come back, the low half's being 0 as in the
  // shaping's advances.
  EXPECT_EQ(p.getTextWidths("a\U0001F600", w), 3);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_GT(w[1], 0);
  EXPECT_EQ(w[2], 0);
}

TEST_F(TextTest, BreakTextCountsUnitsThatFit) {
  Paint p;
  std::vector<float> w;
  p.getTextWidths("abcd", w);
  float measured = -1;
  // The limit is exactly the width of two letters, so a text that just fits counts as fitting.
  // With false the count runs from the end and takes d, then c. When not even the first letter
  // fits, the measured width is written as 0, not left at its former value.
  EXPECT_EQ(p.breakText("abcd", true, w[0] + w[1], &measured), 2);
  EXPECT_FLOAT_EQ(measured, w[0] + w[1]);
  EXPECT_EQ(p.breakText("abcd", false, w[3] + w[2], &measured), 2);
  EXPECT_EQ(p.breakText("abcd", true, w[0] / 2, &measured), 0);
  EXPECT_EQ(measured, 0);
}

TEST_F(TextTest, BoundsPathsAndTheUnderlineBelowTheBaseline) {
  Paint p;
  p.textSize = 20;
  Rect r;
  // Spaces have an advance but no outline, and the box is that of the ink, so it is empty. With
  // the underline on, further down, the same three spaces get the box of the line.
  p.getTextBounds("   ", 0, 3, r);
  EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0);
  p.getTextBounds("Hg", 0, 2, r);
  EXPECT_LT(r.top, -10);
  EXPECT_GT(r.bottom, 2);
  // The box is the outline's own, not that of its control points.
  p.getTextBounds("o", 0, 1, r);
  Path o;
  p.getTextPath("o", 0, 1, 0, 0, o);
  gfx::Box control;
  ASSERT_TRUE(o.data().controlBox(control));
  // A curve lies within the hull of its control points, so the true box cannot pass the control
  // box once that is rounded outwards to whole pixels.
  EXPECT_GE(r.top, static_cast<int>(std::floor(control.y0)));
  EXPECT_LE(r.bottom, static_cast<int>(std::ceil(control.y1)));
  EXPECT_GT(r.right - r.left, 5);
  p.setUnderlineText(true);
  p.textSize = 40;
  p.getTextBounds("   ", 0, 3, r);
  EXPECT_GT(r.top, 0);  // below the baseline, clear of the glyphs
  EXPECT_GT(r.bottom, r.top);
  EXPECT_LT(r.bottom, 6);
  // The measured width is rounded up to a whole pixel, so the underline's right edge may fall up
  // to one short of it.
  EXPECT_GE(r.right, static_cast<int>(p.measureText("   ")) - 1);

  Paint q;
  q.textAlign = Paint::RIGHT;
  Path path;
  q.getTextPath("W", 0, 1, 100, 0, path);
  RectF b;
  path.computeBounds(b, true);
  // With right alignment x = 100 is where the advance ends, so the ink stops near it; half a pixel
  // is allowed past it. Left alignment would start the letter at 100 and fail.
  EXPECT_LE(b.right, 100.5f);
  EXPECT_GT(b.right, 95);
  EXPECT_TRUE(path.impl().hasContour);
  EXPECT_TRUE(path.impl().closed);
}

TEST_F(TextTest, FeatureSettingsParse) {
  Paint p;
  p.textSize = 40;
  // Both kinds of quotes are used, and one entry has no quotes at all. That entry must not cost
  // the valid smcp before it, which has no value and so counts as on.
  p.fontFeatureSettings = "\"smcp\", 'liga' off, bogus 1, 'liga' 1";
  // Small capitals change the glyphs of lower-case letters in Roboto.
  Paint plain;
  plain.textSize = 40;
  EXPECT_NE(gfx::shape(u"a", p).runs[0].glyphs[0], gfx::shape(u"a", plain).runs[0].glyphs[0]);
}

TEST_F(TextTest, RedrawingUnchangedTextDoesNotShapeAgain) {
  Paint p;
  gfx::shape(u"texto repetido", p);
  // Read after the first call, since whether that one is a hit depends on what ran earlier in the
  // process. The second call must be a hit in either case.
  auto before = gfx::shapeStats();
  gfx::shape(u"texto repetido", p);
  auto after = gfx::shapeStats();
  EXPECT_EQ(after.shaped, before.shaped);
  EXPECT_EQ(after.cached, before.cached + 1);
  p.textSize = 13;
  gfx::shape(u"texto repetido", p);
  EXPECT_EQ(gfx::shapeStats().shaped, after.shaped + 1);
}

TEST_F(TextTest, ACacheHitHandsOutTheCachedShapingWithoutACopy) {
  Paint p;
  p.textSize = 17;
  // Longer than a string's inline room, so that a copied key would allocate.
  const std::u16string text = u"shaped once, read many times";
  std::shared_ptr<const gfx::Shaped> first = gfx::shapeShared(text, p);
  std::shared_ptr<const gfx::Shaped> again;
  // The result goes to a pointer declared outside, so the lookup is measured without freeing the
  // shaping it returns.
  auto lookUp = [&] { again = gfx::shapeShared(text, p); };
  if (test::AllocationCount::available()) {
    EXPECT_EQ(test::AllocationCount::of(lookUp), 0);
  } else {
    lookUp();
  }
  EXPECT_EQ(again.get(), first.get());
  // The copy served by shape() is the same shaping.
  gfx::Shaped copy = gfx::shape(text, p);
  EXPECT_EQ(copy.advance, first->advance);
  EXPECT_EQ(copy.advances, first->advances);
  ASSERT_EQ(copy.runs.size(), first->runs.size());
  for (size_t i = 0; i < copy.runs.size(); i++) {
    EXPECT_EQ(copy.runs[i].glyphs, first->runs[i].glyphs);
    EXPECT_EQ(copy.runs[i].font, first->runs[i].font);
  }
  // Any other input of the shaping is another entry.
  Paint spaced = p;
  spaced.letterSpacing = 0.1f;
  Paint featured = p;
  featured.fontFeatureSettings = "'liga' off";
  for (const Paint* other : {&spaced, &featured}) {
    // The first result is still held, so no other shaping can be given its address. Different
    // pointers therefore do mean different entries.
    EXPECT_NE(gfx::shapeShared(text, *other).get(), first.get());
  }
  // This text is the cached one less its last unit, so a lookup comparing only the shorter length
  // would wrongly match.
  EXPECT_NE(gfx::shapeShared(u"shaped once, read many time", p).get(), first.get());
  EXPECT_TRUE(gfx::shapeShared(u"", p)->runs.empty());
}

TEST_F(TextTest, TrialMeasurementsShapeAsTheCacheWouldAndKeepNothing) {
  Paint p;
  // A size of its own each time the test runs in a process: nothing cached.
  static int runs = 0;
  // Steps of an eighth are exact in a float, so successive rounds give 23, 23.125, 23.25 and never
  // two equal sizes by rounding.
  p.textSize = 23 + 0.125f * static_cast<float>(runs++);
  p.letterSpacing = 0.05f;
  const std::u16string texts[] = {u"tried at 23 px", u"a\U0001F600b fi", u"tried at 23 pz"};
  // Advances are written through a bare pointer, with no length to check against, so the buffer
  // must hold at least one float per unit. The longest text here has 14, and 32 are given.
  std::vector<float> measured(32, -1.0f);
  {
    gfx::TrialShaping trial;
    for (const auto& text : texts) {
      SCOPED_TRACE(gfx::toU8(text));
      auto before = gfx::shapeStats();
      float total = gfx::shapeAdvances(text, p, measured.data());
      EXPECT_EQ(gfx::shapeStats().shaped, before.shaped + 1);
      // Shaped for drawing, the same text is shaped again: the trial kept
      // nothing; and the two agree.
      gfx::Shaped kept = gfx::shape(text, p);
      EXPECT_EQ(gfx::shapeStats().shaped, before.shaped + 2);
      EXPECT_EQ(total, kept.advance);
      // Just the first units of the buffer belong to this text; those past it hold values of an
      // earlier text or the initial -1.
      EXPECT_EQ(std::vector<float>(measured.begin(), measured.begin() + text.size()),
                kept.advances);
    }
    // A miss shapes in the thread's kept storage, a hit reads the cache:
    // neither allocates.
    auto measureAgain = [&] {
      // Both texts have 14 units, like ones already shaped in this trial, so the storage needs no
      // growth when the count is taken.
      gfx::shapeAdvances(u"tried at 23 px", p, measured.data());  // cached by shape()
      gfx::shapeAdvances(u"tried at 23 py", p, measured.data());  // never cached
    };
    if (test::AllocationCount::available()) {
      EXPECT_EQ(test::AllocationCount::of(measureAgain), 0);
    } else {
      measureAgain();
    }
  }
}

// ---- Styled text and spans ----

TEST(Spans, InsertionsMoveBoundariesByMode) {
  SpannableStringBuilder b;
  // 33 is 0x21: start mode 2, end mode 1. Text inserted at a boundary pushes a mode 2 boundary
  // along and leaves a mode 1 boundary in place. Here the start moves to 3 while the end would
  // stay at 0, so the end is expected at 3 too: a span does not end before it starts.
  b.setSpan(UnderlineSpan{}, 0, 0, 33);
  b.append("abc");
  ASSERT_EQ(b.spans.size(), 1u);
  EXPECT_EQ(b.spans[0].start, 3);
  EXPECT_EQ(b.spans[0].end, 3);

  SpannableStringBuilder g;
  // The modes are the other way round, so the start stays, the end moves, and the empty span grows
  // to cover what was added.
  g.setSpan(UnderlineSpan{}, 0, 0, 0x12);
  g.append("abc");
  EXPECT_EQ(g.spans[0].start, 0);
  EXPECT_EQ(g.spans[0].end, 3);

  SpannableStringBuilder h("0123456");
  h.setSpan(StyleSpan{1}, 2, 5, 0x20);  // start mode 2
  h.setSpan(StyleSpan{1}, 2, 5, 0x10);  // start mode 1
  h.insert(2, "xx");
  EXPECT_EQ(h.spans[0].start, 4);
  EXPECT_EQ(h.spans[1].start, 2);
}

TEST(Spans, ReplacementsKeepOrDropSpans) {
  struct Case {
    // Units 2 to 5 are replaced, so "xy" shortens the text by one. The first span covers just that
    // range and becomes 2 to 4; with an empty replacement it goes. Spans flagged 33 strictly
    // inside go either way. An end at 10 moves to 9, and a start at 3, inside the replaced part,
    // falls back to 2. The new offsets are not read for dropped spans.
    int start, end, flags;
    std::string with;
    bool kept;
    int newStart, newEnd;
  } cases[] = {
      {2, 5, 33, "xy", true, 2, 4}, {2, 5, 33, "", false, 0, 0},  {3, 4, 33, "xy", false, 0, 0},
      {3, 4, 33, "", false, 0, 0},  {0, 10, 0, "xy", true, 0, 9}, {3, 10, 0, "xy", true, 2, 9},
  };
  for (const auto& c : cases) {
    SpannableStringBuilder b("0123456789");
    b.setSpan(ForegroundColorSpan{1}, c.start, c.end, c.flags);
    b.replace(2, 5, c.with);
    ASSERT_EQ(b.spans.size(), c.kept ? 1u : 0u) << c.start << " " << c.with;
    if (c.kept) {
      EXPECT_EQ(b.spans[0].start, c.newStart);
      EXPECT_EQ(b.spans[0].end, c.newEnd);
    }
  }
  SpannableStringBuilder all("abcde");
  all.setSpan(UnderlineSpan{}, 0, 5, 33);
  all.setSpan(UnderlineSpan{}, 1, 3, 0);
  // One span must remain, collapsed to 0. The table's second row drops a span flagged 33 whose
  // text is removed, so by that rule the one with flags 0 stays.
  all.remove(0, 5);
  ASSERT_EQ(all.spans.size(), 1u);
  EXPECT_EQ(all.spans[0].start, 0);
  EXPECT_EQ(all.spans[0].end, 0);
  EXPECT_EQ(all.text, "");

  SpannableStringBuilder self("ab");
  self.setSpan(UnderlineSpan{}, 0, 1, 0);
  // The builder is its own argument, so its text and spans must not be read while they are being
  // changed. The copied span lands at 0 + 2, the old length.
  self.append(self);
  EXPECT_EQ(self.text, "abab");
  EXPECT_EQ(self.spans.size(), 2u);
  EXPECT_EQ(self.spans[1].start, 2);
}

TEST(Spans, RangeErrors) {
  SpannableStringBuilder b("hello");
  EXPECT_EQ(errorOf([&] { b.setSpan(UnderlineSpan{}, 4, 2, 0); }),
            "setSpan (4 ... 2) has end before start");
  EXPECT_EQ(errorOf([&] { b.setSpan(UnderlineSpan{}, 0, 9, 0); }),
            "setSpan (0 ... 9) ends beyond length 5");
  // This range is in order, so the complaint is about its start and not its end.
  EXPECT_EQ(errorOf([&] { b.setSpan(UnderlineSpan{}, -2, -1, 0); }),
            "setSpan (-2 ... -1) starts before 0");
  EXPECT_EQ(errorOf([&] { b.replace(3, 2, "x"); }), "replace (3 ... 2)");
  for (auto [s, e] : {std::pair{-1, 2}, {3, 2}, {0, 6}}) {
    EXPECT_EQ(errorOf([&, s = s, e = e] { b.subSequence(s, e); }), "subSequence: start/end");
  }
}

TEST(Spans, SubSequenceClampsSpans) {
  SpannableStringBuilder b("0123456789");
  b.setSpan(UnderlineSpan{}, 0, 5, 0);
  b.setSpan(TypefaceSpan{}, 3, 8, 0);
  // Cut at 5, the span 0 to 5 merely touches the piece and is kept as an empty one. The span 3 to
  // 8 would become -2 to 3 and is clamped to 0 to 3.
  CharSequence s = b.subSequence(5, 10);
  ASSERT_EQ(s.spans.size(), 2u);
  EXPECT_EQ(s.spans[0].start, 0);
  EXPECT_EQ(s.spans[0].end, 0);
  EXPECT_EQ(s.spans[1].start, 0);
  EXPECT_EQ(s.spans[1].end, 3);
  // A split surrogate pair keeps its lone half.
  SpannableStringBuilder e("a\U0001F600");
  EXPECT_EQ(e.subSequence(0, 2).length(), 2);
}

TEST(Spans, FiltersAndHelpers) {
  InputFilter::LengthFilter f(5);
  CharSequence dest4("abcd"), dest5("abcde");
  // Four of five units are taken, so one of the three fits. With none left the answer is an empty
  // text, which rejects the insertion; no value at all means the source goes in as it is.
  EXPECT_EQ(f.filter("xyz", 0, 3, dest4, 4, 4)->text, "x");
  EXPECT_EQ(f.filter("xyz", 0, 3, dest5, 5, 5)->text, "");
  EXPECT_FALSE(f.filter("x", 0, 1, dest4, 4, 4).has_value());
  InputFilter::LengthFilter two(2);
  // Two units would fit, but the second is the first half of the emoji's pair. The cut moves back
  // to keep the pair whole.
  EXPECT_EQ(two.filter("a\U0001F600", 0, 3, CharSequence(""), 0, 0)->text, "a");

  InputFilter::AllCaps caps;
  EXPECT_EQ(caps.filter("abc", 0, 3, CharSequence(), 0, 0)->text, "ABC");
  EXPECT_FALSE(caps.filter("ABC", 0, 3, CharSequence(), 0, 0).has_value());
  SpannableStringBuilder styled("straße");
  styled.setSpan(UnderlineSpan{}, 0, 6, 0);
  auto up = caps.filter(styled, 0, 6, CharSequence(), 0, 0);
  // The capitals are seven units for six, so the old offsets no longer match the text, and the
  // result is expected without spans.
  EXPECT_EQ(up->text, "STRASSE");
  EXPECT_TRUE(up->spans.empty());

  EXPECT_EQ(TextUtils::join(",", {}), "");
  EXPECT_EQ(TextUtils::join(",", {"a"}), "a");
  EXPECT_EQ(TextUtils::join(", ", {"a", "b"}), "a, b");
  // The ampersand must be replaced before, or together with, the others; done last it would turn
  // &lt; into &amp;lt;.
  EXPECT_EQ(TextUtils::htmlEncode("é<\"&'>"), "é&lt;&quot;&amp;&#39;&gt;");
}

// ---- Runs and measurement ----

TEST_F(TextTest, RunsCutAtSpanBoundaries) {
  TextPaint base;
  std::u16string text = u"abcdefgh";
  std::vector<CharSequence::SpanRange> spans{{ForegroundColorSpan{1}, 0, 5, 0},
                                             {RelativeSizeSpan{2}, 3, 8, 0}};
  std::vector<text_detail::Run> runs;
  std::vector<float> adv;
  // The boundaries 0, 3, 5 and 8 give three runs. The middle one lies under both spans, so its
  // size is 12 * 2 = 24.
  text_detail::measure(text, spans, 0, 8, base, runs, adv);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].start, 3);
  EXPECT_EQ(runs[1].end, 5);
  EXPECT_EQ(runs[1].spans.size(), 2u);
  EXPECT_EQ(runs[1].paint.textSize, 24);
  EXPECT_EQ(runs[0].paint.color, 1);

  std::vector<CharSequence::SpanRange> one{{UnderlineSpan{}, 2, 4, 0}};
  // The vectors still hold the last result, in which the fourth advance was that of a letter. It
  // must be cleared, as advances are indexed by the whole text and not by the measured range.
  text_detail::measure(text, one, 0, 3, base, runs, adv);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].spans.size(), 1u);
  EXPECT_EQ(adv[3], 0);  // outside the measured range

  text_detail::measure(text, {}, 2, 2, base, runs, adv);
  // An empty range still gives one run, so there is a paint to take a height from.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].start, 2);
  EXPECT_EQ(runs[0].end, 2);
}

TEST_F(TextTest, SpanPaints) {
  TextPaint base;
  base.density = 1.5f;
  text_detail::Run run;
  run.spans = {RelativeSizeSpan{0.5f}, RelativeSizeSpan{0.5f}, ForegroundColorSpan{1},
               ForegroundColorSpan{2}, UnderlineSpan{},        StrikethroughSpan{},
               BackgroundColorSpan{7}};
  TextPaint p = text_detail::runPaint(base, run);
  // Relative sizes multiply, 12 * 0.5 * 0.5 = 3, whereas of two colours the later one wins. The
  // two bits of 0x18 are those of underline and strikethrough together.
  EXPECT_EQ(p.textSize, 3);
  EXPECT_EQ(p.color, 2);
  EXPECT_EQ(p.bgColor, 7);
  EXPECT_EQ(p.flags & 0x18, 0x18);
  run.spans = {AbsoluteSizeSpan{14, true}};
  // The flag asks for density scaling: 14 * 1.5 = 21.
  EXPECT_EQ(text_detail::runPaint(base, run).textSize, 21);

  // The default family has a real bold face, but no italic one.
  run.spans = {StyleSpan{1}};
  p = text_detail::runPaint(base, run);
  EXPECT_EQ(p.typeface, Typeface::DEFAULT_BOLD);
  EXPECT_EQ(p.flags & Paint::FAKE_BOLD_TEXT_FLAG, 0);
  run.spans = {StyleSpan{2}};
  p = text_detail::runPaint(base, run);
  EXPECT_EQ(p.textSkewX, 0);  // the typeface reports italic (it is faked when drawn)
  TextPaint lucky;
  AssetManager assets(ORVEK_SOURCE_DIR "/assets");
  lucky.typeface = Typeface::createFromAsset(assets, "fonts/LuckiestGuy-Regular.ttf");
  run.spans = {StyleSpan{1}};
  // This font has no bold face to switch to, so the bold is marked on the typeface itself.
  EXPECT_EQ(text_detail::runPaint(lucky, run).typeface->impl->fakeBold, true);
}

TEST_F(TextTest, DesiredWidthAndEllipsize) {
  TextPaint p;
  std::vector<float> w;
  p.getTextWidths("ab", w);
  // The width is that of the widest line, here the second, and not the sum of both.
  EXPECT_NEAR(Layout::getDesiredWidth("ab\nabab", p), 2 * (w[0] + w[1]), 1e-3);
  EXPECT_EQ(Layout::getDesiredWidth("", p), 0);

  SpannableStringBuilder s("palavra longa demais");
  s.setSpan(UnderlineSpan{}, 0, 7, 0);
  EXPECT_EQ(TextUtils::ellipsize(s, p, 1000, TextUtils::END).spans.size(), 1u);
  float dots = p.measureText("…");
  // The room would also hold the space after the word, yet the expected text has none: spaces next
  // to the dots are trimmed. The same goes for the start case below.
  float avail = p.measureText("palavra ") + dots;
  CharSequence end = TextUtils::ellipsize(s, p, avail, TextUtils::END);
  EXPECT_EQ(end.text, "palavra…");
  EXPECT_EQ(end.spans.size(), 1u);
  // When not even the dots fit, nothing is returned rather than dots that overflow.
  EXPECT_EQ(TextUtils::ellipsize(s, p, dots - 1, TextUtils::END).text, "");
  CharSequence start =
      TextUtils::ellipsize(s, p, p.measureText(" demais") + dots, TextUtils::START);
  EXPECT_EQ(start.text, "…demais");
  CharSequence mid =
      TextUtils::ellipsize(s, p, p.measureText("pala demais") + dots, TextUtils::MIDDLE);
  EXPECT_EQ(mid.text.find("…") != std::string::npos, true);
  // Where the middle is cut is left open; the result has to fit, with a pixel allowed for rounding
  // up.
  EXPECT_LE(p.measureText(mid.text), p.measureText("pala demais") + dots + 1);
}

TEST(TextCopy, TypefaceSpanOutlivesItsSource) {
  auto t = std::make_shared<Typeface>();
  std::weak_ptr<Typeface> weak = t;
  CharSequence copy;
  {
    SpannableStringBuilder b("abc");
    b.setSpan(TypefaceSpan{t}, 0, 3, 0);
    // From here the builder's span is the sole owner. Once the builder is gone too, the typeface
    // lives only if the copy shares ownership.
    t.reset();
    copy = b;
  }
  EXPECT_FALSE(weak.expired());
  EXPECT_EQ(std::get<TypefaceSpan>(*copy.spans[0].span).typeface, weak.lock());
}

}  // namespace
}  // namespace droid
