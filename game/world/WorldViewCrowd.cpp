// What the frames of the world scene find of a crowd without passing over
// every row in view: the actors nearest the player through a grid of the
// tiles where their tracks end, and the other players' lights by the places
// where their tracks rest.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "game/world/WorldView.h"

namespace orvek {

namespace {

// The tile of a place, held within 10^15 tiles (a place that is not a number
// as the lowest).
long long tileOf(float at) {
  constexpr float kFar = 1e15f;
  if (!(at > -kFar)) return -static_cast<long long>(kFar);
  if (!(at < kFar)) return static_cast<long long>(kFar);
  return static_cast<long long>(std::floor(at));
}

bool finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

// The smallest k with `squared` < k * k (the first ring of cells past which
// an actor that far cannot stand), at most `most`.
std::uint32_t ringOf(float squared, std::uint32_t most) {
  if (!(squared < static_cast<float>(most) * static_cast<float>(most))) return most;
  auto k = static_cast<std::uint32_t>(std::sqrt(squared));
  while (k > 0 && !(static_cast<float>(k - 1) * static_cast<float>(k - 1) <= squared)) --k;
  while (!(squared < static_cast<float>(k) * static_cast<float>(k))) ++k;
  return std::min(k, most);
}

std::uint32_t bitsOf(float v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

size_t placeHash(int floor, float x, float y) {
  std::uint64_t h = (static_cast<std::uint64_t>(bitsOf(x)) << 32) | bitsOf(y);
  h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(floor)) * 0x9E3779B97F4A7C15ULL;
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ULL;
  return static_cast<size_t>(h ^ (h >> 29));
}

}  // namespace

bool WorldView::nearer(const Nearness& a, const Nearness& b) {
  // A distance that is not a number counts as the farthest of all.
  const float da = std::isnan(a.distance) ? std::numeric_limits<float>::infinity() : a.distance;
  const float db = std::isnan(b.distance) ? std::numeric_limits<float>::infinity() : b.distance;
  return da < db || (da == db && a.index < b.index);
}

float WorldView::distanceTo(const SceneSpan& span, PointF at) {
  if (span.kept || !span.tracked) return 0;
  const float dx = span.toX - at.x, dy = span.toY - at.y;
  return dx * dx + dy * dy;
}

size_t WorldView::countInView(int floor) const {
  size_t count = 0;
  for (const SceneSpan& span : sceneSpans_) count += culledIn(span, floor) ? 1 : 0;
  return count;
}

void WorldView::indexCrowd(PointF at) {
  CrowdGrid& grid = crowdGrid_;
  grid.state = stateSerial_;
  grid.always.clear();
  grid.members.clear();
  // The window of tiles around the player that the grid may cover.
  const bool placed = finite(at.x, at.y) && std::fabs(at.x) < 1e15f && std::fabs(at.y) < 1e15f;
  const auto gridded = [&](const SceneSpan& span) {
    if (!placed || span.kept || !span.tracked || !finite(span.toX, span.toY)) return false;
    if (!(span.toX - span.lowX <= kCrowdReach && span.highX - span.toX <= kCrowdReach &&
          span.toY - span.lowY <= kCrowdReach && span.highY - span.toY <= kCrowdReach))
      return false;
    return std::fabs(span.toX - at.x) <= static_cast<float>(kCrowdWindow) &&
           std::fabs(span.toY - at.y) <= static_cast<float>(kCrowdWindow);
  };
  // The grid covers the tiles where the placed tracks end.
  long long left = 0, top = 0, right = -1, bottom = -1;
  bool any = false;
  for (const SceneSpan& span : sceneSpans_) {
    if (!gridded(span)) continue;
    const long long x = tileOf(span.toX), y = tileOf(span.toY);
    if (!any) {
      left = right = x;
      top = bottom = y;
      any = true;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  grid.left = left;
  grid.top = top;
  grid.columns = any ? right - left + 1 : 0;
  grid.rows = any ? bottom - top + 1 : 0;
  const auto cells = static_cast<size_t>(grid.columns * grid.rows);
  grid.start.assign(cells + 1, 0);
  const auto cellOf = [&](const SceneSpan& span) {
    return static_cast<size_t>((tileOf(span.toY) - top) * grid.columns + (tileOf(span.toX) - left));
  };
  for (size_t listed = 0; listed < sceneSpans_.size(); ++listed) {
    const SceneSpan& span = sceneSpans_[listed];
    if (gridded(span))
      ++grid.start[cellOf(span) + 1];
    else
      grid.always.push_back(static_cast<std::uint32_t>(listed));
  }
  for (size_t c = 0; c < cells; ++c) grid.start[c + 1] += grid.start[c];
  grid.members.resize(grid.start[cells]);
  // Each cell's spans in their order in the list.
  std::vector<std::uint32_t>& fill = grid.byRing;
  fill.assign(grid.start.begin(), grid.start.end() - 1);
  for (size_t listed = 0; listed < sceneSpans_.size(); ++listed) {
    const SceneSpan& span = sceneSpans_[listed];
    if (gridded(span)) grid.members[fill[cellOf(span)]++] = static_cast<std::uint32_t>(listed);
  }
}

void WorldView::cullCrowd(int floor, PointF at) {
  if (crowdGrid_.state != stateSerial_) indexCrowd(at);
  const CrowdGrid& grid = crowdGrid_;
  nearness_.clear();
  // The cells where a track whose box meets the view's cells can end.
  const long long c0 = std::max<long long>(0, tileOf(frameCells_.left - kCrowdReach) - grid.left);
  const long long c1 =
      std::min<long long>(grid.columns - 1, tileOf(frameCells_.right + kCrowdReach) - grid.left);
  const long long r0 = std::max<long long>(0, tileOf(frameCells_.top - kCrowdReach) - grid.top);
  const long long r1 =
      std::min<long long>(grid.rows - 1, tileOf(frameCells_.bottom + kCrowdReach) - grid.top);
  const bool cellsInView = std::isfinite(frameCells_.left) && std::isfinite(frameCells_.right) &&
                           std::isfinite(frameCells_.top) && std::isfinite(frameCells_.bottom) &&
                           c0 <= c1 && r0 <= r1;
  // Rings of cells around the player's, while the player's cell lies among
  // those cells (else they are all looked at): an actor past ring k stands
  // more than k tiles away.
  const bool placed = finite(at.x, at.y) && std::fabs(at.x) < 1e15f && std::fabs(at.y) < 1e15f;
  const long long pc = placed ? tileOf(at.x) - grid.left : c0;
  const long long pr = placed ? tileOf(at.y) - grid.top : r0;
  const bool ringed = placed && cellsInView && pc >= c0 && pc <= c1 && pr >= r0 && pr <= r1;
  const long long rings = ringed ? std::max({pc - c0, c1 - pc, pr - r0, r1 - pr}) : 0;
  // The found actors by the first ring past which none nearer can stand;
  // those past every ring in the last place.
  const auto most = static_cast<std::uint32_t>(rings + 2);
  std::vector<std::uint32_t>& byRing = crowdGrid_.byRing;
  byRing.assign(static_cast<size_t>(most) + 1, 0);
  crowdLooked_ = 0;
  const auto take = [&](std::uint32_t listed) {
    ++crowdLooked_;
    const SceneSpan& span = sceneSpans_[listed];
    if (!culledIn(span, floor)) return;
    const float distance = distanceTo(span, at);
    nearness_.push_back({distance, listed});
    ++byRing[ringed ? ringOf(distance, most) : most];
  };
  for (const std::uint32_t listed : grid.always) take(listed);
  const auto cells = [&](long long row, long long from, long long to) {
    const size_t line = static_cast<size_t>(row * grid.columns);
    for (long long column = std::max(from, c0); column <= std::min(to, c1); ++column) {
      const size_t c = line + static_cast<size_t>(column);
      for (std::uint32_t m = grid.start[c]; m < grid.start[c + 1]; ++m) take(grid.members[m]);
    }
  };
  if (cellsInView && !ringed) {
    for (long long row = r0; row <= r1; ++row) cells(row, c0, c1);
  }
  size_t sure = 0;
  for (long long k = 0; ringed && k <= rings; ++k) {
    for (long long row = std::max(pr - k, r0); row <= std::min(pr + k, r1); ++row) {
      if (row == pr - k || row == pr + k) {
        cells(row, pc - k, pc + k);
      } else {
        cells(row, pc - k, pc - k);
        cells(row, pc + k, pc + k);
      }
    }
    // Past ring k every actor stands more than k tiles away: those found
    // nearer are all there are that near.
    sure += byRing[static_cast<size_t>(k)];
    if (sure >= kDrawnActors) break;
  }
  if (nearness_.size() > kDrawnActors) {
    const long long generation = static_cast<long long>(surfaceGeneration_.load());
    keepNearest(crowdLogged_ != generation ? countInView(floor) : 0);
  }
  std::sort(nearness_.begin(), nearness_.end(),
            [](const Nearness& a, const Nearness& b) { return a.index < b.index; });
}

bool WorldView::restsAt(const SceneSpan& span, long long now, PointF& at) {
  const Track* track = span.track;
  if (track == nullptr) return false;
  // At rest once its share of the way reaches 1; from the start when it
  // goes nowhere (its sample is its start at every share from 0 to 1).
  const float p = static_cast<float>(now - track->start) / track->duration;
  const bool still =
      track->from.x == track->to.x && track->from.y == track->to.y && p >= 0 && !std::signbit(p);
  if (!(p >= 1) && !still) return false;
  at = sampleTrack(*track, now);
  return finite(at.x, at.y) && finite(span.lowX, span.highX) && finite(span.lowY, span.highY);
}

void WorldView::settleLight(std::uint32_t listed, PointF at) {
  CrowdLights& lights = crowdLights_;
  const SceneSpan& span = sceneSpans_[listed];
  const size_t mask = lights.slots.size() - 1;
  for (size_t i = placeHash(span.floor, at.x, at.y) & mask;; i = (i + 1) & mask) {
    const std::uint32_t slot = lights.slots[i];
    if (slot == 0) {
      lights.slots[i] = static_cast<std::uint32_t>(lights.places.size()) + 1;
      lights.places.push_back(
          {at.x, at.y, span.floor, span.lowX, span.highX, span.lowY, span.highY, listed});
      lights.next[listed] = CrowdLights::kNone;
      return;
    }
    CrowdLights::Place& place = lights.places[slot - 1];
    if (place.floor == span.floor && bitsOf(place.x) == bitsOf(at.x) &&
        bitsOf(place.y) == bitsOf(at.y)) {
      place.lowX = std::min(place.lowX, span.lowX);
      place.highX = std::max(place.highX, span.highX);
      place.lowY = std::min(place.lowY, span.lowY);
      place.highY = std::max(place.highY, span.highY);
      lights.next[listed] = place.first;
      place.first = listed;
      return;
    }
  }
}

void WorldView::indexLights(long long now) {
  CrowdLights& lights = crowdLights_;
  lights.state = stateSerial_;
  lights.settled = now;
  lights.places.clear();
  lights.moving.clear();
  lights.next.assign(sceneSpans_.size(), CrowdLights::kNone);
  size_t lit = 0;
  for (const SceneSpan& span : sceneSpans_) lit += span.lit ? 1 : 0;
  size_t size = 16;
  while (size < lit * 2) size *= 2;
  lights.slots.assign(size, 0);
  for (size_t listed = 0; listed < sceneSpans_.size(); ++listed) {
    const SceneSpan& span = sceneSpans_[listed];
    if (!span.lit) continue;
    PointF at;
    if (span.tracked && restsAt(span, now, at))
      settleLight(static_cast<std::uint32_t>(listed), at);
    else
      lights.moving.push_back(static_cast<std::uint32_t>(listed));
  }
}

void WorldView::crowdLightsOf(int floor, long long now) {
  CrowdLights& lights = crowdLights_;
  if (lights.state != stateSerial_ || now < lights.settled) indexLights(now);
  lights.settled = now;
  lightsLooked_ = lights.moving.size() + lights.places.size();
  // The tracks on their way: sampled, or, once at rest, taken into their
  // places.
  for (size_t k = 0; k < lights.moving.size();) {
    const std::uint32_t listed = lights.moving[k];
    const SceneSpan& span = sceneSpans_[listed];
    PointF at;
    if (span.tracked && restsAt(span, now, at)) {
      settleLight(listed, at);
      lights.moving[k] = lights.moving.back();
      lights.moving.pop_back();
      continue;
    }
    ++k;
    if (span.floor != floor || (span.tracked && !frameCells_.holds(span))) continue;
    const SceneActor& scene = *sceneActors_[listed];
    const PointF p = positionOf(scene.actor, &scene, now);
    dayCycle_.addPlayer(p.x, p.y);
  }
  // A place lights the view when the box of one of its tracks meets the
  // view's cells: surely when the box around them all lies inside them,
  // never when it misses them.
  const CellBounds& view = frameCells_;
  for (const CrowdLights::Place& place : lights.places) {
    if (place.floor != floor) continue;
    if (place.highX < view.left || place.lowX > view.right || place.highY < view.top ||
        place.lowY > view.bottom)
      continue;
    bool seen = place.lowX >= view.left && place.highX <= view.right && place.lowY >= view.top &&
                place.highY <= view.bottom;
    for (std::uint32_t m = place.first; !seen && m != CrowdLights::kNone; m = lights.next[m]) {
      ++lightsLooked_;
      seen = view.holds(sceneSpans_[m]);
    }
    if (seen) dayCycle_.addPlayer(place.x, place.y);
  }
}

}  // namespace orvek
