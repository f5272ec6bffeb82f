#include "tools/make-world-art/skills.h"

#include <cmath>

#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"

namespace skills {

namespace {

struct Colour {
  int r, g, b;
};

// Frame and backdrop colours per class.
constexpr std::array<Colour, 6> kFrames{
    {{196, 60, 48}, {70, 96, 220}, {64, 150, 70}, {120, 70, 150}, {230, 200, 110}, {220, 160, 40}}};

struct Pen {
  droid::Canvas& canvas;
  droid::Paint paint{droid::Paint::ANTI_ALIAS_FLAG};

  void fill(int a, Colour c) {
    paint.setStyle(droid::Paint::FILL);
    paint.setARGB(a, c.r, c.g, c.b);
  }
  void stroke(float width, int a, Colour c) {
    paint.setStyle(droid::Paint::STROKE);
    paint.setStrokeWidth(width);
    paint.setARGB(a, c.r, c.g, c.b);
  }
  void polygon(std::initializer_list<float> xy) {
    droid::Path path;
    const float* p = xy.begin();
    path.moveTo(p[0], p[1]);
    for (size_t i = 2; i + 1 < xy.size(); i += 2) path.lineTo(p[i], p[i + 1]);
    path.close();
    canvas.drawPath(path, paint);
  }
};

constexpr Colour kInk{24, 18, 30};
constexpr Colour kLight{250, 246, 230};
constexpr Colour kSteel{200, 208, 220};

// The class's emblem, centred on (32, 32).
void emblem(Pen& pen, int klass) {
  switch (klass) {
    case 0:  // a sword, point up
      pen.fill(255, kSteel);
      pen.polygon({29, 40, 29, 14, 32, 9, 35, 14, 35, 40});
      pen.fill(255, Colour{150, 100, 40});
      pen.canvas.drawRect(22, 40, 42, 44, pen.paint);
      pen.canvas.drawRect(30, 44, 34, 53, pen.paint);
      break;
    case 1:  // a flame
      pen.fill(255, Colour{255, 150, 40});
      pen.polygon({32, 10, 43, 30, 40, 48, 24, 48, 21, 30, 28, 24});
      pen.fill(255, Colour{255, 236, 120});
      pen.polygon({32, 26, 37, 38, 35, 47, 29, 47, 27, 38});
      break;
    case 2:  // an arrow, point to the upper right
      pen.stroke(4, 255, Colour{150, 100, 40});
      pen.canvas.drawLine(18, 46, 42, 22, pen.paint);
      pen.fill(255, kSteel);
      pen.polygon({48, 16, 45, 30, 34, 19});
      pen.fill(255, kLight);
      pen.polygon({18, 46, 14, 42, 20, 40});
      pen.polygon({18, 46, 22, 50, 24, 44});
      break;
    case 3:  // a dagger, point down
      pen.fill(255, kSteel);
      pen.polygon({26, 26, 38, 26, 32, 54});
      pen.fill(255, Colour{236, 190, 40});
      pen.canvas.drawRect(22, 22, 42, 26, pen.paint);
      pen.fill(255, Colour{200, 150, 220});
      pen.canvas.drawRect(30, 11, 34, 22, pen.paint);
      break;
    case 4:  // a cross of light
      pen.fill(255, kLight);
      pen.canvas.drawRect(28, 12, 36, 52, pen.paint);
      pen.canvas.drawRect(18, 22, 46, 30, pen.paint);
      break;
    default:  // a hammer
      pen.fill(255, Colour{150, 100, 40});
      pen.canvas.drawRect(30, 24, 34, 52, pen.paint);
      pen.fill(255, kSteel);
      pen.canvas.drawRoundRect(droid::RectF(19, 13, 45, 25), 3, 3, pen.paint);
      break;
  }
}

}  // namespace

std::shared_ptr<droid::Bitmap> icon(int klass, int slot) {
  auto picture = droid::Bitmap::createBitmap(64, 64, droid::Bitmap::ARGB_8888);
  picture->eraseColor(0);
  droid::Canvas canvas(picture);
  Pen pen{canvas};
  const Colour frame = kFrames[static_cast<size_t>(klass)];
  // Backdrop: the class colour, darker for each later slot.
  const float shade = 0.55f - 0.08f * static_cast<float>(slot);
  const Colour back{static_cast<int>(frame.r * shade), static_cast<int>(frame.g * shade),
                    static_cast<int>(frame.b * shade)};
  pen.fill(255, kInk);
  canvas.drawRoundRect(droid::RectF(0, 0, 64, 64), 10, 10, pen.paint);
  pen.fill(255, back);
  canvas.drawRoundRect(droid::RectF(4, 4, 60, 60), 8, 8, pen.paint);
  // The slot's marks: rays around the emblem, one more for each slot.
  pen.stroke(3, 200, frame);
  for (int i = 0; i <= slot; ++i) {
    const float angle = static_cast<float>(M_PI) *
                        (0.25f + 0.5f * static_cast<float>(i) / static_cast<float>(kSlots));
    const float c = std::cos(angle), s = std::sin(angle);
    canvas.drawLine(32 + 20 * c, 32 + 20 * s, 32 + 26 * c, 32 + 26 * s, pen.paint);
    canvas.drawLine(32 - 20 * c, 32 - 20 * s, 32 - 26 * c, 32 - 26 * s, pen.paint);
  }
  emblem(pen, klass);
  pen.stroke(4, 255, frame);
  canvas.drawRoundRect(droid::RectF(3, 3, 61, 61), 8, 8, pen.paint);
  return picture;
}

}  // namespace skills
