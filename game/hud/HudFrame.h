#pragma once
// The frame layout of the HUD's groups. Like every frame of the HUD it clips
// neither its children nor to its padding: the labels' shadows reach past
// the edges of their views and of the frames that hold them. What it adds is
// culling without clipping: a child is drawn only when its bounds, grown by
// `reach` pixels and by its elevation shadow, meet the canvas clip. The UI
// host redraws each damaged rectangle under a clip of that rectangle, so a
// damage then redraws the views around it instead of the whole overlay.
//
// A frame whose clip flags someone turned back on draws as any frame layout.
//
// A press that lands on something the HUD shows is the HUD's even where no
// listener takes it (a label, a meter, a marker, the gap between the views of
// a row): the frame then keeps the gesture, so the world under the HUD gets
// only the presses outside the HUD's views. A view that answers its touches
// itself (a `SeeThrough`, such as a full-size overlay) is no such surface:
// a press it declines goes on to the world.
// UI thread only.

#include "droid/view/view_group.h"

namespace droid {
class Canvas;
class Context;
class MotionEvent;
}  // namespace droid

namespace orvek {

class HudFrame : public droid::FrameLayout {
 public:
  // Marks a view of the HUD whose own touch answer is final: the frame never
  // keeps a press that such a view declined.
  class SeeThrough {
   public:
    virtual ~SeeThrough() = default;
  };

  HudFrame(droid::Context* context, float reach);
  ~HudFrame() override;

  // How far a HUD view paints beyond its bounds at `unit` pixels per HUD
  // unit: a label's shadow, whose radius and offset are both
  // floor(unit + 0.5), and one pixel of anti-aliased rim.
  static float reachAt(float unit);

  void dispatchDraw(droid::Canvas& canvas) override;
  bool dispatchTouchEvent(droid::MotionEvent& event) override;

  // Pixels around a child's bounds that still count as the child's.
  float reach;
};

}  // namespace orvek
