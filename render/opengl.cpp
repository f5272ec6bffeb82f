/*
 * Presents a list of quads in an SDL window through an OpenGL 3.3 core context. Creation runs
 * first: it makes the context, fetches the entry points past the old GL headers, links one shader
 * program and reserves the vertex array. Textures are then uploaded into a table of slots, and the
 * quad records refer to them by slot number plus one. Drawing turns the records into vertices and
 * runs on the CPU, split into a clipped world part and an overlay on top, uploads them in one
 * buffer and swaps the window. A requested capture is read back just before that swap and kept
 * until it is fetched.
 */
#include "render/opengl.h"

#include <SDL2/SDL.h>
#define GL_GLEXT_PROTOTYPES 0
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "droid/lang/system.h"

namespace render {

namespace {

constexpr const char* kTextureLimit = "Limite de textura excedido.";

const char* const kVertexShader = R"(#version 330 core
in vec2 p;
in vec2 uv;
in float a;
in vec3 rgb;
out vec2 tex;
out float alpha;
out vec3 tint;
void main() {
  gl_Position = vec4(p, 0.0, 1.0);
  tex = uv;
  alpha = a;
  tint = rgb;
}
)";

// The opacity multiplies all four channels, so the output is premultiplied, as the GL_ONE blend
// factor set in initialize expects. Texels must be premultiplied as well. For example, an opaque
// white texel at opacity 0.5 gives 0.5 in each channel, and over a background of 0.2 it blends to
// 0.5 + 0.2 * 0.5 = 0.6.
const char* const kFragmentShader = R"(#version 330 core
uniform sampler2D image;
in vec2 tex;
in float alpha;
in vec3 tint;
out vec4 color;
void main() {
  color = texture(image, tex) * vec4(tint, 1.0) * alpha;
}
)";

class GlRenderer final : public Extended {
 public:
  explicit GlRenderer(SDL_Window* window) : window_(window) {}
  ~GlRenderer() override { destroy(); }

  void initialize();

  unsigned texture(const std::uint8_t* pixels, int width, int height, int stride) override;
  void update(unsigned id, const std::uint8_t* pixels, int stride, int x, int y, int width,
              int height) override;
  void release(unsigned id) override;
  bool draw(const float* quads, int count, int width, int height, bool resized) override;
  void setVsync(bool on) override;
  const char* api() const override { return "OpenGL"; }
  std::string deviceName() const override { return deviceName_; }
  void setWorldClip(int count, int x, int y, int width, int height) override {
    clip_.set(count, x, y, width, height);
  }
  void requestCapture() override { captureRequested_ = true; }
  bool takeCapture(std::vector<std::uint8_t>& pixels, int& width, int& height) override;

 private:
  // A name of 0 marks a free slot: texture may fill it again, draw skips runs that refer to it,
  // and update and release reject its id.
  struct Slot {
    GLuint name = 0;
    std::uint32_t width = 0, height = 0;
  };

  void makeCurrent();
  void destroy();
  template <typename T>
  void load(T& fn, const char* name);

  // Borrowed, not owned. It must outlive the renderer, because destroy still makes the context
  // current on it.
  SDL_Window* window_;
  SDL_GLContext context_ = nullptr;

  PFNGLCREATESHADERPROC glCreateShader_ = nullptr;
  PFNGLSHADERSOURCEPROC glShaderSource_ = nullptr;
  PFNGLCOMPILESHADERPROC glCompileShader_ = nullptr;
  PFNGLGETSHADERIVPROC glGetShaderiv_ = nullptr;
  PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog_ = nullptr;
  PFNGLDELETESHADERPROC glDeleteShader_ = nullptr;
  PFNGLCREATEPROGRAMPROC glCreateProgram_ = nullptr;
  PFNGLATTACHSHADERPROC glAttachShader_ = nullptr;
  PFNGLBINDATTRIBLOCATIONPROC glBindAttribLocation_ = nullptr;
  PFNGLLINKPROGRAMPROC glLinkProgram_ = nullptr;
  PFNGLGETPROGRAMIVPROC glGetProgramiv_ = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog_ = nullptr;
  PFNGLUSEPROGRAMPROC glUseProgram_ = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation_ = nullptr;
  PFNGLUNIFORM1IPROC glUniform1i_ = nullptr;
  PFNGLDELETEPROGRAMPROC glDeleteProgram_ = nullptr;
  PFNGLGENBUFFERSPROC glGenBuffers_ = nullptr;
  PFNGLBINDBUFFERPROC glBindBuffer_ = nullptr;
  PFNGLBUFFERDATAPROC glBufferData_ = nullptr;
  PFNGLDELETEBUFFERSPROC glDeleteBuffers_ = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC glEnableVertexAttribArray_ = nullptr;
  PFNGLVERTEXATTRIBPOINTERPROC glVertexAttribPointer_ = nullptr;
  PFNGLACTIVETEXTUREPROC glActiveTexture_ = nullptr;
  PFNGLGENVERTEXARRAYSPROC glGenVertexArrays_ = nullptr;
  PFNGLBINDVERTEXARRAYPROC glBindVertexArray_ = nullptr;
  PFNGLDELETEVERTEXARRAYSPROC glDeleteVertexArrays_ = nullptr;
  PFNGLFENCESYNCPROC glFenceSync_ = nullptr;
  PFNGLCLIENTWAITSYNCPROC glClientWaitSync_ = nullptr;
  PFNGLDELETESYNCPROC glDeleteSync_ = nullptr;
  // The fences of the run groups of the frame being drawn (see draw): a
  // group waits for the one this many groups before it, at most this long.
  std::array<GLsync, 2> groupFences_{};
  static constexpr GLuint64 kGroupWaitNanos = 100'000'000;

  // Zero means not created yet, which lets destroy clean up after an initialize that stopped
  // halfway.
  GLuint program_ = 0, buffer_ = 0, vertexArray_ = 0;
  int maxTextureSize_ = 0;
  std::string deviceName_;
  // Slot i holds the texture with id i + 1. Releasing a texture empties its slot without erasing
  // it, so the other ids stay valid.
  std::vector<Slot> table_;
  // Sized once to the full vertex budget. World vertices sit at the front and overlay vertices
  // follow directly after them.
  std::vector<orvek::Vertex> vertices_;
  std::vector<orvek::Run> worldRuns_, overlayRuns_;
  // Shared by the two batch_quads calls of a frame. Each call resets the contents, so only the
  // storage carries over.
  orvek::BatchOrder order_;
  // Counts occupied slots, which can be fewer than table_.size() after a release.
  int live_ = 0;
  WorldClip clip_;
  // Stays set through draws that return early, so the request is met by the next frame that is
  // really drawn.
  bool captureRequested_ = false;
  std::vector<std::uint8_t> capture_;
  std::vector<std::uint8_t> readBack_;
  int captureWidth_ = 0, captureHeight_ = 0;
  bool captureReady_ = false;
};

// T is deduced from the member passed in, so the cast matches that member's own function type.
// Call it with the context current, since some platforms resolve entry points per context.
template <typename T>
void GlRenderer::load(T& fn, const char* name) {
  void* p = SDL_GL_GetProcAddress(name);
  if (!p) throw std::runtime_error(std::string("Função OpenGL ausente: ") + name);
  fn = reinterpret_cast<T>(p);
}

// Skips the switch when the context is already current. The public operations that touch GL go
// through here first, so the host may use another context in between.
void GlRenderer::makeCurrent() {
  if (SDL_GL_GetCurrentContext() == context_) return;
  if (SDL_GL_MakeCurrent(window_, context_) != 0) throw sdl_error("Ativar contexto OpenGL");
}

// The order matters: attributes before the context, a current context before load, and loaded
// functions before any shader work. Any step may throw; whatever is already stored in members is
// then released by destroy.
void GlRenderer::initialize() {
  prepareOpenGLWindow();
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) throw sdl_error("Contexto OpenGL 3.3 core");
  if (SDL_GL_MakeCurrent(window_, context_) != 0) throw sdl_error("Ativar contexto OpenGL");
  int major = 0, minor = 0, red = 0, green = 0, blue = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
  // Folds the version into one number: 3.2 gives 32 and is refused, 3.3 gives 33 and 4.1 gives 41,
  // and both pass.
  if (major * 10 + minor < 33) throw std::runtime_error("Contexto OpenGL 3.3 core indisponível.");
  SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
  SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
  SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
  // Double buffering was asked for above; the drawable's own report of it is
  // unreliable before the window is first shown, so only the colour depth is checked.
  if (red != 8 || green != 8 || blue != 8)
    throw std::runtime_error("Nenhum formato de pixel OpenGL RGB888 exato.");

  load(glCreateShader_, "glCreateShader");
  load(glShaderSource_, "glShaderSource");
  load(glCompileShader_, "glCompileShader");
  load(glGetShaderiv_, "glGetShaderiv");
  load(glGetShaderInfoLog_, "glGetShaderInfoLog");
  load(glDeleteShader_, "glDeleteShader");
  load(glCreateProgram_, "glCreateProgram");
  load(glAttachShader_, "glAttachShader");
  load(glBindAttribLocation_, "glBindAttribLocation");
  load(glLinkProgram_, "glLinkProgram");
  load(glGetProgramiv_, "glGetProgramiv");
  load(glGetProgramInfoLog_, "glGetProgramInfoLog");
  load(glUseProgram_, "glUseProgram");
  load(glGetUniformLocation_, "glGetUniformLocation");
  load(glUniform1i_, "glUniform1i");
  load(glDeleteProgram_, "glDeleteProgram");
  load(glGenBuffers_, "glGenBuffers");
  load(glBindBuffer_, "glBindBuffer");
  load(glBufferData_, "glBufferData");
  load(glDeleteBuffers_, "glDeleteBuffers");
  load(glEnableVertexAttribArray_, "glEnableVertexAttribArray");
  load(glVertexAttribPointer_, "glVertexAttribPointer");
  load(glActiveTexture_, "glActiveTexture");
  load(glGenVertexArrays_, "glGenVertexArrays");
  load(glBindVertexArray_, "glBindVertexArray");
  load(glDeleteVertexArrays_, "glDeleteVertexArrays");
  load(glFenceSync_, "glFenceSync");
  load(glClientWaitSync_, "glClientWaitSync");
  load(glDeleteSync_, "glDeleteSync");

  // Without a swap control (Xvfb, some remote displays) the host paces frames
  // by its own deadline, so a refused interval is logged, not fatal.
  if (SDL_GL_SetSwapInterval(1) != 0) {
    droid::Log::w("OpenGL",
                  std::string("Sincronia vertical indisponível (SDL ") + SDL_GetError() + ")");
  }

  // Returns a compiled shader that the caller must delete. On failure it deletes the shader itself
  // and throws with the driver's log. The log buffer is zeroed and one byte longer than the length
  // passed, so it stays terminated.
  auto compile = [&](GLenum stage, const char* source) {
    GLuint shader = glCreateShader_(stage);
    glShaderSource_(shader, 1, &source, nullptr);
    glCompileShader_(shader);
    GLint ok = 0;
    glGetShaderiv_(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[513] = {};
      glGetShaderInfoLog_(shader, 512, nullptr, log);
      glDeleteShader_(shader);
      throw std::runtime_error(std::string("Shader OpenGL: ") + log);
    }
    return shader;
  };
  GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
  GLuint fs = 0;
  // Until it is attached to a program, the vertex shader is held only by this local, so a failing
  // fragment shader has to delete it before the exception leaves.
  try {
    fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  } catch (...) {
    glDeleteShader_(vs);
    throw;
  }
  program_ = glCreateProgram_();
  glAttachShader_(program_, vs);
  glAttachShader_(program_, fs);
  // Locations take effect at link time, so they are bound before glLinkProgram. They must match
  // the indices 0 to 3 that draw gives to glVertexAttribPointer.
  glBindAttribLocation_(program_, 0, "p");
  glBindAttribLocation_(program_, 1, "uv");
  glBindAttribLocation_(program_, 2, "a");
  glBindAttribLocation_(program_, 3, "rgb");
  glLinkProgram_(program_);
  // A shader attached to a program is only marked for deletion here and goes away with the
  // program, so this is right whether or not the link succeeded.
  glDeleteShader_(vs);
  glDeleteShader_(fs);
  GLint linked = 0;
  glGetProgramiv_(program_, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[513] = {};
    glGetProgramInfoLog_(program_, 512, nullptr, log);
    throw std::runtime_error(std::string("Programa OpenGL: ") + log);
  }
  glUseProgram_(program_);
  // glUniform1i acts on the program in use, hence the glUseProgram before it. The value 0 is the
  // texture unit that draw activates.
  glUniform1i_(glGetUniformLocation_(program_, "image"), 0);
  glGenVertexArrays_(1, &vertexArray_);
  // The core profile has no default vertex array, so one must be bound before attributes are set
  // or anything is drawn.
  glBindVertexArray_(vertexArray_);
  glGenBuffers_(1, &buffer_);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);

  const GLubyte* renderer = glGetString(GL_RENDERER);
  const GLubyte* version = glGetString(GL_VERSION);
  // Checked before the strings are built, because constructing a std::string from a null pointer
  // is undefined.
  if (!renderer || !version) throw std::runtime_error("OpenGL não identificou a GPU.");
  deviceName_ = std::string(reinterpret_cast<const char*>(renderer)) + " \u00b7 " +
                reinterpret_cast<const char*>(version);

  // Without a depth test, quads cover one another in drawing order. Without culling, mirrored or
  // rotated quads whose winding is reversed still show.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // 180000 vertices of 32 bytes, 5,760,000 bytes in all. draw passes this storage to batch_quads
  // with a matching capacity and never grows it.
  vertices_.assign(orvek::kVertexBudget, orvek::Vertex{});
  // GL keeps errors until they are read, so this one check also catches those raised by the calls
  // above.
  gl_check("Preparar OpenGL");
}

// GL names can be deleted only while their context is current, so that part is skipped if the
// switch fails; deleting the context follows either way. Fields are reset afterwards, so a second
// call does nothing.
void GlRenderer::destroy() {
  if (context_ && SDL_GL_MakeCurrent(window_, context_) == 0) {
    for (Slot& s : table_)
      if (s.name) glDeleteTextures(1, &s.name);
    // The function pointer is tested too, since initialize may have thrown before loading it.
    if (buffer_ && glDeleteBuffers_) glDeleteBuffers_(1, &buffer_);
    if (vertexArray_ && glDeleteVertexArrays_) glDeleteVertexArrays_(1, &vertexArray_);
    if (program_ && glDeleteProgram_) glDeleteProgram_(program_);
  }
  if (context_) {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  table_.clear();
  buffer_ = vertexArray_ = program_ = 0;
  live_ = 0;
}

unsigned GlRenderer::texture(const std::uint8_t* pixels, int width, int height, int stride) {
  // One message covers an empty size, a side above the driver's limit and a full table. The test
  // comes before any GL call, so a refusal changes nothing.
  if (width <= 0 || height <= 0 || std::max(width, height) > maxTextureSize_ ||
      live_ >= kMaxLiveTextures)
    throw std::runtime_error(kTextureLimit);
  makeCurrent();
  // Clears errors left by earlier calls, so that the check after the upload reports this texture's
  // own failure.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Level 0 is the one level uploaded, so the texture is declared to end there.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // GL counts the row length in pixels and stride is in bytes: 1024 bytes of 4-byte pixels give
  // 256. It goes back to 0 after the upload so that later uploads don't inherit it.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    char text[32];
    std::snprintf(text, sizeof text, " (OpenGL 0x%04x)", static_cast<unsigned>(error));
    throw std::runtime_error(std::string("Textura") + text);
  }
  // Takes the lowest free slot. With ids 1, 2 and 3 live, releasing 2 makes the next texture get
  // id 2, so a caller must drop an id once it is released.
  std::size_t slot = 0;
  while (slot < table_.size() && table_[slot].name != 0) ++slot;
  if (slot == table_.size()) table_.emplace_back();
  table_[slot] = Slot{name, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  ++live_;
  // Ids start at 1 because batch_quads treats 0 as no texture.
  return static_cast<unsigned>(slot + 1);
}

void GlRenderer::update(unsigned id, const std::uint8_t* pixels, int stride, int x, int y,
                        int width, int height) {
  // An empty rectangle returns before the id is looked at, so it is accepted even with an id that
  // doesn't exist.
  if (width <= 0 || height <= 0) return;
  if (id == 0 || id > table_.size() || table_[id - 1].name == 0) throw missingTexture(id);
  const Slot& s = table_[id - 1];
  // The sums are made in 64 bits, so a large x plus width can't overflow int and slip past the
  // test.
  if (x < 0 || y < 0 || static_cast<long long>(x) + width > s.width ||
      static_cast<long long>(y) + height > s.height)
    throw std::runtime_error("Atualização fora da textura.");
  makeCurrent();
  glBindTexture(GL_TEXTURE_2D, s.name);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
  // pixels points at the origin of the whole image, not of the rectangle. With a stride of 256, x
  // = 10 and y = 2, reading starts at 2 * 256 + 10 * 4 = 552 bytes.
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE,
                  pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  gl_check("Atualizar textura");
}

void GlRenderer::release(unsigned id) {
  if (id == 0 || id > table_.size() || table_[id - 1].name == 0) throw missingTexture(id);
  makeCurrent();
  glDeleteTextures(1, &table_[id - 1].name);
  table_[id - 1] = Slot{};
  --live_;
}

bool GlRenderer::draw(const float* quads, int count, int width, int height, bool) {
  // Taken before the early returns, so a skipped frame uses up its world count too and it can't be
  // applied to a later, different list.
  const int worldCount = clip_.take();
  if (width <= 0 || height <= 0 || count < 0) return false;
  int clientWidth = 0, clientHeight = 0;
  // The drawable's size is asked for on each draw, so the resized argument is not needed. Vertices
  // are scaled by width and height and the viewport by this size: a 640 x 360 list stretches to
  // fill a 1280 x 720 drawable.
  SDL_GL_GetDrawableSize(window_, &clientWidth, &clientHeight);
  if (clientWidth <= 0 || clientHeight <= 0) return false;
  makeCurrent();

  const std::uint32_t tableSize = static_cast<std::uint32_t>(table_.size());
  // batch_quads has already rejected 0 and ids above tableSize, so the index is in range. A
  // released slot reports 1 x 1, and its run is dropped in drawRuns.
  auto size = [&](std::uint32_t id, std::uint32_t& w, std::uint32_t& h) {
    const Slot& s = table_[id - 1];
    w = s.name ? s.width : 1;
    h = s.name ? s.height : 1;
  };
  // Records count y downwards and GL's clip space points up. The top edge, y = 0, arrives as -1
  // and leaves as 1.
  auto step = [](float&, float& y) { y = -y; };
  // The first records of the list are the world and the rest the overlay. Batching them apart
  // keeps a world quad from joining an overlay run, which would escape the clip and the order. A
  // skew record and its companion must fall on the same side of the split, or batch_quads throws.
  const int world = std::min(count, worldCount);
  const int worldVertices =
      orvek::batch_quads(quads, world, width, height, tableSize, size, vertices_.data(),
                         orvek::kVertexBudget, worldRuns_, step, &order_);
  const int overlayVertices = orvek::batch_quads(
      quads + static_cast<std::size_t>(world) * orvek::Quad::kFloats, count - world, width, height,
      tableSize, size, vertices_.data() + worldVertices, orvek::kVertexBudget - worldVertices,
      overlayRuns_, step, &order_);
  // The second batch counts its vertices from 0 although they lie after the world's. After two
  // world quads, 12 vertices, an overlay run starting at 0 must start at 12.
  for (orvek::Run& r : overlayRuns_) r.first += static_cast<std::uint32_t>(worldVertices);
  const int total = worldVertices + overlayVertices;

  glViewport(0, 0, clientWidth, clientHeight);
  glClearColor(0.055f, 0.075f, 0.085f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram_(program_);
  glBindVertexArray_(vertexArray_);
  glBindBuffer_(GL_ARRAY_BUFFER, buffer_);
  // Replacing the whole store each frame lets the driver give fresh memory instead of waiting for
  // draws that still read the old one.
  glBufferData_(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total) * sizeof(orvek::Vertex),
                vertices_.data(), GL_STREAM_DRAW);
  for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray_(a);
  constexpr GLsizei kStride = sizeof(orvek::Vertex);
  // The offsets follow orvek::Vertex: position at 0, texture coordinates at 8, opacity at 16 and
  // tint at 20, 32 bytes in total. A change to that struct must be repeated here.
  glVertexAttribPointer_(0, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(0));
  glVertexAttribPointer_(1, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(8));
  glVertexAttribPointer_(2, 1, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(16));
  glVertexAttribPointer_(3, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(20));
  glActiveTexture_(GL_TEXTURE0);

  // A software driver keeps a copy of the whole pipeline state for every
  // texture change until what it recorded is drawn (Mesa's llvmpipe: about
  // 65 KB each), so a crowded frame of thousands of runs held hundreds of
  // megabytes at its end. The runs go out in groups, each flushed behind a
  // fence, and a group waits for the one two groups before it: the driver
  // holds a few groups at a time and draws them while the next is recorded.
  constexpr int kRunsPerGroup = 256;
  int unflushed = 0;
  std::size_t groups = 0;
  // The counters are captured by reference, so a group can span both lists: after 200 world runs,
  // the 56th overlay run completes the first group of 256.
  auto drawRuns = [&](const std::vector<orvek::Run>& runs) {
    for (const orvek::Run& r : runs) {
      const GLuint name = table_[r.texture - 1].name;
      if (!name) continue;
      glBindTexture(GL_TEXTURE_2D, name);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
      if (++unflushed < kRunsPerGroup) continue;
      unflushed = 0;
      // The two slots are used in turn. Run 256 fills slot 0 and run 512 slot 1; run 768 finds
      // slot 0 taken and waits for the first group before reusing it.
      GLsync& slot = groupFences_[groups++ % groupFences_.size()];
      if (slot != nullptr) {
        // The result is not examined: after a timeout drawing simply goes on, so a slow driver
        // costs time but not the frame.
        glClientWaitSync_(slot, GL_SYNC_FLUSH_COMMANDS_BIT, kGroupWaitNanos);
        glDeleteSync_(slot);
      }
      slot = glFenceSync_(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
      glFlush();
    }
  };
  if (!worldRuns_.empty() && clip_.width > 0 && clip_.height > 0) {
    glEnable(GL_SCISSOR_TEST);
    // Scissor rows count from the bottom and the clip's y from the top, in drawable pixels. With a
    // height of 720, y = 40 and a clip height of 600, the lower edge is 720 - 640 = 80.
    glScissor(clip_.x, clientHeight - (clip_.y + clip_.height), clip_.width, clip_.height);
    drawRuns(worldRuns_);
    glDisable(GL_SCISSOR_TEST);
  }
  drawRuns(overlayRuns_);
  // Leaves both slots null for the next frame, which therefore starts without waiting. GL allows a
  // fence to be deleted before it has signalled.
  for (GLsync& fence : groupFences_) {
    if (fence != nullptr) glDeleteSync_(fence);
    fence = nullptr;
  }
  // Throws before the swap, so a frame that raised an error is not presented and a pending capture
  // request stays set.
  gl_check("Desenhar quadro OpenGL");

  if (captureRequested_) {
    captureRequested_ = false;
    const std::size_t row = static_cast<std::size_t>(clientWidth) * 4;
    readBack_.resize(row * static_cast<std::size_t>(clientHeight));
    // The read must come before the swap, after which the back buffer's contents are undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, clientWidth, clientHeight, GL_BGRA, GL_UNSIGNED_BYTE, readBack_.data());
    gl_check("Capturar quadro OpenGL");
    capture_.resize(readBack_.size());
    // GL returns the bottom row first. With 720 rows, row 0 of the capture comes from row 719 of
    // the read.
    for (int r = 0; r < clientHeight; ++r)
      std::memcpy(capture_.data() + static_cast<std::size_t>(r) * row,
                  readBack_.data() + static_cast<std::size_t>(clientHeight - 1 - r) * row, row);
    // Every fourth byte, starting at 3, is alpha in BGRA; it is set opaque whatever the
    // framebuffer returned.
    for (std::size_t i = 3; i < capture_.size(); i += 4) capture_[i] = 255;
    captureWidth_ = clientWidth;
    captureHeight_ = clientHeight;
    captureReady_ = true;
  }
  SDL_GL_SwapWindow(window_);
  return true;
}

// Hands over each capture once. The swap avoids copying the pixels and leaves the caller's old
// storage to be reused by the next capture; an unfetched capture is replaced by a newer one.
bool GlRenderer::takeCapture(std::vector<std::uint8_t>& pixels, int& width, int& height) {
  if (!captureReady_) return false;
  pixels.swap(capture_);
  capture_.clear();
  width = captureWidth_;
  height = captureHeight_;
  captureReady_ = false;
  return true;
}

// Unlike the first attempt in initialize, a refused interval throws here.
void GlRenderer::setVsync(bool on) {
  makeCurrent();
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) throw sdl_error("Sincronia vertical");
}

}  // namespace

// SDL keeps these attributes and applies them to contexts created afterwards, so calling this has
// no effect on one that exists.
void prepareOpenGLContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
}

void prepareOpenGLWindow() {
  prepareOpenGLContext();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  // Neither depth nor stencil is used in drawing, so no storage is requested for them.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::unique_ptr<Backend> createOpenGL(SDL_Window* window) {
  if (!window) throw std::runtime_error("Falha ao obter a janela OpenGL");
  auto renderer = std::make_unique<GlRenderer>(window);
  renderer->initialize();  // on failure the destructor releases what was built
  return renderer;
}

// Reads a single error flag. An invalid operation, for example, appends " (OpenGL 0x0502)" to the
// message.
void gl_check(const char* message) {
  GLenum error = glGetError();
  if (error == GL_NO_ERROR) return;
  char text[32];
  std::snprintf(text, sizeof text, " (OpenGL 0x%04x)", static_cast<unsigned>(error));
  throw std::runtime_error(std::string(message) + text);
}

// Returns the exception for the caller to throw. Call it right after the failure, because a later
// SDL call may replace the error text.
std::runtime_error sdl_error(const char* message) {
  return std::runtime_error(std::string(message) + " (SDL " + SDL_GetError() + ")");
}

}  // namespace render
