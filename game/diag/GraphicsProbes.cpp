// The Vulkan and OpenGL versions of the machine, each probed once.
#include "game/diag/GraphicsProbes.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <vector>

#include "game/diag/Diagnostics.h"
#include "render/opengl.h"
#include "render/vulkan.h"

namespace orvek {

namespace {

// The process's Vulkan loader, which stays loaded (the presenter shares it);
// null when there is none.
PFN_vkGetInstanceProcAddr loaderEntry() {
  try {
    return ::render::loader().getInstanceProcAddr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The context attributes the probe sets, which SDL reports back as asked.
constexpr SDL_GLattr CONTEXT_ATTRIBUTES[] = {SDL_GL_CONTEXT_MAJOR_VERSION,
                                             SDL_GL_CONTEXT_MINOR_VERSION,
                                             SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_FLAGS};

// The version read through a context made current in the window.
int contextVersion(SDL_Window* window) {
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return 0;
  int version = 0;
  if (SDL_GL_MakeCurrent(window, context) == 0) {
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    if (auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
      version = detail::glVersion(reinterpret_cast<const char*>(getString(GL_VERSION)));
    }
  }
  SDL_GL_DeleteContext(context);
  return version;
}

}  // namespace

int detail::probeVulkan(PFN_vkGetInstanceProcAddr entry) {
  if (!entry) return -1;
  auto create = reinterpret_cast<PFN_vkCreateInstance>(entry(VK_NULL_HANDLE, "vkCreateInstance"));
  if (!create) return -1;
  VkInstanceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  VkInstance instance = VK_NULL_HANDLE;
  if (create(&info, nullptr, &instance) != VK_SUCCESS || !instance) return -1;
  auto enumerate = reinterpret_cast<PFN_vkEnumeratePhysicalDevices>(
      entry(instance, "vkEnumeratePhysicalDevices"));
  auto properties = reinterpret_cast<PFN_vkGetPhysicalDeviceProperties>(
      entry(instance, "vkGetPhysicalDeviceProperties"));
  auto destroy = reinterpret_cast<PFN_vkDestroyInstance>(entry(instance, "vkDestroyInstance"));
  int best = -1;
  uint32_t count = 0;
  if (enumerate && properties && enumerate(instance, &count, nullptr) == VK_SUCCESS && count > 0) {
    std::vector<VkPhysicalDevice> devices(count);
    // VK_INCOMPLETE (a device went away meanwhile) still lists the others.
    if (enumerate(instance, &count, devices.data()) >= 0) {
      count = std::min<uint32_t>(count, static_cast<uint32_t>(devices.size()));
      for (uint32_t i = 0; i < count; ++i) {
        // Room to spare for a driver that writes a larger structure.
        union {
          VkPhysicalDeviceProperties fields;
          unsigned char bytes[4096];
        } block;
        std::memset(&block, 0, sizeof block);
        properties(devices[i], &block.fields);
        int32_t version = 0;
        std::memcpy(&version, block.bytes, sizeof version);
        best = std::max(best, static_cast<int>(version));
      }
    }
  }
  if (destroy) destroy(instance, nullptr);
  return best;
}

int detail::probeOpenGL() {
  const bool ownVideo = SDL_WasInit(SDL_INIT_VIDEO) == 0;
  if (ownVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
  SDL_Window* const currentWindow = SDL_GL_GetCurrentWindow();
  const SDL_GLContext currentContext = SDL_GL_GetCurrentContext();
  int attributes[std::size(CONTEXT_ATTRIBUTES)] = {};
  for (size_t i = 0; i < std::size(CONTEXT_ATTRIBUTES); ++i) {
    SDL_GL_GetAttribute(CONTEXT_ATTRIBUTES[i], &attributes[i]);
  }
  ::render::prepareOpenGLContext();
  int version = 0;
  if (SDL_Window* window =
          SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
    version = contextVersion(window);
    // The presenter's context (or none) is current again before the probe's
    // window goes, so that its next frame draws where it did.
    SDL_GL_MakeCurrent(currentWindow, currentContext);
    SDL_DestroyWindow(window);
  }
  for (size_t i = 0; i < std::size(CONTEXT_ATTRIBUTES); ++i) {
    SDL_GL_SetAttribute(CONTEXT_ATTRIBUTES[i], attributes[i]);
  }
  if (ownVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return version;
}

int detail::glVersion(const char* text) {
  int major = 0;
  int minor = 0;
  if (!text || std::sscanf(text, "%d.%d", &major, &minor) != 2) return 0;
  if (major < 0 || major > 0x7FFF || minor < 0 || minor > 0xFFFF) return 0;
  return major << 16 | minor;
}

int Diagnostics::deviceVulkanVersion() {
  static const int version = detail::probeVulkan(loaderEntry());
  return version;
}

int Diagnostics::deviceGlVersion() {
  static const int version = detail::probeOpenGL();
  return version;
}

}  // namespace orvek
