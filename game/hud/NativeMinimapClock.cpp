// The minimap's day clock strip and sky badge: the in-game time of day with
// the phase's name, fitted to its strip, in full or clock-only mode.

#include <algorithm>
#include <string>

#include "droid/graphics/paint.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeMinimap.h"
#include "game/i18n/I18n.h"
#include "game/world/Daylight.h"

namespace orvek {

void NativeMinimap::setClockOnly(bool clockOnly) {
  const int visibility = clockOnly ? droid::View::GONE : droid::View::VISIBLE;
  mapSurface->setVisibility(visibility);
  coordinateView->setVisibility(visibility);
  for (const auto& letter : compass) letter->setVisibility(visibility);
  skyView->setVisibility(visibility);
  zoomInButton->setVisibility(visibility);
  zoomOutButton->setVisibility(visibility);
  float size;
  if (clockOnly) {
    layoutChild(clockView.get(), 0, 2, bounds.width - 32, 24);
    size = 13;
  } else {
    layoutChild(clockView.get(), clockRect.x, clockRect.y, clockRect.width, clockRect.height);
    size = 9;
  }
  clockTextSize = std::max(size * unit, NativeHud::SMALLEST_TEXT);
  clockView->setBackground(stripBackground(static_cast<int>(0xE925142Bu), 5));
  clockView->setPadding(px(4), 0, px(4), 0);
  fitClock();
}

void NativeMinimap::updateClock(const droid::JSONObject& snapshot) {
  const droid::JSONObject daylight = Json::object(snapshot, "daylight");
  if (!daylight.has("dayTime")) return;
  const std::string phase = Json::text(daylight, "phase");
  const std::string key = "daylight.phase." + phase;
  std::string label;
  if (i18n->has(key)) {
    label = i18n->tv(key, {});
  } else {
    // A phase this client has no name for shows as sent, and is logged
    // with the clock's failures.
    const std::string message = "Unknown day phase: " + phase;
    if (clockFailures.size() < kClockFailures && clockFailures.insert(message).second) {
      droid::Log::w("OrvekHud", message);
    }
    label = phase;
  }
  const std::string time = Daylight::clock(daylight.optDouble("dayTime"));
  const std::string text = time + " \u00B7 " + label;
  if (text == clockText) return;
  clockText = text;
  clockTime = time;
  clockView->setTextColor(static_cast<int>(phase == "night" ? 0xFFC9D8FFu : 0xFFF9ECCFu));
  fitClock();
}

void NativeMinimap::fitClock() {
  const auto& params = clockView->getLayoutParams();
  if (!(clockTextSize > 0) || !params || params->width <= 0) return;
  const int available = params->width - clockView->getPaddingLeft() - clockView->getPaddingRight();
  droid::Paint measure(clockView->paint);
  measure.setTextSize(clockTextSize);
  // The size at which a text fills the strip, at most the clock's own.
  const auto fitted = [&](const std::string& text) {
    const float measured = measure.measureText(text);
    return measured > static_cast<float>(available)
               ? clockTextSize * static_cast<float>(available) / measured
               : clockTextSize;
  };
  float size = fitted(clockText);
  const std::string* shown = &clockText;
  if (size < NativeHud::SMALLEST_TEXT && !clockTime.empty()) {
    shown = &clockTime;
    size = std::max(fitted(clockTime), NativeHud::SMALLEST_TEXT);
  }
  if (clockView->text.toString() != *shown) clockView->setText(*shown);
  // The whole text stays for the pointer and the screen reader.
  clockView->contentDescription = clockText;
  clockView->tooltipText = shown == &clockText ? std::string() : clockText;
  clockView->setTextSize(0, size);
}

std::string NativeMinimap::skyArt(const std::string& phase) const {
  const std::string key = "daylight.phase." + phase;
  if (!i18n->has(key)) return defaultSkyArt;
  if (phase == "night") return "/game-assets/hud-sky/moon-night.webp";
  if (phase == "afternoon") return "/game-assets/hud-sky/sun-afternoon.webp";
  return defaultSkyArt;
}

}  // namespace orvek
