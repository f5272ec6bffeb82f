#pragma once
// The uncached graphics probes behind Diagnostics::deviceVulkanVersion and
// deviceGlVersion, apart for their tests.

#ifndef VK_NO_PROTOTYPES
#define VK_NO_PROTOTYPES
#endif
#include <vulkan/vulkan.h>

namespace orvek::detail {

// The highest apiVersion of the physical devices of an instance made through
// `entry` (vkGetInstanceProcAddr of a loader); -1 when there is no entry,
// instance or device.
int probeVulkan(PFN_vkGetInstanceProcAddr entry);

// The OpenGL version, major << 16 | minor, of a context made like the
// presenter's in a hidden 1 x 1 window; 0 when SDL has no display or no
// context can be made. The current window and context and SDL's context
// attributes are what they were before. SDL's video thread only.
int probeOpenGL();

// major << 16 | minor of a GL_VERSION text that starts "<major>.<minor>"; 0
// for any other text (also null) and for numbers beyond 16 bits.
int glVersion(const char* text);

}  // namespace orvek::detail
