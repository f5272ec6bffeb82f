// The packaged name font: the committed atlas and descriptor build a font,
// and the generator makes the same bytes again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "game/art/NameFont.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace orvek {
namespace {

std::string asset(const std::string& path) {
  return std::string(ORVEK_SOURCE_DIR) + "/assets/" + path;
}

TEST(NameFontAsset, CommittedFontBuilds) {
  auto atlas = droid::BitmapFactory::decodeFile(asset(NameFont::TEXTURE));
  ASSERT_TRUE(atlas);
  ASSERT_EQ(atlas->getWidth(), 256);
  ASSERT_EQ(atlas->getHeight(), 224);
  std::vector<int> pixels(256 * 224);
  atlas->getPixels(pixels.data(), 0, 256, 0, 0, 256, 224);
  const NameFont font(droid::Files::readString(droid::File(asset(NameFont::DESCRIPTOR))), pixels,
                      256, 224);
  EXPECT_EQ(font.textHeight(), 15);
  // The outlines of neighbouring glyphs share a column.
  EXPECT_EQ(font.spacing.first, -1);
  EXPECT_EQ(font.widths[32], 6);
  EXPECT_EQ(font.widths[160], 6);
  // The glyphs are white inside a dark outline, which a tint leaves dark:
  // across the stem of "l", the first opaque pixel is outline, then ink.
  const auto at = [&](int code, int x, int y) {
    return static_cast<uint32_t>(
        pixels[static_cast<size_t>((font.sourceY(code) + y) * 256 + font.sourceX(code) + x)]);
  };
  for (int y = 4; y < 10; ++y) {
    SCOPED_TRACE(y);
    int x = 0;
    while (x < 15 && (at('l', x, y) >> 24) < 0xC0) ++x;
    EXPECT_LT(at('l', x, y) & 0xFFu, 0x40u);
    EXPECT_EQ(at('l', x + 1, y) | at('l', x + 2, y), 0xFFFFFFFFu);
  }
  // Every printable code has ink; DEL (127) is a control character and has none.
  for (int code = 33; code < 256; ++code) {
    if (code == 127) continue;
    const bool unassigned =
        code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
    bool ink = false;
    for (int y = 0; y < 16 && !ink; ++y) {
      for (int x = 0; x < 16 && !ink; ++x) {
        ink = (static_cast<uint32_t>(pixels[static_cast<size_t>((font.sourceY(code) + y) * 256 +
                                                                font.sourceX(code) + x)]) >>
               24) != 0;
      }
    }
    EXPECT_EQ(ink, !unassigned) << "code " << code;
  }
  EXPECT_EQ(font.width(NameFont::cp1252("Orvek")), font.widths['O'] + font.widths['r'] +
                                                       font.widths['v'] + font.widths['e'] +
                                                       font.widths['k'] - 4);
}

int run(const std::vector<std::string>& args) { return testing_support::runTool(args); }

TEST(NameFontAsset, GeneratorMakesTheCommittedBytes) {
  testing_support::TempDir out;
  ASSERT_EQ(
      run({MAKE_NAMEFONT, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", out.path()}), 0);
  for (const std::string& name : {NameFont::TEXTURE, NameFont::DESCRIPTOR}) {
    const std::string file = name.substr(name.rfind('/') + 1);
    EXPECT_EQ(droid::Files::readAllBytes(droid::File(out.file(file))),
              droid::Files::readAllBytes(droid::File(asset(name))))
        << name << " is out of date";
  }
}

}  // namespace
}  // namespace orvek
