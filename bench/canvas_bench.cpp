// Canvas throughput: mixed shape fills and transformed bitmap draws into a
// 1280x720 bitmap, each beside a peer that draws the same scene with plain
// Cairo calls on an image surface (the cost of the drawing layer over the
// library it stands on).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "droid/graphics/canvas.h"

namespace {

using namespace droid;

// One random shape of the scene. Kind 0 is a plain rectangle, 1 a rounded one, and anything else a
// star stretched over r; radius matters to kind 1 only.
struct Shape {
  int kind;
  RectF r;
  float radius;
  int color;
};

// The fixed seed makes each call return the same list, so the canvas and Cairo runs draw identical
// scenes. Changing the order of the random draws changes the scene for both.
std::vector<Shape> makeShapes(int n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(0, 1280), y(0, 720), size(4, 120);
  std::vector<Shape> out;
  for (int i = 0; i < n; i++) {
    float l = x(rng), t = y(rng);
    // Kinds rotate with i: 2000 shapes give 667 rectangles, 667 rounded ones and 666 stars. Sides
    // run from 4 to 120 and radii from 0.5 to 15, so a radius can exceed half a side. Alpha is
    // fixed at 0x80, which makes every shape blend with what lies beneath it.
    out.push_back({i % 3, RectF(l, t, l + size(rng), t + size(rng)), size(rng) / 8,
                   static_cast<int>(0x80000000u | (rng() & 0xFFFFFF))});
  }
  return out;
}

// The ten corners of a star in the unit square.
std::vector<gfx::PointD> starPoints() {
  std::vector<gfx::PointD> out;
  for (int i = 0; i < 10; i++) {
    // Even corners lie on the outer radius and odd ones at 0.4 of it, 36 degrees apart. Corner 0
    // is (1, 0.5); corner 1 is about (0.66, 0.62).
    float a = i * 3.14159265f / 5, rr = (i % 2) ? 0.4f : 1.0f;
    out.push_back({0.5f + 0.5f * rr * std::cos(a), 0.5f + 0.5f * rr * std::sin(a)});
  }
  return out;
}

void BM_FillMixedShapes(benchmark::State& state) {
  auto bitmap = Bitmap::createBitmap(1280, 720, Bitmap::ARGB_8888);
  Canvas canvas(bitmap);
  auto shapes = makeShapes(2000);
  Paint paint;
  paint.setAntiAlias(true);
  Path star;
  auto corners = starPoints();
  // The star path is built once, outside the timed loop, so only its filling is measured.
  for (size_t i = 0; i < corners.size(); i++) {
    if (i == 0) {
      star.moveTo(static_cast<float>(corners[i].x), static_cast<float>(corners[i].y));
    } else {
      star.lineTo(static_cast<float>(corners[i].x), static_cast<float>(corners[i].y));
    }
  }
  star.close();
  for (auto _ : state) {
    // SRC replaces every pixel with opaque grey, so no iteration blends over the picture the last
    // one left.
    canvas.drawColor(static_cast<int>(0xFF202020), PorterDuff::SRC);
    for (const Shape& s : shapes) {
      paint.setColor(s.color);
      switch (s.kind) {
        case 0:
          canvas.drawRect(s.r, paint);
          break;
        case 1:
          canvas.drawRoundRect(s.r, s.radius, s.radius, paint);
          break;
        default: {
          // Translate then scale maps the unit square onto s.r, letting one path serve all the
          // stars. Without the restore, each star's transform would pile onto the next shape's.
          canvas.save();
          canvas.translate(s.r.left, s.r.top);
          canvas.scale(s.r.width(), s.r.height());
          canvas.drawPath(star, paint);
          canvas.restore();
          break;
        }
      }
    }
    benchmark::DoNotOptimize(bitmap->pixelsBGRA());
  }
  // Items are shapes; the count must match the argument of makeShapes.
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_FillMixedShapes)->Unit(benchmark::kMillisecond);

// The same shapes through Cairo alone: a rounded rectangle is the same four
// cubic corners the path class builds, clamped the same way.
void BM_CairoFillMixedShapes(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 720);
  cairo_t* cr = cairo_create(surface);
  auto shapes = makeShapes(2000);
  auto corners = starPoints();
  constexpr double k = 0.5522847498307936;
  for (auto _ : state) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0, 1);
    cairo_paint(cr);
    // Back to OVER after the clear; under SOURCE the translucent shapes would replace the
    // background instead of blending with it.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const Shape& s : shapes) {
      auto c = static_cast<uint32_t>(s.color);
      // Cairo takes unpremultiplied components from 0 to 1, so alpha 0x80 becomes 128 / 255, about
      // 0.5.
      cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                            (c & 0xFF) / 255.0, (c >> 24) / 255.0);
      double l = s.r.left, t = s.r.top, r = s.r.right, b = s.r.bottom;
      switch (s.kind) {
        case 0:
          cairo_rectangle(cr, l, t, r - l, b - t);
          cairo_fill(cr);
          break;
        case 1: {
          double rx = s.radius, ry = s.radius;
          gfx::clampRoundRect(r - l, b - t, rx, ry);
          cairo_move_to(cr, l + rx, t);
          cairo_line_to(cr, r - rx, t);
          // Each control point lies k of the radius from its end of the arc towards the corner.
          // With rx = 10 the first one is at r - 10 + 5.52, that is r - 4.48.
          cairo_curve_to(cr, r - rx + k * rx, t, r, t + ry - k * ry, r, t + ry);
          cairo_line_to(cr, r, b - ry);
          cairo_curve_to(cr, r, b - ry + k * ry, r - rx + k * rx, b, r - rx, b);
          cairo_line_to(cr, l + rx, b);
          cairo_curve_to(cr, l + rx - k * rx, b, l, b - ry + k * ry, l, b - ry);
          cairo_line_to(cr, l, t + ry);
          cairo_curve_to(cr, l, t + ry - k * ry, l + rx - k * rx, t, l + rx, t);
          cairo_close_path(cr);
          cairo_fill(cr);
          break;
        }
        default:
          cairo_save(cr);
          cairo_translate(cr, l, t);
          cairo_scale(cr, r - l, b - t);
          for (size_t i = 0; i < corners.size(); i++) {
            if (i == 0) {
              cairo_move_to(cr, corners[i].x, corners[i].y);
            } else {
              cairo_line_to(cr, corners[i].x, corners[i].y);
            }
          }
          cairo_close_path(cr);
          // Cairo transforms points as they are added and keeps the path out of the saved state,
          // so the star survives this restore and fills in the right place.
          cairo_restore(cr);
          cairo_fill(cr);
          break;
      }
    }
    // Finishes any pending drawing before the pixel memory is read directly.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_CairoFillMixedShapes)->Unit(benchmark::kMillisecond);

std::shared_ptr<Bitmap> makeSprite() {
  auto sprite = Bitmap::createBitmap(48, 80, Bitmap::ARGB_8888);
  for (int yy = 0; yy < 80; yy++) {
    // The largest components are 47 * 5 = 235 and 79 * 3 = 237, within a byte. Alpha 200 makes
    // each draw blend.
    for (int xx = 0; xx < 48; xx++) sprite->setPixel(xx, yy, Color::argb(200, xx * 5, yy * 3, 90));
  }
  return sprite;
}

// Seeded like makeShapes, so both sprite benchmarks get the same 500 placements.
std::vector<Matrix> makePlacements() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(0, 1240), y(0, 660), angle(-30, 30), scale(0.5f, 2);
  std::vector<Matrix> placements(500);
  for (Matrix& m : placements) {
    float s = scale(rng);
    // Scaling and rotation happen about the sprite's top left corner, and the translation comes
    // last, so that corner lands exactly on (x, y).
    m.setScale(s, s);
    m.postRotate(angle(rng));
    m.postTranslate(x(rng), y(rng));
  }
  return placements;
}

void BM_DrawTransformedBitmaps(benchmark::State& state) {
  auto bitmap = Bitmap::createBitmap(1280, 720, Bitmap::ARGB_8888);
  Canvas canvas(bitmap);
  auto sprite = makeSprite();
  auto placements = makePlacements();
  Paint paint;  // bitmap filtering on
  for (auto _ : state) {
    canvas.drawColor(0, PorterDuff::CLEAR);
    for (const Matrix& m : placements) canvas.drawBitmap(*sprite, m, &paint);
    benchmark::DoNotOptimize(bitmap->pixelsBGRA());
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_DrawTransformedBitmaps)->Unit(benchmark::kMillisecond);

// The same sprites through Cairo alone: the sprite's pixels in an image
// surface, placed by the matrix with bilinear filtering and painted (the
// quickest plain Cairo way: the paint is bounded by the sprite's placed
// extents and its edges fade through the filter; filling a rectangle path
// under the same source instead takes about four times as long).
void BM_CairoDrawTransformedBitmaps(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 720);
  cairo_t* cr = cairo_create(surface);
  auto sprite = makeSprite();
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 80);
  cairo_surface_flush(image);
  for (int yy = 0; yy < 80; yy++) {
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image) +
                                            yy * cairo_image_surface_get_stride(image));
    // Cairo's stride is in bytes, while this pointer steps in 32-bit pixels, hence the division by
    // 4. Going row by row lets the two strides differ.
    const uint32_t* src = sprite->pixelsBGRA() + yy * (sprite->stride() / 4);
    // Pixels are copied unconverted, which relies on the bitmap sharing Cairo's premultiplied
    // ARGB32 layout.
    for (int xx = 0; xx < 48; xx++) row[xx] = src[xx];
  }
  // Tells Cairo that the pixels changed behind its back, so it drops anything it cached from the
  // surface.
  cairo_surface_mark_dirty(image);
  std::vector<cairo_matrix_t> placements;
  for (const Matrix& m : makePlacements()) {
    float v[9];
    m.getValues(v);
    cairo_matrix_t cm;
    // The nine values are row by row, while Cairo wants xx, yx, xy, yy, x0, y0, hence the order 0,
    // 3, 1, 4, 2, 5. The last row is dropped, as these placements have no perspective.
    cairo_matrix_init(&cm, v[0], v[3], v[1], v[4], v[2], v[5]);
    placements.push_back(cm);
  }
  for (auto _ : state) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const cairo_matrix_t& m : placements) {
      cairo_save(cr);
      // The matrix must be set before the source, because Cairo fixes a source to the matrix in
      // force when it is set.
      cairo_set_matrix(cr, &m);
      cairo_set_source_surface(cr, image, 0, 0);
      // Setting a source surface creates a new pattern, so the filter has to be set again for each
      // sprite.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(image);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_CairoDrawTransformedBitmaps)->Unit(benchmark::kMillisecond);

}  // namespace
