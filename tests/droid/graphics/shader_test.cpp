/*
 * Pins gradient stops, colour filter results and paint state to exact numbers, with colours as
 * packed ARGB and bitmap pixels read back premultiplied. Most checks call the shader, filter or
 * paint directly; the last test alone goes through a Canvas. Where sharing or identity matters,
 * pointers, reference counts or keys are compared.
 */
#include "droid/graphics/shader.h"

#include <gtest/gtest.h>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/paint.h"
#include "droid/lang/exceptions.h"

namespace droid {
namespace {

std::vector<double> offsets(const std::vector<int>& colors, const std::vector<float>& pos) {
  std::vector<double> out;
  for (const auto& s : gfx::stops(colors, pos, nullptr)) out.push_back(s.offset);
  return out;
}

TEST(ShaderTest, GradientStops) {
  EXPECT_EQ(offsets({1, 2}, {}), (std::vector<double>{0, 1}));
  EXPECT_EQ(offsets({1, 2, 3}, {}), (std::vector<double>{0, 0.5, 1}));
  // An offset below the one before it is raised to match: 0.2 after 0.5 becomes 0.5.
  EXPECT_EQ(offsets({1, 2, 3}, {0.5f, 0.2f, 1}), (std::vector<double>{0.5, 0.5, 1}));
  EXPECT_EQ(offsets({1, 2}, {-1, 2}), (std::vector<double>{0, 1}));
  // Each byte is repeated to fill 16 bits, AB becoming ABAB, in the order alpha, red, green, blue.
  // One colour is enough here, while LinearGradient below rejects it.
  EXPECT_EQ(gfx::stops({static_cast<int>(0xFFAB0012)}, {}, nullptr)[0].rgba64,
            0xFFFFABAB00001212ull);
  EXPECT_THROW(LinearGradient(0, 0, 1, 1, std::vector<int>{1}, {}, Shader::CLAMP),
               IllegalArgumentException);
  EXPECT_THROW(LinearGradient(0, 0, 1, 1, {1, 2}, {0.5f}, Shader::CLAMP), IllegalArgumentException);
  try {
    RadialGradient(0, 0, 0, 1, 2, Shader::CLAMP);
    ADD_FAILURE();
  } catch (const IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "radius must be > 0");
  }
  SweepGradient sweep(1, 2, {1, 2}, {});
  gfx::Style st;
  gfx::shaderStyle(sweep, nullptr, nullptr, st);
  EXPECT_EQ(st.gradient.type, gfx::Gradient::kConic);
  EXPECT_EQ(st.gradient.extend, gfx::ExtendMode::kPad);
  // Building the shader without a bitmap succeeds; the error comes when its style is made.
  BitmapShader dead(nullptr, Shader::CLAMP, Shader::CLAMP);
  EXPECT_THROW(gfx::shaderStyle(dead, nullptr, nullptr, st), RuntimeException);
}

TEST(ShaderTest, ColourFilters) {
  LightingColorFilter same(0xFFFFFF, 0);
  EXPECT_EQ(same.apply(0x12345678), 0x12345678);
  LightingColorFilter half(0x808080, 0);
  // Each colour channel is scaled by its multiplier over 255, so 255 * 128 / 255 gives 128, and
  // alpha is kept.
  EXPECT_EQ(half.apply(static_cast<int>(0xFFFF0000)), static_cast<int>(0xFF800000));
  LightingColorFilter over(0xFFFFFF, 0x100000);
  // 0xF8 + 0x10 is 264, which is held at 255 instead of wrapping to 8.
  EXPECT_EQ(Color::red(over.apply(static_cast<int>(0xFFF80000))), 255);

  PorterDuffColorFilter srcIn(static_cast<int>(0xFF0000FF), PorterDuff::SRC_IN);
  // SRC_IN keeps the filter's colour and multiplies its alpha by the pixel's: 0xFF with 0x80 gives
  // 0x80.
  EXPECT_EQ(static_cast<uint32_t>(srcIn.apply(static_cast<int>(0x80FFFFFF))), 0x800000FFu);
  EXPECT_EQ(srcIn.apply(0), 0);
  PorterDuffColorFilter clear(static_cast<int>(0xFF0000FF), PorterDuff::CLEAR);
  EXPECT_EQ(clear.apply(static_cast<int>(0xFFFFFFFF)), 0);
  PorterDuffColorFilter odd(static_cast<int>(0xFF0000FF), static_cast<PorterDuff::Mode>(42));
  EXPECT_EQ(static_cast<uint32_t>(odd.apply(0)), 0xFF0000FFu);

  ColorMatrix grey;
  grey.setSaturation(0);
  ColorMatrixColorFilter g(grey);
  int v = g.apply(static_cast<int>(0xFFFF0000));
  // With no saturation the three channels get the same weighted sum; pure red adds 0.213 * 255,
  // about 54.
  EXPECT_EQ(Color::red(v), 54);
  EXPECT_EQ(Color::green(v), 54);
  EXPECT_EQ(Color::blue(v), 54);
  ColorMatrix rot;
  EXPECT_THROW(rot.setRotate(3, 10), RuntimeException);
  EXPECT_EQ(rot.values[0], 1);
  EXPECT_EQ(rot.values[6], 1);
  ColorMatrix scale;
  scale.setScale(2, 1, 1, 1);
  // The matrix is its own argument, so its old values are needed until the product is worked out:
  // 2 * 2 gives 4.
  scale.postConcat(scale);
  EXPECT_EQ(scale.values[0], 4);
}

TEST(ShaderTest, FilterImageAndKeys) {
  auto b = Bitmap::createBitmap(2, 1, Bitmap::ARGB_8888);
  gfx::Image img = b->impl()->image;
  PorterDuffColorFilter src(static_cast<int>(0x80FF0000), PorterDuff::SRC);
  gfx::filterImage(img, src);
  // SRC replaces the pixel with the filter colour, stored premultiplied: red 255 * 128 / 255 is
  // 128, or 0x80.
  EXPECT_EQ(b->pixelsBGRA()[0], 0x80800000u);  // transparent black is filtered too
  PorterDuffColorFilter twin(static_cast<int>(0x80FF0000), PorterDuff::SRC);
  // Keys go by filter object: the twin has equal colour and mode yet another key.
  EXPECT_NE(gfx::filterKey(src), gfx::filterKey(twin));
  EXPECT_EQ(gfx::filterKey(src), gfx::filterKey(src));
}

TEST(PaintTest, DefaultsResetAndCopies) {
  Paint p;
  EXPECT_EQ(p.flags, 2);
  EXPECT_EQ(static_cast<uint32_t>(p.color), 0xFF000000u);
  EXPECT_EQ(p.textSize, 12);
  EXPECT_EQ(p.textScaleX, 1);
  EXPECT_EQ(p.strokeMiter, 4);
  EXPECT_EQ(p.xfermode, 3);
  EXPECT_EQ(p.strokeWidth, 0);
  auto shader = std::make_shared<LinearGradient>(0, 0, 1, 1, 1, 2, Shader::CLAMP);
  p.setShader(shader);
  p.setColorFilter(std::make_shared<LightingColorFilter>(1, 2));
  p.setFontFeatureSettings("smcp");
  p.setAntiAlias(true);
  p.reset();
  EXPECT_EQ(p.flags, 2);
  EXPECT_FALSE(p.shader);
  EXPECT_TRUE(p.fontFeatureSettings.empty());
  // The paint's reference is gone after reset, leaving just the local one.
  EXPECT_EQ(shader.use_count(), 1);

  TextPaint t;
  t.drawableState = {1, 2};
  t.bgColor = 5;
  t.setShader(shader);
  TextPaint c = t;
  EXPECT_EQ(c.shader, t.shader);
  EXPECT_EQ(c.drawableState, t.drawableState);
  EXPECT_NE(c.drawableState.data(), t.drawableState.data());
  t.reset();
  EXPECT_EQ(t.bgColor, 5);  // the text paint's own fields stay
  EXPECT_FALSE(t.shader);
}

TEST(PaintTest, SingularMatrixSkipsTheDrawOnly) {
  auto b = Bitmap::createBitmap(10, 10, Bitmap::ARGB_8888);
  Canvas c(b);
  Paint p;
  p.setAntiAlias(true);
  p.color = static_cast<int>(0xFFFF0000);
  c.save();
  c.scale(0, 0);
  c.drawCircle(5, 5, 4, p);
  c.drawRect(0, 0, 10, 10, p);
  c.restore();
  // Index 55 is x 5, y 5 in a bitmap 10 wide: the circle's centre, also inside the rectangle, so
  // either draw would have coloured it.
  EXPECT_EQ(b->pixelsBGRA()[55], 0u);
  c.drawCircle(5, 5, 4, p);  // the context still draws afterwards
  EXPECT_EQ(b->pixelsBGRA()[55], 0xFFFF0000u);
}

}  // namespace
}  // namespace droid
