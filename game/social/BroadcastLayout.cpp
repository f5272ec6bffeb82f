/*
 * Works out the broadcast banner's time, wording, text size and place from its arguments alone.
 * The geometry form of region() turns the HUD into rectangles through blocked() and hands them to
 * the other form, which tries a few centred widths and keeps the highest place found. Text is
 * measured only through the callbacks passed in, so no view is touched here.
 */
#include "game/social/BroadcastLayout.h"

#include <algorithm>
#include <array>
#include <set>

#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"

namespace orvek {

namespace {

constexpr float MARGIN = 8;
constexpr float WIDEST_HALF = 280;
constexpr float NARROWEST_HALF = 100;

}  // namespace

int64_t BroadcastLayout::duration(int length) {
  // Widened before multiplying, so a huge length cannot overflow an int. 100 units give 4000 +
  // 5500 = 9500 ms; 20 units give 5100, raised to 6000.
  const int64_t time = 4000 + 55 * static_cast<int64_t>(length);
  return std::clamp<int64_t>(time, 6000, 12000);
}

std::pair<std::string, std::string> BroadcastLayout::split(const std::string& text) {
  const int colon = droid::jstr::indexOf(text, ": ", 0);
  // Only the first separator splits: "Guild: hi: all" gives "Guild" and "hi: all".
  if (colon > 0)
    return {droid::jstr::substring(text, 0, colon), droid::jstr::substring(text, colon + 2)};
  return {std::string(), text};
}

float BroadcastLayout::fit(const std::function<int(float, float)>& lines, float width) {
  for (float size = 18; size >= 14; size -= 1) {
    if (lines(size, width) < 4) return size;
  }
  return 13;
}

std::vector<BroadcastLayout::Bounds> BroadcastLayout::blocked(
    const NativeHudGeometry& geometry, bool targetShown, const std::optional<Bounds>& bossBar,
    const std::optional<Bounds>& partyList) {
  std::vector<Bounds> out;
  for (const Bounds* control : geometry.controls()) {
    // Compared by address, so controls() must point into this same geometry.
    if (control == &geometry.target && !targetShown) continue;
    out.push_back(*control);
  }
  out.push_back(geometry.statusRow);
  if (bossBar) out.push_back(*bossBar);
  if (partyList) out.push_back(*partyList);
  return out;
}

BroadcastLayout::Bounds BroadcastLayout::region(float width, float height,
                                                const std::vector<Bounds>& blocked,
                                                const std::function<float(float)>& heightOf) {
  const float c = width - 16 < 2 * WIDEST_HALF ? (width - 16) / 2 : WIDEST_HALF;
  const float m = width / 2;
  std::set<float> candidates{c};
  for (const Bounds& r : blocked) {
    // The half-width that stops just short of the margin: a centre of 400 and a right edge at 250
    // give 141.99. The extra 0.01 keeps rounding from counting the rectangle as crossed.
    if (m >= r.x + r.width + MARGIN) candidates.insert(m - (r.x + r.width) - MARGIN - 0.01f);
    if (r.x - MARGIN >= m) candidates.insert(r.x - MARGIN - m - 0.01f);
  }

  bool found = false;
  Bounds best;
  std::vector<std::array<float, 2>> intervals;
  intervals.reserve(blocked.size());
  // Widest first, so that the strict comparison of tops below leaves a tie to the wider band.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    const float r = *it;
    if (r > c || r < NARROWEST_HALF) continue;
    const float b = 2 * r;
    const float left = m - r;
    const float k = heightOf(b);
    intervals.clear();
    for (const Bounds& rect : blocked) {
      if (left < rect.x + rect.width + MARGIN && left + b > rect.x - MARGIN)
        intervals.push_back({rect.y - MARGIN, rect.y + rect.height + MARGIN});
    }
    std::stable_sort(intervals.begin(), intervals.end(),
                     [](const auto& a, const auto& z) { return a[0] < z[0]; });
    float top = MARGIN;
    for (const auto& interval : intervals) {
      // The gap above this interval is high enough. Otherwise the top moves past it, by max
      // because an earlier interval may reach further down.
      if (interval[0] - top >= k) break;
      top = std::max(top, interval[1]);
    }
    if (!(top + k <= height - MARGIN)) continue;
    if (!found || top < best.y) {
      best = {left, top, b, k};
      found = true;
    }
  }
  if (!found) throw droid::IllegalStateException("HUD has no free band for the broadcast");
  return best;
}

BroadcastLayout::Bounds BroadcastLayout::region(const NativeHudGeometry& geometry, bool targetShown,
                                                const std::function<float(float)>& heightOf,
                                                const std::optional<Bounds>& bossBar,
                                                const std::optional<Bounds>& partyList) {
  return region(geometry.width, geometry.height, blocked(geometry, targetShown, bossBar, partyList),
                heightOf);
}

}  // namespace orvek
