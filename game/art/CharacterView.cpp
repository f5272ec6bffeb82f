/*
 * Draws one frame of a character's block, scaled into the content area, and keeps redrawing itself
 * while it walks. The setters store state and invalidate; onDraw() derives everything else. The
 * walk frame comes from the time since walking() last changed state, not from a count of draws, so
 * late redraws skip frames instead of slowing the walk.
 */
#include "game/art/CharacterView.h"

#include <algorithm>
#include <cmath>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/lang/system.h"

namespace orvek {

CharacterView::CharacterView(droid::Context* context, std::shared_ptr<CharacterArt> art,
                             CharacterLook look)
    : droid::View(context), art(std::move(art)), shown(look) {}

CharacterView::~CharacterView() = default;

void CharacterView::look(const CharacterLook& look) {
  if (look == shown) return;
  shown = look;
  invalidate();
}

void CharacterView::direction(int row) {
  // The row goes unchecked into the source rectangle, so callers must pass 0 to 3.
  facing = row;
  invalidate();
}

void CharacterView::walking(bool walking) {
  if (walking == animating) return;
  animating = walking;
  // Restarting the clock makes each walk begin at the first entry of the cycle, the standing
  // column.
  animatingSince = droid::SystemClock::uptimeMillis();
  invalidate();
}

void CharacterView::onDraw(droid::Canvas& canvas) {
  const int cw = getWidth() - getPaddingLeft() - getPaddingRight();
  const int ch = getHeight() - getPaddingTop() - getPaddingBottom();
  if (cw <= 0 || ch <= 0) return;
  // The smaller ratio makes the whole frame fit. A content area of 110 x 110 gives 5.5, floored to
  // 5, so the frame is 80 x 100 with margins of 15 and 5.
  const float s =
      CharacterPack::pixelScale(std::min(static_cast<float>(ch) / CharacterPack::FRAME_HEIGHT,
                                         static_cast<float>(cw) / CharacterPack::FRAME_WIDTH));
  const long long now = droid::SystemClock::uptimeMillis();
  const int column =
      animating ? CharacterPack::walkColumn(static_cast<double>(now - animatingSince), WALK_SPAN)
                : 1;
  const droid::Rect src(CharacterPack::FRAME_WIDTH * column, CharacterPack::FRAME_HEIGHT * facing,
                        CharacterPack::FRAME_WIDTH * column + CharacterPack::FRAME_WIDTH,
                        CharacterPack::FRAME_HEIGHT * facing + CharacterPack::FRAME_HEIGHT);
  const float w = CharacterPack::FRAME_WIDTH * s, h = CharacterPack::FRAME_HEIGHT * s;
  const float left = static_cast<float>(getPaddingLeft()) + std::floor((cw - w) / 2.0f);
  const float top = static_cast<float>(getPaddingTop()) + std::floor((ch - h) / 2.0f);
  if (auto bitmap = art ? art->block(shown) : nullptr) {
    canvas.drawBitmap(*bitmap, &src, droid::RectF(left, top, left + w, top + h), &paint);
  }
  // Each draw queues the next one, and the chain ends once the walk stops or the view is not
  // shown. The weak pointer keeps a queued callback from holding the view alive.
  if (animating && isShown()) {
    std::weak_ptr<droid::View> weak = weak_from_this();
    post([weak] {
      if (auto view = weak.lock()) view->invalidate();
    });
  }
}

}  // namespace orvek
