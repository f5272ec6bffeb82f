#pragma once
// Styled text (CharSequence with spans in UTF-16 offsets), its editing, text
// runs and measurement, and the multi-line StaticLayout.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "droid/graphics/paint.h"

namespace droid {

class Canvas;
class Typeface;

struct ForegroundColorSpan {
  int colour = 0;
};
struct BackgroundColorSpan {
  int colour = 0;
};
struct StyleSpan {
  int style = 0;
};
struct RelativeSizeSpan {
  float proportion = 1;
};
struct AbsoluteSizeSpan {
  int size = 0;
  bool dip = false;
};
struct UnderlineSpan {};
struct StrikethroughSpan {};
struct TypefaceSpan {
  std::shared_ptr<Typeface> typeface;
};

using Span = std::variant<ForegroundColorSpan, BackgroundColorSpan, StyleSpan, RelativeSizeSpan,
                          AbsoluteSizeSpan, UnderlineSpan, StrikethroughSpan, TypefaceSpan>;

// Text inserted at either boundary stays outside; replacing the span's text
// drops it.
constexpr int SPAN_EXCLUSIVE_EXCLUSIVE = 33;

class CharSequence {
 public:
  struct SpanRange {
    std::optional<Span> span;
    int start = 0;
    int end = 0;
    int flags = 0;
  };

  CharSequence() = default;
  CharSequence(std::string t) : text(std::move(t)) {}  // NOLINT(google-explicit-constructor)
  CharSequence(const char* t) : text(t) {}             // NOLINT(google-explicit-constructor)
  CharSequence(const CharSequence&) = default;
  CharSequence& operator=(const CharSequence&) = default;

  int length() const;
  const std::string& toString() const { return text; }
  CharSequence subSequence(int start, int end) const;

  std::string text;
  std::vector<SpanRange> spans;
};

class SpannableStringBuilder : public CharSequence {
 public:
  SpannableStringBuilder() = default;
  SpannableStringBuilder(const CharSequence& s)  // NOLINT(google-explicit-constructor)
      : CharSequence(s) {}

  void setSpan(const Span& span, int start, int end, int flags);
  SpannableStringBuilder& replace(int start, int end, const CharSequence& text);
  SpannableStringBuilder& append(const CharSequence& text);
  SpannableStringBuilder& append(const CharSequence& text, const Span& span, int flags);
  SpannableStringBuilder& insert(int where, const CharSequence& text);
  SpannableStringBuilder& remove(int start, int end);
};

class InputFilter {
 public:
  virtual ~InputFilter();
  virtual std::optional<CharSequence> filter(const CharSequence& source, int start, int end,
                                             const CharSequence& dest, int dstart, int dend) = 0;

  class LengthFilter;
  class AllCaps;
};

class InputFilter::LengthFilter : public InputFilter {
 public:
  explicit LengthFilter(int max) : max(max) {}
  std::optional<CharSequence> filter(const CharSequence& source, int start, int end,
                                     const CharSequence& dest, int dstart, int dend) override;
  int max;
};

class InputFilter::AllCaps : public InputFilter {
 public:
  std::optional<CharSequence> filter(const CharSequence& source, int start, int end,
                                     const CharSequence& dest, int dstart, int dend) override;
};

class TextUtils {
 public:
  enum TruncateAt { NONE = 0, START = 1, MIDDLE = 2, END = 3, MARQUEE = 4 };

  static bool isEmpty(const std::string& s) { return s.empty(); }
  static bool equals(const std::string& a, const std::string& b) { return a == b; }
  static std::string join(const std::string& delimiter, const std::vector<std::string>& items);
  static std::string htmlEncode(const std::string& s);
  static CharSequence ellipsize(const CharSequence& text, const TextPaint& paint, float avail,
                                TruncateAt where);
};

namespace text_detail {

// A styled run of measured text.
struct Run {
  int start = 0;
  int end = 0;
  TextPaint paint;
  std::vector<Span> spans;
};

// Cuts [start, end) of the text into runs at span boundaries, derives each
// run's paint and writes one advance per UTF-16 unit of the whole text.
void measure(const std::u16string& text, const std::vector<CharSequence::SpanRange>& spans,
             int start, int end, const TextPaint& paint, std::vector<Run>& runs,
             std::vector<float>& advances);
// A copy of base with the run's spans applied.
TextPaint runPaint(const TextPaint& base, const Run& run);
// Applies one span to a paint.
void applySpan(TextPaint& paint, const Span& span);

}  // namespace text_detail

class Layout {
 public:
  enum Alignment { ALIGN_NORMAL = 0, ALIGN_OPPOSITE = 1, ALIGN_CENTER = 2 };

  virtual ~Layout();
  virtual void draw(Canvas& canvas) const = 0;
  virtual int getWidth() const = 0;
  virtual int getHeight() const = 0;
  virtual int getHeight(bool capped) const = 0;
  virtual int getLineCount() const = 0;
  virtual float getLineLeft(int line) const = 0;
  virtual float getLineRight(int line) const = 0;
  virtual float getLineWidth(int line) const = 0;
  virtual float getLineMax(int line) const;
  virtual int getLineTop(int line) const = 0;
  virtual int getLineBottom(int line) const = 0;
  virtual int getLineBaseline(int line) const = 0;
  virtual int getLineAscent(int line) const = 0;
  virtual int getLineDescent(int line) const = 0;
  virtual int getLineStart(int line) const = 0;
  virtual int getLineEnd(int line) const = 0;
  virtual int getEllipsisCount(int line) const = 0;
  virtual int getLineForVertical(int y) const = 0;
  virtual int getOffsetForHorizontal(int line, float x) const = 0;
  virtual float getPrimaryHorizontal(int offset) const = 0;

  // The width of the widest paragraph of the styled text, unwrapped.
  static float getDesiredWidth(const CharSequence& text, const TextPaint& paint);
};

class StaticLayout : public Layout {
 public:
  struct Impl;

  class Builder {
   public:
    static Builder obtain(const CharSequence& text, int start, int end, const TextPaint& paint,
                          int width);
    Builder& setAlignment(int a) {
      alignment = a;
      return *this;
    }
    Builder& setIncludePad(bool v) {
      includePad = v;
      return *this;
    }
    Builder& setLineSpacing(float add, float mult) {
      spacingAdd = add;
      spacingMult = mult;
      return *this;
    }
    Builder& setMaxLines(int n) {
      maxLines = n;
      return *this;
    }
    Builder& setEllipsize(int where) {
      ellipsize = where;
      return *this;
    }
    Builder& setEllipsizedWidth(int w) {
      ellipsizedWidth = w;
      return *this;
    }
    std::shared_ptr<StaticLayout> build() const;
    // Lays the text out again into an existing layout, in the storage of its
    // text, runs, advances and lines (the storage of a text past a few
    // thousand units is let go first). Whoever holds the layout sees it
    // change: the caller makes sure no one else does.
    void buildInto(StaticLayout& layout) const;

    CharSequence text;
    int start = 0;
    int end = 0;
    const TextPaint* paint = nullptr;
    int width = 0;
    int alignment = ALIGN_NORMAL;
    bool includePad = true;
    float spacingAdd = 0.0f;
    float spacingMult = 1.0f;
    int ellipsize = TextUtils::NONE;
    int ellipsizedWidth = -1;
    int maxLines = 2147483647;
  };

  explicit StaticLayout(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  ~StaticLayout() override;

  void draw(Canvas& canvas) const override;
  int getWidth() const override;
  int getHeight() const override;
  int getHeight(bool capped) const override;
  int getLineCount() const override;
  float getLineLeft(int line) const override;
  float getLineRight(int line) const override;
  float getLineWidth(int line) const override;
  int getLineTop(int line) const override;
  int getLineBottom(int line) const override;
  int getLineBaseline(int line) const override;
  int getLineAscent(int line) const override;
  int getLineDescent(int line) const override;
  int getLineStart(int line) const override;
  int getLineEnd(int line) const override;
  int getEllipsisCount(int line) const override;
  int getLineForVertical(int y) const override;
  int getOffsetForHorizontal(int line, float x) const override;
  float getPrimaryHorizontal(int offset) const override;

  // Units kept before the ellipsis on a line (0 when not ellipsized).
  int getEllipsisStart(int line) const;
  const Impl& impl() const { return *impl_; }

 private:
  std::shared_ptr<const Impl> impl_;
};

struct StaticLayout::Impl {
  struct Line {
    int start = 0;
    int end = 0;
    int top = 0;
    int descent = 0;
    int ascent = 0;
    int extra = 0;
    int ellipsisStart = 0;
    int ellipsisCount = 0;
    float width = 0;
    float fullWidth = 0;
    int visibleEnd = 0;
  };

  CharSequence text;
  std::u16string utf16;
  const TextPaint* paint = nullptr;
  int width = 0;
  int ellipsizedWidth = 0;
  int maxLines = 0;
  int alignment = 0;
  int ellipsize = 0;
  std::vector<text_detail::Run> runs;
  std::vector<float> advances;
  std::vector<Line> lines;
  int height = 0;
  int maxLinesHeight = -1;
  // The line breaker's ends of one paragraph's lines, kept for the next
  // paragraph and the next build.
  struct Break {
    int end = 0;
    float width = 0;
  };
  std::vector<Break> breaks;

  // The run that styles a position: the first containing it, else the first
  // or the last run.
  const text_detail::Run* runAt(int position) const;
  // Width of U+2026 in the style of the run at the position.
  float ellipsisWidthAt(int position) const;
  // Advance of the units [a, b).
  float advance(int a, int b) const;
};

}  // namespace droid
