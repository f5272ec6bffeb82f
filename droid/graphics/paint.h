/*
 * Keeps the state of a drawing operation in public fields, with thin accessors over the same
 * storage. Copying a paint duplicates its numbers and strings but shares the typeface, shader and
 * filters through shared_ptr, so a change inside one of those objects shows in every copy. On-off
 * switches are bits of the single flags word. TextPaint adds three fields of its own to the same
 * state.
 */
#pragma once
// The paint record: how drawing and text operations draw.

#include <memory>
#include <string>
#include <vector>

#include "droid/graphics/shader.h"

namespace droid {

// Declarations are enough here, as the types appear only behind references and shared_ptr.
class Typeface;
class Path;
struct Rect;

class Paint {
 public:
  // Each value is one bit, so flags combine with or: anti-aliasing and fake bold make 33.
  enum Flag {
    ANTI_ALIAS_FLAG = 1,
    FILTER_BITMAP_FLAG = 2,
    UNDERLINE_TEXT_FLAG = 8,
    STRIKE_THRU_TEXT_FLAG = 16,
    FAKE_BOLD_TEXT_FLAG = 32,
    LINEAR_TEXT_FLAG = 64,
  };
  // These are plain numbers, not bits: FILL is 0 and FILL_AND_STROKE is not FILL | STROKE, so
  // compare with ==.
  enum Style { FILL = 0, STROKE = 1, FILL_AND_STROKE = 2 };
  enum Cap { BUTT = 0, ROUND = 1, SQUARE = 2 };
  // Unscoped enums share the class's scope, where Cap already owns the name ROUND; hence
  // ROUND_JOIN.
  enum Join { MITER = 0, ROUND_JOIN = 1, BEVEL = 2 };
  enum Align { LEFT = 0, CENTER = 1, RIGHT = 2 };

  Paint() = default;
  // The argument replaces the whole default word, bitmap filtering included:
  // Paint(ANTI_ALIAS_FLAG) has flags 1, while setAntiAlias(true) on a default paint gives 3.
  explicit Paint(int flags) : flags(flags) {}
  Paint(const Paint&) = default;
  Paint& operator=(const Paint&) = default;
  // Virtual, so that a TextPaint can be destroyed through a pointer to Paint.
  virtual ~Paint();

  // Every field back to its default.
  void reset();

  // Text metrics and measurement (from the resolved face; text_measure.cpp).
  struct FontMetrics {
    float top = 0, ascent = 0, descent = 0, bottom = 0, leading = 0;
  };
  struct FontMetricsInt {
    int top = 0, ascent = 0, descent = 0, bottom = 0, leading = 0;
  };
  float ascent() const;
  float descent() const;
  float getFontSpacing() const;
  float getFontMetrics(FontMetrics* metrics) const;
  int getFontMetricsInt(FontMetricsInt* metrics) const;
  float measureText(const std::string& text) const;
  float measureText(const std::string& text, int start, int end) const;
  void getTextBounds(const std::string& text, int start, int end, Rect& bounds) const;
  int breakText(const std::string& text, bool measureForwards, float maxWidth,
                float* measuredWidth) const;
  int getTextWidths(const std::string& text, std::vector<float>& widths) const;
  void getTextPath(const std::string& text, int start, int end, float x, float y, Path& path) const;

  int getFlags() const { return flags; }
  // Replaces all the bits at once; the setters below change one and keep the rest.
  void setFlags(int f) { flags = f; }
  bool isAntiAlias() const { return (flags & ANTI_ALIAS_FLAG) != 0; }
  void setAntiAlias(bool on) { setFlag(ANTI_ALIAS_FLAG, on); }
  bool isFilterBitmap() const { return (flags & FILTER_BITMAP_FLAG) != 0; }
  void setFilterBitmap(bool on) { setFlag(FILTER_BITMAP_FLAG, on); }
  void setUnderlineText(bool on) { setFlag(UNDERLINE_TEXT_FLAG, on); }
  void setStrikeThruText(bool on) { setFlag(STRIKE_THRU_TEXT_FLAG, on); }
  void setFakeBoldText(bool on) { setFlag(FAKE_BOLD_TEXT_FLAG, on); }
  int getColor() const { return color; }
  void setColor(int c) { color = c; }
  // The shift is done unsigned so that the top bit is not smeared: 0xFF000000 gives 255, not -1.
  int getAlpha() const { return static_cast<int>(static_cast<unsigned>(color) >> 24); }
  // Only the low eight bits of the argument count, so 256 becomes 0 and -1 becomes 255. Setting
  // 128 on 0xFF112233 gives 0x80112233.
  void setAlpha(int a) {
    color = static_cast<int>((static_cast<unsigned>(color) & 0x00FFFFFFu) |
                             (static_cast<unsigned>(a & 0xFF) << 24));
  }
  void setARGB(int a, int r, int g, int b) { color = Color::argb(a, r, g, b); }
  int getStyle() const { return paintStyle; }
  void setStyle(int s) { paintStyle = s; }
  int getStrokeCap() const { return strokeCap; }
  void setStrokeCap(int c) { strokeCap = c; }
  int getStrokeJoin() const { return strokeJoin; }
  void setStrokeJoin(int j) { strokeJoin = j; }
  float getStrokeWidth() const { return strokeWidth; }
  void setStrokeWidth(float w) { strokeWidth = w; }
  float getStrokeMiter() const { return strokeMiter; }
  void setStrokeMiter(float m) { strokeMiter = m; }
  float getTextSize() const { return textSize; }
  void setTextSize(float s) { textSize = s; }
  float getTextScaleX() const { return textScaleX; }
  void setTextScaleX(float s) { textScaleX = s; }
  float getTextSkewX() const { return textSkewX; }
  void setTextSkewX(float s) { textSkewX = s; }
  float getLetterSpacing() const { return letterSpacing; }
  void setLetterSpacing(float s) { letterSpacing = s; }
  int getTextAlign() const { return textAlign; }
  void setTextAlign(int a) { textAlign = a; }
  const std::shared_ptr<Typeface>& getTypeface() const { return typeface; }
  // Taken by value and moved, so a temporary is handed over without touching the reference count.
  void setTypeface(std::shared_ptr<Typeface> t) { typeface = std::move(t); }
  const std::string& getFontFeatureSettings() const { return fontFeatureSettings; }
  void setFontFeatureSettings(std::string s) { fontFeatureSettings = std::move(s); }
  void setShadowLayer(float radius, float dx, float dy, int c) {
    shadowRadius = radius;
    shadowDx = dx;
    shadowDy = dy;
    shadowColor = c;
  }
  // Zeroes the offsets and colour too, which are the fields' defaults.
  void clearShadowLayer() { setShadowLayer(0, 0, 0, 0); }
  const std::shared_ptr<Shader>& getShader() const { return shader; }
  void setShader(std::shared_ptr<Shader> s) { shader = std::move(s); }
  const std::shared_ptr<ColorFilter>& getColorFilter() const { return colorFilter; }
  void setColorFilter(std::shared_ptr<ColorFilter> f) { colorFilter = std::move(f); }
  const std::shared_ptr<MaskFilter>& getMaskFilter() const { return maskFilter; }
  void setMaskFilter(std::shared_ptr<MaskFilter> f) { maskFilter = std::move(f); }
  int getXfermode() const { return xfermode; }
  void setXfermode(int mode) { xfermode = mode; }

  // Bitmap filtering starts on and anti-aliasing off.
  int flags = FILTER_BITMAP_FLAG;
  // Opaque black; the alpha sits in the top byte, so the int is negative.
  int color = static_cast<int>(0xFF000000);
  int paintStyle = FILL;
  int strokeCap = BUTT;
  int strokeJoin = MITER;
  float strokeWidth = 0;
  float strokeMiter = 4;
  float textSize = 12;
  float textScaleX = 1;
  float textSkewX = 0;
  float letterSpacing = 0;
  int textAlign = LEFT;
  std::shared_ptr<Typeface> typeface;
  std::string fontFeatureSettings;
  float shadowRadius = 0;
  float shadowDx = 0;
  float shadowDy = 0;
  int shadowColor = 0;
  std::shared_ptr<Shader> shader;
  std::shared_ptr<ColorFilter> colorFilter;
  std::shared_ptr<MaskFilter> maskFilter;
  int xfermode = PorterDuff::SRC_OVER;

 private:
  // Turning bit 2 off in a word of 3 gives 3 & ~2 = 1; a bit already in the wanted state stays as
  // it is.
  void setFlag(int f, bool on) { flags = on ? (flags | f) : (flags & ~f); }
};

class TextPaint : public Paint {
 public:
  TextPaint() = default;
  explicit TextPaint(int flags) : Paint(flags) {}
  // Copies the shared drawing state and leaves the three fields below at their defaults. Being
  // explicit, it keeps a Paint from turning into a TextPaint unnoticed.
  explicit TextPaint(const Paint& p) : Paint(p) {}
  TextPaint(const TextPaint&) = default;
  TextPaint& operator=(const TextPaint&) = default;
  ~TextPaint() override;

  // The inherited reset assigns the Paint part alone, so these three keep their values through it.
  int bgColor = 0;
  float density = 1.0f;
  std::vector<int> drawableState;
};

}  // namespace droid
