/*
 * Checks how UI images are loaded, cached and drawn, and how a failed load is reported. The
 * fixture fills a content store with flat pictures and undecodable bytes and hands it to the
 * activity's set-up as the updater; the loader tests then read through that updater or, for a skin
 * without one, from the packaged art. Comparing pointers tells a cached bitmap from a fresh one,
 * and comparing sizes tells which source it came from. Failures are turned into pairs of message
 * and cause, so both can be compared as text. The texture test needs no activity: it draws into a
 * bitmap and reads pixels back.
 */
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/resources.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/lang/exceptions.h"
#include "game/core/activity_fixture.h"
#include "game/support/content_store.h"
#include "game/ui/ApprovedSkin.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/HudSkin.h"
#include "support/flat_image.h"

namespace orvek {
namespace {

// Opaque colours with alpha in the top byte. They are unsigned while getPixel returns a signed
// int, hence the casts wherever the two meet.
constexpr uint32_t BLUE = 0xFF0000FFu, RED = 0xFFFF0000u, GREEN = 0xFF00FF00u;

using testing_support::flatPng;

// The bytes spell plain text, so a file holding them is found and read but fails at decoding,
// which is a different path from a missing file.
const std::vector<uint8_t> kGarbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};

// The message of what the call throws, and the message of its cause ("" for none).
template <class F>
std::pair<std::string, std::string> failure(F&& call) {
  // Another exception type is not caught here and fails the test by itself. A call that returns
  // normally yields "no failure", which then mismatches the message the caller expects.
  try {
    call();
  } catch (const droid::IllegalStateException& e) {
    std::string cause;
    if (e.getCause()) {
      // An exception_ptr cannot be read directly; rethrowing it is the way to reach its message.
      try {
        std::rethrow_exception(e.getCause());
      } catch (const std::exception& inner) {
        cause = inner.what();
      }
    }
    return {e.what(), cause};
  }
  return {"no failure", ""};
}

class LoadersTest : public test::ActivityTest {
 protected:
  // The activity's first HUD skin, made before the start-up check answers.
  bool settleStartUp() const override { return false; }
  // The sizes differ on purpose: 12 by 8 for the plate and 120 by 110 for the window, so a width
  // or height shows which file was loaded.
  void configure(MainActivity::Setup& setup) override {
    store.put("/game-assets/ui/plate.png", flatPng(12, 8, RED));
    store.put("/game-assets/ui/broken.png", kGarbage);
    store.put("/game-assets/hud-royal/window.webp", flatPng(120, 110, GREEN));
    store.put("/game-assets/hud-royal/circle.webp", kGarbage);
    // The store is installed after its files are put in. A test that adds a file later installs
    // again and replaces the activity's updater.
    setup.updater = store.install();
  }
  test::ContentStore store;
};

// The bitmap is shared by all callers for a path, but image() wraps it in a new texture each time,
// so bounds or alpha set on one do not reach another.
TEST_F(LoadersTest, ApprovedImagesAreDecodedOncePerFile) {
  const auto first = ApprovedSkin::bitmap(activity.get()->updater, "/game-assets/ui/plate.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getWidth(), 12);
  EXPECT_EQ(ApprovedSkin::bitmap(activity.get()->updater, "/game-assets/ui/plate.png"), first);
  const auto a = std::dynamic_pointer_cast<HudSkin::Texture>(
      ApprovedSkin::image(activity.get()->updater, "/game-assets/ui/plate.png"));
  const auto b = std::dynamic_pointer_cast<HudSkin::Texture>(
      ApprovedSkin::image(activity.get()->updater, "/game-assets/ui/plate.png"));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->bitmap, first);
  EXPECT_EQ(b->bitmap, first);
  EXPECT_EQ(a->border, 0);
  // An intrinsic width of -1 means the drawable has no size of its own and takes whatever bounds
  // it is given.
  EXPECT_EQ(a->getIntrinsicWidth(), -1);
  EXPECT_EQ(a->getOpacity(), droid::Drawable::TRANSLUCENT);
}

// A failed load must leave nothing behind, or the last step, which asks again for the path that
// failed first, could not succeed. The cause of the missing file comes from below the loader, so
// its text is merely required to exist.
TEST_F(LoadersTest, ApprovedFailuresCarryTheirCauseAndCacheNothing) {
  const auto missing =
      failure([&] { ApprovedSkin::bitmap(activity.get()->updater, "/game-assets/ui/late.png"); });
  EXPECT_EQ(missing.first, "Unable to load approved UI asset: /game-assets/ui/late.png");
  EXPECT_FALSE(missing.second.empty());
  const auto broken =
      failure([&] { ApprovedSkin::image(activity.get()->updater, "/game-assets/ui/broken.png"); });
  EXPECT_EQ(broken.first, "Unable to load approved UI asset: /game-assets/ui/broken.png");
  EXPECT_EQ(broken.second, "Invalid UI asset: /game-assets/ui/broken.png");

  // Once a verified set holds the file, the next call succeeds.
  store.put("/game-assets/ui/late.png", flatPng(5, 6, BLUE));
  activity->updater = store.install();
  const auto late = ApprovedSkin::bitmap(activity.get()->updater, "/game-assets/ui/late.png");
  EXPECT_EQ(late->getHeight(), 6);
}

TEST_F(LoadersTest, HudSkinReadsThePackagedArtUntilItHasAnUpdater) {
  // The activity's own is made without an updater.
  ASSERT_NE(activity->hudSkin, nullptr);
  EXPECT_EQ(activity->hudSkin->updater, nullptr);
  EXPECT_EQ(activity->hudSkin->context, activity.get());
  // The same picture is decoded straight from the source tree, so the expected size follows the
  // art when it changes.
  const auto packaged = droid::BitmapFactory::decodeFile(ORVEK_SOURCE_DIR "/assets/ui/window.webp");
  ASSERT_NE(packaged, nullptr);
  const auto window = activity->hudSkin->image("window");
  EXPECT_EQ(window->getWidth(), packaged->getWidth());
  EXPECT_EQ(window->getHeight(), packaged->getHeight());
  EXPECT_EQ(activity->hudSkin->image("window"), window);
  EXPECT_NE(activity->hudSkin->circle(), nullptr);

  HudSkin updated(activity.get(), activity->updater);
  EXPECT_EQ(updated.image("window")->getWidth(), 120);
  // An entry that holds no bitmap counts as absent.
  updated.images["window"] = nullptr;
  // The stored height shows that the picture was read again instead of the null entry being
  // returned.
  EXPECT_EQ(updated.image("window")->getHeight(), 110);

  // The resources are shared beyond this test, so the density of 1.5 is put back as soon as the
  // frame is made. The texture keeps what it computed: an inset of 23 * 1.5 = 34.5.
  droid::detail::resources().setSurface(1280, 720, 1.5f);
  const auto frame = std::dynamic_pointer_cast<HudSkin::Texture>(updated.frame());
  droid::detail::resources().setSurface(1280, 720, 1.0f);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->border, 48);
  EXPECT_FLOAT_EQ(frame->inset, 34.5f);
  // The value 3 is the anti-alias flag, 1, together with the bitmap filter flag, 2.
  EXPECT_EQ(frame->paint.getFlags(), 3);
}

TEST_F(LoadersTest, HudSkinFailures) {
  HudSkin updated(activity.get(), activity->updater);
  const auto broken = failure([&] { updated.circle(); });
  EXPECT_EQ(broken.first, "Não foi possível carregar a moldura circle");
  EXPECT_EQ(broken.second, "Invalid HUD texture: circle");
  const auto missing = failure([&] { updated.image("badge"); });
  EXPECT_EQ(missing.first, "Não foi possível carregar a moldura badge");
  EXPECT_FALSE(missing.second.empty());
  const auto packaged = failure([&] { activity->hudSkin->image("badge"); });
  EXPECT_EQ(packaged.first, "Não foi possível carregar a moldura badge");
  // No failed load may leave an entry, in either skin, so that a later request tries again. The
  // second check also relies on nothing having been loaded earlier through the activity's skin.
  EXPECT_TRUE(updated.images.empty());
  EXPECT_TRUE(activity->hudSkin->images.empty());
}

// A 30 × 30 image: blue corners, red edges and a green centre, 10 pixels each.
std::shared_ptr<droid::Bitmap> nine() {
  auto b = droid::Bitmap::createBitmap(30, 30, droid::Bitmap::ARGB_8888);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      // Both flags set means the centre, one means an edge and none a corner: (15, 5) has midX
      // alone and is red.
      const bool midX = x >= 10 && x < 20, midY = y >= 10 && y < 20;
      b->setPixel(x, y, static_cast<int>(midX && midY ? GREEN : midX || midY ? RED : BLUE));
    }
  }
  return b;
}

TEST(HudTexture, StretchedOrNineSliced) {
  struct Case {
    int w, h;
    std::vector<std::tuple<int, int, uint32_t>> pixels;
  };
  const Case cases[] = {
      // Corners 20 wide, edges stretched, the centre in both directions.
      {100, 100, {{10, 10, BLUE}, {50, 10, RED}, {10, 50, RED}, {50, 50, GREEN}, {90, 90, BLUE}}},
      // Smaller than twice the corner: corners of half the smaller side, meeting
      // in the middle; the edge cells between them are empty.
      {30, 60, {{7, 7, BLUE}, {22, 7, BLUE}, {7, 30, RED}, {22, 30, RED}, {22, 52, BLUE}}},
  };
  for (const Case& c : cases) {
    // A scale of 2 and a border of 10 give corners of 20. In the 30 by 60 case they are cut to 30
    // / 2 = 15, so the probes at x 7 and 22 fall in the left and right halves, and y 30 lies in
    // the side strip between 15 and 45.
    HudSkin::Texture texture(nine(), 2, 10, 10);
    EXPECT_FLOAT_EQ(texture.inset, 20);
    texture.setBounds(0, 0, c.w, c.h);
    auto out = droid::Bitmap::createBitmap(c.w, c.h, droid::Bitmap::ARGB_8888);
    // On a transparent ground, a cell the texture fails to draw reads as 0 and matches none of the
    // expected colours.
    out->eraseColor(0);
    droid::Canvas canvas(out);
    texture.draw(canvas);
    for (const auto& [x, y, colour] : c.pixels)
      EXPECT_EQ(static_cast<uint32_t>(out->getPixel(x, y)), colour)
          << c.w << "x" << c.h << " at " << x << "," << y;
  }
  // Border 0 stretches the whole image, here at half alpha.
  HudSkin::Texture whole(nine(), 1, 0, 0);
  whole.setBounds(0, 0, 90, 30);
  whole.setAlpha(128);
  auto out = droid::Bitmap::createBitmap(90, 30, droid::Bitmap::ARGB_8888);
  out->eraseColor(0);
  droid::Canvas canvas(out);
  whole.draw(canvas);
  // Three times as wide, the target maps x 45 back to source x 15, the green centre, and x 5 to
  // about 1, a blue corner. Colour is compared without alpha, and alpha is allowed to be off by
  // one for rounding.
  EXPECT_EQ(static_cast<uint32_t>(out->getPixel(45, 15)) & 0xFFFFFFu, GREEN & 0xFFFFFFu);
  EXPECT_NEAR(static_cast<int>(static_cast<uint32_t>(out->getPixel(45, 15)) >> 24), 128, 1);
  EXPECT_EQ(static_cast<uint32_t>(out->getPixel(5, 2)) & 0xFFFFFFu, BLUE & 0xFFFFFFu);
}

TEST_F(LoadersTest, TheActivitySkinIsMadeOnce) {
  const auto skin = activity->cartoon();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(activity->cartoon(), skin);
  EXPECT_EQ(skin->activity, activity.get());
  // The scale is changed after the skin exists: unit() has to follow the activity's current value
  // and not one kept from construction.
  activity->hudScale = 2;
  EXPECT_FLOAT_EQ(skin->unit(), 2);
  activity->hudScale = 1;
}

}  // namespace
}  // namespace orvek
