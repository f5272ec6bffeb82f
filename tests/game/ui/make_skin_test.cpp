// The window skin generator: deterministic, and the committed files are its
// output; the art keeps the proportions the skin's drawables rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "game/ui/CartoonPalette.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace orvek {
namespace {

// Runs the generator twice into temporary folders and compares every listed output byte for byte,
// first between the two runs and then with the committed copy. The other tests never start the
// tool: they decode the committed files and check sizes, edges, transparency and palette. Their
// findings therefore speak for the generator only while the byte comparison passes. The output
// table drives both that comparison and the choice of the stat icons, and the small readers for
// bytes and images serve all the tests.
int runTool(const std::string& assets, const std::string& content) {
  // The assets folder goes before the content folder; swapped, the outputs would land where the
  // comparison does not look for them.
  return testing_support::runTool({MAKE_SKIN, assets, content});
}

// Reads a whole file undecoded, so a comparison covers the encoding as well as the picture.
std::vector<uint8_t> bytes(const std::string& path) {
  return droid::Files::readAllBytes(droid::File(path));
}

// Comes from the build as a macro, which lets the tests find the committed files from any working
// directory.
const std::string kSource = ORVEK_SOURCE_DIR;
// Starts with a slash and ends without one: it is appended straight to the source folder, and
// whoever adds a path after it supplies the slash between.
const std::string kWorld = "/tests/server/world/generated";

// Each output: where the tool writes it (under the assets or the content
// folder) and where it is committed.
struct Output {
  // True for a file of the content folder, committed under the local world's generated content;
  // false for one of the assets folder, committed under the source tree's assets.
  bool content;
  // Relative and without a leading slash, since the same text is appended to the temporary folder
  // and to the committed one.
  std::string path;
};
// Only files named here are compared, so a new output of the tool needs a row of its own. The stat
// icon test also picks its files from this table by their folder, so a row added under item-stats
// or item-tooltip-v2/stats changes the number that test expects.
const Output kOutputs[] = {{false, "hud-cartoon/layout.json"},
                           {false, "hud-cartoon/frame.webp"},
                           {false, "hud-cartoon/ribbon.webp"},
                           {false, "ui/window.webp"},
                           {false, "ui/circle.webp"},
                           {true, "game-assets/hud-royal/window.webp"},
                           {true, "game-assets/hud-royal/circle.webp"},
                           {false, "treasure/diamond.png"},
                           {false, "gvg/sprites.webp"},
                           {true, "game-assets/hud-reference/wifi.webp"},
                           {true, "game-assets/hud-cartoon/pvp-cancel.webp"},
                           {true, "game-assets/hud-actions/loot-collect.webp"},
                           {true, "game-assets/reference-ui-v3/hud-btn-attack.webp"},
                           {true, "game-assets/reference-ui-v3/hud-btn-pvp-off.webp"},
                           {true, "game-assets/reference-ui-v3/hud-btn-heal.webp"},
                           {true, "game-assets/reference-ui-v3/hud-btn-speed.webp"},
                           {true, "game-assets/class-attack-weapons/deus.webp"},
                           {true, "game-assets/reference-ui-v3/icon-coins-light.webp"},
                           {true, "game-assets/items/prismatic-core.webp"},
                           {true, "game-assets/reference-ui-cartoon/layout.json"},
                           {true, "game-assets/reference-ui-cartoon/plate.webp"},
                           {true, "game-assets/reference-ui-cartoon/plate-tall.webp"},
                           {true, "game-assets/reference-ui-cartoon/tab-gold.webp"},
                           {true, "game-assets/reference-ui-cartoon/tab-purple.webp"},
                           {true, "game-assets/reference-ui-cartoon/window-plate.webp"},
                           {true, "game-assets/reference-ui-cartoon/window-plate-tall.webp"},
                           {true, "game-assets/reference-ui-cartoon/purple-button.webp"},
                           {true, "game-assets/reference-ui-cartoon/loot-row.webp"},
                           {true, "game-assets/reference-ui-cartoon/loot-plate.webp"},
                           {true, "game-assets/reference-ui-cartoon/loot-plate-tall.webp"},
                           {true, "game-assets/reference-ui-cartoon/loot-slot.webp"},
                           {true, "game-assets/reference-ui-cartoon/loot-spinner.webp"},
                           {true, "game-assets/reference-ui-cartoon/pager-prev.webp"},
                           {true, "game-assets/reference-ui-cartoon/pager-next.webp"},
                           {true, "game-assets/reference-ui-cartoon/pill-common.webp"},
                           {true, "game-assets/reference-ui-cartoon/pill-rare.webp"},
                           {true, "game-assets/reference-ui-cartoon/pill-type.webp"},
                           {true, "game-assets/reference-ui-cartoon/pill-tier.webp"},
                           {true, "game-assets/reference-ui-cartoon/checkbox-on.webp"},
                           {true, "game-assets/reference-ui-cartoon/checkbox-off.webp"},
                           {true, "game-assets/reference-ui-cartoon/coin-ruby.webp"},
                           {true, "game-assets/reference-ui-cartoon/coin-gold.webp"},
                           {true, "game-assets/reference-ui-cartoon/coin-silver.webp"},
                           {true, "game-assets/reference-ui-cartoon/coin-copper.webp"},
                           {true, "game-assets/item-tooltip-v2/currency/ruby.webp"},
                           {true, "game-assets/item-tooltip-v2/currency/gold.webp"},
                           {true, "game-assets/item-tooltip-v2/currency/silver.webp"},
                           {true, "game-assets/item-tooltip-v2/currency/copper.webp"},
                           {true, "game-assets/reference-ui-cartoon/item-frame.webp"},
                           {true, "game-assets/item-tooltip-v2/stats/durability.webp"},
                           {true, "game-assets/item-tooltip-v2/stats/weight.webp"},
                           {true, "game-assets/item-tooltip-v2/stats/special-effect.webp"},
                           {true, "game-assets/item-tooltip-v2/types/item.webp"},
                           {true, "game-assets/item-tooltip-v2/types/arma.webp"},
                           {true, "game-assets/item-tooltip-v2/types/armadura.webp"},
                           {true, "game-assets/item-tooltip-v2/types/pocao.webp"},
                           {true, "game-assets/item-tooltip-v2/types/material.webp"},
                           {true, "game-assets/item-tooltip-v2/types/runa.webp"},
                           {true, "game-assets/item-tooltip-v2/types/recipiente.webp"},
                           {true, "game-assets/item-tooltip-v2/types/servico.webp"},
                           {true, "game-assets/item-tooltip-v2/types/consumivel.webp"},
                           {true, "game-assets/item-tooltip-v2/types/espada.webp"},
                           {true, "game-assets/item-tooltip-v2/types/arco.webp"},
                           {true, "game-assets/item-tooltip-v2/types/varinha.webp"},
                           {true, "game-assets/item-tooltip-v2/types/bastao.webp"},
                           {true, "game-assets/item-tooltip-v2/types/elmo.webp"},
                           {true, "game-assets/item-tooltip-v2/types/escudo.webp"},
                           {true, "game-assets/item-tooltip-v2/types/botas.webp"},
                           {true, "game-assets/item-tooltip-v2/types/capuz.webp"},
                           {true, "game-assets/item-tooltip-v2/types/mochila.webp"},
                           {true, "game-assets/item-tooltip-v2/types/bilhete.webp"},
                           {true, "game-assets/equipment/accessory-type.webp"},
                           {true, "game-assets/royal-windows/cells.webp"},
                           {true, "game-assets/royal-windows/ranking-categories.webp"},
                           {true, "game-assets/royal-windows/ranking-classes.webp"},
                           {false, "orvek-cues/bossbar_progress.png"},
                           {false, "orvek-cues/bossbar_bar_background.png"},
                           {true, "game-assets/status-icons/protection-zone.webp"},
                           {true, "game-assets/status-icons/battle.webp"},
                           {true, "game-assets/status-icons/pk.webp"},
                           {true, "game-assets/status-icons/skull-white.webp"},
                           {true, "game-assets/status-icons/skull-red.webp"},
                           {true, "game-assets/status-icons/skull-black.webp"},
                           {true, "game-assets/status-icons/skull-yellow.webp"},
                           {true, "game-assets/status-icons/hungry.webp"},
                           {true, "game-assets/status-icons/haste.webp"},
                           {true, "game-assets/status-icons/magic-shield.webp"},
                           {true, "game-assets/hud-sky/moon-night.webp"},
                           {true, "game-assets/hud-sky/sun-afternoon.webp"},
                           {true, "game-assets/reference-ui-v3/hud-map-sun.webp"},
                           {true, "game-assets/reference-ui-v3/hud-map-sun-landscape.webp"},
                           {true, "game-assets/item-stats/carrying-capacity.webp"},
                           {true, "game-assets/item-stats/magic.webp"},
                           {true, "game-assets/item-stats/dodge.webp"},
                           {true, "game-assets/item-stats/mana.webp"},
                           {true, "game-assets/item-stats/physical.webp"},
                           {true, "game-assets/item-stats/death.webp"},
                           {true, "game-assets/item-stats/holy.webp"},
                           {true, "game-assets/item-stats/poison.webp"},
                           {true, "game-assets/item-stats/fire.webp"},
                           {true, "game-assets/item-stats/ice.webp"},
                           {true, "game-assets/item-stats/energy.webp"},
                           {true, "game-assets/item-stats/health.webp"},
                           {true, "game-assets/item-stats/magic-defense.webp"},
                           {true, "game-assets/item-stats/magic-damage.webp"},
                           {true, "game-assets/item-stats/healing.webp"},
                           {true, "game-assets/item-stats/shield.webp"},
                           {true, "game-assets/item-tooltip-v2/stats/health.webp"},
                           {true, "game-assets/item-tooltip-v2/stats/agility.webp"},
                           {true, "game-assets/item-tooltip-v2/stats/critical-damage.webp"},
                           {true, "game-assets/item-tooltip-v2/stats/attack.webp"},
                           {true, "game-assets/item-tooltip-v2/stats/defense.webp"},
                           {true, "game-assets/item-tooltip-v2/stats/range.webp"},
                           {true, "game-assets/item-tooltip-v2/stats/critical-chance.webp"},
                           {true, "game-assets/item-tooltip-v2/stats/life-leech.webp"},
                           {true, "game-assets/menu/shop.webp"},
                           {true, "game-assets/menu/ranking.webp"},
                           {true, "game-assets/menu/tasks.webp"},
                           {true, "game-assets/menu/pass.webp"},
                           {true, "game-assets/progression/backpack-v1.webp"},
                           {true, "game-assets/hud-reference/board-nav-settings.webp"},
                           {false, "plunder/market.png"},
                           {false, "plunder/wallet.png"}};

// The two comparisons catch different things. A difference between the runs means the output
// depends on something besides the tool, such as time or memory order; a difference from the
// committed file alone means that the tool or the file changed without the other.
TEST(MakeSkin, SameBytesEveryRunAndAsCommitted) {
  // Separate folders keep the first run's files untouched by the second, so both sets are there to
  // compare.
  testing_support::TempDir first, second;
  // A failed run ends the test here, since the reads below would have no complete output to work
  // on.
  ASSERT_EQ(runTool(first.file("assets"), first.file("content")), 0);
  ASSERT_EQ(runTool(second.file("assets"), second.file("content")), 0);
  for (const Output& o : kOutputs) {
    // For the row of menu/shop.webp this gives content/game-assets/menu/shop.webp in the temporary
    // folder, and below tests/server/world/generated/game-assets/menu/shop.webp in the source
    // tree.
    const std::string folder = o.content ? "content/" : "assets/";
    const auto a = bytes(first.file(folder + o.path));
    // Two empty files would compare as equal, so emptiness is ruled out first. This check ends the
    // test, while the comparisons after it let the loop go on and name every file that differs in
    // one run.
    ASSERT_FALSE(a.empty()) << o.path;
    EXPECT_EQ(a, bytes(second.file(folder + o.path))) << o.path;
    const std::string committed =
        kSource + (o.content ? kWorld + "/" : std::string("/assets/")) + o.path;
    EXPECT_EQ(a, bytes(committed)) << o.path << ": the committed file is out of date";
  }
}

// Decodes a file into pixels. The callers check the result for null before using it, so a file
// that does not decode fails with a message and not with a crash.
std::shared_ptr<droid::Bitmap> image(const std::string& path) {
  const auto data = bytes(path);
  return droid::BitmapFactory::decodeByteArray(data.data(), 0, static_cast<int>(data.size()));
}

// The middle band of every edge is the same along the edge, so tiling and
// stretching it leaves no seams.
void expectUniformEdges(const droid::Bitmap& art, int border, const std::string& name) {
  // Both loops leave out the four corners of border × border pixels, which may hold any drawing.
  // Taken together they also make the centre a single colour, because there each pixel has to
  // match along its row and along its column.
  const int w = art.getWidth(), h = art.getHeight();
  int mismatches = 0;
  for (int y = 0; y < h; ++y) {
    // Each row is compared with its own pixel in the first middle column. For art 200 wide with a
    // border of 90, columns 90 to 109 are held against column 90. Art no wider than twice the
    // border has no middle column and would give no mismatch, which is why the callers also check
    // the size.
    for (int x = border; x < w - border; ++x) {
      if (art.getPixel(x, y) != art.getPixel(border, y)) ++mismatches;
    }
  }
  for (int x = 0; x < w; ++x) {
    // The same across the other direction: each column against its pixel in the first middle row.
    for (int y = border; y < h - border; ++y) {
      if (art.getPixel(x, y) != art.getPixel(x, border)) ++mismatches;
    }
  }
  // Counted first and reported once, so a broken edge gives one message with its extent and not
  // one for each pixel.
  EXPECT_EQ(mismatches, 0) << name;
}

TEST(MakeSkin, ArtSizesAndBands) {
  const auto frame = image(kSource + "/assets/hud-cartoon/frame.webp");
  ASSERT_NE(frame, nullptr);
  // Twice the border of 90 used below, so at least one middle column and row lie between the
  // corners.
  EXPECT_GT(frame->getWidth(), 180);
  EXPECT_GT(frame->getHeight(), 180);
  expectUniformEdges(*frame, 90, "frame");

  const auto ribbon = image(kSource + "/assets/hud-cartoon/ribbon.webp");
  ASSERT_NE(ribbon, nullptr);
  // Twice the 120 px left out at each end below.
  EXPECT_GT(ribbon->getWidth(), 240);
  // Accepts heights from 140 to 150.
  EXPECT_NEAR(ribbon->getHeight(), 145, 5);
  // Unlike the frame, the ribbon is compared only along its width and may vary freely from top to
  // bottom. Some mismatches are allowed, and the limit grows with the width: a ribbon 300 wide has
  // 60 middle columns, 120 to 179, and must stay below 300 × 8 = 2400 differing pixels.
  int mismatches = 0;
  for (int y = 0; y < ribbon->getHeight(); ++y) {
    for (int x = 120; x < ribbon->getWidth() - 120; ++x) {
      if (ribbon->getPixel(x, y) != ribbon->getPixel(120, y)) ++mismatches;
    }
  }
  // The stitching repeats every 12 px: the middle is uniform except for it.
  EXPECT_LT(mismatches, ribbon->getWidth() * 8) << "ribbon middle";

  // The window art exists both in the assets and in the world's content, and both copies must meet
  // the same border of 48, hence a size above 96.
  for (const std::string& path : {kSource + "/assets/ui/window.webp",
                                  kSource + kWorld + "/game-assets/hud-royal/window.webp"}) {
    const auto window = image(path);
    ASSERT_NE(window, nullptr) << path;
    EXPECT_GT(window->getWidth(), 96) << path;
    EXPECT_GT(window->getHeight(), 96) << path;
    expectUniformEdges(*window, 48, path);
  }
  const auto circle = image(kSource + "/assets/ui/circle.webp");
  ASSERT_NE(circle, nullptr);
  // The whole ARGB value is compared, so the corner must have no colour left either, not just an
  // alpha of zero.
  EXPECT_EQ(circle->getPixel(0, 0), 0) << "transparent outside the disc";
  // The cast comes before the shift because an opaque pixel is negative as a signed int: shifted
  // by 24 it would give -1, while the unsigned value gives 0xFF.
  EXPECT_EQ(
      static_cast<uint32_t>(circle->getPixel(circle->getWidth() / 2, circle->getHeight() / 2)) >>
          24,
      0xFFu);
}

TEST(MakeSkin, StatIconsAreSmallAndDistinct) {
  // The encoded bytes of the icons passed so far. Two icons count as the same only when their
  // files match in every byte.
  std::vector<std::vector<uint8_t>> seen;
  for (const Output& o : kOutputs) {
    // Two separate searches are needed, as the tooltip's folder does not contain the text
    // "item-stats/". Names may repeat between the folders, as health.webp does, yet the pictures
    // must still differ.
    if (o.path.find("item-stats/") == std::string::npos &&
        o.path.find("item-tooltip-v2/stats/") == std::string::npos) {
      continue;
    }
    // The world's content folder is used without looking at the row's flag, so a stat icon has to
    // be a content row.
    const auto icon = image(kSource + kWorld + "/" + o.path);
    ASSERT_NE(icon, nullptr) << o.path;
    EXPECT_EQ(icon->getWidth(), 48) << o.path;
    EXPECT_EQ(icon->getHeight(), 48) << o.path;
    EXPECT_EQ(icon->getPixel(0, 0), 0) << o.path << ": a clear corner";
    const auto data = bytes(kSource + kWorld + "/" + o.path);
    // Looked up before the icon itself is added; the other way round each icon would find itself.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), data), 0) << o.path << " looks like another";
    seen.push_back(data);
  }
  // 16 icons from item-stats and 11 from the tooltip's stats. Without this count, a renamed folder
  // would make the filter skip every row and the test would pass with nothing checked.
  EXPECT_EQ(seen.size(), 27u);
}

TEST(MakeSkin, LayoutHoldsTheWholePalette) {
  // Parsed from the committed layout, the same file the first test holds against the tool's
  // output.
  const droid::JSONObject layout(
      droid::Files::readString(droid::File(kSource + "/assets/hud-cartoon/layout.json")));
  // Built through the palette type that the skin itself uses, so the colours are checked as that
  // type reads them from the file.
  const CartoonPalette palette(layout.getJSONObject("palette"));
  // Cast to unsigned because an opaque colour is a negative int, which would not print or compare
  // plainly against the hexadecimal value.
  EXPECT_EQ(static_cast<uint32_t>(palette.cream), 0xFFFBF3DAu);
  // If these two were equal, anything drawn in ink on paper would vanish.
  EXPECT_NE(palette.ink, palette.paper);
  // An exact count: a colour added to or dropped from the generated palette has to be matched
  // here.
  EXPECT_EQ(layout.getJSONObject("palette").length(), 11);
}

}  // namespace
}  // namespace orvek
