// The Vulkan 1.1 presenter: swap chain, two frames in flight, textures by id.
#pragma once

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/backend.h"

struct SDL_Window;

namespace render {

// The Vulkan loader library, opened once per process and never closed.
struct Loader {
  void* module = nullptr;
  PFN_vkGetInstanceProcAddr getInstanceProcAddr = nullptr;
  PFN_vkCreateInstance createInstance = nullptr;
};

// Returns the process's loader record, setting it up on the first call that
// succeeds; a failed set-up throws and is tried again by the next call.
const Loader& loader();

// Throws std::runtime_error "<label> (Vulkan <result>)" for any result but VK_SUCCESS.
void check(VkResult result, const char* label);

#define ORVEK_VK_INSTANCE_FUNCTIONS(X)         \
  X(vkDestroyInstance)                         \
  X(vkEnumeratePhysicalDevices)                \
  X(vkGetPhysicalDeviceProperties)             \
  X(vkGetPhysicalDeviceMemoryProperties)       \
  X(vkGetPhysicalDeviceQueueFamilyProperties)  \
  X(vkGetPhysicalDeviceSurfaceSupportKHR)      \
  X(vkGetPhysicalDeviceSurfaceCapabilitiesKHR) \
  X(vkGetPhysicalDeviceSurfaceFormatsKHR)      \
  X(vkGetPhysicalDeviceSurfacePresentModesKHR) \
  X(vkDestroySurfaceKHR)                       \
  X(vkCreateDevice)                            \
  X(vkGetDeviceProcAddr)

#define ORVEK_VK_DEVICE_FUNCTIONS(X) \
  X(vkDestroyDevice)                 \
  X(vkGetDeviceQueue)                \
  X(vkDeviceWaitIdle)                \
  X(vkQueueWaitIdle)                 \
  X(vkQueueSubmit)                   \
  X(vkQueuePresentKHR)               \
  X(vkCreateSwapchainKHR)            \
  X(vkDestroySwapchainKHR)           \
  X(vkGetSwapchainImagesKHR)         \
  X(vkAcquireNextImageKHR)           \
  X(vkCreateImageView)               \
  X(vkDestroyImageView)              \
  X(vkCreateImage)                   \
  X(vkDestroyImage)                  \
  X(vkGetImageMemoryRequirements)    \
  X(vkBindImageMemory)               \
  X(vkCreateBuffer)                  \
  X(vkDestroyBuffer)                 \
  X(vkGetBufferMemoryRequirements)   \
  X(vkBindBufferMemory)              \
  X(vkAllocateMemory)                \
  X(vkFreeMemory)                    \
  X(vkMapMemory)                     \
  X(vkUnmapMemory)                   \
  X(vkCreateRenderPass)              \
  X(vkDestroyRenderPass)             \
  X(vkCreateFramebuffer)             \
  X(vkDestroyFramebuffer)            \
  X(vkCreateShaderModule)            \
  X(vkDestroyShaderModule)           \
  X(vkCreateGraphicsPipelines)       \
  X(vkDestroyPipeline)               \
  X(vkCreatePipelineLayout)          \
  X(vkDestroyPipelineLayout)         \
  X(vkCreateDescriptorSetLayout)     \
  X(vkDestroyDescriptorSetLayout)    \
  X(vkCreateDescriptorPool)          \
  X(vkDestroyDescriptorPool)         \
  X(vkAllocateDescriptorSets)        \
  X(vkFreeDescriptorSets)            \
  X(vkUpdateDescriptorSets)          \
  X(vkCreateSampler)                 \
  X(vkDestroySampler)                \
  X(vkCreateCommandPool)             \
  X(vkDestroyCommandPool)            \
  X(vkResetCommandPool)              \
  X(vkAllocateCommandBuffers)        \
  X(vkBeginCommandBuffer)            \
  X(vkEndCommandBuffer)              \
  X(vkCreateFence)                   \
  X(vkDestroyFence)                  \
  X(vkWaitForFences)                 \
  X(vkResetFences)                   \
  X(vkCreateSemaphore)               \
  X(vkDestroySemaphore)              \
  X(vkCmdPipelineBarrier)            \
  X(vkCmdCopyBufferToImage)          \
  X(vkCmdCopyImageToBuffer)          \
  X(vkCmdBeginRenderPass)            \
  X(vkCmdEndRenderPass)              \
  X(vkCmdBindPipeline)               \
  X(vkCmdSetViewport)                \
  X(vkCmdSetScissor)                 \
  X(vkCmdBindVertexBuffers)          \
  X(vkCmdBindDescriptorSets)         \
  X(vkCmdDraw)

// The entry points the presenter calls, all null until loaded.
struct Api {
#define ORVEK_VK_FIELD(name) PFN_##name name = nullptr;
  ORVEK_VK_INSTANCE_FUNCTIONS(ORVEK_VK_FIELD)
  ORVEK_VK_DEVICE_FUNCTIONS(ORVEK_VK_FIELD)
#undef ORVEK_VK_FIELD

  // Fills the instance-level entries in order; the first missing one throws
  // "Função Vulkan ausente: <name>" and leaves the later ones null.
  void loadInstance(VkInstance instance);
  // Fills the device-level entries through vkGetDeviceProcAddr, likewise.
  void loadDevice(VkDevice device);
};

// Creates an initialised Vulkan presenter for a window made with
// SDL_WINDOW_VULKAN, or throws std::runtime_error with the reason.
std::unique_ptr<Backend> createVulkan(SDL_Window* window);

// How many times a Vulkan presenter has rebuilt its swap chain (start-up
// included); -1 for any other presenter.
long long vulkanRebuilds(const Backend& backend);

// Whether the Vulkan presenter can be expected to start for this window:
// loader, instance, surface and a Vulkan 1.1 device with a graphics queue
// family that presents to it. Without a window (the presenter is chosen before
// the real window is made) it asks for a hidden window of its own, made with
// SDL_WINDOW_VULKAN. Never throws; leaves no Vulkan object or window behind.
bool vulkanPresentable(SDL_Window* window = nullptr);

// The swap chain's choices, kept apart from the device so that they can be
// checked against any surface description.
namespace vk {

// currentExtent, or the drawable size clamped to the image extent limits when
// the surface leaves the size to the swap chain.
VkExtent2D chooseExtent(const VkSurfaceCapabilitiesKHR& caps, int drawableWidth,
                        int drawableHeight);
// At least two images, at most maxImageCount when that is not 0.
std::uint32_t chooseImageCount(const VkSurfaceCapabilitiesKHR& caps);
// An 8-bit UNORM format (RGBA or BGRA) when listed, else the first entry;
// throws "Formato Vulkan indisponível." for an empty list.
VkSurfaceFormatKHR chooseFormat(const std::vector<VkSurfaceFormatKHR>& formats);
// Whether a capture of that format needs red and blue exchanged.
bool swapsRedBlue(VkFormat format);
// FIFO with vsync; otherwise MAILBOX, else IMMEDIATE, else FIFO.
VkPresentModeKHR choosePresentMode(bool vsync, const std::vector<VkPresentModeKHR>& modes);
// Whether the transform turns the image a quarter, so width and height swap.
bool quarterTurn(VkSurfaceTransformFlagBitsKHR transform);
// Maps a clip-space position by the surface pre-transform; throws
// "Transformação da superfície Vulkan indeterminada." for any other value.
void transformPosition(VkSurfaceTransformFlagBitsKHR transform, float& x, float& y);

// One pending rectangle copy staged for a texture.
struct Upload {
  std::uint32_t texture = 0;
  std::uint64_t offset = 0;
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
};

// One copy command into one texture, framed by its own pair of barriers.
struct CopyBatch {
  std::uint32_t texture = 0;
  std::vector<VkBufferImageCopy> regions;
};

// Groups uploads, in call order, into copy commands: consecutive uploads of one
// texture share a command, except that a region overlapping one already in the
// command starts a new command, so that the later pixels land last.
void planCopies(const std::vector<Upload>& uploads, std::vector<CopyBatch>& batches);

}  // namespace vk

}  // namespace render
