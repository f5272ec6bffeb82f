// The Vulkan presenter: start-up, swap chain, frames and textures.
#include "render/vulkan.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace render {

namespace shaders {
#include "render/shaders/quad_frag.h"
#include "render/shaders/quad_vert.h"
}  // namespace shaders

namespace detail {
VkResult createInstance(SDL_Window* window, VkInstance& instance);
// On success device and family hold the choice that the rest of start-up uses; initialize() treats
// false as fatal.
bool chooseDevice(const Api& api, VkInstance instance, VkSurfaceKHR surface,
                  VkPhysicalDevice& device, std::uint32_t& family);
}  // namespace detail

namespace {

// Size of the one descriptor pool. Each live texture holds one set, so the limit tested in
// texture() must not exceed this number.
constexpr std::uint32_t kDescriptorSets = 1024;
// Bytes for a full vertex budget. Each frame gets one buffer of this size, filled by convert()
// with world vertices first and overlay vertices after them.
constexpr VkDeviceSize kVertexBytes = VkDeviceSize(orvek::kVertexBudget) * sizeof(orvek::Vertex);
constexpr const char* kTextureLimit = "Limite de textura excedido.";

// Owns the Vulkan objects from instance to pipeline. Callers create textures, stage changes with
// update(), then call draw(), which copies the staged pixels and draws the quads in one
// submission. Two frames alternate, so the CPU can prepare one while the GPU works on the other.
// The serials submitted_ and completed_ tell when a released texture may be destroyed. The vk
// names called in the methods are function pointers inherited from Api, usable only after
// loadInstance() or loadDevice() has filled them.
class Renderer final : public Extended, private Api {
 public:
  // Stores the window only. The Vulkan work is left to initialize(), so an exception there still
  // finds a complete object whose destructor can release what was made.
  explicit Renderer(SDL_Window* window) : window_(window) {}
  ~Renderer() override { destroy(); }

  void initialize();

  unsigned texture(const std::uint8_t* pixels, int width, int height, int stride) override;
  void update(unsigned id, const std::uint8_t* pixels, int stride, int x, int y, int width,
              int height) override;
  void release(unsigned id) override;
  bool draw(const float* quads, int count, int width, int height, bool resized) override;
  // The present mode is fixed when a swap chain is created, so a change only marks a rebuild,
  // which the next draw() with a valid size and count carries out.
  void setVsync(bool on) override {
    if (on == vsync_) return;
    vsync_ = on;
    rebuildPending_ = true;
  }
  const char* api() const override { return "Vulkan"; }
  std::string deviceName() const override { return properties_.deviceName; }
  void setWorldClip(int count, int x, int y, int width, int height) override {
    clip_.set(count, x, y, width, height);
  }
  // Only sets a flag. The next draw() that reaches its recording stage copies the image, provided
  // the surface allows it; otherwise the request stays pending.
  void requestCapture() override { captureRequested_ = true; }
  bool takeCapture(std::vector<std::uint8_t>& pixels, int& width, int& height) override;

  long long rebuilds() const { return rebuilds_; }

 private:
  // A buffer with its own memory, mapped from creation until freeBuffer(). capacity is the size
  // asked for, not the possibly larger allocation behind it.
  struct Buffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* mapped = nullptr;
    VkDeviceSize capacity = 0;
  };
  // What one frame in flight needs for itself. Its pool, vertices and staging bytes may be read by
  // the GPU until fence signals, so finished() must run before the CPU writes to them again.
  struct Frame {
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkSemaphore imageAvailable = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    Buffer vertices;
    Buffer staging;
    // Bytes of staging already taken by uploads not yet submitted. It grows by whole four-byte
    // pixels, so each upload offset is a multiple of 4, as Vulkan requires for these copies.
    VkDeviceSize stagingUsed = 0;
    std::vector<vk::Upload> uploads;
    // Value of submitted_ right after this frame's last submission; 0 means that it has never been
    // submitted.
    std::uint64_t serial = 0;
  };
  // One texture. Its id is its index in slots_ plus one, so id 0 is never valid. A dead slot stays
  // in the table as a hole for texture() to reuse, which keeps the other ids unchanged.
  struct Slot {
    VkImage image = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;
    std::uint32_t width = 0, height = 0;
    bool live = false;
  };
  // A released texture that submitted frames may still sample. stamp is the last serial submitted
  // at release time; sweep() destroys the slot once completed_ has reached it.
  struct Retired {
    std::uint64_t stamp = 0;
    Slot slot;
  };

  void rebuild();
  void destroySwapchain();
  void destroy();
  void sweep();
  void finished(Frame& f);
  void destroySlot(Slot& s);
  Buffer makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage);
  void freeBuffer(Buffer& b);
  std::uint32_t memoryType(std::uint32_t bits, VkMemoryPropertyFlags flags) const;
  void recordUploads(Frame& f);
  void imageBarrier(VkCommandBuffer cb, VkImage image, VkImageLayout from, VkImageLayout to,
                    VkAccessFlags srcAccess, VkAccessFlags dstAccess, VkPipelineStageFlags srcStage,
                    VkPipelineStageFlags dstStage);
  int convert(const float* quads, int count, int worldCount, int width, int height, Frame& f);
  void drawRuns(VkCommandBuffer cb, const std::vector<orvek::Run>& runs);

  SDL_Window* window_;
  VkInstance instance_ = VK_NULL_HANDLE;
  VkSurfaceKHR surface_ = VK_NULL_HANDLE;
  VkPhysicalDevice physical_ = VK_NULL_HANDLE;
  VkDevice device_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  std::uint32_t family_ = 0;
  VkPhysicalDeviceProperties properties_{};
  VkPhysicalDeviceMemoryProperties memory_{};

  VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
  VkExtent2D extent_{0, 0};
  VkSurfaceTransformFlagBitsKHR transform_ = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
  // The size passed to draw() at the last rebuild, kept apart from extent_, since the surface may
  // dictate another size or have its sides exchanged.
  int recordedWidth_ = 0, recordedHeight_ = 0;
  VkSurfaceFormatKHR format_{VK_FORMAT_UNDEFINED, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};

  VkRenderPass renderPass_ = VK_NULL_HANDLE;
  VkDescriptorSetLayout setLayout_ = VK_NULL_HANDLE;
  VkDescriptorPool descriptorPool_ = VK_NULL_HANDLE;
  VkPipelineLayout pipelineLayout_ = VK_NULL_HANDLE;
  VkPipeline pipeline_ = VK_NULL_HANDLE;
  VkSampler sampler_ = VK_NULL_HANDLE;
  VkShaderModule vertexModule_ = VK_NULL_HANDLE, fragmentModule_ = VK_NULL_HANDLE;

  std::vector<VkImage> images_;
  std::vector<VkImageView> views_;
  std::vector<VkFramebuffer> framebuffers_;
  // One semaphore per swap chain image, not per frame. A frame's fence does not say when
  // presentation has finished with its semaphore, whereas getting the same image back shows that
  // its earlier presentation has moved on.
  std::vector<VkSemaphore> renderFinished_;

  Frame frames_[2];
  std::vector<Slot> slots_;
  std::vector<Retired> retired_;
  std::vector<orvek::Run> worldRuns_, overlayRuns_;
  orvek::BatchOrder order_;
  std::vector<vk::CopyBatch> batches_;

  int frameIndex_ = 0;
  // Serials on a single queue, with completed_ never above submitted_. With submitted_ at 7 and
  // completed_ at 5, frames 6 and 7 may still be running.
  std::uint64_t submitted_ = 0, completed_ = 0;
  std::uint32_t liveTextures_ = 0;
  bool vsync_ = true, rebuildPending_ = false, capturePossible_ = false;
  bool captureRequested_ = false;
  WorldClip clip_;
  long long rebuilds_ = 0;

  Buffer capture_;
  std::vector<std::uint8_t> captured_;
  int captureWidth_ = 0, captureHeight_ = 0;
};

// ---- start-up and destruction ----

void Renderer::initialize() {
  const Loader& load = loader();
  (void)load;
  // The order from here is fixed by Vulkan: instance, surface, a device able to present to that
  // surface, then the objects made from the device. A failure at any step throws and leaves
  // destroy() to release the earlier ones.
  if (detail::createInstance(window_, instance_) != VK_SUCCESS || !instance_)
    throw std::runtime_error("Falha ao iniciar Vulkan 1.1.");
  loadInstance(instance_);
  // SDL reports only success or failure, so a general Vulkan error stands in for the result. The
  // handle is cleared first, so that destroy() does not act on whatever the failed call left in
  // it.
  if (!SDL_Vulkan_CreateSurface(window_, instance_, &surface_)) {
    surface_ = VK_NULL_HANDLE;
    check(VK_ERROR_INITIALIZATION_FAILED, "superfície");
  }
  if (!detail::chooseDevice(*this, instance_, surface_, physical_, family_))
    throw std::runtime_error("Vulkan 1.1 com apresentação Win32 deixou de estar disponível.");
  vkGetPhysicalDeviceProperties(physical_, &properties_);
  vkGetPhysicalDeviceMemoryProperties(physical_, &memory_);

  const float priority = 1.0f;
  // A single queue of a single family does uploads, drawing and presentation. That is why
  // resources can use exclusive sharing and barriers need no transfer of queue ownership.
  VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  queueInfo.queueFamilyIndex = family_;
  queueInfo.queueCount = 1;
  queueInfo.pQueuePriorities = &priority;
  const char* extension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
  VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
  deviceInfo.queueCreateInfoCount = 1;
  deviceInfo.pQueueCreateInfos = &queueInfo;
  deviceInfo.enabledExtensionCount = 1;
  deviceInfo.ppEnabledExtensionNames = &extension;
  check(vkCreateDevice(physical_, &deviceInfo, nullptr, &device_), "dispositivo");
  loadDevice(device_);
  vkGetDeviceQueue(device_, family_, 0, &queue_);

  // Binding 0 is the quad's texture together with its sampler, visible to the fragment shader
  // alone. texture() writes this binding once, and drawRuns() binds the set for each run.
  VkDescriptorSetLayoutBinding binding{};
  binding.binding = 0;
  binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
  binding.descriptorCount = 1;
  binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
  VkDescriptorSetLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  layoutInfo.bindingCount = 1;
  layoutInfo.pBindings = &binding;
  check(vkCreateDescriptorSetLayout(device_, &layoutInfo, nullptr, &setLayout_), "descritor");

  VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kDescriptorSets};
  VkDescriptorPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
  // Without this flag sets could not be returned one at a time, which destroySlot() does for each
  // destroyed texture.
  poolInfo.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
  poolInfo.maxSets = kDescriptorSets;
  poolInfo.poolSizeCount = 1;
  poolInfo.pPoolSizes = &poolSize;
  check(vkCreateDescriptorPool(device_, &poolInfo, nullptr, &descriptorPool_), "descritores");

  VkPipelineLayoutCreateInfo pipelineLayoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  pipelineLayoutInfo.setLayoutCount = 1;
  pipelineLayoutInfo.pSetLayouts = &setLayout_;
  check(vkCreatePipelineLayout(device_, &pipelineLayoutInfo, nullptr, &pipelineLayout_), "layout");

  // Nearest filtering keeps texels unblended when quads are scaled, and clamping stops coordinates
  // beyond an edge from wrapping to the opposite side.
  VkSamplerCreateInfo samplerInfo{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
  samplerInfo.magFilter = VK_FILTER_NEAREST;
  samplerInfo.minFilter = VK_FILTER_NEAREST;
  samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
  samplerInfo.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  samplerInfo.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  samplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  samplerInfo.maxAnisotropy = 1.0f;
  samplerInfo.compareOp = VK_COMPARE_OP_ALWAYS;
  samplerInfo.minLod = 0;
  samplerInfo.maxLod = 0;
  check(vkCreateSampler(device_, &samplerInfo, nullptr, &sampler_), "sampler");

  for (Frame& f : frames_) {
    VkCommandPoolCreateInfo cpInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    cpInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    cpInfo.queueFamilyIndex = family_;
    check(vkCreateCommandPool(device_, &cpInfo, nullptr, &f.pool), "pool");
    VkCommandBufferAllocateInfo cbInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    cbInfo.commandPool = f.pool;
    cbInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    cbInfo.commandBufferCount = 1;
    check(vkAllocateCommandBuffers(device_, &cbInfo, &f.commands), "comandos");
    VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    // Created signalled because finished() waits on the fence before the frame has ever been
    // submitted; an unsignalled fence would block that first wait forever.
    fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    check(vkCreateFence(device_, &fenceInfo, nullptr, &f.fence), "fence");
    VkSemaphoreCreateInfo semInfo{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    check(vkCreateSemaphore(device_, &semInfo, nullptr, &f.imageAvailable), "semáforo");
    // Allocated once at the full vertex budget and never grown, so the limit passed to
    // batch_quads() in convert() is what keeps writes inside it.
    f.vertices = makeBuffer(kVertexBytes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
  }

  // The modules are kept for the life of the device, since each rebuild() makes a new pipeline
  // from them.
  VkShaderModuleCreateInfo moduleInfo{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  moduleInfo.codeSize = sizeof(shaders::vertexCode);
  moduleInfo.pCode = shaders::vertexCode;
  check(vkCreateShaderModule(device_, &moduleInfo, nullptr, &vertexModule_), "shader");
  moduleInfo.codeSize = sizeof(shaders::fragmentCode);
  moduleInfo.pCode = shaders::fragmentCode;
  check(vkCreateShaderModule(device_, &moduleInfo, nullptr, &fragmentModule_), "shader");

  // Last, because it needs the pipeline layout and the shader modules made above.
  rebuild();
}

// Releases what depends on the surface's size or format. Frames, textures and shader modules stay.
// The caller must have waited for the device first, and the members end up empty or null, so
// calling it again does nothing.
void Renderer::destroySwapchain() {
  for (VkFramebuffer fb : framebuffers_) vkDestroyFramebuffer(device_, fb, nullptr);
  framebuffers_.clear();
  for (VkImageView v : views_) vkDestroyImageView(device_, v, nullptr);
  views_.clear();
  // The images belong to the swap chain and go with it, so their handles are only forgotten here.
  images_.clear();
  for (VkSemaphore s : renderFinished_) vkDestroySemaphore(device_, s, nullptr);
  renderFinished_.clear();
  if (pipeline_) vkDestroyPipeline(device_, pipeline_, nullptr);
  pipeline_ = VK_NULL_HANDLE;
  if (renderPass_) vkDestroyRenderPass(device_, renderPass_, nullptr);
  renderPass_ = VK_NULL_HANDLE;
  if (swapchain_) vkDestroySwapchainKHR(device_, swapchain_, nullptr);
  swapchain_ = VK_NULL_HANDLE;
}

// Undoes initialize() however far it got, testing each handle before use. Clearing device_,
// surface_ and instance_ makes a second call harmless.
void Renderer::destroy() {
  // The device-level table is filled in full or not used: every object below
  // the device is made after it.
  if (device_ && vkCmdDraw) {
    vkDeviceWaitIdle(device_);
    destroySwapchain();
    // Textures must go before the descriptor pool, because destroySlot() returns their sets to it.
    for (Retired& r : retired_) destroySlot(r.slot);
    retired_.clear();
    for (Slot& s : slots_) destroySlot(s);
    slots_.clear();
    freeBuffer(capture_);
    for (Frame& f : frames_) {
      freeBuffer(f.vertices);
      freeBuffer(f.staging);
      if (f.imageAvailable) vkDestroySemaphore(device_, f.imageAvailable, nullptr);
      if (f.fence) vkDestroyFence(device_, f.fence, nullptr);
      // Destroying the pool also frees the command buffer allocated from it.
      if (f.pool) vkDestroyCommandPool(device_, f.pool, nullptr);
      f = Frame{};
    }
    if (vertexModule_) vkDestroyShaderModule(device_, vertexModule_, nullptr);
    if (fragmentModule_) vkDestroyShaderModule(device_, fragmentModule_, nullptr);
    if (sampler_) vkDestroySampler(device_, sampler_, nullptr);
    if (descriptorPool_) vkDestroyDescriptorPool(device_, descriptorPool_, nullptr);
    if (pipelineLayout_) vkDestroyPipelineLayout(device_, pipelineLayout_, nullptr);
    if (setLayout_) vkDestroyDescriptorSetLayout(device_, setLayout_, nullptr);
  }
  if (device_ && vkDestroyDevice) vkDestroyDevice(device_, nullptr);
  device_ = VK_NULL_HANDLE;
  if (surface_ && vkDestroySurfaceKHR) vkDestroySurfaceKHR(instance_, surface_, nullptr);
  surface_ = VK_NULL_HANDLE;
  if (instance_) {
    // If start-up failed after the instance was made but before its function table was loaded, the
    // pointer is null and is looked up directly, so the instance is still destroyed.
    auto destroyInstance = vkDestroyInstance;
    if (!destroyInstance) {
      destroyInstance = reinterpret_cast<PFN_vkDestroyInstance>(
          loader().getInstanceProcAddr(instance_, "vkDestroyInstance"));
    }
    if (destroyInstance) destroyInstance(instance_, nullptr);
    instance_ = VK_NULL_HANDLE;
  }
}

// Returns the first memory type that the resource accepts and that has all the requested flags.
// Bit i of bits stands for type i: with bits 0b1010 only types 1 and 3 are considered, and type 1
// wins if both have the flags. No match throws.
std::uint32_t Renderer::memoryType(std::uint32_t bits, VkMemoryPropertyFlags flags) const {
  for (std::uint32_t i = 0; i < memory_.memoryTypeCount; ++i) {
    if ((bits & (1u << i)) && (memory_.memoryTypes[i].propertyFlags & flags) == flags) return i;
  }
  throw std::runtime_error("Memória GPU incompatível.");
}

// Makes a buffer that the CPU can write through a lasting mapping. Host-coherent memory means that
// the writes in convert(), texture() and update() need no explicit flush. size must be above zero.
Renderer::Buffer Renderer::makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage) {
  Buffer b;
  VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  info.size = size;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  try {
    check(vkCreateBuffer(device_, &info, nullptr, &b.buffer), "buffer");
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(device_, b.buffer, &req);
    VkMemoryAllocateInfo alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    alloc.allocationSize = req.size;
    alloc.memoryTypeIndex =
        memoryType(req.memoryTypeBits,
                   VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    check(vkAllocateMemory(device_, &alloc, nullptr, &b.memory), "memória");
    check(vkBindBufferMemory(device_, b.buffer, b.memory, 0), "vincular buffer");
    check(vkMapMemory(device_, b.memory, 0, VK_WHOLE_SIZE, 0, &b.mapped), "mapear buffer");
  } catch (...) {
    // b holds only what was made before the failure, and freeBuffer() skips null handles, so a
    // partial buffer is released at whichever step threw.
    freeBuffer(b);
    throw;
  }
  b.capacity = size;
  return b;
}

// Accepts an empty or partly made buffer and leaves it empty, so freeing twice does nothing. The
// GPU must have finished with it.
void Renderer::freeBuffer(Buffer& b) {
  if (b.mapped) vkUnmapMemory(device_, b.memory);
  if (b.buffer) vkDestroyBuffer(device_, b.buffer, nullptr);
  if (b.memory) vkFreeMemory(device_, b.memory, nullptr);
  b = Buffer{};
}

// ---- swap chain ----

void Renderer::rebuild() {
  ++rebuilds_;
  check(vkDeviceWaitIdle(device_), "aguardar GPU");
  // The device is idle, so every submitted frame has finished and sweep() can destroy all the
  // retired textures.
  completed_ = submitted_;
  sweep();
  destroySwapchain();
  rebuildPending_ = false;

  VkSurfaceCapabilitiesKHR caps;
  check(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical_, surface_, &caps), "capacidades");
  int drawableWidth = 0, drawableHeight = 0;
  SDL_Vulkan_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
  VkExtent2D extent = vk::chooseExtent(caps, drawableWidth, drawableHeight);
  // A surface without area, such as that of a minimised window, cannot have a swap chain.
  // swapchain_ stays null, which makes draw() try again on each call until there is an area.
  if (extent.width == 0 || extent.height == 0) {
    extent_ = VkExtent2D{0, 0};
    return;
  }

  std::uint32_t n = 0;
  check(vkGetPhysicalDeviceSurfaceFormatsKHR(physical_, surface_, &n, nullptr), "formatos");
  std::vector<VkSurfaceFormatKHR> formats(n);
  check(vkGetPhysicalDeviceSurfaceFormatsKHR(physical_, surface_, &n, formats.data()), "formatos");
  // The second call may return fewer entries than the first announced, so the list is cut to the
  // count actually written.
  formats.resize(n);
  format_ = vk::chooseFormat(formats);

  transform_ = caps.currentTransform;
  // Under a quarter turn the image is rendered already rotated, so its sides are exchanged: 1920
  // by 1080 becomes 1080 by 1920. convert() turns the vertices by the same transform_, and
  // preTransform below declares it; all three must agree.
  if (vk::quarterTurn(transform_)) std::swap(extent.width, extent.height);
  extent_ = extent;

  check(vkGetPhysicalDeviceSurfacePresentModesKHR(physical_, surface_, &n, nullptr),
        "modos de apresentação");
  std::vector<VkPresentModeKHR> modes(n);
  check(vkGetPhysicalDeviceSurfacePresentModesKHR(physical_, surface_, &n, modes.data()),
        "modos de apresentação");
  modes.resize(n);
  const VkPresentModeKHR mode = vk::choosePresentMode(vsync_, modes);

  // Copying out of a swap chain image needs a usage that a surface may lack. draw() checks this
  // flag before recording a capture.
  capturePossible_ = (caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0;

  // No old swap chain is handed over, because destroySwapchain() has already destroyed it.
  VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
  info.surface = surface_;
  info.minImageCount = vk::chooseImageCount(caps);
  info.imageFormat = format_.format;
  info.imageColorSpace = format_.colorSpace;
  info.imageExtent = extent_;
  info.imageArrayLayers = 1;
  info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  if (capturePossible_) info.imageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = caps.currentTransform;
  // Opaque makes the window system ignore the image's alpha. Where that is not offered, the choice
  // is left to the surface's own settings.
  info.compositeAlpha = (caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR)
                            ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR
                            : VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
  info.presentMode = mode;
  info.clipped = VK_TRUE;
  check(vkCreateSwapchainKHR(device_, &info, nullptr, &swapchain_), "swapchain");

  VkAttachmentDescription attachment{};
  attachment.format = format_.format;
  attachment.samples = VK_SAMPLE_COUNT_1_BIT;
  attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
  attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  // An undefined starting layout lets the old contents be discarded, which costs nothing here
  // because the pass clears the whole image. The pass ends in the presentation layout, and the
  // capture barrier in draw() starts from there.
  attachment.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  attachment.finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
  VkAttachmentReference ref{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
  VkSubpassDescription subpass{};
  subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  subpass.colorAttachmentCount = 1;
  subpass.pColorAttachments = &ref;
  // The stage matches the one at which the submission waits for the acquired image. This holds
  // back the pass's first layout change until the image is really available, not just until the
  // command buffer starts.
  VkSubpassDependency dependency{};
  dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
  dependency.dstSubpass = 0;
  dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  dependency.srcAccessMask = 0;
  dependency.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
  VkRenderPassCreateInfo rpInfo{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
  rpInfo.attachmentCount = 1;
  rpInfo.pAttachments = &attachment;
  rpInfo.subpassCount = 1;
  rpInfo.pSubpasses = &subpass;
  rpInfo.dependencyCount = 1;
  rpInfo.pDependencies = &dependency;
  check(vkCreateRenderPass(device_, &rpInfo, nullptr, &renderPass_), "render pass");

  // The count requested was a minimum and the driver may create more, so it is asked for again.
  // images_, framebuffers_ and renderFinished_ share the index that acquisition returns.
  check(vkGetSwapchainImagesKHR(device_, swapchain_, &n, nullptr), "imagens");
  images_.resize(n);
  check(vkGetSwapchainImagesKHR(device_, swapchain_, &n, images_.data()), "imagens");
  images_.resize(n);
  for (VkImage image : images_) {
    VkImageViewCreateInfo viewInfo{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    viewInfo.image = image;
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = format_.format;
    viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkImageView view = VK_NULL_HANDLE;
    check(vkCreateImageView(device_, &viewInfo, nullptr, &view), "view");
    // Stored at once, so that if a later step throws, destroySwapchain() still finds the view.
    views_.push_back(view);
    VkFramebufferCreateInfo fbInfo{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    fbInfo.renderPass = renderPass_;
    fbInfo.attachmentCount = 1;
    fbInfo.pAttachments = &view;
    fbInfo.width = extent_.width;
    fbInfo.height = extent_.height;
    fbInfo.layers = 1;
    VkFramebuffer fb = VK_NULL_HANDLE;
    check(vkCreateFramebuffer(device_, &fbInfo, nullptr, &fb), "framebuffer");
    framebuffers_.push_back(fb);
    VkSemaphoreCreateInfo semInfo{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    VkSemaphore sem = VK_NULL_HANDLE;
    check(vkCreateSemaphore(device_, &semInfo, nullptr, &sem), "apresentação");
    renderFinished_.push_back(sem);
  }

  VkPipelineShaderStageCreateInfo stages[2]{};
  stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = vertexModule_;
  stages[0].pName = "main";
  stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = fragmentModule_;
  stages[1].pName = "main";
  VkVertexInputBindingDescription vertexBinding{0, sizeof(orvek::Vertex),
                                                VK_VERTEX_INPUT_RATE_VERTEX};
  // Eight packed floats make up a vertex: two at byte 0, two at 8, one at 16 and three at 20,
  // ending at 32. Locations and offsets must stay in step with orvek::Vertex and the vertex
  // shader's inputs.
  VkVertexInputAttributeDescription attributes[4] = {
      {0, 0, VK_FORMAT_R32G32_SFLOAT, 0},
      {1, 0, VK_FORMAT_R32G32_SFLOAT, 8},
      {2, 0, VK_FORMAT_R32_SFLOAT, 16},
      {3, 0, VK_FORMAT_R32G32B32_SFLOAT, 20},
  };
  VkPipelineVertexInputStateCreateInfo vertexInput{
      VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
  vertexInput.vertexBindingDescriptionCount = 1;
  vertexInput.pVertexBindingDescriptions = &vertexBinding;
  vertexInput.vertexAttributeDescriptionCount = 4;
  vertexInput.pVertexAttributeDescriptions = attributes;
  VkPipelineInputAssemblyStateCreateInfo assembly{
      VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
  assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  // Only the counts are given; the rectangles are dynamic state, so draw() must set viewport and
  // scissor in each command buffer before drawing.
  VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;
  VkPipelineRasterizationStateCreateInfo raster{
      VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
  raster.polygonMode = VK_POLYGON_MODE_FILL;
  // Both windings are drawn, so a quad is not lost when its vertices are mirrored or rotated.
  raster.cullMode = VK_CULL_MODE_NONE;
  raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
  raster.lineWidth = 1.0f;
  VkPipelineMultisampleStateCreateInfo multisample{
      VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
  multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
  // Blending for colours already multiplied by their alpha. A source of 0.5 with alpha 0.5 over a
  // destination of 1.0 gives 0.5 + 1.0 * 0.5 = 1.0; a source not premultiplied would come out too
  // bright.
  VkPipelineColorBlendAttachmentState blend{};
  blend.blendEnable = VK_TRUE;
  blend.srcColorBlendFactor = VK_BLEND_FACTOR_ONE;
  blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
  blend.colorBlendOp = VK_BLEND_OP_ADD;
  blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
  blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
  blend.alphaBlendOp = VK_BLEND_OP_ADD;
  blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                         VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
  VkPipelineColorBlendStateCreateInfo blendState{
      VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
  blendState.attachmentCount = 1;
  blendState.pAttachments = &blend;
  VkDynamicState dynamics[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
  VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
  dynamic.dynamicStateCount = 2;
  dynamic.pDynamicStates = dynamics;
  VkGraphicsPipelineCreateInfo pipelineInfo{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
  pipelineInfo.stageCount = 2;
  pipelineInfo.pStages = stages;
  pipelineInfo.pVertexInputState = &vertexInput;
  pipelineInfo.pInputAssemblyState = &assembly;
  pipelineInfo.pViewportState = &viewport;
  pipelineInfo.pRasterizationState = &raster;
  pipelineInfo.pMultisampleState = &multisample;
  pipelineInfo.pColorBlendState = &blendState;
  pipelineInfo.pDynamicState = &dynamic;
  pipelineInfo.layout = pipelineLayout_;
  pipelineInfo.renderPass = renderPass_;
  pipelineInfo.subpass = 0;
  check(vkCreateGraphicsPipelines(device_, VK_NULL_HANDLE, 1, &pipelineInfo, nullptr, &pipeline_),
        "pipeline");
}

// ---- retired textures ----

void Renderer::destroySlot(Slot& s) {
  if (s.set) vkFreeDescriptorSets(device_, descriptorPool_, 1, &s.set);
  if (s.view) vkDestroyImageView(device_, s.view, nullptr);
  if (s.image) vkDestroyImage(device_, s.image, nullptr);
  if (s.memory) vkFreeMemory(device_, s.memory, nullptr);
  s = Slot{};
}

// Destroys the retired textures whose stamp the GPU has passed. With completed_ at 6, stamps up to
// 6 go and stamp 7 stays. Destroying inside the predicate works because remove_if applies it
// exactly once to each element.
void Renderer::sweep() {
  auto done = std::remove_if(retired_.begin(), retired_.end(), [&](Retired& r) {
    if (r.stamp > completed_) return false;
    destroySlot(r.slot);
    return true;
  });
  retired_.erase(done, retired_.end());
}

// Blocks until the GPU is done with this frame's last submission, after which its buffers and
// command pool may be reused. Waiting again without a new submission returns at once.
void Renderer::finished(Frame& f) {
  check(vkWaitForFences(device_, 1, &f.fence, VK_TRUE, std::numeric_limits<std::uint64_t>::max()),
        "aguardar quadro");
  // The frames share one queue, so a signalled fence also covers earlier submissions. The maximum
  // keeps the serial from moving back, for instance after texture() or rebuild() has already
  // raised it to submitted_.
  completed_ = std::max(completed_, f.serial);
  sweep();
}

// ---- textures ----

unsigned Renderer::texture(const std::uint8_t* pixels, int width, int height, int stride) {
  // Rejects empty sizes, sides beyond the device's limit and one texture too many, all with the
  // same message and before anything is allocated.
  if (width < 1 || height < 1 ||
      static_cast<std::uint32_t>(std::max(width, height)) >
          properties_.limits.maxImageDimension2D ||
      liveTextures_ >= static_cast<std::uint32_t>(kMaxLiveTextures)) {
    throw std::runtime_error(kTextureLimit);
  }
  const VkDeviceSize row = VkDeviceSize(width) * 4;
  Buffer staging = makeBuffer(row * VkDeviceSize(height), VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
  Slot slot;
  try {
    auto* dst = static_cast<std::uint8_t*>(staging.mapped);
    // Rows are packed in staging whatever the source stride: a width of 3 takes 12 bytes a row
    // even if stride is 16. The signed offset also allows a negative stride, with pixels pointing
    // at the first row to copy.
    for (int r = 0; r < height; ++r)
      std::memcpy(dst + row * r, pixels + static_cast<std::ptrdiff_t>(r) * stride, row);

    VkImageCreateInfo imageInfo{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    imageInfo.imageType = VK_IMAGE_TYPE_2D;
    imageInfo.format = VK_FORMAT_B8G8R8A8_UNORM;
    imageInfo.extent = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1};
    imageInfo.mipLevels = 1;
    imageInfo.arrayLayers = 1;
    imageInfo.samples = VK_SAMPLE_COUNT_1_BIT;
    imageInfo.tiling = VK_IMAGE_TILING_OPTIMAL;
    imageInfo.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    imageInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    imageInfo.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    check(vkCreateImage(device_, &imageInfo, nullptr, &slot.image), "textura");
    VkMemoryRequirements req;
    vkGetImageMemoryRequirements(device_, slot.image, &req);
    VkMemoryAllocateInfo alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    alloc.allocationSize = req.size;
    alloc.memoryTypeIndex = memoryType(req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    check(vkAllocateMemory(device_, &alloc, nullptr, &slot.memory), "memória de textura");
    check(vkBindImageMemory(device_, slot.image, slot.memory, 0), "vincular textura");

    // The current frame's command buffer is borrowed for the copy, so nothing may still be running
    // from it. The idle queue also lets sweep() return the sets of all retired textures to the
    // pool before a new one is allocated below.
    check(vkQueueWaitIdle(queue_), "sincronizar upload");
    completed_ = submitted_;
    sweep();

    Frame& f = frames_[frameIndex_];
    check(vkResetCommandPool(device_, f.pool, 0), "reset upload");
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    check(vkBeginCommandBuffer(f.commands, &begin), "iniciar upload");
    // The image is new, so there is nothing to wait for and no content to keep. After the copy,
    // the second barrier moves it to the layout that its descriptor names and that recordUploads()
    // expects.
    imageBarrier(f.commands, slot.image, VK_IMAGE_LAYOUT_UNDEFINED,
                 VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT,
                 VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = imageInfo.extent;
    vkCmdCopyBufferToImage(f.commands, staging.buffer, slot.image,
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    imageBarrier(f.commands, slot.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                 VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
                 VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                 VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    check(vkEndCommandBuffer(f.commands), "terminar upload");
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &f.commands;
    // Submitted without a fence or a serial, as the wait that follows finishes it before anyone
    // else can depend on it. The frame's own fence and serial stay untouched.
    check(vkQueueSubmit(queue_, 1, &submit, VK_NULL_HANDLE), "upload");
    check(vkQueueWaitIdle(queue_), "upload concluído");
    freeBuffer(staging);

    VkImageViewCreateInfo viewInfo{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    viewInfo.image = slot.image;
    viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    viewInfo.format = VK_FORMAT_B8G8R8A8_UNORM;
    viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    check(vkCreateImageView(device_, &viewInfo, nullptr, &slot.view), "textura view");
    VkDescriptorSetAllocateInfo setInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    setInfo.descriptorPool = descriptorPool_;
    setInfo.descriptorSetCount = 1;
    setInfo.pSetLayouts = &setLayout_;
    check(vkAllocateDescriptorSets(device_, &setInfo, &slot.set), "textura descritor");
  } catch (...) {
    // The failed texture's objects were never in flight past the queue waits.
    if (device_) vkQueueWaitIdle(queue_);
    // Does nothing if staging was already freed after the copy, since freeBuffer() left it empty.
    freeBuffer(staging);
    destroySlot(slot);
    throw;
  }
  VkDescriptorImageInfo imageDesc{sampler_, slot.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
  VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
  write.dstSet = slot.set;
  write.dstBinding = 0;
  write.dstArrayElement = 0;
  write.descriptorCount = 1;
  write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
  write.pImageInfo = &imageDesc;
  vkUpdateDescriptorSets(device_, 1, &write, 0, nullptr);

  // From here the slot counts as live. The table takes it only once complete, so a failure above
  // leaves slots_ and the count as they were.
  slot.width = static_cast<std::uint32_t>(width);
  slot.height = static_cast<std::uint32_t>(height);
  slot.live = true;
  ++liveTextures_;
  // Takes the first hole before growing the table. A hole at index 2 gives id 3; with no hole and
  // five slots, the new id is 6.
  auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.live; });
  if (free != slots_.end()) {
    *free = slot;
    return static_cast<unsigned>(free - slots_.begin()) + 1;
  }
  slots_.push_back(slot);
  return static_cast<unsigned>(slots_.size());
}

// Stages a rectangle of new pixels for an existing texture; draw() records the copy. The source is
// read here, so the caller may reuse its memory afterwards. x and y locate the rectangle both in
// the texture and in pixels, which points at the whole image's first byte.
void Renderer::update(unsigned id, const std::uint8_t* pixels, int stride, int x, int y, int width,
                      int height) {
  // An empty rectangle is ignored before the id is looked at, so it does not throw even for an
  // unknown id.
  if (width <= 0 || height <= 0) return;
  if (id == 0 || id > slots_.size() || !slots_[id - 1].live) throw missingTexture(id);
  const Slot& s = slots_[id - 1];
  // The sums are made in 64 bits, so a large x plus width cannot wrap round and pass the test.
  if (x < 0 || y < 0 || std::int64_t(x) + width > std::int64_t(s.width) ||
      std::int64_t(y) + height > std::int64_t(s.height)) {
    throw std::runtime_error("Atualização fora da textura.");
  }
  Frame& f = frames_[frameIndex_];
  // The GPU may still be reading this frame's staging buffer from its last submission, and the
  // buffer may be replaced below.
  finished(f);
  const VkDeviceSize row = VkDeviceSize(width) * 4;
  const VkDeviceSize needed = f.stagingUsed + row * VkDeviceSize(height);
  // Growing at least doubles the buffer, so many small updates do not each reallocate. From 1000
  // bytes, a need of 1500 gives 2000 and a need of 5000 gives 5000.
  if (f.staging.capacity < needed) {
    Buffer grown =
        makeBuffer(std::max(f.staging.capacity * 2, needed), VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
    // Uploads already queued refer to staging by offset, so the earlier bytes must sit at the same
    // places in the new buffer.
    if (f.stagingUsed) std::memcpy(grown.mapped, f.staging.mapped, f.stagingUsed);
    freeBuffer(f.staging);
    f.staging = grown;
  }
  auto* dst = static_cast<std::uint8_t*>(f.staging.mapped) + f.stagingUsed;
  const std::uint8_t* src =
      pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4;
  for (int r = 0; r < height; ++r)
    std::memcpy(dst + row * r, src + static_cast<std::ptrdiff_t>(r) * stride, row);
  f.uploads.push_back(vk::Upload{id, f.stagingUsed, x, y, static_cast<std::uint32_t>(width),
                                 static_cast<std::uint32_t>(height)});
  f.stagingUsed = needed;
}

// Frees the id at once but delays destroying the Vulkan objects, since submitted frames may still
// sample them. An unknown or already released id throws.
void Renderer::release(unsigned id) {
  if (id == 0 || id > slots_.size() || !slots_[id - 1].live) throw missingTexture(id);
  // Pending uploads must go too: the id may be given to a new texture before the next draw(), and
  // the old pixels would then be copied into it. Their staging bytes stay taken until the frame is
  // submitted.
  for (Frame& f : frames_) {
    auto& u = f.uploads;
    u.erase(
        std::remove_if(u.begin(), u.end(), [id](const vk::Upload& e) { return e.texture == id; }),
        u.end());
  }
  // The stamp covers everything submitted so far. Later frames cannot use the texture, because its
  // slot is emptied on the next line.
  retired_.push_back(Retired{submitted_, slots_[id - 1]});
  slots_[id - 1] = Slot{};
  --liveTextures_;
}

// ---- frames ----

void Renderer::imageBarrier(VkCommandBuffer cb, VkImage image, VkImageLayout from, VkImageLayout to,
                            VkAccessFlags srcAccess, VkAccessFlags dstAccess,
                            VkPipelineStageFlags srcStage, VkPipelineStageFlags dstStage) {
  VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
  barrier.srcAccessMask = srcAccess;
  barrier.dstAccessMask = dstAccess;
  barrier.oldLayout = from;
  barrier.newLayout = to;
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = image;
  barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  vkCmdPipelineBarrier(cb, srcStage, dstStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

// Turns the frame's staged uploads into copies, batch by batch. It must run before the render pass
// begins, because Vulkan does not allow these copies inside one.
void Renderer::recordUploads(Frame& f) {
  vk::planCopies(f.uploads, batches_);
  for (const vk::CopyBatch& b : batches_) {
    VkImage image = slots_[b.texture - 1].image;
    // The wait on fragment reads also covers the other frame, submitted earlier to the same queue,
    // so it does not see pixels meant for this one.
    imageBarrier(f.commands, image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                 VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_ACCESS_SHADER_READ_BIT,
                 VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                 VK_PIPELINE_STAGE_TRANSFER_BIT);
    vkCmdCopyBufferToImage(f.commands, f.staging.buffer, image,
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                           static_cast<std::uint32_t>(b.regions.size()), b.regions.data());
    imageBarrier(f.commands, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                 VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
                 VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                 VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
  }
}

// Writes the quads into the frame's mapped vertex buffer and groups them into runs: the first
// worldCount quads go to worldRuns_, the rest to overlayRuns_. finished(f) must come first, as the
// GPU may still be reading that buffer. Returns the total of vertices written.
int Renderer::convert(const float* quads, int count, int worldCount, int width, int height,
                      Frame& f) {
  auto* out = static_cast<orvek::Vertex*>(f.vertices.mapped);
  const auto table = static_cast<std::uint32_t>(slots_.size());
  auto size = [&](std::uint32_t id, std::uint32_t& w, std::uint32_t& h) {
    const Slot& s = slots_[id - 1];
    // A released slot has size 0 by 0; reporting 1 by 1 keeps the dimensions from being zero.
    // drawRuns() skips its runs anyway.
    w = s.live ? s.width : 1;
    h = s.live ? s.height : 1;
  };
  const VkSurfaceTransformFlagBitsKHR transform = transform_;
  auto step = [transform](float& x, float& y) { vk::transformPosition(transform, x, y); };
  // The world part cannot exceed the quads given: with count 10 and worldCount 50, all ten are
  // world quads and the overlay part is empty.
  const int world = std::min(count, worldCount);
  const int worldVertices = orvek::batch_quads(quads, world, width, height, table, size, out,
                                               orvek::kVertexBudget, worldRuns_, step, &order_);
  const int overlayVertices =
      orvek::batch_quads(quads + static_cast<std::size_t>(world) * orvek::Quad::kFloats,
                         count - world, width, height, table, size, out + worldVertices,
                         orvek::kVertexBudget - worldVertices, overlayRuns_, step, &order_);
  // Overlay runs were numbered from their own start but sit behind the world vertices in the same
  // buffer. After 600 world vertices, a run starting at 0 must start at 600.
  for (orvek::Run& r : overlayRuns_) r.first += static_cast<std::uint32_t>(worldVertices);
  return worldVertices + overlayVertices;
}

// Issues one draw per run with that run's texture. Pipeline, vertex buffer, viewport and scissor
// must already be set, as draw() does.
void Renderer::drawRuns(VkCommandBuffer cb, const std::vector<orvek::Run>& runs) {
  for (const orvek::Run& r : runs) {
    const Slot& s = slots_[r.texture - 1];
    if (!s.live) continue;
    vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout_, 0, 1, &s.set, 0,
                            nullptr);
    vkCmdDraw(cb, r.count, 1, r.first, 0);
  }
}

// Renders and presents one frame. False means that it was not shown, which is normal for a surface
// without area, a busy swap chain or one out of date; other failures throw. Uploads are dropped
// only after a submission, so a frame given up earlier keeps them for the next call.
bool Renderer::draw(const float* quads, int count, int width, int height, bool resized) {
  // Taken before the early returns, so it also happens for a frame that ends up not being drawn.
  const int worldCount = clip_.take();
  if (width <= 0 || height <= 0 || count < 0) return false;
  if (resized || rebuildPending_ || !swapchain_ || width != recordedWidth_ ||
      height != recordedHeight_) {
    rebuild();
    recordedWidth_ = width;
    recordedHeight_ = height;
    if (!swapchain_) return false;
  }
  Frame& f = frames_[frameIndex_];
  finished(f);

  // Converting before acquiring means a frame whose records are refused
  // leaves no swap-chain image acquired and unpresented.
  convert(quads, count, worldCount, width, height, f);

  std::uint32_t imageIndex = 0;
  // Waits at most one second (the timeout is in nanoseconds), so a stuck presentation engine gives
  // a skipped frame instead of a hang.
  const VkResult acquired = vkAcquireNextImageKHR(device_, swapchain_, 1000000000ull,
                                                  f.imageAvailable, VK_NULL_HANDLE, &imageIndex);
  if (acquired == VK_NOT_READY || acquired == VK_TIMEOUT) return false;
  if (acquired == VK_ERROR_OUT_OF_DATE_KHR) {
    rebuild();
    return false;
  }
  // A suboptimal result still delivers an image and signals the semaphore, so the frame goes on
  // and the rebuild is left for the end.
  if (acquired != VK_SUBOPTIMAL_KHR) check(acquired, "adquirir quadro");

  VkCommandBuffer cb = f.commands;
  check(vkResetCommandPool(device_, f.pool, 0), "reset quadro");
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  check(vkBeginCommandBuffer(cb, &begin), "iniciar quadro");
  recordUploads(f);

  VkClearValue clear{};
  clear.color = {{0.055f, 0.075f, 0.085f, 1.0f}};
  VkRenderPassBeginInfo rp{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
  rp.renderPass = renderPass_;
  rp.framebuffer = framebuffers_[imageIndex];
  rp.renderArea = {{0, 0}, extent_};
  rp.clearValueCount = 1;
  rp.pClearValues = &clear;
  vkCmdBeginRenderPass(cb, &rp, VK_SUBPASS_CONTENTS_INLINE);
  vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline_);
  VkViewport viewport{0, 0, float(extent_.width), float(extent_.height), 0.0f, 1.0f};
  vkCmdSetViewport(cb, 0, 1, &viewport);
  VkDeviceSize offset = 0;
  vkCmdBindVertexBuffers(cb, 0, 1, &f.vertices.buffer, &offset);

  // Clips the world rectangle to the image, since Vulkan refuses negative scissor offsets. With x
  // = -10, width 100 and an image 1920 wide, x0 is 0 and x1 is 90, so the scissor is 90 wide.
  // Using 64 bits keeps position plus size from overflowing.
  const std::int64_t x0 = std::max<std::int64_t>(clip_.x, 0);
  const std::int64_t y0 = std::max<std::int64_t>(clip_.y, 0);
  const std::int64_t x1 =
      std::min<std::int64_t>(std::int64_t(clip_.x) + clip_.width, std::int64_t(extent_.width));
  const std::int64_t y1 =
      std::min<std::int64_t>(std::int64_t(clip_.y) + clip_.height, std::int64_t(extent_.height));
  // An empty intersection leaves out the world runs altogether; the overlay is still drawn.
  if (x0 < x1 && y0 < y1 && !worldRuns_.empty()) {
    VkRect2D scissor{{int32_t(x0), int32_t(y0)}, {uint32_t(x1 - x0), uint32_t(y1 - y0)}};
    vkCmdSetScissor(cb, 0, 1, &scissor);
    drawRuns(cb, worldRuns_);
  }
  // The scissor is dynamic and would otherwise keep the world's rectangle, cutting the overlay to
  // it.
  VkRect2D whole{{0, 0}, extent_};
  vkCmdSetScissor(cb, 0, 1, &whole);
  drawRuns(cb, overlayRuns_);
  vkCmdEndRenderPass(cb);

  const bool capturing = captureRequested_ && capturePossible_;
  if (capturing) {
    const VkDeviceSize bytes = VkDeviceSize(extent_.width) * extent_.height * 4;
    // The buffer is kept between captures and replaced only when too small. Replacing it is
    // possible here because each capturing draw() waits for its own copy to finish.
    if (capture_.capacity < bytes) {
      freeBuffer(capture_);
      capture_ = makeBuffer(bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    }
    VkImage image = images_[imageIndex];
    imageBarrier(cb, image, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                 VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT,
                 VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {extent_.width, extent_.height, 1};
    vkCmdCopyImageToBuffer(cb, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, capture_.buffer, 1,
                           &region);
    // The image must be back in the presentation layout before it is presented. No destination
    // access is needed, as the semaphore orders the presentation after this.
    imageBarrier(cb, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                 VK_ACCESS_TRANSFER_READ_BIT, 0, VK_PIPELINE_STAGE_TRANSFER_BIT,
                 VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT);
  }

  check(vkEndCommandBuffer(cb), "terminar quadro");
  // Reset only right before the submission. An exception earlier in the frame then leaves the
  // fence signalled, and the next finished() does not wait for work that was never sent.
  check(vkResetFences(device_, 1, &f.fence), "reset fence");
  // Only colour output waits for the acquired image; the texture copies and vertex work ahead of
  // it may start sooner.
  VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
  submit.waitSemaphoreCount = 1;
  submit.pWaitSemaphores = &f.imageAvailable;
  submit.pWaitDstStageMask = &waitStage;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &cb;
  submit.signalSemaphoreCount = 1;
  submit.pSignalSemaphores = &renderFinished_[imageIndex];
  check(vkQueueSubmit(queue_, 1, &submit, f.fence), "enviar quadro");
  ++submitted_;
  f.serial = submitted_;
  // The copies are now part of a submission, so staging starts again from zero. Its bytes are not
  // overwritten until update() has waited for this frame.
  f.uploads.clear();
  f.stagingUsed = 0;

  VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
  present.waitSemaphoreCount = 1;
  present.pWaitSemaphores = &renderFinished_[imageIndex];
  present.swapchainCount = 1;
  present.pSwapchains = &swapchain_;
  present.pImageIndices = &imageIndex;
  const VkResult presented = vkQueuePresentKHR(queue_, &present);

  // Waits for the frame just sent, so a capture costs a stall. It runs before the presentation
  // result is checked, so the pixels are kept even if the window could not show them.
  if (capturing) {
    captureRequested_ = false;
    finished(f);
    captureWidth_ = static_cast<int>(extent_.width);
    captureHeight_ = static_cast<int>(extent_.height);
    const std::size_t bytes = std::size_t(captureWidth_) * std::size_t(captureHeight_) * 4;
    const auto* src = static_cast<const std::uint8_t*>(capture_.mapped);
    captured_.assign(src, src + bytes);
    const bool swap = vk::swapsRedBlue(format_.format);
    // Puts the bytes in red, green, blue, alpha order and makes them opaque: with swap set, 10,
    // 20, 30, 0 becomes 30, 20, 10, 255.
    for (std::size_t i = 0; i < bytes; i += 4) {
      if (swap) std::swap(captured_[i], captured_[i + 2]);
      captured_[i + 3] = 255;
    }
  }
  // Switches between 0 and 1, and only after a submission, so an abandoned frame is tried again
  // with the same uploads.
  frameIndex_ = 1 - frameIndex_;

  // The swap chain no longer fits the surface; the frame is already sent, so the rebuild waits for
  // the next draw(). Other errors throw through check().
  if (acquired == VK_SUBOPTIMAL_KHR || presented == VK_SUBOPTIMAL_KHR ||
      presented == VK_ERROR_OUT_OF_DATE_KHR) {
    rebuildPending_ = true;
  } else {
    check(presented, "apresentar quadro");
  }
  return presented == VK_SUCCESS || presented == VK_SUBOPTIMAL_KHR;
}

// Hands over the last capture once; false means that none is waiting, and the outputs are then
// left untouched. Swapping avoids copying the pixels, and the caller's old contents are discarded.
bool Renderer::takeCapture(std::vector<std::uint8_t>& pixels, int& width, int& height) {
  if (captured_.empty()) return false;
  std::swap(captured_, pixels);
  captured_.clear();
  width = captureWidth_;
  height = captureHeight_;
  return true;
}

}  // namespace

// If initialize() throws, the unique_ptr destroys the renderer, whose destroy() copes with a
// partial start-up, and the caller gets the exception.
std::unique_ptr<Backend> createVulkan(SDL_Window* window) {
  auto renderer = std::make_unique<Renderer>(window);
  renderer->initialize();
  return renderer;
}

// Gives -1 for a backend of another type, which no real count can be, as the counter starts at 0
// and only goes up.
long long vulkanRebuilds(const Backend& backend) {
  const auto* r = dynamic_cast<const Renderer*>(&backend);
  return r ? r->rebuilds() : -1;
}

}  // namespace render
