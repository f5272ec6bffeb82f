// The shape drawable: a rectangle (optionally rounded), oval, line or ring
// filled with a solid colour or a gradient, with an optional stroke.

#include <algorithm>
#include <cmath>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/drawable.h"

namespace droid {

namespace {

// A path from flattened geometry (the dasher's output).
Path toPath(const gfx::PathData& data) {
  // The command bytes and the points are parallel arrays, so one index walks both. Coordinates
  // narrow from double to float because the Path methods take floats.
  Path out;
  const uint8_t* cmds = data.cmds();
  const gfx::PointD* pts = data.vertices();
  size_t n = data.size();
  for (size_t i = 0; i < n; i++) {
    const gfx::PointD& p = pts[i];
    switch (cmds[i]) {
      case gfx::PathData::kMove:
        out.moveTo(static_cast<float>(p.x), static_cast<float>(p.y));
        break;
      case gfx::PathData::kOn:
        out.lineTo(static_cast<float>(p.x), static_cast<float>(p.y));
        break;
      case gfx::PathData::kQuad:
        // A quadratic takes two entries, control point then end point. The guard drops a curve
        // whose end point would lie past the array, and the extra step keeps the end point's
        // command byte from being read as a new command.
        if (i + 1 < n) {
          const gfx::PointD& e = pts[i + 1];
          out.quadTo(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(e.x),
                     static_cast<float>(e.y));
          i += 1;
        }
        break;
      case gfx::PathData::kCubic:
        // A cubic takes three entries, two controls and the end, so two more are consumed here.
        if (i + 2 < n) {
          const gfx::PointD& c2 = pts[i + 1];
          const gfx::PointD& e = pts[i + 2];
          out.cubicTo(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(c2.x),
                      static_cast<float>(c2.y), static_cast<float>(e.x), static_cast<float>(e.y));
          i += 2;
        }
        break;
      case gfx::PathData::kClose:
        out.close();
        break;
    }
  }
  return out;
}

// The kept gradient, as a T to refill, when it is one and nothing else holds
// it (a paint, a copy of the drawable); its local matrix is reset.
template <class T>
T* kept(const std::shared_ptr<Shader>& shader) {
  // The cast yields null both for an empty pointer and for a gradient of another kind, so
  // switching between linear and radial makes a new shader.
  auto* g = dynamic_cast<T*>(shader.get());
  // A count of one means shader_ is the sole owner. Refilling a shader that someone else still
  // holds would change what they draw with.
  if (!g || shader.use_count() != 1) return nullptr;
  g->localMatrix.reset();
  return g;
}

}  // namespace

// With fewer than two colours the fill is flat: the single list entry wins over solidColor, the
// same choice drawShape makes. With two or more, one translucent colour is enough to make the
// whole fill count as translucent.
bool GradientDrawable::fillOpaque() const {
  if (colors.size() < 2) {
    int c = colors.size() == 1 ? colors[0] : solidColor;
    return Color::alpha(c) == 255;
  }
  return std::all_of(colors.begin(), colors.end(), [](int c) { return Color::alpha(c) == 255; });
}

// Below this many pixels a gradient is drawn straight: its bitmap would cost
// more memory than its drawing costs time.
constexpr long long kCachedGradientArea = 256 * 256;

// Decides whether draw may replace the gradient by a bitmap of it. Each test rules out something
// the cache key in draw does not record, such as corners, stroke, alpha, filter or level, so
// loosening a test here means widening that key too.
bool GradientDrawable::cachedGradient(Canvas& canvas) const {
  if (shape != RECTANGLE || gradientType != LINEAR_GRADIENT || colors.size() < 2) return false;
  if (cornerRadius > 0 || cornerRadii.size() >= 8 || strokeWidth > 0) return false;
  if (alpha != 255 || colorFilter || useLevel || !fillOpaque()) return false;
  // The sides are held as long long so that their product cannot overflow int.
  const long long w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  // The limit is inclusive: 256 x 256 qualifies, while 100 x 600, being 60000 pixels, is drawn
  // straight.
  if (w <= 0 || h <= 0 || w * h < kCachedGradientArea) return false;
  float m[9];
  canvas.getMatrix().getValues(m);
  // The matrix must be a pure translation by whole pixels. Then each bitmap pixel lands on exactly
  // one canvas pixel, and the copy needs no resampling.
  return m[0] == 1 && m[1] == 0 && m[3] == 0 && m[4] == 1 && m[6] == 0 && m[7] == 0 && m[8] == 1 &&
         m[2] == std::floor(m[2]) && m[5] == std::floor(m[5]);
}

void GradientDrawable::draw(Canvas& canvas) {
  if (!cachedGradient(canvas)) {
    // Dropping the cache frees its bitmap as soon as the drawable stops qualifying.
    cache_ = GradientCache();
    drawShape(canvas);
    return;
  }
  const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  // The setters do not touch the cache, so changes are found here by comparing the key. The
  // position of the bounds is left out of it, since moving the drawable without resizing it leaves
  // the pixels the same.
  if (!cache_.bitmap || cache_.width != w || cache_.height != h ||
      cache_.orientation != orientation || cache_.colors != colors ||
      cache_.positions != positions) {
    auto bitmap = Bitmap::createBitmap(w, h, Bitmap::ARGB_8888);
    Canvas onto(bitmap);
    // Shifts the top left of the bounds to pixel (0, 0) of the bitmap, because drawShape works in
    // the coordinates of the bounds.
    onto.translate(static_cast<float>(-bounds.left), static_cast<float>(-bounds.top));
    // Calls drawShape and not draw, which would go through the cache test again.
    drawShape(onto);
    cache_ = GradientCache{bitmap, w, h, orientation, colors, positions};
  }
  canvas.drawBitmap(*cache_.bitmap, static_cast<float>(bounds.left), static_cast<float>(bounds.top),
                    nullptr);
}

void GradientDrawable::drawShape(Canvas& canvas) {
  // A stroke straddles its outline, so the shape is inset by half the width to keep the stroke
  // inside the bounds. With bounds 0 to 100 and a stroke of 10, the outline runs from 5 to 95 and
  // the stroke covers 0 to 100.
  float h = strokeWidth > 0 ? static_cast<float>(strokeWidth) * 0.5f : 0.0f;
  RectF r(static_cast<float>(bounds.left) + h, static_cast<float>(bounds.top) + h,
          static_cast<float>(bounds.right) - h, static_cast<float>(bounds.bottom) - h);
  // Empty bounds, or a stroke at least as wide as the bounds, leave no outline and nothing is
  // drawn.
  if (r.right <= r.left || r.bottom <= r.top) return;

  Paint fill(Paint::ANTI_ALIAS_FLAG | Paint::FILTER_BITMAP_FLAG);
  fill.paintStyle = Paint::FILL;
  bool gradient = colors.size() >= 2;
  // The level counts in ten-thousandths, so 5000 gives 0.5. Without useLevel the scale is 1 and
  // has no effect.
  float s = useLevel ? static_cast<float>(level) / 10000.0f : 1.0f;
  if (!gradient) {
    fill.color = colors.size() == 1 ? colors[0] : solidColor;
  } else {
    float cx = r.left + (r.right - r.left) * centerX;
    float cy = r.top + (r.bottom - r.top) * centerY;
    if (gradientType == LINEAR_GRADIENT) {
      float x0, y0, x1, y1;
      // The orientation picks the start and end points of the colour ramp on the edges of r. The
      // scale s touches only the end point, and the default case runs from top left to bottom
      // right.
      switch (orientation) {
        case TOP_BOTTOM:
          x0 = r.left, y0 = r.top, x1 = r.left, y1 = s * r.bottom;
          break;
        case TR_BL:
          x0 = r.right, y0 = r.top, x1 = s * r.left, y1 = s * r.bottom;
          break;
        case RIGHT_LEFT:
          x0 = r.right, y0 = r.top, x1 = s * r.left, y1 = r.top;
          break;
        case BR_TL:
          x0 = r.right, y0 = r.bottom, x1 = s * r.left, y1 = s * r.top;
          break;
        case BOTTOM_TOP:
          x0 = r.left, y0 = r.bottom, x1 = r.left, y1 = s * r.top;
          break;
        case BL_TR:
          x0 = r.left, y0 = r.bottom, x1 = s * r.right, y1 = s * r.top;
          break;
        case LEFT_RIGHT:
          x0 = r.left, y0 = r.top, x1 = s * r.right, y1 = r.top;
          break;
        default:
          x0 = r.left, y0 = r.top, x1 = s * r.right, y1 = s * r.bottom;
          break;
      }
      // Unequal colours and positions: the gradient refuses them.
      auto* g = positions.empty() || positions.size() == colors.size()
                    ? kept<LinearGradient>(shader_)
                    : nullptr;
      // Refilling the kept gradient saves an allocation per draw. All its fields are rewritten,
      // because any of them may have changed since the last draw.
      if (g) {
        g->x0 = x0, g->y0 = y0, g->x1 = x1, g->y1 = y1;
        g->colors = colors;
        g->positions = positions;
        g->tileMode = Shader::CLAMP;
      } else {
        shader_ =
            std::make_shared<LinearGradient>(x0, y0, x1, y1, colors, positions, Shader::CLAMP);
      }
      fill.shader = shader_;
    } else if (gradientType == RADIAL_GRADIENT) {
      float radius = gradientRadius * s;
      // Keeps the radius above zero when the level or the set radius is zero.
      if (radius <= 0) radius = 0.001f;
      auto* g = radius > 0 ? kept<RadialGradient>(shader_) : nullptr;
      if (g) {
        g->centerX = cx, g->centerY = cy, g->radius = radius;
        g->colors = colors;
        // The radial gradient ignores the stored positions. They are cleared here to match the
        // empty list passed when a new one is made.
        g->positions.clear();
        g->tileMode = Shader::CLAMP;
      } else {
        shader_ = std::make_shared<RadialGradient>(cx, cy, radius, colors, std::vector<float>{},
                                                   Shader::CLAMP);
      }
      fill.shader = shader_;
    } else {
      std::vector<int> c = colors;
      std::vector<float> pos;
      if (useLevel) {
        size_t n = colors.size();
        // With a level, the ramp is squeezed into the first part of the turn and the last colour,
        // repeated, fills the rest. Three colours at s = 0.5 get the positions 0, 0.25, 0.5 and 1.
        // The division by n - 1 is sound because a gradient has at least two colours.
        c.push_back(colors.back());
        float step = 1.0f / static_cast<float>(n - 1);
        for (size_t i = 0; i < n; i++) pos.push_back(static_cast<float>(i) * step * s);
        pos.push_back(1.0f);
      }
      fill.shader = std::make_shared<SweepGradient>(cx, cy, std::move(c), std::move(pos));
    }
  }

  Paint stroke(Paint::ANTI_ALIAS_FLAG | Paint::FILTER_BITMAP_FLAG);
  stroke.color = strokeColor;
  stroke.paintStyle = Paint::STROKE;
  stroke.strokeWidth = static_cast<float>(strokeWidth);

  // Stretches alpha from 0..255 to 0..256 so the shift by 8 can stand in for a division by 255.
  // Alpha 255 gives 256 and leaves a colour's alpha unchanged, while 128 gives 129 and turns 255
  // into 128.
  int k = alpha + (alpha >> 7);
  int strokeAlpha = (Color::alpha(strokeColor) * k) >> 8;
  int fillAlpha = (Color::alpha(fill.color) * k) >> 8;
  bool hasStroke = strokeAlpha >= 1 && strokeWidth > 0;
  // A layer is needed only when a visible fill lies under a translucent stroke and the whole is
  // also faded or filtered. A line has no fill, so it does without one.
  bool layer = hasStroke && fillAlpha >= 1 && shape != LINE && strokeAlpha < 255 &&
               (alpha < 255 || colorFilter);

  int saveCount = -1;
  if (layer) {
    // Fill and stroke are composed at full strength, then faded together, so
    // the stroke does not show the fill through it.
    float g = static_cast<float>(strokeWidth);
    // Grows r by a full stroke width, more than the half width by which the stroke reaches outside
    // it.
    RectF area(r.left - g, r.top - g, r.right + g, r.bottom + g);
    Paint layerPaint(Paint::FILTER_BITMAP_FLAG);
    // Only the alpha of this colour is set, as the layer's fade. The shift is done unsigned
    // because alpha values from 128 up would reach the sign bit.
    layerPaint.color = static_cast<int>(static_cast<unsigned>(alpha) << 24);
    layerPaint.colorFilter = colorFilter;
    saveCount = canvas.saveLayer(&area, &layerPaint);
  } else {
    // Without a layer, fade and filter go straight onto the two paints.
    fill.setAlpha(fillAlpha);
    fill.colorFilter = colorFilter;
    if (gradient && colorFilter) fill.color = static_cast<int>(static_cast<unsigned>(alpha) << 24);
    if (hasStroke) {
      stroke.setAlpha(strokeAlpha);
      stroke.colorFilter = colorFilter;
    }
  }

  // Either length alone turns dashing on. Since dashPath works on a Path, the dashed branches
  // below build one even where the canvas has a direct call for the shape.
  bool dashed = dashWidth > 0 || dashGap > 0;
  auto strokePath = [&](const Path& path) {
    if (dashed) {
      canvas.drawPath(toPath(gfx::dashPath(path.data(), dashWidth, dashGap, 0)), stroke);
    } else {
      canvas.drawPath(path, stroke);
    }
  };

  switch (shape) {
    case RECTANGLE:
      // Eight radii, an x and y pair per corner, take precedence over the single radius. A shorter
      // list is ignored.
      if (cornerRadii.size() >= 8) {
        Path path;
        path.addRoundRect(r, cornerRadii.data(), Path::CW);
        canvas.drawPath(path, fill);
        if (hasStroke) strokePath(path);
      } else if (cornerRadius > 0) {
        // Limits the radius to half the shorter side: a 100 x 40 rectangle with radius 30 is drawn
        // with 20.
        float rad = std::min(cornerRadius, 0.5f * std::min(r.width(), r.height()));
        canvas.drawRoundRect(r, rad, rad, fill);
        if (hasStroke) {
          if (dashed) {
            Path path;
            path.addRoundRect(r, rad, rad, Path::CW);
            strokePath(path);
          } else {
            canvas.drawRoundRect(r, rad, rad, stroke);
          }
        }
      } else {
        // A colour of zero with neither shader nor filter would paint nothing, so the call is
        // skipped.
        if (fill.color != 0 || colorFilter || fill.shader) canvas.drawRect(r, fill);
        if (hasStroke) {
          if (dashed) {
            Path path;
            path.addRect(r, Path::CW);
            strokePath(path);
          } else {
            canvas.drawRect(r, stroke);
          }
        }
      }
      break;
    case OVAL:
      canvas.drawOval(r, fill);
      if (hasStroke) {
        if (dashed) {
          Path path;
          path.addOval(r, Path::CW);
          strokePath(path);
        } else {
          canvas.drawOval(r, stroke);
        }
      }
      break;
    case LINE:
      // A line consists of its stroke alone, drawn across the vertical middle of r. The fill paint
      // goes unused.
      if (hasStroke) {
        float y = 0.5f * (r.top + r.bottom);
        if (dashed) {
          Path path;
          path.moveTo(r.left, y);
          path.lineTo(r.right, y);
          strokePath(path);
        } else {
          canvas.drawLine(r.left, y, r.right, y, stroke);
        }
      }
      break;
    case RING: {
      float cx = r.centerX(), cy = r.centerY();
      float w = r.width();
      // Both radii derive from the width: a width of 90 gives an inner radius of 30 and an outer
      // one of 40.
      float inner = w / 3, outer = w / 3 + w / 9;
      RectF outerRect(cx - outer, cy - outer, cx + outer, cy + outer);
      RectF innerRect(cx - inner, cy - inner, cx + inner, cy + inner);
      Path path;
      path.setFillType(Path::EVEN_ODD);
      float sweep = static_cast<float>(level) * 360.0f / 10000.0f;
      // A partial ring is a single contour: out along the start angle, around the outer arc, then
      // back along the inner arc with the sweep negated. Level 2500 gives a quarter turn. A full
      // turn takes the other branch, which adds two whole ovals and lets the even-odd rule cut the
      // hole.
      if (useLevel && sweep > -360.0f && sweep < 360.0f) {
        path.moveTo(cx + inner, cy);
        path.lineTo(cx + outer, cy);
        path.arcTo(outerRect, 0.0f, sweep, false);
        path.arcTo(innerRect, sweep, -sweep, false);
        path.close();
      } else {
        path.addOval(outerRect, Path::CW);
        path.addOval(innerRect, Path::CCW);
      }
      canvas.drawPath(path, fill);
      if (hasStroke) strokePath(path);
      break;
    }
    default:
      break;
  }

  // Ends the layer, which composes it with the alpha and filter given to saveLayer. A count of -1
  // means that none was opened.
  if (saveCount >= 0) canvas.restoreToCount(saveCount);
}

void GradientDrawable::setAlpha(int a) {
  alpha = a;
  invalidateSelf();
}

void GradientDrawable::setColorFilter(std::shared_ptr<ColorFilter> filter) {
  colorFilter = std::move(filter);
  invalidateSelf();
}

// Only a plain square-cornered rectangle covers its bounds completely, so any other shape, any
// rounding or any translucent part reports TRANSLUCENT.
int GradientDrawable::getOpacity() const {
  bool opaque = alpha == 255 && fillOpaque() &&
                (strokeWidth < 1 || Color::alpha(strokeColor) == 255) && shape == RECTANGLE &&
                cornerRadius <= 0 && cornerRadii.empty();
  return opaque ? OPAQUE : TRANSLUCENT;
}

void GradientDrawable::getOutline(Outline& outline) const {
  bool opaque = fillOpaque() && (strokeWidth < 1 || Color::alpha(strokeColor) == 255);
  // Uses the same alpha scaling as drawShape, brought to 0..1. An outline that is not fully opaque
  // in its colours gets 0.
  outline.alpha = opaque ? static_cast<float>(((alpha + (alpha >> 7)) * 255) >> 8) / 255.0f : 0.0f;
  switch (shape) {
    case OVAL:
      outline.setOval(bounds);
      break;
    case LINE: {
      int m = (bounds.top + bounds.bottom) >> 1;
      // With no stroke, the tiny half thickness still makes floor and ceil differ, so the
      // rectangle is never flat. For a middle of 10 it spans 9 to 11, and a stroke of 4 spans 8 to
      // 12.
      double d = strokeWidth > 0 ? strokeWidth * 0.5 : 0.0001;
      outline.setRect(Rect(bounds.left, static_cast<int>(std::floor(m - d)), bounds.right,
                           static_cast<int>(std::ceil(m + d))));
      break;
    }
    case RECTANGLE:
      if (cornerRadii.size() >= 8) {
        float h = strokeWidth > 0 ? static_cast<float>(strokeWidth) * 0.5f : 0.0f;
        RectF r(bounds);
        // The same half-stroke inset as in drawShape.
        r.inset(h, h);
        Path path;
        path.addRoundRect(r, cornerRadii.data(), Path::CW);
        outline.setPath(path);
      } else {
        float rad = 0;
        if (cornerRadius > 0) {
          rad = std::min(cornerRadius,
                         0.5f * static_cast<float>(std::min(bounds.width(), bounds.height())));
        }
        outline.setRoundRect(bounds, rad);
      }
      break;
    default:
      break;
  }
}

void GradientDrawable::setColor(int color) {
  solidColor = color;
  // The list must be emptied because drawing prefers it to solidColor.
  colors.clear();
  invalidateSelf();
}

void GradientDrawable::setColors(std::vector<int> newColors) {
  colors = std::move(newColors);
  // Positions of an earlier gradient would not belong to the new colours. Without any, the
  // gradient receives an empty list.
  positions.clear();
  invalidateSelf();
}

void GradientDrawable::setColors(std::vector<int> newColors, std::vector<float> newPositions) {
  colors = std::move(newColors);
  positions = std::move(newPositions);
  invalidateSelf();
}

void GradientDrawable::setOrientation(int o) {
  orientation = o;
  invalidateSelf();
}

void GradientDrawable::setCornerRadius(float radius) {
  cornerRadius = radius;
  // The per-corner radii would otherwise keep winning over the new single radius.
  cornerRadii.clear();
  invalidateSelf();
}

void GradientDrawable::setCornerRadii(std::vector<float> radii) {
  cornerRadii = std::move(radii);
  invalidateSelf();
}

void GradientDrawable::setStroke(int strokeWidthPx, int color) {
  // Zero dash lengths make the stroke solid, also after an earlier dashed one.
  setStroke(strokeWidthPx, color, 0, 0);
}

void GradientDrawable::setStroke(int strokeWidthPx, int color, float dashWidthPx, float dashGapPx) {
  strokeWidth = strokeWidthPx;
  strokeColor = color;
  dashWidth = dashWidthPx;
  dashGap = dashGapPx;
  invalidateSelf();
}

void GradientDrawable::setShape(int s) {
  shape = s;
  invalidateSelf();
}

void GradientDrawable::setGradientType(int type) {
  gradientType = type;
  invalidateSelf();
}

void GradientDrawable::setGradientRadius(float radius) {
  gradientRadius = radius;
  invalidateSelf();
}

void GradientDrawable::setGradientCenter(float x, float y) {
  centerX = x;
  centerY = y;
  invalidateSelf();
}

// Drawing works from bounds and does not read this size.
void GradientDrawable::setSize(int w, int h) {
  width = w;
  height = h;
  invalidateSelf();
}

void GradientDrawable::setUseLevel(bool use) {
  useLevel = use;
  invalidateSelf();
}

}  // namespace droid
