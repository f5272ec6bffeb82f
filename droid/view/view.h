/*
 * Packs size constraints into integers, defines the view object with its public state, and
 * attaches extra per-view records and widget hooks to it. A change enters through a setter, which
 * stores it and either reports damage up the parent chain to the host or marks the chain for
 * layout. In a layout pass measure() must come before layout(): the first calls onMeasure and
 * stores the wanted size, the second stores the final edges, calls onLayout and clears the
 * request. Subclasses take part by overriding the virtual methods, while rarely needed state lives
 * in side records keyed by view and type.
 */
#pragma once
// The base element of the user interface: identity and properties, measure
// and layout, damage, drawing with its drawables, touch, focus and keys,
// visibility and attachment. Views are held by shared pointers and touched
// on the UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "droid/content/looper.h"
#include "droid/data/json.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/geometry.h"
#include "droid/view/view_host.h"
#include "droid/view/view_misc.h"

namespace droid {

class ViewGroup;
class Context;
struct Configuration;
class AccessibilityNodeInfo;
class ViewPropertyAnimator;
class StateListAnimator;
struct LayoutParams;

// A constraint in one int: the top two bits hold the mode and the low 30 bits the size.
// makeMeasureSpec(100, EXACTLY) is 0x40000064, from which getMode returns 0x40000000 and getSize
// 100.
class MeasureSpec {
 public:
  static constexpr int MODE_SHIFT = 30;
  static constexpr int MODE_MASK = static_cast<int>(0xC0000000u);
  static constexpr int UNSPECIFIED = 0;
  static constexpr int EXACTLY = 0x40000000;
  // Negative as a signed int, so modes must be compared for equality and not by order.
  static constexpr int AT_MOST = static_cast<int>(0x80000000u);

  // Goes through unsigned to keep the bit operations clear of the sign. A size outside 30 bits is
  // cut, not clamped: -1 turns into 0x3FFFFFFF.
  static constexpr int makeMeasureSpec(int size, int mode) {
    return static_cast<int>((static_cast<unsigned>(size) & 0x3FFFFFFFu) |
                            (static_cast<unsigned>(mode) & 0xC0000000u));
  }
  static constexpr int getMode(int spec) {
    return static_cast<int>(static_cast<unsigned>(spec) & 0xC0000000u);
  }
  // Masking drops the mode even when the spec is negative, so the result is never below zero.
  static constexpr int getSize(int spec) { return spec & 0x3FFFFFFF; }
};

// Held by shared pointers, yet parent and context are raw back pointers that do not keep their
// targets alive. Copying is disabled, because side records, parents and callbacks identify a view
// by its address.
class View : public Drawable::Callback, public std::enable_shared_from_this<View> {
 public:
  // Visibility is compared with VISIBLE when damage climbs the tree, so INVISIBLE and GONE both
  // stop it.
  static constexpr int VISIBLE = 0;
  static constexpr int INVISIBLE = 4;
  static constexpr int GONE = 8;
  static constexpr int NO_ID = -1;
  // A measured dimension uses 24 bits for the size and the top 8 for state, a different split from
  // the 30 and 2 bits of a MeasureSpec. The two kinds of value must not be unpacked with each
  // other's masks.
  static constexpr int MEASURED_SIZE_MASK = 0xFFFFFF;
  static constexpr int MEASURED_STATE_MASK = static_cast<int>(0xFF000000u);
  static constexpr int MEASURED_STATE_TOO_SMALL = 0x01000000;
  // Shift that moves the height's state from bits 24-31 to bits 8-15, so both states fit in one
  // int; see getMeasuredState.
  static constexpr int MEASURED_HEIGHT_STATE_SHIFT = 16;
  static constexpr int FOCUS_DOWN = 130;

  using OnClickListener = std::function<void(View*)>;
  using OnLongClickListener = std::function<bool(View*)>;
  using OnTouchListener = std::function<bool(View*, MotionEvent&)>;
  using OnKeyListener = std::function<bool(View*, int, KeyEvent&)>;
  using OnFocusChangeListener = std::function<void(View*, bool)>;
  using OnScrollChangeListener = std::function<void(View*, int, int, int, int)>;
  using OnGenericMotionListener = std::function<bool(View*, MotionEvent&)>;
  using OnContextClickListener = std::function<bool(View*)>;

  class OnAttachStateChangeListener {
   public:
    virtual ~OnAttachStateChangeListener() = default;
    virtual void onViewAttachedToWindow(View* view) = 0;
    virtual void onViewDetachedFromWindow(View* view) = 0;
  };
  // Adapts two plain functions to the listener interface; either may be empty and is then skipped.
  class LambdaAttachListener : public OnAttachStateChangeListener {
   public:
    // The parameters share the members' names: inside the parentheses the name means the
    // parameter, so each function is moved from the argument into the member.
    LambdaAttachListener(std::function<void(View*)> attached, std::function<void(View*)> detached)
        : attached(std::move(attached)), detached(std::move(detached)) {}
    void onViewAttachedToWindow(View* view) override {
      if (attached) attached(view);
    }
    void onViewDetachedFromWindow(View* view) override {
      if (detached) detached(view);
    }
    std::function<void(View*)> attached;
    std::function<void(View*)> detached;
  };
  // Wrapped in a struct so that a shared pointer gives each registration an identity, which a
  // std::function lacks. The arguments are the view, the new left, top, right and bottom, then the
  // old four.
  struct LayoutChange {
    std::function<void(View*, int, int, int, int, int, int, int, int)> fn;
  };

  // Starts detached, with no parent and layoutRequested set, so that the first measure() runs
  // onMeasure. The outline comes from the background unless another provider is set.
  explicit View(Context* context);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Drawable callbacks.
  void invalidateDrawable(Drawable& who) override;
  void scheduleDrawable(Drawable& who, const Runnable& what, long long when) override;
  void unscheduleDrawable(Drawable& who, const Runnable& what) override;

  // Identity.
  virtual View* findViewWithTag(const Obj& tag);
  // The base version tests only this view and returns itself or null; searching children is left
  // to overrides.
  virtual View* findViewById(int id);
  // Can be called from several threads, as it works on an atomic counter, unlike the rest of the
  // class.
  static int generateViewId();
  View* getRootView();
  const View* getRootView() const;
  void bringToFront();
  int getId() const { return id; }
  void setId(int newId) { id = newId; }
  const Obj& getTag() const { return tag; }
  void setTag(const Obj& value) { tag = value; }
  Context* getContext() const { return context; }
  ViewGroup* getParent() const { return parent; }

  // Clicks.
  virtual bool performClick();
  bool callOnClick();
  virtual bool performLongClick();
  void cancelLongPress();

  // State flags.
  virtual void setEnabled(bool value);
  virtual void setSelected(bool value);
  void setActivated(bool value);
  virtual void setPressed(bool value);
  bool isEnabled() const { return enabled; }
  bool isSelected() const { return selected; }
  bool isActivated() const { return activated; }
  bool isPressed() const { return pressed; }
  bool isClickable() const { return clickable; }
  // Changes only the flag; a stored click listener stays in place.
  void setClickable(bool value) { clickable = value; }
  bool isLongClickable() const { return longClickable; }
  void setLongClickable(bool value) { longClickable = value; }
  bool isFocusable() const { return focusable; }
  void setFocusable(bool value) { focusable = value; }
  void setFocusableInTouchMode(bool value) { focusableInTouchMode = value; }
  bool isAttachedToWindow() const { return attached; }

  // Focus.
  virtual bool hasFocus() const;
  virtual View* findFocus();
  bool requestFocus();
  bool isFocused() const;
  void clearFocus();
  bool hasWindowFocus() const;

  virtual void drawableStateChanged();
  virtual void jumpDrawablesToCurrentState();
  virtual void onInitializeAccessibilityNodeInfo(AccessibilityNodeInfo& info);
  // False in the base class, whatever the direction; a view that scrolls has to override it.
  virtual bool canScrollVertically(int direction) const;
  virtual bool canScrollHorizontally(int direction) const;

  // Drawing.
  virtual void draw(Canvas& canvas);
  // Empty in the base class, as is dispatchDraw, so an override need not call it.
  virtual void onDraw(Canvas& canvas);
  virtual void dispatchDraw(Canvas& canvas);
  virtual void onDrawForeground(Canvas& canvas);
  void drawWithTransform(Canvas& canvas);

  // Input.
  virtual bool dispatchTouchEvent(MotionEvent& event);
  virtual bool onTouchEvent(MotionEvent& event);
  virtual bool dispatchGenericMotionEvent(MotionEvent& event);
  virtual bool onGenericMotionEvent(MotionEvent& event);
  virtual bool dispatchKeyEvent(KeyEvent& event);
  virtual bool onKeyDown(int keyCode, KeyEvent& event);
  virtual bool onKeyUp(int keyCode, KeyEvent& event);
  virtual bool onCharTyped(char32_t codePoint);
  virtual bool onCheckIsTextEditor() const;
  View* hitTest(float x, float y);

  // Attachment and notices.
  virtual void onAttachedToWindow();
  virtual void onDetachedFromWindow();
  virtual void onVisibilityChanged(View* changedView, int visibility);
  virtual void onWindowVisibilityChanged(int visibility);
  virtual void onWindowFocusChanged(bool hasWindowFocus);
  virtual void onFocusChanged(bool gained, int direction, const Rect* previouslyFocusedRect);
  virtual void onSizeChanged(int w, int h, int oldW, int oldH);
  virtual void onScrollChanged(int x, int y, int oldX, int oldY);
  virtual void onConfigurationChanged(Configuration& config);
  virtual bool verifyDrawable(const Drawable* drawable) const;

  // Measure and layout.
  virtual int getSuggestedMinimumWidth() const;
  virtual int getSuggestedMinimumHeight() const;
  // Returns -1 in the base class, meaning that the view has no baseline.
  virtual int getBaseline() const;
  // An override must call setMeasuredDimension, directly or through the base body, or measure()
  // throws IllegalStateException.
  virtual void onMeasure(int widthMeasureSpec, int heightMeasureSpec);
  // Receives the view's new edges in its parent's coordinates. It can run with changed = false,
  // when the view was measured again but kept its place.
  virtual void onLayout(bool changed, int l, int t, int r, int b);
  virtual void dispatchAttachedToWindow(ViewHost::Window* window);
  virtual void dispatchDetachedFromWindow();
  virtual void dispatchVisibilityChanged(View* changedView, int visibility);

  static int resolveSizeAndState(int size, int measureSpec, int childMeasuredState);
  // The same result as resolveSizeAndState with the state bits removed, so a size that was cut
  // short can no longer be told from one that fitted.
  static int resolveSize(int size, int measureSpec);
  static int getDefaultSize(int size, int measureSpec);
  void measure(int widthMeasureSpec, int heightMeasureSpec);
  // Takes sizes with state bits still attached, as resolveSizeAndState returns them; masking them
  // beforehand would lose the TOO_SMALL report.
  void setMeasuredDimension(int measuredWidthAndState, int measuredHeightAndState);
  // Gives the size onMeasure asked for. It can differ from getWidth(), which reflects the edges
  // set by the last layout().
  int getMeasuredWidth() const { return measuredWidth & MEASURED_SIZE_MASK; }
  int getMeasuredHeight() const { return measuredHeight & MEASURED_SIZE_MASK; }
  int getMeasuredWidthAndState() const { return measuredWidth; }
  int getMeasuredHeightAndState() const { return measuredHeight; }
  // Combines both states: width state in the top byte, height state shifted down to bits 8-15. If
  // both are TOO_SMALL, the result is 0x01000000 | 0x100 = 0x01000100. The shifted mask removes
  // the height's size bits that move down too.
  int getMeasuredState() const {
    return (measuredWidth & MEASURED_STATE_MASK) |
           ((measuredHeight >> MEASURED_HEIGHT_STATE_SHIFT) &
            (MEASURED_STATE_MASK >> MEASURED_HEIGHT_STATE_SHIFT));
  }
  void layout(int l, int t, int r, int b);
  void requestLayout();
  void forceLayout();
  bool isLayoutRequested() const { return layoutRequested; }
  bool isInLayout() const;
  void setLeft(int v);
  void setTop(int v);
  void setRight(int v);
  void setBottom(int v);
  int getLeft() const { return left; }
  int getTop() const { return top; }
  int getRight() const { return right; }
  int getBottom() const { return bottom; }
  // Computed from the edges, so it is 0 until the view is laid out or an edge is set.
  int getWidth() const { return right - left; }
  int getHeight() const { return bottom - top; }
  void setPadding(int l, int t, int r, int b);
  int getPaddingLeft() const { return paddingLeft; }
  int getPaddingTop() const { return paddingTop; }
  int getPaddingRight() const { return paddingRight; }
  int getPaddingBottom() const { return paddingBottom; }
  void setMinimumWidth(int w);
  void setMinimumHeight(int h);
  int getMinimumWidth() const { return minimumWidth; }
  int getMinimumHeight() const { return minimumHeight; }
  void scrollTo(int x, int y);
  // Relative form of scrollTo, so the same clamping and notices apply.
  void scrollBy(int dx, int dy) { scrollTo(scrollX + dx, scrollY + dy); }
  int getScrollX() const { return scrollX; }
  int getScrollY() const { return scrollY; }

  // Damage.
  void invalidate();
  // Takes the rectangle in scrolled content coordinates, while the overload without arguments
  // damages the whole visible box.
  void invalidate(const Rect& dirty);
  // Damages the view's area including its shadow, as seen in the parent. Call it before and after
  // a change that moves or resizes the view.
  void invalidateParentArea();
  void postInvalidate();

  // Properties.
  void setAlpha(float value);
  void setTranslationX(float value);
  void setTranslationY(float value);
  void setScaleX(float value);
  void setScaleY(float value);
  void setRotation(float value);
  void setElevation(float value);
  void setPivotX(float value);
  void setPivotY(float value);
  void setClipToOutline(bool value);
  void setOutlineProvider(std::shared_ptr<ViewOutlineProvider> provider);
  // Throws NullPointerException for null; any other value requests a layout, even the object
  // already set, since its fields may have been edited in place.
  void setLayoutParams(std::shared_ptr<LayoutParams> params);
  const std::shared_ptr<LayoutParams>& getLayoutParams() const { return layoutParams; }
  float getAlpha() const { return alpha; }
  float getTranslationX() const { return translationX; }
  float getTranslationY() const { return translationY; }
  float getTranslationZ() const { return translationZ; }
  float getScaleX() const { return scaleX; }
  float getScaleY() const { return scaleY; }
  float getRotation() const { return rotation; }
  float getElevation() const { return elevation; }
  float getPivotX() const;
  float getPivotY() const;
  int getVisibility() const { return visibility; }
  void setVisibility(int v);
  bool isShown() const;

  // Transforms.
  bool hasTransform() const;
  void transformToParent(float& x, float& y) const;
  // Returns false when a zero scale makes the mapping impossible to invert; the arguments are then
  // only partly converted.
  bool transformFromParent(float& x, float& y) const;
  Matrix viewMatrix() const;

  // Listeners.
  void setOnClickListener(OnClickListener listener);
  void setOnLongClickListener(OnLongClickListener listener);
  void setOnTouchListener(OnTouchListener listener) { onTouchListener = std::move(listener); }
  void setOnKeyListener(OnKeyListener listener) { onKeyListener = std::move(listener); }
  void setOnFocusChangeListener(OnFocusChangeListener listener) {
    onFocusChangeListener = std::move(listener);
  }
  // Adds to the list without checking for duplicates, so a listener added twice is stored twice.
  // The view shares ownership.
  void addOnAttachStateChangeListener(std::shared_ptr<OnAttachStateChangeListener> listener) {
    attachStateListeners.push_back(std::move(listener));
  }
  // Keep the returned record if the listener may have to be removed later; it is the only handle
  // to this registration.
  std::shared_ptr<LayoutChange> addOnLayoutChangeListener(
      std::function<void(View*, int, int, int, int, int, int, int, int)> fn);

  // Posting.
  bool post(const Runnable& runnable);
  bool postDelayed(const Runnable& runnable, long long delayMillis);
  // Hands the runnable to the host instead of the looper; it is dropped when no host is installed.
  void postOnAnimation(const Runnable& runnable);
  bool removeCallbacks(const Runnable& runnable);
  Handler* getHandler() const;
  // Creates the animator on first use and returns the same one afterwards. The view owns it, so
  // the reference must not outlive the view.
  ViewPropertyAnimator& animate();

  // Drawables.
  void setBackground(std::shared_ptr<Drawable> drawable);
  void setBackgroundResource(int resourceId);
  void setBackgroundColor(int color);
  const std::shared_ptr<Drawable>& getBackground() const { return background; }
  void setForeground(std::shared_ptr<Drawable> drawable);
  const std::shared_ptr<Drawable>& getForeground() const { return foreground; }
  void setBackgroundTintList(std::shared_ptr<ColorStateList> list);
  void setStateListAnimator(std::shared_ptr<StateListAnimator> animator);
  // The view's current states, in a fixed order; one shared list per set
  // of states, valid for the life of the program.
  const std::vector<int>& getDrawableState() const;
  void refreshDrawableState();

  // Position queries.
  void getLocationInWindow(int out[2]) const;
  void getLocationOnScreen(int out[2]) const;
  void getDrawingRect(Rect& rect) const;
  void getHitRect(Rect& rect) const;
  bool getGlobalVisibleRect(Rect& rect) const;

  ViewTreeObserver& getViewTreeObserver();

  // Fields (declared order).
  Context* context = nullptr;
  // Not owning; null for a root. Coordinate mapping, damage and layout requests all climb through
  // this pointer.
  ViewGroup* parent = nullptr;
  // Damage is sent to this window, and only while attached is also true.
  ViewHost::Window* hostWindow = nullptr;
  int id = NO_ID;
  Obj tag;
  OnClickListener onClickListener;
  OnLongClickListener onLongClickListener;
  OnTouchListener onTouchListener;
  OnKeyListener onKeyListener;
  OnFocusChangeListener onFocusChangeListener;
  OnScrollChangeListener onScrollChangeListener;
  OnGenericMotionListener onGenericMotionListener;
  OnContextClickListener onContextClickListener;
  std::vector<std::shared_ptr<LayoutChange>> layoutChangeListeners;
  std::vector<std::shared_ptr<OnAttachStateChangeListener>> attachStateListeners;
  std::shared_ptr<Drawable> background;
  std::shared_ptr<Drawable> foreground;
  std::shared_ptr<ViewOutlineProvider> outlineProvider;
  std::shared_ptr<int> pointerIcon;
  std::unique_ptr<ViewTreeObserver> treeObserver;
  std::unique_ptr<ViewPropertyAnimator> propertyAnimator;
  std::shared_ptr<LayoutParams> layoutParams;
  std::string contentDescription;
  std::string tooltipText;
  // Edges in the parent's coordinates, before the transform and the parent's scroll are applied.
  int left = 0, top = 0, right = 0, bottom = 0;
  // Raw results of setMeasuredDimension, state bits included; use getMeasuredWidth and
  // getMeasuredHeight for plain pixels.
  int measuredWidth = 0, measuredHeight = 0;
  int paddingLeft = 0, paddingTop = 0, paddingRight = 0, paddingBottom = 0;
  int minimumWidth = 0, minimumHeight = 0;
  int scrollX = 0, scrollY = 0;
  int visibility = VISIBLE;
  int outlineShadowColor = static_cast<int>(0xFF000000u);
  // The initial -1 has both mode bits set, which none of the three modes has, so the first spec
  // always counts as changed.
  int oldWidthMeasureSpec = -1, oldHeightMeasureSpec = -1;
  int windowVisibility = VISIBLE;
  float alpha = 1;
  float elevation = 0;
  float translationZ = 0;
  float translationX = 0, translationY = 0;
  float scaleX = 1, scaleY = 1;
  float rotation = 0;
  // Used only once pivotExplicit is set; before that the centre of the view is the pivot and
  // follows its size.
  float pivotX = 0, pivotY = 0;
  bool enabled = true;
  bool selected = false;
  bool activated = false;
  bool pressed = false;
  bool clickable = false;
  bool longClickable = false;
  bool focusable = false;
  bool focusableInTouchMode = false;
  bool clipToOutline = false;
  bool attached = false;
  // Set by requestLayout and forceLayout, cleared at the end of layout(). A marked parent stops a
  // child's request from climbing further.
  bool layoutRequested = true;
  // True from setMeasuredDimension until the next layout() has called onLayout.
  bool measuredDimensionSet = false;
  bool pivotExplicit = false;
  bool verticalScrollBarEnabled = true;
  bool hasPerformedLongPress = false;
  Runnable pendingLongPress;
  Runnable pendingUnsetPressed;
  float downX = 0, downY = 0;

 protected:
  // The view's shared self when it is owned by shared pointers, else null.
  std::shared_ptr<View> self() noexcept { return weak_from_this().lock(); }
};

namespace t2 {

// Per-view side records, found by exact type and destroyed with the view.
struct ViewState {
  virtual ~ViewState() = default;
};

// Matches the exact type only: a record stored under a derived type is not found through its base
// type.
ViewState* findState(const View* view, const std::type_info& type);
void putState(const View* view, const std::type_info& type, std::unique_ptr<ViewState> record);
// Must run when a view dies. The registry is keyed by address, so a new view at the same address
// would otherwise inherit old records.
void dropStates(const View* view);

// Returns the view's record of type T and creates a default one on first use. The reference
// survives later additions, because the vector holds pointers and only these move when it grows;
// it ends with dropStates.
template <class T>
T& state(const View* view) {
  if (auto* found = findState(view, typeid(T))) return static_cast<T&>(*found);
  auto record = std::make_unique<T>();
  T& ref = *record;
  putState(view, typeid(T), std::move(record));
  return ref;
}
// Lookup without creation: null when the view has no such record. The cast is sound because
// records are matched by exact type.
template <class T>
T* findState(const View* view) {
  return static_cast<T*>(findState(view, typeid(T)));
}

// Set by both exits of layout(), the early one included, and so records that the view has been
// through at least one layout.
struct LaidOut : ViewState {
  bool laidOut = false;
};
// A weak pointer, so a recorded view can die without being kept alive by the record.
struct PendingFocus : ViewState {
  std::weak_ptr<View> view;
};
struct BackgroundTint : ViewState {
  std::shared_ptr<ColorStateList> tint;
};
struct ListAnimator : ViewState {
  std::shared_ptr<StateListAnimator> animator;
};
// Plain pointers that own nothing; an entry is valid only while something else keeps that view
// alive.
struct Kids : ViewState {
  std::vector<View*> kids;
};
// The built-in elevation response of buttons.
struct StateAnimator : ViewState {
  bool enabled = true;
};

// Depth by which siblings are ordered: elevation + translation Z.
float zOf(const View* view);
bool isGroup(const View* view);
long long now();
// Scale-independent pixels to pixels at the context's scaled density (the
// host's density without a context).
float spPx(const Context* context, float sp);
// The density of the context's display metrics, else the host's.
float densityOf(const Context* context);
// ceil(1.5 z) + 1 for a positive depth, else 0.
float shadowExtent(const View* view);
// Maps from the view's own coordinates to the ancestor's as a bounding box, without clipping. A
// null view or the ancestor itself returns the rectangle unchanged.
RectF mapRectToAncestor(const View* view, RectF rect, const View* ancestor);
// Marks the view and its ancestors as needing layout (no damage).
void markLayout(View* view);
void focusChanged(View* view, bool gained);
void viewDrawableVisibility(View* view);
// The focused view of the view's tree (window or pending record), or null.
View* focusedViewOf(const View* view);
// Whether `view` is `ancestor` or lies inside it.
bool isSelfOrDescendant(const View* view, const View* ancestor);

// Hooks through which the scroll views and the widgets join the view core.
// Each is null until the class that needs it installs it.
struct WidgetHooks {
  // 1 for a vertical scroll view, 2 for a horizontal one, 0 otherwise.
  int (*scrollKind)(const View* view) = nullptr;
  // Adjusts a scroll position for a scroll view; false refuses the scroll.
  bool (*scrollClamp)(View* view, int& x, int& y) = nullptr;
  // Called by scrollTo after onScrollChanged and before the view is invalidated, so the new
  // position is already stored.
  void (*scrollChanged)(View* view) = nullptr;
  void (*scrollIntoView)(View* view) = nullptr;
  // Whether the view is a checked compound button.
  bool (*isChecked)(const View* view) = nullptr;
  // Sets the visibility of a widget's own drawables (image, button mark).
  void (*drawableVisibility)(View* view, bool visible) = nullptr;
};
// One shared set for the whole process. The wrappers below cope with null hooks: scrollKind gives
// 0, scrollClamp accepts, and the other two do nothing.
WidgetHooks& widgetHooks();
// Test seam: the next id that View::generateViewId hands out.
void setNextViewIdForTesting(int value);
int scrollKind(const View* view);
bool scrollClamp(View* view, int& x, int& y);
void scrollChanged(View* view);
void scrollIntoView(View* view);

}  // namespace t2

}  // namespace droid
