// Fuzzes font bytes: the font checks, face creation, metrics, shaping,
// glyph outlines of whatever face the bytes make, and drawing them (the
// second drawing goes through the glyph masks the first one noted).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/paint.h"
#include "droid/graphics/text_shape.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initializer runs on the first input only, so the emptied fallback list and the text
  // services hold for the whole process.
  static bool once = [] {
    droid::detail::setFallbackFontsForTesting({});
    droid::gfx::installTextServices();
    return true;
  }();
  (void)once;
  std::shared_ptr<droid::gfx::FontFace> face;
  try {
    face = droid::gfx::FontFace::fromBytes(std::vector<uint8_t>(data, data + size), "fuzz");
  } catch (const droid::RuntimeException&) {
    return 0;
  }
  // Nothing from here on is caught: a face that was accepted must get through metrics, shaping and
  // drawing without throwing.
  auto family = std::make_shared<droid::FontFamilyData>();
  family->faces.push_back({400, false, face});
  auto impl = std::make_shared<droid::Typeface::Impl>();
  impl->family = family;
  impl->face = face;
  auto typeface = std::make_shared<droid::Typeface>();
  typeface->impl = impl;

  droid::Paint paint;
  paint.setTypeface(typeface);
  paint.textSize = 24;
  paint.letterSpacing = 0.05f;
  droid::Paint::FontMetricsInt m;
  paint.getFontMetricsInt(&m);
  float w[2] = {0, 0};
  // The first pass shapes with the paint's initial features; the settings assigned at the end of
  // the body reach the second, with ligatures off and kerning on.
  for (int i = 0; i < 2; i++) {
    // Mixes ligature candidates, a combining accent, a zero-width joiner and an emoji that takes
    // two UTF-16 units.
    auto shaped = droid::gfx::shape(u"Olá fi ffi 12 \u0301x\u200D\U0001F600", paint);
    droid::gfx::PathData path;
    droid::gfx::textOutline(shaped, paint, 1, 20, path);
    w[i] = shaped.advance;
    paint.fontFeatureSettings = "'liga' 0, \"kern\" on";
  }
  (void)w;
  auto bmp = droid::Bitmap::createBitmap(96, 32, droid::Bitmap::ARGB_8888);
  droid::Canvas canvas(bmp);
  paint.flags |= droid::Paint::ANTI_ALIAS_FLAG;
  // The fractional origin puts glyphs off the pixel grid; the feature settings from the loop above
  // still apply.
  for (int i = 0; i < 2; i++) canvas.drawText("Olá fi 12", 1.5f, 24.25f, paint);
  return 0;
}
