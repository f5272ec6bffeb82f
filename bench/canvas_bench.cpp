// Canvas throughput: mixed shape fills and transformed bitmap draws into a
// 1280x720 bitmap.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "droid/graphics/canvas.h"

namespace {

using namespace droid;

struct Shape {
  int kind;
  RectF r;
  float radius;
  int color;
};

std::vector<Shape> makeShapes(int n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(0, 1280), y(0, 720), size(4, 120);
  std::vector<Shape> out;
  for (int i = 0; i < n; i++) {
    float l = x(rng), t = y(rng);
    out.push_back({i % 3, RectF(l, t, l + size(rng), t + size(rng)), size(rng) / 8,
                   static_cast<int>(0x80000000u | (rng() & 0xFFFFFF))});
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
  for (int i = 0; i < 10; i++) {
    float a = i * 3.14159265f / 5, rr = (i % 2) ? 0.4f : 1.0f;
    float px = 0.5f + 0.5f * rr * std::cos(a), py = 0.5f + 0.5f * rr * std::sin(a);
    if (i == 0) {
      star.moveTo(px, py);
    } else {
      star.lineTo(px, py);
    }
  }
  star.close();
  for (auto _ : state) {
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
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_FillMixedShapes)->Unit(benchmark::kMillisecond);

void BM_DrawTransformedBitmaps(benchmark::State& state) {
  auto bitmap = Bitmap::createBitmap(1280, 720, Bitmap::ARGB_8888);
  Canvas canvas(bitmap);
  auto sprite = Bitmap::createBitmap(48, 80, Bitmap::ARGB_8888);
  for (int yy = 0; yy < 80; yy++) {
    for (int xx = 0; xx < 48; xx++) sprite->setPixel(xx, yy, Color::argb(200, xx * 5, yy * 3, 90));
  }
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(0, 1240), y(0, 660), angle(-30, 30), scale(0.5f, 2);
  std::vector<Matrix> placements(500);
  for (Matrix& m : placements) {
    float s = scale(rng);
    m.setScale(s, s);
    m.postRotate(angle(rng));
    m.postTranslate(x(rng), y(rng));
  }
  Paint paint;  // bitmap filtering on
  for (auto _ : state) {
    canvas.drawColor(0, PorterDuff::CLEAR);
    for (const Matrix& m : placements) canvas.drawBitmap(*sprite, m, &paint);
    benchmark::DoNotOptimize(bitmap->pixelsBGRA());
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_DrawTransformedBitmaps)->Unit(benchmark::kMillisecond);

}  // namespace
