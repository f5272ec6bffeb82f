// The support report's sections, the folder walk, and the Vulkan probe over a
// fake loader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "diag_support.h"
#include "droid/lang/exceptions.h"
#include "game/diag/Diagnostics.h"
#include "game/diag/GraphicsProbes.h"

namespace orvek {
namespace {

using diag_test::TempDir;

// Stands for a ping that was never measured; the network section is expected to turn it into null,
// since JSON has no such number.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(ReportSectionsTest, DeviceTextsAreLabelled) {
  EXPECT_EQ(Diagnostics::device("", "XPS 13/9310 \u00fc", "6.1.0", 34, "x86_64").toString(),
            R"({"manufacturer":"unknown","model":"XPS 13_9310 _","android":"6.1.0","sdk":34,)"
            R"("abi":"x86_64"})");
  // Length limits: 40 letters come back as 32, and the long system version loses its tail together
  // with the blanks before it.
  EXPECT_EQ(
      Diagnostics::device(std::string(40, 'm'), "m", "6.1.0-13-amd64  #1", 34, "x86_64").toString(),
      R"({"manufacturer":")" + std::string(32, 'm') +
          R"(","model":"m","android":"6.1.0-13-amd64","sdk":34,"abi":"x86_64"})");
}

// The adapter text is cut at the middle dot and its comma turned into an underscore, while
// brackets and points stay. The GL version travels packed, major in the high 16 bits and minor in
// the low ones, so 4 << 16 | 5 reads "4.5"; 59.94 Hz is rounded to one decimal, 59.9.
TEST(ReportSectionsTest, RendererSection) {
  EXPECT_EQ(Diagnostics::render("OpenGL",
                                "llvmpipe (LLVM 15.0.6, 256 bits) \u00b7 4.5 (Core Profile) Mesa",
                                -1, 4 << 16 | 5, 1280, 720, 2, 60, 59.94f)
                .toString(),
            R"j({"api":"gles","gpu":"llvmpipe (LLVM 15.0.6_ 256 bits)","vulkan":"none",)j"
            R"("gles":"4.5","width":1280,"height":720,"camera":2,"targetFps":60,)"
            R"("refreshHz":59.9})");
  const struct {
    const char* renderer;
    const char* api;
  } names[] = {{"Vulkan", "vulkan"}, {"OpenGL", "gles"}, {"OpenGL ES", "gles"}, {"", "none"}};
  // 4206592 is 1 << 22 | 3 << 12, the Vulkan packing of 1.3.0. Both versions are reported
  // whichever renderer is active, and a GL version of 0 reads "0.0", not "none". 143.96 rounds up
  // to 144.0.
  for (const auto& n : names) {
    const droid::JSONObject section =
        Diagnostics::render(n.renderer, "", 4206592, 0, 0, 0, 1, 30, 143.96f);
    EXPECT_EQ(section.getString("api"), n.api) << n.renderer;
    EXPECT_EQ(section.getString("vulkan"), "1.3") << n.renderer;
    EXPECT_EQ(section.getString("gles"), "0.0") << n.renderer;
    EXPECT_EQ(section.getDouble("refreshHz"), 144.0) << n.renderer;
  }
  // Names must match exactly: lower case or a trailing blank is refused, and the message repeats
  // the name unchanged.
  for (const char* other : {"Direct3D", "vulkan", "OpenGL "}) {
    try {
      Diagnostics::render(other, "", 0, 0, 0, 0, 1, 60, 60);
      ADD_FAILURE() << other << ": no exception";
    } catch (const droid::IllegalArgumentException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Renderer ") + other);
    }
  }
}

// An adapter text ends at its first middle dot, so later ones do not matter. If nothing but blanks
// is left before it, the result is "unknown"; 70 letters are cut to 64.
TEST(ReportSectionsTest, AdapterAndVersionTexts) {
  const struct {
    std::string adapter, gpu;
  } adapters[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits) \u00b7 4.5 Mesa", "llvmpipe (LLVM 15.0.6_ 256 bits)"},
      {"NVIDIA GeForce RTX 3060", "NVIDIA GeForce RTX 3060"},
      {"Radeon\u2122 M\u00fcller/GPU \u00b7 a \u00b7 b", "Radeon_ M_ller_GPU"},
      {"   ", "unknown"},
      {" \u00b7 driver", "unknown"},
      {std::string(70, 'g'), std::string(64, 'g')},
  };
  for (const auto& a : adapters) {
    EXPECT_EQ(Diagnostics::gpu(a.adapter), a.gpu) << a.adapter;
  }
  EXPECT_EQ(Diagnostics::gles(0), "0.0");
  EXPECT_EQ(Diagnostics::gles(4 << 16 | 6), "4.6");
  EXPECT_EQ(Diagnostics::vulkan(-1), "none");
  // The patch number, 275 here, is dropped from the text. With variant 0 the packed value stays
  // positive as an int, which leaves -1 free to mean no Vulkan.
  EXPECT_EQ(Diagnostics::vulkan(static_cast<int>(VK_MAKE_API_VERSION(0, 1, 3, 275))), "1.3");
  EXPECT_EQ(Diagnostics::vulkan(static_cast<int>(VK_MAKE_API_VERSION(0, 1, 0, 0))), "1.0");

  // The text must begin with major.minor, so the "OpenGL ES" prefix, a lone "4" and a minus sign
  // all give 0. So does 70000, which is too large for the high half of the packed int.
  const struct {
    const char* text;
    int version;
  } gl[] = {{"4.6.0 NVIDIA 535.104.05", 4 << 16 | 6},
            {"4.5 (Core Profile) Mesa 22.3.6", 4 << 16 | 5},
            {"OpenGL ES 3.2 Mesa", 0},
            {"4", 0},
            {"", 0},
            {nullptr, 0},
            {"70000.1", 0},
            {"-1.0", 0}};
  for (const auto& g : gl) {
    EXPECT_EQ(detail::glVersion(g.text), g.version) << (g.text ? g.text : "null");
  }
}

// Online wins over both other flags, even with nothing present; connecting counts when something
// is present, otherwise the state is offline. NaN and infinity become a null ping and -1 a null
// age, while a real 0 stays 0. 42.25 gives 42.3, so a half rounds up.
TEST(ReportSectionsTest, NetworkState) {
  const struct {
    bool present, connecting, online;
    double ping;
    long long since;
    const char* text;
  } cases[] = {
      {true, true, false, NaN, -1, R"({"state":"connecting","pingMs":null,"sinceMessageMs":null})"},
      {true, false, true, 42.25, 1500, R"({"state":"devizu","pingMs":42.3,"sinceMessageMs":1500})"},
      {false, true, true, 0, 0, R"({"state":"devizu","pingMs":0,"sinceMessageMs":0})"},
      {false, true, false, NaN, -1, R"({"state":"offline","pingMs":null,"sinceMessageMs":null})"},
      {true, false, false, std::numeric_limits<double>::infinity(), 7,
       R"({"state":"offline","pingMs":null,"sinceMessageMs":7})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Diagnostics::network(c.present, c.connecting, c.online, c.ping, c.since).toString(),
              c.text);
  }
}

// The two process figures go in as kibibytes and come out as bytes (3 becomes 3072, 2 becomes
// 2048); the others pass unchanged. 16000000000 does not fit in 32 bits.
TEST(ReportSectionsTest, MemoryInBytes) {
  EXPECT_EQ(Diagnostics::memory(16000000000LL, 8000000000LL, 500000000, true, 3, 2, 100, 200, 300)
                .toString(),
            R"({"deviceTotal":16000000000,"deviceAvailable":8000000000,)"
            R"("deviceThreshold":500000000,"lowMemory":true,"processPss":3072,)"
            R"("processGraphics":2048,"javaHeap":100,"javaHeapMax":200,"nativeHeap":300})");
}

TEST(ReportSectionsTest, FolderSizesLeaveLinksOut) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string data = dir.mkdirs("data");
  diag_test::writeText(data + "/a", std::string(10, 'a'));
  dir.mkdirs("data/sub/deeper");
  diag_test::writeText(data + "/sub/deeper/b", std::string(20, 'b'));
  // A named pipe has no size to read: it counts as a file of no bytes.
  ASSERT_EQ(mkfifo((data + "/pipe").c_str(), 0600), 0);
  const std::string big = dir.mkdirs("big");
  for (int i = 0; i < 3; ++i)
    diag_test::writeText(big + "/" + std::to_string(i), std::string(1000, 'x'));
  // One link to a folder and one to a file, as a walk could follow either. Following the first
  // would add 3000 bytes and 3 files to the expected 30 bytes and 3 files (10 + 20 + the empty
  // pipe).
  fs::create_directory_symlink(big, data + "/big");
  fs::create_symlink(big + "/0", data + "/zero");

  EXPECT_EQ(Diagnostics::size(droid::File(data)), (std::vector<long long>{30, 3}));
  // A missing folder counts as empty and raises no error.
  EXPECT_EQ(Diagnostics::size(droid::File(dir.file("missing"))), (std::vector<long long>{0, 0}));
  EXPECT_EQ(Diagnostics::storage(droid::File(data), droid::File(big), droid::File(dir.file("none")),
                                 droid::File(data + "/sub"))
                .toString(),
            R"({"data":30,"game":3000,"gameFiles":3,"cache":0,"codeCache":20})");
}

// A Vulkan loader with the devices of a test.
struct FakeVulkan {
  // The order of these fields matters: the probe test fills them by position.
  std::vector<uint32_t> devices;  // apiVersion of each
  bool instanceFails = false;
  bool enumerates = true;
  VkResult listed = VK_SUCCESS;  // what fetching the handles returns
  int created = 0, destroyed = 0;
  bool plainInfo = true;  // every instance asked for had nothing but its type
};
// The loader's functions are plain C pointers with no room for a context, so they reach the
// current case through this global. It must be set before a probe runs, because they use it
// unchecked.
FakeVulkan* fake = nullptr;
// Its address serves as the instance handle; it is compared, never read through.
int instanceTag = 0;
VkInstance fakeInstance() { return reinterpret_cast<VkInstance>(&instanceTag); }

VKAPI_ATTR VkResult VKAPI_CALL createInstance(const VkInstanceCreateInfo* info,
                                              const VkAllocationCallbacks* allocator,
                                              VkInstance* instance) {
  VkInstanceCreateInfo plain{};
  plain.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  // Checked before the failure below, so a refused instance is examined too. Comparing the whole
  // struct also catches layers, extensions or a chained structure.
  if (std::memcmp(info, &plain, sizeof plain) != 0 || allocator) fake->plainInfo = false;
  if (fake->instanceFails) return VK_ERROR_INITIALIZATION_FAILED;
  ++fake->created;
  *instance = fakeInstance();
  return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL enumerateDevices(VkInstance, uint32_t* count,
                                                VkPhysicalDevice* devices) {
  // Vulkan's two-step listing: a null array asks for the count, and a second call fills at most
  // the number the caller has room for.
  if (!devices) {
    *count = static_cast<uint32_t>(fake->devices.size());
    return VK_SUCCESS;
  }
  *count = std::min<uint32_t>(*count, static_cast<uint32_t>(fake->devices.size()));
  for (uint32_t i = 0; i < *count; ++i) {
    // Handles are the index plus one, because zero is the null handle; deviceProperties takes the
    // one off again.
    devices[i] = reinterpret_cast<VkPhysicalDevice>(static_cast<uintptr_t>(i + 1));
  }
  // The handles are already written when an error is returned, so a probe that ignored the result
  // would report a version in the "a failed list" case.
  return fake->listed;
}

VKAPI_ATTR void VKAPI_CALL deviceProperties(VkPhysicalDevice device,
                                            VkPhysicalDeviceProperties* properties) {
  properties->apiVersion = fake->devices[reinterpret_cast<uintptr_t>(device) - 1];
}

VKAPI_ATTR void VKAPI_CALL destroyInstance(VkInstance, const VkAllocationCallbacks*) {
  ++fake->destroyed;
}

// Follows the lookup rules of vkGetInstanceProcAddr: creation is found with a null instance, the
// rest with the instance that creation handed out.
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL entry(VkInstance instance, const char* name) {
  const std::string n = name;
  if (!instance && n == "vkCreateInstance")
    return reinterpret_cast<PFN_vkVoidFunction>(createInstance);
  if (instance != fakeInstance()) return nullptr;
  // With enumerates off the lookup itself gives null, yet vkDestroyInstance is still found, so the
  // probe can and must release the instance.
  if (n == "vkEnumeratePhysicalDevices" && fake->enumerates) {
    return reinterpret_cast<PFN_vkVoidFunction>(enumerateDevices);
  }
  if (n == "vkGetPhysicalDeviceProperties") {
    return reinterpret_cast<PFN_vkVoidFunction>(deviceProperties);
  }
  if (n == "vkDestroyInstance") return reinterpret_cast<PFN_vkVoidFunction>(destroyInstance);
  return nullptr;
}

TEST(ReportSectionsTest, VulkanProbeKeepsTheHighestDeviceVersion) {
  const uint32_t v12 = VK_MAKE_API_VERSION(0, 1, 2, 198);
  const uint32_t v13 = VK_MAKE_API_VERSION(0, 1, 3, 230);
  const uint32_t v11 = VK_MAKE_API_VERSION(0, 1, 1, 0);
  struct Case {
    const char* name;
    FakeVulkan loader;
    const char* version;
    int destroyed;
  };
  // The two orders of 1.2 and 1.3 show that the highest version wins, not the first or last.
  // VK_INCOMPLETE is a success code, so its devices count; out of host memory is an error, so its
  // 1.3 is discarded.
  Case cases[] = {
      {"1.2 and 1.3", {{v12, v13}}, "1.3", 1},
      {"1.3 and 1.2", {{v13, v12}}, "1.3", 1},
      {"no device", {{}}, "none", 1},
      {"no instance", {{v13}, true}, "none", 0},
      {"no device list", {{v13}, false, false}, "none", 1},
      {"an incomplete list", {{v11}, false, true, VK_INCOMPLETE}, "1.1", 1},
      {"a failed list", {{v13}, false, true, VK_ERROR_OUT_OF_HOST_MEMORY}, "none", 1},
  };
  // Taken by reference, because the callbacks write their counts into the case itself.
  for (Case& c : cases) {
    fake = &c.loader;
    EXPECT_EQ(Diagnostics::vulkan(detail::probeVulkan(entry)), c.version) << c.name;
    // A created instance is destroyed exactly once even when the probe finds nothing; where
    // creation failed there is nothing to destroy.
    EXPECT_EQ(c.loader.destroyed, c.destroyed) << c.name;
    EXPECT_TRUE(c.loader.plainInfo) << c.name;
    fake = nullptr;
  }
  // No loader at all.
  EXPECT_EQ(detail::probeVulkan(nullptr), -1);
}

}  // namespace
}  // namespace orvek
