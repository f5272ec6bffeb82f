// The guild-war overlay's drawing, in HUD units: the score bar and team
// panels, the death and shield lines, the spectator's controls, the
// treasury, the war map (minimap mode or big map), the result screen and
// the fade's veil.

#include <algorithm>
#include <cmath>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/shader.h"
#include "droid/graphics/text.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/hud/GuildHud.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeMinimap.h"

namespace orvek {

namespace {

// Takes the literal as unsigned because colours with a high alpha byte exceed a signed int;
// 0xFFFFFFFF comes out as -1 with its bits unchanged.
constexpr int c(unsigned colour) { return static_cast<int>(colour); }

const int kLight = c(0xFFFFF5D5u);
const int kGold = c(0xFFFFDF90u);
const int kDark = c(0xF025132Du);
const int kButton = c(0xFB442239u);
const int kLit = c(0xFF86521Du);
const int kPlate = c(0x70170D21u);
const int kVeil = c(0x8A090315u);

std::string number(const droid::JSONObject& object, const std::string& key) {
  return GuildHud::count(object, key);
}

}  // namespace

// --- Primitives ---------------------------------------------------------------------

std::string GuildHud::count(const droid::JSONObject& object, const std::string& key) {
  // A null object and an absent key both read as "0", so callers may pass a team that does not
  // exist.
  return std::to_string(object ? sane::count(object.optLong(key, 0)) : 0);
}

// Here y is the middle of the line, not its baseline. The call leaves the fitted size on the
// shared paint, and spectatorControls measures its caption with that size afterwards. Without an
// outline the text uses the paint's current style, so helpers that set STROKE must put FILL back.
void GuildHud::text(droid::Canvas& canvas, const std::string& value, float x, float y, float size,
                    float maxWidth, int colour) {
  // Must come before the baseline: fitted sets the paint's text size, which the next line reads
  // back.
  const std::string shown = fitted(paint, value, size, maxWidth);
  // A text left at size 20 gets its baseline 7 below y; one shrunk to 10 gets it 3.5 below, so
  // both look centred.
  const float baseline = y + 0.35f * paint.getTextSize();
  // The dark stroke goes down first and the fill covers its inner half, leaving a rim around the
  // letters.
  if (outlined) {
    paint.setStyle(droid::Paint::STROKE);
    paint.setStrokeWidth(2);
    paint.setColor(c(0xF0100817u));
    stamps.stroke(canvas, shown, x, baseline, paint);
    paint.setStyle(droid::Paint::FILL);
  }
  paint.setColor(colour);
  canvas.drawText(shown, x, baseline, paint);
}

// Tries three steps in turn: the full size, a size shrunk in proportion but never below half, then
// cutting with an ellipsis. The chosen size stays set on the given paint, and the returned string
// is meant to be drawn with it.
std::string GuildHud::fitted(droid::Paint& paint, const std::string& value, float size,
                             float maxWidth) {
  paint.setTextSize(size);
  const float measured = paint.measureText(value);
  if (measured <= maxWidth || measured <= 0) return value;
  // Size 20 measuring 200 against a limit of 150 becomes 15. Measuring 500 against 100 would need
  // 4, so it stops at 10 and the text is cut below.
  paint.setTextSize(std::max(size * maxWidth / measured, size / 2));
  if (paint.measureText(value) <= maxWidth) return value;
  // Holds the width at zero or more, since callers subtract margins that can exceed a narrow
  // panel.
  return droid::TextUtils::ellipsize(value, droid::TextPaint(paint), std::max(0.0f, maxWidth),
                                     droid::TextUtils::END)
      .toString();
}

// Paints three nested round rectangles: a shadow reaching 1 past the sides and 2 past the bottom,
// an opaque rim, and the face 1.5 inside it. A translucent face colour therefore blends with the
// rim's colour, not with the scene. The shadow sets how far painted() must extend.
void GuildHud::box(droid::Canvas& canvas, float x, float y, float w, float h, int colour) {
  paint.setStyle(droid::Paint::FILL);
  paint.setColor(c(0xE8150D20u));
  canvas.drawRoundRect(droid::RectF(x - 1, y - 1, x + w + 1, y + h + 2), 10, 10, paint);
  paint.setColor(c(0xFFC58443u));
  canvas.drawRoundRect(droid::RectF(x, y, x + w, y + h), 9, 9, paint);
  paint.setColor(colour);
  canvas.drawRoundRect(droid::RectF(x + 1.5f, y + 1.5f, x + w - 1.5f, y + h - 1.5f), 8, 8, paint);
}

int GuildHud::faceOf(int colour) {
  // Keeps only the last colour asked for; asking for another replaces it and renders the pixel
  // again.
  if (faceKnown_ && faceColour_ == colour) return face_;
  // Drawn as the box draws it, on a pixel of its own.
  auto pixel = droid::Bitmap::createBitmap(1, 1, droid::Bitmap::ARGB_8888);
  droid::Canvas on(pixel);
  on.drawColor(c(0xFFC58443u));
  on.drawColor(colour);
  // Reading the pixel back gives the blend with the canvas's own rounding, which a separate
  // calculation might miss by one step.
  face_ = pixel->getPixel(0, 0);
  faceColour_ = colour;
  faceKnown_ = true;
  return face_;
}

// Finds the whole device pixels that lie entirely within the face, as an integer rectangle.
// Returns false, leaving face unset, if the transform does more than scale and move, if the clip
// is not a rectangle, or if the result is empty or leaves the canvas.
bool GuildHud::faceBox(const droid::Canvas& canvas, float x, float y, float w, float h,
                       droid::Rect& face) const {
  const droid::Matrix matrix = canvas.getMatrix();
  float m[9];
  matrix.getValues(m);
  const float sx = m[droid::Matrix::MSCALE_X], sy = m[droid::Matrix::MSCALE_Y];
  const float tx = m[droid::Matrix::MTRANS_X], ty = m[droid::Matrix::MTRANS_Y];
  // The sizes must exceed 19 because the 1.5 inset and the corner radius of 8 are taken off at
  // both ends. Written as negated comparisons, the tests also turn NaN away.
  if (m[droid::Matrix::MSKEW_X] != 0 || m[droid::Matrix::MSKEW_Y] != 0 || !(sx > 0) || !(sy > 0) ||
      !matrix.isAffine() || !canvas.isClipRect() || !(w > 19) || !(h > 19)) {
    return false;
  }
  // Kept clear of the edges by more than the rasteriser's rounding of a
  // point (1/256 of a pixel).
  constexpr double kMargin = 1.0 / 64;
  // Rounds inwards: with scale 2, no offset and x = 10, the face starts at 23, and the margin
  // pushes the first whole pixel to 24.
  const double left = std::ceil(tx + sx * (x + 1.5) + kMargin);
  const double right = std::floor(tx + sx * (x + w - 1.5) - kMargin);
  // Only top and bottom also lose the corner radius; the rows between the rounded corners have the
  // face's full width.
  const double top = std::ceil(ty + sy * (y + 1.5 + 8) + kMargin);
  const double bottom = std::floor(ty + sy * (y + h - 1.5 - 8) - kMargin);
  // On the canvas: the board is as large as the pixels up to its corner.
  if (!(right > left) || !(bottom > top) || !(left >= 0) || !(top >= 0) ||
      !(right <= canvas.getWidth()) || !(bottom <= canvas.getHeight())) {
    return false;
  }
  face.set(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
           static_cast<int>(bottom));
  return true;
}

// A box's rim is opaque, so that the pixels wholly inside its face show the
// face over the rim whatever lay under them, the veil and the world below
// included; the map's art over them is the same on every frame. The board
// keeps those pixels, laid down in one copy; the veil and the box are drawn
// only around them (the canvas clipped to four bands), each pixel as the
// plain order draws it. The title and the close mark are drawn over the
// board afterwards, which holds while they stay clear of the art.
bool GuildHud::boardDrawn(droid::Canvas& canvas, float x, float y, float w, float h) {
  droid::Rect face;
  // Every refusal happens before the canvas is touched, so on false the caller can still draw the
  // veil, box and art in plain order.
  if (!boardKept_ || !mapArt || !faceBox(canvas, x, y, w, h, face)) return false;
  const droid::Matrix m = canvas.getMatrix();
  // The art's pixels, with a pixel more for its anti-aliased edge.
  droid::RectF art = mapRect;
  // From here art is in device pixels, the same space as face.
  m.mapRect(art);
  if (!(art.left - 1 >= face.left && art.top - 1 >= face.top && art.right + 1 <= face.right &&
        art.bottom + 1 <= face.bottom)) {
    return false;
  }
  // The lowest the title (14) and the close mark (20) reach, centred 17
  // above the art, at their full size: a text shrunk to its width stands
  // higher.
  droid::Paint::FontMetrics metrics;
  // The shared paint's size is borrowed for measuring and put back at once.
  const float size = paint.getTextSize();
  paint.setTextSize(20);
  paint.getFontMetrics(&metrics);
  paint.setTextSize(size);
  // With a font bottom of 5 the texts end at -17 + 7 + 5 + 2, that is 3 units above the art.
  droid::RectF texts(mapRect.left, mapRect.top - 32, mapRect.right,
                     mapRect.top - 17 + 0.35f * 20 + std::max(metrics.bottom, 0.0f) + 2);
  m.mapRect(texts);
  // In plain order the art is painted over the title, with the board under it. The two orders give
  // the same picture only if they do not overlap.
  if (!(texts.bottom < art.top - 1)) return false;
  // The board is reused only while everything that shaped its pixels is the same: the art, the
  // transform, the face, the map's place and the paint's flags. A new input to the board's drawing
  // must be added to this test and stored below.
  if (!board_ || boardArt_ != mapArt || !(boardMatrix_ == m) || boardFace_ != face ||
      boardMap_ != mapRect || boardFlags_ != paint.getFlags()) {
    // Sized from the origin to the face's far corner, so board and canvas share pixel coordinates
    // and the same matrix serves both.
    board_ = droid::Bitmap::createBitmap(face.right, face.bottom, droid::Bitmap::ARGB_8888);
    droid::Canvas on(board_);
    // Fills with the already blended, opaque face colour, so the veil and rim need not be drawn
    // into the board.
    on.drawColor(faceOf(kDark));
    on.setMatrix(m);
    // The art as the plain order draws it: after the close mark's colour.
    droid::Paint artPaint = paint;
    artPaint.setColor(kLight);
    const droid::Rect source(0, 0, mapArt->getWidth(), mapArt->getHeight());
    bigMapArt.draw(on, mapArt, source, mapRect, artPaint);
    boardArt_ = mapArt;
    boardMatrix_ = m;
    boardFace_ = face;
    boardMap_ = mapRect;
    boardFlags_ = paint.getFlags();
    // Counts how often the board is rebuilt, not how often it is shown.
    ++boards;
  }
  float v[9];
  m.getValues(v);
  const float sx = v[droid::Matrix::MSCALE_X], sy = v[droid::Matrix::MSCALE_Y];
  const float tx = v[droid::Matrix::MTRANS_X], ty = v[droid::Matrix::MTRANS_Y];
  // Clips to a box of device pixels: the canvas maps it back onto them.
  auto clipDevice = [&](double x0, double y0, double x1, double y1) {
    // Inverts the scale and shift. This is enough because faceBox has refused skewed transforms
    // and scales that are not positive.
    canvas.clipRect(static_cast<float>((x0 - tx) / sx), static_cast<float>((y0 - ty) / sy),
                    static_cast<float>((x1 - tx) / sx), static_cast<float>((y1 - ty) / sy));
  };
  // 4,194,304 pixels, standing for an open outer side; the clip in force still limits the band.
  constexpr double kFar = 1 << 22;
  // Top and bottom bands run the full width, while left and right ones cover only the rows between
  // them. The bands must not overlap: the veil is translucent and would darken a shared pixel
  // twice.
  const double bands[4][4] = {{-kFar, -kFar, kFar, static_cast<double>(face.top)},
                              {-kFar, static_cast<double>(face.bottom), kFar, kFar},
                              {-kFar, static_cast<double>(face.top), static_cast<double>(face.left),
                               static_cast<double>(face.bottom)},
                              {static_cast<double>(face.right), static_cast<double>(face.top), kFar,
                               static_cast<double>(face.bottom)}};
  for (const auto& b : bands) {
    canvas.save();
    clipDevice(b[0], b[1], b[2], b[3]);
    canvas.drawColor(kVeil);
    // The whole box is drawn for each band and the clip keeps that band's part, so rim and corners
    // are the same shapes as in a single draw.
    box(canvas, x, y, w, h, kDark);
    canvas.restore();
  }
  canvas.save();
  // With the identity matrix board pixels land one to one on canvas pixels; the restore below
  // brings the HUD's scale back.
  canvas.setMatrix(droid::Matrix());
  droid::Paint copy;
  // SRC replaces the pixels under the face instead of blending with them, and nothing has been
  // drawn there in this path.
  copy.setXfermode(droid::PorterDuff::SRC);
  canvas.drawBitmap(*board_, &face, face, &copy);
  canvas.restore();
  return true;
}

// A lighter panel than box: it has no opaque rim, so a translucent colour lets the scene through.
// The border is centred on the rectangle's edge and reaches half a unit outside.
void GuildHud::plate(droid::Canvas& canvas, float x, float y, float w, float h, int colour) {
  const droid::RectF rect(x, y, x + w, y + h);
  paint.setStyle(droid::Paint::FILL);
  paint.setColor(colour);
  canvas.drawRoundRect(rect, 8, 8, paint);
  paint.setStyle(droid::Paint::STROKE);
  paint.setStrokeWidth(1);
  paint.setColor(c(0x70EFBF77u));
  canvas.drawRoundRect(rect, 8, 8, paint);
  // Back to FILL, because text without an outline uses the style it finds.
  paint.setStyle(droid::Paint::FILL);
}

// Draws the middle 48 by 48 of a 96-wide cell, centred on x, y; cell 2 reads columns 216 to 264. A
// missing strip or a cell outside 0 to 7 draws nothing.
void GuildHud::icon(droid::Canvas& canvas, int cell, float x, float y, float size) {
  if (!strip || cell < 0 || cell > 7) return;
  const droid::Rect source(96 * cell + 24, 24, 96 * cell + 72, 72);
  const float half = size / 2;
  canvas.drawBitmap(*strip, &source, droid::RectF(x - half, y - half, x + half, y + half), &paint);
}

// The shape is laid out around its own origin, 13 wide and 17 high, and s scales it as a whole.
// The rectangles overlap, so their order decides what shows: body, lit face, battlements, base,
// then the door.
void GuildHud::tower(droid::Canvas& canvas, float x, float y, float s) {
  canvas.save();
  canvas.translate(x, y);
  canvas.scale(s, s);
  paint.setStyle(droid::Paint::FILL);
  auto rect = [&](float l, float t, float r, float b, unsigned colour) {
    paint.setColor(c(colour));
    canvas.drawRect(droid::RectF(l, t, r, b), paint);
  };
  rect(-5, -5, 5, 7, 0xFF827481u);
  rect(-5, -3, 4, 4, 0xFFC3BBB9u);
  for (const float d : {-5.0f, 0.0f, 5.0f}) rect(d - 1.5f, -8, d + 1.5f, -4, 0xFFEEE3D5u);
  rect(-6.5f, -6, 6.5f, -4, 0xFFEEE3D5u);
  rect(-6.5f, 5, 6.5f, 8, 0xFFAA9F9Cu);
  paint.setColor(c(0xFF2B1E2Cu));
  canvas.drawRoundRect(droid::RectF(-1.6f, 2, 1.6f, 9), 1.5f, 1.5f, paint);
  canvas.restore();
}

void GuildHud::point(droid::Canvas& canvas, float x, float y, float r, int colour) {
  paint.setStyle(droid::Paint::FILL);
  // The dark rim and the disc are kept apart and laid one after the other,
  // as they are drawn: kept as one, the pixels where both edges fall would
  // be rounded otherwise.
  for (const int layer : {0, 1}) {
    const float radius = layer == 0 ? r + 1 : r;
    const int ink = layer == 0 ? c(0xFF150F1Au) : colour;
    paint.setColor(ink);
    // The key holds the raw bytes of radius and colour but not the position, so equal discs in
    // different places share one key. It is rebuilt in a member string, whose buffer can be
    // reused.
    std::string& key = pointKey;
    key.assign("point");
    key.append(reinterpret_cast<const char*>(&radius), sizeof radius);
    key.append(reinterpret_cast<const char*>(&ink), sizeof ink);
    stamps.draw(
        canvas, key, x, y, paint,
        [&] { return droid::RectF(x - radius, y - radius, x + radius, y + radius); },
        [&](droid::Canvas& on) { on.drawCircle(x, y, radius, paint); });
  }
}

namespace {

// The place of a cell along one side of the map: in doubles, since cells and
// the area's corner may be anywhere in the 64-bit range, and held to one map
// length beyond either edge so that what is drawn stays a finite place.
float project(long long cell, long long origin, long long length, float start, float size) {
  // The half puts the mark at the cell's centre. Cell 12 with origin 10 and length 4 gives 0.625,
  // which on a side starting at 100 and 200 long is 225.
  const double fraction =
      (static_cast<double>(cell) - static_cast<double>(origin) + 0.5) / static_cast<double>(length);
  // A length of zero makes the fraction infinite or NaN; it is replaced before the clamp, since
  // clamp would let NaN through.
  const double at = std::clamp(std::isfinite(fraction) ? fraction : 0.0, -1.0, 2.0);
  return start + size * static_cast<float>(at);
}

}  // namespace

// Reads mapRect, so map() must have placed the map for this frame before a marker is projected.
float GuildHud::mapX(long long column) const {
  return project(column, war.optLong("x", 0), war.optLong("width", 0), mapRect.left,
                 mapRect.width());
}

float GuildHud::mapY(long long row) const {
  return project(row, war.optLong("y", 0), war.optLong("height", 0), mapRect.top, mapRect.height());
}

// --- The whole overlay --------------------------------------------------------------

void GuildHud::onDraw(droid::Canvas& canvas) {
  if (!war) return;
  guard("game", [&] {
    // The count taken here lets the restore at the end undo the unit scale whatever was saved in
    // between.
    const int saved = canvas.save();
    // All later coordinates are HUD units; onTouchEvent divides by the same unit to match.
    canvas.scale(hud->unit, hud->unit);
    outlined = true;
    const float W = panelWidth, X = panelX, Y = panelY, CX = X + W / 2;
    const bool watching = spectating();
    const bool result = Json::text(war, "phase") == "result";

    canvas.save();
    // Moves a spectator's score panel so that its top lies at 13. With panelY at 60 it rises by
    // 47, and touch() adds those 47 back before testing the panel. The move is undone before
    // anything else is drawn.
    if (watching) canvas.translate(0, 13 - Y);
    score(canvas);
    canvas.restore();

    // The death box takes precedence: while a respawn is counting, the shield line is not shown.
    // painted() follows the same order.
    const long long respawn = war.optLong("respawn", 0);
    if (respawn > 0) {
      const float DX = hudWidth / 2, DY = hudHeight / 2 + 88;
      box(canvas, DX - 125, DY - 51, 250, 102, kDark);
      text(canvas, label("dead"), DX, DY - 31, 18, 230, kLight);
      text(canvas, label("rebirth"), DX, DY - 6, 14, 230, kLight);
      text(canvas, time(respawn), DX, DY + 25, 26, 230, kGold);
    } else if (const long long shield = war.optLong("shield", 0); shield > 0) {
      text(canvas, label("shield") + " " + std::to_string(shield) + " s", hudWidth / 2,
           hudHeight / 2 + 35, 14, 175, c(0xFF8CDCFFu));
    }

    if (watching && !result) {
      spectatorControls(canvas);
    } else if (panelsOpen) {
      const float PY = Y + 90;
      plate(canvas, CX - 91, PY, 80, 28, kPlate);
      text(canvas, label("menu"), CX - 51, PY + 15, 12, 72, kLight);
      plate(canvas, CX - 8, PY, 99, 28, treasuryOpen ? c(0x9986521Du) : kPlate);
      text(canvas, label("resources") + (treasuryOpen ? " \u2212" : " +"), CX + 41, PY + 15, 12, 91,
           kGold);
    }

    // The treasury, result and map texts are drawn without the dark rim.
    outlined = false;
    if (treasuryOpen) treasury(canvas);
    if (result) {
      outcome(canvas);
    } else {
      map(canvas);
    }

    if (fade != Fade::None) {
      // Out darkens over 180 ms, In clears over 220 ms, and any other running state stays black.
      // Out at 90 ms gives 0.5 and alpha 128; a late frame is held at the end value. Drawn last,
      // the veil covers the whole overlay.
      const double e = static_cast<double>(droid::SystemClock::uptimeMillis() - fadeStart);
      const double a = fade == Fade::Out ? e / 180 : fade == Fade::In ? 1 - e / 220 : 1;
      const int alpha = a < 0 ? 0 : a > 1 ? 255 : static_cast<int>(std::floor(a * 255 + 0.5));
      canvas.drawColor(alpha << 24);
    }
    canvas.restoreToCount(saved);
  });
  outlined = false;
}

// --- Parts --------------------------------------------------------------------------

void GuildHud::score(droid::Canvas& canvas) {
  // The panel is designed for a width of 384, where k is 1; radii, icons and score texts scale
  // with it, but the 20 to the centre line does not.
  const float W = panelWidth, X = panelX, Y = panelY, CX = X + W / 2, k = W / 384;
  const bool result = Json::text(war, "phase") == "result";
  auto layers = [&](const droid::RectF& r, float radius,
                    const std::shared_ptr<droid::LinearGradient>& shader) {
    paint.setStyle(droid::Paint::FILL);
    paint.setColor(c(0xB0150C1Du));
    canvas.drawRoundRect(droid::RectF(r.left - 1.5f, r.top - 1.5f, r.right + 1.5f, r.bottom + 2),
                         radius + 1, radius + 1, paint);
    // The paint's alpha also applies to a shader, so it must be opaque here; the shadow's alpha
    // would make the gradient translucent.
    paint.setColor(c(0xFFFFFFFFu));
    paint.setShader(shader);
    canvas.drawRoundRect(r, radius, radius, paint);
    // Cleared at once, as a shader left on the shared paint would override the colours set after
    // it.
    paint.setShader(nullptr);
    paint.setStyle(droid::Paint::STROKE);
    paint.setStrokeWidth(1.5f);
    paint.setColor(c(0xFFEFB45Cu));
    canvas.drawRoundRect(r, radius, radius, paint);
    paint.setStyle(droid::Paint::FILL);
  };
  layers(droid::RectF(X, Y + 20 - 22 * k, X + W, Y + 20 + 22 * k), 16 * k, headerShader);
  layers(droid::RectF(CX - 0.1f * W, Y + 20 - 24 * k, CX + 0.1f * W, Y + 20 + 24 * k), 11 * k,
         badgeShader);
  // The time moves up by 6k to leave room for the arrow below, and stays centred on the result
  // screen, which has none.
  text(canvas, time(war.optLong("left", 0)), CX, result ? Y + 20 : Y + 20 - 6 * k, 19 * k,
       0.2f * W - 6, c(0xFFFFFFFFu));
  if (!result) {
    paint.setStyle(droid::Paint::STROKE);
    paint.setStrokeCap(droid::Paint::ROUND);
    paint.setStrokeWidth(3 * k);
    paint.setColor(c(0xFFF4BC60u));
    // M's sign turns the arrow: with open panels the middle lies above the ends and it points up,
    // otherwise down.
    const float L = Y + 20 + 12.5f * k, M = panelsOpen ? -2.5f * k : 2.5f * k;
    canvas.drawLine(CX - 6 * k, L - M, CX, L + M, paint);
    canvas.drawLine(CX, L + M, CX + 6 * k, L - M, paint);
    paint.setStrokeCap(droid::Paint::BUTT);
    paint.setStyle(droid::Paint::FILL);
  }
  if (panelsOpen) {
    plate(canvas, X, Y + 49, W, 38, kPlate);
    text(canvas, phaseText(Json::text(war, "phase")), CX, Y + 68, 12, 60, kGold);
  }
  // The teams come after the name plate, since their names and counts stand on it.
  team(canvas, 0);
  team(canvas, 1);
}

void GuildHud::team(droid::Canvas& canvas, int side) {
  const float W = panelWidth, X = panelX, Y = panelY, k = W / 384;
  const droid::JSONObject T = teamOf(side);
  // Side 1 is measured leftwards from the right edge: at width 384 the scores stand 75 and 309
  // from the left.
  const float S = side == 0 ? k : -k, B = side == 0 ? X : X + W;
  const int colour = side == 0 ? c(0xFF86D7FFu) : c(0xFFFF827Au);
  const float y = Y + 20;
  icon(canvas, side, B + 26 * S, y, 31 * k);
  text(canvas, number(T, "score"), B + 75 * S, y, 21 * k, 63 * k, colour);
  // The two offsets swap for side 1, so the tower stands left of its number on both sides instead
  // of being mirrored.
  tower(canvas, B + (side == 0 ? 118 : 137) * S, y, k);
  text(canvas, number(T, "towers"), B + (side == 0 ? 137 : 118) * S, y, 16 * k, 18 * k, kGold);
  if (panelsOpen) {
    // Leaves 64 in the middle for the phase text and gives each team half the rest: at width 384,
    // 160 each, with names centred 80 from the outer edges.
    const float Q = (W - 64) / 2, NX = B + (side == 0 ? Q / 2 : -Q / 2);
    text(canvas, plaintext::name(T, "name"), NX, Y + 59, 14, Q - 6, colour);
    text(canvas,
         label("alive") + " " + number(T, "alive") + " \u00B7 " + label("kills") + " " +
             number(T, "kills"),
         NX, Y + 76, 11, Q - 6, kLight);
  }
}

// Sets mapRect on every pass; the projection below and the big map's touches depend on it. Markers
// are layered in the order they are drawn, with pings on top.
void GuildHud::map(droid::Canvas& canvas) {
  const bool watching = spectating();
  float d = 1;
  bool boarded = false;
  if (bigMap) {
    // The largest 4:3 map that leaves 112 of height and 40 of width. A HUD of 800 by 400 gives 384
    // by 288, placed at 208, 48. painted() repeats this sum, so change both together.
    const float G = std::min((hudHeight - 112) * 4 / 3, hudWidth - 40);
    const float left = (hudWidth - G) / 2, top = (hudHeight - 0.75f * G) / 2 - 8;
    mapRect = droid::RectF(left, top, left + G, top + 0.75f * G);
    // The box adds 32 above for the title and 52 below for the button row.
    const float BX = mapRect.left - 7, BY = mapRect.top - 32, BW = mapRect.width() + 14,
                BH = mapRect.height() + 84;
    boarded = boardDrawn(canvas, BX, BY, BW, BH);
    if (!boarded) {
      canvas.drawColor(kVeil);
      box(canvas, BX, BY, BW, BH, kDark);
    }
    text(canvas, label(watching ? "map" : "how"), hudWidth / 2, mapRect.top - 17, 14,
         mapRect.width() - 25, kGold);
    text(canvas, "\u00D7", mapRect.right - 8, mapRect.top - 17, 20, 20, kLight);
  } else {
    const auto& M = hud->geometry.minimap;
    mapRect = droid::RectF(M.x + 4, M.y + 4, M.x + M.width - 4, M.y + M.height - 4);
    d = 0.48f;
    NativeMinimap::drawFrame(canvas, paint, droid::RectF(M.x, M.y, M.x + M.width, M.y + M.height),
                             1);
    // The rounded clip covers only the art and is lifted before the markers, so a marker at the
    // edge may reach over the frame.
    clip.reset();
    clip.addRoundRect(mapRect, 7, 7, droid::Path::CW);
    canvas.save();
    canvas.clipPath(clip);
  }
  if (mapArt) {
    const droid::Rect source(0, 0, mapArt->getWidth(), mapArt->getHeight());
    if (boarded) {
      // Laid down with the board.
    } else if (bigMap) {
      bigMapArt.draw(canvas, mapArt, source, mapRect, paint);
    } else {
      // Minimap mode gives up the big map's kept pictures; with board_ empty, the next big map
      // builds its board afresh.
      bigMapArt.reset();
      board_.reset();
      boardArt_.reset();
      canvas.drawBitmap(*mapArt, &source, mapRect, &paint);
    }
  }
  if (!bigMap) canvas.restore();

  // Without an area to project into, the map shows no markers.
  if (war.optLong("width", 0) > 0 && war.optLong("height", 0) > 0) {
    for (const auto& s : Json::list(Json::array(war, "structures"))) {
      const float px = mapX(s.optLong("x", 0)), py = mapY(s.optLong("y", 0));
      const std::string kind = Json::text(s, "kind");
      const long long side = s.optLong("side", 0);
      if (kind == "castle") {
        // The side is checked as a 64-bit value before it is narrowed, so a large number cannot
        // wrap round to a valid icon.
        if (side == 0 || side == 1) icon(canvas, static_cast<int>(side), px, py, 24 * d);
      } else if (kind == "cannon" || kind == "arrow") {
        point(canvas, px, py, 4 * d, side == 0 ? c(0xFF1476ECu) : c(0xFFE32D22u));
      } else if (kind == "ruin") {
        text(canvas, "\u00D7", px, py, 16 * d, 18 * d, kLight);
      }
    }
    for (const auto& camp : Json::list(Json::array(war, "camps")))
      icon(canvas, 6, mapX(camp.optLong("x", 0)), mapY(camp.optLong("y", 0)), 13 * d);
    if (war.has("boss")) {
      const droid::JSONObject boss = Json::object(war, "boss");
      icon(canvas, 7, mapX(boss.optLong("x", 0)), mapY(boss.optLong("y", 0)), 23 * d);
    }
    for (const auto& p : Json::list(Json::array(war, "players"))) {
      point(canvas, mapX(p.optLong("x", 0)), mapY(p.optLong("y", 0)), 2.8f * d,
            p.optLong("side", 0) == 0 ? c(0xFF8CDCFFu) : c(0xFFFF9484u));
    }
    // Drawn after the players and larger than them, so one's own mark stays visible in a crowd; a
    // spectator has none.
    if (!watching) point(canvas, mapX(selfX), mapY(selfY), 4 * d, c(0xFFFFFFFFu));
    for (const auto& ping : Json::list(Json::array(war, "pings"))) {
      const float px = mapX(ping.optLong("x", 0)), py = mapY(ping.optLong("y", 0));
      point(canvas, px, py, 9 * d, kGold);
      text(canvas, "!", px, py, 15 * d, 15 * d, kDark);
      const long long kind = ping.optLong("kind", 0);
      if (!bigMap) continue;
      // Must precede the use of ALERT as the kind indexes it. An unknown kind keeps its mark on
      // the map but gets no caption.
      if (kind < 0 || kind > 4) {
        unknown("ping kind " + std::to_string(kind));
        continue;
      }
      // Keeps the 108-wide caption within the map's sides: with the right edge at 500, a ping at
      // 490 has its caption centred at 446.
      const float LX = std::max(std::min(px, mapRect.right - 54), mapRect.left + 54);
      box(canvas, LX - 54, py - 29, 108, 19, kDark);
      text(canvas, label(ALERT[kind]), LX, py - 20, 12, 100, kGold);
    }
  }

  if (!bigMap) return;
  const float BY = mapRect.bottom + 6;
  if (watching) {
    box(canvas, mapRect.left + 1, BY, mapRect.width() - 2, 38, kLit);
    text(canvas, label("exit"), mapRect.centerX(), BY + 19, 13, mapRect.width() - 9, kLight);
    return;
  }
  // Five equal columns, the same division touch() uses to find the kind pressed.
  const float BW = mapRect.width() / 5;
  for (int i = 0; i < 5; ++i) {
    const float BX = mapRect.left + static_cast<float>(i) * BW;
    box(canvas, BX + 1, BY, BW - 2, 38, i == pingKind ? kLit : kButton);
    text(canvas, label(ALERT[i]), BX + BW / 2, BY + 19, 13, BW - 9, kLight);
  }
}

// The box covers panelY + 125 to 239, the same band in which touch() closes the treasury.
void GuildHud::treasury(droid::Canvas& canvas) {
  const float W = panelWidth, X = panelX, CX = X + W / 2, T0 = panelY + 125;
  const droid::JSONObject own = teamOf(war.optLong("side", 0));
  box(canvas, X, T0, W, 114, kDark);
  text(canvas,
       label("resources") + "  \u00B7  " + label("hunt") + " " + number(own, "huntPoints") + " pts",
       CX, T0 + 12, 14, W - 20, kGold);
  const droid::JSONArray stock = Json::array(war, "resources");
  for (int i = 0; i < 5; ++i) {
    const float GX = X + (static_cast<float>(i) + 0.5f) * W / 5;
    icon(canvas, 2 + i, GX, T0 + 37, 26);
    text(canvas, label(STOCK[i]), GX, T0 + 57, 11, W / 5 - 4, kGold);
    text(canvas, std::to_string(sane::count(stock.optLong(i, 0))), GX, T0 + 75, 15, W / 5 - 4,
         kLight);
  }
  std::string line =
      spectating() ? label("spectate") : label("castle") + " " + number(own, "level");
  line += "  \u00B7  " + label("boss") + " ";
  if (war.has("boss")) {
    const droid::JSONObject boss = Json::object(war, "boss");
    const double maxHp = boss.optDouble("maxHp", 0), hp = boss.optDouble("hp", 0);
    // A maximum of zero shows 0% instead of dividing by it, and the clamp hides health outside the
    // range; 345 of 1000 rounds to 35%.
    const double percent = maxHp > 0 ? std::clamp(hp * 100 / maxHp, 0.0, 100.0) : 0.0;
    line += std::to_string(std::lround(percent)) + "%";
  } else {
    line += time(war.optLong("bossIn", 0));
  }
  text(canvas, line, CX, T0 + 98, 13, W - 20, kLight);
}

void GuildHud::outcome(droid::Canvas& canvas) {
  const float TOP = hudHeight / 2 - 112, DX = hudWidth / 2;
  box(canvas, DX - 174, TOP, 348, 244, kDark);
  const long long winner = war.optLong("winner", 0);
  const long long side = war.optLong("side", 0);
  const bool watching = side < 0;
  // A spectator is shown the winner, so the title reads "victory"; a player sees their own team,
  // and side 1 with winner 0 reads "loss".
  const long long shown = watching ? winner : side;
  const char* title = winner < 0 ? "tie" : shown == winner ? "victory" : "loss";
  text(canvas, label(title), DX, TOP + 22, 23, 195, kGold);
  // A spectator of a tie has no team to show, so icon and name are left out.
  if (!(watching && winner < 0)) {
    if (shown == 0 || shown == 1) icon(canvas, static_cast<int>(shown), DX - 126, TOP + 40, 48);
    text(canvas, plaintext::name(teamOf(shown), "name"), DX, TOP + 48, 16, 195, kLight);
  }
  text(canvas, label("medals") + "  +" + std::to_string(sane::count(war.optLong("medals", 0))), DX,
       TOP + 71, 14, 305, kGold);
  const droid::JSONArray highlights = Json::array(war, "highlights");
  // At most seven lines: one wide line and three rows of two. AWARD is indexed by the same
  // position, so the cap also bounds that.
  const int count = std::min(static_cast<int>(highlights.length()), 7);
  for (int i = 0; i < count; ++i) {
    const std::string line = label(AWARD[i]) + " \u00B7 " + highlights.optString(i, "");
    if (i == 0) {
      text(canvas, line, DX, TOP + 96, 15, 290, kGold);
    } else {
      // Odd entries go left and even ones right; 1 and 2 share the row at TOP + 118, 5 and 6 the
      // one at TOP + 162, just above the button.
      text(canvas, line, i % 2 == 1 ? DX - 80 : DX + 80,
           TOP + 96 + 22 * static_cast<float>((i + 1) / 2), 12, 152, kLight);
    }
  }
  // This lies at hudHeight / 2 + 65 to + 98, the bounds touch() tests for the stats button.
  box(canvas, DX - 115, TOP + 177, 230, 33, kButton);
  text(canvas, label("stats"), DX, TOP + 193, 15, 208, kGold);
  text(canvas, label("result") + " \u00B7 " + time(war.optLong("left", 0)), DX, TOP + 226, 15, 240,
       kLight);
}

void GuildHud::spectatorControls(droid::Canvas& canvas) {
  const droid::RectF exit = exitButton();
  box(canvas, exit.left, exit.top, 62, 26, kButton);
  text(canvas, label("exit"), exit.left + 31, exit.top + 13, 12, 56, kLight);

  const auto& P = hud->geometry.pvp;
  const auto& F = hud->geometry.follow;
  // One button spans from the pvp slot's left edge to the follow slot's right edge; touch() tests
  // the same span.
  const float CW = F.x + F.width - P.x;
  box(canvas, P.x, P.y, CW, P.height, kButton);
  const bool inCave = war.optBoolean("inCave", false);
  const std::string caption = label(inCave ? "back" : "cave");
  const float LX = P.x + CW / 2 + 6, LY = P.y + P.height / 2;
  text(canvas, caption, LX, LY, 12, CW - 20, kGold);
  // Relies on the text size left by the call just above, so no other text may be drawn between
  // them.
  const float AX = LX - paint.measureText(caption) / 2 - 8;
  // Both signs flip together: in the cave the tip is 4 above the middle and the arrow points up,
  // otherwise it points down.
  const float s = inCave ? -1 : 1, r = inCave ? -4 : 4;
  paint.setStyle(droid::Paint::STROKE);
  paint.setStrokeWidth(2);
  paint.setStrokeCap(droid::Paint::ROUND);
  paint.setColor(kGold);
  canvas.drawLine(AX, LY - r, AX, LY + r, paint);
  canvas.drawLine(AX - 3, LY + s, AX, LY + r, paint);
  canvas.drawLine(AX + 3, LY + s, AX, LY + r, paint);
  paint.setStrokeCap(droid::Paint::BUTT);
  paint.setStyle(droid::Paint::FILL);
}

}  // namespace orvek
