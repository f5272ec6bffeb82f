/*
 * Stacks children in a column or a row, sharing leftover space by weight and leaving gaps for
 * dividers. Measuring runs in up to three passes: natural sizes, then weighted shares of the
 * excess, then a second look at children that match a parent whose cross size was not fixed. It
 * leaves totalLength, and for rows the baseline record, behind for the layout step, which must
 * therefore follow a measure in the same orientation. Drawing places dividers from the children's
 * final positions, so it depends on layout in turn.
 */
#include "droid/view/linear_layout.h"

#include <algorithm>

#include "droid/lang/pooled_copy.h"

namespace droid {

namespace {

// The top byte of a measured size carries state flags, such as the one for too small; the
// remaining bits are the size in pixels.
constexpr int kStateByte = View::MEASURED_STATE_MASK;

// Weight, gravity and margins are copies, but params points to the child's live object, so writing
// through it changes the child's real layout parameters. A gravity of -1 means the child has no
// preference and the layout's own gravity applies.
struct Snapshot {
  std::shared_ptr<droid::LayoutParams> params;
  float weight = 0;
  int gravity = -1;
  int leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
};

Snapshot lpOf(const View* child) {
  Snapshot s;
  s.params = child->getLayoutParams();
  // Parameters of another type are accepted: they yield weight 0 and, without margin support, zero
  // margins. The params pointer itself must not be null for a shown child, because the passes
  // below dereference it.
  if (auto* lp = dynamic_cast<LinearLayout::LayoutParams*>(s.params.get())) {
    s.weight = lp->weight;
    s.gravity = lp->gravity;
  }
  if (auto* mp = dynamic_cast<MarginLayoutParams*>(s.params.get())) {
    s.leftMargin = mp->leftMargin;
    s.topMargin = mp->topMargin;
    s.rightMargin = mp->rightMargin;
    s.bottomMargin = mp->bottomMargin;
  }
  return s;
}

int exact(int n) { return MeasureSpec::makeMeasureSpec(n, MeasureSpec::EXACTLY); }

// An INVISIBLE child still counts and keeps its space; only null and GONE children are passed
// over.
bool shown(const View* child) { return child && child->getVisibility() != View::GONE; }

// The part of the remaining excess that a weighted child receives. A weight
// at least as large as what is left of the weight sum takes all that is left,
// so a fixed sum smaller than the weights neither divides by zero nor hands
// out more than there is.
int shareOf(int& remainingExcess, float& remainingWeightSum, float weight) {
  int share;
  if (remainingWeightSum <= 0 || weight > remainingWeightSum)
    share = remainingExcess;
  else
    share = static_cast<int>(static_cast<float>(remainingExcess) * weight / remainingWeightSum);
  // Dividing what is left by the weight that is left keeps truncation from losing pixels: 100 over
  // weights 1 and 2 gives 33, then 67 * 2 / 2 = 67. With a fixed sum of 4 and two weights of 1,
  // the shares are 25 and 25, and 50 stays unused. A negative excess is split the same way and
  // shrinks the children.
  remainingExcess -= share;
  remainingWeightSum -= weight;
  return share;
}

int childStateOf(const View* child) {
  // Packs both states into one int: the width's flags stay in the top byte and the height's move
  // down to bits 8 to 15. Values from several children can then be merged with a plain OR, and a
  // shift left by 16 brings the height flags back up.
  return (child->getMeasuredWidthAndState() & kStateByte) |
         ((child->getMeasuredHeightAndState() >> 16) & 0xFF00);
}

}  // namespace

bool LinearLayout::hasDividerBefore(int index) const {
  // An index equal to the child count asks about the divider after the last child.
  if (index == getChildCount()) return (showDividers & SHOW_DIVIDER_END) != 0;
  // GONE children do not separate anything, so the first shown child gets the beginning divider
  // even when its index is above 0.
  bool allGone = true;
  for (int i = 0; i < index; ++i)
    if (shown(children[i].get())) {
      allGone = false;
      break;
    }
  if (allGone) return (showDividers & SHOW_DIVIDER_BEGINNING) != 0;
  return (showDividers & SHOW_DIVIDER_MIDDLE) != 0;
}

int LinearLayout::dividerThickness() const {
  if (!divider) return 0;
  return orientation == VERTICAL ? divider->getIntrinsicHeight() : divider->getIntrinsicWidth();
}

void LinearLayout::setGravity(int g) {
  if (g == gravity) return;
  // A gravity missing one axis is completed with START or TOP, so the stored value names a
  // position on both. The single-axis setters below replace their own bits and keep the others.
  if ((g & Gravity::RELATIVE_HORIZONTAL_GRAVITY_MASK) == 0) g |= Gravity::START;
  if ((g & Gravity::VERTICAL_GRAVITY_MASK) == 0) g |= Gravity::TOP;
  gravity = g;
  requestLayout();
}

void LinearLayout::setHorizontalGravity(int g) {
  int h = g & Gravity::RELATIVE_HORIZONTAL_GRAVITY_MASK;
  if ((gravity & Gravity::RELATIVE_HORIZONTAL_GRAVITY_MASK) == h) return;
  gravity = (gravity & ~Gravity::RELATIVE_HORIZONTAL_GRAVITY_MASK) | h;
  requestLayout();
}

void LinearLayout::setVerticalGravity(int g) {
  int v = g & Gravity::VERTICAL_GRAVITY_MASK;
  if ((gravity & Gravity::VERTICAL_GRAVITY_MASK) == v) return;
  gravity = (gravity & ~Gravity::VERTICAL_GRAVITY_MASK) | v;
  requestLayout();
}

void LinearLayout::setOrientation(int o) {
  if (o == orientation) return;
  orientation = o;
  requestLayout();
}

void LinearLayout::setDivider(std::shared_ptr<Drawable> d) {
  if (d == divider) return;
  divider = std::move(d);
  // The divider's thickness is part of the measured length, so a redraw alone would not be enough.
  requestLayout();
}

void LinearLayout::setShowDividers(int mask) {
  if (mask == showDividers) return;
  showDividers = mask;
  requestLayout();
}

void LinearLayout::setDividerPadding(int padding) {
  if (padding == dividerPadding) return;
  dividerPadding = padding;
  requestLayout();
}

// A sum of zero or less means the measure passes add up the children's own weights instead.
void LinearLayout::setWeightSum(float sum) {
  if (sum == weightSum) return;
  weightSum = sum;
  requestLayout();
}

std::shared_ptr<droid::LayoutParams> LinearLayout::generateDefaultLayoutParams() const {
  // A column's children fill its width by default, while a row's children wrap in both directions.
  if (orientation == VERTICAL)
    return std::make_shared<LayoutParams>(droid::LayoutParams::MATCH_PARENT,
                                          droid::LayoutParams::WRAP_CONTENT);
  return std::make_shared<LayoutParams>(droid::LayoutParams::WRAP_CONTENT,
                                        droid::LayoutParams::WRAP_CONTENT);
}

std::shared_ptr<droid::LayoutParams> LinearLayout::generateLayoutParams(
    const std::shared_ptr<droid::LayoutParams>& params) const {
  return t2::convertLayoutParams<LayoutParams>(params);
}

void LinearLayout::onMeasure(int widthSpec, int heightSpec) {
  if (orientation == VERTICAL)
    measureVertical(widthSpec, heightSpec);
  else
    measureHorizontal(widthSpec, heightSpec);
}

void LinearLayout::measureVertical(int widthSpec, int heightSpec) {
  const int widthMode = MeasureSpec::getMode(widthSpec);
  const int heightMode = MeasureSpec::getMode(heightSpec);
  const int thickness = dividerThickness();
  // This is a field because layoutVertical reads it later to place the whole stack by gravity. It
  // has to restart from zero on every measure.
  totalLength = 0;
  int maxWidth = 0, alternativeMaxWidth = 0, weightedMaxWidth = 0;
  float totalWeight = 0;
  int consumedExcessSpace = 0, childState = 0, shownCount = 0;
  bool matchWidth = false, allFillParent = true, skippedMeasure = false;
  const int count = getChildCount();

  // Tracks the width candidates. A child that matches a parent of open width cannot help decide
  // that width, so it adds only its margins to the alternative: with a wrapping child of 120 and a
  // matching child measured at 400 with margins of 8, maxWidth reaches 408 but the alternative
  // stays at 120. Widths of weighted children go into a separate maximum in the first pass, since
  // their final height is not known yet.
  auto crossAxis = [&](View* child, const Snapshot& s, bool weighted, bool intoAlternative) {
    bool matchWidthLocally =
        widthMode != MeasureSpec::EXACTLY && s.params->width == droid::LayoutParams::MATCH_PARENT;
    if (matchWidthLocally) matchWidth = true;
    int margin = s.leftMargin + s.rightMargin;
    int measured = child->getMeasuredWidth() + margin;
    maxWidth = std::max(maxWidth, measured);
    allFillParent = allFillParent && s.params->width == droid::LayoutParams::MATCH_PARENT;
    int value = matchWidthLocally ? margin : measured;
    if (weighted && !intoAlternative)
      weightedMaxWidth = std::max(weightedMaxWidth, value);
    else
      alternativeMaxWidth = std::max(alternativeMaxWidth, value);
  };

  for (int i = 0; i < count; ++i) {
    View* child = children[i].get();
    if (!shown(child)) continue;
    ++shownCount;
    if (hasDividerBefore(i)) totalLength += thickness;
    Snapshot s = lpOf(child);
    totalWeight += s.weight;
    bool useExcessSpace = false;
    bool measureNow = true;
    if (s.params->height == 0 && s.weight > 0) {
      // With a fixed height, a child of height 0 gets exactly its share later, so measuring it now
      // would be wasted; only its margins are counted.
      if (heightMode == MeasureSpec::EXACTLY) {
        totalLength = std::max(totalLength, totalLength + s.topMargin + s.bottomMargin);
        skippedMeasure = true;
        measureNow = false;
      } else {
        useExcessSpace = true;
        // With an open height the child's content has to contribute to the total, so it is
        // measured as WRAP_CONTENT for a moment. This edits the child's real parameters.
        s.params->height = droid::LayoutParams::WRAP_CONTENT;
      }
    }
    if (measureNow) {
      // Until a weight is seen, a child is offered just the height its predecessors left over.
      // From the first weighted child on it is offered the full height, because the second pass
      // will shrink or grow the weighted ones to fit.
      measureChildWithMargins(child, widthSpec, 0, heightSpec, totalWeight == 0 ? totalLength : 0);
      int childHeight = child->getMeasuredHeight();
      if (useExcessSpace) {
        // The 0 must come back before the second pass, which would otherwise add the share on top
        // of the measured height instead of using the share alone.
        s.params->height = 0;
        consumedExcessSpace += childHeight;
      }
      // Taking the maximum stops negative margins from shortening the total: at 100, a child of 20
      // with margins summing to -40 leaves it at 100.
      totalLength = std::max(totalLength, totalLength + childHeight + s.topMargin + s.bottomMargin);
    }
    childState |= childStateOf(child);
    crossAxis(child, s, s.weight > 0, false);
  }
  if (shownCount > 0 && hasDividerBefore(count)) totalLength += thickness;
  totalLength += paddingTop + paddingBottom;
  int heightSizeAndState =
      resolveSizeAndState(std::max(totalLength, getSuggestedMinimumHeight()), heightSpec, 0);

  if (skippedMeasure || totalWeight > 0) {
    // Space taken by zero-height children in the first pass is returned here, as they receive it
    // again as their share. In a fixed height of 300 with a plain child of 100 and two zero-height
    // children of weight 1, the excess is 200 and each gets 100. It turns negative when the
    // content is taller than the resolved height.
    int remainingExcess =
        (heightSizeAndState & MEASURED_SIZE_MASK) - totalLength + consumedExcessSpace;
    float remainingWeightSum = weightSum > 0 ? weightSum : totalWeight;
    totalLength = 0;
    for (int i = 0; i < count; ++i) {
      View* child = children[i].get();
      if (!shown(child)) continue;
      Snapshot s = lpOf(child);
      if (s.weight > 0) {
        int share = shareOf(remainingExcess, remainingWeightSum, s.weight);
        // A child of height 0 receives the share alone; another weighted child keeps its measured
        // height and adds the share, so 50 with a share of 30 becomes 80. The clamp below handles
        // a negative share larger than the child.
        int childHeight = s.params->height == 0 ? share : child->getMeasuredHeight() + share;
        childHeight = std::max(0, childHeight);
        child->measure(getChildMeasureSpec(
                           widthSpec, paddingLeft + paddingRight + s.leftMargin + s.rightMargin,
                           s.params->width),
                       exact(childHeight));
        childState |= childStateOf(child);
      }
      // Sizes are final now, so weighted children count towards the alternative width as well.
      crossAxis(child, s, s.weight > 0, true);
      totalLength = std::max(
          totalLength, totalLength + child->getMeasuredHeight() + s.topMargin + s.bottomMargin);
    }
    totalLength += paddingTop + paddingBottom;
  } else {
    alternativeMaxWidth = std::max(alternativeMaxWidth, weightedMaxWidth);
  }

  // If every shown child matches the parent, there is no independent width to go by and the widest
  // content stands. Otherwise the children that do not match decide.
  if (!allFillParent && widthMode != MeasureSpec::EXACTLY) maxWidth = alternativeMaxWidth;
  maxWidth += paddingLeft + paddingRight;
  maxWidth = std::max(maxWidth, getSuggestedMinimumWidth());
  setMeasuredDimension(resolveSizeAndState(maxWidth, widthSpec, childState), heightSizeAndState);

  // The layout's width is known only now, so matching children are measured again against it.
  // Their measured height is put into the parameters for the duration, which keeps this pass from
  // changing the heights already added up, and the old value is restored afterwards.
  if (matchWidth) {
    const int uniform = exact(getMeasuredWidth());
    for (int i = 0; i < count; ++i) {
      View* child = children[i].get();
      if (!shown(child)) continue;
      auto params = child->getLayoutParams();
      if (params->width != droid::LayoutParams::MATCH_PARENT) continue;
      int oldHeight = params->height;
      params->height = child->getMeasuredHeight();
      measureChildWithMargins(child, uniform, 0, heightSpec, 0);
      params->height = oldHeight;
    }
  }
}

// Follows the same passes as measureVertical with the axes swapped, and also collects baselines so
// that text in neighbouring children can line up.
void LinearLayout::measureHorizontal(int widthSpec, int heightSpec) {
  const int widthMode = MeasureSpec::getMode(widthSpec);
  const int heightMode = MeasureSpec::getMode(heightSpec);
  const int thickness = dividerThickness();
  totalLength = 0;
  int maxHeight = 0, alternativeMaxHeight = 0, weightedMaxHeight = 0;
  float totalWeight = 0;
  int usedExcessSpace = 0, childState = 0, shownCount = 0;
  bool matchHeight = false, allFillParent = true, skippedMeasure = false;
  // One slot per vertical gravity, with -1 meaning that no child with a baseline has used it.
  int ascent[4] = {-1, -1, -1, -1};
  int descent[4] = {-1, -1, -1, -1};
  const int count = getChildCount();

  auto crossAxis = [&](View* child, const Snapshot& s, bool intoWeighted) {
    bool matchHeightLocally =
        heightMode != MeasureSpec::EXACTLY && s.params->height == droid::LayoutParams::MATCH_PARENT;
    if (matchHeightLocally) matchHeight = true;
    int margin = s.topMargin + s.bottomMargin;
    int childHeight = child->getMeasuredHeight() + margin;
    if (baselineAligned) {
      int childBaseline = child->getBaseline();
      if (childBaseline != -1) {
        int g = s.gravity >= 0 ? s.gravity : gravity;
        // The shift turns the gravity bits into a slot number: TOP becomes 1 and BOTTOM becomes 2,
        // the two slots that layoutHorizontal reads.
        int index = (g & Gravity::VERTICAL_GRAVITY_MASK) >> 5;
        ascent[index] = std::max(ascent[index], childBaseline);
        descent[index] = std::max(descent[index], childHeight - childBaseline);
      }
    }
    maxHeight = std::max(maxHeight, childHeight);
    allFillParent = allFillParent && s.params->height == droid::LayoutParams::MATCH_PARENT;
    int value = matchHeightLocally ? margin : childHeight;
    if (intoWeighted)
      weightedMaxHeight = std::max(weightedMaxHeight, value);
    else
      alternativeMaxHeight = std::max(alternativeMaxHeight, value);
  };
  // Aligned children may need more height than the tallest of them. One with its baseline at 30 of
  // 40 and one at 10 of 50 need 30 above and 40 below, 70 in all.
  auto baselineHeight = [&] {
    int a = -1, d = -1;
    for (int k = 0; k < 4; ++k) {
      a = std::max(a, ascent[k]);
      d = std::max(d, descent[k]);
    }
    if (a != -1) maxHeight = std::max(maxHeight, a + d);
  };

  for (int i = 0; i < count; ++i) {
    View* child = children[i].get();
    if (!shown(child)) continue;
    ++shownCount;
    if (hasDividerBefore(i)) totalLength += thickness;
    Snapshot s = lpOf(child);
    totalWeight += s.weight;
    bool useExcessSpace = false;
    bool measureNow = true;
    if (s.params->width == 0 && s.weight > 0) {
      if (widthMode == MeasureSpec::EXACTLY) {
        totalLength += s.leftMargin + s.rightMargin;
        // A baseline can only be asked of a measured child, so aligned rows measure it at its
        // natural size here, even though its width will be replaced by its share in the second
        // pass.
        if (baselineAligned)
          child->measure(MeasureSpec::makeMeasureSpec(MeasureSpec::getSize(widthSpec),
                                                      MeasureSpec::UNSPECIFIED),
                         MeasureSpec::makeMeasureSpec(MeasureSpec::getSize(heightSpec),
                                                      MeasureSpec::UNSPECIFIED));
        else
          skippedMeasure = true;
        measureNow = false;
      } else {
        useExcessSpace = true;
        s.params->width = droid::LayoutParams::WRAP_CONTENT;
      }
    }
    if (measureNow) {
      measureChildWithMargins(child, widthSpec, totalWeight == 0 ? totalLength : 0, heightSpec, 0);
      int childWidth = child->getMeasuredWidth();
      if (useExcessSpace) {
        s.params->width = 0;
        usedExcessSpace += childWidth;
      }
      // With a fixed width, negative margins do reduce the total and so enlarge the excess to
      // share; with an open width the total is kept from shrinking.
      if (widthMode == MeasureSpec::EXACTLY)
        totalLength += childWidth + s.leftMargin + s.rightMargin;
      else
        totalLength =
            std::max(totalLength, totalLength + childWidth + s.leftMargin + s.rightMargin);
    }
    childState |= childStateOf(child);
    crossAxis(child, s, s.weight > 0);
  }
  if (shownCount > 0 && hasDividerBefore(count)) totalLength += thickness;
  baselineHeight();
  totalLength += paddingLeft + paddingRight;
  int widthSizeAndState =
      resolveSizeAndState(std::max(totalLength, getSuggestedMinimumWidth()), widthSpec, 0);

  if (skippedMeasure || totalWeight > 0) {
    int remainingExcess = (widthSizeAndState & MEASURED_SIZE_MASK) - totalLength + usedExcessSpace;
    float remainingWeightSum = weightSum > 0 ? weightSum : totalWeight;
    // New widths can rewrap text and move baselines, so the values of the first pass are dropped
    // and gathered again from the final sizes.
    std::fill(ascent, ascent + 4, -1);
    std::fill(descent, descent + 4, -1);
    maxHeight = -1;
    totalLength = 0;
    for (int i = 0; i < count; ++i) {
      View* child = children[i].get();
      if (!shown(child)) continue;
      Snapshot s = lpOf(child);
      if (s.weight > 0) {
        int share = shareOf(remainingExcess, remainingWeightSum, s.weight);
        int childWidth = s.params->width == 0 ? share : child->getMeasuredWidth() + share;
        childWidth = std::max(0, childWidth);
        child->measure(exact(childWidth),
                       getChildMeasureSpec(
                           heightSpec, paddingTop + paddingBottom + s.topMargin + s.bottomMargin,
                           s.params->height));
        childState |= child->getMeasuredWidthAndState() & kStateByte;
      }
      int length = child->getMeasuredWidth() + s.leftMargin + s.rightMargin;
      if (widthMode == MeasureSpec::EXACTLY)
        totalLength += length;
      else
        totalLength = std::max(totalLength, totalLength + length);
      crossAxis(child, s, false);
    }
    totalLength += paddingLeft + paddingRight;
    baselineHeight();
  } else {
    alternativeMaxHeight = std::max(alternativeMaxHeight, weightedMaxHeight);
  }

  if (!allFillParent && heightMode != MeasureSpec::EXACTLY) maxHeight = alternativeMaxHeight;
  maxHeight += paddingTop + paddingBottom;
  maxHeight = std::max(maxHeight, getSuggestedMinimumHeight());
  // Shifting by 16 undoes the packing of childStateOf and returns the height flags to the top
  // byte.
  setMeasuredDimension(widthSizeAndState | (childState & kStateByte),
                       resolveSizeAndState(maxHeight, heightSpec, childState << 16));

  if (matchHeight) {
    const int uniform = exact(getMeasuredHeight());
    for (int i = 0; i < count; ++i) {
      View* child = children[i].get();
      if (!shown(child)) continue;
      auto params = child->getLayoutParams();
      if (params->height != droid::LayoutParams::MATCH_PARENT) continue;
      int oldWidth = params->width;
      params->width = child->getMeasuredWidth();
      measureChildWithMargins(child, widthSpec, 0, uniform, 0);
      params->width = oldWidth;
    }
  }

  // layoutHorizontal needs these after this call has returned, so they go into the per-view
  // record.
  auto& record = t2::state<t2::BaselineState>(this);
  std::copy(ascent, ascent + 4, record.ascent);
  std::copy(descent, descent + 4, record.descent);
}

void LinearLayout::onLayout(bool, int l, int t, int r, int b) {
  if (orientation == VERTICAL)
    layoutVertical(l, t, r, b);
  else
    layoutHorizontal(l, t, r, b);
}

void LinearLayout::layoutVertical(int l, int t, int r, int b) {
  const int childRight = (r - l) - paddingRight;
  const int childSpace = (r - l) - paddingLeft - paddingRight;
  const int thickness = dividerThickness();
  int childTop;
  switch (gravity & Gravity::VERTICAL_GRAVITY_MASK) {
    case Gravity::BOTTOM:
      // totalLength already contains both paddings, hence the added paddingTop. With a height of
      // 300, paddings of 10 and children totalling 100, it is 120, so childTop is 190 and the last
      // child ends at 290, just above the bottom padding.
      childTop = paddingTop + (b - t) - totalLength;
      break;
    case Gravity::CENTER_VERTICAL:
      childTop = paddingTop + ((b - t) - totalLength) / 2;
      break;
    default:
      childTop = paddingTop;
      break;
  }
  // The loop walks a copy because a child's layout call can run code that adds or removes
  // children.
  const PooledCopy copy(children);
  for (size_t i = 0; i < copy.size(); ++i) {
    View* child = copy[i].get();
    if (!shown(child)) continue;
    Snapshot s = lpOf(child);
    const int childWidth = child->getMeasuredWidth();
    const int childHeight = child->getMeasuredHeight();
    int g = s.gravity >= 0 ? s.gravity : (gravity & Gravity::RELATIVE_HORIZONTAL_GRAVITY_MASK);
    int childLeft;
    // START and END are turned into left and right before the comparison, using direction 0, which
    // is left to right.
    switch (Gravity::getAbsoluteGravity(g, 0) & Gravity::HORIZONTAL_GRAVITY_MASK) {
      case Gravity::CENTER_HORIZONTAL:
        // The margins do not narrow the space here; their difference shifts the child off centre.
        // In a space of 200, a child of 100 with a left margin of 20 starts at 70.
        childLeft = paddingLeft + (childSpace - childWidth) / 2 + s.leftMargin - s.rightMargin;
        break;
      case Gravity::RIGHT:
        childLeft = childRight - childWidth - s.rightMargin;
        break;
      default:
        childLeft = paddingLeft + s.leftMargin;
        break;
    }
    // The divider's gap lies before the child's top margin, and onDraw computes its position on
    // that assumption.
    if (hasDividerBefore(static_cast<int>(i))) childTop += thickness;
    childTop += s.topMargin;
    child->layout(childLeft, childTop, childLeft + childWidth, childTop + childHeight);
    childTop += childHeight + s.bottomMargin;
  }
}

void LinearLayout::layoutHorizontal(int l, int t, int r, int b) {
  const int childBottom = (b - t) - paddingBottom;
  const int childSpace = (b - t) - paddingTop - paddingBottom;
  const int thickness = dividerThickness();
  // The record is missing if no horizontal measure has run, and children are then placed without a
  // baseline shift.
  const auto* record = t2::findState<t2::BaselineState>(this);
  int childLeft;
  switch (Gravity::getAbsoluteGravity(gravity & Gravity::RELATIVE_HORIZONTAL_GRAVITY_MASK, 0)) {
    case Gravity::RIGHT:
      childLeft = paddingLeft + (r - l) - totalLength;
      break;
    case Gravity::CENTER_HORIZONTAL:
      childLeft = paddingLeft + ((r - l) - totalLength) / 2;
      break;
    default:
      childLeft = paddingLeft;
      break;
  }
  const PooledCopy copy(children);
  for (size_t i = 0; i < copy.size(); ++i) {
    View* child = copy[i].get();
    if (!shown(child)) continue;
    Snapshot s = lpOf(child);
    const int childWidth = child->getMeasuredWidth();
    const int childHeight = child->getMeasuredHeight();
    int childBaseline = -1;
    // A child that matches the parent's height already spans the row, so it is not shifted to a
    // baseline.
    if (baselineAligned && s.params->height != droid::LayoutParams::MATCH_PARENT)
      childBaseline = child->getBaseline();
    int g = (s.gravity >= 0 ? s.gravity : gravity) & Gravity::VERTICAL_GRAVITY_MASK;
    int childTop;
    switch (g) {
      case Gravity::TOP:
        childTop = paddingTop + s.topMargin;
        // Moves the child down until its baseline meets the deepest one: with a recorded ascent of
        // 30 and its own baseline at 10, it drops by 20.
        if (childBaseline != -1 && record) childTop += record->ascent[1] - childBaseline;
        break;
      case Gravity::BOTTOM:
        childTop = childBottom - childHeight - s.bottomMargin;
        // Bottom-aligned children are matched by the space below the baseline instead. A child of
        // 40 with its baseline at 30 has 10 below, so a recorded descent of 40 lifts it by 30.
        if (childBaseline != -1 && record)
          childTop -= record->descent[2] - (childHeight - childBaseline);
        break;
      case Gravity::CENTER_VERTICAL:
        childTop = paddingTop + (childSpace - childHeight) / 2 + s.topMargin - s.bottomMargin;
        break;
      default:
        childTop = paddingTop;
        break;
    }
    if (hasDividerBefore(static_cast<int>(i))) childLeft += thickness;
    childLeft += s.leftMargin;
    child->layout(childLeft, childTop, childLeft + childWidth, childTop + childHeight);
    childLeft += childWidth + s.rightMargin;
  }
}

void LinearLayout::onDraw(Canvas& canvas) {
  if (!divider) return;
  const int thickness = dividerThickness();
  const int width = getWidth(), height = getHeight();
  const int count = getChildCount();
  View* last = nullptr;
  Snapshot lastParams;
  for (int i = 0; i < count; ++i) {
    View* child = children[i].get();
    if (!shown(child)) continue;
    Snapshot s = lpOf(child);
    if (hasDividerBefore(i)) {
      if (orientation == VERTICAL) {
        // Working back from the child's position finds the gap that layout left: a top of 60 with
        // a margin of 10 and a thickness of 2 puts the divider at 48 to 50. The same drawable
        // serves all gaps, so its bounds are set anew before each draw.
        int edge = child->getTop() - s.topMargin - thickness;
        divider->setBounds(paddingLeft + dividerPadding, edge,
                           width - paddingRight - dividerPadding, edge + thickness);
      } else {
        int edge = child->getLeft() - s.leftMargin - thickness;
        divider->setBounds(edge, paddingTop + dividerPadding, edge + thickness,
                           height - paddingBottom - dividerPadding);
      }
      divider->draw(canvas);
    }
    last = child;
    lastParams = s;
  }
  if (!hasDividerBefore(count)) return;
  if (orientation == VERTICAL) {
    // The end divider follows the last shown child and its margin; with no child shown it sits
    // against the inside of the bottom padding.
    int edge =
        last ? last->getBottom() + lastParams.bottomMargin : height - paddingBottom - thickness;
    divider->setBounds(paddingLeft + dividerPadding, edge, width - paddingRight - dividerPadding,
                       edge + thickness);
  } else {
    int edge = last ? last->getRight() + lastParams.rightMargin : width - paddingRight - thickness;
    divider->setBounds(edge, paddingTop + dividerPadding, edge + thickness,
                       height - paddingBottom - dividerPadding);
  }
  divider->draw(canvas);
}

}  // namespace droid
