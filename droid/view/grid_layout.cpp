#include "droid/view/grid_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "droid/lang/exceptions.h"

namespace droid {

namespace {

// Sizes, before and after values wrap around in 32 bits.
int wrapAdd(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int wrapSub(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int kCanStretch = 2;
constexpr int kMaxSize = 100000;

struct Child {
  View* view = nullptr;
  GridLayout::Spec row, column;
  int gravity = 0;
  int leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
  int rowStart = 0, rowEnd = 1, columnStart = 0, columnEnd = 1;
  bool gone = false;
};

struct Bounds {
  int before = GridLayout::UNDEFINED;
  int after = GridLayout::UNDEFINED;
  int flexibility = kCanStretch;
  int size = GridLayout::UNDEFINED;
  bool baseline = false;

  int minSize() const {
    int s = wrapAdd(before, after);
    return baseline ? std::max(s, size) : s;
  }
  int maxSize() const {
    int s = (flexibility & kCanStretch) ? kMaxSize : wrapAdd(before, after);
    return baseline ? std::max(s, size) : s;
  }
};

struct Arc {
  int from, to, value;
  bool valid = true;
};

using GroupKey = std::tuple<int, int, int>;

const GridLayout::Spec& specOf(const Child& c, bool horizontal) {
  return horizontal ? c.column : c.row;
}

int alignmentOf(const Child& c, bool horizontal) {
  if (c.gravity != 0) {
    int g = Gravity::getAbsoluteGravity(c.gravity, 0);
    int bits = horizontal ? (g & Gravity::HORIZONTAL_GRAVITY_MASK)
                          : ((g & Gravity::VERTICAL_GRAVITY_MASK) >> 4);
    switch (bits) {
      case 1:
        return GridLayout::CENTER;
      case 3:
        return GridLayout::START;
      case 5:
        return GridLayout::END;
      case 7:
        return GridLayout::FILL;
      default:
        break;
    }
  }
  const auto& spec = specOf(c, horizontal);
  if (spec.alignmentSet) return spec.alignment;
  if (spec.weight != 0) return GridLayout::FILL;
  return horizontal ? GridLayout::START : GridLayout::BASELINE;
}

int flexibilityOf(const GridLayout::Spec& spec) {
  return spec.alignmentSet || spec.weight != 0 ? kCanStretch : 0;
}

class Axis {
 public:
  Axis(std::vector<Child>& children, bool horizontal, int count)
      : kids(children), horizontal(horizontal), n(count), delta(children.size(), 0) {
    for (const auto& c : kids)
      if (specOf(c, horizontal).weight != 0) hasWeights = true;
  }

  int start(const Child& c) const { return horizontal ? c.columnStart : c.rowStart; }
  int end(const Child& c) const { return horizontal ? c.columnEnd : c.rowEnd; }
  GroupKey keyOf(const Child& c) const { return {start(c), end(c), alignmentOf(c, horizontal)}; }

  void computeGroups() {
    groups.clear();
    for (size_t i = 0; i < kids.size(); ++i) {
      const Child& c = kids[i];
      const auto& spec = specOf(c, horizontal);
      int alignment = alignmentOf(c, horizontal);
      Bounds& b = groups[keyOf(c)];
      b.flexibility &= flexibilityOf(spec);
      b.baseline = alignment == GridLayout::BASELINE;
      int h = 0;
      if (!c.gone) {
        h = horizontal ? c.view->getMeasuredWidth() + c.leftMargin + c.rightMargin
                       : c.view->getMeasuredHeight() + c.topMargin + c.bottomMargin;
      }
      if (spec.weight != 0) h = wrapAdd(h, delta[i]);
      switch (alignment) {
        case GridLayout::START:
          b.before = std::max(b.before, 0);
          b.after = std::max(b.after, h);
          break;
        case GridLayout::CENTER:
          b.before = std::max(b.before, h >> 1);
          b.after = std::max(b.after, h - (h >> 1));
          break;
        case GridLayout::END:
          b.before = std::max(b.before, h);
          b.after = std::max(b.after, 0);
          break;
        case GridLayout::BASELINE: {
          int base = c.gone ? -1 : c.view->getBaseline();
          if (c.gone) {
            b.before = std::max(b.before, 0);
            b.after = std::max(b.after, h);
          } else if (base != -1) {
            b.before = std::max(b.before, base);
            b.after = std::max(b.after, wrapSub(h, base));
          } else {
            b.after = std::max(b.after, wrapAdd(h, INT_MIN));
          }
          b.size = std::max(b.size, h);
          break;
        }
        default:
          b.after = std::max(b.after, wrapAdd(h, INT_MIN));
          break;
      }
    }
  }

  void buildArcs(int min, int max) {
    computeGroups();
    std::map<std::pair<int, int>, int> forward, backward;
    for (const auto& [key, b] : groups) {
      std::pair<int, int> span{std::get<0>(key), std::get<1>(key)};
      int f = b.minSize();
      int bw = -b.maxSize();
      auto fi = forward.find(span);
      if (fi == forward.end())
        forward.emplace(span, f);
      else
        fi->second = std::max(fi->second, f);
      auto bi = backward.find(span);
      if (bi == backward.end())
        backward.emplace(span, bw);
      else
        bi->second = std::max(bi->second, bw);
    }
    std::vector<Arc> fwd, bwd;
    for (const auto& [span, value] : forward) fwd.push_back({span.first, span.second, value});
    for (int i = 0; i < n; ++i) fwd.push_back({i, i + 1, 0});
    fwd.push_back({0, n, min});
    std::stable_sort(fwd.begin(), fwd.end(), [](const Arc& a, const Arc& b) {
      return std::tie(a.from, a.to) < std::tie(b.from, b.to);
    });
    for (const auto& [span, value] : backward) bwd.push_back({span.second, span.first, value});
    bwd.push_back({n, 0, -max});
    std::stable_sort(bwd.begin(), bwd.end(),
                     [](const Arc& a, const Arc& b) { return a.from > b.from; });
    arcs = std::move(fwd);
    arcs.insert(arcs.end(), bwd.begin(), bwd.end());
  }

  bool relax(const Arc& arc) {
    long long candidate = static_cast<long long>(locations[arc.from]) + arc.value;
    if (candidate > locations[arc.to]) {
      locations[arc.to] = static_cast<int>(std::clamp<long long>(candidate, INT_MIN, INT_MAX));
      return true;
    }
    return false;
  }

  // One solve: up to n + 1 relaxation passes; true when it settles.
  bool solveOnce() {
    std::fill(locations.begin(), locations.end(), 0);
    for (int pass = 0; pass <= n; ++pass) {
      bool changed = false;
      for (const auto& arc : arcs)
        if (arc.valid && relax(arc)) changed = true;
      if (!changed) return true;
    }
    return false;
  }

  // Solves, dropping the first culprit backward arc after each failure.
  void solveWithRepair() {
    for (size_t attempt = 0; attempt < arcs.size(); ++attempt) {
      if (solveOnce()) return;
      std::vector<bool> marked(arcs.size(), false);
      for (int pass = 0; pass <= n; ++pass)
        for (size_t i = 0; i < arcs.size(); ++i)
          if (arcs[i].valid && !marked[i] && relax(arcs[i])) marked[i] = true;
      for (size_t i = 0; i < arcs.size(); ++i)
        if (marked[i] && arcs[i].to <= arcs[i].from) {
          arcs[i].valid = false;
          break;
        }
    }
  }

  void shareOut(int total, float totalWeight) {
    int remaining = total;
    float weightLeft = totalWeight;
    for (size_t i = 0; i < kids.size(); ++i) {
      if (kids[i].gone) continue;
      float w = specOf(kids[i], horizontal).weight;
      if (w == 0) continue;
      int d = static_cast<int>(std::floor(static_cast<float>(remaining) * w / weightLeft + 0.5f));
      delta[i] = d;
      remaining -= d;
      weightLeft -= w;
    }
  }

  void solve(int min, int max) {
    locations.assign(n + 1, 0);
    std::fill(delta.begin(), delta.end(), 0);
    buildArcs(min, max);
    solveWithRepair();
    if (!hasWeights) return;
    long long deltaMax = static_cast<long long>(kids.size()) * min + 1;
    if (deltaMax < 2) return;
    deltaMax = std::min<long long>(deltaMax, INT_MAX);
    float totalWeight = 0;
    for (const auto& c : kids)
      if (!c.gone) totalWeight += specOf(c, horizontal).weight;
    long long lo = 0, hi = deltaMax;
    int validDelta = -1;
    bool lastOk = true;
    while (lo < hi) {
      long long mid = lo + (hi - lo) / 2;
      shareOut(static_cast<int>(mid), totalWeight);
      buildArcs(min, max);
      lastOk = solveOnce();
      if (lastOk) {
        validDelta = static_cast<int>(mid);
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    if (validDelta > 0 && !lastOk) {
      shareOut(validDelta, totalWeight);
      buildArcs(min, max);
      solveWithRepair();
    }
  }

  std::vector<Child>& kids;
  bool horizontal;
  int n;
  bool hasWeights = false;
  std::vector<int> delta;
  std::vector<int> locations;
  std::vector<Arc> arcs;
  std::map<GroupKey, Bounds> groups;
};

int reduce(int spec, int padding) {
  return MeasureSpec::makeMeasureSpec(std::max(0, MeasureSpec::getSize(spec) - padding),
                                      MeasureSpec::getMode(spec));
}

std::pair<int, int> limitsOf(int spec) {
  int size = MeasureSpec::getSize(spec);
  switch (MeasureSpec::getMode(spec)) {
    case MeasureSpec::EXACTLY:
      return {size, size};
    case MeasureSpec::AT_MOST:
      return {0, size};
    default:
      return {0, kMaxSize};
  }
}

void checkStart(int start, int span) {
  if (start == GridLayout::UNDEFINED) return;
  if (start < 0) throw IllegalArgumentException("grid cell start must not be negative");
  if (static_cast<long long>(start) + span > INT_MAX)
    throw IllegalArgumentException("grid cell start is out of range");
}

struct Grid {
  std::vector<Child> kids;
  int columns = 0, rows = 0;
};

Grid place(const GridLayout& grid) {
  Grid out;
  const bool horizontal = grid.orientation == GridLayout::HORIZONTAL;
  int count = horizontal ? grid.columnCount : grid.rowCount;
  if (count == GridLayout::UNDEFINED || count < 0) count = 0;
  std::vector<int> maxSizes(count, 0);
  int major = 0, minor = 0;
  for (const auto& view : grid.children) {
    Child c;
    c.view = view.get();
    c.gone = view->getVisibility() == View::GONE;
    auto params = view->getLayoutParams();
    if (auto* lp = dynamic_cast<GridLayout::LayoutParams*>(params.get())) {
      c.row = lp->rowSpec;
      c.column = lp->columnSpec;
      c.gravity = lp->gravity;
    }
    if (auto* mp = dynamic_cast<MarginLayoutParams*>(params.get())) {
      c.leftMargin = mp->leftMargin;
      c.topMargin = mp->topMargin;
      c.rightMargin = mp->rightMargin;
      c.bottomMargin = mp->bottomMargin;
    }
    const auto& majorSpec = horizontal ? c.row : c.column;
    const auto& minorSpec = horizontal ? c.column : c.row;
    int majorSpan = std::max(1, majorSpec.size);
    int minorSpan = std::max(1, minorSpec.size);
    checkStart(majorSpec.start, majorSpan);
    checkStart(minorSpec.start, minorSpan);
    const bool majorGiven = majorSpec.start != GridLayout::UNDEFINED;
    const bool minorGiven = minorSpec.start != GridLayout::UNDEFINED;
    if (majorGiven) major = majorSpec.start;
    if (count == 0) {
      if (minorGiven) minor = minorSpec.start;
    } else {
      if (minorGiven) {
        // A start beyond the last column (row) can never fit.
        if (minorSpec.start > count)
          throw IllegalArgumentException("grid cell start is beyond the column count");
        minor = minorSpec.start;
        minorSpan = std::min(minorSpan, count - minor);
      } else {
        minorSpan = std::min(minorSpan, count);
      }
      if (!majorGiven || !minorGiven) {
        auto fits = [&] {
          if (minorSpan == 0) return true;
          if (minor + minorSpan > count) return false;
          for (int k = minor; k < minor + minorSpan; ++k)
            if (maxSizes[k] > major) return false;
          return true;
        };
        if (!minorGiven && minor + minorSpan > count) {
          minor = 0;
          ++major;
        }
        while (!fits()) {
          if (minorGiven) {
            ++major;
          } else if (++minor + minorSpan > count) {
            minor = 0;
            ++major;
          }
        }
      }
      for (int k = std::min(minor, count); k < std::min(minor + minorSpan, count); ++k)
        maxSizes[k] = major + majorSpan;
    }
    if (horizontal) {
      c.rowStart = major;
      c.rowEnd = major + majorSpan;
      c.columnStart = minor;
      c.columnEnd = minor + minorSpan;
    } else {
      c.columnStart = major;
      c.columnEnd = major + majorSpan;
      c.rowStart = minor;
      c.rowEnd = minor + minorSpan;
    }
    minor += minorSpan;
    out.kids.push_back(c);
  }
  out.columns = grid.columnCount == GridLayout::UNDEFINED ? 0 : std::max(0, grid.columnCount);
  out.rows = grid.rowCount == GridLayout::UNDEFINED ? 0 : std::max(0, grid.rowCount);
  for (const auto& c : out.kids) {
    out.columns = std::max(out.columns, c.columnEnd);
    out.rows = std::max(out.rows, c.rowEnd);
  }
  return out;
}

int alignmentValue(const Child& c, int alignment, bool horizontal) {
  int s = horizontal ? c.view->getMeasuredWidth() + c.leftMargin + c.rightMargin
                     : c.view->getMeasuredHeight() + c.topMargin + c.bottomMargin;
  switch (alignment) {
    case GridLayout::START:
      return 0;
    case GridLayout::CENTER:
      return s >> 1;
    case GridLayout::END:
      return s;
    case GridLayout::BASELINE: {
      if (c.gone) return 0;
      int base = c.view->getBaseline();
      return base != -1 ? base : GridLayout::UNDEFINED;
    }
    default:
      return GridLayout::UNDEFINED;
  }
}

}  // namespace

void GridLayout::setColumnCount(int n) {
  columnCount = n;
  requestLayout();
}

void GridLayout::setRowCount(int n) {
  rowCount = n;
  requestLayout();
}

void GridLayout::setOrientation(int o) {
  orientation = o;
  requestLayout();
}

std::shared_ptr<droid::LayoutParams> GridLayout::generateDefaultLayoutParams() const {
  return std::make_shared<LayoutParams>(droid::LayoutParams::WRAP_CONTENT,
                                        droid::LayoutParams::WRAP_CONTENT);
}

std::shared_ptr<droid::LayoutParams> GridLayout::generateLayoutParams(
    const std::shared_ptr<droid::LayoutParams>& params) const {
  return t2::convertLayoutParams<LayoutParams>(params);
}

void GridLayout::onMeasure(int widthSpec, int heightSpec) {
  Grid grid = place(*this);
  const int widthReduced = reduce(widthSpec, paddingLeft + paddingRight);
  const int heightReduced = reduce(heightSpec, paddingTop + paddingBottom);
  auto specFor = [&](const Child& c, bool horizontal) {
    const auto& params = c.view->getLayoutParams();
    return horizontal
               ? getChildMeasureSpec(widthReduced, c.leftMargin + c.rightMargin, params->width)
               : getChildMeasureSpec(heightReduced, c.topMargin + c.bottomMargin, params->height);
  };
  for (const auto& c : grid.kids)
    if (!c.gone) c.view->measure(specFor(c, true), specFor(c, false));

  Axis columns(grid.kids, true, grid.columns);
  Axis rows(grid.kids, false, grid.rows);
  const bool firstHorizontal = orientation == HORIZONTAL;
  Axis& first = firstHorizontal ? columns : rows;
  Axis& second = firstHorizontal ? rows : columns;
  auto [min1, max1] = limitsOf(firstHorizontal ? widthReduced : heightReduced);
  first.solve(min1, max1);
  for (const auto& c : grid.kids) {
    if (c.gone || alignmentOf(c, firstHorizontal) != FILL) continue;
    int cell = first.locations[first.end(c)] - first.locations[first.start(c)];
    if (firstHorizontal) {
      int margins = c.leftMargin + c.rightMargin;
      c.view->measure(getChildMeasureSpec(widthReduced, margins, cell - margins),
                      specFor(c, false));
    } else {
      int margins = c.topMargin + c.bottomMargin;
      c.view->measure(specFor(c, true),
                      getChildMeasureSpec(heightReduced, margins, cell - margins));
    }
  }
  auto [min2, max2] = limitsOf(firstHorizontal ? heightReduced : widthReduced);
  second.solve(min2, max2);

  int width = std::max(columns.locations[grid.columns] + paddingLeft + paddingRight,
                       getSuggestedMinimumWidth());
  int height =
      std::max(rows.locations[grid.rows] + paddingTop + paddingBottom, getSuggestedMinimumHeight());
  setMeasuredDimension(resolveSizeAndState(width, widthSpec, 0),
                       resolveSizeAndState(height, heightSpec, 0));
}

void GridLayout::onLayout(bool, int l, int t, int r, int b) {
  Grid grid = place(*this);
  Axis columns(grid.kids, true, grid.columns);
  Axis rows(grid.kids, false, grid.rows);
  int w = (r - l) - paddingLeft - paddingRight;
  int h = (b - t) - paddingTop - paddingBottom;
  columns.solve(w, w);
  columns.computeGroups();
  rows.solve(h, h);
  rows.computeGroups();
  for (const auto& c : grid.kids) {
    if (c.gone) continue;
    int cellLeft = columns.locations[c.columnStart];
    int cellWidth = columns.locations[c.columnEnd] - cellLeft;
    int cellTop = rows.locations[c.rowStart];
    int cellHeight = rows.locations[c.rowEnd] - cellTop;
    int hAlign = alignmentOf(c, true), vAlign = alignmentOf(c, false);
    const Bounds& colGroup = columns.groups.at(columns.keyOf(c));
    const Bounds& rowGroup = rows.groups.at(rows.keyOf(c));
    auto gravityOffset = [](int slack, int alignment) {
      return alignment == END ? slack : alignment == CENTER ? (slack >> 1) : 0;
    };
    int gx = gravityOffset(cellWidth - colGroup.minSize(), hAlign);
    int gy = gravityOffset(cellHeight - rowGroup.minSize(), vAlign);
    auto alignOffset = [&](const Bounds& group, int alignment, bool horizontal) {
      int a = wrapSub(group.before, alignmentValue(c, alignment, horizontal));
      return group.baseline && a <= 0 ? 0 : a;
    };
    int ax = alignOffset(colGroup, hAlign, true);
    int ay = alignOffset(rowGroup, vAlign, false);
    int width =
        hAlign == FILL ? cellWidth - c.leftMargin - c.rightMargin : c.view->getMeasuredWidth();
    int height =
        vAlign == FILL ? cellHeight - c.topMargin - c.bottomMargin : c.view->getMeasuredHeight();
    if (width != c.view->getMeasuredWidth() || height != c.view->getMeasuredHeight())
      c.view->measure(MeasureSpec::makeMeasureSpec(std::max(0, width), MeasureSpec::EXACTLY),
                      MeasureSpec::makeMeasureSpec(std::max(0, height), MeasureSpec::EXACTLY));
    int x = paddingLeft + cellLeft + gx + ax + c.leftMargin;
    int y = paddingTop + cellTop + gy + ay + c.topMargin;
    c.view->layout(x, y, x + width, y + height);
  }
}

}  // namespace droid
