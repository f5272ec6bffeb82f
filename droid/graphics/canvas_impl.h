#pragma once
// Internals of the canvas, shared by its source files.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "droid/graphics/canvas.h"
#include "droid/graphics/gfx.h"
#include "droid/graphics/mask_cache.h"
#include "droid/graphics/shader.h"
#include "droid/graphics/text_hook.h"

namespace droid {

struct ClipMask {
  gfx::Image image;  // A8
  gfx::BoxI box;
};

struct CanvasState {
  gfx::Matrix2D matrix;
  gfx::BoxI clip;
  std::shared_ptr<const ClipMask> mask;
  int layerIndex = 0;
  bool opensLayer = false;
};

struct CanvasLayer {
  gfx::Image image;
  gfx::Context context;
  int originX = 0, originY = 0;
  bool isTarget = false;
  bool empty = false;
  double alpha = 1.0;
  std::shared_ptr<ColorFilter> colorFilter;
  gfx::CompOp compOp = gfx::CompOp::kSrcOver;
};

struct Geometry {
  gfx::PathData path;
  gfx::FillRule fillRule = gfx::FillRule::kNonZero;
  bool inverse = false;
  bool isRect = false;
  gfx::RectD rect;
  bool strokeOnly = false;
  bool fillOnly = false;
  double fakeBold = 0;
};

// A shape drawn into a coverage mask: a borrowed callable, which outlives
// the call it is handed to (a lambda written at the call), so that drawing
// a mask makes no function object.
class CoverageFn {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, CoverageFn>>>
  CoverageFn(const F& f)  // NOLINT(google-explicit-constructor): lambdas convert at the call
      : object_(&f),
        call_([](const void* o, gfx::Context& c) { (*static_cast<const F*>(o))(c); }) {}
  void operator()(gfx::Context& c) const { call_(object_, c); }

 private:
  const void* object_;
  void (*call_)(const void*, gfx::Context&);
};

namespace gfx {
struct GlyphMask;
}

// A glyph's mask placed for drawing text through the glyph cache.
struct PlacedGlyph {
  std::shared_ptr<const gfx::GlyphMask> mask;
  int x = 0, y = 0;  // device position of the mask's top-left pixel
};

struct Canvas::Impl {
  std::shared_ptr<Bitmap> bitmap;
  std::vector<std::unique_ptr<CanvasLayer>> layers;
  std::vector<CanvasState> states;
  // Blurred masks of shadows and blur mask filters, reused by equal draws.
  MaskCache maskCache;
  // The key of the blurred mask a draw looks for, its path's storage kept
  // from draw to draw (a stored entry takes a copy).
  MaskKey keptKey;
  // The path storage of the last plain shape or text outline drawn, lent
  // to the next one (KeptGeometry in canvas_draw.cpp).
  gfx::PathData keptPath;
  // The fill style of the last draw, its gradient stops' storage lent to the
  // next one (KeptStyle).
  gfx::Style keptStyle;
  // A text's placed glyphs, sampled rows and coverage, lent to the next text
  // drawn through the glyph cache (canvas_text.cpp).
  std::vector<PlacedGlyph> keptGlyphs;
  std::vector<uint8_t> keptRows;
  gfx::Image keptTextCoverage;
  // The context that draws coverage masks, and the mask of a draw that keeps
  // none (a shape through a clip mask, an aliased shape).
  gfx::Context coverageContext;
  static constexpr std::size_t kKeptMaskBytes = 1u << 20;
  gfx::Image keptMask;

  Impl();
  ~Impl();

  CanvasState& state() { return states.back(); }
  const CanvasState& state() const { return states.back(); }
  CanvasLayer* layer() {
    const CanvasState& s = state();
    if (s.layerIndex < 0 || s.layerIndex >= static_cast<int>(layers.size())) return nullptr;
    return layers[s.layerIndex].get();
  }
  // A target, a clip and a layer that takes pixels.
  bool drawable() {
    CanvasLayer* l = layer();
    return bitmap && !state().clip.empty() && l && !l->empty;
  }

  void attach(std::shared_ptr<Bitmap> target);
  void endLayers();
  static void prepareContext(CanvasLayer& layer, const gfx::BoxI& clip);
  void touchTarget(const CanvasLayer& layer) {
    if (layer.isTarget && bitmap) bitmap->touched();
  }

  // Coverage masks.
  static gfx::Image newA8(int width, int height);
  // The coverage of the shape over box under matrix m, drawn through the
  // kept coverage context: a new image, or into out in its own storage.
  gfx::Image coverage(const gfx::BoxI& box, const gfx::Matrix2D& m, const CoverageFn& draw);
  void coverageInto(gfx::Image& out, const gfx::BoxI& box, const gfx::Matrix2D& m,
                    const CoverageFn& draw);
  static void multiplyMask(gfx::Image& image, const gfx::BoxI& box, const ClipMask& mask);
  void installCoverage(gfx::Image c, const gfx::BoxI& n);
  void clipWithCoverage(const CoverageFn& shape, const gfx::BoxI& bounds, bool inverse);
  void emptyClip();

  // Drawing.
  void drawGeometry(const Geometry& g, const Paint& paint);
  void drawShadow(const Geometry& g, const Paint& paint, bool fill, bool stroke);
  // The key of a blurred mask of the geometry over box n under matrix m,
  // into key (every field set).
  static void maskKey(uint8_t route, const Geometry& g, const Paint& paint, bool fill, bool stroke,
                      const gfx::Matrix2D& m, const gfx::BoxI& n, double sigma, MaskKey& key);
  // Draws shaped text through cached glyph masks; false (nothing drawn) when
  // the paint or the transform needs the outline route.
  bool drawTextMasks(const gfx::Shaped& shaped, const Paint& paint, double x, double y,
                     double fakeBold);
  void drawImage(const Bitmap& bitmap, gfx::RectI src, gfx::RectD dst, const gfx::Matrix2D* extra,
                 const Paint* paint);
};

// A draw's fill style in the canvas's kept storage, given back when the draw
// ends with its pattern's image let go. A draw inside a draw finds no style
// kept and makes its own.
class KeptStyle {
 public:
  explicit KeptStyle(Canvas::Impl& impl) : style(std::move(impl.keptStyle)), impl_(impl) {}
  ~KeptStyle() {
    style.pattern.image.reset();
    impl_.keptStyle = std::move(style);
  }
  KeptStyle(const KeptStyle&) = delete;
  KeptStyle& operator=(const KeptStyle&) = delete;
  gfx::Style style;

 private:
  Canvas::Impl& impl_;
};

// Helpers shared by the drawing files.
namespace canvas_detail {

inline uint32_t div255(uint32_t x) {
  uint32_t t = x + 128;
  return (t + (t >> 8)) >> 8;
}
double blurSigma(double radius, const gfx::Matrix2D& m);
double strokeOutset(const Paint& paint, bool stroke);
gfx::StrokeOptions strokeOptions(const Paint& paint);
// The paint's fill style; with a matrix the shader is placed under it.
void paintStyle(const Paint& paint, const gfx::Matrix2D* matrix, gfx::Style& style, double& alpha);
// The geometry's fill and stroke as the paint draws them, for a mask.
struct PaintCoverage {
  const Geometry& g;
  const Paint& paint;
  bool fill, stroke;
  void operator()(gfx::Context& c) const;
};

}  // namespace canvas_detail

}  // namespace droid
