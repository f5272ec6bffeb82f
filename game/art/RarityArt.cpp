/*
 * Paints the band and the fill through the base class and then a thin line over the band's outer
 * edge. The pulse has no timer of its own: each `draw` works out the colour from the uptime and
 * schedules a redraw for the next change, and that redraw invalidates the frame, which leads to
 * the next `draw`. `nextSwitch` is the time of the pending redraw, 0 for none.
 */
#include "game/art/RarityArt.h"

#include <algorithm>
#include <cmath>

#include "droid/graphics/canvas.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"

namespace orvek {

RarityArt::RarityArt(RarityLook lookIn, int fill, int outline, int border, int radius, int seed)
    : look(lookIn) {
  line = std::max(1, static_cast<int>(std::floor(border / 3.0 + 0.5)));
  // The line covers the outer part of the stroke, so the stroke is wider by that much: a border of
  // 6 gives a line of 2 and a stroke of 8, a border of 0 gives 1 and 2.
  stroke = line + (border > 0 ? border : 1);
  if (look.pulsePeriod > 0) {
    offset = seed % look.pulsePeriod;
    // `%` keeps the sign of a negative hash: -100 with a period of 1500 becomes 1400.
    if (offset < 0) offset += look.pulsePeriod;
  }
  pulse = look.pulseColor();
  setColor(fill);
  setCornerRadius(static_cast<float>(radius));
  setStroke(stroke, static_cast<int>(look.colour));
  linePaint = droid::Paint(droid::Paint::ANTI_ALIAS_FLAG | droid::Paint::FILTER_BITMAP_FLAG);
  linePaint.setStyle(droid::Paint::STROKE);
  linePaint.setStrokeWidth(static_cast<float>(line));
  linePaint.setColor(outline);
}

// A pending redraw is withdrawn with the frame, so it never reaches a freed one.
RarityArt::~RarityArt() {
  if (nextSwitch != 0 && !runnable.empty()) unscheduleSelf(runnable);
}

std::shared_ptr<RarityArt> RarityArt::frame(const droid::JSONObject& item, int fill, int outline,
                                            int border, int radius) {
  if (!item) return nullptr;
  const RarityLook look = RarityLook::of(item.optString("rarity"));
  if (!look.framed) return nullptr;
  return std::make_shared<RarityArt>(look, fill, outline, border, radius,
                                     droid::jstr::hashCode(item.optString("id")));
}

const droid::Runnable& RarityArt::redraw() {
  if (runnable.empty()) {
    // Weak, so a pending redraw does not keep the frame alive. It is made on first use because
    // `weak_from_this` is still empty in the constructor.
    std::weak_ptr<droid::Drawable> weak = weak_from_this();
    runnable = droid::Runnable([weak] {
      auto self = std::static_pointer_cast<RarityArt>(weak.lock());
      if (!self) return;
      self->nextSwitch = 0;
      self->invalidateSelf();
    });
  }
  return runnable;
}

void RarityArt::draw(droid::Canvas& canvas) {
  const int period = look.pulsePeriod;
  if (period > 0 && isVisible()) {
    const long long now = droid::SystemClock::uptimeMillis();
    long long phase = (now + offset) % period;
    if (phase < 0) phase += period;
    const bool on = phase < HIGHLIGHT;
    if (on != highlighted) {
      highlighted = on;
      setStroke(stroke, static_cast<int>(on ? pulse : look.colour));
      invalidateSelf();
    }
    // With a period of 1500, phase 400 gives a switch in 200 ms and phase 900 one in 600 ms. Draws
    // within the same stretch arrive at the same time and schedule nothing new.
    const long long next = now - phase + (on ? HIGHLIGHT : period);
    if (next != nextSwitch) {
      unscheduleSelf(redraw());
      nextSwitch = next;
      scheduleSelf(redraw(), next);
    }
  }
  GradientDrawable::draw(canvas);
  const float half = static_cast<float>(line) / 2.0f;
  // A stroke is centred on its path, so half a line of inset keeps it within the bounds.
  const droid::RectF outer(
      static_cast<float>(bounds.left) + half, static_cast<float>(bounds.top) + half,
      static_cast<float>(bounds.right) - half, static_cast<float>(bounds.bottom) - half);
  const float r = std::max(0.0f, cornerRadius - half);
  linePaint.setAlpha(getAlpha());
  canvas.drawRoundRect(outer, r, r, linePaint);
}

bool RarityArt::setVisible(bool visible, bool restart) {
  if (!visible && nextSwitch != 0) {
    unscheduleSelf(redraw());
    nextSwitch = 0;
  }
  return GradientDrawable::setVisible(visible, restart);
}

}  // namespace orvek
