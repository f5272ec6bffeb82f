// Group membership, layout parameters and child measuring; the frame layout.

#include "droid/view/view_group.h"

#include <algorithm>
#include <string>

#include "droid/lang/exceptions.h"
#include "droid/lang/pooled_copy.h"

namespace droid {

ViewGroup::ViewGroup(Context* context) : View(context) {}

ViewGroup::~ViewGroup() = default;

View* ViewGroup::findViewById(int value) {
  // Searches depth first, this view before its children, so with duplicate ids the first in child
  // order wins.
  if (View* self = View::findViewById(value)) return self;
  // NO_ID marks views without an id, so there is no point in walking the children for it.
  if (value == NO_ID) return nullptr;
  for (auto& child : children)
    if (View* found = child->findViewById(value)) return found;
  return nullptr;
}

View* ViewGroup::findViewWithTag(const Obj& value) {
  if (View* self = View::findViewWithTag(value)) return self;
  if (value.index() == 0) return nullptr;
  for (auto& child : children)
    if (View* found = child->findViewWithTag(value)) return found;
  return nullptr;
}

std::shared_ptr<LayoutParams> ViewGroup::generateDefaultLayoutParams() const {
  return std::make_shared<LayoutParams>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
}

std::shared_ptr<LayoutParams> ViewGroup::generateLayoutParams(
    const std::shared_ptr<LayoutParams>& params) const {
  // Hands back the same object, so the child shares it with the caller. Groups that need their own
  // type override this, as FrameLayout does.
  return params;
}

bool ViewGroup::checkLayoutParams(const std::shared_ptr<LayoutParams>& params) const {
  return params != nullptr;
}

bool ViewGroup::shouldDelayChildPressedState() const { return false; }

bool ViewGroup::onInterceptTouchEvent(MotionEvent&) { return false; }

void ViewGroup::addView(const std::shared_ptr<View>& child) { addView(child, -1); }

void ViewGroup::addView(const std::shared_ptr<View>& child, int index) {
  if (!child) throw IllegalArgumentException("Cannot add a null child view to a ViewGroup");
  // Parameters the child already carries are kept, so a view moved from one group to another
  // brings its requested size along.
  std::shared_ptr<LayoutParams> params = child->layoutParams;
  if (!params) {
    params = generateDefaultLayoutParams();
    if (!params) throw IllegalArgumentException("generateDefaultLayoutParams() cannot return null");
  }
  addView(child, index, params);
}

void ViewGroup::addView(const std::shared_ptr<View>& child,
                        const std::shared_ptr<LayoutParams>& params) {
  addView(child, -1, params);
}

void ViewGroup::addView(const std::shared_ptr<View>& child, int width, int height) {
  // Starting from the group's defaults gives the child the parameter type this group expects; only
  // the two sizes are replaced.
  auto params = generateDefaultLayoutParams();
  if (!params) throw IllegalArgumentException("generateDefaultLayoutParams() cannot return null");
  params->width = width;
  params->height = height;
  addView(child, -1, params);
}

// The other overloads end here. The checks come before any change, so a refused child leaves both
// it and the group as they were.
void ViewGroup::addView(const std::shared_ptr<View>& child, int index,
                        const std::shared_ptr<LayoutParams>& params) {
  if (!child) throw IllegalArgumentException("Cannot add a null child view to a ViewGroup");
  if (!params) throw NullPointerException("Layout parameters cannot be null");
  if (child->parent)
    throw IllegalStateException(
        "The specified child already has a parent. You must call removeView() on the child's "
        "parent first.");
  // Kinds 1 and 2 are the vertical and the horizontal scroller, which take a second child as an
  // error.
  int kind = t2::scrollKind(this);
  if (kind == 1 && !children.empty())
    throw IllegalStateException("ScrollView can host only one direct child");
  if (kind == 2 && !children.empty())
    throw IllegalStateException("HorizontalScrollView can host only one direct child");
  requestLayout();
  invalidate();
  child->layoutParams = generateLayoutParams(params);
  int count = getChildCount();
  // An index outside the list appends instead of failing: with three children, -1, 3 and 7 all put
  // the new one last.
  if (index < 0 || index >= count)
    children.push_back(child);
  else
    children.insert(children.begin() + index, child);
  // The group owns the child through children, while the link back is a plain pointer that
  // removeChild has to clear.
  child->parent = this;
  // This second list keeps the order in which children were added, whatever index they were given,
  // and bringChildToFront leaves it alone. It holds plain pointers, so removeChild must erase from
  // it too.
  t2::state<t2::Kids>(this).kids.push_back(child.get());
  child->forceLayout();
  // Attaching waits until the child is listed and linked, so code run by it finds the child in its
  // place in the tree.
  if (attached) child->dispatchAttachedToWindow(hostWindow);
  t2::adoptPendingFocus(child.get());
}

// The common path of all removals. It neither repaints nor asks for a layout; the public methods
// do that around it, once even for several children.
void ViewGroup::removeChild(View* child) {
  // The group may be the child's last owner, so this copy keeps the child alive through the
  // callbacks and until its parent is cleared. A pointer that isn't a child leaves it empty, and
  // nothing happens.
  std::shared_ptr<View> keep;
  for (auto& c : children)
    if (c.get() == child) keep = c;
  if (!keep) return;
  // Focus is given up if it lies on the child or anywhere below it, while the branch is still
  // linked to the window.
  if (attached && hostWindow && hostWindow->focused &&
      t2::isSelfOrDescendant(hostWindow->focused, child))
    t2::setFocused(hostWindow, nullptr);
  // The record sits on the root view, so it must be looked up before the parent link is cut;
  // afterwards the child would be its own root.
  if (auto* record = t2::findState<t2::PendingFocus>(child->getRootView())) {
    auto pending = record->view.lock();
    if (pending && t2::isSelfOrDescendant(pending.get(), child)) {
      // Cleared before the notification, so code run by it no longer finds the old request.
      record->view.reset();
      t2::focusChanged(pending.get(), false);
    }
  }
  if (touchTarget == child) cancelTouchTarget(child);
  if (child->attached) child->dispatchDetachedFromWindow();
  // Searched afresh, because the focus, touch and detach steps above can run code that changes the
  // list and would make an earlier position stale.
  auto it = std::find_if(children.begin(), children.end(),
                         [child](const std::shared_ptr<View>& c) { return c.get() == child; });
  if (it != children.end()) children.erase(it);
  if (auto* kids = t2::findState<t2::Kids>(this)) {
    auto& list = kids->kids;
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
  }
  // Comes last so that the steps above can still walk up from the child. From here on addView
  // accepts the view again.
  child->parent = nullptr;
}

void ViewGroup::removeView(View* view) {
  if (indexOfChild(view) < 0) return;
  // Callbacks during the removal may drop the last outside reference to this group, which is still
  // needed for requestLayout.
  auto keepSelf = self();
  invalidate();
  removeChild(view);
  requestLayout();
}

void ViewGroup::removeViewAt(int index) {
  int count = getChildCount();
  if (index < 0 || index >= count)
    throw IndexOutOfBoundsException("index=" + std::to_string(index) +
                                    " count=" + std::to_string(count));
  auto keepSelf = self();
  invalidate();
  removeChild(children[index].get());
  requestLayout();
}

void ViewGroup::removeViews(int start, int count) {
  // Added as long long, because two large ints could overflow and slip past the check: 2000000000
  // + 2000000000 doesn't fit in an int.
  if (start < 0 || count < 0 || static_cast<long long>(start) + count > getChildCount())
    throw IndexOutOfBoundsException("start=" + std::to_string(start) +
                                    " count=" + std::to_string(count));
  auto keepSelf = self();
  invalidate();
  // start isn't advanced, since each removal moves the next child into its place: from A, B, C, D
  // with start 1 and count 2, B goes, then C. The size is tested each time in case a callback has
  // removed others.
  for (int i = 0; i < count && start < getChildCount(); ++i) removeChild(children[start].get());
  requestLayout();
}

// Takes children from the end, so that erasing shifts no others, and reads the list anew each
// round. A callback that removes further children is therefore harmless to the loop, while one
// that adds a child prolongs it.
void ViewGroup::removeAllViews() {
  if (children.empty()) return;
  auto keepSelf = self();
  invalidate();
  while (!children.empty()) removeChild(children.back().get());
  requestLayout();
}

void ViewGroup::bringChildToFront(View* child) {
  int index = indexOfChild(child);
  // Covers a view that isn't a child, whose index is -1, and one that is already last.
  if (index < 0 || index == getChildCount() - 1) return;
  // Owns the child between the erase and the push. The child is only reordered: it keeps its
  // parent and isn't detached.
  std::shared_ptr<View> moved = children[index];
  children.erase(children.begin() + index);
  children.push_back(moved);
  if (moved->visibility == VISIBLE) moved->invalidateParentArea();
  t2::markLayout(this);
}

int ViewGroup::indexOfChild(const View* view) const {
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i].get() == view) return static_cast<int>(i);
  return -1;
}

void ViewGroup::setClipChildren(bool value) {
  if (value == clipChildren) return;
  clipChildren = value;
  invalidate();
}

void ViewGroup::setClipToPadding(bool value) {
  if (value == clipToPadding) return;
  clipToPadding = value;
  invalidate();
}

// ---------------------------------------------------------------------------
// Measuring children.

int ViewGroup::getChildMeasureSpec(int spec, int padding, int childDimension) {
  int mode = MeasureSpec::getMode(spec);
  // Padding larger than the space leaves 0, not a negative size that would spill into the mode
  // bits.
  int size = std::max(0, MeasureSpec::getSize(spec) - padding);
  // A fixed size wins over the parent's, even a larger one. The mask keeps the value out of the
  // two mode bits. MATCH_PARENT and WRAP_CONTENT are negative and so pass on to the cases below.
  if (childDimension >= 0)
    return MeasureSpec::makeMeasureSpec(childDimension & 0x3FFFFFFF, MeasureSpec::EXACTLY);
  if (childDimension != LayoutParams::MATCH_PARENT && childDimension != LayoutParams::WRAP_CONTENT)
    return MeasureSpec::makeMeasureSpec(0, MeasureSpec::UNSPECIFIED);
  // From an exact 300 with 40 of padding, MATCH_PARENT becomes exactly 260 and WRAP_CONTENT at
  // most 260.
  if (mode == MeasureSpec::EXACTLY)
    return MeasureSpec::makeMeasureSpec(size, childDimension == LayoutParams::MATCH_PARENT
                                                  ? MeasureSpec::EXACTLY
                                                  : MeasureSpec::AT_MOST);
  // The parent's own size is still open here, so even MATCH_PARENT gets only an upper limit.
  // frameMeasure settles such children in a second pass.
  if (mode == MeasureSpec::AT_MOST) return MeasureSpec::makeMeasureSpec(size, MeasureSpec::AT_MOST);
  // The size goes along as a hint only; UNSPECIFIED sets no limit.
  return MeasureSpec::makeMeasureSpec(size, MeasureSpec::UNSPECIFIED);
}

void ViewGroup::measureChild(View* child, int widthSpec, int heightSpec) {
  std::shared_ptr<LayoutParams> lp = child->layoutParams;
  // A child without parameters is measured as if it wrapped its content.
  int w = lp ? lp->width : LayoutParams::WRAP_CONTENT;
  int h = lp ? lp->height : LayoutParams::WRAP_CONTENT;
  child->measure(getChildMeasureSpec(widthSpec, paddingLeft + paddingRight, w),
                 getChildMeasureSpec(heightSpec, paddingTop + paddingBottom, h));
}

void ViewGroup::measureChildren(int widthSpec, int heightSpec) {
  // Walks a copy, because measuring a child runs its own code, which may add or remove children
  // and upset a loop over the real list.
  PooledCopy copy(children);
  for (auto& child : copy)
    if (child->visibility != GONE) measureChild(child.get(), widthSpec, heightSpec);
}

void ViewGroup::measureChildWithMargins(View* child, int widthSpec, int widthUsed, int heightSpec,
                                        int heightUsed) {
  t2::measureChildMargins(this, child, widthSpec, widthUsed, heightSpec, heightUsed,
                          t2::ScrollAxis::None);
}

namespace t2 {

namespace {
struct Margins {
  int l = 0, t = 0, r = 0, b = 0;
};
Margins marginsOf(const LayoutParams* lp) {
  Margins m;
  // The cast yields null both for missing parameters and for a type without margins, and the
  // margins then stay 0.
  if (auto* mp = dynamic_cast<const MarginLayoutParams*>(lp)) {
    m.l = mp->leftMargin;
    m.t = mp->topMargin;
    m.r = mp->rightMargin;
    m.b = mp->bottomMargin;
  }
  return m;
}
}  // namespace

void measureChildMargins(ViewGroup* group, View* child, int widthSpec, int widthUsed,
                         int heightSpec, int heightUsed, ScrollAxis axis) {
  std::shared_ptr<LayoutParams> lp = child->layoutParams;
  Margins m = marginsOf(lp.get());
  int w = lp ? lp->width : LayoutParams::WRAP_CONTENT;
  int h = lp ? lp->height : LayoutParams::WRAP_CONTENT;
  // Everything that isn't free for the child: with padding 10 + 10, margins 5 + 5 and 100 already
  // used, 130 is taken, and a width of 400 leaves 270.
  int horizontal = group->paddingLeft + group->paddingRight + m.l + m.r + widthUsed;
  int vertical = group->paddingTop + group->paddingBottom + m.t + m.b + heightUsed;
  // Along the scrolling axis the child may grow past the viewport, so the mode is UNSPECIFIED and
  // the child's own requested size isn't consulted; the remaining space is passed as a hint. The
  // other axis follows the usual rules.
  int childWidthSpec =
      axis == ScrollAxis::Horizontal
          ? MeasureSpec::makeMeasureSpec(std::max(0, MeasureSpec::getSize(widthSpec) - horizontal),
                                         MeasureSpec::UNSPECIFIED)
          : ViewGroup::getChildMeasureSpec(widthSpec, horizontal, w);
  int childHeightSpec =
      axis == ScrollAxis::Vertical
          ? MeasureSpec::makeMeasureSpec(std::max(0, MeasureSpec::getSize(heightSpec) - vertical),
                                         MeasureSpec::UNSPECIFIED)
          : ViewGroup::getChildMeasureSpec(heightSpec, vertical, h);
  child->measure(childWidthSpec, childHeightSpec);
}

namespace {
// The larger of the view's padding and the foreground's, per side.
Rect framePadding(const FrameLayout* frame) {
  Rect fg;
  if (frame->foreground) frame->foreground->getPadding(fg);
  return Rect(std::max(frame->paddingLeft, fg.left), std::max(frame->paddingTop, fg.top),
              std::max(frame->paddingRight, fg.right), std::max(frame->paddingBottom, fg.bottom));
}
}  // namespace

void frameMeasure(FrameLayout* frame, int widthSpec, int heightSpec, ScrollAxis axis) {
  // If both sides are exact, the frame's size doesn't depend on its children and the first pass is
  // final. Otherwise children with MATCH_PARENT are collected, to be measured again once that size
  // is known.
  bool collect = !(MeasureSpec::getMode(widthSpec) == MeasureSpec::EXACTLY &&
                   MeasureSpec::getMode(heightSpec) == MeasureSpec::EXACTLY);
  Rect pad = framePadding(frame);
  int maxWidth = 0, maxHeight = 0, childState = 0;
  PooledCopy<std::shared_ptr<View>> matchParent;
  PooledCopy copy(frame->children);
  for (auto& child : copy) {
    if (child->visibility == View::GONE && !frame->measureAllChildren) continue;
    measureChildMargins(frame, child.get(), widthSpec, 0, heightSpec, 0, axis);
    std::shared_ptr<LayoutParams> lp = child->layoutParams;
    Margins m = marginsOf(lp.get());
    maxWidth = std::max(maxWidth, child->getMeasuredWidth() + m.l + m.r);
    maxHeight = std::max(maxHeight, child->getMeasuredHeight() + m.t + m.b);
    // Packs both state fields into one int: the width's bits stay put and the height's are shifted
    // down below them. The call to setMeasuredDimension shifts them up again for the height.
    childState |= (child->measuredWidth & View::MEASURED_STATE_MASK) |
                  ((child->measuredHeight >> View::MEASURED_HEIGHT_STATE_SHIFT) &
                   (View::MEASURED_STATE_MASK >> View::MEASURED_HEIGHT_STATE_SHIFT));
    if (collect && lp &&
        (lp->width == LayoutParams::MATCH_PARENT || lp->height == LayoutParams::MATCH_PARENT))
      matchParent.list().push_back(child);
  }
  // Padding is added before the minimums are compared, so these apply to the whole frame and not
  // just to its content.
  maxWidth += pad.left + pad.right;
  maxHeight += pad.top + pad.bottom;
  maxHeight = std::max(maxHeight, frame->getSuggestedMinimumHeight());
  maxWidth = std::max(maxWidth, frame->getSuggestedMinimumWidth());
  if (frame->foreground) {
    maxHeight = std::max(maxHeight, std::max(0, frame->foreground->getMinimumHeight()));
    maxWidth = std::max(maxWidth, std::max(0, frame->foreground->getMinimumWidth()));
  }
  // Has to come before the second pass, which reads the frame's measured size.
  frame->setMeasuredDimension(
      View::resolveSizeAndState(maxWidth, widthSpec, childState),
      View::resolveSizeAndState(maxHeight, heightSpec,
                                static_cast<int>(static_cast<unsigned>(childState)
                                                 << View::MEASURED_HEIGHT_STATE_SHIFT)));
  // A single collected child keeps its first measurement; the second pass runs from two upwards.
  if (matchParent.size() < 2) return;
  for (auto& child : matchParent) {
    std::shared_ptr<LayoutParams> lp = child->layoutParams;
    Margins m = marginsOf(lp.get());
    int horizontal = pad.left + pad.right + m.l + m.r;
    int vertical = pad.top + pad.bottom + m.t + m.b;
    // If the frame may be at most 400 wide and its widest child makes it 250, a MATCH_PARENT child
    // is now given exactly 250, less padding and margins. A side that isn't MATCH_PARENT is worked
    // out from the frame's original spec again.
    int childWidthSpec =
        lp->width == LayoutParams::MATCH_PARENT
            ? MeasureSpec::makeMeasureSpec(std::max(0, frame->getMeasuredWidth() - horizontal),
                                           MeasureSpec::EXACTLY)
            : ViewGroup::getChildMeasureSpec(widthSpec, horizontal, lp->width);
    int childHeightSpec =
        lp->height == LayoutParams::MATCH_PARENT
            ? MeasureSpec::makeMeasureSpec(std::max(0, frame->getMeasuredHeight() - vertical),
                                           MeasureSpec::EXACTLY)
            : ViewGroup::getChildMeasureSpec(heightSpec, vertical, lp->height);
    child->measure(childWidthSpec, childHeightSpec);
  }
}

void frameLayoutChildren(FrameLayout* frame, int left, int top, int right, int bottom,
                         bool forceLeft) {
  Rect pad = framePadding(frame);
  // The children's coordinates start at the frame's own corner, so only its width and height are
  // used, not its position.
  int parentLeft = pad.left, parentRight = (right - left) - pad.right;
  int parentTop = pad.top, parentBottom = (bottom - top) - pad.bottom;
  PooledCopy copy(frame->children);
  for (auto& child : copy) {
    if (child->visibility == View::GONE) continue;
    int w = child->getMeasuredWidth(), h = child->getMeasuredHeight();
    std::shared_ptr<LayoutParams> lp = child->layoutParams;
    Margins m = marginsOf(lp.get());
    // Stands for children whose parameters carry no gravity, either because they are of another
    // type or because the field is -1.
    int gravity = 0x800033;
    if (auto* fp = dynamic_cast<const FrameLayout::LayoutParams*>(lp.get());
        fp && fp->gravity != -1)
      gravity = fp->gravity;
    int horizontal = Gravity::getAbsoluteGravity(gravity, 0) & Gravity::HORIZONTAL_GRAVITY_MASK;
    int childLeft;
    // Centring shifts by the difference of the margins: in an area from 10 to 310, a child 100
    // wide with a left margin of 20 and no right margin lands at 10 + 100 + 20 = 130. With
    // forceLeft, right gravity falls through to the left edge, which spares a child wider than the
    // frame a negative start.
    if (horizontal == Gravity::CENTER_HORIZONTAL)
      childLeft = parentLeft + (parentRight - parentLeft - w) / 2 + m.l - m.r;
    else if (horizontal == Gravity::RIGHT && !forceLeft)
      childLeft = parentRight - w - m.r;
    else
      childLeft = parentLeft + m.l;
    int vertical = gravity & Gravity::VERTICAL_GRAVITY_MASK;
    int childTop;
    if (vertical == Gravity::BOTTOM)
      childTop = parentBottom - h - m.b;
    else if (vertical == Gravity::CENTER_VERTICAL)
      childTop = parentTop + (parentBottom - parentTop - h) / 2 + m.t - m.b;
    else
      childTop = parentTop + m.t;
    // Uses the measured size as it is, so the children must have been measured before the frame is
    // laid out.
    child->layout(childLeft, childTop, childLeft + w, childTop + h);
  }
}

}  // namespace t2

// ---------------------------------------------------------------------------
// FrameLayout.

void FrameLayout::onMeasure(int widthSpec, int heightSpec) {
  t2::frameMeasure(this, widthSpec, heightSpec, t2::ScrollAxis::None);
}

void FrameLayout::onLayout(bool, int l, int t, int r, int b) {
  t2::frameLayoutChildren(this, l, t, r, b, false);
}

std::shared_ptr<droid::LayoutParams> FrameLayout::generateDefaultLayoutParams() const {
  // Fills the frame by default, where a plain ViewGroup wraps. The type is the frame's own, which
  // has the gravity field.
  return std::make_shared<LayoutParams>(droid::LayoutParams::MATCH_PARENT,
                                        droid::LayoutParams::MATCH_PARENT);
}

std::shared_ptr<droid::LayoutParams> FrameLayout::generateLayoutParams(
    const std::shared_ptr<droid::LayoutParams>& params) const {
  // frameLayoutChildren finds gravity only in the frame's own parameter type; with any other it
  // would use the default placement.
  return t2::convertLayoutParams<LayoutParams>(params);
}

void FrameLayout::setForegroundGravity(int gravity) {
  if (gravity == foregroundGravity) return;
  foregroundGravity = gravity;
  // A repaint is enough, since onDrawForeground reads the gravity when it draws and measuring
  // doesn't use it.
  invalidate();
}

}  // namespace droid
