/*
 * Tests the character art from catalogue to finished bitmap. A CharacterArt is built from the
 * catalogue's JSON, turns a player's appearance into a CharacterLook, and cuts that look's block
 * of frames from a shared sheet, recolours it and caches it. CharacterPack supplies the rules
 * beneath: sizes, facing rows, walk columns, decoding and the pixel recolouring. The sheet is read
 * only when a block is asked for, so catalogue tests pass a null source, while the sheet tests
 * install generated bytes first and expect failures from block() and not from the constructor.
 */
#include "game/art/CharacterArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "art_test_support.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/support/content_store.h"
#include "support/error_of.h"

namespace orvek {
namespace {

using ::test::errorOf;
using ::test::failure;

constexpr const char* kSheet = "/game-assets/characters/bodies.webp";

droid::JSONObject characters() { return test::catalog().getJSONObject("characters"); }

// --- Catalogue and looks ---------------------------------------------------------

TEST(CharacterArtCatalogue, CanonicalCatalogueIsAccepted) {
  CharacterArt art(nullptr, characters());
  EXPECT_EQ(art.characterCount(), 12);
  EXPECT_EQ(art.sheetPath(), kSheet);
}

TEST(CharacterArtCatalogue, RefusedCatalogues) {
  // The message doubles as a selector: "<json>" marks the cases where a member is absent and the
  // JSON reader's own exception must come through, while the others expect the catalogue's single
  // message.
  struct Case {
    const char* what;
    std::function<void(droid::JSONObject&)> edit;
    std::string message;
  };
  const std::string bad = "Catálogo de personagens inválido.";
  const Case cases[] = {
      {"count 0", [](auto& c) { c.put("count", 0); }, bad},
      {"count -1", [](auto& c) { c.put("count", -1); }, bad},
      {"other folder", [](auto& c) { c.put("sheet", "/game-assets/monsters/bodies.webp"); }, bad},
      {"folder alone", [](auto& c) { c.put("sheet", "/game-assets/characters"); }, bad},
      {"dot dot", [](auto& c) { c.put("sheet", "/game-assets/characters/../secret.webp"); }, bad},
      {"perRow 10", [](auto& c) { c.put("perRow", 10); }, bad},
      {"columns 4", [](auto& c) { c.put("columns", 4); }, bad},
      {"frameWidth 32", [](auto& c) { c.put("frameWidth", 32); }, bad},
      {"frameHeight 16", [](auto& c) { c.put("frameHeight", 16); }, bad},
      {"no count", [](auto& c) { c.remove("count"); }, "<json>"},
      {"no sheet", [](auto& c) { c.remove("sheet"); }, "<json>"},
      {"no columns", [](auto& c) { c.remove("columns"); }, "<json>"},
  };
  for (const auto& c : cases) {
    droid::JSONObject json = characters();
    c.edit(json);
    if (c.message == "<json>") {
      EXPECT_NE(
          failure<droid::JSONException>([&] { CharacterArt(nullptr, json); }).find("No value"),
          std::string::npos)
          << c.what;
    } else {
      EXPECT_EQ(failure<droid::IllegalStateException>([&] { CharacterArt(nullptr, json); }),
                c.message)
          << c.what;
    }
  }
  // A layout member is not read once an earlier test has failed.
  droid::JSONObject json = characters();
  json.put("count", 0);
  json.remove("perRow");
  EXPECT_EQ(failure<droid::IllegalStateException>([&] { CharacterArt(nullptr, json); }), bad);
}

TEST(CharacterArtLook, ReadsAndRefusesAppearances) {
  const CharacterArt art(nullptr, characters());
  // These values sit on the edges of the accepted ranges: 11 is the last of 12 characters, 359 the
  // last hue, 200 the highest saturation and 50 the lowest brightness. The refused list further
  // down steps just past them.
  const CharacterLook look = art.look(
      droid::JSONObject(R"({"character": 11, "hue": 359, "saturation": 200, "brightness": 50})"));
  EXPECT_EQ(look, (CharacterLook{11, 359, 200, 50}));
  // Compared as text, so the order in which json() writes the members matters too.
  EXPECT_EQ(CharacterArt::json(look).toString(),
            R"({"character":11,"hue":359,"saturation":200,"brightness":50})");
  EXPECT_EQ(art.look(CharacterArt::json(CharacterLook{})), CharacterLook{});

  // Null, a fifth member and missing members all give this message, so an appearance must have
  // exactly four members before its values are looked at.
  const std::string noLook = "Jogador sem aparência do pack.";
  EXPECT_EQ(failure<droid::IllegalStateException>([&] { art.look(nullptr); }), noLook);
  EXPECT_EQ(failure<droid::IllegalStateException>([&] {
              art.look(droid::JSONObject(
                  R"({"character":1,"hue":0,"saturation":100,"brightness":100,"extra":1})"));
            }),
            noLook);
  EXPECT_EQ(failure<droid::IllegalStateException>(
                [&] { art.look(droid::JSONObject(R"({"character":1,"hue":0})")); }),
            noLook);

  // Has four members, so it passes the count and fails only when hue is read. It is written
  // without spaces because the message repeats the object's compact JSON.
  const std::string misspelt = R"({"character":1,"Hue":0,"saturation":100,"brightness":100})";
  // Caught by hand because the cause is needed as well as the message: the JSON failure has to
  // stay attached to the outer exception.
  try {
    art.look(droid::JSONObject(misspelt));
    ADD_FAILURE() << "accepted " << misspelt;
  } catch (const droid::IllegalStateException& e) {
    EXPECT_EQ(std::string(e.what()), "Aparência de personagem inválida: " + misspelt);
    EXPECT_EQ(failure<droid::JSONException>([&] { std::rethrow_exception(e.getCause()); }),
              "No value for hue");
  }
  const std::string text = R"({"character":1,"hue":"red","saturation":100,"brightness":100})";
  EXPECT_EQ(failure<droid::IllegalStateException>([&] { art.look(droid::JSONObject(text)); }),
            "Aparência de personagem inválida: " + text);

  // Each entry puts a single value one step outside its range, so no other value can be the reason
  // for the refusal.
  for (const char* out : {R"({"character":12,"hue":0,"saturation":100,"brightness":100})",
                          R"({"character":-1,"hue":0,"saturation":100,"brightness":100})",
                          R"({"character":0,"hue":360,"saturation":100,"brightness":100})",
                          R"({"character":0,"hue":0,"saturation":201,"brightness":100})",
                          R"({"character":0,"hue":0,"saturation":100,"brightness":49})",
                          R"({"character":0,"hue":0,"saturation":100,"brightness":151})"}) {
    EXPECT_EQ(failure<droid::IllegalStateException>([&] { art.look(droid::JSONObject(out)); }),
              std::string("Aparência de personagem fora das faixas: ") + out);
  }
}

// --- Small rules -------------------------------------------------------------------

TEST(CharacterPackRules, KeysAndScales) {
  // key() only formats. It takes character 12, which look() refuses with this catalogue, so range
  // checks have to happen earlier.
  EXPECT_EQ(CharacterArt::key({12, 5, 80, 120}), "#character/12/5/80/120");
  EXPECT_EQ(CharacterArt::key({3, 0, 100, 100}), "#character/3/0/100/100");
  // Both results fit the size times 1.1, rounded, over the 20 pixel frame height: 32 gives 35.2,
  // then 35 / 20 = 1.75.
  EXPECT_FLOAT_EQ(CharacterPack::worldScale(32), 1.75f);
  EXPECT_FLOAT_EQ(CharacterPack::worldScale(48), 2.65f);  // 52.8 rounds to 53
  // Scales from 1 up drop to a whole number so that pixels stay even, smaller ones pass unchanged
  // because rounding down would give 0, and NaN stays NaN.
  EXPECT_FLOAT_EQ(CharacterPack::pixelScale(2.9f), 2.0f);
  EXPECT_FLOAT_EQ(CharacterPack::pixelScale(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(CharacterPack::pixelScale(0.8f), 0.8f);
  EXPECT_TRUE(std::isnan(CharacterPack::pixelScale(std::nanf(""))));
  // Eleven characters fit a row of 80 pixels, so the twelfth starts a second row. The largest int
  // needs 195225787 rows, whose height no longer fits 32 bits; the result must be wider than the
  // count.
  EXPECT_EQ(CharacterPack::sheetHeight(1), 80);
  EXPECT_EQ(CharacterPack::sheetHeight(11), 80);
  EXPECT_EQ(CharacterPack::sheetHeight(12), 160);
  EXPECT_EQ(CharacterPack::sheetHeight(std::numeric_limits<int>::max()), 15618062960LL);
}

TEST(CharacterPackRules, FacingRows) {
  // Each facing has a letter name and a digit counted clockwise from N, and the diagonals share
  // the side rows. East is L and west is O, which is why E and W are among the refused names
  // below.
  const std::pair<const char*, int> rows[] = {
      {"N", 3}, {"0", 3}, {"NE", 2}, {"1", 2}, {"L", 2}, {"2", 2}, {"SE", 2}, {"3", 2},
      {"S", 0}, {"4", 0}, {"SO", 1}, {"5", 1}, {"O", 1}, {"6", 1}, {"NO", 1}, {"7", 1}};
  for (const auto& [name, row] : rows) EXPECT_EQ(CharacterPack::row(name), row) << name;
  for (const char* name : {"n", "", "NNE", " S", "8", "E", "W"}) {
    EXPECT_EQ(failure<std::invalid_argument>([&] { CharacterPack::row(name); }),
              std::string("Direção de personagem desconhecida: ") + name);
  }
}

TEST(CharacterPackRules, WalkColumns) {
  struct Case {
    double elapsed, span;
    int column;
  };
  const double nan = std::nan("");
  // The walk cycles through columns 1, 0, 1, 2, each shown for half the span but kept between 30
  // and 80 ms. With 140 a step lasts 70 ms, so 210 is step 3 and gives column 2. A span of 20 uses
  // 30 ms, while 1000 or NaN uses 80. Negative or NaN elapsed time gives the standing column 1.
  const Case cases[] = {
      {0, 140, 1},    {69, 140, 1}, {70, 140, 0}, {140, 140, 1}, {210, 140, 2},   {280, 140, 1},
      {-50, 140, 1},  {29, 20, 1},  {30, 20, 0},  {90, 20, 2},   {79, 1000, 1},   {80, 1000, 0},
      {240, 1000, 2}, {79, nan, 1}, {80, nan, 0}, {nan, 140, 1}, {1e300, 140, 1}, {-1e300, 140, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharacterPack::walkColumn(c.elapsed, c.span), c.column)
        << c.elapsed << " ms of " << c.span;
  }
}

// --- Recolouring -------------------------------------------------------------------

TEST(CharacterPackRecolor, PixelCases) {
  struct Case {
    const char* what;
    std::array<uint8_t, 4> in;
    int hue, saturation, brightness;
    std::array<uint8_t, 4> out;
  };
  // Pixels are red, green, blue, alpha, and alpha is never changed. Very dark outlines, skin tones
  // and fully transparent pixels keep their bytes whatever the settings. Brightness 150 takes 220
  // to 330, which is held at 255, and saturation 0 turns pure red into its middle lightness, 127.5
  // rounded to 128.
  const Case cases[] = {
      {"identity", {10, 200, 30, 255}, 0, 100, 100, {10, 200, 30, 255}},
      {"identity keeps skin", {230, 170, 130, 255}, 0, 100, 100, {230, 170, 130, 255}},
      {"identity keeps translucent", {9, 8, 7, 6}, 0, 100, 100, {9, 8, 7, 6}},
      {"hue 180 on red", {255, 0, 0, 255}, 180, 100, 100, {0, 255, 255, 255}},
      {"hue 120 on red", {255, 0, 0, 200}, 120, 100, 100, {0, 255, 0, 200}},
      {"grey under hue", {128, 128, 128, 255}, 180, 100, 100, {128, 128, 128, 255}},
      {"grey under saturation", {128, 128, 128, 255}, 90, 200, 100, {128, 128, 128, 255}},
      {"outline", {40, 0, 0, 255}, 180, 200, 150, {40, 0, 0, 255}},
      {"dark grey", {30, 30, 30, 255}, 0, 100, 150, {30, 30, 30, 255}},
      {"skin tone", {230, 170, 130, 255}, 180, 0, 150, {230, 170, 130, 255}},
      {"brightness 150", {220, 220, 220, 255}, 0, 100, 150, {255, 255, 255, 255}},
      {"brightness 50", {200, 200, 200, 255}, 0, 100, 50, {100, 100, 100, 255}},
      {"saturation 0", {255, 0, 0, 255}, 0, 0, 100, {128, 128, 128, 255}},
      {"transparent", {12, 34, 56, 0}, 90, 150, 120, {12, 34, 56, 0}},
  };
  for (const auto& c : cases) {
    // recolor() works in place, so the input is copied first. Its second argument counts pixels,
    // not bytes.
    std::array<uint8_t, 4> px = c.in;
    CharacterPack::recolor(px.data(), 1, c.hue, c.saturation, c.brightness);
    EXPECT_EQ(px, c.out) << c.what;
  }
}

// --- Sheet and blocks through the updater ------------------------------------------

class CharacterArtSheet : public ::testing::Test {
 protected:
  // An art of `count` bodies over an installed sheet of these bytes.
  std::unique_ptr<CharacterArt> art(int count, std::vector<uint8_t> sheet) {
    // The sheet must be in the store before install() is called. The count is set apart from the
    // sheet, which lets a test pair a catalogue with a sheet of the wrong size.
    store.put(kSheet, std::move(sheet));
    droid::JSONObject json = characters();
    json.put("count", count);
    return std::make_unique<CharacterArt>(store.install(), json);
  }
  // A fixture member, so it outlives the arts that the test bodies create from it.
  test::ContentStore store;
};

TEST_F(CharacterArtSheet, BlocksAreCutFromTheirPlace) {
  // The sheet is 11 characters of 48 pixels wide, 528, and two rows of 80 high, 160.
  auto a = art(12, test::encodeWebp(test::flatSheet(12), 528, 160));
  for (int character : {0, 10, 11}) {  // 11 lies in the second, partly filled row
    auto block = a->block({character, 0, 100, 100});
    ASSERT_EQ(block->getWidth(), 48);
    ASSERT_EQ(block->getHeight(), 80);
    // Density 0 marks a bitmap without a density, so drawing does not scale it to the screen's.
    EXPECT_EQ(block->getDensity(), 0);
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 3; ++column) {
        // Samples near the middle of each 16 x 20 frame, so a swapped row or column shows as
        // another frame's colour.
        EXPECT_EQ(static_cast<uint32_t>(block->getPixel(column * 16 + 7, row * 20 + 9)),
                  test::frameColour(character, column, row))
            << character << " " << column << " " << row;
      }
    }
  }
  auto face = a->face({11, 0, 100, 100});
  ASSERT_EQ(face->getWidth(), 16);
  ASSERT_EQ(face->getHeight(), 20);
  // The face is column 1 of row 0, the standing frame facing S. Checking opposite corners catches
  // a cut that is off by a single pixel.
  EXPECT_EQ(static_cast<uint32_t>(face->getPixel(0, 0)), test::frameColour(11, 1, 0));
  EXPECT_EQ(static_cast<uint32_t>(face->getPixel(15, 19)), test::frameColour(11, 1, 0));
  // An out-of-range character raises invalid_argument here, whereas look() reports the same
  // mistake in JSON as an IllegalStateException.
  EXPECT_EQ(failure<std::invalid_argument>([&] {
              a->block({12, 0, 100, 100});
            }),
            "Aparência de personagem inválida.");
}

TEST_F(CharacterArtSheet, IdentityLookKeepsTheSheetBytes) {
  // Every kind of pixel of the generated sheet, untouched by the identity look.
  const auto bytes = test::fixtureBytes("game-assets/characters/bodies.webp");
  int w = 0, h = 0;
  const auto sheet = CharacterPack::decode(bytes.data(), bytes.size(), w, h);
  ASSERT_EQ(w, 528);
  ASSERT_EQ(h, 160);
  for (int character : {0, 11}) {
    const auto block = CharacterPack::block(sheet, {character, 0, 100, 100}, 12);
    // 48 x 80 pixels of 4 bytes each.
    ASSERT_EQ(block.size(), 15360u);
    for (int y = 0; y < 80; ++y) {
      // Byte offset of the block's line y in the sheet. Integer division picks the row of
      // characters, so character 11 at y = 0 starts at 80 x 528 = 42240 pixels, or byte 168960. A
      // block line is 48 x 4 = 192 bytes.
      const size_t at =
          (static_cast<size_t>(character / 11 * 80 + y) * 528 + character % 11 * 48) * 4;
      ASSERT_TRUE(std::equal(block.begin() + y * 192, block.begin() + y * 192 + 192,
                             sheet.begin() + static_cast<std::ptrdiff_t>(at)))
          << "line " << y;
    }
  }
  // One pixel short is already refused, so the cutting never runs past the end of the buffer.
  EXPECT_EQ(failure<std::invalid_argument>([&] {
              CharacterPack::block(std::vector<uint8_t>(sheet.begin(), sheet.end() - 4),
                                   {0, 0, 100, 100}, 12);
            }),
            "Folha de personagens com tamanho inesperado.");
}

TEST_F(CharacterArtSheet, SheetSizeFollowsTheCount) {
  // count 11 fits one row of 80 pixels.
  EXPECT_NO_THROW(
      art(11, test::encodeWebp(test::flatSheet(11), 528, 80))->block({10, 0, 100, 100}));
}

TEST_F(CharacterArtSheet, WrongSheetsAreRefused) {
  const std::string unexpected = "Folha de personagens com tamanho inesperado.";
  const auto oneRow = test::encodeWebp(test::flatSheet(11), 528, 80);
  {
    auto a = art(12, oneRow);  // count 12 needs 160 rows
    EXPECT_EQ(failure<droid::IllegalStateException>([&] { a->block({}); }), unexpected);
    // A failed load must leave no entry behind, or a later request would be a hit on a look that
    // was never made.
    EXPECT_TRUE(a->cachedLooks().empty());
  }
  {
    // Only the header of the file: the size is refused before any decoding,
    // which these bytes could not survive.
    auto a = art(12, std::vector<uint8_t>(oneRow.begin(), oneRow.begin() + 30));
    EXPECT_EQ(failure<droid::IllegalStateException>([&] { a->block({}); }), unexpected);
  }
  {
    // A header that claims 16383 x 16383 pixels asks for no gigabyte buffer.
    std::vector<uint8_t> huge(oneRow.begin(), oneRow.begin() + 30);
    // The lossless WebP header packs both sizes, less one, into 14 bits each, stored low byte
    // first in bytes 21 to 24. The value here is 0x0FFFBFFE; the top four bits of byte 24 hold
    // alpha and version and are kept from the real file.
    const uint32_t bits = 16382u | 16382u << 14;  // width - 1, height - 1; no alpha, version 0
    huge[21] = static_cast<uint8_t>(bits);
    huge[22] = static_cast<uint8_t>(bits >> 8);
    huge[23] = static_cast<uint8_t>(bits >> 16);
    huge[24] = static_cast<uint8_t>((bits >> 24) | (huge[24] & 0xF0));
    int w = 0, h = 0;
    // Proves that the patched header still parses, so the refusal below comes from the size and
    // not from unreadable bytes.
    ASSERT_TRUE(CharacterPack::measure(huge.data(), huge.size(), w, h));
    ASSERT_EQ(w, 16383);
    auto a = art(12, huge);
    EXPECT_EQ(failure<droid::IllegalStateException>([&] { a->block({}); }), unexpected);
  }
  {
    auto a = art(12, {'n', 'o', 't', ' ', 'w', 'e', 'b', 'p'});
    EXPECT_EQ(failure<std::runtime_error>([&] { a->block({}); }), "Folha de personagens ilegível.");
  }
  {
    // A good header over damaged pixel data.
    auto good = test::encodeWebp(test::flatSheet(12), 528, 160);
    // Half the file still carries a header with the expected 528 x 160, so the size check passes
    // and the failure comes from decoding.
    good.resize(good.size() / 2);
    auto a = art(12, good);
    EXPECT_EQ(failure<std::runtime_error>([&] { a->block({}); }), "Folha de personagens ilegível.");
  }
}

TEST_F(CharacterArtSheet, MissingSheetRaisesTheUpdatersFailure) {
  store.put("/other.webp", {1});
  // The constructor succeeds although the sheet is absent; the failure appears at the first
  // block().
  CharacterArt a(store.install(), characters());
  EXPECT_NE(failure<droid::FileNotFoundException>([&] { a.block({}); }), "<no failure>");
}

TEST_F(CharacterArtSheet, CacheKeepsTheMostRecentlyRequestedLooks) {
  auto a = art(12, test::encodeWebp(test::flatSheet(12), 528, 160));
  // Gives a distinct look for each number used here: 511 is character 7 with hue 42, and 512 is
  // character 8 with hue 42.
  auto lookNo = [](int i) { return CharacterLook{i % 12, i / 12, 100, 100}; };
  // Holding every bitmap keeps evicted ones alive. Otherwise a rebuilt block could reuse a freed
  // address and the pointer comparison for look 1 would prove nothing.
  std::vector<std::shared_ptr<droid::Bitmap>> made;
  for (int i = 0; i < 512; ++i) made.push_back(a->block(lookNo(i)));
  EXPECT_EQ(a->cachedLooks().size(), 512u);
  // A hit returns the same bitmap and makes look 0 the most recent.
  EXPECT_EQ(a->block(lookNo(0)), made[0]);
  EXPECT_EQ(a->cachedLooks().front(), lookNo(0));
  // The 513th distinct look evicts look 1, now the least recently requested.
  made.push_back(a->block(lookNo(512)));
  EXPECT_EQ(a->cachedLooks().size(), 512u);
  EXPECT_EQ(a->cachedLooks().front(), lookNo(512));
  // The list runs from newest to oldest. Look 0 was refreshed and look 1 evicted, so look 2 is now
  // last.
  EXPECT_EQ(a->cachedLooks().back(), lookNo(2));
  EXPECT_EQ(a->block(lookNo(0)), made[0]);
  EXPECT_EQ(a->block(lookNo(511)), made[511]);
  // Look 1 was evicted, so it is made again: a new bitmap with the same pixels, and another entry
  // goes to keep the size at 512.
  auto again = a->block(lookNo(1));
  EXPECT_NE(again, made[1]);
  EXPECT_EQ(again->getPixel(20, 30), made[1]->getPixel(20, 30));
  EXPECT_EQ(a->cachedLooks().size(), 512u);
}

TEST_F(CharacterArtSheet, RecolouredBlockMatchesThePixelRule) {
  auto a = art(12, test::encodeWebp(test::flatSheet(12), 528, 160));
  const CharacterLook look{4, 200, 60, 130};
  auto block = a->block(look);
  // Column 2, row 3 is the frame holding the pixel read below: 40 / 16 = 2 and 70 / 20 = 3.
  const uint32_t source = test::frameColour(4, 2, 3);
  // Bitmap colours are packed as ARGB, while recolor() takes separate bytes in red, green, blue,
  // alpha order.
  std::array<uint8_t, 4> px = {static_cast<uint8_t>(source >> 16),
                               static_cast<uint8_t>(source >> 8), static_cast<uint8_t>(source),
                               255};
  CharacterPack::recolor(px.data(), 1, look.hue, look.saturation, look.brightness);
  const uint32_t expected =
      0xFF000000u | static_cast<uint32_t>(px[0]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[2];
  // Guards the test itself: if this colour were one that recolouring leaves alone, the comparison
  // below would pass without any recolouring.
  EXPECT_NE(expected, source);
  EXPECT_EQ(static_cast<uint32_t>(block->getPixel(40, 70)), expected);
}

}  // namespace
}  // namespace orvek
