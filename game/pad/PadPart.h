#pragma once
// The control centre's widget kit: parts that draw themselves in logical
// units, groups that place parts at logical frames, the stage that fits a
// fixed logical canvas into its pixels (scaled uniformly and centred), and
// the style a screen shares with all its parts (faces and controller focus).
//
// A part's frame is in its parent group's logical units; a group's scale is
// its parent's times its zoom, and the stage's is the largest that fits its
// canvas inside its margins. Every child of a group is added with
// `PadGroup::place`.
//
// Touch: a press marks the part pressed (and makes it the focused part when
// it is a focus stop; touching always hides the focus ring); a draggable part
// turns the press into a drag once it moves more than 4 units away; a release
// inside the frame of a press that did not drag is a tap. A wheel notch is
// `scroll` with the content's direction (vertical +1 scrolls by -1).
//
// UI thread only.

#include <functional>
#include <memory>

#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/graphics/typeface.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace orvek {

class PadPart;

// Typefaces and controller focus, shared by pointer with every part of one
// screen; the screen owns it and outlives its parts.
struct PadStyle {
  std::shared_ptr<droid::Typeface> regular;  // weights below 500
  std::shared_ptr<droid::Typeface> medium;   // 500 to 699
  std::shared_ptr<droid::Typeface> bold;     // 700 and up
  PadPart* focused = nullptr;                // not owned
  bool focusShown = false;

  // An anti-aliased text paint of the weight's face.
  droid::Paint text(float size, int weight, int color, droid::Paint::Align align) const;
};

// Where a part lies in its group, in the group's logical units.
struct PadFrame : droid::LayoutParams {
  explicit PadFrame(const droid::RectF& frame) : droid::LayoutParams(0, 0), frame(frame) {}

  droid::RectF frame;
};

// An element drawn in logical units, with the kit's input hooks.
class PadPart : public droid::View {
 public:
  // The style is not owned.
  PadPart(droid::Context* context, PadStyle* style) : droid::View(context), style(style) {}

  // Draws the part; the canvas is in the parent group's logical units.
  virtual void paint(droid::Canvas& canvas) = 0;
  // False lets touches go on to what lies below.
  virtual bool touchable() const { return true; }
  // Touch at logical positions in the parent's space.
  virtual void down(float /*x*/, float /*y*/) {}
  virtual void move(float /*x*/, float /*y*/) {}
  virtual void tap(float /*x*/, float /*y*/) {}
  // A wheel amount; true when consumed.
  virtual bool scroll(float /*amount*/) { return false; }
  virtual bool draggable() const { return false; }
  // Controller navigation.
  virtual bool focusStop() const { return false; }
  virtual void activate() {}
  // dx, dy in -1, 0, 1; true when consumed.
  virtual bool arrow(int /*dx*/, int /*dy*/) { return false; }
  virtual droid::RectF focusRect() const { return frame(); }

  // IllegalStateException "Controller part without a logical frame".
  droid::RectF frame() const;
  // Pixels per logical unit: the parent group's scale. IllegalStateException
  // "Controller part outside a controller group".
  float k() const;

  void onDraw(droid::Canvas& canvas) override;
  bool onTouchEvent(droid::MotionEvent& event) override;
  bool onGenericMotionEvent(droid::MotionEvent& event) override;

  PadStyle* style;
  // The kit's own touch state (apart from the view's pressed state).
  bool pressed = false;  // a touch went down here and has not ended
  float downX = 0;       // logical position of the last touch down
  float downY = 0;
  bool dragging = false;
};

// A container that places its children at logical frames.
class PadGroup : public droid::ViewGroup {
 public:
  struct Origin {
    float x = 0;
    float y = 0;
  };

  explicit PadGroup(droid::Context* context) : droid::ViewGroup(context) {}

  // Pixels per logical unit inside this group: the parent group's scale
  // times `zoom`.
  virtual float padScale() const;
  // Pixel offset of the children.
  virtual Origin pixelOrigin() const { return {}; }

  // Adds the child at the frame, or moves a child of this group there.
  // IllegalStateException "Controller part without a logical frame" for a
  // child of this group that was not placed.
  void place(const std::shared_ptr<droid::View>& child, const droid::RectF& frame);

  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;
  void onLayout(bool changed, int l, int t, int r, int b) override;

  float zoom = 1;     // scale relative to the parent group
  float originX = 0;  // the logical point at the group's top-left corner
  float originY = 0;
  float shiftX = 0;  // displacement of the children, parent's units
  float shiftY = 0;

 protected:
  // Measures every child exactly at its frame's size at scale s.
  void measureParts(float s);
};

// The root group: a logical canvas fitted into the pixels it is given.
class PadStage : public PadGroup {
 public:
  PadStage(droid::Context* context, float designWidth, float designHeight, float margin = 0)
      : PadGroup(context), designWidth(designWidth), designHeight(designHeight), margin(margin) {}

  // The largest scale at which the canvas fits inside the margins; 1 when
  // the margins leave no room.
  float padScale() const override;
  // The canvas centred in the laid-out size.
  Origin pixelOrigin() const override;

  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;
  void onSizeChanged(int w, int h, int oldW, int oldH) override;

  float designWidth;
  float designHeight;
  float margin;  // pixels kept free on each side
  std::function<void(int width, int height)> onResize;
};

}  // namespace orvek
