// The cache of shaped texts: its entries' storage is made once and shaped
// into again, never under a caller that still holds a result.

#include "droid/graphics/text_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "droid/graphics/paint.h"
#include "droid/graphics/text.h"
#include "droid/graphics/typeface.h"
#include "support/allocation_count.h"
#include "support/project_fonts.h"

namespace droid::gfx {
// The shaped-text cache emptied (text_shape.cpp; for tests only).
void resetShapeCacheForTesting();
}  // namespace droid::gfx

namespace droid {
namespace {

const char* kSymbola = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf";

// A shaping read out whole, the identity of each run's glyph source with it.
struct RunCopy {
  std::vector<uint32_t> glyphs;
  std::vector<double> positions;  // x, y of each glyph
  bool fakeBold = false;
  double skewX = 0, scaleX = 0;
  bool font = false;
  uint64_t fontId = 0;
  double fontScale = 0;
  bool operator==(const RunCopy&) const = default;
};

struct ShapedCopy {
  float advance = 0;
  std::vector<float> advances;
  std::vector<RunCopy> runs;
  bool operator==(const ShapedCopy&) const = default;
};

ShapedCopy copyOf(const gfx::Shaped& s) {
  ShapedCopy c{s.advance, s.advances, {}};
  for (const auto& run : s.runs) {
    RunCopy r;
    r.glyphs = run.glyphs;
    for (const auto& p : run.positions) r.positions.insert(r.positions.end(), {p.x, p.y});
    r.fakeBold = run.fakeBold;
    r.skewX = run.skewX;
    r.scaleX = run.scaleX;
    r.font = run.font != nullptr;
    if (run.font) run.font->cacheIdentity(r.fontId, r.fontScale);
    c.runs.push_back(std::move(r));
  }
  return c;
}

void expectSame(const ShapedCopy& got, const ShapedCopy& want) {
  EXPECT_EQ(got.advance, want.advance);
  EXPECT_EQ(got.advances, want.advances);
  ASSERT_EQ(got.runs.size(), want.runs.size());
  for (size_t i = 0; i < got.runs.size(); i++) {
    SCOPED_TRACE("run " + std::to_string(i));
    const RunCopy &g = got.runs[i], &w = want.runs[i];
    EXPECT_EQ(g.glyphs, w.glyphs);
    EXPECT_EQ(g.positions, w.positions);
    EXPECT_EQ(g.fakeBold, w.fakeBold);
    EXPECT_EQ(g.skewX, w.skewX);
    EXPECT_EQ(g.scaleX, w.scaleX);
    EXPECT_TRUE(g.font);
    EXPECT_EQ(g.fontId, w.fontId);
    EXPECT_EQ(g.fontScale, w.fontScale);
  }
}

class ShapeCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::useProjectFonts({kSymbola});
    // Texts of their own each time a test runs in the process: nothing of
    // theirs is cached before.
    static int rounds = 0;
    round = std::to_string(rounds++);
  }
  std::u16string text(const std::string& s) const { return gfx::toU16(s + "#" + round); }

  // Shapes more new texts than the cache has entries, so that every slot is
  // taken again: texts of up to 24 units in one run when short, else also
  // longer ones, with fallback runs, and ones that draw no glyph.
  void churn(const Paint& p, const std::string& name, bool shortOnly = false) const {
    for (uint32_t i = 0; i < gfx::kShapeCacheEntries + 64; i++) {
      std::u16string t = text(name + std::to_string(i));
      switch (shortOnly ? 4 : i % 5) {
        case 0:
          t = t.substr(0, 1 + i % 3) + u"\U0001F600" + t;
          break;
        case 1:
          t += std::u16string(i % 32, u'w');
          break;
        case 2: {
          // The text's bits as zero-width characters.
          std::u16string bits;
          for (char16_t c : t) {
            for (int b = 0; b < 8; b++) bits += (c >> b) & 1 ? u'\u200D' : u'\u200B';
          }
          t = bits;
          break;
        }
        default:
          t.resize(std::min<size_t>(t.size(), 24), u' ');
          break;
      }
      gfx::shapeShared(t, p);
    }
  }

  std::string round;
};

TEST_F(ShapeCacheTest, AMissOnceTheCacheIsFullShapesIntoKeptStorage) {
  // From an empty cache: entries that earlier tests of the process still
  // hold would otherwise gather at its least recently used end.
  gfx::resetShapeCacheForTesting();
  Paint p;
  p.textSize = 15;
  churn(p, "full ");
  // Once more with short texts: what grew is let go when the storage slots
  // keep beyond their first room is past its bound.
  churn(p, "short ", true);
  std::vector<std::u16string> texts;
  for (int i = 0; i < 48; i++) {
    // Up to 24 units: a frame rate, a round trip, a short label.
    std::u16string t = gfx::toU16(std::to_string(i) + " FPS " + round + std::string(i % 16, 'x'));
    texts.push_back(t.substr(0, 24));
  }
  const auto before = gfx::shapeStats();
  auto misses = [&] {
    for (const auto& t : texts) gfx::shapeShared(t, p);
  };
  if (test::AllocationCount::available()) {
    EXPECT_EQ(test::AllocationCount::of(misses), 0);
  } else {
    misses();
  }
  EXPECT_EQ(gfx::shapeStats().shaped, before.shaped + static_cast<long long>(texts.size()));
  // And they were kept: shaped again, each is a hit.
  for (const auto& t : texts) gfx::shapeShared(t, p);
  EXPECT_EQ(gfx::shapeStats().cached, before.cached + static_cast<long long>(texts.size()));
}

TEST_F(ShapeCacheTest, ASlotTakenAgainShapesAsTheFirstTime) {
  Paint plain;
  plain.textSize = 16;
  Paint spaced = plain;
  spaced.letterSpacing = 0.1f;
  Paint bold = plain;
  bold.flags |= Paint::FAKE_BOLD_TEXT_FLAG;
  bold.textSkewX = -0.25f;
  Paint wide = plain;
  wide.textScaleX = 1.5f;
  wide.textSize = 31;
  struct Case {
    std::u16string text;
    const Paint* paint;
    size_t runs;
  };
  const Case cases[] = {
      {text("a"), &plain, 1},
      {text("60 FPS"), &plain, 1},
      {text("twenty-four").append(24, u'.').substr(0, 24), &plain, 1},
      {text("twenty-five").append(25, u'.').substr(0, 25), &plain, 1},
      {text("a text of many more units than a slot is made for, one run still"), &plain, 1},
      {u"a\U0001F600b" + text(""), &plain, 3},
      {u" \U0001F600 \U0001F600" + text(""), &plain, 3},
      {u"\u200B\u200D", &plain, 0},
      {text("fi spaced"), &spaced, 1},
      {u"bold \U0001F600" + text(""), &bold, 3},
      {text("wide"), &wide, 1},
  };
  const uint64_t primary = gfx::resolveTypeface(plain).face->uniqueId();
  std::vector<ShapedCopy> first;
  for (const auto& c : cases) {
    SCOPED_TRACE(gfx::toU8(c.text));
    // Measured apart first, in the thread's own storage.
    std::vector<float> measured(c.text.size());
    float total;
    {
      gfx::TrialShaping trial;
      total = gfx::shapeAdvances(c.text, *c.paint, measured.data());
    }
    first.push_back(copyOf(*gfx::shapeShared(c.text, *c.paint)));
    const ShapedCopy& s = first.back();
    EXPECT_EQ(s.advance, total);
    EXPECT_EQ(s.advances, measured);
    ASSERT_EQ(s.runs.size(), c.runs);
    if (c.runs == 1) {
      EXPECT_EQ(s.runs[0].fontId, primary);
      EXPECT_EQ(s.runs[0].fontScale, static_cast<double>(c.paint->textSize) /
                                         gfx::resolveTypeface(plain).face->unitsPerEm());
    }
    if (c.runs == 3) {
      EXPECT_NE(s.runs[1].fontId, s.runs[0].fontId);  // the fallback face
    }
  }
  for (const Paint* p : {&plain, &spaced, &bold}) churn(*p, "again ");
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(gfx::toU8(cases[i].text));
    const auto before = gfx::shapeStats();
    const ShapedCopy again = copyOf(*gfx::shapeShared(cases[i].text, *cases[i].paint));
    EXPECT_EQ(gfx::shapeStats().shaped, before.shaped + 1);  // shaped anew
    expectSame(again, first[i]);
  }
}

TEST_F(ShapeCacheTest, AResultHeldByACallerNeverChanges) {
  Paint p;
  p.textSize = 18;
  // Held as the cache's own shapings, more of them than the cache looks
  // past for one no one holds, and as a copy that shares its glyph sources.
  std::vector<std::u16string> texts;
  std::vector<std::shared_ptr<const gfx::Shaped>> held;
  std::vector<ShapedCopy> heldBefore;
  for (int i = 0; i < 12; i++) {
    texts.push_back(text("held " + std::to_string(i)) + u" \U0001F600");
    held.push_back(gfx::shapeShared(texts.back(), p));
    heldBefore.push_back(copyOf(*held.back()));
    ASSERT_EQ(heldBefore.back().runs.size(), 2u);
  }
  const gfx::Shaped copied = gfx::shape(text("copied"), p);
  const ShapedCopy copiedBefore = copyOf(copied);
  Paint other = p;
  other.textSize = 27;
  churn(other, "past ");
  for (size_t i = 0; i < held.size(); i++) {
    SCOPED_TRACE(gfx::toU8(texts[i]));
    expectSame(copyOf(*held[i]), heldBefore[i]);
    // The same text, when looked up again, is as it was.
    expectSame(copyOf(*gfx::shapeShared(texts[i], p)), heldBefore[i]);
  }
  expectSame(copyOf(copied), copiedBefore);
  expectSame(copyOf(*gfx::shapeShared(text("copied"), p)), copiedBefore);
}

TEST_F(ShapeCacheTest, EntriesPastTheUnitsAreLetGoOldestFirst) {
  Paint p;
  p.textSize = 12;
  const size_t longest = gfx::kShapeCacheLongestText;
  auto longText = [&](int i) {
    std::u16string t = text("long " + std::to_string(i) + " ");
    t.resize(longest, u'x');
    return t;
  };
  // The first and as many more as the units hold: the first goes.
  const int fit = static_cast<int>(gfx::kShapeCacheUnits / longest);
  for (int i = 0; i <= fit; i++) gfx::shapeShared(longText(i), p);
  auto before = gfx::shapeStats();
  for (int i = 1; i <= fit; i++) gfx::shapeShared(longText(i), p);
  EXPECT_EQ(gfx::shapeStats().shaped, before.shaped);
  EXPECT_EQ(gfx::shapeStats().cached, before.cached + fit);
  before = gfx::shapeStats();
  gfx::shapeShared(longText(0), p);
  EXPECT_EQ(gfx::shapeStats().shaped, before.shaped + 1);
  // Which let the least recently used go: the second.
  gfx::shapeShared(longText(fit), p);
  gfx::shapeShared(longText(1), p);
  EXPECT_EQ(gfx::shapeStats().shaped, before.shaped + 2);
  // A text past the longest is shaped each time, never kept.
  std::u16string tooLong = longText(-1) + u"y";
  before = gfx::shapeStats();
  auto a = gfx::shapeShared(tooLong, p);
  auto b = gfx::shapeShared(tooLong, p);
  EXPECT_EQ(gfx::shapeStats().shaped, before.shaped + 2);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->advances.size(), tooLong.size());
}

TEST_F(ShapeCacheTest, ThreadsShapingAtOnceEachGetTheirTextsGlyphs) {
  Paint p;
  p.textSize = 14;
  // Each digit's glyph, shaped alone.
  uint32_t digit[10];
  for (int d = 0; d < 10; d++) {
    digit[d] = gfx::shapeShared(gfx::toU16(std::to_string(d)), p)->runs.at(0).glyphs.at(0);
  }
  const std::string tag = round;
  // The text's digits, each as its glyph, in one run.
  auto check = [&](const gfx::Shaped& s, const std::string& n) {
    if (s.runs.size() != 1 || s.runs[0].glyphs.size() != n.size() ||
        s.advances.size() != n.size()) {
      return false;
    }
    for (size_t k = 0; k < n.size(); k++) {
      if (s.runs[0].glyphs[k] != digit[n[k] - '0']) return false;
    }
    return true;
  };
  auto work = [&](int thread, int& faults) {
    std::vector<std::shared_ptr<const gfx::Shaped>> kept;
    std::vector<std::string> keptText;
    for (int i = 0; i < 2500; i++) {
      // Numbers shared by the threads, more than the cache holds.
      const std::string number = std::to_string((i * 7 + thread * 1000) % 6000) + tag;
      auto shaped = gfx::shapeShared(gfx::toU16(number), p);
      if (i % 100 == 0) {
        kept.push_back(shaped);
        keptText.push_back(number);
      }
      if (!check(*shaped, number)) faults++;
    }
    for (size_t k = 0; k < kept.size(); k++) {
      if (!check(*kept[k], keptText[k])) faults++;
    }
  };
  int faults[4] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) threads.emplace_back(work, t, std::ref(faults[t]));
  for (auto& t : threads) t.join();
  for (int f : faults) EXPECT_EQ(f, 0);
}

}  // namespace
}  // namespace droid
