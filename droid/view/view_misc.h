/*
 * Holds the plain values that the view code passes around, with little behaviour of their own.
 * Gravity packs a placement into bits that its apply function turns into a rectangle, and
 * ViewConfiguration turns a density into the limits that touch handling compares with. MotionEvent
 * and KeyEvent carry input by reference through the View dispatch methods, and their fields are
 * open to whoever fills them in. Outline providers write into an Outline supplied by the caller.
 * ViewTreeObserver keeps its listeners in public lists, which a view empties into the root's
 * observer when it is attached.
 */
#pragma once
// Small value services of the view tree: gravity and placement, dimension
// units, the touch thresholds, motion and key events, outline providers and
// the tree observer.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "droid/content/display_metrics.h"
#include "droid/content/looper.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/geometry.h"

namespace droid {

class View;
class Context;

// Each axis uses four bits: specified, pull before, pull after and clip. The horizontal group
// starts at bit 0 and the vertical one at bit 4, so values for the two axes combine with a bitwise
// or.
class Gravity {
 public:
  static constexpr int NO_GRAVITY = 0;
  static constexpr int AXIS_SPECIFIED = 0x01;
  static constexpr int AXIS_PULL_BEFORE = 0x02;
  static constexpr int AXIS_PULL_AFTER = 0x04;
  static constexpr int AXIS_CLIP = 0x08;
  static constexpr int AXIS_X_SHIFT = 0;
  static constexpr int AXIS_Y_SHIFT = 4;
  static constexpr int CENTER_HORIZONTAL = 0x01;
  // AXIS_SPECIFIED with AXIS_PULL_BEFORE. TOP is the same pattern shifted by AXIS_Y_SHIFT: 0x03 <<
  // 4 = 0x30.
  static constexpr int LEFT = 0x03;
  static constexpr int RIGHT = 0x05;
  // Both pull bits at once, which stretches the object to both edges and ignores its own size.
  static constexpr int FILL_HORIZONTAL = 0x07;
  // Lies outside HORIZONTAL_GRAVITY_MASK, so it can be added to any horizontal value;
  // CLIP_VERTICAL does the same for the other axis.
  static constexpr int CLIP_HORIZONTAL = 0x08;
  static constexpr int CENTER_VERTICAL = 0x10;
  static constexpr int TOP = 0x30;
  static constexpr int BOTTOM = 0x50;
  static constexpr int FILL_VERTICAL = 0x70;
  static constexpr int CLIP_VERTICAL = 0x80;
  static constexpr int CENTER = 0x11;
  static constexpr int FILL = 0x77;
  // A flag above both axis groups. START and END are LEFT and RIGHT with it added, so apply, which
  // ignores the flag, places them as left and right even before getAbsoluteGravity is called.
  static constexpr int RELATIVE_LAYOUT_DIRECTION = 0x800000;
  static constexpr int START = 0x800003;
  static constexpr int END = 0x800005;
  static constexpr int HORIZONTAL_GRAVITY_MASK = 0x07;
  static constexpr int VERTICAL_GRAVITY_MASK = 0x70;
  static constexpr int RELATIVE_HORIZONTAL_GRAVITY_MASK = 0x800007;

  // Places a w x h object inside the container.
  static void apply(int gravity, int w, int h, const Rect& container, Rect& outRect) {
    // With zero adjustments the object sits exactly on the edge or centre that its gravity names.
    apply(gravity, w, h, container, 0, 0, outRect);
  }
  // The same, pushed away from the edge it is pulled to by the adjustments.
  static void apply(int gravity, int w, int h, const Rect& container, int xAdj, int yAdj,
                    Rect& outRect);
  // Start and end become left and right (every layout is left to right; the
  // direction is not consulted).
  static int getAbsoluteGravity(int gravity, int layoutDirection);
};

// The unit constants select the conversion in applyDimension; PX passes the value through
// unchanged.
class TypedValue {
 public:
  static constexpr int COMPLEX_UNIT_PX = 0;
  static constexpr int COMPLEX_UNIT_DIP = 1;
  static constexpr int COMPLEX_UNIT_SP = 2;
  static constexpr int COMPLEX_UNIT_PT = 3;
  static constexpr int COMPLEX_UNIT_IN = 4;
  static constexpr int COMPLEX_UNIT_MM = 5;

  // Pixels for a value in a unit; 0 for an unknown unit.
  static float applyDimension(int unit, float value, const DisplayMetrics& metrics);
};

// A plain value: a copy that is kept does not follow a later change of density. Without a call to
// get, all thresholds are 0.
struct ViewConfiguration {
  int32_t touchSlop = 0;
  int32_t minimumFlingVelocity = 0;
  int32_t maximumFlingVelocity = 0;

  // The thresholds at the density of the context's resources (the host's
  // density without a context), computed afresh on every call.
  static ViewConfiguration get(const Context* context);

  // Already multiplied by the density and rounded in get, so callers must not scale it again.
  int getScaledTouchSlop() const { return touchSlop; }
  int getScaledMinimumFlingVelocity() const { return minimumFlingVelocity; }
  int getScaledMaximumFlingVelocity() const { return maximumFlingVelocity; }
};

// Pointers are addressed by their index in the vector, and pointer 0 supplies the event's default
// position.
class MotionEvent {
 public:
  // Only the low 8 bits name the action: 0x102 is ACTION_MOVE once masked. Code that compares with
  // the ACTION constants should therefore use getActionMasked.
  static constexpr int ACTION_MASK = 0xFF;
  static constexpr int ACTION_DOWN = 0;
  static constexpr int ACTION_UP = 1;
  static constexpr int ACTION_MOVE = 2;
  static constexpr int ACTION_CANCEL = 3;
  static constexpr int ACTION_OUTSIDE = 4;
  static constexpr int ACTION_HOVER_MOVE = 7;
  static constexpr int ACTION_SCROLL = 8;
  static constexpr int ACTION_HOVER_ENTER = 9;
  static constexpr int ACTION_HOVER_EXIT = 10;
  static constexpr int ACTION_BUTTON_PRESS = 11;
  static constexpr int ACTION_BUTTON_RELEASE = 12;
  static constexpr int BUTTON_PRIMARY = 1;
  static constexpr int BUTTON_SECONDARY = 2;
  // Bit flags with the same values as in KeyEvent, so they can be combined: shift with ctrl is
  // 0x1001.
  static constexpr int META_SHIFT_ON = 1;
  static constexpr int META_ALT_ON = 2;
  static constexpr int META_CTRL_ON = 0x1000;
  static constexpr int TOOL_TYPE_FINGER = 1;
  static constexpr int TOOL_TYPE_MOUSE = 3;
  static constexpr int AXIS_VSCROLL = 9;
  static constexpr int AXIS_HSCROLL = 10;

  struct Pointer {
    // Kept apart from the pointer's place in the vector: getPointerId takes an index and returns
    // this id.
    int id = 0;
    float x = 0;
    float y = 0;
    int toolType = TOOL_TYPE_FINGER;
  };

  // One finger pointer (id 0) at (x, y); button state, raw offsets and
  // scroll amounts 0.
  static std::shared_ptr<MotionEvent> obtain(long long downTime, long long eventTime, int action,
                                             float x, float y, int metaState);
  // A deep copy.
  static std::shared_ptr<MotionEvent> obtain(const MotionEvent& other);

  int getAction() const { return action; }
  int getActionMasked() const { return action & ACTION_MASK; }
  void setAction(int a) { action = a; }
  int getButtonState() const { return buttonState; }
  int getMetaState() const { return metaState; }
  int getPointerCount() const { return static_cast<int>(pointers.size()); }
  // The position of pointer 0, (0, 0) without pointers.
  float getX() const { return pointers.empty() ? 0.0f : pointers[0].x; }
  float getY() const { return pointers.empty() ? 0.0f : pointers[0].y; }
  // The accessors that take an index use at(), so an index out of range, a negative one included,
  // throws std::out_of_range. The versions without an index return 0 for an event without
  // pointers.
  float getX(int index) const { return pointers.at(index).x; }
  float getY(int index) const { return pointers.at(index).y; }
  int getPointerId(int index) const { return pointers.at(index).id; }
  int getToolType(int index) const { return pointers.at(index).toolType; }
  // Surface position of pointer 0.
  float getRawX() const { return getX() + rawOffsetX; }
  // An offset of 200 and a local y of 10 give 210. Without pointers the result is the offset
  // alone.
  float getRawY() const { return getY() + rawOffsetY; }
  // Only the two scroll axes are stored; any other axis, position included, reads as 0.
  float getAxisValue(int axis) const {
    return axis == AXIS_VSCROLL ? axisVScroll : axis == AXIS_HSCROLL ? axisHScroll : 0.0f;
  }
  long long getEventTime() const { return eventTime; }
  long long getDownTime() const { return downTime; }

  int action = 0;
  int buttonState = 0;
  int metaState = 0;
  std::vector<Pointer> pointers;
  // Adjusted separately from the pointers: code that moves an event into another view's
  // coordinates has to change both, or the raw position shifts.
  float rawOffsetX = 0;
  float rawOffsetY = 0;
  float axisVScroll = 0;
  float axisHScroll = 0;
  long long eventTime = 0;
  long long downTime = 0;
};

// A key press or release. The scan code carries the platform's virtual-key
// code; typed characters arrive separately.
class KeyEvent {
 public:
  static constexpr int ACTION_DOWN = 0;
  static constexpr int ACTION_UP = 1;
  static constexpr int META_SHIFT_ON = 1;
  static constexpr int META_ALT_ON = 2;
  static constexpr int META_CTRL_ON = 0x1000;
  static constexpr int KEYCODE_UNKNOWN = 0;
  static constexpr int KEYCODE_BACK = 4;
  // The digits are consecutive, so digit d is KEYCODE_0 + d; KEYCODE_7 is 7 + 7 = 14.
  static constexpr int KEYCODE_0 = 7;
  static constexpr int KEYCODE_1 = 8;
  static constexpr int KEYCODE_2 = 9;
  static constexpr int KEYCODE_3 = 10;
  static constexpr int KEYCODE_4 = 11;
  static constexpr int KEYCODE_5 = 12;
  static constexpr int KEYCODE_6 = 13;
  static constexpr int KEYCODE_7 = 14;
  static constexpr int KEYCODE_8 = 15;
  static constexpr int KEYCODE_9 = 16;
  static constexpr int KEYCODE_DPAD_UP = 19;
  static constexpr int KEYCODE_DPAD_DOWN = 20;
  static constexpr int KEYCODE_DPAD_LEFT = 21;
  static constexpr int KEYCODE_DPAD_RIGHT = 22;
  // View treats this key, like SPACE, ENTER and NUMPAD_ENTER, as a press of the focused control.
  static constexpr int KEYCODE_DPAD_CENTER = 23;
  // The letters run without gaps in alphabetical order: C is 29 + 2 = 31 and Z is 29 + 25 = 54.
  static constexpr int KEYCODE_A = 29;
  static constexpr int KEYCODE_B = 30;
  static constexpr int KEYCODE_C = 31;
  static constexpr int KEYCODE_D = 32;
  static constexpr int KEYCODE_E = 33;
  static constexpr int KEYCODE_F = 34;
  static constexpr int KEYCODE_G = 35;
  static constexpr int KEYCODE_H = 36;
  static constexpr int KEYCODE_I = 37;
  static constexpr int KEYCODE_J = 38;
  static constexpr int KEYCODE_K = 39;
  static constexpr int KEYCODE_L = 40;
  static constexpr int KEYCODE_M = 41;
  static constexpr int KEYCODE_N = 42;
  static constexpr int KEYCODE_O = 43;
  static constexpr int KEYCODE_P = 44;
  static constexpr int KEYCODE_Q = 45;
  static constexpr int KEYCODE_R = 46;
  static constexpr int KEYCODE_S = 47;
  static constexpr int KEYCODE_T = 48;
  static constexpr int KEYCODE_U = 49;
  static constexpr int KEYCODE_V = 50;
  static constexpr int KEYCODE_W = 51;
  static constexpr int KEYCODE_X = 52;
  static constexpr int KEYCODE_Y = 53;
  static constexpr int KEYCODE_Z = 54;
  static constexpr int KEYCODE_COMMA = 55;
  static constexpr int KEYCODE_PERIOD = 56;
  static constexpr int KEYCODE_ALT_LEFT = 57;
  static constexpr int KEYCODE_ALT_RIGHT = 58;
  static constexpr int KEYCODE_SHIFT_LEFT = 59;
  static constexpr int KEYCODE_SHIFT_RIGHT = 60;
  static constexpr int KEYCODE_TAB = 61;
  static constexpr int KEYCODE_SPACE = 62;
  static constexpr int KEYCODE_ENTER = 66;
  static constexpr int KEYCODE_DEL = 67;
  static constexpr int KEYCODE_MINUS = 69;
  static constexpr int KEYCODE_EQUALS = 70;
  static constexpr int KEYCODE_PAGE_UP = 92;
  static constexpr int KEYCODE_PAGE_DOWN = 93;
  static constexpr int KEYCODE_ESCAPE = 111;
  static constexpr int KEYCODE_FORWARD_DEL = 112;
  static constexpr int KEYCODE_CTRL_LEFT = 113;
  static constexpr int KEYCODE_CTRL_RIGHT = 114;
  static constexpr int KEYCODE_MOVE_HOME = 122;
  static constexpr int KEYCODE_MOVE_END = 123;
  static constexpr int KEYCODE_INSERT = 124;
  // Also consecutive: F12 is 131 + 11 = 142.
  static constexpr int KEYCODE_F1 = 131;
  static constexpr int KEYCODE_F2 = 132;
  static constexpr int KEYCODE_F3 = 133;
  static constexpr int KEYCODE_F4 = 134;
  static constexpr int KEYCODE_F5 = 135;
  static constexpr int KEYCODE_F6 = 136;
  static constexpr int KEYCODE_F7 = 137;
  static constexpr int KEYCODE_F8 = 138;
  static constexpr int KEYCODE_F9 = 139;
  static constexpr int KEYCODE_F10 = 140;
  static constexpr int KEYCODE_F11 = 141;
  static constexpr int KEYCODE_F12 = 142;
  // The keypad digits have a range of their own, so code that accepts digits has to test both:
  // keypad 7 is 144 + 7 = 151, the main row's 7 is 14.
  static constexpr int KEYCODE_NUMPAD_0 = 144;
  static constexpr int KEYCODE_NUMPAD_1 = 145;
  static constexpr int KEYCODE_NUMPAD_2 = 146;
  static constexpr int KEYCODE_NUMPAD_3 = 147;
  static constexpr int KEYCODE_NUMPAD_4 = 148;
  static constexpr int KEYCODE_NUMPAD_5 = 149;
  static constexpr int KEYCODE_NUMPAD_6 = 150;
  static constexpr int KEYCODE_NUMPAD_7 = 151;
  static constexpr int KEYCODE_NUMPAD_8 = 152;
  static constexpr int KEYCODE_NUMPAD_9 = 153;
  static constexpr int KEYCODE_NUMPAD_SUBTRACT = 156;
  static constexpr int KEYCODE_NUMPAD_ADD = 157;
  // Distinct from KEYCODE_ENTER, so a handler for enter has to name both codes.
  static constexpr int KEYCODE_NUMPAD_ENTER = 160;

  KeyEvent() = default;
  // Sets only what the key is and what happened to it. Repeat count, modifiers, character and time
  // stay 0 until the caller fills them in.
  KeyEvent(int action, int keyCode) : action(action), keyCode(keyCode) {}

  int getAction() const { return action; }
  int getKeyCode() const { return keyCode; }
  int getRepeatCount() const { return repeatCount; }
  int getMetaState() const { return metaState; }
  // Returns 0 unless a character was stored; it is not worked out from the key code.
  int getUnicodeChar() const { return character; }
  int getScanCode() const { return scanCode; }
  long long getEventTime() const { return eventTime; }
  // The modifier tests look at one bit each, so several can be true for the same event.
  bool isShiftPressed() const { return (metaState & META_SHIFT_ON) != 0; }
  bool isAltPressed() const { return (metaState & META_ALT_ON) != 0; }
  bool isCtrlPressed() const { return (metaState & META_CTRL_ON) != 0; }

  int action = ACTION_DOWN;
  int keyCode = 0;
  // 0 marks the first press. View's onKeyDown presses the view only then and leaves higher counts
  // unhandled.
  int repeatCount = 0;
  int metaState = 0;
  int character = 0;
  int scanCode = 0;
  long long eventTime = 0;
};

// The source of a view's shadow and clip shape.
class ViewOutlineProvider {
 public:
  virtual ~ViewOutlineProvider() = default;
  // Implementations write into the outline they are given; a field they do not set keeps the value
  // the caller had there.
  virtual void getOutline(View& view, Outline& outline) = 0;

  // The background's own outline (kind 1 of the bounds, alpha 0, without one).
  static const std::shared_ptr<ViewOutlineProvider> BACKGROUND;
  // The view's bounds.
  static const std::shared_ptr<ViewOutlineProvider> BOUNDS;
  // The view's bounds inside its padding.
  static const std::shared_ptr<ViewOutlineProvider> PADDED_BOUNDS;
};

// An outline provider made of one callable; an empty callable fails with
// std::bad_function_call when the view draws.
class LambdaOutlineProvider : public ViewOutlineProvider {
 public:
  explicit LambdaOutlineProvider(std::function<void(View&, Outline&)> fn) : fn(std::move(fn)) {}
  // Forwards without testing fn, which leaves the whole outline to the callable.
  void getOutline(View& view, Outline& outline) override { fn(view, outline); }

  std::function<void(View&, Outline&)> fn;
};

// The listener lists that the host notifies after laying a window out,
// before drawing a frame and on window focus changes.
class ViewTreeObserver {
 public:
  using PreDrawListener = std::shared_ptr<std::function<bool()>>;
  using WindowFocusListener = std::shared_ptr<std::function<void(bool)>>;

  void addOnGlobalLayoutListener(const Runnable& listener);
  void removeOnGlobalLayoutListener(const Runnable& listener);
  void addOnPreDrawListener(const PreDrawListener& listener);
  // Function objects cannot be compared with each other, so removal goes by the shared pointer:
  // keep the one that was added, as a new pointer around the same lambda does not match.
  void removeOnPreDrawListener(const PreDrawListener& listener);
  void addOnWindowFocusChangeListener(const WindowFocusListener& listener);
  void removeOnWindowFocusChangeListener(const WindowFocusListener& listener);

  // Each dispatch walks a copy of its list, so listeners may register or remove others while it
  // runs.
  void dispatchOnGlobalLayout();
  // True when a listener asked to cancel this draw (answered false).
  bool dispatchOnPreDraw();
  // Passes the new focus state of the window, not of a view, to each listener.
  void dispatchOnWindowFocusChange(bool focused);

  // Public because View::dispatchAttachedToWindow appends to these lists directly when it merges a
  // detached view's observer into the root's.
  std::vector<Runnable> globalLayoutListeners;
  std::vector<PreDrawListener> preDrawListeners;
  std::vector<WindowFocusListener> windowFocusListeners;
};

}  // namespace droid
