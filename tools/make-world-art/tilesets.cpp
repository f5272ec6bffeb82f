/*
 * Paints small square tiles in memory and packs them into tileset bitmaps. The recipe functions
 * draw on a Tile in fractions of its edge, and sheet runs a list of them, giving each a fresh tile
 * and copying the result into the next cell, row by row. A recipe's place in the list is therefore
 * its tile's local id. Speckles and dots come from a seeded hash rather than a random source, so
 * the same recipe and size repeat the same pixels.
 */
#include "tools/make-world-art/tilesets.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace tilesets {

namespace {

struct Rgb {
  int r, g, b;
};

// A square tile of ARGB words; 0 is transparent.
class Tile {
 public:
  // Widening to size_t before multiplying keeps the product out of int arithmetic. Pixels that a
  // recipe leaves alone stay transparent.
  explicit Tile(int size) : s(size), px(static_cast<size_t>(size) * size, 0) {}

  // Fractions of the tile edge, so one recipe draws at every size.
  void rect(double x0, double y0, double x1, double y1, Rgb c, int alpha = 255) {
    // End edges are excluded, so rectangles sharing an edge neither overlap nor leave a gap. At
    // size 16, 0.55 to 0.62 becomes row 9 alone; at size 32 it covers rows 18 and 19.
    for (int y = at(y0); y < at(y1); ++y) {
      for (int x = at(x0); x < at(x1); ++x) set(x, y, c, alpha);
    }
  }
  void disc(double cx, double cy, double radius, Rgb c, int alpha = 255) {
    for (int y = 0; y < s; ++y) {
      for (int x = 0; x < s; ++x) {
        // Distance is measured from the pixel's centre, hence the added 0.5.
        const double dx = (x + 0.5) / s - cx, dy = (y + 0.5) / s - cy;
        if (dx * dx + dy * dy <= radius * radius) set(x, y, c, alpha);
      }
    }
  }
  // Every pixel of a base colour with a deterministic speckle of two others.
  void ground(Rgb base, Rgb light, Rgb dark, unsigned seed) {
    for (int y = 0; y < s; ++y) {
      for (int x = 0; x < s; ++x) {
        // About one pixel in nine turns light; of the rest, about one in eleven turns dark.
        const unsigned h = hash(static_cast<unsigned>(x), static_cast<unsigned>(y), seed);
        set(x, y, h % 9 == 0 ? light : h % 11 == 0 ? dark : base, 255);
      }
    }
  }
  void dots(Rgb c, int count, unsigned seed, double size) {
    for (int i = 0; i < count; ++i) {
      // One hash supplies both coordinates: its last three digits give x and the next three y. A
      // hash of 123456 gives about x = 0.467 and y = 0.213. Positions stay below 0.88, so a dot of
      // size 0.12 fits within the tile.
      const unsigned h = hash(static_cast<unsigned>(i), 7, seed);
      const double x = 0.12 + (h % 1000) / 1000.0 * 0.76;
      const double y = 0.12 + (h / 1000 % 1000) / 1000.0 * 0.76;
      rect(x, y, x + size, y + size, c);
    }
  }
  void bricks(Rgb stone, Rgb mortar, int rows) {
    rect(0, 0, 1, 1, mortar);
    for (int row = 0; row < rows; ++row) {
      const double y0 = static_cast<double>(row) / rows, y1 = static_cast<double>(row + 1) / rows;
      const double shift = row % 2 ? 0.25 : 0;
      // Starting left of the tile supplies the cut brick in shifted rows. At size 32 such a row
      // has stone at 0 to 8, 9 to 24 and 25 to 32, ends excluded, so the cut pieces join up when
      // the tile repeats.
      for (double x = -0.5 + shift; x < 1; x += 0.5) {
        // Starting one pixel in from the left and top leaves the mortar showing there.
        rect(x + 1.0 / s, y0 + 1.0 / s, x + 0.5, y1, stone);
      }
    }
  }

  int s;
  std::vector<int> px;

 private:
  // The result may equal s, which is valid only as an excluded end.
  int at(double f) const {
    const int v = static_cast<int>(std::lround(f * s));
    return v < 0 ? 0 : v > s ? s : v;
  }
  // Replaces the pixel without blending, even when alpha is below 255. Channels must stay within 0
  // to 255, or their bits spill into the neighbours. Opaque {74, 150, 62} packs to 0xFF4A963E.
  void set(int x, int y, Rgb c, int alpha) {
    if (x < 0 || y < 0 || x >= s || y >= s) return;
    px[static_cast<size_t>(y) * s + x] =
        static_cast<int>(static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(c.r) << 16 |
                         static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b));
  }
  static unsigned hash(unsigned x, unsigned y, unsigned seed) {
    // Unsigned arithmetic wraps by definition, so overflow is harmless here. Changing a constant
    // would move the speckles and dots.
    unsigned h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
  }
};

constexpr Rgb kGrass{74, 150, 62}, kGrassLight{98, 176, 76}, kGrassDark{56, 124, 50};
constexpr Rgb kPath{176, 146, 96}, kPathLight{196, 168, 116}, kPathDark{140, 114, 74};
constexpr Rgb kStone{128, 128, 138}, kMortar{82, 82, 92}, kFloor{156, 154, 150};
constexpr Rgb kWood{134, 84, 42}, kWoodDark{92, 56, 28}, kIron{60, 62, 70};
constexpr Rgb kRoof{172, 62, 50}, kRoofDark{120, 40, 34}, kLeaf{46, 112, 48};
constexpr Rgb kFlame{255, 176, 40}, kFlameCore{255, 236, 150}, kWater{48, 104, 200};

void grass(Tile& t, unsigned seed) { t.ground(kGrass, kGrassLight, kGrassDark, seed); }
void flowers(Tile& t, unsigned seed) {
  grass(t, seed);
  t.dots(Rgb{232, 84, 124}, 3, seed, 0.12);
  // The seed is shifted because equal seeds give equal positions: the two yellow dots would land
  // on the first two pink ones.
  t.dots(Rgb{250, 220, 80}, 2, seed + 1, 0.12);
}
void path(Tile& t) { t.ground(kPath, kPathLight, kPathDark, 3); }
void border(Tile& t) {
  grass(t, 5);
  t.rect(0, 0.55, 1, 1, kPath);
  t.rect(0, 0.55, 1, 0.62, kPathDark);
}
// Only the object is painted, with no ground behind it, so whatever lies beneath the tile can show
// around it.
void rock(Tile& t) {
  t.disc(0.5, 0.58, 0.34, Rgb{110, 110, 116});
  t.disc(0.44, 0.5, 0.2, Rgb{150, 150, 158});
}
void bush(Tile& t) {
  t.disc(0.5, 0.55, 0.38, kLeaf);
  t.disc(0.4, 0.45, 0.16, Rgb{70, 140, 64});
  t.dots(Rgb{200, 40, 50}, 3, 9, 0.1);
}
void roof(Tile& t) {
  t.rect(0, 0, 1, 1, kRoof);
  for (double y = 0.25; y < 1; y += 0.25) t.rect(0, y - 0.06, 1, y, kRoofDark);
}
void water(Tile& t, double phase) {
  t.rect(0, 0, 1, 1, kWater);
  for (double y = 0.15; y < 1; y += 0.33) {
    // The phase slides the dashes sideways to make another frame. At 0.1 the second dash falls
    // wholly left of the tile and is clamped away; at 0.55 it appears from 0.05 to 0.35.
    t.rect(phase, y, phase + 0.35, y + 0.07, Rgb{140, 190, 250});
    t.rect(phase - 0.5, y + 0.15, phase - 0.2, y + 0.21, Rgb{140, 190, 250});
  }
}
void gate(Tile& t) {
  for (double x = 0.1; x < 1; x += 0.2) t.rect(x, 0, x + 0.1, 1, kIron);
  t.rect(0, 0.15, 1, 0.25, kIron);
  t.rect(0, 0.7, 1, 0.8, kIron);
}
void torch(Tile& t) {
  t.rect(0.45, 0.45, 0.55, 0.95, kWoodDark);
  t.disc(0.5, 0.35, 0.16, kFlame);
  t.disc(0.5, 0.38, 0.08, kFlameCore);
}
void brazier(Tile& t) {
  t.rect(0.25, 0.55, 0.75, 0.8, kIron);
  t.rect(0.35, 0.8, 0.45, 0.95, kIron);
  t.rect(0.55, 0.8, 0.65, 0.95, kIron);
  t.disc(0.5, 0.45, 0.2, kFlame);
  t.disc(0.5, 0.48, 0.1, kFlameCore);
}
void wall(Tile& t) { t.bricks(kStone, kMortar, 4); }
void floorStone(Tile& t) {
  t.rect(0, 0, 1, 1, kMortar);
  // 1.0 / t.s is exactly one pixel, so the joints stay one pixel wide at either tile size.
  t.rect(1.0 / t.s, 1.0 / t.s, 0.5, 0.5, kFloor);
  t.rect(0.5 + 1.0 / t.s, 1.0 / t.s, 1, 0.5, kFloor);
  t.rect(1.0 / t.s, 0.5 + 1.0 / t.s, 0.5, 1, kFloor);
  t.rect(0.5 + 1.0 / t.s, 0.5 + 1.0 / t.s, 1, 1, kFloor);
}
void wallTop(Tile& t) {
  t.rect(0, 0.6, 1, 1, Rgb{168, 168, 176});
  t.rect(0, 0.6, 1, 0.68, kMortar);
}
void door(Tile& t) {
  t.rect(0.1, 0, 0.9, 1, kWood);
  for (double x = 0.3; x < 0.9; x += 0.2) t.rect(x, 0, x + 0.04, 1, kWoodDark);
  t.disc(0.75, 0.55, 0.05, Rgb{230, 200, 80});
}
void doorOpen(Tile& t) {
  t.rect(0, 0, 1, 1, Rgb{40, 30, 26});
  t.rect(0, 0, 0.1, 1, kWoodDark);
  t.rect(0.9, 0, 1, 1, kWoodDark);
}
void stairs(Tile& t, bool down) {
  const Rgb base = down ? Rgb{60, 52, 46} : Rgb{150, 130, 100};
  t.rect(0, 0, 1, 1, base);
  for (int i = 0; i < 4; ++i) {
    const double y = 0.25 * i;
    // The edges run 20, 35, 50, 65 going down the tile for descending stairs, and 40, 32, 24, 16
    // for ascending ones.
    const int shade = down ? 20 + 15 * i : 40 - 8 * i;
    t.rect(0.1, y + 0.18, 0.9, y + 0.25, Rgb{shade, shade, shade});
  }
}
void trunk(Tile& t) {
  t.rect(0.38, 0, 0.62, 0.9, Rgb{110, 72, 40});
  t.rect(0.3, 0.85, 0.7, 0.95, Rgb{90, 60, 34});
}
void treetop(Tile& t) {
  t.disc(0.5, 0.5, 0.48, kLeaf);
  t.disc(0.38, 0.38, 0.2, Rgb{70, 140, 64});
}
void cellarWall(Tile& t) { t.bricks(Rgb{96, 74, 58}, Rgb{56, 42, 34}, 4); }

std::shared_ptr<droid::Bitmap> sheet(int size, int columns,
                                     const std::vector<std::function<void(Tile&)>>& recipes) {
  // Rounds up so that a partly filled last row still gets space: 16 recipes in 8 columns give 2
  // rows. The column count must be positive.
  const int rows = (static_cast<int>(recipes.size()) + columns - 1) / columns;
  auto bitmap = droid::Bitmap::createBitmap(columns * size, rows * size, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(0);
  for (size_t i = 0; i < recipes.size(); ++i) {
    Tile t(size);
    recipes[i](t);
    // Recipe 9 with 8 columns of 16 pixels goes to x = 16, y = 16.
    const int x = static_cast<int>(i) % columns * size, y = static_cast<int>(i) / columns * size;
    bitmap->setPixels(t.px.data(), 0, size, x, y, size, size);
  }
  return bitmap;
}

}  // namespace

// Insert nothing in the middle of this list, since later ids would shift. The last recipe paints
// nothing but still holds its cell, which stays transparent.
std::shared_ptr<droid::Bitmap> fixture() {
  return sheet(16, 8,
               {[](Tile& t) { grass(t, 1); }, [](Tile& t) { flowers(t, 2); }, border, rock, bush,
                roof, [](Tile& t) { water(t, 0.1); }, [](Tile& t) { water(t, 0.55); }, gate, torch,
                brazier, wall, path, floorStone, wallTop, [](Tile&) {}});
}

// Flowers appear twice with seeds 2 and 4, so both the grass speckle and the dots differ between
// the two tiles.
std::shared_ptr<droid::Bitmap> campo() {
  return sheet(
      32, 4,
      {[](Tile& t) { grass(t, 1); }, [](Tile& t) { flowers(t, 2); }, path, wall, door, doorOpen,
       roof, [](Tile& t) { stairs(t, true); }, [](Tile& t) { stairs(t, false); }, floorStone, trunk,
       treetop, wallTop, cellarWall, torch, [](Tile& t) { flowers(t, 4); }});
}

}  // namespace tilesets
