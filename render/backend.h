// The presenter interface, the 12-float quad record and its conversion into
// vertices and texture runs, shared by every GPU presenter.
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvek {

// Field indices of one quad record (12 consecutive floats).
namespace Quad {
inline constexpr int kFloats = 12;
inline constexpr int kTexture = 0, kX = 1, kY = 2, kWidth = 3, kHeight = 4, kU = 5, kV = 6,
                     kSourceWidth = 7, kSourceHeight = 8, kAlpha = 9, kFlags = 10, kExtra = 11;
}  // namespace Quad

inline constexpr int kQuadMirrorX = 1;
inline constexpr int kQuadMirrorY = 2;
inline constexpr int kQuadTranspose = 4;
inline constexpr int kQuadRotate = 8;
inline constexpr int kQuadTint = 16;
inline constexpr int kQuadFill = 32;
inline constexpr int kQuadSkew = 64;

// Vertices one frame may hold: 30000 quads of 6 vertices.
inline constexpr int kVertexBudget = 180000;

struct Vertex {
  float x, y;     // clip space
  float u, v;     // normalised texture coordinates
  float alpha;    // opacity
  float r, g, b;  // tint
};
static_assert(sizeof(Vertex) == 32);

struct Run {
  std::uint32_t texture;
  std::uint32_t first;
  std::uint32_t count;
};

inline constexpr const char* kGeometryBudgetMessage = "Quadro excedeu o orçamento de geometria.";
inline constexpr const char* kIncompleteGeometryMessage = "Geometria incompleta do personagem.";

namespace detail {

// Truncates toward zero and keeps the low 32 bits; non-finite values give 0.
inline std::uint32_t quadInt(float f) {
  if (!std::isfinite(f)) return 0;
  double t = std::trunc(static_cast<double>(f));
  if (t >= 9.2e18 || t <= -9.2e18) return 0;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(t));
}

inline bool finiteRecord(const float* q, int n) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(q[k])) return false;
  return true;
}

}  // namespace detail

// Converts `count` records into six vertices each and groups consecutive
// quads of one texture into runs. `size(id, w, h)` gives a texture's size in
// texels (1 x 1 for a released slot); `step(x, y)` is the presenter's last
// transform of each clip-space position. Returns the number of vertices
// written. A record holding a non-finite value (or whose skew record does) is
// skipped like one naming no texture.
template <typename SizeFn, typename StepFn>
int batch_quads(const float* quads, int count, int width, int height, std::uint32_t tableSize,
                SizeFn&& size, Vertex* out, int capacity, std::vector<Run>& runs, StepFn&& step) {
  runs.clear();
  int written = 0;
  const float sx = 2.0f / static_cast<float>(width);
  const float sy = 2.0f / static_cast<float>(height);
  for (int i = 0; i < count;) {
    const float* q = quads + static_cast<std::size_t>(i) * Quad::kFloats;
    const std::uint32_t flags = detail::quadInt(q[Quad::kFlags]);
    const std::uint32_t id = detail::quadInt(q[Quad::kTexture]);
    const bool skew = (flags & kQuadSkew) != 0;
    if (skew && i == count - 1) throw std::runtime_error(kIncompleteGeometryMessage);
    const int advance = skew ? 2 : 1;
    const float* s = skew ? q + Quad::kFloats : nullptr;
    if (id == 0 || id > tableSize || !detail::finiteRecord(q, Quad::kFloats) ||
        (s && !detail::finiteRecord(s, 2))) {
      i += advance;
      continue;
    }
    if (written + 6 > capacity) throw std::runtime_error(kGeometryBudgetMessage);
    std::uint32_t tw = 1, th = 1;
    size(id, tw, th);
    if (tw == 0) tw = 1;
    if (th == 0) th = 1;
    const float x = q[Quad::kX], y = q[Quad::kY], w = q[Quad::kWidth], h = q[Quad::kHeight];
    float px[4] = {x, x + w, x + w, x};
    float py[4] = {y, y, y + h, y + h};
    float tu[4], tv[4], al[4];
    const float alpha = q[Quad::kAlpha];
    if (flags & kQuadFill) {
      const float cu = 0.5f / static_cast<float>(tw), cv = 0.5f / static_cast<float>(th);
      for (int c = 0; c < 4; ++c) {
        tu[c] = cu;
        tv[c] = cv;
        al[c] = q[Quad::kU + c] * alpha;
      }
    } else {
      static constexpr float kS[4] = {0, 1, 1, 0};
      static constexpr float kT[4] = {0, 0, 1, 1};
      for (int c = 0; c < 4; ++c) {
        float a = kS[c], b = kT[c];
        if (flags & kQuadTranspose) std::swap(a, b);
        if (flags & kQuadMirrorX) a = 1 - a;
        if (flags & kQuadMirrorY) b = 1 - b;
        tu[c] = (q[Quad::kU] + a * q[Quad::kSourceWidth]) / static_cast<float>(tw);
        tv[c] = (q[Quad::kV] + b * q[Quad::kSourceHeight]) / static_cast<float>(th);
        al[c] = alpha;
      }
    }
    if (s) {
      py[1] += s[0];
      py[2] += s[0];
      px[2] += s[1];
      px[3] += s[1];
    }
    if (flags & kQuadRotate) {
      const float cx = x + w / 2, cy = y + h / 2;
      const float cs = std::cos(q[Quad::kExtra]), sn = std::sin(q[Quad::kExtra]);
      for (int c = 0; c < 4; ++c) {
        const float dx = px[c] - cx, dy = py[c] - cy;
        px[c] = cx + dx * cs - dy * sn;
        py[c] = cy + dx * sn + dy * cs;
      }
    }
    float r = 1, g = 1, b = 1;
    if (flags & kQuadTint) {
      const std::uint32_t t = detail::quadInt(q[Quad::kExtra]);
      r = static_cast<float>((t >> 16) & 255) / 255.0f;
      g = static_cast<float>((t >> 8) & 255) / 255.0f;
      b = static_cast<float>(t & 255) / 255.0f;
    }
    Vertex corner[4];
    for (int c = 0; c < 4; ++c) {
      float cx = px[c] * sx - 1, cy = py[c] * sy - 1;
      step(cx, cy);
      corner[c] = Vertex{cx, cy, tu[c], tv[c], al[c], r, g, b};
    }
    Vertex* v = out + written;
    v[0] = corner[0];
    v[1] = corner[1];
    v[2] = corner[2];
    v[3] = corner[2];
    v[4] = corner[3];
    v[5] = corner[0];
    if (!runs.empty() && runs.back().texture == id) {
      runs.back().count += 6;
    } else {
      runs.push_back(Run{id, static_cast<std::uint32_t>(written), 6});
    }
    written += 6;
    i += advance;
  }
  return written;
}

}  // namespace orvek

namespace render {

// The failure of a texture call naming an id that no live texture has.
inline std::runtime_error missingTexture(unsigned id) {
  return std::runtime_error("Textura inexistente: " + std::to_string(id));
}

// The most textures a presenter holds at once; one more fails its upload.
inline constexpr int kMaxLiveTextures = 1000;

// A GPU presenter: textures by id and the frame's quad list.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual unsigned texture(const std::uint8_t* pixels, int width, int height, int stride) = 0;
  virtual void update(unsigned id, const std::uint8_t* pixels, int stride, int x, int y, int width,
                      int height) = 0;
  virtual void release(unsigned id) = 0;
  virtual bool draw(const float* quads, int count, int width, int height, bool resized) = 0;
  virtual void setVsync(bool on) = 0;
  virtual const char* api() const = 0;
  virtual std::string deviceName() const = 0;
};

// A presenter that also clips the world's quads and captures frames.
class Extended : public Backend {
 public:
  virtual void setWorldClip(int count, int x, int y, int width, int height) = 0;
  virtual void requestCapture() = 0;
  virtual bool takeCapture(std::vector<std::uint8_t>& pixels, int& width, int& height) = 0;
};

// The world clip as stored by setWorldClip: negative count and size become 0.
struct WorldClip {
  int count = 0, x = 0, y = 0, width = 0, height = 0;
  void set(int c, int cx, int cy, int w, int h) {
    count = c < 0 ? 0 : c;
    x = cx;
    y = cy;
    width = w < 0 ? 0 : w;
    height = h < 0 ? 0 : h;
  }
  // Hands out the count for one frame and zeroes it.
  int take() {
    int c = count;
    count = 0;
    return c;
  }
};

}  // namespace render
