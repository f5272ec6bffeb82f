// Loading of the Vulkan library and entry points, result checks and the swap
// chain's choices.
#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "render/vulkan.h"

namespace render {

namespace detail {
// The loader library's name; tests point it at a library that is not there.
const char* loaderLibrary = "libvulkan.so.1";
}  // namespace detail

// The lock covers the whole set-up, so threads that arrive together load the library once. The
// record is stored only after both entry points are found and is never reset, so the returned
// reference stays valid.
const Loader& loader() {
  static std::mutex lock;
  static std::optional<Loader> instance;
  std::lock_guard<std::mutex> guard(lock);
  if (instance) return *instance;
  void* module = dlopen(detail::loaderLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!module) throw std::runtime_error("Carregador Vulkan (libvulkan.so.1) ausente no Windows.");
  auto get = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(module, "vkGetInstanceProcAddr"));
  // Closing the module before a throw keeps repeated attempts from piling up library handles, as
  // the next call opens it anew.
  if (!get) {
    dlclose(module);
    throw std::runtime_error("vkGetInstanceProcAddr indisponível.");
  }
  // vkCreateInstance can be looked up with a null instance; the functions in Api::loadInstance
  // need a created one.
  auto create = reinterpret_cast<PFN_vkCreateInstance>(get(nullptr, "vkCreateInstance"));
  if (!create) {
    dlclose(module);
    throw std::runtime_error("vkCreateInstance indisponível.");
  }
  instance = Loader{module, get, create};
  return *instance;
}

// Positive status codes throw as well as errors: VK_INCOMPLETE (5) with the label "GPU" gives "GPU
// (Vulkan 5)".
void check(VkResult result, const char* label) {
  if (result == VK_SUCCESS) return;
  throw std::runtime_error(std::string(label) + " (Vulkan " +
                           std::to_string(static_cast<int>(result)) + ")");
}

namespace {
[[noreturn]] void missing(const char* name) {
  throw std::runtime_error(std::string("Função Vulkan ausente: ") + name);
}
}  // namespace

// Must succeed before loadDevice, which calls through vkGetDeviceProcAddr, the last entry of the
// instance list.
void Api::loadInstance(VkInstance instance) {
  PFN_vkGetInstanceProcAddr get = loader().getInstanceProcAddr;
// The parameter is the field to fill, part of its PFN_ type and, through #name, the string looked
// up, so a function added to the header's list is declared, loaded and reported when absent.
#define ORVEK_VK_LOAD(name)                                  \
  name = reinterpret_cast<PFN_##name>(get(instance, #name)); \
  if (!name) missing(#name);
  ORVEK_VK_INSTANCE_FUNCTIONS(ORVEK_VK_LOAD)
#undef ORVEK_VK_LOAD
}

void Api::loadDevice(VkDevice device) {
#define ORVEK_VK_LOAD(name)                                                \
  name = reinterpret_cast<PFN_##name>(vkGetDeviceProcAddr(device, #name)); \
  if (!name) missing(#name);
  ORVEK_VK_DEVICE_FUNCTIONS(ORVEK_VK_LOAD)
#undef ORVEK_VK_LOAD
}

namespace vk {

VkExtent2D chooseExtent(const VkSurfaceCapabilitiesKHR& caps, int drawableWidth,
                        int drawableHeight) {
  if (caps.currentExtent.width != 0xFFFFFFFFu) return caps.currentExtent;
  // A negative size becomes 0 before the cast, which would otherwise turn -1 into 4294967295 and
  // pick the upper limit. With limits 1 to 640, -1 gives 1 and 800 gives 640.
  auto fit = [](int value, std::uint32_t low, std::uint32_t high) {
    std::uint32_t v = value < 0 ? 0u : static_cast<std::uint32_t>(value);
    v = std::max(v, low);
    return std::min(v, high);
  };
  return VkExtent2D{fit(drawableWidth, caps.minImageExtent.width, caps.maxImageExtent.width),
                    fit(drawableHeight, caps.minImageExtent.height, caps.maxImageExtent.height)};
}

std::uint32_t chooseImageCount(const VkSurfaceCapabilitiesKHR& caps) {
  std::uint32_t count = std::max<std::uint32_t>(caps.minImageCount, 2);
  // A maximum of 0 means no upper limit, so it must not enter the min, which would then give 0
  // images.
  if (caps.maxImageCount != 0) count = std::min(count, caps.maxImageCount);
  return count;
}

VkSurfaceFormatKHR chooseFormat(const std::vector<VkSurfaceFormatKHR>& formats) {
  if (formats.empty()) throw std::runtime_error("Formato Vulkan indisponível.");
  // The order of the list decides between the two formats, and the entry is returned whole so that
  // the format keeps its colour space.
  for (const VkSurfaceFormatKHR& f : formats) {
    if (f.format == VK_FORMAT_R8G8B8A8_UNORM || f.format == VK_FORMAT_B8G8R8A8_UNORM) return f;
  }
  return formats.front();
}

bool swapsRedBlue(VkFormat format) {
  return format == VK_FORMAT_R8G8B8A8_UNORM || format == VK_FORMAT_R8G8B8A8_SRGB;
}

VkPresentModeKHR choosePresentMode(bool vsync, const std::vector<VkPresentModeKHR>& modes) {
  // The list is not consulted because Vulkan requires FIFO of a surface that can be presented to;
  // that also makes it the last resort below.
  if (vsync) return VK_PRESENT_MODE_FIFO_KHR;
  auto listed = [&](VkPresentModeKHR m) {
    return std::find(modes.begin(), modes.end(), m) != modes.end();
  };
  if (listed(VK_PRESENT_MODE_MAILBOX_KHR)) return VK_PRESENT_MODE_MAILBOX_KHR;
  if (listed(VK_PRESENT_MODE_IMMEDIATE_KHR)) return VK_PRESENT_MODE_IMMEDIATE_KHR;
  return VK_PRESENT_MODE_FIFO_KHR;
}

bool quarterTurn(VkSurfaceTransformFlagBitsKHR transform) {
  return transform == VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR ||
         transform == VK_SURFACE_TRANSFORM_ROTATE_270_BIT_KHR ||
         transform == VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_90_BIT_KHR ||
         transform == VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_270_BIT_KHR;
}

void transformPosition(VkSurfaceTransformFlagBitsKHR transform, float& x, float& y) {
  // Both inputs are copied first, since the quarter turns overwrite x before y is computed from
  // the old x.
  const float px = x, py = y;
  switch (transform) {
    case VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR:
      return;
    // Clip-space y points down in Vulkan, so this turns clockwise: (1, 0) at the right edge goes
    // to (0, 1) at the bottom.
    case VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR:
      x = -py, y = px;
      return;
    case VK_SURFACE_TRANSFORM_ROTATE_180_BIT_KHR:
      x = -px, y = -py;
      return;
    case VK_SURFACE_TRANSFORM_ROTATE_270_BIT_KHR:
      x = py, y = -px;
      return;
    case VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_BIT_KHR:
      x = -px;
      return;
    // The mirror comes before the turn: (x, y) becomes (-x, y), which the 90 degree rule then
    // takes to (-y, -x).
    case VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_90_BIT_KHR:
      x = -py, y = -px;
      return;
    case VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_180_BIT_KHR:
      y = -py;
      return;
    case VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_270_BIT_KHR:
      x = py, y = px;
      return;
    default:
      throw std::runtime_error("Transformação da superfície Vulkan indeterminada.");
  }
}

namespace {
// Edges are half-open, so rectangles that merely touch do not overlap: x from 0 to 4 and from 4 to
// 8 can share a command. The 64-bit sums keep offset plus size from wrapping.
bool overlaps(const VkBufferImageCopy& r, const Upload& u) {
  const std::int64_t ax0 = r.imageOffset.x, ay0 = r.imageOffset.y;
  const std::int64_t ax1 = ax0 + r.imageExtent.width, ay1 = ay0 + r.imageExtent.height;
  const std::int64_t bx0 = u.x, by0 = u.y;
  const std::int64_t bx1 = bx0 + u.width, by1 = by0 + u.height;
  return ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
}
}  // namespace

void planCopies(const std::vector<Upload>& uploads, std::vector<CopyBatch>& batches) {
  batches.clear();
  for (const Upload& u : uploads) {
    // Only the last batch can be joined, so uploads to textures 1, 2, 1 give three batches and
    // keep their order.
    bool join = !batches.empty() && batches.back().texture == u.texture;
    if (join) {
      // Vulkan defines no order among the regions of one copy command, so the upload is tested
      // against each region already there.
      for (const VkBufferImageCopy& r : batches.back().regions) {
        if (overlaps(r, u)) {
          join = false;
          break;
        }
      }
    }
    if (!join) batches.push_back(CopyBatch{u.texture, {}});
    // The zeroed bufferRowLength and bufferImageHeight tell Vulkan that the staged rows are
    // tightly packed.
    VkBufferImageCopy region{};
    region.bufferOffset = u.offset;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageOffset = {u.x, u.y, 0};
    region.imageExtent = {u.width, u.height, 1};
    batches.back().regions.push_back(region);
  }
}

}  // namespace vk

}  // namespace render
