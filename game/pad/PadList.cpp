// The scrolling list of the controller kit.
#include "game/pad/PadList.h"

#include <algorithm>

namespace orvek {

namespace {

constexpr float kNotch = 30;  // logical units a wheel notch scrolls

}  // namespace

float PadList::contentHeight() const {
  const int n = rows->count();
  float total = 0;
  for (int i = 0; i < n; ++i) {
    total += rows->height(i);
    if (i + 1 < n) total += rows->gap(i);
  }
  return total;
}

void PadList::clampOffset() {
  const droid::RectF f = frame();
  // Content shorter than the frame makes `most` 0, so the list returns to its top. With 136 units
  // of content in a frame of 100, an offset of 50 becomes 36.
  const float most = std::max(0.0f, contentHeight() - (f.bottom - f.top));
  offset = offset < 0 ? 0 : std::min(offset, most);
}

// Adds up the rows before it, so the row must exist; the result may lie outside the frame. Frame
// top 10, offset 20 and two rows of 40 with gaps of 8 put row 2 at 86.
droid::RectF PadList::rowRect(int row) const {
  const droid::RectF f = frame();
  float y = f.top - offset;
  for (int j = 0; j < row; ++j) y += rows->height(j) + rows->gap(j);
  return {f.left, y, f.right, y + rows->height(row)};
}

int PadList::at(float y) const {
  const droid::RectF f = frame();
  float top = f.top - offset;
  const int n = rows->count();
  for (int i = 0; i < n; ++i) {
    const float bottom = top + rows->height(i);
    // The bottom edge belongs to what follows, so touching rows cannot both match, and a y in a
    // gap gives -1.
    if (top <= y && y < bottom) return i;
    top = bottom + rows->gap(i);
  }
  return -1;
}

void PadList::select(int row) {
  if (row < 0 || row >= rows->count() || !rows->selectable(row)) return;
  if (row != selected) {
    selected = row;
    rows->selectedChanged(row);
  }
  reveal(row);
  invalidate();
}

void PadList::deselect() {
  if (selected < 0) return;
  selected = -1;
  invalidate();
}

void PadList::reveal(int row) {
  if (row < 0 || row >= rows->count()) return;
  const droid::RectF f = frame();
  const droid::RectF r = rowRect(row);
  const float old = offset;
  if (r.top < f.top) {
    offset -= f.top - r.top;
  } else if (r.bottom > f.bottom) {
    // In a frame from 0 to 100, a row at 96 to 136 raises the offset by 36.
    offset += r.bottom - f.bottom;
  }
  clampOffset();
  if (offset != old) invalidate();
}

droid::RectF PadList::thumb() const {
  const droid::RectF f = frame();
  const float total = contentHeight();
  const float view = f.bottom - f.top;
  if (!(total > view + 0.5f)) return {};
  // The length is the visible share of the frame, at least 18. The travel is the space the thumb
  // leaves free, so the largest offset puts it on the frame's bottom: view 100, content 400 and
  // offset 300 give length 25, starting 75 down.
  const float length = std::max(18.0f, view * view / total);
  const float top = f.top + (view - length) * offset / (total - view);
  // Inside the frame: the group clips each part to its own bounds.
  return {f.right - 6, top, f.right - 3, top + length};
}

void PadList::paint(droid::Canvas& canvas) {
  const droid::RectF f = frame();
  const int saved = canvas.save();
  canvas.clipRect(f.left - 1, f.top, f.right + 1, f.bottom);
  const bool focusedList = style->focused == this && style->focusShown;
  float y = f.top - offset;
  const int n = rows->count();
  for (int i = 0; i < n && y <= f.bottom; ++i) {
    const float h = rows->height(i);
    if (y + h >= f.top) {
      rows->draw(canvas, i, droid::RectF(f.left, y, f.right, y + h), i == selected,
                 focusedList && i == selected);
    }
    y += h + rows->gap(i);
  }
  canvas.restoreToCount(saved);
  const droid::RectF bar = thumb();
  if (bar.isEmpty()) return;
  droid::Paint p;
  p.setAntiAlias(true);
  p.setColor(static_cast<int>(0x996b5a7au));
  canvas.drawRoundRect(bar, 1.5f, 1.5f, p);
}

void PadList::down(float, float) { dragOffset = offset; }

void PadList::move(float, float y) {
  // Counted from the offset at touch-down, not from the last move: a drag 30 units past an end
  // must come back those 30 before the rows follow.
  offset = dragOffset - (y - downY);
  clampOffset();
  invalidate();
}

void PadList::tap(float x, float y) {
  const int row = at(y);
  if (row < 0) return;
  // A row that is already selected or cannot be selected skips this step but is still reported
  // through `tapped`.
  if (rows->selectable(row) && row != selected) {
    selected = row;
    reveal(row);
    rows->selectedChanged(row);
  }
  const droid::RectF r = rowRect(row);
  rows->tapped(row, x - r.left, y - r.top);
  invalidate();
}

bool PadList::scroll(float amount) {
  const float old = offset;
  offset += kNotch * amount;
  clampOffset();
  if (offset != old) invalidate();
  return true;
}

void PadList::activate() {
  // A selection past the model's end (the owner shrank it) is not confirmed.
  if (selected >= 0 && selected < rows->count()) rows->activated(selected);
}

bool PadList::arrow(int, int dy) {
  if (dy == 0) return false;
  const int n = rows->count();
  // With nothing selected the start is -1 + dy: dy 1 begins at row 0, dy -1 at -2, which ends the
  // search at once. dy is also the stride, so 2 would pass over every other row.
  for (int i = selected + dy; i >= 0 && i < n; i += dy) {
    if (rows->selectable(i)) {
      select(i);
      return true;
    }
  }
  return false;
}

droid::RectF PadList::focusRect() const {
  const droid::RectF f = frame();
  if (selected < 0 || selected >= rows->count()) return f;
  const droid::RectF r = rowRect(selected);
  return {r.left, std::max(f.top, r.top), r.right, std::min(f.bottom, r.bottom)};
}

}  // namespace orvek
