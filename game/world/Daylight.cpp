#include "game/world/Daylight.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "droid/data/format.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/numbers.h"
#include "droid/lang/system.h"
#include "game/common/Saturated.h"

namespace orvek {

namespace {

constexpr const char* kTag = "Daylight";

struct KeyFrame {
  double hour;
  int red, green, blue;
  double alpha;
};

constexpr std::array<KeyFrame, 12> SURFACE{{
    {0, 10, 16, 44, 0.62},
    {4, 10, 16, 44, 0.62},
    {5, 70, 52, 96, 0.42},
    {6, 255, 170, 110, 0.22},
    {7.5, 255, 206, 128, 0.17},
    {10, 255, 224, 158, 0.11},
    {12, 255, 220, 150, 0.08},
    {14, 255, 196, 116, 0.11},
    {16.5, 255, 152, 70, 0.20},
    {18, 232, 100, 58, 0.28},
    {19, 64, 40, 92, 0.46},
    {20, 10, 16, 44, 0.62},
}};

struct Named {
  const char* value;
  const char* kind;
};

constexpr std::array<Named, 6> ORVEK_LIGHT{{
    {"white-torch", "torch"},
    {"blue-torch", "torch"},
    {"white-candle", "candle"},
    {"light-ladder", "ladder"},
    {"small", "small"},
    {"light-lava", "lava"},
}};

constexpr std::array<Named, 1> ACTION{{{"luz", "flame"}}};

// Floor or ceiling as an int, saturated at the int limits; not-a-number is 0.
int saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(v);
}

bool numeric(const droid::Obj& value) { return value.index() == 3 || value.index() == 4; }

}  // namespace

void Daylight::terrain(const std::string& key, const std::vector<droid::JSONObject>& tiles,
                       int floor, const std::function<int(long long)>& kindOf) {
  terrainCount = 0;
  for (const droid::JSONObject& tile : tiles) {
    if (intOf(tile, "floor", 0) != floor) continue;
    const int kind = kindOf(tile.optLong("gid", 0));
    if (kind < 0 || kind >= static_cast<int>(LIGHTS.size())) continue;
    const size_t needed = static_cast<size_t>(terrainCount + 1) * 4;
    if (terrainLights.size() < needed) {
      terrainLights.resize(std::max<size_t>(16 * 4, terrainLights.size() * 2));
    }
    double* light = terrainLights.data() + static_cast<size_t>(terrainCount) * 4;
    light[0] = intOf(tile, "x", 0) + 0.5;
    light[1] = intOf(tile, "y", 0) + 0.5;
    light[2] = LIGHTS[static_cast<size_t>(kind)].radius;
    light[3] = LIGHTS[static_cast<size_t>(kind)].intensity;
    ++terrainCount;
  }
  terrainKey = key;
  terrainFloor = floor;
}

void Daylight::beginLights() {
  const size_t tile = static_cast<size_t>(terrainCount);
  if (lights.size() < (tile + 8) * 4) lights.resize((2 * tile + 16) * 4);
  std::copy(terrainLights.begin(), terrainLights.begin() + static_cast<long>(tile * 4),
            lights.begin());
  lightCount = terrainCount;
}

void Daylight::append(double x, double y, double radius, double intensity) {
  const size_t needed = static_cast<size_t>(lightCount + 1) * 4;
  if (lights.size() < needed) lights.resize(2 * needed);
  double* light = lights.data() + static_cast<size_t>(lightCount) * 4;
  light[0] = x;
  light[1] = y;
  light[2] = radius;
  light[3] = intensity;
  ++lightCount;
}

void Daylight::addPlayer(double x, double y) {
  append(x + 0.5, y + 0.5, LIGHTS[0].radius, LIGHTS[0].intensity);
}

void Daylight::addLight(double x, double y, double radius, double intensity) {
  append(x + 0.5, y + 0.5, radius, intensity);
}

int Daylight::put(int index, int x0, int y0, int resolution, int column0, int column1, int row,
                  double a0, double a1, double a2, double a3) {
  const double r = resolution;
  strips[static_cast<size_t>(index)] = {(static_cast<double>(x0) + column0) / r,
                                        (static_cast<double>(y0) + row) / r,
                                        (static_cast<double>(x0) + column1) / r,
                                        (static_cast<double>(y0) + row + 1) / r,
                                        a0,
                                        a1,
                                        a2,
                                        a3};
  return index + 1;
}

namespace {

// The grid points of one light, the view's part of its square.
struct Reach {
  int i0, i1, j0, j1;
};

Reach reach(const double* light, int gx0, int gy0, int gx1, int gy1, double r) {
  const double cx = light[0], cy = light[1], radius = light[2];
  return {std::max(gx0, saturate(std::ceil((cx - radius) * r))),
          std::min(gx1, saturate(std::floor((cx + radius) * r))),
          std::max(gy0, saturate(std::ceil((cy - radius) * r))),
          std::min(gy1, saturate(std::floor((cy + radius) * r)))};
}

bool sameKind(const double* a, const double* b) {
  return std::memcmp(a + 2, b + 2, 2 * sizeof(double)) == 0;
}

// Lights of one radius and intensity give a point the value of the nearest
// of them: the value falls with the distance, and with a radius of at most
// kNearestRadius a light whose squared distance passes this bound of the
// nearest one's gives less by far more than the arithmetic's last bits, so
// only the lights within it are evaluated.
double nearBound(double nearest) { return nearest * (1 + 1e-7) + 1e-10; }
constexpr double kNearestRadius = 8;

// Kinds of light told apart in a frame; the lights of any further kind are
// lit one by one.
constexpr size_t kKinds = 16;
// A kind with fewer lights is lit one by one.
constexpr int kCrowdFrom = 64;
// The most cells a crowd's search looks through (a view of 256 units square
// at two grid points a unit).
constexpr long long kCrowdCells = 1 << 18;

// A crowd's light: its centre and the grid points it reaches.
struct CrowdLight {
  double x = 0, y = 0;
  int i0 = 0, i1 = -1, j0 = 0, j1 = -1;
};

// The overlay's working room: the frame's lights by kind and a crowd's
// lights by cell. It only grows, and is kept per thread, so that a steady
// scene allocates nothing.
struct Room {
  std::vector<int> kindOf;
  std::vector<int> byKind;
  std::vector<CrowdLight> crowd;
  std::vector<CrowdLight> crowdSorted;
  std::vector<size_t> crowdCell;
  std::vector<int> cellStart;
  std::vector<int> cellFill;
};

Room& room() {
  thread_local Room kept;
  return kept;
}

// Raises the grid's points to one light's values.
void lightOne(std::vector<double>& grid, const double* light, int gx0, int gy0, int gx1, int gy1,
              size_t stride, int resolution) {
  const double r = resolution;
  const double cx = light[0], cy = light[1], radius = light[2], intensity = light[3];
  const Reach at = reach(light, gx0, gy0, gx1, gy1, r);
  for (int j = at.j0; j <= at.j1; ++j) {
    const double dy = j / r - cy;
    double* line = grid.data() + static_cast<size_t>(j - gy0) * stride;
    for (int i = at.i0; i <= at.i1; ++i) {
      const double dx = i / r - cx;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d >= radius) continue;
      const double value = Daylight::smooth(1 - d / radius) * intensity;
      double& point = line[i - gx0];
      if (value > point) point = value;
    }
  }
}

// The same for `count` lights of one radius and intensity (indices into
// `list`), each grid point evaluated for the lights nearest to it only;
// false (nothing done) for a view too large for the search's cells.
//
// The search's cells are one grid step wide, each centred on its grid
// point, so that the lights outside the k-th ring of cells around a point
// stand at least k + 1/2 steps from it. Lights of one place give a point
// the same value: a cell keeps one light of each place (a crowd standing
// on its cells lights them many times over).
bool lightCrowd(std::vector<double>& grid, Room& space, const std::vector<double>& list,
                const int* members, int count, int gx0, int gy0, int gx1, int gy1, size_t stride,
                int resolution) {
  const double r = resolution;
  const double radius = list[static_cast<size_t>(members[0]) * 4 + 2];
  // Cells over the view and as far around it as a light that reaches into
  // the view can stand.
  const int around = static_cast<int>(std::ceil(radius * r)) + 1;
  const long long left = static_cast<long long>(gx0) - around;
  const long long top = static_cast<long long>(gy0) - around;
  const long long wide = static_cast<long long>(gx1) + around - left + 1;
  const long long high = static_cast<long long>(gy1) + around - top + 1;
  if (wide * high > kCrowdCells) return false;
  const size_t cells = static_cast<size_t>(wide * high);
  if (space.cellStart.size() < cells + 1) space.cellStart.resize(cells + 1);
  std::fill(space.cellStart.begin(), space.cellStart.begin() + static_cast<long>(cells + 1), 0);
  if (space.crowd.size() < static_cast<size_t>(count))
    space.crowd.resize(static_cast<size_t>(count));
  if (space.crowdCell.size() < static_cast<size_t>(count))
    space.crowdCell.resize(static_cast<size_t>(count));
  // The lights that reach the view, by the cell of their centre.
  int kept = 0;
  for (int m = 0; m < count; ++m) {
    const double* light = list.data() + static_cast<size_t>(members[m]) * 4;
    const Reach at = reach(light, gx0, gy0, gx1, gy1, r);
    if (at.i0 > at.i1 || at.j0 > at.j1) continue;
    const double column = std::floor(light[0] * r + 0.5) - static_cast<double>(left);
    const double row = std::floor(light[1] * r + 0.5) - static_cast<double>(top);
    if (!(column >= 0 && column < static_cast<double>(wide) && row >= 0 &&
          row < static_cast<double>(high))) {
      lightOne(grid, light, gx0, gy0, gx1, gy1, stride, resolution);
      continue;
    }
    const size_t cell =
        static_cast<size_t>(row) * static_cast<size_t>(wide) + static_cast<size_t>(column);
    space.crowdCell[static_cast<size_t>(kept)] = cell;
    space.crowd[static_cast<size_t>(kept)] = {light[0], light[1], at.i0, at.i1, at.j0, at.j1};
    ++kept;
    ++space.cellStart[cell + 1];
  }
  for (size_t c = 0; c < cells; ++c) space.cellStart[c + 1] += space.cellStart[c];
  if (space.crowdSorted.size() < static_cast<size_t>(kept))
    space.crowdSorted.resize(static_cast<size_t>(kept));
  if (space.cellFill.size() < cells) space.cellFill.resize(cells);
  std::copy(space.cellStart.begin(), space.cellStart.begin() + static_cast<long>(cells),
            space.cellFill.begin());
  for (int k = 0; k < kept; ++k)
    space.crowdSorted[static_cast<size_t>(
        space.cellFill[space.crowdCell[static_cast<size_t>(k)]]++)] =
        space.crowd[static_cast<size_t>(k)];
  // One light of each place in a cell (the places are numbers here, and
  // a light's reach follows from its place).
  {
    const auto before = [](const CrowdLight& a, const CrowdLight& b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    };
    int written = 0, from = 0;
    for (size_t c = 0; c < cells; ++c) {
      const int to = space.cellStart[c + 1];
      space.cellStart[c] = written;
      if (to - from > 1) {
        CrowdLight* first = space.crowdSorted.data() + from;
        std::sort(first, space.crowdSorted.data() + to, before);
      }
      for (int n = from; n < to; ++n) {
        const CrowdLight& light = space.crowdSorted[static_cast<size_t>(n)];
        if (written > space.cellStart[c]) {
          const CrowdLight& last = space.crowdSorted[static_cast<size_t>(written - 1)];
          if (last.x == light.x && last.y == light.y) continue;
        }
        space.crowdSorted[static_cast<size_t>(written++)] = light;
      }
      from = to;
    }
    space.cellStart[cells] = written;
  }

  const double intensity = list[static_cast<size_t>(members[0]) * 4 + 3];
  for (int j = gy0; j <= gy1; ++j) {
    double* line = grid.data() + static_cast<size_t>(j - gy0) * stride;
    const long long pointRow = static_cast<long long>(j) - top;
    for (int i = gx0; i <= gx1; ++i) {
      const long long pointColumn = static_cast<long long>(i) - left;
      // The lights outside ring k around the point's cell stand at least
      // k + 1/2 steps away: the search ends when they cannot hold a light
      // within the bound, or past the farthest a light that reaches it can
      // stand.
      double nearest = std::numeric_limits<double>::infinity();
      const auto ring = [&](long long k, auto&& visit) {
        for (long long dy = -k; dy <= k; ++dy) {
          const long long row = pointRow + dy;
          if (row < 0 || row >= high) continue;
          const long long step = dy == -k || dy == k ? 1 : 2 * k;
          for (long long dx = -k; dx <= k; dx += step) {
            const long long column = pointColumn + dx;
            if (column < 0 || column >= wide) continue;
            const size_t cell = static_cast<size_t>(row * wide + column);
            for (int n = space.cellStart[cell]; n < space.cellStart[cell + 1]; ++n) {
              const CrowdLight& light = space.crowdSorted[static_cast<size_t>(n)];
              if (i < light.i0 || i > light.i1 || j < light.j0 || j > light.j1) continue;
              const double ox = i / r - light.x, oy = j / r - light.y;
              visit(ox * ox + oy * oy);
            }
          }
        }
      };
      long long rings = 0;
      for (; rings <= around; ++rings) {
        ring(rings, [&](double squared) { nearest = squared < nearest ? squared : nearest; });
        const double outside = (static_cast<double>(rings) + 0.5) / r;
        if (nearBound(nearest) < outside * outside * (1 - 1e-9)) break;
      }
      if (!(nearest < std::numeric_limits<double>::infinity())) continue;
      const double bound = nearBound(nearest);
      double& point = line[i - gx0];
      for (long long k = 0; k <= std::min(rings, static_cast<long long>(around)); ++k) {
        ring(k, [&](double squared) {
          if (!(squared <= bound)) return;
          const double d = std::sqrt(squared);
          if (d >= radius) return;
          const double value = Daylight::smooth(1 - d / radius) * intensity;
          if (value > point) point = value;
        });
      }
    }
  }
  return true;
}

}  // namespace

int Daylight::overlay(double darkness, const std::vector<double>& list, int count, double left,
                      double top, double right, double bottom, int resolution) {
  if (!(darkness > 0)) return 0;
  const double r = resolution;
  const int gx0 = saturate(std::floor(left * r)), gy0 = saturate(std::floor(top * r));
  const int gx1 = saturate(std::ceil(right * r)), gy1 = saturate(std::ceil(bottom * r));
  const long long columnsWide = static_cast<long long>(gx1) - gx0;
  const long long rowsWide = static_cast<long long>(gy1) - gy0;
  if (columnsWide <= 0 || rowsWide <= 0) return 0;
  // A view is a few hundred grid points across; anything beyond is not a view.
  if (columnsWide > 1 << 14 || rowsWide > 1 << 14) return 0;
  const int columns = static_cast<int>(columnsWide), rows = static_cast<int>(rowsWide);
  const size_t stride = static_cast<size_t>(columns) + 1;
  const size_t points = stride * (static_cast<size_t>(rows) + 1);
  if (grid.size() < points) grid.resize(points);
  std::fill(grid.begin(), grid.begin() + static_cast<long>(points), 0.0);

  // A point takes the largest value any light gives it. The lights are
  // sorted by kind (radius and intensity), each kind in the order listed.
  std::array<int, kKinds + 1> kindSize{};
  std::array<const double*, kKinds> kinds{};
  size_t kindCount = 0;
  Room& space = room();
  std::vector<int>& kindOf = space.kindOf;
  std::vector<int>& byKind = space.byKind;
  if (kindOf.size() < static_cast<size_t>(count)) {
    kindOf.resize(static_cast<size_t>(count));
    byKind.resize(static_cast<size_t>(count));
  }
  for (int k = 0; k < count; ++k) {
    const double* light = list.data() + static_cast<size_t>(k) * 4;
    size_t kind = 0;
    while (kind < kindCount && !sameKind(kinds[kind], light)) ++kind;
    if (kind == kindCount && kindCount < kKinds) kinds[kindCount++] = light;
    kindOf[static_cast<size_t>(k)] = static_cast<int>(kind);
    ++kindSize[kind];
  }
  std::array<int, kKinds + 2> kindStart{};
  for (size_t kind = 0; kind <= kKinds; ++kind)
    kindStart[kind + 1] = kindStart[kind] + kindSize[kind];
  std::array<int, kKinds + 1> filled{};
  for (int k = 0; k < count; ++k) {
    const size_t kind = static_cast<size_t>(kindOf[static_cast<size_t>(k)]);
    byKind[static_cast<size_t>(kindStart[kind] + filled[kind]++)] = k;
  }
  for (size_t kind = 0; kind <= kKinds; ++kind) {
    const int* members = byKind.data() + kindStart[kind];
    const int size = kindSize[kind];
    if (kind < kindCount && size >= kCrowdFrom && kinds[kind][2] > 0 &&
        kinds[kind][2] <= kNearestRadius && std::isfinite(kinds[kind][3]) &&
        lightCrowd(grid, space, list, members, size, gx0, gy0, gx1, gy1, stride, resolution))
      continue;
    for (int m = 0; m < size; ++m)
      lightOne(grid, list.data() + static_cast<size_t>(members[m]) * 4, gx0, gy0, gx1, gy1, stride,
               resolution);
  }

  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  if (strips.size() < cells) strips.resize(cells);
  int written = 0;
  for (int j = 0; j < rows; ++j) {
    const double* upper = grid.data() + static_cast<size_t>(j) * stride;
    const double* lower = upper + stride;
    int run = -1;
    for (int i = 0; i < columns; ++i) {
      const double tl = upper[i], tr = upper[i + 1], bl = lower[i], br = lower[i + 1];
      if (tl == 0 && tr == 0 && bl == 0 && br == 0) {
        if (run < 0) run = i;
        continue;
      }
      if (run >= 0) {
        written =
            put(written, gx0, gy0, resolution, run, i, j, darkness, darkness, darkness, darkness);
        run = -1;
      }
      written = put(written, gx0, gy0, resolution, i, i + 1, j, (1 - tl) * darkness,
                    (1 - tr) * darkness, (1 - br) * darkness, (1 - bl) * darkness);
    }
    if (run >= 0) {
      written = put(written, gx0, gy0, resolution, run, columns, j, darkness, darkness, darkness,
                    darkness);
    }
  }
  return written;
}

int Daylight::emit(std::vector<float>& quads, int used, int texture, float originX, float originY,
                   float tile, int count) {
  const int room = static_cast<int>(quads.size() / 12) - used;
  int kept = count;
  if (kept > room) {
    kept = std::max(room, 0);
    if (!overflowLogged) {
      overflowLogged = true;
      droid::Log::e(kTag, "Cena excedeu limite de desenho.");
    }
  }
  const float colour =
      static_cast<float>(frameAmbient.red * 65536 + frameAmbient.green * 256 + frameAmbient.blue);
  for (int k = 0; k < kept; ++k) {
    const std::array<double, 8>& s = strips[static_cast<size_t>(k)];
    float* q = quads.data() + static_cast<size_t>(used + k) * 12;
    const float x = static_cast<float>(s[0]) * tile + originX;
    const float y = static_cast<float>(s[1]) * tile + originY;
    q[0] = static_cast<float>(texture);
    q[1] = x;
    q[2] = y;
    q[3] = (static_cast<float>(s[2]) * tile + originX) - x;
    q[4] = (static_cast<float>(s[3]) * tile + originY) - y;
    q[5] = static_cast<float>(s[4]);
    q[6] = static_cast<float>(s[5]);
    q[7] = static_cast<float>(s[6]);
    q[8] = static_cast<float>(s[7]);
    q[9] = 1.0f;
    q[10] = 48.0f;
    q[11] = colour;
  }
  return used + kept;
}

int Daylight::draw(const droid::JSONObject& daylight, std::vector<float>& quads, int used,
                   int texture, float originX, float originY, float tile, int width, int height) {
  // A zone this client does not know draws no overlay (the day time must
  // still be there).
  if (!daylight || !numeric(daylight.opt("dayTime"))) {
    throw droid::IllegalArgumentException("Day cycle is missing from the server state");
  }
  const std::string zone = daylight.optString("zone", "");
  if (zone != "surface" && zone != "underground") {
    if (!zoneLogged) {
      zoneLogged = true;
      droid::Log::w(kTag, "Unknown lighting zone: " + zone);
    }
    frameAmbient = Ambient{};
    return used;
  }
  ambient(daylight, frameAmbient);
  const double left = -originX / tile, top = -originY / tile;
  const double right = width / tile + left, bottom = height / tile + top;
  const int count = overlay(frameAmbient.alpha, lights, lightCount, left, top, right, bottom, 2);
  return emit(quads, used, texture, originX, originY, tile, count);
}

Daylight::Ambient& Daylight::surfaceAmbient(double dayTime, Ambient& out) {
  if (!(dayTime >= 0 && dayTime < 1)) {
    throw droid::IllegalArgumentException("Day time outside the cycle: " +
                                          droid::jstr::valueOf(dayTime));
  }
  const double hours = dayTime * 24;
  size_t at = 0;
  for (size_t i = 0; i < SURFACE.size(); ++i) {
    if (SURFACE[i].hour <= hours) at = i;
  }
  const KeyFrame& key = SURFACE[at];
  KeyFrame next = at + 1 < SURFACE.size() ? SURFACE[at + 1] : SURFACE[0];
  if (at + 1 >= SURFACE.size()) next.hour = 24;
  const double f = (hours - key.hour) / (next.hour - key.hour);
  const auto channel = [f](int a, int b) {
    return static_cast<int>(std::floor(a + (b - a) * f + 0.5));
  };
  out.red = channel(key.red, next.red);
  out.green = channel(key.green, next.green);
  out.blue = channel(key.blue, next.blue);
  out.alpha = key.alpha + (next.alpha - key.alpha) * f;
  return out;
}

Daylight::Ambient& Daylight::ambient(const std::string& zone, double dayTime, Ambient& out) {
  if (zone == "underground") {
    out = Ambient{6, 5, 9, 0.74};
    return out;
  }
  if (zone == "surface") return surfaceAmbient(dayTime, out);
  throw droid::IllegalArgumentException("Unknown lighting zone: " + zone);
}

Daylight::Ambient& Daylight::ambient(const droid::JSONObject& daylight, Ambient& out) {
  if (!daylight || !numeric(daylight.opt("dayTime"))) {
    throw droid::IllegalArgumentException("Day cycle is missing from the server state");
  }
  return ambient(daylight.optString("zone", ""), daylight.optDouble("dayTime"), out);
}

std::string Daylight::clock(double dayTime) {
  if (!(dayTime >= 0 && dayTime < 1)) {
    throw droid::IllegalArgumentException("Hora do dia fora do ciclo: " +
                                          droid::jstr::valueOf(dayTime));
  }
  const int minutes = static_cast<int>(std::floor(dayTime * 1440));
  return droid::jstr::formatv(droid::Locale::ROOT, "%02d:%02d",
                              {droid::Obj(minutes / 60), droid::Obj(minutes % 60)});
}

std::optional<std::string> Daylight::tileLightKind(const droid::JSONArray& properties) {
  if (!properties) return std::nullopt;
  std::optional<std::string> candidate;
  for (int i = 0; i < properties.length(); ++i) {
    const droid::JSONObject property = properties.optJSONObject(i);
    if (!property) continue;
    const std::string name = property.optString("name", "");
    const std::string value = property.optString("value", "");
    if (name == "orvek_light") {
      for (const Named& row : ORVEK_LIGHT) {
        if (value == row.value) return std::string(row.kind);
      }
      static std::atomic<bool> logged{false};
      if (!logged.exchange(true)) droid::Log::w(kTag, "Orvek light without definition: " + value);
      return std::nullopt;
    }
    if (name == "acao") {
      for (const Named& row : ACTION) {
        if (value == row.value) candidate = row.kind;
      }
    }
  }
  return candidate;
}

int Daylight::kindIndex(const std::string& kind) {
  for (size_t i = 0; i < LIGHT_KINDS.size(); ++i) {
    if (kind == LIGHT_KINDS[i]) return static_cast<int>(i);
  }
  throw droid::IllegalArgumentException("Unknown light kind: " + kind);
}

}  // namespace orvek
