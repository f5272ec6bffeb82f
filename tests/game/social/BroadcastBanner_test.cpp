// The broadcast banner in a frame of the real activity on the UI host: its
// box and ornaments, its timeline frame by frame on the frozen clock, its
// cached layers and the failure when the HUD has no room for it.
#include "game/social/BroadcastBanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "game/core/intake_fixture.h"
#include "game/social/BroadcastLayout.h"

namespace orvek {
namespace {

constexpr int GONE = droid::View::GONE;
constexpr int VISIBLE = droid::View::VISIBLE;

int round(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

class BannerTest : public test::InWorldTest {
 protected:
  void SetUp() override {
    InWorldTest::SetUp();
    frame();
    banner = std::make_shared<BroadcastBanner>(activity.get());
  }
  void TearDown() override {
    if (banner) banner->release();
    banner.reset();
    InWorldTest::TearDown();
  }
  void show(const std::string& text) {
    banner->show(content.get(), geometry, false, std::nullopt, text);
  }
  // One frame at `ms` after the broadcast was shown.
  void at(int64_t ms) {
    droid::SystemClock::setUptimeForTesting(banner->shownAt + ms);
    frame();
  }

  NativeHudGeometry geometry{1280, 720, 1.0f};
  std::shared_ptr<BroadcastBanner> banner;
};

TEST_F(BannerTest, TheBoxFollowsTheSenderLine) {
  const struct {
    const char* text;
    bool ornaments;
    float extra;  // units beyond the message block
  } cases[] = {
      {"Ana: bom dia a todos", true, 33},
      {"bom dia a todos", false, 16},
      // A sender too wide for ornaments beside it.
      {"Anabela Cristina de Souza Albuquerque Mendes Ferreira Lima: oi", false, 33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    show(c.text);
    const float u = banner->unit;
    EXPECT_EQ(banner->getParent(), content.get());
    EXPECT_EQ(banner->contentDescription, c.text);
    EXPECT_FLOAT_EQ(banner->messageTop(), (c.extra == 33 ? 25 : 8) * u);
    const auto& p =
        *std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(banner->getLayoutParams());
    const float units = static_cast<float>(banner->layout->getHeight()) / u + c.extra;
    EXPECT_EQ(p.height, round(u * units));
    EXPECT_EQ(banner->ornaments[0].has_value(), c.ornaments);
    EXPECT_EQ(banner->ornaments[1].has_value(), c.ornaments);
    EXPECT_EQ(banner->ornamentShaders[0] != nullptr, c.ornaments);
    if (c.ornaments) {
      // Gold lines of at most 54 units, 8 units beside the sender, mirrored.
      const auto& left = *banner->ornaments[0];
      const auto& right = *banner->ornaments[1];
      const float centre = (left.diamond + right.diamond) / 2;
      EXPECT_NEAR(centre, static_cast<float>(p.width) / 2, 0.5f);
      EXPECT_NEAR(left.diamond, left.to, 1e-3);
      EXPECT_NEAR(right.diamond, right.from, 1e-3);
      EXPECT_NEAR(left.to - left.from, right.to - right.from, 1e-3);
      EXPECT_LE(left.to - left.from, 54 * u + 1e-3);
      EXPECT_NEAR(right.diamond - centre, banner->senderPaint.measureText("Ana") / 2 + 8 * u, 1e-2);
    }
  }
}

// On a small HUD the sender and the message keep the smallest text size,
// and the sender's line grows with it: the message starts under it.
TEST_F(BannerTest, ASmallHudKeepsTheSmallestTextAndTheSenderAboveTheMessage) {
  for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 600}}) {
    SCOPED_TRACE(width);
    geometry = NativeHudGeometry(width, height, 1.0f);
    show("Sistema: Bem-vinda ao mundo local de Orvek Devizu!");
    EXPECT_GE(banner->senderPaint.getTextSize(), BroadcastBanner::SMALLEST_TEXT);
    EXPECT_GE(banner->messagePaint.getTextSize(), BroadcastBanner::SMALLEST_TEXT);
    droid::Paint::FontMetrics sender;
    banner->senderPaint.getFontMetrics(&sender);
    EXPECT_LE(banner->senderBaseline + sender.descent, banner->messageTop());
    const auto& p =
        *std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(banner->getLayoutParams());
    EXPECT_GE(static_cast<float>(p.height),
              banner->messageTop() + static_cast<float>(banner->layout->getHeight()));
    banner->release();
  }
}

TEST_F(BannerTest, ABroadcastPopsInHoldsAndFadesOut) {
  const std::string text = "Ana: " + std::string(31, 'x');
  ASSERT_EQ(droid::jstr::length(text), 36);
  show(text);
  EXPECT_EQ(banner->hideAt - banner->shownAt, 6000);
  const float u = banner->unit;
  const struct {
    int64_t ms;
    float alpha, scale, rise;
  } frames[] = {
      {0, 0, 0.7f, 0},
      {140, 0.5333f, 1.0f, 0},
      {5550, 1, 1, 0},
      {5775, 0.5f, 1, 5 * u},
      {5999, 1 / 450.0f, 1, 10 * u * (1 - 1 / 450.0f)},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.ms);
    at(f.ms);
    EXPECT_EQ(banner->getVisibility(), VISIBLE);
    EXPECT_NEAR(banner->getAlpha(), f.alpha, 1e-3);
    EXPECT_NEAR(banner->getScaleX(), f.scale, 1e-4);
    EXPECT_NEAR(banner->getScaleY(), f.scale, 1e-4);
    EXPECT_NEAR(-banner->getTranslationY(), f.rise, 2e-2);
  }
  at(6000);
  EXPECT_EQ(banner->getVisibility(), GONE);
  // Nothing more is posted: a later frame leaves the banner as it is.
  banner->setAlpha(0.25f);
  at(6100);
  at(7000);
  EXPECT_EQ(banner->getAlpha(), 0.25f);
  EXPECT_EQ(banner->getVisibility(), GONE);

  // A 40-character text with one emoji counts 41 units of display time.
  show(std::string(39, 'a') + "\U0001F600");
  EXPECT_EQ(banner->hideAt - banner->shownAt, BroadcastLayout::duration(41));
}

TEST_F(BannerTest, ASecondBroadcastRestartsWhileAReflowKeepsTheTimeline) {
  show("Ana: primeiro aviso");
  at(3000);
  EXPECT_EQ(banner->getScaleX(), 1.0f);
  const int64_t first = banner->shownAt;
  droid::SystemClock::setUptimeForTesting(first + 3000);
  show(
      "Bia: segundo aviso, bem mais longo que o primeiro, que ocupa mais linhas na faixa "
      "do alto da tela e por isso deixa o banner mais alto");
  EXPECT_EQ(banner->shownAt, first + 3000);
  EXPECT_EQ(banner->sender, "Bia");
  at(0);
  EXPECT_NEAR(banner->getScaleX(), 0.7f, 1e-4);
  EXPECT_NEAR(banner->getAlpha(), 0, 1e-4);

  // A reflow for another viewport moves it without a new timeline.
  at(1000);
  const NativeHudGeometry portrait(720, 1280, 1.0f);
  const int64_t shown = banner->shownAt;
  const int64_t hides = banner->hideAt;
  banner->reflow(content.get(), portrait, true, std::nullopt);
  EXPECT_EQ(banner->shownAt, shown);
  EXPECT_EQ(banner->hideAt, hides);
  EXPECT_FLOAT_EQ(banner->unit, portrait.unit);
  at(1016);
  EXPECT_EQ(banner->getScaleX(), 1.0f);
  EXPECT_EQ(banner->getAlpha(), 1.0f);

  // Faded out, a reflow does nothing.
  at(banner->hideAt - banner->shownAt);
  ASSERT_EQ(banner->getVisibility(), GONE);
  const auto before = banner->getLayoutParams();
  banner->reflow(content.get(), geometry, false, std::nullopt);
  EXPECT_EQ(banner->getLayoutParams(), before);
  EXPECT_EQ(banner->getVisibility(), GONE);
}

TEST_F(BannerTest, AReleasedBannerNeverTicksAgain) {
  show("Ana: oi");
  at(100);
  banner->release();
  EXPECT_EQ(banner->getParent(), nullptr);
  EXPECT_EQ(banner->getVisibility(), GONE);
  banner.reset();
  advance(16);
  frame();
  // A banner dropped while it shows leaves nothing behind either.
  banner = std::make_shared<BroadcastBanner>(activity.get());
  show("Ana: oi");
  content->removeView(banner.get());
  banner.reset();
  advance(16);
  frame();
}

TEST_F(BannerTest, WithNoBandTheBannerHidesAndTheFailureIsRecordedOnce) {
  const std::string failure = "HUD has no free band for the broadcast";
  const int before = recorded("game", failure);
  show("Ana: oi");
  at(1000);
  ASSERT_EQ(banner->getVisibility(), VISIBLE);
  NativeHudGeometry narrow = geometry;
  narrow.width = 200;
  banner->show(content.get(), narrow, false, std::nullopt, "Bia: sem lugar");
  EXPECT_EQ(banner->getVisibility(), GONE);
  // Hidden, it neither ticks nor takes a reflow that could fail again.
  at(1100);
  EXPECT_EQ(banner->getVisibility(), GONE);
  banner->reflow(content.get(), narrow, false, std::nullopt);
  // The log is written in order: a later record tells that it has caught up.
  FailureLog::record(activity.get(), "game", droid::IllegalStateException("banner test marker"));
  ASSERT_EQ(failuresWith("game", "banner test marker"), 1);
  EXPECT_EQ(recorded("game", failure), before + 1);

  // A reflow of a showing banner into no room does the same.
  show("Ana: oi");
  ASSERT_EQ(banner->getVisibility(), VISIBLE);
  banner->reflow(content.get(), narrow, false, std::nullopt);
  EXPECT_EQ(banner->getVisibility(), GONE);
  EXPECT_EQ(failuresWith("game", failure, before + 2), before + 2);
}

TEST_F(BannerTest, TheLayersAreDrawnOncePerTextLayoutAndSize) {
  show("Ana: bom dia");
  at(100);
  const std::shared_ptr<droid::Bitmap> first = banner->glowBitmap;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getWidth(), banner->getWidth());
  for (int64_t ms : {116, 132, 148}) {
    banner->invalidate();
    at(ms);
    EXPECT_EQ(banner->glowBitmap, first);
  }
  // A new size draws them again, once.
  banner->reflow(content.get(), NativeHudGeometry(1000, 600, 1.0f), false, std::nullopt);
  at(164);
  const std::shared_ptr<droid::Bitmap> resized = banner->glowBitmap;
  EXPECT_NE(resized, first);
  EXPECT_EQ(resized->getWidth(), banner->getWidth());
  at(180);
  EXPECT_EQ(banner->glowBitmap, resized);
  // So does a new text.
  show("Ana: boa noite");
  at(16);
  EXPECT_NE(banner->glowBitmap, resized);
  EXPECT_EQ(banner->cacheKey, "Ana\nboa noite");
}

// Gold pixels (the sender's face and its ornaments) of a layer.
int goldPixels(const droid::Bitmap& layer) {
  int n = 0;
  for (int y = 0; y < layer.getHeight(); ++y) {
    for (int x = 0; x < layer.getWidth(); ++x) {
      const auto c = static_cast<uint32_t>(layer.getPixel(x, y));
      const int a = static_cast<int>(c >> 24), r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF,
                b = c & 0xFF;
      if (a > 200 && r > 0xF0 && g > 0xC0 && g < 0xE8 && b < 0x90) ++n;
    }
  }
  return n;
}

TEST_F(BannerTest, WithoutASenderThereIsNoGoldAndNoOrnament) {
  show("Ana: bom dia");
  at(16);
  EXPECT_GT(goldPixels(*banner->crispBitmap), 50);
  show("bom dia");
  at(16);
  EXPECT_EQ(goldPixels(*banner->crispBitmap), 0);
  EXPECT_FALSE(banner->ornaments[0].has_value());
  EXPECT_FLOAT_EQ(banner->messageTop(), 8 * banner->unit);
}

TEST_F(BannerTest, SparklesAndGlowPulse) {
  show("Ana: bom dia a todos");
  at(0);
  const float u = banner->unit;
  const auto sparks = banner->sparkles(0);
  for (size_t i = 0; i < sparks.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const bool on = i == 1 || i == 3;
    ASSERT_EQ(sparks[i].has_value(), on);
    if (!on) continue;
    EXPECT_EQ(sparks[i]->alpha, 206);
    EXPECT_NEAR(sparks[i]->r / u, 5.33f, 0.01f);
  }
  // Sparkle 1 sits left of the message but at least 6 units in; 5 and 6
  // above it but at least 6 units down.
  for (int64_t t = 0; t < 1300; t += 25) {
    const auto at = banner->sparkles(t);
    for (size_t i : {0u, 4u, 5u}) {
      if (!at[i]) continue;
      EXPECT_GE(at[i]->x, 6 * u - 1e-3);
      EXPECT_GE(at[i]->y, 6 * u - 1e-3);
    }
  }
  const struct {
    int64_t t;
    int alpha;
  } glow[] = {{0, 203}, {400, 255}, {1200, 150}, {2000, 255}};
  for (const auto& g : glow) EXPECT_EQ(BroadcastBanner::glowAlpha(g.t), g.alpha) << g.t;
}

}  // namespace
}  // namespace orvek
