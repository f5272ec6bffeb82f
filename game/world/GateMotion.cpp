/*
 * Works out how a gate tile is drawn while it sinks or rises: progress() turns clock time into a
 * fraction from 0 to 1, and cut() turns such a fraction into a screen place and the texels that
 * still show. cut() takes the height from raised() and the sideways offset from shake(). Only
 * progress() touches the map of records; the other three depend on their arguments alone.
 */
#include "game/world/GateMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvek {

float GateMotion::raised(bool open, float t) {
  if (open) return 1.0f - t * t * t;
  const float rest = 1.0f - t;
  return 1.0f - rest * rest * rest;
}

float GateMotion::shake(float t, float tile) {
  if (!(t > 0.0f && t < 1.0f)) return 0.0f;
  const float swing =
      static_cast<float>(std::sin(static_cast<double>(t) * std::numbers::pi * 14.0));
  return (1.0f - t) * swing * 0.04f * tile;
}

GateMotion::Cut GateMotion::cut(bool open, float t, int ground, int height, float x, float y,
                                float originY, float tile, float u, float v, float size,
                                int flags) {
  const float top = (1.0f - raised(open, t)) * static_cast<float>(height) * tile + y;
  const float visible = std::max(0.0f, static_cast<float>(ground + 1) * tile + originY - top);
  const float drawn = std::min(tile, visible);
  const float length = drawn * size / tile;
  Cut c;
  c.x = x + shake(t, tile);
  c.y = top;
  c.height = drawn;
  // Flag 4 swaps the source axes, so the shown height is taken from the source width. Flag 1 here,
  // or 2 below, mirrors that axis, and the kept texels then start at its far end.
  if (flags & 4) {
    if (flags & 1) u = u + size - length;
    c.sourceX = u;
    c.sourceY = v;
    c.sourceWidth = length;
    c.sourceHeight = size;
  } else {
    if (flags & 2) v = v + size - length;
    c.sourceX = u;
    c.sourceY = v;
    c.sourceWidth = size;
    c.sourceHeight = length;
  }
  return c;
}

float GateMotion::progress(int x, int y, const std::string& layer, bool open, long long now) {
  const auto key = std::make_tuple(x, y, layer);
  auto at = seen.find(key);
  // A gate met for the first time counts as settled, so it does not move on first sight.
  if (at == seen.end()) {
    seen.emplace(key, Seen{open, now - kMotionMs, now});
    return 1.0f;
  }
  Seen& record = at->second;
  if (now - record.lastSeen > kSettleMs) {
    record = Seen{open, now - kMotionMs, now};
    return 1.0f;
  }
  if (record.open == open) {
    record.lastSeen = now;
    const float p = static_cast<float>(now - record.start) / static_cast<float>(kMotionMs);
    return p < 0.0f ? 0.0f : std::min(p, 1.0f);
  }
  record = Seen{open, now, now};
  return 0.0f;
}

}  // namespace orvek
