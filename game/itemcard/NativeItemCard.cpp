/*
 * Holds the card's process-wide state and the two containers that arrange its contents. Column
 * stacks the body above an optional action row and reports the full height they need, whatever
 * height it is offered. ActionFlow breaks buttons into centred rows. In both, layout reads the
 * sizes stored by the measure pass, so measuring has to come first and both passes must make the
 * same decisions.
 */
#include "game/itemcard/NativeItemCard.h"

#include <algorithm>
#include <cmath>

#include "droid/view/popup.h"
#include "game/session/GameContext.h"

namespace orvek {

const std::string NativeItemCard::KIT = "/game-assets/item-tooltip-v2/";
std::shared_ptr<NativeItemCard> NativeItemCard::shown;
std::weak_ptr<droid::View> NativeItemCard::touched;
std::weak_ptr<droid::View> NativeItemCard::lastParent;

void NativeItemCard::forget(const GameContext*) {
  shown.reset();
  touched.reset();
  lastParent.reset();
  lastOrigin.reset();
}

// The holder gets a raw pointer back to the card that owns it; a shared one would make the two
// keep each other alive.
NativeItemCard::NativeItemCard(GameContext* activity)
    : activity(activity), holder(std::make_shared<Holder>(activity, this)) {}

// --- Holder --------------------------------------------------------------------------

NativeItemCard::Holder::Holder(droid::Context* context, NativeItemCard* card)
    : droid::FrameLayout(context), card(card) {}

// --- Column --------------------------------------------------------------------------

NativeItemCard::Column::Column(droid::Context* context, NativeItemCard* card,
                               std::shared_ptr<droid::View> body,
                               std::shared_ptr<droid::View> actionRow)
    : droid::ViewGroup(context),
      card(card),
      body(std::move(body)),
      actionRow(std::move(actionRow)) {
  // The parameters have the members' names and were moved from above, so this-> is needed to reach
  // the pointers that still hold the views.
  addView(this->body);
  if (this->actionRow) addView(this->actionRow);
}

// Asked by both measure and layout, so a hidden row takes neither height nor spacing in either
// pass.
bool NativeItemCard::Column::hasActionRow() const {
  return actionRow && actionRow->getVisibility() != droid::View::GONE;
}

int NativeItemCard::Column::spacing() const {
  return static_cast<int>(std::floor(12 * card->unit + 0.5f));
}

void NativeItemCard::Column::onMeasure(int widthSpec, int /*heightSpec*/) {
  const int w = droid::MeasureSpec::getSize(widthSpec);
  // Held at 0, since padding wider than the column would otherwise give a negative child width.
  const int inner = std::max(0, w - getPaddingLeft() - getPaddingRight());
  const int childSpec = droid::MeasureSpec::makeMeasureSpec(inner, droid::MeasureSpec::EXACTLY);
  const int unspecified = droid::MeasureSpec::makeMeasureSpec(0, droid::MeasureSpec::UNSPECIFIED);
  body->measure(childSpec, unspecified);
  int h = getPaddingTop() + getPaddingBottom() + body->getMeasuredHeight();
  if (hasActionRow()) {
    actionRow->measure(childSpec, unspecified);
    h += spacing() + actionRow->getMeasuredHeight();
  }
  setMeasuredDimension(w, h);
}

void NativeItemCard::Column::onLayout(bool, int, int, int, int) {
  const int x = getPaddingLeft();
  const int y = getPaddingTop();
  body->layout(x, y, x + body->getMeasuredWidth(), y + body->getMeasuredHeight());
  if (hasActionRow()) {
    const int y2 = y + body->getMeasuredHeight() + spacing();
    actionRow->layout(x, y2, x + actionRow->getMeasuredWidth(),
                      y2 + actionRow->getMeasuredHeight());
  }
}

// --- ActionFlow ----------------------------------------------------------------------

void NativeItemCard::ActionFlow::onMeasure(int widthSpec, int heightSpec) {
  // Breaks rows greedily. With 300 available, a gap of 8 and three buttons of 120, the row grows
  // from 120 to 248; the third would make 376, so it starts a new row.
  const int w = droid::MeasureSpec::getSize(widthSpec);
  const int avail = w - getPaddingLeft() - getPaddingRight();
  const int childWidth = droid::MeasureSpec::makeMeasureSpec(avail, droid::MeasureSpec::AT_MOST);
  const int childHeight = droid::MeasureSpec::makeMeasureSpec(0, droid::MeasureSpec::UNSPECIFIED);
  int total = getPaddingTop() + getPaddingBottom();
  int rowWidth = 0;
  int rowHeight = 0;
  for (int i = 0; i < getChildCount(); ++i) {
    droid::View* child = getChildAt(i);
    child->measure(childWidth, childHeight);
    const int cw = child->getMeasuredWidth();
    const int ch = child->getMeasuredHeight();
    // A width of 0 stands for a row with nothing in it yet, so the first button is accepted
    // without a gap or a width test.
    if (rowWidth > 0) {
      if (rowWidth + gap + cw > avail) {
        total += rowHeight + gap;
        rowWidth = cw;
        rowHeight = 0;
      } else {
        rowWidth += gap + cw;
      }
    } else {
      rowWidth = cw;
    }
    rowHeight = std::max(rowHeight, ch);
  }
  // The last row is closed here without a gap, since gaps are added only between rows.
  total += rowHeight;
  setMeasuredDimension(w, resolveSize(total, heightSpec));
}

void NativeItemCard::ActionFlow::onLayout(bool, int left, int, int right, int) {
  // Repeats the row breaking of onMeasure. A change to one must be made in the other, or the rows
  // no longer match the measured height.
  const int avail = (right - left) - getPaddingLeft() - getPaddingRight();
  int rowTop = getPaddingTop();
  int first = 0;
  int rowWidth = 0;
  int rowHeight = 0;
  // Lays out the children from first up to, but not including, end. It reads the row variables by
  // reference, so it has to run before they are reset for the next row. A 248 wide row in 300
  // starts 26 in from the padding.
  const auto place = [&](int end) {
    int x = getPaddingLeft() + (avail - rowWidth) / 2;
    for (int j = first; j < end; ++j) {
      droid::View* child = getChildAt(j);
      const int cw = child->getMeasuredWidth();
      const int ch = child->getMeasuredHeight();
      const int y = rowTop + (rowHeight - ch) / 2;
      child->layout(x, y, x + cw, y + ch);
      x += cw + gap;
    }
  };
  for (int i = 0; i < getChildCount(); ++i) {
    const droid::View* child = getChildAt(i);
    const int cw = child->getMeasuredWidth();
    const int ch = child->getMeasuredHeight();
    if (rowWidth > 0) {
      if (rowWidth + gap + cw > avail) {
        place(i);
        rowTop += gap + rowHeight;
        first = i;
        rowWidth = cw;
        rowHeight = ch;
        continue;
      }
      rowWidth += gap + cw;
    } else {
      rowWidth = cw;
    }
    rowHeight = std::max(rowHeight, ch);
  }
  place(getChildCount());
}

}  // namespace orvek
