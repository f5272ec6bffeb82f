// The skin's drawables and outlined text. What depends only on the bounds is
// worked out in onBoundsChange; draw() reuses the scratch rectangles and
// allocates nothing of its own.

#include <algorithm>
#include <cmath>
#include <string>

#include "droid/graphics/canvas.h"
#include "droid/graphics/text.h"
#include "game/ui/CartoonGeometry.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {

namespace {

// Paint flags: bit 1 smooths edges and bit 2 filters scaled bitmaps, so 3 asks for both and 2 for
// filtering alone.
constexpr int ANTI_ALIAS = 3;
constexpr int FILTERED = 2;
// Used together with a shader: the paint then takes its colours from the shader and only the alpha
// from this value, so it has to be opaque.
constexpr int OPAQUE_BLACK = static_cast<int>(0xFF000000u);
constexpr int WHITE = static_cast<int>(0xFFFFFFFFu);
// 255 × 0.55, rounded down: the alpha of a disabled face or switch.
constexpr int DISABLED_ALPHA = 140;

bool has(const std::vector<int>& state, int attribute) {
  return std::find(state.begin(), state.end(), attribute) != state.end();
}

int round(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

// Whether the canvas maps whole pixels onto whole pixels: a translation by
// whole pixels, nothing scaled, turned or skewed. A bitmap drawn once and
// laid down again there gives the same pixels as drawing it anew.
bool wholePixels(const droid::Canvas& canvas) {
  const droid::Matrix m = canvas.getMatrix();
  const float dx = m.get(droid::Matrix::MTRANS_X), dy = m.get(droid::Matrix::MTRANS_Y);
  return m.get(droid::Matrix::MSCALE_X) == 1 && m.get(droid::Matrix::MSCALE_Y) == 1 &&
         m.get(droid::Matrix::MSKEW_X) == 0 && m.get(droid::Matrix::MSKEW_Y) == 0 &&
         dx == std::floor(dx) && dy == std::floor(dy);
}

// One of a raised face's round rectangles: 0 the base band, 1 the face's
// rim, 2 the gradient inside the rim. The face's top, its bottom and the
// bottom of the base band below it as CartoonGeometry::face gives them
// (without its vector).
void faceLayer(CartoonSkin::Chunky& c, droid::Canvas& canvas, int layer) {
  const droid::Rect& b = c.getBounds();
  const float l = static_cast<float>(b.left), r = static_cast<float>(b.right);
  // Pressing moves the base band, not the face. With bounds from 0 to 50, depth 4 and pressed
  // depth 1, the face spans 0 to 46; the band has the same height and ends at 50 at rest, showing
  // 4 below the face, and at 47 when pressed, showing 1.
  const float faceTop = static_cast<float>(b.top);
  const float faceBottom = static_cast<float>(b.bottom) - c.depth;
  const float baseBottom = faceBottom + (c.pressed ? c.pressedDepth : c.depth);
  const float faceHeight = faceBottom - faceTop;
  if (layer < 2) {
    c.paint.setShader(nullptr);
    c.paint.setColor(c.base);
    if (layer == 0)
      c.rect.set(l, baseBottom - faceHeight, r, baseBottom);
    else
      c.rect.set(l, faceTop, r, faceBottom);
    canvas.drawRoundRect(c.rect, c.radius, c.radius, c.paint);
    return;
  }
  c.paint.setShader(c.shader);
  c.paint.setColor(static_cast<int>(0xFF000000u));
  c.rect.set(l + c.outline, faceTop + c.outline, r - c.outline, faceBottom - c.outline);
  // The inner corner is rounder by the outline's width, which keeps the rim equally thick around
  // the bend; an outline wider than the radius gives square corners.
  const float inner = std::max(0.0f, c.radius - c.outline);
  canvas.drawRoundRect(c.rect, inner, inner, c.paint);
  // The paint is shared by the layers, and a shader left on it would override the plain colour of
  // whatever is drawn next.
  c.paint.setShader(nullptr);
}

// 255 gives floor(140.25 + 0.5) = 140, the same as DISABLED_ALPHA.
int dimmed(int alpha) { return static_cast<int>(std::floor(alpha * 0.55f + 0.5f)); }

// The "×" of the close button.
const std::string& cross() {
  // Kept as one static string so that drawing does not build a new one each time.
  static const std::string glyph = "\xC3\x97";
  return glyph;
}

}  // namespace

// --- Painted ---------------------------------------------------------------------------

void CartoonSkin::Painted::setAlpha(int a) {
  paint.setAlpha(a);
  invalidateSelf();
}

void CartoonSkin::Painted::setColorFilter(std::shared_ptr<droid::ColorFilter> filter) {
  paint.setColorFilter(std::move(filter));
  invalidateSelf();
}

// Rounded shapes leave pixels inside the bounds uncovered, so what lies behind must still be
// drawn.
int CartoonSkin::Painted::getOpacity() const { return TRANSLUCENT; }

// --- Frame -----------------------------------------------------------------------------

CartoonSkin::Frame::Frame(std::shared_ptr<droid::Bitmap> artwork, int borderWidth, float wanted)
    : Painted(FILTERED), art(std::move(artwork)), border(borderWidth), size(wanted) {}

CartoonSkin::Frame::~Frame() = default;

void CartoonSkin::Frame::onBoundsChange(const droid::Rect& b) {
  const int w = b.right - b.left, h = b.bottom - b.top;
  corner = CartoonGeometry::corner(size, w, h);
  // Empty lists are what draw() checks before it reads the art. The border is also a divisor
  // below, so zero must not get past here.
  if (corner == 0 || !art || border <= 0) {
    columns.clear();
    rows.clear();
    return;
  }
  // Screen pixels per art pixel, taken from the corners so that the edge tiles keep the same
  // proportions. A border of 64 shown as a corner of 32 gives 0.5, and art 256 wide then has edge
  // tiles of (256 - 128) × 0.5 = 64.
  const float scale = static_cast<float>(corner) / static_cast<float>(border);
  const int innerWidth = w - 2 * corner, innerHeight = h - 2 * corner;
  const float tileWidth = static_cast<float>(art->getWidth() - 2 * border) * scale;
  const float tileHeight = static_cast<float>(art->getHeight() - 2 * border) * scale;
  // The lists hold the edges between tiles, not the tiles: pieces() reads them in neighbouring
  // pairs, so each tile begins exactly where the last one ended.
  columns =
      CartoonGeometry::cuts(b.left + corner, innerWidth,
                            CartoonGeometry::repeats(static_cast<float>(innerWidth), tileWidth));
  rows =
      CartoonGeometry::cuts(b.top + corner, innerHeight,
                            CartoonGeometry::repeats(static_cast<float>(innerHeight), tileHeight));
}

void CartoonSkin::Frame::part(droid::Canvas& canvas, int sl, int st, int sr, int sb, int dl, int dt,
                              int dr, int db) {
  // A frame just large enough for its corners has no middle or edges left to draw.
  if (dl >= dr || dt >= db) return;
  source.set(sl, st, sr, sb);
  destination.set(dl, dt, dr, db);
  canvas.drawBitmap(*art, &source, destination, &paint);
}

void CartoonSkin::Frame::draw(droid::Canvas& canvas) {
  if (corner <= 0 || !art || columns.empty() || rows.empty()) return;
  // The kept copy is laid down without a paint, so it can stand in only for a fully opaque frame
  // with no filter. Forgetting the last place makes the two-draw count start afresh afterwards.
  if (!wholePixels(canvas) || paint.getAlpha() != 255 || paint.getColorFilter()) {
    lastAt = droid::Rect();
    pieces(canvas);
    return;
  }
  const droid::Matrix m = canvas.getMatrix();
  // The range test below also comes before the casts to int, because converting a float that does
  // not fit, or a NaN, is undefined.
  const float dx = m.get(droid::Matrix::MTRANS_X), dy = m.get(droid::Matrix::MTRANS_Y);
  // Whole pixels, checked above; the place stays within a bitmap's reach.
  if (!(std::fabs(dx) < 65536 && std::fabs(dy) < 65536)) {
    pieces(canvas);
    return;
  }
  // The bounds in canvas pixels: a frame of 300 × 200 at the origin, under a translation of (20,
  // 10), lies at 20, 10, 320, 210.
  const droid::Rect at(bounds.left + static_cast<int>(dx), bounds.top + static_cast<int>(dy),
                       bounds.right + static_cast<int>(dx), bounds.bottom + static_cast<int>(dy));
  if (!cached || cachedAt != at) {
    // The first draw at a place is straight; a second there keeps it.
    if (at != lastAt || at.left < 0 || at.top < 0 || at.right > 8192 || at.bottom > 8192) {
      // A frame that moves on every draw always comes through here and never pays for a bitmap.
      // The limits keep the copy's size bounded and its coordinates from being negative.
      cached.reset();
      lastAt = at;
      pieces(canvas);
      return;
    }
    // The copy starts at the canvas origin rather than at the frame's corner: the frame above
    // needs 320 × 210 pixels. Every piece thus falls on the same coordinates as in a direct draw,
    // and one rectangle serves as both source and destination.
    cached = droid::Bitmap::createBitmap(at.right, at.bottom, droid::Bitmap::ARGB_8888);
    droid::Canvas offscreen(cached);
    offscreen.translate(dx, dy);
    pieces(offscreen);
    cachedAt = at;
    ++cacheBuilds;
  }
  const int saved = canvas.save();
  // The rectangle already includes the translation, so the matrix is reset to keep it from being
  // applied twice; the clip stays, and the matrix comes back with the restore.
  canvas.setMatrix(droid::Matrix());
  canvas.drawBitmap(*cached, &at, at, nullptr);
  canvas.restoreToCount(saved);
}

void CartoonSkin::Frame::pieces(droid::Canvas& canvas) {
  const int l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;
  const int c = corner, B = border, W = art->getWidth(), H = art->getHeight();
  // The centre is stretched as one piece and the edges are tiled over it. The corners come last,
  // so they cover any filtered seam where the tiles end. Capital letters measure the art and small
  // ones the screen: B in the bitmap corresponds to c in the frame.
  part(canvas, B, B, W - B, H - B, l + c, t + c, r - c, b - c);
  for (size_t i = 0; i + 1 < columns.size(); ++i) {
    const int x0 = columns[i], x1 = columns[i + 1];
    part(canvas, B, 0, W - B, B, x0, t, x1, t + c);
    part(canvas, B, H - B, W - B, H, x0, b - c, x1, b);
  }
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    const int y0 = rows[i], y1 = rows[i + 1];
    part(canvas, 0, B, B, H - B, l, y0, l + c, y1);
    part(canvas, W - B, B, W, H - B, r - c, y0, r, y1);
  }
  part(canvas, 0, 0, B, B, l, t, l + c, t + c);
  part(canvas, W - B, 0, W, B, r - c, t, r, t + c);
  part(canvas, 0, H - B, B, H, l, b - c, l + c, b);
  part(canvas, W - B, H - B, W, H, r - c, b - c, r, b);
}

// --- Ribbon ----------------------------------------------------------------------------

CartoonSkin::Ribbon::Ribbon(std::shared_ptr<droid::Bitmap> artwork, int capWidth)
    : Painted(FILTERED), art(std::move(artwork)), cap(capWidth) {}

CartoonSkin::Ribbon::~Ribbon() = default;

void CartoonSkin::Ribbon::draw(droid::Canvas& canvas) {
  if (!art) return;
  const int l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;
  const int W = art->getWidth(), H = art->getHeight();
  // Rounded once and used for both ends, so the three parts share their edges and leave no gap.
  // Only the middle is stretched to the ribbon's length: art 600 wide with a cap of 100 is cut at
  // 100 and 500.
  const int m =
      round(CartoonGeometry::ribbonCap(static_cast<float>(b - t), static_cast<float>(r - l)));
  source.set(0, 0, cap, H);
  destination.set(l, t, l + m, b);
  canvas.drawBitmap(*art, &source, destination, &paint);
  source.set(cap, 0, W - cap, H);
  destination.set(l + m, t, r - m, b);
  canvas.drawBitmap(*art, &source, destination, &paint);
  source.set(W - cap, 0, W, H);
  destination.set(r - m, t, r, b);
  canvas.drawBitmap(*art, &source, destination, &paint);
}

// --- Chunky ----------------------------------------------------------------------------

CartoonSkin::Chunky::Chunky(int baseColor, std::vector<int> faceColors,
                            std::vector<float> faceStops, float outlineWidth, float cornerRadius,
                            float restDepth, float sunkDepth)
    : Painted(ANTI_ALIAS),
      base(baseColor),
      colors(std::move(faceColors)),
      stops(std::move(faceStops)),
      outline(outlineWidth),
      radius(cornerRadius),
      depth(restDepth),
      pressedDepth(sunkDepth) {}

CartoonSkin::Chunky::~Chunky() = default;

float CartoonSkin::Chunky::pressDistance() const {
  return CartoonGeometry::press(depth, pressedDepth);
}

void CartoonSkin::Chunky::onBoundsChange(const droid::Rect& b) {
  // Asked for the resting position whatever the state, because the face and its gradient stay
  // where they are when the button is pressed.
  const std::vector<float> f = CartoonGeometry::face(
      static_cast<float>(b.top), static_cast<float>(b.bottom), depth, pressedDepth, false);
  const float y0 = f[0] + outline;
  // Keeps the gradient at least one pixel long when the outline eats up the whole face, since a
  // gradient from a point to itself has no direction.
  const float y1 = std::max(f[1] - outline, y0 + 1);
  // A new shader object on every change of bounds also marks the cached layers in draw() as stale,
  // because they are compared by this pointer.
  shader = std::make_shared<droid::LinearGradient>(0.0f, y0, 0.0f, y1, colors, stops,
                                                   droid::Shader::CLAMP);
}

bool CartoonSkin::Chunky::onStateChange(const std::vector<int>& state) {
  const bool nowEnabled = has(state, droid::StateSet::ENABLED);
  // A disabled button is not shown as pressed, even if the state says both.
  const bool nowPressed = nowEnabled && has(state, droid::StateSet::PRESSED);
  // False tells the caller that nothing visible changed, so focus and similar states cause no
  // redraw.
  if (nowEnabled == enabled && nowPressed == pressed) return false;
  enabled = nowEnabled;
  pressed = nowPressed;
  invalidateSelf();
  return true;
}

void CartoonSkin::Chunky::draw(droid::Canvas& canvas) {
  // There is no shader until the first bounds arrive, and empty bounds would ask for a bitmap
  // without pixels.
  if (!shader || bounds.isEmpty()) return;
  const int a = enabled ? alpha : dimmed(alpha);
  int saved = -1;
  // Translucency is applied to the finished button as one layer. Fading each round rectangle by
  // itself would let the base band and the rim shine through the gradient. At full alpha the extra
  // layer is spared.
  if (a <= 254) {
    rect.set(static_cast<float>(bounds.left), static_cast<float>(bounds.top),
             static_cast<float>(bounds.right), static_cast<float>(bounds.bottom));
    saved = canvas.saveLayerAlpha(&rect, a);
  }
  // A pressed base band deeper than the resting one reaches below the bounds.
  if (!wholePixels(canvas) || paint.getColorFilter() || (pressed && pressedDepth > depth)) {
    face(canvas);
  } else {
    // The three round rectangles one above the other, each laid down on
    // its own as it would be drawn: the same pixels as drawing them.
    const int w = bounds.width(), h = bounds.height();
    // The shader stands for the bounds it was made for, so moving or resizing the button rebuilds
    // the bitmap. Alpha is not part of the key: it is applied by the layer around the drawing, and
    // one bitmap serves enabled and disabled alike.
    if (!cached || cachedShader != shader || cachedPressed != pressed || cached->getWidth() != w ||
        cached->getHeight() != 3 * h) {
      cached = droid::Bitmap::createBitmap(w, 3 * h, droid::Bitmap::ARGB_8888);
      cached->eraseColor(0);
      droid::Canvas offscreen(cached);
      for (int layer = 0; layer < 3; ++layer) {
        // Each layer gets a band of its own: for a button 50 high they start at 0, 50 and 100. The
        // clip stops a layer from spilling into the next band, and the translation brings the
        // button's top left corner to the band's start.
        const int band = offscreen.save();
        offscreen.clipRect(0.0f, static_cast<float>(layer * h), static_cast<float>(w),
                           static_cast<float>((layer + 1) * h));
        offscreen.translate(static_cast<float>(-bounds.left),
                            static_cast<float>(layer * h - bounds.top));
        faceLayer(*this, offscreen, layer);
        offscreen.restoreToCount(band);
      }
      cachedShader = shader;
      cachedPressed = pressed;
      ++cacheBuilds;
    }
    for (int layer = 0; layer < 3; ++layer) {
      const droid::Rect from(0, layer * h, w, (layer + 1) * h);
      canvas.drawBitmap(*cached, &from, bounds, nullptr);
    }
  }
  if (saved >= 0) canvas.restoreToCount(saved);
}

void CartoonSkin::Chunky::face(droid::Canvas& canvas) {
  for (int layer = 0; layer < 3; ++layer) faceLayer(*this, canvas, layer);
}

void CartoonSkin::Chunky::setAlpha(int a) {
  // Kept apart from the paint, because faceLayer sets a colour for each layer and that would
  // overwrite an alpha stored there.
  alpha = std::clamp(a, 0, 255);
  invalidateSelf();
}

bool CartoonSkin::Chunky::isStateful() const { return true; }

// --- Switch ----------------------------------------------------------------------------

CartoonSkin::Switch::Switch(int rimColor, int onColor, float unit)
    : Painted(ANTI_ALIAS), rim(rimColor), on(onColor), u(unit) {}

CartoonSkin::Switch::~Switch() = default;

int CartoonSkin::Switch::getIntrinsicWidth() const { return round(62 * u); }

int CartoonSkin::Switch::getIntrinsicHeight() const { return round(34 * u); }

bool CartoonSkin::Switch::isStateful() const { return true; }

bool CartoonSkin::Switch::onStateChange(const std::vector<int>& state) {
  const bool nowChecked = has(state, droid::StateSet::CHECKED);
  const bool nowEnabled = has(state, droid::StateSet::ENABLED);
  if (nowChecked == checked && nowEnabled == enabled) return false;
  checked = nowChecked;
  enabled = nowEnabled;
  invalidateSelf();
  return true;
}

void CartoonSkin::Switch::draw(droid::Canvas& canvas) {
  const float l = static_cast<float>(bounds.left);
  const float w = static_cast<float>(bounds.right - bounds.left);
  const float h = static_cast<float>(bounds.bottom - bounds.top);
  // In bounds higher than 34 units the switch keeps its height and is centred vertically;
  // horizontally it stays at the left edge.
  const float height = std::min(34 * u, h);
  const float r0 = height / 2;
  const float top = static_cast<float>(bounds.top + bounds.bottom) / 2 - r0;
  int saved = -1;
  if (!enabled) {
    rect.set(l, static_cast<float>(bounds.top), static_cast<float>(bounds.right),
             static_cast<float>(bounds.bottom));
    // One layer for the whole switch, so that the overlapping rim, track and knob fade together
    // and do not show through one another.
    saved = canvas.saveLayerAlpha(&rect, DISABLED_ALPHA);
  }
  paint.setColor(rim);
  rect.set(l, top, l + std::min(62 * u, w), top + height);
  canvas.drawRoundRect(rect, r0, r0, paint);
  // From here on rect is the inside of the rim: at a unit of 1, the 62 × 34 outline becomes a 56 ×
  // 28 track, and the radius and the knob's place are taken from that.
  rect.inset(3 * u, 3 * u);
  paint.setColor(checked ? on : static_cast<int>(0xFFCDBF9Bu));
  const float innerRadius = (rect.bottom - rect.top) / 2;
  canvas.drawRoundRect(rect, innerRadius, innerRadius, paint);
  const float cx = CartoonGeometry::knob(rect.left, rect.right, 15 * u, checked);
  const float cy = (rect.top + rect.bottom) / 2;
  paint.setColor(rim);
  // The knob is two discs, 12.5 units in the rim colour under 9.75 in white, which leaves a ring
  // of 2.75.
  canvas.drawCircle(cx, cy, 12.5f * u, paint);
  paint.setColor(WHITE);
  canvas.drawCircle(cx, cy, 9.75f * u, paint);
  if (saved >= 0) canvas.restoreToCount(saved);
}

// --- Track -----------------------------------------------------------------------------

CartoonSkin::Track::Track(int rimColor, int fillColor, int trackColor, float unit)
    : Painted(ANTI_ALIAS), rim(rimColor), fill(fillColor), track(trackColor), u(unit) {}

CartoonSkin::Track::~Track() = default;

bool CartoonSkin::Track::onLevelChange(int) {
  // The level is read only while drawing, so a redraw is all a change needs.
  invalidateSelf();
  return true;
}

void CartoonSkin::Track::draw(droid::Canvas& canvas) {
  const float cy = static_cast<float>(bounds.top + bounds.bottom) / 2;
  // The track is 20 units high around the middle of the bounds, however high they are. The corner
  // radius of 12 is more than half of that, which gives fully round ends.
  rect.set(static_cast<float>(bounds.left), cy - 10 * u, static_cast<float>(bounds.right),
           cy + 10 * u);
  paint.setColor(rim);
  canvas.drawRoundRect(rect, 12 * u, 12 * u, paint);
  rect.inset(3 * u, 3 * u);
  const float inner = std::max(0.0f, 12 * u - 3 * u);
  paint.setColor(track);
  canvas.drawRoundRect(rect, inner, inner, paint);
  // The filled part is drawn at full length and cut off by a clip. Its left end thus keeps the
  // track's curve at any level, where a short round rectangle would shrink into a shape that no
  // longer follows the rim.
  const int saved = canvas.save();
  canvas.clipRect(rect.left, rect.top, CartoonGeometry::fill(rect.left, rect.right, level),
                  rect.bottom);
  paint.setColor(fill);
  canvas.drawRoundRect(rect, inner, inner, paint);
  canvas.restoreToCount(saved);
}

// --- Knob ------------------------------------------------------------------------------

CartoonSkin::Knob::Knob(int rimColor, float unit) : Painted(ANTI_ALIAS), color(rimColor), u(unit) {}

CartoonSkin::Knob::~Knob() = default;

int CartoonSkin::Knob::getIntrinsicWidth() const { return round(30 * u); }

int CartoonSkin::Knob::getIntrinsicHeight() const { return round(30 * u); }

void CartoonSkin::Knob::onBoundsChange(const droid::Rect& b) {
  const float w = static_cast<float>(b.right - b.left), h = static_cast<float>(b.bottom - b.top);
  // The radius of the face inside the rim, held at 1 or more because a radial gradient needs a
  // positive radius.
  const float s = std::max(1.0f, std::min(w, h) / 2 - 3 * u);
  const float cx = static_cast<float>(b.left + b.right) / 2;
  const float cy = static_cast<float>(b.top + b.bottom) / 2;
  // The light sits up and to the left of the middle. For bounds of 30 × 30 at a unit of 1, s is
  // 12, so the gradient is centred at (12.12, 10.68) with a radius of 16.8; it stays white for the
  // first 35% of that.
  shader = std::make_shared<droid::RadialGradient>(
      cx - 0.24f * s, cy - 0.36f * s, 1.4f * s,
      std::vector<int>{WHITE, WHITE, static_cast<int>(0xFFECE4CFu)},
      std::vector<float>{0.0f, 0.35f, 1.0f}, droid::Shader::CLAMP);
}

void CartoonSkin::Knob::draw(droid::Canvas& canvas) {
  if (!shader) return;
  const float w = static_cast<float>(bounds.right - bounds.left);
  const float h = static_cast<float>(bounds.bottom - bounds.top);
  const float R = std::min(w, h) / 2;
  const float cx = static_cast<float>(bounds.left + bounds.right) / 2;
  const float cy = static_cast<float>(bounds.top + bounds.bottom) / 2;
  paint.setShader(nullptr);
  paint.setColor(color);
  // The first disc lies 2 units lower and shows as a dark edge under the knob; the second is the
  // rim, of which the face below leaves 3 units visible.
  canvas.drawCircle(cx, cy + 2 * u, R, paint);
  canvas.drawCircle(cx, cy, R, paint);
  paint.setShader(shader);
  paint.setColor(OPAQUE_BLACK);
  canvas.drawCircle(cx, cy, R - 3 * u, paint);
  paint.setShader(nullptr);
}

// --- Check -----------------------------------------------------------------------------

CartoonSkin::Check::Check(int markColor, float markSize)
    : Painted(ANTI_ALIAS), color(markColor), size(markSize) {
  // The stroke depends only on the size and colour given here, so it is set up once and draw()
  // needs nothing but the path.
  paint.setStyle(droid::Paint::STROKE);
  paint.setStrokeCap(droid::Paint::ROUND);
  paint.setStrokeJoin(droid::Paint::ROUND_JOIN);
  paint.setColor(color);
  paint.setStrokeWidth(0.15f * size);
}

CartoonSkin::Check::~Check() = default;

int CartoonSkin::Check::getIntrinsicWidth() const { return round(0.55f * size); }

int CartoonSkin::Check::getIntrinsicHeight() const { return round(0.6f * size); }

void CartoonSkin::Check::onBoundsChange(const droid::Rect& b) {
  // A little more than half the stroke width (0.08 against 0.075 of the size), so the round ends
  // and the round corner of the mark stay inside the bounds.
  const float a = 0.08f * size;
  const float l = static_cast<float>(b.left), t = static_cast<float>(b.top);
  const float r = static_cast<float>(b.right), bottom = static_cast<float>(b.bottom);
  const float w = r - l, h = bottom - t;
  path.reset();
  path.moveTo(l + a, t + 0.55f * h);
  path.lineTo(l + 0.38f * w, bottom - a);
  path.lineTo(r - a, t + a);
}

void CartoonSkin::Check::draw(droid::Canvas& canvas) { canvas.drawPath(path, paint); }

// --- Tick ------------------------------------------------------------------------------

CartoonSkin::Tick::Tick(int rimColor, int fillColor, float unit, int boxSize)
    : Painted(ANTI_ALIAS),
      rim(rimColor),
      fill(fillColor),
      size(boxSize),
      u(unit),
      mark(WHITE, 0.8f * static_cast<float>(boxSize)) {}

CartoonSkin::Tick::~Tick() = default;

int CartoonSkin::Tick::getIntrinsicWidth() const { return size; }

int CartoonSkin::Tick::getIntrinsicHeight() const { return size; }

bool CartoonSkin::Tick::isStateful() const { return true; }

void CartoonSkin::Tick::onBoundsChange(const droid::Rect& b) {
  // The same 0.8 that the constructor gave the mark, so these are its intrinsic sizes and its
  // stroke suits the box. A size of 40 gives s = 32 and a mark of 18 × 19, raised by 1.
  const float s = 0.8f * static_cast<float>(size);
  const int mw = round(0.55f * s), mh = round(0.6f * s);
  const int lift = round(0.06f * static_cast<float>(mh));
  const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  const int left = cx - mw / 2, top = cy - mh / 2 - lift;
  // Setting the bounds makes the mark rebuild its path. In a box from 0 to 40 the mark above lies
  // at 11, 10, 29, 29.
  mark.setBounds(left, top, left + mw, top + mh);
}

bool CartoonSkin::Tick::onStateChange(const std::vector<int>& state) {
  const bool nowChecked = has(state, droid::StateSet::CHECKED);
  if (nowChecked == checked) return false;
  checked = nowChecked;
  invalidateSelf();
  return true;
}

void CartoonSkin::Tick::draw(droid::Canvas& canvas) {
  rect.set(static_cast<float>(bounds.left), static_cast<float>(bounds.top),
           static_cast<float>(bounds.right), static_cast<float>(bounds.bottom));
  paint.setColor(rim);
  canvas.drawRoundRect(rect, 6 * u, 6 * u, paint);
  rect.inset(3 * u, 3 * u);
  const float inner = std::max(0.0f, 6 * u - 3 * u);
  // The mark is white, so it needs the fill colour behind it; the unchecked box is nearly white
  // and is drawn without the mark.
  paint.setColor(checked ? fill : static_cast<int>(0xFFFFFBEEu));
  canvas.drawRoundRect(rect, inner, inner, paint);
  if (checked) mark.draw(canvas);
}

// --- Chevron ---------------------------------------------------------------------------

CartoonSkin::Chevron::Chevron(int color, float strokeWidth, bool pointsRight)
    : Painted(ANTI_ALIAS), right(pointsRight) {
  paint.setStyle(droid::Paint::STROKE);
  paint.setStrokeCap(droid::Paint::ROUND);
  paint.setStrokeJoin(droid::Paint::ROUND_JOIN);
  paint.setColor(color);
  paint.setStrokeWidth(strokeWidth);
}

CartoonSkin::Chevron::~Chevron() = default;

bool CartoonSkin::Chevron::isStateful() const { return true; }

void CartoonSkin::Chevron::onBoundsChange(const droid::Rect& b) {
  const float w = static_cast<float>(b.right - b.left), h = static_cast<float>(b.bottom - b.top);
  // The arrow is twice e high and e wide, so it keeps its shape in a button of any proportions. In
  // 100 × 80, e is 11.2 and the points are (44.4, 28.8), (55.6, 40) and (44.4, 51.2).
  const float e = 0.14f * std::min(w, h);
  // The sign alone turns the arrow round: a negative half puts the tip on the left.
  const float half = (right ? e : -e) / 2;
  const float cx = static_cast<float>(b.left + b.right) / 2;
  const float cy = static_cast<float>(b.top + b.bottom) / 2;
  path.reset();
  path.moveTo(cx - half, cy - e);
  path.lineTo(cx + half, cy);
  path.lineTo(cx - half, cy + e);
}

bool CartoonSkin::Chevron::onStateChange(const std::vector<int>& state) {
  const bool nowEnabled = has(state, droid::StateSet::ENABLED);
  if (nowEnabled == enabled) return false;
  enabled = nowEnabled;
  invalidateSelf();
  return true;
}

void CartoonSkin::Chevron::draw(droid::Canvas& canvas) {
  if (enabled) {
    canvas.drawPath(path, paint);
    return;
  }
  // A single path overlaps nothing, so lowering the paint's alpha is enough and no layer is
  // needed. The old value must be put back, or each draw would dim the arrow further.
  const int stored = paint.getAlpha();
  paint.setAlpha(dimmed(stored));
  canvas.drawPath(path, paint);
  paint.setAlpha(stored);
}

// --- Close -----------------------------------------------------------------------------

CartoonSkin::Close::Close(int rimColor, int faceColor, std::shared_ptr<droid::Typeface> typeface,
                          float unit)
    : Painted(ANTI_ALIAS), rim(rimColor), face(faceColor), u(unit), textPaint(ANTI_ALIAS) {
  textPaint.setStrokeJoin(droid::Paint::ROUND_JOIN);
  textPaint.setTextAlign(droid::Paint::CENTER);
  textPaint.setTypeface(std::move(typeface));
}

CartoonSkin::Close::~Close() = default;

void CartoonSkin::Close::onBoundsChange(const droid::Rect& b) {
  const float w = static_cast<float>(b.right - b.left), h = static_cast<float>(b.bottom - b.top);
  // Three units of the height are kept for the darker copy that draw() puts below the disc. For 60
  // × 60 at a unit of 1 the radius is 57 / 2 = 28.5, the centre lies 28.5 below the top and the
  // lower copy ends exactly at 60.
  radius = std::max(1.0f, std::min(h - 3 * u, w) / 2);
  centerX = static_cast<float>(b.left + b.right) / 2;
  centerY = static_cast<float>(b.top) + radius;
  // The radius of the face inside the rim, and g its diameter; the lower limits keep the gradient
  // valid for a tiny button. In the example a is 25.5 and g is 51, so the light falls at (22.86,
  // 18.3), up and left of the centre, with a radius of 48.45.
  const float a = radius - 3 * u;
  const float g = a > 1 ? 2 * a : 2;
  const float a1 = std::max(a, 1.0f);
  shader = std::make_shared<droid::RadialGradient>(
      centerX - a1 + 0.36f * g, static_cast<float>(b.top) + radius - a1 + 0.3f * g, 0.95f * g,
      std::vector<int>{static_cast<int>(0xFFFF9A7Du), static_cast<int>(0xFFFF9A7Du), face,
                       static_cast<int>(0xFFA92B1Cu)},
      std::vector<float>{0.0f, 0.18f, 0.48f, 1.0f}, droid::Shader::CLAMP);
  // Must be set before the font metrics are read below. The ascent is negative: with -24 and 6 the
  // middle of the line lies 9 above the baseline, so the baseline goes 9 below the centre, less
  // the 1.5 units that lift the glyph.
  textPaint.setTextSize(std::min(1.36f * radius, 30 * u));
  // The glyph's baseline depends on the text size only: found here, once.
  baseline = centerY - (textPaint.ascent() + textPaint.descent()) / 2 - 1.5f * u;
}

void CartoonSkin::Close::draw(droid::Canvas& canvas) {
  if (!shader) return;
  paint.setShader(nullptr);
  paint.setColor(rim);
  canvas.drawCircle(centerX, centerY + 3 * u, radius, paint);
  canvas.drawCircle(centerX, centerY, radius, paint);
  paint.setShader(shader);
  paint.setColor(OPAQUE_BLACK);
  canvas.drawCircle(centerX, centerY, radius - 3 * u, paint);
  paint.setShader(nullptr);
  textPaint.setStyle(droid::Paint::STROKE);
  // The stroke is centred on the glyph's contour and the white fill then covers its inner half, so
  // 2.5 of the 5 units remain as an outline.
  textPaint.setStrokeWidth(5 * u);
  textPaint.setColor(rim);
  canvas.drawText(cross(), centerX, baseline, textPaint);
  textPaint.setStyle(droid::Paint::FILL);
  textPaint.setColor(WHITE);
  canvas.drawText(cross(), centerX, baseline, textPaint);
}

void CartoonSkin::Close::setAlpha(int a) {
  paint.setAlpha(a);
  textPaint.setAlpha(a);
  invalidateSelf();
}

void CartoonSkin::Close::setColorFilter(std::shared_ptr<droid::ColorFilter> filter) {
  // Copied to the first paint and only then moved into the second; the other way round, the first
  // would get an empty pointer.
  paint.setColorFilter(filter);
  textPaint.setColorFilter(std::move(filter));
  invalidateSelf();
}

// --- Outlined text ---------------------------------------------------------------------

namespace {

// The outline's drop shadow (a filled and stroked copy `offset` lower, when
// there is an offset) and its stroke, in `edge`.
void edges(const CartoonSkin::Outline& o, droid::StaticLayout& layout, droid::TextPaint& paint,
           int edge, droid::Canvas& canvas, bool shadow, bool stroke) {
  // layout.draw takes no paint of its own, so the paint changed here must be the very one the
  // layout was built with. It is left with the style and colour of the last pass, and the caller
  // has to reset it.
  paint.setStrokeJoin(droid::Paint::ROUND_JOIN);
  paint.setStrokeWidth(o.width);
  paint.setColor(edge);
  // Drawn before the stroke, so that the outline lies on top of its own shadow.
  if (shadow && o.offset > 0) {
    const int saved = canvas.save();
    canvas.translate(0, o.offset);
    paint.setStyle(droid::Paint::FILL_AND_STROKE);
    layout.draw(canvas);
    canvas.restoreToCount(saved);
  }
  if (stroke) {
    paint.setStyle(droid::Paint::STROKE);
    layout.draw(canvas);
  }
}

}  // namespace

void CartoonSkin::Outline::drawEdges(droid::StaticLayout& layout, droid::TextPaint& paint, int edge,
                                     droid::Canvas& canvas) const {
  edges(*this, layout, paint, edge, canvas, true, true);
}

void CartoonSkin::Outline::draw(droid::TextView& view, droid::Canvas& canvas) {
  const std::shared_ptr<droid::StaticLayout>& layout = view.layout;
  // A view that has not been laid out yet has nothing to draw.
  if (!layout) return;
  const int top = view.getExtendedPaddingTop();
  const int bottom = view.getExtendedPaddingBottom();
  const int room = view.getHeight() - top - bottom;
  const int height = layout->getHeight();
  // The text's vertical place is worked out here because the view's own drawing is replaced. 0x30
  // is top and 0x50 bottom, and the rest is centred: a text 40 high in a room of 60 drops by 20 at
  // the bottom and by 10 in the centre. A text higher than the room starts at the top.
  const int vertical = view.gravity & droid::Gravity::VERTICAL_GRAVITY_MASK;
  int drop = 0;
  if (height < room && vertical != 0x30)
    drop = vertical == 0x50 ? room - height : (room - height) / 2;
  const int textColor = view.getCurrentTextColor();
  // The outline takes on the text's alpha, so a half-transparent text does not keep a solid edge.
  const int edge = CartoonPalette::alpha(
      color, static_cast<float>(static_cast<uint32_t>(textColor) >> 24) / 255.0f);
  const int saved = canvas.save();
  canvas.translate(static_cast<float>(view.getCompoundPaddingLeft()),
                   static_cast<float>(top + drop));
  droid::TextPaint& paint = view.paint;
  const int w = layout->getWidth();
  // Tested after the translation above, so that the padding and the drop are part of the matrix
  // being judged.
  if (!wholePixels(canvas) || w <= 0 || height <= 0) {
    drawEdges(*layout, paint, edge, canvas);
  } else {
    // Everything that shapes the edges is compared here. The text's own colour is left out, as the
    // fill is drawn fresh each time; only its alpha counts, through edge.
    if (cache.layout != layout || cache.edge != edge || cache.typeface != paint.getTypeface() ||
        cache.textSize != paint.getTextSize() || cache.width != width || cache.offset != offset ||
        !cache.bitmap) {
      // Room for the stroke, the shadow and glyphs that reach past their
      // line's box.
      const int margin = static_cast<int>(std::ceil(width + offset + paint.getTextSize() / 2)) + 2;
      // For a stroke of 4, an offset of 3 and a text size of 30, the margin is 22 + 2 = 24, so a
      // layout of 200 × 36 becomes a band of 248 × 84 and a bitmap 168 high.
      const int bw = w + 2 * margin, bh = height + 2 * margin;
      // The shadow above the stroke, each laid down on its own as it would
      // be drawn: the same pixels as drawing them.
      cache.bitmap = droid::Bitmap::createBitmap(bw, 2 * bh, droid::Bitmap::ARGB_8888);
      cache.bitmap->eraseColor(0);
      droid::Canvas offscreen(cache.bitmap);
      for (int layer = 0; layer < 2; ++layer) {
        const int band = offscreen.save();
        // Without the clip, a shadow reaching past its margin would land in the stroke's band.
        offscreen.clipRect(0.0f, static_cast<float>(layer * bh), static_cast<float>(bw),
                           static_cast<float>((layer + 1) * bh));
        offscreen.translate(static_cast<float>(margin), static_cast<float>(layer * bh + margin));
        edges(*this, *layout, paint, edge, offscreen, layer == 0, layer == 1);
        offscreen.restoreToCount(band);
      }
      cache.layout = layout;
      cache.typeface = paint.getTypeface();
      cache.textSize = paint.getTextSize();
      cache.width = width;
      cache.offset = offset;
      cache.edge = edge;
      cache.margin = margin;
      ++cacheBuilds;
    }
    const int m = cache.margin, bw = cache.bitmap->getWidth(), bh = cache.bitmap->getHeight() / 2;
    // Shifted back by the margin, so the text in the bitmap falls exactly on the layout drawn
    // below.
    const droid::Rect to(-m, -m, bw - m, bh - m);
    // Without an offset the shadow's band is empty and is skipped.
    for (int layer = offset > 0 ? 0 : 1; layer < 2; ++layer) {
      const droid::Rect from(0, layer * bh, bw, (layer + 1) * bh);
      canvas.drawBitmap(*cache.bitmap, &from, to, nullptr);
    }
  }
  // The paint belongs to the view and is also used for measuring and later drawing, so stroke
  // settings must not stay on it. The fill comes last and covers the inner half of the stroke,
  // which keeps the letters at their full weight.
  paint.setStyle(droid::Paint::FILL);
  paint.setStrokeWidth(0);
  paint.setColor(textColor);
  layout->draw(canvas);
  canvas.restoreToCount(saved);
}

CartoonSkin::Outlined::Outlined(droid::Context* owner, int color, float width, float offset)
    : droid::TextView(owner), outline{color, width, offset} {}

CartoonSkin::Outlined::~Outlined() = default;

// The base class is not called, so what a text view would draw besides its layout, such as a hint
// or a cursor, does not appear.
void CartoonSkin::Outlined::onDraw(droid::Canvas& canvas) { outline.draw(*this, canvas); }

CartoonSkin::OutlinedButton::OutlinedButton(droid::Context* owner, int color, float width,
                                            float offset)
    : droid::Button(owner), outline{color, width, offset} {}

CartoonSkin::OutlinedButton::~OutlinedButton() = default;

// Outline works on any TextView, so the button shares the label's drawing, and each view keeps an
// outline and a cached bitmap of its own.
void CartoonSkin::OutlinedButton::onDraw(droid::Canvas& canvas) { outline.draw(*this, canvas); }

}  // namespace orvek
