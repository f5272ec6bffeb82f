// The world art generator: deterministic, and the committed sheet is its output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "game/art/CharacterPack.h"
#include "game/support/content_store.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace orvek {
namespace {

int runTool(const std::string& folder, const std::string& world) {
  return testing_support::runTool({MAKE_WORLD_ART, folder, world});
}

std::vector<uint8_t> bytesOf(const std::string& path) {
  return droid::Files::readAllBytes(droid::File(path));
}

TEST(MakeWorldArt, SameBytesEveryRunAndAsCommitted) {
  testing_support::TempDir first, second, firstWorld, secondWorld;
  ASSERT_EQ(runTool(first.path(), firstWorld.path()), 0);
  ASSERT_EQ(runTool(second.path(), secondWorld.path()), 0);
  for (const std::string sheet :
       {"game-assets/characters/bodies.webp", "game-assets/hud-cartoon/npc-hints.webp",
        "game-assets/topdown-fx/spark.webp", "assets/tilesets/fixture.webp"}) {
    const auto a = bytesOf(first.file(sheet));
    EXPECT_EQ(a, bytesOf(second.file(sheet))) << sheet;
    EXPECT_EQ(a, test::fixtureBytes(sheet)) << "the committed " << sheet << " is out of date";
  }
  // The branding picture, also served by the local world.
  const std::string branding = "game-assets/branding/orvek-devizu.webp";
  const auto art = bytesOf(first.file(branding));
  EXPECT_EQ(art, bytesOf(second.file(branding)));
  EXPECT_EQ(art, test::fixtureBytes(branding)) << "the committed branding is out of date";
  EXPECT_EQ(art,
            bytesOf(std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/" + branding))
      << "the local world serves another branding picture";
  int width = 0, height = 0;
  CharacterPack::decode(art.data(), art.size(), width, height);
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 960);
  const std::string campo = "game-assets/world/tilesets/campo.webp";
  const auto a = bytesOf(firstWorld.file(campo));
  EXPECT_EQ(a, bytesOf(secondWorld.file(campo)));
  EXPECT_EQ(a, bytesOf(std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/" + campo))
      << "the local world's committed tileset is out of date";
}

TEST(MakeWorldArt, TilesetsHaveTheirGrids) {
  int w = 0, h = 0;
  const auto fixture = test::fixtureBytes("assets/tilesets/fixture.webp");
  const auto rgba = CharacterPack::decode(fixture.data(), fixture.size(), w, h);
  EXPECT_EQ(w, 128);  // 8 columns of 16 px
  EXPECT_EQ(h, 32);
  // Ground tiles are opaque everywhere; the torch (local id 9) is not.
  EXPECT_EQ(rgba[3], 255);
  EXPECT_EQ(rgba[(static_cast<size_t>(16) * 128 + 16) * 4 + 3], 0);
  const auto campo = bytesOf(std::string(ORVEK_SOURCE_DIR) +
                             "/tests/server/world/generated/game-assets/world/tilesets/campo.webp");
  CharacterPack::decode(campo.data(), campo.size(), w, h);
  EXPECT_EQ(w, 128);  // 4 columns of 32 px
  EXPECT_EQ(h, 128);
}

// Lightness, saturation and hue of a pixel, as the recolouring sees them.
struct Hsl {
  double h, s, l;
};
Hsl hsl(const uint8_t* p) {
  const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), l = (mx + mn) / 2, d = mx - mn;
  if (d == 0) return {0, 0, l};
  const double s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  double h = r == mx ? (g - b) / d + (g < b ? 6 : 0) : g == mx ? (b - r) / d + 2 : (r - g) / d + 4;
  return {h * 60, s, l};
}

TEST(MakeWorldArt, SheetHoldsEveryKindOfPixel) {
  const auto bytes = test::fixtureBytes("game-assets/characters/bodies.webp");
  int w = 0, h = 0;
  const auto rgba = CharacterPack::decode(bytes.data(), bytes.size(), w, h);
  ASSERT_EQ(w, 528);
  ASSERT_EQ(h, 160);  // 12 bodies
  for (int i = 0; i < 22; ++i) {
    int outline = 0, grey = 0, skin = 0, saturated = 0, opaque = 0, partial = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 48; ++x) {
        const uint8_t* p =
            rgba.data() + (static_cast<size_t>(i / 11 * 80 + y) * 528 + i % 11 * 48 + x) * 4;
        if (p[3] == 0) continue;
        if (p[3] != 255) ++partial;
        ++opaque;
        const Hsl c = hsl(p);
        if (c.l < 0.16) {
          ++outline;
        } else if (c.s == 0) {
          ++grey;
        } else if (c.h >= 10 && c.h <= 45 && c.l > 0.55 && c.s > 0.25) {
          ++skin;
        } else if (c.s > 0.5) {
          ++saturated;
        }
      }
    }
    if (i >= 12) {
      EXPECT_EQ(opaque, 0) << "block place " << i << " after the last body";
      continue;
    }
    EXPECT_EQ(partial, 0) << "body " << i;
    EXPECT_GT(outline, 100) << "body " << i;
    EXPECT_GT(grey, 20) << "body " << i;
    EXPECT_GT(skin, 100) << "body " << i;
    EXPECT_GT(saturated, 100) << "body " << i;
  }
}

}  // namespace
}  // namespace orvek
