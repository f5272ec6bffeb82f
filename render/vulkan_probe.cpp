// Whether the Vulkan presenter can start for a window, asked before choosing it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include "render/vulkan.h"

namespace render {

namespace detail {
// The instance of the presenter and of the probe: Vulkan 1.1 with the surface
// extensions that SDL names for the window. Returns the result of
// vkCreateInstance; `instance` stays null on failure, and for a window that is
// missing or was not made for Vulkan, which SDL cannot answer for.
VkResult createInstance(SDL_Window* window, VkInstance& instance);
// Whether a device of Vulkan 1.1 or later has a graphics queue family that
// presents to the surface; sets the first such device and family.
bool chooseDevice(const Api& api, VkInstance instance, VkSurfaceKHR surface,
                  VkPhysicalDevice& device, std::uint32_t& family);
}  // namespace detail

VkResult detail::createInstance(SDL_Window* window, VkInstance& instance) {
  instance = VK_NULL_HANDLE;
  // SDL asks its video driver for the extensions; a driver without Vulkan
  // (offscreen, dummy) has no such call, and SDL calls it all the same when
  // it is handed no window.
  if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_VULKAN))
    return VK_ERROR_INITIALIZATION_FAILED;
  unsigned count = 0;
  if (!SDL_Vulkan_GetInstanceExtensions(window, &count, nullptr))
    return VK_ERROR_EXTENSION_NOT_PRESENT;
  std::vector<const char*> extensions(count);
  if (!SDL_Vulkan_GetInstanceExtensions(window, &count, extensions.data()))
    return VK_ERROR_EXTENSION_NOT_PRESENT;
  extensions.resize(count);
  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.pApplicationName = "Orvek Devizu";
  app.applicationVersion = 1;
  app.pEngineName = nullptr;
  app.engineVersion = 0;
  app.apiVersion = VK_API_VERSION_1_1;
  VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  info.pApplicationInfo = &app;
  info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();
  VkResult result = loader().createInstance(&info, nullptr, &instance);
  if (result != VK_SUCCESS) instance = VK_NULL_HANDLE;
  return result;
}

bool detail::chooseDevice(const Api& api, VkInstance instance, VkSurfaceKHR surface,
                          VkPhysicalDevice& device, std::uint32_t& family) {
  std::uint32_t count = 0;
  check(api.vkEnumeratePhysicalDevices(instance, &count, nullptr), "GPU");
  std::vector<VkPhysicalDevice> devices(count);
  check(api.vkEnumeratePhysicalDevices(instance, &count, devices.data()), "GPU");
  devices.resize(count);
  for (VkPhysicalDevice candidate : devices) {
    VkPhysicalDeviceProperties props;
    api.vkGetPhysicalDeviceProperties(candidate, &props);
    if (props.apiVersion <= 0x400fffu) continue;
    std::uint32_t families = 0;
    api.vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, nullptr);
    std::vector<VkQueueFamilyProperties> list(families);
    api.vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, list.data());
    for (std::uint32_t i = 0; i < families; ++i) {
      VkBool32 presents = VK_FALSE;
      check(api.vkGetPhysicalDeviceSurfaceSupportKHR(candidate, i, surface, &presents),
            "fila de apresentação");
      if (presents && (list[i].queueFlags & VK_QUEUE_GRAPHICS_BIT)) {
        device = candidate;
        family = i;
        return true;
      }
    }
  }
  return false;
}

namespace {
bool presentable(SDL_Window* window);
}  // namespace

bool vulkanPresentable(SDL_Window* window) {
  if (window) return presentable(window);
  // SDL refuses a Vulkan window when the loader or the surface extensions are missing.
  SDL_Window* own =
      SDL_CreateWindow("Orvek Devizu", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                       SDL_WINDOW_VULKAN | SDL_WINDOW_HIDDEN);
  if (!own) return false;
  const bool answer = presentable(own);
  SDL_DestroyWindow(own);
  return answer;
}

namespace {

bool presentable(SDL_Window* window) {
  const Loader* loaded = nullptr;
  try {
    loaded = &loader();
  } catch (const std::exception&) {
    return false;
  }
  VkInstance instance = VK_NULL_HANDLE;
  if (detail::createInstance(window, instance) != VK_SUCCESS || !instance) return false;
  Api api;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  bool answer = false;
  try {
    api.loadInstance(instance);
    if (SDL_Vulkan_CreateSurface(window, instance, &surface)) {
      VkPhysicalDevice device = VK_NULL_HANDLE;
      std::uint32_t family = 0;
      answer = detail::chooseDevice(api, instance, surface, device, family);
    }
  } catch (const std::exception&) {
    answer = false;
  }
  if (surface && api.vkDestroySurfaceKHR) api.vkDestroySurfaceKHR(instance, surface, nullptr);
  auto destroy = reinterpret_cast<PFN_vkDestroyInstance>(
      loaded->getInstanceProcAddr(instance, "vkDestroyInstance"));
  if (destroy) destroy(instance, nullptr);
  return answer;
}

}  // namespace

}  // namespace render
