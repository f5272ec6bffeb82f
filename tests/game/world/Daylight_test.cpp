/*
 * Pins down the day and night lighting: ambient colour by day time, clock text, tile light kinds,
 * and the dark overlay that lights cut holes into. Overlay tests follow one path: beginLights
 * starts the list, addLight or addPlayer appends four doubles per light (centre x, centre y,
 * radius, intensity), then overlay raises the grid and cuts it into strips, which draw writes as
 * quads of 12 floats. The list, grid and strips live in the Daylight object, so a test that
 * changes its lights calls beginLights again. A plain reference in eachLightAlone checks the grid
 * bit for bit.
 */
#include "game/world/Daylight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "support/error_of.h"

namespace orvek {
namespace {

struct Expected {
  double dayTime;
  int red, green, blue;
  double alpha;
};

// The samples at 0.875, 0.0 and 0.1 share one night value, so the colour does not jump where the
// cycle wraps. Alpha gets a tolerance because it is interpolated in floating point, while the
// channels are whole numbers.
TEST(Daylight, SurfaceAmbientFollowsTheKeyFrames) {
  for (const Expected& e : std::vector<Expected>{{0.5, 255, 220, 150, 0.08},
                                                 {0.25, 255, 170, 110, 0.22},
                                                 {0.5625, 255, 202, 125, 0.1025},
                                                 {0.875, 10, 16, 44, 0.62},
                                                 {0.1, 10, 16, 44, 0.62},
                                                 {0.0, 10, 16, 44, 0.62}}) {
    Daylight::Ambient a;
    Daylight::surfaceAmbient(e.dayTime, a);
    EXPECT_EQ(a.red, e.red) << e.dayTime;
    EXPECT_EQ(a.green, e.green) << e.dayTime;
    EXPECT_EQ(a.blue, e.blue) << e.dayTime;
    EXPECT_NEAR(a.alpha, e.alpha, 1e-12) << e.dayTime;
  }
  Daylight::Ambient a;
  // A day time of 2 lies outside the cycle, yet underground accepts it and gives its fixed
  // ambient; the surface rejects such a value below.
  Daylight::ambient("underground", 2, a);
  EXPECT_EQ(std::vector<double>({1.0 * a.red, 1.0 * a.green, 1.0 * a.blue, a.alpha}),
            std::vector<double>({6, 5, 9, 0.74}));
  // The cycle is half open: 0.0 is valid and 1.0 is not. NaN must fail too, although it compares
  // false with both bounds. Just the prefix is compared, since the number after it differs per
  // case.
  for (const double bad : {1.0, -0.1, std::nan("")}) {
    EXPECT_EQ(test::failure<droid::IllegalArgumentException>([&] {
                Daylight::ambient("surface", bad, a);
              }).rfind("Day time outside the cycle: ", 0),
              0u);
  }
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>([&] { Daylight::surfaceAmbient(1, a); }),
            "Day time outside the cycle: 1.0");
  EXPECT_EQ(
      test::failure<droid::IllegalArgumentException>([&] { Daylight::ambient("cave", 0.5, a); }),
      "Unknown lighting zone: cave");
  // A missing day time, a missing zone and a null handle must all end in the same message.
  for (const droid::JSONObject& missing :
       {Json::obj("zone", "surface"), Json::obj("dayTime", "0.5"), droid::JSONObject(nullptr)}) {
    EXPECT_EQ(
        test::failure<droid::IllegalArgumentException>([&] { Daylight::ambient(missing, a); }),
        "Day cycle is missing from the server state");
  }
  // A whole number in the JSON is as good as a fraction: 0 reads as midnight, whose blue is 44.
  Daylight::ambient(Json::obj("dayTime", 0, "zone", "surface"), a);
  EXPECT_EQ(a.blue, 44);
}

TEST(Daylight, Clock) {
  EXPECT_EQ(Daylight::clock(0), "00:00");
  // Minutes are cut off, not rounded: 0.999999 * 1440 is 1439.998, which must stay 23:59 and not
  // become 24:00.
  EXPECT_EQ(Daylight::clock(0.999999), "23:59");
  // 0.5625 * 24 is 13.5 hours, hence 13:30.
  EXPECT_EQ(Daylight::clock(0.5625), "13:30");
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>([] { Daylight::clock(1.0); }),
            "Hora do dia fora do ciclo: 1.0");
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>([] { Daylight::clock(-0.5); }),
            "Hora do dia fora do ciclo: -0.5");
}

TEST(Daylight, TileLightKinds) {
  const auto kind = [](const char* json) {
    return Daylight::tileLightKind(droid::JSONArray(json)).value_or("-");
  };
  EXPECT_EQ(kind(R"([{"name": "acao", "value": "luz"}])"), "flame");
  // An explicit orvek_light wins over the general acao property, whichever comes first in the
  // array; the next check swaps the two.
  EXPECT_EQ(
      kind(R"([{"name": "orvek_light", "value": "light-lava"}, {"name": "acao", "value": "luz"}])"),
      "lava");
  EXPECT_EQ(
      kind(R"([{"name": "acao", "value": "luz"}, {"name": "orvek_light", "value": "light-lava"}])"),
      "lava");
  EXPECT_EQ(kind(R"([{"name": "orvek_light", "value": "white-torch"}])"), "torch");
  // Another acao value, an entry that is no object and an object without a value are passed over
  // without an error.
  EXPECT_EQ(kind(R"([{"name": "acao", "value": "porta"}, 5, {"name": "cor"}])"), "-");
  // An unlisted value gives no light instead of failing the world view.
  EXPECT_EQ(
      kind(R"([{"name": "orvek_light", "value": "purple-sun"}, {"name": "acao", "value": "luz"}])"),
      "-");
  EXPECT_FALSE(Daylight::tileLightKind(droid::JSONArray(nullptr)));
  // The index is a position in Daylight::LIGHTS, so reordering that table breaks these two checks.
  EXPECT_EQ(Daylight::kindIndex("lava"), 6);
  EXPECT_EQ(Daylight::kindIndex("player"), 0);
  EXPECT_EQ(test::failure<droid::IllegalArgumentException>([] { Daylight::kindIndex("sun"); }),
            "Unknown light kind: sun");
}

TEST(Daylight, OverlayWithoutLightIsOneQuadPerGridRow) {
  Daylight d;
  std::vector<float> quads(12 * 100);
  d.beginLights();
  // Dusk, a 10 x 6 cell view: 12 grid rows of 2 points per cell.
  const int used =
      d.draw(Json::obj("dayTime", 0.78, "zone", "surface"), quads, 3, 42, 0, 0, 32, 320, 192);
  ASSERT_EQ(used, 3 + 12);
  Daylight::Ambient dusk;
  Daylight::surfaceAmbient(0.78, dusk);
  for (int k = 3; k < used; ++k) {
    const float* q = quads.data() + 12 * k;
    EXPECT_EQ(q[0], 42);
    EXPECT_EQ(q[1], 0);
    // Each grid row is half a 32 pixel cell high, so row k starts at k * 16 pixels.
    EXPECT_FLOAT_EQ(q[2], (k - 3) * 16.0f);
    EXPECT_FLOAT_EQ(q[3], 320);
    EXPECT_FLOAT_EQ(q[4], 16);
    // With no light in the row, the four corner alphas all equal the ambient alpha.
    for (int c = 5; c < 9; ++c) EXPECT_FLOAT_EQ(q[c], static_cast<float>(dusk.alpha));
    EXPECT_EQ(q[9], 1);
    EXPECT_EQ(q[10], 48);
    // The colour is packed as red, green, blue into 24 bits, which a float still holds exactly.
    EXPECT_EQ(q[11], static_cast<float>(dusk.red * 65536 + dusk.green * 256 + dusk.blue));
  }
  // Noon on the surface still darkens a little; a zone without darkness none.
  EXPECT_EQ(d.overlay(0, d.lights, d.lightCount, 0, 0, 10, 6, 2), 0);
}

TEST(Daylight, LightValuesOnTheGrid) {
  Daylight d;
  d.beginLights();
  d.addLight(4, 4, 2, 0.8);  // centre (4.5, 4.5)
  const int count = d.overlay(0.5, d.lights, d.lightCount, 0, 0, 10, 10, 2);
  // Ten cells at 2 points per cell have 20 steps and so 21 points per row. The centre 4.5 falls on
  // point 9.
  const int stride = 21;
  // The centre takes the intensity; a point on the radius gets nothing.
  EXPECT_DOUBLE_EQ(d.grid[9 * stride + 9], 0.8);
  // Point 13 is at 6.5, exactly 2 from the centre, so the edge itself is dark; point 12 at 6.0 is
  // still inside.
  EXPECT_EQ(d.grid[9 * stride + 13], 0.0);
  EXPECT_GT(d.grid[9 * stride + 12], 0.0);
  // Point 10 is at 5.0, a distance of 0.5: 1 - 0.5 / 2 = 0.75 goes through the smoothing.
  EXPECT_DOUBLE_EQ(d.grid[9 * stride + 10], Daylight::smooth(0.75) * 0.8);
  // Each lit cell is one quad with its corner alphas; the unlit cells of a
  // row merge into runs.
  int expected = 0;
  for (int j = 0; j < 20; ++j) {
    bool inRun = false;
    for (int i = 0; i < 20; ++i) {
      const double* up = d.grid.data() + j * stride + i;
      // A cell counts as dark when all four of its corner points are exactly 0. The run flag
      // restarts with each row, so no run spans two rows.
      const bool dark = up[0] == 0 && up[1] == 0 && up[stride] == 0 && up[stride + 1] == 0;
      if (dark && !inRun) ++expected;
      if (!dark) ++expected;
      inRun = dark;
    }
  }
  EXPECT_EQ(count, expected);
  bool found = false;
  for (int k = 0; k < count; ++k) {
    const auto& s = d.strips[static_cast<size_t>(k)];
    if (s[0] == 4.5 && s[1] == 4.5) {  // the cell right-below the centre point
      found = true;
      EXPECT_EQ(s[2], 5.0);
      // Corner alpha is the darkness left over: (1 - 0.8) * 0.5 = 0.1.
      EXPECT_DOUBLE_EQ(s[4], (1 - 0.8) * 0.5);
      EXPECT_DOUBLE_EQ(s[5], (1 - d.grid[9 * stride + 10]) * 0.5);
    }
  }
  EXPECT_TRUE(found);
  // Overlapping lights take the larger value, not the sum.
  d.beginLights();
  d.addLight(4, 4, 2, 0.8);
  d.addLight(4, 4, 2, 0.3);
  d.overlay(0.5, d.lights, d.lightCount, 0, 0, 10, 10, 2);
  EXPECT_DOUBLE_EQ(d.grid[9 * stride + 9], 0.8);
}

TEST(Daylight, TerrainLightsPlayersAndAFullList) {
  Daylight d;
  std::vector<droid::JSONObject> tiles;
  for (int i = 0; i < 40; ++i) tiles.push_back(Json::obj("x", i, "y", 1, "floor", 7, "gid", 5));
  tiles.push_back(Json::obj("x", 0, "y", 0, "floor", 6, "gid", 5));
  tiles.push_back(Json::obj("x", 0, "y", 0, "floor", 7, "gid", 9));
  // Of 42 tiles 40 count: one lies on floor 6, and gid 9 maps to -1, which means no light.
  d.terrain("k", tiles, 7, [](long long gid) { return gid == 5 ? 1 : -1; });
  EXPECT_EQ(d.terrainCount, 40);
  EXPECT_TRUE(d.holdsTerrain("k", 7));
  EXPECT_FALSE(d.holdsTerrain("k", 6));
  // beginLights puts the held terrain lights first, so the player becomes light 41 and starts at
  // index 40 * 4 = 160.
  d.beginLights();
  d.addPlayer(2, 3);
  ASSERT_EQ(d.lightCount, 41);
  EXPECT_EQ(std::vector<double>(d.lights.begin(), d.lights.begin() + 4),
            std::vector<double>({0.5, 1.5, 4.0, 0.85}));
  EXPECT_EQ(std::vector<double>(d.lights.begin() + 160, d.lights.begin() + 164),
            std::vector<double>({2.5, 3.5, 4.5, 0.9}));
  // A list with room for 5 quads after the 2 used keeps 5 records and drops the rest.
  std::vector<float> quads(12 * 7, -1.0f);
  const int used =
      d.draw(Json::obj("dayTime", 0.9, "zone", "surface"), quads, 2, 1, 0, 0, 32, 320, 192);
  EXPECT_EQ(used, 7);
  // Quad 1 was there before and keeps its -1 filling, while quad 6, the last with room, is
  // written.
  EXPECT_EQ(quads[12 * 1], -1.0f);
  EXPECT_EQ(quads[12 * 6 + 10], 48.0f);
  // An unknown zone draws no overlay; a missing day time still fails.
  EXPECT_EQ(d.draw(Json::obj("dayTime", 0.9, "zone", "moon"), quads, 2, 1, 0, 0, 32, 320, 192), 2);
  EXPECT_EQ(
      test::errorOf([&] { d.draw(Json::obj("zone", "surface"), quads, 2, 1, 0, 0, 32, 320, 192); }),
      "Day cycle is missing from the server state");
}

// The overlay's grid as each light raises it on its own, one after the other.
std::vector<double> eachLightAlone(const std::vector<double>& lights, int count, double left,
                                   double top, double right, double bottom) {
  // Must equal the points per cell passed to overlay in the test below, or the two grids do not
  // line up.
  const double r = 2;
  // The view is widened to whole grid points: -0.7 * 2 = -1.4 starts at -2, and 22.5 * 2 ends at
  // 45.
  const int gx0 = static_cast<int>(std::floor(left * r)),
            gy0 = static_cast<int>(std::floor(top * r));
  const int gx1 = static_cast<int>(std::ceil(right * r)),
            gy1 = static_cast<int>(std::ceil(bottom * r));
  const size_t stride = static_cast<size_t>(gx1 - gx0) + 1;
  std::vector<double> grid(stride * static_cast<size_t>(gy1 - gy0 + 1), 0.0);
  // Converting NaN or a value beyond int's range to int is undefined, so both are brought into
  // range first.
  const auto clamp = [](double v) {
    if (std::isnan(v)) return 0.0;
    return std::clamp(v, -1e9, 1e9);
  };
  for (int k = 0; k < count; ++k) {
    const double cx = lights[4 * k], cy = lights[4 * k + 1], radius = lights[4 * k + 2],
                 intensity = lights[4 * k + 3];
    // The box of points the light can reach, cut to the view. Centre 4.5 with radius 2 gives
    // points 5 to 13; a light out of view gives an empty range.
    const int i0 = std::max(gx0, static_cast<int>(clamp(std::ceil((cx - radius) * r))));
    const int i1 = std::min(gx1, static_cast<int>(clamp(std::floor((cx + radius) * r))));
    const int j0 = std::max(gy0, static_cast<int>(clamp(std::ceil((cy - radius) * r))));
    const int j1 = std::min(gy1, static_cast<int>(clamp(std::floor((cy + radius) * r))));
    for (int j = j0; j <= j1; ++j) {
      for (int i = i0; i <= i1; ++i) {
        const double dx = i / r - cx, dy = j / r - cy;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d >= radius) continue;
        const double value = Daylight::smooth(1 - d / radius) * intensity;
        double& point = grid[static_cast<size_t>(j - gy0) * stride + static_cast<size_t>(i - gx0)];
        // Keeps the larger light. A NaN value compares false and leaves the point as it was.
        if (value > point) point = value;
      }
    }
  }
  return grid;
}

TEST(Daylight, ACrowdsLightIsEachLightsOwnToTheLastBit) {
  // Crowds of players standing and stepping (many on one cell, some a bit
  // apart, in and out of view), the tile kinds, more kinds than are told
  // apart, wide lights and lights that are not numbers; from round 40 on a
  // crowd stacked a dozen deep on a few cells, on the grid's points and
  // between them, with lights of one place listed many times (one at -0).
  std::mt19937 random(107);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  for (int round = 0; round < 50; ++round) {
    Daylight d;
    d.beginLights();
    const bool stacked = round >= 40;
    std::uniform_real_distribution<double> across(-6, 46), fraction(0, 1);
    std::uniform_int_distribution<int> cell(-6, 46), near(-1, 8), quarter(0, 3), pick(0, 9);
    const int crowd = round < 20 ? 300 : round < 40 ? 3000 : 6000;
    for (int k = 0; k < crowd; ++k) {
      const int how = pick(random);
      const double x = stacked ? near(random) : cell(random);
      // In the unstacked case the division is between ints, so y is a whole cell from -3 to 23.
      const double y = stacked ? near(random) + quarter(random) / 4.0 : cell(random) / 2;
      if (stacked && how == 9) {
        // addPlayer adds half a cell, so -0.5 puts the centre at 0; the next line swaps in -0,
        // which compares equal but has other bits.
        d.addPlayer(-0.5, y);
        d.lights[4 * static_cast<size_t>(d.lightCount - 1)] = -0.0;
        continue;
      }
      if (how < 4) {
        d.addPlayer(x, y);
      } else if (how < 7) {
        d.addPlayer(x + fraction(random), y + fraction(random));
      } else if (how == 7 && d.lightCount > 0) {
        // One last bit from a light before it, or at the same place.
        const double* before = d.lights.data() + 4 * (d.lightCount - 1);
        // The half cell is taken off because addPlayer adds it back; rounding in that sum decides
        // whether the last bit survives.
        d.addPlayer(std::nextafter(before[0] - 0.5, inf), before[1] - 0.5);
      } else if (how == 8) {
        // Indexes 1 to 6, leaving out 0, the player's own kind.
        const auto& kind = Daylight::LIGHTS[static_cast<size_t>(1 + k % 6)];
        d.addLight(x, y, kind.radius, kind.intensity);
      } else {
        // A radius of its own per light: past the kinds told apart.
        d.addLight(across(random), y, 0.5 + (k % 40) * 0.3, 0.2 + fraction(random) * 0.8);
      }
    }
    if (round % 5 == 0) {
      // An infinite radius makes d / radius 0, so this light gives its full 0.5 to every point in
      // view.
      d.addLight(10, 10, inf, 0.5);
      d.addLight(nan, 10, 4.5, 0.9);
      d.addLight(12, 12, 4.5, nan);
      d.addLight(1e300, -1e300, 4.5, 0.9);
      for (int k = 0; k < 5; ++k) d.addLight(20 + k, 3, 30, 0.4);
    }
    const std::vector<double> want = eachLightAlone(d.lights, d.lightCount, 0.3, -0.7, 40, 22.5);
    d.overlay(0.6, d.lights, d.lightCount, 0.3, -0.7, 40, 22.5, 2);
    // The grid may be larger than this view needs, so just the leading part is compared. memcmp is
    // stricter than ==, as it tells 0 from -0.
    ASSERT_GE(d.grid.size(), want.size());
    EXPECT_EQ(std::memcmp(d.grid.data(), want.data(), want.size() * sizeof(double)), 0)
        << "round " << round;
  }
}

TEST(Daylight, DegenerateViewsDrawNothing) {
  Daylight d;
  d.beginLights();
  const double inf = std::numeric_limits<double>::infinity();
  // A view of zero width, then NaN edges, then infinite ones: each must return 0 strips, even at a
  // darkness of 0.5.
  EXPECT_EQ(d.overlay(0.5, d.lights, 0, 0, 0, 0, 10, 2), 0);
  EXPECT_EQ(d.overlay(0.5, d.lights, 0, std::nan(""), 0, std::nan(""), 10, 2), 0);
  EXPECT_EQ(d.overlay(0.5, d.lights, 0, -inf, 0, inf, 10, 2), 0);
}

}  // namespace
}  // namespace orvek
