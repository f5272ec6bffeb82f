// Styled runs and their advances, the desired width of styled text and
// single-line ellipsizing.

#include <algorithm>

#include "droid/graphics/geometry.h"
#include "droid/graphics/text.h"
#include "droid/graphics/text_shape.h"
#include "droid/graphics/typeface.h"

namespace droid {

namespace text_detail {

void applySpan(TextPaint& p, const Span& span) {
  // The case numbers are positions in the Span variant, so reordering its alternatives means
  // renumbering them. Order of application matters too: from size 16, proportion 2 then absolute
  // 10 gives 10, the reverse gives 20.
  switch (span.index()) {
    case 0:
      p.color = std::get<ForegroundColorSpan>(span).colour;
      break;
    case 1:
      p.bgColor = std::get<BackgroundColorSpan>(span).colour;
      break;
    case 2: {
      int s = std::get<StyleSpan>(span).style;
      int r;
      std::shared_ptr<Typeface> t;
      if (p.typeface) {
        // Styles add up, so a bold span over an italic typeface asks for bold italic.
        r = s | p.typeface->style;
        t = Typeface::create(p.typeface, r);
      } else {
        r = s;
        t = Typeface::defaultFromStyle(s);
      }
      p.typeface = t;
      // What the typeface found lacks is imitated: bold by the flag, italic by a skew.
      if ((r & Typeface::BOLD) && !(t->style & Typeface::BOLD))
        p.flags |= Paint::FAKE_BOLD_TEXT_FLAG;
      if ((r & Typeface::ITALIC) && !(t->style & Typeface::ITALIC)) p.textSkewX = -0.25f;
      break;
    }
    case 3:
      p.textSize *= std::get<RelativeSizeSpan>(span).proportion;
      break;
    case 4: {
      const auto& a = std::get<AbsoluteSizeSpan>(span);
      p.textSize = static_cast<float>(a.size);
      if (a.dip) p.textSize *= p.density;
      break;
    }
    case 5:
      p.flags |= Paint::UNDERLINE_TEXT_FLAG;
      break;
    case 6:
      p.flags |= Paint::STRIKE_THRU_TEXT_FLAG;
      break;
    case 7: {
      const auto& t = std::get<TypefaceSpan>(span).typeface;
      if (t) p.typeface = t;
      break;
    }
  }
}

TextPaint runPaint(const TextPaint& base, const Run& run) {
  TextPaint p(base);
  for (const auto& s : run.spans) applySpan(p, s);
  return p;
}

void measure(const std::u16string& text, const std::vector<CharSequence::SpanRange>& spans,
             int start, int end, const TextPaint& paint, std::vector<Run>& runs,
             std::vector<float>& advances) {
  // Covers the whole text, so newlines and units outside [start, end) keep a zero advance.
  advances.assign(text.size(), 0.0f);
  // The cuts of [start, end): its ends and every span boundary inside it, on
  // the stack unless the text has many spans.
  constexpr size_t kLocalCuts = 34;
  int local[kLocalCuts];
  std::vector<int> spilled;
  // Two ends plus at most two boundaries per span, so up to 16 spans stay on the stack.
  size_t most = 2 + 2 * spans.size();
  int* cuts = local;
  if (most > kLocalCuts) {
    spilled.resize(most);
    cuts = spilled.data();
  }
  size_t count = 0;
  cuts[count++] = start;
  cuts[count++] = end;
  for (const auto& s : spans) {
    if (s.start > start && s.start < end) cuts[count++] = s.start;
    if (s.end > start && s.end < end) cuts[count++] = s.end;
  }
  // Sorted and without duplicates, neighbouring cuts bound non-empty runs: a span 3 to 7 in [0,
  // 10) gives 0, 3, 7, 10 and three runs.
  std::sort(cuts, cuts + count);
  count = static_cast<size_t>(std::unique(cuts, cuts + count) - cuts);
  // Runs already in the list are written over, so that their span lists keep
  // their storage.
  size_t used = 0;
  // The reference holds only until the next call, as growing the list can move its runs.
  auto next = [&]() -> Run& {
    if (used == runs.size()) runs.emplace_back();
    Run& run = runs[used++];
    run.paint = paint;
    run.spans.clear();
    return run;
  };
  std::u16string_view all(text);
  for (size_t c = 0; c + 1 < count; c++) {
    int p = cuts[c], q = cuts[c + 1];
    Run& run = next();
    run.start = p;
    run.end = q;
    for (const auto& s : spans) {
      if (!s.span || s.start >= s.end) continue;
      // Every span boundary in the range is a cut, so a span covers a run entirely or not at all.
      // Matching spans apply in list order, and a later one can override an earlier one.
      if (s.start <= p && s.end >= q) {
        applySpan(run.paint, *s.span);
        run.spans.push_back(*s.span);
      }
    }
    for (int a = p; a < q;) {
      if (text[static_cast<size_t>(a)] == u'\n') {
        a++;
        continue;
      }
      int b = a;
      while (b < q && text[static_cast<size_t>(b)] != u'\n') b++;
      // Each stretch between newlines is shaped by itself and written at its own offset, so
      // advances stays indexed by position in the whole text.
      gfx::shapeAdvances(all.substr(static_cast<size_t>(a), b - a), run.paint, advances.data() + a);
      a = b;
    }
  }
  // An empty range has a single cut and no runs. It still gets one empty run with the base paint,
  // so the list is never empty.
  if (used == 0) {
    Run& run = next();
    run.start = run.end = start;
  }
  runs.resize(used);
}

}  // namespace text_detail

using text_detail::measure;
using text_detail::Run;

Layout::~Layout() = default;

float Layout::getLineMax(int line) const { return getLineWidth(line); }

float Layout::getDesiredWidth(const CharSequence& text, const TextPaint& paint) {
  std::u16string u = gfx::toU16(text.text);
  if (u.empty()) return 0;
  std::vector<Run> runs;
  std::vector<float> adv;
  measure(u, text.spans, 0, static_cast<int>(u.size()), paint, runs, adv);
  float best = 0, sum = 0;
  for (size_t i = 0; i < u.size(); i++) {
    if (u[i] == u'\n') {
      best = std::max(best, sum);
      sum = 0;
    } else {
      sum += adv[i];
    }
  }
  // The last paragraph has no newline after it to close it, so its sum is compared here.
  return std::max(best, sum);
}

namespace {

// Leading units of [0, c) that fit in x, without trailing spaces.
int fitFromStart(const std::u16string& u, const std::vector<float>& adv, int c, float x) {
  int k = 0;
  float sum = 0;
  // With five units of advance 5, "ab cd" and x = 17, three units fit; dropping the trailing space
  // then leaves 2.
  while (k < c && x - (sum + adv[static_cast<size_t>(k)]) >= 0)
    sum += adv[static_cast<size_t>(k++)];
  while (k > 0 && u[static_cast<size_t>(k - 1)] == u' ') k--;
  return k;
}

// Trailing units of [0, c) that fit in x, without leading spaces or
// zero-advance units.
int fitFromEnd(const std::u16string& u, const std::vector<float>& adv, int c, float x) {
  float rem = x;
  int boundary = -1;
  for (int k = c - 1; k >= 0; k--) {
    rem -= adv[static_cast<size_t>(k)];
    if (rem < 0) {
      boundary = k;
      break;
    }
  }
  int tail = boundary + 1;
  // Skipping zero-advance units keeps the tail from starting inside a cluster, such as on the
  // second half of a surrogate pair.
  while (tail < c &&
         (u[static_cast<size_t>(tail)] == u' ' || adv[static_cast<size_t>(tail)] == 0)) {
    tail++;
  }
  return c - tail;
}

}  // namespace

CharSequence TextUtils::ellipsize(const CharSequence& text, const TextPaint& paint, float avail,
                                  TruncateAt where) {
  std::u16string u = gfx::toU16(text.text);
  int n = static_cast<int>(u.size());
  std::vector<Run> runs;
  std::vector<float> adv;
  measure(u, text.spans, 0, n, paint, runs, adv);
  float total = 0;
  for (float a : adv) total += a;
  if (avail >= total) return text;
  // Measured with the base paint, without spans, and rounded up, so the room left may be slightly
  // under the exact value.
  float w = paint.measureText("\xE2\x80\xA6");
  float room = avail - w;
  if (room < 0) return CharSequence();
  int head = 0, tail = 0;
  if (where == START) {
    tail = fitFromEnd(u, adv, n, room);
  } else if (where == END || where == MARQUEE) {
    head = fitFromStart(u, adv, n, room);
  } else {
    // The tail gets at most half the room and the head whatever it leaves. With a room of 50 and
    // advances of 10, the tail takes 2 units (20) and the head 3 (30). Searching only before the
    // tail keeps the two from overlapping.
    tail = fitFromEnd(u, adv, n, room * 0.5f);
    float tw = 0;
    for (int k = n - tail; k < n; k++) tw += adv[static_cast<size_t>(k)];
    head = fitFromStart(u, adv, n - tail, room - tw);
  }
  // An ellipsis is never returned alone: if no unit fits beside it, the result is empty.
  if (head + tail == 0) return CharSequence();
  SpannableStringBuilder b(text.subSequence(0, head));
  b.append(CharSequence("\xE2\x80\xA6"));
  b.append(text.subSequence(n - tail, n));
  return b;
}

}  // namespace droid
