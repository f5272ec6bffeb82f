// The banner's view, placement, text layout and animation; its drawing is in
// BroadcastBannerDraw.cpp.
#include "game/social/BroadcastBanner.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "game/diag/FailureLog.h"
#include "game/session/GameContext.h"
#include "game/social/BroadcastLayout.h"
#include "game/social/SocialFont.h"

namespace orvek {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int64_t kPopMs = 420;
constexpr int64_t kFadeMs = 450;

int round(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

// The text cut to `limit` UTF-16 units, never inside a surrogate pair.
std::string cut(const std::string& text, int limit) {
  if (droid::jstr::length(text) <= limit) return text;
  const char16_t last = droid::jstr::charAt(text, limit - 1);
  const bool lead = last >= 0xD800 && last <= 0xDBFF;
  return droid::jstr::substring(text, 0, lead ? limit - 1 : limit);
}

}  // namespace

const std::vector<int> BroadcastBanner::FLOW = {
    static_cast<int>(0xFFFFE45Cu), static_cast<int>(0xFFFF9A1Fu), static_cast<int>(0xFFFF3FA4u),
    static_cast<int>(0xFFB45CFFu), static_cast<int>(0xFFFFE45Cu)};

BroadcastBanner::BroadcastBanner(GameContext* activity)
    : droid::View(activity),
      activity(activity),
      senderPaint(droid::Paint::ANTI_ALIAS_FLAG),
      messagePaint(droid::Paint::ANTI_ALIAS_FLAG),
      ornamentPaint(droid::Paint::ANTI_ALIAS_FLAG),
      sparklePaint(droid::Paint::ANTI_ALIAS_FLAG) {
  setVisibility(GONE);
  setClickable(false);
  setFocusable(false);
  setFocusableInTouchMode(false);
  const std::shared_ptr<droid::Typeface> face = SocialFont::weight(activity, 700);
  senderPaint.setTypeface(face);
  senderPaint.setLetterSpacing(0.18f);
  senderPaint.setTextAlign(droid::Paint::CENTER);
  messagePaint.setTypeface(face);
  ornamentPaint.setStyle(droid::Paint::FILL);
  sparklePaint.setStyle(droid::Paint::FILL);
  sparklePaint.setColor(static_cast<int>(0xFFFFF4C2u));
  // Posted on this view only; release, the destructor and every detach take
  // it back.
  ticker = droid::Runnable([this] { tick(); });
}

BroadcastBanner::~BroadcastBanner() { removeCallbacks(ticker); }

void BroadcastBanner::show(droid::FrameLayout* frame, const NativeHudGeometry& geometry,
                           bool targetShown, const BossBar& bossBar, const std::string& text,
                           const BossBar& partyList) {
  const std::string shown = cut(text, MAX_TEXT);
  auto [who, what] = BroadcastLayout::split(shown);
  sender = std::move(who);
  message = std::move(what);
  contentDescription = shown;
  removeCallbacks(ticker);
  try {
    place(frame, geometry, targetShown, bossBar, partyList);
  } catch (const std::exception& e) {
    fail(e);
    return;
  }
  shownAt = droid::SystemClock::uptimeMillis();
  hideAt = shownAt + BroadcastLayout::duration(droid::jstr::length(shown));
  setVisibility(VISIBLE);
  bringToFront();
  postOnAnimation(ticker);
}

void BroadcastBanner::reflow(droid::FrameLayout* frame, const NativeHudGeometry& geometry,
                             bool targetShown, const BossBar& bossBar, const BossBar& partyList) {
  if (getVisibility() != VISIBLE) return;
  try {
    place(frame, geometry, targetShown, bossBar, partyList);
  } catch (const std::exception& e) {
    fail(e);
    return;
  }
  bringToFront();
}

void BroadcastBanner::release() {
  removeCallbacks(ticker);
  setVisibility(GONE);
  if (droid::ViewGroup* parent = getParent()) parent->removeView(this);
}

void BroadcastBanner::fail(const std::exception& e) {
  removeCallbacks(ticker);
  setVisibility(GONE);
  FailureLog::record(activity, "game", e);
}

void BroadcastBanner::onDetachedFromWindow() {
  removeCallbacks(ticker);
  droid::View::onDetachedFromWindow();
}

// --- Placement -----------------------------------------------------------------

void BroadcastBanner::place(droid::FrameLayout* frame, const NativeHudGeometry& geometry,
                            bool targetShown, const BossBar& bossBar, const BossBar& partyList) {
  laidWidth = -1;
  unit = geometry.unit;
  // The sender keeps the smallest text size on a small HUD; its line grows
  // by what its text grew.
  const float senderSize = std::max(10 * unit, SMALLEST_TEXT);
  senderPaint.setTextSize(senderSize);
  droid::Paint::FontMetrics line;
  senderPaint.getFontMetrics(&line);
  senderLine = 17 + (line.descent - line.ascent) * (1 - 10 * unit / senderSize) / unit;
  const NativeHudGeometry::Bounds band = BroadcastLayout::region(
      geometry, targetShown, [this](float width) { return height(width); }, bossBar, partyList);
  lay(band.width);

  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(round(unit * band.width),
                                                                   round(unit * band.height), -1);
  params->setMargins(round(unit * band.x), round(unit * band.y), 0, 0);
  if (getParent() != nullptr && getParent() != frame) getParent()->removeView(this);
  if (getParent() != nullptr) {
    setLayoutParams(params);
  } else {
    frame->addView(shared_from_this(), params);
  }
  setPivotX(unit * band.width / 2);
  setPivotY(0);

  const float reach = 220 * unit;
  flowShader = std::make_shared<droid::LinearGradient>(
      0.0f, 0.0f, reach, 0.18f * reach, FLOW, std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f},
      droid::Shader::REPEAT);
  shineShader = std::make_shared<droid::LinearGradient>(
      0.0f, 0.0f, 90 * unit, 0.0f,
      std::vector<int>{0x00FFFFFF, static_cast<int>(0xD9FFFFFFu), 0x00FFFFFF},
      std::vector<float>{0.0f, 0.5f, 1.0f}, droid::Shader::CLAMP);

  float left = 0;
  float right = 0;
  for (int line = 0; line < layout->getLineCount(); ++line) {
    const float l = layout->getLineLeft(line);
    const float r = layout->getLineRight(line);
    left = line == 0 ? l : std::min(left, l);
    right = std::max(right, r);
  }
  messageLeft = left + 8 * unit;
  messageRight = std::max(0.0f, right) + 8 * unit;

  droid::Paint::FontMetrics metrics;
  senderPaint.getFontMetrics(&metrics);
  senderBaseline = 8 * unit - metrics.ascent;
  senderMiddle = senderBaseline + (metrics.ascent + metrics.descent) / 2;

  const float centre = unit * band.width / 2;
  const float half = senderPaint.measureText(sender) / 2;
  const float span = std::min(centre - half - 12 * unit, 54 * unit);
  if (span > 4 * unit && !sender.empty()) {
    const float innerLeft = centre - half - 8 * unit;
    const float innerRight = centre + half + 8 * unit;
    const std::array<std::array<float, 2>, 2> ends = {
        {{innerLeft, innerLeft - span}, {innerRight, innerRight + span}}};
    for (size_t side = 0; side < 2; ++side) {
      const float inner = ends[side][0];
      const float outer = ends[side][1];
      ornaments[side] = Ornament{std::min(inner, outer), std::max(inner, outer), inner};
      ornamentShaders[side] = std::make_shared<droid::LinearGradient>(
          outer, 0.0f, inner, 0.0f, 0x00FFD36B, static_cast<int>(0xFFFFD36Bu),
          droid::Shader::CLAMP);
    }
  } else {
    ornaments = {};
    ornamentShaders = {};
  }
  invalidate();
}

void BroadcastBanner::lay(float width) {
  if (width == laidWidth) return;
  const float px = (width - 16) * unit;
  messageSize = BroadcastLayout::fit(
      [this](float size, float available) { return build(size, available)->getLineCount(); }, px);
  layout = build(messageSize, px);
  laidWidth = width;
}

float BroadcastBanner::height(float width) {
  lay(width);
  return static_cast<float>(layout->getHeight()) / unit + (sender.empty() ? 16 : 16 + senderLine);
}

std::shared_ptr<droid::StaticLayout> BroadcastBanner::build(float size, float px) {
  messagePaint.setTextSize(std::max(size * unit, SMALLEST_TEXT));
  return droid::StaticLayout::Builder::obtain(droid::CharSequence(message), 0,
                                              droid::jstr::length(message), messagePaint,
                                              std::max(1, round(px)))
      .setAlignment(droid::Layout::ALIGN_CENTER)
      .setIncludePad(false)
      .setLineSpacing(0.0f, 1.08f)
      .build();
}

// --- Animation -----------------------------------------------------------------

void BroadcastBanner::tick() {
  const int64_t now = droid::SystemClock::uptimeMillis();
  if (now >= hideAt) {
    setVisibility(GONE);
    return;
  }
  const double p = static_cast<double>(now - shownAt) / kPopMs;
  const double f = 1.0 - static_cast<double>(hideAt - now) / kFadeMs;
  const double e = std::max(0.0, f);
  double s = 1;
  double alpha = 1 - e;
  if (p < 1) {
    s = 1 - std::cos(1.5 * kPi * p) * std::pow(1 - p, 3);
    alpha = (1 - e) * std::min(1.0, 1.6 * p);
  }
  setAlpha(static_cast<float>(alpha));
  setScaleX(static_cast<float>(0.7 + 0.3 * s));
  setScaleY(static_cast<float>(0.7 + 0.3 * s));
  setTranslationY(static_cast<float>(-10 * unit * e));
  invalidate();
  postOnAnimation(ticker);
}

}  // namespace orvek
