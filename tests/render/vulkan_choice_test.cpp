// The Vulkan presenter's swap-chain choices and copy planning, without a device.
#include <gtest/gtest.h>

#include <cmath>

#include "render/vulkan.h"

namespace render::vk {
namespace {

// A current extent of 0xFFFFFFFF in both directions is Vulkan's way of saying that the swap chain
// sets the size, so chooseExtent has to fall back on the window size. A maxImages of 0 means that
// there is no upper limit.
VkSurfaceCapabilitiesKHR caps(std::uint32_t minImages, std::uint32_t maxImages) {
  VkSurfaceCapabilitiesKHR c{};
  c.minImageCount = minImages;
  c.maxImageCount = maxImages;
  c.currentExtent = {0xFFFFFFFFu, 0xFFFFFFFFu};
  c.minImageExtent = {1, 1};
  c.maxImageExtent = {4096, 4096};
  return c;
}

TEST(VulkanChoice, ExtentFollowsTheSurfaceOrTheClampedWindow) {
  VkSurfaceCapabilitiesKHR c = caps(1, 0);
  // 5000 is cut to the maximum of 4096, while 100 is within the limits and stays.
  VkExtent2D e = chooseExtent(c, 5000, 100);
  EXPECT_EQ(e.width, 4096u);
  EXPECT_EQ(e.height, 100u);
  // The negative height has to be clamped while still signed: converted first, -5 would become a
  // huge unsigned number and end at 4096 instead of 1.
  e = chooseExtent(c, 0, -5);  // raised to the minimum extent
  EXPECT_EQ(e.width, 1u);
  EXPECT_EQ(e.height, 1u);
  c.currentExtent = {640, 0};  // the surface decides, even a zero area
  e = chooseExtent(c, 5000, 100);
  EXPECT_EQ(e.width, 640u);
  EXPECT_EQ(e.height, 0u);
}

TEST(VulkanChoice, ImageCount) {
  struct Case {
    // The expected count is the larger of min and 2, then cut to max unless max is 0. So {1, 0}
    // gives 2, {1, 1} stays at 1, and {4, 3} gives 3 because the upper limit wins.
    std::uint32_t min, max, expected;
  } cases[] = {{1, 0, 2}, {1, 1, 1}, {3, 0, 3}, {2, 8, 2}, {4, 3, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(chooseImageCount(caps(c.min, c.max)), c.expected) << c.min << "," << c.max;
  }
}

TEST(VulkanChoice, FormatPrefersEightBitUnormAndKnowsItsByteOrder) {
  const VkColorSpaceKHR srgb = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
  struct Case {
    std::vector<VkSurfaceFormatKHR> list;
    VkFormat expected;
    // True for the formats that store red first. Both R8G8B8A8 variants expect it, so the answer
    // follows the byte order and not the sRGB encoding.
    bool swap;
  } cases[] = {
      {{{VK_FORMAT_B8G8R8A8_SRGB, srgb}}, VK_FORMAT_B8G8R8A8_SRGB, false},
      {{{VK_FORMAT_A2B10G10R10_UNORM_PACK32, srgb}, {VK_FORMAT_R8G8B8A8_UNORM, srgb}},
       VK_FORMAT_R8G8B8A8_UNORM,
       true},
      {{{VK_FORMAT_B8G8R8A8_SRGB, srgb}, {VK_FORMAT_B8G8R8A8_UNORM, srgb}},
       VK_FORMAT_B8G8R8A8_UNORM,
       false},
      {{{VK_FORMAT_R8G8B8A8_SRGB, srgb}}, VK_FORMAT_R8G8B8A8_SRGB, true},
  };
  // The lists show the order of preference: an 8-bit UNORM format wins even when listed second,
  // and an sRGB format is taken when it is the one on offer.
  for (const Case& c : cases) {
    const VkSurfaceFormatKHR f = chooseFormat(c.list);
    EXPECT_EQ(f.format, c.expected);
    EXPECT_EQ(f.colorSpace, srgb);
    EXPECT_EQ(swapsRedBlue(f.format), c.swap) << f.format;
  }
  try {
    // An empty list leaves nothing to fall back on, so it is an error and not a default format.
    chooseFormat({});
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Formato Vulkan indisponível.");
  }
}

TEST(VulkanChoice, PresentMode) {
  const std::vector<VkPresentModeKHR> all = {
      VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR};
  EXPECT_EQ(choosePresentMode(true, all), VK_PRESENT_MODE_FIFO_KHR);
  // FIFO is the mode that Vulkan requires of every presentable surface, so it can be chosen
  // without appearing in the list.
  EXPECT_EQ(choosePresentMode(true, {}), VK_PRESENT_MODE_FIFO_KHR);
  // With false the preference is mailbox, then immediate, then FIFO. A list holding just the
  // relaxed FIFO mode still ends at plain FIFO, as the last case shows.
  EXPECT_EQ(choosePresentMode(false, all), VK_PRESENT_MODE_MAILBOX_KHR);
  EXPECT_EQ(choosePresentMode(false, {VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR}),
            VK_PRESENT_MODE_IMMEDIATE_KHR);
  EXPECT_EQ(choosePresentMode(false, {VK_PRESENT_MODE_FIFO_RELAXED_KHR}), VK_PRESENT_MODE_FIFO_KHR);
}

TEST(VulkanChoice, EightTransformsOfThePosition) {
  // Each row gives the image of the point (0.25, 0.5). Rotating by 90 degrees maps (x, y) to (-y,
  // x), hence (-0.5, 0.25). The quarter flag is true exactly in the rows where x and y change
  // places, which is where width and height do too.
  struct Case {
    VkSurfaceTransformFlagBitsKHR transform;
    float x, y;
    bool quarter;
  } cases[] = {
      {VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR, 0.25f, 0.5f, false},
      {VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR, -0.5f, 0.25f, true},
      {VK_SURFACE_TRANSFORM_ROTATE_180_BIT_KHR, -0.25f, -0.5f, false},
      {VK_SURFACE_TRANSFORM_ROTATE_270_BIT_KHR, 0.5f, -0.25f, true},
      {VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_BIT_KHR, -0.25f, 0.5f, false},
      {VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_90_BIT_KHR, -0.5f, -0.25f, true},
      {VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_180_BIT_KHR, 0.25f, -0.5f, false},
      {VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_270_BIT_KHR, 0.5f, 0.25f, true},
  };
  for (const Case& c : cases) {
    // Set anew for each case because transformPosition changes its arguments in place. The two
    // values differ, so an exchange is visible, and they are exact in binary, so plain equality
    // works.
    float x = 0.25f, y = 0.5f;
    transformPosition(c.transform, x, y);
    EXPECT_EQ(x, c.x) << c.transform;
    EXPECT_EQ(y, c.y) << c.transform;
    EXPECT_EQ(quarterTurn(c.transform), c.quarter) << c.transform;
  }
  float x = 0, y = 0;
  // Neither value names a single known transform: one leaves it open, the other sets two bits at
  // once. Both must throw, not pass as identity.
  for (auto t :
       {VK_SURFACE_TRANSFORM_INHERIT_BIT_KHR,
        static_cast<VkSurfaceTransformFlagBitsKHR>(VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR |
                                                   VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR)}) {
    try {
      transformPosition(t, x, y);
      FAIL() << "no exception for " << t;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Transformação da superfície Vulkan indeterminada.");
    }
  }
}

TEST(VulkanChoice, TransformErrorLeavesTheFrameByTheFirstConvertedQuad) {
  // Through the shared batching, as the presenter converts its records.
  float quads[12] = {1, 0, 0, 10, 10, 0, 0, 1, 1, 1, 0, 0};
  // One quad becomes two triangles, so six vertices are just enough for the single record.
  orvek::Vertex out[6];
  std::vector<orvek::Run> runs;
  // Stands in for the texture table and reports every texture as 1 x 1.
  auto size = [](std::uint32_t, std::uint32_t& w, std::uint32_t& h) { w = h = 1; };
  auto step = [](float& x, float& y) {
    transformPosition(VK_SURFACE_TRANSFORM_INHERIT_BIT_KHR, x, y);
  };
  EXPECT_THROW(orvek::batch_quads(quads, 1, 100, 100, 1, size, out, 6, runs, step),
               std::runtime_error);
  quads[0] = 2;  // beyond the table: skipped, so nothing is converted
  EXPECT_EQ(orvek::batch_quads(quads, 1, 100, 100, 1, size, out, 6, runs, step), 0);
}

// Flattens the batches into pairs of texture and region count, so one comparison checks grouping
// and order together: {3, 2, 5, 1} is two regions for texture 3, then one for texture 5.
std::vector<std::uint32_t> shape(const std::vector<CopyBatch>& batches) {
  std::vector<std::uint32_t> out;
  for (const CopyBatch& b : batches) {
    out.push_back(b.texture);
    out.push_back(static_cast<std::uint32_t>(b.regions.size()));
  }
  return out;
}

TEST(VulkanCopies, ConsecutiveUpdatesOfOneTextureShareACopy) {
  std::vector<CopyBatch> batches;
  // Each entry is texture, buffer offset, x, y, width and height. The second offset is 64 because
  // the first update takes 4 * 4 * 4 bytes.
  planCopies({{3, 0, 0, 0, 4, 4}, {3, 64, 8, 0, 4, 4}, {5, 128, 0, 0, 2, 2}}, batches);
  EXPECT_EQ(shape(batches), (std::vector<std::uint32_t>{3, 2, 5, 1}));
  // Refers into batches, so it must not be used after the next planCopies call, which replaces the
  // contents.
  const VkBufferImageCopy& second = batches[0].regions[1];
  EXPECT_EQ(second.bufferOffset, 64u);
  // In Vulkan a row length of 0 means that the rows in the buffer are packed to the width of the
  // region.
  EXPECT_EQ(second.bufferRowLength, 0u);
  EXPECT_EQ(second.imageOffset.x, 8);
  EXPECT_EQ(second.imageExtent.width, 4u);
  EXPECT_EQ(second.imageExtent.depth, 1u);

  // Another texture in between breaks the run.
  planCopies({{3, 0, 0, 0, 1, 1}, {5, 4, 0, 0, 1, 1}, {3, 8, 1, 0, 1, 1}}, batches);
  EXPECT_EQ(shape(batches), (std::vector<std::uint32_t>{3, 1, 5, 1, 3, 1}));
  // An empty plan must also clear what the previous call left in the vector, or old copies would
  // be issued again.
  planCopies({}, batches);
  EXPECT_TRUE(batches.empty());
}

TEST(VulkanCopies, OverlappingRegionsGoToSeparateCopiesInCallOrder) {
  std::vector<CopyBatch> batches;
  // The third overlaps the first; touching edges (second) do not overlap.
  planCopies(
      {{3, 0, 0, 0, 10, 10}, {3, 400, 10, 0, 5, 5}, {3, 500, 5, 5, 10, 10}, {3, 900, 20, 20, 1, 1}},
      batches);
  // The third region spans 5 to 15 both ways and cuts into the first, which ends at 10, so it
  // opens a new batch and the fourth joins it. Vulkan sets no order among the regions of one copy
  // command, so overlapping updates need separate ones for the later pixels to win.
  EXPECT_EQ(shape(batches), (std::vector<std::uint32_t>{3, 2, 3, 2}));
  EXPECT_EQ(batches[1].regions[0].bufferOffset, 500u);
  EXPECT_EQ(batches[1].regions[1].bufferOffset, 900u);
  // The same rectangle twice.
  planCopies({{7, 0, 2, 2, 3, 3}, {7, 36, 2, 2, 3, 3}}, batches);
  // The second offset is 3 * 3 * 4 = 36. Full overlap splits like partial overlap; the earlier
  // update is not dropped.
  EXPECT_EQ(shape(batches), (std::vector<std::uint32_t>{7, 1, 7, 1}));
}

TEST(VulkanCheck, TextOfAFailedCall) {
  EXPECT_NO_THROW(check(VK_SUCCESS, "x"));
  // Two of these codes are positive, which Vulkan counts as status and not as error, yet check
  // throws for them as well. A caller that wants to tolerate a suboptimal swap chain or a timeout
  // has to look at the result before passing it to check.
  for (auto [result, text] : {std::pair{VK_ERROR_OUT_OF_DATE_KHR, "swapchain (Vulkan -1000001004)"},
                              std::pair{VK_SUBOPTIMAL_KHR, "swapchain (Vulkan 1000001003)"},
                              std::pair{VK_TIMEOUT, "swapchain (Vulkan 2)"}}) {
    try {
      check(result, "swapchain");
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), text);
    }
  }
}

}  // namespace
}  // namespace render::vk
