// The drawing context of the rendering layer, over Cairo image surfaces.
//
// Cairo does most of the work; this file adds what it lacks or does
// differently: sweep gradients and patterns with a different extend mode per
// axis (rendered per pixel), the product operator, operators that must leave
// pixels outside the shape untouched (composed here through a coverage mask),
// global alpha as coverage for every operator, and the guard that keeps
// non-invertible matrices away from Cairo (a context that saw one stays broken).

#include "droid/graphics/gfx.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace droid::gfx {

namespace {

// A full turn in radians; renderProcedural divides sweep angles by it, so that one turn becomes
// the range 0 to 1 of a gradient offset.
constexpr double kTwoPi = 6.28318530717958647692;

// Rounded x / 255 without a division, for x up to 255 * 255. For example 255 * 128 = 32640 gives t
// = 32768, and (32768 + 128) >> 8 = 128. Callers must keep sums of products within 65025, as a
// weighted pair with weights adding up to 255 does.
inline uint32_t div255(uint32_t x) {
  uint32_t t = x + 128;
  return (t + (t >> 8)) >> 8;
}

// Wraps the image's pixels, or a sub-rectangle of them, in a Cairo surface without copying. The
// pixels must outlive the surface, and the caller destroys it. A negative w or h means the full
// width or height of the image, so it goes with x or y left at 0.
cairo_surface_t* surfaceOf(const Image& img, int x = 0, int y = 0, int w = -1, int h = -1) {
  if (img.empty()) return nullptr;
  cairo_format_t fmt = img.format() == Format::kA8 ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32;
  int bpp = img.format() == Format::kA8 ? 1 : 4;
  if (w < 0) w = img.width();
  if (h < 0) h = img.height();
  // The sub-rectangle keeps the full image's stride, so moving the start pointer is enough to
  // select it.
  unsigned char* p = img.data() + static_cast<std::ptrdiff_t>(y) * img.stride() + x * bpp;
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(p, fmt, w, h, static_cast<int>(img.stride()));
  // Cairo reports failure through an error surface, not a null pointer; it is turned into null
  // here so that callers have one thing to test.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// Cairo takes xx, yx, xy, yy, x0, y0, with x' = xx*x + xy*y + x0. That is the member order m00,
// m01, m10, m11, m20, m21, so no transposition is needed.
cairo_matrix_t toCairo(const Matrix2D& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.m00, m.m01, m.m10, m.m11, m.m20, m.m21);
  return c;
}

cairo_extend_t toCairo(ExtendMode e) {
  switch (e) {
    case ExtendMode::kRepeat:
      return CAIRO_EXTEND_REPEAT;
    case ExtendMode::kReflect:
      return CAIRO_EXTEND_REFLECT;
    default:
      return CAIRO_EXTEND_PAD;
  }
}

// Used for the draws that Cairo composites itself. kSrcOver has no case of its own and takes the
// default.
cairo_operator_t toCairo(CompOp op) {
  switch (op) {
    case CompOp::kClear:
      return CAIRO_OPERATOR_CLEAR;
    case CompOp::kSrcCopy:
      return CAIRO_OPERATOR_SOURCE;
    case CompOp::kDstCopy:
      return CAIRO_OPERATOR_DEST;
    case CompOp::kDstOver:
      return CAIRO_OPERATOR_DEST_OVER;
    case CompOp::kSrcIn:
      return CAIRO_OPERATOR_IN;
    case CompOp::kDstIn:
      return CAIRO_OPERATOR_DEST_IN;
    case CompOp::kSrcOut:
      return CAIRO_OPERATOR_OUT;
    case CompOp::kDstOut:
      return CAIRO_OPERATOR_DEST_OUT;
    case CompOp::kSrcAtop:
      return CAIRO_OPERATOR_ATOP;
    case CompOp::kDstAtop:
      return CAIRO_OPERATOR_DEST_ATOP;
    case CompOp::kXor:
      return CAIRO_OPERATOR_XOR;
    case CompOp::kDarken:
      return CAIRO_OPERATOR_DARKEN;
    case CompOp::kLighten:
      return CAIRO_OPERATOR_LIGHTEN;
    case CompOp::kScreen:
      return CAIRO_OPERATOR_SCREEN;
    case CompOp::kPlus:
      return CAIRO_OPERATOR_ADD;
    case CompOp::kOverlay:
      return CAIRO_OPERATOR_OVERLAY;
    default:
      return CAIRO_OPERATOR_OVER;
  }
}

// Operators Cairo lacks, or applies outside the shape: composed here.
bool composedHere(CompOp op) {
  // Cairo applies IN, OUT, DEST_IN and DEST_ATOP even where the mask is zero, which would wipe the
  // destination around the shape. kModulate is in the list because Cairo has no plain product of
  // source and destination over all four channels.
  return op == CompOp::kSrcIn || op == CompOp::kDstIn || op == CompOp::kSrcOut ||
         op == CompOp::kDstAtop || op == CompOp::kModulate;
}

// Replays the commands into Cairo under the context's current matrix. (cx, cy) follows the current
// point, which a quadratic needs for its conversion, and (sx, sy) is the start of the figure,
// where a close returns to.
void buildPath(cairo_t* cr, const PathData& p) {
  cairo_new_path(cr);
  const uint8_t* c = p.cmds();
  const PointD* v = p.vertices();
  size_t n = p.size();
  double cx = 0, cy = 0, sx = 0, sy = 0;
  for (size_t i = 0; i < n;) {
    switch (c[i]) {
      case PathData::kMove:
        cairo_move_to(cr, v[i].x, v[i].y);
        cx = sx = v[i].x;
        cy = sy = v[i].y;
        i++;
        break;
      case PathData::kOn:
        cairo_line_to(cr, v[i].x, v[i].y);
        cx = v[i].x;
        cy = v[i].y;
        i++;
        break;
      case PathData::kQuad:
        // The control vertex and its end point are consumed together. A curve cut short at the end
        // of the data adds nothing, and the step past n ends the loop without reading beyond the
        // arrays.
        if (i + 1 < n) {
          const PointD& q = v[i];
          const PointD& e = v[i + 1];
          // Cairo has cubics only, so the quadratic is raised in degree: each cubic control lies
          // two thirds of the way from an end point to q. From (0,0) with q = (3,3) to (6,0), the
          // controls are (2,2) and (4,2).
          cairo_curve_to(cr, cx + 2.0 / 3.0 * (q.x - cx), cy + 2.0 / 3.0 * (q.y - cy),
                         e.x + 2.0 / 3.0 * (q.x - e.x), e.y + 2.0 / 3.0 * (q.y - e.y), e.x, e.y);
          cx = e.x;
          cy = e.y;
        }
        i += 2;
        break;
      case PathData::kCubic:
        if (i + 2 < n) {
          cairo_curve_to(cr, v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, v[i + 2].x, v[i + 2].y);
          cx = v[i + 2].x;
          cy = v[i + 2].y;
        }
        i += 3;
        break;
      case PathData::kClose:
        cairo_close_path(cr);
        // The vertex stored with a close is not read. A curve that follows without a move starts
        // from the figure's first point, as it does in Cairo.
        cx = sx;
        cy = sy;
        i++;
        break;
      default:
        i++;
        break;
    }
  }
}

// Straight ARGB to the premultiplied form that the pixels use: 0x80FF0000 becomes 0x80800000.
// Opaque and fully transparent colours take the short ways out.
uint32_t premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  uint32_t r = div255(((argb >> 16) & 0xFF) * a);
  uint32_t g = div255(((argb >> 8) & 0xFF) * a);
  uint32_t b = div255((argb & 0xFF) * a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// --- per-pixel sources -----------------------------------------------------

struct StopTable {
  uint32_t lut[256];  // premultiplied colour at t = i / 255
};

// Samples the stops at 256 evenly spaced offsets. Colours are interpolated with straight alpha in
// 16 bits per channel and premultiplied last. The scan for k expects stops in ascending order of
// offset; without stops the table is transparent.
void buildLut(const std::vector<GradientStop>& stops, StopTable& out) {
  auto straight = [](uint64_t c, int shift) { return static_cast<double>((c >> shift) & 0xFFFF); };
  for (int i = 0; i < 256; i++) {
    double t = i / 255.0;
    uint32_t argb = 0;
    if (!stops.empty()) {
      size_t k = 0;
      while (k < stops.size() && stops[k].offset < t) k++;
      double c[4];
      // Before the first stop and after the last one, the colour of that end stop holds.
      if (k == 0 || k == stops.size()) {
        const GradientStop& s = stops[k == 0 ? 0 : stops.size() - 1];
        for (int j = 0; j < 4; j++) c[j] = straight(s.rgba64, 48 - 16 * j);
      } else {
        const GradientStop& a = stops[k - 1];
        const GradientStop& b = stops[k];
        double span = b.offset - a.offset;
        // Here a.offset < t <= b.offset, so u lies in (0, 1]; the fallback of 1 serves an offset
        // that is not a number. Two stops at the same offset give a hard edge, since the scan
        // moves past both as soon as t exceeds them.
        double u = span > 0 ? (t - a.offset) / span : 1.0;
        for (int j = 0; j < 4; j++) {
          double ca = straight(a.rgba64, 48 - 16 * j), cb = straight(b.rgba64, 48 - 16 * j);
          c[j] = ca + (cb - ca) * u;
        }
      }
      uint32_t ch[4];
      for (int j = 0; j < 4; j++) {
        // Dividing by 257 takes 16 bits to 8 exactly at both ends: 65535 / 257 = 255. Index 0 is
        // alpha, then red, green and blue.
        ch[j] = static_cast<uint32_t>(std::clamp(std::lround(c[j] / 257.0), 0L, 255L));
      }
      argb = (ch[0] << 24) | (ch[1] << 16) | (ch[2] << 8) | ch[3];
    }
    out.lut[i] = premultiply(argb);
  }
}

// Maps any integer coordinate to 0..n-1; n must be positive, which makeSource checks before it
// renders a pattern. With n = 4, repeat takes -1 to 3, and reflect takes 4 to 3 and -1 to 0, so
// the edge pixel appears twice at each mirror.
int wrap(int v, int n, ExtendMode e) {
  switch (e) {
    case ExtendMode::kRepeat: {
      int m = v % n;
      // The remainder of a negative number is negative or zero in C++, so it is shifted up by one
      // period.
      return m < 0 ? m + n : m;
    }
    case ExtendMode::kReflect: {
      int p = 2 * n;
      int m = v % p;
      if (m < 0) m += p;
      return m < n ? m : p - 1 - m;
    }
    default:
      return std::clamp(v, 0, n - 1);
  }
}

// Fills a PRGB32 image covering device box r with the style, whose pattern
// space maps to the device by g. Used for the sources Cairo cannot express.
bool renderProcedural(const FillStyle& style, const Matrix2D& g, const BoxI& r, Image& out) {
  Matrix2D inv;
  if (!g.invert(inv)) return false;
  if (!out.recreate(r.width(), r.height(), Format::kPRGB32)) return false;
  if (style.kind == FillStyle::kGradient) {
    StopTable lut;
    buildLut(style.gradient.stops, lut);
    const Gradient& gr = style.gradient;
    for (int y = 0; y < r.height(); y++) {
      auto* row = reinterpret_cast<uint32_t*>(out.row(y));
      for (int x = 0; x < r.width(); x++) {
        // The inverse matrix takes the centre of each device pixel back to pattern space; r.x0 and
        // r.y0 turn positions in the image into device positions.
        PointD p = inv.map(r.x0 + x + 0.5, r.y0 + y + 0.5);
        double a = std::atan2(p.y - gr.y0, p.x - gr.x0) - gr.r;
        double t = a / kTwoPi;
        // Removes whole turns, negative ones included: -0.25 becomes 0.75. With gr.r = 0, a point
        // straight below the centre on a y-down screen has t = 0.25 and reads table entry 64.
        t -= std::floor(t);
        // Must come before the conversion to int, which is undefined for values that are not
        // finite.
        if (!std::isfinite(t)) t = 0;
        row[x] = lut.lut[std::clamp(static_cast<int>(t * 255.0 + 0.5), 0, 255)];
      }
    }
    return true;
  }
  const Pattern& pt = style.pattern;
  int w = pt.area.w, h = pt.area.h;
  const Image& src = pt.image;
  // Nearest-pixel lookup, reached when bilinear filtering is off. Each axis is wrapped within the
  // tile by its own mode, then shifted to the tile's place in the image.
  auto pixel = [&](int ix, int iy) -> uint32_t {
    ix = wrap(ix, w, pt.extendX) + pt.area.x;
    iy = wrap(iy, h, pt.extendY) + pt.area.y;
    return reinterpret_cast<const uint32_t*>(src.row(iy))[ix];
  };
  for (int y = 0; y < r.height(); y++) {
    auto* row = reinterpret_cast<uint32_t*>(out.row(y));
    for (int x = 0; x < r.width(); x++) {
      PointD p = inv.map(r.x0 + x + 0.5, r.y0 + y + 0.5);
      // The pixel stays transparent, as the image starts out zero-filled.
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      // The bound keeps the conversion to int in range for points mapped very far away.
      double px = std::clamp(p.x, -1e9, 1e9), py = std::clamp(p.y, -1e9, 1e9);
      row[x] = pixel(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)));
    }
  }
  return true;
}

// Bilinear counterpart of the pattern part of renderProcedural. The caller has already inverted
// the matrix and sized out to r.
void renderProceduralBilinear(const Pattern& pt, const Matrix2D& inv, const BoxI& r, Image& out) {
  int w = pt.area.w, h = pt.area.h;
  auto pixel = [&](int ix, int iy) -> uint32_t {
    // The four neighbours are wrapped one by one, so blending runs across tile seams: under
    // repeat, the right neighbour of the last column is column 0.
    ix = wrap(ix, w, pt.extendX) + pt.area.x;
    iy = wrap(iy, h, pt.extendY) + pt.area.y;
    return reinterpret_cast<const uint32_t*>(pt.image.row(iy))[ix];
  };
  for (int y = 0; y < r.height(); y++) {
    auto* row = reinterpret_cast<uint32_t*>(out.row(y));
    for (int x = 0; x < r.width(); x++) {
      PointD p = inv.map(r.x0 + x + 0.5, r.y0 + y + 0.5);
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      // Pixel centres lie at +0.5, so half a pixel is taken off before the split into index and
      // fraction. At p.x = 2.5 the index is 2 with weight 0 for column 3, and the pixel comes
      // through unblended.
      double px = std::clamp(p.x - 0.5, -1e9, 1e9), py = std::clamp(p.y - 0.5, -1e9, 1e9);
      double fx = std::floor(px), fy = std::floor(py);
      int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
      uint32_t wx = static_cast<uint32_t>((px - fx) * 256),
               wy = static_cast<uint32_t>((py - fy) * 256);
      uint32_t c00 = pixel(ix, iy), c10 = pixel(ix + 1, iy), c01 = pixel(ix, iy + 1),
               c11 = pixel(ix + 1, iy + 1);
      uint32_t res = 0;
      for (int s = 0; s < 32; s += 8) {
        uint32_t a = (c00 >> s) & 0xFF, b = (c10 >> s) & 0xFF, c = (c01 >> s) & 0xFF,
                 d = (c11 >> s) & 0xFF;
        // Weights are in 256ths, so a fraction of 0.25 gives 192 to the left pixel and 64 to the
        // right. The two passes scale by 65536 together, which the shift by 16 takes out after
        // adding half for rounding.
        uint32_t top = a * (256 - wx) + b * wx, bot = c * (256 - wx) + d * wx;
        uint32_t v = (top * (256 - wy) + bot * wy + 32768) >> 16;
        res |= std::min(v, 255u) << s;
      }
      row[x] = res;
    }
  }
}

// Composes src over device box r of dst for the operators done here:
// d' = lerp(d, op(s, d), coverage * alpha).
void composeHere(const Image& dst, const BoxI& r, const uint8_t* cov, std::ptrdiff_t covStride,
                 const uint8_t* src, std::ptrdiff_t srcStride, uint32_t alpha255, CompOp op) {
  // dst is addressed in device coordinates, while src and cov start at the corner of r. Both
  // images must hold 32-bit premultiplied pixels, and r must lie inside dst.
  for (int y = 0; y < r.height(); y++) {
    auto* d = reinterpret_cast<uint32_t*>(dst.row(r.y0 + y)) + r.x0;
    const auto* s = reinterpret_cast<const uint32_t*>(src + y * srcStride);
    const uint8_t* c = cov ? cov + y * covStride : nullptr;
    for (int x = 0; x < r.width(); x++) {
      uint32_t m = c ? div255(c[x] * alpha255) : alpha255;
      // Pixels without coverage are left alone, which is what Cairo's own form of these operators
      // would not do.
      if (m == 0) continue;
      uint32_t dv = d[x], sv = s[x];
      uint32_t da = dv >> 24, sa = sv >> 24;
      uint32_t out = 0;
      // Alpha goes through the same formula as the colours, which holds because the values are
      // premultiplied.
      for (int sh = 0; sh < 32; sh += 8) {
        uint32_t dc = (dv >> sh) & 0xFF, sc = (sv >> sh) & 0xFF, rc;
        switch (op) {
          case CompOp::kSrcIn:
            rc = div255(sc * da);
            break;
          case CompOp::kDstIn:
            rc = div255(dc * sa);
            break;
          case CompOp::kSrcOut:
            rc = div255(sc * (255 - da));
            break;
          case CompOp::kDstAtop:
            // The sum stays within 255 * 255, because a premultiplied channel is no larger than
            // its alpha.
            rc = div255(dc * sa + sc * (255 - da));
            break;
          default:  // product
            rc = div255(sc * dc);
            break;
        }
        // With m = 128, a destination channel of 200 and an operator result of 100 give (200 * 127
        // + 100 * 128) / 255, rounded to 150.
        out |= div255(dc * (255 - m) + rc * m) << sh;
      }
      d[x] = out;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------

struct Context::Impl {
  // Shares the pixels of the bound image and so keeps them alive while surface points into them.
  Image target;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  Matrix2D tf;
  // In device pixels, unaffected by tf; draw cuts it to the target again before use.
  BoxI clip;
  CompOp op = CompOp::kSrcOver;
  double alpha = 1;
  FillRule rule = FillRule::kNonZero;
  bool bilinear = true;
  FillStyle fill;
  FillStyle stroke;
  // A draw's coverage, source and rendered pattern, kept for the next draw
  // (each let go when it grows past kKeptBytes).
  static constexpr std::size_t kKeptBytes = 1u << 20;
  // coverageOf writes only the covered parts for some shapes, and so counts on recreate handing
  // back zeroed pixels.
  Image keptCoverage, keptSource, keptPattern;

  // kRectD, kFill and kStroke go through tf; the other kinds are placed in whole device pixels.
  enum Kind { kAll, kRectI, kRectD, kFill, kStroke, kMask, kBlit };
  // One draw request. Which members count depends on kind, and the pointers are borrowed from the
  // caller for the length of the draw.
  struct Shape {
    Kind kind;
    RectI ri;
    RectD rd;
    const PathData* path = nullptr;
    const StrokeOptions* so = nullptr;
    const Image* image = nullptr;
    int x = 0, y = 0;
  };

  BoxI fullBox() const { return {0, 0, target.width(), target.height()}; }

  // Sets the CTM and builds the shape's path; for masks and blits nothing.
  void emitGeometry(cairo_t* c, const Shape& s) {
    switch (s.kind) {
      case kAll:
        cairo_identity_matrix(c);
        cairo_new_path(c);
        cairo_rectangle(c, clip.x0, clip.y0, clip.width(), clip.height());
        break;
      case kRectI:
        cairo_identity_matrix(c);
        cairo_new_path(c);
        cairo_rectangle(c, s.ri.x, s.ri.y, s.ri.w, s.ri.h);
        break;
      case kBlit:
      case kMask:
        cairo_identity_matrix(c);
        cairo_new_path(c);
        // A blit is painted by filling this rectangle, with the image as the source.
        cairo_rectangle(c, s.x, s.y, s.image->width(), s.image->height());
        break;
      case kRectD: {
        cairo_matrix_t m = toCairo(tf);
        cairo_set_matrix(c, &m);
        cairo_new_path(c);
        cairo_rectangle(c, s.rd.x, s.rd.y, s.rd.w, s.rd.h);
        // Cairo transforms points as they are added, so the finished path stays in device space
        // when the matrix is reset.
        cairo_identity_matrix(c);
        break;
      }
      case kFill: {
        cairo_matrix_t m = toCairo(tf);
        cairo_set_matrix(c, &m);
        buildPath(c, *s.path);
        cairo_identity_matrix(c);
        break;
      }
      case kStroke: {
        cairo_matrix_t m = toCairo(tf);
        cairo_set_matrix(c, &m);
        buildPath(c, *s.path);
        // The pen takes its shape from the matrix in force when cairo_stroke runs, so the matrix
        // is left set on return. Under a scale of 3, a width of 2 draws 6 device pixels; with
        // transformBefore it draws 2.
        if (s.so->transformBefore) cairo_identity_matrix(c);
        double w = s.so->width;
        // Written as a negated comparison so that NaN is caught along with negative widths.
        if (!(w >= 0) || !std::isfinite(w)) w = 0;
        cairo_set_line_width(c, w);
        double ml = s.so->miterLimit;
        cairo_set_miter_limit(c, std::isfinite(ml) ? std::max(ml, 1.0) : 1.0);
        cairo_set_line_join(c, s.so->join == StrokeJoin::kRound   ? CAIRO_LINE_JOIN_ROUND
                               : s.so->join == StrokeJoin::kBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                  : CAIRO_LINE_JOIN_MITER);
        cairo_set_line_cap(c, s.so->cap == StrokeCap::kRound    ? CAIRO_LINE_CAP_ROUND
                              : s.so->cap == StrokeCap::kSquare ? CAIRO_LINE_CAP_SQUARE
                                                                : CAIRO_LINE_CAP_BUTT);
        break;
      }
      default:
        break;
    }
  }

  // Device box touched by the shape, within the clip.
  BoxI shapeBox(const Shape& s) {
    BoxI b;
    switch (s.kind) {
      case kAll:
        b = clip;
        break;
      case kRectI:
        b = {s.ri.x, s.ri.y, s.ri.x + s.ri.w, s.ri.y + s.ri.h};
        break;
      case kMask:
      case kBlit:
        b = {s.x, s.y, s.x + s.image->width(), s.y + s.image->height()};
        break;
      default: {
        // The shape is measured on the live context. Save and restore protect its matrix and line
        // settings but not the path, which has to be cleared separately.
        cairo_save(cr);
        emitGeometry(cr, s);
        double x0, y0, x1, y1;
        if (s.kind == kStroke) {
          // Extents in user space map to a parallelogram: take its device bounds.
          double ux0, uy0, ux1, uy1;
          cairo_stroke_extents(cr, &ux0, &uy0, &ux1, &uy1);
          double px[4] = {ux0, ux1, ux0, ux1}, py[4] = {uy0, uy0, uy1, uy1};
          for (int i = 0; i < 4; i++) cairo_user_to_device(cr, &px[i], &py[i]);
          x0 = *std::min_element(px, px + 4);
          x1 = *std::max_element(px, px + 4);
          y0 = *std::min_element(py, py + 4);
          y1 = *std::max_element(py, py + 4);
        } else {
          // emitGeometry left the identity matrix in place for fills and rectangles, so these
          // extents are already in device units.
          cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
        }
        cairo_new_path(cr);
        cairo_restore(cr);
        b = roundOut({x0, y0, x1, y1});
        // A margin of one pixel for antialiased edges.
        b.x0 -= 1;
        b.y0 -= 1;
        b.x1 += 1;
        b.y1 += 1;
        break;
      }
    }
    // draw has already cut clip to the target, so the box can index target pixels directly.
    return intersect(b, clip);
  }

  // The device-space source for the style; null when it cannot be drawn.
  // Sources Cairo lacks are rendered over box r into holder.
  cairo_pattern_t* makeSource(const FillStyle& st, double fold, const BoxI* r, Image& holder,
                              bool& needBox) {
    // A null result with needBox set asks the caller to call again with a box; null without it
    // means there is nothing to draw. The caller owns a returned pattern, and one rendered into
    // holder borrows its pixels, so holder must stay unchanged until the pattern is gone.
    needBox = false;
    if (st.kind == FillStyle::kSolid) {
      uint32_t c = st.color;
      // Cairo expects straight colour here, so the colour is passed without premultiplying, and
      // fold scales its alpha alone.
      return cairo_pattern_create_rgba(((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                       (c & 0xFF) / 255.0, ((c >> 24) & 0xFF) / 255.0 * fold);
    }
    bool procedural = false;
    Matrix2D g;
    if (st.kind == FillStyle::kGradient) {
      // Style space goes to user space first, then through tf to the device.
      g = Matrix2D::multiply(st.gradient.transform, tf);
      procedural = st.gradient.type == Gradient::kConic;
    } else {
      if (st.pattern.image.empty() || st.pattern.area.w <= 0 || st.pattern.area.h <= 0) {
        return nullptr;
      }
      g = Matrix2D::multiply(st.pattern.transform, tf);
      procedural = st.pattern.extendX != st.pattern.extendY;
    }
    Matrix2D inv;
    // A Cairo pattern matrix runs from the device to the pattern, hence the inverse. A singular
    // matrix has to stop here, before Cairo sees it.
    if (!g.invertible() || !g.invert(inv)) return nullptr;
    // fold is not applied to procedural sources or to images; draw passes 1 for those and puts
    // alpha into the coverage.
    if (procedural) {
      if (!r) {
        needBox = true;
        return nullptr;
      }
      bool ok;
      if (st.kind == FillStyle::kPattern && bilinear) {
        ok = holder.recreate(r->width(), r->height(), Format::kPRGB32);
        if (ok) renderProceduralBilinear(st.pattern, inv, *r, holder);
      } else {
        ok = renderProcedural(st, g, *r, holder);
      }
      if (!ok) return nullptr;
      cairo_surface_t* s = surfaceOf(holder);
      if (!s) return nullptr;
      cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
      cairo_surface_destroy(s);
      cairo_matrix_t m;
      // Device pixel (r.x0, r.y0) has to read pixel (0, 0) of the rendered image. With r.x0 = 40,
      // device column 40 reads column 0.
      cairo_matrix_init_translate(&m, -r->x0, -r->y0);
      cairo_pattern_set_matrix(p, &m);
      cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
      return p;
    }
    cairo_matrix_t cm = toCairo(inv);
    if (st.kind == FillStyle::kGradient) {
      const Gradient& gr = st.gradient;
      // The radial form runs from a circle of radius 0 at the focal point out to the circle of
      // radius gr.r around the centre.
      cairo_pattern_t* p = gr.type == Gradient::kLinear
                               ? cairo_pattern_create_linear(gr.x0, gr.y0, gr.x1, gr.y1)
                               : cairo_pattern_create_radial(gr.x1, gr.y1, 0, gr.x0, gr.y0, gr.r);
      for (const GradientStop& s : gr.stops) {
        auto ch = [&](int shift) { return ((s.rgba64 >> shift) & 0xFFFF) / 65535.0; };
        cairo_pattern_add_color_stop_rgba(p, s.offset, ch(32), ch(16), ch(0), ch(48) * fold);
      }
      cairo_pattern_set_extend(p, toCairo(gr.extend));
      cairo_pattern_set_matrix(p, &cm);
      return p;
    }
    const Pattern& pt = st.pattern;
    // The surface covers the tiling area alone, so Cairo's extend mode repeats that area and not
    // the whole image.
    cairo_surface_t* s = surfaceOf(pt.image, pt.area.x, pt.area.y, pt.area.w, pt.area.h);
    if (!s) return nullptr;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);
    // One mode serves both axes, since patterns with differing modes were rendered above.
    cairo_pattern_set_extend(p, toCairo(pt.extendX));
    cairo_pattern_set_filter(p, bilinear ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_matrix(p, &cm);
    return p;
  }

  // Coverage of the shape over box r as an A8 image.
  bool coverageOf(const Shape& s, const BoxI& r, Image& out) {
    if (!out.recreate(r.width(), r.height(), Format::kA8)) return false;
    if (s.kind == kMask) {
      for (int y = 0; y < r.height(); y++) {
        // Copied without bounds checks: r comes from shapeBox and therefore lies within the mask's
        // own rectangle.
        std::memcpy(out.row(y), s.image->row(r.y0 + y - s.y) + (r.x0 - s.x), r.width());
      }
      return true;
    }
    // Shapes on whole pixels have no partial coverage, so they are filled with 255 directly,
    // without the rasteriser.
    if (s.kind == kAll || s.kind == kRectI || s.kind == kBlit) {
      BoxI b = s.kind == kAll    ? clip
               : s.kind == kBlit ? BoxI{s.x, s.y, s.x + s.image->width(), s.y + s.image->height()}
                                 : BoxI{s.ri.x, s.ri.y, s.ri.x + s.ri.w, s.ri.y + s.ri.h};
      b = intersect(b, r);
      for (int y = b.y0; y < b.y1; y++)
        std::memset(out.row(y - r.y0) + (b.x0 - r.x0), 255, b.width());
      return true;
    }
    cairo_surface_t* surf = surfaceOf(out);
    if (!surf) return false;
    // Lets emitGeometry use the target's device coordinates while the result lands at the corner
    // of the small image.
    cairo_surface_set_device_offset(surf, -r.x0, -r.y0);
    cairo_t* c = cairo_create(surf);
    cairo_set_source_rgba(c, 1, 1, 1, 1);
    cairo_set_fill_rule(
        c, rule == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    emitGeometry(c, s);
    if (s.kind == kStroke) {
      cairo_stroke(c);
    } else {
      cairo_fill(c);
    }
    cairo_destroy(c);
    cairo_surface_flush(surf);
    cairo_surface_destroy(surf);
    return true;
  }

  // Every fill, stroke, mask and blit passes through here. The source is made first, then the
  // shape takes one of three routes: composed by composeHere, painted by Cairo through a coverage
  // mask, or drawn by Cairo directly.
  void draw(const Shape& s) {
    if (!cr) return;
    BoxI c = intersect(clip, fullBox());
    if (c.empty()) return;
    clip = c;
    // Cairo would put the whole context into a lasting error state on such a matrix.
    if ((s.kind == kRectD || s.kind == kFill || s.kind == kStroke) && !tf.invertible()) return;
    if (s.kind == kRectI && (s.ri.w <= 0 || s.ri.h <= 0)) return;
    if ((s.kind == kMask || s.kind == kBlit) && (!s.image || s.image->empty())) return;
    // Alpha counts as coverage, so zero means no change even for clear and copy; the negated test
    // also catches NaN.
    if (!(alpha > 0)) return;
    const FillStyle& st = s.kind == kStroke ? stroke : fill;
    bool here = composedHere(op) && target.format() == Format::kPRGB32;
    bool colourOnly = s.kind != kBlit &&
                      (st.kind == FillStyle::kSolid ||
                       (st.kind == FillStyle::kGradient && st.gradient.type != Gradient::kConic));
    bool lerpOp = op == CompOp::kSrcCopy || op == CompOp::kClear;
    // Alpha may be folded into the source colour where that equals lower coverage, as for
    // source-over. Copy is different: at alpha 0.5, coverage blends source and destination half
    // and half, while a folded colour would replace the destination with a half-transparent one.
    bool foldAlpha = alpha >= 1 || (colourOnly && !lerpOp && !here);
    double fold = foldAlpha ? std::min(alpha, 1.0) : 1.0;

    // Trims the scratch images on each way out from here on, early returns included. Every path
    // destroys src first, so no pattern still points at the pixels.
    struct Release {
      Impl& d;
      ~Release() {
        for (Image* i : {&d.keptCoverage, &d.keptSource, &d.keptPattern})
          if (i->capacity() > kKeptBytes) i->reset();
      }
    } release{*this};
    Image& holder = keptPattern;
    bool needBox = false;
    cairo_pattern_t* src = nullptr;
    BoxI r;
    bool haveBox = false;
    if (s.kind == kBlit) {
      cairo_surface_t* surf = surfaceOf(*s.image);
      if (!surf) return;
      src = cairo_pattern_create_for_surface(surf);
      cairo_surface_destroy(surf);
      cairo_matrix_t m;
      cairo_matrix_init_translate(&m, -s.x, -s.y);
      cairo_pattern_set_matrix(src, &m);
      cairo_pattern_set_filter(src, CAIRO_FILTER_NEAREST);
    } else {
      // Tried without a box first, as measuring the shape costs time and just the sources rendered
      // per pixel need it.
      src = makeSource(st, fold, nullptr, holder, needBox);
      if (!src && needBox) {
        r = shapeBox(s);
        haveBox = true;
        if (r.empty()) return;
        src = makeSource(st, fold, &r, holder, needBox);
      }
    }
    if (!src) return;
    // Cairo composites a non-solid source under a drawn shape one span row at
    // a time, and pixman clears its scanline buffers on every call; through a
    // coverage mask the whole shape is one composite.
    bool shaped = s.kind == kRectD || s.kind == kFill || s.kind == kStroke;
    // Alpha that was not folded has to be multiplied into coverage, which also calls for the mask.
    bool viaMask = here || !foldAlpha || (shaped && st.kind != FillStyle::kSolid);
    if (viaMask && !haveBox) {
      r = shapeBox(s);
      haveBox = true;
    }
    if (viaMask && r.empty()) {
      cairo_pattern_destroy(src);
      return;
    }

    if (here) {
      Image &cov = keptCoverage, &srcImg = keptSource;
      if (coverageOf(s, r, cov) && srcImg.recreate(r.width(), r.height(), Format::kPRGB32)) {
        cairo_surface_t* ss = surfaceOf(srcImg);
        if (ss) {
          cairo_surface_set_device_offset(ss, -r.x0, -r.y0);
          cairo_t* c2 = cairo_create(ss);
          // SOURCE copies the pattern's pixels as they are, transparent ones included.
          cairo_set_operator(c2, CAIRO_OPERATOR_SOURCE);
          cairo_set_source(c2, src);
          cairo_paint(c2);
          cairo_destroy(c2);
          cairo_surface_flush(ss);
          cairo_surface_destroy(ss);
          // Cairo must finish its pending drawing before the pixels are changed behind its back,
          // and be told afterwards through mark_dirty.
          cairo_surface_flush(surface);
          uint32_t a255 = static_cast<uint32_t>(std::lround(std::min(alpha, 1.0) * 255));
          composeHere(target, r, cov.data(), cov.stride(), srcImg.data(), srcImg.stride(), a255,
                      op);
          cairo_surface_mark_dirty(surface);
        }
      }
      cairo_pattern_destroy(src);
      return;
    }

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    // The clip path is built under the identity matrix, so it is in device pixels; the restore at
    // the end removes it.
    if (!(clip == fullBox())) {
      cairo_rectangle(cr, clip.x0, clip.y0, clip.width(), clip.height());
      cairo_clip(cr);
    }
    cairo_set_operator(cr, toCairo(op));
    cairo_set_source(cr, src);
    cairo_set_fill_rule(
        cr, rule == FillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    if (!viaMask) {
      switch (s.kind) {
        case kAll:
          cairo_paint(cr);
          break;
        case kMask: {
          cairo_surface_t* ms = surfaceOf(*s.image);
          if (ms) {
            cairo_mask_surface(cr, ms, s.x, s.y);
            cairo_surface_destroy(ms);
          }
          break;
        }
        case kStroke:
          emitGeometry(cr, s);
          cairo_stroke(cr);
          break;
        default:
          emitGeometry(cr, s);
          cairo_fill(cr);
          break;
      }
    } else {
      Image& cov = keptCoverage;
      if (coverageOf(s, r, cov)) {
        uint32_t a255 = static_cast<uint32_t>(std::lround(std::min(alpha, 1.0) * 255));
        // An alpha of 0.5 becomes 128, so full coverage of 255 drops to 128. Coverage is untouched
        // when alpha is already in the source colour.
        if (!foldAlpha && a255 < 255) {
          for (int y = 0; y < r.height(); y++) {
            uint8_t* p = cov.row(y);
            for (int x = 0; x < r.width(); x++) p[x] = static_cast<uint8_t>(div255(p[x] * a255));
          }
        }
        cairo_surface_t* ms = surfaceOf(cov);
        if (ms) {
          cairo_identity_matrix(cr);
          cairo_mask_surface(cr, ms, r.x0, r.y0);
          cairo_surface_destroy(ms);
        }
      }
    }
    // Also drops the context's hold on src, so that the pattern can go before its pixels are
    // trimmed or reused.
    cairo_restore(cr);
    cairo_pattern_destroy(src);
  }
};

Context::Context() : d_(std::make_unique<Impl>()) {}
Context::~Context() { end(); }

// Any earlier binding ends first, so a failed call leaves the context inactive. Success resets the
// whole drawing state to its defaults.
bool Context::begin(const Image& image) {
  end();
  if (image.empty() || image.format() == Format::kNone) return false;
  cairo_surface_t* s = surfaceOf(image);
  if (!s) return false;
  cairo_t* cr = cairo_create(s);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return false;
  }
  d_->target = image;
  d_->surface = s;
  d_->cr = cr;
  d_->tf = Matrix2D();
  d_->clip = d_->fullBox();
  d_->op = CompOp::kSrcOver;
  d_->alpha = 1;
  d_->rule = FillRule::kNonZero;
  d_->bilinear = true;
  d_->fill = FillStyle();
  d_->stroke = FillStyle();
  return true;
}

// The surface is flushed and finished before target lets go of the pixels it points into. Calling
// this again, or without a begin, does no harm, since cr is null then.
void Context::end() {
  if (d_->cr) {
    cairo_surface_flush(d_->surface);
    cairo_destroy(d_->cr);
    cairo_surface_finish(d_->surface);
    cairo_surface_destroy(d_->surface);
    d_->cr = nullptr;
    d_->surface = nullptr;
  }
  d_->target.reset();
  d_->fill = FillStyle();
  d_->stroke = FillStyle();
}

bool Context::active() const { return d_->cr != nullptr; }
void Context::resetTransform() { d_->tf = Matrix2D(); }
// Any matrix is accepted; draw tests it when a shape depends on it.
void Context::setTransform(const Matrix2D& m) { d_->tf = m; }
const Matrix2D& Context::transform() const { return d_->tf; }
void Context::restoreClipping() { d_->clip = d_->fullBox(); }
// Narrows the current clip and never widens it; restoreClipping brings back the full target. With
// a clip of 0..100 in x, a rectangle at x = 80 with w = 50 leaves 80..100. Negative sizes count as
// zero and leave an empty clip, under which nothing is drawn.
void Context::clipToRect(int x, int y, int w, int h) {
  BoxI b{x, y, x + std::max(w, 0), y + std::max(h, 0)};
  d_->clip = intersect(intersect(d_->clip, b), d_->fullBox());
  if (d_->clip.empty()) d_->clip = {};
}
void Context::setCompOp(CompOp op) { d_->op = op; }
void Context::setGlobalAlpha(double alpha) {
  d_->alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
}
void Context::setFillRule(FillRule rule) { d_->rule = rule; }
void Context::setBilinear(bool bilinear) { d_->bilinear = bilinear; }
void Context::setFillStyle(const FillStyle& style) { d_->fill = style; }
void Context::setFillColor(uint32_t argb) {
  // The gradient's stops keep their storage for the next gradient.
  FillStyle& f = d_->fill;
  f.kind = FillStyle::kSolid;
  f.color = argb;
  // Releases the shared pixels of an earlier pattern. The old gradient may stay, as makeSource
  // goes by kind.
  f.pattern.image.reset();
}
void Context::setStrokeStyle(const FillStyle& style) { d_->stroke = style; }

void Context::fillAll() { d_->draw({Impl::kAll, {}, {}}); }

// Clears within the current clip. Alpha is raised to 1 for the call, because a lower value would
// clear in part and zero would skip the draw; both settings are put back afterwards.
void Context::clearAll() {
  CompOp op = d_->op;
  double a = d_->alpha;
  d_->op = CompOp::kClear;
  d_->alpha = 1;
  d_->draw({Impl::kAll, {}, {}});
  d_->op = op;
  d_->alpha = a;
}

void Context::fillRectI(const RectI& r) {
  Impl::Shape s{Impl::kRectI, r, {}};
  d_->draw(s);
}

void Context::fillRectD(const RectD& r) {
  Impl::Shape s{Impl::kRectD, {}, r};
  d_->draw(s);
}

void Context::fillPath(const PathData& path) {
  if (path.empty()) return;
  Impl::Shape s{Impl::kFill, {}, {}};
  s.path = &path;
  d_->draw(s);
}

// The path and options are used by address until draw returns; nothing keeps them afterwards.
void Context::strokePath(const PathData& path, const StrokeOptions& stroke) {
  if (path.empty()) return;
  Impl::Shape s{Impl::kStroke, {}, {}};
  s.path = &path;
  s.so = &stroke;
  d_->draw(s);
}

void Context::fillMaskI(int x, int y, const Image& mask) {
  // coverageOf copies the mask as one byte per pixel, so other formats are turned away.
  if (mask.format() != Format::kA8) return;
  Impl::Shape s{Impl::kMask, {}, {}};
  s.image = &mask;
  s.x = x;
  s.y = y;
  d_->draw(s);
}

// The transform and the fill style play no part, while the clip, operator and global alpha do.
void Context::blitImageI(int x, int y, const Image& image) {
  if (image.format() != Format::kPRGB32) return;
  Impl::Shape s{Impl::kBlit, {}, {}};
  s.image = &image;
  s.x = x;
  s.y = y;
  d_->draw(s);
}

}  // namespace droid::gfx
