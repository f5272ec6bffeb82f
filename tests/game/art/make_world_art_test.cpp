// The world art generator: deterministic, and the committed sheet is its output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/paint.h"
#include "game/art/CharacterPack.h"
#include "game/support/content_store.h"
#include "support/golden_image.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace orvek {
namespace {

// Runs the generator with two output folders, first the one for the test fixtures and then the one
// for the local world, and returns its exit status. The tests demand 0 before they read a file
// from either.
int runTool(const std::string& folder, const std::string& world) {
  return testing_support::runTool({MAKE_WORLD_ART, folder, world});
}

// The comparisons use encoded bytes and not pixels, so a change in encoding alone also makes the
// committed copy count as outdated.
std::vector<uint8_t> bytesOf(const std::string& path) {
  return droid::Files::readAllBytes(droid::File(path));
}

TEST(MakeWorldArt, SameBytesEveryRunAndAsCommitted) {
  // Two separate pairs of folders, so that the second run cannot pick up what the first one wrote.
  testing_support::TempDir first, second, firstWorld, secondWorld;
  ASSERT_EQ(runTool(first.path(), firstWorld.path()), 0);
  ASSERT_EQ(runTool(second.path(), secondWorld.path()), 0);
  for (const std::string sheet :
       {"game-assets/characters/bodies.webp", "game-assets/hud-cartoon/npc-hints.webp",
        "game-assets/topdown-fx/spark.webp", "assets/tilesets/fixture.webp"}) {
    // One result is checked twice: against the second run, to show that the output does not vary,
    // and against the committed fixture, to show that it is current. A deliberate change to the
    // generator therefore needs the committed files written again.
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
  // Used here just to learn the size; the returned pixels are dropped.
  CharacterPack::decode(art.data(), art.size(), width, height);
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 960);
  // This tileset is read from the world folder, the generator's second argument, and its committed
  // copy lies with the local world's files and not with the fixtures.
  const std::string campo = "game-assets/world/tilesets/campo.webp";
  const auto a = bytesOf(firstWorld.file(campo));
  EXPECT_EQ(a, bytesOf(secondWorld.file(campo)));
  EXPECT_EQ(a, bytesOf(std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/" + campo))
      << "the local world's committed tileset is out of date";
  // The hint sheet of the HUD tutorial, served by the local world too.
  const std::string hints = "game-assets/hud-cartoon/npc-hints.webp";
  EXPECT_EQ(bytesOf(firstWorld.file(hints)),
            bytesOf(std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/" + hints))
      << "the local world serves another hint sheet";
}

// The combat art: every content image as committed in both folders, the
// packaged files as committed, and the layouts the drawing relies on.
TEST(MakeWorldArt, CombatArtAsCommitted) {
  testing_support::TempDir out, world, packaged;
  // A third argument names the folder for files packaged with the application; the other tests
  // leave it out.
  ASSERT_EQ(testing_support::runTool({MAKE_WORLD_ART, out.path(), world.path(), packaged.path()}),
            0);
  const std::string source = ORVEK_SOURCE_DIR;
  for (const std::string name : {"native-effects.json", "plunder/stat-counterattack.png"}) {
    EXPECT_EQ(bytesOf(packaged.file(name)), bytesOf(source + "/assets/" + name))
        << "the packaged " << name << " is out of date";
  }
  const droid::JSONObject effects(
      droid::Files::readString(droid::File(packaged.file("native-effects.json"))));
  // Keeps the packaged table from growing past 100000 bytes unnoticed.
  EXPECT_LE(bytesOf(packaged.file("native-effects.json")).size(), 100000u);
  const droid::JSONObject widths = effects.getJSONObject("fontWidths");
  EXPECT_EQ(widths.length(), 224);
  // The fallback of 0 makes a missing entry fail in the same way as a wrong width.
  EXPECT_EQ(widths.optInt("48", 0), 13);
  const droid::JSONObject classic = effects.getJSONObject("classic");
  std::vector<std::string> content = {
      "game-assets/classic/font.webp", "game-assets/plunder/combat/critical-readout.webp",
      "game-assets/overhead/level-up.webp", "game-assets/topdown-fx/blood-pool.webp",
      "game-assets/topdown-fx/attacker-square.webp"};
  for (const char* skill : {"melee", "magic", "distance", "shield"})
    content.push_back(std::string("game-assets/overhead/skill-up-") + skill + ".webp");
  // Every sheet name the basic-attack tables can give, and the two others.
  for (const char* name :
       {"slash", "dagger", "holy-slash", "stone", "holy-light", "arcane-ray", "physical",
        "fire-impact", "ice-impact", "energy-impact", "holy-impact", "death-impact", "poison",
        "paladin", "arcane-impact", "critical", "dodge"}) {
    // Stops at the first missing name, since the next line reads that entry.
    ASSERT_TRUE(classic.has(name)) << name;
    // Drops the first character of the url, its leading slash, so that the path is relative like
    // the others in the list and can be looked up in the output folder.
    content.push_back(classic.getJSONObject(name).getString("url").substr(1));
  }
  // One generated file must equal two committed copies, the test fixture and the one the local
  // world serves, so both have to be renewed together.
  for (const std::string& path : content) {
    const auto a = bytesOf(out.file(path));
    EXPECT_EQ(a, test::fixtureBytes(path)) << "the committed " << path << " is out of date";
    EXPECT_EQ(a, bytesOf(source + "/tests/server/world/generated/" + path))
        << "the local world serves another " << path;
  }
  const std::tuple<std::string, int, int> sizes[] = {
      {"game-assets/classic/font.webp", 256, 224},
      {"game-assets/plunder/combat/critical-readout.webp", 552, 192},
      {"game-assets/overhead/level-up.webp", 8 * 128, 32},
      {"game-assets/overhead/skill-up-shield.webp", 8 * 166, 32},
      {"game-assets/topdown-fx/blood-pool.webp", 32, 32},
      {"game-assets/topdown-fx/magic-wall.webp", 4 * 32, 64},
  };
  for (const auto& [path, width, height] : sizes) {
    // Sizes are taken from the committed fixtures. For the paths in the list above, these were
    // just found equal to the fresh output.
    const auto bytes = test::fixtureBytes(path);
    int w = 0, h = 0;
    CharacterPack::decode(bytes.data(), bytes.size(), w, h);
    EXPECT_EQ(w, width) << path;
    EXPECT_EQ(h, height) << path;
  }
}

// The local world's sheet begins with one body per class, each its own, and
// every class has five skill icons; both as committed, and drawn for a look.
TEST(MakeWorldArt, TheLocalWorldsClassBodiesAndSkillIcons) {
  testing_support::TempDir out, world;
  ASSERT_EQ(runTool(out.path(), world.path()), 0);
  const std::string served = std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/";
  const std::string sheetPath = "game-assets/characters/bodies.webp";
  const auto sheet = bytesOf(world.file(sheetPath));
  EXPECT_EQ(sheet, bytesOf(served + sheetPath)) << "the local world's sheet is out of date";
  int w = 0, h = 0;
  const auto rgba = CharacterPack::decode(sheet.data(), sheet.size(), w, h);
  // 528 is eleven bodies of 48 pixels and 160 is two rows of 80. The pixel offsets further down
  // are built on these numbers, so another size has to end the test here.
  ASSERT_EQ(w, 528);
  ASSERT_EQ(h, 160);
  // The standing south frame of each class body differs from every other's.
  const auto frame = [&](int body) {
    std::vector<uint8_t> px;
    for (int y = 0; y < 20; ++y) {
      const size_t at = (static_cast<size_t>(y) * 528 + static_cast<size_t>(body) * 48 + 16) * 4;
      px.insert(px.end(), rgba.begin() + static_cast<long>(at),
                rgba.begin() + static_cast<long>(at + 64));
    }
    return px;
  };
  for (int a = 0; a < 6; ++a) {
    for (int b = a + 1; b < 12; ++b) EXPECT_NE(frame(a), frame(b)) << "bodies " << a << ", " << b;
  }

  // Every skill of every class, the god class's eight included, has an
  // emblem of its own: no two icons share the pixels inside their frames.
  auto shot = droid::Bitmap::createBitmap(7 * 144, 80 * 3 + 8 * 64, droid::Bitmap::ARGB_8888);
  shot->eraseColor(static_cast<int>(0xFF5A9A50u));
  droid::Canvas canvas(shot);
  droid::Paint paint(0);
  std::vector<int> rgbaColours(rgba.size() / 4);
  // The decoder gives bytes in the order red, green, blue, alpha, while the bitmap takes one
  // integer a pixel with alpha on top, so the channels are repacked.
  for (size_t i = 0; i < rgbaColours.size(); ++i) {
    const uint8_t* p = rgba.data() + i * 4;
    rgbaColours[i] =
        static_cast<int>((static_cast<uint32_t>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2]);
  }
  const auto bodies =
      droid::Bitmap::createBitmap(rgbaColours.data(), 528, 160, droid::Bitmap::ARGB_8888);
  const droid::Rect source(0, 0, 6 * 48, 80);
  // The first six bodies go on the contact sheet at three times their size: 288 by 80 becomes 864
  // by 240, and the icons begin right below.
  canvas.drawBitmap(*bodies, &source, droid::Rect(0, 0, 6 * 48 * 3, 80 * 3), &paint);
  const char* classes[] = {"guerreiro", "mago",     "arqueiro", "ladino",
                           "sacerdote", "paladino", "deus"};
  // Icons per class in the order of the names above, 6 * 5 + 8 = 38 in all. A class that gains a
  // skill needs its count raised here, or the new icon goes unchecked.
  const int counts[] = {5, 5, 5, 5, 5, 5, 8};
  std::vector<std::pair<std::string, std::vector<int>>> emblems;
  for (int k = 0; k < 7; ++k) {
    for (int slot = 1; slot <= counts[k]; ++slot) {
      const std::string path =
          "game-assets/skills/" + std::string(classes[k]) + "-" + std::to_string(slot) + ".webp";
      const auto icon = bytesOf(world.file(path));
      EXPECT_EQ(icon, bytesOf(served + path)) << "the committed " << path << " is out of date";
      auto picture =
          droid::BitmapFactory::decodeByteArray(icon.data(), 0, static_cast<int>(icon.size()));
      // The picture is used right away, so an icon that does not decode must end the test.
      ASSERT_TRUE(picture) << path;
      EXPECT_EQ(picture->getWidth(), 64);
      EXPECT_EQ(picture->getHeight(), 64);
      // The inside of the frame, in grey levels, so that a class's colour
      // alone does not make two icons differ.
      std::vector<int> inside;
      // Leaves out a border of 8 pixels on each side, which icons may share, and keeps the inner
      // 48 by 48, or 2304 pixels.
      for (int y = 8; y < 56; ++y) {
        for (int x = 8; x < 56; ++x) {
          const uint32_t c = static_cast<uint32_t>(picture->getPixel(x, y));
          // The plain mean of the three channels: 200, 100, 60 gives 360 / 3 = 120.
          inside.push_back(static_cast<int>(((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) / 3));
        }
      }
      // Compares the icon with all those before it, across classes, so a pair is looked at once.
      for (const auto& [other, seen] : emblems) {
        int differing = 0;
        // A pixel counts as different when its grey is more than 40 levels away. More than 60 such
        // pixels of the 2304 are asked for, so slight shading does not pass as an emblem of its
        // own.
        for (size_t i = 0; i < inside.size(); ++i) differing += std::abs(inside[i] - seen[i]) > 40;
        EXPECT_GT(differing, 60) << path << " looks like " << other;
      }
      // Added after the comparison; put in before, the icon would meet itself and fail with 0
      // differing pixels.
      emblems.emplace_back(path, inside);
      // One column for a class and one row for a slot. The eighth icon starts at 240 + 7 * 64 =
      // 688 and ends at 752, the height of the sheet.
      canvas.drawBitmap(*picture, static_cast<float>(k * 144),
                        static_cast<float>(240 + (slot - 1) * 64), nullptr);
    }
  }
  EXPECT_TRUE(testing_support::matchesGolden(
      *shot, std::string(ORVEK_SOURCE_DIR) + "/tests/game/art/golden/local_world_classes.png",
      "local_world_classes"));
}

TEST(MakeWorldArt, TilesetsHaveTheirGrids) {
  int w = 0, h = 0;
  const auto fixture = test::fixtureBytes("assets/tilesets/fixture.webp");
  const auto rgba = CharacterPack::decode(fixture.data(), fixture.size(), w, h);
  EXPECT_EQ(w, 128);  // 8 columns of 16 px
  EXPECT_EQ(h, 32);
  // Ground tiles are opaque everywhere; the torch (local id 9) is not.
  EXPECT_EQ(rgba[3], 255);
  // With 8 columns, id 9 is column 1 of row 1, so its first pixel is at 16, 16. The + 3 picks the
  // alpha byte out of the four.
  EXPECT_EQ(rgba[(static_cast<size_t>(16) * 128 + 16) * 4 + 3], 0);
  const auto campo = bytesOf(std::string(ORVEK_SOURCE_DIR) +
                             "/tests/server/world/generated/game-assets/world/tilesets/campo.webp");
  CharacterPack::decode(campo.data(), campo.size(), w, h);
  EXPECT_EQ(w, 128);  // 4 columns of 32 px
  EXPECT_EQ(h, 128);
}

// Lightness, saturation and hue of a pixel, as the recolouring sees them.
struct Hsl {
  // The hue is in degrees from 0 up to 360, the other two run from 0 to 1.
  double h, s, l;
};
// Works from the largest and smallest channel. For 200, 100, 50 the lightness is 250 / 510 = 0.49,
// the saturation 150 / 250 = 0.6 and the hue 60 * 50 / 150 = 20 degrees.
Hsl hsl(const uint8_t* p) {
  const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), l = (mx + mn) / 2, d = mx - mn;
  // Equal channels have no hue, and the divisions below would be by zero. The saturation returned
  // is exactly 0, which the grey count relies on when it compares with ==.
  if (d == 0) return {0, 0, l};
  const double s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  // The largest channel picks the third of the colour circle. When red leads and green is below
  // blue the quotient is negative, and adding 6 brings the hue back into range.
  double h = r == mx ? (g - b) / d + (g < b ? 6 : 0) : g == mx ? (b - r) / d + 2 : (r - g) / d + 4;
  return {h * 60, s, l};
}

TEST(MakeWorldArt, SheetHoldsEveryKindOfPixel) {
  const auto bytes = test::fixtureBytes("game-assets/characters/bodies.webp");
  int w = 0, h = 0;
  const auto rgba = CharacterPack::decode(bytes.data(), bytes.size(), w, h);
  ASSERT_EQ(w, 528);
  ASSERT_EQ(h, 160);  // 12 bodies
  // The sheet has 22 places, 11 across and 2 down, of which the first 12 hold bodies. Place 13,
  // for example, is column 2 of the second row and starts at x 96, y 80.
  for (int i = 0; i < 22; ++i) {
    int outline = 0, grey = 0, skin = 0, saturated = 0, opaque = 0, partial = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 48; ++x) {
        const uint8_t* p =
            rgba.data() + (static_cast<size_t>(i / 11 * 80 + y) * 528 + i % 11 * 48 + x) * 4;
        // Transparent pixels are left out entirely; their colour bytes mean nothing here.
        if (p[3] == 0) continue;
        if (p[3] != 255) ++partial;
        ++opaque;
        const Hsl c = hsl(p);
        // The order of these tests decides, as a pixel is counted once. Dark pixels are outline
        // whatever their hue, and a light, strongly coloured one with a hue of 10 to 45 degrees is
        // skin and not saturated. Pixels that fit no kind add to opaque alone.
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
    // Places 12 to 21 must be completely empty, so a leftover or misplaced body shows up here.
    if (i >= 12) {
      EXPECT_EQ(opaque, 0) << "block place " << i << " after the last body";
      continue;
    }
    // Pixels are either fully opaque or fully transparent; soft edges are not allowed.
    EXPECT_EQ(partial, 0) << "body " << i;
    // Minimum counts out of the 48 * 80 = 3840 pixels of a place, so that each body gives the
    // recolouring something of every kind to work on.
    EXPECT_GT(outline, 100) << "body " << i;
    EXPECT_GT(grey, 20) << "body " << i;
    EXPECT_GT(skin, 100) << "body " << i;
    EXPECT_GT(saturated, 100) << "body " << i;
  }
}

}  // namespace
}  // namespace orvek
