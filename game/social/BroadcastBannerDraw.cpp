// The banner's drawing: the halos, outlines, sender and ornaments drawn once
// into two cached layers per text, layout and size; each frame the layers,
// the message face under a moving gradient and a shine, and the sparkles.
// A frame makes no shader, path or bitmap: it moves the shaders' local
// matrices and refills the one scratch path.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "droid/graphics/canvas.h"
#include "droid/lang/system.h"
#include "game/social/BroadcastBanner.h"

namespace orvek {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kOutline = static_cast<int>(0xE62A0F33u);
constexpr int kHalo = static_cast<int>(0xFFFF6A3Du);
constexpr int kGold = static_cast<int>(0xFFFFD36Bu);

struct SparkleSpot {
  float fx;
  float fy;
  double phase;
};

constexpr std::array<SparkleSpot, 6> kSparkles = {{
    {-0.04f, 0.30f, 0.00},
    {1.04f, 0.24f, 0.35},
    {0.08f, 1.00f, 0.60},
    {0.92f, 0.98f, 0.15},
    {0.28f, -0.06f, 0.80},
    {0.74f, -0.04f, 0.50},
}};

}  // namespace

int BroadcastBanner::glowAlpha(int64_t t) {
  const double q = 0.5 + 0.5 * std::sin(2 * kPi * static_cast<double>(t) / 1600);
  return static_cast<int>(std::floor(105 * q + 0.5)) + 150;
}

std::array<std::optional<BroadcastBanner::Spark>, 6> BroadcastBanner::sparkles(int64_t t) const {
  std::array<std::optional<Spark>, 6> out;
  if (!layout) return out;
  const float W = static_cast<float>(getWidth());
  const float H = static_cast<float>(getHeight());
  const float edge = 6 * unit;
  const float g = messageTop();
  const float laidHeight = static_cast<float>(layout->getHeight());
  for (size_t i = 0; i < kSparkles.size(); ++i) {
    const SparkleSpot& spot = kSparkles[i];
    const double s = std::sin(2 * kPi * (static_cast<double>(t) / 1300 + spot.phase));
    if (!(s > 0.02)) continue;
    Spark spark;
    spark.alpha = static_cast<int>(std::floor(255 * s + 0.5));
    spark.r = static_cast<float>(3.5 * s + 2.5) * unit;
    spark.x = messageLeft + (messageRight - messageLeft) * spot.fx;
    spark.x = std::max(std::min(spark.x, W - edge), edge);
    spark.y = g + laidHeight * spot.fy;
    spark.y = std::max(std::min(spark.y, H - edge), edge);
    out[i] = spark;
  }
  return out;
}

void BroadcastBanner::onDraw(droid::Canvas& canvas) {
  if (!layout) return;
  const int64_t t = droid::SystemClock::uptimeMillis() - shownAt;
  const int W = getWidth();
  const int H = getHeight();
  const float g = messageTop();
  const bool current = glowBitmap && cacheLayout == layout.get() && cacheWidth == W &&
                       cacheHeight == H && cacheKey.size() == sender.size() + 1 + message.size() &&
                       cacheKey.compare(0, sender.size(), sender) == 0 &&
                       cacheKey[sender.size()] == '\n' &&
                       cacheKey.compare(sender.size() + 1, std::string::npos, message) == 0;
  if (!current) buildCache(g);

  droid::Paint glow;
  glow.setAlpha(glowAlpha(t));
  canvas.drawBitmap(*glowBitmap, 0, 0, &glow);
  canvas.drawBitmap(*crispBitmap, 0, 0, nullptr);

  canvas.save();
  canvas.translate(8 * unit, g);
  messagePaint.setShadowLayer(0, 0, 0, 0);
  messagePaint.setColor(static_cast<int>(0xFFFFFFFFu));
  messagePaint.setStyle(droid::Paint::FILL);
  shaderMatrix.setTranslate(-static_cast<float>(t % 2600) / 2600 * 220 * unit, 0);
  flowShader->localMatrix = shaderMatrix;
  messagePaint.setShader(flowShader);
  layout->draw(canvas);
  const float sweep = (180 * unit + static_cast<float>(layout->getWidth())) *
                          (static_cast<float>(t % 2200) / 2200) -
                      90 * unit;
  shaderMatrix.setTranslate(sweep, 0);
  shineShader->localMatrix = shaderMatrix;
  messagePaint.setShader(shineShader);
  layout->draw(canvas);
  messagePaint.setShader(nullptr);
  canvas.restore();

  for (const std::optional<Spark>& spark : sparkles(t)) {
    if (!spark) continue;
    sparklePaint.setAlpha(spark->alpha);
    sparkle(canvas, spark->x, spark->y, spark->r);
  }
}

void BroadcastBanner::buildCache(float g) {
  const int W = getWidth();
  const int H = getHeight();
  glowBitmap =
      droid::Bitmap::createBitmap(std::max(1, W), std::max(1, H), droid::Bitmap::ARGB_8888);
  crispBitmap =
      droid::Bitmap::createBitmap(std::max(1, W), std::max(1, H), droid::Bitmap::ARGB_8888);
  const float centre = static_cast<float>(W) / 2;

  {
    droid::Canvas glow(glowBitmap);
    if (!sender.empty()) {
      senderPaint.setColor(kOutline);
      senderPaint.setStyle(droid::Paint::STROKE);
      senderPaint.setStrokeWidth(2.5f * unit);
      senderPaint.setShadowLayer(6 * unit, 0, 0, kHalo);
      glow.drawText(sender, centre, senderBaseline, senderPaint);
      senderPaint.setShadowLayer(0, 0, 0, 0);
      senderPaint.setXfermode(droid::PorterDuff::CLEAR);
      glow.drawText(sender, centre, senderBaseline, senderPaint);
      senderPaint.setXfermode(droid::PorterDuff::SRC_OVER);
    }
    glow.save();
    glow.translate(8 * unit, g);
    messagePaint.setShader(nullptr);
    messagePaint.setShadowLayer(8 * unit, 0, 0, kHalo);
    messagePaint.setStrokeJoin(droid::Paint::ROUND_JOIN);
    messagePaint.setColor(kOutline);
    messagePaint.setStyle(droid::Paint::STROKE);
    messagePaint.setStrokeWidth(3 * unit);
    layout->draw(glow);
    messagePaint.setShadowLayer(0, 0, 0, 0);
    messagePaint.setXfermode(droid::PorterDuff::CLEAR);
    layout->draw(glow);
    messagePaint.setXfermode(droid::PorterDuff::SRC_OVER);
    glow.restore();
  }

  {
    droid::Canvas crisp(crispBitmap);
    if (!sender.empty()) {
      senderPaint.setColor(kOutline);
      senderPaint.setStyle(droid::Paint::STROKE);
      senderPaint.setStrokeWidth(2.5f * unit);
      crisp.drawText(sender, centre, senderBaseline, senderPaint);
      senderPaint.setColor(kGold);
      senderPaint.setStyle(droid::Paint::FILL);
      crisp.drawText(sender, centre, senderBaseline, senderPaint);
    }
    for (size_t side = 0; side < ornaments.size(); ++side) {
      if (!ornaments[side]) continue;
      const Ornament& line = *ornaments[side];
      ornamentPaint.setShader(ornamentShaders[side]);
      crisp.drawRect(line.from, senderMiddle - 0.6f * unit, line.to, senderMiddle + 0.6f * unit,
                     ornamentPaint);
      ornamentPaint.setShader(nullptr);
      ornamentPaint.setColor(kGold);
      diamond(crisp, line.diamond, senderMiddle, 2.6f * unit);
    }
    crisp.save();
    crisp.translate(8 * unit, g);
    messagePaint.setShader(nullptr);
    messagePaint.setColor(kOutline);
    messagePaint.setStyle(droid::Paint::STROKE);
    messagePaint.setStrokeJoin(droid::Paint::ROUND_JOIN);
    messagePaint.setStrokeWidth(3 * unit);
    layout->draw(crisp);
    crisp.restore();
  }

  cacheLayout = layout.get();
  cacheKey = sender + "\n" + message;
  cacheWidth = W;
  cacheHeight = H;
}

void BroadcastBanner::diamond(droid::Canvas& canvas, float x, float y, float r) {
  shapePath.reset();
  shapePath.moveTo(x, y - r);
  shapePath.lineTo(x + r, y);
  shapePath.lineTo(x, y + r);
  shapePath.lineTo(x - r, y);
  shapePath.close();
  canvas.drawPath(shapePath, ornamentPaint);
}

void BroadcastBanner::sparkle(droid::Canvas& canvas, float x, float y, float r) {
  const float d = 0.22f * r;
  shapePath.reset();
  shapePath.moveTo(x, y - r);
  shapePath.lineTo(x + d, y - d);
  shapePath.lineTo(x + r, y);
  shapePath.lineTo(x + d, y + d);
  shapePath.lineTo(x, y + r);
  shapePath.lineTo(x - d, y + d);
  shapePath.lineTo(x - r, y);
  shapePath.lineTo(x - d, y - d);
  shapePath.close();
  canvas.drawPath(shapePath, sparklePaint);
}

}  // namespace orvek
