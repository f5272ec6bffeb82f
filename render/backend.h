// The presenter interface, the 12-float quad record and its conversion into
// vertices and texture runs, shared by every GPU presenter.
#pragma once

#include <algorithm>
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

// What batch_quads keeps from call to call to draw quads in fewer runs: a
// quad may join the latest run of its texture, ahead of quads it meets no
// pixel of, wherever it stands in the list. Each square of the frame
// remembers the latest run that may have drawn on it, so that a quad is
// never drawn before one it could overlap that came before it: the frame's
// pixels are those of the list drawn in order. Its storage is made once,
// for the largest frame and list seen.
struct BatchOrder {
  static constexpr int kSquare = 16;
  // The latest run (plus one) that drew on each square; 0 for none.
  std::vector<std::uint32_t> squares;
  // The latest run (plus one) of each texture id; 0 for none.
  std::vector<std::uint32_t> lastRun;
  // Each drawn quad's run, in list order, and its vertices.
  std::vector<std::uint32_t> runOf;
  std::vector<Vertex> staged;
  // Where the next quad of each run goes in the output.
  std::vector<std::uint32_t> cursor;
};

// Converts `count` records into six vertices each and groups consecutive
// quads of one texture into runs (with `order`, quads of one texture that
// nothing between them overlaps too). `size(id, w, h)` gives a texture's size in
// texels (1 x 1 for a released slot); `step(x, y)` is the presenter's last
// transform of each clip-space position. Returns the number of vertices
// written. A record holding a non-finite value (or whose skew record does) is
// skipped like one naming no texture.
template <typename SizeFn, typename StepFn>
int batch_quads(const float* quads, int count, int width, int height, std::uint32_t tableSize,
                SizeFn&& size, Vertex* out, int capacity, std::vector<Run>& runs, StepFn&& step,
                BatchOrder* order = nullptr) {
  runs.clear();
  int written = 0;
  const float sx = 2.0f / static_cast<float>(width);
  const float sy = 2.0f / static_cast<float>(height);
  // The squares of the frame, for a quad's pixels (a square's margin round
  // its box: a quad touches no pixel outside the squares it is put in).
  const int columns =
      order ? (std::max(width, 1) + BatchOrder::kSquare - 1) / BatchOrder::kSquare : 0;
  const int rows =
      order ? (std::max(height, 1) + BatchOrder::kSquare - 1) / BatchOrder::kSquare : 0;
  if (order) {
    order->squares.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
    order->lastRun.assign(static_cast<std::size_t>(tableSize) + 1, 0);
    order->runOf.clear();
    if (order->staged.size() < static_cast<std::size_t>(std::max(capacity, 0)))
      order->staged.resize(static_cast<std::size_t>(capacity));
  }
  Vertex* staged = order ? order->staged.data() : out;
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
    Vertex* v = staged + written;
    v[0] = corner[0];
    v[1] = corner[1];
    v[2] = corner[2];
    v[3] = corner[2];
    v[4] = corner[3];
    v[5] = corner[0];
    if (order) {
      // The squares under the quad's box, a pixel wide of it all round.
      float left = px[0], right = px[0], top = py[0], bottom = py[0];
      for (int c = 1; c < 4; ++c) {
        left = std::min(left, px[c]);
        right = std::max(right, px[c]);
        top = std::min(top, py[c]);
        bottom = std::max(bottom, py[c]);
      }
      const auto square = [](float at, int most) {
        const float s = std::floor(at / static_cast<float>(BatchOrder::kSquare));
        return static_cast<int>(std::clamp(s, -1.0f, static_cast<float>(most)));
      };
      const int c0 = std::max(square(left - 1, columns), 0),
                c1 = std::min(square(right + 1, columns), columns - 1);
      const int r0 = std::max(square(top - 1, rows), 0),
                r1 = std::min(square(bottom + 1, rows), rows - 1);
      const auto eachSquare = [&](auto&& at) {
        for (int row = r0; row <= r1; ++row)
          for (int column = c0; column <= c1; ++column)
            at(order->squares[static_cast<std::size_t>(row) * columns + column]);
      };
      std::uint32_t latest = 0;
      eachSquare([&](std::uint32_t drawn) { latest = std::max(latest, drawn); });
      // Its texture's latest run, unless a run after that one may have
      // drawn where it does.
      std::uint32_t& last = order->lastRun[id];
      if (last == 0 || last < latest) {
        runs.push_back(Run{id, 0, 0});
        last = static_cast<std::uint32_t>(runs.size());
      }
      runs[last - 1].count += 6;
      order->runOf.push_back(last - 1);
      eachSquare([&](std::uint32_t& drawn) { drawn = std::max(drawn, last); });
    } else if (!runs.empty() && runs.back().texture == id) {
      runs.back().count += 6;
    } else {
      runs.push_back(Run{id, static_cast<std::uint32_t>(written), 6});
    }
    written += 6;
    i += advance;
  }
  if (order) {
    // Each run's vertices together, in the runs' order; within a run, in
    // the list's.
    std::vector<std::uint32_t>& cursor = order->cursor;
    cursor.resize(runs.size());
    std::uint32_t first = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      runs[r].first = first;
      cursor[r] = first;
      first += runs[r].count;
    }
    for (std::size_t k = 0; k < order->runOf.size(); ++k) {
      std::uint32_t& at = cursor[order->runOf[k]];
      std::copy(staged + k * 6, staged + k * 6 + 6, out + at);
      at += 6;
    }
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
