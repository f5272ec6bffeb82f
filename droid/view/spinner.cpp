/*
 * Shows the chosen item of an adapter as a child view and opens a popup list to pick another.
 * Changing the adapter or the selection replaces the child and requests a layout; that layout
 * posts the listener call, so callbacks come later and not from within the setter. The child, the
 * pending callback, the last reported position and the open window live in a per-view
 * t2::SpinnerState. A row in the popup sets the selection and then dismisses the window.
 */
#include "droid/view/spinner.h"

#include <algorithm>

#include "droid/view/drop_down.h"
#include "droid/view/material.h"
#include "droid/view/popup.h"
#include "droid/view/text_view.h"

namespace droid {

namespace {

// Rounds to the nearest pixel for positive sizes: 5 dp at density 1.5 is 7.5 and gives 8.
int dpPx(float n) { return static_cast<int>(n * t2::density() + 0.5f); }

// One opened list of a spinner; its window lives until the turn after the
// list was dismissed.
struct DropDown {
  std::shared_ptr<PopupWindow> window;
};

int unspecified() { return MeasureSpec::makeMeasureSpec(0, MeasureSpec::UNSPECIFIED); }

}  // namespace

// ---------------------------------------------------------------------------
// Adapter and listeners.

std::shared_ptr<View> ArrayAdapter::getView(int position, std::shared_ptr<View> convertView,
                                            ViewGroup*) {
  // A view offered for reuse is taken only if it is a TextView; a null or different one leads to a
  // new list item.
  std::shared_ptr<TextView> view = std::dynamic_pointer_cast<TextView>(convertView);
  if (!view) view = t2::material::listItem(context, std::string(), 48, 8, 16);
  // at() throws std::out_of_range for a bad position, including a negative one, which becomes a
  // huge index in the cast.
  const std::string& text = items.at(static_cast<size_t>(position));
  view->setText(CharSequence(text));
  return view;
}

void OnItemSelectedListener::onNothingSelected(AdapterView*) {}

void LambdaItemSelected::onItemSelected(AdapterView*, View*, int position, long long) {
  if (fn) fn(position);
}

// ---------------------------------------------------------------------------
// Spinner.

Spinner::Spinner(Context* context, int mode) : AdapterView(context), mode(mode) {
  setBackground(t2::material::spinnerBackground());
  setClickable(true);
  setFocusable(true);
}

Spinner::~Spinner() = default;

// Selects the first item, or -1 for a null or empty adapter.
void Spinner::setAdapter(std::shared_ptr<ArrayAdapter> value) {
  adapter = std::move(value);
  selectedPosition = adapter && !adapter->items.empty() ? 0 : -1;
  // Forgetting the last report makes the new adapter's item 0 be announced even if 0 was reported
  // before; with -1 selected nothing is announced.
  t2::state<t2::SpinnerState>(this).lastNotified = -1;
  refreshChild();
  requestLayout();
  invalidate();
}

// The position isn't checked here: one out of range leaves the box without a child and makes
// getSelectedItem return an empty string.
void Spinner::setSelection(int position) {
  selectedPosition = position;
  refreshChild();
  requestLayout();
  invalidate();
}

std::string Spinner::getSelectedItem() const {
  if (!adapter || selectedPosition < 0 || selectedPosition >= adapter->getCount()) return {};
  return adapter->items[static_cast<size_t>(selectedPosition)];
}

void Spinner::refreshChild() {
  auto& st = t2::state<t2::SpinnerState>(this);
  if (adapter && selectedPosition >= 0 && selectedPosition < adapter->getCount()) {
    // Offers the current child for reuse, so with a matching adapter the same view just gets new
    // text.
    std::shared_ptr<View> view = adapter->getView(selectedPosition, st.child, this);
    // If the adapter returned another view, the old one must leave, or both would be children.
    if (st.child && st.child != view && st.child->getParent()) removeView(st.child.get());
    st.child = view;
    if (view && !view->getParent())
      addView(view, std::make_shared<LayoutParams>(LayoutParams::MATCH_PARENT, dpPx(48)));
  } else if (st.child && st.child->getParent()) {
    // The view is detached but stays in the state for later reuse, which is why measuring and
    // layout check its parent and not just the pointer.
    removeView(st.child.get());
  }
}

void Spinner::onDraw(Canvas&) {}

void Spinner::onMeasure(int widthMeasureSpec, int heightMeasureSpec) {
  auto& st = t2::state<t2::SpinnerState>(this);
  int padH = getPaddingLeft() + getPaddingRight();
  int padV = getPaddingTop() + getPaddingBottom();
  int width, height;
  if (st.child && st.child->getParent() == this) {
    measureChild(st.child.get(), widthMeasureSpec, heightMeasureSpec);
    width = st.child->getMeasuredWidth() + padH;
    height = st.child->getMeasuredHeight() + padV;
  } else {
    height = padV;
    width = MeasureSpec::getMode(widthMeasureSpec) == MeasureSpec::UNSPECIFIED ? padH : 0;
  }
  width = std::max(width, getSuggestedMinimumWidth());
  height = std::max(height, getSuggestedMinimumHeight());
  setMeasuredDimension(resolveSizeAndState(width, widthMeasureSpec, 0),
                       resolveSizeAndState(height, heightMeasureSpec, 0));

  // Runs after the normal measurement and can only widen its result, up to the limit. With padding
  // 20, widest item 200, a first result of 150 and a limit of 300, the width becomes 220.
  if (MeasureSpec::getMode(widthMeasureSpec) == MeasureSpec::AT_MOST && adapter) {
    // A wrap-content box is as wide as its widest item among the first 15.
    int widest = 0;
    int count = std::min(15, adapter->getCount());
    for (int i = 0; i < count; ++i) {
      auto item =
          t2::material::listItem(context, adapter->items[static_cast<size_t>(i)], 48, 8, 16);
      item->measure(unspecified(), unspecified());
      widest = std::max(widest, item->getMeasuredWidth());
    }
    int measured = std::max(getMeasuredWidth(), padH + widest);
    measured = std::min(measured, MeasureSpec::getSize(widthMeasureSpec));
    // Only the width changes; the height keeps the state bits from the first pass.
    setMeasuredDimension(measured, getMeasuredHeightAndState());
  }
}

void Spinner::onLayout(bool, int l, int t, int r, int b) {
  auto& st = t2::state<t2::SpinnerState>(this);
  if (st.child && st.child->getParent() == this) {
    View* child = st.child.get();
    const auto& lp = child->getLayoutParams();
    int lw = lp ? lp->width : LayoutParams::MATCH_PARENT;
    int lh = lp ? lp->height : LayoutParams::WRAP_CONTENT;
    int pl = getPaddingLeft(), pt = getPaddingTop();
    int pr = getPaddingRight(), pb = getPaddingBottom();
    // Measured again because the final box can differ from the earlier measurement, for instance
    // after widening to the widest item.
    child->measure(
        getChildMeasureSpec(MeasureSpec::makeMeasureSpec(r - l, MeasureSpec::EXACTLY), pl + pr, lw),
        getChildMeasureSpec(MeasureSpec::makeMeasureSpec(b - t, MeasureSpec::EXACTLY), pt + pb,
                            lh));
    int cw = child->getMeasuredWidth(), ch = child->getMeasuredHeight();
    // Centres the child between the paddings: width 300, padding 10 and 30 and a child of 200 give
    // 10 + 130 - 100 = 40.
    int left = pl + (r - l - pl - pr) / 2 - cw / 2;
    int top = pt + (getMeasuredHeight() - pb - pt - ch) / 2;
    child->layout(left, top, left + cw, top + ch);
  }
  if (st.lastNotified != selectedPosition) {
    // Replaces a call still waiting, so several changes in quick succession end in one report of
    // the final position.
    if (!st.pending.empty()) removeCallbacks(st.pending);
    // The weak reference lets the spinner go away before the posted call runs.
    std::weak_ptr<View> weak = weak_from_this();
    st.pending = Runnable([weak] {
      if (auto v = weak.lock()) static_cast<Spinner*>(v.get())->notifySelection();
    });
    post(st.pending);
  }
}

// Reports the selection at the time it runs, so a choice that was changed and then changed back
// produces no call.
void Spinner::notifySelection() {
  // Holds the spinner until the end, as the listener may drop the last other reference to it.
  auto keep = self();
  auto& st = t2::state<t2::SpinnerState>(this);
  st.pending.reset();
  if (selectedPosition == st.lastNotified) return;
  // Recorded before calling out, so a listener that selects the same position again doesn't cause
  // a second report.
  st.lastNotified = selectedPosition;
  auto listener = itemSelectedListener;
  if (!listener) return;
  if (selectedPosition < 0)
    listener->onNothingSelected(this);
  else
    listener->onItemSelected(this, st.child.get(), selectedPosition, selectedPosition);
}

// A click handled by the base class opens no list, and neither does one while the list is already
// showing. Without items it returns false.
bool Spinner::performClick() {
  if (View::performClick()) return true;
  if (!adapter || adapter->items.empty()) return false;
  auto& st = t2::state<t2::SpinnerState>(this);
  if (st.window && st.window->isShowing()) return true;

  auto record = std::make_shared<DropDown>();
  std::weak_ptr<View> weak = weak_from_this();
  // Rows refer to their window weakly, through the record, so they don't keep it alive themselves.
  std::weak_ptr<DropDown> weakRecord = record;
  std::vector<t2::Row> rows;
  rows.reserve(adapter->items.size());
  int widest = 0;
  for (size_t i = 0; i < adapter->items.size(); ++i) {
    auto row = t2::material::listItem(context, adapter->items[i], 48, 16, 16);
    int index = static_cast<int>(i);
    if (dropDownWidth == LayoutParams::WRAP_CONTENT) {
      row->measure(unspecified(), unspecified());
      widest = std::max(widest, row->getMeasuredWidth());
    }
    rows.push_back({row, [weak, weakRecord, index] {
                      if (auto v = weak.lock()) static_cast<Spinner*>(v.get())->setSelection(index);
                      if (auto rec = weakRecord.lock())
                        if (auto window = rec->window) window->dismiss();
                    }});
  }

  int inner = getWidth() - getPaddingLeft() - getPaddingRight();
  int width;
  // Wraps the widest row, at most the surface width but at least the box's inner width: with a
  // surface of 400 and an inner width of 300, rows of 500 give 400 and rows of 200 give 300.
  if (dropDownWidth == LayoutParams::WRAP_CONTENT)
    width = std::max(std::min(widest, t2::surfaceW()), inner);
  else if (dropDownWidth == LayoutParams::MATCH_PARENT)
    width = inner;
  else
    width = dropDownWidth;

  auto background = popupBackground ? popupBackground : t2::material::popupBackground();
  auto window = t2::showList(context, this, std::move(rows), 0, true, getPaddingLeft(),
                             dropDownVerticalOffset, 0x800033, background, width, selectedPosition);
  record->window = window;
  st.window = window;
  // The listener's copy of the record keeps the window alive while it is open. Releasing it later
  // avoids destroying the window while its own dismissal is still running.
  window->dismissListener = [record] { t2::releaseLater(record); };
  return true;
}

}  // namespace droid
