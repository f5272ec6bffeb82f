/*
 * Checks which rectangle of an image is cut out for an item's icon, and the logical frame it sits
 * in. The rectangle comes from a cell of the collection atlas, from a sprite or plain fields, or
 * from one animation frame. One table drives it all: a row expects either six numbers or the
 * message of an IllegalArgumentException.
 */
#include "game/art/IconFrame.h"

#include <gtest/gtest.h>

#include <array>

#include "droid/lang/exceptions.h"
#include "support/error_of.h"

namespace orvek {
namespace {

using ::test::failure;

TEST(IconFrame, Table) {
  struct Case {
    const char* item;
    // The ratio multiplies sprite and animation coordinates but not atlas cells. With ratio 2, sx
    // 2 and frameWidth 16 become 4 and 32. It is checked before the icon index: 0 and 9 are
    // refused, while 8 is accepted.
    int ratio, width, height, frame;
    std::array<int, 6> expected;  // x, y, width, height, frameWidth, frameHeight
    std::string error;            // instead, when not empty
  };
  // Applies to a rectangle that leaves the image, as sx 60 plus width 10 does in 64, or that is
  // larger than its logical frame. A coordinate too large for int after scaling must end here as
  // well.
  const std::string outside = "Icon rectangle outside source image or logical frame";
  // The atlas has 32 cells of 48 pixels per row. Index 33 is row 1, column 1, hence (48, 48). Two
  // rows hold indexes 0 to 63, so 64 is refused, as are negative and non-numeric ones.
  const std::string atlas = "Collection icon outside its atlas";
  // Covers an absent frame list, a frame number past its end and an entry without four values.
  const std::string missing = "Missing item icon source rectangle";
  const Case cases[] = {
      {R"({"iconIndex":33})", 1, 1536, 96, 0, {48, 48, 48, 48, 48, 48}, ""},
      {R"({"iconIndex":0})", 1, 1536, 48, 0, {0, 0, 48, 48, 48, 48}, ""},
      {R"({"iconIndex":64})", 1, 1536, 96, 0, {}, atlas},
      {R"({"iconIndex":-1})", 1, 1536, 96, 0, {}, atlas},
      {R"({"iconIndex":"many"})", 1, 1536, 96, 0, {}, atlas},
      {R"({"iconIndex":31})", 1, 1488, 96, 0, {}, outside},  // narrower than 32 cells
      // A collection icon takes the atlas even with a sprite, and ignores the ratio.
      {R"({"iconIndex":1,"iconSprite":{"sx":2}})", 4, 1536, 96, 0, {48, 0, 48, 48, 48, 48}, ""},
      {R"({"iconSprite":{"sx":2,"sy":1,"frameWidth":16},"frameHeight":20})",
       2,
       64,
       64,
       0,
       {4, 2, 32, 40, 32, 40},
       ""},
      {R"({})", 2, 64, 48, 0, {0, 0, 64, 48, 64, 48}, ""},
      {R"({"sx":1,"sy":2,"frameWidth":10,"frameHeight":12})",
       1,
       64,
       48,
       0,
       {1, 2, 10, 12, 10, 12},
       ""},
      {R"({"iconSprite":{"frameWidth":"wide"}})", 1, 30, 20, 0, {0, 0, 30, 20, 30, 20}, ""},
      {R"({"sx":60,"frameWidth":10})", 1, 64, 48, 0, {}, outside},
      {R"({"sx":-1})", 1, 64, 48, 0, {}, outside},
      {R"({"sx":2147483647,"frameWidth":2})", 8, 64, 48, 0, {}, outside},
      {R"({"animation":{"frames":[[0,0,16,16]],"frameWidth":20,"frameHeight":20}})",
       1,
       64,
       64,
       0,
       {0, 0, 16, 16, 20, 20},
       ""},
      {R"({"animation":{"frames":[[0,0,16,16],[16,0,16,16]],"frameWidth":16,"frameHeight":16}})",
       2,
       64,
       64,
       1,
       {32, 0, 32, 32, 32, 32},
       ""},
      {R"({"animation":{"frames":[[0,0,16,16]],"frameWidth":10,"frameHeight":20}})",
       1,
       64,
       64,
       0,
       {},
       outside},
      {R"({"animation":{"frames":[[0,0,16,16]],"frameWidth":20,"frameHeight":20}})",
       1,
       64,
       64,
       1,
       {},
       missing},
      {R"({"animation":{"frames":[[0,0,16]],"frameWidth":20,"frameHeight":20}})",
       1,
       64,
       64,
       0,
       {},
       missing},
      {R"({"animation":{"frameWidth":20,"frameHeight":20}})", 1, 64, 64, 0, {}, missing},
      {R"({"animation":{"frames":[["a",0,16,16]],"frameWidth":20,"frameHeight":20}})",
       1,
       64,
       64,
       0,
       {},
       outside},
      {R"({})", 0, 64, 64, 0, {}, "Invalid icon pixel ratio"},
      {R"({"iconIndex":-1})", 9, 64, 64, 0, {}, "Invalid icon pixel ratio"},
  };
  for (const auto& c : cases) {
    const droid::JSONObject item(c.item);
    if (!c.error.empty()) {
      EXPECT_EQ(failure<droid::IllegalArgumentException>(
                    [&] { IconFrame(item, c.ratio, c.width, c.height, c.frame); }),
                c.error)
          << c.item;
      continue;
    }
    const IconFrame f(item, c.ratio, c.width, c.height, c.frame);
    EXPECT_EQ((std::array<int, 6>{f.x, f.y, f.width, f.height, f.frameWidth, f.frameHeight}),
              c.expected)
        << c.item;
  }
  // Leaves out the frame number, which must then behave as 0.
  const IconFrame first(droid::JSONObject(R"({"iconIndex":33})"), 1, 1536, 96);
  EXPECT_EQ(first.x, 48);
}

}  // namespace
}  // namespace orvek
