/*
 * Implements the shaders and colour filters of a paint and translates them into styles for the
 * rendering layer. Each filter's apply maps one unpremultiplied ARGB colour to another.
 * shaderStyle finds the concrete shader type and fills a gradient or a pattern from it, with the
 * filter already worked in: into the stops of a gradient, or into a private copy of a bitmap's
 * pixels. filterKey condenses a filter's identity and parameters into a number.
 */
#include "droid/graphics/shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"

namespace droid {

namespace {

// Empty positions are allowed and mean even spacing, which fillStops works out.
void checkColors(const std::vector<int>& colors, const std::vector<float>& positions) {
  if (colors.size() < 2) throw IllegalArgumentException("needs >= 2 number of colors");
  if (!positions.empty() && positions.size() != colors.size()) {
    throw IllegalArgumentException("color and position arrays must be of equal length");
  }
}

// Halves round away from zero, so 127.5 gives 128. A NaN passes through clamp, so callers have to
// rule it out before the cast.
int roundAway255(float v) {
  float c = std::clamp(v, 0.0f, 255.0f);
  return static_cast<int>(std::round(c));
}

}  // namespace

Shader::~Shader() = default;
ColorFilter::~ColorFilter() = default;
MaskFilter::~MaskFilter() = default;

LinearGradient::LinearGradient(float x0, float y0, float x1, float y1, int color0, int color1,
                               TileMode tile)
    : x0(x0), y0(y0), x1(x1), y1(y1), colors{color0, color1}, tileMode(tile) {}

LinearGradient::LinearGradient(float x0, float y0, float x1, float y1, std::vector<int> colors,
                               std::vector<float> positions, TileMode tile)
    : x0(x0),
      y0(y0),
      x1(x1),
      y1(y1),
      colors(std::move(colors)),
      positions(std::move(positions)),
      tileMode(tile) {
  // The this-> matters: the parameters of the same names were moved from above and no longer hold
  // the lists.
  checkColors(this->colors, this->positions);
}

RadialGradient::RadialGradient(float centerX, float centerY, float radius, int color0, int color1,
                               TileMode tile)
    : centerX(centerX), centerY(centerY), radius(radius), colors{color0, color1}, tileMode(tile) {
  // Written as a negation so that a NaN radius is refused too.
  if (!(radius > 0)) throw IllegalArgumentException("radius must be > 0");
}

RadialGradient::RadialGradient(float centerX, float centerY, float radius, std::vector<int> colors,
                               std::vector<float> positions, TileMode tile)
    : centerX(centerX),
      centerY(centerY),
      radius(radius),
      colors(std::move(colors)),
      positions(std::move(positions)),
      tileMode(tile) {
  if (!(radius > 0)) throw IllegalArgumentException("radius must be > 0");
  checkColors(this->colors, this->positions);
}

SweepGradient::SweepGradient(float centerX, float centerY, std::vector<int> colors,
                             std::vector<float> positions)
    : centerX(centerX),
      centerY(centerY),
      colors(std::move(colors)),
      positions(std::move(positions)) {
  checkColors(this->colors, this->positions);
}

BitmapShader::BitmapShader(std::shared_ptr<Bitmap> bitmap, TileMode tileX, TileMode tileY)
    : bitmap(std::move(bitmap)), tileX(tileX), tileY(tileY) {}

// ---------------------------------------------------------------------------
// Colour filters

int LightingColorFilter::apply(int c) const {
  auto ch = [](int v, int shift) { return (v >> shift) & 0xFF; };
  uint32_t out = static_cast<uint32_t>(c) & 0xFF000000u;
  for (int s = 0; s <= 16; s += 8) {
    // The division truncates: channel 200 with mul 128 and add 10 gives 25600 / 255 = 100, then
    // 110. No term is negative, so only the upper bound needs a check. Alpha is taken from the
    // input unchanged.
    int v = std::min(255, ch(c, s) * ch(mul, s) / 255 + ch(add, s));
    out |= static_cast<uint32_t>(v) << s;
  }
  return static_cast<int>(out);
}

// Blends the filter's own colour as the source over the given colour as the destination. The
// formulas work on premultiplied floats, and the end of the method divides the alpha out again.
int PorterDuffColorFilter::apply(int dst) const {
  auto unpack = [](int c, float& a, float* rgb) {
    a = ((c >> 24) & 0xFF) / 255.0f;
    rgb[0] = ((c >> 16) & 0xFF) / 255.0f * a;
    rgb[1] = ((c >> 8) & 0xFF) / 255.0f * a;
    rgb[2] = (c & 0xFF) / 255.0f * a;
  };
  float sa, sc[3], da, dc[3];
  unpack(color, sa, sc);
  unpack(dst, da, dc);
  if (mode == PorterDuff::CLEAR) return 0;
  // Every case sets ra, to the same value on each of the three passes, since it depends on the
  // alphas alone.
  float ra;
  float rc[3];
  for (int i = 0; i < 3; i++) {
    float s = sc[i], d = dc[i];
    switch (mode) {
      case PorterDuff::DST:
        ra = da, rc[i] = d;
        break;
      case PorterDuff::SRC_OVER:
        // s already carries its alpha, so it is added as it is. With sa 0.5, s 0.5, da 1 and d 0
        // the result is alpha 1 and channel 0.5.
        ra = sa + da * (1 - sa), rc[i] = s + d * (1 - sa);
        break;
      case PorterDuff::DST_OVER:
        ra = da + sa * (1 - da), rc[i] = d + s * (1 - da);
        break;
      case PorterDuff::SRC_IN:
        ra = sa * da, rc[i] = s * da;
        break;
      case PorterDuff::DST_IN:
        ra = sa * da, rc[i] = d * sa;
        break;
      case PorterDuff::SRC_OUT:
        ra = sa * (1 - da), rc[i] = s * (1 - da);
        break;
      case PorterDuff::DST_OUT:
        ra = da * (1 - sa), rc[i] = d * (1 - sa);
        break;
      case PorterDuff::SRC_ATOP:
        ra = da, rc[i] = s * da + d * (1 - sa);
        break;
      case PorterDuff::DST_ATOP:
        ra = sa, rc[i] = d * sa + s * (1 - da);
        break;
      case PorterDuff::XOR:
        ra = sa * (1 - da) + da * (1 - sa), rc[i] = s * (1 - da) + d * (1 - sa);
        break;
      case PorterDuff::DARKEN:
        // For opaque colours this is the smaller channel: 0.2 and 0.7 give 0.9 - 0.7 = 0.2.
        // LIGHTEN subtracts the smaller product and so keeps the larger channel.
        ra = sa + da - sa * da, rc[i] = s + d - std::max(s * da, d * sa);
        break;
      case PorterDuff::LIGHTEN:
        ra = sa + da - sa * da, rc[i] = s + d - std::min(s * da, d * sa);
        break;
      case PorterDuff::MULTIPLY:
        // No term is added for the parts one colour leaves uncovered, so the result vanishes when
        // either is transparent.
        ra = sa * da, rc[i] = s * d;
        break;
      case PorterDuff::SCREEN:
        ra = sa + da - sa * da, rc[i] = s + d - s * d;
        break;
      case PorterDuff::ADD:
        ra = std::min(sa + da, 1.0f), rc[i] = std::min(s + d, 1.0f);
        break;
      case PorterDuff::OVERLAY:
        ra = sa + da - sa * da;
        // The destination picks the formula. With both opaque and s 0.5, d 0.25 gives 2 * 0.5 *
        // 0.25 = 0.25, and d 0.75 gives 1 - 2 * 0.25 * 0.5 = 0.75.
        rc[i] = s * (1 - da) + d * (1 - sa) +
                (2 * d <= da ? 2 * s * d : sa * da - 2 * (da - d) * (sa - s));
        break;
      default:  // SRC and unknown modes
        ra = sa, rc[i] = s;
        break;
    }
  }
  // Leaves before the division below when there is no alpha to divide by.
  if (!(ra > 0)) return 0;
  ra = std::min(ra, 1.0f);
  uint32_t out = static_cast<uint32_t>(roundAway255(ra * 255.0f)) << 24;
  for (int i = 0; i < 3; i++) {
    // Rounding can push the quotient slightly above 1, hence the clamp.
    float v = std::clamp(rc[i] / ra, 0.0f, 1.0f);
    out |= static_cast<uint32_t>(roundAway255(v * 255.0f)) << (16 - 8 * i);
  }
  return static_cast<int>(out);
}

void ColorMatrix::reset() {
  std::memset(values, 0, sizeof values);
  // The matrix is four rows of five, for red, green, blue and alpha out; the fifth column is an
  // offset on the 0 to 255 scale. These indices are the diagonal.
  values[0] = values[6] = values[12] = values[18] = 1;
}

void ColorMatrix::set(const float* src) { std::memcpy(values, src, sizeof values); }

void ColorMatrix::setScale(float r, float g, float b, float a) {
  std::memset(values, 0, sizeof values);
  values[0] = r;
  values[6] = g;
  values[12] = b;
  values[18] = a;
}

void ColorMatrix::setSaturation(float sat) {
  std::memset(values, 0, sizeof values);
  values[18] = 1;
  float i = 1 - sat;
  // The three weights add up to 1, so each colour row sums to i + sat = 1 and greys stay as they
  // are. Saturation 0 makes the three rows equal, and 1 gives the identity.
  float R = 0.213f * i, G = 0.715f * i, B = 0.072f * i;
  values[0] = R + sat, values[1] = G, values[2] = B;
  values[5] = R, values[6] = G + sat, values[7] = B;
  values[10] = R, values[11] = G, values[12] = B + sat;
}

void ColorMatrix::setRotate(int axis, float degrees) {
  // The channel that is not turned keeps its identity row. An unknown axis throws after this,
  // leaving the identity behind.
  reset();
  double rad = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
  float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  switch (axis) {
    case 0:
      values[6] = c, values[7] = s, values[11] = -s, values[12] = c;
      break;
    case 1:
      values[0] = c, values[2] = -s, values[10] = s, values[12] = c;
      break;
    case 2:
      // At 90 degrees c is about 0 and s is 1, so red takes the old green and green takes minus
      // the old red.
      values[0] = c, values[1] = s, values[5] = -s, values[6] = c;
      break;
    default:
      throw RuntimeException("ColorMatrix.setRotate: axis inválido");
  }
}

// The result acts like b followed by a. It is gathered in a local array, so either argument may be
// this very matrix.
void ColorMatrix::setConcat(const ColorMatrix& a, const ColorMatrix& b) {
  float r[20];
  for (int row = 0; row < 4; row++) {
    for (int k = 0; k < 5; k++) {
      float sum = 0;
      for (int j = 0; j < 4; j++) sum += a.values[row * 5 + j] * b.values[j * 5 + k];
      // The missing fifth row counts as 0 0 0 0 1, so a's own offset is added once. If a doubles a
      // channel and adds 5, and b adds 10, the offset is 2 * 10 + 5 = 25.
      if (k == 4) sum += a.values[row * 5 + 4];
      r[row * 5 + k] = sum;
    }
  }
  std::memcpy(values, r, sizeof r);
}

// The argument acts before the present matrix; in postConcat it acts after it.
void ColorMatrix::preConcat(const ColorMatrix& pre) {
  ColorMatrix self = *this, p = pre;
  setConcat(self, p);
}

void ColorMatrix::postConcat(const ColorMatrix& post) {
  ColorMatrix self = *this, p = post;
  setConcat(p, self);
}

// The values are copied, so later changes to the matrix do not reach the filter.
ColorMatrixColorFilter::ColorMatrixColorFilter(const ColorMatrix& m) {
  std::memcpy(values, m.values, sizeof values);
}

int ColorMatrixColorFilter::apply(int c) const {
  // The order matches the matrix columns, red first and alpha last, unlike the packed colour. Each
  // row reads these inputs, never another row's result.
  float in[4] = {static_cast<float>((c >> 16) & 0xFF), static_cast<float>((c >> 8) & 0xFF),
                 static_cast<float>(c & 0xFF), static_cast<float>((c >> 24) & 0xFF)};
  int out[4];
  for (int row = 0; row < 4; row++) {
    const float* v = values + row * 5;
    float r = v[0] * in[0] + v[1] * in[1] + v[2] * in[2] + v[3] * in[3] + v[4];
    // A factor of -1 with offset 255 turns 200 into 55. Infinite terms can cancel to NaN, which
    // counts as 0.
    out[row] = roundAway255(std::isnan(r) ? 0 : r);
  }
  return static_cast<int>((static_cast<uint32_t>(out[3]) << 24) |
                          (static_cast<uint32_t>(out[0]) << 16) |
                          (static_cast<uint32_t>(out[1]) << 8) | static_cast<uint32_t>(out[2]));
}

// ---------------------------------------------------------------------------
// Bridge to the rendering layer

namespace gfx {

void Style::apply(Context& ctx) const { ctx.setFillStyle(*this); }
void Style::applyStroke(Context& ctx) const { ctx.setStrokeStyle(*this); }

ExtendMode extendMode(Shader::TileMode mode) {
  switch (mode) {
    case Shader::REPEAT:
      return ExtendMode::kRepeat;
    case Shader::MIRROR:
      return ExtendMode::kReflect;
    // Everything but REPEAT and MIRROR extends the edge colour.
    default:
      return ExtendMode::kPad;
  }
}

CompOp compOp(int mode) {
  // Modes 0 to 17 are cast straight across, so both enumerations must number them alike. The
  // unsigned comparison sends negative modes to kSrcOver as well.
  if (static_cast<unsigned>(mode) > 17u) return CompOp::kSrcOver;
  return static_cast<CompOp>(mode);
}

namespace {

// The stops into out, whose storage is kept.
void fillStops(const std::vector<int>& colors, const std::vector<float>& positions,
               const std::shared_ptr<ColorFilter>& filter, std::vector<GradientStop>& out) {
  out.clear();
  out.reserve(colors.size());
  size_t n = colors.size();
  double prev = 0;
  for (size_t i = 0; i < n; i++) {
    double off;
    // A single colour is handled apart because the even spacing divides by n - 1.
    if (n == 1) {
      off = positions.empty() ? 0 : std::clamp(static_cast<double>(positions[0]), 0.0, 1.0);
    } else {
      // Three colours without positions land at 0, 0.5 and 1.
      off = positions.empty() ? std::min(1.0, static_cast<double>(i) / (n - 1))
                              : std::clamp(static_cast<double>(positions[i]), 0.0, 1.0);
      // A NaN takes the previous offset, and offsets never run backwards: 0.6 followed by 0.4
      // becomes 0.6 and 0.6.
      if (std::isnan(off)) off = prev;
      if (i > 0 && off < prev) off = prev;
    }
    prev = off;
    // The filter sees the stop colours themselves, not the colours blended between them.
    uint32_t c = static_cast<uint32_t>(filter ? filter->apply(colors[i]) : colors[i]);
    uint64_t v = 0;
    // Widens each channel to 16 bits, alpha ending up on top. Multiplying by 257 repeats the byte,
    // so 0x80 becomes 0x8080 and 255 reaches the full 65535.
    for (int s = 24; s >= 0; s -= 8) v = (v << 16) | (((c >> s) & 0xFF) * 257u);
    out.push_back({off, v});
  }
}

// A gradient's every field, into storage kept from the style's last use.
void setGradient(Style& out, Gradient::Type type, double x0, double y0, double x1, double y1,
                 double r, ExtendMode extend, const std::vector<int>& colors,
                 const std::vector<float>& positions, const std::shared_ptr<ColorFilter>& filter,
                 const Matrix2D& m) {
  out.kind = FillStyle::kGradient;
  Gradient& g = out.gradient;
  g.type = type;
  g.x0 = x0, g.y0 = y0, g.x1 = x1, g.y1 = y1, g.r = r;
  g.extend = extend;
  fillStops(colors, positions, filter, g.stops);
  g.transform = m;
  // A style used as a pattern before would otherwise go on holding its image.
  out.pattern.image.reset();
}

}  // namespace

std::vector<GradientStop> stops(const std::vector<int>& colors, const std::vector<float>& positions,
                                const std::shared_ptr<ColorFilter>& filter) {
  std::vector<GradientStop> out;
  fillStops(colors, positions, filter, out);
  return out;
}

void shaderStyle(const Shader& shader, const std::shared_ptr<ColorFilter>& filter,
                 const Matrix2D* matrix, Style& out) {
  Matrix2D m = shader.localMatrix.toMatrix2D();
  // The caller's matrix is applied after the shader's local one.
  if (matrix) m.postTransform(*matrix);
  if (auto* lg = dynamic_cast<const LinearGradient*>(&shader)) {
    setGradient(out, Gradient::kLinear, lg->x0, lg->y0, lg->x1, lg->y1, 0, extendMode(lg->tileMode),
                lg->colors, lg->positions, filter, m);
  } else if (auto* rg = dynamic_cast<const RadialGradient*>(&shader)) {
    // Both points are the centre, so the gradient has no offset focus.
    setGradient(out, Gradient::kRadial, rg->centerX, rg->centerY, rg->centerX, rg->centerY,
                rg->radius, extendMode(rg->tileMode), rg->colors, rg->positions, filter, m);
  } else if (auto* sg = dynamic_cast<const SweepGradient*>(&shader)) {
    // A sweep has no tile mode of its own, so it is given the padding one.
    setGradient(out, Gradient::kConic, sg->centerX, sg->centerY, 0, 0, 0, ExtendMode::kPad,
                sg->colors, sg->positions, filter, m);
  } else if (auto* bs = dynamic_cast<const BitmapShader*>(&shader)) {
    // Has to come before the bitmap's image is read in the next step.
    if (!bs->bitmap || bs->bitmap->isRecycled() || bs->bitmap->getWidth() <= 0) {
      throw RuntimeException("Canvas: trying to use a recycled bitmap");
    }
    Image img = bs->bitmap->impl()->image;
    if (filter) {
      // filterImage writes in place, so without a copy the filter would recolour the bitmap
      // itself. An empty copy is reported as lack of memory.
      img = img.deepCopy();
      if (img.empty()) throw RuntimeException("Sem memória para o Bitmap");
      filterImage(img, *filter);
    }
    out.kind = FillStyle::kPattern;
    Pattern p;
    // The size is read before the image is moved away in the next statement.
    p.area = {0, 0, img.width(), img.height()};
    p.image = std::move(img);
    p.extendX = extendMode(bs->tileX);
    p.extendY = extendMode(bs->tileY);
    p.transform = m;
    out.pattern = std::move(p);
  } else {
    throw UnsupportedOperationException("Shader não suportado");
  }
}

void filterImage(Image& image, const ColorFilter& filter) {
  // Images in other formats are left as they are, without an error.
  if (image.empty() || image.format() != Format::kPRGB32) return;
  uint32_t memoIn = 0;
  // Remembers the last pixel and its result, so a run of one colour is filtered once. The result
  // for transparent 0 is computed up front to make the pair valid from the first pixel on.
  uint32_t memoOut = premultiplyColor(static_cast<uint32_t>(filter.apply(0)));
  for (int y = 0; y < image.height(); y++) {
    auto* r = reinterpret_cast<uint32_t*>(image.row(y));
    for (int x = 0; x < image.width(); x++) {
      uint32_t p = r[x];
      if (p == memoIn) {
        r[x] = memoOut;
        continue;
      }
      // Filters expect unpremultiplied colours while the image stores premultiplied ones, hence
      // the conversion on both sides.
      uint32_t res = premultiplyColor(
          static_cast<uint32_t>(filter.apply(static_cast<int>(unpremultiplyColor(p)))));
      memoIn = p;
      memoOut = res;
      r[x] = res;
    }
  }
}

uint64_t filterKey(const ColorFilter& filter) {
  uint64_t h = 0x14650fb0739d0383ull;
  auto feed = [&h](const void* data, size_t n) {
    const auto* b = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; i++) {
      h ^= b[i];
      h *= 0x100000001b3ull;
    }
  };
  auto feed32 = [&](uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    feed(b, 4);
  };
  // The address goes in with the parameters. Two filter objects alive with equal values therefore
  // feed different bytes, and an object whose values change gets a new sequence too. A filter of a
  // type not tested below is told apart by its address alone.
  uint64_t addr = reinterpret_cast<uintptr_t>(&filter);
  for (int i = 0; i < 8; i++) {
    uint8_t b = static_cast<uint8_t>(addr >> (8 * i));
    feed(&b, 1);
  }
  if (auto* pd = dynamic_cast<const PorterDuffColorFilter*>(&filter)) {
    feed32(static_cast<uint32_t>(pd->color));
    feed32(static_cast<uint32_t>(pd->mode));
  } else if (auto* lf = dynamic_cast<const LightingColorFilter*>(&filter)) {
    feed32(static_cast<uint32_t>(lf->mul));
    feed32(static_cast<uint32_t>(lf->add));
  } else if (auto* cm = dynamic_cast<const ColorMatrixColorFilter*>(&filter)) {
    for (float v : cm->values) {
      uint32_t bits;
      // Copies the float's bits, so 0 and -0 count as different values.
      std::memcpy(&bits, &v, 4);
      feed32(bits);
    }
  }
  return h;
}

}  // namespace gfx

}  // namespace droid
