#pragma once
// Drawables: objects that draw themselves into a canvas inside their bounds
// and change their look with a state set, a level and a visible flag. The
// owner (a view, or a container drawable) gives them bounds and state and
// receives their requests to redraw or to run something later through the
// drawable's callback. UI thread only.

#include <memory>
#include <utility>
#include <vector>

#include "droid/content/looper.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/graphics/shader.h"

namespace droid {

// The shape that casts a view's shadow and to which a view can be clipped,
// as a drawable or an outline provider describes it.
struct Outline {
  enum Kind { EMPTY = 0, RECTANGLE = 1, ROUND_RECT = 2, OVAL = 3, PATH = 4 };

  int kind = EMPTY;
  Rect rect;
  float radius = 0;
  float alpha = 1;
  Path path;

  void setRect(const Rect& r) {
    kind = RECTANGLE;
    rect = r;
    radius = 0;
  }
  void setRoundRect(const Rect& r, float cornerRadius) {
    kind = ROUND_RECT;
    rect = r;
    radius = cornerRadius;
  }
  void setOval(const Rect& r) {
    kind = OVAL;
    rect = r;
  }
  void setPath(const Path& p) {
    kind = PATH;
    path = p;
  }
};

class Drawable : public std::enable_shared_from_this<Drawable> {
 public:
  enum Opacity { OPAQUE = -1, TRANSPARENT = -2, TRANSLUCENT = -3 };

  // What a drawable asks of its owner. Drawables refer to their callback
  // weakly: once the callback object is destroyed its drawables' requests are
  // dropped, so a drawable that outlives its owner (a shared or cached one)
  // never calls into freed memory.
  class Callback {
   public:
    Callback() : anchor_(std::make_shared<char>(0)) {}
    // A copy is another owner with its own identity.
    Callback(const Callback&) : Callback() {}
    Callback& operator=(const Callback&) { return *this; }
    virtual ~Callback();

    virtual void invalidateDrawable(Drawable& who) = 0;
    // when: uptime in milliseconds at which to run what.
    virtual void scheduleDrawable(Drawable& who, const Runnable& what, long long when) = 0;
    virtual void unscheduleDrawable(Drawable& who, const Runnable& what) = 0;

   private:
    friend class Drawable;
    std::shared_ptr<char> anchor_;
  };

  // A weak reference to a callback: assigned from a plain pointer, it reads
  // as null once the callback has been destroyed.
  class CallbackRef {
   public:
    CallbackRef() = default;
    CallbackRef(Callback* cb)  // NOLINT(google-explicit-constructor)
        : raw_(cb), alive_(cb ? std::weak_ptr<char>(cb->anchor_) : std::weak_ptr<char>()) {}
    CallbackRef(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)

    Callback* get() const { return raw_ && !alive_.expired() ? raw_ : nullptr; }
    Callback* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const CallbackRef& a, const Callback* b) { return a.get() == b; }
    friend bool operator==(const CallbackRef& a, const CallbackRef& b) {
      return a.get() == b.get();
    }

   private:
    Callback* raw_ = nullptr;
    std::weak_ptr<char> alive_;
  };

  Drawable() = default;
  Drawable(const Drawable&) = delete;
  Drawable& operator=(const Drawable&) = delete;
  virtual ~Drawable();

  virtual void draw(Canvas& canvas) = 0;
  virtual void setAlpha(int alpha);
  virtual int getAlpha() const;
  virtual void setColorFilter(std::shared_ptr<ColorFilter> filter);
  virtual std::shared_ptr<ColorFilter> getColorFilter() const;
  // A source-in colour filter of the colour: every pixel takes the tint,
  // keeping its coverage.
  virtual void setTint(int color);
  virtual int getOpacity() const;
  virtual int getIntrinsicWidth() const;
  virtual int getIntrinsicHeight() const;
  virtual int getMinimumWidth() const;
  virtual int getMinimumHeight() const;
  // Content insets; the base sets 0, 0, 0, 0 and answers false.
  virtual bool getPadding(Rect& padding) const;
  virtual void getOutline(Outline& outline) const;
  virtual bool isStateful() const;
  virtual void jumpToCurrentState();
  // This drawable itself (containers answer their current child); throws
  // std::bad_weak_ptr for a drawable that no shared pointer owns.
  virtual std::shared_ptr<Drawable> getCurrent();
  // Stores the flag and redraws on a change; answers whether it changed.
  virtual bool setVisible(bool visible, bool restart);
  virtual Drawable* mutate();
  virtual void onBoundsChange(const Rect& bounds);
  virtual bool onStateChange(const std::vector<int>& state);
  virtual bool onLevelChange(int level);

  void setBounds(int left, int top, int right, int bottom);
  void setBounds(const Rect& r) { setBounds(r.left, r.top, r.right, r.bottom); }
  const Rect& getBounds() const { return bounds; }
  bool setState(const std::vector<int>& stateSet);
  const std::vector<int>& getState() const { return state; }
  bool setLevel(int newLevel);
  int getLevel() const { return level; }
  bool isVisible() const { return visible; }
  void setCallback(Callback* cb) { callback = cb; }
  Callback* getCallback() const { return callback.get(); }

  void invalidateSelf();
  void scheduleSelf(const Runnable& what, long long when);
  void unscheduleSelf(const Runnable& what);

  Rect bounds;
  std::vector<int> state;
  int level = 0;
  bool visible = true;
  CallbackRef callback;
};

namespace detail {

// Places a length inside [lo, hi) by one axis of a gravity: field is the
// gravity's bits for the axis (startBit alone: start, endBit alone: end,
// both: fill, neither: centred); clip keeps a placement from passing the
// container's far edges.
void placeAxis(int field, int startBit, int endBit, bool clip, int lo, int hi, int len, int& outLo,
               int& outHi);

}  // namespace detail

class StateSet {
 public:
  // The platform's ids of the states views and drawables know.
  static constexpr int ENABLED = 0x0101009E;
  static constexpr int FOCUSED = 0x0101009C;
  static constexpr int WINDOW_FOCUSED = 0x0101009D;
  static constexpr int CHECKED = 0x010100A0;
  static constexpr int SELECTED = 0x010100A1;
  static constexpr int PRESSED = 0x010100A7;
  static constexpr int ACTIVATED = 0x010102FE;

  // Positive ids must be present, negative ids absent; a 0 entry ends the
  // spec; an empty spec matches every set.
  static bool stateSetMatches(const std::vector<int>& spec, const std::vector<int>& stateSet);
};

class ColorStateList {
 public:
  ColorStateList(std::vector<std::vector<int>> specs, std::vector<int> colors)
      : stateSpecs(std::move(specs)), colors(std::move(colors)) {}

  // One empty spec: the colour in every state.
  static std::shared_ptr<ColorStateList> valueOf(int color);

  int getColorForState(const std::vector<int>& stateSet, int defaultColor) const;
  bool isStateful() const { return colors.size() > 1; }
  const std::vector<int>& getColors() const { return colors; }

  std::vector<std::vector<int>> stateSpecs;
  std::vector<int> colors;
};

class ColorDrawable : public Drawable {
 public:
  explicit ColorDrawable(int color = 0) : color(color), baseColor(color) {}

  void draw(Canvas& canvas) override;
  void setAlpha(int alpha) override;
  int getAlpha() const override;
  void setColorFilter(std::shared_ptr<ColorFilter> filter) override;
  int getOpacity() const override;
  void getOutline(Outline& outline) const override;

  void setColor(int newColor);
  int getColor() const { return color; }

  int color;
  int baseColor;
  std::shared_ptr<ColorFilter> colorFilter;
};

class BitmapDrawable : public Drawable {
 public:
  explicit BitmapDrawable(std::shared_ptr<Bitmap> bitmap);

  void draw(Canvas& canvas) override;
  void setAlpha(int alpha) override;
  int getAlpha() const override;
  void setColorFilter(std::shared_ptr<ColorFilter> filter) override;
  std::shared_ptr<ColorFilter> getColorFilter() const override;
  int getIntrinsicWidth() const override;
  int getIntrinsicHeight() const override;

  void setGravity(int gravity);
  int getGravity() const { return gravity; }
  void setTileModes(Shader::TileMode x, Shader::TileMode y);
  const std::shared_ptr<Bitmap>& getBitmap() const { return bitmap; }
  Paint& getPaint() { return paint; }

  // Where the bitmap goes inside the bounds under the gravity.
  Rect destination() const;

  std::shared_ptr<Bitmap> bitmap;
  Paint paint;
  int gravity = 0x77;
  bool tiled = false;
  Shader::TileMode tileX = Shader::CLAMP;
  Shader::TileMode tileY = Shader::CLAMP;
};

class GradientDrawable : public Drawable {
 public:
  enum Shape { RECTANGLE = 0, OVAL = 1, LINE = 2, RING = 3 };
  enum GradientType { LINEAR_GRADIENT = 0, RADIAL_GRADIENT = 1, SWEEP_GRADIENT = 2 };
  enum Orientation {
    TOP_BOTTOM = 0,
    TR_BL = 1,
    RIGHT_LEFT = 2,
    BR_TL = 3,
    BOTTOM_TOP = 4,
    BL_TR = 5,
    LEFT_RIGHT = 6,
    TL_BR = 7
  };

  GradientDrawable() = default;
  GradientDrawable(int orientation, std::vector<int> colors)
      : orientation(orientation), colors(std::move(colors)) {}

  void draw(Canvas& canvas) override;
  void setAlpha(int a) override;
  int getAlpha() const override { return alpha; }
  void setColorFilter(std::shared_ptr<ColorFilter> filter) override;
  std::shared_ptr<ColorFilter> getColorFilter() const override { return colorFilter; }
  int getOpacity() const override;
  int getIntrinsicWidth() const override { return width; }
  int getIntrinsicHeight() const override { return height; }
  void getOutline(Outline& outline) const override;

  void setColor(int color);
  void setColors(std::vector<int> newColors);
  void setColors(std::vector<int> newColors, std::vector<float> newPositions);
  void setOrientation(int o);
  void setCornerRadius(float radius);
  // Eight radii: an x and a y radius per corner, top-left first, clockwise.
  void setCornerRadii(std::vector<float> radii);
  void setStroke(int strokeWidthPx, int color);
  void setStroke(int strokeWidthPx, int color, float dashWidthPx, float dashGapPx);
  void setShape(int s);
  void setGradientType(int type);
  void setGradientRadius(float radius);
  void setGradientCenter(float x, float y);
  void setSize(int w, int h);
  void setUseLevel(bool use);

  int orientation = TOP_BOTTOM;
  std::vector<int> colors;
  std::vector<float> positions;
  int solidColor = 0;
  float cornerRadius = 0;
  std::vector<float> cornerRadii;
  int strokeWidth = 0;
  int strokeColor = 0;
  float dashWidth = 0, dashGap = 0;
  int shape = RECTANGLE;
  int gradientType = LINEAR_GRADIENT;
  float gradientRadius = 0.5f;
  float centerX = 0.5f, centerY = 0.5f;
  int width = -1, height = -1;
  int alpha = 255;
  bool useLevel = false;
  std::shared_ptr<ColorFilter> colorFilter;

 private:
  bool fillOpaque() const;
  // The fill and stroke drawn straight onto the canvas.
  void drawShape(Canvas& canvas);
  // Whether the drawable can come from a bitmap of its own drawn once: an
  // opaque linear gradient filling a large plain rectangle, drawn at whole
  // pixels without scaling, so that a copy of the bitmap gives the very
  // pixels a direct fill would.
  bool cachedGradient(Canvas& canvas) const;

  // That bitmap and what it was drawn from.
  struct GradientCache {
    std::shared_ptr<Bitmap> bitmap;
    int width = 0, height = 0, orientation = 0;
    std::vector<int> colors;
    std::vector<float> positions;
  };
  GradientCache cache_;
  // The fill's gradient of the last draw, refilled in place by the next
  // draw while nothing else holds it.
  std::shared_ptr<Shader> shader_;
};

class NinePatchDrawable : public Drawable {
 public:
  // A stretchable column (or row) range [first, second) of the image.
  using Div = std::pair<int, int>;

  NinePatchDrawable() { paint.flags = Paint::FILTER_BITMAP_FLAG; }

  // From a decoded ".9.png" image that still has its one-pixel marker border.
  static std::shared_ptr<NinePatchDrawable> fromNinePatchPng(const std::shared_ptr<Bitmap>& png);

  void draw(Canvas& canvas) override;
  void setAlpha(int alpha) override;
  int getAlpha() const override;
  void setColorFilter(std::shared_ptr<ColorFilter> filter) override;
  int getIntrinsicWidth() const override;
  int getIntrinsicHeight() const override;
  bool getPadding(Rect& out) const override;

  // A run of image columns (or rows) [start, end) and whether it stretches.
  struct Segment {
    int start, end;
    bool stretch;
  };
  // The segments of one axis: gaps between ranges are fixed, ranges stretch;
  // without ranges the whole length stretches.
  static std::vector<Segment> segments(const std::vector<Div>& divs, int imageLength);
  // The cell edges for drawing the segments over [start, start + length):
  // one more value than there are segments, the last exactly start + length.
  static std::vector<float> positions(const std::vector<Segment>& segments, int start, int length);

  std::shared_ptr<Bitmap> bitmap;
  std::vector<Div> xDivs;
  std::vector<Div> yDivs;
  Rect padding;
  Paint paint;
};

// Base of the drawables that hold others: their children report to them, and
// they report on to their own owner as themselves.
class DrawableWrapper : public Drawable, public Drawable::Callback {
 public:
  void invalidateDrawable(Drawable& who) override;
  void scheduleDrawable(Drawable& who, const Runnable& what, long long when) override;
  void unscheduleDrawable(Drawable& who, const Runnable& what) override;

 protected:
  // Makes this wrapper the child's owner.
  void adopt(const std::shared_ptr<Drawable>& child) {
    if (child) child->callback = static_cast<Drawable::Callback*>(this);
  }
  // Lets a child go: its callback is cleared when it still points here.
  void release(const std::shared_ptr<Drawable>& child) {
    if (child && child->callback == static_cast<Drawable::Callback*>(this))
      child->callback = nullptr;
  }
};

// A wrapper around one child: alpha, colour filter, intrinsic size and bounds
// pass straight through, and a level change redraws.
class SingleDrawableWrapper : public DrawableWrapper {
 public:
  void setAlpha(int alpha) override;
  void setColorFilter(std::shared_ptr<ColorFilter> filter) override;
  int getIntrinsicWidth() const override;
  int getIntrinsicHeight() const override;
  void onBoundsChange(const Rect& bounds) override;
  bool onLevelChange(int level) override;

  std::shared_ptr<Drawable> drawable;

 protected:
  SingleDrawableWrapper() = default;
  explicit SingleDrawableWrapper(std::shared_ptr<Drawable> child) : drawable(std::move(child)) {
    adopt(drawable);
  }
  ~SingleDrawableWrapper() override { release(drawable); }
};

class LayerDrawable : public DrawableWrapper {
 public:
  struct Layer {
    std::shared_ptr<Drawable> drawable;
    int id = -1;
    int insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
  };

  explicit LayerDrawable(std::vector<std::shared_ptr<Drawable>> drawables);
  ~LayerDrawable() override;

  void draw(Canvas& canvas) override;
  void setAlpha(int alpha) override;
  void setColorFilter(std::shared_ptr<ColorFilter> filter) override;
  int getIntrinsicWidth() const override;
  int getIntrinsicHeight() const override;
  bool getPadding(Rect& out) const override;
  bool isStateful() const override;
  bool setVisible(bool visible, bool restart) override;
  void onBoundsChange(const Rect& bounds) override;
  bool onStateChange(const std::vector<int>& state) override;
  bool onLevelChange(int level) override;

  int getNumberOfLayers() const { return static_cast<int>(layers.size()); }
  std::shared_ptr<Drawable> getDrawable(int index) const { return layers.at(index).drawable; }
  void setId(int index, int id);
  void setLayerInset(int index, int left, int top, int right, int bottom);
  void setDrawable(int index, std::shared_ptr<Drawable> drawable);
  std::shared_ptr<Drawable> findDrawableByLayerId(int id) const;
  bool setDrawableByLayerId(int id, std::shared_ptr<Drawable> drawable);

  std::vector<Layer> layers;

 private:
  int intrinsic(bool horizontal) const;
};

class StateListDrawable : public DrawableWrapper {
 public:
  struct Entry {
    std::vector<int> stateSpec;
    std::shared_ptr<Drawable> drawable;
  };

  StateListDrawable() = default;
  ~StateListDrawable() override;

  void draw(Canvas& canvas) override;
  void setAlpha(int alpha) override;
  void setColorFilter(std::shared_ptr<ColorFilter> filter) override;
  int getIntrinsicWidth() const override;
  int getIntrinsicHeight() const override;
  bool getPadding(Rect& out) const override;
  bool isStateful() const override { return true; }
  void jumpToCurrentState() override;
  std::shared_ptr<Drawable> getCurrent() override;
  bool setVisible(bool visible, bool restart) override;
  void onBoundsChange(const Rect& bounds) override;
  bool onStateChange(const std::vector<int>& state) override;

  void addState(std::vector<int> stateSpec, std::shared_ptr<Drawable> drawable);
  void setEnterFadeDuration(int ms) { enterFadeDuration = ms; }
  void setExitFadeDuration(int ms) { exitFadeDuration = ms; }
  int getStateCount() const { return static_cast<int>(entries.size()); }
  int getCurrentIndex() const { return currentIndex; }

  std::vector<Entry> entries;
  int currentIndex = -1;
  int lastIndex = -1;
  int exitFadeDuration = 0;
  int enterFadeDuration = 0;
  int alpha = 255;
  long long fadeStart = 0;

 private:
  Drawable* child(int index) const;
  int select(const std::vector<int>& stateSet) const;
  Runnable fadeTick_;
};

class LevelListDrawable : public DrawableWrapper {
 public:
  struct LevelEntry {
    int low = 0, high = 0;
    std::shared_ptr<Drawable> drawable;
  };

  LevelListDrawable() = default;
  ~LevelListDrawable() override;

  void draw(Canvas& canvas) override;
  void setAlpha(int alpha) override;
  void setColorFilter(std::shared_ptr<ColorFilter> filter) override;
  int getIntrinsicWidth() const override;
  int getIntrinsicHeight() const override;
  std::shared_ptr<Drawable> getCurrent() override;
  void onBoundsChange(const Rect& bounds) override;
  bool onLevelChange(int level) override;

  void addLevel(int low, int high, std::shared_ptr<Drawable> drawable);
  int getCurrentIndex() const { return currentIndex; }

  std::vector<LevelEntry> levels;
  int currentIndex = -1;

 private:
  Drawable* current() const;
};

class ClipDrawable : public SingleDrawableWrapper {
 public:
  enum { HORIZONTAL = 1, VERTICAL = 2 };

  ClipDrawable(std::shared_ptr<Drawable> drawable, int gravity, int orientation);

  void draw(Canvas& canvas) override;
  bool isStateful() const override;
  bool onStateChange(const std::vector<int>& state) override;

  // The part of the bounds shown at the current level (may be empty).
  Rect clipRect() const;

  int gravity;
  int orientation;
};

class RotateDrawable : public SingleDrawableWrapper {
 public:
  RotateDrawable() = default;

  void draw(Canvas& canvas) override;

  void setDrawable(std::shared_ptr<Drawable> child);
  const std::shared_ptr<Drawable>& getDrawable() const { return drawable; }
  void setFromDegrees(float degrees);
  void setToDegrees(float degrees);
  void setPivotX(float x);
  void setPivotY(float y);
  void setPivotXRelative(bool relative);
  void setPivotYRelative(bool relative);
  // The angle for the current level.
  float angle() const;

  float fromDegrees = 0;
  float toDegrees = 360;
  float pivotX = 0.5f, pivotY = 0.5f;
  bool pivotXRelative = true, pivotYRelative = true;
};

class InsetDrawable : public DrawableWrapper {
 public:
  InsetDrawable(std::shared_ptr<Drawable> child, int left, int top, int right, int bottom);
  InsetDrawable(std::shared_ptr<Drawable> child, int inset)
      : InsetDrawable(std::move(child), inset, inset, inset, inset) {}
  ~InsetDrawable() override;

  void draw(Canvas& canvas) override;
  void setAlpha(int alpha) override;
  void setColorFilter(std::shared_ptr<ColorFilter> filter) override;
  int getIntrinsicWidth() const override;
  int getIntrinsicHeight() const override;
  bool getPadding(Rect& out) const override;
  bool isStateful() const override;
  void onBoundsChange(const Rect& bounds) override;
  bool onStateChange(const std::vector<int>& state) override;

  const std::shared_ptr<Drawable>& getDrawable() const { return child; }

  std::shared_ptr<Drawable> child;
  int insetLeft, insetTop, insetRight, insetBottom;
};

}  // namespace droid
