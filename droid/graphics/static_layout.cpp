// StaticLayout: paragraphs broken into lines at a width, truncation and
// ellipsizing at the line limit, line metrics, the horizontal queries and
// drawing.

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/text.h"
#include "droid/lang/exceptions.h"

namespace droid {

using text_detail::Run;
using Line = StaticLayout::Impl::Line;

namespace {

// Measured and drawn from this one constant, so the width reserved for it matches what draw puts
// there.
const char* kEllipsis = "\xE2\x80\xA6";

// The newline is left out because paragraphs are split on it separately. U+00A0 is not listed
// either, so it is neither trimmed at a line's end nor taken as a gap to break after.
bool isSpace(char16_t c) {
  return c == 0x09 || c == 0x20 || c == 0x2002 || c == 0x2003 || c == 0x2009 || c == 0x3000;
}

// The space at `k` ends a separating middle dot with a space before it.
bool joinsNext(const std::u16string& u, int k) {
  // In "a · b" the space at k = 3 follows a dot at 2 and a space at 1, so the break stays at 2,
  // before the dot. The k >= 2 test guards both lookups.
  return k >= 2 && u[static_cast<size_t>(k - 1)] == 0x00B7 &&
         isSpace(u[static_cast<size_t>(k - 2)]);
}

// Tests single UTF-16 units; characters written as surrogate pairs fall outside these ranges.
bool isIdeographic(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

using LineEnd = StaticLayout::Impl::Break;

// Past this many UTF-16 units a layout built again lets its storage go first,
// so that one huge text does not stay held by a layout showing short ones.
constexpr size_t kKeptUnits = 4096;
constexpr size_t kKeptLines = 256;

// Turns measured text into lines, stacking them downwards from y = 0. It needs utf16, runs and
// advances already filled, and one object serves one run(), since y and ellipsized are not reset.
class LineBuilder {
 public:
  LineBuilder(StaticLayout::Impl& impl, const StaticLayout::Builder& b) : d(impl), b(b) {}

  void run() {
    const std::u16string& u = d.utf16;
    spacing = b.spacingMult != 1.0f || b.spacingAdd != 0.0f || std::isnan(b.spacingMult) ||
              std::isnan(b.spacingAdd);
    // When set, text beyond maxLines is folded into the last allowed line for the ellipsis to
    // shorten. END does so at any limit, START and MIDDLE only for a single line.
    truncate =
        b.ellipsize == TextUtils::END ||
        (b.maxLines == 1 && b.ellipsize != TextUtils::NONE && b.ellipsize != TextUtils::MARQUEE);
    endsWithLF = b.start < b.end && u[static_cast<size_t>(b.end - 1)] == u'\n';
    int p = b.start;
    while (true) {
      int w = p;
      while (w < b.end && u[static_cast<size_t>(w)] != u'\n') w++;
      std::vector<LineEnd>& ends = breakParagraph(p, w);
      // The newline belongs to the last line of its paragraph, so the next line starts right after
      // it.
      if (w < b.end) ends.back().end = w + 1;
      long r = static_cast<long>(b.maxLines) - static_cast<long>(d.lines.size());
      // With maxLines 2 and breaks at 10, 20, 30 and 35, r is 2: the second line becomes 10..35,
      // with the width of all that text, and the others are dropped.
      if (truncate && r > 0 && r < static_cast<long>(ends.size())) {
        int lineStart = r == 1 ? p : ends[static_cast<size_t>(r - 2)].end;
        int last = ends.back().end;
        int trimmed = last;
        if (trimmed > lineStart && u[static_cast<size_t>(trimmed - 1)] == u'\n') trimmed--;
        while (trimmed > lineStart && isSpace(u[static_cast<size_t>(trimmed - 1)])) trimmed--;
        ends.resize(static_cast<size_t>(r));
        ends.back() = {last, d.advance(lineStart, trimmed)};
      }
      int a = p;
      for (const auto& e : ends) {
        addLine(a, e.end, e.width, b.end > e.end);
        a = e.end;
        // Layout stops at the limit only after an ellipsis. Otherwise lines past maxLines are
        // still stored, and getHeight(true) does the capping.
        if (ellipsized && static_cast<long>(d.lines.size()) >= b.maxLines) {
          d.height = y;
          return;
        }
      }
      if (w >= b.end) break;
      if (w + 1 == b.end) {
        addLine(b.end, b.end, 0, false);
        break;
      }
      p = w + 1;
    }
    d.height = y;
  }

 private:
  float adv(int i) const { return d.advances[static_cast<size_t>(i)]; }

  // The ends of a paragraph's lines, in the layout's kept list.
  std::vector<LineEnd>& breakParagraph(int p, int w) const {
    const std::u16string& u = d.utf16;
    // The list is reused, so the returned reference holds its content only until the next call;
    // run() consumes it before moving on.
    std::vector<LineEnd>& out = d.breaks;
    out.clear();
    // An empty paragraph still yields one line, so empty text has a line with a height.
    if (p == w) {
      out.push_back({w, 0});
      return out;
    }
    float limit = static_cast<float>(b.width);
    int k0 = p;
    while (k0 < w) {
      float s = 0;
      int brk = -1, lineEnd = w;
      for (int k = k0;; k++) {
        s += adv(k);
        char16_t c = u[static_cast<size_t>(k)];
        // Spaces are tested before the limit and may hang past it. With units 10 wide and a limit
        // of 50, "hello world" breaks at 6, after the space, and the trimmed width is 50.
        if (isSpace(c)) {
          // " · " joins what follows it: a line breaks before the dot.
          if (!joinsNext(u, k)) brk = k + 1;
        } else if (s > limit && k > k0) {
          if (brk > k0) {
            lineEnd = brk;
          } else {
            // No break opportunity was seen, so the word itself is cut. The cut moves back past
            // units of zero advance to keep them with the one they follow, but stops at k0 + 1 so
            // the line consumes something.
            int e = k;
            if (c >= 0xDC00 && c <= 0xDFFF && e - 1 > k0) e--;
            while (e > k0 + 1 && adv(e) == 0) e--;
            lineEnd = e;
          }
          break;
        } else {
          bool nextExists = k + 1 < w;
          // A hyphen before a space is passed over, because the space offers the break itself.
          if (c == u'-' && nextExists && !isSpace(u[static_cast<size_t>(k + 1)])) {
            brk = k + 1;
          } else if (isIdeographic(c) ||
                     (nextExists && isIdeographic(u[static_cast<size_t>(k + 1)]))) {
            brk = k + 1;
          }
        }
        if (k + 1 == w) {
          lineEnd = w;
          break;
        }
      }
      // The stored end keeps trailing spaces, so the next line starts after them, while the width
      // leaves them out.
      int trimmed = lineEnd;
      while (trimmed > k0 && isSpace(u[static_cast<size_t>(trimmed - 1)])) trimmed--;
      out.push_back({lineEnd, d.advance(k0, trimmed)});
      k0 = lineEnd;
    }
    return out;
  }

  // Places the ellipsis of a line [a, contentEnd); the ellipsis is measured
  // in the style of the run where it begins, so the shown line never passes
  // the ellipsized width.
  void placeEllipsis(Line& line, int a, int contentEnd) const {
    float ew = static_cast<float>(d.ellipsizedWidth);
    int dlen = contentEnd - a;
    line.ellipsisStart = line.ellipsisCount = 0;
    // START drops units from the front until the rest fits. Ten units of 10, an ellipsis of 10 and
    // a width of 50 keep the last four, so count is 6; units of zero advance at the cut are
    // dropped too.
    if (b.ellipsize == TextUtils::START) {
      if (b.maxLines != 1) return;
      float u = d.ellipsisWidthAt(a);
      float sum = 0;
      for (int k = contentEnd - 1; k >= a; k--) {
        sum += adv(k);
        if (sum + u > ew) {
          int count = k - a + 1;
          while (a + count < contentEnd && adv(a + count) == 0) count++;
          line.ellipsisCount = count;
          return;
        }
      }
      return;
    }
    if (b.ellipsize == TextUtils::END || b.ellipsize == TextUtils::MARQUEE) {
      if (dlen == 0) return;
      // Keeps units while the ellipsis still fits behind them, measured in the style found there.
      // With units and ellipsis of 10 and a width of 50, four are kept.
      int c = 0;
      float sum = 0;
      while (c < dlen && sum + adv(a + c) + d.ellipsisWidthAt(a + c + 1) <= ew) sum += adv(a + c++);
      int start = c, count = dlen - c;
      // The line fits whole but text follows it, so its last unit gives way to make the cut
      // visible.
      if (c == dlen && b.end > contentEnd) {
        start = dlen - 1;
        count = 1;
      }
      // The ellipsis now starts where another run's style may apply and be wider, so head units
      // are given up until both fit or the head is empty.
      while (start > 0 && d.advance(a, a + start) + d.ellipsisWidthAt(a + start) > ew) {
        start--;
        count++;
      }
      line.ellipsisStart = start;
      line.ellipsisCount = count;
      return;
    }
    if (b.maxLines != 1) return;  // MIDDLE
    float u = d.ellipsisWidthAt(a);
    // MIDDLE gives the tail up to half the room and the head what is left. Ten units of 10, an
    // ellipsis of 10 and a width of 50 leave 40: two units at the end, two at the start, six
    // hidden. The ellipsis width is first guessed from the line's start; if it proves wider where
    // it lands, the split is redone with that width.
    for (size_t round = 0; round <= d.runs.size(); round++) {
      float room = ew - u;
      float t = 0;
      int k = contentEnd - 1;
      bool exceeded = false;
      for (; k >= a; k--) {
        if (t + adv(k) > room * 0.5f) {
          exceeded = true;
          break;
        }
        t += adv(k);
      }
      if (!exceeded) {
        line.ellipsisStart = line.ellipsisCount = 0;
        return;
      }
      int tail = k + 1;
      while (tail < contentEnd && adv(tail) == 0) tail++;
      int h = 0;
      float sum = 0;
      while (a + h < tail && sum + adv(a + h) <= room - t) sum += adv(a + h++);
      // Head and tail meet, so nothing is hidden and the count is zero.
      if (a + h >= tail) {
        line.ellipsisStart = tail - a;
        line.ellipsisCount = 0;
      } else {
        line.ellipsisStart = h;
        line.ellipsisCount = tail - a - h;
      }
      float used = d.ellipsisWidthAt(a + line.ellipsisStart);
      if (used <= u) return;
      u = used;
    }
  }

  void addLine(int a, int P, float x, bool more) {
    const std::u16string& u = d.utf16;
    int n = static_cast<int>(d.lines.size());
    Line line;
    line.start = a;
    line.end = P;
    // Three ends are kept apart: P includes the newline, contentEnd excludes it, and visibleEnd
    // also excludes trailing spaces. width goes to visibleEnd and fullWidth to contentEnd.
    int contentEnd = P;
    if (a < P && u[static_cast<size_t>(P - 1)] == u'\n') contentEnd--;
    int visibleEnd = contentEnd;
    while (visibleEnd > a && isSpace(u[static_cast<size_t>(visibleEnd - 1)])) visibleEnd--;
    line.visibleEnd = visibleEnd;
    line.width = d.advance(a, visibleEnd);
    line.fullWidth = d.advance(a, contentEnd);

    int e = b.ellipsize;
    float ew = static_cast<float>(d.ellipsizedWidth);
    bool ell = false;
    if (e != TextUtils::NONE) {
      // On the last allowed line with text still to come, the width is not asked: the first line
      // takes each mode except MARQUEE, later lines only END. In the other two cases x must exceed
      // the ellipsized width.
      if (more && n + 1 == b.maxLines) {
        ell = (n == 0 && e != TextUtils::MARQUEE) || (n > 0 && e == TextUtils::END);
      } else if (more) {
        ell = b.maxLines == 1 && e != TextUtils::MARQUEE && x > ew;
      } else {
        ell = e != TextUtils::MARQUEE && x > ew && (n == 0 || e == TextUtils::END);
      }
    }
    if (ell) {
      placeEllipsis(line, a, contentEnd);
      ellipsized = true;
    }
    // The last line gets no extra spacing and may use the bottom metric. If the text ends in a
    // newline, that is the empty line after it, not the line holding the newline.
    bool last = ellipsized || (P == b.end && !endsWithLF) || (a == b.end && endsWithLF);

    Paint::FontMetricsInt m;
    bool any = false;
    // Takes the outermost value of each metric, so the line has room for its tallest run; top and
    // ascent are negative above the baseline, hence min.
    auto merge = [&](const Run& r) {
      Paint::FontMetricsInt f;
      r.paint.getFontMetricsInt(&f);
      if (!any) {
        m = f;
        any = true;
        return;
      }
      m.top = std::min(m.top, f.top);
      m.ascent = std::min(m.ascent, f.ascent);
      m.descent = std::max(m.descent, f.descent);
      m.bottom = std::max(m.bottom, f.bottom);
    };
    for (const auto& r : d.runs) {
      bool touches = (r.end > a || r.start == r.end) && !(r.start >= contentEnd && a < contentEnd);
      if (touches) merge(r);
    }
    // No run touched the line, as for the empty line after a final newline when the runs end at a;
    // runAt then lends the last run's metrics.
    if (!any) {
      if (const Run* r = d.runAt(a)) merge(*r);
    }
    int u0 = (n == 0 && b.includePad) ? m.top : m.ascent;
    int bottomMetric = b.includePad ? m.bottom : m.descent;
    int h, v, extra = 0;
    if (last) {
      v = bottomMetric;
      h = v - u0;
    } else {
      int c = m.descent - u0;
      if (spacing) {
        float nExtra = (b.spacingMult - 1.0f) * static_cast<float>(c) + b.spacingAdd;
        // Rounds halves away from zero: a height of 25 at 1.5 gives 12.5 and so 13, and -12.5
        // gives -13.
        extra = nExtra >= 0 ? static_cast<int>(std::trunc(static_cast<double>(nExtra) + 0.5))
                            : -static_cast<int>(std::trunc(0.5 - static_cast<double>(nExtra)));
      }
      h = c + extra;
      // The extra goes into the descent as well as the height, so the baseline, computed as bottom
      // minus descent, stays at y - u0 whatever the spacing.
      v = m.descent + extra;
    }
    // Records the height as if this were the last line, without spacing, for getHeight(true).
    if (!ellipsized && n + 1 == b.maxLines) d.maxLinesHeight = y + (bottomMetric - u0);
    line.top = y;
    line.descent = v;
    line.ascent = u0;
    line.extra = extra;
    d.lines.push_back(line);
    y += h;
  }

  StaticLayout::Impl& d;
  const StaticLayout::Builder& b;
  bool spacing = false, truncate = false, endsWithLF = false, ellipsized = false;
  int y = 0;
};

// Shown width of a line: its trimmed width, or for an ellipsized line the
// kept head, the ellipsis and any kept tail.
float shownWidth(const StaticLayout::Impl& d, const Line& l) {
  if (l.ellipsisCount < 1) return l.width;
  int es = l.start + l.ellipsisStart;
  // The hidden range may reach into trailing spaces, beyond visibleEnd; the limit keeps a tail
  // from being counted there.
  int tail = std::min(es + l.ellipsisCount, l.visibleEnd);
  return d.advance(l.start, es) + d.ellipsisWidthAt(es) +
         (tail < l.visibleEnd ? d.advance(tail, l.visibleEnd) : 0.0f);
}

// Shared by draw, getOffsetForHorizontal and getPrimaryHorizontal, so hit tests and cursor
// positions follow the drawn text. Whole numbers are used here, unlike in getLineLeft.
float leftOffset(const StaticLayout::Impl& d, const Line& l) {
  if (d.alignment == Layout::ALIGN_NORMAL) return 0;
  int w = static_cast<int>(std::trunc(shownWidth(d, l)));
  if (d.alignment == Layout::ALIGN_OPPOSITE) return static_cast<float>(d.width - w);
  // The width is made even before halving: a layout of 100 and a line of 41.7 give 41, then 40,
  // and an offset of 30.
  return static_cast<float>((d.width - (w & ~1)) >> 1);
}

}  // namespace

// Returns null only when there are no runs. A position no run holds gets the first run if it lies
// before the last run's end, otherwise the last run.
const Run* StaticLayout::Impl::runAt(int p) const {
  if (runs.empty()) return nullptr;
  for (const auto& r : runs) {
    if (r.start <= p && p < r.end) return &r;
  }
  return p < runs.back().end ? &runs.front() : &runs.back();
}

float StaticLayout::Impl::ellipsisWidthAt(int p) const {
  const Run* r = runAt(p);
  if (r) return r->paint.measureText(kEllipsis);
  return paint ? paint->measureText(kEllipsis) : 0.0f;
}

// a and b index the whole text, not the line; parts outside the measured range add nothing, and an
// empty or reversed range gives 0.
float StaticLayout::Impl::advance(int a, int b) const {
  float s = 0;
  for (int i = std::max(a, 0); i < b && i < static_cast<int>(advances.size()); i++) {
    s += advances[static_cast<size_t>(i)];
  }
  return s;
}

StaticLayout::Builder StaticLayout::Builder::obtain(const CharSequence& text, int start, int end,
                                                    const TextPaint& paint, int width) {
  Builder b;
  b.text = text;
  b.start = start;
  b.end = end;
  // Only the address is kept, and the built layout goes on reading through it, so the paint must
  // outlive both builder and layout.
  b.paint = &paint;
  b.width = width;
  return b;
}

namespace {

// Lets a container's storage go when it holds more than the kept limit.
template <typename C>
void releaseIfHuge(C& c, size_t limit) {
  // clear() would keep the capacity; swapping with an empty temporary gives the storage back.
  if (c.capacity() > limit) C().swap(c);
}

}  // namespace

void StaticLayout::Builder::buildInto(StaticLayout& layout) const {
  // A record shared with another layout is replaced rather than rewritten, so that layout keeps
  // its lines; a sole owner reuses its buffers.
  if (!layout.impl_ || layout.impl_.use_count() != 1) layout.impl_ = std::make_shared<Impl>();
  // The layout's own record: nothing else refers to it.
  Impl& impl = const_cast<Impl&>(*layout.impl_);
  // UTF-8 needs at most three bytes per UTF-16 unit, so this matches the limit for utf16.
  releaseIfHuge(impl.text.text, 3 * kKeptUnits);
  releaseIfHuge(impl.text.spans, kKeptLines);
  releaseIfHuge(impl.utf16, kKeptUnits);
  releaseIfHuge(impl.runs, kKeptLines);
  releaseIfHuge(impl.advances, kKeptUnits);
  releaseIfHuge(impl.lines, kKeptLines);
  releaseIfHuge(impl.breaks, kKeptLines);
  try {
    impl.text = text;
    gfx::toU16(text.text, impl.utf16);
    if (start < 0 || end > static_cast<int>(impl.utf16.size()) || start > end) {
      throw IndexOutOfBoundsException("StaticLayout: start/end");
    }
    if (!paint) throw NullPointerException("StaticLayout: paint");
    impl.paint = paint;
    impl.width = width;
    // A negative ellipsizedWidth means it was not set, and the layout width applies.
    impl.ellipsizedWidth = ellipsizedWidth >= 0 ? ellipsizedWidth : width;
    impl.maxLines = maxLines;
    impl.alignment = alignment;
    impl.ellipsize = ellipsize;
    impl.lines.clear();
    impl.height = 0;
    impl.maxLinesHeight = -1;
    // Has to come before LineBuilder, which reads the runs and advances filled here, and after the
    // range check, since both index by start and end.
    text_detail::measure(impl.utf16, impl.text.spans, start, end, *paint, impl.runs, impl.advances);
    LineBuilder(impl, *this).run();
  } catch (...) {
    // A layout that failed to build is left empty, never half of two texts.
    layout.impl_ = std::make_shared<Impl>();
    throw;
  }
}

std::shared_ptr<StaticLayout> StaticLayout::Builder::build() const {
  auto layout = std::make_shared<StaticLayout>(nullptr);
  buildInto(*layout);
  return layout;
}

StaticLayout::~StaticLayout() = default;

int StaticLayout::getWidth() const { return impl_->width; }
int StaticLayout::getHeight() const { return impl_->height; }
int StaticLayout::getHeight(bool capped) const {
  // -1 means no capped height was recorded, as when an ellipsis ended the layout at the limit.
  if (capped && impl_->maxLines < getLineCount() && impl_->maxLinesHeight != -1) {
    return impl_->maxLinesHeight;
  }
  return impl_->height;
}
int StaticLayout::getLineCount() const { return static_cast<int>(impl_->lines.size()); }

int StaticLayout::getLineTop(int line) const {
  // Accepting the index one past the end lets getLineBottom and getLineBaseline ask for line + 1
  // on the last line. A negative line makes at() throw.
  if (line >= getLineCount()) return impl_->height;
  return impl_->lines.at(static_cast<size_t>(line)).top;
}
int StaticLayout::getLineBottom(int line) const { return getLineTop(line + 1); }
int StaticLayout::getLineBaseline(int line) const {
  return getLineTop(line + 1) - getLineDescent(line);
}
int StaticLayout::getLineAscent(int line) const { return getLineTop(line) - getLineBaseline(line); }
int StaticLayout::getLineDescent(int line) const {
  return impl_->lines.at(static_cast<size_t>(line)).descent;
}
int StaticLayout::getLineStart(int line) const {
  if (line >= getLineCount()) return impl_->lines.empty() ? 0 : impl_->lines.back().end;
  return impl_->lines.at(static_cast<size_t>(line)).start;
}
int StaticLayout::getLineEnd(int line) const {
  return impl_->lines.at(static_cast<size_t>(line)).end;
}
int StaticLayout::getEllipsisCount(int line) const {
  return impl_->lines.at(static_cast<size_t>(line)).ellipsisCount;
}
int StaticLayout::getEllipsisStart(int line) const {
  return impl_->lines.at(static_cast<size_t>(line)).ellipsisStart;
}

float StaticLayout::getLineLeft(int line) const {
  const Line& l = impl_->lines.at(static_cast<size_t>(line));
  float w = shownWidth(*impl_, l);
  float width = static_cast<float>(impl_->width);
  switch (impl_->alignment) {
    case ALIGN_OPPOSITE:
      return width - w;
    case ALIGN_CENTER:
      // Rounds down while getLineRight rounds up, so the two enclose the text: width 100 and a
      // line of 41.7 give 29 and 71.
      return std::floor((width - w) * 0.5f);
    default:
      return 0;
  }
}

float StaticLayout::getLineRight(int line) const {
  const Line& l = impl_->lines.at(static_cast<size_t>(line));
  float w = shownWidth(*impl_, l);
  float width = static_cast<float>(impl_->width);
  switch (impl_->alignment) {
    case ALIGN_OPPOSITE:
      return width;
    case ALIGN_CENTER:
      return std::ceil(width - (width - w) * 0.5f);
    default:
      return w;
  }
}

float StaticLayout::getLineWidth(int line) const {
  const Line& l = impl_->lines.at(static_cast<size_t>(line));
  // Without an ellipsis this counts trailing spaces, which getLineLeft and getLineRight leave out.
  return l.ellipsisCount < 1 ? l.fullWidth : shownWidth(*impl_, l);
}

int StaticLayout::getLineForVertical(int y) const {
  int count = getLineCount();
  if (count < 1) return 0;
  int lo = -1, hi = count;
  while (hi - lo > 1) {
    int mid = (hi + lo) / 2;
    if (y < getLineTop(mid)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return lo < 0 ? 0 : lo;
}

int StaticLayout::getOffsetForHorizontal(int line, float x) const {
  const Line& l = impl_->lines.at(static_cast<size_t>(line));
  const std::u16string& u = impl_->utf16;
  int s = l.start, e = l.end;
  // The newline is no target, so a point far to the right lands before it.
  if (s < e && u[static_cast<size_t>(e - 1)] == u'\n') e--;
  if (s >= e) return s;
  float pos = leftOffset(*impl_, l);
  int best = s;
  float bestDist = std::fabs(x - pos);
  for (int i = s + 1; i <= e; i++) {
    pos += impl_->advances[static_cast<size_t>(i - 1)];
    float dist = std::fabs(x - pos);
    if (i < e) {
      char16_t c = u[static_cast<size_t>(i)];
      // The second half of a surrogate pair is skipped, so the result does not fall inside a
      // character.
      if (impl_->advances[static_cast<size_t>(i)] == 0 && c >= 0xDC00 && c <= 0xDFFF) continue;
      // Strictly less, so a tie keeps the earlier offset: with units 10 wide, x = 5 gives the
      // first.
      if (dist < bestDist) {
        best = i;
        bestDist = dist;
      }
    } else if (dist < bestDist) {
      return e;
    }
  }
  return best;
}

float StaticLayout::getPrimaryHorizontal(int offset) const {
  const auto& lines = impl_->lines;
  if (lines.empty()) return 0;
  size_t i = 0;
  while (i + 1 < lines.size() && offset >= lines[i + 1].start) i++;
  const Line& l = lines[i];
  float x = leftOffset(*impl_, l);
  // An offset on a wrap belongs to the later line, and one past the last line is held at its end.
  // Advances are summed as if no text were hidden by an ellipsis.
  if (offset >= l.start) x += impl_->advance(l.start, std::min(l.end, offset));
  return x;
}

void StaticLayout::draw(Canvas& canvas) const {
  const Impl& d = *impl_;
  if (!d.paint) return;
  for (size_t i = 0; i < d.lines.size(); i++) {
    const Line& l = d.lines[i];
    int top = l.top;
    int bottom = i + 1 < d.lines.size() ? d.lines[i + 1].top : d.height;
    float baseline = static_cast<float>(bottom - l.descent);
    float x = leftOffset(d, l);
    // Draws the runs clipped to [from, to) and moves the shared x along, so head, ellipsis and
    // tail must be drawn in that order.
    auto segments = [&](int from, int to) {
      for (const auto& r : d.runs) {
        int a = std::max(r.start, from), b = std::min(r.end, to);
        if (a >= b) continue;
        float w = d.advance(a, b);
        TextPaint p = text_detail::runPaint(*d.paint, r);
        p.textAlign = Paint::LEFT;  // the layout places every segment itself
        // Zero means no background. The rectangle spans the full line height and goes first, so
        // the text lies on top.
        if (p.bgColor != 0) {
          Paint q;
          q.color = p.bgColor;
          canvas.drawRect(x, static_cast<float>(top), x + w, static_cast<float>(bottom), q);
        }
        canvas.drawText(std::u16string_view(d.utf16).substr(a, b - a), x, baseline, p);
        x += w;
      }
    };
    if (l.ellipsisCount < 1) {
      segments(l.start, l.visibleEnd);
      continue;
    }
    int es = l.start + l.ellipsisStart;
    segments(l.start, es);
    // Uses the run that ellipsisWidthAt(es) measures, so the tail begins where the ellipsis ends.
    if (const Run* r = d.runAt(es)) {
      TextPaint p = text_detail::runPaint(*d.paint, *r);
      p.textAlign = Paint::LEFT;
      canvas.drawText(kEllipsis, x, baseline, p);
      x += d.ellipsisWidthAt(es);
    }
    int tail = es + l.ellipsisCount;
    if (tail < l.visibleEnd) segments(tail, l.visibleEnd);
  }
}

}  // namespace droid
