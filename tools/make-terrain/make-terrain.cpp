// Writes the world tests' terrain in the "OVT1" layout, gzip-compressed, at
// its content path under an output folder:
//   game-assets/world/terrain-<kFixtureKey>.ovt.gz
// Floor 7 of a 30 x 20 map, the size of the tests' world document: grass
// ("chao") with a pond whose water is the animated tile, a path edge
// ("borda"), rocks, bushes, a walled house with a torch, a brazier and a gate
// ("objetos"), and over the house a roof ("telhado", hidden under a listed
// roof) and its eaves ("topo", faded).
// Floor 8 holds one chunk of stone. Gids are those of the fixture tileset
// (first gid 1, tools/make-world-art). Deterministic. Usage:
//   make-terrain <output folder>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/terrain_writer.h"
#include "tools/tool_output.h"

namespace {

constexpr const char* kFixtureKey = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

// Fixture tileset gids: local id + 1.
enum Gid {
  kGrass = 1,
  kFlowers = 2,
  kBorder = 3,
  kRock = 4,
  kBush = 5,
  kRoof = 6,
  kWater = 7,
  kGate = 9,
  kTorch = 10,
  kBrazier = 11,
  kWall = 12,
  kPath = 13,
  kFloor = 14,
  kWallTop = 15,
};

terrain_writer::Writer fixture() {
  terrain_writer::Writer w;
  for (const char* name : {"chao", "borda", "objetos", "telhado", "topo"}) w.layer(name);
  w.roofLayers = {3};
  constexpr int width = 30, height = 20;
  const auto inHouse = [](int x, int y) { return x >= 10 && x <= 14 && y >= 2 && y <= 5; };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool pond = x >= 2 && x <= 4 && y >= 8 && y <= 9;
      const bool wallCell = inHouse(x, y) && (x == 10 || x == 14 || y == 2) && !(x == 12 && y == 5);
      w.walk(7, x, y, pond || wallCell);
      if (pond) {
        w.tile(7, x, y, "chao", kWater);
      } else if (inHouse(x, y)) {
        w.tile(7, x, y, "chao", kFloor);
      } else if (y == 7) {
        w.tile(7, x, y, "chao", kPath);
      } else {
        w.tile(7, x, y, "chao", (x * 7 + y * 3) % 11 == 0 ? kFlowers : kGrass);
      }
      if (y == 6 && !inHouse(x, y)) w.tile(7, x, y, "borda", kBorder);
      if (wallCell) {
        w.tile(7, x, y, "objetos", kWall);
        w.tile(7, x, y, "topo", kWallTop);
      }
      if (inHouse(x, y)) {
        w.tile(7, x, y, "telhado", kRoof);
        w.roof(7, x, y, 1);
        if (y == 2 || y == 5) w.tile(7, x, y, "topo", kRoof);
      }
    }
  }
  w.tile(7, 1, 1, "objetos", kRock);
  w.tile(7, 6, 10, "objetos", kRock | static_cast<int64_t>(0x80000000u));  // mirrored
  w.tile(7, 7, 2, "objetos", kBush);
  w.tile(7, 18, 3, "objetos", kRock);
  w.tile(7, 17, 10, "objetos", kBush);
  w.tile(7, 24, 14, "objetos", kRock);
  w.tile(7, 5, 4, "objetos", kBrazier);
  w.tile(7, 11, 4, "objetos", kTorch);
  // The gate in the house's south wall, a door cell.
  w.tile(7, 12, 5, "objetos", kGate);
  w.door(7, 12, 5);
  // Floor 8: one chunk of stone under the house.
  for (int y = 0; y < 8; ++y) {
    for (int x = 8; x < 16; ++x) {
      w.walk(8, x, y);
      w.tile(8, x, y, "chao", kFloor);
    }
  }
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-terrain <output folder>\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  const std::vector<uint8_t> file = terrain_writer::gzip(fixture().bytes());
  return tools::writeBytes(
             "make-terrain",
             root / ("game-assets/world/terrain-" + std::string(kFixtureKey) + ".ovt.gz"),
             file.data(), file.size())
             ? 0
             : 1;
}
